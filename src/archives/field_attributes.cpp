/*
 * Backs the field-definition window. It converts between a field's rounding code and the choices
 * it is made of (rounding, zeros, decimals shown), checks and rewrites the bracketed field names
 * in formulas, and derives default colours, pages and names from the predefined roles. Role-based
 * values go through MapPredefinedField, so they follow the fields the archive maps now. Name lists
 * are read from index 1, and entry 0 is never used. A field rename is carried both into formulas
 * and into the stored role names; the role names are saved and the role map is then rebuilt.
 */
#include "archives/field_attributes.h"

#include <algorithm>
#include <array>

#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/structure_files.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_lists.h"

namespace archives {

namespace {

// Codes of the decimal roundings by the decimals shown: "se diverse da zero", "quante ne servono",
// "sempre", "minimo due". One decimal has only two codes.
struct DecimalRow {
    int rounding;
    std::array<int, 4> codes;
};
// Looked up by rounding, then by the decimals choice: rounding 7 with the "sempre" choice (index
// 2) gives 15.
constexpr DecimalRow kDecimalRows[] = {
    {5, {21, 22, 22, 22}},  {6, {10, 11, 12, 12}},  {7, {13, 14, 15, 23}},
    {8, {16, 17, 18, 24}},  {9, {25, 26, 27, 28}},  {10, {29, 30, 31, 32}},
};

// The macro keywords a formula may name besides the fields.
constexpr const char* kFormulaKeywords[] = {"DATA OGGI",      "ORA OGGI",  "NOME UTENTE", "NOTE UTENTE",
                                            "POSTAZIONE",     "NOME AZIENDA", "DATA AVANTIERI", "DATA IERI",
                                            "LOTTO",          "DATA DOMANI", "DATA DOPODOMANI"};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The field of each role, as the archive maps them now: index 1..names.size()-1, 0 when none.
template <typename Default>
std::vector<int> RoleDefaults(const RecArchivio& archive, const FieldNameList& names, Default byRole) {
    // Values are indexed by field number, and roles are capped at PredefinedFieldSlots-1. A field
    // number outside the list is skipped, and when two roles map to one field the later role wins.
    std::vector<int> values(names.size(), 0);
    const int count = std::min(GetPredefinedFieldCount(archive), PredefinedFieldSlots - 1);
    for (int p = 1; p <= count; ++p) {
        const int n = MapPredefinedField(archive, p);
        if (n >= 1 && size_t(n) < values.size()) values[size_t(n)] = byRole(p);
    }
    return values;
}

}  // namespace

int ComposeFieldRoundingCode(const FieldRoundingChoices& choices) {
    const int r = choices.rounding;
    // Roundings 0..3 count down from RoundingNone, with 4 added when zeros is 1. Roundings found
    // in the table index their row by decimals clamped to 0..3, so decimals 7 reads index 3. Any
    // other rounding, 4 included, gives 0.
    if (r >= 0 && r <= 3) return (RoundingNone - r) + (choices.zeros == 1 ? 4 : 0);
    for (const DecimalRow& row : kDecimalRows)
        if (row.rounding == r) return row.codes[size_t(std::clamp(choices.decimals, 0, 3))];
    return 0;
}

FieldRoundingChoices FieldRoundingChoicesForCode(int code) {
    FieldRoundingChoices c;
    if (code >= 1 && code <= 8) {
        // Codes 1-4 and 5-8 give the same roundings, the upper four with zeros set to 1.
        c.rounding = RoundingNone - (code <= 4 ? code : code - 4);
        c.zeros = code <= 4 ? 0 : 1;
        return c;
    }
    // Codes from 10 up take the rounding of the table row that holds them, with 20 also put under
    // rounding 6. Code 19 and codes outside 10..32 leave the rounding as constructed.
    if ((code >= 10 && code <= 12) || code == 20) c.rounding = 6;
    else if ((code >= 13 && code <= 15) || code == 23) c.rounding = 7;
    else if ((code >= 16 && code <= 18) || code == 24) c.rounding = 8;
    else if (code == 21 || code == 22) c.rounding = 5;
    else if (code >= 25 && code <= 28) c.rounding = 9;
    else if (code >= 29 && code <= 32) c.rounding = 10;
    // Decimals are -1 for code 19 and for codes outside 10..32, else the code's place in its row.
    // Code 14 gives rounding 7 and decimals 1, and composing those again gives 14; code 20 gives
    // decimals 2.
    if (code == 19 || code < 10 || code > 32) c.decimals = -1;
    else if (code == 11 || code == 14 || code == 17 || code == 22 || code == 26 || code == 30) c.decimals = 1;
    else if (code == 12 || code == 15 || code == 18 || code == 20 || code == 27 || code == 31) c.decimals = 2;
    else if (code == 23 || code == 24 || code == 28 || code == 32) c.decimals = 3;
    else c.decimals = 0;
    return c;
}

std::string NormalizeFieldFormula(const std::string& formula, const FieldNameList& names) {
    std::string f = core::TrimBlanks(formula);
    // A leading byte of either of two given values is replaced by '#' or '['.
    if (!f.empty() && f[0] == '\xE0') f[0] = '#';
    else if (!f.empty() && f[0] == '\xE8') f[0] = '[';
    // One sweep from the highest field down: a name holding "$" never makes it start again.
    for (size_t k = names.size(); k-- > 1 && f.find('$') != std::string::npos;) {
        // Going downward matters: with 12 names, "$12" is replaced by name 12 before k=1 could
        // match its "$1" prefix. The loop ends early once no '$' remains.
        f = core::ReplaceAllText(f, "$" + std::to_string(k), "[" + names[k] + "]");
    }
    return f;
}

bool IsFieldFormulaValid(const std::string& formula, const FieldNameList& names) {
    const std::string f = core::UpperText(core::TrimBlanks(formula));
    size_t at = 0;
    // A ']' before the next '[' makes the formula invalid. A '[' with no closing ']' ends the
    // check as valid, as does a formula with no brackets. Each bracketed token, trimmed and
    // upper-cased, must be a keyword or a field name compared the same way: "[prezzo]*2" passes
    // when a field is named "Prezzo", and "[]" fails.
    for (;;) {
        const size_t open = f.find('[', at);
        const size_t close = f.find(']', at);
        if (close != std::string::npos && (open == std::string::npos || close < open)) return false;
        if (open == std::string::npos) return true;
        const size_t end = f.find(']', open + 1);
        if (end == std::string::npos) return true;
        const std::string token = core::TrimBlanks(f.substr(open + 1, end - open - 1));
        if (token.empty()) return false;
        bool known = std::any_of(std::begin(kFormulaKeywords), std::end(kFormulaKeywords),
                                 [&](const char* k) { return token == k; });
        for (size_t i = 1; i < names.size() && !known; ++i) known = token == core::UpperText(core::TrimBlanks(names[i]));
        if (!known) return false;
        at = end + 1;
    }
}

bool ValidateFieldFormulas(const std::vector<std::string>& formulas, const FieldNameList& names) {
    bool all = true;
    // Every formula is checked and each bad one is reported, not only the first.
    for (const std::string& formula : formulas) {
        if (IsFieldFormulaValid(formula, names)) continue;
        core::ShowErrorWith("Formula errata: ", core::TrimBlanks(formula));
        all = false;
    }
    return all;
}

std::string RenameFieldsInFormula(const std::string& formula, const std::vector<FieldRename>& renames) {
    std::string out;
    size_t at = 0;
    // Text between spans is copied as it is. A span that matches a rename is replaced by that
    // rename's new name as written; any other span is kept unchanged, blanks included.
    for (const auto& [first, end] : FormulaNameSpans(formula)) {
        out += formula.substr(at, first - at);
        // The evaluator finds a name whatever its case and outer blanks: so does the rename.
        const std::string token = formula.substr(first, end - first);
        const std::string wanted = core::UpperText(core::TrimBlanks(token));
        const auto rename = std::find_if(renames.begin(), renames.end(), [&](const FieldRename& r) {
            return core::UpperText(core::TrimBlanks(r.oldName)) == wanted;
        });
        out += rename != renames.end() ? rename->newName : token;
        at = end;
    }
    return out + formula.substr(std::min(at, formula.size()));
}

bool RenameRolesWithFields(RecArchivio& archive, const std::vector<FieldRename>& renames) {
    // One flag per role slot, so each role is renamed at most once per call: with renames A to B
    // and B to C, the role named A becomes B and stays B.
    std::vector<bool> renamed(size_t(PredefinedFieldSlots) + 1, false);
    bool any = false;
    for (const FieldRename& r : renames) {
        // Unchanged names and blank new names are skipped. Names compare exactly, case included,
        // and each rename moves only the first unflagged role holding the old name.
        if (r.oldName == r.newName || core::TrimBlanks(r.newName).empty()) continue;
        for (int p = 1; p <= PredefinedFieldSlots; ++p) {
            if (renamed[size_t(p)] || archive.NomeCampiDef3[size_t(p)] != r.oldName) continue;
            archive.NomeCampiDef3[size_t(p)] = r.newName;
            renamed[size_t(p)] = any = true;
            break;
        }
    }
    // Nothing is saved when no role changed. Otherwise the role map is rebuilt even if saving
    // failed, so it matches the names in memory.
    if (!any) return true;
    const bool saved = SavePredefinedFieldNames(archive);
    RebuildPredefinedFieldMap(archive);
    return saved;
}

std::vector<int> DefaultFieldColours(const RecArchivio& archive, const FieldNameList& names) {
    std::vector<int> colours =
        RoleDefaults(archive, names, [&](int p) { return GetPredefinedFieldDefaultColour(p, archive); });
    // Article archives keep only the role colours. In other archives the name tests override role
    // colours, with " IBAN" tested last; its leading space means a name beginning with IBAN does
    // not match.
    if (archive.DAT.TipoArchArticoliOk) return colours;
    for (size_t n = 1; n < names.size(); ++n) {
        const std::string upper = core::UpperText(names[n]);
        if (Contains(upper, "TELEFONO") || Contains(upper, "CELLULARE")) colours[n] = 0x4080FF;
        if (Contains(upper, " IBAN")) colours[n] = 0x800080;
    }
    return colours;
}

std::vector<int> DefaultFieldPages(const RecArchivio& archive, const FieldNameList& names) {
    std::vector<int> pages = RoleDefaults(archive, names, [&](int p) { return GetPredefinedFieldDefaultPage(p, archive); });
    // The same rules apply to pages: names with phone, fax or mobile go to page 2, and names
    // containing " IBAN" go to page 4.
    if (archive.DAT.TipoArchArticoliOk) return pages;
    for (size_t n = 1; n < names.size(); ++n) {
        const std::string upper = core::UpperText(names[n]);
        if (Contains(upper, "TELEFONO") || Contains(upper, "FAX") || Contains(upper, "CELLULARE")) pages[n] = 2;
        if (Contains(upper, " IBAN")) pages[n] = 4;
    }
    return pages;
}

std::vector<DefaultNameChange> ListDefaultNameChanges(const RecArchivio& archive, const FieldNameList& names) {
    std::vector<DefaultNameChange> changes;
    const int count = std::min(GetPredefinedFieldCount(archive), PredefinedFieldSlots - 1);
    for (int p = 1; p <= count; ++p) {
        const int n = MapPredefinedField(archive, p);
        if (n < 1 || size_t(n) >= names.size()) continue;
        const std::string wanted = GetArchivePredefinedFieldName(archive, p);
        // Names compare exactly, so only fields whose name differs from the role's default are
        // listed, with the field number, the current name and the wanted name.
        if (names[size_t(n)] != wanted) changes.push_back({n, names[size_t(n)], wanted});
    }
    return changes;
}

std::string DescribeDefaultNameChanges(const std::vector<DefaultNameChange>& changes) {
    std::string list;
    // Each change reads "[old -> new]" followed by two spaces, and the message picks singular or
    // plural by the count.
    for (const DefaultNameChange& c : changes) list += "[" + c.oldName + " -> " + c.newName + "]  ";
    if (changes.empty()) return "Nessun nome di campo assegnato";
    if (changes.size() == 1) return "Assegnato un solo nome di campi di default: " + list;
    return "Assegnati " + core::IntToText(int(changes.size())) + " nomi di campi di default: " + list;
}

}  // namespace archives
