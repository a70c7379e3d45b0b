#pragma once
#include <string>

#include "core/last_values.h"  // AccessControlActive, kept in the shared last values

namespace core {

// Users, rights, login and the access log.
extern bool AccessControlEnabled;

void LoadUsersFile();
// False when the login was refused.
bool LoginAtStart(bool fromMenu);
void WriteAccessLog(const std::string& line);
// The current user may unlock archives (and see article costs).
bool CanUnlockArchives();

}  // namespace core
