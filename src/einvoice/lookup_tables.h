#pragma once
// Multi-column lookup tables: user-kept lists of whole grid rows (purchase orders, contracts, bank
// accounts ...) that come back from one invoice to the next. A table is a text file of the archives
// folder, two lines per row: the data cells as a "|"-list, then the row's comment. The e-invoice
// window's row grids pick a row from one and copy it into their active row.
#include <string>
#include <vector>

#include "core/typed_text.h"

namespace einvoice {

struct LookupTableRow {
    std::vector<std::string> cells;  // the data columns
    std::string comment;
};

// The file of a table name (no folder, no extension): the archives folder + name + ".tab".
std::string LookupTablePath(const std::string& tableName);

// Reads the rows of a table with `dataColumns` data cells each: missing fields are empty cells,
// fields beyond the data columns are ignored, a row whose comment line is missing gets an empty
// comment. False (and no rows) when the file does not exist or cannot be read.
bool ReadLookupTable(const std::string& path, int dataColumns, std::vector<LookupTableRow>& rows);
// The rows of a table file brought in by "Importa" (core::ReadImportedTextLines: UTF-8 letters the code page
// lacks kept as Latin letters and told in `notice`, a character with no Latin form refusing the file).
core::ImportedFile ImportLookupTable(const std::string& path, int dataColumns, std::vector<LookupTableRow>& rows,
                                     std::string& notice);

// Writes the rows in order, cleaned of "|" inside cells, control characters and outer blanks; rows
// left entirely blank are not written. The old file is replaced only when the new one is complete. False
// after a failure, told ("Tabella non salvata", the file and the cause).
[[nodiscard]] bool WriteLookupTable(const std::string& path, const std::vector<LookupTableRow>& rows);

// Copies a chosen row into the caller's cells from `firstColumn` on. With `integrate` a blank chosen
// cell leaves the caller's cell as it was; without it, blanks overwrite.
void CopyLookupRow(const std::vector<std::string>& chosen, bool integrate, int firstColumn,
                   std::vector<std::string>& callerCells);

// True for a table name that opens nothing: blank, or beginning with ".".
bool IsUnusableTableName(const std::string& tableName);

}  // namespace einvoice
