#pragma once

#include <QHeaderView>

// A header whose captions fit their sections: a caption wider than its
// section's label area shows cut with an ellipsis, within the section, however
// it is aligned, and shows whole in its tooltip.
class TElidedHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit TElidedHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The caption of `logicalIndex` as its section shows it: whole, or cut
    // with an ellipsis.
    QString ShownCaption(int logicalIndex) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;

private:
    QRect SectionRect(int logicalIndex) const;

    // The section being painted; the style option is made for it.
    mutable QRect FPaintedSection;
};
