#pragma once
// Sorting the rows of a grid by one column: text, numbers or dd/mm/yyyy dates, detected or chosen.
#include <string>
#include <vector>

namespace core {

using GridCells = std::vector<std::vector<std::string>>;  // [row][column], Windows-1252

struct GridSortRequest {
    int column = 0;
    int firstCol = 0;    // columns before it never move
    int firstRow = 1;
    int lastRow = 0;     // below firstRow: the grid's last row
    int order = 2;       // 0 descending, 1 ascending, 2 automatic (descending for numbers and dates)
    int numericMode = 2; // 0 no, 1 yes, 2 detect
    int dateMode = 2;
};

// True when the column of rows firstRow.. holds only numbers (blanks, ",", "-", ".", digits), at least one.
bool IsNumericGridColumn(const GridCells& cells, int column, int firstRow);
// True when the column holds only dd/mm/yyyy dates, at least one.
bool IsDateGridColumn(const GridCells& cells, int column, int firstRow);
// Sorts in place (stable); false when nothing was sorted (bad column, fewer than two rows, or the
// user declined a long sort).
bool SortGridCells(GridCells& cells, const GridSortRequest& request);

}  // namespace core
