// "Parametri Programma": what its buttons do: the folders chosen (the server's and the others), the
// colours, the defaults put back, the help page, the confirmation and the keys of its fields. The window
// is built and filled in tform_datsys.cpp, and saved there.
#include "admin/ui/tform_datsys.h"
#include <QCheckBox>
#include <QColorDialog>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include "admin/settings_rules.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/settings_controls.h"
#include "core/settings_save.h"
#include "core/command_failure.h"
#include "core/ui/date_fields.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/rounding_codes.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/help_window.h"
#include "core/ui/info_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/rounding_editor.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/ledgers.h"
#include "documents/line_articles.h"

namespace admin {

// ---- Folders

void TFormDatSys::ChooseFolderInto(QLineEdit* edit, const QLabel* label) {
    std::string folder;
    core::ChooseFolder(S(edit->text()), S(label->text()), folder);
    edit->setText(Q(core::MakeDataRelativePath(folder, !CheckBox_IntPerc->isChecked())));
}

void TFormDatSys::ChooseServerFolder() {
    const QString before = Edit_Server->text();
    ChooseFolderInto(Edit_Server, Label_Server);
    if (Edit_Server->text() != before && !CheckBox_AltreCart->isChecked()) SetOtherFoldersAsServer();
}

void TFormDatSys::SetFolderAsServer(QLineEdit* edit, int which) {
    const std::string server = core::TrimBlanks(S(Edit_Server->text()));
    const std::string sub = which == 0   ? core::BuildDocPdfSubfolderPath(server)
                            : which == 1 ? core::BuildPdfSubfolderPath(server)
                                         : core::BuildXmlSubfolderPath(server);
    edit->setText(Q(core::ToDataRelativePath(core::ExistingFolderOrDefault(sub, server))));
}

void TFormDatSys::SetOtherFoldersAsServer() {
    SetFolderAsServer(Edit_DocPdf, 0);
    SetFolderAsServer(Edit_Scambio, 1);
    SetFolderAsServer(Edit_FattPA, 2);
}

void TFormDatSys::ListFoldersInPane() {
    using namespace core;
    const std::pair<const char*, const std::string*> folders[] = {
        {"Pgm = ", &ProgramFolder},     {"AppData = ", &AppDataFolder}, {"Altri = ", &OtherFolder},
        {"Tmp = ", &TempFolder},        {"Dati = ", &DataFolder},       {"Sys = ", &SysFolder},
        {"Server = ", &ServerFolder},   {"Lav = ", &WorkingFolder},     {"DocPdf = ", &DocPdfFolder},
        {"Scambio = ", &ExchangeFolder}, {"Fatt-PA = ", &EInvoiceFolder}};
    QString text;
    for (const auto& [label, folder] : folders) text += Q(label + *folder) + "\n";
    RichEdit1->setPlainText(text);
    RichEdit1->setVisible(true);
}

// ---- Colours

void TFormDatSys::ShowColour(QPushButton* panel, int colour) {
    const unsigned int rgb = core::DelphiColorToRgb(colour);
    panel->setStyleSheet(QString("background-color: #%1;").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')));
    panel->setProperty("colour", colour);
}

void TFormDatSys::ChooseColour(QPushButton* panel, int& colour) {
    const unsigned int rgb = colour <= 10 ? 0 : core::DelphiColorToRgb(colour);
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(rgb), this);
    if (!chosen.isValid()) return;  // the dialog was closed: the colour stays
    colour = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    ShowColour(panel, colour);
}

// ---- Buttons

void TFormDatSys::RestoreDefaults() {
    if (!core::AskYesNoDefaultNo("Confermi \"Ripristino\" parametri di default")) return;
    core::SetDefaultSystemSettings();
    FillFromSettings();
}

void TFormDatSys::ShowHelpPage() {
    QWidget* tab = PageControl1->currentWidget();
    std::string page = "utilita\\dati_sistema.html";
    if (tab == TabSheet_Predefiniti) page = "utilita\\dati_sistema\\predefiniti.html";
    else if (tab == TabSheet_Arrotondamenti) page = "utilita\\dati_sistema\\arrotondamenti.html";
    else if (tab == TabSheet_Vari) page = "utilita\\dati_sistema\\vari.html";
    else if (tab == TabSheet_Multiutenza) page = "utilita\\dati_sistema\\multiutenza.html";
    else if (tab == TabSheet_Salvataggi) page = "utilita\\dati_sistema\\salvataggi.html";
    else if (tab == TabSheet_Intestatario) page = "utilita\\dati_sistema\\intestatario.html";
    else if (tab == TabSheet_Personalizza) page = "utilita\\dati_sistema\\personalizza.html";
    core::ShowContextHelp(page);
}

void TFormDatSys::ConfirmAndClose() {
    core::FinishGridEdits(this);  // a column name still in its editor counts
    // Looking is allowed with the view right; changing the settings needs the right to modify them.
    if (!core::CheckModuleAccess(4, true, true) || !CheckServerFolder()) return;
    // One command: a file that cannot be saved is told once, the program goes on with the settings on the
    // disk, and the window stays open on what was typed.
    const core::CommandFailure failure;
    bool saved = false;
    {
        // The company data, the settings, the folder list and the last values: all saved or none.
        core::SettingsSave save;
        saved = StoreSystemSettings() && save.Commit();
    }
    if (!saved) {
        TakeSettingsFromDisk(m_keptLastValues);
        return;
    }
    m_confirmed = true;
    accept();
}

bool TFormDatSys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Label_Origine || watched == Label_Programma) {
            ListFoldersInPane();
            return true;
        }
        if (watched == RichEdit1->viewport()) {
            core::EnlargeInfoPanelPage();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < kRoundingFields; ++i) {
            if (watched == Edit_Arr[size_t(i)]) {
                EditRounding(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace admin
