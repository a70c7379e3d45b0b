// Two workstations on one data folder: while workstation 2, a process of its own, holds what a command of
// this one (the server, workstation 1) must read or write, every command that takes a lock is chosen from
// the main menu as a user chooses it. Answered "No" at "Archivio occupato", the command asks once, is told
// once that it was not done and why (workstation 2 named), opens no window on what it could not read, shows
// no damage and writes nothing. Answered "Si" once workstation 2 let go, the command goes on and does its
// work on the data as they are.
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "admin/backup.h"
#include "admin/ui/tform_cancdc.h"
#include "admin/ui/tform_cntarc.h"
#include "admin/ui/tform_savper.h"
#include "archives/element_codes.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/named_locks.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/ui/message_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "documents/document_store.h"
#include "documents/document_summary.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_numfat.h"
#include "documents/ui/tform_riepdt.h"
#include "documents/ui/tform_riepil.h"
#include "platform/file_result.h"
#include "printing/ui/tform_fattst.h"
#include "program_fixture.h"
#include "support/forked_workstation.h"

using testing_support::ActiveModalWindowOf;
using testing_support::ForkedWorkstation;
using testing_support::ModalScript;

namespace {

constexpr const char* kClient = "Rossi Mario Srl";
constexpr int kInvoices = 6;

// What workstation 2 holds while this one works.
struct Hold {
    enum Kind { Slot, NamedLock, InvoiceSave } kind = Slot;
    int slot = 0;          // Slot: held exclusively
    std::string lockName;  // NamedLock
};

// The program's own message windows, with one thing more: the first question about a busy archive lets
// workstation 2 go before it shows, as when the other user finishes while this one reads the question.
class ReleasingMessages : public core::WidgetMessageBackend {
public:
    std::function<void()> release;
    int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel) override {
        if (release && question.find("occupato") != std::string::npos) {
            release();
            release = nullptr;
        }
        return WidgetMessageBackend::AskDialog(title, question, showAll, showCancel);
    }
};

// Every window of the program that opens while it lives (message windows left out) is noted; one the script
// does not work is closed at once, so that a window opened wrongly fails the test instead of stopping it.
class WindowWatch : public QObject {
public:
    explicit WindowWatch(std::set<std::string> worked) : m_worked(std::move(worked)) { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }
    std::vector<std::string> opened;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow()) return false;
        if (dynamic_cast<core::TFormDomand*>(dialog) || dynamic_cast<core::TFormMessaggio*>(dialog)) return false;
        const std::string name = dialog->objectName().toStdString();
        opened.push_back(name);
        if (!m_worked.count(name)) {
            QPointer<QDialog> shown(dialog);
            QTimer::singleShot(0, [shown] {
                if (shown) shown->reject();
            });
        }
        return false;
    }

private:
    std::set<std::string> m_worked;
};

class BusyArchiveCommandsTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The pauses between the tries on a busy archive are not waited for.
        core::SetWaitFunctionForTests([](double) {});
        core::SetMessageBackend(&released);
        ASSERT_TRUE(testing_support::BecomeServer(3));
        ASSERT_TRUE(core::HoldPresence());
        client = AddClient({{1, kClient}});
        for (int n = 1; n <= kInvoices; ++n) SaveInvoice(client, {22}, n);
        documents::CurrentDocumentYear = core::TodayYear;
        documents::SetCurrentSeries(0);
        // The invoices' parameters, as the first invoice a user makes leaves them.
        documents::LoadCurrentDocParams();
        invoiceSlot = documents::DocArchiveLockId();
    }
    void TearDown() override {
        holder.reset();
        core::SetMessageBackend(&widgets);
        platform::SetFileFaultHook({});
        core::DropPresenceHold();
        core::SetWaitFunctionForTests(nullptr);
        ProgramTest::TearDown();
        // The wait window the starts of this test made goes before the application does.
        core::FreeMessageWindows();
    }

    // Workstation 2 starts, takes what `hold` says and keeps it until the test lets it go ("release"): then it
    // lets go ("released") and ends when the test is done with it.
    void StartHolder(const Hold& hold) {
        holder.emplace([hold](ForkedWorkstation& self) {
            if (!testing_support::BecomeForkedWorkstation(2, "CASSA")) return false;
            bool ok = true;
            if (hold.kind == Hold::Slot) {
                ok = !core::LockSlot(hold.slot, false);
                self.Send(ok ? "held" : "failed");
                self.Receive();
                core::UnlockSlot(hold.slot, false, false);
            } else if (hold.kind == Hold::NamedLock) {
                ok = core::TryAcquireNamedLock(hold.lockName);
                self.Send(ok ? "held" : "failed");
                self.Receive();
                core::ReleaseNamedLock(hold.lockName);
            } else {
                // The last invoice rewritten; its save stops at its first write with its note on disk, the
                // archive held, until the test lets it finish.
                LoadInvoice(kInvoices);
                if (!documents::CurrentDocumentLines) return false;
                documents::CurrentDocumentLines->REC.QTA1 = 5;
                documents::RecalculateDocumentTotals();
                bool paused = false;
                // The note stays between saves: the rewrite is under way once it names the document.
                platform::SetFileFaultHook([&self, &paused](const platform::FileFaultPoint& p) {
                    if (!paused && p.step == platform::FileStep::Write && documents::DocumentRewriteNoted()) {
                        paused = true;
                        self.Send("held");
                        self.Receive();
                    }
                    return platform::FileFault::None;
                });
                ok = documents::SaveDocument(false) && paused;
                platform::SetFileFaultHook({});
            }
            self.Send("released");
            self.Receive();
            return ok;
        });
        ASSERT_EQ(holder->Receive(), "held");
    }
    void Release() {
        ASSERT_TRUE(holder);
        holder->Send("release");
        EXPECT_EQ(holder->Receive(), "released");
    }
    void EndHolder() {
        if (!holder) return;
        holder->Send("end");
        EXPECT_TRUE(holder->Finish());
        holder.reset();
        // Nothing of workstation 2 is left in the shared files for the next case.
        ASSERT_TRUE(core::CreateSlotFile());
        core::ResetNamedLocks();
    }

    // The data files as they stand (the files through which the workstations coordinate left out).
    std::map<std::string, std::string> DataFiles() const {
        std::map<std::string, std::string> files;
        const QDir archives(QString::fromStdString(Base() + "Dati/Archivi"));
        for (const QString& name : archives.entryList(QDir::Files)) {
            if (name.startsWith("InfoMu", Qt::CaseInsensitive)) continue;
            files[name.toStdString()] = ReadFile("Dati/Archivi/" + name.toStdString());
        }
        return files;
    }
    // The names of the files that differ between two pictures of them.
    static std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after) {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : after) {
            const auto was = before.find(name);
            if (was == before.end() || was->second != bytes) names.push_back(name);
        }
        for (const auto& [name, bytes] : before)
            if (!after.count(name)) names.push_back(name);
        return names;
    }
    // The main window gone as the test's own goes (nothing saved), its copy of the program with it.
    void CloseMainWindow() {
        app::QuitRequested = true;
        delete window;
        window = nullptr;
        app::ResetMainWindowState();
        app::QuitRequested = false;
    }
    int Clients() const { return archives::CountElements(archives::ClientsArchive->PE); }
    std::string ElementLockName(int code) const {
        std::string name;
        archives::MakeElementLockName("RecArc", archives::ClientsArchive->TipoArc7, code, name);
        return name;
    }

    ReleasingMessages released;
    std::optional<ForkedWorkstation> holder;
    int client = 0;
    int invoiceSlot = 0;
    int clientsBefore = 0;  // before the command under test
};

// A command of the main menu: what workstation 2 holds for it, the windows the user works before the command
// waits, and, answered "Si", the work the command then does.
struct CommandCase {
    const char* path;
    std::function<Hold()> hold;
    std::vector<QString> before;                 // windows worked before the wait, in order
    std::function<void(ModalScript&)> stepsBefore;  // their steps (the same either way)
    std::vector<QString> after;                  // "Si": the windows the command then opens
    std::function<void(ModalScript&)> stepsAfter;   // their steps, which check what they show
    std::function<void()> done;  // "Si": what the command did
    const char* told;                            // the start of the message that says why it was not done
};

std::set<std::string> Names(const std::vector<QString>& a, const std::vector<QString>& b = {}) {
    std::set<std::string> names;
    for (const QString& n : a) names.insert(n.toStdString());
    for (const QString& n : b) names.insert(n.toStdString());
    return names;
}

}  // namespace

TEST_F(BusyArchiveCommandsTest, ANoEndsEachCommandTruthfullyAndASiAfterTheHolderEndedCompletesIt) {
    const std::string busy = "Operazione non eseguita: l'archivio \xE8 in uso dalla postazione N\xB0 2.";
    const auto invoices = [this] { return Hold{Hold::Slot, invoiceSlot, {}}; };
    const auto clients = [] { return Hold{Hold::Slot, core::ClientsArchiveSlot, {}}; };
    const std::vector<CommandCase> cases = {
        {"&Fatture > Nuova", invoices, {}, nullptr, {"TFormNumFat"},
         [](ModalScript& s) {
             s.WaitForWindow("TFormNumFat").Do([] {
                 auto* w = ActiveModalWindowOf<documents::TFormNumFat>();
                 EXPECT_EQ(w->SpinEdit1->value(), kInvoices + 1) << "the next number";
                 w->BitBtn2->click();
             });
         },
         nullptr, busy.c_str()},
        {"&Fatture > &Modifica", invoices, {}, nullptr, {"TFormNumFat"},
         [](ModalScript& s) {
             s.WaitForWindow("TFormNumFat").Do([] {
                 auto* w = ActiveModalWindowOf<documents::TFormNumFat>();
                 EXPECT_EQ(w->SpinEdit1->value(), kInvoices) << "the last invoice";
                 EXPECT_EQ(w->Label3->text().toStdString(), kClient);
                 w->BitBtn2->click();
             });
         },
         nullptr, busy.c_str()},
        {"&Fatture > &Riepilogo", invoices, {}, nullptr, {"TFormRiepDt", "FormRiepil"},
         [](ModalScript& s) {
             s.WaitForWindow("TFormRiepDt")
                 .Do([] { ActiveModalWindowOf<documents::TFormRiepDt>()->BitBtn1->click(); })
                 .WaitForWindow("FormRiepil")
                 .Do([] {
                     auto* w = ActiveModalWindowOf<documents::TFormRiepil>();
                     EXPECT_EQ(w->Summary().RowCount(), kInvoices);
                     EXPECT_EQ(core::GridCell(w->JvSg, kInvoices, documents::ScName), kClient);
                     w->BitBtn_Chiudi->click();
                 });
         },
         nullptr, busy.c_str()},
        {"&Fatture > Stampa", invoices, {}, nullptr, {"TFormFattSt"},
         [](ModalScript& s) {
             s.WaitForWindow("TFormFattSt").Do([] {
                 auto* w = ActiveModalWindowOf<printing::TFormFattSt>();
                 EXPECT_EQ(w->SpinEdit4->value(), kInvoices) << "the last invoice, never invoice 1";
                 EXPECT_EQ(w->Label17->text().toStdString(), kClient);
                 w->BitBtn_Chiudi->click();
             });
         },
         nullptr, busy.c_str()},
        {"&Fatture > Crea il Formato Elettronico (Xml)", invoices, {}, nullptr, {"TFormFattSt"},
         [](ModalScript& s) {
             s.WaitForWindow("TFormFattSt").Do([] {
                 auto* w = ActiveModalWindowOf<printing::TFormFattSt>();
                 EXPECT_EQ(w->SpinEdit4->value(), kInvoices);
                 EXPECT_EQ(w->Label17->text().toStdString(), kClient);
                 w->BitBtn_Chiudi->click();
             });
         },
         nullptr, busy.c_str()},
        {"&Fatture > Cancella", invoices, {}, nullptr, {"TFormCancDc"},
         [&](ModalScript& s) { s.WaitForWindow("TFormCancDc").Do([] { ProgramTest::ClickButton("BitBtnAnnulla"); }); },
         nullptr, busy.c_str()},
        {"&Clienti > Nuovo", clients, {}, nullptr, {"TFormInser"},
         [](ModalScript& s) {
             s.WaitForWindow("TFormInser").Do([] {
                 auto* w = ActiveModalWindowOf<archives::TFormInser>();
                 const archives::RecArchivio& a = *archives::ClientsArchive;
                 EXPECT_TRUE(testing_support::TypeAndConfirm(w->StringGridk2, archives::MapPredefinedField(a, 1) - 1,
                                                             2, "Bianchi Srl"));
                 w->BitBtn1->click();
             });
         },
         [this] { EXPECT_EQ(Clients(), clientsBefore + 1); }, busy.c_str()},
        {"&Clienti > Nuovo", [this] { return Hold{Hold::NamedLock, 0, ElementLockName(0)}; },
         {}, nullptr, {"TFormInser"},
         [&](ModalScript& s) { s.WaitForWindow("TFormInser").Do([] { ProgramTest::ClickButton("BitBtn_Chiudi"); }); },
         nullptr, "Operazione non eseguita: l'archivio Anagrafica \xE8 in uso dalla postazione N\xB0 2 - CASSA."},
        {"&Clienti > Modifica", clients, {"FormRicer"},
         [](ModalScript& s) { s.WaitForWindow("FormRicer").Do([] { ProgramTest::ClickButton("BitBtn3"); }); },
         {"TFormInser"},
         [](ModalScript& s) {
             s.WaitForWindow("TFormInser").Do([] {
                 auto* w = ActiveModalWindowOf<archives::TFormInser>();
                 const archives::RecArchivio& a = *archives::ClientsArchive;
                 EXPECT_EQ(core::GridCell(w->StringGridk2, archives::MapPredefinedField(a, 1) - 1, 2), kClient);
                 w->BitBtn_Chiudi->click();
             });
         },
         nullptr, busy.c_str()},
        {"&Clienti > Modifica", [this] { return Hold{Hold::NamedLock, 0, ElementLockName(client)}; },
         {"FormRicer"},
         [](ModalScript& s) { s.WaitForWindow("FormRicer").Do([] { ProgramTest::ClickButton("BitBtn3"); }); },
         {"TFormInser"},
         [](ModalScript& s) {
             s.WaitForWindow("TFormInser").Do([] { ActiveModalWindowOf<archives::TFormInser>()->BitBtn_Chiudi->click(); });
         },
         nullptr, "Operazione non eseguita: l'archivio Anagrafica \xE8 in uso dalla postazione N\xB0 2 - CASSA."},
        // The manual backup: its window stays open after "No", for another try.
        {"&Utilit\xE0 > &Salvataggio Dati", clients, {"TFormSavPer"},
         [](ModalScript& s) {
             s.WaitForWindow("TFormSavPer").Do([] {
                 auto* w = ActiveModalWindowOf<admin::TFormSavPer>();
                 w->BitBtnSalva->click();
                 if (w->isVisible()) w->BitBtnChiudi->click();
             });
         },
         {}, nullptr,
         [this] {
             EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& m) {
                 return m.rfind("Salvataggio Dati terminato in: ", 0) == 0;
             })) << testing::PrintToString(seen);
         },
         busy.c_str()},
        // The integrity check, while workstation 2 is in the middle of saving the last invoice.
        {"&Utilit\xE0 > Controllo Archivi", [] { return Hold{Hold::InvoiceSave, 0, {}}; },
         {"TFormCntArc"},
         [](ModalScript& s) {
             s.WaitForWindow("TFormCntArc").Do([] { ActiveModalWindowOf<admin::TFormCntArc>()->BitBtnControlla->click(); });
         },
         {}, nullptr,
         [this] {
             const std::string whole = "Controllo Terminato (controllati " + std::to_string(kInvoices) +
                                       " documenti), non \xE8 stata trovata nessuna anomalia sugli archivi";
             EXPECT_TRUE(std::find(seen.begin(), seen.end(), whole) != seen.end())
                 << testing::PrintToString(seen);
             LoadInvoice(kInvoices);
             ASSERT_NE(documents::CurrentDocumentLines, nullptr);
             EXPECT_EQ(documents::CurrentDocumentLines->REC.QTA1, 5) << "workstation 2's save, whole";
         },
         busy.c_str()},
    };

    for (const CommandCase& c : cases) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.path) + (yes ? ", Si after workstation 2 let go" : ", No"));
            ASSERT_NO_FATAL_FAILURE(StartHolder(c.hold()));
            const std::map<std::string, std::string> before = DataFiles();
            clientsBefore = Clients();
            const std::string errorList = core::GetArchiveErrorListPath();
            core::DeleteFileIfExists(errorList);
            if (yes) released.release = [this] { Release(); };
            ModalScript s;
            if (!yes) s.Answers().assign(4, core::AnswerNo);
            if (c.stepsBefore) c.stepsBefore(s);
            if (yes && c.stepsAfter) c.stepsAfter(s);
            std::vector<std::string> opened;
            {
                WindowWatch watch(Names(c.before, yes ? c.after : std::vector<QString>{}));
                s.Start();
                QAction* action = window->FindMenuAction(c.path);
                ASSERT_NE(action, nullptr);
                action->trigger();
                EXPECT_TRUE(s.Finished());
                opened = watch.opened;
            }
            released.release = nullptr;
            seen = s.Messages();
            std::vector<std::string> windows;
            for (const QString& w : c.before) windows.push_back(w.toStdString());
            if (yes)
                for (const QString& w : c.after) windows.push_back(w.toStdString());
            EXPECT_EQ(opened, windows);
            if (!yes) {
                // One question, one message saying why it was not done, nothing else.
                ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
                EXPECT_NE(seen[0].find("occupato dalla postazione N\xB0 2"), std::string::npos) << seen[0];
                EXPECT_EQ(seen[1], c.told);
                EXPECT_EQ(Changed(before, DataFiles()), std::vector<std::string>{}) << "nothing written";
                EXPECT_EQ(Clients(), clientsBefore);
                EXPECT_FALSE(platform::FileExists(errorList)) << "no damage told";
                EXPECT_TRUE(core::WaitGivenUp());
                Release();
            } else {
                EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                                        [](const std::string& m) { return m.find("occupato") != std::string::npos; }),
                          1)
                    << testing::PrintToString(seen);
                for (const std::string& m : seen) {
                    EXPECT_EQ(m.find("non eseguit"), std::string::npos) << m;
                    EXPECT_EQ(m.find("Errore"), std::string::npos) << m;
                }
                if (c.done) c.done();
            }
            EndHolder();
        }
    }
}

// The backups the program starts itself (at its start, at the set time, at its close), with its three
// folders due, while workstation 2 holds the invoices: each asks once and is told once that it was not made
// and why, whatever was answered before (the timed one comes after an unrelated "No" of a command of the
// user, which stays that command's); no set is written and no folder's "non riuscito" is shown. "Si" once
// workstation 2 let go: the set is written.
TEST_F(BusyArchiveCommandsTest, TheBackupsTheProgramStartsAskOnceAndTellOnce) {
    const std::string told =
        "Salvataggio periodico dei dati non eseguito: l'archivio \xE8 in uso dalla postazione N\xB0 2.";
    // This workstation's set-up as its next start reads it: the server of three, every backup folder due at
    // every run, the timed backup at 13:30.
    core::PeriodicBackupEnabled = true;
    core::ConfirmBeforeBackup = false;
    core::BackupFolder1Enabled = core::BackupFolder2Enabled = core::BackupFolder3Enabled = true;
    core::BackupFolder1Path = ".Salva1";
    core::BackupFolder2Path = ".Salva2";
    core::BackupFolder3Path = ".Salva3";
    core::BackupFolder1IntervalDays = core::BackupFolder2IntervalDays = core::BackupFolder3IntervalDays = 0;
    core::TimedBackupEnabled = true;
    core::TimedBackupHour = 13;
    core::TimedBackupMinute = 30;
    // The business is named: a start opens no business data over the main window.
    core::SellerName = "Ferramenta Bianchi S.r.l.";
    core::SellerVatNumber = "07643520567";
    ASSERT_TRUE(core::SaveCompanyDataFile());
    ASSERT_TRUE(core::SaveSystemSettings());
    const auto anySetWritten = [] {
        for (int n = 1; n <= 3; ++n)
            if (platform::FileExists(admin::BackupTargetFolder(n) + "/" + admin::kBackupMarkerName)) return true;
        return false;
    };
    const auto removeSets = [] {
        for (int n = 1; n <= 3; ++n) QDir(QString::fromStdString(admin::BackupTargetFolder(n))).removeRecursively();
    };
    // The messages about the backup, the archive in use or a wait (a start also tells other things).
    const auto aboutTheBackup = [](const std::vector<std::string>& all) {
        std::vector<std::string> kept;
        for (const std::string& m : all)
            if (m.find("occupato") != std::string::npos || m.find("alvataggio") != std::string::npos) kept.push_back(m);
        return kept;
    };
    enum When { AtStart, AtTheSetTime, AtClose };
    for (const When when : {AtStart, AtTheSetTime, AtClose}) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(when == AtStart ? "at start" : when == AtTheSetTime ? "at the set time" : "at close") +
                         (yes ? ", Si after workstation 2 let go" : ", No"));
            removeSets();
            core::BackupAtStart = when == AtStart;
            core::BackupAtExit = when == AtClose;
            ASSERT_TRUE(core::SaveSystemSettings());
            // A new main window is the program's start, as the next run makes it; the one before goes first
            // (workstation 2 is another computer: it holds nothing of this program's).
            if (when != AtTheSetTime) CloseMainWindow();
            ASSERT_NO_FATAL_FAILURE(StartHolder(Hold{Hold::Slot, invoiceSlot, {}}));
            if (yes && when != AtTheSetTime) released.release = [this] { Release(); };
            ModalScript s;
            if (!yes) s.Answers().assign(4, core::AnswerNo);
            if (when == AtStart) s.Start();
            if (when == AtStart) {
                window = new app::TForm1(Base() + "brevoria-test");
                window->show();
            } else if (when == AtTheSetTime) {
                // An unrelated "No" first: "Fatture > Modifica" with the invoices held, then the timer.
                {
                    ModalScript before;
                    before.Answers().assign(4, core::AnswerNo);
                    before.Start();
                    window->FindMenuAction("&Fatture > &Modifica")->trigger();
                    ASSERT_EQ(before.Messages().size(), 2u) << testing::PrintToString(before.Messages());
                }
                if (yes) released.release = [this] { Release(); };
                ASSERT_TRUE(core::WaitGivenUp());
                s.Start();
                app::ArmTimedBackup(true);
                EXPECT_TRUE(app::CheckTimedBackup(13, 30));
                EXPECT_TRUE(core::WaitGivenUp()) << "the command's action is still over";
            } else {
                {
                    // The start, its questions answered "Si" (workstation 2 keeps what it holds).
                    ModalScript start;
                    start.Start();
                    window = new app::TForm1(Base() + "brevoria-test");
                    window->show();
                    QApplication::processEvents();
                }
                s.Start();
                window->close();
            }
            released.release = nullptr;
            const std::vector<std::string> seen = aboutTheBackup(s.Messages());
            if (!yes) {
                ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(s.Messages());
                EXPECT_NE(seen[0].find("occupato dalla postazione N\xB0 2"), std::string::npos) << seen[0];
                EXPECT_EQ(seen[1], told);
                EXPECT_FALSE(anySetWritten());
                Release();
            } else {
                EXPECT_EQ(seen.size(), 1u) << testing::PrintToString(s.Messages());
                EXPECT_TRUE(anySetWritten());
            }
            EndHolder();
            if (when == AtClose) CloseMainWindow();
            if (!window) window = new app::TForm1(Base() + "brevoria-test");
        }
    }
}

// A client typed into "Clienti > Nuovo" while workstation 2 then holds the clients: "Salva" answered "No" is
// told once, with no "Errore: Inserimento non riuscito", and the window keeps the client as typed; closing it,
// "Salvare le modifiche?" answered "Si" and the wait "No" again, the same, and the window stays. The user's
// next click once workstation 2 let go saves the client.
TEST_F(BusyArchiveCommandsTest, ASaveRefusedInTheClientWindowIsToldOnceAndTheClientIsKept) {
    const std::string busy = "Operazione non eseguita: l'archivio \xE8 in uso dalla postazione N\xB0 2.";
    const int before = Clients();
    ModalScript s;
    bool stillOpen = false, keptTheName = false;
    s.WaitForWindow("TFormInser").Do([&] {
        auto* w = ActiveModalWindowOf<archives::TFormInser>();
        const int nameRow = archives::MapPredefinedField(*archives::ClientsArchive, 1) - 1;
        EXPECT_TRUE(testing_support::TypeAndConfirm(w->StringGridk2, nameRow, 2, "Bianchi Srl"));
        ASSERT_NO_FATAL_FAILURE(StartHolder(Hold{Hold::Slot, core::ClientsArchiveSlot, {}}));
        s.Answers() = {core::AnswerNo, core::AnswerYes, core::AnswerNo};
        // Clicks of the mouse, as a user's: each begins an action of its own.
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QTest::mouseClick(w->BitBtn_Chiudi, Qt::LeftButton);
        stillOpen = w->isVisible();
        keptTheName = core::GridCell(w->StringGridk2, nameRow, 2) == "Bianchi Srl";
        EXPECT_EQ(Clients(), before) << "nothing saved";
        Release();
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    });
    s.Start();
    window->FindMenuAction("&Clienti > Nuovo")->trigger();
    EXPECT_TRUE(s.Finished());
    EndHolder();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(keptTheName);
    std::vector<std::string> refused(s.Messages().begin(), s.Messages().begin() + std::min<size_t>(5, s.Messages().size()));
    ASSERT_EQ(refused.size(), 5u) << testing::PrintToString(s.Messages());
    EXPECT_NE(refused[0].find("occupato dalla postazione N\xB0 2"), std::string::npos) << refused[0];
    EXPECT_EQ(refused[1], busy);
    EXPECT_EQ(refused[2].rfind("Salvare le modifiche", 0), 0u) << refused[2];
    EXPECT_NE(refused[3].find("occupato dalla postazione N\xB0 2"), std::string::npos) << refused[3];
    EXPECT_EQ(refused[4], busy);
    for (const std::string& m : s.Messages()) EXPECT_EQ(m.find("Errore"), std::string::npos) << m;
    EXPECT_EQ(Clients(), before + 1);
}

// "Fatture > Cancella" opened while the invoices were free, workstation 2 taking them before "Cancella" is
// pressed: for one invoice and for the whole year (after its own question, answered "Si"), the wait answered
// "No" is told once, as every refused command is, and nothing is deleted.
TEST_F(BusyArchiveCommandsTest, ADeletionRefusedOnceItsWindowIsOpenIsToldOnce) {
    const std::string busy = "Operazione non eseguita: l'archivio \xE8 in uso dalla postazione N\xB0 2.";
    struct Case {
        const char* what;
        int choice;  // 0: one invoice, 2: the whole year
        std::deque<int> answers;
        size_t questionsBefore;
    };
    for (const Case& c : {Case{"un documento", 0, {core::AnswerNo}, 0},
                          Case{"tutti i documenti", 2, {core::AnswerYes, core::AnswerNo}, 1}}) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> before;
        ModalScript s;
        s.WaitForWindow("TFormCancDc").Do([&] {
            auto* w = ActiveModalWindowOf<admin::TFormCancDc>();
            before = DataFiles();
            w->RadioGroupScelta->SetItemIndex(c.choice);
            ASSERT_NO_FATAL_FAILURE(StartHolder(Hold{Hold::Slot, invoiceSlot, {}}));
            s.Answers() = c.answers;
            QTest::mouseClick(w->BitBtnCancella, Qt::LeftButton);
        });
        s.Start();
        window->FindMenuAction("&Fatture > Cancella")->trigger();
        EXPECT_TRUE(s.Finished());
        const std::vector<std::string> seen = s.Messages();
        ASSERT_EQ(seen.size(), c.questionsBefore + 2) << testing::PrintToString(seen);
        EXPECT_NE(seen[c.questionsBefore].find("occupato dalla postazione N\xB0 2"), std::string::npos)
            << seen[c.questionsBefore];
        EXPECT_EQ(seen.back(), busy);
        EXPECT_EQ(Changed(before, DataFiles()), std::vector<std::string>{}) << "nothing deleted";
        Release();
        EndHolder();
    }
}

// "Fatture > Conservazione" while workstation 2 holds the invoices: answered "No", the command writes nothing,
// not even the style sheets of the year's folder, and asks and tells once.
TEST_F(BusyArchiveCommandsTest, AConservationRefusedWritesNoStyleSheets) {
    const std::string year = core::AddTrailingBackslash(core::ResolveFolder(core::EInvoiceFolder)) + "Anno_" +
                             std::to_string(core::TodayYear);
    ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(year)));
    ASSERT_NO_FATAL_FAILURE(StartHolder(Hold{Hold::Slot, invoiceSlot, {}}));
    ModalScript s;
    s.Answers().assign(4, core::AnswerNo);
    std::vector<std::string> opened;
    {
        WindowWatch watch({});
        s.Start();
        QAction* action = window->FindMenuAction("&Fatture > Conservazione ");
        ASSERT_NE(action, nullptr);
        action->trigger();
        opened = watch.opened;
    }
    EXPECT_EQ(opened, std::vector<std::string>{});
    ASSERT_EQ(s.Messages().size(), 2u) << testing::PrintToString(s.Messages());
    EXPECT_NE(s.Messages()[0].find("occupato dalla postazione N\xB0 2"), std::string::npos) << s.Messages()[0];
    EXPECT_EQ(s.Messages()[1], "Operazione non eseguita: l'archivio \xE8 in uso dalla postazione N\xB0 2.");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(year))) << "nothing written in the year's folder";
    Release();
    EndHolder();
}
