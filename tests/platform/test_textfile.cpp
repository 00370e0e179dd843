#include "platform/TextCodec.h"
#include "platform/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Printers.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <thread>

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

    // The UTF-8 mark of a file that is no UTF-8 is no part of its text in the re-read either.
    const QByteArray marked("\xEF\xBB\xBF!Type:CCard\ncaf\xE9\n");
    const TStatementLines markedAnsi = LoadStatementLines(write(marked, QStringLiteral("m.txt")));
    EXPECT_EQ(markedAnsi.Status, LoadStatus::Ok);
    EXPECT_TRUE(markedAnsi.Ansi);
    EXPECT_EQ(markedAnsi.Lines, QStringList({QStringLiteral("!Type:CCard"), QString::fromUtf16(u"caf\u00e9")}));
    for (qint64 pieceBytes : {1, 2, 3, 4, 7}) {
        QStringList pieces;
        ASSERT_EQ(LoadLinesAnsiInPieces(dir.filePath(QStringLiteral("m.txt")), pieces, 1252, pieceBytes), LoadStatus::Ok);
        EXPECT_EQ(pieces, markedAnsi.Lines) << pieceBytes;
    }

    // A UTF-16 mark is taken at its word: undecodable bytes are no ANSI text.
    for (const QByteArray &utf16 : {QByteArray("\xFF\xFE" "a\0b", 5), QByteArray("\xFE\xFF\0a\0", 5)}) {
        const TStatementLines broken = LoadStatementLines(write(utf16, QStringLiteral("u.txt")));
        EXPECT_EQ(broken.Status, LoadStatus::Undecodable);
        EXPECT_FALSE(broken.Ansi);
        EXPECT_TRUE(broken.Lines.isEmpty());
    }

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

// Files are read in chunks; lines, CR LF pairs and characters must come out
// as from decoding the whole text at once, wherever the chunk ends fall.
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
    // Text longer than a chunk, in 4 KiB pages each ending in a run of a
    // short unit; a chunk is a number of whole pages, so shifting the text by
    // each offset within the unit makes a chunk end on every byte of the unit.
    const QByteArray units[] = {"a\r\n", "ab\r", "\xC3\xA9\r\n", "\xF0\x9F\x98\x80\n", "x\r\r\n\n"};
    for (const QByteArray &unit : units) {
        const QByteArray run = unit.repeated(8);
        const QByteArray pages = (QByteArray(4096 - run.size(), 'x') + run).repeated(80);
        for (qsizetype shift = 0; shift < unit.size(); ++shift) {
            SCOPED_TRACE(testing::Message() << unit.toHex().toStdString() << " shifted by " << shift);
            expectSameLines(QByteArray(run.size() / 2 + shift, 'p') + pages);
        }
    }
    // A line longer than a chunk, and every way a file can end.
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

namespace {

// Reads a file as LoadLines does (pieceBytes 0) or cut into pieces of that
// many bytes, read at once.
LoadStatus loadLines(const QString &path, QStringList &lines, qint64 pieceBytes)
{
    return pieceBytes == 0 ? LoadLines(path, lines) : LoadLinesInPieces(path, lines, pieceBytes);
}

bool everyLineEndsInNul(const QStringList &lines)
{
    return std::all_of(lines.begin(), lines.end(), [](const QString &line) { return line.utf16()[line.size()] == 0; });
}

} // namespace

// A text read in pieces at once must give the lines of reading it in one,
// wherever the pieces are cut: pieces of every size from one byte up cut it
// at every position, between CR and LF, inside and next to characters of
// several bytes, inside a line (which then runs over several pieces).
TEST_F(TextFile, LinesReadInPiecesEqualThoseReadInOne)
{
    struct Case {
        QByteArray bytes;
        int codePage; // 0: strict UTF-8
    };
    const Case cases[] = {
        {"a\r\nb\nc\rd", 0},
        {"\r\n\r\n\n\r\r\n", 0},
        {"ab\r\r\ncd\n\nef\r", 0},
        {"x\ny\n", 0},
        {"x\n\ny", 0},
        {"\n", 0},
        {"\r", 0},
        {"caf\xC3\xA9\r\n\xC3\xA9t\xC3\xA9\n\xE2\x82\xAC\r\xF0\x9F\x98\x80\n\n\xC3\xA9", 0},
        {"\xEF\xBB\xBF" "a\r\nb\xEF\xBB\xBF\n", 0},
        {"<NAME>M\xC3\xBCller\r\n<MEMO>\r\n</STMTTRN>\r\n", 0},
        {"Caf\xE9\r\n\x80\x81\r\r\n\xFF\n", 1252},
        {"\r\n\n\r", 1251},
        {"\x93\xFA\x96\x7B\r\n\x93\n\x82\xA0\r\x82\xA2\r\n\n", 932},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes.toHex().toStdString() << " in " << c.codePage);
        const QString path = write(c.bytes);
        QStringList whole;
        ASSERT_EQ(c.codePage == 0 ? LoadLines(path, whole) : LoadLinesAnsi(path, whole, c.codePage), LoadStatus::Ok);
        ASSERT_FALSE(whole.isEmpty());
        for (qint64 pieceBytes = 1; pieceBytes <= c.bytes.size(); ++pieceBytes) {
            SCOPED_TRACE(testing::Message() << "pieces of " << pieceBytes);
            QStringList lines{"stale"};
            ASSERT_EQ(c.codePage == 0 ? LoadLinesInPieces(path, lines, pieceBytes)
                                      : LoadLinesAnsiInPieces(path, lines, c.codePage, pieceBytes),
                      LoadStatus::Ok);
            EXPECT_EQ(lines, whole);
            EXPECT_TRUE(everyLineEndsInNul(lines));
        }
    }
}

// Lines longer than a piece, and pieces longer than a read chunk: a line runs
// over several pieces, in ASCII, in characters of two bytes (a piece then
// decodes to fewer units than its bytes), or in a double-byte code page,
// where a line is never cut.
TEST_F(TextFile, LongLinesReadInPiecesEqualThoseReadInOne)
{
    const QByteArray ascii = QByteArray(600 * 1024, 'x') + "\r\n\xE2\x82\xAC\n" + QByteArray(100, 'y');
    const QByteArray accented = "ab\r\n" + QByteArray("\xC3\xA9").repeated(300 * 1024) + "\r\n\r\nz\n"
                                + QByteArray("\xC3\xA9\r\n").repeated(50 * 1024);
    const QByteArray doubleByte = QByteArray("\x93\xFA").repeated(300 * 1024) + "\r\n"
                                  + QByteArray("\x93\xFA\x96\x7B\r\n\x93\n").repeated(40 * 1024);
    for (const qint64 pieceBytes : {qint64(64 * 1024 + 3), qint64(300 * 1000 + 1)}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << pieceBytes);
        QStringList whole, lines;
        for (const QByteArray &bytes : {ascii, accented}) {
            const QString path = write(bytes);
            ASSERT_EQ(LoadLines(path, whole), LoadStatus::Ok);
            ASSERT_EQ(LoadLinesInPieces(path, lines, pieceBytes), LoadStatus::Ok);
            EXPECT_TRUE(lines == whole);
            EXPECT_TRUE(everyLineEndsInNul(lines));
            ASSERT_EQ(LoadLinesAnsi(path, whole, 1252), LoadStatus::Ok);
            ASSERT_EQ(LoadLinesAnsiInPieces(path, lines, 1252, pieceBytes), LoadStatus::Ok);
            EXPECT_TRUE(lines == whole);
        }
        const QString path = write(doubleByte);
        ASSERT_EQ(LoadLinesAnsi(path, whole, 932), LoadStatus::Ok);
        ASSERT_EQ(LoadLinesAnsiInPieces(path, lines, 932, pieceBytes), LoadStatus::Ok);
        EXPECT_TRUE(lines == whole);
        EXPECT_TRUE(everyLineEndsInNul(lines));
    }
}

// Bytes that are not UTF-8 in any piece, the last included, fail the whole
// text, whichever piece meets them first.
TEST_F(TextFile, AnInvalidByteInAnyPieceFailsTheWholeText)
{
    const QByteArray texts[] = {
        "ok\r\nline\nCaf\xE9\n",
        "ab\ncd\n\xC3",
        "ab\n\xC3\nxy",
        "x\n\xE2\x82\r\ny",
        "\x80" "abc\n",
        "ab\n\xF0\x9F\x98\n",
        "ab\r\n\xC0\xAF\n",
        "ab\r\n\xED\xA0\x80\n", // a surrogate
        "a\n\x80\x80\x80\x80\x80\n",
    };
    for (const QByteArray &bytes : texts) {
        const QString path = write(bytes);
        for (qint64 pieceBytes = 1; pieceBytes <= bytes.size(); ++pieceBytes) {
            SCOPED_TRACE(testing::Message() << bytes.toHex().toStdString() << " in pieces of " << pieceBytes);
            QStringList lines{"stale"};
            EXPECT_EQ(LoadLinesInPieces(path, lines, pieceBytes), LoadStatus::DecodeError);
            EXPECT_TRUE(lines.isEmpty());
        }
    }
    // Far into a long text, past many pieces.
    const QByteArray body = QByteArray("<TRNAMT>-12.50\r\n").repeated(40 * 1024);
    QStringList lines{"stale"};
    EXPECT_EQ(LoadLinesInPieces(write(body + "Caf\xE9\n"), lines, 64 * 1024), LoadStatus::DecodeError);
    EXPECT_TRUE(lines.isEmpty());
}

// A pipe can be read only once: its bytes are taken whole, then cut into
// pieces as a file's.
TEST_F(TextFile, APipeIsReadInPiecesToo)
{
    const QString path = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QByteArray bytes("a\r\nb\n\xC3\xA9\r\r\nc");
    std::thread writer([&path, &bytes] {
        QFile pipe(path);
        if (pipe.open(QIODevice::WriteOnly))
            pipe.write(bytes);
    });
    QStringList lines;
    EXPECT_EQ(LoadLinesInPieces(path, lines, 2), LoadStatus::Ok);
    writer.join();
    EXPECT_EQ(lines, (QStringList{"a", "b", QString::fromUtf16(u"\u00e9"), "", "c"}));
}

// Loaded lines share the decoded text of their block; each must still act as a
// string of its own: NUL-terminated, and changed without touching the others.
TEST_F(TextFile, LoadedLinesActAsStringsOfTheirOwn)
{
    // Empty lines first, begun by a CR and by an LF: they hold no share of the text.
    const QString path = write(QByteArray("\r\n<NAME>A\r\r\n\n<MEMO>b\rlast"));
    const QStringList expected{"", "<NAME>A", "", "", "<MEMO>b", "last"};
    for (const qint64 pieceBytes : {0, 1, 3}) {
        SCOPED_TRACE(pieceBytes);
        QStringList lines;
        ASSERT_EQ(loadLines(path, lines, pieceBytes), LoadStatus::Ok);
        ASSERT_EQ(lines, expected);
        EXPECT_TRUE(everyLineEndsInNul(lines));
        EXPECT_FALSE(lines[0].isNull());

        const QStringList copy = lines;
        lines[1].append(u"pple");
        lines[4][1] = u'X';
        lines[5].clear();
        EXPECT_EQ(lines, (QStringList{"", "<NAME>Apple", "", "", "<XEMO>b", ""}));
        EXPECT_EQ(copy, expected);

        // A line kept alone keeps its text after all the others are gone, as
        // the only one that holds it now, and may grow then.
        QString kept;
        {
            QStringList again;
            ASSERT_EQ(loadLines(path, again, pieceBytes), LoadStatus::Ok);
            kept = again[4];
        }
        EXPECT_TRUE(kept.isDetached());
        kept.append(u"!!");
        EXPECT_EQ(kept, u"<MEMO>b!!");
        EXPECT_EQ(kept.utf16()[kept.size()], 0);
    }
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
