#pragma once
// What the windows that reshape an archive share: named controls, the help page by archive kind and
// the checks before a window opens.
#include <QString>
#include <array>
#include <string>

#include "archives/archive_model.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace archives {

// The archives module and the parameters module of the access rights.
inline constexpr int ArchivesAccessModule = 3;
inline constexpr int ParametersAccessModule = 4;

QString QText(const std::string& text);
QPushButton* NamedButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint = {});
QLabel* NamedLabel(QWidget* parent, const char* name, const std::string& text = {});
QCheckBox* NamedCheckBox(QWidget* parent, const char* name, const std::string& caption);

// The page of the archive's kind among those of articles, clients, suppliers and contacts (every
// other kind).
const char* KindHelpPage(const RecArchivio& archive, const std::array<const char*, 4>& pages);

// The archive is loaded (EnsureArchiveLoaded) and the user has the right on the module; false (after
// the message) when the window must not open.
bool PrepareArchiveWindow(RecArchivio* archive, int module, bool forModifying);

}  // namespace archives
