// The backup and maintenance windows driven from the main menu as a user does, down to the files on
// disk: manual backup, restore (which ends the program without saving over what it restored),
// document deletion, integrity check, support folder and the error list; and the backup run by the
// main window at start, at exit before the last values are saved, and at its set time.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "admin/backup.h"
#include "admin/restore.h"
#include "admin/ui/tform_cancdc.h"
#include "admin/ui/tform_cntarc.h"
#include "admin/ui/tform_cpxper.h"
#include "admin/ui/tform_invdat.h"
#include "admin/ui/tform_savper.h"
#include "admin/ui/tform_viewers.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "app/wiring.h"
#include "archives/archive_model.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/ui/radio_group.h"
#include "core/ui/text_viewer.h"
#include "core/ui/window_kit.h"
#include "core/window_placement.h"
#include "documents/current_document.h"
#include "printing/ui/tform_antstgrf.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "support/test_support.h"

using app::TForm1;

namespace {

std::string S(const QString& text) { return platform::FromQt(text); }

std::string Slurp(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

class AdminWindowsTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        app::SetInstallation(testing_support::SourceDir() + "/share", Base());
        app::WireModules();
        platform::SetShellTestRecorder(&shell);
    }
    void Start() {
        window = new TForm1(Base() + "brevoria-test");
        ASSERT_FALSE(app::QuitRequested);
        NameTheBusiness();
        core::BackupFolder1LastDate = core::BackupFolder2LastDate = core::BackupFolder3LastDate = 0;
    }
    // The business is named: its first start opens no business data over the main window.
    static void NameTheBusiness() {
        core::SellerName = "Ferramenta Bianchi S.r.l.";
        core::SellerVatNumber = "07643520567";
    }
    void TearDown() override {
        admin::SetSavPerTestDriver(nullptr);
        admin::SetCpxPerTestDriver(nullptr);
        admin::SetCancDcTestDriver(nullptr);
        admin::SetCntArcTestDriver(nullptr);
        admin::SetInvDatTestDriver(nullptr);
        admin::SetVisLogTestDriver(nullptr);
        platform::SetShellTestRecorder(nullptr);
        app::QuitRequested = true;  // nothing is saved when the test window goes
        delete window;
        archives::ResetArchiveGlobals();
        documents::ResetCurrentDocument();
        BaseFolderTest::TearDown();
    }
    void Menu(const std::string& path) {
        QAction* action = window->FindMenuAction(path);
        ASSERT_NE(action, nullptr) << path;
        action->trigger();
    }
    // Invoices 1..count of this year, series A, one line each.
    static void SaveInvoices(int count) {
        using namespace documents;
        CurrentDocumentType = 1;
        CurrentDocumentYear = StartYear;
        SetCurrentSeries(0);
        platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
        for (int n = 1; n <= count; ++n) {
            CurrentDocumentNumber = n;
            InitDocumentKeyRecord();
            ResetDocumentHeader();
            FreeDocumentLines();
            CurrentDocumentKey.PartyCode = CurrentRecipientCode = n;
            CurrentDocumentHeader.REC.NOMECLIFATT = n;
            CurrentDocumentHeader.REC.NUM_FATT = n;
            CurrentDocumentHeader.REC.DestFattNom1 = "Cliente " + std::to_string(n);
            Rec_DettFatt2v line;
            line.DSCR = "Riga " + std::to_string(n);
            AppendNewDocumentLine(line);
            ASSERT_TRUE(SaveDocument(true));
        }
        CurrentDocumentNumber = count;
        WriteDocumentIdCounter();
    }
    static std::string InvoiceName(int number) {
        using namespace documents;
        CurrentDocumentType = 1;
        CurrentDocumentYear = StartYear;
        SetCurrentSeries(0);
        CurrentDocumentNumber = number;
        LoadDocumentHeader();
        return IsLiveDocument() ? CurrentDocumentHeader.REC.DestFattNom1 : std::string();
    }
    std::string ArchiveFolder() const { return core::ResolveFolder(core::ArchivesFolder); }

    TForm1* window = nullptr;
    std::vector<platform::ShellRequest> shell;
};

}  // namespace

TEST_F(AdminWindowsTest, ManualBackupIntoTheSecondFolder) {
    Start();
    bool driven = false;
    admin::SetSavPerTestDriver([&](admin::TFormSavPer& w) {
        driven = true;
        EXPECT_EQ(w.windowTitle(), "Salvataggi Dati");
        // What a backup leaves out is said in one line.
        EXPECT_EQ(S(w.LabelEsclusi->text()), admin::kBackupLeavesOutText);
        EXPECT_FALSE(w.LabelEsclusi->isHidden());
        // Without the periodic folders shown, the first folder is the exchange folder.
        EXPECT_EQ(S(w.EditCartella[0]->text()), admin::DefaultExchangeFolder());
        EXPECT_TRUE(w.RadioButtonCartella[1]->isHidden());
        w.CheckBoxVisualizza->click();
        EXPECT_EQ(S(w.EditCartella[0]->text()), core::BackupFolder1Path);
        EXPECT_FALSE(w.RadioButtonCartella[1]->isHidden());
        w.RadioButtonCartella[1]->click();
        EXPECT_FALSE(w.BitBtnScegli[1]->isHidden());
        EXPECT_TRUE(w.BitBtnScegli[0]->isHidden());
        w.BitBtnSalva->click();
        return w.result();
    });
    Menu("&Utilit\xE0 > &Salvataggio Dati");
    EXPECT_TRUE(driven);
    EXPECT_TRUE(messages.Contains("Salvataggio Dati terminato"));
    const std::string target = admin::BackupTargetFolder(2);
    EXPECT_TRUE(platform::FileExists(target + "/0-Data.txt"));
    EXPECT_TRUE(platform::FileExists(platform::FindPathCaseInsensitive(target + "/CLIENTI.A1R")));
    EXPECT_EQ(core::BackupFolder2LastDate, core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear));
    EXPECT_FALSE(platform::FolderExists(admin::BackupTargetFolder(1)));
}

// Back up, change an invoice and the clients file, restore from the backup through the window: both
// come back, the present data are kept aside, and the program says it closes and closes as its close
// button closes it (the installation marker and the window's placement written), without writing the
// run's last values over what came back.
TEST_F(AdminWindowsTest, RestoreRoundTripEndsTheProgramWithoutSaving) {
    Start();
    window->show();  // a shown window saves everything when it closes, unless told not to
    core::BackupFolder3LastDate = 0;
    SaveInvoices(2);
    const std::string clients = platform::FindPathCaseInsensitive(ArchiveFolder() + "/CLIENTI.A1R");
    const std::string clientsBefore = Slurp(clients);
    ASSERT_EQ(admin::RunPeriodicBackup(false), admin::BackupResult::Written);
    const std::string backup = admin::BackupTargetFolder(3) + "/";
    std::vector<std::string> documents;
    for (const platform::FolderEntry& e : platform::ListFolder(ArchiveFolder()))
        if (e.name.rfind("FT_", 0) == 0) documents.push_back(e.name);
    ASSERT_FALSE(documents.empty());
    // Changed after the backup.
    {
        using namespace documents;
        CurrentDocumentNumber = 1;
        ASSERT_TRUE(LoadDocument());
        CurrentRecipientCode = CurrentDocumentKey.PartyCode;
        CurrentDocumentHeader.REC.DestFattNom1 = "Cambiato 1";
        ASSERT_TRUE(SaveDocument(false));
    }
    ASSERT_EQ(InvoiceName(1), "Cambiato 1");
    ASSERT_TRUE(platform::SaveWholeFile(clients, clientsBefore + std::string(33, 'X')));
    const std::string lastValues = core::BuildSystemFolderPath("tbultima.dat");
    const std::string lastValuesBefore = Slurp(lastValues);
    ASSERT_FALSE(platform::FileExists(core::BuildDataFolderPath("D_Install.txt")));

    admin::SetCpxPerTestDriver([&](admin::TFormCpxPer& w) {
        EXPECT_EQ(w.windowTitle(), "Importa e Ripristina Archivi");
        w.CheckBoxPrecedenti->click();
        EXPECT_FALSE(w.BitBtnPrecedente[2]->isHidden());
        w.BitBtnPrecedente[2]->click();
        EXPECT_EQ(S(w.EditSorgente->text()), admin::BackupTargetFolder(3));
        if (!w.CheckBoxTutti->isChecked()) w.CheckBoxTutti->click();
        EXPECT_TRUE(w.PanelDati->isHidden());
        EXPECT_TRUE(w.BitBtnRipristina->isEnabled());
        w.BitBtnRipristina->click();
        return w.result();
    });
    messages.answers = {core::AnswerYes};  // the present data are given up: not Return's answer
    Menu("&Utilit\xE0 > Importa e Ripristina Archivi");
    EXPECT_TRUE(messages.Contains("Copia Dati terminata"));
    EXPECT_TRUE(messages.Contains("Il programma ora si chiude: riavviarlo per lavorare con i dati ripristinati."));
    EXPECT_TRUE(app::QuitRequested);
    EXPECT_EQ(Slurp(clients), clientsBefore);
    for (const std::string& name : documents)
        EXPECT_EQ(Slurp(ArchiveFolder() + "/" + name), Slurp(backup + name)) << name;
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Slurp(lastValues), lastValuesBefore);  // the closing saved nothing of the run
    EXPECT_TRUE(platform::FileExists(core::BuildDataFolderPath("D_Install.txt")));
    EXPECT_TRUE(platform::FileExists(core::GetPlacementFileName("Form1")));
    const QStringList aside = QDir(QString::fromStdString(core::OtherFolder)).entryList({"Prima del ripristino *"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(Slurp(core::OtherFolder + aside[0].toStdString() + "/Archivi/" + core::GetFileNameOfPath(clients)),
              clientsBefore + std::string(33, 'X'));
}

// A restore stopped while its files were being moved into place (here the disk refuses every move into
// the archive folder after the first) is finished by the next start of the program, before anything
// reads the data, and the start says so, naming the folder that keeps the data from before.
TEST_F(AdminWindowsTest, TheNextStartFinishesARestoreStoppedWhileMovingItsFiles) {
    Start();
    SaveInvoices(2);
    ASSERT_EQ(admin::RunPeriodicBackup(false), admin::BackupResult::Written);
    const std::string set = admin::BackupTargetFolder(3) + "/";
    const std::string clients = platform::FindPathCaseInsensitive(ArchiveFolder() + "/CLIENTI.A1R");
    ASSERT_TRUE(platform::SaveWholeFile(clients, Slurp(clients) + std::string(33, 'X')));
    std::vector<std::string> documents;
    for (const platform::FolderEntry& e : platform::ListFolder(ArchiveFolder()))
        if (e.name.rfind("FT_", 0) == 0) documents.push_back(e.name);
    ASSERT_GE(documents.size(), 4u);
    int moves = 0;
    const std::string into = platform::NativePath(ArchiveFolder() + "/");
    platform::SetFileFaultHook([&](const platform::FileFaultPoint& p) {
        // A move into the archive folder itself, not into a folder inside it, and not a file's own save.
        const bool move = p.step == platform::FileStep::Rename && p.path.rfind(into, 0) == 0 &&
                          p.path.find('/', into.size()) == std::string::npos &&
                          p.path.find(".tmp~") == std::string::npos;
        return move && ++moves > 1 ? platform::FileFault::Fail : platform::FileFault::None;
    });
    admin::RestoreRequest request;
    request.source = set;
    request.options.all = true;
    const admin::RestoreResult stopped = admin::RunRestoreCopy(request, {});
    platform::SetFileFaultHook({});
    ASSERT_TRUE(stopped.dataChanged);
    EXPECT_TRUE(messages.Contains("Sar\xE0 completato al prossimo avvio del programma"));
    ASSERT_TRUE(platform::FileExists(admin::RestoreJournalPath()));

    // The program ends as after a restore and starts again.
    app::QuitRequested = true;
    delete window;
    window = nullptr;
    archives::ResetArchiveGlobals();
    messages.Clear();
    window = new TForm1(Base() + "brevoria-test");
    EXPECT_TRUE(messages.Contains("si \xE8 interrotto ed \xE8 stato completato ora"));
    EXPECT_TRUE(messages.Contains("I dati di prima del ripristino sono in: " + stopped.asideFolder));
    EXPECT_FALSE(platform::FileExists(admin::RestoreJournalPath()));
    EXPECT_EQ(Slurp(clients), Slurp(set + "CLIENTI.A1R"));
    for (const std::string& name : documents)
        EXPECT_EQ(Slurp(ArchiveFolder() + "/" + name), Slurp(set + name)) << name;
}

TEST_F(AdminWindowsTest, RestoreAnsweredNoOpensNothing) {
    Start();
    bool opened = false;
    admin::SetCpxPerTestDriver([&](admin::TFormCpxPer&) {
        opened = true;
        return 0;
    });
    messages.answers = {core::AnswerNo};
    Menu("&Utilit\xE0 > Importa e Ripristina Archivi");
    EXPECT_FALSE(opened);
    EXPECT_FALSE(app::QuitRequested);
}

TEST_F(AdminWindowsTest, DeletingTheLastTwoInvoicesGivesTheirNumbersBack) {
    Start();
    SaveInvoices(10);
    admin::SetCancDcTestDriver([&](admin::TFormCancDc& w) {
        EXPECT_EQ(S(w.LabelTitolo->text()), "Cancella Fatture");
        EXPECT_EQ(w.SpinEditNumero->value(), 10);
        EXPECT_EQ(S(w.LabelDocumento->text()), "Cliente 10");
        EXPECT_EQ(S(w.RadioGroupScelta->Button(2)->text()), "TUTTI   i  documenti (10)");
        w.SpinEditNumero->setValue(11);  // a free number: nothing to delete
        EXPECT_EQ(S(w.LabelDocumento->text()), "");
        EXPECT_FALSE(w.BitBtnCancella->isEnabled());
        w.RadioGroupScelta->Button(1)->click();
        EXPECT_TRUE(w.BitBtnCancella->isEnabled());
        EXPECT_FALSE(w.SpinEditDal->isHidden());
        w.SpinEditDal->setValue(9);
        w.SpinEditAl->setValue(10);
        w.BitBtnCancella->click();
        return w.result();
    });
    Menu("&Fatture > Cancella");
    EXPECT_TRUE(messages.Contains("Cancellati Documenti: 9 10"));
    EXPECT_EQ(InvoiceName(9), "");
    EXPECT_EQ(InvoiceName(8), "Cliente 8");
    documents::CurrentDocumentYear = documents::StartYear;
    documents::SetCurrentSeries(0);
    documents::NextDocumentId();
    EXPECT_EQ(documents::CurrentDocumentNumber, 9);
}

// "TUTTI" counts the documents the year still holds, not the last number: after 2..4 of ten went (the
// counter stays at 10), the choice says 7.
TEST_F(AdminWindowsTest, TheWholeYearChoiceCountsTheDocumentsLeft) {
    Start();
    SaveInvoices(10);
    const auto deleteRange = [](int from, int to) {
        return [from, to](admin::TFormCancDc& w) {
            w.RadioGroupScelta->Button(1)->click();
            w.SpinEditDal->setValue(from);
            w.SpinEditAl->setValue(to);
            w.BitBtnCancella->click();
            return w.result();
        };
    };
    admin::SetCancDcTestDriver(deleteRange(2, 4));
    Menu("&Fatture > Cancella");
    ASSERT_TRUE(messages.Contains("Cancellati Documenti: 2 3 4"));
    std::string label;
    admin::SetCancDcTestDriver([&label](admin::TFormCancDc& w) {
        EXPECT_EQ(w.SpinEditNumero->value(), 10);
        label = S(w.RadioGroupScelta->Button(2)->text());
        return w.result();
    });
    Menu("&Fatture > Cancella");
    EXPECT_EQ(label, "TUTTI   i  documenti (7)");
}

TEST_F(AdminWindowsTest, IntegrityCheckListsAndRepairsADriftedMirror) {
    Start();
    SaveInvoices(3);
    // The mirror loses invoice 2.
    const std::string mirrorKey = documents::DocArchivePath("KEY", true);
    std::string key = Slurp(mirrorKey);
    key[2 * documents::KeyRecordSize + 15] = 'A';
    ASSERT_TRUE(platform::SaveWholeFile(mirrorKey, key));
    admin::SetCntArcTestDriver([](admin::TFormCntArc& w) {
        EXPECT_TRUE(w.LabelPeriodico->isHidden());  // opened from the menu
        EXPECT_TRUE(w.CheckBoxAnagrafica->isChecked() && w.CheckBoxDocumenti->isChecked());
        w.BitBtnControlla->click();
        return w.result();
    });
    std::string listed;
    QTimer::singleShot(0, [&listed] {
        // The error list opens in the text viewer once the check has run.
        std::function<void(int)> poll = [&listed, &poll](int tries) {
            auto* viewer = qobject_cast<core::TFormAgg*>(QApplication::activeModalWidget());
            if (viewer && viewer->isVisible()) {
                listed = S(viewer->Memo1->toPlainText());
                viewer->BitBtn1->click();
            } else if (tries > 0) {
                QTimer::singleShot(5, [&poll, tries] { poll(tries - 1); });
            }
        };
        poll(2000);
    });
    Menu("&Utilit\xE0 > Controllo Archivi");
    EXPECT_NE(listed.find("copia di sicurezza diversa dall'archivio: copia di sicurezza ripristinata"),
              std::string::npos) << listed;
    EXPECT_EQ(core::IntegrityCheckLastDate, core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear));
    EXPECT_EQ(documents::DocArchivePath("KEY", true), mirrorKey);
    EXPECT_EQ(Slurp(mirrorKey)[2 * documents::KeyRecordSize + 15], 'N');
    // Checked again: nothing left.
    messages.Clear();
    Menu("&Utilit\xE0 > Controllo Archivi");
    EXPECT_TRUE(messages.Contains("Controllo Terminato (controllati 3 documenti), non \xE8 stata trovata nessuna anomalia"));
}

// One invoice checked is told in the singular; the warning before the check says it "può richiedere"
// some minutes.
TEST_F(AdminWindowsTest, IntegrityCheckOfOneInvoiceSaysOneDocument) {
    Start();
    SaveInvoices(1);
    std::string warning;
    admin::SetCntArcTestDriver([&](admin::TFormCntArc& w) {
        warning = S(w.LabelAvviso->text());
        w.BitBtnControlla->click();
        return w.result();
    });
    Menu("&Utilit\xE0 > Controllo Archivi");
    EXPECT_TRUE(messages.Contains("Controllo Terminato (controllato 1 documento), non \xE8 stata trovata nessuna"));
    EXPECT_NE(warning.find("L'operazione pu\xF2 richiedere alcuni minuti"), std::string::npos) << warning;
}

TEST_F(AdminWindowsTest, SupportFolderWithTheInvoicesOfAYear) {
    Start();
    SaveInvoices(2);
    WriteFile("Dati/Archivi/TamberPkey.dat", "utenti");
    admin::SetInvDatTestDriver([](admin::TFormInvDat& w) {
        EXPECT_FALSE(w.BitBtnCrea->isEnabled());
        EXPECT_TRUE(w.SpinEditAnno->isHidden());
        w.CheckBoxFatture->click();
        EXPECT_FALSE(w.SpinEditAnno->isHidden());
        EXPECT_EQ(w.SpinEditAnno->value(), documents::StartYear);
        EXPECT_TRUE(w.BitBtnCrea->isEnabled());
        w.BitBtnCrea->click();
        return w.result();
    });
    Menu("&Guida > Invio Dati in Assistenza");
    const std::string folder = core::TempFolder + "InvioDati-" + std::to_string(core::TodayDay) + "-" +
                               std::to_string(core::TodayMonth) + "-" + std::to_string(core::TodayYear) + "/";
    EXPECT_TRUE(platform::FileExists(folder + core::GetFileNameOfPath(documents::DocArchivePath("KEY", false))));
    EXPECT_TRUE(platform::FileExists(folder + core::GetFileNameOfPath(documents::DocArchivePath("KEY", true))));
    EXPECT_FALSE(platform::FileExists(folder + "TamberPkey.dat"));
    ASSERT_FALSE(shell.empty());
    EXPECT_EQ(shell.back().kind, "explore");
}

TEST_F(AdminWindowsTest, ErrorListSearch) {
    Start();
    WriteFile("Dati/Sys/ErrorNumGlobal.tmp", "01/03/2018 10:00:00 - INS. FT N. 4\r\n\r\n01/03/2018 10:05:00 - INS. CLIENTE\r\n"
                                             "02/03/2018 09:00:00 - MOD. FT N. 5\r\n");
    bool driven = false;
    std::vector<std::string> printed;
    admin::SetVisLogTestDriver([&](admin::TFormVisLog& w) {
        driven = true;
        EXPECT_EQ(w.windowTitle(), "Lista Errori");
        EXPECT_EQ(w.VisibleRows(), 3);  // the blank line is left out
        EXPECT_EQ(core::GridCell(w.StringGrid1, 3, 1), "02/03/2018 09:00:00 - MOD. FT N. 5");
        w.EditCerca[0]->setText("ins.");
        w.EditCerca[1]->setText("ft");
        w.BitBtnCerca->click();
        EXPECT_EQ(w.VisibleRows(), 1);
        EXPECT_EQ(S(w.LabelTrovati->text()), "Tovati 1");
        w.RadioGroupModo->Button(1)->click();  // "o"
        w.BitBtnCerca->click();
        EXPECT_EQ(w.VisibleRows(), 3);
        w.EditCerca[1]->clear();
        w.BitBtnCerca->click();
        EXPECT_EQ(w.VisibleRows(), 2);
        w.BitBtnTutti->click();
        EXPECT_EQ(w.VisibleRows(), 3);
        // "Stampa" prints the rows shown through the grid print, titled with the window's caption.
        QTimer::singleShot(0, [&printed] {
            auto* print = qobject_cast<printing::TFormAntStGrf*>(QApplication::activeModalWidget());
            if (!print) return;
            printed = {S(print->Edit1->text()), std::to_string(print->job.lastRow)};
            print->BitBtn_Chiudi->click();
        });
        w.BitBtnStampa->click();
        return 0;
    });
    Menu("&Utilit\xE0 > Lista Errori");
    EXPECT_TRUE(driven);
    EXPECT_EQ(printed, (std::vector<std::string>{core::FormatPrintDatePrefix() + "Lista Errori", "3"}));
}

// The main window's own runs: at start, from the timer, and at exit before the last values are saved,
// so the new date reaches "tbultima.dat".
TEST_F(AdminWindowsTest, BackupAtStartAtTheSetTimeAndAtExit) {
    app::PrepareInstallation();
    core::LoadSystemSettings("");
    core::BackupAtStart = true;
    core::BackupFolder3Enabled = core::BackupFolder2Enabled = false;
    core::BackupFolder1IntervalDays = 0;
    ASSERT_TRUE(core::SaveSystemSettings());
    window = new TForm1(Base() + "brevoria-test");
    NameTheBusiness();
    window->show();
    const std::string marker = admin::BackupTargetFolder(1) + "/0-Data.txt";
    EXPECT_TRUE(platform::FileExists(marker));

    ASSERT_TRUE(platform::RemoveFile(marker));
    core::TimedBackupEnabled = true;
    core::TimedBackupHour = 13;
    core::TimedBackupMinute = 30;
    app::ArmTimedBackup(true);
    EXPECT_FALSE(app::CheckTimedBackup(13, 29));
    EXPECT_FALSE(platform::FileExists(marker));
    EXPECT_TRUE(app::CheckTimedBackup(13, 30));
    EXPECT_TRUE(platform::FileExists(marker));

    ASSERT_TRUE(platform::RemoveFile(marker));
    core::BackupFolder1LastDate = 0;
    window->close();
    EXPECT_TRUE(platform::FileExists(marker));
    const int today = core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear);
    core::BackupFolder1LastDate = 0;
    ASSERT_TRUE(core::LoadLastValues(""));
    EXPECT_EQ(core::BackupFolder1LastDate, today);
}
