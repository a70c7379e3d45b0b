#include "einvoice/lookup_tables.h"

#include <algorithm>

#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace einvoice {

std::string LookupTablePath(const std::string& tableName) {
    return core::BuildPath(core::ArchivesFolder, core::TrimBlanks(tableName) + ".tab");
}

bool IsUnusableTableName(const std::string& tableName) {
    const std::string name = core::TrimBlanks(tableName);
    return name.empty() || name[0] == '.';
}

bool ReadLookupTable(const std::string& path, int dataColumns, std::vector<LookupTableRow>& rows) {
    rows.clear();
    platform::TextReader reader;
    if (!reader.Open(platform::NativePath(path))) return false;
    std::string data;
    while (reader.ReadLine(data)) {
        LookupTableRow row;
        row.cells.reserve(size_t(std::max(0, dataColumns)));
        for (int c = 0; c < dataColumns; ++c) row.cells.push_back(core::TrimBlanks(core::PopBarField(data)));
        std::string comment;
        reader.ReadLine(comment);
        row.comment = core::StripControlsAndTrim(comment);
        rows.push_back(std::move(row));
    }
    return true;
}

namespace {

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
        if (IsBlankRow(row)) continue;
        std::string data;
        for (const std::string& c : row.cells) data += CleanCell(c) + "|";
        lines.push_back(core::StripControlsAndTrim(data));
        lines.push_back(core::StripControlsAndTrim(row.comment));
    }
    return platform::WriteTextLines(path, lines);
}

void CopyLookupRow(const std::vector<std::string>& chosen, bool integrate, int firstColumn,
                   std::vector<std::string>& callerCells) {
    for (size_t i = 0; i < chosen.size(); ++i) {
        const size_t target = size_t(firstColumn) + i;
        if (target >= callerCells.size()) break;
        if (integrate && core::IsBlank(chosen[i])) continue;
        callerCells[target] = chosen[i];
    }
}

}  // namespace einvoice
