// A restore on a folder that several workstations share, with the other workstation a process of its
// own: the restore killed at each step of its write path keeps the other workstation from starting on
// the data until the restoring workstation's next start has finished or undone it, and nothing the other
// workstation saved is lost. A set made under another workstation set-up never changes this
// installation's, and a company file found damaged never turns multi-workstation mode off.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "admin/backup.h"
#include "admin/data_folder_fixture.h"
#include "admin/restore.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_cpxper.h"
#include "app/startup.h"
#include "archives/archive_load.h"
#include "archives/record_file.h"
#include "core/company_data.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "platform/file_find.h"
#include "platform/liveness.h"
#include "support/fault_hooks.h"
#include "support/forked_workstation.h"

using testing_support::ForkedWorkstation;

namespace {

class RestoreWorkstationsTest : public admin_test::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        core::SetWaitFunctionForTests([](double) {});
    }
    void TearDown() override {
        core::DropPresenceHold();
        core::SetWaitFunctionForTests(nullptr);
        DataFolderTest::TearDown();
    }
    // This installation as workstation 1, the server, of `workstations` (or alone with 0), its set-up
    // stored.
    void SetUpAs(int workstations) {
        core::MultiWorkstationEnabled = workstations > 0;
        core::MaxWorkstations = std::max(workstations, 1);
        core::WorkstationNumber = 1;
        core::IsServerWorkstation = workstations > 0;
        if (workstations > 0) {
            ASSERT_TRUE(core::CreateSlotFile());
        }
        ASSERT_TRUE(core::SaveCompanyDataFile());
    }
    // The clients' record file holds a record with the text.
    bool ClientOnFile(const std::string& text) const {
        return ReadFile("Dati/Archivi/CLIENTI.A1R").find(text) != std::string::npos;
    }
    // Workstation 2 starts on the shared folder as the program starts (it claims the folder) and, when it
    // may, adds a client with the text. Its answer: "claimed" or "refused".
    static std::string SecondWorkstationStarts(const std::string& client) {
        ForkedWorkstation second([client](ForkedWorkstation& self) {
            core::WorkstationNumber = 2;
            core::IsServerWorkstation = false;
            platform::SetFileFaultHook({});
            if (app::ClaimArchiveFolder() != app::FolderClaim::Claimed) {
                const core::RecordingMessageBackend& told = ChildMessages();
                self.Send("refused: " + (told.shown.empty() ? std::string() : told.shown.back().text));
                return true;
            }
            archives::RecArchivio clients;
            clients.TipoArc7 = archives::AClienti7;
            int code = 0;
            const bool added = archives::LoadArchive(clients, "CLIENTI", false, true) &&
                               archives::AppendNewArchiveRecord(clients, client, code) >= 0;
            self.Send(added ? "claimed" : "failed");
            return added;
        });
        const std::string answer = second.Receive();
        return second.Finish() ? answer : "ended badly: " + answer;
    }
    static core::RecordingMessageBackend& ChildMessages() {
        return *static_cast<core::RecordingMessageBackend*>(core::GetMessageBackend());
    }
};

}  // namespace

// Workstation 1 restores and is killed at each step in turn; workstation 2 starts right after. While the
// restore has begun replacing the data, workstation 2 is refused (it is told why); whenever it was let in,
// the client it added is still there after workstation 1's next start has finished or undone the restore,
// and from then on nothing keeps workstation 2 away.
TEST_F(RestoreWorkstationsTest, ARestoreKilledAtEachStepKeepsTheOtherWorkstationAwayUntilItIsFinished) {
    MakeDataFolder(false);
    ASSERT_NO_FATAL_FAILURE(SetUpAs(2));
    ASSERT_EQ(admin::RunPeriodicBackup(false), admin::BackupResult::Written);
    const std::string set = admin::BackupTargetFolder(3);
    WriteFile("Dati/Archivi/CLIENTI.A1R", OneFieldRecords({"Rossi", "Bianchi", "Neri"}));
    const std::map<std::string, std::string> oldTree = Tree("Dati");
    const auto putOldDataBack = [&] { PutDataFolderBack(oldTree); };
    const int steps =
        testing_support::CountWriteSteps([&] { ASSERT_GT(admin::RunRestoreCopy(EverythingFrom(set), {}).items, 0); });
    putOldDataBack();
    testing_support::ShowEveryMessage();
    int refused = 0, claimed = 0;
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + " of " + std::to_string(steps));
        const pid_t restoring = fork();
        ASSERT_GE(restoring, 0);
        if (restoring == 0) {
            platform::SetFileFaultHook(testing_support::KillingFaultHook(k, false, true));
            admin::RunRestoreCopy(EverythingFrom(set), {});
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(restoring, &status, 0), restoring);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // The data are half replaced: the note says the moves have begun and staged files wait.
        std::vector<std::string> note;
        bool staged = false;
        for (const auto& [path, bytes] : Tree("Dati"))
            staged = staged || path.find("salvataggio-in-corso") != std::string::npos;
        const bool halfReplaced = staged && platform::ReadTextLines(admin::RestoreJournalPath(), note) &&
                                  note.size() > 1 && note[1] == "sostituzione";

        const std::string client = "WS2 " + std::to_string(k);
        const std::string answer = SecondWorkstationStarts(client);
        const bool wasRefused = answer.rfind("refused: ", 0) == 0;
        ASSERT_TRUE(answer == "claimed" || wasRefused) << answer;
        if (wasRefused)
            ++refused;
        else
            ++claimed;
        if (halfReplaced) {
            EXPECT_TRUE(wasRefused) << "the data are half replaced";
        }
        if (wasRefused) {
            EXPECT_NE(answer.find("non \xE8 terminato"), std::string::npos) << answer;
        }

        // Workstation 1 starts again.
        platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
        admin::FinishInterruptedRestore();
        platform::SetFileFaultHook({});
        EXPECT_EQ(admin::UnfinishedRestoreRefusal(core::ServerFolder), "") << "workstation 2 may start now";
        EXPECT_FALSE(Exists("Dati/Archivi/ripristino-non-terminato~"));
        if (!wasRefused) {
            EXPECT_TRUE(ClientOnFile(client)) << "what workstation 2 saved is kept";
        }
        messages.Clear();
        putOldDataBack();
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(claimed, 0);
    std::printf("[ figures  ] restore killed at %d steps: workstation 2 refused after %d, let in after %d\n", steps,
                refused, claimed);
}

// A set made on a single computer (or with another number of workstations) restored with the system
// data: the business data come back, this installation's workstation set-up stays, and the workstations'
// own files of the folder are never put back. Workstation 2 then starts beside this one as before.
TEST_F(RestoreWorkstationsTest, ARestoreKeepsThisInstallationsWorkstationSetUp) {
    struct Case {
        const char* what;
        int setWorkstations;  // the set-up the set was made under (0: alone)
        int ownWorkstations;  // this installation's at the restore
    };
    for (const Case& c : {Case{"set made alone, restored on workstation 1 of 2", 0, 2},
                          Case{"set of 3 workstations, restored alone", 3, 0}}) {
        SCOPED_TRACE(c.what);
        MakeDataFolder(false);
        ASSERT_NO_FATAL_FAILURE(SetUpAs(c.setWorkstations));
        if (c.setWorkstations > 0) core::HoldPresence();  // its presence file is in the set
        core::BackupFolder3LastDate = 0;
        ASSERT_EQ(admin::RunPeriodicBackup(false), admin::BackupResult::Written);
        core::DropPresenceHold();
        for (const char* name : {"InfoMu.dat", "InfoMuPs.dat", "InfoMuCf.dat"})
            QFile::remove(QString::fromStdString(Base() + "Dati/Archivi/" + name));

        ASSERT_NO_FATAL_FAILURE(SetUpAs(c.ownWorkstations));
        WriteCompanyData("Verdi Spa");
        if (c.ownWorkstations > 0) core::HoldPresence();
        const std::string slotFile = ReadFile("Dati/Archivi/InfoMu.dat");
        const admin::RestoreResult restored = admin::RunRestoreCopy(EverythingFrom(admin::BackupTargetFolder(3)), {});
        ASSERT_FALSE(restored.failed);

        core::ResetCompanyData();
        core::LoadCompanyData(false);
        EXPECT_EQ(core::CompanyHeaderLines[1], "Rossi Srl") << "the business data of the set";
        EXPECT_EQ(core::MultiWorkstationEnabled, c.ownWorkstations > 0);
        EXPECT_EQ(core::MaxWorkstations, std::max(c.ownWorkstations, 1));
        EXPECT_EQ(ReadFile("Dati/Archivi/InfoMu.dat"), slotFile);
        if (c.ownWorkstations == 0) {
            EXPECT_FALSE(Exists("Dati/Archivi/InfoMuPs.dat"));
            continue;
        }
        // This workstation's hold is on the live presence file: workstation 2 sees it and starts beside it.
        ForkedWorkstation second([](ForkedWorkstation& self) {
            core::WorkstationNumber = 2;
            core::IsServerWorkstation = false;
            const bool claimed = app::ClaimArchiveFolder() == app::FolderClaim::Claimed;
            self.Send(claimed ? core::WorkstationListText(core::ConnectedOtherWorkstations()) : "refused");
            return claimed;
        });
        EXPECT_EQ(second.Receive(), "1");
        EXPECT_TRUE(second.Finish());
        core::DropPresenceHold();
    }
}

// The server and workstation 2 (a computer of its own) both read the company "DITTA A". The server
// restores a whole set made on a single computer ("DITTA B"): the shared company file stays in the
// archive folder and takes the restored data, so that both read "DITTA B", and the next start of the
// server finds it.
TEST_F(RestoreWorkstationsTest, ARestoreOnTheServerReachesTheCompanyDataEveryWorkstationReads) {
    MakeDataFolder(false);
    ASSERT_NO_FATAL_FAILURE(SetUpAs(0));
    WriteCompanyData("DITTA B");
    core::BackupFolder3LastDate = 0;
    ASSERT_EQ(admin::RunPeriodicBackup(false), admin::BackupResult::Written);
    const std::string set = admin::BackupTargetFolder(3);
    ASSERT_FALSE(platform::FileExists(core::BuildPath(set, "BRndkey_Multi.DAT"))) << "a set made alone";

    ASSERT_NO_FATAL_FAILURE(SetUpAs(2));
    WriteCompanyData("DITTA A");
    ASSERT_TRUE(Exists("Dati/Archivi/BRndkey_Multi.DAT"));
    ASSERT_TRUE(core::HoldPresence());
    const std::string archives = Base() + "Dati/Archivi/";
    EXPECT_EQ(testing_support::CompanyLineReadByWorkstation(2, 2, Base() + "cassa/", archives), "DITTA A");

    const admin::RestoreResult restored = admin::RunRestoreCopy(EverythingFrom(set), {});
    ASSERT_FALSE(restored.failed);
    ASSERT_FALSE(restored.asideFolder.empty());

    // The server reads as its next start does.
    core::ResetCompanyData();
    core::MultiWorkstationEnabled = true;
    core::LoadCompanyData(true);
    EXPECT_TRUE(core::MultiWorkstationEnabled);
    EXPECT_EQ(core::CompanyHeaderLines[1], "DITTA B");
    EXPECT_TRUE(Exists("Dati/Archivi/BRndkey_Multi.DAT")) << "the shared set-up stays";
    EXPECT_TRUE(Exists("Dati/Archivi/InfoMu.dat"));
    EXPECT_EQ(testing_support::CompanyLineReadByWorkstation(2, 2, Base() + "cassa/", archives), "DITTA B");
    core::DropPresenceHold();
}

// Workstation 2 starts while workstation 1's restore is running (its sign already in the folder): it is
// told that a restore is running, not that one stopped and must be finished where it began.
TEST_F(RestoreWorkstationsTest, ARestoreStillRunningIsToldAsRunning) {
    MakeDataFolder(false);
    ASSERT_NO_FATAL_FAILURE(SetUpAs(2));
    ASSERT_EQ(admin::RunPeriodicBackup(false), admin::BackupResult::Written);
    const std::string set = admin::BackupTargetFolder(3);
    const std::string sign = admin::UnfinishedRestoreSignPath(core::ServerFolder);
    ForkedWorkstation restoring([&](ForkedWorkstation& self) {
        bool paused = false;
        platform::SetFileFaultHook([&](const platform::FileFaultPoint&) {
            if (!paused && platform::FileExists(platform::FindPathCaseInsensitive(sign))) {
                paused = true;
                self.Send("running");
                self.Receive();
            }
            return platform::FileFault::None;
        });
        const bool restored = !admin::RunRestoreCopy(EverythingFrom(set), {}).failed;
        platform::SetFileFaultHook({});
        return restored;
    });
    ASSERT_EQ(restoring.Receive(), "running");
    const std::string answer = SecondWorkstationStarts("WS2");
    EXPECT_EQ(answer.rfind("refused: ", 0), 0u) << answer;
    EXPECT_NE(answer.find("sta ripristinando gli archivi"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("non \xE8 terminato"), std::string::npos) << answer;
    restoring.Send("go on");
    EXPECT_TRUE(restoring.Finish());
    EXPECT_EQ(admin::UnfinishedRestoreRefusal(core::ServerFolder), "");
}

// "Importa e Ripristina Archivi" on the server while workstation 2 runs (a process of its own): the
// refusal naming it comes first, with no question about deleting the present data and no restore window;
// once workstation 2 has ended, the command asks that question first.
TEST_F(RestoreWorkstationsTest, WithAnotherWorkstationRunningTheRestoreIsRefusedBeforeAnyQuestion) {
    MakeDataFolder(false);
    ASSERT_NO_FATAL_FAILURE(SetUpAs(2));
    ASSERT_TRUE(core::HoldPresence());
    bool opened = false;
    admin::SetCpxPerTestDriver([&](admin::TFormCpxPer&) {
        opened = true;
        return 0;
    });
    const std::string question = "Il ripristino degli archivi comporta la cancellazione degli attuali dati";
    for (const bool otherRunning : {true, false}) {
        SCOPED_TRACE(otherRunning ? "workstation 2 running" : "workstation 2 ended");
        ForkedWorkstation second([](ForkedWorkstation& self) {
            core::WorkstationNumber = 2;
            core::IsServerWorkstation = false;
            const bool claimed = app::ClaimArchiveFolder() == app::FolderClaim::Claimed;
            self.Send(claimed ? "claimed" : "refused");
            self.Receive();
            return claimed;
        });
        ASSERT_EQ(second.Receive(), "claimed");
        if (!otherRunning) {
            second.Send("end");
            ASSERT_TRUE(second.Finish());
        }
        messages.Clear();
        messages.defaultAnswer = core::AnswerNo;
        EXPECT_FALSE(admin::RestoreArchives());
        ASSERT_FALSE(messages.shown.empty());
        const core::RecordingMessageBackend::Entry& first = messages.shown.front();
        if (otherRunning) {
            EXPECT_EQ(messages.shown.size(), 1u) << first.text;
            EXPECT_NE(first.kind, "ask");
            EXPECT_NE(first.text.find("non \xE8 possibile mentre altri Utenti usano il programma"), std::string::npos)
                << first.text;
            EXPECT_NE(first.text.find("(utenti collegati 2)"), std::string::npos) << first.text;
            EXPECT_FALSE(messages.Contains(question));
        } else {
            EXPECT_EQ(first.kind, "ask");
            EXPECT_NE(first.text.find(question), std::string::npos) << first.text;
        }
        EXPECT_FALSE(opened);
        second.Send("end");
        EXPECT_TRUE(second.Finish());
    }
    admin::SetCpxPerTestDriver(nullptr);
}
