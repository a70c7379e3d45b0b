#pragma once
// The line history of a document: every save that changed the lines appended them, stamped with the
// save date, to the ".DSV" file of the document archive. Here they are read back as the rows of the
// history grid (one row per saved line, grouped into sessions by save date), filtered, and placed
// back into a line grid after its used rows or in place of them.
#include <cstdint>
#include <string>
#include <vector>

#include "documents/current_document.h"

namespace documents {

// Columns of the history grid: "S-R", "del", the 20 line columns at their line-grid position + 1,
// "D.Base".
constexpr int HistorySessionColumn = 0;
constexpr int HistoryDateColumn = 1;
constexpr int HistoryBillColumn = 22;
constexpr int HistoryColumnCount = 23;

using HistoryRow = std::vector<std::string>;  // HistoryColumnCount cells

// The titles of the history grid for the present column order.
HistoryRow LineHistoryHeaders();

// The saved lines of the document with that internal number in the current archive (type, year,
// series), in file order. A missing or unreadable file gives no rows. The cost column is masked
// unless costInClear, as in the line grid. Prices and amounts as the document shows them (`settings`, its own).
// Applies the line column order first.
std::vector<HistoryRow> ReadLineHistory(int32_t internalNumber, bool costInClear, const TotalsSettings& settings);

// The rows the filter shows: both texts trimmed and upper-cased; a row passes when its "S-R" cell
// equals the session text (when not empty) and one of its cells, upper-cased, contains the other
// text (when not empty). Both empty: every row.
std::vector<HistoryRow> FilterLineHistory(const std::vector<HistoryRow>& rows, const std::string& sessionText,
                                          const std::string& anyText);

// Where copied rows start in a line grid: 0 to replace its lines, else the last used row (code or
// description not blank, searched from the bottom; 0 when none).
enum class HistoryAction { None, Replace, Add };

// A line grid as the history sees it: its cells by grid column, row 0 the titles.
struct LineGridAccess {
    virtual ~LineGridAccess() = default;
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int rows) = 0;
    virtual std::string Cell(int row, int col) const = 0;
    virtual void SetCell(int row, int col, const std::string& text) = 0;
};
// Copies the rows into the grid for the action: the 20 line columns (history column p + 1 into grid
// column p) and "D.Base" into the bill column. True when the action was not None.
bool CopyHistoryRowsToLineGrid(const std::vector<HistoryRow>& rows, HistoryAction action, LineGridAccess& grid);

}  // namespace documents
