// The main window driven offscreen: its pages and buttons, the menu items of the command table and
// the entry routine each command reaches; the layout rules and the title.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <unistd.h>
#include <QToolButton>
#include <map>
#include <set>

#include "app/startup.h"
#include "app/tform1.h"
#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/background_load.h"
#include "archives/element_memory.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/company_data.h"
#include "core/companies.h"
#include "core/folders.h"
#include "core/not_available.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/window_placement.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/tform_conxml.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "support/test_support.h"
#include "support/thread_gate.h"

using app::TForm1;

// Each test gets a fresh main window, built over the base folder that the installation is pointed
// at. SetUp stops the test at once if building the window already set the quit flag, so no test
// body runs against a window that asked to close.
class MainWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // The installation is set before the window is built, because the constructor reads its
        // settings from the shared folder and the base folder.
        app::SetInstallation(testing_support::SourceDir() + "/share", Base());
        window = new TForm1(Base() + "brevoria-test");
        ASSERT_FALSE(app::QuitRequested);
    }
    void TearDown() override {
        // The observers hold lambdas that capture the test's locals by reference. They are cleared
        // before the window goes, so nothing run during its destruction calls into a finished test
        // body.
        TForm1::CommandObserver = nullptr;
        core::NotAvailableObserver = nullptr;
        app::QuitRequested = true;  // nothing is saved when the test window goes
        delete window;
        // The archive state is global and outlives the window, so it is reset after the delete;
        // the next test then starts with no archives read.
        archives::ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }
    TForm1* window = nullptr;
};

TEST_F(MainWindowTest, TabPagesAndTheirButtons) {
    auto* pages = window->findChild<QTabWidget*>("PageControl1");
    ASSERT_NE(pages, nullptr);
    // The page count is asserted, not expected, because the checks below index pages 0 and 1.
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "Clienti");
    EXPECT_EQ(pages->tabText(1), "Fatture");
    // The "tag" property numbers the pages 1 and 2 in tab order.
    EXPECT_EQ(pages->widget(0)->property("tag").toInt(), 1);
    EXPECT_EQ(pages->widget(1)->property("tag").toInt(), 2);
    // Each entry pairs an object name with the exact text and tooltip, spaces included, such as
    // the padded " Visualizza Cliente ". The \xE0 bytes are compared with what platform::FromQt
    // returns.
    const std::map<std::string, std::pair<std::string, std::string>> buttons = {
        {"ToolButtonNuovoCliente", {"Nuovo Cliente", "Inserisce un nuovo Cliente"}},
        {"ToolButtonModificaCliente", {"Modifica Cliente", "Modifica i dati dei Clienti gi\xE0 inseriti"}},
        {"ToolButtonVisualizzaCliente", {" Visualizza Cliente ", "Visualizza i Clienti"}},
        {"ToolButtonStampaCliente", {"Stampa Cliente", "Stampa i Clienti"}},
        {"ToolButtonNuovaFattura", {"Nuova Fattura", "Inserisci e/o visualizza Fatture"}},
        {"ToolButtonModificaFattura", {"Modifica Fattura", "Visualizza e/o modifica le fatture"}},
        {"ToolButtonStampaFattura", {"Stampa Fattura", "Stampa Fatture"}},
        {"ToolButtonRiepilogoFatture", {"Riepilogo delle Fatture", "Riepilogo Fatture inserite"}},
    };
    for (const auto& [name, texts] : buttons) {
        auto* button = window->findChild<QToolButton*>(QString::fromStdString(name));
        // The button's name is streamed with the failure, and the assertion ends the test before a
        // null button is dereferenced.
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(platform::FromQt(button->text()), texts.first);
        EXPECT_EQ(platform::FromQt(button->toolTip()), texts.second);
    }
    // The tool buttons sit directly on their page sheets, not on some inner container.
    EXPECT_EQ(window->ToolButtonNuovoCliente->parentWidget(), window->TabSheetClienti);
    EXPECT_EQ(window->ToolButtonRiepilogoFatture->parentWidget(), window->TabSheetFatture);
    ASSERT_NE(window->findChild<QPushButton*>("BitBtnFine"), nullptr);
    EXPECT_EQ(window->BitBtnFine->text(), "F i n e");
    // Four status panels are found by name, StatusPanel0 to StatusPanel3.
    for (int i = 0; i < 4; ++i) EXPECT_NE(window->findChild<QWidget*>(QString("StatusPanel%1").arg(i)), nullptr);
}

// The status bar names the archives' folder as it is on disk, never the stored relative text ".Archivi/".
TEST_F(MainWindowTest, TheStatusBarNamesTheArchivesFolderOnDisk) {
    // The panel text is only current after UpdateStatusBar runs, so it is called before the panel
    // is read.
    window->UpdateStatusBar();
    auto* panel = window->findChild<QLabel*>("StatusPanel3");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(platform::FromQt(panel->text()), Base() + "Dati/Archivi");
}

// Every command of the table reaches its entry routine: the menu path and the routine it calls.
TEST_F(MainWindowTest, EveryCommandReachesItsEntryRoutine) {
    // A path joins menu levels with " > " and keeps each item's & mnemonic. The doubled spaces in
    // "Dati  Campi" and the trailing space in "Conservazione " are part of the matched text.
    // Several items share one routine, such as the three EditArchiveElements entries.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"&Clienti > Nuovo", "InsertArchiveElement"},
        {"&Clienti > Modifica", "EditArchiveElements"},
        {"&Clienti > Visualizza", "EditArchiveElements"},
        {"&Clienti > Stampa", "PrintArchive"},
        {"&Clienti > Cancella", "EditArchiveElements"},
        {"&Clienti > Parametri", "EditArchiveParameters"},
        {"&Fatture > Nuova", "EditDocument"},
        {"&Fatture > &Modifica", "EditDocument"},
        {"&Fatture > &Riepilogo", "RunDocumentSummary"},
        {"&Fatture > Stampa", "OpenDocumentPrintFromMenu"},
        {"&Fatture > Cancella", "RunDocumentMaintenance"},
        {"&Fatture > Apri Cartella", "ExploreFolder"},
        {"&Fatture > Crea il Formato Elettronico (Xml)", "OpenDocumentPrintFromMenu"},
        {"&Fatture > Controlla la Fattura sul sito FatturaPA", "OpenLink"},
        {"&Fatture > Firma Digitale", "OpenEInvoiceStepSummary"},
        {"&Fatture > Invio tramite pec", "OpenEInvoiceStepSummary"},
        {"&Fatture > Archiviazione", "OpenEInvoiceStepSummary"},
        {"&Fatture > Conservazione ", "OpenConservationWindow"},
        {"&Archivi > &Clienti > Dati  Campi", "EditFieldAttributes"},
        {"&Archivi > &Clienti > Attiva  Campi", "EditFieldActivation"},
        {"&Archivi > &Clienti > Sposta  Campi", "EditArchiveStructure"},
        {"&Archivi > &Clienti > Assegna  Campi", "EditFieldCorrespondence"},
        {"&Archivi > &Clienti > Cancella  Campi", "EditArchiveStructure"},
        {"&Archivi > &Clienti > Aggiungi  Campi", "EditArchiveStructure"},
        {"&Archivi > &Clienti > Rinomina  Campi", "EditFieldAttributes"},
        {"&Archivi > &Clienti > Lunghezza  Campi", "EditArchiveStructure"},
        {"&Archivi > &Clienti > Parametri", "EditArchiveParameters"},
        {"&Tabelle > IVA", "ShowArchiveFieldTable"},
        {"&Utilit\xE0 > &Parametri > Archivio Clienti", "EditArchiveParameters"},
        {"&Utilit\xE0 > &Parametri > Fatture", "EditSeriesParams"},
        {"&Utilit\xE0 > &Dati Sistema", "ShowSystemSettings"},
        {"&Utilit\xE0 > Dati Azienda", "ShowBusinessSettingsAndReload"},
        {"&Utilit\xE0 > Seleziona Azienda", "RunCompanyChoice"},
        {"&Utilit\xE0 > Calcolatrice", "RunCalculator"},
        {"&Utilit\xE0 > &Salvataggio Dati", "RunManualBackup"},
        {"&Utilit\xE0 > Log Programma > Clienti", "OpenActivityLog"},
        {"&Utilit\xE0 > Log Programma > Fatture", "OpenActivityLog"},
        {"&Utilit\xE0 > Log Programma > Documenti", "ShowDocumentRecordViewer"},
        {"&Utilit\xE0 > Lista Errori", "ShowLogViewer"},
        {"&Utilit\xE0 > Controllo Accessi", "EditAccessControl"},
        {"&Utilit\xE0 > Sblocca Archivi", "UnlockArchives"},
        {"&Utilit\xE0 > Controllo Archivi", "ShowIntegrityCheck"},
        {"&Utilit\xE0 > Importa e Ripristina Archivi", "RestoreArchives"},
        {"&Utilit\xE0 > Metti in Pausa", "LoginAtStart"},
        {"&Utilit\xE0 > Apri Cartella ... > Livello superiore", "ExploreFolder"},
        {"&Utilit\xE0 > Apri Cartella ... > Programma", "ExploreFolder"},
        {"&Utilit\xE0 > Apri Cartella ... > Archivi", "ExploreFolder"},
        {"&Utilit\xE0 > Apri Cartella ... > di Scambio (Pdf)", "ExploreFolder"},
        {"&Utilit\xE0 > Apri Cartella ... > Fatture PA", "ExploreFolder"},
        {"&Guida > Avvia Teleassistenza", "StartRemoteSupport"},
        {"&Guida > Scarica software per Teleassistenza", "OpenLink"},
        {"&Guida > &Versione", "ShowAboutBox"},
        {"&Guida > Aggiornamenti online", "OpenLink"},
        {"&Guida > Assistenza Telefonica", "ShowInfoDocument"},
        {"&Guida > Invio Dati in Assistenza", "CreateSupportDataFolder"},
        {"&Guida > Come utilizzarlo su una chiavetta USB", "ShowInfoDocument"},
        {"&Guida > Come disinstallare il Programma", "ShowInfoDocument"},
        {"&Guida > Elenco Aggiornamenti", "ShowRtfDocument"},
        {"&Guida > Manuale", "OpenHelpIntroduction"},
        {"&Guida > Manuale in \"PDF\"", "OpenWithShell"},
        {"&Guida > Specifiche Tecniche FatturaPA", "OpenLink"},
        {"&Guida > Caratteristiche del programma", "OpenWithShell"},
        {"&Guida > Video Corsi su YouTube", "OpenLink"},
        {"Assisten&za > Avvia Teleassistenza", "StartRemoteSupport"},
        {"Assisten&za > Informazioni", "ShowInfoDocument"},
    };
    std::string reached;
    // The observer keeps only the last routine name reached.
    TForm1::CommandObserver = [&](const std::string& routine) {
        reached = routine;
        return true;  // observed only: the windows do not open
    };
    for (const auto& [path, routine] : table) {
        QAction* action = window->FindMenuAction(path);
        ASSERT_NE(action, nullptr) << path;
        // Clearing before each trigger means an item that reaches no routine leaves the string
        // empty and fails. Otherwise it would pass on the previous entry's value.
        reached.clear();
        action->trigger();
        EXPECT_EQ(reached, routine) << path;
    }
    // The menu bar holds exactly the seven menus in order.
    std::vector<std::string> titles;
    // Only the top-level actions are read, giving the seven menu titles in bar order.
    for (QAction* a : window->menuBar()->actions()) titles.push_back(platform::FromQt(a->text()));
    EXPECT_EQ(titles, (std::vector<std::string>{"&Clienti", "&Fatture", "&Archivi", "&Tabelle", "&Utilit\xE0",
                                                "&Guida", "Assisten&za"}));
    // Tool buttons reach the same routines as their menu items.
    reached.clear();
    // A tool button goes through the same observer as the menu, so reached names the routine its
    // click calls.
    window->ToolButtonNuovaFattura->click();
    EXPECT_EQ(reached, "EditDocument");
    // No clear is needed between the two clicks, since the second expected routine differs from
    // the first.
    window->ToolButtonStampaCliente->click();
    EXPECT_EQ(reached, "PrintArchive");
}

// No command answers "Funzione non ancora disponibile": the routine's name would go only to the
// observer, never to the user.
TEST_F(MainWindowTest, TheLastWindowBehindTheMenusIsBuiltAndNoneSaysItIsNotAvailable) {
    std::vector<std::string> routines;
    // Every routine that would report itself as not available is collected; the list must stay
    // empty.
    core::NotAvailableObserver = [&](const std::string& r) { routines.push_back(r); };
    // The life-cycle window (which the summaries open) was the last one still to be built.
    bool opened = false;
    // The driver receives the life-cycle window once it is open and presses its close button. The
    // flag then shows that the window was really built and shown.
    einvoice::SetConXmlTestDriver([&](einvoice::TFormConXml& w) {
        opened = true;
        w.BitBtn_Chiudi->click();
    });
    EXPECT_FALSE(einvoice::EditEInvoiceLifecycle(false, nullptr));  // closed without saving
    EXPECT_TRUE(opened);
    EXPECT_EQ(routines, std::vector<std::string>{});
    // Every recorded message is scanned, not only the last, so any not-available text shown along
    // the way fails.
    for (const auto& shown : messages.shown) EXPECT_NE(shown.text, "Funzione non ancora disponibile");
}

TEST_F(MainWindowTest, LayoutRules) {
    // The worked widths bracket the threshold. 940 gives 100 and 760 gives 80, while 759 gives 0,
    // so 760 is the narrowest window that still gets tabs.
    EXPECT_EQ(app::MainTabWidthFor(940), 100);
    EXPECT_EQ(app::MainTabWidthFor(760), 80);
    EXPECT_EQ(app::MainTabWidthFor(759), 0);
    // With 50 the height is 130 at 700 but 90 at 721; with 150 at 700 it is 150.
    EXPECT_EQ(app::MainPageHeightFor(50, 700), 130);
    EXPECT_EQ(app::MainPageHeightFor(50, 721), 90);
    EXPECT_EQ(app::MainPageHeightFor(150, 700), 150);
    // For 60, the pictures show from 145 up; 144 hides them.
    EXPECT_TRUE(app::MainPicturesVisible(145, 60));
    EXPECT_FALSE(app::MainPicturesVisible(144, 60));
    // LayoutMainWindow applies the rule to the current size, so TabWidth matches
    // MainTabWidthFor(940).
    window->resize(940, 600);
    window->LayoutMainWindow();
    EXPECT_EQ(window->TabWidth(), 100);
}

// The main window shows where and as large as an earlier run left it, placed before it shows.
TEST_F(MainWindowTest, TheMainWindowShowsAtThePlacementAnEarlierRunStored) {
    const QRect stored(20, 30, 640, 480);
    // The placement file holds width, height, top and left as separate lines, in that order,
    // followed by a final "0" line.
    ASSERT_TRUE(platform::WriteTextLines(core::GetPlacementFileName("Form1"),
                                         {std::to_string(stored.width()), std::to_string(stored.height()),
                                          std::to_string(stored.top()), std::to_string(stored.left()), "0"}));
    // Setting the flag before the delete stops the old window's close from storing a placement
    // over the lines just written.
    app::QuitRequested = true;  // the earlier run ends without saving
    delete window;
    archives::ResetArchiveGlobals();
    // Archive globals are reset before the rebuild, as TearDown does, so the new window starts
    // like a new run.
    window = new TForm1(Base() + "brevoria-test");
    ASSERT_FALSE(app::QuitRequested);
    // The geometry already matches before any show, which is what placed before it shows means.
    EXPECT_EQ(window->geometry(), stored);
    // The business is named: the first activation opens no business data over the window.
    core::SellerName = "Ferramenta Bianchi S.r.l.";
    core::SellerVatNumber = "07643520567";
    window->show();
    // Processing events lets the first activation run; the geometry must survive it unchanged.
    QApplication::processEvents();
    EXPECT_EQ(window->geometry(), stored);
}

TEST_F(MainWindowTest, MenuVisibilityFollowsTheSettings) {
    // With reserved commands off, both remote-support items are hidden, in the help menu and in
    // the assistance menu. The download item stays visible.
    core::ReservedCommandsEnabled = false;
    window->UpdateMenuVisibility();
    EXPECT_FALSE(window->FindMenuAction("&Guida > Avvia Teleassistenza")->isVisible());
    EXPECT_FALSE(window->FindMenuAction("Assisten&za > Avvia Teleassistenza")->isVisible());
    EXPECT_TRUE(window->FindMenuAction("&Guida > Scarica software per Teleassistenza")->isVisible());
    // A multi-workstation client that is not the server shows the unlock item but disables the
    // field-length and restore items.
    core::MultiWorkstationEnabled = true;
    core::IsServerWorkstation = false;
    window->UpdateMenuStates();
    EXPECT_TRUE(window->FindMenuAction("&Utilit\xE0 > Sblocca Archivi")->isVisible());
    EXPECT_FALSE(window->FindMenuAction("&Archivi > &Clienti > Lunghezza  Campi")->isEnabled());
    EXPECT_FALSE(window->FindMenuAction("&Utilit\xE0 > Importa e Ripristina Archivi")->isEnabled());
    // Switching multi-workstation off hides the unlock item and enables the field-length item
    // again.
    core::MultiWorkstationEnabled = false;
    window->UpdateMenuStates();
    EXPECT_FALSE(window->FindMenuAction("&Utilit\xE0 > Sblocca Archivi")->isVisible());
    EXPECT_TRUE(window->FindMenuAction("&Archivi > &Clienti > Lunghezza  Campi")->isEnabled());
}

TEST_F(MainWindowTest, TitleCarriesEditionWorkstationAndCompany) {
    core::ProgramName = "Tamber";
    core::ProgramVersion = "1.0";
    core::MultiWorkstationEnabled = true;
    core::WorkstationNumber = 2;
    core::MaxWorkstations = 3;
    core::WorkstationUserName = "Banco";
    core::CurrentCompanyName = "Rossi srl";
    // The title is rebuilt from the globals set above. Name and version come first, then the
    // multi-company mark. The workstation number and the maximum are joined as "2-3", followed by
    // the user name and the company.
    window->UpdateMainTitle();
    EXPECT_EQ(platform::FromQt(window->windowTitle()),
              "Tamber 1.0  - Emissione e Conservazione delle Fatture Elettroniche >>> Multi-Azienda <<< - "
              "Utente 2-3 Banco Azienda: Rossi srl");
    // MultiWorkstationEnabled is a global that other tests read, so it is turned off again.
    core::MultiWorkstationEnabled = false;
}

// The program's own start, as main() makes it: the window shows before the archives are read; their
// records are read on a thread of their own right after its first activation while the window goes
// on answering, and a command chosen before that is done waits for them.
class DeferredArchiveLoadTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        app::SetInstallation(testing_support::SourceDir() + "/share", Base());
        // The flag is set before the constructor runs, so the window is built with the archives
        // still unread.
        app::DeferArchiveLoadAtStart = true;
        window = new TForm1(Base() + "brevoria-test");
        ASSERT_FALSE(app::QuitRequested);
        // The business is named: its first start opens no business data over the window.
        core::SellerName = "Ferramenta Bianchi S.r.l.";
        core::SellerVatNumber = "07643520567";
    }
    void TearDown() override {
        // The hooks capture this and the observer captures test locals. Both are cleared before
        // the window is deleted, because its close may still wait on the reader.
        TForm1::CommandObserver = nullptr;
        archives::BackgroundReadBlockHook = nullptr;
        archives::BackgroundReadWaitHook = nullptr;
        app::QuitRequested = true;  // nothing is saved when the test window goes
        delete window;
        // The defer flag is reset only after the delete, so the window goes with the same setting
        // it was built with.
        app::DeferArchiveLoadAtStart = false;
        archives::ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }
    // How many of the four archives have been read (their layout is known only after a load).
    static int LoadedArchives() {
        // An archive is counted only when its pointer is set and its Arita exceeds 10.
        int n = 0;
        for (archives::RecArchivio* a : {archives::ClientsArchive, archives::SuppliersArchive,
                                         archives::ArticlesArchive, archives::ContactsArchive})
            n += a && a->Arita > 10 ? 1 : 0;
        return n;
    }
    // Clients on file in the installed layout; the last one damaged (a chunk longer than its room).
    void WriteClients(int count, bool lastDamaged) {
        archives::TINF_CAMPI fields;
        int arita = 0, sizeClass = 0, number = 0;
        // The installed CLIENTI structure supplies the size class that every encoded record uses.
        ASSERT_TRUE(archives::LoadArchiveStructure("CLIENTI", arita, sizeClass, number, fields));
        std::string file, record;
        for (int i = 0; i < count; ++i) {
            // Records are numbered from 1, all live, named "Cliente 0", "Cliente 1" and so on, and
            // concatenated in order.
            archives::EncodeArchiveRecord(sizeClass, i + 1, archives::RecordStatusLive, "Cliente " + std::to_string(i),
                                          record);
            file += record;
        }
        // After the loop, record holds the last encoding, so file.size() - record.size() is where
        // the last record starts. Adding RecordPrefixSize writes 0xFF at the first byte past its
        // prefix. With three records of 200 bytes each, that is byte 400 plus the prefix size.
        if (lastDamaged) file[file.size() - record.size() + archives::RecordPrefixSize] = '\xFF';
        ASSERT_TRUE(platform::SaveWholeFile(ClientsFile(), file));
    }
    static std::string ClientsFile() {
        // The path on disk is found regardless of letter case. ClientsArchive is dereferenced, so
        // this runs only while that archive object exists, which it does from the window's
        // construction on.
        return platform::FindPathCaseInsensitive(archives::GetArchiveRecordFilePath(*archives::ClientsArchive));
    }
    // The reader held in the clients' records until the main thread waits for it (noted) or the test
    // lets it go.
    void HoldTheReader() {
        // The reader thread calls the block hook and is held in gate.Pass() until the gate opens.
        archives::BackgroundReadBlockHook = [this] { gate.Pass(); };
        // The wait hook runs when the main thread starts waiting for the reader. It records
        // whether the reader was then held, and opens the gate; otherwise the main thread would
        // wait on a reader that never moves on.
        archives::BackgroundReadWaitHook = [this] {
            heldWhenWaited = gate.Held();
            gate.Open();
        };
    }
    // Shows the window and runs its events until the records are being read, the reader held.
    void ShowUntilTheReaderIsHeld() {
        window->show();
        // Both steps are asserted: first that the load has started, then that the reader has
        // really reached the gate. Later checks therefore never race a reader that is still before
        // it.
        ASSERT_TRUE(testing_support::ProcessEventsUntil([] { return archives::BackgroundLoadUnderWay(); }));
        ASSERT_TRUE(gate.WaitHeld());
    }
    static bool WaitForTheLoad() {
        // The result is ProcessEventsUntil's answer, which the callers assert.
        return testing_support::ProcessEventsUntil([] { return !app::ArchiveLoadPending(); });
    }
    // Messages recorded with the thread that showed them.
    struct ThreadNotingMessages : core::RecordingMessageBackend {
        std::vector<bool> onMainThread;
        int MessageDialog(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress,
                          bool& showAgain) override {
            // Each dialog notes whether it runs on the application's own thread, then passes
            // through so its text is recorded as usual.
            onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
            return RecordingMessageBackend::MessageDialog(title, text, requireRead, offerSuppress, showAgain);
        }
        std::vector<std::string> Texts() const {
            // Only entries of kind "message" are kept, in the order they were shown.
            std::vector<std::string> texts;
            for (const Entry& e : shown)
                if (e.kind == "message") texts.push_back(e.text);
            return texts;
        }
    };

    TForm1* window = nullptr;
    testing_support::ThreadGate gate;
    // The flag stays false when the main thread never had to wait for the reader.
    bool heldWhenWaited = false;
};

TEST_F(DeferredArchiveLoadTest, ArchivesAreReadRightAfterTheWindowIsActivated) {
    // Right after construction the load is pending and none of the four archives has been read.
    EXPECT_TRUE(app::ArchiveLoadPending());
    EXPECT_EQ(LoadedArchives(), 0);
    window->show();
    ASSERT_TRUE(WaitForTheLoad());
    // The first activation has been used up by the time the load is done.
    EXPECT_FALSE(app::MainFirstActivation);
    EXPECT_FALSE(app::ArchiveLoadPending());
    EXPECT_EQ(LoadedArchives(), 4);
}

TEST_F(DeferredArchiveLoadTest, ACommandChosenBeforeTheLoadFindsTheArchivesRead) {
    std::string reached;
    int loadedAtCommand = -1;
    TForm1::CommandObserver = [&](const std::string& routine) {
        reached = routine;
        // The command runs without the window ever shown, so the archives it finds loaded were
        // read by the command itself, before its routine.
        loadedAtCommand = LoadedArchives();
        return true;
    };
    QAction* command = window->FindMenuAction("&Clienti > Modifica");
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_EQ(reached, "EditArchiveElements");
    EXPECT_EQ(loadedAtCommand, 4);
    EXPECT_FALSE(app::ArchiveLoadPending());
    // Read once: a second command does not read them again over what the first may have changed.
    archives::ClientsArchive->Arita = 99;
    command->trigger();
    EXPECT_EQ(archives::ClientsArchive->Arita, 99);
}

// The models an earlier version installed are brought up to date with the archives' load, after the first paint,
// or earlier when a command comes first (the parameter): no command ever meets the earlier model.
class DeferredModelUpdateTest : public DeferredArchiveLoadTest, public testing::WithParamInterface<bool> {};

TEST_P(DeferredModelUpdateTest, AnEarlierVersionsModelIsUpdatedBeforeAnyCommandReadsIt) {
    const std::string share = testing_support::SourceDir() + "/share";
    std::string earlier, today;
    // Each read is capped at 1 << 20 bytes, that is 1 MiB.
    ASSERT_TRUE(platform::ReadWholeFile(testing_support::SourceDir() + "/tests/fixtures/print_models/Fattura Def.Pdp",
                                        1 << 20, earlier)
                    .Ok());
    ASSERT_TRUE(platform::ReadWholeFile(share + "/initial/Dati/Archivi/Fattura Def.Pdp", 1 << 20, today).Ok());
    // The two models must differ, or neither comparison below could tell an update from no update.
    ASSERT_NE(earlier, today);
    const std::string model = platform::FindPathCaseInsensitive(
        core::BuildPath(core::ResolveFolder(core::SharedDataFolder), "Fattura Def.Pdp"));
    // A failed read gives an empty string, which equals neither model, so any check on it fails.
    const auto modelNow = [&model] {
        std::string bytes;
        return platform::ReadWholeFile(model, 1 << 20, bytes).Ok() ? bytes : std::string();
    };
    // The earlier model is put in place before the load that is meant to update it.
    ASSERT_TRUE(platform::SaveWholeFile(model, earlier));
    const bool byCommand = GetParam();
    if (byCommand) {
        std::string atCommand;
        TForm1::CommandObserver = [&](const std::string&) {
            // The model is read at the moment the routine is reached, not afterwards.
            atCommand = modelNow();
            return true;
        };
        QAction* command = window->FindMenuAction("&Clienti > Modifica");
        ASSERT_NE(command, nullptr);
        command->trigger();
        EXPECT_TRUE(atCommand == today);
    } else {
        window->show();
        ASSERT_TRUE(WaitForTheLoad());
        EXPECT_TRUE(modelNow() == today);
    }
    // Once: a model the user changes afterwards is his.
    ASSERT_TRUE(platform::SaveWholeFile(model, earlier));
    // Nothing is pending any more, so the call returns false and reads nothing. The earlier model
    // written again just before stays as it is.
    EXPECT_FALSE(app::LoadArchivesIfPending());
    EXPECT_TRUE(modelNow() == earlier);
}

// false covers the update after the first paint; true covers the update reached first by a
// command.
INSTANTIATE_TEST_SUITE_P(AfterThePaintOrAtACommand, DeferredModelUpdateTest, testing::Values(false, true));

TEST_F(DeferredArchiveLoadTest, DataClosedBeforeTheLoadLeavesNothingToRead) {
    // Closing the program data before any load leaves no load pending and no clients archive
    // object.
    app::CloseProgramData();
    EXPECT_FALSE(app::ArchiveLoadPending());
    EXPECT_FALSE(app::LoadArchivesIfPending());
    EXPECT_EQ(archives::ClientsArchive, nullptr);
}

TEST_F(DeferredArchiveLoadTest, TheWindowAnswersWhileTheRecordsAreRead) {
    WriteClients(3, false);
    HoldTheReader();
    ShowUntilTheReaderIsHeld();
    // The main thread goes on with its events: a timer of its own fires and the window repaints.
    bool fired = false;
    // The timer is queued on the main thread while the reader is held. Its firing shows that the
    // event loop keeps running during the read.
    QTimer::singleShot(1, window, [&fired] { fired = true; });
    window->update();
    ASSERT_TRUE(testing_support::ProcessEventsUntil([&fired] { return fired; }));
    EXPECT_TRUE(gate.Held());
    EXPECT_TRUE(app::ArchiveLoadPending());
    // The clients' records are not in place while the reader is held.
    EXPECT_EQ(archives::ClientsArchive->PE, nullptr);
    gate.Open();
    ASSERT_TRUE(WaitForTheLoad());
    EXPECT_FALSE(heldWhenWaited);  // nobody had to wait
    EXPECT_EQ(LoadedArchives(), 4);
    EXPECT_EQ(archives::CountElements(archives::ClientsArchive->PE), 3);
    // After the load no descriptor stays open on the clients' file.
    EXPECT_EQ(testing_support::OpenDescriptorsOn(ClientsFile()), 0);
}

TEST_F(DeferredArchiveLoadTest, ACommandChosenDuringTheReadWaitsForItAndFindsEveryArchiveLoaded) {
    WriteClients(3, false);
    HoldTheReader();
    std::string reached;
    int loadedAtCommand = -1, clientsAtCommand = -1;
    TForm1::CommandObserver = [&](const std::string& routine) {
        reached = routine;
        loadedAtCommand = LoadedArchives();
        clientsAtCommand = archives::CountElements(archives::ClientsArchive->PE);
        return true;
    };
    ShowUntilTheReaderIsHeld();
    QAction* command = window->FindMenuAction("&Clienti > Modifica");
    ASSERT_NE(command, nullptr);
    // The trigger enters the wait. The wait hook records that the reader was held and opens the
    // gate, and only then does the routine run, finding all four archives and the three clients.
    command->trigger();
    EXPECT_TRUE(heldWhenWaited);
    EXPECT_EQ(reached, "EditArchiveElements");
    EXPECT_EQ(loadedAtCommand, 4);
    EXPECT_EQ(clientsAtCommand, 3);
    EXPECT_FALSE(app::ArchiveLoadPending());
    EXPECT_FALSE(archives::BackgroundLoadUnderWay());
    // The reader's own call, still queued, changes nothing afterwards.
    const archives::PuntElem first = archives::ClientsArchive->PE;
    QCoreApplication::processEvents();
    EXPECT_EQ(archives::ClientsArchive->PE, first);
}

TEST_F(DeferredArchiveLoadTest, ClosingTheWindowDuringTheReadStopsItCleanly) {
    WriteClients(3, false);
    const std::string clients = ClientsFile();
    // Element memory is measured before the load, so the close can be checked to give back
    // everything the reader took.
    const size_t memoryBefore = archives::ElementMemoryInUse();
    HoldTheReader();
    ShowUntilTheReaderIsHeld();
    // While the reader is held, exactly one descriptor is open on the file.
    EXPECT_EQ(testing_support::OpenDescriptorsOn(clients), 1);
    // Closing waits for the held reader, as the wait hook's flag shows. It then drops the
    // archives, closes the file and frees the elements.
    window->close();
    EXPECT_TRUE(heldWhenWaited);
    EXPECT_FALSE(app::ArchiveLoadPending());
    EXPECT_FALSE(archives::BackgroundLoadUnderWay());
    EXPECT_EQ(archives::ClientsArchive, nullptr);
    EXPECT_EQ(testing_support::OpenDescriptorsOn(clients), 0);
    EXPECT_EQ(archives::ElementMemoryInUse(), memoryBefore);
    // A completion still queued from the reader must not set the load pending again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(app::ArchiveLoadPending());
}

TEST_F(DeferredArchiveLoadTest, DamagedRecordsReadInTheBackgroundAreReportedAsByTheLoadOnTheMainThread) {
    WriteClients(3, true);
    testing_support::ShowEveryMessage();  // the load on the main thread below repeats the same error
    ThreadNotingMessages background;
    // The background backend is installed before the show, so every message of the deferred load
    // is recorded there.
    core::SetMessageBackend(&background);
    window->show();
    ASSERT_TRUE(WaitForTheLoad());
    EXPECT_EQ(archives::CountElements(archives::ClientsArchive->PE), 3);  // the damaged one is kept
    // The same messages as the load on the main thread gives for the same file.
    ThreadNotingMessages plain;
    core::SetMessageBackend(&plain);
    // The same file is loaded again on the main thread into a second backend, which gives the
    // texts to compare against.
    archives::LoadArchive(*archives::ClientsArchive, "CLIENTI", false, true);
    // The fixture's own message backend is put back before the comparisons.
    core::SetMessageBackend(&messages);
    ASSERT_FALSE(plain.Texts().empty());
    EXPECT_NE(plain.Texts().front().find("alcuni record sono danneggiati"), std::string::npos);
    EXPECT_EQ(background.Texts(), plain.Texts());
    // Every background message was shown on the main thread: as many true entries as there are
    // texts.
    EXPECT_EQ(background.onMainThread, std::vector<bool>(background.Texts().size(), true));
}

TEST_F(DeferredArchiveLoadTest, AFileCutDuringTheReadIsReportedOnTheMainThread) {
    WriteClients(3, false);
    ThreadNotingMessages background;
    // The backend is installed before the reader starts, so its report lands there.
    core::SetMessageBackend(&background);
    HoldTheReader();
    ShowUntilTheReaderIsHeld();
    // Cut short meanwhile (a second workstation, a disk fault): the read comes up short.
    ASSERT_EQ(::truncate(ClientsFile().c_str(), 0), 0);
    gate.Open();
    ASSERT_TRUE(WaitForTheLoad());
    core::SetMessageBackend(&messages);
    // Exactly one message reports the failed read.
    EXPECT_EQ(background.Texts(), (std::vector<std::string>{"Errore: Nella lettura dell'archivio CLIENTI"}));
    EXPECT_EQ(background.onMainThread, std::vector<bool>{true});
    // The clients get no records, yet all four archives count as loaded, so a failed record read
    // still leaves every archive with its Arita above 10.
    EXPECT_EQ(archives::ClientsArchive->PE, nullptr);
    EXPECT_EQ(LoadedArchives(), 4);
}
