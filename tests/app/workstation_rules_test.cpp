// One folder, one set-up: workstation A runs in a process of its own on the shared folder, holding its
// number, its token and the lock of the invoice it edits, while this process starts or changes its own
// set-up as workstation B. A number A holds, a start without multi-workstation mode on A's folder and a
// multi-workstation start beside a program alone on the folder are told; A's token and locks stay as
// they are on disk, and "Dati Sistema" refuses the same set-ups on "OK".
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cstring>
#include <functional>
#include <string>

#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_datsys.h"
#include "app/startup.h"
#include "core/company_data.h"
#include "core/named_locks.h"
#include "core/param_files.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "platform/liveness.h"
#include "support/forked_workstation.h"
#include "support/test_support.h"

using testing_support::ForkedWorkstation;

namespace {

constexpr const char* kEditedInvoice = "FT_2024A2";

// What workstation A's process is: a workstation of several, or a program alone on the folder.
enum class Other { Workstation1, Alone };

class WorkstationRulesTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        app::SetInstallation(testing_support::SourceDir() + "/share", Base().substr(0, Base().size() - 1));
        core::SetWaitFunctionForTests([](double) {});
        // The server of three workstations started the shared files and closed.
        WriteFile("Dati/Archivi/Clienti.A1R", "");
        app::InitProgramFolders();
        ASSERT_TRUE(testing_support::BecomeServer(3));
        ASSERT_TRUE(core::SaveCompanyDataFile());
        ASSERT_TRUE(core::SaveSystemSettings());
        app::CloseProgramData();
    }
    void TearDown() override {
        admin::SetDatSysTestDriver(nullptr);
        app::CloseProgramData();
        core::SetWaitFunctionForTests(nullptr);
        core::MultiWorkstationEnabled = false;
        core::MaxWorkstations = 1;
        core::IsServerWorkstation = false;
        BaseFolderTest::TearDown();
    }

    // This installation's stored set-up, as the next start reads it.
    void StoreSetUp(bool multi, int number) {
        core::MultiWorkstationEnabled = multi;
        core::MaxWorkstations = 3;
        core::WorkstationNumber = number;
        core::IsServerWorkstation = multi && number == 1;
        core::WorkstationUserName = "BANCO";
        ASSERT_TRUE(core::SaveCompanyDataFile());
        ASSERT_TRUE(core::SaveSystemSettings());
    }

    // Workstation A: starts as `other` says and runs until the test lets it go.
    static std::function<bool(ForkedWorkstation&)> RunningA(Other other) {
        return [other](ForkedWorkstation& self) {
            bool up = false;
            if (other == Other::Workstation1) {
                core::MultiWorkstationEnabled = true;
                core::MaxWorkstations = 3;
                up = testing_support::StartAsWorkstation(1, "UFFICIO", kEditedInvoice);
            } else {
                core::MultiWorkstationEnabled = false;
                core::HoldSingleUse();
                up = true;
            }
            self.Send(up ? "up" : "failed");
            self.Receive();
            return up;
        };
    }

    // The files through which the workstations coordinate, as they are on disk.
    std::string SharedFiles() const {
        return ReadFile("Dati/Archivi/InfoMu.dat") + "|" + ReadFile("Dati/Archivi/InfoMuCf.dat");
    }
    // A's token is the one it wrote, and the invoice it edits is refused to this program as A's, in use.
    void ExpectAStillHoldsItsLocks(int32_t tokenOfA) {
        EXPECT_EQ(Token(1), tokenOfA);
        EXPECT_FALSE(core::TryAcquireNamedLock(kEditedInvoice));
        EXPECT_FALSE(core::LockHolderStale) << core::StaleLockAdvice();
        EXPECT_EQ(core::LockHolderText, "1 - UFFICIO");
    }
    int32_t Token(int w) const {
        const std::string bytes = ReadFile("Dati/Archivi/InfoMu.dat");
        int32_t v = -1;
        if (bytes.size() >= size_t(w + 1) * 4) std::memcpy(&v, bytes.data() + w * 4, 4);
        return v;
    }
};

struct StartCase {
    const char* what;
    Other other;
    bool multi;
    int number;
    const char* told;
    bool tabOffered;
};

}  // namespace

// Each start that cannot work beside A is told why before it reads or writes anything there; where a
// choice of set-up helps, the workstation tab is offered, and "Annulla" ends the program. A's token and
// the lock of the invoice it edits stay on disk byte for byte.
TEST_F(WorkstationRulesTest, AStartThatCannotWorkBesideTheRunningWorkstationIsToldAndTouchesNothing) {
    testing_support::ShowEveryMessage();
    const StartCase cases[] = {
        {"A's number", Other::Workstation1, true, 1,
         "Il codice identificativo utente 1 \xE8 gi\xE0 usato da una postazione in esecuzione", true},
        {"alone on A's folder", Other::Workstation1, false, 1, "lavorano le postazioni N\xB0 1:", true},
        {"beside a program alone", Other::Alone, true, 2, "lavora un programma non in multiutenza", false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        ForkedWorkstation a(RunningA(c.other));
        ASSERT_TRUE(a.Started());
        ASSERT_EQ(a.Receive(), "up");
        ASSERT_NO_FATAL_FAILURE(StoreSetUp(c.multi, c.number));
        const std::string shared = SharedFiles();
        bool tabShown = false;
        admin::SetDatSysTestDriver([&](admin::TFormDatSys& w) {
            tabShown = w.PageControl1->currentWidget() == w.TabSheet_Multiutenza;
            w.BitBtn_Annulla->click();
            return w.result();
        });
        messages.Clear();
        app::QuitRequested = false;
        app::InitProgramFolders();
        EXPECT_TRUE(app::QuitRequested);
        EXPECT_TRUE(messages.Contains(c.told)) << (messages.shown.empty() ? "" : messages.shown.front().text);
        EXPECT_EQ(tabShown, c.tabOffered);
        EXPECT_EQ(SharedFiles(), shared) << "A's token and locks";
        a.Send("end");
        EXPECT_TRUE(a.Finish());
    }
}

// B is set up with the number A runs as. Told at start, B picks number 2 on the workstation tab (number 1
// is refused there too) and goes on as workstation 2; the server's start that B would have made as number
// 1 never recreated the shared files: A's token and the invoice it edits are still A's.
TEST_F(WorkstationRulesTest, ANumberHeldByARunningWorkstationIsChangedAtStartAndItsLocksStay) {
    ForkedWorkstation a(RunningA(Other::Workstation1));
    ASSERT_EQ(a.Receive(), "up");
    const int32_t tokenOfA = Token(1);
    ASSERT_GT(tokenOfA, 0);
    ASSERT_NO_FATAL_FAILURE(StoreSetUp(true, 1));
    int refusedInTheWindow = 0;
    admin::SetDatSysTestDriver([&](admin::TFormDatSys& w) {
        const size_t before = messages.shown.size();
        w.BitBtn_OK->click();  // number 1 as it is
        refusedInTheWindow = static_cast<int>(messages.shown.size() - before);
        w.SpinEdit_Utente->setValue(2);
        w.BitBtn_OK->click();
        return w.result();
    });
    messages.defaultAnswer = core::AnswerNo;
    app::QuitRequested = false;
    app::InitProgramFolders();
    EXPECT_FALSE(app::QuitRequested);
    EXPECT_EQ(refusedInTheWindow, 1);
    EXPECT_TRUE(messages.Contains("Il codice identificativo utente 1 \xE8 gi\xE0 usato"));
    EXPECT_EQ(core::WorkstationNumber, 2);
    EXPECT_TRUE(core::OwnPresenceHeld());
    ExpectAStillHoldsItsLocks(tokenOfA);
    core::LoadSystemSettings("");
    EXPECT_EQ(core::WorkstationNumber, 2) << "stored";
    a.Send("end");
    EXPECT_TRUE(a.Finish());
}

// "Sblocca Archivi" on a program whose number another running program holds (a folder set up by hand):
// the running one is named and asked about, and its token and the invoice it edits stay its own.
TEST_F(WorkstationRulesTest, UnlockingNamesAndKeepsARunningWorkstationWithThisNumber) {
    ForkedWorkstation a(RunningA(Other::Workstation1));
    ASSERT_EQ(a.Receive(), "up");
    const int32_t tokenOfA = Token(1);
    // Number 1 too, without holding it.
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    core::WorkstationNumber = 1;
    core::IsServerWorkstation = true;
    messages.defaultAnswer = core::AnswerYes;
    EXPECT_EQ(core::ResetSharedLocks(1), core::SharedLocksReset::KeptOthers);
    EXPECT_TRUE(messages.Contains("Risultano collegate le postazioni N\xB0 1:"));
    ExpectAStillHoldsItsLocks(tokenOfA);
    a.Send("end");
    EXPECT_TRUE(a.Finish());
}

// B works as workstation 2 beside A. On "OK" the workstation tab refuses to switch multi-workstation mode
// off on A's folder (naming A) and to take A's number; nothing is stored. Once A has ended, switching off
// is accepted and stored.
TEST_F(WorkstationRulesTest, TheWorkstationTabRefusesToWorkAloneOrAsARunningNumberOnASharedFolder) {
    ForkedWorkstation a(RunningA(Other::Workstation1));
    ASSERT_EQ(a.Receive(), "up");
    ASSERT_NO_FATAL_FAILURE(StoreSetUp(true, 2));
    app::QuitRequested = false;
    app::InitProgramFolders();
    ASSERT_FALSE(app::QuitRequested);
    ASSERT_EQ(core::WorkstationNumber, 2);
    const std::string stored = ReadFile("Dati/BRndkey.DAT") + ReadFile("Dati/Sys/tbSys.dat");

    struct Step {
        bool multi;
        int number;
        const char* refusal;
    };
    const Step steps[] = {
        {false, 2, "Senza la multiutenza questa postazione non pu\xF2 lavorare sulla cartella"},
        {true, 1, "Il codice identificativo utente 1 \xE8 gi\xE0 usato"},
    };
    admin::SetDatSysTestDriver([&](admin::TFormDatSys& w) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.refusal);
            if (w.CheckBox_Multi->isChecked() != s.multi) w.CheckBox_Multi->click();
            w.SpinEdit_Utente->setValue(s.number);
            messages.Clear();
            w.BitBtn_OK->click();
            EXPECT_NE(w.result(), QDialog::Accepted) << "the window stays open";
            EXPECT_TRUE(messages.Contains(s.refusal)) << (messages.shown.empty() ? "" : messages.shown[0].text);
            if (!s.multi) {
                EXPECT_TRUE(messages.Contains("dove lavorano le postazioni N\xB0 1 in esecuzione"));
            }
        }
        w.BitBtn_Annulla->click();
        return w.result();
    });
    admin::ShowSystemSettings(false, true);
    EXPECT_EQ(ReadFile("Dati/BRndkey.DAT") + ReadFile("Dati/Sys/tbSys.dat"), stored);

    a.Send("end");
    ASSERT_TRUE(a.Finish());
    admin::SetDatSysTestDriver([&](admin::TFormDatSys& w) {
        w.CheckBox_Multi->click();
        messages.Clear();
        w.BitBtn_OK->click();
        EXPECT_FALSE(messages.Contains("Senza la multiutenza"));
        return w.result();
    });
    admin::ShowSystemSettings(false, true);
    core::LoadCompanyData(false);
    EXPECT_FALSE(core::MultiWorkstationEnabled) << "stored once nobody else works on the folder";
}

// B's company file is found filled with zeros while A restores the shared folder. B is told that the file
// is damaged; with a whole safety copy B takes it back, without one B goes on in multi-workstation mode on
// the folder its server started, never alone and without locks. Either way B stops until the restore
// has ended, and then starts as workstation 2 beside A.
TEST_F(WorkstationRulesTest, AZeroFilledCompanyFileIsToldAndNeverTurnsMultiWorkstationOff) {
    testing_support::ShowEveryMessage();  // the same refusal for both cases
    struct Case {
        const char* what;
        bool safetyCopy;
        const char* told;
    };
    for (const Case& c : {Case{"a whole safety copy", true, "Vuoi usare la copia di sicurezza"},
                          Case{"no safety copy", false, "la postazione continua a lavorare in multiutenza"}}) {
        SCOPED_TRACE(c.what);
        core::CompanyHeaderLines[1] = "Ferramenta Bianchi";
        ASSERT_NO_FATAL_FAILURE(StoreSetUp(true, 2));
        ASSERT_TRUE(core::SaveCompanyDataFile());  // saved again: the safety copies of a whole file
        ASSERT_TRUE(Exists("Dati/BRndkey.Old"));
        if (!c.safetyCopy) {
            for (const QString& copy :
                 QDir(QString::fromStdString(Base() + "Dati")).entryList({"BRndkey.Old", "BRndkey.Sv*"}))
                ASSERT_TRUE(QFile::remove(QString::fromStdString(Base() + "Dati/") + copy));
        }
        WriteFile("Dati/BRndkey.DAT", std::string(ReadFile("Dati/BRndkey.DAT").size(), '\0'));

        ForkedWorkstation restoring([](ForkedWorkstation& self) {
            platform::LivenessHold hold;
            const bool held = core::HoldRestoreRun(hold);
            self.Send(held ? "up" : "failed");
            self.Receive();
            return held;
        });
        ASSERT_EQ(restoring.Receive(), "up");
        for (const bool restoreRunning : {true, false}) {
            SCOPED_TRACE(restoreRunning ? "during the restore" : "after it");
            if (!restoreRunning) {
                restoring.Send("end");
                ASSERT_TRUE(restoring.Finish());
            }
            core::ResetCompanyData();  // a program starting knows nothing of it yet
            messages.Clear();
            messages.defaultAnswer = core::AnswerYes;
            app::QuitRequested = false;
            app::InitProgramFolders();
            EXPECT_EQ(app::QuitRequested, restoreRunning);
            EXPECT_EQ(messages.Contains("Un'altra postazione sta ripristinando gli archivi"), restoreRunning);
            EXPECT_TRUE(core::MultiWorkstationEnabled);
            EXPECT_EQ(core::WorkstationNumber, 2);
            EXPECT_EQ(core::CompanyHeaderLines[1], "Ferramenta Bianchi");
            if (restoreRunning) {
                EXPECT_TRUE(messages.Contains("danneggiato"));
                EXPECT_TRUE(messages.Contains(c.told));
            } else {
                EXPECT_TRUE(core::OwnPresenceHeld());
            }
            app::CloseProgramData();
        }
        core::ResetParameterFileState();
    }
}

// On the server of an office ("DITTA A"), the company file is found filled with zeros. Its newest safety
// copy is one this version keeps (its set-up lines follow the file's: multi-workstation mode on), or one an
// older version left from the save that switched the mode on (the set-up before). Taken, it brings the
// company data back and never the set-up before: the server stays in multi-workstation mode (told so, and
// saved so, where the copy said otherwise); workstation 2 (a computer of its own) starts beside it and
// reads what the server reads, and the server's next start asks nothing.
TEST_F(WorkstationRulesTest, ASafetyCopyTakenForADamagedCompanyFileKeepsTheSharedSetUp) {
    for (const bool olderCopy : {false, true}) {
        SCOPED_TRACE(olderCopy ? "a copy of the set-up before" : "a copy of this set-up");
        const QDir data(QString::fromStdString(Base() + "Dati"));
        for (const QString& copy : data.entryList({"BRndkey.Old", "BRndkey.Sv*"}))
            ASSERT_TRUE(QFile::remove(data.filePath(copy)));
        core::CompanyHeaderLines[1] = "DITTA A";
        ASSERT_NO_FATAL_FAILURE(StoreSetUp(false, 1));
        const std::string alone = ReadFile("Dati/BRndkey.DAT");
        core::LoadCompanyData(false);
        ASSERT_TRUE(core::CompanyDataReadOk);
        ASSERT_NO_FATAL_FAILURE(StoreSetUp(true, 1));
        const QStringList copies = data.entryList({"BRndkey.Old", "BRndkey.Sv*"});
        ASSERT_FALSE(copies.isEmpty());
        for (const QString& copy : copies) {
            if (olderCopy) WriteFile("Dati/" + copy.toStdString(), alone);
        }
        WriteFile("Dati/BRndkey.DAT", std::string(ReadFile("Dati/BRndkey.DAT").size(), '\0'));

        core::ResetCompanyData();
        core::ResetParameterFileState();
        messages.Clear();
        messages.defaultAnswer = core::AnswerYes;
        app::InitProgramFolders();
        ASSERT_FALSE(app::QuitRequested);
        EXPECT_TRUE(messages.Contains("\"BRndkey.DAT\" \xE8 danneggiato (non contiene testo leggibile)"));
        EXPECT_TRUE(messages.Contains("Vuoi usare la copia di sicurezza"));
        EXPECT_EQ(messages.Contains("la postazione resta in multiutenza"), olderCopy);
        EXPECT_TRUE(core::MultiWorkstationEnabled);
        EXPECT_TRUE(core::IsServerWorkstation);
        EXPECT_EQ(core::CompanyHeaderLines[1], "DITTA A");
        const std::string archives = Base() + "Dati/Archivi/";
        EXPECT_EQ(testing_support::CompanyLineReadByWorkstation(2, 3, Base() + "cassa/", archives), "DITTA A");

        app::CloseProgramData();
        core::ResetCompanyData();
        core::ResetParameterFileState();
        messages.Clear();
        app::InitProgramFolders();
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
        EXPECT_TRUE(core::MultiWorkstationEnabled);
        EXPECT_EQ(core::CompanyHeaderLines[1], "DITTA A");
        app::CloseProgramData();
    }
}
