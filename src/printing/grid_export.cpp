/*
 * Builds the text of a grid export, and reads and writes named export configurations.
 * BuildGridExportText makes two passes over the ticked columns. The first measures fixed widths
 * and decides which columns hold only numbers; the second writes each row with number conversion,
 * qualifier, separator replacement and padding. WalkNamedExport serves both loading and saving, so
 * fields are read in the order they are written.
 */
#include "printing/grid_export.h"

#include <algorithm>

#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/text_file.h"
#include "printing/config_lines.h"

namespace printing {

namespace {

constexpr int kMaxExportColumns = 301;  // columns 0..300

// An empty cell passes. digit is only ever set to true, so across a column it records whether any
// cell held a digit.
bool IsNumberCell(const std::string& text, bool& digit) {
    for (char c : text) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != ' ' && c != '+' && c != ',' && c != '-' && c != '.') return false;
    }
    return true;
}

// The same walk reads or writes, depending on f.Reading(). fixedWidth travels as an int, 1 meaning
// fixed width.
void WalkNamedExport(ConfigLines& f, core::GridExportSettingsRecord& s, std::string& columns) {
    f.Text(s.fileName);
    f.Text(s.folder);
    int type = s.fixedWidth ? 1 : 0;
    f.Int(type);
    if (f.Reading()) s.fixedWidth = type == 1;
    f.Int(s.textQualifier);
    f.Int(s.fieldSeparator);
    f.Flag(s.namesRow, true);
    f.Flag(s.sameFileName, true);
    f.Text(columns);
    f.Int(s.numberConversion);
    f.Flag(s.standardExport, true);
    // The reserved room and the marker are written only when saving; a reading stops after
    // standardExport.
    if (!f.Reading()) f.ReservedAndMarker(60);
}

}  // namespace

// Index 0, kExportSeparatorLineEnd and any unknown index give an empty separator.
std::string GridExportSeparator(int index) {
    switch (index) {
    case 1: return ",";
    case 2: return "\t";
    case 3: return ";";
    case 4: return ":";
    case 5: return " ";
    case 6: return "$";
    case 7: return "#";
    case 8: return "@";
    case 9: return "|";
    case 10: return "*";
    default: return {};
    }
}

std::string GridExportQualifier(int index) {
    if (index == 1) return "'";
    if (index == 2) return "\"";
    return {};
}

void ApplyStandardExport(core::GridExportSettingsRecord& s) {
    s.fixedWidth = false;
    s.textQualifier = 0;
    s.fieldSeparator = 2;
    s.numberConversion = 1;
}

std::string BuildGridExportText(const StringGridData& grid, const std::vector<bool>& ticked,
                                const core::GridExportSettingsRecord& s) {
    const std::string separator = GridExportSeparator(s.fieldSeparator);
    const bool lineEnds = s.fieldSeparator == kExportSeparatorLineEnd;
    const std::string qualifier = s.fixedWidth ? std::string() : GridExportQualifier(s.textQualifier);
    // At most columns 0..300 are exported. A grid with no columns gives -1, and then no field is
    // written.
    const int lastCol = std::min(grid.cols - 1, kMaxExportColumns - 1);
    const int firstRow = s.namesRow ? 0 : 1;
    auto isTicked = [&](int c) { return size_t(c) < ticked.size() && ticked[size_t(c)]; };

    std::vector<int> width(size_t(std::max(0, lastCol + 1)), 0);
    std::vector<bool> numeric(width.size(), false);
    for (int c = 0; c <= lastCol; ++c) {
        if (!isTicked(c)) continue;
        // Every ticked column is at least 3 wide, even when all its cells are shorter or empty.
        width[size_t(c)] = 3;
        if (s.fixedWidth) {
            // The width is measured over the rows that will be printed, so the names row counts
            // only when it is exported.
            for (int r = firstRow; r < grid.rows; ++r)
                width[size_t(c)] = std::max(width[size_t(c)], int(grid.At(r, c).size()));
        }
        if (s.numberConversion > 0) {
            bool digit = false, numbers = true;
            // Number detection always starts at row 1, so the titles never make a column
            // non-numeric. A column of only empty cells is not numeric, because digit stays false.
            for (int r = 1; r < grid.rows && numbers; ++r) numbers = IsNumberCell(grid.At(r, c), digit);
            numeric[size_t(c)] = numbers && digit;
        }
    }

    std::string out;
    for (int r = firstRow; r < grid.rows; ++r) {
        for (int c = 0; c <= lastCol; ++c) {
            if (!isTicked(c)) continue;
            std::string value = grid.At(r, c);
            // Example: "1.234,50" loses blanks and dots, giving "1234,50"; with numberConversion 2
            // it becomes "1234.50". The names row is never converted.
            if (r > 0 && numeric[size_t(c)]) {
                value = core::RemoveSpaces(value);
                value.erase(std::remove(value.begin(), value.end(), '.'), value.end());
                if (s.numberConversion == 2) std::replace(value.begin(), value.end(), ',', '.');
            }
            if (!s.fixedWidth) value = qualifier + value + qualifier;
            // Without a qualifier a separator inside a value would split the field.
            if (separator.size() == 1 && separator != " " && qualifier.empty())
                std::replace(value.begin(), value.end(), separator[0], ' ');
            // Fixed-width values are fitted to their column's measured width, so the columns line
            // up from row to row.
            if (s.fixedWidth) value = core::FitWidthLeft(value, width[size_t(c)]);
            out += value;
            // With line ends each field is followed by CRLF and the row adds nothing. Otherwise
            // every field, the last included, is followed by the separator, as in "a;b;\r\n".
            out += lineEnds ? std::string("\r\n") : separator;
        }
        if (!lineEnds) out += "\r\n";
    }
    return out;
}

std::string GridExportPath(const core::GridExportSettingsRecord& s) {
    // A blank folder falls back to the exchange folder.
    const std::string folder = core::IsBlank(s.folder) ? core::ExchangeFolder : s.folder;
    return core::BuildPath(folder, core::AddDefaultExtension(core::TrimBlanks(s.fileName), "txt"));
}

// Nothing is read when the name is blank or the file cannot be read, so the settings and columns
// keep their previous values.
void LoadNamedExportConfig(const std::string& file, core::GridExportSettingsRecord& settings, std::string& columns) {
    if (core::IsBlank(file)) return;
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(file, lines)) return;
    ConfigLines f(lines);
    WalkNamedExport(f, settings, columns);
    // Number errors are collected during the walk and reported once, after all fields have been
    // read.
    core::ReportNumberError(f.NumberError(), file);
}

// The walk takes non-const references, so saving walks copies. A blank name counts as a success
// without writing anything.
bool SaveNamedExportConfig(const std::string& file, const core::GridExportSettingsRecord& settings,
                           const std::string& columns) {
    if (core::IsBlank(file)) return true;
    core::GridExportSettingsRecord s = settings;
    std::string c = columns;
    ConfigLines f;
    WalkNamedExport(f, s, c);
    const platform::FileResult result = platform::SaveWholeFile(file, f.Bytes());
    if (!result) core::ReportError(result.Text());
    return bool(result);
}

}  // namespace printing
