// Every window of the program, opened as a user opens it on a new installation that holds a client and
// an invoice, at the size it opens with and at the least size it can be dragged to, in every page of
// its tabs: no two controls drawn over each other and none cut by its parent (window_survey.h states
// the rule), and no English word in what the user reads. The routes go through the main menu and,
// for windows that open from inside others, through the buttons a user presses or the window's entry
// routine. The windows the sources declare that no route opens are named: a window added later fails
// these tests until a route reaches it.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_editor.h"
#include "archives/ui/grid_sort_dialog.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_categ.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_tab_d_m.h"
#include "core/messages.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/ui/company_windows.h"
#include "core/ui/help_window.h"
#include "core/ui/named_file_chooser.h"
#include "core/ui/rounding_editor.h"
#include "core/ui/text_viewer.h"
#include "core/ui/tform_dirlav.h"
#include "core/ui/tform_password.h"
#include "core/ui/window_kit.h"
#include "documents/document_types.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_ftdesc.h"
#include "documents/ui/tform_legtot.h"
#include "documents/ui/tform_mfat2.h"
#include "documents/ui/tform_riepdett.h"
#include "documents/ui/tform_stordett.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "platform/cp1252.h"
#include "platform/shell.h"
#include "platform/text_file.h"
#include "printing/ui/email_composer_entry.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/tform_anteprimast3.h"
#include "printing/ui/tform_antpst.h"
#include "printing/ui/tform_antstgrf.h"
#include "printing/ui/tform_exptot.h"
#include "printing/ui/tform_leggipdp.h"
#include "printing/ui/tform_modpdp.h"
#include "program_fixture.h"
#include "window_survey.h"

using testing_support::WindowSurvey;

namespace {

using SurveyStep = std::function<void(QWidget*)>;

// A road to windows: the main-menu command it starts from (or what it calls instead) and the windows
// worked on the way, by name, each opening served by the next of its steps.
struct SurveyRoute {
    std::string menuPath;                                   // empty: `open` starts the road
    std::vector<std::pair<std::string, SurveyStep>> steps;  // the windows not named are closed at once
    std::function<void()> open;
};

// Presses the buttons and triggers the menu items named, in turn, as a user does; each may open
// windows, which the survey takes in hand before the next is pressed.
void Press(QWidget* window, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (!window->isVisible()) {
            ADD_FAILURE() << testing_support::SurveyWindowName(window) << " closed before " << name;
            return;
        }
        if (auto* button = window->findChild<QAbstractButton*>(name)) {
            EXPECT_TRUE(button->isVisible() && button->isEnabled())
                << testing_support::SurveyWindowName(window) << ": " << name << " cannot be pressed";
            button->click();
        } else if (auto* action = window->findChild<QAction*>(name)) {
            EXPECT_TRUE(action->isEnabled()) << testing_support::SurveyWindowName(window) << ": " << name;
            action->trigger();
        } else {
            ADD_FAILURE() << testing_support::SurveyWindowName(window) << " has no control " << name;
        }
    }
}

// Ticks the boxes named that are not ticked yet, as a user's clicks do.
void Tick(QWidget* window, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        auto* box = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(box, nullptr) << name;
        if (!box->isChecked()) Press(window, {name});
    }
}

SurveyStep Pressing(std::initializer_list<const char*> names) {
    std::vector<const char*> list(names);
    return [list](QWidget* w) {
        for (const char* name : list) Press(w, {name});
    };
}

// Shows the tab page whose title begins with `title`, as a click on the tab does.
void ShowPage(QWidget* window, const QString& title) {
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i).trimmed().startsWith(title)) {
                tabs->setCurrentIndex(i);
                return;
            }
        }
    }
    ADD_FAILURE() << testing_support::SurveyWindowName(window) << " has no page " << title.toStdString();
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += "\n  " + item;
    return text;
}

std::string Fixture(const std::string& relative) {
    return testing_support::SourceDir() + "/tests/fixtures/" + relative;
}

class WindowSurveyTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        platform::SetShellTestRecorder(&shellRequests);
        // The reserved commands (the logs) are shown, so that their windows are surveyed too.
        core::ReservedCommandsEnabled = true;
        window->UpdateMenuVisibility();
        // What a business holds after its first day: a client and an invoice of two lines.
        clientCode = AddClient({{1, "Rossi Mario Srl"},
                                {3, "Via Roma 1"},
                                {4, "Milano"},
                                {5, "MI"},
                                {6, "20121"},
                                {9, "00743110157"}});
        SaveInvoice(clientCode, {22, 10});
        LoadInvoice(1);
        documents::CurrentDocumentHeader.REC.FatturaPaOk = true;  // an electronic invoice
        ASSERT_TRUE(documents::SaveDocumentHeader());
        // The first start installed the default print models where the print window looks for them.
        for (const char* model : {"Fattura Def", "DdT Def", "Ordine Def", "Preventivo Def"})
            ASSERT_TRUE(core::FileExistsAt(core::BuildPathWithExtension(core::SharedDataFolder, model, "Pdp")))
                << model;
    }
    // A new installation, prepared by the program at its first start.
    std::string ProgramBase() const override { return Base() + "ufficio"; }
    void TearDown() override {
        platform::SetShellTestRecorder(nullptr);
        QApplication::clipboard()->clear();
        ProgramTest::TearDown();
    }

    // Walks every road: the main window and each command of its menus, then the roads that start
    // inside other windows.
    void WalkEveryWindow(WindowSurvey& survey) {
        const std::vector<SurveyRoute> routes = Routes(survey);
        std::vector<bool> walked(routes.size(), false);
        survey.ShowAndKeepOpen(window);
        WalkMenu(survey, window->menuBar()->actions(), "", routes, walked);
        for (size_t i = 0; i < routes.size(); ++i) {
            if (walked[i]) continue;
            const SurveyRoute& route = routes[i];
            if (route.menuPath.empty()) {
                Walk(survey, route, route.open);
                continue;
            }
            QAction* action = window->FindMenuAction(route.menuPath);
            ASSERT_NE(action, nullptr) << route.menuPath;
            Walk(survey, route, [action] { action->trigger(); });
        }
    }

    // Every visible command of the menus, with the first road given for it.
    void WalkMenu(WindowSurvey& survey, const QList<QAction*>& actions, const std::string& prefix,
                  const std::vector<SurveyRoute>& routes, std::vector<bool>& walked) {
        for (QAction* action : actions) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
            const std::string path = prefix + platform::FromQt(action->text());
            if (action->menu()) {
                WalkMenu(survey, action->menu()->actions(), path + " > ", routes, walked);
                continue;
            }
            SurveyRoute route{path, {}, {}};
            for (size_t i = 0; i < routes.size(); ++i) {
                if (routes[i].menuPath == path && !walked[i]) {
                    route = routes[i];
                    walked[i] = true;
                    break;
                }
            }
            Walk(survey, route, [action] { action->trigger(); });
        }
    }

    static void Walk(WindowSurvey& survey, const SurveyRoute& route, const std::function<void()>& open) {
        SCOPED_TRACE(route.menuPath);
        survey.ClearSteps();
        for (const auto& [name, step] : route.steps) survey.OnWindow(name, step);
        survey.Run(open);
        EXPECT_TRUE(survey.UnusedSteps().empty())
            << (route.menuPath.empty() ? "a road" : route.menuPath) << " never reached"
            << Joined(survey.UnusedSteps());
    }

    std::vector<SurveyRoute> Routes(WindowSurvey& survey);

    // The declared windows no route opened.
    static std::vector<std::string> Unreached(const WindowSurvey& survey) {
        std::vector<std::string> missing;
        for (const std::string& name : testing_support::DeclaredWindows(testing_support::SourceDir() + "/src"))
            if (!survey.Seen().count(name)) missing.push_back(name);
        return missing;
    }

    std::vector<platform::ShellRequest> shellRequests;
    int clientCode = 0;
    QTableWidget scratchGrid{3, 3};  // a grid for the windows that print, sort or export one
};

std::vector<SurveyRoute> WindowSurveyTest::Routes(WindowSurvey& survey) {
    const SurveyStep logInAsAdministrator = [](QWidget* w) {
        auto* login = qobject_cast<core::TFormPassWord*>(w);
        ASSERT_NE(login, nullptr);
        login->EditNome->setText("AMMINISTRATORE");
        login->EditPassword->setText("RTOL PAV");
        login->BitBtnOk->click();
    };
    const SurveyStep answerYes = [](QWidget* w) { Press(w, {"Button1_si"}); };
    return {
        // The archive of clients: the search window, the element editor and what it opens.
        {"&Clienti > Modifica",
         {{"TFormRicer", Pressing({"BitBtn3"})},
          {"TFormInser",
           [](QWidget* w) {
               // The first field has a help page, which "Informazioni sul Campo" edits.
               archives::ClientsArchive->DatiCampi[1].NFINF = "Cliente";
               w->findChild<QTableWidget*>("StringGridk2")->setCurrentCell(0, 2);
               Press(w, {"BitBtn_Note", "BitBtn_CodFis", "BitBtn_Gruppi", "BitBtn_ColoreSfondo", "BitBtn_InfoCampo",
                         "MenuCalcolatriceDate", "MenuStampa", "BitBtn_Trova"});
           }},
          {"TFormCodFis", Pressing({"Button1"})}},
         {}},
        {"&Clienti > Stampa", {{"TFormRicer", Pressing({"BitBtnTutto"})}}, {}},
        // A new invoice, from its number to its header, second header, lines and e-invoice page.
        {"&Fatture > Nuova",
         {{"TFormNumFat", Pressing({"BitBtn1"})},
          {"TFormRicer", Pressing({"BitBtn3"})},
          {"TFormMfat1", Pressing({"BitBtn3"})},
          {"TFormMfat3", Pressing({"DescrizioneLunga1", "Trova1", "Calcolatrice1", "TabellaDescrizioni1",
                                   "InserisciFile1", "Button_FtPa"})},
          {"TFormDocXml",
           [&survey](QWidget* w) {
               // Every section of the data page open, and its options as they change what is shown. The
               // invoice has no lines yet: its payment section is not offered, and says why (Label_24).
               Tick(w, {"CheckBox_Altre6x", "CheckBox_AltriDoc", "CheckBox_212", "CheckBox_213", "CheckBox_214",
                        "CheckBox_215", "CheckBox_216", "CheckBox_217", "CheckBox_218", "CheckBox_219",
                        "CheckBox_21912", "CheckBox_2191", "CheckBox_2111", "CheckBox_Dett",
                        "CheckBox_CodArt5", "CheckBox_BolVirt", "CheckBox_25", "CheckBox_151", "CheckBox_Parm"});
               survey.SurveyAgain(w, "every section open");
               Tick(w, {"RadioButton_Prv6", "CheckBox_Fis6", "CheckBox_FisV", "CheckBox_15Fis"});
               survey.SurveyAgain(w, "private recipient, people's names");
               ShowPage(w, "Errori");
               Press(w, {"Button_Mitt"});
           }}},
         {}},
        {"&Fatture > &Riepilogo",
         {{"TFormRiepDt", Pressing({"BitBtn1"})},
          {"TFormRiepil", Pressing({"Button_StRiep", "Button_Ordina", "Button_trov"})}},
         {}},
        {"&Fatture > &Riepilogo",
         {{"TFormRiepDt",
           [](QWidget* w) {
               w->findChild<QCheckBox*>("CheckBox2")->setChecked(true);
               Press(w, {"BitBtn1"});
           }},
          {"TFormRpDettRic", Pressing({"BitBtn1"})},
          {"TFormRiepDett", Pressing({"Button_Ordina"})}},
         {}},
        {"&Fatture > Stampa",
         {{"TFormFattSt",
           [](QWidget* w) {
               Press(w, {"BitBtn_Anteprima", "BitBtn_Stampa", "BitBtn_Email"});
               ShowPage(w, "Modulo");
               Press(w, {"Button_Sfoglia", "Button_Modifica"});
           }},
          {"TFormModPdP", Pressing({"BitBtn_Importa"})},
          {"TFormEmail", Pressing({"Button_Modelli"})},
          {"TFormWriteDoc", Pressing({"BitBtn1"})}},
         {}},
        {"&Fatture > Crea il Formato Elettronico (Xml)", {{"TFormFattSt", Pressing({"BitBtn_FatturaPA"})}}, {}},
        {"&Tabelle > IVA",
         {{"TFormTabell", Pressing({"BitBtn_Stampa"})},
          {"TFormAntStGrf", Pressing({"Button_exp", "BitBtn6", "BitBtn2", "JvXPButton6"})}},
         {}},
        {"&Utilit\xE0 > &Parametri > Fatture",
         {{"TFormBolFat", Pressing({"BitBtn1"})}},
         {}},
        // With a second series of invoices, whose parameters may be imported.
        {"",
         {{"TFormBolFat", Pressing({"Button1"})}, {"TFormSysFat", Pressing({"Button_Importa"})}},
         [this] {
             documents::CurrentDocumentType = 1;
             int& series = documents::SeriesCountByType[size_t(documents::GetTypeSlot())];
             series = 2;
             window->FindMenuAction("&Utilit\xE0 > &Parametri > Fatture")->trigger();
             series = 1;
         }},
        {"&Utilit\xE0 > &Dati Sistema",
         {{"TFormDatSys",
           [](QWidget* w) {
               ShowPage(w, "Personalizza");
               Press(w, {"Panel_ColoreClienti"});
               ShowPage(w, "Multiutenza");
               Press(w, {"Button_SelServer"});
           }}},
         {}},
        {"&Utilit\xE0 > Dati Azienda",
         {{"TFormSysAzi",
           [](QWidget* w) {
               ShowPage(w, "Aziende");
               Press(w, {"Button_NuovaAzienda"});
           }}},
         {}},
        {"&Utilit\xE0 > Calcolatrice", {{"TFormCalc", Pressing({"JvXPButton1", "JvXPButton4"})}}, {}},
        {"&Utilit\xE0 > &Salvataggio Dati",
         {{"TFormSavPer",
           [](QWidget* w) {
               w->findChild<QAbstractButton*>("RadioButtonCartella1")->click();
               Press(w, {"BitBtnScegli1"});
           }}},
         {}},
        {"&Utilit\xE0 > Controllo Accessi", {{"TFormPassWord", logInAsAdministrator}}, {}},
        {"&Utilit\xE0 > Importa e Ripristina Archivi", {{"TFormDomand", answerYes}}, {}},
        {"&Guida > Manuale",
         {{"TFormHelpHtml",
           [](QWidget* w) {
               // "Modifica Link" of the index's context menu, on its first page.
               auto* tree = w->findChild<QTreeWidget*>("TreeView1");
               ASSERT_TRUE(tree && tree->topLevelItemCount() > 0);
               tree->setCurrentItem(tree->topLevelItem(0));
               QTimer::singleShot(0, [] {
                   auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                   ASSERT_NE(menu, nullptr);
                   for (QAction* a : menu->actions())
                       if (a->text() == "Modifica Link") menu->setActiveAction(a);
                   testing_support::PressKey(menu, Qt::Key_Return);
               });
               emit tree->customContextMenuRequested(tree->visualItemRect(tree->topLevelItem(0)).center());
           }},
          {"TFormLeggiNomeLink", Pressing({"ButtonSfoglia"})}},
         {}},

        // Windows that other windows open through their entry routines.
        {"", {{"TFormMessaggio", [](QWidget*) { core::HideWait(); }}}, [] { core::ShowWait("Attendere"); }},
        {"", {}, [] { core::AskTextInput("Ricerca", "Testo da cercare", "", false); }},
        {"", {}, [] { admin::ShowDocumentRecordViewer(); }},
        {"", {}, [this] {
             // Under the name the exchange system gives, as the user's files are named.
             const std::string path = core::TempFolder + "IT01234567890_00001.xml";
             ASSERT_TRUE(QFile::copy(QString::fromStdString(Fixture("einvoice/pa_invoice_fpa12.xml")),
                                     QString::fromStdString(path)));
             einvoice::ShowXmlWithItsStylesheet(path);
         }},
        {"", {}, [] {
             LoadInvoice(1);
             auto& questions = documents::CurrentDocumentHeader.REC.DOMANDE3;
             for (size_t q = 0; q < 6; ++q) questions[q] = "Domanda " + std::to_string(q + 1);
             documents::FillHeader2Grid();
             int page = 2;
             documents::ShowHeader2Page(page);
         }},
        {"", {}, [] { einvoice::LookupOfficeCode("", "80000000000"); }},
        {"", {}, [] { einvoice::OpenSignSendLauncher(1); }},
        {"", {}, [] {
             LoadInvoice(1);
             einvoice::EditEInvoiceLifecycle(false, nullptr);
         }},
        {"", {}, [] {
             documents::CurrentDocumentType = 5;
             documents::CurrentDocumentHeader.NumDoc = 9;
             einvoice::EditPurchaseLifecycle();
         }},
        {"", {}, [this] {
             bool integrate = false;
             einvoice::PickFromLookupTable(&scratchGrid, integrate, "Allegati", "Tab_Int_25", 0, 0);
         }},
        {"", {}, [] { archives::LookUpMunicipality("Milano", true, true); }},
        {"", {}, [] { archives::EditCategories(0); }},
        {"", {}, [] {
             std::string result;
             archives::ChooseDestination("Destinazioni", "Dm_1", "", result);
         }},
        {"", {}, [this] { archives::SortGridDialog(&scratchGrid, "Ordina", "", 0, 0, 1, 2, 0, 0, 0, false); }},
        {"", {}, [] { core::EditRoundingCode("Arrotondamento", 0); }},
        {"", {}, [] { core::EditWorkingFolder(core::DataFolder); }},
        {"", {}, [] { core::ShowCompanyEntryWindow("", "", false); }},
        {"", {}, [] {
             core::ShowTextFileDialog("Testo", core::SysFolder + "tbSys.dat", true, true, false, false);
         }},
        {"", {}, [] {
             core::ChooseNamedFile("Configurazioni", "", "", core::SysFolder, "~23", "", "", "", true, false, true);
         }},
        {"", {}, [] { printing::ShowRichTextPagePreview(Fixture("rtf/tutto.rtf")); }},
        {"", {}, [this] { documents::ShowLineHistory(&scratchGrid, 1, false); }},
        {"", {}, [] {
             std::string result;
             documents::BuildDueDateCode("3", true, result);
         }},
        {"", {}, [] {
             int32_t width = 40;
             documents::EditLongDescription("Descrizione", width);
         }},
        {"", {}, [] {
             double total = 100;
             bool adjustPrice = false, currentRowOnly = false;
             documents::AskDocumentTotal("Totale", "Totale del documento", total, true, true, true, adjustPrice,
                                         currentRowOnly);
         }},
        {"", {}, [] {
             uint8_t marks = 0;
             documents::EditStatusFlags(marks);
         }},
        {"", {}, [] { printing::ShowModelChooser("Fattura Def"); }},
        {"", {}, [] {
             int kind = 0;
             printing::ChooseShapeKind(kind);
         }},
        {"", {}, [] {
             int code = 0;
             printing::ChooseAlignment(code, true);
         }},
        {"", {}, [] { printing::ShowPrintPreview(true, "Anteprima", 1, 1, 0, 0, 0); }},
        {"", {}, [this] {
             std::string mask;
             printing::ShowTextPrintWindow(&scratchGrid, 0, 2, mask, true);
         }},
        {"", {{"TFormAnteprimaSt", Pressing({"BitBtn3"})}}, [this] {
             std::string mask;
             printing::ShowTextPrintWindow(&scratchGrid, 0, 2, mask, false);
         }},
        {"", {{"TFormAnteprimaSt", Pressing({"JvXPButton1"})}}, [this] {
             std::string mask;
             printing::ShowTextPrintWindow(&scratchGrid, 0, 2, mask, false);
         }},
        {"", {}, [this] { printing::ExportGrid(&scratchGrid, 3, 2, 1, "Esporta", "", true); }},
        {"", {}, [] {
             printing::ComposeEmail("rossi@example.it", "", "Fattura", "Gentile Cliente,", "", "", false, nullptr,
                                    nullptr);
         }},
        {"", {}, [] { admin::AskQuestionAnswers(); }},
        {"", {}, [] { admin::ShowLetterTemplates(*archives::ClientsArchive); }},
        {"",
         {{"TEditorMainForm",
           [](QWidget* w) {
               QApplication::clipboard()->setText("Testo copiato");
               Press(w, {"EditFindItem", "EditReplaceItem", "ParagraphItem", "FontItem", "EditPasteSpecialItem",
                         "FilePrintItem", "InsertPictureItem"});
           }}},
         [] { admin::OpenLetterEditor("", true, false, false); }},
        {"", {}, [] {
             bool returned = false;
             std::string result;
             admin::RunInterestCalculator(returned, "1000", result);
         }},
        {"", {}, [] { printing::RunGridPrinterSetup(nullptr); }},
        {"", {}, [] { core::RunFileDialog(true, "Salva", "", "File di testo|*.txt"); }},
        {"", {}, [] { core::ChooseFolderDialog("", "Cartella"); }},
    };
}

}  // namespace

TEST_F(WindowSurveyTest, NoWindowDrawsControlsOverEachOtherOrCutsThem) {
    std::map<std::string, std::set<std::string>> problems;  // by window, each problem once
    WindowSurvey survey([&](QWidget* shown, const std::string& name, const std::string& state) {
        for (const std::string& p : testing_support::LayoutProblems(shown)) problems[name].insert(state + ": " + p);
    });
    WalkEveryWindow(survey);
    for (const auto& [name, list] : problems)
        ADD_FAILURE() << name << ":" << Joined(std::vector<std::string>(list.begin(), list.end()));
    EXPECT_TRUE(Unreached(survey).empty()) << "windows no road of the survey opens:" << Joined(Unreached(survey));
}

TEST_F(WindowSurveyTest, EveryWindowSpeaksItalian) {
    std::map<std::string, std::set<std::string>> english;
    WindowSurvey survey([&](QWidget* shown, const std::string& name, const std::string&) {
        for (const QString& text : testing_support::ShownTexts(shown))
            if (!testing_support::EnglishWordsIn(text).empty()) english[name].insert(text.toStdString());
    });
    WalkEveryWindow(survey);
    for (const auto& [name, list] : english)
        ADD_FAILURE() << name << ":" << Joined(std::vector<std::string>(list.begin(), list.end()));
    EXPECT_TRUE(Unreached(survey).empty()) << "windows no road of the survey opens:" << Joined(Unreached(survey));
}

// F1, pressed where the focus is, opens the window's own page of the manual, in every window a road
// opens and in every page of its tabs. Left out: the help window itself, the boxes that only ask or tell
// something on behalf of the window that opened them, and Qt's own dialogs.
// What the page promises, the window has: a name the page gives in bold that is the caption of a button
// somewhere in the program is carried by a control of a window showing that page, and under the page's
// "Tasti" by one of its buttons (a page that told of a "Modifica" button its window lacks began this check).
TEST_F(WindowSurveyTest, EveryWindowAnswersTheHelpKeyWithItsOwnPageNamingItsOwnButtons) {
    const std::set<std::string> noPageOfTheirOwn = {
        "TFormHelpHtml", "TFormLeggiNomeLink", "TFormDomand",  "TFormMessaggio",   "TFormLeggiStr", "QFileDialog",
        "QColorDialog",  "QFontDialog",        "QPrintDialog", "QPageSetupDialog", "QInputDialog"};
    std::set<std::string> silent;
    std::map<std::string, std::set<std::string>> pages;  // by window
    std::map<std::string, std::set<QString>> pageNames;  // what the controls of the windows showing a page carry
    std::map<std::string, std::set<QString>> pageButtons;  // their buttons
    std::set<QString> anyButton;
    WindowSurvey survey([&](QWidget* shown, const std::string& name, const std::string& state) {
        if (noPageOfTheirOwn.count(name)) return;
        std::string page;
        core::SetHelpWindowTestHook([&](core::TFormHelpHtml& help) { page = help.currentPage; });
        QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_F1);
        core::SetHelpWindowTestHook(nullptr);
        if (page.empty()) {
            silent.insert(name + " (" + state + ")");
            return;
        }
        pages[name].insert(page);
        for (const QString& caption : testing_support::ButtonCaptions(shown)) {
            anyButton.insert(caption);
            pageButtons[page].insert(caption);
        }
        const std::set<QString> names = testing_support::ControlNames(shown);
        pageNames[page].insert(names.begin(), names.end());
    });
    WalkEveryWindow(survey);
    EXPECT_TRUE(silent.empty()) << "F1 opens no help in:"
                                << Joined(std::vector<std::string>(silent.begin(), silent.end()));
    // The page asked for exists: a missing one would have been replaced by the introduction, which only
    // the main window opens.
    const std::string introduction = core::ProgramFolder + "Manuale/introduzione.html";
    for (const auto& [name, shownPages] : pages) {
        if (name == "TForm1") continue;
        for (const std::string& page : shownPages) EXPECT_NE(page, introduction) << name;
    }
    // A page may name the main menu's commands too. Names a page gives of another window (the one that opens
    // it, a page of the window it belongs to) are listed, each with its page, in a list that only shrinks.
    const std::set<QString> menuNames = testing_support::ControlNames(window);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(testing_support::SourceDir() + "/tests/app/help_names_of_other_windows.txt",
                                        lines));
    std::set<std::string> listed;
    for (const std::string& line : lines)
        if (!line.empty() && line[0] != '#') listed.insert(line);
    std::vector<std::string> missing;
    std::set<std::string> stillListed;
    size_t namesChecked = 0;
    for (const auto& [page, names] : pageNames) {
        for (const auto& [bold, listedAsKey] : testing_support::BoldNamesOfPage(page)) {
            // A key or an operator ("X", "+") is no control's.
            if (!anyButton.count(bold) || bold.size() < 2 || bold == "Tab") continue;
            ++namesChecked;
            // Under "Tasti" a name is a button; elsewhere it may be a box, a page or a command of the menu.
            if (listedAsKey ? pageButtons[page].count(bold) : names.count(bold) || menuNames.count(bold)) continue;
            const std::string entry = page.substr(core::ProgramFolder.size()) + ": " + bold.toStdString();
            if (listed.count(entry)) {
                stillListed.insert(entry);
                continue;
            }
            std::string windows;
            for (const auto& [name, shownPages] : pages)
                if (shownPages.count(page)) windows += (windows.empty() ? "" : ", ") + name;
            missing.push_back(entry + " (" + windows + ")");
        }
    }
    EXPECT_GT(namesChecked, 50u) << "the pages name the buttons they describe in bold";
    EXPECT_TRUE(missing.empty()) << "pages naming a button their windows do not have:" << Joined(missing);
    std::vector<std::string> gone;
    std::set_difference(listed.begin(), listed.end(), stillListed.begin(), stillListed.end(), std::back_inserter(gone));
    EXPECT_TRUE(gone.empty()) << "listed names now on their windows (take them off the list):" << Joined(gone);
    EXPECT_FALSE(core::FileExistsAt(core::BuildSystemFolderPath("Arg_Help.dat")));
    EXPECT_TRUE(Unreached(survey).empty()) << "windows no road of the survey opens:" << Joined(Unreached(survey));
}

// The survey's rules on small windows: what counts as a fault and what is drawn so on purpose.
TEST(WindowSurveyRuleTest, OverlapsCutsAndSqueezesAreFaultsBackdropsAndScrolledPagesAreNot) {
    struct Case {
        const char* what;
        std::function<void(QWidget&)> build;
        const char* fault;  // a fragment of the one problem expected; empty: none
    };
    const auto label = [](QWidget& parent, const char* name, QRect r) {
        auto* l = new QLabel(name, &parent);
        l->setObjectName(name);
        l->setGeometry(r);
        return l;
    };
    // A scroll area filling the window, showing `content` at `size`.
    const auto scrolled = [](QWidget& parent, QWidget* content, QSize size) {
        auto* area = new QScrollArea(&parent);
        area->setGeometry(parent.rect());
        content->resize(size);
        area->setWidget(content);
    };
    const Case cases[] = {
        {"two labels over each other",
         [&](QWidget& w) {
             label(w, "Uno", {10, 10, 80, 20});
             label(w, "Due", {40, 15, 80, 20});
         },
         "overlap"},
        {"a hidden label under another",
         [&](QWidget& w) {
             label(w, "Uno", {10, 10, 80, 20});
             label(w, "Due", {40, 15, 80, 20})->hide();
         },
         ""},
        {"a picture behind the controls",
         [&](QWidget& w) {
             label(w, "Sfondo", w.rect())->setText("");
             label(w, "Uno", {10, 10, 80, 20});
         },
         ""},
        {"a control out of its window", [&](QWidget& w) { label(w, "Uno", {250, 10, 80, 20}); }, "sticks out"},
        {"a box lower than its caption",
         [](QWidget& w) {
             auto* box = new QCheckBox("Altri ...", &w);
             box->setObjectName("Box");
             box->setGeometry(10, 10, 120, 6);
         },
         "pixels high"},
        {"a page taller than its scroll area", [&](QWidget& w) { scrolled(w, new QWidget, {150, 900}); }, ""},
        {"a page wider than its scroll area", [&](QWidget& w) { scrolled(w, new QWidget, {900, 100}); }, "wider"},
        {"a picture wider than its scroll area", [&](QWidget& w) { scrolled(w, new QLabel, {900, 900}); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(300, 200);
        c.build(window);
        window.show();
        const std::vector<std::string> problems = testing_support::LayoutProblems(&window);
        if (!*c.fault) {
            EXPECT_TRUE(problems.empty()) << Joined(problems);
        } else {
            ASSERT_EQ(problems.size(), 1u) << Joined(problems);
            EXPECT_NE(problems[0].find(c.fault), std::string::npos) << problems[0];
        }
    }
}

TEST(WindowSurveyRuleTest, EnglishWordsAreThoseNoItalianTextUses) {
    using testing_support::EnglishWordsIn;
    EXPECT_EQ(EnglishWordsIn("Look in:"), std::vector<QString>{"Look"});
    EXPECT_EQ(EnglishWordsIn("&Copy\tCtrl+C"), std::vector<QString>{"Copy"});
    EXPECT_EQ(EnglishWordsIn("Line:   1  Col:   1"), std::vector<QString>{"Line"});
    EXPECT_EQ(EnglishWordsIn("Visualizza Help"), std::vector<QString>{"Help"});
    // A file's path is shown as it is: its folder names are no words of the window.
    EXPECT_TRUE(EnglishWordsIn("Foglio di stile: /opt/brevoria/share/Help/fatturapa_v1.2.xsl").empty());
    EXPECT_TRUE(EnglishWordsIn("C:\\Programmi\\Help\\x.xsl").empty());
    EXPECT_EQ(EnglishWordsIn("Copy/Paste"), std::vector<QString>({"Copy", "Paste"}));
    for (const char* italian : {"Salva ed esci", "Riga:   1  Col:   1", "Invia all'utente il file PDF", "Guida",
                                "IBAN e PEC del destinatario", "Data Scadenza", "Ripristina il colore di Default"})
        EXPECT_TRUE(EnglishWordsIn(italian).empty()) << italian;
}
