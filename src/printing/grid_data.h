#pragma once
// A string grid as the grid prints and exports see it: a rectangle of Windows-1252 cells, row 0 the
// column titles, and the sets of column numbers that the callers pass along with it.
#include <bitset>
#include <initializer_list>
#include <string>
#include <vector>

namespace printing {

struct StringGridData {
    int rows = 0;
    int cols = 0;
    std::vector<std::vector<std::string>> cells;  // [row][column], rows x cols

    StringGridData() = default;
    StringGridData(int rowCount, int colCount) { Resize(rowCount, colCount); }
    // An empty text for a cell outside the grid.
    const std::string& At(int row, int col) const;
    // Cells outside the grid are ignored.
    void Set(int row, int col, std::string text);
    // Keeps the cells that stay inside; new cells are empty.
    void Resize(int rowCount, int colCount);
};

// Columns 0..255, one bit each: the text (left-aligned) columns of a grid print.
using ColumnSet = std::bitset<256>;
ColumnSet MakeColumnSet(std::initializer_list<int> columns);
// Columns from..to, both included.
ColumnSet ColumnRange(int from, int to);
inline bool InColumnSet(const ColumnSet& set, int column) { return column >= 0 && column < 256 && set[size_t(column)]; }

}  // namespace printing
