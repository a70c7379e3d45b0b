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
#include <QTest>
#include <QThread>
#include <csignal>
#include <deque>
#include <optional>

#include "admin/document_deletion.h"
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
#include "core/text_lists.h"
#include "core/ui/message_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_digest.h"
#include "documents/numbering.h"
#include "documents/stored_document.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_numfat.h"
#include "einvoice/ui/tform_docxml.h"
#include "invoice_steps.h"
#include "program_fixture.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "printing/ui/tform_fattst.h"
#include "support/document_open_elsewhere.h"
#include "support/fault_hooks.h"
#include "support/forked_workstation.h"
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

    // The server's program closed as its user closes it.
    void StopServer() {
        if (server.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
        ASSERT_TRUE(server.waitForFinished(testing_support::kProgramHangMs));
        ASSERT_EQ(server.exitCode(), 0);
    }
    // The server's program started again, unattended, run through its whole start and closed: its log holds
    // what it told and asked then.
    void StartServerAndQuit() {
        WriteFile("server.log", "");
        Start(server, serverHome, "server", true);
        ASSERT_TRUE(server.waitForFinished(testing_support::kProgramHangMs)) << Log("server");
        ASSERT_EQ(server.exitCode(), 0) << Log("server");
    }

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
    using ProgramTest::ClickButton;
    using ProgramTest::SaveInvoice;
    using ProgramTest::TypeLine;
};

// The invoices of this year, series A.
void UseInvoiceArchive() {
    using namespace documents;
    CurrentDocumentType = 1;
    CurrentDocumentYear = StartYear = core::TodayYear;
    SetCurrentSeries(0);
    LoadCurrentDocParams();
}

// The note a deletion keeps beside the invoices' archive while it works.
std::string DeletionNote() {
    UseInvoiceArchive();
    const std::string key = documents::DocArchivePath("KEY", false);
    return key.substr(0, key.size() - 3) + "CAN~";
}

// The invoices of this year, series A, as the till's archive holds them: 1..count for the client, saved as the
// editor saves them, on an archive emptied first (no deletion note left beside it; the number counter at count).
void Invoices(int client, int count) {
    using namespace documents;
    UseInvoiceArchive();
    QFile::remove(QString::fromStdString(platform::FindPathCaseInsensitive(DeletionNote())));
    for (const char* ext : {"TST", "KEY", "DTT", "DSV", "NID", "DAT"})
        for (const bool mirror : {false, true}) QFile::remove(QString::fromStdString(DocArchivePath(ext, mirror)));
    for (int n = 1; n <= count; ++n) ASSERT_NO_FATAL_FAILURE(InvoiceSteps::SaveInvoice(client, {22}, n));
    CurrentDocumentNumber = count;
    UpdateDocumentIdCounter();
}

void TenInvoices(int client) { Invoices(client, 10); }

// The fingerprint of invoice `number` as the archive holds it (empty when it holds none whole).
std::string SavedInvoice(int number) {
    using namespace documents;
    UseInvoiceArchive();
    StoredDocument stored;
    Verdict verdict;
    if (!ReadSavedDocument(number, stored, verdict) || !stored.Linked()) return {};
    return StoredDocumentDigest(stored);
}

// Workstation 1 ("Server"), a process of its own beside the till, deletes invoices from..to as "Cancella" does
// (every question answered "Si"), with `fault` on its write path: a hook that kills it leaves what a dead run
// leaves, its locks included. What it told, a line each; empty when it was killed.
std::string DeleteOnWorkstationOne(int from, int to, const platform::FileFaultHook& fault) {
    testing_support::ForkedWorkstation one([=](testing_support::ForkedWorkstation& self) {
        if (!testing_support::BecomeForkedWorkstation(1, "Server")) return false;
        auto* told = static_cast<core::RecordingMessageBackend*>(core::GetMessageBackend());
        told->defaultAnswer = core::AnswerYes;
        UseInvoiceArchive();
        platform::SetFileFaultHook(fault);
        (void)admin::DeleteDocumentRange(from, to);
        platform::SetFileFaultHook({});
        std::string texts;
        for (const auto& e : told->shown)
            if (e.kind != "wait") texts += (texts.empty() ? "" : "|") + e.text;
        // One line through the pipe: the texts' line breaks travel as another byte.
        std::replace(texts.begin(), texts.end(), '\n', '\x01');
        self.Send(texts.empty() ? "-" : texts);
        return true;
    });
    std::string told = one.Receive();
    std::replace(told.begin(), told.end(), '\x01', '\n');
    (void)one.Finish();
    return told;
}

// The steps of the write path that workstation 1's deletion of from..to takes, run whole in a process of its own.
int DeletionStepsOnWorkstationOne(int from, int to) {
    testing_support::ForkedWorkstation one([=](testing_support::ForkedWorkstation& self) {
        if (!testing_support::BecomeForkedWorkstation(1, "Server")) return false;
        static_cast<core::RecordingMessageBackend*>(core::GetMessageBackend())->defaultAnswer = core::AnswerYes;
        UseInvoiceArchive();
        const auto road = [=] { (void)admin::DeleteDocumentRange(from, to); };
        self.Send(std::to_string(testing_support::CountWriteSteps(road)));
        return true;
    });
    const int counted = std::atoi(one.Receive().c_str());
    (void)one.Finish();
    return counted;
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

namespace {

// Kills the process at its first write of a document header: the deletion's note is on the disk by then and its
// documents are locked, none of them cleared yet.
platform::FileFaultHook KilledAtTheFirstHeaderCleared() {
    return [](const platform::FileFaultPoint& p) {
        const std::string& path = p.path;
        if (p.step == platform::FileStep::Write && path.size() > 4 && path.compare(path.size() - 4, 4, ".TST") == 0)
            raise(SIGKILL);
        return platform::FileFault::None;
    };
}

}  // namespace

// The server deletes invoices 1 to 4 and is killed once its note is on the disk. The till frees what the dead
// server left (as "Sblocca Archivi" does), opens invoice 2 and changes its price, its number, client and date
// as they were. The server starts again: invoice 2 open on the till, nothing is finished, and it says why. The
// till saves invoice 2; the server's next start finishes the deletion over 1, 3 and 4, which are still what it
// noted, keeps invoice 2 with the till's price, and names it.
TEST_F(TwoWorkstationsTest, AStoppedDeletionFinishedAtTheNextStartKeepsAnInvoiceSavedSinceAndNamesIt) {
    ASSERT_NO_FATAL_FAILURE(SetUpOffice());
    ASSERT_NO_FATAL_FAILURE(StopServer());
    ASSERT_NO_FATAL_FAILURE(StartTill());
    app::LoadArchivesIfPending();
    const int client = invoice_steps::AddClient({{1, "Rossi Mario Srl"}});
    ASSERT_NO_FATAL_FAILURE(Invoices(client, 4));
    EXPECT_EQ(DeleteOnWorkstationOne(1, 4, KilledAtTheFirstHeaderCleared()), "");
    ASSERT_TRUE(platform::FileExists(platform::FindPathCaseInsensitive(DeletionNote())));
    ASSERT_TRUE(core::FreeLocksLeftBehind());

    using namespace documents;
    UseInvoiceArchive();
    CurrentDocumentNumber = 2;
    std::string lock = BuildDocumentLockName();
    ASSERT_TRUE(TryLockDocument(lock, false));
    ASSERT_TRUE(LoadDocument());
    CurrentDocumentLines->REC.PRZ = 250;
    RecalculateDocumentTotals();
    DocumentModified = true;

    ASSERT_NO_FATAL_FAILURE(StartServerAndQuit());
    std::string log = Log("server");
    EXPECT_NE(log.find("Cancellazione dei documenti interrotta non completata\r\nIl documento N. 2 \xE8 in uso dalla "
                       "postazione N\xB0 2"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("completata ora"), std::string::npos) << log;
    EXPECT_TRUE(platform::FileExists(platform::FindPathCaseInsensitive(DeletionNote())));

    ASSERT_TRUE(SaveDocument(false));
    core::ReleaseNamedLock(lock);
    EXPECT_EQ(LiveInvoices(), (std::vector<int>{1, 2, 3, 4}));
    const std::string savedByTheTill = SavedInvoice(2);

    ASSERT_NO_FATAL_FAILURE(StartServerAndQuit());
    log = Log("server");
    EXPECT_NE(log.find("Il programma si \xE8 interrotto durante una cancellazione di documenti: \xE8 stata completata "
                       "ora."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Non cancellati perch\xE9 salvati di nuovo dopo l'interruzione: 2"), std::string::npos) << log;
    EXPECT_EQ(LiveInvoices(), std::vector<int>{2});
    EXPECT_EQ(SavedInvoice(2), savedByTheTill);
    UseInvoiceArchive();
    CurrentDocumentNumber = 2;
    ASSERT_TRUE(LoadDocument());
    ASSERT_NE(CurrentDocumentLines, nullptr);
    EXPECT_DOUBLE_EQ(CurrentDocumentLines->REC.PRZ, 250);
    EXPECT_FALSE(platform::FileExists(platform::FindPathCaseInsensitive(DeletionNote())));
}

// The server killed at each step of the write path of its deletion of invoices 2 and 3, the till working beside
// it, then started again: its start asks nothing about what its dead run left locked (freed unasked, before
// anything waits on it), and finishes the deletion its note names, saying so, or finds none begun. Every
// invoice is then either deleted or as it was saved, 2 and 3 alike.
TEST_F(TwoWorkstationsTest, AServerKilledAtEachStepOfADeletionStartsAgainCleanly) {
    ASSERT_NO_FATAL_FAILURE(SetUpOffice());
    ASSERT_NO_FATAL_FAILURE(StopServer());
    ASSERT_NO_FATAL_FAILURE(StartTill());
    app::LoadArchivesIfPending();
    const int client = invoice_steps::AddClient({{1, "Rossi Mario Srl"}});
    ASSERT_NO_FATAL_FAILURE(Invoices(client, 4));
    const int steps = DeletionStepsOnWorkstationOne(2, 3);
    ASSERT_GT(steps, 0);
    // The counting run wrote the shared files of an office where nothing was held yet: the runs after it may take
    // fewer steps, and the last ones then end whole, which ends the walk.
    bool ranWhole = false;
    int killed = 0;
    for (int step = 1; step <= steps && !ranWhole && !HasFailure(); ++step) {
        SCOPED_TRACE("ucciso al passo " + std::to_string(step) + " di " + std::to_string(steps));
        ASSERT_NO_FATAL_FAILURE(Invoices(client, 4));
        std::vector<std::string> saved;
        for (int n = 1; n <= 4; ++n) saved.push_back(SavedInvoice(n));
        ranWhole = !DeleteOnWorkstationOne(2, 3, testing_support::KillingFaultHook(step, false, true)).empty();
        killed += ranWhole ? 0 : 1;
        const bool noted = platform::FileExists(platform::FindPathCaseInsensitive(DeletionNote()));

        ASSERT_NO_FATAL_FAILURE(StartServerAndQuit());
        const std::string log = Log("server");
        for (const char* asked : {"questa postazione in una sessione precedente", "Sbloccare l'Archivio",
                                  "Archivio occupato", "in uso dalla postazione N\xB0 1"})
            EXPECT_EQ(log.find(asked), std::string::npos) << log;
        const std::vector<int> live = LiveInvoices();
        for (int n = 1; n <= 4; ++n) {
            if (std::find(live.begin(), live.end(), n) != live.end())
                EXPECT_EQ(SavedInvoice(n), saved[size_t(n - 1)]) << "invoice " << n << " as saved";
            else
                EXPECT_TRUE(n == 2 || n == 3) << "invoice " << n << " deleted";
        }
        EXPECT_TRUE(live == (std::vector<int>{1, 4}) || live == (std::vector<int>{1, 2, 3, 4}))
            << testing::PrintToString(live);
        if (noted) {
            EXPECT_EQ(live, (std::vector<int>{1, 4}));
            EXPECT_NE(log.find("\xE8 stata completata ora"), std::string::npos) << log;
        }
        EXPECT_FALSE(platform::FileExists(platform::FindPathCaseInsensitive(DeletionNote())));
        if (ranWhole) {
            EXPECT_EQ(live, (std::vector<int>{1, 4}));
        }
    }
    std::printf("[ figures  ] killed at %d steps\n", killed);
    EXPECT_TRUE(ranWhole) << "the last step ends the deletion whole";
    EXPECT_GT(killed, 10);
}

// "Fatture > Crea il Formato Elettronico (Xml)" on the till, invoice 5: while its e-invoice window is open the
// till holds the invoice, and the server's deletion of it deletes nothing and names the till; once the window
// is closed the deletion goes.
TEST_F(TwoWorkstationsTest, TheEInvoiceWindowFromTheMenuHoldsItsInvoiceAgainstADeletionOnTheServer) {
    using testing_support::ActiveModalWindowOf;
    ASSERT_NO_FATAL_FAILURE(SetUpOffice());
    ASSERT_NO_FATAL_FAILURE(StopServer());
    ASSERT_NO_FATAL_FAILURE(StartTill());
    app::LoadArchivesIfPending();
    const int client = invoice_steps::AddClient({{1, "Rossi Mario Srl"}});
    ASSERT_NO_FATAL_FAILURE(TenInvoices(client));
    // Invoice 5 is an electronic invoice, as its header window marks it.
    UseInvoiceArchive();
    documents::CurrentDocumentNumber = 5;
    ASSERT_TRUE(documents::LoadDocument());
    documents::CurrentDocumentHeader.REC.FatturaPaOk = true;
    ASSERT_TRUE(documents::SaveDocument(false));
    std::string toldWhileOpen;
    bool opened = false;
    einvoice::SetDocXmlTestDriver([&](einvoice::TFormDocXml&) {
        opened = true;
        toldWhileOpen = DeleteOnWorkstationOne(5, 5, {});
    });
    testing_support::ModalScript s;
    s.WaitForWindow("TFormFattSt").Do([] {
        auto* w = ActiveModalWindowOf<printing::TFormFattSt>();
        ASSERT_NE(w, nullptr);
        w->RadioButton3->setChecked(true);
        w->SpinEdit4->setValue(5);
        w->BitBtn_FatturaPA->click();
        w->BitBtn_Chiudi->click();
    });
    s.Start();
    tillWindow->FindMenuAction("&Fatture > Crea il Formato Elettronico (Xml)")->trigger();
    ASSERT_TRUE(s.Finished());
    einvoice::SetDocXmlTestDriver(nullptr);
    ASSERT_TRUE(opened) << testing::PrintToString(s.Messages());
    EXPECT_EQ(toldWhileOpen, "Nessun documento cancellato.\r\nIl documento N. 5 \xE8 in uso dalla postazione N\xB0 2 - "
                             "Cassa.");
    EXPECT_EQ(LiveInvoices(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(DeleteOnWorkstationOne(5, 5, {}), "Cancellato Documento N. 5");
    EXPECT_EQ(LiveInvoices(), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10}));
}

// The till deletes its last invoice, 10, while the server types a new invoice, its number 11 reserved as the
// number window reserves it. The counter is not set back under the server's invoice (which is saved as 11: 10
// would be a gap no one was told of): the deletion says that 10 is not given again and why.
TEST_F(TwoWorkstationsTest, DeletingTheLastInvoiceWhileTheNextIsTypedElsewhereLeavesNoGapUntold) {
    using testing_support::ActiveModalWindowOf;
    ASSERT_NO_FATAL_FAILURE(SetUpOffice());
    ASSERT_NO_FATAL_FAILURE(StopServer());
    ASSERT_NO_FATAL_FAILURE(StartTill());
    app::LoadArchivesIfPending();
    const int client = invoice_steps::AddClient({{1, "Rossi Mario Srl"}});
    ASSERT_NO_FATAL_FAILURE(TenInvoices(client));
    testing_support::ForkedWorkstation typing([client](testing_support::ForkedWorkstation& self) {
        if (!testing_support::BecomeForkedWorkstation(1, "Server")) return false;
        UseInvoiceArchive();
        (void)documents::NextDocumentId();
        std::string lock = documents::BuildDocumentLockName();
        const bool reserved = documents::ReserveNewDocumentNumber(lock);
        const int number = documents::CurrentDocumentNumber;
        self.Send(reserved ? std::to_string(number) : "refused");
        if (!reserved || self.Receive() != "save") return false;
        InvoiceSteps::SaveInvoice(client, {22}, number);
        documents::CurrentDocumentNumber = number;
        documents::UpdateDocumentIdCounter();
        core::ReleaseNamedLock(lock);
        self.Send("saved");
        return true;
    });
    ASSERT_EQ(typing.Receive(), "11");

    testing_support::ModalScript s;
    s.WaitForWindow("TFormCancDc").Do([] {
        auto* w = ActiveModalWindowOf<admin::TFormCancDc>();
        ASSERT_NE(w, nullptr);
        w->RadioGroupScelta->SetItemIndex(0);
        w->SpinEditNumero->setValue(10);
        w->BitBtnCancella->click();
    });
    s.Start();
    tillWindow->FindMenuAction("&Fatture > Cancella")->trigger();
    ASSERT_TRUE(s.Finished());
    EXPECT_EQ(s.Messages(), std::vector<std::string>{"Cancellato Documento N. 10\r\nIl numero 10 non sar\xE0 "
                                                     "riassegnato: il documento N. 11 \xE8 in inserimento sulla "
                                                     "postazione N\xB0 1 - Server."});
    typing.Send("save");
    EXPECT_EQ(typing.Receive(), "saved");
    EXPECT_TRUE(typing.Finish());
    EXPECT_EQ(LiveInvoices(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(SavedInvoice(11).empty());
    EXPECT_EQ(NextInvoiceNumber(), 12);
}

namespace {

// Workstation 1 in a process of its own, holding the invoices' archive (`slot`) while the till works: it lets
// it go when the test says, or is killed holding it, so that its hold is left behind by a workstation that no
// longer runs.
std::function<bool(testing_support::ForkedWorkstation&)> HoldingTheInvoices(int slot, bool killed) {
    return [slot, killed](testing_support::ForkedWorkstation& self) {
        if (!testing_support::BecomeForkedWorkstation(1, "Server")) return false;
        const bool held = !core::LockSlot(slot, false);
        self.Send(held ? "held" : "failed");
        if (killed) ::raise(SIGKILL);
        self.Receive();
        core::UnlockSlot(slot, false, false);
        self.Send("released");
        self.Receive();
        return held;
    };
}

// The description of each line of the lines window.
std::vector<std::string> LineTexts(documents::TFormMfat3& w) {
    std::vector<std::string> texts;
    for (int row = 1;; ++row) {
        const std::string text = w.Cell(row, documents::LcDescription);
        if (core::TrimBlanks(text).empty()) return texts;
        texts.push_back(text);
    }
}

}  // namespace

// "Fatture > Modifica" of invoice 1 on the till, a line added, "Salva" while the server (a process of its own)
// holds the invoices' archive, or after a server killed while holding it left its hold behind. "Riprovare?"
// answered "No": one message saying the document was not saved and why (the holder named, or what to do about
// a hold left behind), no "Errore" without a cause, and the lines window comes back with the line added. Once
// the archive is free (let go, or freed by the server's next start), "Salva" again saves the line.
TEST_F(TwoWorkstationsTest, ARefusedSaveKeepsTheLinesWindowWithTheEditsAndARetrySavesThem) {
    ASSERT_NO_FATAL_FAILURE(SetUpOffice());
    // The server's program closes; the server works on in processes of its own.
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(testing_support::kProgramHangMs));
    ASSERT_NO_FATAL_FAILURE(StartTill());
    app::LoadArchivesIfPending();
    const int client = invoice_steps::AddClient({{1, "Rossi Mario Srl"}});
    core::SetWaitFunctionForTests([](double) {});  // the pauses between the tries are not waited for
    struct Case {
        const char* what;
        bool killed;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"held by the server", false,
         "Documento N. 1 non salvato: l'archivio \xE8 in uso dalla postazione N\xB0 1."},
        {"left held by a killed server", true,
         "Documento N. 1 non salvato: l'archivio \xE8 occupato." + core::LeftBehindAdvice(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Invoices(client, 1));
        const int slot = documents::DocArchiveLockId();
        std::optional<testing_support::ForkedWorkstation> holder;
        std::vector<std::string> windows;
        std::vector<std::vector<std::string>> linesShown;
        core::SetMessageBackend(&messages);
        messages.Clear();
        messages.answers = {core::AnswerNo};
        messages.defaultAnswer = core::AnswerNo;
        documents::SetEditingWindowDriver([&](QDialog& w) -> int {
            windows.push_back(w.objectName().toStdString());
            auto* number = qobject_cast<documents::TFormNumFat*>(&w);
            if (!number) return QDialog::Rejected;
            number->SpinEdit1->setValue(1);
            number->BitBtn1->click();  // "Modifica"
            return w.result();
        });
        documents::SetMfat3TestDriver([&](documents::TFormMfat3& w) {
            linesShown.push_back(LineTexts(w));
            if (linesShown.size() == 1) {
                QTableWidget* grid = testing_support::Child<QTableWidget>(w, "JvSg");
                EXPECT_TRUE(testing_support::TypeAndConfirm(grid, 2, documents::LinePos(documents::LcDescription),
                                                            "Riga aggiunta"));
                EXPECT_TRUE(testing_support::TypeAndConfirm(grid, 2, documents::LinePos(documents::LcQuantity), "2"));
                EXPECT_TRUE(testing_support::TypeAndConfirm(grid, 2, documents::LinePos(documents::LcPrice), "50"));
                // Workstation 1 takes the archive now, with the invoice open here.
                holder.emplace(HoldingTheInvoices(slot, c.killed));
                ASSERT_EQ(holder->Receive(), "held");
                // A killed holder is gone before the save asks about its hold: the save sees a hold left behind,
                // never a workstation still alive.
                if (c.killed) {
                    EXPECT_FALSE(holder->Finish()) << "killed";
                }
                testing_support::Child<QPushButton>(w, "BitBtn3")->click();  // "Salva"
            } else if (linesShown.size() == 2) {
                if (c.killed) {
                    // The server starts again: what its dead run left held is freed.
                    testing_support::ForkedWorkstation restart([](testing_support::ForkedWorkstation&) {
                        return testing_support::BecomeForkedWorkstation(1, "Server") && core::FreeLocksLeftBehind();
                    });
                    EXPECT_TRUE(restart.Finish());
                } else {
                    holder->Send("release");
                    EXPECT_EQ(holder->Receive(), "released");
                }
                // The user's click: an action of its own, which may wait on the archive again.
                QTest::mouseClick(testing_support::Child<QPushButton>(w, "BitBtn3"), Qt::LeftButton);
            }
        });
        tillWindow->FindMenuAction("&Fatture > &Modifica")->trigger();
        documents::SetEditingWindowDriver(nullptr);
        documents::SetMfat3TestDriver(nullptr);
        if (holder && !c.killed) {
            holder->Send("end");
            EXPECT_TRUE(holder->Finish());
        }
        EXPECT_EQ(windows, std::vector<std::string>{"TFormNumFat"});
        // The lines window shows descriptions in capitals, as the installation sets it.
        const std::vector<std::string> edited = {"RIGA", "RIGA AGGIUNTA"};
        EXPECT_EQ(linesShown, (std::vector<std::vector<std::string>>{{"RIGA"}, edited}))
            << "the lines window back once, with the line added";
        std::vector<std::string> asked, told;
        // The opening's warning on the client's missing tax codes left out.
        for (const auto& e : messages.shown)
            if (e.text.rfind("Attenzione: Cliente", 0) != 0) (e.kind == "ask" ? asked : told).push_back(e.text);
        ASSERT_EQ(asked.size(), 1u) << testing::PrintToString(asked);
        EXPECT_NE(asked[0].find("occupato"), std::string::npos) << asked[0];
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        // The retry saved the line, as typed.
        documents::CurrentDocumentNumber = 1;
        ASSERT_TRUE(documents::LoadDocument());
        ASSERT_EQ(documents::CountDocumentLines(), 2);
        EXPECT_EQ(documents::CurrentDocumentLinesTail->REC.DSCR, "RIGA AGGIUNTA");
        EXPECT_DOUBLE_EQ(documents::CurrentDocumentLinesTail->REC.QTA1, 2);
    }
    core::SetWaitFunctionForTests(nullptr);
}

// Invoices 1-6 on the till, each with its e-invoice created (its name given); "Cancella" of the whole year;
// then "Fatture > Nuova": the number proposed is 7, never one of an e-invoice. While the number window is open
// the server (a process of its own) saves invoice 7. Typed 1, the question on a number that is not reusable
// answered with its default "No" gives the next free number as it is now, and the invoice is saved as 8.
TEST_F(TwoWorkstationsTest, AfterTheWholeYearIsDeletedNoNumberWithAnEInvoiceIsGivenAgain) {
    using testing_support::ActiveModalWindowOf;
    ASSERT_NO_FATAL_FAILURE(SetUpOffice());
    // The server's program closes; the server works on in a process of its own.
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(testing_support::kProgramHangMs));
    ASSERT_NO_FATAL_FAILURE(StartTill());
    app::LoadArchivesIfPending();
    const int client = invoice_steps::AddClient({{1, "Rossi Mario Srl"}});
    ASSERT_NO_FATAL_FAILURE(Invoices(client, 6));
    const int year = core::TodayYear;
    for (int n = 1; n <= 6; ++n)
        ASSERT_TRUE(
            documents::RegisterXmlFileName("IT12345670017_" + invoice_steps::Progressive(year, n), year, n, 0, n));
    {
        testing_support::ModalScript s;
        s.Answers() = {core::AnswerYes};
        s.WaitForWindow("TFormCancDc").Do([] {
            auto* w = ActiveModalWindowOf<admin::TFormCancDc>();
            ASSERT_NE(w, nullptr);
            w->RadioGroupScelta->SetItemIndex(2);
            w->BitBtnCancella->click();
        });
        s.Start();
        tillWindow->FindMenuAction("&Fatture > Cancella")->trigger();
        ASSERT_TRUE(s.Finished());
        ASSERT_TRUE(s.SawMessage("Cancellati tutti i documenti dell'anno " + std::to_string(year)))
            << testing::PrintToString(s.Messages());
        ASSERT_EQ(LiveInvoices(), std::vector<int>{});
    }
    EXPECT_EQ(NextInvoiceNumber(), 7);
    testing_support::ModalScript s;
    int proposed = 0, typedAt = 0;
    s.WaitForWindow("TFormNumFat")
        .Do([&s, &proposed, client] {
            auto* w = ActiveModalWindowOf<documents::TFormNumFat>();
            ASSERT_NE(w, nullptr);
            proposed = w->SpinEdit1->value();
            testing_support::ForkedWorkstation serverSaves([client](testing_support::ForkedWorkstation&) {
                if (!testing_support::BecomeForkedWorkstation(1, "Server")) return false;
                InvoiceSteps::SaveInvoice(client, {22}, 7);
                return !testing::Test::HasFatalFailure();
            });
            EXPECT_TRUE(serverSaves.Finish()) << "invoice 7 saved by the server";
            w->CheckBox_Mod->setChecked(true);
            w->SpinEdit1->setValue(1);
            s.Answers().push_back(core::AnswerNo);  // "Usarlo comunque?"
            w->BitBtn1->click();
        })
        .WaitForWindow("FormRicer")
        .Do([] { InvoiceSteps::ClickButton("BitBtn3"); })
        .WaitForWindow("TFormMfat1")
        .Do([] { InvoiceSteps::ClickButton("BitBtn3"); })
        .WaitForWindow("TFormMfat3")
        .Do([&typedAt] {
            typedAt = documents::CurrentDocumentNumber;
            InvoiceSteps::TypeLine(1, "Riga", "1", "100", "22");
            InvoiceSteps::ClickButton("BitBtn3");  // "Salva"
        });
    s.Start();
    tillWindow->FindMenuAction("&Fatture > Nuova")->trigger();
    ASSERT_TRUE(s.Finished());
    EXPECT_EQ(proposed, 7);
    EXPECT_EQ(typedAt, 8) << "the number the answer gave, with no question on a number saved meanwhile";
    EXPECT_FALSE(s.SawMessage("da un'altra postazione")) << testing::PrintToString(s.Messages());
    EXPECT_TRUE(s.SawMessage("Il numero 1 era di una fattura cancellata la cui fattura elettronica (IT12345670017_" +
                             invoice_steps::Progressive(year, 1) + ") era gi\xE0 stata creata"))
        << testing::PrintToString(s.Messages());
    EXPECT_EQ(LiveInvoices(), (std::vector<int>{7, 8}));
    EXPECT_EQ(NextInvoiceNumber(), 9);
}
