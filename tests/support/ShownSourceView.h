#pragma once

#include "app/ui/SourceView.h"

#include <QCoreApplication>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace TestSupport {

// A Source view in the window's font, 400 by 300 pixels, shown.
inline std::unique_ptr<TSourceView> ShownSourceView()
{
    auto view = std::make_unique<TSourceView>();
    view->setFont(TSourceView::FixedPitchFont());
    view->resize(400, 300);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

// The point in the viewport just after `before`, the text that row `row` of
// the viewport starts with. Both coordinates come from the view: the height
// of its rows, and the row shaped as the view shapes it, whatever font draws it.
inline QPoint PointInRow(TSourceView &view, int row, const QString &before)
{
    const int y = row * view.LineHeight() + view.LineHeight() / 2;
    const TSourceView::TPosition start = view.PositionAt(QPoint(view.TextArea().left(), y));
    QString rowText;
    qsizetype rowStart = 0;
    for (const QString &text : view.RowTexts(start.Line)) {
        rowText = text;
        if (rowStart + text.size() > start.Offset)
            break;
        rowStart += text.size();
    }
    const std::unique_ptr<QTextLayout> shaped = ShapedRow(rowText, view.font());
    const qreal x = shaped->lineAt(0).cursorToX(int(before.size()));
    return QPoint(view.TextArea().left() + int(std::floor(x)) + 1, y);
}

} // namespace TestSupport
