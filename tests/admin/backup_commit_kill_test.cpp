// A backup written over an earlier one killed at each step, and the next start that finishes or drops what it
// staged killed at each of its own: the backup folder then holds the earlier set or the new one, whole, and no
// staging folder; a set whose run had decided it (its note written) is finished by that start, and told.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "admin/backup.h"
#include "admin_fixture.h"
#include "core/program_values.h"
#include "support/killed_steps.h"

using namespace admin;

namespace {

class BackupCommitKillTest : public admin_test::AdminTest {};

}  // namespace

TEST_F(BackupCommitKillTest, ABackupKilledAtAnyStepIsTheEarlierSetOrTheNewOneAfterTheNextStart) {
    const std::string target = "Altri/Salva3-Mar/";
    WriteFile("Dati/Archivi/CLIENTI.A1R", "clienti");
    WriteFile("Dati/Archivi/DOC0.DTT", "vecchio");
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    WriteFile("Dati/Archivi/DOC0.DTT", "nuovo");
    Touch("Dati/Archivi/DOC0.DTT", 60);
    WriteFile("Dati/Archivi/NUOVO.DAT", "nuovo");
    std::map<std::string, int> outcomes;
    bool noted = false;
    const int runs = testing_support::KillAtEveryStep(
        Base().substr(0, Base().size() - 1), [] { core::BackupFolder3LastDate = Today() - 30; },
        [] { ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written); },
        [this, &noted, &target] {
            noted = Exists(target + ".salvataggio-in-corso~/pronto.tmp~");
            messages.Clear();
            FinishStoppedBackups();
        },
        // The set's folder alone (the run records its date elsewhere); its marker carries the time of its run.
        [&target](const std::string& name) {
            return name.compare(0, target.size(), target) != 0 || name == target + "0-Data.txt";
        },
        [this, &outcomes, &noted](const testing_support::KilledAt& at, const std::string& verdict) {
            EXPECT_TRUE(verdict == "old" || verdict == "new") << at.Text() << ": " << verdict;
            if (noted) {
                EXPECT_EQ(verdict, "new") << at.Text();
                EXPECT_TRUE(messages.Contains("rimasto in sospeso \xE8 stato completato")) << at.Text();
            }
            ++outcomes[verdict];
            outcomes["told"] += noted ? 1 : 0;
        });
    EXPECT_GT(outcomes["old"], 0);
    EXPECT_GT(outcomes["new"], 0);
    EXPECT_GT(outcomes["told"], 0);
    std::printf("[ figures  ] backup over an earlier set, killed: %d runs, %d old, %d new\n", runs, outcomes["old"],
                outcomes["new"]);
}
