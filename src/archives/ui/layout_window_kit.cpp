/*
 * Helpers used by the archive-layout windows: colour conversion, a modal run with grid style and
 * translation, the help page by archive kind, and the checks before a window opens.
 */
#include "archives/ui/layout_window_kit.h"

#include <QColor>
#include <QDialog>
#include <QTableWidget>

#include "archives/archive_load.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "core/users.h"

namespace archives {

QColor DelphiColour(int colour) {
    const unsigned int rgb = core::DelphiColorToRgb(colour);
    // The converted value is read as 0xRRGGBB: the red byte is taken from bits 16..23.
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int ExecLayoutWindow(QDialog& window, QTableWidget* grid) {
    if (grid) core::ApplyGridStyle(grid);
    core::TranslateWindowControls(&window);
    return window.exec();
}

const char* KindHelpPage(const RecArchivio& archive, const std::array<const char*, 4>& pages) {
    switch (archive.TipoArc7) {
    case AArticoli78: return pages[0];
    case AClienti7: return pages[1];
    case AFornitori7: return pages[2];
    default: return pages[3];
    }
}

bool PrepareArchiveWindow(RecArchivio* archive, int module, bool forModifying) {
    // A null archive, or one that cannot be loaded, fails before the access check.
    if (!archive || !EnsureArchiveLoaded(archive->TipoArc7)) return false;
    return core::CheckModuleAccess(module, forModifying, true);
}

}  // namespace archives
