// Deletion of documents: ranges freed in both sets, the number counter set back only when the last
// documents went (never below an e-invoice that was made), a refused lock or a missing line file
// changing no byte, the whole year erased under the lock, every deletion logged; with several
// workstations, a document open on another one never deleted.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "admin/document_deletion.h"
#include "admin_fixture.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/named_locks.h"
#include "core/slot_file.h"
#include "documents/numbering.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "support/document_open_elsewhere.h"

using namespace admin;
using namespace documents;

namespace {

class DeletionTest : public admin_test::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        for (int n = 1; n <= 10; ++n) SaveInvoice(n);
        CurrentDocumentNumber = 10;
        WriteDocumentIdCounter();
        messages.Clear();
    }
    void SaveInvoice(int number) {
        StartNewDocument(number, number);
        CurrentDocumentHeader.REC.DestFattNom1 = "Cliente " + std::to_string(number);
        CurrentDocumentHeader.REC.NUM_FATT = number;
        Rec_DettFatt2v line;
        line.DSCR = "Riga " + std::to_string(number);
        AppendNewDocumentLine(line);
        ASSERT_TRUE(SaveDocument(true));
    }
    static int NextNumber() {
        NextDocumentId();
        return CurrentDocumentNumber;
    }
    // Documents live in both sets, from 1 to 10.
    static std::vector<int> Live() {
        std::vector<int> live;
        for (int n = 1; n <= 10; ++n) {
            const StoredView main = ReadFromOneSet(n, false);
            EXPECT_EQ(ReadFromOneSet(n, true), main) << n;
            if (main.live) live.push_back(n);
        }
        return live;
    }
    std::string Log() const { return ReadFile("Dati/Archivi/" + core::GetActivityLogFileName(2)); }
};

}  // namespace

TEST_F(DeletionTest, RangesFreeTheirDocumentsAndGiveBackTheLastNumbers) {
    struct Case {
        int from, to;
        std::vector<int> live;
        int next;
        const char* message;
    } cases[] = {
        {9, 10, {1, 2, 3, 4, 5, 6, 7, 8}, 9, "Cancellati Documenti: 9 10"},
        {5, 5, {1, 2, 3, 4, 6, 7, 8, 9, 10}, 11, "Cancellato Documento N. 5"},
        {8, 20, {1, 2, 3, 4, 5, 6, 7}, 8, "Cancellati Documenti: 8 9 10"},
        {12, 15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11, "Nessun documento cancellato"},
        {3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11, nullptr},
    };
    for (const Case& c : cases) {
        SetUp();  // ten documents again, on a fresh folder
        const DeletionResult result = DeleteDocumentRange(c.from, c.to);
        EXPECT_EQ(Live(), c.live) << c.from << ".." << c.to;
        EXPECT_EQ(NextNumber(), c.next) << c.from << ".." << c.to;
        if (c.message) {
            EXPECT_TRUE(messages.Contains(c.message)) << c.message;
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
        if (!result.deleted.empty()) {
            EXPECT_NE(Log().find(c.message), std::string::npos) << c.message;
        }
        TearDown();
    }
}

TEST_F(DeletionTest, TheOnlyDocumentGoneLeavesTheCounterAtZero) {
    DeleteDocumentRange(2, 10);
    DeleteDocumentRange(1, 1);
    EXPECT_EQ(ReadFile(ArchiveFile("NID").substr(Base().size())), "0\r\n");
    EXPECT_EQ(NextNumber(), 1);
}

// An e-invoice whose file was made under number 10 may have reached the exchange system: 10 is never
// handed out again, 9 is.
TEST_F(DeletionTest, TheNumberOfAnEInvoiceAlreadyMadeIsNotGivenAgain) {
    ASSERT_TRUE(RegisterXmlFileName("IT01234567890_00010.xml", 2018, 10, 0));
    const DeletionResult result = DeleteDocumentRange(9, 10);
    EXPECT_EQ(result.kept, std::vector<int>{10});
    EXPECT_EQ(NextNumber(), 11);
    EXPECT_TRUE(messages.Contains("Numeri non riutilizzabili (fattura elettronica gi\xE0 creata): 10"));
    ASSERT_TRUE(RegisterXmlFileName("IT01234567890_00008.xml", 2018, 8, 0));
    DeleteDocumentRange(7, 8);
    EXPECT_EQ(NextNumber(), 11);  // the counter never goes down to 8
}

// A document open for editing and deleted meanwhile (here, or at another workstation) is not saved back: the
// save says it was deleted, not that another workstation changed it, and the document stays deleted.
TEST_F(DeletionTest, ASaveOfADocumentDeletedSinceItWasOpenedSaysItWasDeleted) {
    CurrentDocumentNumber = 4;
    ASSERT_TRUE(LoadDocument());
    const DeletionResult result = DeleteDocumentRange(4, 4);
    ASSERT_EQ(result.deleted, std::vector<int>{4});
    CurrentDocumentNumber = 4;
    CurrentDocumentHeader.REC.DestFattNom1 = "Cliente 4 modificato";
    messages.Clear();
    EXPECT_FALSE(SaveDocument(false));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Errore: Il documento N. 4 \xE8 stato cancellato dopo che \xE8 stato aperto qui: "
                                      "le modifiche non sono state salvate.");
    EXPECT_EQ(Live(), (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
}

TEST_F(DeletionTest, ARefusedLockChangesNoByte) {
    HoldSlotForAnotherWorkstation(DocArchiveLockId());
    const std::map<std::string, std::string> before = Tree("Dati/Archivi");
    const DeletionResult result = DeleteDocumentRange(9, 10);
    EXPECT_TRUE(result.lockRefused);
    EXPECT_FALSE(DeleteWholeYear());
    EXPECT_EQ(Tree("Dati/Archivi"), before);
    EXPECT_TRUE(messages.Contains("nessun documento cancellato"));
}

TEST_F(DeletionTest, AMissingLineFileCancelsTheDeletion) {
    ASSERT_TRUE(platform::RemoveFile(ArchiveFile("DTT")));
    const std::map<std::string, std::string> before = Tree("Dati/Archivi");
    const DeletionResult result = DeleteDocumentRange(9, 10);
    EXPECT_TRUE(result.lineFileMissing);
    EXPECT_TRUE(result.deleted.empty());
    EXPECT_TRUE(messages.Contains("Attenzione! Archivio dettaglio documento non trovato, cancellazione annullata."));
    EXPECT_EQ(Tree("Dati/Archivi"), before);
}

TEST_F(DeletionTest, TheWholeYearGoesOnlyWhenConfirmed) {
    messages.answers = {core::AnswerNo};
    EXPECT_FALSE(DeleteWholeYear());
    EXPECT_TRUE(platform::FileExists(ArchiveFile("KEY")));
    EXPECT_TRUE(messages.Contains("Confermi la cancellazione di tutti i documenti relativi all'anno 2018"));
    messages.answers = {core::AnswerYes};
    EXPECT_TRUE(DeleteWholeYear());
    for (const char* ext : {"TST", "KEY", "DTT", "NID", "DAT"}) {
        EXPECT_FALSE(platform::FileExists(platform::FindPathCaseInsensitive(ArchiveFile(ext)))) << ext;
        EXPECT_FALSE(platform::FileExists(platform::FindPathCaseInsensitive(ArchiveFile(ext, true)))) << ext;
    }
    EXPECT_NE(Log().find("Cancellati tutti i documenti dell'anno 2018"), std::string::npos);
    EXPECT_EQ(NextNumber(), 1);
}

// Two workstations on one folder, both in multi-user mode: workstation 2, a process of its own, has invoice
// `open` open as the editor opens it (its lock taken, the document read), or nothing. This one deletes one
// invoice, a range, the last invoice or the whole year: it never waits on its own lock of the archive; a
// document open elsewhere is asked about (told, when nothing else would go) and never deleted; one message
// says what was deleted; the counter is what this workstation alone would leave. Workstation 2 then saves
// its change of the document it had open.
TEST_F(DeletionTest, ADocumentOpenOnAnotherWorkstationIsNeverDeletedUnderIt) {
    const std::string open7 = "Il documento N. 7 \xE8 in uso dalla postazione N\xB0 2 - CASSA.";
    struct Case {
        const char* what;
        int from, to;  // 0, 0: the whole year
        int open;      // the invoice workstation 2 has open (0: none)
        std::deque<int> answers;
        std::vector<int> live;
        int next;
        std::vector<std::string> told;  // every message, in order
    };
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Case cases[] = {
        {"one", 5, 5, 0, {}, {1, 2, 3, 4, 6, 7, 8, 9, 10}, 11, {"Cancellato Documento N. 5"}},
        {"range", 6, 8, 0, {}, {1, 2, 3, 4, 5, 9, 10}, 11, {"Cancellati Documenti: 6 7 8"}},
        {"the last", 10, 10, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, {"Cancellato Documento N. 10"}},
        {"the year", 0, 0, 0, {core::AnswerYes}, {}, 1,
         {"Confermi la cancellazione di tutti i documenti relativi all'anno 2018?",
          "Cancellati tutti i documenti dell'anno 2018"}},
        {"one, open", 7, 7, 7, {}, all, 11, {"Nessun documento cancellato.\r\n" + open7}},
        {"range, open, Si", 6, 8, 7, {core::AnswerYes}, {1, 2, 3, 4, 5, 7, 9, 10}, 11,
         {open7 + "\r\nCancellare gli altri documenti?",
          "Cancellati Documenti: 6 8\r\nNon cancellati perch\xE9 in uso su altre postazioni: 7"}},
        {"range, open, No", 6, 8, 7, {core::AnswerNo}, all, 11,
         {open7 + "\r\nCancellare gli altri documenti?", "Nessun documento cancellato"}},
        {"the last two, the last open", 9, 10, 10, {core::AnswerYes}, {1, 2, 3, 4, 5, 6, 7, 8, 10}, 11,
         {"Il documento N. 10 \xE8 in uso dalla postazione N\xB0 2 - CASSA.\r\nCancellare gli altri documenti?",
          "Cancellati Documenti: 9\r\nNon cancellati perch\xE9 in uso su altre postazioni: 10"}},
        {"the year, open", 0, 0, 7, {core::AnswerYes, core::AnswerYes}, {7}, 8,
         {"Confermi la cancellazione di tutti i documenti relativi all'anno 2018?",
          open7 + "\r\nCancellare gli altri documenti?",
          "Cancellati Documenti: 1 2 3 4 5 6 8 9 10\r\nNon cancellati perch\xE9 in uso su altre postazioni: 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();  // ten documents again, on a fresh folder
        ASSERT_TRUE(testing_support::BecomeServer(2));
        ASSERT_TRUE(core::HoldPresence());
        core::BeginUserAction();
        std::optional<testing_support::ForkedWorkstation> other;
        if (c.open) {
            other.emplace(testing_support::DocumentOpenElsewhere(c.open, 2, "CASSA", "Cliente cambiato"));
            ASSERT_EQ(other->Receive(), "open");
        }
        messages.answers.assign(c.answers.begin(), c.answers.end());
        if (c.from == 0) {
            DeleteWholeYear();
        } else {
            DeleteDocumentRange(c.from, c.to);
        }
        std::vector<std::string> told;
        for (const auto& m : messages.shown)
            if (m.kind != "wait") told.push_back(m.text);
        EXPECT_EQ(told, c.told);
        if (c.from == 0 && c.live.empty()) {
            EXPECT_FALSE(platform::FileExists(platform::FindPathCaseInsensitive(ArchiveFile("KEY"))));
        } else {
            EXPECT_EQ(Live(), c.live);
        }
        EXPECT_EQ(NextNumber(), c.next);
        if (other) {
            ASSERT_NO_FATAL_FAILURE(testing_support::SaveElsewhereAndCheck(*other, c.open, "Cliente cambiato"));
        }
        core::DropPresenceHold();
        TearDown();
    }
}

// A deletion a stop left half-way, whose note cannot be read at the next start (a disk error): the note stays
// for the start after, the user is told its file and the cause, and no document changes. Readable again, the
// next start finishes the deletion and the note goes.
TEST_F(DeletionTest, ANoteOfAStoppedDeletionThatCannotBeReadIsKeptAndTold) {
    const std::string key = DocArchivePath("KEY", false);
    const std::string note = key.substr(0, key.size() - 3) + "CAN~";
    const std::string text = "tipo=" + std::to_string(CurrentDocumentType) + "\r\nanno=" +
                             std::to_string(CurrentDocumentYear) + "\r\nserie=" + std::to_string(GetCurrentSeries()) +
                             "\r\nanno intero=0\r\ndal=11\r\nal=12\r\nfine=1\r\n";
    ASSERT_TRUE(platform::SaveWholeFile(note, text).Ok());
    const std::string name = core::GetFileNameOfPath(note);
    platform::SetFileFaultHook(
        [&name](const platform::FileFaultPoint& p) {
            return p.step == platform::FileStep::Read && core::GetFileNameOfPath(p.path) == name
                       ? platform::FileFault::Fail
                       : platform::FileFault::None;
        },
        platform::FaultSteps::WritesOpensAndReads);
    FinishInterruptedDeletions();
    platform::SetFileFaultHook({});
    EXPECT_TRUE(platform::FileExists(note)) << "the note stays";
    EXPECT_TRUE(messages.Contains(name)) << messages.shown.size();
    EXPECT_TRUE(messages.Contains("errore del disco o della rete"));
    EXPECT_EQ(Live(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    FinishInterruptedDeletions();
    EXPECT_FALSE(platform::FileExists(note));
    EXPECT_EQ(Live(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}
