#pragma once
#include <string>

namespace core {

// Users, rights, login and the access log.
extern bool AccessControlEnabled;
extern bool AccessControlActive;

void LoadUsersFile();
// False when the login was refused.
bool LoginAtStart(bool fromMenu);
void WriteAccessLog(const std::string& line);
// The current user may unlock archives (and see article costs).
bool CanUnlockArchives();

}  // namespace core
