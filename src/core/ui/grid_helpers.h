#pragma once
// Phrase search over string grids and the copy of a grid to the clipboard. Grids are QTableWidgets
// (or TextGridViews, whose model answers the cells) whose cells all hold text; the dynamic properties "fixedRows" (default 1: row 0 is the heading)
// and "fixedCols" (default 0) tell how many leading rows and columns are headings.
#include <string>

class QListWidget;
class QTableView;
class QTableWidget;

namespace core {

// Searches the phrase (asked when `ask` or when none was searched yet) from startRow, or after the
// last hit, up to lastRow (< 1: the grid's last row). True when a cell holding it was selected.
bool FindPhraseInGrid(bool ask, QTableView* grid, int startRow, int lastRow);
bool FindPhraseInJvGrid(bool ask, QTableView* grid, int startRow, int lastRow);
// Remembers the grid's current cell as the hit (-1, -1 when not found) and repaints the grid when
// the remembered cell changed and repaint is set.
void MarkGridSearchHit(QTableView* grid, bool found, bool repaint);
void MarkJvGridSearchHit(QTableView* grid, bool found, bool repaint);
// True for the cell of the last hit: the grids' draw code highlights it.
bool IsGridSearchHit(int row, int column);
// True for the row of the last hit (the rest of that row is highlighted too).
bool IsGridSearchHitRow(int row);

// Copies the grid as tab-separated lines: item i of columnChecks (checked or not) tells whether
// column i is copied. numberMode 1 or 2 cleans the numeric columns for spreadsheets.
void CopyGridToClipboard(QTableWidget* grid, QListWidget* columnChecks, int numberMode);

}  // namespace core
