/*
 * Bounds-checked access to grid cells, and construction of column bitsets. At and Set ignore
 * coordinates outside rows x cols instead of growing the grid, so Resize is the only way to change
 * its shape. Negative counts are taken as zero.
 */
#include "printing/grid_data.h"

#include <algorithm>

namespace printing {

const std::string& StringGridData::At(int row, int col) const {
    // A static empty string, so the returned reference stays valid after the call.
    static const std::string empty;
    if (row < 0 || col < 0 || row >= rows || col >= cols) return empty;
    return cells[size_t(row)][size_t(col)];
}

void StringGridData::Set(int row, int col, std::string text) {
    if (row < 0 || col < 0 || row >= rows || col >= cols) return;
    cells[size_t(row)][size_t(col)] = std::move(text);
}

void StringGridData::Resize(int rowCount, int colCount) {
    rows = std::max(0, rowCount);
    cols = std::max(0, colCount);
    cells.resize(size_t(rows));
    for (auto& row : cells) row.resize(size_t(cols));
}

ColumnSet MakeColumnSet(std::initializer_list<int> columns) {
    ColumnSet set;
    for (int c : columns) {
        // Column numbers outside 0..255 are skipped without notice.
        if (c >= 0 && c < 256) set.set(size_t(c));
    }
    return set;
}

ColumnSet ColumnRange(int from, int to) {
    ColumnSet set;
    // Example: ColumnRange(-5, 2) sets 0, 1 and 2. When from is above to, the set is empty.
    for (int c = std::max(0, from); c <= std::min(255, to); ++c) set.set(size_t(c));
    return set;
}

}  // namespace printing
