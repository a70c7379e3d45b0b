#pragma once
// The one routine that brings every program-wide value of the application core back to its state
// before start-up: folders, settings, last values, company data, users, messages, hooks installed by
// the higher subsystems. A new global of the core is reset here (or in a routine called from here).

namespace core {

void ResetCoreState();

}  // namespace core
