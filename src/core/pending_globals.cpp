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



}  // namespace core
