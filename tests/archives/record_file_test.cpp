/*
 * Tests the archive record file: the size classes that turn a text length into a fixed record
 * size, and the record codec (a 4-byte little-endian code, a status byte, then chunks of text,
 * each led by a length byte). It also tests the file operations on a RecArchivio set up as the
 * CLIENTI archive: create, nested open and close counted in NUM_APRI, append, update, delete,
 * count and read on CLIENTI.A1R. The file operations work on an archive already opened with
 * OpenArchiveRecordFile. CountArchiveRecords answers -1 once the last close has happened.
 */
#include "archives/record_file.h"

#include <gtest/gtest.h>

#include "archive_fixture.h"

using namespace archives;

namespace {

// One row of the class table: a text length, the class it must map to and that class's record size
// in bytes.
struct ClassCase {
    int textLength;
    int sizeClass;
    int recordSize;
};

// Both ends of every class's text-length range.
const ClassCase kClassCases[] = {
    {0, 108, 2045},    {-5, 108, 2045},  {1, 0, 33},       {27, 0, 33},      {28, 8, 38},      {32, 8, 38},
    {33, 1, 56},       {50, 1, 56},      {51, 2, 106},     {100, 2, 106},    {101, 3, 136},    {130, 3, 136},
    {131, 4, 166},     {160, 4, 166},    {161, 5, 196},    {190, 5, 196},    {191, 6, 226},    {220, 6, 226},
    {221, 7, 260},     {254, 7, 260},    {255, 101, 391},  {384, 101, 391},  {385, 102, 515},  {508, 102, 515},
    {509, 103, 646},   {638, 103, 646},  {639, 104, 770},  {762, 104, 770},  {763, 105, 901},  {892, 105, 901},
    {893, 106, 1025},  {1016, 106, 1025}, {1017, 107, 1535}, {1524, 107, 1535}, {1525, 108, 2045}, {2032, 108, 2045},
};

// Each int becomes one byte, so values such as 0xFE can be written without escapes.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// A repeating A-Z run, so a chunk copied from the wrong offset shows up as a mismatch.
std::string Sequence(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + i % 26));
    return s;
}

}  // namespace

// Sizes traced: class 0 holds 33 = 4 code + 1 status + 1 length + 27 text. Class 101 holds 391 = 5
// + (1 + 254) + (1 + 130). Class 108 holds 2045 = 5 + 8 × 255, which caps the text at 2032. A
// length of zero or below maps to the largest class.
TEST(RecordSizeClass, EveryClassAtBothEndsOfItsRange) {
    for (const ClassCase& c : kClassCases) {
        SCOPED_TRACE(c.textLength);
        EXPECT_EQ(GetRecordSizeClass(c.textLength), c.sizeClass);
        EXPECT_EQ(GetRecordSize(c.sizeClass), c.recordSize);
        // A text of the range's length fits the class whole.
        if (c.textLength > 0) {
            EXPECT_GE(GetRecordTextCapacity(c.sizeClass), std::min(c.textLength, 2032));
        }
    }
    // Class 9 has no size, and encoding with it fails.
    EXPECT_EQ(GetRecordSize(9), 0);
    std::string out;
    EXPECT_FALSE(EncodeArchiveRecord(9, 1, 'R', "x", out));
}

// Code 7 is little-endian, 0x52 is the live status, 3 is the text length, and 24 zero bytes pad
// the record to 33.
TEST(RecordCodec, GoldenBytesOfASmallRecord) {
    std::string out;
    ASSERT_TRUE(EncodeArchiveRecord(0, 7, RecordStatusLive, "ABC", out));
    std::string expected = Bytes({0x07, 0x00, 0x00, 0x00, 0x52, 0x03, 0x41, 0x42, 0x43});
    expected.append(24, '\0');
    EXPECT_EQ(out, expected);

    // A negative code is stored in two's complement, and a deleted record carries status 0x41.
    ASSERT_TRUE(EncodeArchiveRecord(0, -2, RecordStatusDeleted, "", out));
    EXPECT_EQ(out.substr(0, 6), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x41, 0x00}));
}

// The second length byte sits at 5 + 255 = 260, right after the first chunk. Decoding gives back
// the first 384 characters.
TEST(RecordCodec, ChunksOfTwoHundredFiftyFourCharacters) {
    // Class 101: chunks of 254 and 130; character 385 on is dropped.
    const std::string text = Sequence(400);
    std::string out;
    ASSERT_TRUE(EncodeArchiveRecord(101, 1, 'R', text, out));
    ASSERT_EQ(out.size(), 391u);
    EXPECT_EQ(static_cast<unsigned char>(out[5]), 254);
    EXPECT_EQ(out.substr(6, 254), text.substr(0, 254));
    EXPECT_EQ(static_cast<unsigned char>(out[260]), 130);
    EXPECT_EQ(out.substr(261, 130), text.substr(254, 130));
    int code = 0;
    char status = 0;
    std::string back;
    EXPECT_TRUE(DecodeArchiveRecord(101, out.data(), code, status, back));
    EXPECT_EQ(back, text.substr(0, 384));

    // Class 108: eight chunks starting at characters 1, 255, ..., 1779; a short text leaves empty chunks.
    const std::string full = Sequence(2040);
    ASSERT_TRUE(EncodeArchiveRecord(108, 1, 'R', full, out));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(out[5 + 255 * i]), 254) << i;
        EXPECT_EQ(out.substr(6 + 255 * i, 254), full.substr(254 * i, 254)) << i;
    }
    // 300 characters fill chunk 1 with 254 and chunk 2 with 46, and chunk 3's length byte at 5 + 2
    // × 255 = 515 is zero. Empty chunks add nothing on decode.
    ASSERT_TRUE(EncodeArchiveRecord(108, 1, 'R', Sequence(300), out));
    EXPECT_EQ(static_cast<unsigned char>(out[5]), 254);
    EXPECT_EQ(static_cast<unsigned char>(out[260]), 46);
    EXPECT_EQ(static_cast<unsigned char>(out[515]), 0);
    ASSERT_TRUE(DecodeArchiveRecord(108, out.data(), code, status, back));
    EXPECT_EQ(back, Sequence(300));
}

// The decode reports failure but still fills the code and a text cut to the chunk's 27 characters.
TEST(RecordCodec, ALengthByteBeyondItsChunkIsCutNotTrusted) {
    std::string out;
    ASSERT_TRUE(EncodeArchiveRecord(0, 5, 'R', "HELLO", out));
    out[5] = static_cast<char>(200);  // damaged: more than the 27 characters the chunk holds
    int code = 0;
    char status = 0;
    std::string text;
    EXPECT_FALSE(DecodeArchiveRecord(0, out.data(), code, status, text));
    EXPECT_EQ(text.size(), 27u);
    EXPECT_EQ(text.substr(0, 5), "HELLO");
    EXPECT_EQ(code, 5);
}

class RecordFileTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        archive.TipoArc7 = AClienti7;
        archive.NOME_ARCH7 = "CLIENTI";
        archive.TP_ARC = 0;
    }
    RecArchivio archive;
};

// Creating leaves the file closed, with NUM_APRI at 0.
TEST_F(RecordFileTest, AppendWritesGoldenRecordsAndDeleteChangesOnlyTheStatus) {
    ASSERT_TRUE(CreateArchiveRecordFile(archive, "CLIENTI", 0, true));
    EXPECT_EQ(archive.NUM_APRI, 0);
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")), "");

    ASSERT_TRUE(OpenArchiveRecordFile(archive, true, false));
    int code = 7;
    // The return value is the record number, counted from 0.
    EXPECT_EQ(AppendArchiveRecord(archive, "ABC", code, false), 0);
    code = 3;
    // The proposed code is raised above the last record's code.
    EXPECT_EQ(AppendArchiveRecord(archive, "XY", code, true), 1);
    EXPECT_EQ(code, 8);
    EXPECT_TRUE(archive.DAT.ArchModifOk);
    ASSERT_TRUE(CloseArchiveRecordFile(archive));

    std::string first;
    std::string second;
    EncodeArchiveRecord(0, 7, 'R', "ABC", first);
    EncodeArchiveRecord(0, 8, 'R', "XY", second);
    const std::string before = ReadFile(ArchiveFile("CLIENTI.A1R"));
    ASSERT_EQ(before, first + second);

    ASSERT_TRUE(OpenArchiveRecordFile(archive, true, false));
    // Deleting record 0 rewrites only its status byte (offset 4) to 'A'. Putting 'R' back makes
    // the file equal the old bytes.
    ASSERT_TRUE(DeleteArchiveRecord(archive, 0));
    ASSERT_TRUE(CloseArchiveRecordFile(archive));
    std::string after = ReadFile(ArchiveFile("CLIENTI.A1R"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[4], 'A');
    after[4] = 'R';
    EXPECT_EQ(after, before);
}

TEST_F(RecordFileTest, MissingFileIsAFailedOpenThatLeavesNoTrace) {
    // When the file is missing, the open fails, shows a message and does not create the file.
    // Appends on the closed archive answer -1.
    EXPECT_FALSE(OpenArchiveRecordFile(archive, true, true));
    EXPECT_EQ(archive.NUM_APRI, 0);
    EXPECT_TRUE(messages.Contains("Nell'apertura dell'archivio CLIENTI"));
    EXPECT_FALSE(Exists(ArchiveFile("CLIENTI.A1R")));
    int code = 1;
    EXPECT_EQ(AppendArchiveRecord(archive, "ABC", code, false), -1);
    EXPECT_EQ(AppendNewArchiveRecord(archive, "ABC", code), -1);

    // A later open really opens the file once it exists.
    WriteFile(ArchiveFile("CLIENTI.A1R"), "");
    EXPECT_TRUE(OpenArchiveRecordFile(archive, true, true));
    EXPECT_EQ(CountArchiveRecords(archive), 0);
    EXPECT_TRUE(CloseArchiveRecordFile(archive));
}

TEST_F(RecordFileTest, OpensNestAndOnlyTheLastCloseCloses) {
    // Closing an archive that is not open answers true and leaves the count at 0.
    WriteFile(ArchiveFile("Clienti.A1R"), "");  // found whatever the case of the name on disk
    EXPECT_TRUE(CloseArchiveRecordFile(archive));
    EXPECT_EQ(archive.NUM_APRI, 0);
    ASSERT_TRUE(OpenArchiveRecordFile(archive, true, true));
    ASSERT_TRUE(OpenArchiveRecordFile(archive, true, false));
    // Opens nest: only the close that brings NUM_APRI back to 0 closes the file, after which
    // counting answers -1.
    EXPECT_EQ(archive.NUM_APRI, 2);
    EXPECT_TRUE(CloseArchiveRecordFile(archive));
    EXPECT_EQ(CountArchiveRecords(archive), 0);  // still open
    EXPECT_TRUE(CloseArchiveRecordFile(archive));
    EXPECT_EQ(CountArchiveRecords(archive), -1);
    EXPECT_EQ(archive.NUM_APRI, 0);
}

TEST_F(RecordFileTest, UpdateKeepsTheCodeOnFileAndNeverLeavesAGap) {
    ASSERT_TRUE(CreateArchiveRecordFile(archive, "CLIENTI", 0, false));
    int code = 40;
    ASSERT_EQ(AppendArchiveRecord(archive, "OLD", code, false), 0);
    // The file keeps the record's code 40 although 99 is passed, as the bytes checked at the end
    // show.
    EXPECT_TRUE(UpdateArchiveRecord(archive, 0, "NEW", 99, true));
    // The next record number appends; beyond it a gap of zero records would read back as live ones.
    EXPECT_TRUE(UpdateArchiveRecord(archive, 1, "SECOND", 41, false));
    // Record 5 would leave records 2-4 as a gap, so it is refused. Record -1 answers true but
    // writes nothing; the count stays 2.
    EXPECT_FALSE(UpdateArchiveRecord(archive, 5, "FAR", 42, false));
    EXPECT_TRUE(UpdateArchiveRecord(archive, -1, "IGNORED", 42, false));
    EXPECT_EQ(CountArchiveRecords(archive), 2);
    std::string text;
    ASSERT_TRUE(ReadArchiveRecord(archive, 0, text));
    EXPECT_EQ(text, "NEW");
    ASSERT_TRUE(CloseArchiveRecordFile(archive));
    std::string expected;
    EncodeArchiveRecord(0, 40, 'R', "NEW", expected);
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")).substr(0, 33), expected);
}

// The text comes from the element's STR_ELEM, not from the file. With no element, the answer is
// 2040 blanks.
TEST_F(RecordFileTest, ElementTextComesFromMemoryOnASingleWorkstation) {
    ELEM element;
    element.STR_ELEM.s = "IN MEMORY";
    std::string text;
    ReadElementRecordText(archive, &element, text);
    EXPECT_EQ(text, "IN MEMORY");
    ReadElementRecordText(archive, nullptr, text);
    EXPECT_EQ(text, std::string(2040, ' '));
}

TEST(ArchiveLockId, ByKind) {
    RecArchivio a;
    // Each archive kind has its own lock character; AArtCli7 shares '4' with AFornitori7.
    const std::pair<Tarchivio, char> cases[] = {{AArticoli78, '5'}, {AClienti7, '3'}, {AFornitori7, '4'},
                                                {APersonale78, ':'}, {AArtCli7, '4'}};
    for (const auto& [kind, id] : cases) {
        a.TipoArc7 = kind;
        EXPECT_EQ(GetArchiveLockId(a), id);
    }
}
