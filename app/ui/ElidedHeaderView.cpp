#include "app/ui/ElidedHeaderView.h"

#include "app/ui/ElidedLabel.h"

#include <QHelpEvent>
#include <QStyleOptionHeader>
#include <QToolTip>

TElidedHeaderView::TElidedHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
}

QRect TElidedHeaderView::SectionRect(int logicalIndex) const
{
    const int position = sectionViewportPosition(logicalIndex);
    const int size = sectionSize(logicalIndex);
    return orientation() == Qt::Horizontal ? QRect(position, 0, size, viewport()->height())
                                           : QRect(0, position, viewport()->width(), size);
}

void TElidedHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    FPaintedSection = rect;
    QHeaderView::paintSection(painter, rect, logicalIndex);
    FPaintedSection = QRect();
}

// The base class cuts a caption, if at all, to the width of the whole header
// rather than of its section, and a centred caption wider than its section
// then loses both ends. The caption is cut here to the room the style gives
// the label within the section, so it shows from its start.
void TElidedHeaderView::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->rect = FPaintedSection.isValid() ? FPaintedSection : SectionRect(logicalIndex);
    option->text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, option, this);
    const int room = orientation() == Qt::Horizontal ? label.width() : label.height();
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, std::max(0, room));
}

QString TElidedHeaderView::ShownCaption(int logicalIndex) const
{
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    return option.text;
}

bool TElidedHeaderView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !model())
        return QHeaderView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const int logicalIndex = logicalIndexAt(help->pos());
    const QString caption = logicalIndex >= 0 ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    if (caption.isEmpty() || ShownCaption(logicalIndex) == caption) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    ShowWholeTextTip(caption, help->globalPos(), viewport(), SectionRect(logicalIndex));
    return true;
}
