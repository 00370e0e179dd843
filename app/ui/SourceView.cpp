#include "app/ui/SourceView.h"

#include "app/ui/SourceViewAccessible.h"
#include "platform/Text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>
#include <QTabBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int TextMargin = 4;
constexpr int Units = 64; // widths are kept in 1/64 of a pixel

// A double click looks this far to each side for the ends of a word, so a
// line of any length costs the same; a longer word is cut there.
constexpr qsizetype WordReach = 2048;
// Autoscroll ticks, in ms: slowest just past the edge, fastest far out.
constexpr int SlowestScrollTick = 100;
constexpr int FastestScrollTick = 5;

using TPosition = TSourceView::TPosition;

// The pause between autoscroll ticks with the mouse `beyond` pixels past the edge.
int ScrollTick(int beyond)
{
    const int distance = std::min(beyond, 1000); // small enough to square
    return std::clamp(5000 / (distance * distance), FastestScrollTick, SlowestScrollTick);
}

// The text from one place to another, lines joined by line feeds.
QString TextBetween(const QStringList &lines, TPosition from, TPosition to)
{
    if (from >= to)
        return QString();
    qsizetype size = 0;
    for (qsizetype line = from.Line; line <= to.Line; ++line)
        size += lines[line].size() + 1;
    QString text;
    text.reserve(size);
    for (qsizetype line = from.Line; line <= to.Line; ++line) {
        const QStringView whole = lines[line];
        const qsizetype first = line == from.Line ? from.Offset : 0;
        const qsizetype last = line == to.Line ? to.Offset : whole.size();
        text += whole.sliced(first, last - first);
        if (line < to.Line)
            text += u'\n';
    }
    return text;
}

// A selection offered to other programs. It keeps the lines (shared, not
// copied) and builds the text only when a program asks for it, so making
// the offer costs nothing however much is selected.
class TSelectionData : public QMimeData
{
public:
    TSelectionData(const QStringList &lines, TPosition from, TPosition to)
        : FLines(lines), FFrom(from), FTo(to)
    {
    }

    QStringList formats() const override { return {PlainText()}; }
    bool hasFormat(const QString &mimeType) const override { return mimeType == PlainText(); }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        if (mimeType != PlainText())
            return QVariant();
        return TextBetween(FLines, FFrom, FTo);
    }

private:
    static QString PlainText() { return QStringLiteral("text/plain"); }

    const QStringList FLines;
    const TPosition FFrom;
    const TPosition FTo;
};

TSourceView::TSelectionOffer &SelectionOfferHook()
{
    static TSourceView::TSelectionOffer hook;
    return hook;
}

// A stretch of a line that a double click selects: a word as the boundary
// finder sees one, or a run of blanks, or of other characters, between words.
struct TRun {
    enum TKind { Word, Blank, Other };
    qsizetype From = 0;
    qsizetype To = 0;
    TKind Kind = Other;
};

std::vector<TRun> RunsOf(QStringView text)
{
    std::vector<TRun> runs;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    const auto startsWord = [&finder] { return finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem); };
    bool word = startsWord();
    for (qsizetype from = 0, to; (to = finder.toNextBoundary()) > from; from = to, word = startsWord()) {
        const TRun::TKind kind = word ? TRun::Word : text[from].isSpace() ? TRun::Blank : TRun::Other;
        if (kind != TRun::Word && !runs.empty() && runs.back().Kind == kind && runs.back().To == from)
            runs.back().To = to;
        else
            runs.push_back({from, to, kind});
    }
    return runs;
}

// The run at a place between characters: the one it falls in, or at the
// border of two the one after it, unless a word ends there and no word starts.
TRun RunAt(const std::vector<TRun> &runs, qsizetype at)
{
    const auto after = std::find_if(runs.begin(), runs.end(), [at](const TRun &run) { return run.To > at; });
    if (after == runs.end())
        return runs.back();
    if (after->From < at || after == runs.begin())
        return *after;
    const auto before = std::prev(after);
    return after->Kind != TRun::Word && before->Kind == TRun::Word ? *before : *after;
}

// Where the run at `at` in `line` begins and ends, looked for within
// WordReach of `at` and never splitting a surrogate pair.
std::pair<qsizetype, qsizetype> RunAround(QStringView line, qsizetype at)
{
    qsizetype first = std::max<qsizetype>(0, at - WordReach);
    qsizetype last = std::min(line.size(), at + WordReach);
    if (rtl::SplitsSurrogatePair(line, first))
        --first;
    if (rtl::SplitsSurrogatePair(line, last))
        ++last;
    const std::vector<TRun> runs = RunsOf(line.sliced(first, last - first));
    if (runs.empty())
        return {at, at};
    const TRun run = RunAt(runs, at - first);
    return {first + run.From, first + run.To};
}

// True when a row holds text that runs right to left, which the text engine
// shows in another order than it is written: letters of those scripts, the
// marks that open such a run, and Arabic-Indic digits, which with a neutral
// between them run right to left with no letter near.
bool ReordersRow(QStringView row)
{
    return std::any_of(row.begin(), row.end(), [](QChar c) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
        }
    });
}

// The place nearest to `x` at either end of the cluster under it, in the row
// [start, end) of `line` drawn left to right as `drawn`. The edges of the
// clusters come from where the text engine puts their starts; its own answer
// for a point lands too far along the row on a cluster drawn as several
// glyphs (a pictograph with a skin tone, a character with an enclosing mark).
qsizetype PlaceInRow(QStringView line, qsizetype start, qsizetype end, const QTextLine &drawn, int x)
{
    std::vector<qsizetype> starts;
    for (qsizetype at = start; at < end; at = std::min(end, ClusterEnd(line, at)))
        starts.push_back(at);
    if (starts.empty())
        return start;
    const auto leftOf = [&](qsizetype at) { return drawn.cursorToX(int(at - start)); };
    // The last cluster that starts at or left of x, the first where none does.
    const auto after = std::partition_point(starts.begin() + 1, starts.end(),
                                            [&](qsizetype at) { return leftOf(at) <= x; });
    const qsizetype from = *std::prev(after);
    const qsizetype to = after == starts.end() ? end : *after;
    return x < (leftOf(from) + leftOf(to)) / 2 ? from : to;
}

} // namespace

TSourceView::TSourceView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A scroll moves the place kept at the top; the layout's own moves do not.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &TSourceView::ScrollByAction);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, &TSourceView::ScrollToValue);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    TSourceViewAccessible::Install();
}

QFont TSourceView::FixedPitchFont()
{
    QFont font(QStringLiteral("Courier New"));
    // Where it is not installed, the font matcher takes a fixed-pitch one.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

void TSourceView::SetLines(const QStringList &lines)
{
    ForgetLines();
    FLayout.Clear();
    FLines = lines;
    FLaidOut = false;
    FAnchor = FCursor = TPosition();
    FSelecting = false;
    FTop = TSourceLayout::TRow();
    FTopPlace = TPosition();
    {
        const QScopedValueRollback<bool> settingRows(FSettingRows, true);
        verticalScrollBar()->setValue(0);
        FShownValue = 0;
    }
    UpdateRows();
    viewport()->update();
    TSourceViewAccessible::TextChanged(this);
}

QRect TSourceView::TextArea() const
{
    return QRect(TextMargin, 0, std::max(1, viewport()->width() - 2 * TextMargin), viewport()->height());
}

int TSourceView::LineHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int TSourceView::VisibleRows() const
{
    return std::max(1, viewport()->height() / LineHeight());
}

int TSourceView::RowWidth() const
{
    int width = TextArea().width();
    // Rows leave room for the scroll bar even while it is hidden, so that the
    // lines need not be laid out again once it shows.
    const QScrollBar *bar = verticalScrollBar();
    if (!bar->isVisibleTo(this))
        width -= bar->sizeHint().width();
    return std::max(1, width) * Units;
}

void TSourceView::EnsureLayout()
{
    const int width = RowWidth();
    if (FLaidOut && width == FLaidOutWidth)
        return;
    if (FLaidOut) {
        FLayout.SetWidth(width);
    } else {
        // The widths measured so far hold for other lines in the same font.
        FLayout.Reset(&FLines, FFontChanged ? TTextWidths::OfFont(font()) : FLayout.Widths(), width);
        FFontChanged = false;
    }
    FLaidOut = true;
    FLaidOutWidth = width;
    FTop = FLayout.RowAt(FTopPlace.Line, FTopPlace.Offset);
    // Also when laid out for a caller other than a resize (the rows read
    // while hidden): the kept row alone may leave the screen's lower part
    // empty at the new width, and the scroll bar still counts the old rows.
    ShowTop();
}

void TSourceView::UpdateRows()
{
    if (!isVisible())
        return;
    EnsureLayout();
    ShowTop();
}

void TSourceView::ShowTop()
{
    const int visible = VisibleRows();
    if (!FLines.isEmpty() && FLayout.LayOutFrom(FTop, 2 * qint64(visible)) < visible)
        FTop = LastTop();
    const QScopedValueRollback<bool> settingRows(FSettingRows, true);
    QScrollBar *bar = verticalScrollBar();
    const qint64 top = FLines.isEmpty() ? 0 : FLayout.IndexOf(FTop);
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    bar->setRange(0, int(std::min<qint64>(std::max(top, FLayout.RowCount() - visible), INT_MAX)));
    bar->setValue(int(std::min<qint64>(top, INT_MAX)));
    FShownValue = bar->value();
}

TSourceLayout::TRow TSourceView::LastTop()
{
    TSourceLayout::TRow top = FLayout.LastRow();
    FLayout.Move(top, 1 - VisibleRows());
    return top;
}

void TSourceView::ScrollTo(TSourceLayout::TRow top)
{
    FTop = top;
    FTopPlace = {top.Line, top.Start};
    ShowTop();
    viewport()->update();
}

void TSourceView::ScrollByAction(int action)
{
    if (FSettingRows || !FLaidOut || FLines.isEmpty())
        return;
    const QScrollBar *bar = verticalScrollBar();
    qint64 rows = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        rows = bar->singleStep();
        break;
    case QAbstractSlider::SliderSingleStepSub:
        rows = -bar->singleStep();
        break;
    case QAbstractSlider::SliderPageStepAdd:
        rows = bar->pageStep();
        break;
    case QAbstractSlider::SliderPageStepSub:
        rows = -bar->pageStep();
        break;
    case QAbstractSlider::SliderToMinimum:
        ScrollTo(TSourceLayout::TRow());
        return;
    case QAbstractSlider::SliderToMaximum:
        ScrollTo(LastTop());
        return;
    case QAbstractSlider::SliderMove:
        // The wheel moves by rows; a dragged slider, or one that jumped to a
        // click, goes where its value counts.
        rows = bar->sliderPosition() - bar->value();
        if (bar->isSliderDown() || std::abs(rows) > bar->pageStep())
            return;
        break;
    default:
        return;
    }
    TSourceLayout::TRow top = FTop;
    FLayout.Move(top, rows);
    ScrollTo(top);
}

void TSourceView::ScrollToValue(int value)
{
    if (FSettingRows || !FLaidOut || FLines.isEmpty() || value == FShownValue)
        return;
    if (value <= 0)
        ScrollTo(TSourceLayout::TRow());
    else if (value >= verticalScrollBar()->maximum())
        ScrollTo(LastTop());
    else
        ScrollTo(FLayout.RowOfIndex(value));
}

void TSourceView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateRows();
}

void TSourceView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    UpdateRows();
    // Picked as the current tab in the window the user works in: the keys are
    // meant for the text from then on, unless they are moving along the tabs.
    if (!event->spontaneous() && isActiveWindow() && !qobject_cast<QTabBar *>(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void TSourceView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FLaidOut = false;
        FFontChanged = true;
        UpdateRows();
    }
}

QStringList TSourceView::RowTexts(qsizetype line)
{
    EnsureLayout();
    QStringList rows;
    const QStringView text = FLines.at(line);
    qsizetype start = 0;
    do {
        const qsizetype end = FLayout.RowEnd(line, start);
        rows << text.sliced(start, end - start).toString();
        start = end;
    } while (start < text.size());
    return rows;
}

void TSourceView::paintEvent(QPaintEvent *event)
{
    if (!FLaidOut || FLines.isEmpty())
        return;
    QPainter painter(viewport());
    const QRect area = TextArea();
    const int lineHeight = LineHeight();
    const TPosition from = std::min(FAnchor, FCursor);
    const TPosition to = std::max(FAnchor, FCursor);
    QTextCharFormat selectedFormat;
    selectedFormat.setBackground(palette().brush(QPalette::Highlight));
    selectedFormat.setForeground(palette().brush(QPalette::HighlightedText));
    painter.setPen(palette().color(QPalette::Text));

    qsizetype line = FTop.Line;
    qsizetype start = FTop.Start;
    for (int top = 0; top < viewport()->height() && line < FLines.size(); top += lineHeight) {
        const QStringView whole = FLines.at(line);
        const qsizetype end = FLayout.RowEnd(line, start);
        const std::unique_ptr<QTextLayout> text = RowLayout(whole.sliced(start, end - start));

        // The selected part of this row, with the line break after it when that is selected too.
        QList<QTextLayout::FormatRange> selections;
        if (from < to && from.Line <= line && line <= to.Line) {
            const qsizetype first = std::max(start, line == from.Line ? from.Offset : 0);
            const qsizetype last = std::min(end, line == to.Line ? to.Offset : whole.size());
            if (first < last)
                selections.append({int(first - start), int(last - first), selectedFormat});
            if (line < to.Line && end == whole.size() && first <= last) {
                const qreal right = area.left() + text->lineAt(0).naturalTextWidth();
                painter.fillRect(QRectF(right, top, FLayout.Widths().Ascii(u' ') / qreal(Units), lineHeight),
                                 selectedFormat.background());
            }
        }
        text->draw(&painter, QPointF(area.left(), top), selections);

        if (end >= whole.size()) {
            ++line;
            start = 0;
        } else {
            start = end;
        }
    }
}

std::unique_ptr<QTextLayout> TSourceView::RowLayout(QStringView row) const
{
    // Shaped as the layout measures it, so selection and clicks follow what is drawn.
    std::unique_ptr<QTextLayout> layout = ShapedRow(row, font());
    if (layout->lineCount() > 0) {
        // Every row on one baseline, also where a fallback font is taller.
        QTextLine line = layout->lineAt(0);
        line.setPosition(QPointF(0, fontMetrics().ascent() - line.ascent()));
    }
    return layout;
}

// ---------------------------------------------------------------------------
// Selection and copying

TSourceView::TPosition TSourceView::EndOfText() const
{
    if (FLines.isEmpty())
        return TPosition();
    return {FLines.size() - 1, FLines.last().size()};
}

TSourceView::TPosition TSourceView::PositionAt(const QPoint &point)
{
    if (!FLaidOut || FLines.isEmpty())
        return TPosition();
    const qint64 offsetRows = point.y() >= 0 ? point.y() / LineHeight() : -1 - (-1 - point.y()) / LineHeight();
    TSourceLayout::TRow row = FTop;
    if (FLayout.Move(row, offsetRows) < std::abs(offsetRows))
        return offsetRows < 0 ? TPosition() : EndOfText();
    const qsizetype line = row.Line;
    const qsizetype start = row.Start;
    const qsizetype end = FLayout.RowEnd(line, start);
    const QStringView whole = FLines.at(line);
    const std::unique_ptr<QTextLayout> text = RowLayout(whole.sliced(start, end - start));
    const QTextLine drawn = text->lineAt(0);
    const int x = point.x() - TextArea().left();
    if (!ReordersRow(whole.sliced(start, end - start)))
        return {line, PlaceInRow(whole, start, end, drawn, x)};
    const int inRow = drawn.xToCursor(x, QTextLine::CursorBetweenCharacters);
    return {line, start + std::clamp<qsizetype>(inRow, 0, end - start)};
}

void TSourceView::Select(TPosition anchor, TPosition cursor)
{
    const auto valid = [this](TPosition p) {
        if (FLines.isEmpty())
            return TPosition();
        p.Line = std::clamp<qsizetype>(p.Line, 0, FLines.size() - 1);
        p.Offset = std::clamp<qsizetype>(p.Offset, 0, FLines.at(p.Line).size());
        return p;
    };
    FAnchor = valid(anchor);
    FCursor = valid(cursor);
    SelectionChanged();
}

void TSourceView::SelectAll()
{
    Select(TPosition(), EndOfText());
    OfferSelection();
}

void TSourceView::SelectionChanged()
{
    viewport()->update();
    TSourceViewAccessible::SelectionChanged(this);
}

QString TSourceView::SelectedText() const
{
    return TextBetween(FLines, std::min(FAnchor, FCursor), std::max(FAnchor, FCursor));
}

void TSourceView::Copy() const
{
    if (HasSelection())
        QApplication::clipboard()->setText(SelectedText());
}

QMenu *TSourceView::CreateContextMenu()
{
    auto *menu = new QMenu(this);
    QAction *copy = menu->addAction(QStringLiteral("Copy"), this, &TSourceView::Copy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    QAction *all = menu->addAction(QStringLiteral("Select All"), this, &TSourceView::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!FLines.isEmpty());
    return menu;
}

void TSourceView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TSourceView::SelectWordAt(TPosition at)
{
    const auto [from, to] = RunAround(FLines.at(at.Line), at.Offset);
    Select({at.Line, from}, {at.Line, to});
}

void TSourceView::SelectLine(qsizetype line)
{
    Select({line, 0}, {line, FLines.at(line).size()});
}

// ---------------------------------------------------------------------------
// The desktop's own selection

void TSourceView::SetSelectionOffer(TSelectionOffer offer)
{
    SelectionOfferHook() = std::move(offer);
}

void TSourceView::OfferSelection()
{
    if (!HasSelection())
        return;
    const TSelectionOffer &hook = SelectionOfferHook();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!hook && !clipboard->supportsSelection())
        return;
    // The offer shares the lines; the view reads them only through at(), as
    // any other access would copy every line while they are shared.
    auto *offer = new TSelectionData(FLines, std::min(FAnchor, FCursor), std::max(FAnchor, FCursor));
    FOffer = offer;
    if (hook)
        hook(offer);
    else
        clipboard->setMimeData(offer, QClipboard::Selection);
}

void TSourceView::WithdrawSelectionOffer()
{
    // Gone already when another selection took its place.
    if (!FOffer)
        return;
    if (const TSelectionOffer &hook = SelectionOfferHook())
        hook(nullptr);
    else if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard->mimeData(QClipboard::Selection) == FOffer)
        clipboard->clear(QClipboard::Selection);
    FOffer.clear();
}

void TSourceView::ForgetLines()
{
    EndDrag();
    FDoubleClicked = false;
    WithdrawSelectionOffer();
}

// ---------------------------------------------------------------------------
// Keys and the mouse

// There is no caret: Home and End go to the first and the last line as
// Ctrl+Home and Ctrl+End do, and Space and Shift+Space turn the page as in a
// read-only text box.
bool TSourceView::ScrollByKey(const QKeyEvent *event)
{
    QAbstractSlider::SliderAction action;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::MoveToStartOfDocument) || event->matches(QKeySequence::MoveToStartOfLine))
        action = QAbstractSlider::SliderToMinimum;
    else if (event->matches(QKeySequence::MoveToEndOfDocument) || event->matches(QKeySequence::MoveToEndOfLine))
        action = QAbstractSlider::SliderToMaximum;
    else if (event->key() == Qt::Key_Space && modifiers == Qt::NoModifier)
        action = QAbstractSlider::SliderPageStepAdd;
    else if (event->key() == Qt::Key_Space && modifiers == Qt::ShiftModifier)
        action = QAbstractSlider::SliderPageStepSub;
    else
        return false;
    verticalScrollBar()->triggerAction(action);
    return true;
}

void TSourceView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        Copy();
        event->accept();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        event->accept();
        return;
    }
    if (ScrollByKey(event)) {
        event->accept();
        return;
    }
    // The arrows and the page keys are the scroll area's; Return goes on to the window.
    QAbstractScrollArea::keyPressEvent(event);
}

// A press soon after a double click and close to it: the third of three.
bool TSourceView::IsTripleClick(const QMouseEvent *event) const
{
    const QStyleHints *hints = QGuiApplication::styleHints();
    return FDoubleClicked && event->timestamp() - FDoubleClickTime < quint64(hints->mouseDoubleClickInterval())
           && (event->position().toPoint() - FDoubleClickPoint).manhattanLength() <= hints->mouseDoubleClickDistance();
}

void TSourceView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const TPosition at = PositionAt(event->position().toPoint());
    if (IsTripleClick(event)) {
        FDoubleClicked = false;
        if (!FLines.isEmpty())
            SelectLine(at.Line);
        OfferSelection();
        return;
    }
    FDoubleClicked = false;
    if (event->modifiers() & Qt::ShiftModifier)
        FCursor = at;
    else
        FAnchor = FCursor = at;
    FSelecting = true;
    SelectionChanged();
}

void TSourceView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    EndDrag();
    FDoubleClicked = true;
    FDoubleClickPoint = event->position().toPoint();
    FDoubleClickTime = event->timestamp();
    if (FLines.isEmpty())
        return;
    SelectWordAt(PositionAt(FDoubleClickPoint));
    OfferSelection();
}

void TSourceView::mouseMoveEvent(QMouseEvent *event)
{
    if (!FSelecting || !(event->buttons() & Qt::LeftButton)) {
        // The button went up where the view did not see it.
        EndDrag();
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    FDragPoint = event->position().toPoint();
    const bool outside = FDragPoint.y() < 0 || FDragPoint.y() >= viewport()->height();
    if (outside && !FAutoScroll.isActive()) {
        AutoScroll();
        return;
    }
    if (!outside)
        FAutoScroll.stop();
    ExtendSelectionTo(FDragPoint);
}

void TSourceView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !FSelecting) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    EndDrag();
    OfferSelection();
}

void TSourceView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == FAutoScroll.timerId())
        AutoScroll();
    else
        QAbstractScrollArea::timerEvent(event);
}

void TSourceView::ExtendSelectionTo(QPoint point)
{
    point.setY(std::clamp(point.y(), 0, std::max(0, viewport()->height() - 1)));
    FCursor = PositionAt(point);
    SelectionChanged();
}

void TSourceView::AutoScroll()
{
    const int beyond = FDragPoint.y() < 0 ? -FDragPoint.y() : FDragPoint.y() - (viewport()->height() - 1);
    if (!FSelecting || beyond <= 0) {
        FAutoScroll.stop();
        return;
    }
    verticalScrollBar()->triggerAction(FDragPoint.y() < 0 ? QAbstractSlider::SliderSingleStepSub
                                                          : QAbstractSlider::SliderSingleStepAdd);
    ExtendSelectionTo(FDragPoint);
    FAutoScroll.start(ScrollTick(beyond), this);
}

void TSourceView::EndDrag()
{
    FSelecting = false;
    FAutoScroll.stop();
}

// ---------------------------------------------------------------------------
// Places and their geometry, for assistive technology

namespace {

TPosition Clamped(const QStringList &lines, TPosition at)
{
    at.Line = std::clamp<qsizetype>(at.Line, 0, lines.size() - 1);
    at.Offset = std::clamp<qsizetype>(at.Offset, 0, lines.at(at.Line).size());
    return at;
}

// The left and the right edge of the cluster [from, to) of a row drawn as
// `drawn` from `start`, whichever way it runs.
std::pair<qreal, qreal> EdgesInRow(const QTextLine &drawn, qsizetype start, qsizetype from, qsizetype to)
{
    const qreal a = drawn.cursorToX(int(from - start), QTextLine::Leading);
    const qreal b = drawn.cursorToX(int(to - 1 - start), QTextLine::Trailing);
    return {std::min(a, b), std::max(a, b)};
}

} // namespace

std::pair<qsizetype, qsizetype> TSourceView::RowAround(TPosition at)
{
    if (FLines.isEmpty())
        return {0, 0};
    EnsureLayout();
    at = Clamped(FLines, at);
    const TSourceLayout::TRow row = FLayout.RowAt(at.Line, at.Offset);
    return {row.Start, FLayout.RowEnd(at.Line, row.Start)};
}

QRect TSourceView::CharacterRect(TPosition at)
{
    if (!FLaidOut || FLines.isEmpty())
        return QRect();
    at = Clamped(FLines, at);
    const TSourceLayout::TRow row = FLayout.RowAt(at.Line, at.Offset);
    const int lineHeight = LineHeight();
    const qint64 limit = INT_MAX / lineHeight - 1;
    const int top = int(std::clamp<qint64>(FLayout.IndexOf(row) - FLayout.IndexOf(FTop), -limit, limit)) * lineHeight;
    const QStringView whole = FLines.at(at.Line);
    const qsizetype end = FLayout.RowEnd(at.Line, row.Start);
    const std::unique_ptr<QTextLayout> text = RowLayout(whole.sliced(row.Start, end - row.Start));
    if (text->lineCount() == 0)
        return QRect();
    const QTextLine drawn = text->lineAt(0);
    // The line break is drawn as a blank after the row where it is selected.
    const qreal blank = FLayout.Widths().Ascii(u' ') / qreal(Units);
    const auto [left, right] = at.Offset < end
                                   ? EdgesInRow(drawn, row.Start, at.Offset, std::min(end, ClusterEnd(whole, at.Offset)))
                                   : std::pair(drawn.naturalTextWidth(), drawn.naturalTextWidth() + blank);
    const int x = TextArea().left();
    return QRect(QPoint(x + int(std::floor(left)), top), QPoint(x + int(std::ceil(right)) - 1, top + lineHeight - 1));
}

std::optional<TPosition> TSourceView::CharacterAt(const QPoint &point)
{
    if (!FLaidOut || FLines.isEmpty())
        return std::nullopt;
    const qint64 offsetRows = point.y() >= 0 ? point.y() / LineHeight() : -1 - (-1 - point.y()) / LineHeight();
    TSourceLayout::TRow row = FTop;
    if (FLayout.Move(row, offsetRows) < std::abs(offsetRows))
        return std::nullopt;
    const QStringView whole = FLines.at(row.Line);
    const qsizetype end = FLayout.RowEnd(row.Line, row.Start);
    const std::unique_ptr<QTextLayout> text = RowLayout(whole.sliced(row.Start, end - row.Start));
    if (text->lineCount() == 0)
        return std::nullopt;
    const QTextLine drawn = text->lineAt(0);
    const qreal x = point.x() - TextArea().left();
    for (qsizetype at = row.Start, next; at < end; at = next) {
        next = std::min(end, ClusterEnd(whole, at));
        const auto [left, right] = EdgesInRow(drawn, row.Start, at, next);
        if (left <= x && x < right)
            return TPosition{row.Line, at};
    }
    const qreal lineEnd = drawn.naturalTextWidth();
    if (end == whole.size() && lineEnd <= x && x < lineEnd + FLayout.Widths().Ascii(u' ') / qreal(Units))
        return TPosition{row.Line, end};
    return std::nullopt;
}

void TSourceView::ShowPosition(TPosition at)
{
    if (!FLaidOut || FLines.isEmpty())
        return;
    at = Clamped(FLines, at);
    const TSourceLayout::TRow row = FLayout.RowAt(at.Line, at.Offset);
    const qint64 below = FLayout.IndexOf(row) - FLayout.IndexOf(FTop);
    if (below < 0 || below >= VisibleRows())
        ScrollTo(row);
}
