#pragma once
// The archive print's engine: the grid of the selected elements (one column per field in display
// order), the print widths of the ticked columns, the export to a text file and the sort of the rows.
// The window "Stampa Anagrafica" (printing/ui/tform_stanag.h) works on these.
#include <string>
#include <vector>

#include "archives/archive_model.h"
#include "printing/grid_data.h"

namespace printing {

// The field shown at display position i of the element editor's view (0 when none).
int ArchivePrintField(const archives::RecArchivio& archive, int position);
// Row 0 "N." and the field names, then one row per selected element (ValidoSel, from PElemtr on) with its
// number and the trimmed field texts.
StringGridData BuildArchivePrintGrid(const archives::RecArchivio& archive);
// The columns 0..Arita whose field is a text field (printed left aligned).
ColumnSet ArchivePrintTextColumns(const archives::RecArchivio& archive);
// The remembered column mask of the archive's kind.
std::string& ArchivePrintMaskOf(const archives::RecArchivio& archive);

// Widths of the columns 0..min(cols - 1, 241): from the cell texts (rows from 0 with `wholeTitles`, else
// from 1; at least 3) or from the field lengths (5 for column 0); + 1 each with `addSeparator`. Unticked
// columns are 0. Returns the total of the ticked columns.
int ComputeArchivePrintWidths(const StringGridData& grid, const std::vector<bool>& ticked,
                              const archives::RecArchivio& archive, bool addSeparator, bool fromContent,
                              bool wholeTitles, std::vector<int>& widths, int& tickedCount);

// Options of the export to a file, kept for the run.
struct ArchiveExportOptions {
    bool namesRow = true;      // "Nomi campo nella prima riga"
    bool oneLine = false;      // "Tutti gli  elementi su un unica riga"
    bool minimize = false;     // "Minimizzare la dim. dei campi"
    int format = 0;            // 0 delimited, 1 fixed width
    int qualifier = 0;         // 0 none, 1 apostrophe, 2 double quote
    int delimiter = 2;         // 0..11, 10 "invio", 11 "Altro"
    std::string otherDelimiter;
    std::string fileName;
};
extern ArchiveExportOptions ArchiveExportSettings;
inline constexpr int kArchiveDelimiterLineEnd = 10;
inline constexpr int kArchiveDelimiterOther = 11;
// The delimiter text (empty for "niente" and "invio").
std::string ArchiveExportDelimiter(int index, const std::string& other);
// The bytes of the export: rows 0 (names) or 1 to the last, `interline` - 1 empty lines before each.
std::string BuildArchiveExportText(const StringGridData& grid, const std::vector<bool>& ticked,
                                   const std::vector<int>& widths, const ArchiveExportOptions& options, int interline);

// The sort of the print grid ("Ordina"), remembered for the run: the column sorted last and the direction.
struct ArchiveSortState {
    int column = 0;
    bool ascending = true;
};
extern ArchiveSortState ArchivePrintSort;
// The last row whose columns 1 and 2 are not both blank (0 when none).
int ArchivePrintLastRow(const StringGridData& grid);
// Sorts rows 1..lastRow by the column (columns 1.. move, column 0 keeps the numbering): numbers and
// dates as numbers (dates through their day keys). The direction flips when the column is the one
// sorted last.
void SortArchivePrintRows(StringGridData& grid, int column, int lastRow, int fieldType);

void ResetArchivePrintState();

}  // namespace printing
