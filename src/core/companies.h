#pragma once
#include <string>

namespace core {

// Companies: list, folders and choice.
extern bool AskCompanyAtStart;
extern bool KeepCommonLetterhead;
extern bool KeepCommonCustomisation;
extern std::string ChosenCompanyFolder;
extern int CurrentCompanyIndex;
extern std::string CurrentCompanyName;

// False when no company was chosen.
bool ChooseCompany();

}  // namespace core
