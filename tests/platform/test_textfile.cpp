#include "platform/TextCodec.h"
#include "platform/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Printers.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

class TextFile : public testing::Test
{
protected:
    void TearDown() override { SetAnsiCodePage(0); }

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

TEST_F(TextFile, StatementLinesRetryInTheAnsiCodePageOnlyOnInvalidBytes)
{
    SetAnsiCodePage(1252);
    const TStatementLines utf8 = LoadStatementLines(write(QByteArray("caf\xC3\xA9\n")));
    EXPECT_EQ(utf8.Status, LoadStatus::Ok);
    EXPECT_FALSE(utf8.Ansi);
    EXPECT_EQ(utf8.Lines, QStringList{QString::fromUtf16(u"caf\u00e9")});

    const TStatementLines ansi = LoadStatementLines(write(QByteArray("caf\xE9\n"), QStringLiteral("a.txt")));
    EXPECT_EQ(ansi.Status, LoadStatus::Ok);
    EXPECT_TRUE(ansi.Ansi);
    EXPECT_EQ(ansi.Lines, QStringList{QString::fromUtf16(u"caf\u00e9")});

    const TStatementLines empty = LoadStatementLines(write(QByteArray(), QStringLiteral("e.txt")));
    EXPECT_EQ(empty.Status, LoadStatus::Ok);
    EXPECT_FALSE(empty.Ansi);
    EXPECT_TRUE(empty.Lines.isEmpty());

    const TStatementLines missing = LoadStatementLines(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_EQ(missing.Status, LoadStatus::NotFound);
    EXPECT_FALSE(missing.Ansi);
    EXPECT_EQ(LoadStatementLines(dir.path()).Status, LoadStatus::ReadError);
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
    SetAnsiCodePage(1250);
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

// Files are read in blocks that end after a line break; lines, CR LF pairs and
// characters must come out as from decoding the whole text at once, wherever
// the block ends fall.
TEST_F(TextFile, LoadLinesAgreesWithDecodingTheWholeText)
{
    const auto expectSameLines = [this](const QByteArray &bytes) {
        const QString path = write(bytes);
        QStringList lines;
        ASSERT_EQ(LoadLines(path, lines), LoadStatus::Ok);
        EXPECT_TRUE(lines == SplitLines(DecodeUtf8Strict(bytes).value()));
        ASSERT_EQ(LoadLinesAnsi(path, lines, 1252), LoadStatus::Ok);
        EXPECT_TRUE(lines == SplitLines(DecodeAnsi(bytes, 1252)));
    };
    // Text longer than a read block, in 4 KiB pages each ending in a run of a
    // short unit; read blocks are whole pages, so shifting the text by each
    // offset within the unit makes a block end on every byte of the unit.
    const QByteArray units[] = {"a\r\n", "ab\r", "\xC3\xA9\r\n", "\xF0\x9F\x98\x80\n", "x\r\r\n\n"};
    for (const QByteArray &unit : units) {
        const QByteArray run = unit.repeated(8);
        const QByteArray pages = (QByteArray(4096 - run.size(), 'x') + run).repeated(80);
        for (qsizetype shift = 0; shift < unit.size(); ++shift) {
            SCOPED_TRACE(testing::Message() << unit.toHex().toStdString() << " shifted by " << shift);
            expectSameLines(QByteArray(run.size() / 2 + shift, 'p') + pages);
        }
    }
    // A line longer than a block, and every way a file can end.
    for (const QByteArray &tail : {QByteArray(), QByteArray("\n"), QByteArray("\r"), QByteArray("\r\n"),
                                   QByteArray("\xC3\xA9")}) {
        SCOPED_TRACE(tail.toHex().toStdString());
        expectSameLines(QByteArray(600 * 1024, 'x') + "\r\n\xE2\x82\xAC\n" + tail);
    }
    // The break bytes are never the second byte of a double-byte character.
    const QByteArray doubleByte = QByteArray("\x93\xFA\x96\x7B\r\n\x93\n").repeated(40 * 1024);
    QStringList lines;
    ASSERT_EQ(LoadLinesAnsi(write(doubleByte), lines, 932), LoadStatus::Ok);
    EXPECT_TRUE(lines == SplitLines(DecodeAnsi(doubleByte, 932)));
    // A byte that is not UTF-8 far into the file, or a sequence cut short by a
    // break, fails the whole file.
    const QByteArray body = QByteArray("<TRNAMT>-12.50\r\n").repeated(40 * 1024);
    for (const QByteArray &bad : {QByteArray("Caf\xE9\n"), QByteArray("\xC3\n"), QByteArray("\xE2\x82\r\n")}) {
        SCOPED_TRACE(bad.toHex().toStdString());
        lines = QStringList{"stale"};
        EXPECT_EQ(LoadLines(write(body + bad + body), lines), LoadStatus::DecodeError);
        EXPECT_TRUE(lines.isEmpty());
    }
}

// Loaded lines share the decoded text of their block; each must still act as a
// string of its own: NUL-terminated, and changed without touching the others.
TEST_F(TextFile, LoadedLinesActAsStringsOfTheirOwn)
{
    const QString path = write(QByteArray("<NAME>A\r\n\n<MEMO>b\rlast"));
    QStringList lines;
    ASSERT_EQ(LoadLines(path, lines), LoadStatus::Ok);
    ASSERT_EQ(lines, (QStringList{"<NAME>A", "", "<MEMO>b", "last"}));
    for (const QString &line : std::as_const(lines))
        EXPECT_EQ(line.utf16()[line.size()], 0) << line.toStdString();
    EXPECT_FALSE(lines[1].isNull());

    const QStringList copy = lines;
    lines[0].append(u"pple");
    lines[2][1] = u'X';
    lines[3].clear();
    EXPECT_EQ(lines, (QStringList{"<NAME>Apple", "", "<XEMO>b", ""}));
    EXPECT_EQ(copy, (QStringList{"<NAME>A", "", "<MEMO>b", "last"}));

    // A line kept alone keeps its text after all the others are gone, and
    // may grow then.
    QString kept;
    {
        QStringList again;
        ASSERT_EQ(LoadLines(path, again), LoadStatus::Ok);
        kept = again[2];
    }
    kept.append(u"!!");
    EXPECT_EQ(kept, u"<MEMO>b!!");
    EXPECT_EQ(kept.utf16()[kept.size()], 0);
}

TEST_F(TextFile, EncodeLinesAgreesWithEncodingTheJoinedText)
{
    const QStringList pieces{"",
                             "<TRNAMT>-12.50",
                             QString::fromUtf16(u"Caf\u00e9 \u0141\u00f3d\u017a \u20ac"),
                             QString::fromUtf16(u"\u65e5\u672c \U0001F600 \u0416"),
                             QString::fromUtf16(u"lone \xD83D"),
                             QString::fromUtf16(u"\xDE00 lone"),
                             "a\r\nb"};
    QStringList lines;
    while (lines.size() < 30000) // past any block the lines may be joined in
        lines += pieces;
    const QString joined = lines.join(u'\n') + u'\n';
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    for (const QChar c : joined) {
        utf16le += char(c.unicode() & 0xFF);
        utf16le += char(c.unicode() >> 8);
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    EXPECT_TRUE(EncodeLines(lines, TextEncoding::Utf8) == joined.toUtf8());
    EXPECT_TRUE(EncodeLines(lines, TextEncoding::Utf8Bom) == QByteArray("\xEF\xBB\xBF") + joined.toUtf8());
    EXPECT_TRUE(EncodeLines(lines, TextEncoding::Utf16LE) == utf16le);
    EXPECT_TRUE(EncodeLines(lines, TextEncoding::Utf16BE) == utf16be);
    for (int cp : {1252, 1250, 1251, 932, 936, 4242}) {
        SCOPED_TRACE(cp);
        EXPECT_TRUE(EncodeLines(lines, TextEncoding::Ansi, cp) == EncodeAnsi(joined, cp));
    }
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

TEST_F(TextFile, AWriteCutShortFailsAndKeepsTheOldFile)
{
    // The disk fills up after a few bytes of the new file.
    const QString path = write("old content", QStringLiteral("out.IIF"));
    QString error;
    bool saved = true;
    {
        TFileSizeLimit limit(32);
        ASSERT_TRUE(limit.IsSet());
        saved = SaveBytes(path, QByteArray(100, 'n'), &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(path), QByteArray("old content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.IIF")});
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
