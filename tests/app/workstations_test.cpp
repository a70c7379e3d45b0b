// An office with two workstations set up only through the program's own windows: the server keeps the
// archives, the till's working folders point at the server's shared archive folder; both switch on
// multi-workstation mode with their own number and name. Started as two real programs on the one
// shared folder, each is connected as its own workstation and both see workstations 1 and 2; the till
// deletes invoices beside the server without waiting on its own locks, and never one the server has open.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <csignal>
#include <deque>
#include <optional>

#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_cancdc.h"
#include "admin/ui/tform_datsys.h"
#include "admin/ui/tform_sysazi.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "app/wiring.h"
#include "archives/archive_model.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/named_locks.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/ui/message_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/type_parameters.h"
#include "invoice_steps.h"
#include "program_fixture.h"
#include "platform/cp1252.h"
#include "support/document_open_elsewhere.h"
#include "support/modal_script.h"
#include "support/test_support.h"

namespace {

class TwoWorkstationsTest : public testing_support::BaseFolderTest {
protected:
    void TearDown() override {
        if (tillWindow) {
            core::SetMessageBackend(&messages);
            invoice_steps::UnwireEditing();
            app::QuitRequested = true;  // nothing is saved when the test window goes
            delete tillWindow;
            tillWindow = nullptr;
            archives::ResetArchiveGlobals();
            core::DropPresenceHold();
            core::FreeMessageWindows();
        }
        admin::SetSysAziTestDriver(nullptr);
        admin::SetDatSysTestDriver(nullptr);
        core::SetFileDialogHook(nullptr);
        for (QProcess* p : {&server, &till}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(30000);
            }
        }
        BaseFolderTest::TearDown();
    }

    QProcessEnvironment Environment(const std::string& home, const std::string& name, bool quitAfterStart) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BREVORIA_HOME", QString::fromStdString(home));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("BREVORIA_MESSAGE_LOG", QString::fromStdString(Base() + name + ".log"));
        // Two computers: each program has its own temporary folder, so its own single-copy lock.
        const QString tmp = QString::fromStdString(Base() + "tmp-" + name);
        QDir().mkpath(tmp);
        env.insert("TMPDIR", tmp);
        if (quitAfterStart) env.insert("BREVORIA_QUIT_AFTER_START", "1");
        else env.remove("BREVORIA_QUIT_AFTER_START");
        return env;
    }
    void Start(QProcess& p, const std::string& home, const std::string& name, bool quitAfterStart) {
        p.setProcessEnvironment(Environment(home, name, quitAfterStart));
        p.start(QString::fromStdString(testing_support::ExecutablePath()), {});
        ASSERT_TRUE(p.waitForStarted(testing_support::kProgramHangMs));
    }
    void Install(const std::string& home, const std::string& name) {
        QProcess first;
        Start(first, home, name, true);
        ASSERT_TRUE(first.waitForFinished(testing_support::kProgramHangMs));
        ASSERT_EQ(first.exitCode(), 0);
    }
    std::string Log(const std::string& name) const { return ReadFile(name + ".log"); }

    // This process becomes the installation at `home`, as the program is after its start, and the user
    // works the workstation tab of "Dati Sistema".
    void ConfigureThroughTheWindow(const std::string& home, const std::function<void(admin::TFormDatSys&)>& work) {
        testing_support::ResetProgramState();
        core::SetMessageBackend(&messages);
        app::SetInstallation(testing_support::SourceDir() + "/share", home);
        app::SetProgramFolders();
        core::LoadCompanyData(false);
        core::LoadLastValues("");
        core::LoadSystemSettings("");
        bool shown = false;
        admin::SetDatSysTestDriver([&](admin::TFormDatSys& w) {
            shown = true;
            w.PageControl1->setCurrentWidget(w.TabSheet_Multiutenza);
            work(w);
            w.BitBtn_OK->click();
            return w.result();
        });
        admin::ShowSystemSettings(false, true);
        ASSERT_TRUE(shown);
    }

    // The workstations connected to the shared folder, as the workstation tab lists them.
    std::string Connected() const {
        core::MultiWorkstationEnabled = true;
        core::MaxWorkstations = 2;
        core::SetWorkingFolders(sharedFolder, sharedFolder, "", "", "");
        return core::ListConnectedUsers();
    }
    template <typename F>
    static bool WaitFor(F condition) {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > testing_support::kProgramHangMs) return false;
            QThread::msleep(20);
        }
        return true;
    }

    void SetUpOffice();
    void StartTill();

    QProcess server, till;
    app::TForm1* tillWindow = nullptr;  // the till as this process runs it
    core::WidgetMessageBackend widgets;
    std::string serverHome, tillHome, sharedFolder;
};

void Tick(QCheckBox* box) {
    if (!box->isChecked()) box->click();
}

}  // namespace

// The office as the user sets it up: both installed, the server made workstation 1 of 2 and running,
// the till made workstation 2 of 2 on the server's shared archive folder (not running yet).
void TwoWorkstationsTest::SetUpOffice() {
    serverHome = Base() + "server";
    tillHome = Base() + "cassa";
    Install(serverHome, "server");
    Install(tillHome, "cassa");
    sharedFolder = serverHome + "/Dati/Archivi/";
    ASSERT_TRUE(core::FileExistsAt(sharedFolder + "Clienti.A1R"));

    // The server keeps its own archive folder and becomes workstation 1 of 2.
    ConfigureThroughTheWindow(serverHome, [](admin::TFormDatSys& w) {
        EXPECT_EQ(w.Edit_Server->text(), ".Archivi/");
        Tick(w.CheckBox_Multi);
        w.SpinEdit_MaxPost->setValue(2);
        w.SpinEdit_Utente->setValue(1);
        w.Edit_Nome->setText("Server");
    });
    EXPECT_TRUE(core::MultiWorkstationEnabled);
    EXPECT_TRUE(core::IsServerWorkstation);
    // The office's shared business data now live in the shared folder.
    EXPECT_TRUE(core::FileExistsAt(sharedFolder + "BRndkey_Multi.DAT"));

    // The server runs first, as the manual says: it starts the shared files the workstations work through.
    Start(server, serverHome, "server", false);
    ASSERT_TRUE(WaitFor([&] { return Connected() == "1"; })) << Connected() << Log("server");

    // The till chooses the server's shared archive folder and becomes workstation 2.
    ConfigureThroughTheWindow(tillHome, [&](admin::TFormDatSys& w) {
        core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) {
            return sharedFolder + "Nome";
        });
        w.Button_SelServer->click();
        EXPECT_EQ(platform::FromQt(w.Edit_Server->text()), sharedFolder);
        // The other folders follow the archive folder.
        EXPECT_EQ(platform::FromQt(w.Edit_FattPA->text()), sharedFolder + "Xml");
        Tick(w.CheckBox_Multi);
        w.SpinEdit_MaxPost->setValue(2);
        w.SpinEdit_Utente->setValue(2);
        w.Edit_Nome->setText("Cassa");
    });
    EXPECT_EQ(core::ServerFolder, sharedFolder);
    EXPECT_EQ(core::WorkstationNumber, 2);
    EXPECT_FALSE(core::IsServerWorkstation);
}

TEST_F(TwoWorkstationsTest, TwoProgramsOnOneSharedFolderSeeEachOtherAsWorkstationsOneAndTwo) {
    ASSERT_NO_FATAL_FAILURE(SetUpOffice());
    // A second till is set up with the same number while the first one is not running yet.
    const std::string secondTillHome = Base() + "cassa2";
    Install(secondTillHome, "cassa2");
    ConfigureThroughTheWindow(secondTillHome, [&](admin::TFormDatSys& w) {
        w.Edit_Server->setText(platform::ToQt(sharedFolder));
        Tick(w.CheckBox_Multi);
        w.SpinEdit_MaxPost->setValue(2);
        w.SpinEdit_Utente->setValue(2);
        w.Edit_Nome->setText("Cassa 2");
    });

    // Both programs run on the one folder.
    Start(till, tillHome, "cassa", false);
    ASSERT_TRUE(WaitFor([&] { return Connected() == "1  - 2"; })) << Connected() << Log("cassa");
    for (const char* name : {"server", "cassa"}) {
        EXPECT_EQ(Log(name).find("duplicato"), std::string::npos) << Log(name);
        EXPECT_EQ(Log(name).find("non trovato"), std::string::npos) << Log(name);
    }

    // The second till starts with the number the first one runs as: it is told, is offered the workstation
    // tab (closed unchosen, unattended) and ends; the first till's token is still its own.
    // The tokens are the slot file's first records (the header, then one per workstation); the archives'
    // holds after them come and go as the running programs read.
    const auto tokens = [&] { return ReadFile("server/Dati/Archivi/InfoMu.dat").substr(0, 3 * 4); };
    const std::string tokensBefore = tokens();
    {
        QProcess secondTill;
        Start(secondTill, secondTillHome, "cassa2", false);
        ASSERT_TRUE(secondTill.waitForFinished(testing_support::kProgramHangMs)) << Log("cassa2");
        EXPECT_EQ(secondTill.exitCode(), 0);
    }
    EXPECT_NE(Log("cassa2").find("Il codice identificativo utente 2 \xE8 gi\xE0 usato"), std::string::npos)
        << Log("cassa2");
    EXPECT_NE(Log("cassa2").find("window: Dati Sistema"), std::string::npos) << Log("cassa2");
    EXPECT_EQ(tokens(), tokensBefore);
    EXPECT_EQ(Connected(), "1  - 2");

    // Each leaves the office when it is closed.
    ::kill(static_cast<pid_t>(till.processId()), SIGTERM);
    ASSERT_TRUE(till.waitForFinished(testing_support::kProgramHangMs));
    EXPECT_EQ(till.exitCode(), 0);
    EXPECT_EQ(Connected(), "1");
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(testing_support::kProgramHangMs));
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_EQ(Connected(), "");
}

// A file of the till's set-up is found damaged at its start (filled with zeros, so it no longer tells the
// workstation's number or the number of workstations): the safety copy offered is the till's own, taken "Si"
// it keeps the till workstation 2 of 2, and the till starts beside the server with no "number in use" and no
// set-up to retype. The company file is written once, at the till's set-up, and never again: it has its copy
// all the same.
TEST_F(TwoWorkstationsTest, ADamagedSetUpFileOnTheTillComesBackFromItsOwnCopy) {
    ASSERT_NO_FATAL_FAILURE(SetUpOffice());
    ASSERT_EQ(ReadFile("cassa/Dati/BRndkey.Old"), ReadFile("cassa/Dati/BRndkey.DAT")) << "the set-up's copy";
    for (const std::string name : {"Sys/tbSys.dat", "BRndkey.DAT"}) {
        SCOPED_TRACE(name);
        const std::string file = "cassa/Dati/" + name;
        const std::string whole = ReadFile(file);
        WriteFile(file, std::string(whole.size(), '\0'));

        Start(till, tillHome, "cassa", false);  // unattended, the copy offered is taken
        ASSERT_TRUE(WaitFor([&] { return Connected() == "1  - 2" || till.waitForFinished(0); })) << Log("cassa");
        EXPECT_EQ(Connected(), "1  - 2") << Log("cassa");
        const std::string log = Log("cassa");
        const std::string fileName = core::GetFileNameOfPath(name);
        EXPECT_NE(log.find("ask: Il file parametri \"" + fileName + "\" \xE8 danneggiato"), std::string::npos) << log;
        EXPECT_EQ(log.find("non ha copie di sicurezza integre"), std::string::npos) << log;
        EXPECT_EQ(log.find("\xE8 gi\xE0 usato"), std::string::npos) << log;
        EXPECT_EQ(log.find("window: Dati Sistema"), std::string::npos) << log;
        EXPECT_EQ(ReadFile(file), whole) << "the file whole again, with the till's set-up";

        ::kill(static_cast<pid_t>(till.processId()), SIGTERM);
        ASSERT_TRUE(till.waitForFinished(testing_support::kProgramHangMs));
        WriteFile("cassa.log", "");
    }
}

namespace {

// The program tests' steps that write an invoice through the engine.
struct InvoiceSteps : testing_support::ProgramTest {
    using ProgramTest::SaveInvoice;
};

// The invoices of this year, series A, as the till's archive holds them: 1..10 for the client, saved as the
// editor saves them, on an archive emptied first (the number counter at 10).
void TenInvoices(int client) {
    using namespace documents;
    CurrentDocumentType = 1;
    CurrentDocumentYear = StartYear = core::TodayYear;
    SetCurrentSeries(0);
    LoadCurrentDocParams();
    for (const char* ext : {"TST", "KEY", "DTT", "DSV", "NID", "DAT"})
        for (const bool mirror : {false, true}) QFile::remove(QString::fromStdString(DocArchivePath(ext, mirror)));
    for (int n = 1; n <= 10; ++n) ASSERT_NO_FATAL_FAILURE(InvoiceSteps::SaveInvoice(client, {22}, n));
    CurrentDocumentNumber = 10;
    UpdateDocumentIdCounter();
}

// The invoices of this year that the archive holds, by their keys.
std::vector<int> LiveInvoices() {
    using namespace documents;
    CurrentDocumentType = 1;
    CurrentDocumentYear = core::TodayYear;
    SetCurrentSeries(0);
    std::vector<int> live;
    for (int n = 1; n <= 10; ++n) {
        CurrentDocumentNumber = n;
        if (LoadDocumentHeader() && IsLiveDocument()) live.push_back(n);
    }
    return live;
}

// The number the next new invoice gets.
int NextInvoiceNumber() {
    documents::CurrentDocumentType = 1;
    documents::CurrentDocumentYear = core::TodayYear;
    documents::SetCurrentSeries(0);
    documents::NextDocumentId();
    return documents::CurrentDocumentNumber;
}

}  // namespace

// The till as the program starts on its installation (workstation 2 of the office, on the server's shared
// folder), in this process; the business is left unnamed, as the unattended start leaves it.
void TwoWorkstationsTest::StartTill() {
    testing_support::ResetProgramState();
    core::SetMessageBackend(&messages);
    admin::SetSysAziTestDriver([](admin::TFormSysAzi& w) {
        w.BitBtn_Annulla->click();
        return w.result();
    });
    app::SetInstallation(testing_support::SourceDir() + "/share", tillHome);
    app::WireModules();
    tillWindow = new app::TForm1(Base() + "brevoria-cassa");
    ASSERT_FALSE(app::QuitRequested);
    ASSERT_EQ(core::WorkstationNumber, 2);
    ASSERT_TRUE(core::MultiWorkstationEnabled);
    core::SetMessageBackend(&widgets);
}

// "Fatture > Cancella" on the till, the office made by the program's first starts and set up through its
// windows. With the server running and doing nothing: one invoice, a range, the last invoice and the whole
// year go with no question about the till's own lock and one message saying what went, the counter as a
// single workstation leaves it. With the server (a process of its own, after the program's server closed)
// having one of them open as the editor opens it: that invoice is named with the workstation holding it,
// never deleted (asked about when others are to go), and the server then saves its change to it.
TEST_F(TwoWorkstationsTest, CancellaOnTheTillNeverWaitsOnItselfNorDeletesAnInvoiceOpenOnTheServer) {
    using testing_support::ActiveModalWindowOf;
    ASSERT_NO_FATAL_FAILURE(SetUpOffice());
    ASSERT_NO_FATAL_FAILURE(StartTill());
    app::LoadArchivesIfPending();
    const int client = invoice_steps::AddClient({{1, "Rossi Mario Srl"}});
    const std::string year = std::to_string(core::TodayYear);
    const std::string open7 = "Il documento N. 7 \xE8 in uso dalla postazione N\xB0 1 - Server.";
    enum Choice { One = 0, Range = 1, All = 2 };
    struct Case {
        const char* what;
        Choice choice;
        int from, to;
        int open;  // the invoice the server has open (0: none)
        std::deque<int> answers;
        std::vector<int> live;
        int next;
        std::vector<std::string> told;
    };
    const std::vector<Case> cases = {
        {"one", One, 5, 5, 0, {}, {1, 2, 3, 4, 6, 7, 8, 9, 10}, 11, {"Cancellato Documento N. 5"}},
        {"range", Range, 6, 8, 0, {}, {1, 2, 3, 4, 5, 9, 10}, 11, {"Cancellati Documenti: 6 7 8"}},
        {"the last", One, 10, 10, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, {"Cancellato Documento N. 10"}},
        {"the year", All, 0, 0, 0, {core::AnswerYes}, {}, 1,
         {"Confermi la cancellazione di tutti i documenti relativi all'anno " + year + "?",
          "Cancellati tutti i documenti dell'anno " + year}},
        {"one, open on the server", One, 7, 7, 7, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11,
         {"Nessun documento cancellato.\r\n" + open7}},
        {"range, one open on the server", Range, 6, 8, 7, {core::AnswerYes}, {1, 2, 3, 4, 5, 7, 9, 10}, 11,
         {open7 + "\r\nCancellare gli altri documenti?",
          "Cancellati Documenti: 6 8\r\nNon cancellati perch\xE9 in uso su altre postazioni: 7"}},
        {"the last, open on the server", One, 10, 10, 10, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11,
         {"Nessun documento cancellato.\r\nIl documento N. 10 \xE8 in uso dalla postazione N\xB0 1 - Server."}},
        {"the year, one open on the server", All, 0, 0, 7, {core::AnswerYes, core::AnswerYes}, {7}, 8,
         {"Confermi la cancellazione di tutti i documenti relativi all'anno " + year + "?",
          open7 + "\r\nCancellare gli altri documenti?",
          "Cancellati Documenti: 1 2 3 4 5 6 8 9 10\r\nNon cancellati perch\xE9 in uso su altre postazioni: 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(TenInvoices(client));
        std::optional<testing_support::ForkedWorkstation> server2;
        if (c.open) {
            // The server's program closes; the server works on in a process of its own, with the invoice open.
            if (server.state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
                ASSERT_TRUE(server.waitForFinished(testing_support::kProgramHangMs));
                ASSERT_EQ(server.exitCode(), 0);
            }
            server2.emplace(testing_support::DocumentOpenElsewhere(c.open, 1, "Server", "Cliente cambiato"));
            ASSERT_EQ(server2->Receive(), "open");
        } else {
            ASSERT_EQ(core::ConnectedOtherWorkstations(), std::vector<int>{1}) << "the server runs beside the till";
            ASSERT_TRUE(core::OwnPresenceHeld());
        }
        testing_support::ModalScript s;
        s.Answers() = c.answers;
        std::string allLabel;
        s.WaitForWindow("TFormCancDc").Do([&c, &allLabel] {
            auto* w = ActiveModalWindowOf<admin::TFormCancDc>();
            ASSERT_NE(w, nullptr);
            allLabel = platform::FromQt(w->RadioGroupScelta->Button(All)->text());
            w->RadioGroupScelta->SetItemIndex(c.choice);
            if (c.choice == One) w->SpinEditNumero->setValue(c.from);
            if (c.choice == Range) {
                w->SpinEditDal->setValue(c.from);
                w->SpinEditAl->setValue(c.to);
            }
            w->BitBtnCancella->click();
        });
        s.Start();
        tillWindow->FindMenuAction("&Fatture > Cancella")->trigger();
        ASSERT_TRUE(s.Finished());
        EXPECT_EQ(allLabel, "TUTTI   i  documenti (10)");
        EXPECT_EQ(s.Messages(), c.told);
        EXPECT_EQ(LiveInvoices(), c.live);
        EXPECT_EQ(NextInvoiceNumber(), c.next);
        if (server2) {
            ASSERT_NO_FATAL_FAILURE(testing_support::SaveElsewhereAndCheck(*server2, c.open, "Cliente cambiato"));
        }
    }
}
