/*
 * Sorts the rows of a grid of text cells by one column, treating that column as numbers, dates or
 * plain text. SortGridCells pads rows to a common width and turns date cells into day keys so that
 * they compare as numbers. It then runs a stable exchange sort using ShouldSortBefore and writes
 * the dates back as text. Row 0 is never moved.
 */
#include "core/grid_sort.h"

#include "core/dates.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/text_lists.h"

namespace core {
namespace {

// An out-of-range row or column reads as an empty cell, so ragged rows need no special handling.
std::string Cell(const GridCells& cells, int row, int col) {
    if (row < 0 || row >= static_cast<int>(cells.size())) return {};
    const auto& r = cells[row];
    return col >= 0 && col < static_cast<int>(r.size()) ? r[col] : std::string();
}

}  // namespace

// Blank cells are skipped, and a column counts as numeric only when at least one cell is filled.
// "1.234,50" and "-3" pass, "12a" fails, and an all-blank column is not numeric.
bool IsNumericGridColumn(const GridCells& cells, int column, int firstRow) {
    bool any = false;
    for (int r = firstRow; r < static_cast<int>(cells.size()); ++r) {
        const std::string t = Cell(cells, r, column);
        if (TrimBlanks(t).empty()) continue;
        for (char c : t) {
            if (!(c == ' ' || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9'))) return false;
        }
        any = true;
    }
    return any;
}

// Each filled cell needs two slashes at most 10 apart, only digits and slashes, and a successful
// ParseDateText: "1/2/2026" passes, "1-2-2026" fails.
bool IsDateGridColumn(const GridCells& cells, int column, int firstRow) {
    bool any = false;
    for (int r = firstRow; r < static_cast<int>(cells.size()); ++r) {
        const std::string t = TrimBlanks(Cell(cells, r, column));
        if (t.empty()) continue;
        const size_t first = t.find('/');
        if (first == std::string::npos) return false;
        const size_t second = t.find('/', first + 1);
        if (second == std::string::npos || second - first > 10) return false;
        for (char c : t) {
            if (!(c == '/' || (c >= '0' && c <= '9'))) return false;
        }
        int32_t d = 0, m = 0, y = 0;
        if (!ParseDateText(t, d, m, y)) return false;
        any = true;
    }
    return any;
}

bool SortGridCells(GridCells& cells, const GridSortRequest& q) {
    const int rows = static_cast<int>(cells.size());
    int columns = 0;
    for (const auto& r : cells) columns = std::max(columns, static_cast<int>(r.size()));
    // firstRow is at least 1, so the first row stays in place. A lastRow below firstRow means
    // sorting up to the last row.
    const int firstRow = std::max(1, q.firstRow);
    const int lastRow = q.lastRow < firstRow ? rows - 1 : std::min(q.lastRow, rows - 1);
    const int count = std::max(lastRow - firstRow + 1, 1);
    // Nothing is sorted when fewer than two rows are in range or the column lies outside firstCol
    // and the widest row.
    if (q.column < q.firstCol || q.column > columns - 1 || lastRow <= 0 || count <= 1) return false;
    if (AskSkipLongSort(count)) return false;

    // A mode of 1 forces the kind and 2 detects it from the cells; numeric takes precedence over
    // date.
    bool numeric = q.numericMode == 1 || (q.numericMode == 2 && IsNumericGridColumn(cells, q.column, firstRow));
    const bool date = !numeric && (q.dateMode == 1 || (q.dateMode == 2 && IsDateGridColumn(cells, q.column, firstRow)));
    // Every row is padded to the widest one, so the swaps below never index past a row's end.
    for (auto& r : cells) r.resize(columns);
    if (date) {
        // Dates sort as their day numbers and are written back afterwards.
        for (int r = firstRow; r <= lastRow; ++r)
            cells[r][q.column] = FormatNumber(0, false, DateTextToKey35(cells[r][q.column]));
        numeric = true;
    }
    // With order 2, text sorts ascending, while numbers and dates (already marked numeric) sort
    // descending.
    const bool ascending = q.order == 1 || (q.order == 2 && !numeric);

    // Stable exchange sort: each pass runs up from the last row and ends where the previous one last
    // exchanged, since every row above that is in its place.
    int stop = firstRow;
    while (true) {
        int lastExchange = -1;
        for (int r = lastRow; r > stop; --r) {
            if (!ShouldSortBefore(numeric, ascending, cells[r][q.column], cells[r - 1][q.column])) continue;
            // Only the columns from firstCol onwards move with the row; the cells to their left
            // stay where they were.
            for (int c = q.firstCol; c < columns; ++c) std::swap(cells[r][c], cells[r - 1][c]);
            lastExchange = r;
        }
        if (lastExchange < 0) break;
        stop = lastExchange;
    }
    if (date) {
        for (int r = firstRow; r <= lastRow; ++r) {
            bool failed = false;
            const double key = TextToFloatChecked(cells[r][q.column], 0, failed);
            // A key that no longer reads as a number becomes an empty cell instead of a date.
            cells[r][q.column] = failed ? std::string() : DateKey35ToText(static_cast<int32_t>(key));
        }
    }
    return true;
}

}  // namespace core
