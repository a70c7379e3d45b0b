#include "core/companies.h"


namespace core {

bool AskCompanyAtStart = false;
bool KeepCommonLetterhead = false;
bool KeepCommonCustomisation = false;
std::string ChosenCompanyFolder;

bool ChooseCompany() { return false; }

}  // namespace core
