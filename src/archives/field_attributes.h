#pragma once
// The rules of the field attributes window: the number-format code of a numeric field composed from
// its rounding and display choices, the field formulas ("$3" written for "[name of field 3]",
// checked against the fields and the macro keywords), renaming a field inside the formulas, and the
// default colours, pages and names offered for the fields that hold predefined roles.
#include <string>
#include <vector>

#include "archives/archive_model.h"

namespace archives {

// Choices of the window. Rounding: 0 "migliaia", 1 "centinaia", 2 "decine", 3 "unità", 4 "nessuno",
// 5 "1 decimale", 6 "2 decimali", 7 "3 decimali", 8 "4 decimali", 9 "6 decimali", 10 "8 decimali".
// Decimals shown (decimal roundings): 0 "se diverse da zero", 1 "quante ne servono", 2 "sempre",
// 3 "minimo due". Zeros (whole roundings): 0 "no", 1 "si due zeri (...,00)". -1: nothing chosen.
inline constexpr int RoundingNone = 4;
struct FieldRoundingChoices {
    int rounding = RoundingNone;
    int decimals = -1;
    int zeros = -1;
};
int ComposeFieldRoundingCode(const FieldRoundingChoices& choices);
FieldRoundingChoices FieldRoundingChoicesForCode(int code);

// Names of fields 1..n as the formulas see them: index 0 unused.
using FieldNameList = std::vector<std::string>;

// Trimmed; a leading "\xE0" becomes "#" and "\xE8" "["; every "$k" becomes "[name of field k]", the
// highest k tried first (so "$12" is field 12 when there is one).
std::string NormalizeFieldFormula(const std::string& formula, const FieldNameList& names);
// The tokens between "[" and "]" are macro keywords or field names (case ignored); a "]" before its
// "[" or an empty "[]" is an error; a "[" left open is accepted.
bool IsFieldFormulaValid(const std::string& formula, const FieldNameList& names);
// Shows "Formula errata: <formula>" for each wrong formula; true when all are right.
bool ValidateFieldFormulas(const std::vector<std::string>& formulas, const FieldNameList& names);
// Fields renamed together (two fields may swap their names).
struct FieldRename {
    std::string oldName;
    std::string newName;
};
// Every "[old]" becomes "[new]" (the old name in any case, with outer blanks), all renames in one pass.
std::string RenameFieldsInFormula(const std::string& formula, const std::vector<FieldRename>& renames);
// The roles follow their fields: for each rename, the first role named the old name (exact text) and
// not renamed yet takes the new name. The ".NCD" is written once and the map rebuilt; false when the
// file could not be written.
bool RenameRolesWithFields(RecArchivio& archive, const std::vector<FieldRename>& renames);

// Default colour and page of each field (index 1..names.size()-1): those of the predefined role the
// field holds, then, for archives not handled as articles, telephone, fax and IBAN fields by name.
std::vector<int> DefaultFieldColours(const RecArchivio& archive, const FieldNameList& names);
std::vector<int> DefaultFieldPages(const RecArchivio& archive, const FieldNameList& names);

// The fields holding a predefined role whose name differs from the role's default name.
struct DefaultNameChange {
    int field = 0;
    std::string oldName;
    std::string newName;
};
std::vector<DefaultNameChange> ListDefaultNameChanges(const RecArchivio& archive, const FieldNameList& names);
// The report of the default names given: none, one or many, with the list "[old -> new]  ".
std::string DescribeDefaultNameChanges(const std::vector<DefaultNameChange>& changes);

}  // namespace archives
