#pragma once
// Two-column tables: small user-edited ".tab" files in the archive folder, pairs of lines (value,
// comment) one pair per row.
#include <string>
#include <utility>
#include <vector>

#include "core/typed_text.h"
#include "platform/file_result.h"

namespace core {

using TableRow = std::pair<std::string, std::string>;  // value, comment

// The table's file: the name reduced to its base name, with the extension "tab", in the archive folder.
std::string TableFilePath(const std::string& tableName);
// The rows of a table file; false (no rows) when it cannot be read. An odd last line gets an empty comment.
bool ReadTableFile(const std::string& path, std::vector<TableRow>& rows);
// The same for a reader that cannot go on with the table used empty (an e-invoice states every rate's
// nature from it): the failure is answered, not told; a missing file is one too (step Open, ENOENT).
platform::FileResult ReadTableFileOrFail(const std::string& path, std::vector<TableRow>& rows);
// The rows of a table file brought in by "Importa", which another program may have written in UTF-8
// (ReadImportedTextLines): letters the code page lacks are kept as their Latin letters and told in `notice`,
// a character with no Latin form refuses the file.
ImportedFile ImportTableFile(const std::string& path, std::vector<TableRow>& rows, std::string& notice);
// Writes the rows cleaned, leaving out rows blank in both columns (within the command's SettingsSave when
// one is open). False after a failure, told ("Tabella non salvata", the file and the cause); the old file is
// then kept.
[[nodiscard]] bool WriteTableFile(const std::string& path, const std::vector<TableRow>& rows);

// The comment of the row whose value is `value` (trimmed, upper-cased): an exact match gives the comment
// before any "//" remark; without one, a value longer than 4 characters matches the first row that begins
// with it and gives the whole comment. Empty when nothing matches.
std::string FindTableComment(const std::vector<TableRow>& rows, const std::string& value);

// A cell holding one double quote stands for an empty value.
std::string UnquoteTableValue(const std::string& value);

}  // namespace core
