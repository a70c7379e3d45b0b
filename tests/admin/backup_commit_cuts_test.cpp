// A backup written over an earlier one or into a new folder (its staged folders put in place each in one
// rename), cut by a power cut at any step (each state it may leave replayed) or
// killed at any step, and the next start that finishes or drops what it staged killed at each of its own: the
// backup folder then holds the earlier set or the new one, whole, and no staging folder; a set whose run had
// decided it (its note written) is finished by that start, and told.
#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "admin/backup.h"
#include "admin_fixture.h"
#include "core/program_values.h"
#include "platform/file_find.h"
#include "support/killed_steps.h"
#include "support/power_cut.h"

using namespace admin;

namespace {

class BackupCommitCutsTest : public admin_test::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        WriteFile("Dati/Archivi/CLIENTI.A1R", "clienti");
        WriteFile("Dati/Archivi/DOC0.DTT", "vecchio");
        WriteFile("Dati/Archivi/Xml/IT01_00001.xml", "xml 1");
        ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
        // What the next run copies: a file changed, a file new.
        WriteFile("Dati/Archivi/DOC0.DTT", "nuovo");
        Touch("Dati/Archivi/DOC0.DTT", 60);
        WriteFile("Dati/Archivi/NUOVO.DAT", "nuovo");
        messages.Clear();
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        platform::SetWriteJournal({});
        AdminTest::TearDown();
    }
    std::string Root() const { return Base().substr(0, Base().size() - 1); }
    static void Due() { core::BackupFolder3LastDate = Today() - 30; }
    static void Run() { ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written); }
    // The start's part: stopped backups finished or dropped. Whether the set's note was there, for the judge.
    void Start() {
        noted = Exists(kTarget + ".salvataggio-in-corso~/pronto.tmp~");
        messages.Clear();
        FinishStoppedBackups();
    }
    // The set's folder alone (the run records its date elsewhere); its marker carries the time of its run.
    static bool Ignored(const std::string& name) {
        return name.compare(0, kTarget.size(), kTarget) != 0 || name == kTarget + "0-Data.txt";
    }
    void Judge(const std::string& where, const std::string& verdict) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(verdict == "old" || verdict == "new") << verdict;
        // Not even an empty staging folder stays.
        EXPECT_FALSE(platform::FolderExists(Base() + kTarget + ".salvataggio-in-corso~"));
        if (noted) {
            EXPECT_EQ(verdict, "new");
            EXPECT_TRUE(messages.Contains("rimasto in sospeso \xE8 stato completato"));
        }
        ++outcomes[verdict];
        outcomes["told"] += noted ? 1 : 0;
    }
    void ExpectEveryOutcome(const char* what, size_t runs) {
        EXPECT_GT(outcomes["old"], 0);
        EXPECT_GT(outcomes["new"], 0);
        EXPECT_GT(outcomes["told"], 0) << "no start found a decided set";
        std::printf("[ figures  ] %s: %zu runs, %d old, %d new\n", what, runs, outcomes["old"], outcomes["new"]);
        outcomes.clear();
    }
    // The two cases: the set over the earlier one, then into a folder that does not exist yet.
    void ForEachTarget(const std::function<void(const char*)>& check) {
        check("backup over an earlier set");
        QDir(QString::fromStdString(Base() + kTarget)).removeRecursively();
        check("backup into a new folder");
    }

    inline static const std::string kTarget = "Altri/Salva3-Mar/";
    bool noted = false;
    std::map<std::string, int> outcomes;
};

}  // namespace

TEST_F(BackupCommitCutsTest, APowerCutAtAnyStepIsTheEarlierSetOrTheNewOneAndAFinishedSetIsTold) {
    ForEachTarget([this](const char* what) {
        SCOPED_TRACE(what);
        std::vector<testing_support::PowerCutJournal::Files> states;
        testing_support::PowerCutJournal::Files oldFiles;
        Due();
        {
            testing_support::PowerCutJournal journal(Root());
            oldFiles = journal.Before();
            Run();
            journal.Stop();
            states = journal.States();
        }
        Start();
        const auto newFiles = testing_support::PowerCutJournal::ReadFiles(Root());
        // The starts' own syncs keep nothing a replay needs.
        platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
        for (size_t i = 0; i < states.size(); ++i) {
            testing_support::PowerCutJournal::Put(Root(), states[i]);
            Start();
            Judge("state " + std::to_string(i) + " of " + std::to_string(states.size()),
                  testing_support::OldOrNew(oldFiles, newFiles, testing_support::PowerCutJournal::ReadFiles(Root()),
                                            Ignored));
        }
        platform::SetFileFaultHook({});
        ExpectEveryOutcome((std::string(what) + ", power cut states").c_str(), states.size());
    });
}

TEST_F(BackupCommitCutsTest, AKillAtAnyStepIsTheEarlierSetOrTheNewOneAfterTheNextStart) {
    ForEachTarget([this](const char* what) {
        SCOPED_TRACE(what);
        // Into a new folder the start moves every staged file and makes every folder of the set: it is killed at
        // each of its steps after one command step in four (a spread over the command's steps).
        const bool fresh = !Exists(kTarget);
        const int runs = testing_support::KillAtEveryStep(
            Root(), Due, Run, [this] { Start(); }, Ignored,
            [this](const testing_support::KilledAt& at, const std::string& verdict) { Judge(at.Text(), verdict); },
            [fresh](int step) { return !fresh || step % 4 == 0; });
        ExpectEveryOutcome((std::string(what) + ", killed").c_str(), size_t(runs));
    });
}
