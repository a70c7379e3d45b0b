#pragma once
// Services of the higher subsystems (e-invoicing, printing, administration) that the core and the
// start-up spine call. Each subsystem registers its routines at start-up; a hook left empty is a
// service not offered, and the caller goes on.
#include <functional>
#include <string>

namespace core {

struct ServiceHooks {
    std::function<void(bool startedByUser)> RunPeriodicBackup;
    std::function<void(bool fromMenu)> ShowIntegrityCheck;
    std::function<void(bool first, bool second)> ShowSystemSettings;
    // The log viewer "Visualizza Log" of the administration tools.
    std::function<void(const std::string& caption, const std::string& fileName, const std::string& searchText,
                       bool showDocumentRecords)>
        ShowLogViewer;
};

extern ServiceHooks Services;

}  // namespace core
