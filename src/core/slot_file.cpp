#include "core/slot_file.h"


namespace core {

bool CreateSlotFile() { return true; }
bool IsSlotFileStale() { return true; }
void ReleasePresence() {}
bool CheckPresenceToken() { return false; }
void ResetPresenceCheckTime() {}
// Single-workstation behaviour until the slot file is in place: every slot is free at once.
bool LockSlot(int, bool) { return false; }
bool UnlockSlot(int, bool, bool) { return false; }
bool ClearSlot(int) { return false; }

}  // namespace core
