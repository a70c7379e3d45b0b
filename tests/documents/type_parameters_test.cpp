/*
 * Tests how a document type's parameter file, its per-user companion file, the mail text file and
 * the question and phase table names are read and written. The fixture's SetUp creates the shared
 * data folder before each test. The tests write a type's parameters through WriteDocParamsFile and
 * split the file into CRLF lines. They then edit chosen lines by zero-based index, write them back
 * with WriteLines and reload with ReadDocParamsFile to check the globals it sets. The Case table
 * in the first test uses one-based line numbers instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/folders.h"
#include "core/settings_lines.h"
#include "core/system_settings.h"
#include "documents/document_test_support.h"
#include "documents/document_types.h"
#include "documents/type_parameters.h"
#include "core/users.h"
#include "platform/file_find.h"

using namespace documents;

namespace {

// Splits on each "\r\n". A final CRLF adds no empty element, because start then equals the size
// and the loop ends, while text after the last CRLF becomes a last element. For example,
// "a\r\n\r\nb" gives {"a", "", "b"}, "a\r\n" gives {"a"} and an empty string gives no lines.
std::vector<std::string> SplitCrlf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        // With no separator left, the remainder is a line of its own even though no CRLF ends it.
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        // Skips both separator bytes, so the next search starts on the following line.
        start = end + 2;
    }
    return lines;
}

class TypeParametersTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The layout repair test creates its model files here with fopen, which makes no folders,
        // so the folder must exist before any test body runs.
        platform::MakeFolder(core::ResolveFolder(core::SharedDataFolder));
    }
    // The element count equals the number of lines written, since the final CRLF yields no extra
    // element.
    std::vector<std::string> ParamLines(const std::string& path) const { return SplitCrlf(ReadPath(path)); }
    void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
        std::string bytes;
        // Every line, the last included, ends in CRLF, as the files WriteDocParamsFile produces
        // do.
        for (const auto& l : lines) bytes += l + "\r\n";
        // Binary mode keeps the CRLF pairs byte for byte on every platform. A failed ASSERT_TRUE
        // returns only from this helper.
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

}  // namespace

// A type never used has no file: its reading takes the defaults (the print modules' names completed) in memory
// and writes nothing; the first save writes them all.
TEST_F(TypeParametersTest, AMissingFileReadsAsTheDefaultsAndIsWrittenOnlyBySave) {
    // The 11 characters at the end are the name of type 1's parameter file.
    const std::string path = GetDocParamsPath(1);
    EXPECT_EQ(path.substr(path.size() - 11), "SysFatA.dat");
    // Neither the parameter file nor its per-user file may appear until a save.
    LoadCurrentDocParams();
    EXPECT_FALSE(platform::FileExists(path));
    EXPECT_FALSE(platform::FileExists(core::BuildPerUserFileName(path)));
    ASSERT_TRUE(WriteDocParamsFile(path));
    const std::string bytes = ReadPath(path);
    const auto lines = ParamLines(path);
    ASSERT_EQ(lines.size(), 213u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // Real values are stored as FormatStoredReal formats them, so the expected text is built by
    // the same call rather than written as a literal.
    const std::string zero = core::FormatStoredReal(0);
    struct Case {
        int line;
        std::string text;
    } cases[] = {
        {1, "Fattura"}, {2, zero}, {6, ""}, {8, "0"}, {105, zero}, {106, "0"}, {107, "1"}, {108, core::FormatStoredReal(1)},
        {109, "1"}, {110, "5"}, {111, ""}, {112, "Fattura Def"}, {113, "1"}, {114, "0"}, {115, "Lotto"},
        {120, "1"}, {123, ""}, {126, "4"}, {130, "2"}, {134, "1"}, {135, "1"}, {136, "1"}, {143, "1"},
        {147, core::FormatStoredReal(22)}, {148, "**"}, {156, ""}, {158, "2"}, {205, "1"}, {209, "0"},
        {211, "0"},  // gap check on, stored inverted
        {213, "0"},  // withholding on exempt lines on, stored inverted
    };
    for (const auto& c : cases) EXPECT_EQ(lines[static_cast<size_t>(c.line - 1)], c.text) << "line " << c.line;
    // No model files of the kind: modules 2..6 become empty.
    EXPECT_EQ(PrintModelFile2, "");
    EXPECT_EQ(PrintModelFile6, "");
    EXPECT_TRUE(GapCheckEnabled);
    EXPECT_EQ(ModificationLock, 1);
}

TEST_F(TypeParametersTest, FlagsAndForcedValuesReadBack) {
    const std::string path = GetDocParamsPath(1);
    LoadCurrentDocParams();
    ASSERT_TRUE(WriteDocParamsFile(path));
    auto lines = ParamLines(path);
    lines[210] = "1";  // gap check off
    lines[212] = "1";  // withholding without exempt lines
    lines[204] = "0";  // modification lock: forced to 1 for invoices
    lines[208] = "1";  // work phases: always off after reading
    lines[152] = "2";  // price list mode
    lines[5] = "Agente";
    lines[6] = "Rossi";
    lines[7] = "12";
    WriteLines(path, lines);
    // Reading must apply the forced values (lock 1, work phases off) whatever the file holds.
    ReadDocParamsFile(path);
    EXPECT_FALSE(GapCheckEnabled);
    EXPECT_FALSE(WithholdingIncludesExemptLines);
    EXPECT_EQ(ModificationLock, 1);
    EXPECT_FALSE(WorkPhasesEnabled);
    EXPECT_EQ(PriceListMode, 2);
    EXPECT_EQ(AdditionalQuestionLabels[0], "Agente");
    EXPECT_EQ(QuestionDefaultAnswers[0], "Rossi");
    EXPECT_EQ(QuestionSourceFields[0], 12);
    // Written back as read.
    ASSERT_TRUE(WriteDocParamsFile(path));
    // The inverted flags and the price list mode come back as they were edited, not as the
    // defaults.
    auto again = ParamLines(path);
    EXPECT_EQ(again[210], "1");
    EXPECT_EQ(again[212], "1");
    EXPECT_EQ(again[152], "2");
}

TEST_F(TypeParametersTest, BadNumbersReadAsZeroAndAreReportedOnce) {
    const std::string path = GetDocParamsPath(1);
    LoadCurrentDocParams();
    ASSERT_TRUE(WriteDocParamsFile(path));
    auto lines = ParamLines(path);
    lines[112] = "tre";   // copies
    lines[129] = "x";     // instalments
    WriteLines(path, lines);
    // Cleared so that the count below covers only this read.
    messages.Clear();
    ReadDocParamsFile(path);
    EXPECT_EQ(PrintCopies, 0);
    EXPECT_EQ(DefaultInstalmentCount, 0);
    int reports = 0;
    // Two bad numbers in one file must give a single report, each read as 0.
    for (const auto& e : messages.shown) reports += e.text.find("Dati numerici errati") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(TypeParametersTest, ShortFileKeepsTheDefaultsOfMissingLines) {
    const std::string path = GetDocParamsPath(5);
    // The type is set together with the path, so the defaults filled in for the missing lines are
    // those of type 5.
    CurrentDocumentType = 5;
    // Only the first five of the 213 lines.
    WriteLines(path, {"Fattura acquisto", "0", "0", "0", "0"});
    ReadDocParamsFile(path);
    EXPECT_EQ(DocKindName, "Fattura acquisto");
    // None of the values checked here is in the five lines written, so they come from the
    // defaults.
    EXPECT_TRUE(AlphanumericNumbering);
    EXPECT_EQ(PrintModelFile1, "Fattura Def");
    EXPECT_EQ(ContributionVatCode, 22);
    // Modules 2 and 3 were "-": completed in memory, the file left as it was until a save writes it whole.
    EXPECT_EQ(ParamLines(path).size(), 5u);
    ASSERT_TRUE(WriteDocParamsFile(path));
    EXPECT_EQ(ParamLines(path).size(), 213u);
}

TEST_F(TypeParametersTest, LayoutRepairTakesTheModelFilesOfTheKind) {
    const std::string folder = core::ResolveFolder(core::SharedDataFolder);
    // Empty model files, their names and extensions in mixed case.
    for (const char* f : {"Fattura Def.Pdp", "fattura2.Pdp", "Fattura3.Pdp", "FAT083x.pdp"}) {
        FILE* out = std::fopen(core::BuildPath(folder, f).c_str(), "wb");
        ASSERT_TRUE(out);
        std::fclose(out);
    }
    LoadCurrentDocParams();
    // Listed by name, case-insensitively: FAT083x, Fattura Def, fattura2, Fattura3. Module 2 takes the
    // second, later modules the following ones; module 6 takes the FAT083 family.
    EXPECT_EQ(PrintModelFile2, "Fattura Def");
    // The file is fattura2.Pdp, yet the module's name is expected as "Fattura2".
    EXPECT_EQ(PrintModelFile3, "Fattura2");
    EXPECT_EQ(PrintModelFile4, "Fattura3");
    // The three other files are used up by modules 2 to 4, so module 5 stays empty.
    EXPECT_EQ(PrintModelFile5, "");
    EXPECT_EQ(PrintModelFile6, "FAT083x");
}

TEST_F(TypeParametersTest, PerUserFileFollowsTheParameters) {
    const std::string path = GetDocParamsPath(1);
    LoadCurrentDocParams();
    ShowFirstPageOnModify = true;
    SummaryProposedCount = 7;
    DocParamUser2 = 5;
    ASSERT_TRUE(WriteDocParamsFile(path));
    // The per-user file sits beside the parameter file under the name BuildPerUserFileName gives
    // it.
    const auto user = SplitCrlf(ReadPath(core::BuildPerUserFileName(path)));
    // Five lines: the first holds the show-first-page flag ("1") and the fourth the summary count
    // ("7").
    ASSERT_EQ(user.size(), 5u);
    EXPECT_EQ(user[0], "1");
    EXPECT_EQ(user[3], "7");
    // Reading back keeps the flag and the summary count but resets DocParamUser2 to 0.
    ReadDocParamsFile(path);
    EXPECT_TRUE(ShowFirstPageOnModify);
    EXPECT_EQ(SummaryProposedCount, 7);  // kept, so that the summary proposes the last 7 documents
    EXPECT_EQ(DocParamUser2, 0);         // the other integers are not kept between sessions
}

TEST_F(TypeParametersTest, MailTextRoundTripKeepsTheBodySource) {
    const std::string path = GetDocMailTextPath();
    // An RTF body with CRLFs inside it and a blank ending its first line.
    const std::string body = "{\\rtf1\\ansi {\\b Gentile} \r\nCliente\\par\r\n}";
    // The subject's surrounding blanks are trimmed on write, as the first line shows.
    ASSERT_TRUE(WriteMailTextFile(path, " Invio fattura ", "a@b.it", body, false, true, "c@d.it"));
    const auto lines = SplitCrlf(ReadPath(path));
    // The 5 + 60 + 1 + 3 + 1 = 70 lines put MailBodyMarker at index 65, with the body's three
    // CRLF-separated lines after it, so its second line is at 67.
    ASSERT_EQ(lines.size(), 5u + 60 + 1 + 3 + 1);
    EXPECT_EQ(lines[0], "Invio fattura");
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[3], "0");
    EXPECT_EQ(lines[65], MailBodyMarker);
    EXPECT_EQ(lines[67], "Cliente\\par");
    std::string subject, readBody;
    ASSERT_TRUE(ReadMailTextFile(path, subject, readBody));
    EXPECT_EQ(subject, "Invio fattura");
    EXPECT_TRUE(MailCcEnabled);
    EXPECT_EQ(MailCcText, "a@b.it");
    EXPECT_FALSE(MailCcnEnabled);
    EXPECT_EQ(MailCcnText, "c@d.it");
    EXPECT_EQ(readBody, body);  // the blank ending the first line is kept
}

TEST_F(TypeParametersTest, MissingMailTextGivesTheDefaultsOfTheType) {
    // The signature line is set so that it appears in the default body, after the closing
    // greeting.
    core::SignatureLine1 = "Mario Rossi";
    std::string subject, body;
    // A missing file returns false yet still fills the subject and body with the type's defaults.
    EXPECT_FALSE(ReadMailTextFile(GetDocMailTextPath(), subject, body));
    EXPECT_EQ(subject, "Invio Fattura in Pdf");
    // The first 102 characters are the greeting line and the first sentence, each ending in CRLF.
    EXPECT_EQ(body.substr(0, 102), "Gentile Cliente,\r\nCon la presente Le invio in allegato il documento relativo al "
                                   "Suo ultimo acquisto.\r\n");
    EXPECT_NE(body.find("Cordiali saluti.\r\nMario Rossi\r\n"), std::string::npos);
    CurrentDocumentType = 7;
    // With an empty path and type 7, the subject defaults to that type's wording.
    ReadMailTextFile("", subject, body);
    EXPECT_EQ(subject, "Invio Ordine in Pdf");
}

TEST_F(TypeParametersTest, TableNames) {
    core::SharedQuestionTables = true;
    // The shared-tables flag switches the middle of the name between "Doc" and the type's "Fat",
    // and the number is written with two digits.
    EXPECT_EQ(GetQuestionTableName(3), "RisDoc03.tab");
    core::SharedQuestionTables = false;
    EXPECT_EQ(GetQuestionTableName(3), "RisFat03.tab");
    // Giving the current type's slot two series and selecting series 1 adds the suffix "B" to the
    // table name.
    SeriesCountByType[static_cast<size_t>(GetTypeSlot())] = 2;
    SetCurrentSeries(1);
    EXPECT_EQ(GetQuestionTableName(12), "RisFat12B.tab");
    // A -1 gives the "TpLav_" name, 0 gives "Fasi_" with no number, and any other value puts its
    // number after "Fasi_".
    EXPECT_EQ(GetPhaseTableName(-1), "TpLav_RisFat");
    EXPECT_EQ(GetPhaseTableName(0), "Fasi_RisFat");
    EXPECT_EQ(GetPhaseTableName(2), "Fasi_2_RisFat");
}
