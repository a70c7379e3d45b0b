#pragma once
// Internal element codes (allocation and repair of duplicates), the automatic numeric code and
// barcode proposed on insertion, the duplicate check, element photo paths, note markers and the
// names of element locks.
#include <string>

#include "archives/archive_model.h"

namespace archives {

// Whether n (1-based) is one of the archive's fields.
bool IsArchiveField(const RecArchivio& archive, int n);
// The next internal code: MAX_NUMCOD_EL + 1, or the smallest free code once the counter is near
// its end (or far above the element count in single-workstation mode).
int AllocateElementCode(RecArchivio& archive);

// Gives every element that shares its code with an earlier one a new code, on file too, and lists
// the pairs in the archive error list. True when a pair was found.
bool RepairDuplicateElementCodes(RecArchivio& archive);

// Highest numeric code of the NUMC_CODICE_AUT field + 1 (1 for an empty archive; 0 without the field).
double ComputeNextAutomaticCode(RecArchivio& archive, int maximumDigits);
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
