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

void installUnitLifecycleListener()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new UnitLifecycleListener);
}

} // namespace TestSupport
