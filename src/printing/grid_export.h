#pragma once
// Export of a grid to a text file: delimited (a separator after every field, an optional text
// qualifier) or in fixed-width columns, with an optional first line of field names and an optional
// conversion of the number columns for spreadsheets. The export window keeps its choices among the
// last values (core::GridExportSettings); named configurations "~23" store them under a name.
#include <string>
#include <vector>

#include "core/last_values.h"
#include "printing/grid_data.h"

namespace printing {

// The separator text of index 0..11 ("niente", ",", tabulation, ";", ":", blank, "$", "#", "@", "|",
// "*", "invio"); empty for "niente" and "invio".
std::string GridExportSeparator(int index);
inline constexpr int kExportSeparatorLineEnd = 11;  // "invio": every field ends its line
// The qualifier of index 0..2: none, the apostrophe, the double quote.
std::string GridExportQualifier(int index);

// "Esportazione Standard (excel)": delimited, no qualifier, tabulation, decimal comma kept.
void ApplyStandardExport(core::GridExportSettingsRecord& settings);

// The bytes of the export (Windows-1252, CRLF): rows 0 (with the names row) or 1 to the grid's last,
// the ticked columns (at most 0..300) in order. The settings are used as they stand.
std::string BuildGridExportText(const StringGridData& grid, const std::vector<bool>& ticked,
                                const core::GridExportSettingsRecord& settings);

// The path of the export: the folder (the exchange folder when blank) and the name, "txt" added when
// the name has none.
std::string GridExportPath(const core::GridExportSettingsRecord& settings);

// Named export configurations: nothing happens for an empty name; a bad number is reported after the
// reading ("Dati numerici errati -> file"); a failed save is reported and keeps the old file. The
// column ticks travel as "S"/"N" per column.
void LoadNamedExportConfig(const std::string& file, core::GridExportSettingsRecord& settings, std::string& columns);
bool SaveNamedExportConfig(const std::string& file, const core::GridExportSettingsRecord& settings,
                           const std::string& columns);

}  // namespace printing
