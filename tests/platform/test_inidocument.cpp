#include "platform/IniDocument.h"
#include "tests/support/Printers.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QByteArray Bom("\xEF\xBB\xBF");

} // namespace

TEST(IniDocument, ReadsAHandEditedFileAndWritesItBackClean)
{
    IniDocument ini;
    ASSERT_EQ(ini.load(TestSupport::fixturePath(QStringLiteral("platform_settings.ini"))), LoadStatus::Ok);
    EXPECT_EQ(ini.encoding(), TextEncoding::Utf8Bom);
    EXPECT_EQ(ini.sectionNames(), (QStringList{"main", "main_recent"}));
    EXPECT_EQ(ini.readString("main", "loadpath", "-"), QStringLiteral("/home/u/in"));
    EXPECT_EQ(ini.readString("MAIN", "LOADPATH", "-"), QStringLiteral("/home/u/in"));
    EXPECT_EQ(ini.readString("main", "formula", "-"), QStringLiteral("a=b=c"));
    EXPECT_EQ(ini.readString("main", "stray", "-"), QStringLiteral("-"));
    EXPECT_EQ(ini.readString("main", "not a pair", "-"), QStringLiteral("-"));
    EXPECT_EQ(ini.readString("nosection", "loadpath", "-"), QStringLiteral("-"));
    EXPECT_EQ(ini.keys("main"), (QStringList{"loadpath", "FileTarget", "formula"}));
    EXPECT_EQ(ini.toBytes(), Bom + QByteArray("[main]\n"
                                             "loadpath=/home/u/in\n"
                                             "FileTarget=3\n"
                                             "not a pair\n"
                                             "formula=a=b=c\n"
                                             "\n"
                                             "[main_recent]\n"
                                             "0=/tmp/a.qfx\n"
                                             "\n"));
}

TEST(IniDocument, WritesReplaceInPlaceOrAppend)
{
    IniDocument ini;
    ini.writeString("main", "loadpath", "/a");
    ini.writeString("main", "FileTarget", "2");
    ini.writeString("MAIN", "LOADPATH", "/b");
    ini.writeString("main_list", "0", "");
    EXPECT_EQ(ini.toBytes(), Bom + QByteArray("[main]\nLOADPATH=/b\nFileTarget=2\n\n[main_list]\n0=\n\n"));
    EXPECT_TRUE(ini.valueExists("Main", "filetarget"));
    EXPECT_TRUE(ini.valueExists("main_list", "0"));
    EXPECT_EQ(ini.readString("main_list", "0", "-"), QString(""));

    ini.deleteKey("main", "loadPath");
    ini.deleteKey("main", "absent");
    ini.eraseSection("MAIN_LIST");
    EXPECT_EQ(ini.toBytes(), Bom + QByteArray("[main]\nFileTarget=2\n\n"));
    EXPECT_FALSE(ini.sectionExists("main_list"));
}

TEST(IniDocument, EmptyAndMissingFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tarnwick.ini"));
    IniDocument ini;
    ini.writeString("main", "x", "1");
    ASSERT_EQ(ini.load(path), LoadStatus::Ok);
    EXPECT_TRUE(ini.isEmpty());
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(readFile(path), Bom);

    // A section without lines is still written with its empty line.
    ini.writeString("main", "k", "v");
    ini.deleteKey("main", "k");
    EXPECT_EQ(ini.toBytes(), Bom + QByteArray("[main]\n\n"));
}

TEST(IniDocument, KeepsTheEncodingItWasReadWith)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    struct Case {
        QByteArray bytes;
        QByteArray written;
    };
    const Case cases[] = {
        {QByteArray("[main]\na=\xC3\xA9\n"), Bom + QByteArray("[main]\na=\xC3\xA9\n\n")},
        {Bom + QByteArray("[main]\r\na=1"), Bom + QByteArray("[main]\na=1\n\n")},
        {QByteArray("\xFF\xFE[\0m\0]\0\n\0a\0=\0\xE9\0", 16),
         QByteArray("\xFF\xFE[\0m\0]\0\n\0a\0=\0\xE9\0\n\0\n\0", 20)},
        {QByteArray("\xFE\xFF\0[\0m\0]\0\n\0a\0=\0\xE9", 16),
         QByteArray("\xFE\xFF\0[\0m\0]\0\n\0a\0=\0\xE9\0\n\0\n", 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        writeFile(path, c.bytes);
        IniDocument ini;
        ASSERT_EQ(ini.load(path), LoadStatus::Ok);
        ASSERT_TRUE(ini.save(path));
        EXPECT_EQ(readFile(path), c.written);
    }

    IniDocument utf16;
    writeFile(path, QByteArray("\xFF\xFE", 2));
    ASSERT_EQ(utf16.load(path), LoadStatus::Ok);
    EXPECT_EQ(utf16.toBytes(), QByteArray("\xFF\xFE"));
}

TEST(IniDocument, UndecodableFileIsReportedAndLeavesTheDocumentEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    writeFile(path, QByteArray("[main]\na=caf\xE9\n"));
    IniDocument ini;
    ini.writeString("main", "x", "1");
    EXPECT_EQ(ini.load(path), LoadStatus::DecodeError);
    EXPECT_TRUE(ini.isEmpty());
}
