#pragma once
// The one place where the modules are connected. An engine never calls a higher subsystem or a window
// directly: where it must, it calls a hook, and every hook is installed here, once at start-up before
// the main window exists (and by the tests that exercise the whole program). `hook_table.h` names every
// hook and whether the program needs it; calling a required one left empty is reported as an error.

namespace app {

void WireModules();
// The higher windows the core's windows open (core::WindowEntries); part of WireModules, also called by
// the windows' tests, which drive those windows as the program connects them.
void WireWindowEntries();
// Empties every hook WireModules installs (each test starts from the modules unconnected).
void UnwireModules();

}  // namespace app
