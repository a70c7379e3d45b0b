/*
 * Shows a dialog for picking the folder that holds the program's data, and on confirmation makes
 * that folder the working folder. The label shows the current DataFolder, and the edit holds the
 * folder being chosen. "Seleziona" fills the edit from the system folder picker, "Default" fills
 * it with a fixed relative name, and OK or Annulla end the dialog. EditWorkingFolder runs the
 * dialog through a test driver when one is installed, or modally otherwise. When the dialog is
 * accepted, it turns the edited text into a data-relative path and switches to it inside
 * ChangeSystemSettings.
 */
#include "core/ui/tform_dirlav.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/folders.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/ui/help_window.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace core {
namespace {
// Stays null unless a test installs a driver; while it is null, EditWorkingFolder shows the window
// with exec().
DirLavTestDriver g_dirlavDriver = nullptr;
}

// Passing nullptr brings back the modal exec() path.
void SetDirLavTestDriver(DirLavTestDriver driver) { g_dirlavDriver = driver; }

TFormDirLav::TFormDirLav(QWidget* parent)
    : WindowDialog(parent, WindowFrame().HelpPage("utilita\\cartella_di_lavoro.html")) {
    setObjectName("TFormDirLav");
    setWindowTitle("Cartella di Lavoro");
    Label1 = MakeLabel(this, "Label1");
    Edit1 = MakeEdit(this, "Edit1");
    BitBtnSeleziona = MakeButton(this, "BitBtnSeleziona", "Seleziona");
    BitBtnDefault = MakeButton(this, "BitBtnDefault", "Default");
    BitBtnDefault->setToolTip("Riporta il percorso di Default");
    BitBtnOk = MakeButton(this, "BitBtnOk", "OK");
    BitBtnAnnulla = MakeButton(this, "BitBtnAnnulla", "&Annulla");
    BitBtnHelp = MakeButton(this, "BitBtnHelp", "Guida");

    auto* row = new QHBoxLayout;
    row->addWidget(Edit1, 1);
    row->addWidget(BitBtnSeleziona);
    row->addWidget(BitBtnDefault);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnHelp);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOk);
    buttons->addWidget(BitBtnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(row);
    layout->addLayout(buttons);
    resize(520, 140);

    // The label is filled once, from DataFolder as it is when the window is built; typing in the
    // edit or picking a folder does not change it.
    Label1->setText(platform::ToQt("Cartella corrente: " + DataFolder));
    connect(BitBtnSeleziona, &QPushButton::clicked, this, &TFormDirLav::SelezionaClick);
    // The fixed name goes into the edit as typed text; like any other text, it passes through
    // ToDataRelativePath only when OK is pressed.
    connect(BitBtnDefault, &QPushButton::clicked, this, [this] { Edit1->setText(".Archivi"); });
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnHelp, &QPushButton::clicked, this, [] { ShowContextHelp("utilita\\cartella_di_lavoro.html"); });
}

void TFormDirLav::SetFolder(const std::string& folder) { Edit1->setText(platform::ToQt(folder)); }
std::string TFormDirLav::Folder() const { return platform::FromQt(Edit1->text()); }

// The edit's current text is both the picker's starting point and the value kept on cancel, so
// cancelling the picker leaves the edit unchanged.
void TFormDirLav::SelezionaClick() {
    SetFolder(ChooseFolderDialog(Folder(), "Cartella contenente i Dati"));
}

std::string ChooseFolderDialog(const std::string& current, const std::string& title) {
    // The picker opens at whatever ResolveFolderOrData makes of `current`, converted to a Qt path.
    const QString start = platform::ToQtPath(ResolveFolderOrData(current));
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, platform::ToQt(title), start);
    // getExistingDirectory answers an empty string when the user cancels, so ChosenPath runs only
    // on a real choice.
    const std::string folder = chosen.isEmpty() ? std::string() : ChosenPath(chosen);
    // Picking "C:\Dati" returns it with a trailing backslash from AddTrailingBackslash; an empty
    // result, whether cancelled or emptied by ChosenPath, returns `current` unchanged.
    return folder.empty() ? current : AddTrailingBackslash(folder);
}

bool EditWorkingFolder(const std::string& folder) {
    TFormDirLav window;
    window.SetFolder(folder);
    // The driver's int answer is treated exactly like exec()'s result code.
    const int result = g_dirlavDriver ? g_dirlavDriver(window) : window.exec();
    // Any result other than Accepted leaves the settings untouched; this includes the Rejected
    // that WindowDialog::exec returns without showing the window.
    if (result != QDialog::Accepted) return false;
    // A folder the settings file could not keep is told there and not used: the program stays on the disk's.
    const std::string chosen = ToDataRelativePath(window.Folder());
    // Once the dialog is accepted, the return value is ChangeSystemSettings' answer, so a
    // confirmed dialog can still report false.
    return ChangeSystemSettings([&chosen] { ResetFolderForSwitch(chosen); });
}

}  // namespace core
