#pragma once
// What the windows that reshape an archive share: named controls, the help page by archive kind and
// the checks before a window opens.
#include <QString>
#include <QStringList>
#include <array>
#include <string>

#include "archives/archive_model.h"

class QCheckBox;
class QColor;
class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;


namespace core {
class RadioGroup;
}

namespace archives {

// The archives module and the parameters module of the access rights.
inline constexpr int ArchivesAccessModule = 3;
inline constexpr int ParametersAccessModule = 4;

QString QText(const std::string& text);
QPushButton* NamedButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint = {});
QLabel* NamedLabel(QWidget* parent, const char* name, const std::string& text = {});
QCheckBox* NamedCheckBox(QWidget* parent, const char* name, const std::string& caption);
QGroupBox* NamedGroup(QWidget* parent, const char* name, const std::string& title);
core::RadioGroup* NamedRadioGroup(QWidget* parent, const char* name, const std::string& title, const QStringList& items,
                                  int columns = 1);
template <typename W>
W* NamedWidget(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}
// A $00BBGGRR colour number as a colour.
QColor DelphiColour(int colour);

// Shows the window modally the program's way: colours, grid style, translation and the placement
// kept under its name. Returns the dialog's result.
int ExecWithPlacement(QDialog& window, QTableWidget* grid, const char* placementName);

// The page of the archive's kind among those of articles, clients, suppliers and contacts (every
// other kind).
const char* KindHelpPage(const RecArchivio& archive, const std::array<const char*, 4>& pages);

// The archive is loaded (EnsureArchiveLoaded) and the user has the right on the module; false (after
// the message) when the window must not open.
bool PrepareArchiveWindow(RecArchivio* archive, int module, bool forModifying);

}  // namespace archives
