/*
 * Checks what assistive technology learns from a shown TSourceView through Qt's accessibility
 * interfaces: role and state, the text as one string of lines joined by line feeds, spans by
 * character, word and line, the caret and selection, and where each character is drawn. Each test
 * starts from a fresh focused view and installs RecordEvent as the event receiver, so every caret
 * or selection event the view reports lands in the shared Told() list. Tests read that list back,
 * usually through LastTold, after driving the view from the keyboard, the mouse or the accessible
 * interface itself.
 */
#include "app/ui/SourceLayout.h"
#include "app/ui/SourceView.h"
#include "app/ui/SourceViewAccessible.h"
#include "tests/support/ShownSourceView.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// What assistive technology was told: the kind, the caret and the selection.
struct TToldEvent {
    // Only TextSelectionChanged and TextCaretMoved are recorded; the fields left at -1 are the
    // ones the event kind does not carry.
    QAccessible::Event Type;
    int Cursor = -1;
    int From = -1;
    int To = -1;
};

// A function-local static, so every test shares one list; SetUp clears it after the view is shown
// and focused.
std::vector<TToldEvent> &Told()
{
    static std::vector<TToldEvent> told;
    return told;
}

// Events of any other type are dropped. The static_casts rely on the type tag matching the event
// class Qt uses for that type.
void RecordEvent(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::TextSelectionChanged) {
        const auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
        Told().push_back({event->type(), selection->cursorPosition(), selection->selectionStart(),
                          selection->selectionEnd()});
    } else if (event->type() == QAccessible::TextCaretMoved) {
        Told().push_back({event->type(), static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition()});
    }
}

// A span as the text interface returns it: the text and its [From, To) offsets. The defaulted ==
// lets a whole span be compared in one EXPECT_EQ.
struct TSpan {
    QString Text;
    int From = -1;
    int To = -1;
    bool operator==(const TSpan &) const = default;
};

// Found by gtest through argument lookup, so a failed span comparison prints the text and range
// instead of raw bytes.
void PrintTo(const TSpan &span, std::ostream *os)
{
    *os << '"' << span.Text.toStdString() << "\" [" << span.From << ", " << span.To << ')';
}

class SourceViewAccessibleTest : public ::testing::Test
{
protected:
    // The receiver is installed before the list is cleared, so events raised while the view was
    // shown and focused are discarded and each test starts from an empty record.
    void SetUp() override
    {
        FView = TestSupport::ShownSourceView();
        FView->setFocus();
        TSourceViewAccessible::SetEventReceiver(RecordEvent);
        Told().clear();
    }

    // The view is destroyed while RecordEvent is still installed; the receiver is cleared only
    // afterwards.
    void TearDown() override
    {
        FView.reset();
        TSourceViewAccessible::SetEventReceiver(nullptr);
    }

    QAccessibleInterface *Accessible() const { return QAccessible::queryAccessibleInterface(FView.get()); }

    QAccessibleTextInterface *Text() const
    {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only compile in functions
        // returning void.
        QAccessibleTextInterface *text = Accessible()->textInterface();
        EXPECT_NE(text, nullptr);
        return text;
    }

    // The whole text is asked for as the range from 0 to characterCount.
    QString WholeText() const { return Text()->text(0, Text()->characterCount()); }

    // The point in the viewport of a place in a row that starts a line.
    QPoint PointOf(int row, const QString &before) const { return TestSupport::PointInRow(*FView, row, before); }

    // Searches from the newest entry back, so it returns the latest event of that type, or nullopt
    // if none was told since the last clear.
    std::optional<TToldEvent> LastTold(QAccessible::Event type) const
    {
        for (auto it = Told().rbegin(); it != Told().rend(); ++it)
            if (it->Type == type)
                return *it;
        return std::nullopt;
    }

    std::unique_ptr<TSourceView> FView;
};

} // namespace

// The view reads as text that can be selected but not edited, so no editable text interface is
// offered.
TEST_F(SourceViewAccessibleTest, IsAReadOnlyTextKnownByTheViewsName)
{
    FView->setAccessibleName(QStringLiteral("Statement source"));
    QAccessibleInterface *accessible = Accessible();
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    const QAccessible::State state = accessible->state();
    EXPECT_TRUE(state.readOnly);
    EXPECT_FALSE(state.editable);
    EXPECT_TRUE(state.focusable);
    EXPECT_TRUE(state.selectableText);
    EXPECT_TRUE(state.multiLine);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Statement source"));
    EXPECT_NE(accessible->textInterface(), nullptr);
    EXPECT_EQ(accessible->editableTextInterface(), nullptr);
}

TEST_F(SourceViewAccessibleTest, TheTextIsTheLinesAsShownJoinedByLineFeeds)
{
    Accessible(); // asked about before the text comes, as a screen reader may
    // The literal is split so the hex escape \x01 does not swallow the C, which is itself a hex
    // digit. The expected text shows both the tab and the control character as a single space.
    const QString tab = QStringLiteral("A\tB\x01" "C");
    FView->SetLines({QStringLiteral("OFXHEADER:100"), tab, QString(), QStringLiteral("<NAME>Caf\u00e9")});
    const QString whole = QStringLiteral("OFXHEADER:100\nA B C\n\n<NAME>Caf\u00e9");
    // Offsets in the expected text: "OFXHEADER:100" is 0-13, its break 13, "A B C" 14-19, two
    // breaks 19 and 20, "<NAME>Café" 21-31, so the count is 31.
    EXPECT_EQ(Text()->characterCount(), whole.size());
    EXPECT_EQ(WholeText(), whole);

    struct TRange {
        int From;
        int To;
        QString Text;
    };
    // Ranges past the end are clamped, so {27, 99} gives "Café", and an empty or reversed range
    // gives an empty string.
    const TRange ranges[] = {
        {0, 3, QStringLiteral("OFX")},
        {10, 17, QStringLiteral("100\nA B")},
        {19, 22, QStringLiteral("\n\n<")},
        {27, 31, QStringLiteral("Caf\u00e9")},
        {27, 99, QStringLiteral("Caf\u00e9")},
        {5, 5, QString()},
        {7, 3, QString()},
    };
    for (const TRange &range : ranges)
        EXPECT_EQ(Text()->text(range.From, range.To), range.Text) << range.From << ' ' << range.To;

    // Another text replaces the first whole.
    FView->SetLines({QStringLiteral("!Type:Bank"), QStringLiteral("^")});
    // "!Type:Bank" is 10 units, then the break and "^", giving 12; nothing of the earlier, longer
    // text remains.
    EXPECT_EQ(Text()->characterCount(), 12);
    EXPECT_EQ(WholeText(), QStringLiteral("!Type:Bank\n^"));
    FView->SetLines({});
    EXPECT_EQ(Text()->characterCount(), 0);
    EXPECT_EQ(WholeText(), QString());
}

TEST_F(SourceViewAccessibleTest, TextAtBeforeAndAfterAnOffsetByCharacterWordAndLine)
{
    // "Paid to ACME Corp" 0-17, its line break 17, "café bar" 18-27 (é as e
    // and a combining acute, one character of two units).
    FView->SetLines({QStringLiteral("Paid to ACME Corp"), QStringLiteral("cafe\u0301 bar")});
    const QString line0 = QStringLiteral("Paid to ACME Corp");
    const QString line1 = QStringLiteral("cafe\u0301 bar");
    ASSERT_EQ(FView->RowTexts(0).size(), 1);
    ASSERT_EQ(FView->RowTexts(1).size(), 1);
    // Each line is one row, so line spans here equal row spans.
    ASSERT_EQ(Text()->characterCount(), 27);

    enum TAsk { At, Before, After };
    struct TCase {
        TAsk Ask;
        QAccessible::TextBoundaryType Type;
        int Offset;
        TSpan Expected;
    };
    const TSpan none{QString(), -1, -1};
    // At offset 27, the end, a character query gives an empty span at the end, and -1 is answered
    // the same way. Before and After give none, with -1 offsets, when nothing lies on that side.
    // Blanks and the line break count as word-level spans of their own, so the word before 5 is "
    // ". Paragraph and sentence boundaries are answered as lines, and NoBoundary gives the whole
    // text.
    const TCase cases[] = {
        {At, QAccessible::CharBoundary, 0, {QStringLiteral("P"), 0, 1}},
        {At, QAccessible::CharBoundary, 21, {QStringLiteral("e\u0301"), 21, 23}},
        {At, QAccessible::CharBoundary, 17, {QStringLiteral("\n"), 17, 18}},
        {At, QAccessible::CharBoundary, 27, {QString(), 27, 27}},
        {At, QAccessible::CharBoundary, -1, {QString(), 27, 27}},
        {Before, QAccessible::CharBoundary, 18, {QStringLiteral("\n"), 17, 18}},
        {Before, QAccessible::CharBoundary, 23, {QStringLiteral("e\u0301"), 21, 23}},
        {Before, QAccessible::CharBoundary, 0, none},
        {After, QAccessible::CharBoundary, 21, {QStringLiteral(" "), 23, 24}},
        {After, QAccessible::CharBoundary, 26, none},
        {At, QAccessible::WordBoundary, 0, {QStringLiteral("Paid"), 0, 4}},
        {At, QAccessible::WordBoundary, 2, {QStringLiteral("Paid"), 0, 4}},
        {At, QAccessible::WordBoundary, 4, {QStringLiteral("Paid"), 0, 4}}, // a word ends, none starts
        {At, QAccessible::WordBoundary, 5, {QStringLiteral("to"), 5, 7}},
        {At, QAccessible::WordBoundary, 17, {QStringLiteral("Corp"), 13, 17}},
        {At, QAccessible::WordBoundary, 20, {QStringLiteral("cafe\u0301"), 18, 23}},
        {At, QAccessible::WordBoundary, 27, {QStringLiteral("bar"), 24, 27}},
        {Before, QAccessible::WordBoundary, 5, {QStringLiteral(" "), 4, 5}},
        {Before, QAccessible::WordBoundary, 18, {QStringLiteral("\n"), 17, 18}},
        {Before, QAccessible::WordBoundary, 1, none},
        {After, QAccessible::WordBoundary, 0, {QStringLiteral(" "), 4, 5}},
        {After, QAccessible::WordBoundary, 9, {QStringLiteral(" "), 12, 13}},
        {After, QAccessible::WordBoundary, 25, none},
        {At, QAccessible::LineBoundary, 3, {line0, 0, 17}},
        {At, QAccessible::LineBoundary, 17, {line0, 0, 17}},
        {At, QAccessible::LineBoundary, 18, {line1, 18, 27}},
        {At, QAccessible::LineBoundary, 27, {line1, 18, 27}},
        {Before, QAccessible::LineBoundary, 20, {line0, 0, 17}},
        {Before, QAccessible::LineBoundary, 5, none},
        {After, QAccessible::LineBoundary, 3, {line1, 18, 27}},
        {After, QAccessible::LineBoundary, 17, {line1, 18, 27}},
        {After, QAccessible::LineBoundary, 20, none},
        {At, QAccessible::ParagraphBoundary, 20, {line1, 18, 27}},
        {At, QAccessible::SentenceBoundary, 9, {line0, 0, 17}},
        {At, QAccessible::NoBoundary, 9, {line0 + u'\n' + line1, 0, 27}},
        {At, QAccessible::WordBoundary, 28, none},
        {After, QAccessible::LineBoundary, -5, none},
    };
    for (const TCase &c : cases) {
        TSpan got;
        switch (c.Ask) {
        case At:
            got.Text = Text()->textAtOffset(c.Offset, c.Type, &got.From, &got.To);
            break;
        case Before:
            got.Text = Text()->textBeforeOffset(c.Offset, c.Type, &got.From, &got.To);
            break;
        case After:
            got.Text = Text()->textAfterOffset(c.Offset, c.Type, &got.From, &got.To);
            break;
        }
        EXPECT_EQ(got, c.Expected) << "ask " << c.Ask << " type " << c.Type << " offset " << c.Offset;
    }
}

// Lines are reported row by row as wrapped on screen, not as whole source lines.
TEST_F(SourceViewAccessibleTest, ALineIsARowAsDrawn)
{
    QString memo;
    // Words of at least six characters are appended until the memo is 300 or more characters, so
    // it must wrap into more than two rows.
    for (int i = 0; memo.size() < 300; ++i)
        memo += QStringLiteral("word%1 ").arg(i);
    FView->SetLines({QStringLiteral("<MEMO>"), memo});
    const QStringList rows = FView->RowTexts(1);
    ASSERT_GT(rows.size(), 2);

    // Row offsets accumulate from 7 by each row's length, so the rows are expected to join back
    // into the memo with no characters lost or added.
    int start = 7; // after "<MEMO>\n"
    for (qsizetype k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        const int end = start + int(rows[k].size());
        // Both the first offset of a row and one in its middle must give that row as the line at
        // that offset.
        for (const int offset : {start, (start + end) / 2}) {
            TSpan at;
            at.Text = Text()->textAtOffset(offset, QAccessible::LineBoundary, &at.From, &at.To);
            EXPECT_EQ(at, (TSpan{rows[k], start, end})) << offset;
        }
        TSpan after;
        after.Text = Text()->textAfterOffset(start, QAccessible::LineBoundary, &after.From, &after.To);
        // The line after the last row is none, with -1 offsets.
        if (k + 1 < rows.size())
            EXPECT_EQ(after, (TSpan{rows[k + 1], end, end + int(rows[k + 1].size())}));
        else
            EXPECT_EQ(after, (TSpan{QString(), -1, -1}));
        start = end;
    }
}

TEST_F(SourceViewAccessibleTest, TheSelectionAndTheCaretAreTheViewsAndAreTold)
{
    // Offsets: "first line" 0-10, break 10, "second" 11-17, break 17, "third line here" 18-33, so
    // Ctrl+A selects 0-33 and leaves the caret at 33.
    FView->SetLines({QStringLiteral("first line"), QStringLiteral("second"), QStringLiteral("third line here")});
    QAccessibleTextInterface *text = Text();
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(text->cursorPosition(), 0);
    int from = -1;
    int to = -1;

    // Everything, from the keyboard.
    QTest::keyClick(FView.get(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 33);
    EXPECT_EQ(text->cursorPosition(), 33);
    ASSERT_TRUE(LastTold(QAccessible::TextSelectionChanged));
    EXPECT_EQ(LastTold(QAccessible::TextSelectionChanged)->From, 0);
    EXPECT_EQ(LastTold(QAccessible::TextSelectionChanged)->To, 33);
    EXPECT_EQ(LastTold(QAccessible::TextSelectionChanged)->Cursor, 33);
    ASSERT_TRUE(LastTold(QAccessible::TextCaretMoved));
    EXPECT_EQ(LastTold(QAccessible::TextCaretMoved)->Cursor, 33);

    // A drag with the mouse from the "l" of "line" to after "thi".
    QWidget *viewport = FView->viewport();
    Told().clear();
    // Pressing after "first " gives offset 6; releasing after "thi" in row 2 gives 18 + 3 = 21.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(0, QStringLiteral("first ")));
    QTest::mouseMove(viewport, PointOf(2, QStringLiteral("thi")));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(2, QStringLiteral("thi")));
    text->selection(0, &from, &to);
    EXPECT_EQ(from, 6);
    EXPECT_EQ(to, 21);
    EXPECT_EQ(text->text(from, to), QStringLiteral("line\nsecond\nthi"));
    EXPECT_EQ(text->cursorPosition(), 21);
    ASSERT_TRUE(LastTold(QAccessible::TextSelectionChanged));
    EXPECT_EQ(LastTold(QAccessible::TextSelectionChanged)->From, 6);
    EXPECT_EQ(LastTold(QAccessible::TextSelectionChanged)->To, 21);
    EXPECT_EQ(LastTold(QAccessible::TextCaretMoved)->Cursor, 21);

    // Shift extends from where it began, here upwards: the caret leads.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, PointOf(0, QStringLiteral("fi")));
    text->selection(0, &from, &to);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 6);
    EXPECT_EQ(text->cursorPosition(), 2);
    EXPECT_EQ(LastTold(QAccessible::TextCaretMoved)->Cursor, 2);

    // A click leaves a caret and no selection; telling so once.
    Told().clear();
    // Row 1 starts at offset 11, so after "sec" is 14. The selection event reports an empty range
    // before the caret event.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(1, QStringLiteral("sec")));
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(text->cursorPosition(), 14);
    ASSERT_EQ(Told().size(), 2u);
    EXPECT_EQ(Told()[0].Type, QAccessible::TextSelectionChanged);
    EXPECT_EQ(Told()[0].From, Told()[0].To);
    EXPECT_EQ(Told()[1].Type, QAccessible::TextCaretMoved);
    EXPECT_EQ(Told()[1].Cursor, 14);
    Told().clear();
    // The second click at the same place changes nothing, so no event at all is expected.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(1, QStringLiteral("sec")));
    EXPECT_TRUE(Told().empty());

    // Assistive technology moves them as the mouse does.
    text->setSelection(0, 12, 15);
    EXPECT_EQ(FView->SelectedText(), QStringLiteral("eco"));
    EXPECT_EQ(text->cursorPosition(), 15);
    // Removing the selection leaves the caret where it was.
    text->removeSelection(0);
    EXPECT_FALSE(FView->HasSelection());
    EXPECT_EQ(text->cursorPosition(), 15);
    text->setCursorPosition(3);
    EXPECT_EQ(FView->Cursor(), (TSourceView::TPosition{0, 3}));
    EXPECT_EQ(LastTold(QAccessible::TextCaretMoved)->Cursor, 3);
}

// Checks that characterRect and offsetAtPoint agree with where the view draws and hit-tests each
// character, including right-to-left Hebrew and the line break.
TEST_F(SourceViewAccessibleTest, ACharacterIsFoundWhereTheViewDrawsIt)
{
    // "<NAME>Café שלום" 0-15 and its line break 15, a memo of many rows, "^".
    QString memo;
    // Short words are appended until the memo is at least 1500 characters, so the view gains a
    // vertical scroll range.
    for (int i = 0; memo.size() < 1500; ++i)
        memo += QStringLiteral("w%1 ").arg(i);
    FView->SetLines({QStringLiteral("<NAME>Caf\u00e9 \u05e9\u05dc\u05d5\u05dd"), memo, QStringLiteral("^")});
    QAccessibleTextInterface *text = Text();
    QWidget *viewport = FView->viewport();
    const QRect onScreen(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const int count = text->characterCount();
    const auto lineOf = [count](int offset) { return offset <= 15 ? 0 : offset <= count - 2 ? 1 : 2; };
    // A character is found again when its rectangle is non-empty, inside the viewport on screen
    // and one line tall, and when its centre maps back to the same offset and to the expected line
    // in the view.
    const auto foundAgain = [&](int offset) {
        SCOPED_TRACE(offset);
        const QRect rect = text->characterRect(offset);
        ASSERT_FALSE(rect.isEmpty());
        ASSERT_TRUE(onScreen.contains(rect));
        EXPECT_EQ(rect.height(), FView->LineHeight());
        EXPECT_EQ(text->offsetAtPoint(rect.center()), offset);
        EXPECT_EQ(FView->PositionAt(viewport->mapFromGlobal(rect.center())).Line, lineOf(offset));
    };
    for (const int offset : {0, 3, 8, 12, 14, 15, 16, 40, 200})
        foundAgain(offset);

    // The left edge of a character is where the view puts the place before it.
    const QRect f = text->characterRect(8); // the "f" of "Café"
    EXPECT_EQ(FView->PositionAt(viewport->mapFromGlobal(QPoint(f.left() + 1, f.center().y()))),
              (TSourceView::TPosition{0, 8}));
    // A point off the viewport, or right of where a line's text ends, gives -1 and no offset.
    EXPECT_EQ(text->offsetAtPoint(onScreen.topLeft() - QPoint(5, 5)), -1);
    EXPECT_EQ(text->offsetAtPoint(QPoint(onScreen.right() - 2, f.center().y())), -1); // right of the line

    // Scrolled to the end: the last rows show, the first lies above the viewport.
    QScrollBar *bar = FView->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Scrolling to the maximum brings the last rows into view and moves the first line above the
    // top.
    bar->setValue(bar->maximum());
    foundAgain(count - 2);
    foundAgain(count - 1);
    EXPECT_LT(text->characterRect(0).bottom(), onScreen.top());
    EXPECT_EQ(text->offsetAtPoint(QPoint(onScreen.center().x(), onScreen.bottom() - 1)), -1); // past the last row

    // Assistive technology brings a place into view.
    text->scrollToSubstring(3, 5);
    EXPECT_EQ(bar->value(), 0);
    foundAgain(3);
}

TEST_F(SourceViewAccessibleTest, ALongOneLineStatementIsReadWithoutLayingItOutWhole)
{
    // Several MB in one line, with text other than ASCII, which is laid out in stretches.
    const QString record = QStringLiteral("<STMTTRN><TRNAMT>-12.50<NAME>Caf\u00e9 Z\u00fcrich</NAME></STMTTRN>");
    QString line;
    line.reserve(3 * TSourceLayout::LongLine);
    while (line.size() < 3 * TSourceLayout::LongLine)
        line += record;
    FView->SetLines({line});
    QAccessibleTextInterface *text = Text();
    const int count = text->characterCount();
    EXPECT_EQ(count, line.size());
    EXPECT_EQ(text->text(count - 20, count), line.right(20));
    int from = -1;
    int to = -1;
    // The line holds whole records only, so the last record starts at count - record.size(); the
    // offset of "Z" plus 2 falls inside "Zürich".
    const int zurich = count - int(record.size()) + int(record.indexOf(u'Z')) + 2;
    EXPECT_EQ(text->textAtOffset(zurich, QAccessible::WordBoundary, &from, &to), QStringLiteral("Z\u00fcrich"));
    const QString row = text->textAtOffset(count - 5, QAccessible::LineBoundary, &from, &to);
    // The line span at count - 5 must match the view's own row around that place, and as the last
    // row it ends at count.
    const auto [rowStart, rowEnd] = FView->RowAround({0, count - 5});
    EXPECT_EQ(from, rowStart);
    EXPECT_EQ(to, count);
    EXPECT_EQ(row, line.sliced(rowStart));
    text->characterRect(count - 5);
    text->setSelection(0, count - 10, count);
    EXPECT_EQ(FView->SelectedText(), line.right(10));
    // Every character in the record is one UTF-16 unit, so the character after count / 2 starts at
    // count / 2 + 1.
    text->textAfterOffset(count / 2, QAccessible::CharBoundary, &from, &to);
    EXPECT_EQ(from, count / 2 + 1);
    EXPECT_FALSE(FView->Layout().IsLaidOut(0));
}
