#include "app/ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextDocument>

namespace {

const QChar Ellipsis(0x2026);

} // namespace

TElidedLabel::TElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setToolTip(Qt::convertFromPlainText(text));
}

QSize TElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(Ellipsis) + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

void TElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}
