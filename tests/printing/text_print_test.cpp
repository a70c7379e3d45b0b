// The text print of a grid: which columns print, how wide they are, how too wide a table is shrunk,
// split or flowed, the rules and separators, and the kind of print each calling screen remembers.
#include <gtest/gtest.h>

#include "core/companies.h"
#include "core/last_values.h"
#include "core/system_settings.h"
#include "printing/text_print.h"
#include "support/test_support.h"

using namespace printing;

namespace {

StringGridData Grid(const std::vector<std::vector<std::string>>& rows) {
    StringGridData g(int(rows.size()), rows.empty() ? 0 : int(rows[0].size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) g.Set(int(r), int(c), rows[r][c]);
    return g;
}

class TextPrintTest : public testing_support::BaseFolderTest {
protected:
    // The lines the text print adds for the grid (all rows, the mask as given).
    std::vector<std::string> Print(const StringGridData& g, std::string mask, int lastBodyRow = 0,
                                   const ColumnSet& left = ColumnRange(0, 255), int firstRow = 0) {
        PrepareTextPrintEditor();
        WriteGridAsText(g, 0, g.cols - 1, firstRow, -1, lastBodyRow, left, mask);
        return TextPrintEditor.lines;
    }
    // 60 characters across: a sheet of 127 mm in a 9-point font.
    static void SixtyCharacters() {
        core::TextPrintFontSize = 9;
        core::TextPrintSheetWidth = 127;
        core::TextPrintLandscape = false;
    }
};

}  // namespace

TEST_F(TextPrintTest, LineLengthFollowsSheetFontAndClamps) {
    struct Case {
        int width, landscapeWidth, font;
        bool landscape;
        int expected;
    };
    // 210 mm in 9 points: 210 x 0.91 / 1.89 = 101.1 -> 100 characters; a width of 30 or less is 210, a font
    // below 4 is 9; the landscape width applies in landscape.
    for (const Case& c : std::vector<Case>{{210, 297, 9, false, 100}, {127, 297, 9, false, 60}, {20, 297, 3, false, 100},
                                          {210, 297, 9, true, 142}, {210, 10, 9, true, 142}}) {
        core::TextPrintSheetWidth = c.width;
        core::TextPrintLandscapeWidth = c.landscapeWidth;
        core::TextPrintFontSize = c.font;
        core::TextPrintLandscape = c.landscape;
        PrepareTextPrintEditor();
        EXPECT_EQ(ComputeTextPrintLineLength(), c.expected) << c.width << " " << c.font << " " << c.landscape;
    }
}

TEST_F(TextPrintTest, TheDefaultMaskPrintsTheFirstNineColumnsOnly) {
    std::vector<std::string> titles, values;
    for (int c = 0; c < 12; ++c) {
        titles.push_back("T" + std::to_string(c));
        values.push_back("v" + std::to_string(c));
    }
    std::string mask;
    PrepareTextPrintEditor();
    WriteGridAsText(Grid({titles, values}), 0, 11, 0, -1, 0, ColumnRange(0, 255), mask);
    EXPECT_EQ(mask, "SSSSSSSSS");
    const std::string& row = TextPrintEditor.lines.at(3);
    EXPECT_EQ(row, "  v0 v1 v2 v3 v4 v5 v6 v7 v8 ");
    for (int c = 9; c < 12; ++c) EXPECT_EQ(row.find("v" + std::to_string(c)), std::string::npos);
}

TEST_F(TextPrintTest, TooWideColumnsShrinkWidestFirstByHalfAtMost) {
    SixtyCharacters();
    const auto lines = Print(Grid({{"A", "B", "C"}, {std::string(40, 'a'), std::string(30, 'b'), std::string(10, 'c')}}),
                             "SSS");
    // Room 60 - 3 separators = 57, excess 23: the 40 loses 20 (half), the 30 loses 3.
    EXPECT_EQ(TextPrintLineLength, 61);
    EXPECT_EQ(lines.at(0), " " + std::string(61, '_'));
    EXPECT_EQ(lines.at(3), "  " + std::string(20, 'a') + " " + std::string(27, 'b') + " " + std::string(10, 'c') + " ");
    EXPECT_EQ(TextPrintEditor.status, "Larghezza stampa car. 83 / 60 (Dati divisi su pi\xF9 righe)");
    EXPECT_TRUE(TextPrintEditor.statusRed);
}

TEST_F(TextPrintTest, LongCellsContinueOnExtraLinesAtWordBoundaries) {
    SixtyCharacters();
    core::TextPrintExtraLines = 2;
    const std::string text = "alfa beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron";
    const auto lines = Print(Grid({{"Codice", "Descrizione"}, {"1", text + " " + text + " " + text}}), "SS");
    // The description shrinks to 57 characters and is cut at the last blank; what is left after the
    // second continuation line is not printed. The titles are split the same way.
    auto padded = [](const std::string& piece) { return piece + std::string(57 - piece.size(), ' ') + " "; };
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], "  C " + padded("Descrizione"));
    EXPECT_EQ(lines[2], "  o " + padded(""));
    EXPECT_EQ(lines[5], "  1 " + padded("alfa beta gamma delta epsilon zeta eta theta iota kappa"));
    EXPECT_EQ(lines[6], "    " + padded("lambda mu nu xi omicron alfa beta gamma delta epsilon"));
    EXPECT_EQ(lines[7], "    " + padded("zeta eta theta iota kappa lambda mu nu xi omicron alfa"));
    // With "Troncare le parole" the cut falls at exactly 57 characters.
    core::TextPrintTruncateWords = true;
    const auto cut = Print(Grid({{"Codice", "Descrizione"}, {"1", text + " " + text}}), "SS");
    EXPECT_EQ(cut.at(5), "  1 " + padded((text + " " + text).substr(0, 57)));
}

TEST_F(TextPrintTest, ExtraLinesAreCappedAtTenAndStoredBack) {
    SixtyCharacters();
    core::TextPrintExtraLines = 25;
    std::string word;
    for (int i = 0; i < 60; ++i) word += "parola" + std::to_string(i) + " ";
    const auto lines = Print(Grid({{"A", "B"}, {"x", word + word + word}}), "SS");
    EXPECT_EQ(core::TextPrintExtraLines, 10);
    // Title rule, titles, rule, the row and its ten continuation lines, the closing rule.
    EXPECT_EQ(lines.size(), 3u + 11u + 1u);
}

TEST_F(TextPrintTest, TitlesWiderThanTheSheetDoNotWidenColumns) {
    SixtyCharacters();
    const auto lines = Print(Grid({{std::string(50, 'T'), std::string(50, 'U')}, {"abc", "de"}}), "SS");
    EXPECT_EQ(TextPrintLineLength, 1 + 4 + 3);
    EXPECT_EQ(lines.at(1), "  TTT UU ");
}

TEST_F(TextPrintTest, RowsAfterTheLastBodyRowHaveNoSeparators) {
    core::TextPrintVerticalRules = true;
    std::vector<std::vector<std::string>> rows = {{"Voce", "Importo"}};
    for (int r = 1; r <= 7; ++r) rows.push_back({"riga" + std::to_string(r), std::to_string(r * 10)});
    const auto lines = Print(Grid(rows), "SS", 5, MakeColumnSet({0}));
    // Rule, titles, rule, rows 1..5, rule, rows 6 and 7.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[1], " |Voce |Importo|");
    EXPECT_EQ(lines[3], " |riga1|     10|");
    EXPECT_EQ(lines[7], " |riga5|     50|");
    EXPECT_EQ(lines[8], " " + std::string(size_t(TextPrintLineLength), '_'));
    EXPECT_EQ(lines[9], "  riga6      60 ");
    EXPECT_EQ(lines[10], "  riga7      70 ");
}

TEST_F(TextPrintTest, HorizontalRulesAndInterline) {
    core::TextPrintHorizontalRules = true;
    core::TextPrintInterline = 2;
    const auto lines = Print(Grid({{"A"}, {"1"}, {"2"}}), "S", -3);
    // -3: no "_" rule under the titles; every body row gets an empty line and a "-" rule first.
    EXPECT_EQ(lines, (std::vector<std::string>{" ___", "  A ", " ", " ---", "  1 ", " ", " ---", "  2 ", " ___"}));
}

TEST_F(TextPrintTest, SeveralLinesPerRowFlowAtFullWidths) {
    SixtyCharacters();
    core::TextPrintMultiLine = true;
    const auto lines = Print(Grid({{"A", "B", "C"}, {std::string(30, 'a'), std::string(25, 'b'), std::string(20, 'c')}}),
                             "SSS", 0, ColumnRange(0, 255), 1);
    EXPECT_EQ(TextPrintLineLength, 57);
    EXPECT_EQ(TextPrintEditor.status, "Larghezza stampa car. 78 / 60 (Dati divisi su pi\xF9 righe)");
    // Each cell takes its width + 5: the second column no longer fits beside the first, on the titles'
    // row as on the data rows.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "  A" + std::string(34, ' ') + " ");
    EXPECT_EQ(lines[4], "  " + std::string(30, 'a') + std::string(5, ' ') + " ");
    EXPECT_EQ(lines[5], "  " + std::string(25, 'b') + std::string(5, ' ') + " " + std::string(20, 'c') +
                            std::string(5, ' ') + " ");
}

TEST_F(TextPrintTest, AMaskWithoutColumnsPrintsNothing) {
    EXPECT_TRUE(Print(Grid({{"A"}, {"1"}}), "NNN").empty());
}

TEST_F(TextPrintTest, EachScreenRemembersItsKind) {
    core::GridPrintKindByScreen.clear();
    EXPECT_TRUE(ReadGridPrintKind(40));
    StoreGridPrintKind(40, false);
    EXPECT_EQ(core::GridPrintKindByScreen, std::string(39, 'S') + "N");
    EXPECT_FALSE(ReadGridPrintKind(40));
    EXPECT_TRUE(ReadGridPrintKind(39));
    StoreGridPrintKind(2, false);
    StoreGridPrintKind(40, true);
    EXPECT_EQ(core::GridPrintKindByScreen, "SN" + std::string(38, 'S'));
    core::GridPrintKindByScreen = "s ";
    EXPECT_TRUE(ReadGridPrintKind(1));
    EXPECT_TRUE(ReadGridPrintKind(2));
}

TEST_F(TextPrintTest, ConfigurationNamesCarryTheScreenAndTheCompany) {
    EXPECT_EQ(GridPrintConfigName(6), "Ds_06");
    core::CurrentCompanyIndex = 1;
    EXPECT_EQ(GridPrintConfigName(36), "Ds_36_02");
}
