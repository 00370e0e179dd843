#pragma once

#include "app/ui/SourceView.h"

#include <QAccessibleWidget>

#include <functional>
#include <utility>
#include <vector>

// The Source view as assistive technology sees it: a read-only text, as a
// read-only QPlainTextEdit shows itself, with the lines as they are drawn
// (control characters as blanks) joined by line feeds. An offset counts the
// UTF-16 units of that text, so it names the same places as the view's
// selection. Nothing is joined or laid out whole: an offset is found from the
// starts of the lines, counted once per text, and a line is a row as drawn,
// of which only the part of its line that holds it is laid out.
class TSourceViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TSourceViewAccessible(TSourceView *view);
    ~TSourceViewAccessible() override;

    // Has Qt's accessibility ask this class about every Source view (once).
    static void Install();
    // The view's lines were replaced.
    static void TextChanged(const TSourceView *view);
    // The view's selection or caret may have moved: tells assistive
    // technology, while it listens, what changed.
    static void SelectionChanged(TSourceView *view);
    // Receives the events told, in place of Qt's accessibility, which is
    // never switched on offscreen; unset, they go to Qt's accessibility.
    using TEventReceiver = std::function<void(QAccessibleEvent *event)>;
    static void SetEventReceiver(TEventReceiver receiver);

    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    using QAccessibleWidget::text;

private:
    using TPosition = TSourceView::TPosition;
    // A stretch of the text, by offsets: [From, To).
    struct TSpan {
        qint64 From = 0;
        qint64 To = 0;
    };

    TSourceView *View() const;
    const std::vector<qint64> &LineStarts() const;
    qint64 Count() const;
    qint64 OffsetOf(TPosition at) const;
    TPosition PositionOf(qint64 offset) const;
    // An offset as asked for (-1 the end, -2 the caret); -1 when out of range.
    qint64 Asked(int offset) const;
    // The item of a kind at an offset between characters; the one holding the
    // character at an offset; and the text of either, with its offsets set.
    TSpan SpanAt(qint64 offset, QAccessible::TextBoundaryType type) const;
    TSpan SpanHolding(qint64 offset, QAccessible::TextBoundaryType type) const;
    QString Answer(TSpan span, int *startOffset, int *endOffset) const;
    // Tells of a selection or caret that is not the one last told of.
    void TellSelection();
    static void Tell(QAccessibleEvent *event);

    const QObject *FView; // kept apart from the widget, which may be gone first
    mutable std::vector<qint64> FLineStarts; // the offset of each line, counted when first asked for
    mutable bool FCounted = false;
    bool FSelected = false;                  // what was last told of
    std::pair<TPosition, TPosition> FSelection;
    TPosition FCaret;
};
