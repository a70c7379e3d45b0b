#pragma once
// Reading and writing element fields: by field number (position and length from the field table)
// or by predefined role (MapPredefinedField), the case rules of text fields, the text macros of
// document texts and the field formulas applied whenever an element is saved.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "archives/archive_model.h"

namespace archives {

// Record texts and elements.
void MakeBlankRecordText(std::string& text, bool blank);
void GetElementRecordText(PuntElem element, std::string& text);
void SetElementRecordText(PuntElem& element, const std::string& text);
void StoreElementRecordText(PuntElem element, const std::string& text);

// Whether n (1-based) is one of the archive's fields.
bool IsArchiveField(const RecArchivio& archive, int n);
// Field n's substring (empty when n is not 1..Arita); SetFieldText cleans the value, fits it to the
// field's length and puts it in place.
void GetFieldText(const RecArchivio& archive, std::string_view recordText, int n, std::string& text);
void SetFieldText(const RecArchivio& archive, std::string& recordText, const std::string& value, int n);
bool GetFieldNumericValue(const RecArchivio& archive, double& value, const std::string& recordText, int n);
bool GetElementFieldNumericValue(const RecArchivio& archive, double& value, PuntElem element, int n);
void GetElementFieldText(const RecArchivio& archive, PuntElem element, int n, std::string& text);
void GetTrimmedElementFieldText(const RecArchivio& archive, PuntElem element, int n, std::string& text);
void GetElementFieldRawText(const RecArchivio& archive, PuntElem element, int n, std::string& text);
// The same substring, read in place: valid until the element's text changes.
std::string_view ElementFieldView(const RecArchivio& archive, PuntElem element, int n);

// Fields by predefined role.
void GetPredefinedFieldText(const RecArchivio& archive, const std::string& recordText, int p, std::string& text);
void GetElementPredefinedFieldText(const RecArchivio& archive, PuntElem element, int p, std::string& text);
void GetElementPredefinedFieldRawText(const RecArchivio& archive, PuntElem element, int p, std::string& text);
bool IsPredefinedFieldPresent(const RecArchivio& archive, int p);
void FormatArticleFieldLabel(int n, std::string& text);
bool IsDueDateCodeField(const RecArchivio& archive, int n);
bool IsSizeOrColourField(const RecArchivio& archive, int n);

// Extra detail columns 1..6: the user's name or prefix + n ("C" for the short name); empty otherwise.
void GetExtraColumnName(const std::string& prefix, int n, std::string& name);
void GetExtraColumnShortName(int n, std::string& name);

// Case rules 1 upper, 2 lower, 3 first letter, 4 every word, 5 title case keeping Roman numerals.
void ApplyCaseTransform(const std::string& text, int rule, std::string& result);
void ApplyFieldCaseRule(const RecArchivio& archive, const std::string& value, int n, std::string& result);
// Trimmed; a longer text is cut and " Campo troppo lungo" reported.
void LimitTextLength(const std::string& text, int maximum, std::string& result);

// "[DATA OGGI]", "[DATA DOC]", "[ORA OGGI]", "[NOME UTENTE]", "[NOTE UTENTE]", "[POSTAZIONE]",
// "[NOME AZIENDA]", "[DATA AVANTIERI]", "[DATA IERI]", "[DATA DOMANI]", "[DATA DOPODOMANI]"
// replaced (keywords in any case); the rest of the text keeps its case.
void ExpandFieldMacros(const std::string& text, const std::string& documentDate, std::string& result);

// Formulas.
void ApplyCodeFormula(const std::string& formula, std::string& result);
// Where a formula writes names: for each "]" after a "[", the text between the last "[" before it and
// it, as [first, second) offsets ("[[NAME]": the first "[" only marks a text result).
std::vector<std::pair<size_t, size_t>> FormulaNameSpans(const std::string& formula);
// The names between "[" and "]" in the formula that are neither a field of the archive nor a macro
// keyword (case and outer blanks ignored), as written: a formula naming one cannot be evaluated.
std::vector<std::string> UnknownFormulaNames(const RecArchivio& archive, const std::string& formula);
// The value of field n's formula. A formula that cannot be evaluated (it names what the archive lacks,
// or a numeric field's expression is wrong) gives the current value: its own text never becomes a value.
std::string EvaluateFieldFormula(int n, const std::string& currentValue, const std::string& formula,
                                 const RecArchivio& archive, const std::string& recordText);
// Repeats passes over the fields with a formula until nothing changes, at most 61 passes.
void ApplyFieldFormulas(const RecArchivio& archive, std::string& recordText);
inline constexpr int MaxFormulaPasses = 61;

// Saving an element: formulas applied, text stored, record rewritten keeping the code on file.
// False (with the error shown) when the element is nil or the record could not be written.
bool UpdateElement(RecArchivio& archive, PuntElem element, const std::string& recordText);
bool UpdateElementInOpenFile(RecArchivio& archive, PuntElem element, const std::string& recordText);
// What a save that checks the record on file first found.
enum class ElementUpdate { Written, Failed, ChangedOnDisk };
// As UpdateElement, but only while the element's record on file still holds `shownText`, the text the
// editor showed: a record another workstation changed since then is left as it is (ChangedOnDisk), in
// memory and on file, so that its change is never overwritten unseen.
ElementUpdate UpdateElementIfUnchanged(RecArchivio& archive, PuntElem element, const std::string& shownText,
                                       const std::string& recordText);

}  // namespace archives

namespace archives {
// The values of the table linked to the archive's field of a predefined role, upper-cased, as one
// "|"-list; empty when the role has no field or the field no table.
void ListArchiveFieldTableValues(const RecArchivio* archive, int predefinedField, std::string& result);
}  // namespace archives
