#include "core/slot_file.h"


namespace core {

int WorkstationNumber = 1;
std::string WorkstationUserName;

bool IsServerWorkstation() { return true; }
bool CreateSlotFile() { return true; }
bool IsSlotFileStale() { return true; }
void ReleasePresence() {}
bool CheckPresenceToken() { return false; }
void ResetPresenceCheckTime() {}

}  // namespace core
