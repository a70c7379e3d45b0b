#pragma once
#include <string>

#include "core/system_settings.h"  // WorkstationNumber, WorkstationUserName, IsServerWorkstation

namespace core {

// Multi-workstation slot file "InfoMu.dat".
bool CreateSlotFile();
bool IsSlotFileStale();
void ReleasePresence();
// True when another workstation uses this workstation's user code.
bool CheckPresenceToken();
void ResetPresenceCheckTime();

}  // namespace core
