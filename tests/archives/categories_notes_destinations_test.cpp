// Categories file "CatAnalV.dat", element note files (50-byte chained records) and goods
// destination tables: byte layouts, round trips and the edge cases users meet.
#include <gtest/gtest.h>

#include "archives/archive_fixture.h"
#include "archives/categories.h"
#include "archives/element_codes.h"
#include "archives/element_list_fixture.h"
#include "archives/element_notes.h"
#include "archives/goods_destinations.h"
#include "core/paths.h"

using namespace archives;

namespace {

// Fixture for the categories tests: each test starts from a fresh archive folder and reads its
// shared data under ".Archivi/".
class CategoriesTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        core::SharedDataFolder = ".Archivi/";
    }
};

// Mode 2 gives "number-name", mode 1 the name alone and mode 0 the number alone. An unnamed
// number, 300, or kind 7 (where 7 is named only under kind 0) fall back to the bare number, and
// number 0 gives empty text.
TEST_F(CategoriesTest, ValueTextCases) {
    CategoryValueNames[0][7] = "Rossi";
    struct Case { int kind, number, mode; const char* expected; };
    const Case cases[] = {{0, 7, 2, "7-Rossi"}, {0, 7, 1, "Rossi"}, {0, 8, 2, "8"}, {0, 8, 1, "8"},
                          {0, 300, 1, "300"}, {0, 0, 2, ""}, {7, 7, 2, "7"}, {0, 7, 0, "7"}};
    for (const Case& c : cases) {
        std::string text;
        GetCategoryValueText(c.kind, c.number, c.mode, text);
        EXPECT_EQ(text, c.expected) << c.kind << " " << c.number << " " << c.mode;
    }
    std::string name;
    GetCategoryKindName(5, name);
    EXPECT_EQ(name, "Cat. C o Magazzino");
    std::string digits;
    ExtractLeadingDigits("12-Rossi", digits);
    EXPECT_EQ(digits, "12");
    ExtractLeadingDigits("A12", digits);
    EXPECT_EQ(digits, "");
    bool failed = false;
    EXPECT_EQ(ParseCategoryValue("7-Rossi", failed), 7);
    EXPECT_FALSE(failed);
    ParseCategoryValue("Rossi", failed);
    EXPECT_TRUE(failed);
    // Only the leading digits of the cell count: "7 qualcosa" reads as 7, and the stored name
    // replaces the rest, giving "7-Rossi".
    NormaliseCategoryCell(0, "7 qualcosa", name);
    EXPECT_EQ(name, "7-Rossi");
}

// A field is tied to a category kind through its table name "C_CategoriaA". Kind 0 comes back
// plainly, one more when the flag is true, and -1 for a field with no such table.
TEST_F(CategoriesTest, StoredKindWritesTheFileAndTheFieldTableAndReadsBack) {
    AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    testing_support::DefineFields(*ClientsArchive, {testing_support::FieldSpec("Ragione Sociale", 20),
                                                    testing_support::FieldSpec("Categoria A", 5)});
    ClientsArchive->DatiCampi[2].NFTAB = "C_CategoriaA";
    ASSERT_EQ(GetCategoryKindOfField(*ClientsArchive, 2, false), 0);
    EXPECT_EQ(GetCategoryKindOfField(*ClientsArchive, 2, true), 1);
    EXPECT_EQ(GetCategoryKindOfField(*ClientsArchive, 1, false), -1);

    std::vector<std::string> values(250);
    values[0] = "Uno";
    // Index i holds value number i+1, so "Dodici" is number 12 and the empty rows 2..11 still take
    // their places.
    values[11] = "Dodici";  // names after an empty row keep their numbers
    ASSERT_TRUE(StoreCategoryKind(0, "", values));
    const std::string file = ReadFile("Dati/Archivi/CatAnalV.dat");
    std::string expected(7 * 2, '\0');
    expected.clear();
    // The file opens with seven kind-name lines, empty here. Kind 0's values follow up to its last
    // name, then each of the seven kinds ends with its own end-marker line.
    for (int k = 0; k < 7; ++k) expected += "\r\n";
    expected += "Uno\r\n";
    for (int n = 2; n <= 11; ++n) expected += "\r\n";
    expected += "Dodici\r\nFineListaDatiPersonalizzati\r\n";
    for (int k = 1; k < 7; ++k) expected += "FineListaDatiPersonalizzati\r\n";
    EXPECT_EQ(file, expected);
    const std::string table = ReadFile("Dati/Archivi/C_CategoriaA.tab");
    // The field's table holds "number\r\nname" pairs. It stops at the last named value, so nothing
    // is written for 13.
    EXPECT_EQ(table.substr(0, 10), "1\r\nUno\r\n2\r");
    EXPECT_NE(table.find("12\r\nDodici\r\n"), std::string::npos);
    EXPECT_EQ(table.find("13\r\n"), std::string::npos);

    ResetCategories();
    ReadCategoriesFile(true);
    EXPECT_EQ(CategoryValueNames[0][12], "Dodici");
    EXPECT_EQ(CategoryValueNames[0][2], "");
    // The last named value of kind 0 is 12; a kind with no names gives 0.
    EXPECT_EQ(LastNamedCategoryValue(0), 12);
    EXPECT_EQ(LastNamedCategoryValue(3), 0);
}

// A missing file is not an error. The kind names go back to their defaults ("Categoria B" for kind
// 1) and no message is shown.
TEST_F(CategoriesTest, MissingFileReadsAsNoNames) {
    CategoryKindNames[1] = "vecchio";
    ReadCategoriesFile(true);
    std::string name;
    GetCategoryKindName(1, name);
    EXPECT_EQ(name, "Categoria B");
    EXPECT_TRUE(messages.shown.empty());
}

class NotesTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        // With archive number 1, the notes live in "Note_001.rec" and "Note_001.key".
        ClientsArchive->NUMARCH = 1;
    }
    RecArchivio& A() { return *ClientsArchive; }
    std::string Rec() const { return ReadFile("Dati/Archivi/Note_001.rec"); }
};

// Each record has four bytes for the next record (99999999 stored little-endian, as the key file's
// "none" also is), a last-piece flag byte, a length byte, then the text. A length above 42 fails
// to decode, and the piece is cut to 42.
TEST_F(NotesTest, RecordLayoutIsFiftyBytes) {
    const std::string bytes = EncodeNoteRecord({99999999, true, "abc"});
    ASSERT_EQ(bytes.size(), 50u);
    std::string expected(50, '\0');
    expected[0] = char(0xFF); expected[1] = char(0xE0); expected[2] = char(0xF5); expected[3] = char(0x05);
    expected[4] = 1;
    expected[5] = 3;
    expected.replace(6, 3, "abc");
    EXPECT_EQ(bytes, expected);
    std::string damaged = bytes;
    damaged[5] = 60;
    NoteRecord r;
    EXPECT_FALSE(DecodeNoteRecord(damaged.data(), r));
    EXPECT_EQ(r.piece.size(), 42u);
}

TEST_F(NotesTest, LongLineIsChainedInPiecesAndShorteningReusesTheChain) {
    const std::string line(100, 'x');
    ASSERT_TRUE(SaveNoteLines(A(), 3, {line}));
    std::string rec = Rec();
    // Record 0 stays all zeros. The 100 characters fill records 1..3 as 42 + 42 + 16, and the last
    // record ends the chain with 99999999.
    ASSERT_EQ(rec.size(), 4u * 50);
    EXPECT_EQ(rec.substr(0, 50), std::string(50, '\0'));
    NoteRecord r1, r2, r3;
    DecodeNoteRecord(rec.data() + 50, r1);
    DecodeNoteRecord(rec.data() + 100, r2);
    DecodeNoteRecord(rec.data() + 150, r3);
    EXPECT_EQ(r1.piece.size(), 42u);
    EXPECT_FALSE(r1.lastPiece);
    EXPECT_EQ(r1.next, 2);
    EXPECT_EQ(r2.piece.size(), 42u);
    EXPECT_EQ(r3.piece.size(), 16u);
    EXPECT_TRUE(r3.lastPiece);
    EXPECT_EQ(r3.next, 99999999);
    const std::string key = ReadFile("Dati/Archivi/Note_001.key");
    // The key file has four bytes per element code. Code 3 points at record 1, the head of its
    // chain.
    ASSERT_EQ(key.size(), 16u);  // codes 0..3, the missing ones filled with "none"
    EXPECT_EQ(key.substr(12, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(key.substr(0, 4), std::string("\xFF\xE0\xF5\x05", 4));

    std::vector<std::string> lines;
    LoadNoteLines(A(), 3, lines, true);
    EXPECT_EQ(lines, std::vector<std::string>{line});

    // Ten lines, then two: the chain is reused from its head and ends after the second line.
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) ten.push_back("riga " + std::to_string(i));
    ASSERT_TRUE(SaveNoteLines(A(), 3, ten));
    LoadNoteLines(A(), 3, lines, true);
    EXPECT_EQ(lines, ten);
    const size_t sizeAfterTen = Rec().size();
    ASSERT_TRUE(SaveNoteLines(A(), 3, {"a", "b"}));
    // The file does not grow: two lines take records from the head of the existing chain, and the
    // last one is marked as the end.
    EXPECT_EQ(Rec().size(), sizeAfterTen);
    LoadNoteLines(A(), 3, lines, true);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
    // The summary is the section sign, then each line trimmed and joined with single blanks.
    EXPECT_EQ(BuildNoteSummary({"  uno ", "due"}), "\xA7 uno due");

    // An emptied note clears its index entry instead of bringing the old text back.
    ASSERT_TRUE(SaveNoteLines(A(), 3, {}));
    LoadNoteLines(A(), 3, lines, true);
    EXPECT_TRUE(lines.empty());
}

TEST_F(NotesTest, LoopedChainStopsAndMissingFilesAreReported) {
    std::vector<std::string> lines;
    // With no key file, loading reports it as not found and returns no lines.
    LoadNoteLines(A(), 1, lines, true);
    EXPECT_TRUE(messages.Contains("Note_001.key] non trovato"));
    ASSERT_TRUE(SaveNoteLines(A(), 1, {"uno"}));
    // Record 1 made to point at itself and not to end its line: the walk must end.
    std::string rec = Rec();
    std::string looped = EncodeNoteRecord({1, false, "uno"});
    // Record 1 is rewritten to point at itself with its line never ended. Loading must notice the
    // loop and return nothing, not spin forever.
    rec.replace(50, 50, looped);
    WriteFile("Dati/Archivi/Note_001.rec", rec);
    LoadNoteLines(A(), 1, lines, false);
    EXPECT_TRUE(lines.empty());
}

TEST_F(NotesTest, WarningTextAndMarkersPerDocumentKind) {
    const std::string notes = "\xA7 cliente #F pagare anticipato";
    // A marker is "#" plus the document letter, so "#F" warns invoices but not delivery notes.
    EXPECT_TRUE(HasNoteMarker('F', notes));   // invoices warn
    EXPECT_FALSE(HasNoteMarker('D', notes));  // delivery notes do not
    EXPECT_EQ(MakeNoteWarningText(notes), "ATTENZIONE!  pagare anticipato");
    // The warning takes the text after the last marker, with its leading blank, so "#T secondo"
    // wins over "#A primo".
    EXPECT_EQ(MakeNoteWarningText("#A primo #T secondo"), "ATTENZIONE!  secondo");
}

class DestinationsTest : public archives_test::ArchiveFolderTest {};

TEST_F(DestinationsTest, TableRoundTripDropsRowsWithoutNameAndAddress) {
    // Table names are "Dm_" plus both numbers joined by "_".
    EXPECT_EQ(MakeDestinationTableName(12, 1), "Dm_12_1.tab");
    const std::string path = DestinationTablePath(MakeDestinationTableName(12, 1));
    ASSERT_TRUE(WriteDestinationTable(path, {{"Magazzino|Nord", "Via Roma 1", "Milano", "dalle 8"},
                                             {"", "", "Torino", "solo citta"},
                                             {"", "", "", "solo commento"},
                                             {"", "Via Po 2", "", ""}}));
    // Each kept row is written as "name|address|city|" on one line and its comment on the next. A
    // '|' inside a field becomes a blank. Rows with neither a name nor an address are dropped.
    EXPECT_EQ(ReadFile("Dati/Archivi/Dm_12_1.tab"),
              "Magazzino Nord|Via Roma 1|Milano|\r\ndalle 8\r\n|Via Po 2||\r\n\r\n");
    std::vector<DestinationRow> rows;
    ASSERT_TRUE(ReadDestinationTable(path, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Magazzino Nord");
    EXPECT_EQ(rows[0].city, "Milano");
    EXPECT_EQ(rows[0].comment, "dalle 8");
    EXPECT_EQ(FormatDestinationResult(rows[0]), "Magazzino Nord|Via Roma 1|Milano|");
}

// "Importa" of a destinations table another program wrote in UTF-8: each field gets the code page's letters,
// the Latin letter where it has none, and the user is told once; a character with no Latin form refuses it.
TEST_F(DestinationsTest, ImportedUtf8TableKeepsItsFieldsInTheCodePage) {
    WriteFile("Dati/Archivi/altrove.tab",
              "Magazzino \xC5\x81\xC3\xB3\x64\xC5\xBA|ul. D\xC5\x82uga 3|Krak\xC3\xB3w|\n"
              "consegne al mattino\n");
    WriteFile("Dati/Archivi/cinese.tab", "\xE4\xB8\xAD|Via Roma 1|Milano|\n\n");
    std::vector<DestinationRow> rows;
    std::string notice;
    ASSERT_EQ(ImportDestinationTable(DestinationTablePath("altrove.tab"), rows, notice), core::ImportedFile::Read);
    ASSERT_EQ(rows.size(), 1u);
    // Letters the code page has stay as single bytes (ó as 0xF3). Ł, ź and ł become plain L, z and
    // l.
    EXPECT_EQ(rows[0].name,
              "Magazzino L\xF3"
              "dz");
    EXPECT_EQ(rows[0].address, "ul. Dluga 3");
    EXPECT_EQ(rows[0].city, "Krak\xF3w");
    EXPECT_EQ(rows[0].comment, "consegne al mattino");
    // The notice names the file once and lists each replaced letter in the order it was first met.
    EXPECT_EQ(notice,
              "File \"altrove.tab\": l'archivio non pu\xF2 contenere alcune lettere, scritte con la lettera "
              "latina semplice: L barrata come \"L\", z con accento acuto come \"z\", l barrata come \"l\"");
    // A character with no Latin form refuses the whole file and leaves the rows empty.
    EXPECT_EQ(ImportDestinationTable(DestinationTablePath("cinese.tab"), rows, notice), core::ImportedFile::Refused);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
