#include "PlatformTestSupport.h"
#include "TestEnvironment.h"
#include "TextCodec.h"
#include "TextFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

class TextFile : public testing::Test
{
protected:
    void TearDown() override { setAnsiCodePage(0); }

    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("f.txt"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(TextFile, LoadLinesByByteOrderMark)
{
    struct Case {
        QByteArray bytes;
        LoadStatus status;
        TextEncoding encoding;
        QStringList lines;
    };
    const Case cases[] = {
        {QByteArray("a\r\nb\nc\rd"), LoadStatus::Ok, TextEncoding::Utf8, {"a", "b", "c", "d"}},
        {QByteArray("a\n"), LoadStatus::Ok, TextEncoding::Utf8, {"a"}},
        {QByteArray("a\r\n"), LoadStatus::Ok, TextEncoding::Utf8, {"a"}},
        {QByteArray("a\n\n"), LoadStatus::Ok, TextEncoding::Utf8, {"a", ""}},
        {QByteArray("a\n\nb"), LoadStatus::Ok, TextEncoding::Utf8, {"a", "", "b"}},
        {QByteArray("\r\r\n\n"), LoadStatus::Ok, TextEncoding::Utf8, {"", "", ""}},
        {QByteArray(""), LoadStatus::Ok, TextEncoding::Utf8, {}},
        {QByteArray("caf\xC3\xA9"), LoadStatus::Ok, TextEncoding::Utf8, {QString::fromUtf16(u"caf\u00e9")}},
        {QByteArray("\xEF\xBB\xBF"
                    "caf\xC3\xA9\n"),
         LoadStatus::Ok, TextEncoding::Utf8Bom, {QString::fromUtf16(u"caf\u00e9")}},
        {QByteArray("\xEF\xBB\xBF"), LoadStatus::Ok, TextEncoding::Utf8Bom, {}},
        {QByteArray("\xFF\xFE" "a\0\n\0\xAC\x20", 8), LoadStatus::Ok, TextEncoding::Utf16LE,
         {"a", QString::fromUtf16(u"\u20ac")}},
        {QByteArray("\xFE\xFF\0a\0\r\0\n\x20\xAC", 10), LoadStatus::Ok, TextEncoding::Utf16BE,
         {"a", QString::fromUtf16(u"\u20ac")}},
        {QByteArray("\xFF\xFE" "a\0b", 5), LoadStatus::DecodeError, TextEncoding::Utf16LE, {}},
        {QByteArray("ok\nCaf\xE9\n"), LoadStatus::DecodeError, TextEncoding::Utf8, {}},
        {QByteArray("\xEF\xBB\xBF" "Caf\xE9"), LoadStatus::DecodeError, TextEncoding::Utf8Bom, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString path = write(c.bytes);
        QStringList lines{"stale"};
        TextEncoding detected = TextEncoding::Ansi;
        EXPECT_EQ(LoadLines(path, lines, &detected), c.status);
        EXPECT_EQ(detected, c.encoding);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(TextFile, CodePageTextFailsAsUtf8ThenReadsInTheCodePage)
{
    const QString path = TestSupport::fixturePath(QStringLiteral("platform_cp1252_statement.qif"));
    QStringList lines;
    ASSERT_EQ(LoadLines(path, lines), LoadStatus::DecodeError);
    EXPECT_TRUE(lines.isEmpty());
    ASSERT_EQ(LoadLinesAnsi(path, lines, 1252), LoadStatus::Ok);
    const QStringList expected{"!Type:Bank", "D12/31/2018", QString::fromUtf16(u"PCaf\u00e9 M\u00fcller \u20ac"),
                               "T-12.50", "^"};
    EXPECT_EQ(lines, expected);
}

TEST_F(TextFile, MissingAndUnreadableFiles)
{
    QStringList lines{"stale"};
    EXPECT_EQ(LoadLines(dir.filePath(QStringLiteral("none.txt")), lines), LoadStatus::NotFound);
    EXPECT_TRUE(lines.isEmpty());
    lines = QStringList{"stale"};
    EXPECT_EQ(LoadLinesAnsi(dir.filePath(QStringLiteral("none.txt")), lines, 1252), LoadStatus::NotFound);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(LoadLines(dir.path(), lines), LoadStatus::ReadError);
}

TEST_F(TextFile, EncodeLinesEndsEveryLineWithOneLineFeed)
{
    const QStringList lines{"a", "", QString::fromUtf16(u"\u00e9\u0141")};
    struct Case {
        TextEncoding encoding;
        int codePage;
        QByteArray expected;
    };
    const Case cases[] = {
        {TextEncoding::Utf8, 0, QByteArray("a\n\n\xC3\xA9\xC5\x81\n")},
        {TextEncoding::Utf8Bom, 0, QByteArray("\xEF\xBB\xBF" "a\n\n\xC3\xA9\xC5\x81\n")},
        {TextEncoding::Utf16LE, 0, QByteArray("\xFF\xFE" "a\0\n\0\n\0\xE9\0\x41\x01\n\0", 14)},
        {TextEncoding::Utf16BE, 0, QByteArray("\xFE\xFF\0a\0\n\0\n\0\xE9\x01\x41\0\n", 14)},
        {TextEncoding::Ansi, 1252, QByteArray("a\n\n\xE9?\n")},
        {TextEncoding::Ansi, 1250, QByteArray("a\n\n\xE9\xA3\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.encoding));
        EXPECT_EQ(EncodeLines(lines, c.encoding, c.codePage), c.expected);
    }
    EXPECT_EQ(EncodeLines({}, TextEncoding::Utf8), QByteArray());
    EXPECT_EQ(EncodeLines({}, TextEncoding::Utf8Bom), QByteArray("\xEF\xBB\xBF"));
    // A line holding a break is written as it is; reading it back splits it.
    EXPECT_EQ(EncodeLines({"a\r\nb"}, TextEncoding::Utf8), QByteArray("a\r\nb\n"));
    setAnsiCodePage(1250);
    EXPECT_EQ(EncodeLines(lines, TextEncoding::Ansi), QByteArray("a\n\n\xE9\xA3\n"));
}

TEST_F(TextFile, SaveAndLoadRoundTrip)
{
    const QStringList lines{"!Account", QString::fromUtf16(u"NKonto \u00e9\u20ac\U0001F600"), "", "^"};
    for (TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        SCOPED_TRACE(int(e));
        const QString path = dir.filePath(QStringLiteral("out.qif"));
        QString error;
        ASSERT_TRUE(SaveLines(path, lines, e, &error)) << error.toStdString();
        QStringList back;
        EXPECT_EQ(LoadLines(path, back), LoadStatus::Ok);
        EXPECT_EQ(back, lines);
    }
    // A longer file is replaced whole by a shorter one.
    const QString path = dir.filePath(QStringLiteral("ansi.qif"));
    ASSERT_TRUE(SaveLines(path, QStringList(100, QStringLiteral("long line")), TextEncoding::Utf8));
    ASSERT_TRUE(SaveLines(path, {QString::fromUtf16(u"Caf\u00e9 \u0141")}, TextEncoding::Ansi, nullptr, 1252));
    EXPECT_EQ(read(path), QByteArray("Caf\xE9 ?\n"));
    QStringList back;
    EXPECT_EQ(LoadLines(path, back), LoadStatus::DecodeError);
    EXPECT_EQ(LoadLinesAnsi(path, back, 1252), LoadStatus::Ok);
    EXPECT_EQ(back, QStringList{QString::fromUtf16(u"Caf\u00e9 ?")});
}

TEST_F(TextFile, FailedSaveReportsAndLeavesNoFile)
{
    const QString path = dir.filePath(QStringLiteral("missing/folder/out.qif"));
    QString error;
    EXPECT_FALSE(SaveLines(path, {"x"}, TextEncoding::Utf8, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(SaveBytes(dir.path(), QByteArray("x"), &error));
}

TEST(SplitLines, BreaksAndEnds)
{
    struct Case {
        std::u16string_view text;
        QStringList expected;
    };
    const Case cases[] = {
        {u"", {}},
        {u"x", {"x"}},
        {u"x\r\n", {"x"}},
        {u"\n", {""}},
        {u"a\n\rb", {"a", "", "b"}},
        {u"a\r\n\r\nb\r", {"a", "", "b"}},
        {u"a\u2028b\u0085c", {qs(u"a\u2028b\u0085c")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qs(c.text).toStdString());
        EXPECT_EQ(SplitLines(qs(c.text)), c.expected);
    }
}
