#include "app/ui/SourceLayout.h"
#include "app/ui/SourceView.h"
#include "tests/support/ShownSourceView.h"
#include "tests/support/SourceClusters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QGlyphRun>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int Px = 64; // layout widths are in 1/64 px

// Test widths in pixels, by the first character of a cluster: every ASCII
// character 10 (or `ascii`), a mark 0, a wide (East Asian) character or one
// beyond the BMP 20, any other 10; the characters after it add nothing.
TTextWidths TestWidths(int ascii = 10, TTextWidths::TMayShape mayShape = {}, TTextWidths::TShapeRow shapeRow = {})
{
    std::array<int, 128> widths;
    widths.fill(ascii * Px);
    const auto measure = [](QStringView cluster) {
        const char32_t first = cluster.toUcs4().value(0);
        switch (QChar::category(first)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return 0;
        default:
            return (first >= 0x1100 ? 20 : 10) * Px;
        }
    };
    return TTextWidths(widths, measure, std::move(mayShape), std::move(shapeRow));
}

bool IsHebrew(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Hebrew; });
}

// Test shaping: Hebrew letters may shape differently, and a row shapes 5 px
// wider for each of them than its clusters measure.
int TestShapedWidth(QStringView row)
{
    static const TTextWidths widths = TestWidths();
    int width = 0;
    for (qsizetype i = 0; i < row.size();) {
        const qsizetype next = ClusterEnd(row, i);
        width += widths.Cluster(row.sliced(i, next - i)).Width + (IsHebrew(row.sliced(i, next - i)) ? 5 * Px : 0);
        i = next;
    }
    return width;
}

TTextWidths ShapingTestWidths()
{
    return TestWidths(10, IsHebrew, TestShapedWidth);
}

QStringList Rows(TSourceLayout &layout, qsizetype line, const QString &text)
{
    QStringList rows;
    for (qint64 k = 0; k < layout.RowsOf(line); ++k) {
        const qsizetype start = layout.RowStart(line, k);
        rows << text.mid(start, layout.RowEnd(line, start) - start);
    }
    return rows;
}

const QString Acute = QString::fromUtf16(u"\u0301");
const QString Joiner = QString::fromUtf16(u"\u200D");
const QString Family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");

} // namespace

TEST(SourceLayout, ARowTakesTheWholeClustersThatFitItsWidth)
{
    struct Case {
        const char *name;
        QString line;
        int width;
        QStringList rows;
    };
    const QString smile = QString::fromUtf16(u"\U0001F600");
    const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469");
    const QString flag = QString::fromUtf16(u"\U0001F1EB\U0001F1F7");
    const QString marks = u'x' + QString(200, Acute[0]) + QStringLiteral("yz");
    const Case cases[] = {
        {"ascii", QStringLiteral("abcdefghij"), 40, {"abcd", "efgh", "ij"}},
        {"empty", QString(), 40, {""}},
        {"wide", QString::fromUtf16(u"日本語テキスト"), 40,
         {QString::fromUtf16(u"日本"), QString::fromUtf16(u"語テ"), QString::fromUtf16(u"キス"), QString::fromUtf16(u"ト")}},
        {"wide fits exactly", QString::fromUtf16(u"ab日cd"), 40, {QString::fromUtf16(u"ab日"), "cd"}},
        {"wide goes on", QString::fromUtf16(u"abc日"), 40, {"abc", QString::fromUtf16(u"日")}},
        {"mark stays with its letter", QString::fromUtf16(u"abcd\u0301e"), 40, {QString::fromUtf16(u"abcd\u0301"), "e"}},
        {"mark after a full row", QString::fromUtf16(u"abcde\u0301"), 40, {"abcd", QString::fromUtf16(u"e\u0301")}},
        {"surrogate pair", QStringLiteral("abc") + smile + u'd', 40, {"abc", smile + u'd'}},
        {"joined pictographs", QStringLiteral("abc") + family, 40, {"abc", family}},
        {"flag", QStringLiteral("abc") + flag + u'd', 40, {"abc", flag + u'd'}},
        {"letters after joiners", (u'a' + Joiner).repeated(6), 40, {(u'a' + Joiner).repeated(4), (u'a' + Joiner).repeated(2)}},
        // Marks draw nothing: a row holds one unit per pixel, in clusters of at most MaxCluster.
        {"a run of marks", marks, 40, {marks.first(MaxCluster), marks.sliced(MaxCluster, MaxCluster),
                                       marks.sliced(2 * MaxCluster, MaxCluster), marks.sliced(3 * MaxCluster, MaxCluster),
                                       marks.sliced(4 * MaxCluster, MaxCluster), marks.sliced(5 * MaxCluster, MaxCluster),
                                       marks.sliced(6 * MaxCluster)}},
        {"marks fill a row by units", marks, 70, {marks.first(2 * MaxCluster), marks.sliced(2 * MaxCluster, 2 * MaxCluster),
                                                 marks.sliced(4 * MaxCluster, 2 * MaxCluster), marks.sliced(6 * MaxCluster)}},
        {"wider than the row", QString::fromUtf16(u"日本"), 15, {QString::fromUtf16(u"日"), QString::fromUtf16(u"本")}},
        {"ascii wider than the row", QStringLiteral("abc"), 5, {"a", "b", "c"}},
        {"controls as blanks", QStringLiteral("a\tb\x01" "cd"), 40, {QStringLiteral("a\tb\x01"), "cd"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines{c.line};
        TSourceLayout layout;
        layout.Reset(&lines, TestWidths(), c.width * Px);
        EXPECT_EQ(Rows(layout, 0, c.line), c.rows);
        EXPECT_EQ(layout.RowCount(), c.rows.size());
    }
}

TEST(SourceLayout, AnyRowOfALongLineIsFoundAsByWalkingFromItsStart)
{
    QString mixed;
    for (int i = 0; i < 3000; ++i)
        mixed += i % 37 == 0 ? QString::fromUtf16(u"\u00e9") : i % 53 == 0 ? QString::fromUtf16(u"語") : QStringLiteral("x");
    // Cut clusters, joiners and every kind of cluster, with Hebrew that the
    // shaping test widths find wider in a row.
    const QString cutClusters = u'x' + QString(5000, Acute[0]) + QStringLiteral("abc") + QString(3001, Acute[0]) + u'd';
    const QString joiners = (u'a' + Joiner).repeated(3000) + QStringLiteral("END");
    const QString scripts = (QString::fromUtf16(u"ab 日本 \u05e9\u05dc\u05d5\u05dd 12 ") + Family +
                             QString::fromUtf16(u" \U0001F1EB\U0001F1F7 e\u0301\u0302 \u0915\u093F "))
                                .repeated(120);
    const QStringList lines{QStringLiteral("short"), QString(9000, u'a'), mixed, QString(), mixed.left(100),
                            cutClusters, joiners, scripts};
    for (const TTextWidths &widths : {TestWidths(), TestWidths(7), ShapingTestWidths()}) {
        TSourceLayout layout;
        layout.Reset(&lines, widths, 70 * Px);
        qint64 row = 0;
        for (qsizetype line = 0; line < lines.size(); ++line) {
            SCOPED_TRACE(line);
            ASSERT_EQ(layout.FirstRowOf(line), row);
            qsizetype start = 0;
            QString joined;
            for (qint64 k = 0; k < layout.RowsOf(line); ++k, ++row) {
                ASSERT_EQ(layout.RowStart(line, k), start) << k;
                ASSERT_EQ(layout.LineOfRow(row), line);
                const qsizetype end = layout.RowEnd(line, start);
                ASSERT_TRUE(end > start || lines[line].isEmpty());
                ASSERT_LE(layout.XOf(line, start, end), 70 * Px);
                ASSERT_LE(end - start, 70);
                if (layout.Widths().ShapesRows()) {
                    ASSERT_LE(layout.Widths().Row(QStringView(lines[line]).sliced(start, end - start)), 70 * Px);
                }
                ASSERT_EQ(layout.RowOf(line, start), k);
                ASSERT_EQ(layout.RowOf(line, std::max(start, end - 1)), k);
                joined += lines[line].mid(start, end - start);
                start = end;
            }
            EXPECT_EQ(joined, lines[line]);
            EXPECT_EQ(layout.RowOf(line, lines[line].size()), layout.RowsOf(line) - 1);
        }
        EXPECT_EQ(layout.RowCount(), row);
    }
}

TEST(SourceLayout, ARowThatShapesWiderIsCutAgainAndOrdinaryRowsAreNotShaped)
{
    QStringList shaped;
    const TTextWidths widths = TestWidths(10, IsHebrew, [&shaped](QStringView row) {
        shaped << row.toString();
        return TestShapedWidth(row);
    });
    const auto rowsOf = [&widths](const QString &line, int width) {
        const QStringList lines{line};
        TSourceLayout layout;
        layout.Reset(&lines, widths, width * Px);
        return Rows(layout, 0, line);
    };

    for (const QString &ordinary : {QString(300, u'x'), QString::fromUtf16(u"caf\u00e9 cre\u0300me \u65e5\u672c\u8a9e d\u00e9bit")})
        EXPECT_EQ(rowsOf(ordinary, 40).join(QString()), ordinary);
    EXPECT_TRUE(shaped.isEmpty()) << qPrintable(shaped.join(u'|'));

    // Each Hebrew letter measures 10 but shapes to 15: "ab" and two letters measure
    // 40 and shape to 50, so the row ends after the first letter.
    const QString word = QString::fromUtf16(u"\u05d0\u05d1\u05d2\u05d3");
    EXPECT_EQ(rowsOf(QStringLiteral("ab") + word, 40),
              QStringList({QStringLiteral("ab") + word[0], word.sliced(1, 2), word.sliced(3)}));
    EXPECT_FALSE(shaped.isEmpty());
    // A cluster wider than the row on its own still has a row.
    EXPECT_EQ(rowsOf(word.first(2), 12), QStringList({word.first(1), word.sliced(1, 1)}));
}

TEST(SourceLayout, SharedCharactersTakeTheWidthOfTheFontOfTheLettersBeforeThem)
{
    // Digits, blanks and punctuation after a Japanese letter are drawn in the
    // Japanese font: here twice their own width. A Latin letter ends that.
    QStringList asked;
    std::array<int, 128> ascii;
    ascii.fill(10 * Px);
    const TTextWidths widths(
        ascii, [](QStringView) { return 20 * Px; }, {}, {},
        [&asked](QStringView letter, QStringView shared) {
            asked << letter.toString() + u'|' + shared.toString();
            return 20 * Px;
        });
    struct Case {
        const char16_t *line;
        QStringList rows;
    };
    const Case cases[] = {
        {u"日1234", {QString::fromUtf16(u"日1"), "234"}},
        {u"日1a23b", {QString::fromUtf16(u"日1"), "a23b"}},
        // Before the row's first letter, the wider of the two widths.
        {u"12日", {"12", QString::fromUtf16(u"日")}},
        {u"ab 12 cd", {"ab 1", "2 cd"}},
    };
    for (const Case &c : cases) {
        const QString line = QString::fromUtf16(c.line);
        SCOPED_TRACE(qPrintable(line));
        const QStringList lines{line};
        TSourceLayout layout;
        layout.Reset(&lines, widths, 40 * Px);
        EXPECT_EQ(Rows(layout, 0, line), c.rows);
        for (qint64 k = 0; k < layout.RowsOf(0); ++k) {
            const qsizetype start = layout.RowStart(0, k);
            EXPECT_LE(layout.XOf(0, start, layout.RowEnd(0, start)), 40 * Px);
        }
    }
    // Latin letters never ask: their shared characters are drawn in the primary font.
    EXPECT_FALSE(asked.join(u' ').contains(u'a')) << qPrintable(asked.join(u' '));
}

TEST(SourceLayout, ManyLinesCountedInPiecesGiveTheRowsOfWalkingEachLine)
{
    QStringList lines;
    for (int i = 0; i < 60000; ++i) {
        QString line(i % 97, QChar(u'a' + i % 26));
        if (i % 7 == 0)
            line.insert(line.size() / 2, QString::fromUtf16(u"\u00e9\u0301"));
        lines << line;
    }
    // Lines longer than a piece of work, of ASCII and not.
    const QString longAscii(TSourceLayout::LongLine + 5, u'z');
    lines.insert(123, longAscii);
    lines.insert(40000, longAscii.left(700) + QString::fromUtf16(u"\u65e5") + longAscii);
    TSourceLayout layout;
    layout.Reset(&lines, TestWidths(), 95 * Px);
    qint64 row = 0;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        ASSERT_EQ(layout.FirstRowOf(line), row) << line;
        qint64 rows = 0;
        qsizetype start = 0;
        do {
            start = layout.RowEnd(line, start);
            ++rows;
        } while (start < lines[line].size());
        ASSERT_EQ(layout.RowsOf(line), rows) << line;
        row += rows;
    }
    EXPECT_EQ(layout.RowCount(), row);
    // A row far into the long line of mixed text starts where the walk puts it.
    const qint64 far = layout.RowsOf(40001) - 3;
    qsizetype start = 0;
    for (qint64 k = 0; k < far; ++k)
        start = layout.RowEnd(40001, start);
    EXPECT_EQ(layout.RowStart(40001, far), start);
}

namespace {

// Thai words of a statement, and a line of them that wraps into `words` and more units.
const QString ThaiShop = QString::fromUtf16(u"\u0E23\u0E49\u0E32\u0E19\u0E01\u0E32\u0E41\u0E1F");
const QString ThaiMarket = QString::fromUtf16(u"\u0E15\u0E25\u0E32\u0E14\u0E2A\u0E14");

bool IsThai(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Thai; });
}

// Test widths whose rows of Thai are shaped, each shaping counted.
TTextWidths CountedShapingWidths(int &shaped)
{
    return TestWidths(10, IsThai, [&shaped](QStringView row) {
        ++shaped;
        return TestShapedWidth(row);
    });
}

// Every row of the layout, in order, by walking each line from its start.
std::vector<TSourceLayout::TRow> WalkedRows(TSourceLayout &layout, const QStringList &lines)
{
    std::vector<TSourceLayout::TRow> rows;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        qsizetype start = 0;
        do {
            rows.push_back({line, start});
            start = layout.RowEnd(line, start);
        } while (start < lines[line].size());
    }
    return rows;
}

} // namespace

TEST(SourceLayout, OnlyTheLinesAskedForAreLaidOutAndTheRestAreEstimated)
{
    // Lines that are not ASCII, each of its own (so no shaped row is reused).
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines << ThaiShop + u' ' + QString::number(i) + (u' ' + ThaiMarket).repeated(1 + i % 5);
    int shaped = 0;
    TSourceLayout layout;
    layout.Reset(&lines, CountedShapingWidths(shaped), 100 * Px);
    EXPECT_EQ(shaped, 0);
    EXPECT_GE(layout.RowCount(), lines.size());

    // A screen in the middle: the line it starts in and those below it, no more.
    const TSourceLayout::TRow top = layout.RowOfIndex(layout.RowCount() / 2);
    EXPECT_EQ(layout.LayOutFrom(top, 60), 60);
    EXPECT_GT(shaped, 0);
    EXPECT_LT(shaped, 200);
    EXPECT_TRUE(layout.IsLaidOut(top.Line));
    EXPECT_FALSE(layout.IsLaidOut(0));
    EXPECT_FALSE(layout.IsLaidOut(lines.size() - 1));
    EXPECT_FALSE(layout.IsLaidOut(top.Line + 100));

    // A row far into one long line is found from the stretch that holds it.
    const QString words = (ThaiShop + u' ' + ThaiMarket + QStringLiteral(" 1234 ")).repeated(12000);
    ASSERT_GT(words.size(), 10 * TSourceLayout::Stretch);
    const QStringList longLine{words};
    shaped = 0;
    layout.Reset(&longLine, CountedShapingWidths(shaped), 400 * Px);
    const qsizetype far = words.size() - 5000;
    const TSourceLayout::TRow found = layout.RowAt(0, far);
    EXPECT_LT(shaped, 2 * TSourceLayout::Stretch / 30);
    qsizetype start = 0;
    for (qsizetype next; (next = layout.RowEnd(0, start)) <= far;)
        start = next;
    EXPECT_EQ(found.Start, start);
}

TEST(SourceLayout, ALongLineLaidOutIsNotLaidOutAgainToCountOrFindItsRows)
{
    // More stretches than the layout keeps the row starts of.
    const QString words = (ThaiShop + u' ' + ThaiMarket + QStringLiteral(" 1234 ")).repeated(4000);
    ASSERT_GT(words.size(), 5 * TSourceLayout::Stretch);
    const QStringList lines{words};
    int shaped = 0;
    TSourceLayout layout;
    layout.Reset(&lines, CountedShapingWidths(shaped), 400 * Px);
    const qint64 rows = layout.RowsOf(0);
    ASSERT_TRUE(layout.IsLaidOut(0));
    ASSERT_GT(layout.PartsLaidOut(), 4);

    // Asked again anywhere along it, each lookup lays out at most the
    // stretch it looks into, and counting lays out nothing.
    struct Lookup {
        const char *name;
        std::function<void()> ask;
        qint64 mostLaidOut;
    };
    const qsizetype far = words.size() - 1000;
    const Lookup lookups[] = {
        {"RowsOf", [&] { EXPECT_EQ(layout.RowsOf(0), rows); }, 0},
        {"RowStart near the end", [&] { EXPECT_GT(layout.RowStart(0, rows - 2), far - 2000); }, 1},
        {"RowStart at the start", [&] { EXPECT_EQ(layout.RowStart(0, 0), 0); }, 1},
        {"RowOf far in", [&] { EXPECT_GT(layout.RowOf(0, far), rows / 2); }, 1},
        {"RowOf in the middle", [&] { EXPECT_LT(layout.RowOf(0, words.size() / 2), rows); }, 1},
        {"RowsOf again", [&] { EXPECT_EQ(layout.RowsOf(0), rows); }, 0},
    };
    for (const Lookup &lookup : lookups) {
        SCOPED_TRACE(lookup.name);
        const qint64 before = layout.PartsLaidOut();
        lookup.ask();
        EXPECT_LE(layout.PartsLaidOut() - before, lookup.mostLaidOut);
    }
}

TEST(SourceLayout, RowsAreMovedCountedAndFoundAsByWalkingThemOneByOne)
{
    // Short lines, an empty one, a long line of other text in stretches
    // (Arabic, digits with accents, pictographs, flags, Hebrew, jamo), a long
    // line of ASCII of one width, and lines that wrap.
    const QString mixed = (QString::fromUtf16(u"\u0645\u0642\u0647\u0649 1\u0301 \U0001F44D\U0001F3FD \u05e9\u05dc\u05d5\u05dd "
                                              u"\U0001F1EB\U0001F1F7 e\u0301\u0302 \u1100\u1161\u11A8 ") +
                           Family + u' ')
                              .repeated(1400);
    ASSERT_GT(mixed.size(), 3 * TSourceLayout::Stretch);
    const QStringList lines{QStringLiteral("<OFX>"), ThaiShop.repeated(9), QString(), mixed, QString(20000, u'x'),
                            QString::fromUtf16(u"\u05e9\u05dc\u05d5\u05dd 12 ").repeated(40), QStringLiteral("</OFX>")};
    int shaped = 0;
    TSourceLayout layout;
    layout.Reset(&lines, CountedShapingWidths(shaped), 90 * Px);
    const std::vector<TSourceLayout::TRow> rows = WalkedRows(layout, lines);
    const qint64 count = qint64(rows.size());

    // No row starts inside a cluster, wherever a stretch ends.
    std::vector<qsizetype> clusterStarts;
    for (qsizetype at = 0; at < mixed.size(); at = ClusterEnd(mixed, at))
        clusterStarts.push_back(at);
    for (const TSourceLayout::TRow &row : rows) {
        if (row.Line == 3) {
            ASSERT_TRUE(std::binary_search(clusterStarts.begin(), clusterStarts.end(), row.Start)) << row.Start;
        }
    }

    const qint64 froms[] = {0, 1, 3, 4, 40, count / 2, count - 200, count - 2, count - 1};
    const qint64 steps[] = {1, -1, 7, -7, 45, -45, 400, -400, count, -count};
    for (const qint64 from : froms) {
        for (const qint64 step : steps) {
            SCOPED_TRACE(testing::Message() << from << " by " << step);
            TSourceLayout::TRow row = rows[size_t(from)];
            const qint64 to = std::clamp<qint64>(from + step, 0, count - 1);
            EXPECT_EQ(layout.Move(row, step), std::abs(to - from));
            EXPECT_EQ(row, rows[size_t(to)]);
        }
    }
    // Once every line is laid out, the counted rows are the walked ones.
    for (qsizetype line = 0; line < lines.size(); ++line)
        layout.RowsOf(line);
    ASSERT_EQ(layout.RowCount(), count);
    for (qint64 index = 0; index < count; index += 7) {
        EXPECT_EQ(layout.IndexOf(rows[size_t(index)]), index);
        EXPECT_EQ(layout.RowOfIndex(index), rows[size_t(index)]);
        const TSourceLayout::TRow row = rows[size_t(index)];
        EXPECT_EQ(layout.RowAt(row.Line, row.Start + (index % 3)).Line, row.Line);
    }
    EXPECT_EQ(layout.LastRow(), rows.back());
}

namespace {

// Whether two screenshots show the same: each pixel of one is found in the
// other at most one pixel to the side and a little lighter or darker, as
// where a glyph lands on another fraction of a pixel. A glyph more or less,
// a hyphen or a box, does not.
bool LooksAlike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage one = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage other = b.convertToFormat(QImage::Format_Grayscale8);
    const auto foundIn = [](const QImage &in, const QImage &of) {
        for (int y = 0; y < of.height(); ++y) {
            const uchar *row = of.constScanLine(y);
            const uchar *inRow = in.constScanLine(y);
            for (int x = 0; x < of.width(); ++x) {
                bool found = false;
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = x + dx >= 0 && x + dx < in.width() && std::abs(inRow[x + dx] - row[x]) <= 48;
                if (!found)
                    return false;
            }
        }
        return true;
    };
    return foundIn(one, other) && foundIn(other, one);
}

class SourceViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FView = TestSupport::ShownSourceView();
        QApplication::clipboard()->clear();
    }

    // The point in the viewport of a place in a line that shows on one row.
    QPoint PointOf(int row, const QString &before) const { return TestSupport::PointInRow(*FView, row, before); }

    std::unique_ptr<TSourceView> FView;
};

} // namespace

TEST_F(SourceViewTest, EveryCharacterOfAWideLineShowsWithinTheView)
{
    // Where Courier New is missing, a font whose ASCII characters share one width.
    EXPECT_GT(TTextWidths::OfFont(FView->font()).UniformAscii(), 0) << qPrintable(QFontInfo(FView->font()).family());
    QString payee = QStringLiteral("<NAME>");
    while (payee.size() < 88)
        payee += QString::fromUtf16(u"東京都渋谷区コンビニエンスストア支払い");
    payee.truncate(88);
    const QString combining = QString(70, u'x') + QString::fromUtf16(u"e\u0301\u0302") + QString(70, u'y');
    // Scripts that fall back to other fonts, join or run right to left draw
    // otherwise in a row than their clusters measure one by one.
    const QStringList lines{
        payee,
        combining,
        QString::fromUtf16(u"\u0915\u093F\u0938\u093E\u0928 1234567890 \u092D\u093E\u0930\u0924 2013 ").repeated(20),
        QString::fromUtf16(u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 123 ").repeated(30),
        QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD 123 abc ").repeated(30),
        QString::fromUtf16(u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 123 ").repeated(30),
        (QString::fromUtf16(u"\U0001F600 abc ") + Family + QString::fromUtf16(u" \U0001F1EB\U0001F1F7 ")).repeated(30),
        (u'a' + Joiner).repeated(3000) + QStringLiteral("END"),
    };
    FView->SetLines(lines);

    for (qsizetype line = 0; line < lines.size(); ++line) {
        SCOPED_TRACE(line);
        const QStringList rows = FView->RowTexts(line);
        EXPECT_GT(rows.size(), 1);
        EXPECT_EQ(rows.join(QString()), lines[line]);
        for (const QString &row : rows) {
            const std::unique_ptr<QTextLayout> drawn = ShapedRow(row, FView->font());
            EXPECT_LE(drawn->lineAt(0).horizontalAdvance(), FView->TextArea().width() + 0.01) << qPrintable(row);
            EXPECT_FALSE(row.front().isLowSurrogate() || row.front().category() == QChar::Mark_NonSpacing);
        }
    }
}

TEST_F(SourceViewTest, EveryCharacterIsDrawnAndNoHyphenTheFileDoesNotHold)
{
    FView->SetLines({QString(500, u'x')});
    const qsizetype columns = FView->RowTexts(0).value(0).size();
    ASSERT_GT(columns, 10);
    struct Case {
        const char *name;
        QStringList lines;
        QStringList drawnAs;
    };
    const auto around = [](char16_t c) { return QStringLiteral("Pfirst") + QChar(c) + QStringLiteral("AFTER"); };
    const Case cases[] = {
        {"line separator", {around(0x2028)}, {around(u' ')}},
        {"paragraph separator", {around(0x2029)}, {around(u' ')}},
        {"next line", {around(0x0085)}, {around(u' ')}},
        {"object mark", {around(0xFFFC)}, {around(u' ')}},
        {"soft hyphen in a row", {QString::fromUtf16(u"soft\u00ADhyphen")}, {QStringLiteral("softhyphen")}},
        {"soft hyphen at the end of a row", {QString(columns, u'x') + QChar(0x00AD) + QStringLiteral("yyyy")},
         {QString(columns, u'x'), QStringLiteral("yyyy")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FView->SetLines(c.lines);
        const QImage drawn = FView->viewport()->grab().toImage();
        FView->SetLines(c.drawnAs);
        EXPECT_TRUE(LooksAlike(drawn, FView->viewport()->grab().toImage()));
    }
}

TEST_F(SourceViewTest, AOneLineFileKeepsItsPlaceWhenTheWidthChanges)
{
    QString ascii;
    QString accented;
    for (int i = 0; ascii.size() < 200000; ++i) {
        ascii += QStringLiteral("<STMTTRN><TRNAMT>-%1.00<NAME>Cafe</STMTTRN>").arg(i);
        accented += QStringLiteral("<STMTTRN><TRNAMT>-%1.00<NAME>Caf\u00e9</STMTTRN>").arg(i);
    }
    QScrollBar *bar = FView->verticalScrollBar();
    const int lineHeight = FView->LineHeight();
    const auto at = [this](int x, int y) { return FView->PositionAt(QPoint(x, y)).Offset; };
    for (const QString &line : {ascii, accented}) {
        for (const bool atEnd : {false, true}) {
            for (const bool hidden : {false, true}) {
                SCOPED_TRACE(testing::Message() << (line == ascii ? "ascii" : "accented") << (atEnd ? " at the end" : " in the middle")
                                                << (hidden ? " hidden" : ""));
                FView->resize(400, 300);
                FView->SetLines({line});
                bar->setValue(atEnd ? bar->maximum() : bar->maximum() / 2);
                const qsizetype place = at(FView->TextArea().left(), 1);
                ASSERT_GT(place, 0);
                for (const int width : {250, 700, 430}) {
                    if (hidden)
                        FView->hide();
                    FView->resize(width, 300);
                    QCoreApplication::processEvents();
                    FView->show();
                    QCoreApplication::processEvents();
                    const QRect area = FView->TextArea();
                    const qsizetype top = at(area.left(), 1);
                    if (atEnd && bar->value() == bar->maximum()) {
                        EXPECT_LE(top, place) << width;
                        EXPECT_LE(place, at(area.right(), area.height() - 1)) << width;
                    } else {
                        EXPECT_LE(top, place) << width;
                        EXPECT_GT(at(area.left(), lineHeight + 1), place) << width;
                    }
                }
            }
        }
    }
}

TEST_F(SourceViewTest, AHostileLineIsLaidOutPaintedAndClickedInRowsOfBoundedLength)
{
    const QString hostile = u'a' + QString(1000000, Acute[0]);
    FView->SetLines({QStringLiteral("!Account"), u'N' + hostile, QStringLiteral("^")});
    QScrollBar *bar = FView->verticalScrollBar();
    for (const int width : {400, 650}) {
        SCOPED_TRACE(width);
        FView->resize(width, 300);
        QCoreApplication::processEvents();
        const QStringList rows = FView->RowTexts(1);
        EXPECT_EQ(rows.join(QString()), u'N' + hostile);
        const auto longest = std::max_element(rows.begin(), rows.end(), [](const QString &a, const QString &b) {
            return a.size() < b.size();
        });
        EXPECT_LE(longest->size(), FView->TextArea().width());

        bar->setValue(bar->maximum() / 2);
        EXPECT_FALSE(FView->viewport()->grab().isNull());
        const QPoint point(FView->TextArea().left() + 3, 2);
        QTest::mouseClick(FView->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        const TSourceView::TPosition clicked = FView->PositionAt(point);
        EXPECT_EQ(clicked.Line, 1);
        EXPECT_GT(clicked.Offset, 0);
        EXPECT_LT(clicked.Offset, hostile.size());
    }
}

TEST_F(SourceViewTest, TheMouseSelectsAndTheKeyboardAndTheMenuCopy)
{
    FView->SetLines({QStringLiteral("first line"), QStringLiteral("second"), QStringLiteral("third line here")});
    QWidget *viewport = FView->viewport();
    FView->setFocus();

    // Drag from the "l" of row 0 to after "thi" of row 2, copy with the keyboard.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(0, QStringLiteral("first ")));
    QTest::mouseMove(viewport, PointOf(2, QStringLiteral("thi")));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(2, QStringLiteral("thi")));
    EXPECT_EQ(FView->SelectedText(), QStringLiteral("line\nsecond\nthi"));
    QTest::keyClick(FView.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line\nsecond\nthi"));

    // Shift extends from where the selection began; upwards works as well.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, PointOf(0, QStringLiteral("fi")));
    EXPECT_EQ(FView->SelectedText(), QStringLiteral("rst "));

    // The context menu copies, and selects everything.
    std::unique_ptr<QMenu> menu(FView->CreateContextMenu());
    QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Copy"));
    EXPECT_TRUE(actions[0]->isEnabled());
    actions[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("rst "));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Select All"));
    actions[1]->trigger();
    EXPECT_EQ(FView->SelectedText(), QStringLiteral("first line\nsecond\nthird line here"));

    QTest::keyClick(viewport, Qt::Key_Escape);
    FView->Select({1, 2}, {1, 2});
    menu.reset(FView->CreateContextMenu());
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    FView->Copy(); // nothing selected: the clipboard keeps what it had
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("rst "));
    QTest::keyClick(FView.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(FView.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first line\nsecond\nthird line here"));

    // New lines start without a selection.
    FView->SetLines({QStringLiteral("other")});
    EXPECT_FALSE(FView->HasSelection());
}

TEST_F(SourceViewTest, SelectingRightToLeftTextFollowsWhatIsDrawn)
{
    // A Hebrew word shows its first letter on the right: dragging over the
    // left half of it selects the end of the word.
    const QString word = QString::fromUtf16(u"\u05e9\u05dc\u05d5\u05dd");
    const QString line = QStringLiteral("abc ") + word + QStringLiteral(" def");
    FView->SetLines({line});
    // Where the word and its last two letters are drawn, in whichever font draws Hebrew.
    const std::unique_ptr<QTextLayout> drawn = ShapedRow(line, FView->font());
    const auto drawnAt = [&drawn](int from, int length) {
        QRectF box;
        for (const QGlyphRun &run : drawn->glyphRuns(from, length))
            box |= run.boundingRect();
        return box;
    };
    const QRectF wordBox = drawnAt(4, 4);
    const QRectF lastTwo = drawnAt(6, 2);
    ASSERT_EQ(lastTwo.left(), wordBox.left());
    const int left = FView->TextArea().left();
    const int y = FView->LineHeight() / 2;
    QTest::mousePress(FView->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left + int(wordBox.left()) + 1, y));
    QTest::mouseMove(FView->viewport(), QPoint(left + qRound(lastTwo.right()), y));
    QTest::mouseRelease(FView->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left + qRound(lastTwo.right()), y));
    EXPECT_EQ(FView->SelectedText(), word.right(2));
}

TEST_F(SourceViewTest, TheLineAtTheTopStaysThereWhenTheRowsChange)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("%1 ").arg(i, 4, 10, QLatin1Char('0')) + QString(60, u'x');
    FView->SetLines(lines);
    QScrollBar *bar = FView->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const qsizetype top = FView->PositionAt(QPoint(FView->TextArea().left(), 1)).Line;
    ASSERT_GT(top, 0);
    for (const int width : {200, 700, 300}) {
        FView->resize(width, 300);
        QCoreApplication::processEvents();
        EXPECT_EQ(FView->PositionAt(QPoint(FView->TextArea().left(), 1)).Line, top) << width;
    }
}

TEST_F(SourceViewTest, AfterAChangeOfWidthTheScreenStaysFullAndTheScrollBarCountsTheNewRows)
{
    // 21 rows on screen; a line of 30 rows at the width it ends at, about
    // twice as many at the narrower one before, scrolled to its row 15 there.
    // The width changes while the view is hidden (behind another tab); a
    // picture of it is taken and its rows are read before it shows again.
    const int lineHeight = FView->LineHeight();
    const int height = 21 * lineHeight + 2 * FView->frameWidth();
    const auto placeAt = [this, lineHeight](int row) {
        return FView->PositionAt(QPoint(FView->TextArea().left(), row * lineHeight + 1)).Offset;
    };
    for (const QString &text : {QStringLiteral("x"), QString::fromUtf16(u"\u0E23\u0E49\u0E32\u0E19 ")}) {
        SCOPED_TRACE(text.toStdString());
        FView->show();
        FView->resize(500, height);
        QCoreApplication::processEvents();
        FView->SetLines({text.repeated(4000)});
        const QStringList wide = FView->RowTexts(0).mid(0, 30);
        std::vector<qsizetype> starts;
        for (qsizetype at = 0; const QString &row : wide) {
            starts.push_back(at);
            at += row.size();
        }
        FView->SetLines({wide.join(QString())});
        FView->resize(250, height);
        QCoreApplication::processEvents();
        QScrollBar *bar = FView->verticalScrollBar();
        while (placeAt(0) < starts[15] && bar->value() < bar->maximum())
            bar->setValue(bar->value() + 1);
        ASSERT_GE(bar->maximum(), 30);
        ASSERT_LT(placeAt(0), starts[16]);

        FView->hide();
        FView->resize(500, height);
        FView->grab();
        ASSERT_EQ(FView->RowTexts(0), wide);
        for (const bool shown : {false, true}) {
            if (shown) {
                FView->show();
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(placeAt(0), starts[9]) << shown;
            EXPECT_EQ(placeAt(20), starts[29]) << shown;
            EXPECT_EQ(bar->maximum(), 9) << shown;
            EXPECT_EQ(bar->value(), 9) << shown;
        }
    }
}

void PrintTo(const TSourceView::TPosition &position, std::ostream *out)
{
    *out << "line " << position.Line << " offset " << position.Offset;
}

namespace {

// Many lines of a statement with payees and memos in Thai or Japanese, some
// wrapping: letters of different widths, which rows are estimated from.
QStringList OtherScriptsStatement(int count)
{
    const QString tokyo = QString::fromUtf16(u"\u6771\u4EAC\u90FD\u6E0B\u8C37\u533A ");
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        if (i % 4 == 0)
            lines << QStringLiteral("<NAME>") + ThaiShop + u' ' + QString::number(i);
        else if (i % 8 == 1)
            lines << QStringLiteral("<MEMO>") + (ThaiMarket + u' ').repeated(1 + i % 9) + QString::number(i);
        else if (i % 8 == 5)
            lines << QStringLiteral("<MEMO>") + tokyo.repeated(1 + i % 7) + QString::number(i);
        else
            lines << QStringLiteral("<TRNAMT>-%1.00").arg(i);
    }
    return lines;
}

// Where each row of a line starts, as the view draws them.
std::vector<qsizetype> RowStartsOf(TSourceView &view, qsizetype line)
{
    std::vector<qsizetype> starts;
    qsizetype start = 0;
    for (const QString &row : view.RowTexts(line)) {
        starts.push_back(start);
        start += row.size();
    }
    return starts;
}

// The place of the row `count` rows above the row at `place`, found by the rows of each line.
TSourceView::TPosition RowAbove(TSourceView &view, TSourceView::TPosition place, int count)
{
    std::vector<qsizetype> starts = RowStartsOf(view, place.Line);
    qint64 row = std::find(starts.begin(), starts.end(), place.Offset) - starts.begin();
    while (row < count && place.Line > 0) {
        count -= int(row) + 1;
        starts = RowStartsOf(view, --place.Line);
        row = qint64(starts.size()) - 1;
    }
    return {place.Line, starts[size_t(std::max<qint64>(0, row - count))]};
}

} // namespace

TEST_F(SourceViewTest, ATextOfOtherScriptsKeepsTheRowAtTheTopExactWhereverItIsScrolled)
{
    const QStringList lines = OtherScriptsStatement(40000);
    FView->SetLines(lines);
    QScrollBar *bar = FView->verticalScrollBar();
    const int lineHeight = FView->LineHeight();
    const auto at = [this, lineHeight](int row) {
        return FView->PositionAt(QPoint(FView->TextArea().left(), row * lineHeight + 1));
    };
    const auto topIsARowStart = [&] {
        const TSourceView::TPosition top = at(0);
        const std::vector<qsizetype> starts = RowStartsOf(*FView, top.Line);
        return std::find(starts.begin(), starts.end(), top.Offset) != starts.end();
    };

    bar->setValue(bar->maximum() / 2);
    const TSourceView::TPosition middle = at(0);
    ASSERT_GT(middle.Line, 1000);
    EXPECT_TRUE(topIsARowStart());
    // Upwards, where nothing was laid out yet, by rows as they are.
    QTest::keyClick(FView.get(), Qt::Key_PageUp);
    EXPECT_EQ(at(0), RowAbove(*FView, middle, bar->pageStep()));
    QTest::keyClick(FView.get(), Qt::Key_PageDown);
    EXPECT_EQ(at(0), middle);
    // Rows on and below the screen are laid out by now: steps come back exactly.
    const std::pair<Qt::Key, Qt::Key> ways[] = {{Qt::Key_PageDown, Qt::Key_PageUp}, {Qt::Key_Down, Qt::Key_Up},
                                                {Qt::Key_PageUp, Qt::Key_PageDown}};
    for (const auto &[there, back] : ways) {
        QTest::keyClick(FView.get(), there);
        EXPECT_TRUE(topIsARowStart());
        EXPECT_NE(at(0), middle);
        QTest::keyClick(FView.get(), back);
        EXPECT_EQ(at(0), middle);
    }
    // The wheel moves by the rows it is worth, from the top row on.
    const TSourceView::TPosition third = at(QApplication::wheelScrollLines());
    QWheelEvent wheel(QPointF(20, 20), FView->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(FView->viewport(), &wheel);
    EXPECT_EQ(at(0), third);

    // A change of width brings the row that holds the place to the top.
    bar->setValue(bar->maximum() / 3);
    const TSourceView::TPosition place = at(0);
    for (const int width : {300, 560, 250, 400}) {
        SCOPED_TRACE(width);
        FView->resize(width, 300);
        QCoreApplication::processEvents();
        const TSourceView::TPosition top = at(0);
        EXPECT_TRUE(topIsARowStart());
        EXPECT_EQ(top.Line, place.Line);
        EXPECT_LE(top.Offset, place.Offset);
        EXPECT_GT(at(1), place);
    }

    // Ctrl+End shows the last row at the bottom, and nothing beyond it; Ctrl+Home the first at the top.
    QTest::keyClick(FView.get(), Qt::Key_End, Qt::ControlModifier);
    const int rows = FView->viewport()->height() / lineHeight;
    const TSourceView::TPosition bottom = at(rows - 1);
    EXPECT_EQ(bottom.Line, lines.size() - 1);
    EXPECT_EQ(bottom.Offset, RowStartsOf(*FView, bottom.Line).back());
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(FView.get(), Qt::Key_Up);
    EXPECT_EQ(at(rows), bottom);
    // Wider rows at the end: the view stays full down to the last row.
    QTest::keyClick(FView.get(), Qt::Key_End, Qt::ControlModifier);
    FView->resize(700, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(at(rows - 1).Line, lines.size() - 1);
    EXPECT_EQ(at(rows - 1).Offset, RowStartsOf(*FView, lines.size() - 1).back());
    QTest::keyClick(FView.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(at(0), TSourceView::TPosition());
}

TEST_F(SourceViewTest, DraggingTheScrollBarGoesToTheRowItCounts)
{
    QScrollBar *bar = FView->verticalScrollBar();
    const int lineHeight = FView->LineHeight();
    const auto top = [this] { return FView->PositionAt(QPoint(FView->TextArea().left(), 1)); };
    const auto drag = [bar](int value) {
        bar->setSliderDown(true);
        bar->setSliderPosition(value);
        bar->setSliderDown(false);
    };

    // Lines of one row each: the slider's value is the line at the top.
    QStringList single;
    for (int i = 0; i < 5000; ++i)
        single << ThaiShop + u' ' + QString::number(i);
    FView->SetLines(single);
    for (const int value : {1234, 4100, 17}) {
        drag(value);
        EXPECT_EQ(top(), (TSourceView::TPosition{value, 0}));
        EXPECT_EQ(bar->value(), value);
    }

    // Lines of several rows: further down the slider, further down the text,
    // the row counted where the slider was let go.
    FView->SetLines(OtherScriptsStatement(30000));
    TSourceView::TPosition before;
    for (int step = 1; step < 10; ++step) {
        const int value = bar->maximum() / 10 * step;
        drag(value);
        EXPECT_GT(top(), before) << step;
        EXPECT_NEAR(bar->value(), value, 10) << step;
        before = top();
    }
    drag(bar->maximum());
    const int rows = FView->viewport()->height() / lineHeight;
    EXPECT_EQ(FView->PositionAt(QPoint(FView->TextArea().right(), (rows - 1) * lineHeight + 1)).Line,
              FView->Lines().size() - 1);
    drag(0);
    EXPECT_EQ(top(), TSourceView::TPosition());
}
