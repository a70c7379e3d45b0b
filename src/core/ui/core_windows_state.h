#pragma once
// The one routine that brings the core's windows back to their state before start-up: long-lived
// windows deleted, test drivers and hooks of the windows removed. A new global of a core window is
// reset here.

namespace core {

void ResetCoreWindows();

}  // namespace core
