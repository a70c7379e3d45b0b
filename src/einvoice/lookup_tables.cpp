/*
 * Reads, imports and writes two-lines-per-row table files, and copies a chosen row into a grid
 * row. Reading and importing share one parser, so both give the same rows. Writing cleans each
 * cell so the "|" fields and the line pairs come back intact on the next read.
 */
#include "einvoice/lookup_tables.h"

#include <algorithm>

#include "core/param_files.h"
#include "core/settings_save.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace einvoice {

std::string LookupTablePath(const std::string& tableName) { return core::TableFilePath(tableName); }

bool IsUnusableTableName(const std::string& tableName) {
    const std::string name = core::TrimBlanks(tableName);
    return name.empty() || name[0] == '.';
}

namespace {

std::vector<LookupTableRow> LookupRowsOfLines(const std::vector<std::string>& lines, int dataColumns) {
    std::vector<LookupTableRow> rows;
    // Lines are taken in pairs. A trailing odd line becomes a row with an empty comment. A
    // negative `dataColumns` gives rows with no cells.
    for (size_t i = 0; i < lines.size(); i += 2) {
        std::string data = lines[i];
        LookupTableRow row;
        row.cells.reserve(size_t(std::max(0, dataColumns)));
        for (int c = 0; c < dataColumns; ++c) row.cells.push_back(core::TrimBlanks(core::PopBarField(data)));
        row.comment = core::StripControlsAndTrim(i + 1 < lines.size() ? lines[i + 1] : std::string());
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

bool ReadLookupTable(const std::string& path, int dataColumns, std::vector<LookupTableRow>& rows) {
    // Cleared first, so a failed read leaves no rows.
    rows.clear();
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(platform::NativePath(path), lines)) return false;
    rows = LookupRowsOfLines(lines, dataColumns);
    return true;
}

core::ImportedFile ImportLookupTable(const std::string& path, int dataColumns, std::vector<LookupTableRow>& rows,
                                     std::string& notice) {
    std::vector<std::string> lines;
    const core::ImportedFile read = core::ReadImportedTextLines(platform::NativePath(path), lines, notice);
    // Rows are built from whatever lines the read left. The status goes back for the caller to
    // judge.
    rows = LookupRowsOfLines(lines, dataColumns);
    return read;
}

namespace {

// A "|" inside a cell would split it into two fields on the next read, so it becomes a blank.
std::string CleanCell(const std::string& text) { return core::StripControlsAndTrim(core::ReplaceChar(text, '|', ' ')); }

bool IsBlankRow(const LookupTableRow& row) {
    for (const std::string& c : row.cells)
        if (!core::IsBlank(c)) return false;
    return core::IsBlank(row.comment);
}

}  // namespace

bool WriteLookupTable(const std::string& path, const std::vector<LookupTableRow>& rows) {
    std::vector<std::string> lines;
    lines.reserve(rows.size() * 2);
    for (const LookupTableRow& row : rows) {
        // Blank rows are dropped, so the file can hold fewer rows than the grid.
        if (IsBlankRow(row)) continue;
        std::string data;
        // Every cell, the last too, ends with "|": two cells give "a|b|".
        for (const std::string& c : row.cells) data += CleanCell(c) + "|";
        lines.push_back(core::StripControlsAndTrim(data));
        lines.push_back(core::StripControlsAndTrim(row.comment));
    }
    return core::SaveSettingsText(path, core::JoinSettingsLines(lines), "Tabella non salvata");
}

void CopyLookupRow(const std::vector<std::string>& chosen, bool integrate, int firstColumn,
                   std::vector<std::string>& callerCells) {
    for (size_t i = 0; i < chosen.size(); ++i) {
        const size_t target = size_t(firstColumn) + i;
        // Chosen cells that fall past the caller's row are dropped. With `firstColumn` 1, three
        // chosen cells and three caller cells, cells 0 and 1 fill columns 1 and 2, and cell 2 is
        // lost.
        if (target >= callerCells.size()) break;
        if (integrate && core::IsBlank(chosen[i])) continue;
        callerCells[target] = chosen[i];
    }
}

}  // namespace einvoice
