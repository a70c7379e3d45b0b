/*
 * Tests the municipality lookup: the 56-byte record codec, the search key that drops apostrophes
 * and blanks and ignores case, lookups against files written under Altri/, and rewriting one
 * record in place. Files are built with BuildMunicipalityFile, which sorts rows by search key.
 * FindMunicipality takes its input from MunicipalityName and MunicipalityPostalCodes and answers
 * in MunicipalityName, MunicipalityCode, MunicipalityProvince and MunicipalityRegion, so these
 * globals carry state from one call to the next. The fixture resets that state before each test.
 */
#include <gtest/gtest.h>

#include "archives/municipalities.h"
#include "archives/municipality_fixture.h"
#include "support/test_support.h"

using namespace archives;
using testing_support::BuildMunicipalityFile;

class MunicipalitiesTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ResetMunicipalityState();
    }
    // Clears the three outputs first, so any code, province or region checked after the call can
    // only have been set by this lookup and not left over from the previous case.
    bool Find(const std::string& name, bool postal) {
        MunicipalityName = name;
        MunicipalityPostalCodes = postal;
        MunicipalityCode.clear();
        MunicipalityProvince.clear();
        MunicipalityRegion.clear();
        return FindMunicipality();
    }
};

// Layout traced: 4 bytes kept as found, 1 status, 1 length, then a 50-byte text. The text is name
// 40 + province 2 + code 5 = 47, which is why the length byte reads 47 and bytes 53-55 are zero (6
// + 50 = 56).
TEST(MunicipalityRecord, GoldenLayout) {
    MunicipalityRecord record;
    record.unused = {'\x11', '\x22', '\x33', '\x44'};
    record.status = 'A';
    record.text = testing_support::MunicipalityText({"ROMA", "RM", "00118"});
    const std::string bytes = EncodeMunicipalityRecord(record);
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes.substr(0, 4), "\x11\x22\x33\x44");       // 0: kept as found
    EXPECT_EQ(bytes[4], 'A');                                 // 4: status
    EXPECT_EQ(static_cast<unsigned char>(bytes[5]), 47);      // 5: text length
    EXPECT_EQ(bytes.substr(6, 4), "ROMA");                    // 6: name, characters 1-40
    EXPECT_EQ(bytes.substr(46, 2), "RM");                     // 46: province, characters 41-42
    EXPECT_EQ(bytes.substr(48, 5), "00118");                  // 48: code, characters 43-47
    EXPECT_EQ(bytes.substr(53), std::string(3, '\0'));        // rest of the 50 bytes unused

    MunicipalityRecord back;
    ASSERT_TRUE(DecodeMunicipalityRecord(bytes, back));
    EXPECT_EQ(EncodeMunicipalityRecord(back), bytes);
    EXPECT_EQ(back.ProvinceField(), "RM");
    EXPECT_EQ(back.CodeField(), "00118");

    // A damaged length byte is cut to the field.
    std::string damaged = bytes;
    // 200 is more than the 50-byte field, yet the decode still succeeds, with the text capped at
    // 50.
    damaged[5] = char(200);
    ASSERT_TRUE(DecodeMunicipalityRecord(damaged, back));
    EXPECT_EQ(back.text.size(), 50u);
    // 55 bytes is one short of a record, so decoding fails instead of reading past the end.
    EXPECT_FALSE(DecodeMunicipalityRecord(bytes.substr(0, 55), back));

    // The text of a corrected row: name 40, province 2, code 5, "N", blanks up to 50.
    const std::string text = BuildCorrectedMunicipalityText(" ROMA ", "RM", "00118");
    EXPECT_EQ(text, std::string("ROMA") + std::string(36, ' ') + "RM00118N  ");
}

TEST(MunicipalityKey, ApostrophesBlanksAndCase) {
    // The apostrophe and the blank are removed and the letters upper-cased, so both spellings give
    // the same key.
    EXPECT_EQ(MakeMunicipalitySearchKey("Sant'Angelo Lodigiano"), "SANTANGELOLODIGIANO");
    EXPECT_EQ(MakeMunicipalitySearchKey("Sant'Angelo Lodigiano"), MakeMunicipalitySearchKey("SANTANGELOLODIGIANO"));
    EXPECT_EQ(MakeMunicipalitySearchKey("ABANO+TERME"), "ABANO+TERME");  // "+" is part of the key
    // The key stops at 40 characters, the width of the name field.
    EXPECT_EQ(MakeMunicipalitySearchKey(std::string(60, 'a')).size(), 40u);
    // Traced: "+" becomes a blank, everything from "-" on is dropped, and the trailing blanks go.
    EXPECT_EQ(MunicipalityDisplayName("REGGIO+EMILIA-REGGIO+NELL'EMILIA   "), "REGGIO EMILIA");
}

// The postal flag chooses the file: true reads Cap2014.cap and false reads Capcf02.cap. Cadastral
// codes come back with a trailing blank because the code field is 5 wide.
TEST_F(MunicipalitiesTest, FindsByPostalAndCadastralCodes) {
    WriteFile("Altri/Cap2014.cap", BuildMunicipalityFile(testing_support::PostalRows()));
    WriteFile("Altri/Capcf02.cap", BuildMunicipalityFile(testing_support::CadastralRows()));
    struct Case {
        const char* typed;
        bool postal;
        const char* name;
        const char* code;
        const char* province;
        const char* region;
    } cases[] = {
        {"Roma", true, "ROMA", "00118", "RM", "LAZIO"},
        {"abano terme", true, "ABANO TERME", "35031", "PD", "VENETO"},
        {"Milano", false, "MILANO", "F205 ", "MI", "LOMBARDIA"},
        {"ROMA", false, "ROMA", "H501 ", "RM", "LAZIO"},
        {"ABANOTERME", false, "ABANO TERME", "A001 ", "PD", "VENETO"},
        // A double name is found only by its whole key and returned as the part before "-".
        {"Bolzano-Bozen", true, "BOLZANO", "39100", "BZ", "TRENTINO ALTO ADICE"},
        {"Sant'Angelo Lodigiano", true, "SANT'ANGELO LODIGIANO", "26866", "LO", "LOMBARDIA"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Find(c.typed, c.postal)) << c.typed;
        EXPECT_EQ(MunicipalityName, c.name);
        EXPECT_EQ(MunicipalityCode, c.code);
        EXPECT_EQ(MunicipalityProvince, c.province);
        EXPECT_EQ(MunicipalityRegion, c.region);
    }
    // The stored key of Bolzano includes "-BOZEN", so the short name misses. Blanks alone reduce
    // to an empty key, which matches nothing.
    EXPECT_FALSE(Find("Bolzano", true));
    EXPECT_FALSE(Find("Atlantide", true));
    EXPECT_FALSE(Find("   ", true));
}

TEST_F(MunicipalitiesTest, FileFallbacksAndMissingFiles) {
    // With neither file present the path is empty and the lookup fails.
    EXPECT_EQ(FindMunicipalityFilePath(true), "");
    EXPECT_FALSE(Find("Roma", true));
    // An older file name, written in another case, is found.
    WriteFile("Altri/CAP2001.ARC", BuildMunicipalityFile(testing_support::PostalRows()));
    EXPECT_TRUE(Find("Roma", true));
    // Once both exist, the lookup answers 00100 from Cap2009.cap and not 00118 from CAP2001.ARC,
    // so the newer name wins.
    WriteFile("Altri/Cap2009.cap", BuildMunicipalityFile({{"ROMA", "RM", "00100"}}));
    EXPECT_TRUE(Find("Roma", true));
    EXPECT_EQ(MunicipalityCode, "00100");
    // Postal files do not stand in for the cadastral one.
    EXPECT_EQ(FindMunicipalityFilePath(false), "");
    WriteFile("Altri/Capcf02.arc", BuildMunicipalityFile(testing_support::CadastralRows()));
    EXPECT_TRUE(Find("Napoli", false));
    EXPECT_EQ(MunicipalityCode, "F839 ");
}

// The 30 trailing bytes are less than one 56-byte record, so Count ignores them. Indexes run from
// 0, so 2 is past the last whole record, and a negative index is refused.
TEST_F(MunicipalitiesTest, TruncatedFileIsWalkedOnlyOverWholeRecords) {
    std::string bytes = BuildMunicipalityFile({{"MILANO", "MI", "20121"}, {"ROMA", "RM", "00118"}});
    WriteFile("Altri/Cap2014.cap", bytes + bytes.substr(0, 30));
    EXPECT_TRUE(Find("Roma", true));
    MunicipalityFile file;
    ASSERT_TRUE(file.Open(FindMunicipalityFilePath(true), false));
    EXPECT_EQ(file.Count(), 2);
    MunicipalityRecord record;
    EXPECT_FALSE(file.Read(2, record));
    EXPECT_FALSE(file.Read(-1, record));
}

// Opened for writing, record 3 spans bytes 168-223. Only its text may change: the code field
// starts at 168 + 6 + 42 = 216, followed by the "N" mark. The four leading bytes and every other
// record stay byte for byte.
TEST_F(MunicipalitiesTest, RewriteKeepsUnusedBytesAndOtherRecords) {
    WriteFile("Altri/Cap2014.cap", BuildMunicipalityFile(testing_support::PostalRows()));
    const std::string before = ReadFile("Altri/Cap2014.cap");
    MunicipalityFile file;
    ASSERT_TRUE(file.Open(FindMunicipalityFilePath(true), true));
    MunicipalityRecord record;
    ASSERT_TRUE(file.Read(3, record));
    record.text = BuildCorrectedMunicipalityText(record.NameField(), record.ProvinceField(), "99999");
    ASSERT_TRUE(file.Write(3, record));
    file.Close();
    const std::string after = ReadFile("Altri/Cap2014.cap");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 3 * 56), before.substr(0, 3 * 56));
    EXPECT_EQ(after.substr(4 * 56), before.substr(4 * 56));
    EXPECT_EQ(after.substr(3 * 56, 4), "\x01\x02\x03\x04");
    EXPECT_EQ(after.substr(3 * 56 + 6 + 42, 6), "99999N");
}
