#include "core/not_available.h"

#include "core/messages.h"

namespace core {

std::function<void(const std::string& routine)> NotAvailableObserver;

void ReportFunctionNotAvailable(const std::string& routine) {
    if (NotAvailableObserver) NotAvailableObserver(routine);
    // The routine's name is for the developers' observer only: the user reads the notice alone.
    ShowInfo(kFunctionNotAvailable);
}

}  // namespace core
