/*
 * Keeps the destination tables of a code and kind number, where each row is stored as two lines: a
 * bar-encoded name, address and city, then a comment. Reading and importing turn those line pairs
 * into rows, and writing turns rows back into pairs. DestinationPickConfirmed is a shared flag
 * that ResetGoodsDestinations clears.
 */
#include "archives/goods_destinations.h"

#include "core/param_files.h"
#include "core/settings_save.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

bool DestinationPickConfirmed = false;

void ResetGoodsDestinations() { DestinationPickConfirmed = false; }

std::string MakeDestinationTableName(int code, int kindNumber) {
    // The joined name goes through SafeNameChars before TableFileName, so the code and kind number
    // only add characters that name filter lets through.
    return core::TableFileName(core::SafeNameChars("Dm_" + core::IntToText(code) + "_" + core::IntToText(kindNumber)));
}

std::string DestinationTablePath(const std::string& tableName) { return core::TableFilePath(tableName); }

namespace {

std::vector<DestinationRow> DestinationRowsOfLines(const std::vector<std::string>& lines) {
    std::vector<DestinationRow> rows;
    // Lines are taken two at a time, so with an odd count the last row gets an empty comment.
    for (size_t i = 0; i < lines.size(); i += 2) {
        std::string list = lines[i];
        DestinationRow row;
        row.name = core::PopBarField(list);
        row.address = core::PopBarField(list);
        row.city = core::PopBarField(list);
        row.comment = i + 1 < lines.size() ? lines[i + 1] : std::string();
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

bool ReadDestinationTable(const std::string& path, std::vector<DestinationRow>& rows) {
    rows.clear();
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(path, lines)) return false;
    rows = DestinationRowsOfLines(lines);
    return true;
}

core::ImportedFile ImportDestinationTable(const std::string& path, std::vector<DestinationRow>& rows,
                                          std::string& notice) {
    std::vector<std::string> lines;
    const core::ImportedFile read = core::ReadImportedTextLines(path, lines, notice);
    // Rows are built from whatever lines the import left, and the returned status tells the caller
    // how the read went.
    rows = DestinationRowsOfLines(lines);
    return read;
}

std::string FormatDestinationResult(const DestinationRow& row) {
    return core::CleanText(core::EncodeBarField(row.name) + core::EncodeBarField(row.address) +
                           core::EncodeBarField(row.city));
}

bool WriteDestinationTable(const std::string& path, const std::vector<DestinationRow>& rows) {
    std::vector<std::string> lines;
    for (const DestinationRow& row : rows) {
        // A row whose name and address are both blank is dropped with its comment line, so the
        // saved file stays in line pairs.
        if (core::TrimBlanks(row.name + row.address).empty()) continue;
        lines.push_back(FormatDestinationResult(row));
        lines.push_back(core::CleanText(row.comment));
    }
    return core::SaveSettingsText(path, core::JoinSettingsLines(lines), "Tabella non salvata");
}

}  // namespace archives
