#include "app/ui/SourceLayout.h"
#include "app/ui/SourceView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Test widths: every ASCII character 10, a wide (East Asian) character or
// one beyond the BMP 20, any other 10; marks and joined characters add nothing.
TTextWidths TestWidths(int ascii = 10)
{
    std::array<int, 128> widths;
    widths.fill(ascii);
    return TTextWidths(widths, [](QStringView cluster) {
        const char32_t first = cluster.toUcs4().value(0);
        return first >= 0x1100 ? 20 : 10;
    });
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
        {"joined characters", QStringLiteral("abc") + family, 40, {"abc", family}},
        {"wider than the row", QString::fromUtf16(u"日本"), 15, {QString::fromUtf16(u"日"), QString::fromUtf16(u"本")}},
        {"ascii wider than the row", QStringLiteral("abc"), 5, {"a", "b", "c"}},
        {"controls as blanks", QStringLiteral("a\tb\x01" "cd"), 40, {QStringLiteral("a\tb\x01"), "cd"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines{c.line};
        TSourceLayout layout;
        layout.Reset(&lines, TestWidths(), c.width);
        EXPECT_EQ(Rows(layout, 0, c.line), c.rows);
        EXPECT_EQ(layout.RowCount(), c.rows.size());
    }
}

TEST(SourceLayout, AnyRowOfALongLineIsFoundAsByWalkingFromItsStart)
{
    QString mixed;
    for (int i = 0; i < 3000; ++i)
        mixed += i % 37 == 0 ? QString::fromUtf16(u"\u00e9") : i % 53 == 0 ? QString::fromUtf16(u"語") : QStringLiteral("x");
    const QStringList lines{QStringLiteral("short"), QString(9000, u'a'), mixed, QString(), mixed.left(100)};
    for (const TTextWidths &widths : {TestWidths(), TestWidths(7)}) {
        TSourceLayout layout;
        layout.Reset(&lines, widths, 70);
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
                ASSERT_LE(layout.XOf(line, start, end), 70);
                joined += lines[line].mid(start, end - start);
                start = end;
            }
            EXPECT_EQ(joined, lines[line]);
        }
        EXPECT_EQ(layout.RowCount(), row);
    }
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
    layout.Reset(&lines, TestWidths(), 95);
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

class SourceViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FView = std::make_unique<TSourceView>();
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        FView->setFont(font);
        FView->resize(400, 300);
        FView->show();
        QCoreApplication::processEvents();
        QApplication::clipboard()->clear();
    }

    // The point in the viewport of a place in a line that shows on one row.
    QPoint PointOf(int row, const QString &before) const
    {
        const QFontMetricsF metrics(FView->font());
        return QPoint(FView->TextArea().left() + int(metrics.horizontalAdvance(before)) + 1,
                      row * metrics.lineSpacing() + 2);
    }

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
    FView->SetLines({payee, combining});

    const QFontMetricsF metrics(FView->font());
    for (qsizetype line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        const QStringList rows = FView->RowTexts(line);
        EXPECT_GT(rows.size(), 1);
        EXPECT_EQ(rows.join(QString()), FView->Lines()[line]);
        for (const QString &row : rows) {
            EXPECT_LE(metrics.horizontalAdvance(DrawnText(row)), FView->TextArea().width() + 0.01) << qPrintable(row);
            EXPECT_FALSE(row.front().isLowSurrogate() || row.front().category() == QChar::Mark_NonSpacing);
        }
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
    FView->SetLines({QStringLiteral("abc ") + word + QStringLiteral(" def")});
    const QFontMetricsF metrics(FView->font());
    const int left = FView->TextArea().left();
    const qreal wordStart = metrics.horizontalAdvance(QStringLiteral("abc "));
    const qreal lastTwo = metrics.horizontalAdvance(word.right(2));
    QTest::mousePress(FView->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left + int(wordStart) + 1, 2));
    QTest::mouseMove(FView->viewport(), QPoint(left + qRound(wordStart + lastTwo), 2));
    QTest::mouseRelease(FView->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left + qRound(wordStart + lastTwo), 2));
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
