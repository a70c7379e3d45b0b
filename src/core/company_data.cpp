#include "core/company_data.h"


namespace core {

bool MultiWorkstationEnabled = false;
int MaxWorkstations = 1;

void LoadCompanyData(bool) {}

}  // namespace core
