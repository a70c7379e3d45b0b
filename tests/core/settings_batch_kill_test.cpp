// "Dati Sistema" saves the settings, the company data and the last values as one batch: the process killed at
// each step of it, and the next start that finishes or drops the batch killed at each of its own steps, leaves
// the three files all old or all new after a start that runs whole, told in the words of the outcome when it
// found the note, and nothing of the save behind.
#include <gtest/gtest.h>

#include <QDir>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>

#include "core/company_data.h"
#include "core/last_values.h"
#include "core/settings_save.h"
#include "core/system_settings.h"
#include "platform/file_find.h"
#include "support/killed_steps.h"
#include "support/test_support.h"

using namespace core;

namespace {

class SettingsBatchKillTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi")));
        // Saved twice, as an installation that has been used: every file has its safety copies.
        for (int round = 0; round < 2; ++round) Save(22, "Ferramenta Vecchia", "Cassa vecchia");
        messages.Clear();
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        BaseFolderTest::TearDown();
    }
    static void Save(double rate, const std::string& letterhead, const std::string& account) {
        DefaultVatRate = rate;
        CompanyHeaderLines[1] = letterhead;
        ActiveAccountName = account;
        SettingsSave save;
        ASSERT_TRUE(SaveSystemSettings() && SaveCompanyDataFile() && SaveLastValues() && save.Commit());
    }
    std::string Told() const {
        std::string text;
        for (const auto& entry : messages.shown) text += entry.text + "\n";
        return text;
    }
    bool noted = false;
    std::map<std::string, int> outcomes;
};

}  // namespace

TEST_F(SettingsBatchKillTest, TheSaveAndItsFinishingStartKilledAtAnyStepLeaveAllOldOrAllNew) {
    const int runs = testing_support::KillAtEveryStep(
        Base().substr(0, Base().size() - 1), [] { Save(22, "Ferramenta Vecchia", "Cassa vecchia"); },
        [] { Save(4, "Ferramenta Nuova", "Cassa nuova"); },
        [this] {
            noted = platform::FileExists(SettingsSaveNotePath());
            messages.Clear();
            FinishInterruptedSettingsSave();
            (void)RemoveSettingsSaveLeftovers();
        },
        // The ".Sv0".."Sv9" safety copy a save writes is picked at random: two runs need not pick the same one.
        [](const std::string& name) {
            return name.size() > 4 && name.compare(name.size() - 4, 3, ".Sv") == 0 &&
                   std::isdigit(static_cast<unsigned char>(name.back()));
        },
        [this](const testing_support::KilledAt& at, const std::string& verdict) {
            SCOPED_TRACE(at.Text());
            EXPECT_TRUE(verdict == "old" || verdict == "new") << verdict;
            if (noted) {
                EXPECT_EQ(messages.Contains("rimasto in sospeso \xE8 stato completato"), verdict == "new") << Told();
                EXPECT_EQ(messages.Contains("rimasto in sospeso non \xE8 stato applicato"), verdict == "old") << Told();
            }
            ++outcomes[verdict];
            outcomes["told"] += noted ? 1 : 0;
        });
    EXPECT_GT(outcomes["old"], 0);
    EXPECT_GT(outcomes["new"], 0);
    EXPECT_GT(outcomes["told"], 0);
    std::printf("[ figures  ] settings batch, killed: %d runs, %d old, %d new\n", runs, outcomes["old"],
                outcomes["new"]);
}
