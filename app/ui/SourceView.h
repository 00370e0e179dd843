#pragma once

#include <QAbstractScrollArea>
#include <QStringList>

#include <vector>

// The raw lines of a statement, read-only, in a fixed-pitch font and wrapped
// at the view's width. Only the rows on screen are drawn, and wrapping is
// worked out from the line lengths alone, so a file of millions of lines shows
// at once (a text document would build a block per line first).
class TSourceView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TSourceView(QWidget *parent = nullptr);

    void SetLines(const QStringList &lines);
    const QStringList &Lines() const { return FLines; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int ColumnsPerRow() const;
    int VisibleRows() const;
    // Recomputes where each line's rows start when the lines or the width
    // changed; only while shown, so loading files behind another tab costs nothing.
    void UpdateRows();
    qint64 RowsOfLine(qsizetype line) const;

    QStringList FLines;
    std::vector<qint64> FRowStart; // row of the first segment of each line, plus the total at the end
    int FColumns = 0;               // the width FRowStart was worked out for
};
