#pragma once
// Categories of clients, suppliers and articles: seven kinds of up to 250 numbered values whose
// names the user chooses. The names are kept in "CatAnalV.dat" of the shared data folder and, for
// picking, in the value table of the archive field that holds the kind (numbers as values, names
// as comments).
#include <array>
#include <string>
#include <vector>

#include "archives/archive_model.h"

namespace archives {

inline constexpr int CategoryKindCount = 7;
inline constexpr int CategoryValueCount = 250;
inline constexpr const char* CategoriesFileName = "CatAnalV.dat";
inline constexpr const char* CategoryListMarker = "FineListaDatiPersonalizzati";

// The user's kind names (empty = default name) and value names [kind][1..250] (empty = unnamed).
extern std::array<std::string, CategoryKindCount> CategoryKindNames;
extern std::array<std::array<std::string, CategoryValueCount + 1>, CategoryKindCount> CategoryValueNames;
void ResetCategories();

std::string GetCategoriesFilePath();
// Empties the names, then reads the file; a missing file leaves everything empty.
void ReadCategoriesFile(bool count);
// Rewrites the whole file (7 names, then each kind's names up to its last named value and the
// marker). False after a failure, told naming the file and the cause; the old file is then kept.
[[nodiscard]] bool WriteCategoriesFile();

// 0..6 for the field that holds a category kind in the archive, -1 otherwise (k + 1 with oneBased).
int GetCategoryKindOfField(const RecArchivio& archive, int field, bool oneBased);
// The archive field that holds the kind in its archive (0 when none or the archive is missing).
int GetCategoryFieldOfKind(const RecArchivio* archive, int kind);
void GetCategoryKindName(int kind, std::string& result);
// Mode 1 the name, 2 "n-name"; a non-zero number without a name gives the number.
void GetCategoryValueText(int kind, int number, int mode, std::string& result);
void GetCategoryValueLabel(int kind, int number, std::string& result);
void ExtractLeadingDigits(const std::string& text, std::string& result);
int ParseCategoryValue(const std::string& text, bool& failed);
void NormaliseCategoryCell(int kind, const std::string& text, std::string& result);

// Number of the last named value of the kind (0 when none).
int LastNamedCategoryValue(int kind);
// Writes the field table of a kind: "1", name 1, "2", name 2, ... up to the last named value (at
// least one pair). False after a failure, told naming the file and the cause.
[[nodiscard]] bool WriteCategoryFieldTable(const std::string& tableName, int kind);

// The category editor's OK: the kind's name and values (values[0] is value 1; names after the
// last non-blank one are dropped) are stored, the file rewritten and the kind's field tables
// refreshed (fields renamed to the kind's name, with what names them): every file in one core::SettingsSave,
// all or none. A failure is told once, naming the file and the cause, and false returned: the files and
// the program's memory stay as they were.
bool StoreCategoryKind(int kind, const std::string& name, const std::vector<std::string>& values);

}  // namespace archives
