#pragma once
// Which archive field holds each predefined role: matching a role to a field by name, and storing the
// names the roles take (the ".NCD" file), from which the map of roles to fields is rebuilt.
#include <string>
#include <vector>

#include "archives/archive_model.h"

namespace archives {

// What a role row shows when no field is chosen for it: no field bears this name.
inline constexpr const char* NoFieldChoice = "   < Nessuno >";

// The field whose name equals `roleName` exactly, else the first whose letters and digits
// (KeepAlnumUpper) equal those of `roleName`; 0 when none.
int FindFieldForRoleName(const RecArchivio& archive, const std::string& roleName);

// "Nessuna corrispondenza modificata", "Una corrispondenza modificata", "<n> corrispondenze modificate".
std::string DescribeChangedCorrespondences(int count);

// Roles 1..names.size()-1 take the names given (index 0 unused), the ".NCD" is written and read back
// (which rebuilds the map and the special-field numbers). False when the file could not be written.
bool StoreRoleNames(RecArchivio& archive, const std::vector<std::string>& names);

}  // namespace archives
