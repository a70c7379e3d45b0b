// Settings and state globals that the messages, helpers and text-buffer routines read but whose
// files (settings, last values, companies, company data, dates) are filled in by their own modules.
// Each definition here moves to its owner's .cpp when that module lands: a "multiple definition"
// link error names the global to delete from this file. Values are the documented defaults.
#include <string>

#include "core/companies.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/system_settings.h"

namespace core {

std::string QuoteKindName;
std::string OrderKindName;
int PositivePercentFormatCode = 14;
int TextCaseConversion = 1;
bool UseExchangeFolderForCopies = false;
bool CustomColumnOrderEnabled = true;
std::string CustomColumnOrder = "BCEFGHDAIJKLMNOPQRSTUVWXYZ";
int PrintFontSize = 9;

std::string LoggedUserName;

int CurrentCompanyIndex = 0;
std::string CurrentCompanyName;

std::string CompanyHeaderLines[9];

int EInvoiceFormatVersion = 2;

}  // namespace core
