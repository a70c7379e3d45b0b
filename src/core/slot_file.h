#pragma once
#include <string>

namespace core {

// Multi-workstation slot file "InfoMu.dat".
extern int WorkstationNumber;
extern std::string WorkstationUserName;

bool IsServerWorkstation();
bool CreateSlotFile();
bool IsSlotFileStale();
void ReleasePresence();
// True when another workstation uses this workstation's user code.
bool CheckPresenceToken();
void ResetPresenceCheckTime();

}  // namespace core
