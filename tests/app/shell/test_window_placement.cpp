#include "app/shell/WindowPlacement.h"

#include "app/shell/WindowSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

// Readable failure messages for places.
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace {

// A 1366x768 screen below a panel of 28, and a larger one to its right.
const QRect Laptop(0, 28, 1366, 740);
const QRect Monitor(1366, 0, 1920, 1050);

// A title bar of 25 and borders of `border`.
QMargins Frame(int border)
{
    return QMargins(border, 25, border, border);
}

// The client area of a window whose frame's outer corner is at `corner`, as
// the settings store it.
QRect ClientAt(QPoint corner, QSize size, const QMargins &frame)
{
    return QRect(corner + QPoint(frame.left(), frame.top()), size);
}

TScreenAreas OneScreen(const QRect &area)
{
    return {{area}, area};
}

} // namespace

TEST(WindowPlacementTest, TheWholeFrameLiesInTheAvailableAreaOfTheScreenOverlappedMost)
{
    struct Case {
        const char *name;
        QRect client;
        QMargins frame;
        TScreenAreas screens;
        QRect placed;
    };
    const int max = MaxStoredGeometry;
    const Case cases[] = {
        // Closed on a larger screen: the frame fills the area, title bar and bottom border inside.
        {"larger, border 1", ClientAt({0, 0}, {2400, 1300}, Frame(1)), Frame(1), OneScreen(Laptop),
         Laptop.marginsRemoved(Frame(1))},
        {"larger, border 3", ClientAt({0, 0}, {2400, 1300}, Frame(3)), Frame(3), OneScreen(Laptop),
         Laptop.marginsRemoved(Frame(3))},
        {"larger, border 5", ClientAt({0, 0}, {2400, 1300}, Frame(5)), Frame(5), OneScreen(Laptop),
         Laptop.marginsRemoved(Frame(5))},
        // A client area the size of the area leaves no room for the frame.
        {"client fills the area", Laptop, Frame(1), OneScreen(Laptop), Laptop.marginsRemoved(Frame(1))},
        {"overhangs by the frame only", ClientAt({900, 400}, {466, 340}, Frame(4)), Frame(4), OneScreen(Laptop),
         ClientAt({892, 399}, {466, 340}, Frame(4))},
        // One that fits stays exactly where it is, also touching every edge.
        {"fits", ClientAt({100, 80}, {800, 500}, Frame(4)), Frame(4), OneScreen(Laptop),
         ClientAt({100, 80}, {800, 500}, Frame(4))},
        {"touches every edge", Laptop.marginsRemoved(Frame(4)), Frame(4), OneScreen(Laptop),
         Laptop.marginsRemoved(Frame(4))},
        {"no frame", QRect(0, 28, 1366, 740), QMargins(), OneScreen(Laptop), QRect(0, 28, 1366, 740)},
        // Off every screen: brought to the nearest edges of its own screen.
        {"off every screen", ClientAt({9000, -7000}, {500, 400}, Frame(4)), Frame(4), OneScreen(Laptop),
         ClientAt({858, 28}, {500, 400}, Frame(4))},
        {"off both screens", ClientAt({-5000, -5000}, {500, 400}, Frame(4)), Frame(4), {{Laptop, Monitor}, Monitor},
         ClientAt({1366, 0}, {500, 400}, Frame(4))},
        // Two screens: the one the frame overlaps most, even where it is the smaller.
        {"mostly on the monitor", ClientAt({1000, 100}, {1000, 600}, Frame(4)), Frame(4),
         {{Laptop, Monitor}, Laptop}, ClientAt({1366, 100}, {1000, 600}, Frame(4))},
        {"mostly on the laptop", ClientAt({100, 100}, {1800, 900}, Frame(4)), Frame(4), {{Laptop, Monitor}, Monitor},
         Laptop.marginsRemoved(Frame(4))},
        // Places and sizes at the bounds the settings are read within.
        {"lowest corner", ClientAt({-max, -max}, {max, max}, Frame(5)), Frame(5), OneScreen(Laptop),
         Laptop.marginsRemoved(Frame(5))},
        {"highest corner", ClientAt({max, max}, {max, max}, Frame(5)), Frame(5), OneScreen(Laptop),
         Laptop.marginsRemoved(Frame(5))},
        {"no screen", ClientAt({9000, -7000}, {500, 400}, Frame(4)), Frame(4), {},
         ClientAt({9000, -7000}, {500, 400}, Frame(4))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = FittedClientArea(c.client, c.frame, c.screens);
        EXPECT_EQ(placed, c.placed);
    }
}

TEST(WindowPlacementTest, ACentredWindowHasTheSameRoomAroundItsFrameOnEitherSide)
{
    for (const QMargins &frame : {QMargins(), Frame(1), Frame(5)}) {
        SCOPED_TRACE(frame.left());
        const QRect outer = CentredClientArea(QSize(812, 603), frame, Laptop).marginsAdded(frame);
        EXPECT_EQ(outer.size(), QSize(812, 603).grownBy(frame));
        EXPECT_LE(std::abs((outer.left() - Laptop.left()) - (Laptop.right() - outer.right())), 1);
        EXPECT_LE(std::abs((outer.top() - Laptop.top()) - (Laptop.bottom() - outer.bottom())), 1);
    }
}

// Placed before the frame was known, with its client area the whole screen; the
// window manager frames it after it is shown.
TEST(WindowPlacementTest, AFrameTurningUpAfterTheShowPlacesTheWindowOnceMoreThenTheUserMovesIt)
{
    const QRect screen(0, 0, 1366, 768);
    const QMargins frame(1, 20, 1, 5);
    TFrameSettling settling;
    settling.Start(QMargins());

    EXPECT_EQ(settling.FrameSeen(screen, QMargins(), false, OneScreen(screen)), std::nullopt);
    const std::optional<QRect> placed = settling.FrameSeen(screen.translated(1, 20), frame, false, OneScreen(screen));
    ASSERT_NE(placed, std::nullopt);
    EXPECT_EQ(*placed, QRect(1, 20, 1364, 743));

    // The move that follows, then the user's own drag partly off the screen.
    EXPECT_EQ(settling.FrameSeen(*placed, frame, false, OneScreen(screen)), std::nullopt);
    EXPECT_EQ(settling.FrameSeen(QRect(1000, 500, 1364, 743), frame, false, OneScreen(screen)), std::nullopt);
}

TEST(WindowPlacementTest, AFrameThatFitsAMaximisedWindowAndOneAfterTheSettlingAreLeftAlone)
{
    const QRect screen(0, 0, 1366, 768);
    const QMargins frame(1, 20, 1, 5);
    const QRect overhanging(1, 20, 1366, 768);
    struct Case {
        const char *name;
        bool shown;
        bool settled;
        QMargins frameAtShow;
        QRect client;
        bool maximized;
    };
    const Case cases[] = {
        {"fits", true, false, QMargins(), QRect(101, 70, 600, 400), false},
        {"maximised", true, false, QMargins(), overhanging, true},
        {"settled", true, true, QMargins(), overhanging, false},
        {"never shown", false, false, QMargins(), overhanging, false},
        {"frame known at the show", true, false, frame, overhanging, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFrameSettling settling;
        if (c.shown)
            settling.Start(c.frameAtShow);
        if (c.settled)
            settling.Stop();
        EXPECT_EQ(settling.FrameSeen(c.client, frame, c.maximized, OneScreen(screen)), std::nullopt);
    }
}
