// Internal numbers are never handed out twice: the counter is only a proposal, the key file decides,
// and a counter that cannot be read is rebuilt from the key file instead of starting again from 1.
#include <cstdio>
#include <string>

#include "document_test_support.h"
#include "documents/document_records.h"
#include "documents/document_store.h"

using namespace documents;

namespace {

void WritePath(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

class DocumentNumbersSafetyTest : public DocumentTest {
protected:
    // A new document for `party`, numbered as the editing session numbers it: proposed by the counter
    // (or forced to `number`), saved as new, and the counter advanced unless the program "stops" first.
    int SaveNewDocument(int party, bool advanceCounter = true, int number = 0) {
        if (number > 0) CurrentDocumentNumber = number;
        else NextDocumentId();
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        FreeDocumentLines();
        CurrentDocumentKey.PartyCode = CurrentRecipientCode = party;
        CurrentDocumentHeader.REC.NOMECLIFATT = party;
        CurrentDocumentHeader.REC.DestFattNom1 = "Cliente " + std::to_string(party);
        Rec_DettFatt2v line;
        line.DSCR = "Riga del cliente " + std::to_string(party);
        line.QTA1 = party;
        AppendNewDocumentLine(line);
        EXPECT_TRUE(SaveDocument(true));
        if (advanceCounter) UpdateDocumentIdCounter();
        return CurrentDocumentNumber;
    }
    // Who the document with this internal number belongs to, as loaded (-1 when it does not load).
    int PartyOf(int number) {
        CurrentDocumentNumber = number;
        if (!LoadDocument()) return -1;
        return CurrentDocumentHeader.REC.NOMECLIFATT == CurrentDocumentKey.PartyCode ? CurrentDocumentKey.PartyCode : -2;
    }
};

}  // namespace

// The program stops after a document is saved and before the counter moves on (single workstation):
// the next new document neither proposes nor takes that number, and the first one keeps its data.
TEST_F(DocumentNumbersSafetyTest, ANumberInUseIsNeverGivenAgainWhateverTheCounterSays) {
    EXPECT_EQ(SaveNewDocument(101), 1);
    EXPECT_EQ(SaveNewDocument(102, false), 2);  // stopped before the counter was written
    EXPECT_EQ(ReadPath(ArchiveFile("NID")), "1\r\n");
    NextDocumentId();
    EXPECT_EQ(CurrentDocumentNumber, 3);
    // Even a number forced onto a document in use (typed by hand, or an older counter) moves on at the save.
    messages.Clear();
    EXPECT_EQ(SaveNewDocument(103, true, 2), 3);
    EXPECT_TRUE(messages.Contains("Documento esistente. E' stato modificato il numero del nuovo documento da 2 a 3"));
    EXPECT_EQ(PartyOf(1), 101);
    EXPECT_EQ(PartyOf(2), 102);
    EXPECT_EQ(PartyOf(3), 103);
    EXPECT_EQ(ReadPath(ArchiveFile("NID")), "3\r\n");
}

TEST_F(DocumentNumbersSafetyTest, AnUnreadableCounterIsRebuiltFromTheKeyFile) {
    SaveNewDocument(101);
    SaveNewDocument(102);
    SaveNewDocument(103, true, 5);  // numbers 3 and 4 are fillers
    struct Case {
        const char* name;
        const char* counter;  // nullptr: the file is missing
    };
    const Case cases[] = {
        {"empty", ""},        {"not a number", "abc\r\n"},  {"negative", "-4\r\n"},
        {"too large", "99999999999\r\n"}, {"binary", "\x01\xFF\x7F"}, {"missing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ArchiveFile("NID");
        if (c.counter) WritePath(path, c.counter);
        else std::remove(path.c_str());
        EXPECT_FALSE(NextDocumentId());
        EXPECT_EQ(CurrentDocumentNumber, 6);
        EXPECT_EQ(ReadPath(path), "5\r\n");
        EXPECT_EQ(ReadPath(ArchiveFile("NID", true)), "5\r\n");
    }
    // A counter that was read is taken as it is (a lower one proposes the first free number after it).
    WritePath(ArchiveFile("NID"), "2\r\n");
    EXPECT_TRUE(NextDocumentId());
    EXPECT_EQ(CurrentDocumentNumber, 3);
    EXPECT_EQ(ReadPath(ArchiveFile("NID")), "2\r\n");
}

TEST_F(DocumentNumbersSafetyTest, AFreshArchiveStartsFromOneWithoutWritingACounter) {
    EXPECT_FALSE(NextDocumentId());
    EXPECT_EQ(CurrentDocumentNumber, 1);
    EXPECT_FALSE(platform::FileExists(ArchiveFile("NID")));
    EXPECT_EQ(HighestDocumentNumberInUse(), 0);
}

// A new document saved at a number in use while a key file, of the main set or the mirror, cannot be opened
// (once up to six times in a row; the file layer tries a name twice): it is saved past the number, or the
// user is told the file and the cause and nothing is written. The document at that number is never written
// over; so it is when the new document is opened at that number.
TEST_F(DocumentNumbersSafetyTest, AKeyFileThatCannotBeReadGivesNoNumber) {
    for (const bool mirror : {false, true}) {
        for (int times = 1; times <= 6; ++times) {
            SCOPED_TRACE(std::string(mirror ? "the mirror's" : "the main") + " key file failing " +
                         std::to_string(times) + " times");
            for (const char* ext : {"KEY", "TST", "DTT", "DAT", "NID"})
                for (const bool set : {false, true}) std::remove(ArchiveFile(ext, set).c_str());
            ASSERT_EQ(SaveNewDocument(101), 1);
            ASSERT_EQ(SaveNewDocument(102), 2);
            const std::string name = core::GetFileNameOfPath(ArchiveFile("KEY", mirror));
            platform::SetFileFaultHook(
                [name, left = times](const platform::FileFaultPoint& p) mutable {
                    if (p.step != platform::FileStep::Open || core::GetFileNameOfPath(p.path) != name || left == 0)
                        return platform::FileFault::None;
                    --left;
                    return platform::FileFault::Fail;
                },
                platform::FaultSteps::WritesAndOpens);
            messages.Clear();
            CurrentDocumentNumber = 2;
            const bool opened = OpenNewDocument();
            CurrentDocumentNumber = 2;
            InitDocumentKeyRecord();
            ResetDocumentHeader();
            CurrentDocumentKey.PartyCode = CurrentRecipientCode = CurrentDocumentHeader.REC.NOMECLIFATT = 103;
            CurrentDocumentHeader.REC.DestFattNom1 = "Cliente 103";
            Rec_DettFatt2v line;
            line.DSCR = "Riga del cliente 103";
            AppendNewDocumentLine(line);
            const bool saved = SaveDocument(true);
            platform::SetFileFaultHook({});
            EXPECT_FALSE(opened) << "number 2 is never open to a new document";
            if (saved) {
                EXPECT_EQ(CurrentDocumentNumber, 3);
                EXPECT_EQ(PartyOf(3), 103);
            } else {
                EXPECT_TRUE(messages.Contains(name)) << testing::PrintToString(messages.shown.size());
                EXPECT_TRUE(messages.Contains("errore del disco o della rete"));
                EXPECT_EQ(PartyOf(3), -1) << "nothing saved";
            }
            EXPECT_EQ(PartyOf(1), 101);
            EXPECT_EQ(PartyOf(2), 102);
        }
    }
}
