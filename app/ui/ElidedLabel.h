#pragma once

#include <QLabel>

class QPoint;
class QRect;

// Shows `text`, of bounded length, as a tooltip at `globalPos` for `widget`:
// plain text, in lines broken to fit the screen it shows on; `area` (in the
// widget's coordinates) is where the tooltip belongs, the whole widget when
// empty.
void ShowWholeTextTip(const QString &text, const QPoint &globalPos, QWidget *widget, const QRect &area);
void ShowWholeTextTip(const QString &text, const QPoint &globalPos, QWidget *widget);

// A one-line plain-text label that fits whatever width it is given: where its
// text is wider, it shows the text cut with an ellipsis. Its tooltip shows a
// longer text, still as plain text, in lines broken to fit the screen it shows
// on; without one, a cut text shows whole in its tooltip. Meant for texts of
// bounded length (DisplayText), as it lays its text out at every paint and its
// tooltip's text when the tooltip shows.
class TElidedLabel : public QLabel
{
    Q_OBJECT

public:
    TElidedLabel(const QString &text, const QString &toolTipText, QWidget *parent = nullptr);
    // The text as it shows: whole, or cut with an ellipsis.
    QString ShownText() const;

    // As narrow as an ellipsis: the label never widens what holds it.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString FToolTipText;
};
