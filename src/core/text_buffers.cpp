/*
 * Grid prints are prepared through one in-memory list of lines, shared by every function here,
 * which is written to or read from numbered temporary files. SaveCompanyHeadingText fills that
 * list with the letterhead and saves it as buffer 49. Log trimming halves each file that is over
 * its size limit and keeps the whole old file as ".BAK". TrimLogsAtStartup runs this only after a
 * random draw and a check of the workstation's role. BuildGridClipboardLines turns grid rows into
 * tab-separated lines and leaves a copy of them in the buffer; tests swap the draw and reset the
 * state through SetTrimDrawForTests and ResetTextBuffers.
 */
#include "core/text_buffers.h"

#include <cmath>
#include <random>

#include "core/company_data.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace core {
namespace {
// The buffer that every Clear/Append/Save/Load call works on, so a caller must finish one buffer
// before it starts another.
std::vector<std::string> g_buffer;

// The engine is seeded once, on the first draw, and each call gives a value from 0 to 299.
int RandomTrimDraw() {
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 299)(engine);
}
RandomDraw g_draw = &RandomTrimDraw;

// Drops blanks and points (thousands separators) and, in mode 2, turns the comma into a point:
// "1.234,50" gives "1234,50" in mode 1 and "1234.50" in mode 2.
std::string CleanNumber(const std::string& cell, int numberMode) {
    std::string out;
    for (char c : cell) {
        if (c == ' ' || c == '.') continue;
        out.push_back(numberMode == 2 && c == ',' ? '.' : c);
    }
    return out;
}
}  // namespace

std::string GetTextBufferFileName(int n) {
    // The name holds the character whose code is n, so 49 gives '1' and 50 gives '2'.
    return BuildTempFolderPath("Note" + std::string(1, static_cast<char>(n)) + "StGraf.tmp");
}
void ClearTextBuffer() { g_buffer.clear(); }
void AppendTextBufferLine(const std::string& text) { g_buffer.push_back(text); }
bool SaveTextBuffer(int n) { return platform::WriteTextLines(GetTextBufferFileName(n), g_buffer); }
void LoadTextBuffer(int n) {
    std::vector<std::string> lines;
    // A failed read empties lines, so the old buffer is replaced by an empty one and is not kept.
    if (!platform::ReadTextLines(platform::FindPathCaseInsensitive(GetTextBufferFileName(n)), lines)) lines.clear();
    g_buffer = std::move(lines);
}
const std::vector<std::string>& TextBufferLines() { return g_buffer; }
void SetTextBufferLines(std::vector<std::string> lines) { g_buffer = std::move(lines); }

void SaveCompanyHeadingText(int blankLines) {
    ClearTextBuffer();
    for (int i = 0; i < blankLines; ++i) AppendTextBufferLine("");
    // Only entries 1 to 8 of the letterhead are used; entry 0 is skipped.
    const std::array<std::string, 9> letterhead = LetterheadLines();
    for (int i = 1; i <= 8; ++i) {
        if (!TrimBlanks(letterhead[size_t(i)]).empty()) AppendTextBufferLine(letterhead[size_t(i)]);
    }
    // A file of at least one line is written even when every letterhead line is blank.
    if (g_buffer.empty()) AppendTextBufferLine("");
    SaveTextBuffer(49);
}

std::string GetAccessLogPathForTrimming() { return AccessLogPath(); }

bool TrimTextFile(const std::string& fileName, double megabytes) {
    const std::string path = platform::FindPathCaseInsensitive(fileName);
    if (!platform::FileExists(path)) return false;
    // With the 3 MB activity limit the threshold is 3,000,000 bytes, and a file of exactly that
    // size is left alone.
    if (FileSizeByName(path) <= std::llround(megabytes * 1000000.0)) return false;
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(path, lines)) return false;
    const std::string bak = ChangeExtension(path, "BAK");
    // The log is moved aside before anything is written; when the rename fails the file stays
    // untouched.
    if (!RenameFileReplacing(path, bak)) return false;
    // The whole old log stays in ".BAK": when the rewrite fails nothing is lost, the next append
    // starts a new log.
    std::vector<std::string> newer;
    std::vector<std::string> old;
    if (!platform::ReadTextLines(bak, old)) return false;
    // Keeps the lines from index size/2 on, so a 7-line log loses its first 3 lines and keeps 4.
    newer.assign(old.begin() + static_cast<std::ptrdiff_t>(old.size() / 2), old.end());
    return platform::WriteTextLines(path, newer);
}

void TrimAllLogs() {
    TrimTextFile(GetErrorListPath(), kErrorListLimitMb);
    for (int area = 1; area <= kActivityLogAreas; ++area) TrimTextFile(GetActivityLogPath(area), kActivityLogLimitMb);
    TrimTextFile(GetAccessLogPathForTrimming(), kAccessLogLimitMb);
}

bool TrimLogsAtStartup() {
    // Only draws 0 to 9 go on, which is 10 chances in 300; the draw is taken before the
    // workstation check, so it is used up on clients too.
    if (g_draw() > 9) return false;
    // A client of a multi-workstation installation never trims; only the server or a single
    // installation does.
    if (MultiWorkstationEnabled && !IsServerWorkstation) return false;
    TrimAllLogs();
    return true;
}
void SetTrimDrawForTests(RandomDraw draw) { g_draw = draw ? draw : &RandomTrimDraw; }

std::vector<std::string> BuildGridClipboardLines(const std::vector<std::vector<std::string>>& rows,
                                                 const std::vector<bool>& columnChecks, int numberMode) {
    // Rows may be ragged: the width is that of the longest row, and missing cells read as empty.
    size_t columns = 0;
    for (const auto& r : rows) columns = std::max(columns, r.size());
    auto checked = [&](size_t c) { return c < columnChecks.size() && columnChecks[c]; };
    auto cell = [&](size_t r, size_t c) -> std::string { return c < rows[r].size() ? rows[r][c] : std::string(); };

    std::vector<bool> numeric(columns, false);
    if (numberMode > 0) {
        // Only the first 201 columns are tested, so any later column is always copied as text.
        for (size_t c = 0; c < columns && c < 201; ++c) {
            if (!checked(c)) continue;
            bool onlyNumberChars = true, anyDigit = false;
            // Row 0 (the header) is skipped. A column counts as numeric only when every data row
            // holds number characters alone and some row holds a digit, so an all-empty column
            // stays text.
            for (size_t r = 1; r < rows.size() && onlyNumberChars; ++r) {
                const std::string v = cell(r, c);
                onlyNumberChars = IsNumericText(v);
                anyDigit = anyDigit || HasDigit(v);
            }
            numeric[c] = onlyNumberChars && anyDigit;
        }
    }
    std::vector<std::string> lines;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string line;
        for (size_t c = 0; c < columns; ++c) {
            if (!checked(c)) continue;
            std::string v = cell(r, c);
            // The header row is never cleaned, only the data cells of numeric columns.
            if (r > 0 && numeric[c]) v = CleanNumber(v, numberMode);
            line += v;
            // With three columns of which 0 and 1 are checked, the line is "a\tb\t", because
            // column 1 is not the grid's last.
            if (c + 1 < columns) line += '\t';
        }
        lines.push_back(line);
    }
    // The buffer gets a copy too, so a later SaveTextBuffer writes the copied text.
    g_buffer = lines;
    return lines;
}

void ResetTextBuffers() {
    g_buffer.clear();
    // Also puts the real random draw back after a test has replaced it.
    g_draw = &RandomTrimDraw;
}

}  // namespace core
