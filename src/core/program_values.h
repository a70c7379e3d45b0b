#pragma once
#include <string>

namespace core {

// Program-wide values and shared helpers.
extern std::string ProgramName;
extern std::string ProgramVersion;

// Creates the folder (with its parents) when missing; true when it exists afterwards.
bool EnsureFolder(const std::string& folder);
// The logged-in user's name, else the workstation's.
std::string GetLogUserName();

}  // namespace core
