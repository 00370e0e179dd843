#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

// Where the main window goes on the screens: its whole frame, title bar and
// borders included, in the area a screen leaves free of panels and docks.
// Places and sizes are those the settings are read within, so no sum overflows.

// The screens a window can go to.
struct TScreenAreas {
    QList<QRect> Available; // every screen's available area
    QRect Own;              // the window's own screen's, for a window on none of them
};

// The client area for a window wanted at `client` with `frame` around it: on
// the screen whose available area its frame overlaps most (its own screen's
// when it overlaps none), shrunk to fit there and moved in no further than
// needed, so a window that fits stays exactly where it is. Without a screen it
// is left as it is.
QRect FittedClientArea(const QRect &client, const QMargins &frame, const TScreenAreas &screens);

// The client area of `size` whose frame is centred on `area`.
QRect CentredClientArea(const QSize &size, const QMargins &frame, const QRect &area);

// Follows a window for a short while after it is shown. Some window managers
// frame a window only once it is mapped, so it was placed for a frame that was
// not known yet; when the frame turns up and does not fit, the window is
// placed again. A frame already seen means the user moved the window, which is
// left alone, and so is a maximised one.
class TFrameSettling
{
public:
    // The window is shown, placed for `frame` (empty while it is not known).
    void Start(const QMargins &frame);
    // From now on the window's place is the user's.
    void Stop();
    bool IsSettling() const { return FSettling; }

    // The window is at `client` with `frame` around it, `maximized` also when
    // it is full screen or minimised. The client area it is to be moved to
    // when this frame is new and does not fit, none otherwise.
    std::optional<QRect> FrameSeen(const QRect &client, const QMargins &frame, bool maximized,
                                   const TScreenAreas &screens);

private:
    bool FSettling = false;
    QMargins FFrame; // the frame last seen
};
