#pragma once
#include <string>

namespace core {

// 0, 1 or 2, set from today's date at start-up.
extern int EInvoiceFormatVersion;

// Decides the order of day, month and year in typed dates from the system's short date format.
void DetectDateOrder();
// Refreshes today's date and the e-invoice format version that depends on it.
void RefreshTodayAndFormatVersion();

}  // namespace core
