#pragma once

#include <QComboBox>

// A list that fits whatever width it is given: where the chosen item is wider
// than the list's field, it shows the item cut with an ellipsis, and the whole
// item as its tooltip. At its least it shows the arrow and an ellipsis, so the
// list never widens what holds it. Its drop-down shows every item whole.
class TElidedComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TElidedComboBox(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // The chosen item as the field shows it: whole, or cut with an ellipsis.
    QString ShownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int TextWidth() const;
};
