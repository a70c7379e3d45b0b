#pragma once
// The first start of an installation: what a fresh base folder receives from the program's share folder.
#include <string>

namespace core {

// On a base folder without "Dati" the initial data of the installation ("initial" in the share folder)
// are copied in; a base folder that has "Dati" is the business's own and is left as it is.
void PrepareBaseFolder(const std::string& baseFolder, const std::string& shareFolder);

}  // namespace core
