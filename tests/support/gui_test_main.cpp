#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // No display is needed, and test discovery runs without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    TestSupport::installUnitLifecycleListener();
    return RUN_ALL_TESTS();
}
