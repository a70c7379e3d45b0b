#include <gtest/gtest.h>

#include "core/param_files.h"
#include "core/program_values.h"
#include "documents/document_test_support.h"
#include "documents/document_types.h"
#include "documents/numbering.h"
#include "platform/shared_file.h"

using namespace documents;

namespace {

class NumberingTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        platform::MakeFolder(core::GetFolderOfPath(GetXmlRegisterPath()));
    }
    std::string Register() const { return ReadPath(GetXmlRegisterPath()); }
    static std::string Record(const std::string& name, uint16_t year, int32_t number, uint8_t series) {
        std::string r(60, '\0');
        r[0] = static_cast<char>(year & 0xFF);
        r[1] = static_cast<char>(year >> 8);
        for (int i = 0; i < 4; ++i) r[2 + i] = static_cast<char>((static_cast<uint32_t>(number) >> (8 * i)) & 0xFF);
        r[6] = static_cast<char>(series);
        r[7] = static_cast<char>(name.size());
        r.replace(8, name.size(), name);
        return r;
    }
};

}  // namespace

TEST_F(NumberingTest, FileProgressiveIsBase36LeastSignificantFirst) {
    CurrentDocumentHeader.REC.NUM_FATT = 15;
    EXPECT_EQ(BuildXmlFileProgressive(0), "R9757");
    EXPECT_EQ(BuildXmlFileProgressive(1), "R9757");
    EXPECT_EQ(BuildXmlFileProgressive(2), "7UXDR");
    // Variant 3: 2018 + 33 = 2051, 2051 mod 59 = 45.
    EXPECT_EQ(BuildXmlFileProgressive(3), "F8ISQ");
    CurrentDocumentHeader.REC.NUM_FATT = 16;
    EXPECT_EQ(BuildXmlFileProgressive(0), "S9757");
    CurrentDocumentHeader.REC.NUM_FATT = 15;
    SeriesCountByType[static_cast<size_t>(GetTypeSlot())] = 3;
    SetCurrentSeries(1);
    EXPECT_EQ(BuildXmlFileProgressive(0), "NU967");
}

TEST_F(NumberingTest, TransmissionProgressiveAddsThreeCheckCharacters) {
    CurrentDocumentHeader.REC.NUM_FATT = 15;
    EXPECT_EQ(BuildXmlTransmissionProgressive("  "), "R9757");
    const std::string p = BuildXmlTransmissionProgressive("IT01234567890");
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p.substr(0, 3), core::ComputeCheckChar("IT0") + core::ComputeCheckChar("1234") +
                                  core::ComputeCheckChar("567890"));
    EXPECT_EQ(p.substr(3), "R9757");
    // Short texts are doubled until they exceed nine characters.
    EXPECT_EQ(BuildXmlTransmissionProgressive("AB1").substr(0, 3),
              core::ComputeCheckChar("AB1") + core::ComputeCheckChar("AB1A") + core::ComputeCheckChar("B1AB1"));
}

TEST_F(NumberingTest, RegisterRecordGoldenBytes) {
    EXPECT_TRUE(RegisterXmlFileName(" it01234567890_r9757 ", 2018, 15, 0));
    const std::string expected = std::string("\xE2\x07\x0F\x00\x00\x00\x00\x13", 8) + "IT01234567890_R9757" +
                                 std::string(5, '\0') + std::string(28, '\0');
    ASSERT_EQ(expected.size(), 60u);
    EXPECT_EQ(Register(), expected);
    // The same name for the same document: accepted, nothing written.
    EXPECT_TRUE(RegisterXmlFileName("IT01234567890_R9757", 2018, 15, 0));
    EXPECT_EQ(Register(), expected);
    EXPECT_TRUE(messages.shown.empty());
    // A second name is appended.
    EXPECT_TRUE(RegisterXmlFileName("IT01234567890_S9757", 2018, 16, 1));
    EXPECT_EQ(Register(), expected + Record("IT01234567890_S9757", 2018, 16, 1));
    XmlRegisterRecord r;
    DecodeXmlRegisterRecord(reinterpret_cast<const uint8_t*>(Register().data()) + 60, r);
    EXPECT_EQ(r.year, 2018);
    EXPECT_EQ(r.number, 16);
    EXPECT_EQ(r.series, 1);
    EXPECT_EQ(r.name, "IT01234567890_S9757");
}

TEST_F(NumberingTest, NameOfAnotherDocumentIsRefused) {
    ASSERT_TRUE(RegisterXmlFileName("IT01234567890_R9757", 2018, 15, 0));
    const std::string before = Register();
    messages.answers = {core::AnswerYes};  // no question may turn the refusal into an overwrite
    for (auto [year, number, series] : {std::tuple{2019, 15, 0}, {2018, 16, 0}, {2018, 15, 1}}) {
        EXPECT_FALSE(RegisterXmlFileName("it01234567890_r9757", year, number, series));
    }
    EXPECT_EQ(Register(), before);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_TRUE(messages.Contains("Nome file duplicato: IT01234567890_R9757 (anno 2018 N. doc. 15/A)"));
}

TEST_F(NumberingTest, EmptyNameIsAcceptedWithoutARegister) {
    EXPECT_TRUE(RegisterXmlFileName("   ", 2018, 1, 0));
    EXPECT_FALSE(platform::FileExists(GetXmlRegisterPath()));
}

TEST_F(NumberingTest, BusyRegisterIsReportedAndNeverRecreated) {
    ASSERT_TRUE(RegisterXmlFileName("IT01234567890_R9757", 2018, 15, 0));
    const std::string before = Register();
    std::vector<double> waits;
    static std::vector<double>* seen;
    seen = &waits;
    core::SetWaitFunctionForTests([](double s) { seen->push_back(s); });
    platform::LockedSharedFile other;  // another workstation in the middle of its update
    ASSERT_TRUE(other.Open(GetXmlRegisterPath(), false));
    EXPECT_TRUE(RegisterXmlFileName("IT01234567890_S9757", 2018, 16, 0));
    other.Close();
    EXPECT_EQ(waits, (std::vector<double>{0.15, 0.3}));
    EXPECT_EQ(Register(), before);
    EXPECT_TRUE(messages.Contains("non accessibile"));
}

TEST_F(NumberingTest, SeriesNamesLettersAndSuffixes) {
    const size_t slot = static_cast<size_t>(GetTypeSlot());
    SeriesCountByType[slot] = 1;
    DefaultSeriesByType[slot] = 5;
    EXPECT_EQ(GetDefaultSeries(), 0);
    EXPECT_EQ(GetSeriesCaptionSuffix(), "");
    SetCurrentSeries(1);
    EXPECT_EQ(GetSeriesLetterIfMultiple(), "");
    SeriesCountByType[slot] = 4;
    EXPECT_EQ(GetDefaultSeries(), 5);
    DefaultSeriesByType[slot] = 40;
    EXPECT_EQ(GetDefaultSeries(), 11);
    EXPECT_EQ(GetLastSeriesIndex(), 3);
    EXPECT_EQ(GetSeriesLetterIfMultiple(), "B");
    EXPECT_EQ(GetSeriesNumberSuffix(), "/B");
    EXPECT_EQ(GetSeriesName(3), "Bollettario D");
    SeriesNamesByType[slot][1] = "Negozio";
    EXPECT_EQ(GetSeriesCaptionSuffix(), " (bollettario Negozio)");
    SetCurrentSeries(0);
    EXPECT_EQ(GetSeriesLetterIfMultiple(), "");
    EXPECT_EQ(GetSeriesNumberSuffix(), "");
    EXPECT_EQ(GetSeriesCaptionSuffix(), " (bollettario Bollettario A)");
}
