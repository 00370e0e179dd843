#pragma once

#include "app/ui/SourceView.h"

#include <QCoreApplication>
#include <QFontMetricsF>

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

// The point in the viewport just after `before` in row `row`, a row that
// starts its line. Rows are whole pixels apart, as the view draws them.
inline QPoint PointInRow(const TSourceView &view, int row, const QString &before)
{
    const QFontMetricsF metrics(view.font());
    return QPoint(view.TextArea().left() + int(metrics.horizontalAdvance(before)) + 1,
                  row * QFontMetrics(view.font()).lineSpacing() + 2);
}

} // namespace TestSupport
