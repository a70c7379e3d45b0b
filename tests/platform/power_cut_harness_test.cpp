// The power-cut replay itself: names are kept folder by folder; a folder made without its parent's sync is a
// folder the replay may lose, with the note synced inside it; one made by the file layer (synced into its
// parent) is never lost; a folder removed takes what it held.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <string>

#include "platform/file_find.h"
#include "platform/whole_file.h"
#include "support/power_cut.h"

using testing_support::PowerCutJournal;

namespace {

class PowerCutHarnessTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetWriteJournal({}); }
    std::string Root() const { return dir.path().toStdString(); }
    // How many of the states a cut after the last step can leave lack the note, of all of them (counted in
    // `states`): the folders made by `makeFolders`, then a note saved inside the inner one.
    int StatesWithoutTheNote(const std::function<void(const std::string& outer, const std::string& inner)>& makeFolders,
                             size_t& states) {
        const std::string outer = Root() + "/creazione-in-corso~";
        const std::string inner = outer + "/postazione-1-100";
        PowerCutJournal journal(Root());
        makeFolders(outer, inner);
        EXPECT_TRUE(platform::SaveWholeFile(inner + "/nota.txt", "stato=salvataggio\r\n").Ok());
        journal.Stop();
        const auto last = journal.States([&journal](size_t cut) { return cut == journal.Steps(); });
        states = last.size();
        int without = 0;
        for (const PowerCutJournal::Files& state : last)
            without += state.count("creazione-in-corso~/postazione-1-100/nota.txt") == 0 ? 1 : 0;
        return without;
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(PowerCutHarnessTest, AFolderMadeWithoutItsParentsSyncMayBeLostWithTheNoteSyncedInside) {
    size_t states = 0;
    // Made as a plain mkdir makes them: the folders' names never synced into their parents.
    const int lost = StatesWithoutTheNote(
        [](const std::string& outer, const std::string& inner) {
            for (const std::string& folder : {outer, inner}) {
                ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0) << folder;
                platform::file_detail::Journal(platform::JournalStep::MakeFolder, folder);
            }
        },
        states);
    EXPECT_GT(states, 1u);
    EXPECT_GT(lost, 0) << "the replay never loses a folder whose parent was not synced";
}

TEST_F(PowerCutHarnessTest, AFolderTheFileLayerMakesKeepsTheNoteSyncedInside) {
    size_t states = 0;
    const int lost = StatesWithoutTheNote(
        [](const std::string&, const std::string& inner) { ASSERT_TRUE(platform::MakeFolderDurably(inner).Ok()); },
        states);
    EXPECT_GE(states, 1u);
    EXPECT_EQ(lost, 0);
}

// A folder already there costs no sync; something else at its name is refused, never replaced.
TEST_F(PowerCutHarnessTest, AFolderAlreadyThereIsNotSyncedAgainAndAFileAtItsNameIsRefused) {
    const std::string folder = Root() + "/Scartati";
    ASSERT_TRUE(platform::MakeFolderDurably(folder, false).Ok());
    PowerCutJournal journal(Root());
    EXPECT_TRUE(platform::MakeFolder(folder));
    EXPECT_TRUE(platform::MakeOneFolder(folder));
    EXPECT_EQ(journal.Steps(), 0u);
    journal.Stop();
    ASSERT_TRUE(platform::SaveWholeFile(Root() + "/file", "dati").Ok());
    const platform::FileResult refused = platform::MakeFolderDurably(Root() + "/file");
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error(), EEXIST);
    EXPECT_FALSE(platform::MakeOneFolder(Root() + "/manca/cartella")) << "a parent that is missing is not made";
}

// Names reach the disk folder by folder: a file put in "Dati" is on the disk only once "Dati" itself is synced;
// a sync of another folder (its neighbour, its parent) keeps nothing of it.
TEST_F(PowerCutHarnessTest, ANameIsKeptOnlyByASyncOfItsOwnFolder) {
    struct Case {
        const char* synced;
        bool mayBeLost;
    };
    for (const Case& c : {Case{"Dati", false}, Case{"Dati/Sys", true}, Case{"", true}}) {
        SCOPED_TRACE(std::string("synced: \"") + c.synced + "\"");
        for (const char* folder : {"Dati", "Dati/Sys"}) ASSERT_TRUE(platform::MakeFolderDurably(Root() + "/" + folder).Ok());
        PowerCutJournal journal(Root());
        // The data synced, the name left to the folder's sync (or to none).
        ASSERT_TRUE(platform::SaveWholeFile(Root() + "/Dati/nuovo.dat", "dati", platform::Durability::OnClose).Ok());
        ASSERT_TRUE(platform::SyncFile(Root() + "/Dati/nuovo.dat", "nuovo.dat").Ok());
        ASSERT_TRUE(platform::SaveWholeFile(Root() + "/Dati/Sys/nota", "nota").Ok());
        ASSERT_TRUE(platform::SyncFolder(Root() + (*c.synced ? "/" : "") + c.synced).Ok());
        journal.Stop();
        int lost = 0, kept = 0;
        for (const PowerCutJournal::Files& state : journal.States([&journal](size_t cut) { return cut == journal.Steps(); })) {
            EXPECT_EQ(state.count("Dati/Sys/nota"), 1u) << "a synced name lost";
            (state.count("Dati/nuovo.dat") ? kept : lost) += 1;
        }
        EXPECT_GT(kept, 0);
        EXPECT_EQ(lost > 0, c.mayBeLost);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
    }
}

// A staged save: the new file moved from its staging folder into "Xml" over the old one, then the staging
// folder removed with its note and the staging root synced. The removal reaches the replay (no state at the end
// keeps the note), and it takes with it a staged file whose move into "Xml" was never synced: without the sync of
// "Xml" a state holds the old file and no note that could finish the save.
TEST_F(PowerCutHarnessTest, AStagingFolderRemovedTakesItsNoteAndWhatWasMovedOutWithoutASync) {
    for (const bool xmlSynced : {true, false}) {
        SCOPED_TRACE(xmlSynced ? "Xml synced after the move" : "Xml not synced");
        const std::string xml = Root() + "/Xml", root = xml + "/creazione-in-corso~", stage = root + "/postazione-1";
        ASSERT_TRUE(platform::MakeFolderDurably(stage).Ok());
        ASSERT_TRUE(platform::SaveWholeFile(xml + "/IT1.xml", "vecchio").Ok());
        ASSERT_TRUE(platform::SaveWholeFile(stage + "/IT1.xml", "nuovo").Ok());
        ASSERT_TRUE(platform::SaveWholeFile(stage + "/nota.txt", "stato=salvato").Ok());
        PowerCutJournal journal(Root());
        ASSERT_TRUE(platform::ReplaceFile(stage + "/IT1.xml", xml + "/IT1.xml").Ok());
        if (xmlSynced) ASSERT_TRUE(platform::SyncFolder(xml).Ok());
        ASSERT_TRUE(platform::RemoveFolderTree(stage));
        ASSERT_TRUE(platform::SyncFolder(root).Ok());
        journal.Stop();
        int lost = 0;
        const auto atEnd = [&journal](size_t cut) { return cut == journal.Steps(); };
        for (const PowerCutJournal::Files& state : journal.States(atEnd)) {
            EXPECT_EQ(state.count("Xml/creazione-in-corso~/postazione-1/nota.txt"), 0u) << "the note outlived it";
            const auto file = state.find("Xml/IT1.xml");
            ASSERT_NE(file, state.end()) << "the old file lost";
            lost += file->second == "vecchio" ? 1 : 0;
        }
        EXPECT_EQ(lost > 0, !xmlSynced);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
    }
}
