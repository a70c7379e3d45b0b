// The municipalities files an installation brings (share/initial/Altri, made by
// scripts/make_municipalities): read with our codec, sorted as the binary search needs, and
// found by the look-up (a fresh base folder receiving them is a start-up test).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "archives/code_checks.h"
#include "archives/municipalities.h"
#include "core/folders.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "support/test_support.h"

using namespace archives;

namespace {

std::string ShippedFolder() { return testing_support::SourceDir() + "/share/initial/Altri/"; }

class ShippedMunicipalitiesTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ResetMunicipalityState();
        core::OtherFolder = ShippedFolder();
    }
    bool Find(const std::string& name, bool postal) {
        ResetMunicipalityState();
        MunicipalityName = name;
        MunicipalityPostalCodes = postal;
        return FindMunicipality();
    }
    // Every record of a file, in file order.
    std::vector<MunicipalityRecord> ReadAll(bool postal) {
        std::vector<MunicipalityRecord> records;
        MunicipalityFile file;
        EXPECT_TRUE(file.Open(FindMunicipalityFilePath(postal), false));
        for (int i = 0; i < file.Count(); ++i) {
            MunicipalityRecord record;
            EXPECT_TRUE(file.Read(i, record)) << i;
            records.push_back(record);
        }
        return records;
    }
};

}  // namespace

TEST_F(ShippedMunicipalitiesTest, KnownTownsAreFoundWithProvinceAndCodes) {
    struct Case {
        const char* typed;  // UTF-8, as a user types it
        bool postal;
        const char* name;   // UTF-8, as returned
        const char* province;
        const char* codeFrom;  // the code found lies in [codeFrom, codeTo]
        const char* codeTo;
    };
    const Case cases[] = {
        {"Roma", true, "ROMA", "RM", "00118", "00199"},
        {"roma", false, "ROMA", "RM", "H501 ", "H501 "},
        {"Abano Terme", true, "ABANO TERME", "PD", "35031", "35031"},
        {"ABANO TERME", false, "ABANO TERME", "PD", "A001 ", "A001 "},
        {"Milano", true, "MILANO", "MI", "20121", "20162"},
        {"Milano", false, "MILANO", "MI", "F205 ", "F205 "},
        // Accents are dropped from the key on both sides; the stored name keeps them.
        {"Città Sant'Angelo", true, "CITTÀ SANT'ANGELO", "PE", "65013", "65013"},
        {"Forlì", false, "FORLÌ", "FC", "D704 ", "D704 "},
        // Apostrophes and blanks do not matter.
        {"SANTANGELO LODIGIANO", true, "SANT'ANGELO LODIGIANO", "LO", "26866", "26866"},
        // A double name is found with or without its hyphen and shown whole.
        {"Saint-Vincent", true, "SAINT VINCENT", "AO", "11027", "11027"},
        {"saint vincent", false, "SAINT VINCENT", "AO", "H676 ", "H676 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.postal ? " postal" : " cadastral"));
        ASSERT_TRUE(Find(platform::FromQt(QString::fromUtf8(c.typed)), c.postal));
        EXPECT_EQ(platform::ToQt(MunicipalityName), QString::fromUtf8(c.name));
        EXPECT_EQ(MunicipalityProvince, c.province);
        EXPECT_GE(MunicipalityCode, c.codeFrom);
        EXPECT_LE(MunicipalityCode, c.codeTo);
        EXPECT_FALSE(MunicipalityRegion.empty());
    }
    EXPECT_EQ(MunicipalityRegion, GetRegionOfProvince("AO"));
    EXPECT_FALSE(Find("Paese Che Non Esiste", true));
    EXPECT_FALSE(Find("Paese Che Non Esiste", false));
}

// The binary search finds a record only in a file sorted by key in byte order: every record of both
// files must be reachable by its own name, and a town's postal codes follow each other from the lowest.
TEST_F(ShippedMunicipalitiesTest, FilesAreSortedForTheSearchAndEveryTownIsFound) {
    for (bool postal : {true, false}) {
        SCOPED_TRACE(postal ? "postal" : "cadastral");
        const std::vector<MunicipalityRecord> records = ReadAll(postal);
        ASSERT_GT(records.size(), 7800u);
        std::string previousKey;
        for (size_t i = 0; i < records.size(); ++i) {
            const MunicipalityRecord& record = records[i];
            const std::string key = MakeMunicipalitySearchKey(record.NameField());
            ASSERT_LE(previousKey, key) << i;
            previousKey = key;
            EXPECT_EQ(record.status, ' ');
            EXPECT_EQ(record.text.size(), size_t(MunicipalityTextSize));
            EXPECT_EQ(record.NameField(), platform::FromQt(platform::ToQt(record.NameField()).toUpper())) << i;
            EXPECT_EQ(record.NameField().find_first_of("+-"), std::string::npos) << i;
            ASSERT_TRUE(Find(record.NameField(), postal)) << record.text;
            EXPECT_EQ(MakeMunicipalitySearchKey(MunicipalityName), key);
        }
    }

    // Roma's postal codes: a block of rows from 00118 upwards.
    const std::vector<MunicipalityRecord> postal = ReadAll(true);
    auto first = std::find_if(postal.begin(), postal.end(),
                              [](const MunicipalityRecord& r) { return MunicipalityDisplayName(r.NameField()) == "ROMA"; });
    ASSERT_NE(first, postal.end());
    EXPECT_EQ(first->CodeField(), "00118");
    EXPECT_EQ(first->ProvinceField(), "RM");
    EXPECT_EQ(MunicipalityDisplayName((first + 1)->NameField()), "ROMA");
    EXPECT_EQ((first + 1)->CodeField(), "00119");
}
