/*
 * Drives a shown TSourceView with keys and mouse events and checks how it scrolls, selects and
 * offers its selection. SourceViewInputTest installs a selection-offer hook before creating the
 * view; the hook counts offers and withdrawals and takes ownership of the offered QMimeData in
 * FOffered. Send builds mouse events with explicit timestamps taken from FTime, so double and
 * triple clicks are judged by the times the test chooses rather than the wall clock. Other tests
 * compare click positions with the view's own layout of a row, and one places the view in tabs to
 * check focus.
 */
#include "app/ui/SourceView.h"
#include "tests/support/ShownSourceView.h"
#include "tests/support/Printers.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTabBar>
#include <QTabWidget>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

// Lets gtest print a TPosition as line and offset when a comparison fails.
void PrintTo(const TSourceView::TPosition &place, std::ostream *os)
{
    *os << "line " << place.Line << " offset " << place.Offset;
}

namespace {

class SourceViewInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A non-null offer counts as an offer and a null one as a withdrawal; in both cases reset
        // takes the new pointer and deletes the offer held before.
        TSourceView::SetSelectionOffer([this](QMimeData *offer) {
            if (offer)
                ++FOffers;
            else
                ++FWithdrawals;
            FOffered.reset(offer);
        });
        FView = TestSupport::ShownSourceView();
    }

    // The view is destroyed before the hook is removed.
    void TearDown() override
    {
        FView.reset();
        TSourceView::SetSelectionOffer(nullptr);
    }

    // The point in the viewport of a place in a row that starts a line.
    QPoint PointOf(int row, const QString &before) const { return TestSupport::PointInRow(*FView, row, before); }

    // A mouse event of the left button as the desktop sends it, at a time in ms.
    void Send(QEvent::Type type, QPoint at, quint64 time)
    {
        // Press, move and double-click events report the left button as held; the release reports
        // it up. A move carries no button of its own but still lists the held one, so it reads as
        // a drag.
        const bool down = type != QEvent::MouseButtonRelease;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, FView->viewport()->mapToGlobal(at), button, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(FView->viewport(), &event);
    }

    // A double click, starting well after anything sent before; returns its time.
    quint64 DoubleClick(QPoint at)
    {
        // Adding 10000 ms keeps this press from joining any click sent before into a double or
        // triple click.
        FTime += 10000;
        Send(QEvent::MouseButtonPress, at, FTime);
        Send(QEvent::MouseButtonRelease, at, FTime + 40);
        Send(QEvent::MouseButtonDblClick, at, FTime + 120);
        Send(QEvent::MouseButtonRelease, at, FTime + 160);
        // Returns the time of the double-click event, which a later Click measures its delay from.
        return FTime + 120;
    }

    void Click(QPoint at, quint64 time)
    {
        Send(QEvent::MouseButtonPress, at, time);
        Send(QEvent::MouseButtonRelease, at, time + 40);
    }

    static QStringList NumberedLines(int count)
    {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0'));
        return lines;
    }

    std::unique_ptr<TSourceView> FView;
    std::unique_ptr<QMimeData> FOffered;
    int FOffers = 0;
    int FWithdrawals = 0;
    quint64 FTime = 0;
};

} // namespace

TEST_F(SourceViewInputTest, KeysScrollAsInAReadOnlyTextBox)
{
    // Some lines wrap, so rows and lines differ.
    QStringList lines = NumberedLines(300);
    // Every tenth line gets 90 more characters so it wraps, making scroll values count rows rather
    // than lines.
    for (int i = 0; i < lines.size(); i += 10)
        lines[i] += QString(90, u'w');
    FView->SetLines(lines);
    QScrollBar *bar = FView->verticalScrollBar();
    const int page = bar->pageStep();
    const int last = bar->maximum();
    // The page must exceed 5 and the range 3 pages, so the from and to values in the cases below
    // never coincide by clamping.
    ASSERT_GT(page, 5);
    ASSERT_GT(last, 3 * page);

    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int from;
        int to;
        bool accepted;
    };
    const Case cases[] = {
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 0, last, true},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, last, 0, true},
        {"End", Qt::Key_End, Qt::NoModifier, 7, last, true},
        {"Home", Qt::Key_Home, Qt::NoModifier, 7, 0, true},
        {"Home on the keypad", Qt::Key_Home, Qt::KeypadModifier, 7, 0, true},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, 7, 7 + page, true},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 2 * page, page, true},
        {"Space", Qt::Key_Space, Qt::NoModifier, 7, 7 + page, true},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, 2 * page, page, true},
        {"Space on the last page", Qt::Key_Space, Qt::NoModifier, last, last, true},
        {"Down", Qt::Key_Down, Qt::NoModifier, 7, 8, true},
        {"Up", Qt::Key_Up, Qt::NoModifier, 7, 6, true},
        {"Return goes on to the window", Qt::Key_Return, Qt::NoModifier, 7, 7, false},
    };
    // Each key is sent as a bare KeyPress so that its accepted flag can be read: Return is left
    // unaccepted for the window, and every scrolling key is accepted even where, as with Space on
    // the last page, nothing moves.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bar->setValue(c.from);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(FView.get(), &press);
        EXPECT_EQ(bar->value(), c.to);
        EXPECT_EQ(press.isAccepted(), c.accepted);
    }

    // At the end the last line shows on the last row, at the start the first on the first.
    QTest::keyClick(FView.get(), Qt::Key_End, Qt::ControlModifier);
    // At Ctrl+End the bottom pixel row of the viewport hits the last line; at Ctrl+Home the
    // top-left hits the default position.
    const int bottom = FView->viewport()->height() - 1;
    EXPECT_EQ(FView->PositionAt(QPoint(FView->TextArea().left(), bottom)).Line, lines.size() - 1);
    QTest::keyClick(FView.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(FView->PositionAt(QPoint(FView->TextArea().left(), 1)), TSourceView::TPosition());
}

TEST_F(SourceViewInputTest, ADoubleClickSelectsTheWordOrTheRunUnderIt)
{
    struct Case {
        const char *name;
        QString line;
        QString before; // the text left of the click
        QString selected;
    };
    // A click in blanks selects the run of blanks; runs of punctuation, a decimal number and a tag
    // name without its angle brackets each count as one unit.
    const Case cases[] = {
        {"inside a word", QStringLiteral("alpha     beta"), QStringLiteral("alp"), QStringLiteral("alpha")},
        {"the last word", QStringLiteral("alpha     beta"), QStringLiteral("alpha     be"), QStringLiteral("beta")},
        {"just after a word", QStringLiteral("alpha beta"), QStringLiteral("alpha"), QStringLiteral("alpha")},
        {"blanks between words", QStringLiteral("alpha     beta"), QStringLiteral("alpha  "), QStringLiteral("     ")},
        {"a run of punctuation", QStringLiteral("x --> y"), QStringLiteral("x -"), QStringLiteral("-->")},
        {"a number", QStringLiteral("pay 3.14 now"), QStringLiteral("pay 3."), QStringLiteral("3.14")},
        {"a tag name", QStringLiteral("<TRNAMT>-12.50"), QStringLiteral("<TRN"), QStringLiteral("TRNAMT")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FView->SetLines({QStringLiteral("first"), c.line});
        DoubleClick(PointOf(1, c.before));
        EXPECT_EQ(FView->SelectedText(), c.selected);
    }
}

TEST_F(SourceViewInputTest, ADoubleClickInAVeryLongLineLooksOnlyNearTheClick)
{
    // 300000 x's form one word far longer than the view examines around a click.
    const QString line = QString(300000, u'x') + QStringLiteral(" end");
    FView->SetLines({line});

    // A word longer than the part looked at is selected to its edges.
    DoubleClick(PointOf(0, QStringLiteral("xx")));
    // The selection must reach past the click but stop short of the whole run, and consist of x's
    // only.
    const QString cut = FView->SelectedText();
    EXPECT_GT(cut.size(), 2);
    EXPECT_LT(cut.size(), 300000);
    EXPECT_EQ(cut, QString(cut.size(), u'x'));

    // At the end of the line the last word, wherever it wraps.
    const QStringList rows = FView->RowTexts(0);
    QScrollBar *bar = FView->verticalScrollBar();
    bar->setValue(bar->maximum());
    // The scroll value counts rows, so subtracting it from the last row's index gives its row
    // within the viewport.
    const int row = int(rows.size() - 1 - bar->value());
    // Dropping the final character places the click between "n" and "d" of "end", inside the last
    // word.
    DoubleClick(PointOf(row, rows.last().chopped(1)));
    EXPECT_EQ(FView->SelectedText(), QStringLiteral("end"));
}

TEST_F(SourceViewInputTest, AThirdClickSoonAndNearSelectsTheWholeLineAcrossItsRows)
{
    // 150 w's between "head " and " tail" wrap over at least three rows, so the triple click must
    // select across rows.
    const QString wrapped = QStringLiteral("head ") + QString(150, u'w') + QStringLiteral(" tail");
    FView->SetLines({QStringLiteral("above"), wrapped, QStringLiteral("below")});
    ASSERT_GE(FView->RowTexts(1).size(), 3);
    // Row 2 is the wrapped line's second row, which holds only w's.
    const QPoint secondRow = PointOf(2, QStringLiteral("ww"));
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();

    struct Case {
        const char *name;
        int delay; // ms after the double click
        QPoint moved;
        bool triple;
    };
    // The third click must come within the double-click interval and within the double-click
    // distance of the second; otherwise it acts as a plain click and clears the selection.
    const Case cases[] = {
        {"soon and at the same place", interval / 2, QPoint(0, 0), true},
        {"soon and near", interval / 2, QPoint(1, 1), true},
        {"after the double-click interval", interval + 1, QPoint(0, 0), false},
        {"soon but just too far", interval / 2, QPoint(0, distance + 1), false},
        {"soon but rows away", interval / 2, QPoint(0, distance + 3 * FView->LineHeight()), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quint64 time = DoubleClick(secondRow);
        // Each double click first selects the run of 150 w's.
        ASSERT_EQ(FView->SelectedText(), QString(150, u'w'));
        Click(secondRow + c.moved, time + c.delay);
        EXPECT_EQ(FView->SelectedText(), c.triple ? wrapped : QString());
    }
}

TEST_F(SourceViewInputTest, HoldingTheButtonPastAnEdgeKeepsScrollingAndSelecting)
{
    FView->SetLines(NumberedLines(400));
    QScrollBar *bar = FView->verticalScrollBar();
    const int height = FView->viewport()->height();
    // Returns a predicate for qWaitFor that holds once the scroll value reaches the given row.
    const auto scrolledTo = [bar](int value) { return [bar, value] { return bar->value() >= value; }; };

    // Below the bottom, held still: rows go on scrolling, and the selection follows.
    Send(QEvent::MouseButtonPress, PointOf(1, QStringLiteral("li")), ++FTime);
    // Held still 30 px below the viewport, with no further events sent, the view must keep
    // scrolling by itself.
    Send(QEvent::MouseMove, QPoint(20, height + 30), ++FTime);
    const int start = bar->value();
    EXPECT_TRUE(QTest::qWaitFor(scrolledTo(start + 8), 5000));
    Send(QEvent::MouseButtonRelease, QPoint(20, height + 30), ++FTime);
    const int released = bar->value();
    // From where it began to the row at the bottom.
    const QStringList selected = FView->SelectedText().split(u'\n');
    EXPECT_EQ(selected.first(), QStringLiteral("ne 0001"));
    EXPECT_EQ(selected.size(), FView->PositionAt(QPoint(20, height - 1)).Line);
    // Released: it stops.
    QTest::qWait(300);
    EXPECT_EQ(bar->value(), released);

    // Above the top, the other way.
    Send(QEvent::MouseButtonPress, PointOf(1, QString()), ++FTime);
    Send(QEvent::MouseMove, QPoint(20, -30), ++FTime);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() <= released - 8; }, 5000));
    // Back inside: it stops, with the button still held.
    Send(QEvent::MouseMove, QPoint(20, height / 2), ++FTime);
    const int inside = bar->value();
    QTest::qWait(300);
    EXPECT_EQ(bar->value(), inside);

    // New lines stop it too.
    Send(QEvent::MouseMove, QPoint(20, height + 30), ++FTime);
    // Setting new lines while the button is held past the bottom stops scrolling and leaves the
    // view at the top.
    FView->SetLines(NumberedLines(400));
    QTest::qWait(300);
    EXPECT_EQ(bar->value(), 0);
    Send(QEvent::MouseButtonRelease, QPoint(20, height + 30), ++FTime);
}

TEST_F(SourceViewInputTest, AMouseSelectionOrSelectAllIsOfferedAndItsTextBuiltOnlyWhenAsked)
{
    const QStringList lines{QStringLiteral("first line"), QStringLiteral("second"), QStringLiteral("third line here")};
    FView->SetLines(lines);
    FView->viewport()->repaint();
    // The address of the lines' data is kept to check below that no later step detaches the view's
    // copy.
    const QString *shared = FView->Lines().constData();
    // Set beforehand so the test can check that selecting never overwrites the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("copied before"));

    // A plain click selects nothing and offers nothing.
    Click(PointOf(0, QStringLiteral("fi")), FTime += 10000);
    EXPECT_EQ(FOffers, 0);

    struct Case {
        const char *name;
        std::function<void()> select;
        QString text;
    };
    // Each case selects in a different way; each must hand the hook exactly one offer whose text
    // equals the view's selection.
    const Case cases[] = {
        {"drag",
         [&] {
             Send(QEvent::MouseButtonPress, PointOf(0, QStringLiteral("first ")), FTime += 10000);
             Send(QEvent::MouseMove, PointOf(2, QStringLiteral("thi")), ++FTime);
             Send(QEvent::MouseButtonRelease, PointOf(2, QStringLiteral("thi")), ++FTime);
         },
         QStringLiteral("line\nsecond\nthi")},
        {"double click", [&] { DoubleClick(PointOf(2, QStringLiteral("third li"))); }, QStringLiteral("line")},
        {"triple click",
         [&] {
             const quint64 time = DoubleClick(PointOf(2, QStringLiteral("third li")));
             Click(PointOf(2, QStringLiteral("third li")),
                   time + QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2);
         },
         lines[2]},
        {"select all", [&] { QTest::keyClick(FView.get(), Qt::Key_A, Qt::ControlModifier); }, lines.join(u'\n')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FOffered.reset();
        c.select();
        ASSERT_NE(FOffered, nullptr);
        EXPECT_EQ(FOffered->formats(), QStringList{QStringLiteral("text/plain")});
        // Nothing is stored up front; the text comes when it is asked for.
        EXPECT_TRUE(FOffered->QMimeData::formats().isEmpty());
        EXPECT_EQ(FOffered->text(), c.text);
        EXPECT_EQ(FView->SelectedText(), c.text);
        // The view and the offer share the lines: drawing them copies none.
        FView->viewport()->repaint();
        EXPECT_EQ(FView->Lines().constData(), shared);
    }
    // Selecting never touches what was copied.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied before"));
}

// New lines withdraw an offer the hook still holds, so the hook is called with null and
// FWithdrawals rises to 1.
TEST_F(SourceViewInputTest, NewLinesWithdrawAnOfferStillHeld)
{
    FView->SetLines({QStringLiteral("old text")});
    FView->SelectAll();
    ASSERT_NE(FOffered, nullptr);
    FView->SetLines({QStringLiteral("new text")});
    EXPECT_EQ(FOffered, nullptr);
    EXPECT_EQ(FWithdrawals, 1);

    // One already replaced by another selection is left alone.
    FView->SelectAll();
    // The test drops its offer itself before setting new lines, and the count must stay at 1.
    FOffered.reset();
    FView->SetLines({QStringLiteral("newer text")});
    EXPECT_EQ(FWithdrawals, 1);
}

TEST(SourceViewInTabs, PickingTheTabGivesTheViewTheFocusSoCtrlAWorks)
{
    // The window is on the stack; the widgets are created with new and belong to it through Qt's
    // parent chain, and addTab reparents the view under the tab widget.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *fileName = new QLineEdit(&window);
    auto *tabs = new QTabWidget(&window);
    auto *view = new TSourceView;
    layout->addWidget(fileName);
    layout->addWidget(tabs);
    tabs->addTab(new QLabel(QStringLiteral("grid")), QStringLiteral("Transactions"));
    tabs->addTab(view, QStringLiteral("Source"));
    view->SetLines({QStringLiteral("one"), QStringLiteral("two")});
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    // Focus is only given to widgets of an active window, so the test waits for activation before
    // moving focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    fileName->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), fileName);

    // Picking the tab from code, while the line edit has focus, must move the focus to the view,
    // so Ctrl+A goes to it.
    tabs->setCurrentWidget(view);
    EXPECT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedText(), QStringLiteral("one\ntwo"));

    // Tab still moves the focus on.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), view);

    // Moving along the tabs with the keys, the focus stays on them.
    tabs->setCurrentIndex(0);
    QTabBar *bar = tabs->tabBar();
    bar->setFocus();
    // Moving to the view's tab with an arrow key on the tab bar must leave focus on the bar.
    QTest::keyClick(bar, Qt::Key_Right);
    ASSERT_EQ(tabs->currentWidget(), view);
    EXPECT_EQ(QApplication::focusWidget(), bar);
}

TEST_F(SourceViewInputTest, AClickLandsAtTheNearerEndOfTheClusterUnderIt)
{
    // Clusters drawn as several glyphs, in rows that start their line and in
    // rows that do not; the edges of each cluster are where the view's own
    // layout of the row puts their starts.
    const QString thumbUp = QString::fromUtf16(u"\U0001F44D\U0001F3FD abcdefgh ");
    const QStringList lines{
        thumbUp.repeated(12),
        QString::fromUtf16(u"\u65E5\u20D8abc \uFE3D\u20E3abc e\u0301\u0302x ").repeated(8),
    };
    FView->SetLines(lines);
    const int lineHeight = FView->LineHeight();
    const int left = FView->TextArea().left();
    int firstRow = 0;
    // Only the first two rows of each line are checked, one starting the line and one not;
    // firstRow counts the rows of earlier lines.
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QStringList rows = FView->RowTexts(line);
        ASSERT_GE(rows.size(), 2);
        qsizetype rowStart = 0;
        for (int k = 0; k < 2; ++k) {
            const QString &text = rows[k];
            // The row is laid out on its own in the view's font, and cursorToX gives the x of each
            // cluster edge in that layout.
            const std::unique_ptr<QTextLayout> drawn = ShapedRow(text, FView->font());
            for (qsizetype at = 0; at < text.size();) {
                const qsizetype end = ClusterEnd(text, at);
                const qreal from = drawn->lineAt(0).cursorToX(int(at));
                const qreal to = drawn->lineAt(0).cursorToX(int(end));
                // A quarter in from either edge, where the nearer end is clear.
                if (to - from >= 6) {
                    SCOPED_TRACE(testing::Message() << "line " << line << " row " << k << " cluster at " << at);
                    // Two pixels below the row's top is inside the row.
                    const int y = (firstRow + k) * lineHeight + 2;
                    EXPECT_EQ(FView->PositionAt(QPoint(left + qFloor(from + (to - from) / 4), y)),
                              (TSourceView::TPosition{line, rowStart + at}));
                    EXPECT_EQ(FView->PositionAt(QPoint(left + qFloor(to - (to - from) / 4), y)),
                              (TSourceView::TPosition{line, rowStart + end}));
                }
                at = end;
            }
            rowStart += text.size();
        }
        firstRow += int(rows.size());
    }
}

TEST_F(SourceViewInputTest, AClickOnArabicIndicDigitsLandsAtTheNearerEndOfTheDigitUnderIt)
{
    // Arabic-Indic digits with neutrals between them are drawn right to left
    // with no Arabic letter in the row, as an amount or a date on a row of
    // its own. The edges of each digit are where the view's own layout of the
    // row puts its start and its end.
    const QStringList lines{
        QString::fromUtf16(u"\u0661\uFFFD\u0662"),
        QString::fromUtf16(u"\u0661\u0662 \u0663\u0664 \u0665"),
        QString::fromUtf16(u"abc \u0661 \u0662"),
    };
    FView->SetLines(lines);
    const int lineHeight = FView->LineHeight();
    const int left = FView->TextArea().left();
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QString &text = lines[line];
        ASSERT_EQ(FView->RowTexts(line), QStringList{text});
        const std::unique_ptr<QTextLayout> drawn = ShapedRow(text, FView->font());
        for (qsizetype at = 0, next; at < text.size(); at = next) {
            next = ClusterEnd(text, at);
            // Only characters of Arabic-number direction are tested; each digit is one cluster.
            if (text[at].direction() != QChar::DirAN)
                continue;
            SCOPED_TRACE(testing::Message() << "line " << line << " digit at " << at);
            // Drawn right to left, start may be right of end, hence min and max below.
            const qreal start = drawn->lineAt(0).cursorToX(int(at));
            const qreal end = drawn->lineAt(0).cursorToX(int(next));
            QRectF box;
            for (const QGlyphRun &run : drawn->glyphRuns(int(at), int(next - at)))
                box |= run.boundingRect();
            // The glyphs must fill the span between the cursor edges to within half a pixel, so a
            // click inside the box is a click on the digit.
            ASSERT_NEAR(std::min(start, end), box.left(), 0.5);
            ASSERT_NEAR(std::max(start, end), box.right(), 0.5);
            ASSERT_GE(box.width(), 6);
            const int y = int(line) * lineHeight + lineHeight / 2;
            // A quarter in from either edge, where the nearer end is clear.
            EXPECT_EQ(FView->PositionAt(QPoint(left + qFloor(start + (end - start) / 4), y)), (TSourceView::TPosition{line, at}));
            EXPECT_EQ(FView->PositionAt(QPoint(left + qFloor(end - (end - start) / 4), y)), (TSourceView::TPosition{line, next}));
        }
    }
}
