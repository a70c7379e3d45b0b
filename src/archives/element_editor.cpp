/*
 * Holds the steps an element's edit form goes through. A record is turned into trimmed field
 * values indexed from 1, and any preset values are laid over them. Each typed field then goes
 * through ConfirmFieldValue, which reformats it, fills the town's parts, checks VAT and fiscal
 * codes and runs the field formulas. The values become a record again for SaveModifiedElement or
 * InsertNewElement. The three preset strings are the only state shared between calls: they persist
 * until ClearPresetFieldValues empties them. Deletion, element folders and a text-file clipboard
 * of field values complete the editor's file work.
 */
#include "archives/element_editor.h"

#include "archives/element_index.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "archives/archive_hooks.h"
#include "archives/archive_load.h"
#include "archives/code_checks.h"
#include "archives/element_codes.h"
#include "archives/field_values.h"
#include "archives/municipalities.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "core/required_hooks.h"
#include "platform/text_file.h"

namespace archives {

// Three parallel lists, one entry each per AddPresetFieldValue call: the predefined field number
// and offset end with "|", and the value is bar-encoded. They stay aligned only because every call
// appends to all three. ApplyPresetFieldValues reads them without emptying them.
std::string PresetFieldNumbers;
std::string PresetFieldOffsets;
std::string PresetFieldValues;

namespace {


// A value longer than the field's width is cut to it. A negative width gives an empty text rather
// than a failing substr.
std::string CutToField(const RecArchivio& archive, int n, const std::string& value) {
    const int width = archive.DatiCampi[size_t(n)].LunghCampo;
    return int(value.size()) > width ? value.substr(0, size_t(std::max(0, width))) : value;
}

// The field's name as messages quote it, e.g. Campo "Città".
std::string Quoted(const RecArchivio& archive, int n) {
    return "Campo \"" + archive.DatiCampi[size_t(n)].NomeCampo + "\"";
}

// The record's predefined field p, trimmed; fields 1, 3 and 4 go to the stock hook, and 22 is read
// as the stock.
std::string PredefinedText(const RecArchivio& archive, const std::string& record, int p) {
    std::string text;
    GetPredefinedFieldText(archive, record, p, text);
    return core::TrimBlanks(text);
}

bool IsArticlesKind(const RecArchivio& archive) { return archive.TipoArc7 == AArticoli78; }

// Passes today's date, the stock before and after, and fields 1, 3 and 4 of the record to the
// required stock hook. `kind` is 9 for a modification and 8 for an insertion, as the callers pass
// it.
void RecordStock(int kind, const std::string& oldStock, const std::string& newStock, const RecArchivio& archive,
                 const std::string& record, const std::string& party) {
    core::CallRequiredHook(ArchiveServices.RecordStockAdjustment, "archives::ArchiveServices.RecordStockAdjustment",
                           kind, core::TodayDay, core::TodayMonth, core::TodayYear, "", oldStock, newStock,
                           PredefinedText(archive, record, 1), PredefinedText(archive, record, 3),
                           PredefinedText(archive, record, 4), "", party);
}

std::string LogSubject(const RecArchivio& archive, const std::string& record) {
    return PredefinedText(archive, record, 1);
}

// Fields in the order the editor lists them, then every field not listed.
std::vector<int> EditorFieldOrder(const RecArchivio& archive) {
    std::vector<int> order;
    // Bounded both by the count of listed fields and by MaxArchiveFields. A listed number that is
    // not a field of the archive is skipped.
    for (int k = 1; k <= archive.AritaAtt2_0Ana1Ric[0] && k <= MaxArchiveFields; ++k) {
        const int n = archive.DatiCampi[size_t(k)].CorrDaAttANum21_0Ana1Ric[0];
        if (IsArchiveField(archive, n)) order.push_back(n);
    }
    return order;
}

}  // namespace

// The only editor state is the preset lists, so resetting clears just those.
void ResetElementEditorState() { ClearPresetFieldValues(); }

void ClearPresetFieldValues() {
    PresetFieldNumbers.clear();
    PresetFieldOffsets.clear();
    PresetFieldValues.clear();
}

// A predefined field of 0 or less is dropped before anything is appended, so the three lists never
// fall out of step.
void AddPresetFieldValue(const std::string& value, int predefinedField, int offset) {
    if (predefinedField <= 0) return;
    PresetFieldNumbers += core::IntToTextBlankZero(predefinedField) + "|";
    PresetFieldOffsets += core::IntToTextBlankZero(offset) + "|";
    PresetFieldValues += core::EncodeBarField(value);
}

void AddPresetField(const std::string& value, int predefinedField) { AddPresetFieldValue(value, predefinedField, 0); }

// Works on local copies, so the same presets can be applied to each new form until they are
// cleared. Each entry is written to the field its predefined number maps to, plus its offset:
// predefined 5 mapped to field 12 with offset 1 writes field 13. Returns true when any field was
// written.
bool ApplyPresetFieldValues(const RecArchivio& archive, FieldValues& values) {
    std::string numbers = PresetFieldNumbers, offsets = PresetFieldOffsets, texts = PresetFieldValues;
    bool changed = false;
    while (!numbers.empty()) {
        const int p = core::PopBarFieldInt(numbers);
        const int offset = core::PopBarFieldInt(offsets);
        const std::string value = core::TrimBlanks(core::PopBarField(texts));
        const int mapped = MapPredefinedField(archive, p);
        // An unmapped predefined field gives 0 whatever the offset, so the offset cannot turn it
        // into a real field.
        const int n = mapped > 0 ? mapped + offset : 0;
        if (!IsArchiveField(archive, n) || size_t(n) >= values.size()) continue;
        values[size_t(n)] = CutToField(archive, n, value);
        changed = true;
    }
    return changed;
}

FieldValues ValuesFromRecord(const RecArchivio& archive, const std::string& recordText) {
    // Index 0 is left unused so that field n sits at values[n]; a negative Arita still gives one
    // slot.
    FieldValues values(size_t(std::max(archive.Arita, 0) + 1));
    for (int n = 1; n <= archive.Arita && n <= MaxArchiveFields; ++n) {
        std::string text;
        GetFieldText(archive, recordText, n, text);
        values[size_t(n)] = core::TrimBlanks(text);
    }
    return values;
}

std::string RecordFromValues(const RecArchivio& archive, const FieldValues& values) {
    std::string record;
    // Every field passes its case rule before it is set into a blank record, so the stored text
    // follows the field's case setting whatever was typed.
    MakeBlankRecordText(record, true);
    for (int n = 1; n <= archive.Arita && size_t(n) < values.size(); ++n) {
        std::string cased;
        ApplyFieldCaseRule(archive, values[size_t(n)], n, cased);
        SetFieldText(archive, record, cased, n);
    }
    return record;
}

// Roles are given only in insert and modify mode. An articles archive checks only its colour field
// (predefined 51). Other archives take the town (4), when postcodes are updated and a province (5)
// or CAP (6) field exists, and the VAT (9) and fiscal (10) fields when their checks are on. The
// duplicate check applies to insertions only.
EditorCheckRoles GetEditorCheckRoles(const RecArchivio& archive, int mode) {
    EditorCheckRoles roles;
    if (mode != EditorInsert && mode != EditorModify) return roles;
    if (archive.DAT.TipoArchArticoliOk) {
        const int colour = MapPredefinedField(archive, 51);
        if (IsArchiveField(archive, colour)) roles.articleColour = colour;
    } else {
        const int town = MapPredefinedField(archive, 4);
        if (archive.DAT.AggiornareCapOk && IsArchiveField(archive, town) &&
            (IsArchiveField(archive, MapPredefinedField(archive, 5)) ||
             IsArchiveField(archive, MapPredefinedField(archive, 6))))
            roles.town = town;
        const int vat = MapPredefinedField(archive, 9);
        if (archive.DAT.ControllarePivaOk && IsArchiveField(archive, vat)) roles.vat = vat;
        const int fiscal = MapPredefinedField(archive, 10);
        if (archive.DAT.ControllareCFisOk && IsArchiveField(archive, fiscal)) roles.fiscal = fiscal;
    }
    if (mode == EditorInsert && archive.DAT.ContrDuplInserOk && IsArchiveField(archive, archive.DAT.CAMPO_EL_CONTR))
        roles.duplicate = archive.DAT.CAMPO_EL_CONTR;
    return roles;
}

// Returns whether other fields changed and whether the typed value was refused. values[field] is
// rewritten in every case, so the caller shows the stored form.
FieldConfirmation ConfirmFieldValue(const RecArchivio& archive, const EditorCheckRoles& roles, int mode, int field,
                                    const std::string* aboveValue, FieldValues& values, const TownLookUp& lookUpTown,
                                    const std::string* previousValue) {
    if (!IsArchiveField(archive, field) || size_t(field) >= values.size()) return {};
    bool refused = false;
    const INF_CAMPI& f = archive.DatiCampi[size_t(field)];
    std::string v = values[size_t(field)];
    // "+" copies the value of the field above when one is given; any other text loses control
    // characters and repeated blanks.
    if (aboveValue && v == "+") v = *aboveValue;
    else v = core::TrimBlanks(core::CollapseSpaces(core::RemoveControlChars(v)));
    bool others = false;

    // Yields an empty text for a predefined field the archive lacks, so the lookups below need no
    // checks of their own.
    const auto valueOf = [&](int predefined) {
        const int n = MapPredefinedField(archive, predefined);
        return IsArchiveField(archive, n) && size_t(n) < values.size() ? values[size_t(n)] : std::string();
    };
    // A town confirmed again (passed through, or the element opened) keeps its text as it stands.
    const bool townChanged = !previousValue || !IsSameTownName(*previousValue, v);
    // The town replaced another while the address still holds that town's CAP: the CAP goes with the town.
    const bool townReplaced = field == roles.town && townChanged && previousValue && !core::IsBlank(*previousValue) &&
                              lookUpTown && IsPostcodeOfTown(*previousValue, valueOf(6));
    // Skipped when the country field names a foreign country. When the lookup succeeds,
    // MunicipalityName, Province, Code and Region hold what it found.
    if (field == roles.town && !core::TrimBlanks(v).empty() && lookUpTown && !IsForeignCountryPrefix(valueOf(50)) &&
        lookUpTown(v, valueOf(6), valueOf(5), townChanged, townReplaced)) {
        // Only a changed town takes the found name; FillMunicipalityParts fills province, CAP and
        // region. The CAP is flagged for replacement when the town replaced another whose CAP it
        // held.
        if (townChanged) v = core::TrimBlanks(MunicipalityName);
        const std::pair<int, std::string> found[] = {
            {5, MunicipalityProvince}, {6, MunicipalityCode}, {7, MunicipalityRegion}};
        std::vector<MunicipalityPart> parts;
        for (const auto& [p, text] : found) {
            const int n = MapPredefinedField(archive, p);
            if (IsArchiveField(archive, n) && size_t(n) < values.size())
                parts.push_back({archive.DatiCampi[size_t(n)].NomeCampo, &values[size_t(n)],
                                 CutToField(archive, n, core::TrimBlanks(text)), p == 6 && townReplaced});
        }
        others = FillMunicipalityParts(parts, v, townChanged);
    }

    // NUMOK 1 fields are numbers and NUMOK 2 fields dates; the automatic-code field is a number
    // that keeps its padding.
    if (f.NUMOK == 1 && archive.DAT.InserCodAutoOk && field == archive.DAT.NUMC_CODICE_AUT) {
        // The automatic code keeps the leading zeros it was given: stored as it is shown ("0001", not "1").
        v = AutomaticCodeAsStored(archive, v);
    } else if (f.NUMOK == 1) {
        // Reformatted with the field's ARRNM setting. If separators push it past the width, dots
        // become blanks and are dropped: "1.234.567" in a 7-wide field is stored as "1234567".
        v = core::ReformatNumberFieldText(v, f.ARRNM);
        // Too long with its thousands separators: the plain digits fit better than a cut number.
        if (int(v.size()) > f.LunghCampo) v = core::RemoveSpaces(core::ReplaceChar(v, '.', ' '));
    } else if (f.NUMOK == 2) {
        // A typed day that does not exist is refused and the field keeps the date it had; a date confirmed
        // again unchanged is left as it stands.
        const std::string before = previousValue ? *previousValue : std::string();
        // Compared trimmed, and the untrimmed previous text is restored, so confirming an
        // untouched date changes nothing.
        if (v == core::TrimBlanks(before)) {
            v = before;
        } else if (!core::CheckTypedDate(f.NomeCampo, v)) {
            v = before;
            refused = true;
        } else {
            // An 8-wide field takes the short form of the date.
            v = core::ShortenDateText(core::ReformatOptionalDateText(v), f.LunghCampo == 8);
        }
    } else if (f.ARRNM > 0) {
        // Plain text fields with ARRNM above 0 follow the field's case rule.
        std::string cased;
        ApplyFieldCaseRule(archive, v, field, cased);
        v = cased;
    }
    // A VAT number of another country is kept as that country writes it: the Italian rules (11 digits,
    // the check digit) do not apply, and it is never cut to the field: one that does not fit is refused.
    const int countryField = MapPredefinedField(archive, 50);
    const bool hasCountry = IsArchiveField(archive, countryField) && size_t(countryField) < values.size();
    const std::string country = hasCountry ? values[size_t(countryField)] : "";
    // Returns early: neither the Italian checks, the country recheck nor the duplicate warning run
    // for a foreign number. Formulas still do.
    if (field == roles.vat && !core::IsBlank(v) && IsForeignVatNumber(v, country)) {
        const std::string number = ForeignVatNumberText(v);
        const std::string problem = DescribeForeignVatNumberProblem(number);
        if (!problem.empty()) core::ReportError("Partita IVA errata: " + problem);
        refused = !problem.empty() || int(number.size()) > f.LunghCampo;
        if (int(number.size()) > f.LunghCampo) {
            core::ReportError(Quoted(archive, field) + ": la Partita IVA " + number + " ha " +
                              std::to_string(number.size()) + " caratteri, il campo ne contiene " +
                              std::to_string(f.LunghCampo) +
                              ". Allungare il campo nella struttura dell'archivio per registrarla; il campo resta "
                              "com'era");
            // A number too long for the field leaves the field as it was, empty when there was no
            // previous value; it is never cut.
            values[size_t(field)] = previousValue ? *previousValue : std::string();
        } else {
            values[size_t(field)] = number;
        }
        if (mode == EditorInsert || mode == EditorModify) others = ApplyEditorFormulas(archive, values) || others;
        return {others, refused};
    }
    // Blanks are dropped only when the text overflows, before the cut below.
    if ((field == roles.vat || field == roles.fiscal || field == roles.articleColour) && int(v.size()) > f.LunghCampo)
        v = core::RemoveSpaces(v);
    if (field == roles.vat) {
        // A valid number typed with its country prefix ("IT...") is stored as the bare number: cut to the
        // field with the prefix in it, it would become a wrong number.
        const std::string bare = core::RemoveSpaces(v);
        // "IT" and eleven valid digits (13 characters) are stored as the eleven digits.
        if (bare.size() == 13 && CheckVatNumber(bare)) v = bare.substr(2);
    }
    // Nine or ten digits are an Italian number that lost its leading zeros only when the zeros make it one:
    // any other number stays as typed (it may be another country's, whose prefix is still to be typed).
    if (field == roles.vat && (v.size() == 9 || v.size() == 10) && CheckVatNumber(core::PadLeftZeros(v, 11)))
        v = core::PadLeftZeros(v, 11);
    // From here the value fits the field.
    v = CutToField(archive, field, v);

    // Checked without blanks, so "0123 4567 890" is checked as eleven digits.
    const std::string plain = core::RemoveSpaces(v);
    if (!plain.empty() && (field == roles.vat || field == roles.fiscal)) {
        bool vatWrong = field == roles.vat && !CheckVatNumber(plain);
        bool fiscalWrong = false;
        // The fiscal field is upper-cased and also accepts a valid VAT number, since a company's
        // fiscal code is its VAT number.
        if (field == roles.fiscal) {
            v = core::UpperText(v);
            const std::string upper = core::UpperText(plain);
            fiscalWrong = !CheckFiscalCode(upper) && !CheckVatNumber(upper);
        }
        // With two fields each wrong value is told and refused. With one shared field, the value
        // is refused only when it is neither a VAT number nor a fiscal code.
        if (roles.vat != roles.fiscal) {
            if (vatWrong) {
                // With no country yet the number was taken for an Italian one: say how another country's is given.
                std::string text = VatNumberErrorText(plain);
                // The hint is added only when the archive has a country field and it is still
                // blank.
                if (hasCountry && core::IsBlank(country))
                    text += ".\r\nUna Partita IVA estera si scrive con il prefisso del paese (es. DE123456789), "
                            "oppure si compila il campo \"" + core::TrimBlanks(archive.DatiCampi[size_t(countryField)].NomeCampo) +
                            "\": la Partita IVA viene allora controllata di nuovo.";
                core::ReportError(text);
            }
            if (fiscalWrong) core::ReportError(FiscalCodeErrorText(plain));
            refused = vatWrong || fiscalWrong;
        } else if (vatWrong && fiscalWrong) {
            core::ReportError(FiscalDataErrorText(f.NomeCampo, plain));
            refused = true;
        }
    }
    // Stored even when refused: the caller decides from the flag whether the cursor stays.
    values[size_t(field)] = v;

    // A country prefix changed: the VAT number already typed is checked again against it, as if typed now.
    if (field == countryField && roles.vat > 0 && size_t(roles.vat) < values.size() && previousValue &&
        core::UpperText(core::TrimBlanks(*previousValue)) != core::UpperText(core::TrimBlanks(v)) &&
        !core::IsBlank(values[size_t(roles.vat)])) {
        const std::string vatBefore = values[size_t(roles.vat)];
        // A number the new country refuses is told; the cursor stays with the country just typed.
        (void)ConfirmFieldValue(archive, roles, mode, roles.vat, nullptr, values, {}, &vatBefore);
        others = others || values[size_t(roles.vat)] != vatBefore;
    }

    // Formulas run after every confirmation in both modes, so a derived field follows the value
    // just stored.
    if (mode == EditorInsert || mode == EditorModify) others = ApplyEditorFormulas(archive, values) || others;

    // Only a warning: the duplicate value stays and is not refused.
    if (field == roles.duplicate && !core::TrimBlanks(values[size_t(field)]).empty() &&
        IsDuplicateControlValue(archive, values[size_t(field)]))
        core::ShowWarning("ATTENZIONE, campo duplicato");
    return {others, refused};
}

// Fields are taken in editor order and then in number order, so listed fields are visited twice
// per pass. A formula (containing "[") fills only an empty field, unless it starts with "#". Each
// result is also set into the working record, so later formulas see it. Passes repeat until
// nothing changes or MaxFormulaPasses is reached; returns true when a pass changed anything.
bool ApplyEditorFormulas(const RecArchivio& archive, FieldValues& values) {
    std::vector<int> order = EditorFieldOrder(archive);
    for (int n = 1; n <= archive.Arita && n <= MaxArchiveFields; ++n) order.push_back(n);
    bool any = false;
    std::string record = RecordFromValues(archive, values);
    for (int pass = 0; pass < MaxFormulaPasses; ++pass) {
        bool changed = false;
        for (int n : order) {
            if (size_t(n) >= values.size()) continue;
            const std::string formula = core::TrimBlanks(archive.DatiCampi[size_t(n)].LFORM);
            if (formula.find('[') == std::string::npos) continue;
            const std::string current = values[size_t(n)];
            if (!core::TrimBlanks(current).empty() && formula[0] != '#') continue;
            const std::string fresh = CutToField(archive, n, core::TrimBlanks(
                EvaluateFieldFormula(n, current, formula, archive, record)));
            if (fresh == current) continue;
            values[size_t(n)] = fresh;
            SetFieldText(archive, record, fresh, n);
            // "" and "0" are the same number: they must not keep a pass going.
            if (current + fresh != "0") changed = true;
        }
        if (!changed) break;
        any = true;
    }
    return any;
}

// True means the change must be undone. Rule 2 is enforced even when the check box is not ticked.
// Rules 1 and 4 ask for confirmation only when modifying. Rule 3 only warns about an empty value,
// and not while the field is still current.
bool CheckModificationRule(const RecArchivio& archive, int field, int mode, bool checkTicked,
                           const std::string& oldValue, const std::string& newValue, bool stillCurrent) {
    if (!IsArchiveField(archive, field) || (mode != EditorInsert && mode != EditorModify)) return false;
    const int rule = archive.DatiCampi[size_t(field)].MODIF;
    if (!checkTicked && rule != 2) return false;
    if (oldValue != newValue) {
        if (rule == 2) {
            core::ReportError(Quoted(archive, field) + " non modificabile (sbloccabile da Archivi ... Dati Campi)");
            return true;
        }
        if ((rule == 1 || rule == 4) && mode == EditorModify && !core::AskYesNo("Confermi variazione")) return true;
    }
    if (rule == 3 && !stillCurrent && core::TrimBlanks(newValue).empty())
        core::ShowWarning(Quoted(archive, field) + " obbligatorio");
    return false;
}

// Rule 4 fields must be left empty on insertion: any text, a lone blank included, is warned about
// and returns true.
bool CheckInsertTimeRule(const RecArchivio& archive, int field, int mode, bool checkTicked, const std::string& value) {
    if (mode != EditorInsert || !checkTicked || !IsArchiveField(archive, field)) return false;
    if (archive.DatiCampi[size_t(field)].MODIF != 4 || value.empty()) return false;
    core::ShowWarning(Quoted(archive, field) + " da non inserire");
    return true;
}

// The barcode is advanced in archive.DAT.UltimoCodBar itself. On several workstations
// ComputeNextBarcode then starts from the shared value just loaded and saves the one it issues.
void FillAutomaticCodes(RecArchivio& archive, FieldValues& values) {
    const int n = archive.DAT.NUMC_CODICE_AUT;
    if (archive.DAT.InserCodAutoOk && IsArchiveField(archive, n) && size_t(n) < values.size()) {
        const double code = ComputeNextAutomaticCode(archive, AutomaticCodeWidth(archive));
        values[size_t(n)] = FormatAutomaticCode(archive, code);
    }
    const int b = archive.DAT.NumCCodBarAuto;
    if (archive.DAT.InsCodBarAutoOk && IsArchiveField(archive, b) && size_t(b) < values.size() &&
        ComputeNextBarcode(archive, archive.DAT.UltimoCodBar)) {
        values[size_t(b)] = CutToField(archive, b, std::to_string(static_cast<long long>(archive.DAT.UltimoCodBar)));
    }
}

// The automatic code is checked before anything is written; a code another element holds fails the
// save with a message. Stock is read from predefined field 22 of both records, so a changed stock
// is recorded as a movement once the write succeeds.
ElementUpdate SaveModifiedElement(RecArchivio& archive, PuntElem element, const std::string& oldRecord,
                                  const std::string& newRecord, const std::string& caption, bool beep) {
    const bool articles = IsArticlesKind(archive);
    const std::string oldStock = articles ? PredefinedText(archive, oldRecord, 22) : std::string();
    const std::string newStock = articles ? PredefinedText(archive, newRecord, 22) : std::string();
    // A code typed over is stored only while no other element holds it: two elements with one code
    // would be one client to the user and two to the documents.
    const int codeField = archive.DAT.NUMC_CODICE_AUT;
    if (IsArchiveField(archive, codeField)) {
        std::string before, after;
        GetFieldText(archive, oldRecord, codeField, before);
        GetFieldText(archive, newRecord, codeField, after);
        if (core::TrimBlanks(before) != core::TrimBlanks(after) &&
            AutomaticCodeHeldByAnother(archive, element, after)) {
            core::ReportError("Il codice " + AutomaticCodeAsStored(archive, after) +
                              " \xE8 gi\xE0 di un altro elemento: la modifica "
                              "non \xE8 stata salvata.");
            return ElementUpdate::Failed;
        }
    }
    if (beep) core::GetMessageBackend()->Beep();
    // A failure below is told once, with its file and cause.
    const core::CommandFailure failure;
    // Only on several workstations was the shown record read from file; on one, memory is the file.
    const ElementUpdate result =
        core::MultiWorkstationEnabled ? UpdateElementIfUnchanged(archive, element, oldRecord, newRecord)
        : UpdateElement(archive, element, newRecord) ? ElementUpdate::Written
                                                     : ElementUpdate::Failed;
    // An update not written (Failed, or any other result UpdateElementIfUnchanged gives) is
    // returned without logging or stock movement.
    if (result != ElementUpdate::Written) return result;
    core::WriteActivityLog(ArchiveActivityLogArea, caption + ": " + LogSubject(archive, newRecord));
    if (articles && oldStock != newStock) RecordStock(9, oldStock, newStock, archive, newRecord, "Modifica Anagrafica");
    return result;
}

// A blank control field needs a "Yes" to go on. A duplicate one asks only when the final duplicate
// check is on. Returns nullptr when the user declines or nothing was written.
PuntElem InsertNewElement(RecArchivio& archive, const std::string& record, const std::string& caption) {
    const int control = archive.DAT.CAMPO_EL_CONTR;
    if (IsArchiveField(archive, control)) {
        std::string value;
        GetFieldText(archive, record, control, value);
        value = core::TrimBlanks(value);
        if (value.empty()) {
            if (!core::AskYesNo(Quoted(archive, control) + " vuoto confermi inserimento")) return nullptr;
        } else if (archive.DAT.ContrDuplFinalOk && IsDuplicateControlValue(archive, value) &&
                   !core::AskYesNo(Quoted(archive, control) + " duplicato confermi inserimento")) {
            return nullptr;
        }
    }
    std::string stored = record;
    // The code is the archive's only once the file holds the element: a failed insert gives it back.
    const int keptHighestCode = archive.MAX_NUMCOD_EL, keptCount = archive.NUM_EL_ARCH;
    // Allocation advances MAX_NUMCOD_EL and NUM_EL_ARCH, which is why both were kept just above.
    int code = AllocateElementCode(archive);
    std::string replacedCode;
    core::CommandFailure failure;
    // May raise `code` past one already on file and replace the automatic code in `stored`.
    const int recordNumber = AppendNewElementRecord(archive, stored, code, replacedCode);
    if (recordNumber < 0) {
        archive.MAX_NUMCOD_EL = keptHighestCode;
        archive.NUM_EL_ARCH = keptCount;
        // A "No" to a wait ends the command: nothing failed to tell.
        if (core::WaitGivenUp()) failure.Clear();
        else failure.Tell("Inserimento non riuscito");
        return nullptr;
    }
    // NumCodAuto -1 makes ComputeNextAutomaticCode read the element's code again the next time it
    // runs.
    auto* element = new ELEM;
    element->STR_ELEM.s = stored;
    element->NumCodAuto = -1;
    element->CodiceInt = code;
    element->NUM_REC = recordNumber;
    element->ValidoGrd = element->ValidoSel = true;
    element->NREC_FILE1 = element->NREC_FILE2 = 99999999;
    // The new element goes to the end of the list, matching its place as the last record appended.
    PuntElem last = FindLastElement(archive.PE);
    element->Pprec = last;
    if (last) last->Psucc = element;
    else archive.PE = element;
    ++archive.NUM_EL_ARCH;
    NoteElementAppended(archive, element);
    // The code may have been raised above the counter by the file check: the counter follows it.
    archive.MAX_NUMCOD_EL = std::max(archive.MAX_NUMCOD_EL, code);
    core::WriteActivityLog(ArchiveActivityLogArea, caption + ": " + LogSubject(archive, stored));
    // The stock movement follows the stored element: an insert that failed moves no stock.
    if (IsArticlesKind(archive)) {
        const std::string stock = PredefinedText(archive, stored, 22);
        if (!stock.empty()) RecordStock(8, "", stock, archive, stored, "Inserisci in Anagrafica");
    }
    // Tells both the code that was typed and the one stored instead.
    if (!replacedCode.empty()) {
        std::string given;
        GetFieldText(archive, stored, archive.DAT.NUMC_CODICE_AUT, given);
        core::ShowInfo("Il codice " + replacedCode + " \xE8 gi\xE0 di un altro elemento: l'elemento \xE8 stato "
                       "salvato con il codice " + core::TrimBlanks(given));
    }
    return element;
}

// The code named is the automatic code when automatic codes are on, else predefined field 8, else
// the internal code. An element with field 8 "C042" and no automatic code gets "... salvato con il
// codice C042."
std::string InsertedElementNotice(const RecArchivio& archive, const ELEM& element) {
    std::string code;
    for (const int field :
         {archive.DAT.InserCodAutoOk ? archive.DAT.NUMC_CODICE_AUT : 0, MapPredefinedField(archive, 8)}) {
        if (!code.empty() || !IsArchiveField(archive, field)) continue;
        GetFieldText(archive, element.STR_ELEM.s, field, code);
        code = core::TrimBlanks(code);
    }
    if (code.empty()) code = std::to_string(element.CodiceInt);
    return "Inserimento effettuato: " + GetArchiveKindSingularName(archive.TipoArc7) + " salvato con il codice " +
           code + ".";
}

// True only when exactly this one element was removed.
bool DeleteEditedElement(RecArchivio& archive, PuntElem element, const std::string& caption, bool writeLog) {
    return element && DeleteEditedElements(archive, {element}, caption, writeLog) == 1;
}

// Records are deleted on disk first. Only the elements the disk reports deleted are logged, lose
// their photo, and are unlinked and freed; the rest stay listed. Returns how many were removed.
int DeleteEditedElements(RecArchivio& archive, const std::vector<PuntElem>& elements, const std::string& caption,
                         bool writeLog) {
    if (elements.empty()) return 0;
    core::CommandFailure failure;
    // On the disk first, all of them under one sync; the list changes only for those the disk holds deleted.
    std::vector<PuntElem> deleted;
    const bool written = DeleteElementRecords(archive, elements, deleted);
    if (!written || deleted.size() < elements.size()) failure.Tell("Cancellazione non riuscita");
    for (PuntElem element : deleted) {
        // The log says what was done: an element still in the archive is not logged as deleted.
        if (writeLog)
            core::WriteActivityLog(ArchiveActivityLogArea, caption + ": " + LogSubject(archive, element->STR_ELEM.s));
        std::string photo;
        GetElementPhotoPath(archive, element, photo);
        core::DeleteFileIfExists(photo);
        // Told while the element's links are still intact, before it leaves the list.
        NoteElementRemoving(archive, element);
        if (archive.PE == element) archive.PE = element->Psucc;
        if (element->Pprec) element->Pprec->Psucc = element->Psucc;
        if (element->Psucc) element->Psucc->Pprec = element->Pprec;
        // The current element pointer is cleared so that it never refers to freed memory.
        if (archive.PElemtr == element) archive.PElemtr = nullptr;
        delete element;
        if (archive.NUM_EL_ARCH > 0) --archive.NUM_EL_ARCH;
    }
    return static_cast<int>(deleted.size());
}

// The folder is File_Archiviati/<kind>/<name>, made when absent. The name is taken from a field
// chosen by TpGestCartInCampo: articles use predefined 1, 2 or 3; other archives 8, 1 or 10. With
// no name the code padded to six digits is used ("42" gives "000042"), and "Def" when there is
// neither.
std::string GetElementFolderPath(const RecArchivio& archive, const FieldValues& values, int code) {
    std::string kindFolder;
    if (&archive == ContactsArchive) kindFolder = core::TrimBlanks(archive.NOME_ARCH7);
    else if (IsArticlesKind(archive)) kindFolder = "Articoli";
    else if (archive.TipoArc7 == AClienti7) kindFolder = "Clienti";
    else kindFolder = "Fornitori";
    const int mode = archive.DAT.TpGestCartInCampo;
    int p = 0;
    if (archive.DAT.TipoArchArticoliOk) p = mode == 2 ? 2 : mode == 3 ? 3 : 1;
    else p = mode == 2 ? 1 : mode == 3 ? 10 : 8;
    const int n = MapPredefinedField(archive, p);
    std::string name = IsArchiveField(archive, n) && size_t(n) < values.size() ? values[size_t(n)] : std::string();
    // Plain letters only, as the folders already made are named: an element finds its folder again.
    name = core::SafeAsciiNameChars(core::TrimBlanks(name));
    if (name.empty() && code > 0) name = core::IntToZeroPaddedText(code, 6);
    if (name.empty()) name = "Def";
    const std::string folder = core::BuildPath(
        core::ArchivesFolder, "File_Archiviati/" + core::SafeAsciiNameChars(kindFolder) + "/" + name);
    core::EnsureFolder(folder);
    return folder;
}

// Canonical paths resolve links and "..". The "/" added after the root keeps a sibling folder
// whose name merely begins with the root's from counting as inside.
bool IsFolderInsideArchives(const std::string& folder) {
    const QFileInfo target(platform::ToQtPath(core::TrimBlanks(folder)));
    const QFileInfo root(platform::ToQtPath(core::ResolveFolder(core::ArchivesFolder)));
    if (!target.exists() || !target.isDir() || !root.isDir()) return false;
    const QString t = target.canonicalFilePath();
    const QString r = root.canonicalFilePath();
    return !t.isEmpty() && !r.isEmpty() && (t == r || t.startsWith(r + "/"));
}

// A cost field is hidden only while CostFieldsState is 2.
bool IsHiddenCostField(const RecArchivio& archive, int field) {
    return CostFieldsState == 2 && IsArticleCostField(archive, field);
}

std::string GetElementClipboardPath() { return core::BuildPath(core::ExchangeFolder, "AppuntiAnagrafica.txt"); }

// Writes one line per field from 1 to Arita, so line n-1 always belongs to field n. A hidden cost
// field writes an empty line rather than being skipped, which keeps the positions aligned.
bool WriteElementClipboard(const RecArchivio& archive, const FieldValues& values) {
    std::vector<std::string> lines;
    for (int n = 1; n <= archive.Arita && n <= MaxArchiveFields; ++n) {
        const std::string v = size_t(n) < values.size() && !IsHiddenCostField(archive, n) ? values[size_t(n)] : "";
        lines.push_back(core::CleanText(v));
    }
    core::EnsureFolder(core::ResolveFolder(core::ExchangeFolder));
    const bool ok = platform::WriteTextLines(GetElementClipboardPath(), lines);
    if (!ok) core::AppendDebugMessage("SalvaInAppunti");
    return ok;
}

// Line n-1 fills field n, cut to its width. Fields past the file's last line are blanked, and
// hidden cost fields keep their current values.
bool ReadElementClipboard(const RecArchivio& archive, FieldValues& values) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(GetElementClipboardPath(), lines)) {
        core::AppendDebugMessage("CaricaDaAppunti");
        return false;
    }
    for (int n = 1; n <= archive.Arita && n <= MaxArchiveFields && size_t(n) < values.size(); ++n) {
        if (IsHiddenCostField(archive, n)) continue;
        const std::string line = size_t(n - 1) < lines.size() ? core::TrimBlanks(lines[size_t(n - 1)]) : std::string();
        values[size_t(n)] = CutToField(archive, n, line);
    }
    return true;
}

}  // namespace archives
