#pragma once
// The notice of an entry routine whose window the program does not have. Every command of the menus has
// its window today (the main window's tests check that none says this); the routine stays for a command
// added before its window.
#include <functional>
#include <string>

namespace core {

inline constexpr const char* kFunctionNotAvailable = "Funzione non ancora disponibile";

// Shows "Funzione non ancora disponibile", and tells the observer which routine was reached.
void ReportFunctionNotAvailable(const std::string& routine);

// Tests watch which entry routine was reached.
extern std::function<void(const std::string& routine)> NotAvailableObserver;

}  // namespace core
