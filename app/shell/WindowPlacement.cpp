/*
 * Computes where the main window's client area goes so that its whole frame lands on a screen's
 * available area. It either fits the window into the screen it overlaps most or centres it.
 * TFrameSettling holds the last frame seen, so a window can be re-fitted once when a late frame
 * arrives during settling, and not again for the same frame.
 */
#include "app/shell/WindowPlacement.h"

#include <algorithm>

namespace {

qint64 OverlapSize(const QRect &a, const QRect &b)
{
    const QRect overlap = a.intersected(b);
    // The product is computed in 64 bits so a large area cannot overflow int. An empty
    // intersection has zero width and gives 0.
    return qint64(overlap.width()) * overlap.height();
}

// The available area `outer` overlaps most; the own screen's when it overlaps none.
QRect AreaOverlappedMost(const QRect &outer, const TScreenAreas &screens)
{
    QRect best = screens.Own;
    qint64 bestOverlap = 0;
    for (const QRect &area : screens.Available) {
        const qint64 overlap = OverlapSize(area, outer);
        // The strict comparison means the first of several equal overlaps wins, and an area with
        // no overlap is never chosen.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = area;
        }
    }
    return best;
}

} // namespace

QRect FittedClientArea(const QRect &client, const QMargins &frame, const TScreenAreas &screens)
{
    QRect outer = client.marginsAdded(frame);
    const QRect area = AreaOverlappedMost(outer, screens);
    if (area.isEmpty())
        return client;
    // The frame is shrunk first so that each clamp's upper bound is at least its lower bound. For
    // example, for an area 1920 wide at x = 0 and a frame 800 wide at left 1500, the bound is 1920
    // − 800 = 1120, so the frame moves to 1120.
    outer.setSize(outer.size().boundedTo(area.size()));
    outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height()));
    return outer.marginsRemoved(frame);
}

QRect CentredClientArea(const QSize &size, const QMargins &frame, const QRect &area)
{
    QRect outer(QPoint(0, 0), size.grownBy(frame));
    outer.moveCenter(area.center());
    return outer.marginsRemoved(frame);
}

void TFrameSettling::Start(const QMargins &frame)
{
    FSettling = true;
    FFrame = frame;
}

void TFrameSettling::Stop()
{
    FSettling = false;
}

std::optional<QRect> TFrameSettling::FrameSeen(const QRect &client, const QMargins &frame, bool maximized,
                                               const TScreenAreas &screens)
{
    if (!FSettling || frame == FFrame)
        return std::nullopt;
    // The frame is recorded before the maximised check, so the same frame seen after the window is
    // restored no longer counts as new.
    FFrame = frame;
    if (maximized)
        return std::nullopt;
    const QRect fitted = FittedClientArea(client, frame, screens);
    if (fitted == client)
        return std::nullopt;
    return fitted;
}
