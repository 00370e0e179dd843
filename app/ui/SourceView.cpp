#include "app/ui/SourceView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

constexpr int TextMargin = 4;

} // namespace

TSourceView::TSourceView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void TSourceView::SetLines(const QStringList &lines)
{
    FLines = lines;
    FColumns = 0;
    FRowStart.clear();
    verticalScrollBar()->setValue(0);
    UpdateRows();
    viewport()->update();
}

int TSourceView::ColumnsPerRow() const
{
    // Advances are fractional; whole pixels would let a row run past the edge.
    const qreal charWidth = std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(u'M'));
    return std::max(1, int((viewport()->width() - 2 * TextMargin) / charWidth));
}

int TSourceView::VisibleRows() const
{
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
}

qint64 TSourceView::RowsOfLine(qsizetype line) const
{
    const qint64 length = FLines[line].size();
    return length == 0 ? 1 : (length + FColumns - 1) / FColumns;
}

void TSourceView::UpdateRows()
{
    if (!isVisible())
        return;
    const int columns = ColumnsPerRow();
    if (columns != FColumns || FRowStart.size() != size_t(FLines.size()) + 1) {
        FColumns = columns;
        FRowStart.resize(size_t(FLines.size()) + 1);
        qint64 row = 0;
        for (qsizetype i = 0; i < FLines.size(); ++i) {
            FRowStart[size_t(i)] = row;
            row += RowsOfLine(i);
        }
        FRowStart.back() = row;
    }
    const qint64 total = FRowStart.back();
    const int visible = VisibleRows();
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, int(std::min<qint64>(std::max<qint64>(0, total - visible), INT_MAX)));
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
        FColumns = 0;
        UpdateRows();
    }
}

void TSourceView::paintEvent(QPaintEvent *event)
{
    if (FLines.isEmpty() || FRowStart.size() != size_t(FLines.size()) + 1)
        return;
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const int lineHeight = std::max(1, fontMetrics().lineSpacing());
    const qint64 firstRow = verticalScrollBar()->value();
    // The line holding the first row on screen.
    auto found = std::upper_bound(FRowStart.begin(), FRowStart.end() - 1, firstRow);
    qsizetype line = qsizetype(found - FRowStart.begin()) - 1;
    qint64 segment = firstRow - FRowStart[size_t(line)];
    int y = fontMetrics().ascent();
    while (line < FLines.size() && y - fontMetrics().ascent() < viewport()->height()) {
        const QString &text = FLines[line];
        QString piece = text.mid(qsizetype(segment * FColumns), FColumns);
        piece.replace(u'\t', u' ');
        painter.drawText(TextMargin, y, piece);
        y += lineHeight;
        if (++segment >= RowsOfLine(line)) {
            ++line;
            segment = 0;
        }
    }
}
