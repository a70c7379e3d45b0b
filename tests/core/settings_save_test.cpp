// A settings window's save writes its files all or none: a power cut at any step, or the process killed at
// any step, leaves what the next start reads all old or all new; a start that finishes a stopped save leaves
// a shared file another workstation saved meanwhile as that workstation left it.
#include "core/settings_save.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "core/company_data.h"
#include "core/file_names.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "platform/file_result.h"
#include "support/fault_hooks.h"
#include "support/forked_workstation.h"
#include "support/power_cut.h"
#include "support/test_support.h"

using namespace core;

namespace {

// What a start reads of the three files "Dati Sistema" saves together in the test: the default VAT rate, the
// first letterhead line, the current account's name.
struct Read {
    double rate = 0;
    std::string letterhead, account;
    bool operator==(const Read& o) const { return rate == o.rate && letterhead == o.letterhead && account == o.account; }
};
const Read kOld{22, "Ferramenta Vecchia", "Cassa vecchia"};
const Read kNew{4, "Ferramenta Nuova", "Cassa nuova"};

class SettingsSaveTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi")));
        // Saved twice and read, as an installation that has been used: every file has its safety copies.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(Save(kOld));
            (void)ReadBack();
        }
        messages.Clear();
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        platform::SetWriteJournal({});
        BaseFolderTest::TearDown();
    }

    // The values into the settings, the company data and the last values, saved as one command.
    static bool Save(const Read& values) {
        DefaultVatRate = values.rate;
        CompanyHeaderLines[1] = values.letterhead;
        ActiveAccountName = values.account;
        SettingsSave save;
        return SaveSystemSettings() && SaveCompanyDataFile() && SaveLastValues() && save.Commit();
    }
    // The next start: a stopped save finished or dropped, then the files read.
    static Read ReadBack() {
        FinishInterruptedSettingsSave();
        LoadSystemSettings("");
        LoadCompanyData(false);
        (void)LoadLastValues("");
        return {DefaultVatRate, CompanyHeaderLines[1], ActiveAccountName};
    }
    bool NoteLeft() const { return Exists("Dati/Sys/salvataggio-impostazioni~"); }
    // Started again: all old or all new read, and no note left; the outcome counted. A note found is told in
    // the words of the outcome; nothing of the save is left beside the files.
    void StartAndCount() {
        const bool noted = NoteLeft();
        messages.Clear();
        const Read read = ReadBack();
        (void)RemoveSettingsSaveLeftovers();
        EXPECT_TRUE(read == kOld || read == kNew) << read.rate << " " << read.letterhead << " " << read.account;
        allOld += read == kOld;
        allNew += read == kNew;
        EXPECT_FALSE(NoteLeft());
        if (noted) {
            EXPECT_EQ(messages.Contains("rimasto in sospeso \xE8 stato completato"), read == kNew);
            EXPECT_EQ(messages.Contains("rimasto in sospeso non \xE8 stato applicato"), read == kOld);
        }
        for (const char* folder : {"Dati", "Dati/Sys"})
            for (const QString& name : QDir(QString::fromStdString(Base() + folder)).entryList(QDir::Files))
                EXPECT_FALSE(name.endsWith(".tmp~")) << folder << "/" << name.toStdString();
    }
    int allOld = 0, allNew = 0;
    std::string Root() const { return Base().substr(0, Base().size() - 1); }
};

}  // namespace

// A power cut at each step of the save, each state it may leave replayed (a sample of them) and started on:
// the three files are all old or all new, the note gone.
TEST_F(SettingsSaveTest, APowerCutAtAnyStepLeavesAllOldOrAllNew) {
    std::vector<testing_support::PowerCutJournal::Files> states;
    {
        testing_support::PowerCutJournal journal(Root());
        ASSERT_TRUE(Save(kNew));
        journal.Stop();
        ASSERT_GT(journal.DataSyncs(), 9u);
        const size_t steps = journal.Steps();
        // Every cut from the note on (where the save is decided), one in five before it.
        states = journal.States([steps](size_t cut) { return cut % 5 == 0 || cut + 14 >= steps; });
    }
    ASSERT_GT(states.size(), 20u);
    // The starts' own syncs keep nothing a replay needs.
    platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i));
        testing_support::PowerCutJournal::Put(Root(), states[i]);
        StartAndCount();
    }
    EXPECT_GT(allOld, 0);
    EXPECT_GT(allNew, 0);
}

// The process killed at each step of the save (a write also half done): the next start reads all old or all
// new.
TEST_F(SettingsSaveTest, AProcessKilledAtAnyStepLeavesAllOldOrAllNew) {
    std::vector<bool> writes;
    platform::SetFileFaultHook([&writes](const platform::FileFaultPoint& p) {
        writes.push_back(p.step == platform::FileStep::Write);
        return platform::FileFault::None;
    });
    ASSERT_TRUE(Save(kNew));
    ASSERT_EQ(ReadBack(), kNew);
    const int steps = static_cast<int>(writes.size());
    for (bool tear : {false, true}) {
        for (int k = 1; k <= steps; ++k) {
            // Only a write tears (every other one is enough: each is one of the same few kinds).
            if (tear && (!writes[size_t(k - 1)] || k % 2 == 0)) continue;
            SCOPED_TRACE("killed at step " + std::to_string(k) + (tear ? " torn" : ""));
            // The runs that are not killed lose nothing a sync keeps: they need not wait for the disk.
            platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
            ASSERT_TRUE(Save(kOld));
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                platform::SetFileFaultHook(testing_support::KillingFaultHook(k, tear, true));
                (void)Save(kNew);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
            StartAndCount();
        }
    }
    EXPECT_GT(allOld, 0);
    EXPECT_GT(allNew, 0);
}

// A save stopped once decided (its files staged, the note written) is finished by the next start, and told;
// a shared file that another workstation saved meanwhile keeps that workstation's content.
TEST_F(SettingsSaveTest, TheNextStartFinishesAStoppedSaveButNotOverAnotherWorkstationsSave) {
    ConservationAgentSurname = "Rossi";
    ASSERT_TRUE(SaveSharedLastValues());
    const std::string note = SettingsSaveNotePath();
    // Stopped after its note: every rename of a file refused.
    platform::SetFileFaultHook([note](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Rename && p.path != note ? platform::FileFault::Fail
                                                                       : platform::FileFault::None;
    });
    {
        ConservationAgentSurname = "Bianchi";
        ActiveAccountName = "Cassa nuova";
        SettingsSave save;
        ASSERT_TRUE(SaveSharedLastValues() && SaveLastValues());
        EXPECT_FALSE(save.Commit());
    }
    platform::SetFileFaultHook({});
    ASSERT_TRUE(NoteLeft());
    // Decided by its note, the save is told as one the next start completes, never as one not saved.
    EXPECT_TRUE(messages.Contains("Il salvataggio delle impostazioni rimasto in sospeso sar\xE0 completato al "
                                  "prossimo avvio del programma: "));
    EXPECT_FALSE(messages.Contains("non salvat"));
    // Meanwhile another workstation saves the shared values.
    testing_support::ForkedWorkstation other([](testing_support::ForkedWorkstation&) {
        ConservationAgentSurname = "Verdi";
        return SaveSharedLastValues();
    });
    ASSERT_TRUE(other.Finish());
    messages.Clear();
    const Read read = ReadBack();
    LoadSharedLastValues();
    EXPECT_EQ(ConservationAgentSurname, "Verdi");
    EXPECT_EQ(read.account, "Cassa nuova");
    EXPECT_FALSE(NoteLeft());
    EXPECT_TRUE(messages.Contains("un'altra postazione li ha salvati nel frattempo"));
    EXPECT_TRUE(messages.Contains("rimasto in sospeso \xE8 stato completato"));
    EXPECT_TRUE(messages.Contains(kLastValuesFile));
    // Nothing of the stopped save is left beside the files.
    for (const char* folder : {"Dati/Sys", "Dati/Archivi"})
        for (const QString& name : QDir(QString::fromStdString(Base() + folder)).entryList(QDir::Files))
            EXPECT_FALSE(name.endsWith("~")) << folder << "/" << name.toStdString();
}
