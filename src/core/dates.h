#pragma once
#include <string>

namespace core {

// Decides the order of day, month and year in typed dates from the system's short date format.
void DetectDateOrder();
// Refreshes today's date and the e-invoice format version that depends on it.
void RefreshTodayAndFormatVersion();

}  // namespace core
