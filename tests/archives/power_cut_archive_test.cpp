// Archive saves under a power cut: the file layer's journal replays an element's save and a change of
// the archive's layout as a power cut at each of their steps may leave the disk, and every state is
// loaded as the program loads the archive: the old version whole or the new one, or the user told.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "archive_fixture.h"
#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/record_file.h"
#include "archives/structure_change.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/byte_codec.h"
#include "platform/file_result.h"
#include "support/power_cut.h"

using namespace archives;
using testing_support::PowerCutJournal;

namespace {

class PowerCutArchiveTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        testing_support::ShowEveryMessage();
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        archives_test::WriteSmallStructure();
    }
    void TearDown() override {
        platform::SetWriteJournal({});
        platform::SetFileFaultHook({});
        ArchiveFolderTest::TearDown();
    }
    RecArchivio& Clients() { return *ClientsArchive; }
    std::string Root() const { return Base() + "Dati/Archivi"; }
    // The archive loaded as the program loads it: its texts in code order, or "detto" when the user
    // was told something.
    std::string Loaded() {
        messages.Clear();
        if (!LoadArchive(Clients(), "CLIENTI", false, true) || !messages.shown.empty()) return "detto";
        std::string texts;
        for (PuntElem e = Clients().PE; e; e = e->Psucc)
            texts += std::to_string(e->CodiceInt) + "=" + core::TrimBlanks(e->STR_ELEM.s) + ";";
        return texts + " campo " + std::to_string(Clients().DatiCampi[1].LunghCampo);
    }
    // Every state a cut during `save` can leave, loaded twice (the second after the first one's
    // repairs): each the version before or after the save, or told. The states' count.
    size_t CheckEveryCut(const std::function<void()>& save) {
        const std::string before = Loaded();
        PowerCutJournal journal(Root());
        save();
        journal.Stop();
        EXPECT_GT(journal.DataSyncs(), 0u);
        const std::string after = Loaded();
        EXPECT_NE(before, after);
        const auto states = journal.States();
        for (size_t i = 0; i < states.size() && !HasFailure(); ++i) {
            PowerCutJournal::Put(Root(), states[i]);
            for (int opening = 0; opening < 2; ++opening) {
                const std::string loaded = Loaded();
                EXPECT_TRUE(loaded == before || loaded == after || loaded == "detto")
                    << "state " << i << " of " << states.size() << ", opening " << opening << ": " << loaded;
            }
        }
        return states.size();
    }
};

}  // namespace

// An element rewritten in place whose record crosses a page: a cut that tears it is finished from the
// note written before it, never left half old, half new.
TEST_F(PowerCutArchiveTest, AnElementSavedInPlaceIsOldOrNewAfterACutAtAnyStep) {
    // Records of 33 bytes: the one at 248 starts 8 bytes before a page ends, in the middle of its text.
    WriteFile(ArchiveFile("CLIENTI.A1R"), archives_test::SmallRecords(260, {}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    PuntElem element = Clients().PE;
    while (element && element->CodiceInt != 249) element = element->Psucc;
    ASSERT_NE(element, nullptr);
    const size_t states = CheckEveryCut([&] {
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
        PuntElem e = Clients().PE;
        while (e && e->CodiceInt != 249) e = e->Psucc;
        ASSERT_TRUE(UpdateElement(Clients(), e, "Nome nuovo e lungo"));
    });
    std::printf("[ figures  ] an element saved in place: %zu states after a cut\n", states);
}

// Many elements rewritten in place in one command (one opening of the file, as a document's lines update
// their articles): their note is written and synced once for all of them, the file once, and a cut at any
// step leaves every one of them old or every one new.
TEST_F(PowerCutArchiveTest, ElementsSavedInPlaceInOneCommandAreAllOldOrAllNewAfterACut) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), archives_test::SmallRecords(260, {}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    const auto saveAll = [this] {
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
        ASSERT_TRUE(OpenArchiveRecordFile(Clients(), true, false));
        // The record of code 249 crosses a page; code 10 is written twice.
        for (const int code : {10, 120, 249, 200, 10}) {
            PuntElem e = Clients().PE;
            while (e && e->CodiceInt != code) e = e->Psucc;
            ASSERT_NE(e, nullptr);
            ASSERT_TRUE(UpdateElementInOpenFile(Clients(), e, "Nuovo " + std::to_string(code)));
        }
        ASSERT_TRUE(CloseArchiveRecordFile(Clients()));
    };
    std::map<std::string, int> syncs;
    const size_t states = CheckEveryCut([&] {
        platform::SetFileFaultHook([&syncs](const platform::FileFaultPoint& p) {
            if (p.step == platform::FileStep::Sync) {
                const std::string name = p.path.substr(p.path.rfind('/') + 1);
                ++syncs[name.find('.') == std::string::npos ? "folder" : name.substr(name.find('.'))];
            }
            return platform::FileFault::None;
        });
        saveAll();
        platform::SetFileFaultHook({});
    });
    // The note made and taken away: its folder synced twice.
    EXPECT_EQ(syncs, (std::map<std::string, int>{{".A1N", 1}, {".A1R", 1}, {"folder", 2}}));
    std::printf("[ figures  ] five records saved in place in one command: %zu states after a cut\n", states);
}

// A change of layout (a field made longer, the records to a larger size): every state loads the old
// layout with the old records or the new one with the new records.
TEST_F(PowerCutArchiveTest, AStructureChangeIsOldOrNewAfterACutAtAnyStep) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), archives_test::SmallRecords(40, {}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    const size_t states = CheckEveryCut([&] {
        StructureChange change;
        change.mode = ChangeFieldLength;
        change.position = 1;
        change.second = 40;
        ASSERT_TRUE(ApplyStructureChange(Clients(), change));
    });
    std::printf("[ figures  ] a structure change: %zu states after a cut\n", states);
}

// A save that stopped left its note of records written in place, and the note cannot be read (a disk error):
// the archive is neither loaded nor written, the user is told the note's file and the cause, and neither the
// records nor the note change. Readable again, the archive's load finishes the noted record first.
TEST_F(PowerCutArchiveTest, ANoteOfWritesInPlaceThatCannotBeReadLeavesTheArchiveAsItIs) {
    const std::string records = archives_test::SmallRecords(260, {});
    WriteFile(ArchiveFile("CLIENTI.A1R"), records);
    std::string noted;
    ASSERT_TRUE(EncodeArchiveRecord(0, 10, RecordStatusLive, "Ripreso", noted));
    std::string note(4, '\0');
    platform::PutI32(note.data(), 9);
    WriteFile(ArchiveFile("CLIENTI.A1N"), note + noted);
    platform::SetFileFaultHook(
        [](const platform::FileFaultPoint& p) {
            return p.step == platform::FileStep::Read && p.path.find("CLIENTI.A1N") != std::string::npos
                       ? platform::FileFault::Fail
                       : platform::FileFault::None;
        },
        platform::FaultSteps::WritesOpensAndReads);
    messages.Clear();
    EXPECT_FALSE(LoadArchive(Clients(), "CLIENTI", false, true));
    platform::SetFileFaultHook({});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.Contains("CLIENTI.A1N"));
    EXPECT_TRUE(messages.Contains("errore del disco o della rete"));
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")), records);
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1N")), note + noted);

    const std::string loaded = Loaded();
    EXPECT_NE(loaded.find("10=Ripreso;"), std::string::npos) << loaded;
    EXPECT_FALSE(Exists(ArchiveFile("CLIENTI.A1N")));
}

// A note whose records are written again but cannot be synced is kept: the next load finishes it.
TEST_F(PowerCutArchiveTest, ANoteWhoseRecordsCannotBeSyncedIsKeptForTheNextLoad) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), archives_test::SmallRecords(260, {}));
    std::string noted;
    ASSERT_TRUE(EncodeArchiveRecord(0, 10, RecordStatusLive, "Ripreso", noted));
    std::string note(4, '\0');
    platform::PutI32(note.data(), 9);
    WriteFile(ArchiveFile("CLIENTI.A1N"), note + noted);
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Sync && p.path.find("CLIENTI.A1R") != std::string::npos
                   ? platform::FileFault::Fail
                   : platform::FileFault::None;
    });
    messages.Clear();
    EXPECT_FALSE(LoadArchive(Clients(), "CLIENTI", false, true));
    platform::SetFileFaultHook({});
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1N")), note + noted);

    const std::string loaded = Loaded();
    EXPECT_NE(loaded.find("10=Ripreso;"), std::string::npos) << loaded;
    EXPECT_FALSE(Exists(ArchiveFile("CLIENTI.A1N")));
}

// Every sync failing: an element's save answers failure and the archive loads as it was.
TEST_F(PowerCutArchiveTest, AnElementSaveThatCannotSyncAnswersFailure) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), archives_test::SmallRecords(10, {}));
    const std::string before = Loaded();
    PuntElem e = Clients().PE;
    ASSERT_NE(e, nullptr);
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Sync ? platform::FileFault::Fail : platform::FileFault::None;
    });
    EXPECT_FALSE(UpdateElement(Clients(), e, "Nome nuovo"));
    platform::SetFileFaultHook({});
    EXPECT_EQ(Loaded(), before);
}
