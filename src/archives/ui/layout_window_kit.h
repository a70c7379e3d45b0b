#pragma once
// What the windows that reshape an archive share beyond the window kit: controls of kinds the kit does
// not build, the help page by archive kind and the checks before a window opens.
#include <array>
#include <string>

#include "archives/archive_model.h"

class QColor;
class QDialog;
class QTableWidget;
class QWidget;

namespace archives {

// The archives module and the parameters module of the access rights.
inline constexpr int ArchivesAccessModule = 3;
inline constexpr int ParametersAccessModule = 4;

template <typename W>
W* NamedWidget(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}
// A $00BBGGRR colour number as a colour.
QColor DelphiColour(int colour);

// Shows the window modally the program's way: grid style and translation (its frame keeps the colours
// and the placement). Returns the dialog's result.
int ExecLayoutWindow(QDialog& window, QTableWidget* grid);

// The page of the archive's kind among those of articles, clients, suppliers and contacts (every
// other kind).
const char* KindHelpPage(const RecArchivio& archive, const std::array<const char*, 4>& pages);

// The archive is loaded (EnsureArchiveLoaded) and the user has the right on the module; false (after
// the message) when the window must not open.
bool PrepareArchiveWindow(RecArchivio* archive, int module, bool forModifying);

}  // namespace archives
