#pragma once
// The rules of the element editor, apart from its window: how a typed value is normalised and
// checked when confirmed, the modification rules of fields, the formulas evaluated while editing,
// the automatic code and barcode, the preset values of the next insert, and the saving, inserting
// and deleting of an element with their locks, log lines and stock movements.
//
// Values are handled as a vector indexed by field number (1..Arita; entry 0 unused).
//
// An element is read from file only once its named lock is held (a workstation that waited at "Riprovare" sees what
// the holder saved or deleted); on several workstations a save is written only while the record on file is still the
// one shown (UpdateElementIfUnchanged), otherwise the user is offered the record as now saved. A new element's codes
// are checked under the archive's exclusive slot (element_codes.h AppendNewElementRecord): a code another record
// holds is never stored.
#include <functional>
#include <string>
#include <vector>

#include "archives/archive_model.h"
#include "archives/field_values.h"

namespace archives {

enum EditorMode : int { EditorInsert = -1, EditorModify = 0, EditorView = 1, EditorDelete = 2 };

using FieldValues = std::vector<std::string>;

// ---- Preset values of the next insert ("|"-lists of predefined numbers, offsets and values).
extern std::string PresetFieldNumbers;
extern std::string PresetFieldOffsets;
extern std::string PresetFieldValues;
void ClearPresetFieldValues();
void AddPresetFieldValue(const std::string& value, int predefinedField, int offset);
void AddPresetField(const std::string& value, int predefinedField);
// Writes the presets into the values; true when some field was set.
bool ApplyPresetFieldValues(const RecArchivio& archive, FieldValues& values);

// ---- Values and records.
FieldValues ValuesFromRecord(const RecArchivio& archive, const std::string& recordText);
// Every field after its case rule, into a blank record text.
std::string RecordFromValues(const RecArchivio& archive, const FieldValues& values);

// ---- Checks on confirming a value.
struct EditorCheckRoles {
    int town = -1, vat = -1, fiscal = -1, articleColour = -1, duplicate = -1;
};
EditorCheckRoles GetEditorCheckRoles(const RecArchivio& archive, int mode);

// Normalises values[field] as confirmed (cleaning, town look-up, number/date format, VAT padding,
// width), reports wrong VAT numbers, fiscal codes and duplicates (the value stays) and, in insert
// and modify mode, applies the formulas. `aboveValue` is the value of the editor row above (nullptr
// on the first row): a cell holding "+" takes it. `lookUpTown` finds a municipality by name and
// leaves it in the Municipality* results (the window's look-up, LookUpTownOfAddress, which may show the
// list), given the CAP and province the element holds, whether the town was just changed and whether it
// replaced another town (`previousValue` not blank); empty skips the look-up, and so does a counterpart
// whose fiscal country prefix is not Italy's. A town found fills the province, CAP and region by
// FillMunicipalityParts: values already there are replaced only when the town differs from
// `previousValue` (the value the field held before this confirmation; nullptr: none) and the user agrees;
// a town that replaced another one puts its CAP in that question too, also when it gives none.
using TownLookUp = std::function<bool(const std::string& name, const std::string& typedCode,
                                      const std::string& typedProvince, bool townChanged, bool townReplaced)>;
struct FieldConfirmation {
    bool othersChanged = false;  // a field other than the typed one changed
    // The value was told as wrong (a VAT number, a fiscal code, a day that does not exist): the editor
    // keeps its cursor on it, so that the correction typed next lands there.
    bool refused = false;
};
FieldConfirmation ConfirmFieldValue(const RecArchivio& archive, const EditorCheckRoles& roles, int mode, int field,
                                    const std::string* aboveValue, FieldValues& values,
                                    const TownLookUp& lookUpTown = {}, const std::string* previousValue = nullptr);
// The editor's formula passes: editor fields first (in editor order), then every field.
// True when some value changed.
bool ApplyEditorFormulas(const RecArchivio& archive, FieldValues& values);

// Modification rule of field on leaving a row entered with `oldValue`; true when the old value
// must be put back (MODIF 2 always; MODIF 1/4 after a "No"). Reports "obbligatorio" for an empty
// MODIF 3 field that is no longer current.
bool CheckModificationRule(const RecArchivio& archive, int field, int mode, bool checkTicked,
                           const std::string& oldValue, const std::string& newValue, bool stillCurrent);
// A MODIF 4 field typed at insert: reported, true when the cell must be emptied.
bool CheckInsertTimeRule(const RecArchivio& archive, int field, int mode, bool checkTicked, const std::string& value);

// The automatic code and barcode of a new element, written into the values.
void FillAutomaticCodes(RecArchivio& archive, FieldValues& values);

// ---- Saving.
// Modify: formulas, memory and file, log line "caption: <field 1>", stock movement of kind 9 when
// the article's quantity changed. Failed (reported by the engine) when the record was not written. On
// several workstations `oldRecord` is the record as read from file when it was shown: when another
// workstation changed it since then, nothing is written (ChangedOnDisk; the caller offers to reload).
ElementUpdate SaveModifiedElement(RecArchivio& archive, PuntElem element, const std::string& oldRecord,
                                  const std::string& newRecord, const std::string& caption, bool beep);
// Insert: duplicate questions ("No" returns nullptr and inserts nothing), stock movement of kind 8,
// the new element appended to the list and to the file, log line. nullptr also when the append failed.
// An automatic code another element took meanwhile is replaced by the next free one, and the user told.
PuntElem InsertNewElement(RecArchivio& archive, const std::string& record, const std::string& caption);
// The notice of an element just inserted, naming the code the user finds it by: the automatic code
// field, else the "CODICE" field, else the internal code ("Inserimento effettuato: Cliente salvato
// con il codice 000012").
std::string InsertedElementNotice(const RecArchivio& archive, const ELEM& element);
// Delete: log line (unless `writeLog` is false), record marked deleted, photo removed, element
// unlinked and freed. "Cancellazione non riuscita" and false when the record was not marked.
bool DeleteEditedElement(RecArchivio& archive, PuntElem element, const std::string& caption, bool writeLog);
// The same for many elements in one command ("Cancella tutti"): their records marked deleted under one hold
// of the archive's file and one sync; only then do they leave the list. A write or sync that fails leaves
// every one of them as it was; an element whose record another workstation deleted meanwhile stays listed.
// Either is told once ("Cancellazione non riuscita"). The number of elements deleted.
int DeleteEditedElements(RecArchivio& archive, const std::vector<PuntElem>& elements, const std::string& caption,
                         bool writeLog);

// ---- Element helpers.
// The element's archive folder (created when missing); empty when the field-path mode names a
// field that is not defined ("Campo "Percorso cartella" non definito" reported) or is blank.
std::string GetElementFolderPath(const RecArchivio& archive, const FieldValues& values, int code);
// True when the folder is an existing folder inside the archive folder: only those are opened.
bool IsFolderInsideArchives(const std::string& folder);
// Hidden article cost fields are neither copied nor pasted for a user who may not see them.
bool IsHiddenCostField(const RecArchivio& archive, int field);
std::string GetElementClipboardPath();
bool WriteElementClipboard(const RecArchivio& archive, const FieldValues& values);
bool ReadElementClipboard(const RecArchivio& archive, FieldValues& values);

// Log area of the archives' activity log.
inline constexpr int ArchiveActivityLogArea = 1;
// More chosen elements than this are logged with one count line instead of one line each.
inline constexpr int MaxLoggedDeletions = 600;

void ResetElementEditorState();

}  // namespace archives
