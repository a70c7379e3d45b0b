// Saves under a power cut: the file layer's journal replays an invoice's save as a power cut at each of
// its steps may leave the disk (writes not synced kept or lost or torn, names kept in their order), and
// every such state is opened as the program opens it: the invoice is its old version whole or its new
// one, or the user is told; never a mix, never a phantom, and the integrity check never makes a sound
// copy worse. Also the saves that cannot sync (they answer failure) and key files with a zero-filled tail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/paths.h"
#include "document_test_support.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "platform/file_result.h"
#include "support/power_cut.h"

using namespace documents;
using testing_support::PowerCutJournal;

namespace {

class PowerCutTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        testing_support::ShowEveryMessage();
        PrepareTotalsHeader();
        ContributionWithholdingHook = [](const Rec_TestFatt2v&) { return false; };
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        platform::SetWriteJournal({});
        DocumentTest::TearDown();
    }
    static std::string Root() { return core::GetFolderOfPath(DocArchivePath("KEY", false)); }

    // The invoice in memory filled as the editor leaves it before a save: its totals computed.
    static void Fill(const std::string& name, const std::vector<double>& prices) {
        CurrentDocumentHeader.REC.DestFattNom1 = name;
        CurrentDocumentHeader.REC.DAA = 2018;
        FreeDocumentLines();
        for (size_t i = 0; i < prices.size(); ++i) {
            Rec_DettFatt2v line;
            line.DSCR = name + " riga " + std::to_string(i + 1);
            line.QTA1 = 1;
            line.PRZ = prices[i];
            line.IVA3 = 22;
            AppendNewDocumentLine(line);
        }
        RecalculateDocumentTotals();
    }
    static bool SaveNew(int number, const std::string& name, const std::vector<double>& prices) {
        StartNewDocument(number, 7);
        Fill(name, prices);
        return SaveDocument(true);
    }
    static bool Resave(int number, const std::string& name, const std::vector<double>& prices) {
        CurrentDocumentNumber = number;
        if (!LoadDocument()) return false;
        CurrentRecipientCode = CurrentDocumentKey.PartyCode;
        Fill(name, prices);
        return SaveDocument(false);
    }
    // Invoices 1 and 2 of 2018 saved, the second saved again (its first rewrite makes the note); `base` the
    // archive files' name without its ending.
    static bool TwoInvoicesTheSecondRewritten(std::string& base) {
        core::TodayYear = 2018;
        if (!SaveNew(1, "Uno", {50}) || !SaveNew(2, "Due", {100, 50}) || !Resave(2, "Due", {100, 60})) return false;
        const std::string key = core::GetFileNameOfPath(DocArchivePath("KEY", false));
        base = key.substr(0, key.size() - 3);
        return true;
    }
    // The document in memory as a user sees it: name, total and lines.
    static std::string Shown() {
        std::string text =
            CurrentDocumentHeader.REC.DestFattNom1 + " " + std::to_string(CurrentDocumentHeader.REC.TOT_FATTURA);
        for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc)
            text += " [" + n->REC.DSCR + " " + std::to_string(n->REC.PRZ) + "]";
        return text;
    }
    // Document `number` of one set as it stands, read with no repair: "libero" for a key holding none.
    static std::string InSet(int number, bool mirror) {
        const StoredDocument doc = ReadIntoCurrent(number, mirror);
        if (CurrentDocumentKey.Stato != 'N' || CurrentDocumentKey.NumDoc != number || CurrentDocumentKey.PartyCode < 0)
            return "libero";
        const std::string error = doc.lineError;
        std::string shown = Shown();
        if (CurrentDocumentHeader.REC.NumDoc != number)
            shown += " testata di " + std::to_string(CurrentDocumentHeader.REC.NumDoc);
        return shown + (error.empty() ? "" : " errore: " + error);
    }
    // Opens document `number` as the editor does; what it shows, or "detto" when the user was told.
    std::string Open(int number) {
        messages.Clear();
        ForgetShownDocuments();
        CurrentDocumentReadOnly = false;
        CurrentDocumentNumber = number;
        const bool loaded = LoadDocument();
        if (!messages.shown.empty()) return "detto";
        return loaded && !CurrentDocumentReadOnly ? Shown() : "non aperto in silenzio";
    }

    // Every state a power cut during `save` can leave, each put in place and checked by `check` (which may
    // put it again with `Put`); the folder is left as the save left it. The states' count.
    size_t ForEachCutState(const std::function<void()>& save, const std::function<void(const std::string&)>& check,
                           bool syncs = true) {
        PowerCutJournal journal(Root());
        save();
        journal.Stop();
        if (syncs) {
            EXPECT_GT(journal.DataSyncs(), 0u) << "the save syncs what it wrote";
        }
        const PowerCutJournal::Files saved = PowerCutJournal::ReadFiles(Root());
        const std::vector<PowerCutJournal::Files> states = journal.States();
        for (size_t i = 0; i < states.size() && !HasFailure(); ++i) {
            m_state = &states[i];
            Put();
            check("state " + std::to_string(i) + " of " + std::to_string(states.size()));
        }
        m_state = nullptr;
        PowerCutJournal::Put(Root(), saved);
        return states.size();
    }
    // The state being checked put in place again.
    void Put() { PowerCutJournal::Put(Root(), *m_state); }
    const PowerCutJournal::Files* m_state = nullptr;

    // Invoices 1 and 2 saved; invoice 2 as it opens.
    std::string SaveTwo() {
        EXPECT_TRUE(SaveNew(1, "Uno", {50}));
        EXPECT_TRUE(SaveNew(2, "Due", {100, 50}));
        return Open(2);
    }
    // On the state being checked: the check never makes a whole copy worse, and the document then opens
    // as one of its versions, or the user is told.
    void ExpectOldOrNew(int number, const std::string& before, const std::string& after, const std::string& where) {
        ASSERT_NE(before, after);
        CheckNeverWorse(number, {before, after}, where);
        Put();
        const std::string shown = Open(number);
        EXPECT_TRUE(shown == before || shown == after || shown == "detto") << where << ": " << shown;
    }
    // The integrity check on the state as it stands: a set that held one version whole still holds one, and
    // afterwards both sets hold the same version whole unless the check says it could not repair.
    void CheckNeverWorse(int number, const std::set<std::string>& whole, const std::string& where) {
        const std::string main = InSet(number, false), mirror = InSet(number, true);
        IntegrityMirrorErrors = 0;
        messages.Clear();
        bool errorFound = false;
        EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
        CurrentDocumentYear = 2018;
        SetCurrentSeries(0);
        const std::string mainAfter = InSet(number, false), mirrorAfter = InSet(number, true);
        if (whole.count(main)) {
            EXPECT_TRUE(whole.count(mainAfter)) << where << ": main " << main << " -> " << mainAfter;
        }
        if (whole.count(mirror)) {
            EXPECT_TRUE(whole.count(mirrorAfter)) << where << ": mirror " << mirror << " -> " << mirrorAfter;
        }
        if (whole.count(main) || whole.count(mirror)) {
            EXPECT_TRUE(whole.count(mainAfter) && mainAfter == mirrorAfter)
                << where << ": " << main << " / " << mirror << " -> " << mainAfter << " / " << mirrorAfter;
        }
    }
};

}  // namespace

// An existing invoice rewritten (a line changed, one added, the name changed) with a cut at every step:
// the header of one save over the lines of the other never opens, and the check repairs from the copy
// that is whole, never over it.
TEST_F(PowerCutTest, AnExistingInvoiceOpensOldOrNewWholeAfterACutAtAnyStep) {
    core::TodayYear = 2018;
    ASSERT_TRUE(SaveNew(1, "Uno", {50}));
    ASSERT_TRUE(SaveNew(2, "Due", {100, 50}));
    ASSERT_TRUE(SaveNew(3, "Tre", {20}));
    const std::string one = Open(1), three = Open(3);
    // The first rewrite makes the note; the next one writes over the note it finds.
    for (const char* name : {"Due bis", "Due ter"}) {
        SCOPED_TRACE(name);
        const std::string before = Open(2);
        std::string after;
        const size_t states = ForEachCutState(
            [&] {
                ASSERT_TRUE(Resave(2, name, {100, 70.8, name[4] == 'b' ? 12.0 : 13.0}));
                after = Open(2);
            },
            [&](const std::string& where) {
                ExpectOldOrNew(2, before, after, where);
                const std::string again = Open(2);  // after the first opening's repairs
                EXPECT_TRUE(again == before || again == after || again == "detto") << where << ": " << again;
                EXPECT_EQ(Open(1), one) << where;
                EXPECT_EQ(Open(3), three) << where;
            });
        EXPECT_GE(states, 10u);
        EXPECT_EQ(Open(2), after);
        std::printf("[ figures  ] a rewrite with its syncs: %zu states after a cut, all old or new whole\n", states);
    }
}

// The header alone saved again (as the print and the summary save a document's marks), cut at every step:
// the invoice opens with the old header or the new one.
TEST_F(PowerCutTest, AHeaderSavedAloneIsOldOrNewAfterACutAtAnyStep) {
    core::TodayYear = 2018;
    const std::string before = SaveTwo();
    std::string after;
    ForEachCutState(
        [&] {
            ASSERT_EQ(Open(2), before);
            CurrentRecipientCode = CurrentDocumentKey.PartyCode;
            CurrentDocumentHeader.REC.DestFattNom1 = "Due stampato";
            ASSERT_TRUE(SaveDocumentHeader());
            after = Open(2);
        },
        [&](const std::string& where) { ExpectOldOrNew(2, before, after, where); });
}

// What each kind of save puts on the disk: every file it changes written and synced once (the rewrite's
// note twice: naming the invoice, then naming none; the line history where the lines changed), no file
// created, renamed or removed and no folder synced once the note exists; the same files as a plain durable
// writer of the same bytes, plus the note's two.
TEST_F(PowerCutTest, EachSaveSyncsEveryFileItChangesOnceAndNamesNothing) {
    std::string base;
    ASSERT_TRUE(TwoInvoicesTheSecondRewritten(base));
    struct Case {
        const char* name;
        std::function<bool()> save;
        std::map<std::string, int> syncs;  // per file
    };
    const std::vector<Case> cases = {
        {"an existing invoice, one line changed",
         [] { return Resave(2, "Due bis", {100, 70.8}); },
         {{"SAL", 2}, {"TST", 1}, {"DTT", 1}, {"KEY", 1}, {"TS_", 1}, {"DT_", 1}, {"KE_", 1}, {"DSV", 1}}},
        {"its header alone",
         [] {
             CurrentDocumentNumber = 2;
             if (!LoadDocument()) return false;
             CurrentRecipientCode = CurrentDocumentKey.PartyCode;
             CurrentDocumentHeader.REC.DestFattNom1 = "Due stampato";
             return SaveDocumentHeader();
         },
         {{"SAL", 2}, {"TST", 1}, {"KEY", 1}, {"TS_", 1}, {"KE_", 1}}},
        {"an existing invoice, a line added",
         [] { return Resave(2, "Due ter", {100, 70.8, 12}); },
         {{"SAL", 2}, {"TST", 1}, {"DTT", 1}, {"DAT", 1}, {"KEY", 1}, {"TS_", 1}, {"DT_", 1}, {"DA_", 1}, {"KE_", 1},
          {"DSV", 1}}},
        {"a new invoice",
         [] { return SaveNew(3, "Tre", {10, 20, 30}); },
         {{"TST", 1}, {"DTT", 1}, {"DAT", 1}, {"KEY", 1}, {"TS_", 1}, {"DT_", 1}, {"DA_", 1}, {"KE_", 1},
          {"DSV", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, int> syncs;
        std::vector<std::string> other;
        platform::SetWriteJournal([&](const platform::JournalEntry& e) {
            const std::string name = core::GetFileNameOfPath(e.path);
            if (e.step == platform::JournalStep::SyncData && name.rfind(base, 0) == 0)
                ++syncs[name.substr(base.size())];
            else if (e.step != platform::JournalStep::Write && e.step != platform::JournalStep::Truncate &&
                     e.step != platform::JournalStep::SyncData)
                other.push_back(std::to_string(static_cast<int>(e.step)) + " " + name);
        });
        const bool saved = c.save();
        platform::SetWriteJournal({});
        ASSERT_TRUE(saved);
        EXPECT_EQ(syncs, c.syncs);
        EXPECT_TRUE(other.empty()) << testing::PrintToString(other);
        EXPECT_FALSE(DocumentRewriteNoted());
    }
}

// The order a rewrite reaches the disk in, which a cut at any point can be undone or finished from: the note
// naming the invoice is synced before the main set changes; the header, the lines and their count are
// synced before the key that links them; the key before the note is cleared; the clearing before the
// mirror changes, where again the key comes last; the line history is synced before the save answers.
TEST_F(PowerCutTest, ARewriteReachesTheDiskInTheOrderACutCanBeUndoneFrom) {
    std::string base;
    ASSERT_TRUE(TwoInvoicesTheSecondRewritten(base));
    // (done, its occurrence, before, its occurrence): "sync X" is the data of X on the disk, "write X" a write.
    using Rule = std::tuple<std::string, int, std::string, int>;
    const std::vector<Rule> rewrite = {
        {"sync SAL", 1, "write TST", 1}, {"sync SAL", 1, "write DTT", 1}, {"sync TST", 1, "write KEY", 1},
        {"sync DTT", 1, "write KEY", 1}, {"sync KEY", 1, "write SAL", 2}, {"sync SAL", 2, "write TS_", 1},
        {"sync SAL", 2, "write DT_", 1}, {"sync SAL", 2, "write KE_", 1}, {"sync TS_", 1, "write KE_", 1},
        {"sync DT_", 1, "write KE_", 1}, {"sync KE_", 1, "sync DSV", 1}};
    std::vector<Rule> appended = rewrite;
    appended.insert(appended.end(), {{"sync DAT", 1, "write KEY", 1}, {"sync DA_", 1, "write KE_", 1}});
    struct Case {
        const char* name;
        std::function<bool()> save;
        std::vector<Rule> rules;
    };
    const std::vector<Case> cases = {
        {"one line changed", [] { return Resave(2, "Due bis", {100, 70.8}); }, rewrite},
        {"a line added", [] { return Resave(2, "Due ter", {100, 70.8, 12}); }, appended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> steps;
        platform::SetWriteJournal([&](const platform::JournalEntry& e) {
            const std::string name = core::GetFileNameOfPath(e.path);
            if (name.rfind(base, 0) != 0) return;
            if (e.step == platform::JournalStep::Write) steps.push_back("write " + name.substr(base.size()));
            if (e.step == platform::JournalStep::SyncData) steps.push_back("sync " + name.substr(base.size()));
        });
        const bool saved = c.save();
        platform::SetWriteJournal({});
        ASSERT_TRUE(saved);
        const auto at = [&steps](const std::string& step, int occurrence) {
            for (size_t i = 0; i < steps.size(); ++i)
                if (steps[i] == step && --occurrence == 0) return static_cast<long>(i);
            return -1L;
        };
        for (const auto& [done, occurrence, next, nextOccurrence] : c.rules) {
            const long doneAt = at(done, occurrence), nextAt = at(next, nextOccurrence);
            ASSERT_GE(doneAt, 0) << done << " #" << occurrence << " missing: " << testing::PrintToString(steps);
            ASSERT_GE(nextAt, 0) << next << " #" << nextOccurrence << " missing: " << testing::PrintToString(steps);
            EXPECT_LT(doneAt, nextAt) << done << " #" << occurrence << " after " << next << ": "
                                      << testing::PrintToString(steps);
        }
    }
}

// The rewrite's note names an invoice only when written whole: a note torn between two numbers names none
// and puts nothing back; one naming the invoice (or written by an earlier version, one number alone) puts
// the invoice back from the mirror at the next opening, and is then cleared where it stands.
TEST_F(PowerCutTest, OnlyANoteWrittenWholeNamesTheInvoiceToPutBack) {
    core::TodayYear = 2018;
    const std::string before = SaveTwo();
    ASSERT_TRUE(Resave(2, "Due bis", {100, 70.8, 12}));
    const std::string after = Open(2);
    // The main set holds the new version, the mirror the old one: a note naming invoice 2 puts it back.
    const PowerCutJournal::Files saved = PowerCutJournal::ReadFiles(Root());
    PowerCutJournal::Files mainNew = saved;
    const std::string key = core::GetFileNameOfPath(DocArchivePath("KEY", false));
    const std::string base = key.substr(0, key.size() - 3);
    ASSERT_TRUE(Resave(2, "Due", {100, 50}));
    ASSERT_EQ(Open(2), before);
    for (const char* ext : {"TS_", "DT_", "KE_", "DA_"}) mainNew[base + ext] = PowerCutJournal::ReadFiles(Root())[base + ext];
    struct Case {
        const char* name;
        std::string text;
        bool names;
    };
    const Case cases[] = {
        {"cleared", "         0          0\r\n", false},
        {"naming invoice 2", "         2          2\r\n", true},
        {"of an earlier version", "2\r\n", true},
        {"torn from 0 to 2", "         2          0\r\n", false},
        {"torn from 12 to 2", "         2         12\r\n", false},
        {"empty", "", false},
        {"not a number", "due\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PowerCutJournal::Files state = mainNew;
        state[base + "SAL"] = c.text;
        PowerCutJournal::Put(Root(), state);
        EXPECT_EQ(DocumentRewriteNoted(), c.names);
        EXPECT_EQ(Open(2), c.names ? before : after);
        EXPECT_FALSE(DocumentRewriteNoted());
        if (c.names) {
            EXPECT_EQ(PowerCutJournal::ReadFiles(Root())[base + "SAL"], "         0          0\r\n");
        }
    }
}

// The same replay of a save whose syncs do not reach the disk (as before they were made) finds states
// that hold the invoice mixed: the replay sees what it is there to see.
TEST_F(PowerCutTest, WithoutItsSyncsTheSameSaveLeavesMixedStates) {
    core::TodayYear = 2018;
    const std::string before = SaveTwo();
    std::string after;
    int mixed = 0;
    const size_t states = ForEachCutState(
        [&] {
            platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
                return p.step == platform::FileStep::Sync ? platform::FileFault::Skip : platform::FileFault::None;
            });
            ASSERT_TRUE(Resave(2, "Due bis", {100, 70.8, 12}));
            platform::SetFileFaultHook({});
            after = Open(2);
        },
        [&](const std::string&) {
            const std::string held = InSet(2, false);
            mixed += held != before && held != after;
        },
        false);
    EXPECT_GT(states, 50u);
    EXPECT_GT(mixed, 0);
    std::printf("[ figures  ] a rewrite whose syncs are skipped: %zu states after a cut, %d hold it mixed\n", states,
                mixed);
}

// A new invoice saved with its number, cut at every step: its key is never on the disk without its header
// and lines (no phantom invoice opens or spreads to the mirror), and the next number proposed is free.
TEST_F(PowerCutTest, ANewInvoiceIsWholeOrAbsentAfterACutAtAnyStep) {
    core::TodayYear = 2018;
    for (const char* name : {"Uno", "Due"}) {
        NextDocumentId();
        ASSERT_TRUE(SaveNew(CurrentDocumentNumber, name, {50, 25}));
        UpdateDocumentIdCounter();
    }
    std::string after;
    int number = 0;
    ForEachCutState(
        [&] {
            NextDocumentId();
            number = CurrentDocumentNumber;
            ASSERT_TRUE(SaveNew(number, "Tre", {10, 20, 30}));
            UpdateDocumentIdCounter();
            after = Open(number);
        },
        [&](const std::string& where) {
            ASSERT_EQ(number, 3);
            CheckNeverWorse(3, {"libero", after}, where);
            Put();
            const bool held = InSet(3, false) != "libero";
            if (held) {
                const std::string shown = Open(3);
                EXPECT_TRUE(shown == after || shown == "detto") << where << ": " << shown;
            }
            Put();
            NextDocumentId();
            EXPECT_EQ(CurrentDocumentNumber, held ? 4 : 3) << where;
            EXPECT_EQ(InSet(3, true) == "libero" || InSet(3, true) == after, true) << where << ": " << InSet(3, true);
        });
}

// Every sync failing: no save answers success, the user is told, and the invoice opens as it was.
TEST_F(PowerCutTest, ASaveThatCannotSyncAnswersFailure) {
    core::TodayYear = 2018;
    const std::string before = SaveTwo();
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Sync ? platform::FileFault::Fail : platform::FileFault::None;
    });
    messages.Clear();
    EXPECT_FALSE(Resave(2, "Due bis", {100, 70.8, 12}));
    EXPECT_FALSE(messages.shown.empty());
    messages.Clear();
    EXPECT_FALSE(SaveNew(3, "Tre", {10}));
    EXPECT_FALSE(messages.shown.empty());
    platform::SetFileFaultHook({});
    EXPECT_EQ(Open(2), before);
    EXPECT_EQ(InSet(3, false), "libero");
    EXPECT_EQ(InSet(3, true), "libero");
    NextDocumentId();
    EXPECT_EQ(CurrentDocumentNumber, 3);
}

// A key file whose end a power cut left zero-filled, a few pages or a sparse tail of gigabytes: the zero
// records are damage, told, and the next invoice takes the number after the last real one.
TEST_F(PowerCutTest, AZeroFilledKeyTailIsToldAndNumberingGoesOn) {
    core::TodayYear = 2018;
    struct Case {
        const char* name;
        long long tail;  // zero bytes added to the key file
    };
    for (const Case& c : {Case{"a page of zeros", 4096}, Case{"a sparse tail of 2.2 GB", 2200LL * 1000 * 1000}}) {
        SCOPED_TRACE(c.name);
        for (const char* ext : {"KEY", "TST", "DTT", "NID", "DAT"})
            for (bool mirror : {false, true}) std::remove(ArchiveFile(ext, mirror).c_str());
        for (int i = 1; i <= 5; ++i) {
            NextDocumentId();
            ASSERT_EQ(CurrentDocumentNumber, i);
            ASSERT_TRUE(SaveNew(i, "Doc" + std::to_string(i), {10.0 * i}));
            UpdateDocumentIdCounter();
        }
        const long long size = SizeOf(ArchiveFile("KEY"));
        const int fd = ::open(ArchiveFile("KEY").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size + c.tail), 0);
        ::close(fd);
        std::remove(ArchiveFile("NID").c_str());  // the counter lost too: rebuilt from the keys
        messages.Clear();
        NextDocumentId();
        EXPECT_EQ(CurrentDocumentNumber, 6);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_NE(messages.shown[0].text.find("record azzerati"), std::string::npos) << messages.shown[0].text;
        ASSERT_TRUE(SaveNew(6, "Doc6", {60}));
        UpdateDocumentIdCounter();
        EXPECT_EQ(Open(6), InSet(6, true));
        EXPECT_LT(SizeOf(ArchiveFile("KEY", true)), 100 * 1000) << "nothing of the tail reaches the mirror";
        NextDocumentId();
        EXPECT_EQ(CurrentDocumentNumber, 7);
        bool errorFound = false;
        EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
        CurrentDocumentYear = 2018;
        SetCurrentSeries(0);
        EXPECT_FALSE(errorFound);
    }
}

// The damage a save made without syncs left behind, each set made of the files of the version before and
// after a save: recovery repairs only from a copy that is whole over one that is damaged, and tells what it
// cannot repair.
TEST_F(PowerCutTest, RecoveryRepairsFromTheWholeCopyAndNeverSpreadsDamage) {
    core::TodayYear = 2018;
    const std::string before = SaveTwo();
    const PowerCutJournal::Files old = PowerCutJournal::ReadFiles(Root());
    ASSERT_TRUE(Resave(2, "Due bis", {100, 70.8, 12}));
    ASSERT_TRUE(SaveNew(3, "Tre", {10, 20}));
    const std::string after = Open(2), three = Open(3);
    const PowerCutJournal::Files saved = PowerCutJournal::ReadFiles(Root());
    struct Case {
        const char* name;
        std::vector<std::string> fromSaved;  // the files taken from after the saves, the rest from before
        bool withNote;
        std::string main, mirror;  // document 2 of each set after opening and checking
        std::string third;         // document 3 as opened: "libero", the saved one, or "detto"
        bool zeroKey = false;      // document 2's main key zero-filled
        std::string opened = {};   // document 2 as opened, when not `main`
    };
    const std::string key = core::GetFileNameOfPath(DocArchivePath("KEY", false));
    const std::string base = key.substr(0, key.size() - 3);
    const std::vector<Case> cases = {
        // The newer save's header over the older lines is the invoice as saved, told: the older whole copy of
        // the mirror is never put over it, nor it over the mirror.
        {"the new header over the old lines, no note", {base + "TST"}, false,
         "Due bis 223.020000 [Due riga 1 100.000000] [Due riga 2 50.000000]", before, "libero", false, "detto"},
        {"a stale note, the main set new and whole, the mirror half-written",
         {base + "TST", base + "DTT", base + "KEY", base + "DAT", base + "TS_"},
         true,
         after,
         after,
         three},
        {"a new invoice's key without its header and lines", {base + "KEY"}, false, before, before, "detto"},
        {"a zero-filled key in the main set", {}, false, before, before, "libero", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PowerCutJournal::Files state = old;
        for (const std::string& file : c.fromSaved) {
            ASSERT_TRUE(saved.count(file)) << file;
            state[file] = saved.at(file);
        }
        if (c.withNote) state[base + "SAL"] = "2\r\n";
        if (c.zeroKey) state[base + "KEY"].replace(2 * KeyRecordSize, KeyRecordSize, std::string(KeyRecordSize, '\0'));
        PowerCutJournal::Put(Root(), state);
        if (c.zeroKey) {
            // Repaired from the mirror by the check, never taken for a deletion of the mirror's copy.
            EXPECT_EQ(InSet(2, false), "libero");
            bool errorFound = false;
            EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
            CurrentDocumentYear = 2018;
            SetCurrentSeries(0);
            EXPECT_TRUE(errorFound);
        }
        EXPECT_EQ(Open(2), c.opened.empty() ? c.main : c.opened);
        const std::string third = InSet(3, false) == "libero" ? "libero" : Open(3);
        EXPECT_EQ(third, c.third);
        bool errorFound = false;
        EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
        CurrentDocumentYear = 2018;
        SetCurrentSeries(0);
        EXPECT_EQ(InSet(2, false), c.main);
        EXPECT_EQ(InSet(2, true), c.mirror);
        EXPECT_EQ(InSet(3, true), c.third == "detto" ? "libero" : InSet(3, false)) << "no phantom in the mirror";
        EXPECT_EQ(Open(1), InSet(1, true));
    }
}
