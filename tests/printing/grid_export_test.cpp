// Export of grids and of archive lists to text files: delimiters, qualifiers, number conversion, fixed
// widths, names rows, one element per line; the named export configuration; the sort of the list.
#include <gtest/gtest.h>

#include "archives/archive_model.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "platform/text_file.h"
#include "printing/archive_print.h"
#include "printing/grid_export.h"
#include "support/test_support.h"

using namespace printing;

namespace {

// Builds a grid sized from the row count and the width of the first row, then copies each cell. An
// empty list throws std::out_of_range from at(0). Row 0 holds the titles: the tests show it
// reaches the output only when namesRow is set.
StringGridData Grid(const std::vector<std::vector<std::string>>& rows) {
    StringGridData g(int(rows.size()), int(rows.at(0).size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) g.Set(int(r), int(c), rows[r][c]);
    return g;
}

// Turns standardExport off so the given separator, qualifier and number conversion codes are used
// as they are. Every other field keeps its default.
core::GridExportSettingsRecord Delimited(int separator, int qualifier, int numbers = 0) {
    core::GridExportSettingsRecord s;
    s.standardExport = false;
    s.fieldSeparator = separator;
    s.textQualifier = qualifier;
    s.numberConversion = numbers;
    return s;
}

// The base fixture supplies Base(), the test folder, and the messages log read by the
// configuration test.
class GridExportTest : public testing_support::BaseFolderTest {};

}  // namespace

TEST_F(GridExportTest, DelimitersQualifiersAndNumbers) {
    struct Case {
        const char* what;
        StringGridData grid;
        core::GridExportSettingsRecord settings;
        std::string expected;
    };
    // In these cases, separator codes 3, 1, 2, 11 and 0 give ";", ",", tab, one field per line and
    // nothing. Qualifier codes 2 and 1 give a double and a single quote. With conversion 2,
    // "1.234,50" becomes "1234.50": the thousands point is dropped and the decimal comma turns
    // into a point. Conversion 1 trims the blanks and keeps the comma. A non-number such as "abc"
    // passes through unchanged. Every row ends with the separator and then CRLF.
    const std::vector<Case> cases = {
        {"a separator inside a value becomes a blank", Grid({{"T"}, {"a;b"}}), Delimited(3, 0), "a b;\r\n"},
        {"a qualifier keeps the separator", Grid({{"T"}, {"1,5"}}), Delimited(1, 2), "\"1,5\",\r\n"},
        {"point for decimals",
         Grid({{"Importo", "Codice"}, {"1.234,50", "12"}, {"12", "abc"}}), Delimited(3, 0, 2),
         "1234.50;12;\r\n12;abc;\r\n"},
        {"comma kept for decimals", Grid({{"I"}, {" 1.234,50 "}}), Delimited(2, 0, 1), "1234,50\t\r\n"},
        {"every field on its own line", Grid({{"A", "B"}, {"1", "2"}, {"3", "4"}}), Delimited(11, 0),
         "1\r\n2\r\n3\r\n4\r\n"},
        {"nothing between the fields", Grid({{"A", "B"}, {"x", "y"}}), Delimited(0, 1), "'x''y'\r\n"},
    };
    for (const Case& c : cases) {
        // The mask selects every column, one flag per grid column.
        EXPECT_EQ(BuildGridExportText(c.grid, std::vector<bool>(size_t(c.grid.cols), true), c.settings), c.expected)
            << c.what;
    }
}

// Each width is the longest value in the rows that are exported. Column 0 gets 7 from "Bianchi"
// and column 1 gets 4 from "Roma" or "Bari". With the names row, column 0 grows to 15 from
// "Ragione sociale". Column 2 holds only one-character values but is padded to the minimum of 3.
TEST_F(GridExportTest, FixedWidthsComeFromTheRowsExported) {
    core::GridExportSettingsRecord s = Delimited(0, 2);
    s.fixedWidth = true;
    const StringGridData g = Grid({{"Ragione sociale", "Citta", "X"}, {"Rossi", "Roma", "z"}, {"Bianchi", "Bari", "w"}});
    // Without the names row the titles do not widen the columns (at least 3); no qualifier in fixed width.
    EXPECT_EQ(BuildGridExportText(g, {true, true, false}, s), "Rossi  Roma\r\nBianchiBari\r\n");
    s.namesRow = true;
    // The false flag drops the middle column, so "Citta" plays no part in the widths.
    EXPECT_EQ(BuildGridExportText(g, {true, false, true}, s),
              "Ragione socialeX  \r\nRossi          z  \r\nBianchi        w  \r\n");
}

TEST_F(GridExportTest, StandardExportIsTabulatedWithTheDecimalComma) {
    core::GridExportSettingsRecord s = Delimited(3, 2, 2);
    s.fixedWidth = true;
    // ApplyStandardExport replaces the separator, qualifier, conversion and fixed-width choices
    // set above. The output is tab-separated, unquoted (x"y stays bare), unpadded and uses the
    // decimal comma: "1.000,5" becomes "1000,5".
    ApplyStandardExport(s);
    EXPECT_EQ(BuildGridExportText(Grid({{"A", "B"}, {"1.000,5", "x\"y"}}), {true, true}, s), "1000,5\tx\"y\t\r\n");
}

// With no folder set, the path falls back to core::ExchangeFolder, and a name without an extension
// gets ".txt". A name that has an extension keeps it, and a set folder wins.
TEST_F(GridExportTest, ExportPathAddsTxtAndUsesTheExchangeFolder) {
    core::ExchangeFolder = Base() + "Scambio/";
    core::GridExportSettingsRecord s;
    s.fileName = "Elenco";
    EXPECT_EQ(GridExportPath(s), Base() + "Scambio/Elenco.txt");
    s.fileName = "Elenco.csv";
    s.folder = Base() + "Altra/";
    EXPECT_EQ(GridExportPath(s), Base() + "Altra/Elenco.csv");
}

TEST_F(GridExportTest, NamedExportConfigurationRoundTrip) {
    core::GridExportSettingsRecord s = Delimited(3, 2, 2);
    s.fileName = "Clienti.txt";
    s.folder = "C:\\Scambio\\";
    s.namesRow = true;
    s.sameFileName = true;
    const std::string file = Base() + "Dati/Sys/Excel.~23";
    ASSERT_TRUE(SaveNamedExportConfig(file, s, "SNS"));
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(file, lines));
    ASSERT_EQ(lines.size(), 71u);
    EXPECT_EQ(lines[2], "");   // delimited
    EXPECT_EQ(lines[3], "2");  // double quote
    EXPECT_EQ(lines[4], "3");  // ";"
    EXPECT_EQ(lines[7], "SNS");
    EXPECT_EQ(lines[9], "");   // not the standard export
    EXPECT_EQ(lines[70], "ScNfilVx9Ukj");
    core::GridExportSettingsRecord read;
    std::string columns;
    LoadNamedExportConfig(file, read, columns);
    EXPECT_EQ(read.fileName, "Clienti.txt");
    EXPECT_EQ(read.folder, "C:\\Scambio\\");
    EXPECT_EQ(read.fieldSeparator, 3);
    EXPECT_EQ(read.textQualifier, 2);
    EXPECT_EQ(read.numberConversion, 2);
    EXPECT_TRUE(read.namesRow);
    EXPECT_FALSE(read.standardExport);
    EXPECT_EQ(columns, "SNS");
    // A non-numeric separator line loads as 0 and logs a message that names the file.
    lines[4] = "punto";
    ASSERT_TRUE(platform::WriteTextLines(file, lines));
    LoadNamedExportConfig(file, read, columns);
    EXPECT_EQ(read.fieldSeparator, 0);
    EXPECT_TRUE(messages.Contains("Dati numerici errati -> " + file));
}

TEST_F(GridExportTest, ArchiveExportFormats) {
    const StringGridData g = Grid({{"N.", "Ragione Sociale"}, {"1", "a;b"}, {"2", "Bianchi"}});
    struct Case {
        const char* what;
        ArchiveExportOptions options;
        std::vector<int> widths;
        int interline;
        std::string expected;
    };
    // Even with a qualifier, a ";" inside a value turns into a blank. Fixed format 1 pads each
    // field to its width (5 + 30 = 35) and keeps the ";". Interline 3 puts two empty lines before
    // each row. One-line output puts the names first and has no CRLF. The "other" delimiter uses
    // otherDelimiter and keeps ";".
    ArchiveExportOptions quoted;
    quoted.namesRow = false;
    quoted.delimiter = 3;
    quoted.qualifier = 2;
    ArchiveExportOptions fixed;
    fixed.namesRow = false;
    fixed.delimiter = 0;
    fixed.format = 1;
    ArchiveExportOptions spaced = quoted;
    spaced.qualifier = 0;
    ArchiveExportOptions oneLine = spaced;
    oneLine.oneLine = true;
    oneLine.namesRow = true;
    ArchiveExportOptions other = spaced;
    other.delimiter = kArchiveDelimiterOther;
    other.otherDelimiter = "->";
    const std::vector<Case> cases = {
        {"the qualifier does not keep the delimiter", quoted, {}, 1, "\"1\";\"a b\";\r\n\"2\";\"Bianchi\";\r\n"},
        {"field lengths 5 and 30 make rows of 35", fixed, {5, 30}, 1,
         "1    a;b                           \r\n2    Bianchi                       \r\n"},
        {"interline 3: two empty lines before each row", spaced, {}, 3, "\r\n\r\n1;a b;\r\n\r\n\r\n2;Bianchi;\r\n"},
        {"all on one line, names first", oneLine, {}, 1, "N.;Ragione Sociale;1;a b;2;Bianchi;"},
        {"another delimiter", other, {}, 1, "1->a;b->\r\n2->Bianchi->\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildArchiveExportText(g, {true, true}, c.widths, c.options, c.interline), c.expected) << c.what;
}

// Fido sorts by value, not by text: 20 < 300 < 1000, whereas text order would put "1000" first.
// Repeating the call on the same column reverses the direction. Column 0 keeps 1, 2, 3 in place
// rather than moving with the rows.
TEST_F(GridExportTest, ArchiveListSortsAscendingThenDescendingKeepingTheNumbers) {
    StringGridData g = Grid({{"N.", "Nome", "Fido", "Data"},
                             {"1", "Rossi", "1000", "05/03/2018"},
                             {"2", "Bianchi", "20", "01/12/2017"},
                             {"3", "Verdi", "300", "10/01/2018"}});
    // The last data row is 3, which is the row count minus the titles row.
    EXPECT_EQ(ArchivePrintLastRow(g), 3);
    SortArchivePrintRows(g, 2, 3, 1);
    EXPECT_EQ((std::vector<std::string>{g.At(1, 1), g.At(2, 1), g.At(3, 1)}),
              (std::vector<std::string>{"Bianchi", "Verdi", "Rossi"}));
    SortArchivePrintRows(g, 2, 3, 1);
    EXPECT_EQ((std::vector<std::string>{g.At(1, 1), g.At(2, 1), g.At(3, 1)}),
              (std::vector<std::string>{"Rossi", "Verdi", "Bianchi"}));
    EXPECT_EQ((std::vector<std::string>{g.At(1, 0), g.At(2, 0), g.At(3, 0)}), (std::vector<std::string>{"1", "2", "3"}));
    // Another column starts from the direction reached; dates sort by day and come back as dates.
    SortArchivePrintRows(g, 3, 3, 2);
    EXPECT_EQ((std::vector<std::string>{g.At(1, 3), g.At(2, 3), g.At(3, 3)}),
              (std::vector<std::string>{"05/03/2018", "10/01/2018", "01/12/2017"}));
}
