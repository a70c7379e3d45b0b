// "Attiva Campi" and a category's new name write several files as one settings batch; a change of layout
// swaps an archive's files under a marker. A power cut at any step (each state it may leave replayed), or the
// process killed at any step and the start that finishes it killed at any of its own, leaves the files all
// old or all new after the next start, told in the words of the outcome when a note or marker was found, and
// nothing of the save behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "archives/archive_load.h"
#include "archives/categories.h"
#include "archives/element_list_fixture.h"
#include "archives/field_activation.h"
#include "archives/safety_copies.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "core/folders.h"
#include "core/settings_save.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "support/fault_hooks.h"
#include "support/killed_steps.h"
#include "support/power_cut.h"

using namespace archives;
using testing_support::PowerCutJournal;

namespace {

constexpr const char* kBatchDone = "rimasto in sospeso \xE8 stato completato";
constexpr const char* kBatchNotApplied = "rimasto in sospeso non \xE8 stato applicato";

// The older copy a structure save keeps goes to one of three names picked at random (".Sk0" to ".Sk2", moved
// aside as ".Sl0" to ".Sl2" by a change of layout): two runs of the same save need not pick the same one.
bool IsStructureCopy(const std::string& name) {
    const std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : "";
    return tail.size() == 4 && (tail.compare(0, 3, ".Sk") == 0 || tail.compare(0, 3, ".Sl") == 0) && tail[3] >= '0' &&
           tail[3] <= '2';
}

class SettingsBatchCutsTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        core::SharedDataFolder = ".Archivi/";
        WriteFile("Dati/Sys/.keep", "");
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        AllocateArchive(SuppliersArchive, AFornitori7, "FORNITOR");
        for (RecArchivio* a : {ClientsArchive, SuppliersArchive}) {
            testing_support::DefineFields(
                *a, {testing_support::FieldSpec("Nome", 10), testing_support::FieldSpec("Categoria A", 5),
                     testing_support::FieldSpec("Note", 6)});
            a->DatiCampi[2].NFTAB = "C_CategoriaA";
            ASSERT_TRUE(
                SaveArchiveStructure(a == ClientsArchive ? "CLIENTI" : "FORNITOR", 3, a->TP_ARC, 1, a->DatiCampi));
        }
        // Used before: the options, the categories and the table are on the disk.
        ASSERT_TRUE(StoreFieldActivation(*ClientsArchive, {true, true, true}, 0));
        std::vector<std::string> values(CategoryValueCount);
        values[0] = "Sud";
        ASSERT_TRUE(StoreCategoryKind(0, "", values));
        messages.Clear();
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        platform::SetWriteJournal({});
        ArchiveFolderTest::TearDown();
    }
    std::string Root() const { return Base().substr(0, Base().size() - 1); }

    // The program's memory as the files hold it, as a command finds it.
    static void FromDisk() {
        ReadCategoriesFile(false);
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        AllocateArchive(SuppliersArchive, AFornitori7, "FORNITOR");
        for (auto [a, base] : {std::pair{ClientsArchive, "CLIENTI"}, std::pair{SuppliersArchive, "FORNITOR"}}) {
            int count = 0, sizeClass = 0, number = 0;
            ASSERT_TRUE(LoadArchiveStructure(base, count, sizeClass, number, a->DatiCampi));
            a->Arita = count;
            LoadLocalArchiveOptions(*a);
            LoadPredefinedFieldNames(*a);
            RebuildPredefinedFieldMap(*a);
        }
    }
    // The next start, as far as these files go: a stopped batch finished or dropped, what killed saves left
    // removed. Whether a note was found, for the judge.
    void Start() {
        noted = platform::FileExists(core::SettingsSaveNotePath());
        messages.Clear();
        core::FinishInterruptedSettingsSave();
        (void)core::RemoveSettingsSaveLeftovers();
        (void)RemoveArchiveFolderLeftovers();
    }
    std::string Told() const {
        std::string text;
        for (const auto& entry : messages.shown) text += entry.text + "\n";
        return text;
    }
    // All old or all new; a note found is told in the words of the outcome.
    void Judge(const std::string& where, const std::string& verdict) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(verdict == "old" || verdict == "new") << verdict;
        if (noted) {
            EXPECT_EQ(messages.Contains(kBatchDone), verdict == "new") << Told();
            EXPECT_EQ(messages.Contains(kBatchNotApplied), verdict == "old") << Told();
        }
        ++outcomes[verdict];
        outcomes["told"] += noted ? 1 : 0;
    }

    // Every state a power cut during `command` may leave, started on and judged.
    size_t EveryCut(const std::function<void()>& command) {
        std::vector<PowerCutJournal::Files> states;
        PowerCutJournal::Files oldFiles, newFiles;
        {
            PowerCutJournal journal(Root());
            oldFiles = journal.Before();
            command();
            journal.Stop();
            EXPECT_GT(journal.DataSyncs(), 1u);
            states = journal.States();
        }
        Start();
        newFiles = PowerCutJournal::ReadFiles(Root());
        platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
        for (size_t i = 0; i < states.size(); ++i) {
            PowerCutJournal::Put(Root(), states[i]);
            Start();
            Judge("state " + std::to_string(i) + " of " + std::to_string(states.size()),
                  testing_support::OldOrNew(oldFiles, newFiles, PowerCutJournal::ReadFiles(Root())));
        }
        platform::SetFileFaultHook({});
        return states.size();
    }
    // The command killed at each step, the start at each of its own.
    int EveryKill(const std::function<void()>& command) {
        return testing_support::KillAtEveryStep(
            Root(), [] { FromDisk(); }, command, [this] { Start(); }, IsStructureCopy,
            [this](const testing_support::KilledAt& at, const std::string& verdict) { Judge(at.Text(), verdict); });
    }
    void ExpectBothOutcomes(const char* what, size_t runs) {
        EXPECT_GT(outcomes["old"], 0);
        EXPECT_GT(outcomes["new"], 0);
        EXPECT_GT(outcomes["told"], 0) << "no start found a note";
        std::printf("[ figures  ] %s: %zu runs, %d old, %d new\n", what, runs, outcomes["old"], outcomes["new"]);
        outcomes.clear();
    }

    // The start as far as the archive goes: what killed runs left removed, then the load, which finishes a change
    // whose marker was written. Whether the marker was there, for the judge.
    void StartOnArchive() {
        noted = Exists(ArchiveFile("CLIENTI.A1K.cambio"));
        messages.Clear();
        (void)RemoveArchiveFolderLeftovers();
        RecArchivio* loaded = nullptr;
        AllocateArchive(loaded, AClienti7, "CLIENTI");
        (void)LoadArchive(*loaded, "CLIENTI", false, true);
        ReleaseArchive(loaded);
    }

    // All old or all new; a change found marked is finished by the load, and told.
    void JudgeArchive(const std::string& where, const std::string& verdict) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(verdict == "old" || verdict == "new") << verdict;
        if (noted) {
            EXPECT_EQ(verdict, "new");
            EXPECT_TRUE(messages.Contains("rimasta in sospeso \xE8 stata completata")) << Told();
        }
        ++outcomes[verdict];
        outcomes["told"] += noted ? 1 : 0;
    }

    bool noted = false;
    std::map<std::string, int> outcomes;
};

// "Attiva Campi" for the element editor alone with a field left out: the view choice (this workstation's
// options, in the system folder) and the ticks (the structure, in the archive folder).
void ActivateForEditorOnly() { ASSERT_TRUE(StoreFieldActivation(*ClientsArchive, {true, false, true}, 1)); }

// The clients' first category named "Zona", with its values: the categories file, the kind's table and the
// field renamed in the clients' and the suppliers' structures.
void NameFirstClientCategory() {
    std::vector<std::string> values(CategoryValueCount);
    values[0] = "Nord";
    values[1] = "Centro";
    ASSERT_TRUE(StoreCategoryKind(0, "Zona", values));
}

}  // namespace

TEST_F(SettingsBatchCutsTest, FieldActivationIsAllOldOrAllNewAfterAPowerCut) {
    ExpectBothOutcomes("field activation, power cut states", EveryCut(ActivateForEditorOnly));
}

TEST_F(SettingsBatchCutsTest, FieldActivationIsAllOldOrAllNewWhenKilled) {
    ExpectBothOutcomes("field activation, killed", size_t(EveryKill(ActivateForEditorOnly)));
}

TEST_F(SettingsBatchCutsTest, ACategoryRenameIsAllOldOrAllNewAfterAPowerCut) {
    ExpectBothOutcomes("category rename, power cut states", EveryCut(NameFirstClientCategory));
}

TEST_F(SettingsBatchCutsTest, ACategoryRenameIsAllOldOrAllNewWhenKilled) {
    ExpectBothOutcomes("category rename, killed", size_t(EveryKill(NameFirstClientCategory)));
}

namespace {

// The clients' archive of five records, loaded as a command finds it.
void LoadClients() {
    AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    ASSERT_TRUE(LoadArchive(*ClientsArchive, "CLIENTI", false, true));
}

void AddPhoneField() {
    ASSERT_TRUE(ApplyStructureChange(*ClientsArchive, archives_test::Change(AddArchiveField, 2, 10, "Telefono")));
}

// Safety copies: the change keeps one of the records before its marker, as every rewrite of the file does (a
// copy of what the file holds, never read in its place unasked), and moves the structure's copies aside.
bool IsSafetyCopy(const std::string& name) {
    const size_t dot = name.rfind('.');
    const std::string ending = dot == std::string::npos ? "" : name.substr(dot + 1);
    return IsStructureCopy(name) || ending.rfind("Sr", 0) == 0 || ending.rfind("Ss", 0) == 0;
}

}  // namespace

// A field added to the clients' layout (every record converted, the files swapped under a marker), each state a
// power cut may leave replayed and started on.
TEST_F(SettingsBatchCutsTest, AStructureChangeIsAllOldOrAllNewAfterAPowerCut) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), archives_test::SmallRecords(5, {}));
    LoadClients();
    std::vector<PowerCutJournal::Files> states;
    PowerCutJournal::Files oldFiles, newFiles;
    {
        PowerCutJournal journal(Root());
        oldFiles = journal.Before();
        AddPhoneField();
        journal.Stop();
        states = journal.States();
    }
    StartOnArchive();
    newFiles = PowerCutJournal::ReadFiles(Root());
    platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
    for (size_t i = 0; i < states.size(); ++i) {
        PowerCutJournal::Put(Root(), states[i]);
        StartOnArchive();
        JudgeArchive("state " + std::to_string(i) + " of " + std::to_string(states.size()),
                     testing_support::OldOrNew(oldFiles, newFiles, PowerCutJournal::ReadFiles(Root()), IsSafetyCopy));
    }
    platform::SetFileFaultHook({});
    ExpectBothOutcomes("structure change, power cut states", states.size());
}

// The same change killed at each step, and the next start killed at each of its own.
TEST_F(SettingsBatchCutsTest, AStructureChangeIsAllOldOrAllNewWhenItAndItsLoadAreKilled) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), archives_test::SmallRecords(5, {}));
    LoadClients();
    ASSERT_EQ(archives_test::ElementTexts(*ClientsArchive).size(), 5u);
    const int runs = testing_support::KillAtEveryStep(
        Root(), LoadClients, AddPhoneField, [this] { StartOnArchive(); }, IsSafetyCopy,
        [this](const testing_support::KilledAt& at, const std::string& verdict) { JudgeArchive(at.Text(), verdict); });
    ExpectBothOutcomes("structure change, killed", size_t(runs));
}

// A batch decided (its note written) whose structure file the disk refuses to rename, at the command and again
// at the next start: the note stays, and so do the temporaries it names in the archive folder, though the
// start removes what killed runs left there; a start on a sound disk then puts the whole batch in place.
TEST_F(SettingsBatchCutsTest, AStartWhoseFinishingFailsKeepsTheBatchForTheNextStart) {
    FromDisk();
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        const std::string refused = "/CLIENTI.A1K";
        const bool structure = p.path.size() > refused.size() &&
                               p.path.compare(p.path.size() - refused.size(), refused.size(), refused) == 0;
        return p.step == platform::FileStep::Rename && structure ? platform::FileFault::Fail
                                                                 : platform::FileFault::None;
    });
    EXPECT_FALSE(StoreFieldActivation(*ClientsArchive, {true, false, true}, 1));
    EXPECT_TRUE(messages.Contains("sar\xE0 completato al prossimo avvio")) << Told();
    Start();
    ASSERT_TRUE(platform::FileExists(core::SettingsSaveNotePath()));
    platform::SetFileFaultHook({});
    Start();
    EXPECT_FALSE(platform::FileExists(core::SettingsSaveNotePath()));
    EXPECT_TRUE(messages.Contains(kBatchDone)) << Told();
    EXPECT_FALSE(messages.Contains(kBatchNotApplied)) << Told();
    FromDisk();
    EXPECT_EQ(ClientsArchive->DAT.TpAttivaCampi, 1);
    EXPECT_FALSE(ClientsArchive->DatiCampi[2].CampoAttivoOk_0Ana1Ric_Def[0]);
}
