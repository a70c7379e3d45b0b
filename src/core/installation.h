#pragma once
// The first start of an installation: what a fresh base folder receives from the program's share folder.
#include <string>

namespace core {

// On a base folder without "Dati" the initial data of the installation ("initial" in the share folder)
// are copied in; a base folder that has "Dati" is the business's own and is left as it is.
void PrepareBaseFolder(const std::string& baseFolder, const std::string& shareFolder);

// The installation's own copy of a file that a company's folder starts with (the print models "Fattura
// Def.Pdp" and the others, the VAT, due-date and payment tables): its path in the share folder's initial
// data, or empty when the installation brings no file of that name.
std::string ShippedCompanyFile(const std::string& name);
// A company folder laid down as the first company's is at the first start: every file the installation
// brings for it that the folder lacks is copied in (what the folder holds is the company's own and stays).
// False, after a message naming the file, when a copy failed.
bool LayDownShippedCompanyFiles(const std::string& folder);

}  // namespace core
