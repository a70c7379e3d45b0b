#include "core/users.h"


namespace core {

bool AccessControlEnabled = false;

void LoadUsersFile() {}
bool LoginAtStart(bool) { return true; }
void WriteAccessLog(const std::string&) {}
bool CanUnlockArchives() { return true; }

}  // namespace core
