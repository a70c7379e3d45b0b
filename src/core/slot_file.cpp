#include "core/slot_file.h"


namespace core {

bool CreateSlotFile() { return true; }
bool IsSlotFileStale() { return true; }
void ReleasePresence() {}
bool CheckPresenceToken() { return false; }
void ResetPresenceCheckTime() {}

}  // namespace core
