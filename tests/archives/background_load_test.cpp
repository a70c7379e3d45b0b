/*
 * Tests a load that reads two archives' record files on a reader thread and hands the result to
 * the main thread. Two hooks let each test watch or hold the reader: one runs at each block the
 * reader reads, the other when the main thread waits for it. Each result is compared with what
 * LoadArchive makes of the same files. The done callback must run once, on the main thread.
 * Waiting for the load or loading an archive meanwhile must finish it, and stopping it must free
 * what it read and close the file.
 */
#include "archives/background_load.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "archive_fixture.h"
#include "archives/archive_load.h"
#include "archives/element_index.h"
#include "archives/element_memory.h"
#include "archives/record_file.h"
#include "platform/file_find.h"
#include "support/thread_gate.h"

using namespace archives;
using testing_support::ThreadGate;

namespace {

// Enough records of 33 bytes for two blocks of the load's reads.
constexpr int kClients = 40000;

// What a load leaves in an archive: every element (code, record number, text) and the counts.
std::vector<std::string> Snapshot(const RecArchivio& a) {
    // The first row holds the counts and the rest follow the list order, so equal snapshots mean
    // the same elements in the same order.
    std::vector<std::string> rows{std::to_string(a.NUM_EL_ARCH) + " elements, highest code " +
                                  std::to_string(a.MAX_NUMCOD_EL)};
    for (PuntElem e = a.PE; e; e = e->Psucc)
        rows.push_back(std::to_string(e->CodiceInt) + "/" + std::to_string(e->NUM_REC) + "/" + e->STR_ELEM.s.str());
    return rows;
}

}  // namespace

class BackgroundLoadTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        archives_test::WriteSmallStructure();
        TINF_CAMPI fields;
        int arita = 0, sizeClass = 0, number = 0;
        ASSERT_TRUE(LoadArchiveStructure("CLIENTI", arita, sizeClass, number, fields));
        ASSERT_TRUE(SaveArchiveStructure("FORNITOR", arita, sizeClass, 3, fields));
        std::vector<int> deleted;
        // Every 997th record from the first is written as deleted, so the load must skip records
        // spread through both blocks.
        for (int i = 0; i < kClients; i += 997) deleted.push_back(i);
        WriteFile(ArchiveFile("CLIENTI.A1R"), archives_test::SmallRecords(kClients, deleted));
        // The suppliers file holds three records with the second deleted, so deletions are checked
        // in the small archive too.
        WriteFile(ArchiveFile("FORNITOR.A1R"), archives_test::SmallRecords(3, {1}));
        Allocate();
    }
    void TearDown() override {
        // The hooks capture a test's local gate by reference, so they are cleared before the load
        // is stopped; otherwise a reader still running could reach a gate that no longer exists.
        BackgroundReadBlockHook = nullptr;
        BackgroundReadWaitHook = nullptr;
        CancelBackgroundLoad();
        ArchiveFolderTest::TearDown();
    }
    static void Allocate() {
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        AllocateArchive(SuppliersArchive, AFornitori7, "FORNITOR");
    }
    void Start() {
        StartBackgroundLoad({{ClientsArchive, "CLIENTI", false, true}, {SuppliersArchive, "FORNITOR", false, true}},
                            [this] {
                                // The callback counts its runs and notes whether it ran on the
                                // thread that built the fixture.
                                ++doneRuns;
                                doneOnMainThread = std::this_thread::get_id() == mainThread;
                            });
    }
    // The two archives as LoadArchive loads them, then emptied again.
    void LoadPlainly() {
        ASSERT_TRUE(LoadArchive(*ClientsArchive, "CLIENTI", false, true));
        ASSERT_TRUE(LoadArchive(*SuppliersArchive, "FORNITOR", false, true));
        plainClients = Snapshot(*ClientsArchive);
        plainSuppliers = Snapshot(*SuppliersArchive);
        ASSERT_EQ(plainClients.size(), static_cast<size_t>(kClients - kClients / 997));
        // The archives are emptied again so the background load starts from the same empty state
        // as LoadArchive did.
        FreeAllArchiveElements();
    }
    void ExpectLoadedAsPlainly() {
        EXPECT_EQ(Snapshot(*ClientsArchive), plainClients);
        EXPECT_EQ(Snapshot(*SuppliersArchive), plainSuppliers);
        // A finished load leaves no archive counted as open and no record file held.
        for (RecArchivio* a : {ClientsArchive, SuppliersArchive}) {
            EXPECT_EQ(a->NUM_APRI, 0);
            EXPECT_EQ(ArchiveRecordFileOf(*a), nullptr);
        }
    }
    // Holds the reader before its second block of clients; the main thread's wait lets it go.
    void HoldTheReaderAtItsSecondBlock(ThreadGate& gate) {
        BackgroundReadBlockHook = [&gate] { gate.Pass(); };
        BackgroundReadWaitHook = [this, &gate] {
            // The reader's state is recorded before the gate opens, so the test can tell the wait
            // really found the reader held.
            heldWhenWaited = gate.Held();
            gate.Open();
        };
    }
    std::string ClientsFile() const {
        return platform::FindPathCaseInsensitive(Base() + ArchiveFile("CLIENTI.A1R"));
    }

    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> plainClients, plainSuppliers;
    int doneRuns = 0;
    bool doneOnMainThread = false;
    bool heldWhenWaited = false;
};

TEST_F(BackgroundLoadTest, RecordsAreReadOnAThreadOfTheirOwnIntoTheListsLoadArchiveMakes) {
    LoadPlainly();
    std::mutex mutex;
    std::set<std::thread::id> readers;
    // Records every thread that read a block, to show the reading never happened on the main
    // thread.
    BackgroundReadBlockHook = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        readers.insert(std::this_thread::get_id());
    };
    Start();
    EXPECT_TRUE(BackgroundLoadUnderWay());
    EXPECT_EQ(doneRuns, 0);
    // The done callback reaches the main thread as a queued call, so events must be processed
    // before the load counts as over.
    ASSERT_TRUE(testing_support::ProcessEventsUntil([] { return !BackgroundLoadUnderWay(); }));
    EXPECT_EQ(doneRuns, 1);
    EXPECT_TRUE(doneOnMainThread);
    ExpectLoadedAsPlainly();
    EXPECT_FALSE(readers.empty());
    EXPECT_EQ(readers.count(mainThread), 0u);
    EXPECT_TRUE(messages.shown.empty());
    // The reader numbered the list as it read it: every code is found as a walk finds it, with no walk.
    const long long builds = ElementIndexBuilds;
    std::map<int, PuntElem> first;
    // try_emplace keeps the first element for each code, the one a walk from the head would find.
    for (PuntElem e = ClientsArchive->PE; e; e = e->Psucc) first.try_emplace(e->CodiceInt, e);
    int wrong = 0;
    for (const auto& [code, element] : first) wrong += FindElementByCode(*ClientsArchive, code) != element;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(FindElementByCode(*ClientsArchive, ClientsArchive->MAX_NUMCOD_EL + 1), nullptr);
    EXPECT_EQ(ElementIndexBuilds, builds);
}

TEST_F(BackgroundLoadTest, WhatNeedsTheArchivesWaitsForTheReadAndFinishesTheLoad) {
    struct Way {
        const char* name;
        std::function<void()> run;
    };
    const Way ways[] = {
        {"waited for", [] { FinishBackgroundLoadNow(); }},
        {"an archive loaded meanwhile", [] { LoadArchive(*SuppliersArchive, "FORNITOR", false, true); }},
    };
    LoadPlainly();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        FreeAllArchiveElements();
        doneRuns = 0;
        heldWhenWaited = false;
        ThreadGate gate(2);
        HoldTheReaderAtItsSecondBlock(gate);
        Start();
        // The way runs only once the reader is held, so it always interrupts a read in progress.
        ASSERT_TRUE(gate.WaitHeld());
        way.run();
        EXPECT_TRUE(heldWhenWaited);
        EXPECT_FALSE(BackgroundLoadUnderWay());
        EXPECT_EQ(doneRuns, 1);
        ExpectLoadedAsPlainly();
        // The reader's call to the main thread, still queued, finds nothing left to do.
        const PuntElem first = ClientsArchive->PE;
        // Delivers the reader's late call; the callback must not run a second time or replace the
        // list.
        QCoreApplication::processEvents();
        EXPECT_EQ(doneRuns, 1);
        EXPECT_EQ(ClientsArchive->PE, first);
        // The gate belongs to this round, so the hooks are cleared before it goes out of scope.
        BackgroundReadBlockHook = nullptr;
        BackgroundReadWaitHook = nullptr;
    }
}

TEST_F(BackgroundLoadTest, AStoppedLoadKeepsNothingItReadAndClosesTheFile) {
    struct Way {
        const char* name;
        std::function<void()> run;
        bool archivesRemain;
    };
    const Way ways[] = {
        {"stopped", [] { CancelBackgroundLoad(); }, true},
        {"archives released", [] { ResetArchiveGlobals(); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Allocate();
        doneRuns = 0;
        heldWhenWaited = false;
        // The memory in use before the start, to prove that a stopped read gives back every
        // element it made.
        const size_t memoryBefore = ElementMemoryInUse();
        ThreadGate gate(2);
        HoldTheReaderAtItsSecondBlock(gate);
        Start();
        ASSERT_TRUE(gate.WaitHeld());
        // While the reader is held, the clients file is open exactly once; after the stop, no
        // descriptor may remain.
        EXPECT_EQ(testing_support::OpenDescriptorsOn(ClientsFile()), 1);
        way.run();
        EXPECT_TRUE(heldWhenWaited);
        EXPECT_FALSE(BackgroundLoadUnderWay());
        EXPECT_EQ(testing_support::OpenDescriptorsOn(ClientsFile()), 0);
        EXPECT_EQ(ElementMemoryInUse(), memoryBefore);
        QCoreApplication::processEvents();
        EXPECT_EQ(doneRuns, 0);
        if (way.archivesRemain) {
            for (RecArchivio* a : {ClientsArchive, SuppliersArchive}) {
                EXPECT_EQ(a->PE, nullptr);
                EXPECT_EQ(a->NUM_APRI, 0);
                EXPECT_EQ(FindElementByCode(*a, 1), nullptr);  // nothing of the stopped read numbered
            }
        } else {
            // ResetArchiveGlobals releases the archives themselves; the next round's Allocate
            // restores them.
            EXPECT_EQ(ClientsArchive, nullptr);
        }
        BackgroundReadBlockHook = nullptr;
        BackgroundReadWaitHook = nullptr;
    }
}
