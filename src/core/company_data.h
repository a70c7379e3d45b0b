#pragma once
#include <string>

namespace core {

// Company data file (BRndkey.DAT and its shared copy).
extern bool MultiWorkstationEnabled;
extern int MaxWorkstations;
// Letterhead lines 1 to 8 (index 0 unused).
extern std::string CompanyHeaderLines[9];

void LoadCompanyData(bool shared);

}  // namespace core
