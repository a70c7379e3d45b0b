#pragma once
// The entry routines of windows still to be built show this notice instead of their window, so every
// command of the menus already reaches its own routine.
#include <functional>
#include <string>

namespace core {

inline constexpr const char* kFunctionNotAvailable = "Funzione non ancora disponibile";

// Shows "Funzione non ancora disponibile", and tells the observer which routine was reached.
void ReportFunctionNotAvailable(const std::string& routine);

// Tests watch which entry routine was reached.
extern std::function<void(const std::string& routine)> NotAvailableObserver;

}  // namespace core
