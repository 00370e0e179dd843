#pragma once

#include <QString>

// Every test runs between a fresh start and a full end of the library's units
// (installed by the test mains), so no test sees state another one left behind.
namespace TestSupport {

// Path of a file in tests/fixtures.
QString fixturePath(const QString &name);

// Takes away what the user's desktop would hand a GUI test (scale, font
// resolution, theme, style) and picks the offscreen platform; called before
// the application object exists.
void PinTheDesktop();

// Installs the per-test start/end of the units; called once by the test mains.
void installUnitLifecycleListener();

} // namespace TestSupport
