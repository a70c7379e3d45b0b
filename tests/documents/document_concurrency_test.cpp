// Several workstations on one data folder: two real processes save new invoices into the same
// type, year and series at once, through the slot file, the named document locks and the
// renumbering of a taken number. Also the archive integrity check over a damaged archive.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "core/company_data.h"
#include "core/named_locks.h"
#include "core/dates.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "document_test_support.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "platform/text_file.h"
#include "support/forked_workstation.h"

using namespace documents;
using testing_support::ForkedWorkstation;

namespace {

void YieldWait(double) { sched_yield(); }

// What one saved document must hold, so that every document can be traced to the save that made it.
struct SavedDocument {
    int party = 0;
    std::vector<double> prices;
};

SavedDocument Expected(int workstation, int i) {
    SavedDocument d;
    d.party = workstation * 1000 + i;
    for (int l = 0; l <= i % 3; ++l) d.prices.push_back(workstation * 100000 + i * 10 + l);
    return d;
}

SavedDocument CurrentAsSaved() {
    SavedDocument d;
    d.party = CurrentDocumentHeader.REC.NOMECLIFATT;
    for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) d.prices.push_back(n->REC.PRZ);
    return d;
}

class DocumentConcurrencyTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        platform::MakeFolder(Base() + "Dati/Archivi");
        core::MultiWorkstationEnabled = true;
        core::MaxWorkstations = 2;
        core::WorkstationNumber = 1;
        core::IsServerWorkstation = true;
        core::WorkstationUserName = "CASSA";
        core::SetWaitFunctionForTests(&YieldWait);
        messages.defaultAnswer = core::AnswerYes;  // busy archive: retry; busy document: take the next one
        ASSERT_TRUE(core::CreateSlotFile());
        core::ResetNamedLocks();
    }
    void TearDown() override {
        core::MultiWorkstationEnabled = false;
        core::MaxWorkstations = 1;
        core::WorkstationNumber = 1;
        DocumentTest::TearDown();
    }

    // The editing session's way to a new invoice: next number from the counter, the document's named
    // lock (a busy one offers the next number), a new record set, save, counter, release.
    static bool SaveNewInvoice(int workstation, int i, int year = 2018) {
        CurrentDocumentType = 1;
        CurrentDocumentYear = year;
        SetCurrentSeries(0);
        NextDocumentId();
        std::string lockName = BuildDocumentLockName();
        if (!TryLockDocument(lockName, true)) {
            std::fprintf(stderr, "workstation %d: no document lock for %s\n", workstation, lockName.c_str());
            return false;
        }
        const SavedDocument want = Expected(workstation, i);
        InitDocumentKeyRecord();  // a new record set: header and lines appended
        ResetDocumentHeader();
        FreeDocumentLines();
        CurrentDocumentKey.PartyCode = CurrentRecipientCode = want.party;
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        h.NOMECLIFATT = want.party;
        h.NUM_FATT = CurrentDocumentNumber;
        h.DGG = 10;
        h.DMM = 3;
        h.DAA = static_cast<uint16_t>(year);
        h.DestFattNom1 = "Postazione " + std::to_string(workstation) + " doc " + std::to_string(i);
        for (double price : want.prices) {
            Rec_DettFatt2v line;
            line.CODART = "ART" + std::to_string(workstation);
            line.QTA1 = 1;
            line.PRZ = price;
            line.IVA3 = 22;
            AppendNewDocumentLine(line);
        }
        RecalculateDocumentTotals();  // as the editor does before every save
        const bool saved = SaveDocument(true);
        if (saved) UpdateDocumentIdCounter();
        core::ReleaseNamedLock(lockName);
        if (!saved) std::fprintf(stderr, "workstation %d: save %d failed\n", workstation, i);
        return saved;
    }

    static bool SaveMany(int workstation, int count) {
        for (int i = 0; i < count; ++i)
            if (!SaveNewInvoice(workstation, i)) return false;
        return true;
    }

    // Another workstation (a process of its own) loads document `number`, changes it with `edit` and
    // saves it.
    static bool SavedElsewhere(int number, const std::function<void()>& edit) {
        ForkedWorkstation other([number, &edit](ForkedWorkstation&) {
            core::WorkstationNumber = 2;
            core::IsServerWorkstation = false;
            CurrentDocumentNumber = number;
            if (!LoadDocument()) return false;
            edit();
            return SaveDocument(false);
        });
        return other.Finish();
    }

    // New invoices of workstation 1, one per variant of `Expected`: their internal numbers.
    static std::vector<int> SaveNewInvoices(std::initializer_list<int> variants) {
        std::vector<int> numbers;
        for (int i : variants) {
            if (!SaveNewInvoice(1, i)) return {};
            numbers.push_back(CurrentDocumentNumber);
        }
        return numbers;
    }

    // Reads document `number` from one set alone, without repairs.
    static bool ReadFromSet(int number, bool mirror, SavedDocument& out, std::string& errorText) {
        const StoredDocument doc = ReadIntoCurrent(number, mirror);
        if (CurrentDocumentKey.Stato != 'N' || CurrentDocumentKey.NumDoc != number) {
            errorText = "key not live";
            return false;
        }
        if (CurrentDocumentHeader.REC.NumDoc != number) {
            errorText = "header of " + std::to_string(CurrentDocumentHeader.REC.NumDoc);
            return false;
        }
        errorText = doc.Unreadable() ? JudgeDocument(doc).words : doc.lineError;
        out = CurrentAsSaved();
        return errorText.empty();
    }
};

constexpr int SavesPerWorkstation = 100;

TEST_F(DocumentConcurrencyTest, TwoWorkstationsSavingNewInvoicesKeepEveryDocument) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        core::WorkstationNumber = 2;
        core::IsServerWorkstation = false;
        core::WorkstationUserName = "UFFICIO";
        _exit(SaveMany(2, SavesPerWorkstation) ? 0 : 1);
    }
    const bool parentOk = SaveMany(1, SavesPerWorkstation);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(parentOk);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    constexpr int total = 2 * SavesPerWorkstation;
    // Internal numbers 1..total, every one live, no record beyond.
    EXPECT_EQ(SizeOf(ArchiveFile("KEY")), (total + 1) * KeyRecordSize);
    std::map<int, int> numberOfParty;
    for (int n = 1; n <= total; ++n) {
        SavedDocument main, mirror;
        std::string mainError, mirrorError;
        ASSERT_TRUE(ReadFromSet(n, false, main, mainError)) << "main set, document " << n << ": " << mainError;
        ASSERT_TRUE(ReadFromSet(n, true, mirror, mirrorError)) << "mirror, document " << n << ": " << mirrorError;
        EXPECT_EQ(main.party, mirror.party) << n;
        EXPECT_EQ(main.prices, mirror.prices) << n;
        EXPECT_TRUE(numberOfParty.emplace(main.party, n).second) << "party " << main.party << " saved twice";
        const int workstation = main.party / 1000, i = main.party % 1000;
        ASSERT_TRUE((workstation == 1 || workstation == 2) && i < SavesPerWorkstation) << main.party;
        EXPECT_EQ(main.prices, Expected(workstation, i).prices) << "document " << n << " holds another's lines";
    }
    EXPECT_EQ(numberOfParty.size(), static_cast<size_t>(total)) << "every save is stored once";
    // Each workstation's own documents keep their order.
    for (int w = 1; w <= 2; ++w)
        for (int i = 1; i < SavesPerWorkstation; ++i)
            EXPECT_LT(numberOfParty[w * 1000 + i - 1], numberOfParty[w * 1000 + i]);

    // Both sets were written at the same numbers and records.
    for (const char* ext : {"KEY", "TST", "DTT", "DAT"})
        EXPECT_EQ(ReadPath(ArchiveFile(ext)), ReadPath(ArchiveFile(ext, true))) << ext;
    EXPECT_EQ(ReadPath(ArchiveFile("NID")), std::to_string(total) + "\r\n");

    // Nothing left locked: the archive slot is free and no document name is held.
    const std::string slotBytes = ReadFile("Dati/Archivi/InfoMu.dat");
    int32_t slot = -1;
    std::memcpy(&slot, slotBytes.data() + 4 * DocArchiveLockId(), 4);
    EXPECT_EQ(slot, 0);
    const std::string names = ReadFile("Dati/Archivi/InfoMuCf.dat");
    for (size_t at = 200; at + 200 <= names.size(); at += 200) EXPECT_EQ(names[at], 0) << "lock record " << at / 200;
}

// One workstation adds a line to existing invoices while the other creates new ones: the longer
// chains and the new documents share the line file without taking each other's records.
TEST_F(DocumentConcurrencyTest, EditingExistingInvoicesWhileAnotherWorkstationAddsNewOnes) {
    constexpr int existing = 30;
    for (int i = 0; i < existing; ++i) ASSERT_TRUE(SaveNewInvoice(1, i));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        core::WorkstationNumber = 2;
        core::IsServerWorkstation = false;
        bool ok = true;
        for (int n = 1; n <= existing && ok; ++n) {
            CurrentDocumentNumber = n;
            std::string lockName = BuildDocumentLockName();
            ok = TryLockDocument(lockName, false) && LoadDocument();
            Rec_DettFatt2v line;
            line.CODART = "AGGIUNTA";
            line.PRZ = -n;
            AppendNewDocumentLine(line);
            ok = ok && SaveDocument(false);
            core::ReleaseNamedLock(lockName);
            if (!ok) std::fprintf(stderr, "workstation 2: edit of %d failed\n", n);
        }
        _exit(ok ? 0 : 1);
    }
    const bool parentOk = SaveMany(3, SavesPerWorkstation);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(parentOk);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (bool mirror : {false, true}) {
        for (int n = 1; n <= existing + SavesPerWorkstation; ++n) {
            SavedDocument got;
            std::string error;
            ASSERT_TRUE(ReadFromSet(n, mirror, got, error)) << n << (mirror ? " mirror: " : ": ") << error;
            if (n <= existing) {
                std::vector<double> want = Expected(1, n - 1).prices;
                want.push_back(-n);
                EXPECT_EQ(got.prices, want) << n;
            } else {
                EXPECT_EQ(got.party, 3000 + n - existing - 1) << n;
                EXPECT_EQ(got.prices, Expected(3, n - existing - 1).prices) << n;
            }
        }
    }
    for (const char* ext : {"KEY", "TST", "DTT", "DAT"})
        EXPECT_EQ(ReadPath(ArchiveFile(ext)), ReadPath(ArchiveFile(ext, true))) << ext;
}

// Two workstations open invoice 1 by a way around its named lock and each changes it. The other one saves
// first; this one's save, of the invoice as it was shown before, is refused and told, and what the other
// saved is on file (lines and header alike). Shown again, this one's change is saved, and saved again.
TEST_F(DocumentConcurrencyTest, ASaveOverAnInvoiceSavedElsewhereSinceItWasShownIsRefused) {
    testing_support::ShowEveryMessage();  // the same refusal for both cases
    struct Case {
        const char* what;
        bool headerOnly;  // SaveDocumentHeader (marks) rather than SaveDocument
    };
    ASSERT_TRUE(SaveNewInvoice(1, 0));
    const int number = CurrentDocumentNumber;
    const auto load = [number] {
        CurrentDocumentNumber = number;
        return LoadDocument();
    };
    // This one's change and the other's differ by their text: a line code, or the header's name.
    const auto change = [](bool headerOnly, const std::string& text) {
        if (headerOnly) {
            CurrentDocumentHeader.REC.DestFattNom1 = text;
            return SaveDocumentHeader();
        }
        Rec_DettFatt2v line;
        line.CODART = text;
        line.QTA1 = 1;
        AppendNewDocumentLine(line);
        return SaveDocument(false);
    };
    const auto onFile = [&](const std::string& text) {
        EXPECT_TRUE(load());
        bool found = CurrentDocumentHeader.REC.DestFattNom1 == text;
        for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) found = found || n->REC.CODART == text;
        return found;
    };
    for (const Case& c : {Case{"a line added", false}, Case{"the header marked", true}}) {
        SCOPED_TRACE(c.what);
        const std::string mine = std::string("QUI ") + c.what, theirs = std::string("ALTROVE ") + c.what;
        ASSERT_TRUE(load());  // shown here
        ForkedWorkstation other([&](ForkedWorkstation&) {
            core::WorkstationNumber = 2;
            core::IsServerWorkstation = false;
            return load() && change(c.headerOnly, theirs);
        });
        ASSERT_TRUE(other.Finish());
        messages.Clear();
        EXPECT_FALSE(change(c.headerOnly, mine));
        EXPECT_TRUE(messages.Contains("\xE8 stato modificato da un'altra postazione dopo che \xE8 stato aperto qui"));
        EXPECT_TRUE(onFile(theirs));
        EXPECT_FALSE(onFile(mine));
        // Shown again: saved, and saved again.
        EXPECT_TRUE(change(c.headerOnly, mine));
        EXPECT_TRUE(change(c.headerOnly, mine + " 2"));
        EXPECT_TRUE(onFile(mine + " 2"));
        if (!c.headerOnly) {
            EXPECT_TRUE(onFile(theirs)) << "the other's line is kept";
        }
    }
}

// What a save wrote is what the next save finds on file, whatever the texts and amounts do in the
// records' codecs: an invoice saved here is saved again without being shown again, and a save made
// elsewhere after it is still refused.
TEST_F(DocumentConcurrencyTest, AnInvoiceSavedHereIsSavedAgainUntilSavedElsewhere) {
    struct Case {
        const char* what;
        void (*edit)();
    };
    const Case cases[] = {
        {"header texts holding the stream's separators, a line text ending in blanks",
         [] {
             CurrentDocumentHeader.REC.DestFattNom1 = "Rossi ~ Bianchi ~~";
             CurrentDocumentHeader.REC.sFattutaPa = "TD01~~RF01~";
             CurrentDocumentLines->REC.DSCR = "Vite  dado   ";
         }},
        {"amounts no binary fraction holds", [] {
             CurrentDocumentLines->REC.PRZ = 1.0 / 3;
             CurrentDocumentLines->REC.QTA1 = 2.0 / 7;
             CurrentDocumentLines->REC.SC1 = 0.1;
         }},
        {"texts blank, empty and at their fields' length",
         [] {
             CurrentDocumentHeader.REC.DestFattInd = std::string(30, ' ');
             CurrentDocumentLines->REC.CODART.clear();
             CurrentDocumentLines->REC.UM3 = "PZ";
         }},
        {"every line taken away", [] { FreeDocumentLines(); }},
    };
    const auto shown = [this] {
        std::string texts;
        for (const auto& e : messages.shown) texts += e.text + "\n";
        return texts;
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New, then saved again as the editor does after it, then edited and saved once more.
        ASSERT_TRUE(SaveNewInvoice(1, i++));
        const int number = CurrentDocumentNumber;
        ASSERT_TRUE(LoadDocument());
        c.edit();
        RecalculateDocumentTotals();
        messages.Clear();
        ASSERT_TRUE(SaveDocument(false)) << shown();
        EXPECT_TRUE(SaveDocument(false)) << shown();
        CurrentDocumentHeader.REC.DestFattNom1 += " bis";
        EXPECT_TRUE(SaveDocument(false)) << shown();

        ForkedWorkstation other([number](ForkedWorkstation&) {
            core::WorkstationNumber = 2;
            core::IsServerWorkstation = false;
            CurrentDocumentNumber = number;
            if (!LoadDocument()) return false;
            CurrentDocumentHeader.REC.DestFattNom1 = "ALTROVE";
            return SaveDocument(false);
        });
        ASSERT_TRUE(other.Finish());
        messages.Clear();
        EXPECT_FALSE(SaveDocument(false));
        EXPECT_TRUE(messages.Contains("\xE8 stato modificato da un'altra postazione dopo che \xE8 stato aperto qui"));
    }
}

// A change made elsewhere that leaves every file as long as it was, in the same second, to a line alone:
// one amount, one text of the same length, or the chain cut short by a line taken away.
TEST_F(DocumentConcurrencyTest, ALineChangedElsewhereInPlaceIsSeen) {
    struct Case {
        const char* what;
        void (*edit)();
    };
    const Case cases[] = {
        {"one line's price", [] { CurrentDocumentLinesTail->REC.PRZ += 0.01; }},
        {"one line's code, same length", [] { CurrentDocumentLines->REC.CODART = "ARX1"; }},
        {"the last line taken away", [] { DeleteDocumentLine(CurrentDocumentLinesTail); }},
    };
    int i = 1;  // invoices of two and three lines
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SaveNewInvoice(1, i));
        i += i % 3 == 2 ? 2 : 1;
        const int number = CurrentDocumentNumber;
        ASSERT_TRUE(LoadDocument());
        ASSERT_NE(CurrentDocumentLines, CurrentDocumentLinesTail) << "two lines at least";
        ForkedWorkstation other([number, &c](ForkedWorkstation&) {
            core::WorkstationNumber = 2;
            core::IsServerWorkstation = false;
            CurrentDocumentNumber = number;
            if (!LoadDocument()) return false;
            c.edit();
            RecalculateDocumentTotals();
            return SaveDocument(false);
        });
        ASSERT_TRUE(other.Finish());
        messages.Clear();
        CurrentDocumentHeader.REC.DestFattNom1 += " qui";
        EXPECT_FALSE(SaveDocument(false));
        EXPECT_TRUE(messages.Contains("\xE8 stato modificato da un'altra postazione dopo che \xE8 stato aperto qui"));
        // Shown again, it is saved.
        CurrentDocumentNumber = number;
        ASSERT_TRUE(LoadDocument());
        EXPECT_TRUE(SaveDocument(false));
    }
}

// A save reads its neighbours' records with its own (the key before it, lines that follow its chain):
// a change elsewhere to the document before it, or to the one whose lines follow, is not a change
// of this one, and the save goes on; what the save wrote is then what the next save finds.
TEST_F(DocumentConcurrencyTest, ANeighbourSavedElsewhereDoesNotStopASave) {
    const std::vector<int> saved = SaveNewInvoices({2, 5, 8});
    ASSERT_EQ(saved.size(), 3u);
    const int before = saved[0], number = saved[1], after = saved[2];
    CurrentDocumentNumber = number;
    ASSERT_TRUE(LoadDocument());
    for (int neighbour : {before, after}) {
        SCOPED_TRACE(neighbour);
        ASSERT_TRUE(SavedElsewhere(neighbour, [] {
            CurrentDocumentHeader.REC.DestFattNom1 = "ALTROVE";
            CurrentDocumentLines->REC.PRZ += 1;
        }));
        messages.Clear();
        CurrentDocumentLines->REC.PRZ += 0.5;
        EXPECT_TRUE(SaveDocument(false));
        EXPECT_FALSE(messages.Contains("stato modificato da un'altra postazione"));
    }
    const std::vector<double> prices = CurrentAsSaved().prices;
    SavedDocument onFile;
    std::string error;
    for (bool mirror : {false, true}) {
        ASSERT_TRUE(ReadFromSet(number, mirror, onFile, error)) << error;
        EXPECT_EQ(onFile.prices, prices);
    }
    CurrentDocumentNumber = before;
    ASSERT_TRUE(ReadFromSet(before, false, onFile, error)) << error;
    EXPECT_EQ(CurrentDocumentHeader.REC.DestFattNom1, "ALTROVE");
}

// Only the last document shown keeps its stored bytes; one shown before it is compared by what it kept
// of them: a change made elsewhere since it was shown is still refused, and without one it is saved.
TEST_F(DocumentConcurrencyTest, ADocumentShownBeforeTheLastIsStillCompared) {
    for (bool changedElsewhere : {true, false}) {
        SCOPED_TRACE(changedElsewhere ? "changed elsewhere" : "left alone");
        const std::vector<int> saved = SaveNewInvoices({4, 7});
        ASSERT_EQ(saved.size(), 2u);
        const int first = saved[0];
        for (int shown : saved) {  // the first, then the last
            CurrentDocumentNumber = shown;
            ASSERT_TRUE(LoadDocument());
        }
        if (changedElsewhere) {
            ASSERT_TRUE(SavedElsewhere(first, [] { CurrentDocumentLinesTail->REC.PRZ += 0.01; }));
        }
        // Back to the first as it is on file now, without showing it again.
        SavedDocument unused;
        std::string error;
        ASSERT_TRUE(ReadFromSet(first, false, unused, error)) << error;
        CurrentDocumentHeader.REC.DestFattNom1 += " qui";
        messages.Clear();
        EXPECT_EQ(SaveDocument(false), !changedElsewhere);
        EXPECT_EQ(messages.Contains("stato modificato da un'altra postazione"), changedElsewhere);
    }
}

// A caller that read the key of a number that another workstation then saved must not write over
// that workstation's document when its own save is moved to the next free number.
TEST_F(DocumentConcurrencyTest, RenumberedNewDocumentDoesNotReuseTheTakenRecords) {
    ASSERT_TRUE(SaveNewInvoice(1, 0));  // number 1, party 1000
    (void)ReadIntoCurrent(1, false);  // the key of the document just saved, as a stale caller would hold it
    ResetDocumentHeader();
    FreeDocumentLines();
    CurrentDocumentKey.PartyCode = CurrentDocumentHeader.REC.NOMECLIFATT = 2000;
    Rec_DettFatt2v line;
    line.PRZ = 7;
    AppendNewDocumentLine(line);
    messages.Clear();
    ASSERT_TRUE(SaveDocument(true));
    EXPECT_EQ(CurrentDocumentNumber, 2);
    EXPECT_TRUE(messages.Contains("Documento esistente. E' stato modificato il numero del nuovo documento da 1 a 2"));

    for (bool mirror : {false, true}) {
        SavedDocument first, second;
        std::string error;
        ASSERT_TRUE(ReadFromSet(1, mirror, first, error)) << error;
        EXPECT_EQ(first.party, 1000);
        EXPECT_EQ(first.prices, Expected(1, 0).prices);
        ASSERT_TRUE(ReadFromSet(2, mirror, second, error)) << error;
        EXPECT_EQ(second.party, 2000);
        EXPECT_EQ(second.prices, std::vector<double>{7});
    }
}

// The integrity check reads every live document of a type, lists what it finds broken, and repairs
// each document whose two sets differ from the set that is sound (the mirror, here, where the main set
// was damaged; the deletion made in the main set goes to the mirror).
TEST_F(DocumentConcurrencyTest, IntegrityCheckListsBrokenHeaderAndChain) {
    core::MultiWorkstationEnabled = false;
    core::TodayYear = 2024;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(SaveNewInvoice(1, i));  // lines: 1, 2, 3, 1 records
    // Document 2's chain (records 1, 2) is sent into document 3's first line (record 3).
    {
        RecordFile dtt(LineRecordSize);
        ASSERT_TRUE(dtt.OpenWrite(ArchiveFile("DTT"), 1, false));
        uint8_t b[LineRecordSize];
        ASSERT_TRUE(dtt.Read(1, b));
        const int32_t wrong = 3;
        std::memcpy(b, &wrong, 4);
        ASSERT_TRUE(dtt.Write(1, b));
    }
    // Document 4's header claims to be number 9.
    {
        (void)ReadIntoCurrent(4, false);
        RecordFile tst(HeaderRecordSize);
        ASSERT_TRUE(tst.OpenWrite(ArchiveFile("TST"), 1, false));
        FileRec_TestFatt2v header;
        ASSERT_TRUE(ReadHeaderRecord(tst, CurrentDocumentKey.HeaderRecord, header));
        header.NumDoc = header.REC.NumDoc = 9;
        bool tooLong = false;
        ASSERT_TRUE(WriteHeaderRecord(tst, CurrentDocumentKey.HeaderRecord, header, tooLong));
    }
    // A deleted document is not examined even when its records are broken.
    {
        RecordFile key(KeyRecordSize);
        ASSERT_TRUE(key.OpenWrite(ArchiveFile("KEY"), 1, false));
        DocumentKeyRecord k;
        ASSERT_TRUE(ReadKeyRecord(key, 1, k));
        k.Stato = 'A';
        k.FirstLineRecord = 77;
        ASSERT_TRUE(WriteKeyRecord(key, 1, k));
    }
    IntegrityHeaderErrors = IntegrityLineErrors = IntegrityMirrorErrors = 0;
    IntegrityCheckedList.clear();
    bool errorFound = false;
    EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
    CurrentDocumentYear = 2018;
    SetCurrentSeries(0);  // the check walks every series
    EXPECT_TRUE(errorFound);
    EXPECT_EQ(IntegrityHeaderErrors, 1);
    EXPECT_EQ(IntegrityLineErrors, 1);
    EXPECT_EQ(IntegrityCheckedList, " - Fatture di Vendita 2018/A(3) ") << "series without files are skipped";
    std::vector<std::string> list;
    ASSERT_TRUE(platform::ReadTextLines(core::GetArchiveErrorListPath(), list));
    const std::string where = "Fatture di Vendita Anno 2018/A k=";
    EXPECT_EQ(list, (std::vector<std::string>{
                        where + "1 copia di sicurezza diversa dall'archivio: copia di sicurezza ripristinata dall'archivio",
                        where + "2 Testata doc. 2 dett. 3 (dett=3)  (Key-Test=1) ",
                        where + "2 copia di sicurezza diversa dall'archivio: archivio ripristinato dalla copia di sicurezza",
                        where + "4 nella Testata (Key=4) - (Test=9)",
                        where + "4 copia di sicurezza diversa dall'archivio: archivio ripristinato dalla copia di sicurezza",
                    }));
    EXPECT_EQ(IntegrityMirrorErrors, 3);
    // Repaired: a second check finds nothing, and the documents read whole from the main set.
    core::DeleteFileIfExists(core::GetArchiveErrorListPath());
    errorFound = false;
    EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
    CurrentDocumentYear = 2018;
    SetCurrentSeries(0);
    EXPECT_FALSE(errorFound);
    {
        std::vector<std::string> again;
        (void)platform::ReadTextLines(core::GetArchiveErrorListPath(), again);
        EXPECT_TRUE(again.empty()) << again.front();
    }
    for (int number : {2, 3, 4}) {
        SavedDocument stored;
        std::string error;
        EXPECT_TRUE(ReadFromSet(number, false, stored, error)) << number << ": " << error;
    }
    StoredDocument deleted;
    ReadStoredDocument(true, 1, deleted, ReadDepth::KeyAndHeader);
    EXPECT_EQ(deleted.key.Stato, 'A') << "the deletion reached the mirror";

    // A sound archive: nothing found, nothing listed.
    core::DeleteFileIfExists(core::GetArchiveErrorListPath());
    ASSERT_TRUE(SaveNewInvoice(1, 5, 2019));
    errorFound = false;
    IntegrityHeaderErrors = IntegrityLineErrors = 0;
    EXPECT_TRUE(CheckDocumentArchives(1, 2019, 2019, errorFound));
    EXPECT_FALSE(errorFound);
    EXPECT_EQ(IntegrityHeaderErrors + IntegrityLineErrors, 0);
    EXPECT_FALSE(platform::FileExists(core::GetArchiveErrorListPath()));
}

}  // namespace
