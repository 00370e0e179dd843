#include "tests/support/TestEnvironment.h"

#include "core/UnitLifecycle.h"
#include "platform/DateTime.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

namespace TestSupport {

QString fixturePath(const QString &name)
{
    return QStringLiteral(TARNWICK_FIXTURES_DIR "/") + name;
}

namespace {
class UnitLifecycleListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { UnitLifecycle::InitializeCoreUnits(); }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        UnitLifecycle::FinalizeCoreUnits();
        // A test that pinned the clock or chose a code page leaves none of it behind.
        rtl::SetClock({});
        rtl::SetTickCounter({});
        rtl::SetUtcOffsetProvider({});
        rtl::SetAnsiCodePage(0);
    }
};
} // namespace

// What the user's desktop would hand every window, and no test may depend on:
// a scale, a font resolution, a theme (its fonts, colours and hints) and a
// style. Qt reads these when the application starts. Only the test command
// asks for a scale of its own (TARNWICK_TEST_SCALE_FACTOR), to show that the
// tests hold under another screen as well.
void PinTheDesktop()
{
    const QByteArray scale = qgetenv("TARNWICK_TEST_SCALE_FACTOR");
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI",
                             "QT_FONT_DPI", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"})
        qunsetenv(name);
    if (!scale.isEmpty())
        qputenv("QT_SCALE_FACTOR", scale);
    // No display is needed, and test discovery runs without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
}


void installUnitLifecycleListener()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new UnitLifecycleListener);
}

} // namespace TestSupport
