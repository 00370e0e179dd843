#pragma once

#include "app/ui/SourceLayout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QMenu;
class QMimeData;
class QTextLayout;

// The raw lines of a statement, read-only, in a fixed-pitch font and wrapped
// at the view's width by the drawn width of the text. Only the rows on screen
// are drawn, so a file of millions of lines shows at once (a text document
// would build a block per line first). Text can be selected with the mouse
// (Shift extends it; a double click takes a word, a triple click a line) or
// whole, and copied with the keyboard or the context menu; a selection made
// with the mouse or whole is offered as the desktop's own selection too.
class TSourceView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // A place in the text: a line and a UTF-16 offset in it.
    struct TPosition {
        qsizetype Line = 0;
        qsizetype Offset = 0;
        auto operator<=>(const TPosition &) const = default;
    };

    explicit TSourceView(QWidget *parent = nullptr);

    // The font the window shows the raw lines in: "Courier New", or a
    // fixed-pitch one where it is not installed.
    static QFont FixedPitchFont();

    void SetLines(const QStringList &lines);
    const QStringList &Lines() const { return FLines; }

    // The selection runs from the anchor to the cursor, whichever comes first.
    void Select(TPosition anchor, TPosition cursor);
    void SelectAll();
    QString SelectedText() const;
    bool HasSelection() const { return FAnchor != FCursor; }
    void Copy() const;

    // The texts of the rows of a line as they are drawn (laid out if needed).
    QStringList RowTexts(qsizetype line);
    // Where the text is drawn in the viewport; its width is the rows' width.
    QRect TextArea() const;
    // The height of a row in the viewport, in whole pixels.
    int LineHeight() const;
    // The place under a point of the viewport.
    TPosition PositionAt(const QPoint &point);
    // The context menu, owned by the caller.
    QMenu *CreateContextMenu();

    // Where the selection began, and its other end, where the caret is.
    TPosition Anchor() const { return FAnchor; }
    TPosition Cursor() const { return FCursor; }
    // The row as drawn that holds a place (at the border of two rows the one
    // it starts, the last row for the line's end): where it starts and ends
    // in its line. Only the part of the line that holds it is laid out.
    std::pair<qsizetype, qsizetype> RowAround(TPosition at);
    // Where the character at a place is drawn in the viewport, a blank's width
    // at the end of a line; rows off the screen lie above or below it, as far
    // as they are counted. Null while the view is not laid out.
    QRect CharacterRect(TPosition at);
    // The character drawn under a point of the viewport, the end of its line
    // for the blank after a line's last row; none past the last row.
    std::optional<TPosition> CharacterAt(const QPoint &point);
    // Scrolls the row that holds a place to the top unless it shows.
    void ShowPosition(TPosition at);
    const TSourceLayout &Layout() const { return FLayout; }

    // Receives the selection the view offers to other programs, in place of
    // the desktop's own selection (X11 primary), which offscreen lacks: each
    // offer to own, and nullptr when the offer is withdrawn. Unset, the offers
    // go to the application's clipboard where it has such a selection.
    using TSelectionOffer = std::function<void(QMimeData *offer)>;
    static void SetSelectionOffer(TSelectionOffer offer);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int VisibleRows() const;
    // The width the rows are laid out for (1/64 px).
    int RowWidth() const;
    // Lays the lines out again when they, the font or the width changed; the
    // row that holds the place kept at the top comes to the top, as ShowTop
    // shows it.
    void EnsureLayout();
    // Lays out and sets the scroll bar, only while shown, so loading files
    // behind another tab costs nothing.
    void UpdateRows();
    // Lays out the rows on screen and a screen beyond, keeps the view full
    // where the text ends sooner, and sets the scroll bar from the top row.
    void ShowTop();
    // The top row of the view that shows the last row at its bottom.
    TSourceLayout::TRow LastTop();
    // A scroll: the row shown at the top becomes the place kept there.
    void ScrollTo(TSourceLayout::TRow top);
    // Steps, pages and the wheel move the top row exactly; the ends go to the ends.
    void ScrollByAction(int action);
    // The scroll bar moved elsewhere (dragged, or set): to the row it counts.
    void ScrollToValue(int value);
    void SelectionChanged();
    // One row laid out as it is drawn.
    std::unique_ptr<QTextLayout> RowLayout(QStringView row) const;
    TPosition EndOfText() const;

    QStringList FLines;
    TSourceLayout FLayout;
    bool FLaidOut = false;
    bool FFontChanged = true; // the widths of the characters are to be measured anew
    int FLaidOutWidth = -1;
    TPosition FAnchor;
    TPosition FCursor;
    bool FSelecting = false;
    // The row at the top, and the place last scrolled to, which stays at the
    // top through new layouts (as far as the text's end allows).
    TSourceLayout::TRow FTop;
    TPosition FTopPlace;
    bool FSettingRows = false; // the scroll bar moves by the layout, not by a scroll
    int FShownValue = 0; // the scroll bar's value for the top row

    // Keys, clicks, dragging and the selection offered to other programs.
    bool ScrollByKey(const QKeyEvent *event);
    void SelectWordAt(TPosition at);
    void SelectLine(qsizetype line);
    bool IsTripleClick(const QMouseEvent *event) const;
    void ExtendSelectionTo(QPoint point);
    // Scrolls a row towards the mouse while it is held past the top or the
    // bottom, again and again, sooner the farther out it is.
    void AutoScroll();
    void EndDrag();
    void OfferSelection();
    void WithdrawSelectionOffer();
    // Lets go of everything that refers to the lines about to be replaced.
    void ForgetLines();

    QPoint FDragPoint;
    QBasicTimer FAutoScroll;
    bool FDoubleClicked = false; // waiting for a third click
    QPoint FDoubleClickPoint;
    quint64 FDoubleClickTime = 0;
    QPointer<QMimeData> FOffer; // ours while the receiver keeps it
};
