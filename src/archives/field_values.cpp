/*
 * Reads and writes the fields of fixed-width record texts, using each field's start and length in
 * the layout, and computes field formulas from macros, other fields' values, "COD(" codings and
 * numeric expressions. An element is saved by applying every formula to a copy of its text,
 * finding its record again by code in the open record file, writing it and closing the file. The
 * in-memory element's STR_ELEM text, NUM_REC and NumCodAuto are the state these paths share. Its
 * text changes only after the file holds the new record. UpdateElementInOpenFile is the one path
 * that expects the record file already open.
 */
#include "archives/field_values.h"

#include "archives/element_index.h"

#include <QTime>

#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "core/command_failure.h"
#include "core/companies.h"
#include "core/dates.h"
#include "core/evaluator.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"

namespace archives {

// Valid numbers run from 1 to Arita and never past MaxArchiveFields, so a layout reporting more
// fields than the array holds is cut at the array's end.
bool IsArchiveField(const RecArchivio& archive, int n) { return n >= 1 && n <= archive.Arita && n <= MaxArchiveFields; }

namespace {


// Every place where the token (upper case) stands in the text, letters compared in upper case, is
// replaced by the value. The inserted values are never searched again, so a value that holds its
// own token cannot make the replacement run on.
std::string ReplaceToken(const std::string& text, const std::string& token, const std::string& value,
                         bool& replaced) {
    // Positions found in the upper-case copy index the original text, whose unchanged parts are
    // copied as typed; the token must already be upper case to be found. Example: "Oggi [data
    // oggi]" with token "[DATA OGGI]" hits at 5 and gives "Oggi " plus the value.
    const std::string upper = core::UpperText(text);
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t hit = upper.find(token, pos);
        if (hit == std::string::npos) {
            out.append(text, pos, std::string::npos);
            return out;
        }
        out.append(text, pos, hit - pos);
        out += value;
        pos = hit + token.size();
        replaced = true;
    }
}

// A value such as "22%" enters a formula as "22".
std::string RemovePercent(std::string text) {
    std::erase(text, '%');
    return text;
}

// A bracketed keyword and the function that yields its value; the function runs only when its
// keyword is actually replaced.
struct Macro {
    const char* keyword;
    std::function<std::string()> value;
};

// The macros in their order of replacement; "DATA DOC" only where a document date is known. The values
// come from the session: today's date as fixed at start, the clock, the logged user, the workstation
// and the company. "NOTE UTENTE" has no source in this program and stays empty.
std::vector<Macro> MacroList(const std::string* documentDate) {
    std::vector<Macro> list = {{"DATA OGGI", [] { return core::FormatTodayDate(); }}};
    // Captured by pointer: documentDate must outlive the list, which ExpandFieldMacros uses only
    // within its own call.
    if (documentDate) list.push_back({"DATA DOC", [documentDate] { return *documentDate; }});
    // The clock is read at each call and shown as hh:mm, such as "09:05".
    list.insert(list.end(), {{"ORA OGGI", [] { return QTime::currentTime().toString(QStringLiteral("hh:mm")).toStdString(); }},
                             {"NOME UTENTE", [] { return core::GetLogUserName(); }},
                             {"NOTE UTENTE", [] { return std::string(); }},
                             {"POSTAZIONE", [] { return core::WorkstationUserName; }},
                             {"NOME AZIENDA", [] { return core::CurrentCompanyName; }},
                             {"DATA AVANTIERI", [] { return core::FormatTodayPlusDays(-2); }},
                             {"DATA IERI", [] { return core::FormatTodayPlusDays(-1); }},
                             {"DATA DOMANI", [] { return core::FormatTodayPlusDays(1); }},
                             {"DATA DOPODOMANI", [] { return core::FormatTodayPlusDays(2); }}});
    return list;
}

}  // namespace

// With blank the text is BlankRecordLength spaces, otherwise empty; SetFieldText widens either as
// fields are written into it.
void MakeBlankRecordText(std::string& text, bool blank) {
    text = blank ? std::string(BlankRecordLength, ' ') : std::string();
}

// A null element gives an empty text instead of failing.
void GetElementRecordText(PuntElem element, std::string& text) {
    if (element) text = element->STR_ELEM.s;
    else text.clear();
}

// Same as StoreElementRecordText; the pointer is taken by reference but never changed.
void SetElementRecordText(PuntElem& element, const std::string& text) { StoreElementRecordText(element, text); }

// NoteElementTextChanging is called while the element still holds its old text; a null element is
// ignored.
void StoreElementRecordText(PuntElem element, const std::string& text) {
    if (!element) return;
    NoteElementTextChanging(element, text);
    element->STR_ELEM.s = text;
}

namespace {
// Field n of a record text, in place (empty for a field outside the record or the layout).
std::string_view FieldOfRecord(const RecArchivio& archive, std::string_view recordText, int n) {
    // InizioCampo counts from 1 and values below 1 count as 1. A field starting past the record is
    // empty, and one running past its end is cut there: start 5, length 10 on an 8-character
    // record gives characters 5 to 8. The view borrows recordText and must not outlive it.
    if (!IsArchiveField(archive, n)) return {};
    const INF_CAMPI& field = archive.DatiCampi[n];
    const size_t start = size_t(std::max(field.InizioCampo, 1) - 1);
    if (start >= recordText.size() || field.LunghCampo <= 0) return {};
    return recordText.substr(start, size_t(field.LunghCampo));
}
}  // namespace

void GetFieldText(const RecArchivio& archive, std::string_view recordText, int n, std::string& text) {
    // The field keeps its blanks; trimming is left to the callers.
    text.assign(FieldOfRecord(archive, recordText, n));
}

void SetFieldText(const RecArchivio& archive, std::string& recordText, const std::string& value, int n) {
    if (!IsArchiveField(archive, n)) return;
    const INF_CAMPI& field = archive.DatiCampi[n];
    if (field.LunghCampo <= 0 || field.InizioCampo < 1) return;
    // The value is passed through CleanText, then padded with blanks or cut to exactly the field's
    // length, so a write never shifts the fields after it. Example: length 5 writes "ABCDEFG" as
    // "ABCDE" and "AB" as "AB   ".
    std::string fitted = core::CleanText(value);
    fitted.resize(size_t(field.LunghCampo), ' ');
    const size_t start = size_t(field.InizioCampo - 1);
    // A record text shorter than the layout (an old record) is widened with blanks first.
    if (recordText.size() < start + fitted.size()) recordText.resize(start + fitted.size(), ' ');
    recordText.replace(start, fitted.size(), fitted);
}

bool GetFieldNumericValue(const RecArchivio& archive, double& value, const std::string& recordText, int n) {
    // Set to 0 first, so any failure leaves 0; the trimmed text is parsed with the field's ARRNM.
    value = 0;
    if (!IsArchiveField(archive, n)) return false;
    std::string text;
    GetFieldText(archive, recordText, n, text);
    return core::ParseNumber(core::TrimBlanks(text), value, archive.DatiCampi[n].ARRNM);
}

bool GetElementFieldNumericValue(const RecArchivio& archive, double& value, PuntElem element, int n) {
    std::string record;
    GetElementRecordText(element, record);
    return GetFieldNumericValue(archive, value, record, n);
}

// Lists read every field of thousands of elements: the field is cut from the record text in place,
// without copying the record (or the field, to trim it) first.
void GetElementFieldRawText(const RecArchivio& archive, PuntElem element, int n, std::string& text) {
    text.assign(ElementFieldView(archive, element, n));
}

// The view points into the element's record text and stays valid only while that text is
// unchanged.
std::string_view ElementFieldView(const RecArchivio& archive, PuntElem element, int n) {
    return element ? FieldOfRecord(archive, element->STR_ELEM.s, n) : std::string_view();
}

void GetElementFieldText(const RecArchivio& archive, PuntElem element, int n, std::string& text) {
    std::string_view field = element ? FieldOfRecord(archive, element->STR_ELEM.s, n) : std::string_view();
    while (!field.empty() && static_cast<unsigned char>(field.front()) <= ' ') field.remove_prefix(1);
    while (!field.empty() && static_cast<unsigned char>(field.back()) <= ' ') field.remove_suffix(1);
    text.assign(field);
}

void GetTrimmedElementFieldText(const RecArchivio& archive, PuntElem element, int n, std::string& text) {
    // The same as GetElementFieldText, which already trims.
    GetElementFieldText(archive, element, n, text);
}

void GetPredefinedFieldText(const RecArchivio& archive, const std::string& recordText, int p, std::string& text) {
    // When the role maps to no field of the layout, FieldOfRecord rejects the number and the text
    // is empty.
    GetFieldText(archive, recordText, MapPredefinedField(archive, p), text);
    text = core::TrimBlanks(text);
}

void GetElementPredefinedFieldText(const RecArchivio& archive, PuntElem element, int p, std::string& text) {
    GetElementFieldText(archive, element, MapPredefinedField(archive, p), text);
}

// Keeps the field's blanks, unlike GetElementPredefinedFieldText.
void GetElementPredefinedFieldRawText(const RecArchivio& archive, PuntElem element, int p, std::string& text) {
    GetElementFieldRawText(archive, element, MapPredefinedField(archive, p), text);
}

bool IsPredefinedFieldPresent(const RecArchivio& archive, int p) { return HasPredefinedField(archive, p); }

void FormatArticleFieldLabel(int n, std::string& text) {
    // For example "3 - " followed by the default name of article field 3.
    text = std::to_string(n) + " - " + GetDefaultArticleFieldName(n);
}

bool IsDueDateCodeField(const RecArchivio& archive, int n) {
    // Only the clients' or suppliers' archive object itself, compared by address and not by
    // content, and only the field mapped to role 19; n >= 1 keeps a role mapped to no field from
    // matching field 0.
    if (&archive != ClientsArchive && &archive != SuppliersArchive) return false;
    return n >= 1 && n == MapPredefinedField(archive, 19);
}

bool IsSizeOrColourField(const RecArchivio& archive, int n) {
    // Only in an archive flagged TipoArchArticoliOk, and only the fields mapped to roles 50 and
    // 51; n < 1 is rejected so an unmapped role never matches.
    if (!archive.DAT.TipoArchArticoliOk || n < 1) return false;
    return n == MapPredefinedField(archive, 50) || n == MapPredefinedField(archive, 51);
}

void GetExtraColumnName(const std::string& prefix, int n, std::string& name) {
    name.clear();
    // Only columns 1 to 6 have names. A blank configured name falls back to prefix plus number:
    // prefix "C" and n 3 give "C3".
    if (n < 1 || n > 6) return;
    name = core::TrimBlanks(core::ExtraLineColumnNames[size_t(n)]);
    if (name.empty()) name = prefix + std::to_string(n);
}

void GetExtraColumnShortName(int n, std::string& name) { GetExtraColumnName("C", n, name); }

void ApplyCaseTransform(const std::string& text, int rule, std::string& result) {
    result = text;
    if (text.empty()) return;
    // Rule 1 upper case, 2 lower case, 3 CapitalizeFirst, 4 a capital after each blank, 5
    // TitleCaseKeepRoman; any other rule, like an empty text, leaves the text as it is.
    switch (rule) {
    case 1:
        result = core::UpperText(text);
        break;
    case 2:
        result = core::LowerText(text);
        break;
    case 3:
        result = CapitalizeFirst(text);
        break;
    case 4:
        result = core::LowerText(text);
        // Only ASCII a to z at the start or after a blank are raised; after a hyphen or apostrophe
        // a letter stays lower, so "d'amico-rossi" gives "D'amico-rossi".
        for (size_t i = 0; i < result.size(); ++i)
            if ((i == 0 || result[i - 1] == ' ') && result[i] >= 'a' && result[i] <= 'z')
                result[i] = char(result[i] - 'a' + 'A');
        break;
    case 5:
        result = core::TitleCaseKeepRoman(text);
        break;
    default:
        break;
    }
}

void ApplyFieldCaseRule(const RecArchivio& archive, const std::string& value, int n, std::string& result) {
    result = value;
    if (!IsArchiveField(archive, n) || core::TrimBlanks(value).empty()) return;
    const INF_CAMPI& field = archive.DatiCampi[n];
    // For a text field (NUMOK 0) ARRNM holds the case rule 1 to 5; elsewhere the same member is
    // passed to number parsing and formatting. A blank value is returned untouched.
    if (field.NUMOK == 0 && field.ARRNM >= 1 && field.ARRNM <= 5) ApplyCaseTransform(value, field.ARRNM, result);
}

void LimitTextLength(const std::string& text, int maximum, std::string& result) {
    result = core::TrimBlanks(text);
    // Trimmed first, then cut with one error message; a negative maximum means no limit. Example:
    // "  ABCDEF " with maximum 4 gives "ABCD".
    if (maximum >= 0 && int(result.size()) > maximum) {
        core::ShowErrorT(" Campo troppo lungo");
        result.resize(size_t(maximum));
    }
}

void ExpandFieldMacros(const std::string& text, const std::string& documentDate, std::string& result) {
    result = text;
    for (const Macro& macro : MacroList(&documentDate)) {
        const std::string token = std::string("[") + macro.keyword + "]";
        // Case is ignored by testing the upper-cased result, and value() runs only for keywords
        // present. Macros go in MacroList order, so a later pass also sees text an earlier value
        // put in.
        if (core::UpperText(result).find(token) == std::string::npos) continue;
        bool replaced = false;
        result = ReplaceToken(result, token, macro.value(), replaced);
    }
}

void ApplyCodeFormula(const std::string& formula, std::string& result) {
    const std::string trimmed = core::TrimBlanks(formula);
    // "COD(" + 11-character key + ")" + value: each digit d of the value becomes key character d + 1
    // and each "," the 11th key character.
    const std::string key = trimmed.size() > 4 ? trimmed.substr(4, 11) : std::string();
    // A formula too short to hold the whole key is returned trimmed and unchanged.
    if (key.size() != 11) {
        result = trimmed;
        return;
    }
    // The value starts at index 16, after "COD(", the 11 key characters and the closing ")", which
    // is not checked. Example: key ABCDEFGHIJK and value "12,5" give "BCKF"; other characters pass
    // unchanged.
    const std::string value = trimmed.size() > 16 ? core::TrimBlanks(trimmed.substr(16)) : std::string();
    result.clear();
    for (char c : value) {
        if (c >= '0' && c <= '9') result += key[size_t(c - '0')];
        else if (c == ',') result += key[10];
        else result += c;
    }
}

std::vector<std::pair<size_t, size_t>> FormulaNameSpans(const std::string& formula) {
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t at = 0;;) {
        const size_t open = formula.find('[', at);
        const size_t close = open == std::string::npos ? std::string::npos : formula.find(']', open + 1);
        if (close == std::string::npos) return spans;
        // A span runs from after the nearest '[' before a ']' up to that ']', end excluded:
        // "[Qta]*[Prezzo]" gives (1,4) and (7,13), "[A[B]" gives only "B". Text after an unmatched
        // '[' gives no span.
        spans.emplace_back(formula.rfind('[', close) + 1, close);
        at = close + 1;
    }
}

std::vector<std::string> UnknownFormulaNames(const RecArchivio& archive, const std::string& formula) {
    std::vector<std::string> unknown;
    const std::vector<Macro> macros = MacroList(nullptr);
    for (const auto& [first, end] : FormulaNameSpans(formula)) {
        const std::string name = formula.substr(first, end - first);
        const std::string wanted = core::UpperText(core::TrimBlanks(name));
        // DATA DOC and LOTTO are accepted though MacroList(nullptr) holds neither. Names compare
        // trimmed and upper-cased, so "[ qta ]" matches a field named Qta.
        bool known = wanted == "DATA DOC" || wanted == "LOTTO";
        for (const Macro& macro : macros) known = known || wanted == macro.keyword;
        for (int i = 1; i <= archive.Arita && i <= MaxArchiveFields && !known; ++i)
            known = wanted == core::UpperText(core::TrimBlanks(archive.DatiCampi[size_t(i)].NomeCampo));
        if (!known) unknown.push_back(name);
    }
    return unknown;
}

std::string EvaluateFieldFormula(int n, const std::string& currentValue, const std::string& formulaText,
                                 const RecArchivio& archive, const std::string& recordText) {
    // A formula naming a field the archive no longer has (deleted, or renamed without it) would leave
    // its own text, brackets and all, as the value.
    if (!UnknownFormulaNames(archive, formulaText).empty()) return currentValue;
    // Only a field with NUMOK 1 is computed as an expression; it becomes text once a macro is put
    // in, a "COD(" coding is applied, or the formula still starts with '['.
    bool numeric = IsArchiveField(archive, n) && archive.DatiCampi[n].NUMOK == 1;
    // Upper-casing makes the tokens match whatever their case, and also makes any text result
    // upper case.
    std::string formula = core::UpperText(formulaText);

    for (const Macro& macro : MacroList(nullptr)) {
        const std::string token = std::string("[") + macro.keyword + "]";
        if (formula.find(token) == std::string::npos) continue;
        bool replaced = false;
        // Macro values lose outer blanks and percent signs like field values, and any replacement
        // makes the result text.
        formula = ReplaceToken(formula, token, RemovePercent(core::TrimBlanks(macro.value())), replaced);
        if (replaced) numeric = false;
    }

    for (int i = 1; i <= archive.Arita && i <= MaxArchiveFields; ++i) {
        // Fields are tried in number order, and the search stops as soon as no '[' is left to
        // replace.
        if (formula.find('[') == std::string::npos) break;
        const std::string token = "[" + core::UpperText(archive.DatiCampi[i].NomeCampo) + "]";
        if (formula.find(token) == std::string::npos) continue;
        std::string value;
        GetFieldText(archive, recordText, i, value);
        value = RemovePercent(core::TrimBlanks(value));
        // Numeric values take a decimal dot and a blank one becomes 0, so "[QTA]*[PREZZO]" with
        // QTA blank evaluates to 0 instead of failing.
        if (archive.DatiCampi[i].NUMOK == 1) {
            value = core::NormalizeDecimalDot(value);
            if (value.empty()) value = "0";
        }
        bool replaced = false;
        formula = ReplaceToken(formula, token, value, replaced);
    }

    bool responseForm = false;
    if (!core::TrimBlanks(formula).empty()) {
        formula = core::TrimBlanks(formula);
        // A leading '#' is dropped here; ApplyFieldFormulas uses it to compute the field only
        // while it is empty.
        if (!formula.empty() && formula[0] == '#') formula = core::TrimBlanks(formula.substr(1));
        if (formula.rfind("RISPOS", 0) != 0) {
            if (formula.rfind("COD(", 0) == 0) {
                std::string coded;
                ApplyCodeFormula(formula, coded);
                formula = coded;
                numeric = false;
            } else if (!formula.empty() && formula[0] == '[') {
                formula = core::TrimBlanks(formula.substr(1));
                numeric = false;
            }
        } else {
            responseForm = true;
            // "RISPOS" is six characters long: what follows is the expression, and a result of 0
            // or below keeps the current value.
            formula = formula.size() > 6 ? core::TrimBlanks(formula.substr(6)) : std::string();
        }
    }

    if (numeric) {
        int32_t errorPosition = 0, errorCode = 0;
        const double value = core::EvaluateExpression(formula, errorPosition, errorCode);
        if (errorCode == 0) {
            // Example: QTA 3 and PREZZO 2.5 in "[QTA]*[PREZZO]" evaluate to 7.5, formatted with
            // the field's ARRNM.
            if (responseForm && value <= 0) return currentValue;
            return core::FormatNumber(IsArchiveField(archive, n) ? archive.DatiCampi[n].ARRNM : 0, true, value);
        }
        // An expression that does not evaluate is no number: the field keeps what it holds.
        return currentValue;
    }
    // A text result is the formula after its substitutions, upper case: "[NOME] [COGNOME]" gives
    // "MARIO ROSSI".
    return formula;
}

void ApplyFieldFormulas(const RecArchivio& archive, std::string& recordText) {
    // A formula may read a field another formula writes, so all are recomputed in passes until one
    // pass changes nothing; a cycle that keeps changing stops after MaxFormulaPasses passes.
    for (int pass = 0; pass < MaxFormulaPasses; ++pass) {
        bool changed = false;
        for (int j = 1; j <= archive.Arita && j <= MaxArchiveFields; ++j) {
            const std::string& formula = archive.DatiCampi[j].LFORM;
            // A formula naming nothing in brackets has nothing to take and is skipped.
            if (core::TrimBlanks(formula).empty() || formula.find('[') == std::string::npos) continue;
            std::string current;
            GetFieldText(archive, recordText, j, current);
            current = core::TrimBlanks(current);
            // A formula starting with '#' fills only an empty field; once the field holds a value
            // it is not recomputed.
            if (core::TrimBlanks(formula)[0] == '#' && !current.empty()) continue;
            std::string value = EvaluateFieldFormula(j, current, formula, archive, recordText);
            std::string cased;
            // The field's case rule applies to each computed value before it is compared and
            // written.
            ApplyFieldCaseRule(archive, value, j, cased);
            value = core::TrimBlanks(cased);
            // "" and "0" count as the same value, so that they cannot alternate pass after pass.
            if (value != current && current + value != "0") {
                SetFieldText(archive, recordText, value, j);
                changed = true;
            }
        }
        if (!changed) return;
    }
}

namespace {

// A change whose record could not be written or synced (the record file puts the old one back): told
// once, with the file and the cause.
void ReportChangeNotSaved(const RecArchivio& archive, const platform::FailureWatch& watch) {
    core::ReportFileFailure(watch.Cause(), "Modifica non salvata nell'archivio " + GetArchiveDisplayName(archive));
}

// Writes the element's text into its own record, found again by its code when another workstation
// has rewritten the file since the list was read, so that a change never lands on another element.
bool UpdateLocatedElement(RecArchivio& archive, PuntElem element, const std::string& text) {
    const int record = LocateElementRecord(archive, *element);
    if (record < 0) {
        ReportElementGone(archive);
        return false;
    }
    // The element is given the record number it was found at before the write.
    element->NUM_REC = record;
    // The watch starts just before the write; its Cause() is what a failed save reports.
    const platform::FailureWatch watch;
    if (UpdateArchiveRecord(archive, record, text, element->CodiceInt, true)) return true;
    ReportChangeNotSaved(archive, watch);
    return false;
}

}  // namespace

// A null element is reported and refused. The formulas are applied to a copy before the file is
// opened; an open that fails returns false without any message here.
bool UpdateElement(RecArchivio& archive, PuntElem element, const std::string& recordText) {
    if (!element) {
        core::ShowErrorT("Elemento nullo I\xB0");
        return false;
    }
    std::string text = recordText;
    ApplyFieldFormulas(archive, text);
    if (!OpenArchiveRecordFile(archive, true, false)) return false;
    const platform::FailureWatch watch;
    const bool written = UpdateLocatedElement(archive, element, text);
    // The file is closed even after a failed write, so it is never left open.
    const bool closed = CloseArchiveRecordFile(archive);
    // The element in memory takes the text only once the file holds it: a failed save leaves both as
    // they were.
    if (written && !closed) ReportChangeNotSaved(archive, watch);
    if (!written || !closed) return false;
    // NumCodAuto is reset to -1 only together with the new text, never after a failure.
    element->NumCodAuto = -1;
    StoreElementRecordText(element, text);
    return true;
}

// For callers that hold the record file open: it is neither opened nor closed here, and NumCodAuto
// is left as it is.
bool UpdateElementInOpenFile(RecArchivio& archive, PuntElem element, const std::string& recordText) {
    if (!element) {
        core::ShowErrorT("Elemento nullo II\xB0");
        return false;
    }
    std::string text = recordText;
    ApplyFieldFormulas(archive, text);
    if (!UpdateLocatedElement(archive, element, text)) return false;
    StoreElementRecordText(element, text);
    return true;
}

// Writes only while the record on disk still equals shownText, the text the user started from;
// otherwise returns ChangedOnDisk and writes nothing.
ElementUpdate UpdateElementIfUnchanged(RecArchivio& archive, PuntElem element, const std::string& shownText,
                                       const std::string& recordText) {
    if (!element) {
        core::ShowErrorT("Elemento nullo I\xB0");
        return ElementUpdate::Failed;
    }
    std::string text = recordText;
    ApplyFieldFormulas(archive, text);
    if (!OpenArchiveRecordFile(archive, true, false)) return ElementUpdate::Failed;
    // Compared and written under the archive's exclusive use: no other save can come in between.
    ElementUpdate result = ElementUpdate::Failed;
    const platform::FailureWatch watch;
    const int record = LocateElementRecord(archive, *element);
    std::string onFile;
    if (record < 0) {
        ReportElementGone(archive);
    } else if (record < CountArchiveRecords(archive) && !ReadArchiveRecord(archive, record, onFile)) {
        core::ReportFileFailure(watch.Cause(), "Nella lettura dell'archivio " + archive.NOME_ARCH7);
    } else if (record < CountArchiveRecords(archive) && onFile != shownText) {
        result = ElementUpdate::ChangedOnDisk;
    } else {
        element->NUM_REC = record;
        if (UpdateArchiveRecord(archive, record, text, element->CodiceInt, true)) result = ElementUpdate::Written;
        else ReportChangeNotSaved(archive, watch);
    }
    const bool closed = CloseArchiveRecordFile(archive);
    if (result == ElementUpdate::Written && !closed) {
        ReportChangeNotSaved(archive, watch);
        result = ElementUpdate::Failed;
    }
    // The element in memory takes the text only once the file holds it.
    if (result == ElementUpdate::Written) {
        element->NumCodAuto = -1;
        StoreElementRecordText(element, text);
    }
    return result;
}

}  // namespace archives

namespace archives {
// Lists the table tied to the field that role predefinedField maps to: the first column of each
// row, upper-cased and encoded by EncodeBarField, joined in one text. Trailing rows with both
// columns blank are dropped; a null archive, an unmapped role, a field without a table or an
// unreadable file give an empty result.
void ListArchiveFieldTableValues(const RecArchivio* archive, int predefinedField, std::string& result) {
    result.clear();
    if (!archive) return;
    const int field = MapPredefinedField(*archive, predefinedField);
    if (field <= 0 || field > MaxArchiveFields) return;
    const std::string table = core::TrimBlanks(archive->DatiCampi[static_cast<size_t>(field)].NFTAB);
    if (table.empty()) return;
    std::vector<core::TableRow> rows;
    if (!core::ReadTableFile(core::TableFilePath(table), rows)) return;
    size_t last = rows.size();
    while (last > 0 && core::TrimBlanks(rows[last - 1].first).empty() && core::TrimBlanks(rows[last - 1].second).empty())
        --last;
    for (size_t i = 0; i < last; ++i) result += core::EncodeBarField(core::UpperCase(rows[i].first));
}
}  // namespace archives
