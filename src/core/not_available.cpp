#include "core/not_available.h"

#include "core/messages.h"

namespace core {

std::function<void(const std::string& routine)> NotAvailableObserver;

void ReportFunctionNotAvailable(const std::string& routine) {
    if (NotAvailableObserver) NotAvailableObserver(routine);
    ShowInfo(std::string(kFunctionNotAvailable) + " (" + routine + ")");
}

}  // namespace core
