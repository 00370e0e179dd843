#include "app/ui/SourceView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

constexpr int TextMargin = 4;
constexpr int Units = 64; // widths are kept in 1/64 of a pixel

} // namespace

TSourceView::TSourceView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
}

void TSourceView::SetLines(const QStringList &lines)
{
    FLayout.Clear();
    FLines = lines;
    FLaidOut = false;
    FAnchor = FCursor = TPosition();
    FSelecting = false;
    verticalScrollBar()->setValue(0);
    UpdateRows();
    viewport()->update();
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
    // The line at the top stays at the top when the rows change.
    const qsizetype top = FLaidOut && FLayout.RowCount() > 0 ? FLayout.LineOfRow(verticalScrollBar()->value()) : -1;
    FLayout.Reset(&FLines, TTextWidths::OfFont(font()), width);
    FLaidOut = true;
    FLaidOutWidth = width;
    FTopLine = top;
}

void TSourceView::UpdateRows()
{
    if (!isVisible())
        return;
    EnsureLayout();
    const qint64 total = FLayout.RowCount();
    const int visible = VisibleRows();
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, int(std::min<qint64>(std::max<qint64>(0, total - visible), INT_MAX)));
    if (FTopLine >= 0 && FTopLine < FLines.size())
        verticalScrollBar()->setValue(int(std::min<qint64>(FLayout.FirstRowOf(FTopLine), INT_MAX)));
    FTopLine = -1;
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
}

void TSourceView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FLaidOut = false;
        UpdateRows();
    }
}

QStringList TSourceView::RowTexts(qsizetype line)
{
    EnsureLayout();
    QStringList rows;
    const QStringView text = FLines[line];
    for (qint64 k = 0; k < FLayout.RowsOf(line); ++k) {
        const qsizetype start = FLayout.RowStart(line, k);
        rows << text.sliced(start, FLayout.RowEnd(line, start) - start).toString();
    }
    return rows;
}

void TSourceView::paintEvent(QPaintEvent *event)
{
    if (!FLaidOut || FLines.isEmpty())
        return;
    qint64 row = verticalScrollBar()->value();
    if (row >= FLayout.RowCount())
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

    qsizetype line = FLayout.LineOfRow(row);
    qsizetype start = FLayout.RowStart(line, row - FLayout.FirstRowOf(line));
    for (int top = 0; top < viewport()->height() && line < FLines.size(); top += lineHeight) {
        const QStringView whole = FLines[line];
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
    // Shaped as the screen shows it, right-to-left runs in their order on a
    // left-to-right line, so selection and clicks follow what is drawn.
    auto layout = std::make_unique<QTextLayout>(DrawnText(row), font());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setNumColumns(int(row.size()));
        // Every row on one baseline, also where a fallback font is taller.
        line.setPosition(QPointF(0, fontMetrics().ascent() - line.ascent()));
    }
    layout->endLayout();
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
    const qint64 row = verticalScrollBar()->value() + offsetRows;
    if (row < 0)
        return TPosition();
    if (row >= FLayout.RowCount())
        return EndOfText();
    const qsizetype line = FLayout.LineOfRow(row);
    const qsizetype start = FLayout.RowStart(line, row - FLayout.FirstRowOf(line));
    const qsizetype end = FLayout.RowEnd(line, start);
    const std::unique_ptr<QTextLayout> text = RowLayout(FLines[line].sliced(start, end - start));
    const int inRow = text->lineAt(0).xToCursor(point.x() - TextArea().left(), QTextLine::CursorBetweenCharacters);
    return {line, start + std::clamp<qsizetype>(inRow, 0, end - start)};
}

void TSourceView::Select(TPosition anchor, TPosition cursor)
{
    const auto valid = [this](TPosition p) {
        if (FLines.isEmpty())
            return TPosition();
        p.Line = std::clamp<qsizetype>(p.Line, 0, FLines.size() - 1);
        p.Offset = std::clamp<qsizetype>(p.Offset, 0, FLines[p.Line].size());
        return p;
    };
    FAnchor = valid(anchor);
    FCursor = valid(cursor);
    SelectionChanged();
}

void TSourceView::SelectAll()
{
    Select(TPosition(), EndOfText());
}

void TSourceView::SelectionChanged()
{
    viewport()->update();
}

QString TSourceView::SelectedText() const
{
    const TPosition from = std::min(FAnchor, FCursor);
    const TPosition to = std::max(FAnchor, FCursor);
    if (from == to)
        return QString();
    qsizetype size = 0;
    for (qsizetype line = from.Line; line <= to.Line; ++line)
        size += FLines[line].size() + 1;
    QString text;
    text.reserve(size);
    for (qsizetype line = from.Line; line <= to.Line; ++line) {
        const QStringView whole = FLines[line];
        const qsizetype first = line == from.Line ? from.Offset : 0;
        const qsizetype last = line == to.Line ? to.Offset : whole.size();
        text += whole.sliced(first, last - first);
        if (line < to.Line)
            text += u'\n';
    }
    return text;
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
    // Scrolling keys are the scroll area's; Return goes on to the window.
    QAbstractScrollArea::keyPressEvent(event);
}

void TSourceView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const TPosition at = PositionAt(event->position().toPoint());
    if (event->modifiers() & Qt::ShiftModifier)
        FCursor = at;
    else
        FAnchor = FCursor = at;
    FSelecting = true;
    SelectionChanged();
}

void TSourceView::mouseMoveEvent(QMouseEvent *event)
{
    if (!FSelecting || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Dragging past the top or the bottom scrolls on, a row at a time.
    QPoint at = event->position().toPoint();
    if (at.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (at.y() >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    at.setY(std::clamp(at.y(), 0, std::max(0, viewport()->height() - 1)));
    FCursor = PositionAt(at);
    SelectionChanged();
}

void TSourceView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !FSelecting) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    FSelecting = false;
}
