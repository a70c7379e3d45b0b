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

// Lock slots and change notices of the archives. Every routine answers false when it succeeded.
bool LockSlot(int slot, bool shared);
bool UnlockSlot(int slot, bool notifyOthers, bool clearOwnNotice);
// True when another workstation changed the slot's archive since this workstation last looked.
bool ClearSlot(int slot);

}  // namespace core
