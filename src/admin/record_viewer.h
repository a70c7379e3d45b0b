#pragma once
// What the two diagnosis windows show: the raw records of one document archive file (key, header or
// line file, main or mirror set) with a check that its size is a whole number of records, and any
// line-oriented text file (logs, error list) as numbered rows; and the row filters of their searches.
#include <string>
#include <vector>

namespace admin {

enum class RecordKind { Key = 0, Header = 1, Line = 2 };

using ViewerRow = std::vector<std::string>;

// The six column titles of a kind: "N." and five more.
ViewerRow RecordColumnTitles(RecordKind kind);
size_t RecordSizeOf(RecordKind kind);

struct RecordListing {
    bool opened = false;
    long long size = 0;     // bytes
    long long records = 0;  // whole records
    std::vector<ViewerRow> rows;  // without the title row; column 0 is "N."
};
// The file of the current type, year and series; at most `maxRows` rows (0: no limit but the
// program's 99999999). Headers that are not live are read and skipped.
RecordListing ReadDocumentRecords(RecordKind kind, bool mirror, long long maxRows);
// The "Info" label: empty for an empty file; the sizes, and the error mark when size div records is
// not the record size.
std::string RecordFileInfo(long long size, long long records, size_t recordSize);

// The record search: `number` (exact "N.Doc" text) first, then some cell holding both other texts.
// Texts are compared trimmed and upper-cased; all three empty matches every row.
bool RecordRowMatches(const ViewerRow& row, const std::string& number, const std::string& text1,
                      const std::string& text2);

// The line file (main set) of the current archive as the integrity window's second page lists it:
// record number, document number, next record, status, article code, description, quantity, price
// and last cost (amounts blank when zero). Empty when the file cannot be opened.
ViewerRow LineFileColumnTitles();
std::vector<ViewerRow> ReadLineFileRows();

// Non-blank lines of a text file; empty when it cannot be read.
std::vector<std::string> ReadLogLines(const std::string& path);
// The log search: with `all` some cell holds every text, otherwise some cell holds one of them.
// Empty texts are left out; no text at all matches every row.
bool LogRowMatches(const ViewerRow& row, const std::vector<std::string>& texts, bool all);

}  // namespace admin
