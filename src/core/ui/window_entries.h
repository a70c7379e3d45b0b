#pragma once
// The windows of higher subsystems that the core's windows open. The window kit and the core's windows sit
// under every other window, so they never include a higher window's header: they call these entries, which
// `app::WireModules` installs (see docs/ARCHITECTURE.md, "How the modules are connected").
#include <cstdint>
#include <functional>
#include <set>
#include <string>

class QTableWidget;
class QTextEdit;

namespace core {

struct HigherWindowEntries {
    // printing::PrintGrid: the grid print every list window offers ("Stampa" of the table window).
    std::function<void(QTableWidget* grid, int screen, int firstCol, int lastCol, int firstRow, int lastRow,
                       int lastBodyRow, const std::set<int>& leftAligned, std::string& mask,
                       const std::string& title, const std::string& footer, uint8_t flag)>
        PrintGrid;
    // documents::BuildDueDateCode: the due-date code builder ("Scadenze" of a due-date table).
    std::function<void(const std::string& initialCode, bool allowReturn, std::string& result)> BuildDueDateCode;
    // admin::ShowLogViewer: the log viewer (the access log of the users' window).
    std::function<void(const std::string& caption, const std::string& fileName, const std::string& searchText,
                       bool showDocumentRecords)>
        ShowLogViewer;
    // printing::LoadFormHelpPage: the numbered information page of the control under the mouse, in the
    // information pane of the settings, document parameters and lines windows.
    std::function<void(QTextEdit* pane, bool paneWanted, const std::string& prefix, int page)> LoadFormHelpPage;
};

extern HigherWindowEntries WindowEntries;

}  // namespace core
