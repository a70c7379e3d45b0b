/*
 * Reads and writes two-column tables, whose files alternate a value line and a comment line;
 * TableRowsOfLines pairs these lines into TableRows. The three readers differ only in how they
 * handle a failed read: ReadTableFile tells the user, ReadTableFileOrFail returns the result, and
 * ImportTableFile passes it on with the import notice. WriteTableFile cleans each cell and skips
 * rows that are blank in both columns. FindTableComment looks a value up in rows that were already
 * read.
 */
#include "core/two_column_table.h"

#include "core/file_names.h"
#include "core/folders.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/settings_save.h"
#include "core/text_lists.h"
#include "platform/text_file.h"

namespace core {

std::string TableFilePath(const std::string& tableName) { return BuildPath(ArchivesFolder, TableFileName(tableName)); }

namespace {

std::vector<TableRow> TableRowsOfLines(const std::vector<std::string>& lines) {
    std::vector<TableRow> rows;
    for (size_t i = 0; i < lines.size(); i += 2) {
        // A file with an odd number of lines gives its last row an empty comment.
        rows.emplace_back(lines[i], i + 1 < lines.size() ? lines[i + 1] : std::string());
    }
    return rows;
}

}  // namespace

bool ReadTableFile(const std::string& path, std::vector<TableRow>& rows) {
    rows.clear();
    std::vector<std::string> lines;
    if (const platform::FileResult read = platform::ReadTextFile(path, lines); !read) {
        // A table that is there but cannot be read is told, never taken for one not written yet.
        TellUnreadableFile(read, "la tabella si usa vuota");
        return false;
    }
    rows = TableRowsOfLines(lines);
    return true;
}

platform::FileResult ReadTableFileOrFail(const std::string& path, std::vector<TableRow>& rows) {
    rows.clear();
    std::vector<std::string> lines;
    const platform::FileResult read = platform::ReadTextFile(path, lines);
    if (read) rows = TableRowsOfLines(lines);
    return read;
}

ImportedFile ImportTableFile(const std::string& path, std::vector<TableRow>& rows, std::string& notice) {
    std::vector<std::string> lines;
    const ImportedFile read = ReadImportedTextLines(path, lines, notice);
    // ReadImportedTextLines clears lines first, so rows ends up empty whenever read is not Read.
    rows = TableRowsOfLines(lines);
    return read;
}

bool WriteTableFile(const std::string& path, const std::vector<TableRow>& rows) {
    std::vector<std::string> lines;
    for (const TableRow& r : rows) {
        // The two columns are joined before trimming, so only a row that is blank in both columns
        // is skipped.
        if (TrimBlanks(r.first + r.second).empty()) continue;
        lines.push_back(CleanText(r.first));
        lines.push_back(CleanText(r.second));
    }
    return SaveSettingsText(path, JoinSettingsLines(lines), "Tabella non salvata");
}

std::string FindTableComment(const std::vector<TableRow>& rows, const std::string& value) {
    const std::string key = TrimUpper(value);
    for (const TableRow& r : rows) {
        // This exact pass covers the whole table before any prefix test, so an exact row further
        // down wins over an earlier row that only begins with the key.
        if (TrimUpper(r.first) != key) continue;
        const size_t remark = r.second.find("//");
        return TrimBlanks(remark == std::string::npos ? r.second : r.second.substr(0, remark));
    }
    // For example, "IVA22" (5 characters) finds a row "IVA22 ESENTE", while "IVA" (3 characters)
    // needs an exact row. A prefix match returns the comment without cutting off the "//" remark.
    if (key.size() > 4) {
        for (const TableRow& r : rows) {
            if (TrimUpper(r.first).rfind(key, 0) == 0) return TrimBlanks(r.second);
        }
    }
    return {};
}

std::string UnquoteTableValue(const std::string& value) { return value == "\"" ? std::string() : value; }

}  // namespace core
