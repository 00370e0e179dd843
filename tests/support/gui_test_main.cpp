/*
 * Runs the GUI tests after pinning the desktop, with each test wrapped in a fresh unit lifecycle.
 */
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    TestSupport::PinTheDesktop();
    ::testing::InitGoogleTest(&argc, argv);
    // Built after InitGoogleTest, so it sees argv with Google Test's flags already removed.
    QApplication app(argc, argv);
    TestSupport::installUnitLifecycleListener();
    return RUN_ALL_TESTS();
}
