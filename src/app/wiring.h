#pragma once
// The one place where the modules are connected. The subsystems were written to work on their own:
// where one needs a routine of another that sits above it (or beside it, among the windows), it calls
// it through a hook that keeps a harmless stand-in until someone installs the real routine. That
// someone is WireModules, called once at start-up before the main window exists (and by the tests
// that exercise the whole program). A hook that still has no real routine keeps its stand-in.

namespace app {

void WireModules();

}  // namespace app
