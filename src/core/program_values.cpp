#include "core/program_values.h"

#include "platform/file_find.h"
#include "core/paths.h"
#include "core/slot_file.h"

namespace core {

std::string ProgramName = "Brevoria";
std::string ProgramVersion = "1.0";

bool EnsureFolder(const std::string& folder) {
    if (folder.empty()) return false;
    return platform::MakeFolder(ResolveFolder(folder));
}
std::string GetLogUserName() { return WorkstationUserName; }

}  // namespace core
