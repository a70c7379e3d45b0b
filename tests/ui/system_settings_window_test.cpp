// The system settings window "Dati di Sistema" driven offscreen: every tab's controls show the values of
// their lines and write them back; nothing the window does not show changes; a user who may only look
// cannot save; the rules applied on saving; the help page of each tab.
#include <QApplication>
#include <QCheckBox>
#include "core/ui/date_fields.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <map>
#include <set>

#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_datsys.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/rounding_codes.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/rounding_editor.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "support/modal_script.h"
#include "support/test_support.h"
#include "support/info_pages.h"

using admin::TFormDatSys;

using testing_support::WhenShown;

namespace {

// The four files the window writes. The fixture snapshots only three, because SetUp does not
// create the company data file; tests check that file separately.
enum class File { Settings, LastValues, CompanyData, Folders };

// SetUp stores defaults with features the window does not show switched on, then snapshots the
// files. Changes(f) later reports each line that differs from that snapshot, so a test can state
// the exact set of lines a save may touch.
class SystemSettingsWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // Day-first order, so the dd/MM/yyyy dates in the table match what the date controls show.
        core::DayFirstDateOrder = true;
        platform::MakeFolder(core::ResolveFolder(".Archivi"));
        core::SetDefaultSystemSettings();
        core::SetDefaultLastValues();
        // Features the window does not show, switched on by an earlier version or by hand: saving from
        // the window must leave them as they are.
        core::CashVatEnabled = true;
        core::AgentLevels = 2;
        core::QuoteKindName = "Offerte";
        core::BackupIncludesPhotos = true;  // the photos stay in the backups
        core::CommittedStockEnabled = true;
        core::PromotionalPricesEnabled = true;
        // A reserved slot is given text that no control shows, so a save that rebuilt the reserved
        // slots would change its line.
        core::SystemSettingsReserved[23].text = "EIF09";
        ASSERT_TRUE(core::SaveSystemSettings());
        ASSERT_TRUE(core::SaveLastValues());
        ASSERT_TRUE(core::SaveSharedLastValues());
        // Company data is left out because it is not saved here, so its file need not exist.
        for (File f : {File::Settings, File::LastValues, File::Folders}) before[f] = Lines(f);
    }
    void TearDown() override {
        admin::SetDatSysTestDriver(nullptr);
        // Clears the help hook, the access control flag and the users, so no later test inherits
        // them.
        core::SetHelpWindowTestHook(nullptr);
        core::AccessControlEnabled = false;
        core::ResetUsersState();
        BaseFolderTest::TearDown();
    }
    static std::string PathOf(File f) {
        switch (f) {
        case File::Settings: return core::BuildSystemFolderPath("tbSys.dat");
        case File::LastValues: return core::BuildSystemFolderPath("tbultima.dat");
        case File::CompanyData: return core::GetCompanyDataFilePath();
        case File::Folders: return core::BuildDataFolderPath("3Dir_Sys.dat");
        }
        return {};
    }
    static std::vector<std::string> Lines(File f) {
        std::vector<std::string> lines;
        // Read errors are ignored and give an empty vector, so a missing file looks as if every
        // line were removed.
        platform::ReadTextLines(PathOf(f), lines);
        return lines;
    }
    // Line number (1-based) -> new text of every line that differs from the file before the window.
    std::map<int, std::string> Changes(File f) {
        const std::vector<std::string> after = Lines(f);
        const std::vector<std::string>& old = before[f];
        std::map<int, std::string> changed;
        for (size_t i = 0; i < std::max(old.size(), after.size()); ++i) {
            // Lines present only in the snapshot map to "<missing>". For example, a snapshot of 3
            // lines against a file of 2 gives {3: "<missing>"}.
            const std::string a = i < after.size() ? after[i] : "<missing>";
            if (i >= old.size() || old[i] != a) changed[int(i) + 1] = a;
        }
        return changed;
    }
    std::map<File, std::vector<std::string>> before;
};

template <typename T>
T* Find(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(name);
    // Reports the missing object name as a failure and still returns the result to the caller.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Clicks the named button and returns the dialog's result, which stays below Accepted when the
// window refuses to close.
int Click(TFormDatSys& w, const char* button) {
    Find<QPushButton>(w, button)->click();
    return w.result();
}

void SetChecked(QCheckBox* box, bool on) {
    // Uses click() rather than setChecked so that slots tied to clicked run, as they would for a
    // user. It clicks only when the state must change, since clicking a box already in the right
    // state would flip it.
    if (box->isChecked() != on) box->click();
}

// One control, the value a user gives it and the line that keeps it.
enum class Kind { Check, Spin, Radio, Edit, ExtraName, Date };
// value is what Apply gives the control and what Shown must read back; stored is the text expected
// on the given line of file.
struct FieldCase {
    Kind kind;
    const char* control;
    const char* value;
    File file;
    int line;
    const char* stored;
};

// Applied in this order. A check box turned off stores an empty line, and the date's stored text
// differs from the dd/MM/yyyy form shown.
const FieldCase kFieldCases[] = {
    // Predefiniti (the locked boxes after "Modifica")
    {Kind::Check, "CheckBox_IvaComp", "1", File::Settings, 4, "1"},
    {Kind::Check, "CheckBox_Tronca", "0", File::Settings, 2, ""},
    {Kind::Check, "CheckBox_SomSconti", "1", File::Settings, 21, "1"},
    {Kind::Check, "CheckBox_DataOggi", "0", File::Settings, 60, ""},
    {Kind::Radio, "RadioGroup_Menu", "1", File::Settings, 57, "1"},
    {Kind::Check, "CheckBox_Esente", "1", File::Settings, 90, "1"},
    {Kind::Check, "CheckBox_Anno2", "1", File::Settings, 78, "1"},
    {Kind::Check, "CheckBox_Notifica", "1", File::Settings, 27, "1"},
    {Kind::Check, "CheckBox_FileDlg", "1", File::LastValues, 381, "1"},
    {Kind::Check, "CheckBox_Omaggi", "1", File::Settings, 101, "1"},
    {Kind::Radio, "RadioGroup_Migliaia", "2", File::Settings, 1, "2"},
    // Arrotondamenti
    {Kind::Check, "CheckBox_ArrCent", "1", File::Settings, 111, "1"},
    // Vari
    {Kind::Spin, "SpinEdit_Iva", "10", File::Settings, 3, "10"},
    {Kind::Spin, "SpinEdit_Font", "11", File::Settings, 19, "11"},
    {Kind::Check, "CheckBox_Pdf", "1", File::Settings, 114, "1"},
    {Kind::Check, "CheckBox_Conv", "1", File::Settings, 55, "1"},
    {Kind::ExtraName, "StringGrid_Extra", "Lotto", File::Settings, 130, "Lotto"},
    // Multiutenza
    {Kind::Check, "CheckBox_ScambioCopie", "1", File::Settings, 128, "1"},
    {Kind::Edit, "Edit_DocPdf", ".Archivi/PdfDoc", File::Folders, 3, ".Archivi/PdfDoc"},
    {Kind::Edit, "Edit_Scambio", ".Scambio", File::Folders, 4, ".Scambio"},
    {Kind::Edit, "Edit_FattPA", ".Archivi/XmlPA", File::Folders, 6, ".Archivi/XmlPA"},
    // Salvataggi
    {Kind::Check, "CheckBox_Conferma", "1", File::Settings, 39, "1"},
    {Kind::Check, "CheckBox_Ottimizza", "0", File::Settings, 40, ""},
    {Kind::Check, "CheckBox_Cart2", "0", File::Settings, 42, ""},
    {Kind::Check, "CheckBox_Avvio", "1", File::Settings, 44, "1"},
    {Kind::Check, "CheckBox_Uscita", "0", File::Settings, 45, ""},
    {Kind::Check, "CheckBox_Ora", "1", File::Settings, 46, "1"},
    {Kind::Spin, "SpinEdit_Ore", "8", File::Settings, 47, "8"},
    {Kind::Spin, "SpinEdit_Min", "15", File::Settings, 48, "15"},
    {Kind::Spin, "SpinEdit_Giorni3", "5", File::Settings, 51, "5"},
    {Kind::Edit, "Edit_Cart1", ".Copie", File::Settings, 52, ".Copie"},
    {Kind::Check, "CheckBox_Mensile", "0", File::Settings, 102, ""},
    {Kind::Date, "DateEdit_Ultimo1", "01/03/2024", File::LastValues, 125, "1012106"},
    // Intestatario
    {Kind::Edit, "Edit_Riga1", "Rossi Forniture Srl", File::CompanyData, 2, "Rossi Forniture Srl"},
    {Kind::Edit, "Edit_Riga8", "Tel. 011 123456", File::CompanyData, 9, "Tel. 011 123456"},
    // Personalizza
    {Kind::Radio, "RadioGroup_Maiusc", "0", File::Settings, 37, ""},
    {Kind::Spin, "SpinEdit_Altezza", "20", File::Settings, 96, "20"},
    {Kind::Spin, "SpinEdit_FontGriglia", "2", File::Settings, 106, "2"},
    {Kind::Spin, "SpinEdit_Margine", "1", File::Settings, 117, "1"},
    {Kind::Edit, "Edit_ScalaPdf", "1,5", File::Settings, 137, "1,5"},
    {Kind::Radio, "RadioGroup_Finestre", "2", File::Settings, 121, "2"},
    {Kind::Edit, "Edit_Firma2", "Il titolare", File::Settings, 98, "Il titolare"},
    {Kind::Check, "CheckBox_Alfanum", "0", File::Settings, 120, ""},
    {Kind::Check, "CheckBox_Evidenzia", "0", File::Settings, 122, "1"},  // stored inverted
    {Kind::Check, "CheckBox_StesseTab", "0", File::Settings, 136, ""},
};

// Radio clicks the button at the given index. ExtraName writes row 0, column 0 of the extra-names
// grid. Date parses dd/MM/yyyy.
void Apply(TFormDatSys& w, const FieldCase& c) {
    const QString value = QString::fromLatin1(c.value);
    switch (c.kind) {
    case Kind::Check: SetChecked(Find<QCheckBox>(w, c.control), value == "1"); break;
    case Kind::Spin: Find<QSpinBox>(w, c.control)->setValue(value.toInt()); break;
    case Kind::Radio: Find<core::RadioGroup>(w, c.control)->Button(value.toInt())->click(); break;
    case Kind::Edit: Find<QLineEdit>(w, c.control)->setText(platform::ToQt(c.value)); break;
    case Kind::ExtraName: core::SetGridCell(Find<QTableWidget>(w, c.control), 0, 0, c.value); break;
    case Kind::Date: Find<core::DateEdit>(w, c.control)->setDate(QDate::fromString(value, "dd/MM/yyyy")); break;
    }
}

// Returns each control's state in the same text form as value, so a second opening can compare
// directly. A check box reads "0" or "1" whatever its line stores, which is why the inverted
// CheckBox_Evidenzia still reads back "0".
std::string Shown(TFormDatSys& w, const FieldCase& c) {
    switch (c.kind) {
    case Kind::Check: return Find<QCheckBox>(w, c.control)->isChecked() ? "1" : "0";
    case Kind::Spin: return std::to_string(Find<QSpinBox>(w, c.control)->value());
    case Kind::Radio: return std::to_string(Find<core::RadioGroup>(w, c.control)->ItemIndex());
    case Kind::Edit: return platform::FromQt(Find<QLineEdit>(w, c.control)->text());
    case Kind::ExtraName: return core::GridCell(Find<QTableWidget>(w, c.control), 0, 0);
    case Kind::Date: return platform::FromQt(Find<core::DateEdit>(w, c.control)->date().toString("dd/MM/yyyy"));
    }
    return {};
}

}  // namespace

TEST_F(SystemSettingsWindowTest, EveryTabWritesItsLinesAndNothingElseThenShowsThemAgain) {
    admin::SetDatSysTestDriver([](TFormDatSys& w) {
        EXPECT_EQ(w.windowTitle(), "Dati di Sistema");
        EXPECT_EQ(w.PageControl1->count(), 7);
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet_Predefiniti);
        // The locked boxes open only with "Modifica"; the reserved ones with the reserved commands.
        EXPECT_FALSE(w.CheckBox_IvaComp->isEnabled());
        // Modifica unlocks the locked boxes and Riservati shows the reserved ones such as
        // CheckBox_Conv. AltreCart is also ticked before the whole table is applied.
        SetChecked(w.CheckBox_Modifica, true);
        EXPECT_TRUE(w.CheckBox_IvaComp->isEnabled());
        EXPECT_TRUE(w.CheckBox_Conv->isHidden());
        SetChecked(w.CheckBox_Riservati, true);
        EXPECT_FALSE(w.CheckBox_Conv->isHidden());
        SetChecked(w.CheckBox_AltreCart, true);
        for (const FieldCase& c : kFieldCases) Apply(w, c);
        return Click(w, "BitBtn_OK");
    });
    // With the first argument false every tab shows; WorkstationTabAloneAndEachTabsHelpPage passes
    // true and sees only Multiutenza.
    admin::ShowSystemSettings(false, true);

    std::map<File, std::map<int, std::string>> expected;
    // Each case adds its expected line; every line not listed must match the snapshot.
    for (const FieldCase& c : kFieldCases) expected[c.file][c.line] = c.stored;
    // Without a thousands separator the stored reals (the lira rate) are written without it.
    expected[File::Settings][16] = "1936,27";
    for (File f : {File::Settings, File::LastValues, File::Folders}) {
        EXPECT_EQ(Changes(f), expected[f]) << PathOf(f);
    }
    // Company data has no snapshot, so its two lines are read back and checked by position.
    const std::vector<std::string> company = Lines(File::CompanyData);
    ASSERT_GE(company.size(), 9u);
    EXPECT_EQ(company[1], "Rossi Forniture Srl");
    EXPECT_EQ(company[8], "Tel. 011 123456");
    // The features switched on in SetUp survive the save, and ReservedCommandsEnabled stays on
    // after Riservati.
    EXPECT_TRUE(core::CashVatEnabled);
    EXPECT_TRUE(core::BackupIncludesPhotos);
    EXPECT_EQ(core::AgentLevels, 2);
    EXPECT_EQ(core::GridCellTextIndent, 2);
    EXPECT_TRUE(core::ReservedCommandsEnabled);

    // Opened again, every control shows what its line now holds.
    bool shown = false;
    // The second opening rereads the files. Every control must show the table's value, and Cancel
    // writes nothing.
    admin::SetDatSysTestDriver([&](TFormDatSys& w) {
        shown = true;
        EXPECT_TRUE(w.CheckBox_Riservati->isChecked());  // kept for the run
        for (const FieldCase& c : kFieldCases) EXPECT_EQ(Shown(w, c), c.value) << c.control;
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowSystemSettings(false, true);
    EXPECT_TRUE(shown);
}

// The information pane shows a page from the start: the tab's, then that of the control under the mouse;
// every page it asks for, on every tab and over every control, is one the program ships.
TEST_F(SystemSettingsWindowTest, TheInformationPaneShowsThePageOfTheTabAndOfTheControlUnderTheMouse) {
    // Uses the shipped pages as in the parameters window: the tab's page comes first, then the
    // page of the control under the mouse.
    core::ProgramFolder = testing_support::SourceDir() + "/share/";
    testing_support::HelpPageRecorder pages;
    QString opened, backups, separator;
    admin::SetDatSysTestDriver([&](TFormDatSys& w) {
        w.show();
        opened = w.RichEdit1->toPlainText();
        w.PageControl1->setCurrentWidget(w.TabSheet_Salvataggi);
        backups = w.RichEdit1->toPlainText();
        separator = testing_support::PaneTextOnEntering(w.RadioGroup_Migliaia, w.RichEdit1);
        testing_support::WalkInfoPanes(w);
        return int(QDialog::Rejected);
    });
    admin::ShowSystemSettings(false, true);
    core::ProgramFolder.clear();
    EXPECT_TRUE(opened.startsWith("Predefiniti")) << opened.toStdString();
    EXPECT_TRUE(backups.startsWith("Salvataggi")) << backups.toStdString();
    EXPECT_TRUE(separator.startsWith("Separatore delle migliaia")) << separator.toStdString();
    // At least 15 distinct pages of this window must have been requested.
    EXPECT_GE(testing_support::CountPagesOf(pages, "FormDatSys"), 15);
    EXPECT_EQ(pages.Missing(), "");
}

TEST_F(SystemSettingsWindowTest, RoundingFieldOpensItsEditorAndStoresTheComposedCode) {
    admin::SetDatSysTestDriver([](TFormDatSys& w) {
        EXPECT_EQ(w.Label_Arr[3]->text(), "Importi in Lire");
        // The second rounding field starts with the description of code 12, which is the value the
        // 56th line holds.
        EXPECT_EQ(platform::FromQt(w.Edit_Arr[1]->text()), core::DescribeRoundingCode(12));
        // WhenShown runs the lambda on the next TFormArroSc to appear, while its modal loop runs.
        // The lambda sets three decimals on the editor's second page and confirms.
        WhenShown<core::TFormArroSc>([](core::TFormArroSc* editor) {
            EXPECT_EQ(editor->windowTitle(), "Arrotondamento: Importi");
            editor->PageControl1->setCurrentIndex(1);
            editor->RadioGroup2->SetItemIndex(2);  // three decimals
            editor->findChild<QPushButton*>("BitBtn1")->click();
        });
        w.Button_Arr[1]->click();
        // Confirming the editor rewrites the field's description, so it no longer matches code 12.
        EXPECT_NE(platform::FromQt(w.Edit_Arr[1]->text()), core::DescribeRoundingCode(12));
        return Click(w, "BitBtn_OK");
    });
    admin::ShowSystemSettings(false, true);
    const auto changes = Changes(File::Settings);
    // Only the 56th line changes, and it changes to a code other than 12.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.begin()->first, 56);  // AmountFormatCode
    EXPECT_NE(changes.begin()->second, "12");
}

TEST_F(SystemSettingsWindowTest, ColumnOrderMovesAndKeepsTheColumnsItDoesNotShow) {
    admin::SetDatSysTestDriver([](TFormDatSys& w) {
        EXPECT_EQ(core::GridCell(w.StringGrid_Col, 0, 1), "Nome");
        EXPECT_EQ(core::GridCell(w.StringGrid_Col, 1, 0), "B");
        EXPECT_EQ(core::GridCell(w.StringGrid_Col, 1, 1), "Descrizione");
        // A header row plus 20 column rows, while the 126th line stores a 26-letter order; letters
        // without a row must keep their places when rows move.
        EXPECT_EQ(w.StringGrid_Col->rowCount(), 21);
        w.StringGrid_Col->setCurrentCell(1, 1);
        // Up is disabled on the first column row.
        EXPECT_FALSE(w.Button_Su->isEnabled());
        // Down swaps rows 1 and 2 and follows the moved row, so the first two letters of the
        // stored order swap.
        w.Button_Giu->click();
        EXPECT_EQ(w.StringGrid_Col->currentRow(), 2);
        EXPECT_EQ(core::GridCell(w.StringGrid_Col, 2, 1), "Descrizione");
        return Click(w, "BitBtn_OK");
    });
    admin::ShowSystemSettings(false, true);
    EXPECT_EQ(Changes(File::Settings), (std::map<int, std::string>{{126, "CBEFGHDAIJKLMNOPQRSTUVWXYZ"}}));

    // "Personalizzate" off: the default order is stored.
    admin::SetDatSysTestDriver([](TFormDatSys& w) {
        // Reopened, the grid shows the saved order with C first.
        EXPECT_EQ(core::GridCell(w.StringGrid_Col, 1, 0), "C");
        SetChecked(w.CheckBox_ColPers, false);
        EXPECT_TRUE(w.Panel_ColBottoni->isHidden());
        return Click(w, "BitBtn_OK");
    });
    admin::ShowSystemSettings(false, true);
    // Changes compares against the snapshot. The 126th line, absent from the map, is therefore
    // back to its value at SetUp, and only the 125th line is now empty.
    EXPECT_EQ(Changes(File::Settings), (std::map<int, std::string>{{125, ""}}));
}

TEST_F(SystemSettingsWindowTest, SavingRules) {
    // Each case opens the window once, acts, clicks OK and checks the globals. Between cases only
    // the company file and the messages are reset, so settings saved by one case carry into the
    // next.
    struct Case {
        const char* what;
        std::function<void(TFormDatSys&)> act;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a PDF scale of 0 becomes the default",
         [](TFormDatSys& w) {
             // The PDF scale is reachable only with the reserved commands on.
             SetChecked(w.CheckBox_Riservati, true);
             w.Edit_ScalaPdf->setText("0");
         },
         [] { EXPECT_DOUBLE_EQ(core::PdfScaleFactor, 1.332); }},
        {"a bad PDF scale is reported and becomes the default",
         [](TFormDatSys& w) {
             SetChecked(w.CheckBox_Riservati, true);
             w.Edit_ScalaPdf->setText("uno");
         },
         [this] {
             EXPECT_DOUBLE_EQ(core::PdfScaleFactor, 1.332);
             EXPECT_TRUE(messages.Contains("Dati numerici errati"));
         }},
        {"a margin of 2 leaves an indent of 1", [](TFormDatSys& w) { w.SpinEdit_Margine->setValue(2); },
         [] { EXPECT_EQ(core::GridCellTextIndent, 1); }},
        {"on a single workstation the archive check is stored off",
         [](TFormDatSys& w) {
             // Ticking the box shows its spin, yet the save on a single workstation stores the
             // check off.
             SetChecked(w.CheckBox_Integrita, true);
             EXPECT_FALSE(w.SpinEdit_Integrita->isHidden());
         },
         [] { EXPECT_FALSE(core::IntegrityCheckEnabled); }},
        {"an unchanged letterhead does not write the company file",
         [](TFormDatSys& w) { w.SpinEdit_Iva->setValue(4); },
         [] { EXPECT_FALSE(core::FileExistsAt(core::GetCompanyDataFilePath())); }},
        {"a workstation number above the workstations is brought within them",
         [](TFormDatSys& w) {
             EXPECT_TRUE(core::CreateSlotFile());  // its server has started the shared files
             SetChecked(w.CheckBox_Multi, true);
             w.SpinEdit_MaxPost->setValue(3);
             // Workstation 7 among 3 is lowered to 3. The server is number 1 (the integrity test
             // shows its parts only there), so 3 leaves IsServerWorkstation false.
             w.SpinEdit_Utente->setValue(7);
         },
         [] {
             EXPECT_EQ(core::WorkstationNumber, 3);
             EXPECT_FALSE(core::IsServerWorkstation);
             EXPECT_TRUE(core::MultiWorkstationEnabled);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::DeleteFileIfExists(core::GetCompanyDataFilePath());
        core::ResetCompanyData();
        messages.Clear();
        admin::SetDatSysTestDriver([&](TFormDatSys& w) {
            c.act(w);
            return Click(w, "BitBtn_OK");
        });
        admin::ShowSystemSettings(false, true);
        c.check();
    }
}

TEST_F(SystemSettingsWindowTest, CancelLeavesFilesAndSettingsAsStored) {
    admin::SetDatSysTestDriver([](TFormDatSys& w) {
        w.SpinEdit_Iva->setValue(4);
        w.Edit_Riga[0]->setText("Non salvata");
        // Cancel must undo even a global changed meanwhile. DefaultVatRate returns to the stored
        // 22, no settings line changes and no company file appears.
        core::DefaultVatRate = 4;  // as if a window had applied it meanwhile
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowSystemSettings(false, true);
    EXPECT_DOUBLE_EQ(core::DefaultVatRate, 22);
    EXPECT_TRUE(Changes(File::Settings).empty());
    EXPECT_FALSE(core::FileExistsAt(core::GetCompanyDataFilePath()));
}

TEST_F(SystemSettingsWindowTest, AUserWhoMayOnlyLookCannotSave) {
    // Slot 3 gets an active user with a rights string that allows only viewing "Parametri";
    // logging in under that name opens the window but blocks saving.
    core::UserNames[3] = "LUCIA";
    core::UserRights[3] = "LLLNLL";  // "Parametri": view only
    core::UserActive[3] = true;
    core::AccessControlEnabled = true;
    core::SessionUserName = "LUCIA";
    bool opened = false;
    admin::SetDatSysTestDriver([&](TFormDatSys& w) {
        opened = true;
        w.SpinEdit_Iva->setValue(4);
        // OK is refused with the message and Confirmed stays false, so the window must be closed
        // with Cancel.
        EXPECT_NE(Click(w, "BitBtn_OK"), QDialog::Accepted);
        EXPECT_TRUE(messages.Contains("Accesso \"Parametri\" non autorizzato"));
        EXPECT_FALSE(w.Confirmed());
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowSystemSettings(false, true);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(Changes(File::Settings).empty());
    EXPECT_DOUBLE_EQ(core::DefaultVatRate, 22);

    // Without even the right to look, nothing opens.
    core::UserRights[3] = "LLL LL";
    opened = false;
    admin::ShowSystemSettings(false, true);
    EXPECT_FALSE(opened);
}

TEST_F(SystemSettingsWindowTest, WorkstationTabAloneAndEachTabsHelpPage) {
    admin::SetDatSysTestDriver([](TFormDatSys& w) {
        for (int i = 0; i < w.PageControl1->count(); ++i)
            EXPECT_EQ(w.PageControl1->isTabVisible(i), w.PageControl1->widget(i) == w.TabSheet_Multiutenza) << i;
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet_Multiutenza);
        // Label_Server and SpinEdit_Utente follow CheckBox_Multi: "Cartella Dati" and disabled
        // while it is off.
        EXPECT_EQ(w.Label_Server->text(), "Cartella Dati");
        EXPECT_FALSE(w.SpinEdit_Utente->isEnabled());
        SetChecked(w.CheckBox_Multi, true);
        EXPECT_EQ(w.Label_Server->text(), "Cartella Server");
        EXPECT_TRUE(w.SpinEdit_Utente->isEnabled());
        // The archive check with its "ogni ... giorni" shows only on the server, and only together.
        w.SpinEdit_MaxPost->setValue(2);
        SetChecked(w.CheckBox_Integrita, true);
        for (const int number : {2, 1}) {
            w.SpinEdit_Utente->setValue(number);
            for (QWidget* part : std::initializer_list<QWidget*>{
                     w.CheckBox_Integrita, w.findChild<QLabel*>("Label_Ogni"), w.SpinEdit_Integrita, w.Label_Giorni})
                EXPECT_EQ(part->isHidden(), number != 1) << number << " " << part->objectName().toStdString();
        }
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowSystemSettings(true, true);

    std::vector<std::string> pages;
    // The help hook records each page opened. One Help click per tab, in tab order, must give the
    // seven manual pages in that same order.
    core::SetHelpWindowTestHook([&](core::TFormHelpHtml& h) { pages.push_back(h.currentPage); });
    admin::SetDatSysTestDriver([](TFormDatSys& w) {
        for (int i = 0; i < w.PageControl1->count(); ++i) {
            w.PageControl1->setCurrentIndex(i);
            w.BitBtn_Help->click();
        }
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowSystemSettings(false, true);
    const std::string manual = core::ProgramFolder + "Manuale/utilita/dati_sistema/";
    EXPECT_EQ(pages, (std::vector<std::string>{manual + "predefiniti.html", manual + "arrotondamenti.html",
                                               manual + "vari.html", manual + "multiutenza.html",
                                               manual + "salvataggi.html", manual + "intestatario.html",
                                               manual + "personalizza.html"}));
}

TEST_F(SystemSettingsWindowTest, RestoreAsksAndPutsEveryDefaultBack) {
    messages.answers = {core::AnswerYes};
    admin::SetDatSysTestDriver([this](TFormDatSys& w) {
        // Restore stays hidden until the reserved commands are on.
        EXPECT_TRUE(w.BitBtn_Ripristina->isHidden());
        SetChecked(w.CheckBox_Riservati, true);
        w.SpinEdit_Iva->setValue(4);
        // The queued Yes answers the confirmation, and the defaults fill the controls at once, so
        // the VAT spin is back to 22 before OK.
        w.BitBtn_Ripristina->click();
        EXPECT_TRUE(messages.Contains("Confermi \"Ripristino\" parametri di default"));
        EXPECT_EQ(w.SpinEdit_Iva->value(), 22);
        return Click(w, "BitBtn_OK");
    });
    admin::ShowSystemSettings(false, true);
    // OK saves the defaults, so CashVatEnabled, switched on in SetUp, is now off and the 84th line
    // has changed.
    EXPECT_FALSE(core::CashVatEnabled);
    EXPECT_EQ(Changes(File::Settings).count(84), 1u);
}

// "OK" while a column name is still in its cell editor keeps what was typed.
TEST_F(SystemSettingsWindowTest, TextStillInACellEditorIsSavedByOk) {
    admin::SetDatSysTestDriver([](TFormDatSys& w) {
        // Row 2 of the extra-names grid maps to the 132nd line, just as row 0 maps to the 130th in
        // the table. The text goes into the open cell editor without being committed, so OK itself
        // must commit it.
        w.PageControl1->setCurrentWidget(w.TabSheet_Vari);
        QTableWidget* grid = w.StringGrid_Extra;
        grid->setCurrentCell(2, 0);
        grid->editItem(grid->item(2, 0));
        // editItem opened the cell editor; indexWidget fetches it so the text can be typed into
        // it.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(2, 0)));
        EXPECT_NE(editor, nullptr);
        if (editor) editor->setText("Colore");
        return Click(w, "BitBtn_OK");
    });
    admin::ShowSystemSettings(false, true);
    EXPECT_EQ(Changes(File::Settings), (std::map<int, std::string>{{132, "Colore"}}));
}
