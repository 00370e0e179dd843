/*
 * Presents a TSourceView's lines to assistive tools as one flat, read-only text, in which every
 * line but the last is followed by a single '\n' and offsets count UTF-16 units. A factory
 * registered once by Install makes an interface for each view that is asked about, and a registry
 * keyed by view lets TextChanged reset an existing interface's cached line starts and remembered
 * selection. LineStarts, OffsetOf and PositionOf convert between flat offsets and view positions.
 * The text queries rest on SpanAt (the span at an offset for a boundary type) and SpanHolding (the
 * span holding a given unit), which call each other. TellSelection compares the view's selection
 * and caret with the last ones reported and sends events to the receiver, or to Qt when no
 * receiver is set.
 */
#include "app/ui/SourceViewAccessible.h"

#include "app/ui/SourceLayout.h"
#include "platform/Text.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace {

// A word or a sentence is looked for this far to each side of an offset, so
// a line of any length costs the same; a longer one is cut there.
constexpr qsizetype Reach = 2048;

// The interfaces alive, by their view, so that a new text reaches the one a
// view has without making one where nobody asked. Never destroyed, as Qt may
// delete the last interfaces while the program ends.
QHash<const QObject *, TSourceViewAccessible *> &Interfaces()
{
    static auto *interfaces = new QHash<const QObject *, TSourceViewAccessible *>;
    return *interfaces;
}

TSourceViewAccessible::TEventReceiver &EventReceiver()
{
    // Empty until SetEventReceiver is called; while it is empty, Tell hands events to Qt.
    static TSourceViewAccessible::TEventReceiver receiver;
    return receiver;
}

// The key is ignored; any object that is not a TSourceView gets nullptr, so Qt can try other
// factories.
QAccessibleInterface *Factory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<TSourceView *>(object))
        return new TSourceViewAccessible(view);
    return nullptr;
}

// Qt's API takes int, so offsets past INT_MAX are reported as INT_MAX, and anything below -1
// becomes -1, which keeps -1 as the "none" answer.
int ToInt(qint64 offset)
{
    return int(std::clamp<qint64>(offset, -1, INT_MAX));
}

// The stretch [from, to) of `line` around `at` that a boundary finder of
// `type` cuts, looked for within Reach of `at`, never splitting a surrogate
// pair; `at` lies before the line's end.
std::pair<qsizetype, qsizetype> ItemHolding(QStringView line, qsizetype at, QTextBoundaryFinder::BoundaryType type)
{
    // For example, at = 5000 in a line of 10000 units gives the slice [2952, 7048).
    qsizetype first = std::max<qsizetype>(0, at - Reach);
    qsizetype last = std::min(line.size(), at + Reach);
    // An end that falls inside a surrogate pair is moved outward, so the pair stays whole.
    if (rtl::SplitsSurrogatePair(line, first))
        --first;
    if (rtl::SplitsSurrogatePair(line, last))
        ++last;
    QTextBoundaryFinder finder(type, line.sliced(first, last - first));
    finder.setPosition(at - first);
    // When there is no earlier boundary inside the slice, toPreviousBoundary returns -1, which the
    // max below turns into the slice's start.
    const qsizetype from = finder.isAtBoundary() ? at - first : finder.toPreviousBoundary();
    finder.setPosition(at - first);
    const qsizetype to = finder.toNextBoundary();
    // A -1 from toNextBoundary means no boundary follows, and the span then runs to the slice's
    // end.
    return {first + std::max<qsizetype>(0, from), to < 0 ? last : first + to};
}

// The cluster of `line` (see ClusterEnd) that holds the unit at `at`, found
// by walking the clusters from far enough before it to be in step with them.
std::pair<qsizetype, qsizetype> ClusterHolding(QStringView line, qsizetype at)
{
    // The precondition is at < line.size(); SpanHolding handles the line-end case before calling
    // this.
    qsizetype from = std::max<qsizetype>(0, at - 4 * MaxCluster);
    if (rtl::SplitsSurrogatePair(line, from))
        --from;
    // Moves cluster by cluster and stops at the first cluster whose end lies past `at`.
    for (qsizetype to; (to = ClusterEnd(line, from)) <= at;)
        from = to;
    return {from, ClusterEnd(line, from)};
}

// True when a word ends at `at` of `line` and no other starts there.
bool WordEndsAt(QStringView line, qsizetype at)
{
    if (at == 0)
        return false;
    // The finder only sees a few units around `at`, so the cost does not grow with the line; the
    // window starts one unit earlier when starting at at - 1 would cut a surrogate pair.
    const qsizetype first = std::max<qsizetype>(0, at - 1 - (rtl::SplitsSurrogatePair(line, at - 1) ? 1 : 0));
    const qsizetype last = std::min(line.size(), at + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, line.sliced(first, last - first));
    finder.setPosition(at - first);
    const QTextBoundaryFinder::BoundaryReasons reasons = finder.boundaryReasons();
    // In "ab cd", at = 2 is only an end, so the result is true; at = 3 is a start, so it is false.
    return reasons.testFlag(QTextBoundaryFinder::EndOfItem) && !reasons.testFlag(QTextBoundaryFinder::StartOfItem);
}

// The ends of the view's selection, the first first.
std::pair<TSourceView::TPosition, TSourceView::TPosition> SelectionOf(const TSourceView *view)
{
    const TSourceView::TPosition anchor = view->Anchor();
    const TSourceView::TPosition cursor = view->Cursor();
    // The defaulted comparison orders by line, then by offset.
    return anchor < cursor ? std::pair(anchor, cursor) : std::pair(cursor, anchor);
}

} // namespace

TSourceViewAccessible::TSourceViewAccessible(TSourceView *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
    , FView(view)
{
    Interfaces().insert(view, this);
    // Seeded from the view, so that the first TellSelection reports only changes made after this
    // point.
    FSelected = view->HasSelection();
    FSelection = SelectionOf(view);
    FCaret = view->Cursor();
}

TSourceViewAccessible::~TSourceViewAccessible()
{
    Interfaces().remove(FView);
}

void TSourceViewAccessible::Install()
{
    // The static initializer runs once, so later calls to Install register nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void TSourceViewAccessible::TextChanged(const TSourceView *view)
{
    if (TSourceViewAccessible *accessible = Interfaces().value(view)) {
        // New lines: the offsets are recounted on next use, and the selection is treated as empty,
        // so the next TellSelection reports the view's selection against nothing.
        accessible->FLineStarts.clear();
        accessible->FCounted = false;
        accessible->FSelected = false;
        accessible->FSelection = {};
        accessible->FCaret = view->Cursor();
    }
}

void TSourceViewAccessible::SelectionChanged(TSourceView *view)
{
    // Nothing is listening; querying the interface here would make one through the factory for no
    // one.
    if (!EventReceiver() && !QAccessible::isActive())
        return;
    // The interface Qt returns may be of another kind, so it is checked before use.
    if (auto *accessible = dynamic_cast<TSourceViewAccessible *>(QAccessible::queryAccessibleInterface(view)))
        accessible->TellSelection();
}

void TSourceViewAccessible::SetEventReceiver(TEventReceiver receiver)
{
    EventReceiver() = std::move(receiver);
}

void TSourceViewAccessible::Tell(QAccessibleEvent *event)
{
    if (const TEventReceiver &receiver = EventReceiver())
        receiver(event);
    else
        QAccessible::updateAccessibility(event);
}

void TSourceViewAccessible::TellSelection()
{
    const TSourceView *view = View();
    const bool selected = view->HasSelection();
    const auto selection = SelectionOf(view);
    const TPosition caret = view->Cursor();
    const int caretOffset = ToInt(OffsetOf(caret));
    // A selection event is sent when the view gains or loses a selection, or when a selection's
    // ends move; with no selection, both ends are the caret's offset.
    if (selected != FSelected || (selected && selection != FSelection)) {
        FSelected = selected;
        FSelection = selection;
        QAccessibleTextSelectionEvent event(object(), selected ? ToInt(OffsetOf(selection.first)) : caretOffset,
                                            selected ? ToInt(OffsetOf(selection.second)) : caretOffset);
        event.setCursorPosition(caretOffset);
        Tell(&event);
    }
    // The caret is reported on its own after the selection, so one change can send both events.
    if (caret != FCaret) {
        FCaret = caret;
        QAccessibleTextCursorEvent event(object(), caretOffset);
        Tell(&event);
    }
}

TSourceView *TSourceViewAccessible::View() const
{
    // The widget is the view passed to the constructor.
    return static_cast<TSourceView *>(widget());
}

QAccessible::State TSourceViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.selectableText = true;
    state.multiLine = true;
    return state;
}

void *TSourceViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// ---------------------------------------------------------------------------
// Offsets

const std::vector<qint64> &TSourceViewAccessible::LineStarts() const
{
    if (!FCounted) {
        const QStringList &lines = View()->Lines();
        // Each line takes its length plus one for its break: lines "ab", "", "cde" start at 0, 3
        // and 4.
        FLineStarts.resize(size_t(lines.size()));
        qint64 start = 0;
        for (qsizetype line = 0; line < lines.size(); ++line) {
            FLineStarts[size_t(line)] = start;
            start += lines.at(line).size() + 1;
        }
        FCounted = true;
    }
    return FLineStarts;
}

qint64 TSourceViewAccessible::Count() const
{
    const QStringList &lines = View()->Lines();
    // No break follows the last line, so those lines count 4 + 3 = 7.
    return lines.isEmpty() ? 0 : LineStarts().back() + lines.last().size();
}

qint64 TSourceViewAccessible::OffsetOf(TPosition at) const
{
    if (View()->Lines().isEmpty())
        return 0;
    // at.Line must index an existing line.
    return LineStarts()[size_t(at.Line)] + at.Offset;
}

TSourceViewAccessible::TPosition TSourceViewAccessible::PositionOf(qint64 offset) const
{
    const std::vector<qint64> &starts = LineStarts();
    if (starts.empty())
        return TPosition();
    offset = std::clamp<qint64>(offset, 0, Count());
    const qsizetype line = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
    return {line, qsizetype(offset - starts[size_t(line)])};
}

// -1 asks for the end of the text and -2 for the caret; any other offset outside [0, Count()]
// answers -1.
qint64 TSourceViewAccessible::Asked(int offset) const
{
    if (offset == -1)
        return Count();
    if (offset == -2)
        return OffsetOf(View()->Cursor());
    return offset < 0 || offset > Count() ? -1 : offset;
}

// ---------------------------------------------------------------------------
// Text

int TSourceViewAccessible::characterCount() const
{
    return ToInt(Count());
}

QString TSourceViewAccessible::text(int startOffset, int endOffset) const
{
    const qint64 count = Count();
    const qint64 from = std::clamp<qint64>(startOffset, 0, count);
    // A negative end reads to the end of the text.
    const qint64 to = endOffset < 0 ? count : std::clamp<qint64>(endOffset, from, count);
    if (from >= to)
        return QString();
    const QStringList &lines = View()->Lines();
    const TPosition first = PositionOf(from);
    const TPosition last = PositionOf(to);
    QString text;
    text.reserve(to - from);
    for (qsizetype line = first.Line; line <= last.Line; ++line) {
        const QStringView whole = lines.at(line);
        const qsizetype begin = line == first.Line ? first.Offset : 0;
        const qsizetype end = line == last.Line ? last.Offset : whole.size();
        text += DrawnText(whole.sliced(begin, end - begin));
        // A break goes only between lines, never after the last one.
        if (line < last.Line)
            text += u'\n';
    }
    return text;
}

QString TSourceViewAccessible::Answer(TSpan span, int *startOffset, int *endOffset) const
{
    *startOffset = ToInt(span.From);
    *endOffset = ToInt(span.To);
    // A negative start is the "none" answer: empty text, with both offsets reported as -1.
    return span.From < 0 ? QString() : text(*startOffset, *endOffset);
}

// A line break is a character of its own and a word of its own; a line is a
// row as drawn, and a paragraph a line of the text, neither with its break.
TSourceViewAccessible::TSpan TSourceViewAccessible::SpanAt(qint64 offset, QAccessible::TextBoundaryType type) const
{
    const QStringList &lines = View()->Lines();
    if (lines.isEmpty())
        return {};
    if (type == QAccessible::NoBoundary)
        return {0, Count()};
    const TPosition at = PositionOf(offset);
    const QStringView line = lines.at(at.Line);
    const qint64 start = offset - at.Offset;
    const bool lastLine = at.Line + 1 == lines.size();
    // The last line has no break after it, so its "break" is empty.
    const TSpan lineBreak = lastLine ? TSpan{offset, offset} : TSpan{offset, offset + 1};
    switch (type) {
    case QAccessible::CharBoundary:
        return at.Offset < line.size() ? SpanHolding(offset, type) : lineBreak;
    case QAccessible::WordBoundary:
        // Between a word and what is not one, the word.
        if (WordEndsAt(line, at.Offset))
            return SpanHolding(offset - 1, type);
        return at.Offset < line.size() ? SpanHolding(offset, type) : lineBreak;
    case QAccessible::SentenceBoundary:
        if (line.isEmpty())
            return {start, start};
        // At a line's end, the sentence is looked up from the last unit, so the line's last
        // sentence is returned.
        return SpanHolding(start + std::min(at.Offset, line.size() - 1), type);
    case QAccessible::LineBoundary: {
        // Lays out only the part of the line that holds `at`.
        const auto [from, to] = View()->RowAround(at);
        return {start + from, start + to};
    }
    default:
        // Paragraph and any other type: the whole line without its break.
        return {start, start + line.size()};
    }
}

TSourceViewAccessible::TSpan TSourceViewAccessible::SpanHolding(qint64 offset, QAccessible::TextBoundaryType type) const
{
    const TPosition at = PositionOf(offset);
    const QStringView line = View()->Lines().at(at.Line);
    const qint64 start = offset - at.Offset;
    // Character and word give the break itself; other types go back to SpanAt, which looks up from
    // inside the line, so the two functions do not call each other endlessly.
    if (at.Offset == line.size()) // the line break
        return type == QAccessible::CharBoundary || type == QAccessible::WordBoundary ? TSpan{offset, offset + 1}
                                                                                       : SpanAt(offset, type);
    switch (type) {
    case QAccessible::CharBoundary: {
        const auto [from, to] = ClusterHolding(line, at.Offset);
        return {start + from, start + to};
    }
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        const auto [from, to] = ItemHolding(line, at.Offset,
                                            type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                              : QTextBoundaryFinder::Sentence);
        return {start + from, start + to};
    }
    default:
        return SpanAt(offset, type);
    }
}

QString TSourceViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                            int *endOffset) const
{
    const qint64 at = Asked(offset);
    if (at < 0)
        return Answer({-1, -1}, startOffset, endOffset);
    return Answer(SpanAt(at, boundaryType), startOffset, endOffset);
}

QString TSourceViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                int *startOffset, int *endOffset) const
{
    const qint64 at = Asked(offset);
    const TSpan here = at < 0 ? TSpan{-1, -1} : SpanAt(at, boundaryType);
    // A span that starts at 0 has nothing before it.
    if (here.From <= 0)
        return Answer({-1, -1}, startOffset, endOffset);
    // The unit just before the span is a break for line-based types, and SpanHolding then gives
    // the previous line's span.
    return Answer(SpanHolding(here.From - 1, boundaryType), startOffset, endOffset);
}

QString TSourceViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const
{
    const qint64 at = Asked(offset);
    if (at < 0)
        return Answer({-1, -1}, startOffset, endOffset);
    const TSpan here = SpanAt(at, boundaryType);
    qint64 next = here.To;
    const qint64 count = Count();
    if (boundaryType != QAccessible::CharBoundary && boundaryType != QAccessible::WordBoundary && next < count) {
        // Past the line break, which belongs to none of these.
        const TPosition end = PositionOf(next);
        if (end.Offset == View()->Lines().at(end.Line).size())
            ++next;
    }
    // NoBoundary already covers the whole text, so nothing comes after it.
    if (next >= count || boundaryType == QAccessible::NoBoundary)
        return Answer({-1, -1}, startOffset, endOffset);
    const TSpan after = boundaryType == QAccessible::CharBoundary || boundaryType == QAccessible::WordBoundary
                            ? SpanHolding(next, boundaryType)
                            : SpanAt(next, boundaryType);
    // No answer is given when the next span would overlap the current one.
    if (after.From < here.To)
        return Answer({-1, -1}, startOffset, endOffset);
    return Answer(after, startOffset, endOffset);
}

QString TSourceViewAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One font and one colour throughout.
    if (Asked(offset) < 0) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

// ---------------------------------------------------------------------------
// Selection and caret: those of the view, which the keys and the mouse move
// as in a read-only text box

void TSourceViewAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const TSourceView *view = View();
    // The view has at most one selection, at index 0.
    if (selectionIndex != 0 || !view->HasSelection())
        return;
    const auto [from, to] = SelectionOf(view);
    *startOffset = ToInt(OffsetOf(from));
    *endOffset = ToInt(OffsetOf(to));
}

int TSourceViewAccessible::selectionCount() const
{
    return View()->HasSelection() ? 1 : 0;
}

void TSourceViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TSourceViewAccessible::removeSelection(int selectionIndex)
{
    // Collapsing the selection onto the caret clears it.
    if (selectionIndex == 0)
        View()->Select(View()->Cursor(), View()->Cursor());
}

void TSourceViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        View()->Select(PositionOf(startOffset), PositionOf(endOffset));
}

int TSourceViewAccessible::cursorPosition() const
{
    return ToInt(OffsetOf(View()->Cursor()));
}

void TSourceViewAccessible::setCursorPosition(int position)
{
    const TPosition at = PositionOf(position);
    View()->Select(at, at);
}

// ---------------------------------------------------------------------------
// Geometry, on the screen

QRect TSourceViewAccessible::characterRect(int offset) const
{
    const qint64 at = Asked(offset);
    if (at < 0 || View()->Lines().isEmpty())
        return QRect();
    // CharacterRect is null while the view is not laid out, and the answer is then an empty rect.
    const QRect rect = View()->CharacterRect(PositionOf(at));
    if (rect.isNull())
        return QRect();
    // The rect is in viewport coordinates; Qt expects screen coordinates.
    return rect.translated(View()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int TSourceViewAccessible::offsetAtPoint(const QPoint &point) const
{
    QWidget *viewport = View()->viewport();
    const QPoint inViewport = viewport->mapFromGlobal(point);
    // Points outside the viewport hold no character.
    if (!viewport->rect().contains(inViewport))
        return -1;
    const std::optional<TPosition> at = View()->CharacterAt(inViewport);
    return at ? ToInt(OffsetOf(*at)) : -1;
}

void TSourceViewAccessible::scrollToSubstring(int startIndex, int)
{
    // The end index is ignored; only the start is scrolled into view.
    if (Asked(startIndex) >= 0)
        View()->ShowPosition(PositionOf(Asked(startIndex)));
}
