#pragma once

#include <QLabel>

// A one-line plain-text label that fits whatever width it is given: where its
// text is wider, it shows the text cut with an ellipsis. Its tooltip shows a
// longer text, still as plain text, in lines broken to fit the screen it shows
// on. Meant for texts of bounded length (DisplayText), as it lays its text out
// at every paint and its tooltip's text when the tooltip shows.
class TElidedLabel : public QLabel
{
    Q_OBJECT

public:
    TElidedLabel(const QString &text, const QString &toolTipText, QWidget *parent = nullptr);

    // As narrow as an ellipsis: the label never widens what holds it.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString FToolTipText;
};
