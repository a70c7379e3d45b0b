#pragma once
#include <string>

namespace core {

// Company data file (BRndkey.DAT and its shared copy).
extern bool MultiWorkstationEnabled;
extern int MaxWorkstations;

void LoadCompanyData(bool shared);

}  // namespace core
