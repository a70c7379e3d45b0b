/*
 * Tests the ledgers. The yearly quantity journal gets one fixed-size record per stock change. The
 * due-date registers are CR LF text files, read, sorted and rewritten, and the journal progressive
 * numbers are saved to and loaded from a two-line file. The saved active account is restored, and
 * the statements key file links client elements to their first statement record and can be
 * compacted. Binary records are checked at fixed byte offsets. SetUp creates the folders and
 * resets the register state before each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "archives/archive_hooks.h"
#include "archives/archive_model.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "documents/document_test_support.h"
#include "documents/ledgers.h"

using namespace documents;

namespace {

// Copies the bytes with memcpy, so the value is read from any offset in the string without an
// aligned cast. The three readers differ only in type and width.
double F64At(const std::string& b, size_t offset) {
    double v;
    std::memcpy(&v, b.data() + offset, 8);
    return v;
}
int32_t I32At(const std::string& b, size_t offset) {
    int32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}
uint16_t U16At(const std::string& b, size_t offset) {
    uint16_t v;
    std::memcpy(&v, b.data() + offset, 2);
    return v;
}

// Adds the journal and due-date folders to the document fixture. It also clears the register
// state, so each test starts from an empty register list.
class LedgersTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        platform::MakeFolder(core::ResolveFolder(core::WarehouseJournalFolder));
        platform::MakeFolder(core::ResolveFolder(core::DueDatesFolder));
        ResetDueDateRegisterState();
    }
    // Writes in binary mode so the CR LF pairs of the register texts reach the file unchanged.
    // ASSERT_TRUE ends the test if the file cannot be opened.
    void WritePath(const std::string& path, const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

}  // namespace

TEST_F(LedgersTest, StockChangeAppendsOneMovementToTheYearsQuantityJournal) {
    RecordStockAdjustment(9, 5, 3, 2018, "", "10", "7", "ART01", "Vite 4x20", "pz", "Rif. 1", "Rossi");
    const std::string path = BuildJournalFileName(2018, true);
    EXPECT_EQ(core::GetFileNameOfPath(path), "PnotaMag_.q18");
    const std::string b = ReadPath(path);
    // Each record takes 361 bytes: 360 of movement data and a trailing status byte. So 722 bytes
    // are the empty first record plus one movement.
    ASSERT_EQ(b.size(), 722u);
    // Record 0: the empty movement written when the file was created.
    EXPECT_EQ(b.substr(0, 360), std::string(360, '\0'));
    EXPECT_EQ(b[360], 'N');
    const std::string r = b.substr(361);
    EXPECT_EQ(I32At(r, 0), 1);       // NumPN
    EXPECT_EQ(U16At(r, 4), 9);       // kind
    EXPECT_EQ(U16At(r, 6), 5);
    EXPECT_EQ(U16At(r, 8), 3);
    EXPECT_EQ(U16At(r, 10), 2018);
    // The quantity is the new stock less the old: 7 - 10 gives -3. The old and new stock are kept
    // alongside it.
    EXPECT_EQ(F64At(r, 12), -3.0);   // QTA
    EXPECT_EQ(F64At(r, 20), 10.0);   // PnImporto: old stock
    EXPECT_EQ(F64At(r, 28), 7.0);    // PnCosto: new stock
    EXPECT_EQ(F64At(r, 36), 0.0);
    EXPECT_EQ(r[72], 0);
    // The text fields are joined with '~' and stored after a length byte at offset 73. This text
    // is 36 characters long: nine separators, so ten fields, the last five empty.
    const std::string text = "ART01~Vite 4x20~pz~Rif. 1~Rossi~~~~~";
    EXPECT_EQ(static_cast<uint8_t>(r[73]), text.size());
    EXPECT_EQ(r.substr(74, text.size()), text);
    EXPECT_EQ(r.substr(329, 27), std::string(27, '\0'));
    EXPECT_EQ(r[360], 'N');

    // An unchanged stock writes nothing; the next change is movement 2.
    RecordStockAdjustment(9, 6, 3, 2018, "", "7", "7", "ART01", "", "", "", "");
    EXPECT_EQ(ReadPath(path).size(), 722u);
    // Kind 8 with a quantity of "4" and no stock values records +4. Its progressive number 2 sits
    // at offset 722, the start of the third record.
    RecordStockAdjustment(8, 6, 3, 2018, "4", "", "", "ART02", "", "", "", "");
    const std::string b2 = ReadPath(path);
    ASSERT_EQ(b2.size(), 3 * 361u);
    EXPECT_EQ(I32At(b2, 722), 2);
    EXPECT_EQ(F64At(b2, 722 + 12), 4.0);
}

// Each text field is capped before joining (the 50-character code keeps 35). The joined text is
// cut to 255 so its length fits the one length byte.
TEST_F(LedgersTest, LongTextStreamIsCutAt255) {
    REC_PNOT2v m;
    m.CodArt3 = std::string(50, 'C');
    m.Descr3 = std::string(200, 'D');
    m.ForCli = std::string(100, 'F');
    const std::string text = EncodeJournalText(m);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 36), std::string(35, 'C') + "~");
    uint8_t record[JournalRecordSize];
    EncodeJournalRecord(m, record);
    EXPECT_EQ(record[73], 255);
}

// NormaliseMovementCode turns each short text into a five-character code. The cases cover digits
// only, a letter before or after the digits, '*' alone and among digits, and a text of five
// digits.
TEST_F(LedgersTest, MovementCodes) {
    struct Case {
        const char* text;
        const char* code;
    } cases[] = {{"21", "X2001"}, {"1E", "E1001"}, {"E1", "XE001"}, {"*", "X0001"}, {"U", "U0001"},
                 {"12345", "X4321"}, {"1*2*3", "X0201"}};
    for (const auto& c : cases) {
        std::string code;
        NormaliseMovementCode(c.text, code);
        EXPECT_EQ(code, c.code) << c.text;
    }
}

TEST_F(LedgersTest, RegisterIn333FormatIsRewrittenAs311WithYearlyItemsRolledOver) {
    // Today is 1 June 2021. The annual item of 10 May 2019 is written as 10 May 2021 without its
    // 'P' mark, while the monthly item of 3 February 2019 keeps its date. The item with blank text
    // is dropped, the rest are written in date order, and amounts are written in exponent form.
    // Each item also gets a 0 line and an empty line, and the format line becomes 311.
    core::SetTodayAndFormatVersion(1, 6, 2021);
    WritePath(core::BuildPath(core::DueDatesFolder, "GSCACODS.DAT"),
              "333\r\n7\r\nAffitti\r\n1\r\n5\r\n2\r\n12345\r\nUtenze\r\n0\r\n0\r\n0\r\n");
    WritePath(core::BuildPath(core::DueDatesFolder, "GSCA0007.DAT"),
              "333\r\n10\r\n5\r\n2019\r\n150\r\nAffitto negozio\r\nANNUALE\r\nP\r\n"
              "3\r\n2\r\n2019\r\n12,5\r\nCanone\r\nMENSILE\r\nP\r\n"
              "4\r\n2\r\n2019\r\n1\r\n \r\n\r\n \r\n\r\n\r\n");
    WritePath(core::BuildPath(core::DueDatesFolder, "GSCA1234.DAT"), "311\r\n1\r\n1\r\n2020\r\n1\r\n  \r\n\r\n \r\n0\r\n\r\n");
    RefreshDueDateRegisters();
    EXPECT_EQ(ReadPath(core::BuildPath(core::DueDatesFolder, "GSCA0007.DAT")),
              "311\r\n"
              "3\r\n2\r\n2019\r\n 1.25000000000000E+0001\r\nCanone\r\nMENSILE\r\nP\r\n0\r\n\r\n"
              "10\r\n5\r\n2021\r\n 1.50000000000000E+0002\r\nAffitto negozio\r\nANNUALE\r\n \r\n0\r\n\r\n");
    // Items with blank descriptions only: the register keeps its format line alone.
    EXPECT_EQ(ReadPath(core::BuildPath(core::DueDatesFolder, "GSCA1234.DAT")), "311\r\n");
    EXPECT_TRUE(DueDateRegisterList.empty());
}

TEST_F(LedgersTest, RegisterListFormatsAndNames) {
    // After the 312 format line come the code, description, alert flag, days before, days after
    // and user.
    WritePath(core::BuildPath(core::DueDatesFolder, "GSCACODS.DAT"), "312\r\n3\r\nBanca\r\n1\r\n5\r\n2\r\n4\r\n");
    LoadDueDateRegisterList();
    ASSERT_EQ(DueDateRegisterList.size(), 1u);
    EXPECT_EQ(DueDateRegisterList[0].Codice, 3);
    EXPECT_EQ(DueDateRegisterList[0].Descr, "Banca");
    EXPECT_TRUE(DueDateRegisterList[0].AvvisoOk);
    EXPECT_EQ(DueDateRegisterList[0].ggPrima, 5);
    EXPECT_EQ(DueDateRegisterList[0].ggDopo, 2);
    EXPECT_EQ(DueDateRegisterList[0].Utente, 4);
    // Without a format line the first line is already a code.
    WritePath(core::BuildPath(core::DueDatesFolder, "GSCACODS.DAT"), "8\r\nCassa\r\nx\r\nAltro\r\n");
    LoadDueDateRegisterList();
    // The non-numeric line "x" still yields an entry, with code 0, and shows the numeric-data
    // error.
    ASSERT_EQ(DueDateRegisterList.size(), 2u);
    EXPECT_EQ(DueDateRegisterList[0].Codice, 8);
    EXPECT_EQ(DueDateRegisterList[1].Codice, 0);
    EXPECT_TRUE(messages.Contains("Dati numerici errati"));
    DueDateRegisterCode = "0007";
    // The register file name is GSCA followed by the register code.
    EXPECT_EQ(core::GetFileNameOfPath(GetDueDateRegisterPath()), "GSCA0007.DAT");
    // Amounts take a sign column, fourteen decimals and a signed four-digit exponent. Zero gets a
    // blank sign and +0000.
    EXPECT_EQ(FormatRegisterAmount(-0.5), "-5.00000000000000E-0001");
    EXPECT_EQ(FormatRegisterAmount(0), " 0.00000000000000E+0000");
}

TEST_F(LedgersTest, UnreadableRegisterIsNeverRewritten) {
    WritePath(core::BuildPath(core::DueDatesFolder, "GSCACODS.DAT"), "5\r\nRate\r\n");
    const std::string broken = "311\r\n1\r\n2\r\n2020\r\nnon un numero\r\nRata\r\n\r\n \r\n0\r\n\r\n";
    WritePath(core::BuildPath(core::DueDatesFolder, "GSCA0005.DAT"), broken);
    RefreshDueDateRegisters();
    // The register whose amount line is not a number is left byte for byte as it was.
    EXPECT_EQ(ReadPath(core::BuildPath(core::DueDatesFolder, "GSCA0005.DAT")), broken);
    // An empty list deletes the file when written on purpose.
    DueDateRegisterCode = "0005";
    FreeDueDateItems();
    WriteDueDateRegister();
    EXPECT_FALSE(platform::FileExists(GetDueDateRegisterPath()));
}

TEST_F(LedgersTest, ItemsSortByDateThenDescription) {
    auto item = [](int d, int m, int y, const char* text) {
        RecGSCA r;
        r.SG = d, r.SM = m, r.SA = y, r.Annotz = text;
        // The date key is set alongside day, month and year. The expected order "xzab" follows
        // date first, then description for the two items of 5 January 2020.
        r.Rd = core::DateKey(d, m, y);
        return r;
    };
    DueDateItemList = {item(5, 1, 2020, "b"), item(1, 1, 2020, "z"), item(5, 1, 2020, "a"), item(1, 12, 2019, "x")};
    SortDueDateItems();
    std::string order;
    for (const auto& r : DueDateItemList) order += r.Annotz;
    EXPECT_EQ(order, "xzab");
}

TEST_F(LedgersTest, JournalNumbersAndActiveAccount) {
    // With no numbers saved, both progressives start at 1000.
    LoadJournalNumbers(true);
    EXPECT_EQ(JournalProgressive1, 1000);
    EXPECT_EQ(JournalProgressive2, 1000);
    JournalProgressive1 = 1200;
    JournalProgressive2 = 0;
    SaveJournalNumbers(true);
    // The two numbers are written one per CR LF line, the zero second number included.
    EXPECT_EQ(ReadPath(core::BuildPath(core::SharedDataFolder, "NumPrgPN.dat")), "1200\r\n0\r\n");
    LoadJournalNumbers(true);
    EXPECT_EQ(JournalProgressive2, 1200);  // a second number of 0 takes the first

    core::ActiveAccountCode = "BANCA123";
    core::ActiveAccountName = "Banca";
    // Kind 'R' sets the single-card flag. The account code is cut to five characters both in the
    // movement codes file name and in the saved copy: BANCA123 gives Conto_BANCA.cmv.
    SetActiveAccountKind('R');
    EXPECT_TRUE(ActiveAccountSingleCard);
    std::string path;
    GetMovementCodesPath(path);
    EXPECT_EQ(core::GetFileNameOfPath(path), "Conto_BANCA.cmv");
    TSaveContoAttivo saved, never;
    SaveActiveAccount(saved);
    EXPECT_EQ(saved.NumContoAttivo2, "BANCA");
    SetActiveAccountKind('C');
    core::ActiveAccountName = "Cassa";
    RestoreActiveAccount(never);  // never filled: nothing restored
    EXPECT_EQ(core::ActiveAccountName, "Cassa");
    // Restoring the filled copy brings back both name and kind, and the path built afterwards uses
    // the restored code.
    RestoreActiveAccount(saved);
    EXPECT_EQ(core::ActiveAccountName, "Banca");
    EXPECT_EQ(core::ActiveAccountKind, 'R');
    GetMovementCodesPath(path);
    EXPECT_EQ(core::GetFileNameOfPath(path), "Conto_BANCA.cmv");
}

namespace {

// Allocates a clients archive numbered 1, so the statement files are named EstCon1. Add appends to
// the archive's element list, linking both ways.
class StatementsTest : public LedgersTest {
protected:
    void SetUp() override {
        LedgersTest::SetUp();
        platform::MakeFolder(core::ResolveFolder(core::AccountStatementsFolder));
        archives::AllocateArchive(m_archive, archives::AClienti7, "CLIENTI");
        m_archive->NUMARCH = 1;
    }
    void TearDown() override {
        archives::ReleaseArchive(m_archive);
        LedgersTest::TearDown();
    }
    archives::ELEM* Add(int code) {
        auto* e = new archives::ELEM;
        e->CodiceInt = code;
        if (!m_archive->PE) {
            m_archive->PE = e;
        } else {
            archives::ELEM* last = m_archive->PE;
            while (last->Psucc) last = last->Psucc;
            last->Psucc = e;
            e->Pprec = last;
        }
        return e;
    }
    // A key record is nine bytes: element code, first statement record, and a status character at
    // offset 8.
    static std::string Key(int32_t code, int32_t first, char status) {
        std::string k(9, '\0');
        std::memcpy(&k[0], &code, 4);
        std::memcpy(&k[4], &first, 4);
        k[8] = status;
        return k;
    }
    // A statement record is 151 bytes, with the link to the next record at offset 142.
    static std::string Line(char fill, int32_t next) {
        std::string r(151, fill);
        std::memcpy(&r[142], &next, 4);
        return r;
    }
    archives::RecArchivio* m_archive = nullptr;
};

}  // namespace

TEST_F(StatementsTest, IndexingLinksElementsAndMarksOrphans) {
    archives::ELEM* a = Add(10);
    archives::ELEM* b = Add(20);
    archives::ELEM* c = Add(30);
    const std::string keyPath = BuildStatementFileName(1, "KEY");
    EXPECT_EQ(core::GetFileNameOfPath(keyPath), "EstCon1.KEY");
    // Element 10's first key, at index 2, has status 'A' and is skipped, so element 10 takes
    // record 3. Code 99 has no element. Its status byte sits at 1 * 9 + 8 = 17 and turns to 'A'
    // only when markOrphans is true.
    WritePath(keyPath, Key(20, 0, 'N') + Key(99, 1, 'N') + Key(10, 2, 'A') + Key(10, 3, 'N'));
    IndexAccountStatements(m_archive, false, false);
    EXPECT_EQ(a->NREC_FILE1, 3);
    EXPECT_EQ(b->NREC_FILE1, 0);
    EXPECT_EQ(c->NREC_FILE1, NoRecord);
    EXPECT_EQ(ReadPath(keyPath)[17], 'N');  // not marked without markOrphans
    IndexAccountStatements(m_archive, false, true);
    EXPECT_EQ(ReadPath(keyPath)[17], 'A');
}

TEST_F(StatementsTest, KeysFarIntoALongFileAreLinkedAndMarkedAsTheFirstOnes) {
    // Ten thousand keys, read many at a time: the links and the orphan mark must reach every read.
    archives::ELEM* a = Add(7);
    archives::ELEM* b = Add(8);
    std::string keys;
    // Every key starts with status 'A' and no element. Only the keys at indexes 5000 and 9999
    // belong to elements, and code 555 at index 9000 is an orphan with status 'N'.
    for (int i = 0; i < 10000; ++i) keys += Key(100000 + i, 0, 'A');
    keys.replace(5000 * 9, 9, Key(7, 0, 'N'));
    keys.replace(9000 * 9, 9, Key(555, 0, 'N'));
    keys.replace(9999 * 9, 9, Key(8, 0, 'N'));
    const std::string keyPath = BuildStatementFileName(1, "KEY");
    WritePath(keyPath, keys);
    IndexAccountStatements(m_archive, false, true);
    EXPECT_EQ(a->NREC_FILE1, 5000);
    EXPECT_EQ(b->NREC_FILE1, 9999);
    const std::string after = ReadPath(keyPath);
    EXPECT_EQ(after[9000 * 9 + 8], 'A');
    EXPECT_EQ(after[5000 * 9 + 8], 'N');
    EXPECT_EQ(after.size(), keys.size());
}

TEST_F(StatementsTest, CompactionThresholdAndCopiedChains) {
    // 1505 keys, 301 deleted: 1505 / 301 = 5, not below 5 — no compaction.
    Add(1);
    std::string keys = Key(1, 0, 'N');
    // Keys 1 to 301 have status 'A'. Integer division decides: 1505 / 301 is 5, while 1504 / 301
    // is 4, below the threshold of 5.
    for (int i = 1; i < 1505; ++i) keys += Key(1000 + i, 0, i <= 301 ? 'A' : 'N');
    WritePath(BuildStatementFileName(1, "KEY"), keys);
    WritePath(BuildStatementFileName(1, "ARC"), Line('x', 1) + Line('y', NoRecord));
    IndexAccountStatements(m_archive, true, false);
    EXPECT_FALSE(platform::FileExists(core::ReplaceExtension(BuildStatementFileName(1, "KEY"), "SVK")));

    // One key fewer: 1504 / 301 is below 5, the files are compacted.
    keys.resize(keys.size() - 9);
    WritePath(BuildStatementFileName(1, "KEY"), keys);
    IndexAccountStatements(m_archive, true, false);
    // Compaction leaves a copy with extension SVK and keeps only the key of the existing element,
    // now pointing to record 0. It copies the element's two-record chain with bytes 122 to 141
    // cleared.
    EXPECT_TRUE(platform::FileExists(core::ReplaceExtension(BuildStatementFileName(1, "KEY"), "SVK")));
    EXPECT_EQ(ReadPath(BuildStatementFileName(1, "KEY")), Key(1, 0, 'N'));
    std::string first = Line('x', 1), second = Line('y', NoRecord);
    std::memset(&first[122], 0, 20);
    std::memset(&second[122], 0, 20);
    EXPECT_EQ(ReadPath(BuildStatementFileName(1, "ARC")), first + second);
    EXPECT_EQ(m_archive->PE->NREC_FILE1, 0);
}

TEST_F(LedgersTest, ElementEditorStockChangesReachTheJournalThroughTheArchivesHook) {
    // The program's wiring installs this routine in the archives' hook; an engine test installs it itself.
    EXPECT_FALSE(archives::ArchiveServices.RecordStockAdjustment);
    // Before this assignment the hook is empty. Once set, a call through it writes to the 2019
    // journal: stock 0 to 12 gives a movement of +12 of kind 8. The hook is cleared again so other
    // tests see it empty.
    archives::ArchiveServices.RecordStockAdjustment = RecordStockAdjustment;
    archives::ArchiveServices.RecordStockAdjustment(8, 6, 3, 2019, "", "0", "12", "ART02", "Dado", "pz", "",
                                                    "Inserimento Anagrafica");
    archives::ArchiveServices.RecordStockAdjustment = nullptr;
    const std::string b = ReadPath(BuildJournalFileName(2019, true));
    ASSERT_EQ(b.size(), 2 * JournalRecordSize);
    const std::string r = b.substr(JournalRecordSize);
    EXPECT_EQ(U16At(r, 4), 8);
    EXPECT_EQ(F64At(r, 12), 12.0);
}
