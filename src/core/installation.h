#pragma once
// The first start of an installation: what a fresh base folder receives from the program's share folder.
//
// A fresh base folder receives share/initial/ (copied next to the executable as build/share/): the print models, the
// municipalities and the tables a business needs on day one (VAT codes with today's natures "A_Iva.tab", due-date
// codes "C_CodiceScadenze.tab", payment methods "C_TipoIncasso.tab", also in "Archivi2/", the template of new
// companies). A base folder that already holds "Dati" gets nothing; "Dati" is filled as "Dati.nuova~" and renamed
// last, so a first start stopped half-way is begun again. The program folder (core::ProgramFolder) is that read-only
// share folder: everything the program writes goes under the base folder. The end-to-end tests start from the same
// copy (BaseFolderTest::InstallShippedData) and change only the row they are about.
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
