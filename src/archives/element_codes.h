#pragma once
// Internal element codes (allocation and repair of duplicates), the automatic numeric code and
// barcode proposed on insertion, the duplicate check, element photo paths, note markers and the
// names of element locks.
#include <string>

#include "archives/archive_model.h"

namespace archives {

// The next internal code: MAX_NUMCOD_EL + 1, or the smallest free code once the counter is near
// its end (or far above the element count in single-workstation mode).
int AllocateElementCode(RecArchivio& archive);

// Gives every element that shares its code with an earlier one a new code, on file too, and lists
// the pairs in the archive error list. True when a pair was found.
bool RepairDuplicateElementCodes(RecArchivio& archive);

// Highest numeric code of the NUMC_CODICE_AUT field + 1 (1 for an empty archive; 0 without the field),
// among the listed elements and, on several workstations, the records on file.
double ComputeNextAutomaticCode(RecArchivio& archive, int maximumDigits);
// How many digits an automatic code has (the field's width, or LUNG_CODICE_AUT when smaller), and the
// code as the field holds it, padded with zeros to them; 0 and empty without the field.
int AutomaticCodeWidth(const RecArchivio& archive);
std::string FormatAutomaticCode(const RecArchivio& archive, double code);
// A typed automatic code written as the archive writes its codes ("2" -> "0002"), so that a message
// names the typed code and the given one the same way; a code with other characters stays as typed.
std::string AutomaticCodeAsStored(const RecArchivio& archive, const std::string& typed);
// Appends a new element's record under the archive's exclusive use after checking its codes against
// every live record on file: an internal code, or an automatic code (when automatic codes are on), that
// another record holds is replaced by the next free one, so that two workstations inserting at the
// same time never store one code twice. `record` and `code` become what was stored; `replacedCode` is
// the automatic code given up (empty when kept). The record number, or -1 when nothing was written.
int AppendNewElementRecord(RecArchivio& archive, std::string& record, int& code, std::string& replacedCode);
// True when automatic codes are on and an element other than `element` holds `code` in the automatic-code
// field ("0004" and "4" are one code): among the listed elements and, on several workstations, on file.
bool AutomaticCodeHeldByAnother(RecArchivio& archive, const ELEM* element, const std::string& code);
// Moves `last` to the next valid EAN-8/EAN-13 when automatic barcodes are on for the archive.
bool ComputeNextBarcode(RecArchivio& archive, double& last);

// True when an element already holds the value (trimmed, case ignored) in the control field.
bool IsDuplicateControlValue(const RecArchivio& archive, const std::string& value);

// "Dati/d<code mod 10>/F<archive number, 3 digits>_<code, 9 digits>.jpg" in ArchivesFolder;
// "Null.jpg" there without an element.
void GetElementPhotoPath(const RecArchivio& archive, PuntElem element, std::string& path);

// Background colour ($00BBGGRR) of an archive kind's grids: the clients' and suppliers' settings,
// $FBFBFB contacts, $EFEFEF others; lightened by 60 with `lighter`.
int GetArchiveKindColour(int kind, bool lighter);

// "#T" (everywhere) or "#" + the source letter in the notes.
bool HasNoteMarker(char sourceLetter, const std::string& notes);

// "3" articles, "1" clients, "4" contacts, "2" other kinds.
char GetArchiveKindLockDigit(int kind);
void MakeElementLockName(const std::string& prefix, int kind, int code, std::string& name);

}  // namespace archives
