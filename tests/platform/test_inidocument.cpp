/*
 * Tests the INI document reader and writer on a fixture file, on in-memory edits, on missing and
 * empty files, on encodings and on undecodable input. Section and key names are looked up ignoring
 * case, and a value keeps everything after the first '='. ToBytes writes the sections in order,
 * with '\n' line ends and an empty line after each section. Each Load replaces the whole document,
 * with what it read or, for a missing file or a decode error, with nothing. The document remembers
 * the encoding it was read with, and Save and ToBytes write that encoding again.
 */
#include "platform/IniDocument.h"
#include "tests/support/Printers.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// The helper returns an empty array when the file cannot be opened, so a missing file fails any
// comparison with non-empty bytes.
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

// Bom is the leading mark that every UTF-8 output starts with, even the output of an empty
// document.
const QByteArray Bom("\xEF\xBB\xBF");

} // namespace

TEST(TIniDocument, ReadsAHandEditedFileAndWritesItBackClean)
{
    TIniDocument ini;
    ASSERT_EQ(ini.Load(TestSupport::fixturePath(QStringLiteral("platform_settings.ini"))), LoadStatus::Ok);
    EXPECT_EQ(ini.Encoding(), TextEncoding::Utf8Bom);
    EXPECT_EQ(ini.SectionNames(), (QStringList{"main", "main_recent"}));
    EXPECT_EQ(ini.ReadString("main", "loadpath", "-"), QStringLiteral("/home/u/in"));
    // Upper-case names find the same lower-case section and key.
    EXPECT_EQ(ini.ReadString("MAIN", "LOADPATH", "-"), QStringLiteral("/home/u/in"));
    // The value is split off at the first '=' only, so the later '=' signs stay in the value.
    EXPECT_EQ(ini.ReadString("main", "formula", "-"), QStringLiteral("a=b=c"));
    EXPECT_EQ(ini.ReadString("main", "stray", "-"), QStringLiteral("-"));
    // A line without '=' is no key, but it keeps its place in the output below.
    EXPECT_EQ(ini.ReadString("main", "not a pair", "-"), QStringLiteral("-"));
    EXPECT_EQ(ini.ReadString("nosection", "loadpath", "-"), QStringLiteral("-"));
    // Keys lists only the pairs, in file order and spelled as written.
    EXPECT_EQ(ini.Keys("main"), (QStringList{"loadpath", "FileTarget", "formula"}));
    EXPECT_EQ(ini.ToBytes(), Bom + QByteArray("[main]\n"
                                             "loadpath=/home/u/in\n"
                                             "FileTarget=3\n"
                                             "not a pair\n"
                                             "formula=a=b=c\n"
                                             "\n"
                                             "[main_recent]\n"
                                             "0=/tmp/a.qfx\n"
                                             "\n"));
}

TEST(TIniDocument, WritesReplaceInPlaceOrAppend)
{
    TIniDocument ini;
    ini.WriteString("main", "loadpath", "/a");
    ini.WriteString("main", "FileTarget", "2");
    // Writing the same key in another case replaces its line in place, still before FileTarget,
    // and the line takes the new spelling.
    ini.WriteString("MAIN", "LOADPATH", "/b");
    // A new section is appended after the existing ones, and an empty value is still a pair,
    // written as "0=".
    ini.WriteString("main_list", "0", "");
    EXPECT_EQ(ini.ToBytes(), Bom + QByteArray("[main]\nLOADPATH=/b\nFileTarget=2\n\n[main_list]\n0=\n\n"));
    EXPECT_TRUE(ini.ValueExists("Main", "filetarget"));
    EXPECT_TRUE(ini.ValueExists("main_list", "0"));
    EXPECT_EQ(ini.ReadString("main_list", "0", "-"), QString(""));

    // Deletion also ignores case, and deleting an absent key changes nothing.
    ini.DeleteKey("main", "loadPath");
    ini.DeleteKey("main", "absent");
    ini.EraseSection("MAIN_LIST");
    EXPECT_EQ(ini.ToBytes(), Bom + QByteArray("[main]\nFileTarget=2\n\n"));
    EXPECT_FALSE(ini.SectionExists("main_list"));
}

TEST(TIniDocument, EmptyAndMissingFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tarnwick.ini"));
    TIniDocument ini;
    ini.WriteString("main", "x", "1");
    // Loading a path that does not exist still returns Ok, and it drops the key written above.
    ASSERT_EQ(ini.Load(path), LoadStatus::Ok);
    EXPECT_TRUE(ini.IsEmpty());
    ASSERT_TRUE(ini.Save(path));
    // An empty document saves as the mark alone.
    EXPECT_EQ(readFile(path), Bom);

    // A section without lines is still written with its empty line.
    ini.WriteString("main", "k", "v");
    ini.DeleteKey("main", "k");
    EXPECT_EQ(ini.ToBytes(), Bom + QByteArray("[main]\n\n"));
}

TEST(TIniDocument, KeepsTheEncodingItWasReadWith)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    struct Case {
        QByteArray bytes;
        QByteArray written;
    };
    // The first file has no mark and is saved with one. The second has CRLF line ends, which
    // become '\n', and it gets a final line end. The last two start with two-byte marks; each
    // keeps its byte layout, and its added line ends are two bytes wide.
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
        TIniDocument ini;
        ASSERT_EQ(ini.Load(path), LoadStatus::Ok);
        ASSERT_TRUE(ini.Save(path));
        EXPECT_EQ(readFile(path), c.written);
    }

    TIniDocument utf16;
    // A file that holds only a mark loads as empty, but ToBytes still gives that mark back.
    writeFile(path, QByteArray("\xFF\xFE", 2));
    ASSERT_EQ(utf16.Load(path), LoadStatus::Ok);
    EXPECT_EQ(utf16.ToBytes(), QByteArray("\xFF\xFE"));
}

TEST(TIniDocument, UndecodableFileIsReportedAndLeavesTheDocumentEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    // The byte after "caf" cannot be decoded, so loading fails and the earlier write is gone as
    // well.
    writeFile(path, QByteArray("[main]\na=caf\xE9\n"));
    TIniDocument ini;
    ini.WriteString("main", "x", "1");
    EXPECT_EQ(ini.Load(path), LoadStatus::DecodeError);
    EXPECT_TRUE(ini.IsEmpty());
}
