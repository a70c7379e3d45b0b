#pragma once
// Every hook of the program, in one table beside `wiring.cpp` that installs them. A hook is a call that
// goes up the layers: a lower engine reaching a higher subsystem, or engine code reaching a window.
// Required: the program is wrong without it, and a call to it left empty is reported (an error naming
// it, written to the error list; the test that made the call fails). Optional: the program works
// correctly without it, for the reason the table gives.
#include <string>
#include <vector>

namespace app {

enum class HookNeed { Required, Optional };

struct HookSlot {
    const char* name;  // as its callers report it
    HookNeed need;
    const char* why;   // what it connects; for an optional hook, why the program works without it
    bool (*installed)();
};

const std::vector<HookSlot>& HookSlots();
// The required hooks that are empty now (none once `WireModules` ran).
std::vector<std::string> MissingRequiredHooks();

}  // namespace app
