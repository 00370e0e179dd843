#include "app/ui/ElidedComboBox.h"

#include "app/ui/ElidedLabel.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

namespace {

const QChar Ellipsis(0x2026);

} // namespace

TElidedComboBox::TElidedComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // Its natural width follows its items, so the panel can show them whole.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

QSize TElidedComboBox::minimumSizeHint() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the item one pixel in from either side of its field.
    const QSize contents(fontMetrics().horizontalAdvance(Ellipsis) + 2, fontMetrics().height());
    return {style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this).width(),
            QComboBox::minimumSizeHint().height()};
}

// The room the style gives the item's text: its field, less the pixel it
// keeps free on either side, less the icon where one shows.
int TElidedComboBox::TextWidth() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    int width = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
    if (!option.currentIcon.isNull())
        width -= option.iconSize.width() + 4;
    return std::max(0, width);
}

QString TElidedComboBox::ShownText() const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, TextWidth());
}

bool TElidedComboBox::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip || ShownText() == currentText())
        return QComboBox::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    ShowWholeTextTip(currentText(), help->globalPos(), this);
    return true;
}

void TElidedComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, TextWidth());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
