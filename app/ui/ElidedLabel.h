#pragma once

#include <QLabel>

// A one-line plain-text label that fits whatever width it is given: where its
// text is wider, it shows the text cut with an ellipsis, and its tooltip shows
// the whole text, still as plain text. Meant for texts of bounded length
// (DisplayText), as it lays its text out at every paint.
class TElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TElidedLabel(const QString &text, QWidget *parent = nullptr);

    // As narrow as an ellipsis: the label never widens what holds it.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
