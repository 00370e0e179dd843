#pragma once

// Start and end of the library's units, in the order the program needs them.
// The program calls these from main(); tests call them around every test so
// that each test starts from the state a freshly started program has.
namespace UnitLifecycle {
void InitializeCoreUnits();
void FinalizeCoreUnits();
}
