#pragma once
// Files written on Windows may differ in case from the names the program uses.
#include <string>

namespace platform {

// The path of the file named `name` in `folder`, matched case-insensitively when no exact match
// exists; the exact path (folder + name) when nothing matches, so callers can create it.
std::string FindFileCaseInsensitive(const std::string& folder, const std::string& name);
// Same for a full path: only the last element is matched case-insensitively.
std::string FindPathCaseInsensitive(const std::string& path);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
bool MakeFolder(const std::string& path);  // with parents; true when it exists afterwards
// Bytes of a file; -1 when it does not exist (or is not a file).
long long FileSize(const std::string& path);
// Last modification in nanoseconds since 1970; -1 when the file does not exist.
long long FileModifiedTime(const std::string& path);

}  // namespace platform
