#pragma once
// Goods destinations: per-client tables of delivery places (name, address, city, comment) kept as
// ".tab" files of the archive folder, two lines per row: "name|address|city|" and the comment.
#include <string>
#include <vector>

#include "core/typed_text.h"

namespace archives {

struct DestinationRow {
    std::string name, address, city, comment;
};

// True when the last showing of the destination window ended with a pick.
extern bool DestinationPickConfirmed;
void ResetGoodsDestinations();

inline constexpr const char* UserDestinationsTable = "DestMerceUtente.tab";
// "Dm_" + code + "_" + archive kind number, reduced to safe characters, + ".tab".
std::string MakeDestinationTableName(int code, int kindNumber);
// The table file in the archive folder (base name of the table name, extension "tab").
std::string DestinationTablePath(const std::string& tableName);

// Rows of the file; false (no rows) when it cannot be read.
bool ReadDestinationTable(const std::string& path, std::vector<DestinationRow>& rows);
// The rows of a table file brought in by "Importa" (core::ReadImportedTextLines: UTF-8 letters the code page
// lacks kept as Latin letters and told in `notice`, a character with no Latin form refusing the file).
core::ImportedFile ImportDestinationTable(const std::string& path, std::vector<DestinationRow>& rows,
                                          std::string& notice);
// Rows whose name and address are both blank are left out. False after a failure, told naming the file and
// the cause (the old file is kept).
[[nodiscard]] bool WriteDestinationTable(const std::string& path, const std::vector<DestinationRow>& rows);
// "name|address|city|" of a row, each value with any "|" made a blank, the whole cleaned.
std::string FormatDestinationResult(const DestinationRow& row);

}  // namespace archives
