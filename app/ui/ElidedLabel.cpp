#include "app/ui/ElidedLabel.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

namespace {

const QChar Ellipsis(0x2026);

// `text` drawn in `font` as lines no wider than `width`: broken between words
// where it can be, else between clusters, so a text without blanks breaks too.
// A blank where a line breaks shows nothing, so it is left out.
QStringList BrokenLines(const QString &text, const QFont &font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QStringView shown = QStringView(text).sliced(line.textStart(), line.textLength());
        while (shown.endsWith(u' '))
            shown.chop(1);
        if (!shown.isEmpty())
            lines << shown.toString();
    }
    layout.endLayout();
    return lines;
}

// The tooltip of `text` for a tooltip shown on `screen`: rich text that shows
// `text` as written, blanks kept, in lines that leave room on the screen.
QString ToolTipOf(const QString &text, const QScreen &screen)
{
    const qreal width = screen.availableGeometry().width() * 3 / 4.0;
    return Qt::convertFromPlainText(BrokenLines(text, QToolTip::font(), width).join(u'\n'), Qt::WhiteSpacePre);
}

} // namespace

void ShowWholeTextTip(const QString &text, const QPoint &globalPos, QWidget *widget, const QRect &area)
{
    const QScreen *at = QGuiApplication::screenAt(globalPos);
    if (!at)
        at = widget->screen();
    QToolTip::showText(globalPos, ToolTipOf(text, *at), widget, area);
}

void ShowWholeTextTip(const QString &text, const QPoint &globalPos, QWidget *widget)
{
    ShowWholeTextTip(text, globalPos, widget, QRect());
}

TElidedLabel::TElidedLabel(const QString &text, const QString &toolTipText, QWidget *parent)
    : QLabel(parent)
    , FToolTipText(toolTipText)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

QSize TElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(Ellipsis) + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

QString TElidedLabel::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// The lines are broken when the tooltip shows, for the screen it shows on.
bool TElidedLabel::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QLabel::event(event);
    const QString tip = !FToolTipText.isEmpty() ? FToolTipText : ShownText() != text() ? text() : QString();
    if (tip.isEmpty())
        return QLabel::event(event);
    ShowWholeTextTip(tip, static_cast<QHelpEvent *>(event)->globalPos(), this);
    return true;
}

void TElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), ShownText(), foregroundRole());
}
