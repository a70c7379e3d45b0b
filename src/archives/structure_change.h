#pragma once
// Changing the record layout of an archive: a field's length, deleting, adding or moving a field.
// Every record is converted at once. The conversion never puts the archive at risk: the converted
// records and the new structure are written whole under temporary names next to the archive, a small
// marker file then says that both are complete, and only then are they renamed over the old files.
// A change stopped before the marker leaves the old archive as it was; one stopped after it is
// finished by the next load (CompletePendingStructureChange). The record file of the old layout is
// kept as a safety copy; the safety copies of an older layout are moved from ".Sr*" to ".Ss*", so that
// the load's repair (which reads ".Sr*" copies with the present record size) never takes their records,
// and the structure's older copies from ".Sk*" to ".Sl*", so that a damaged structure is never offered
// one of another layout (the new structure gets a ".Sk" copy of its own).
//
// The records go to "<base>.A1R.nuovo" and the structure to "<base>.A1K.nuovo" under the exclusive slot, and the
// marker is "<base>.A1K.cambio"; while it is there no record file is opened for writing, and files of a change
// stopped before it are removed by the next start. The records are converted as they are read and streamed through
// the whole-file writer, never held whole, so the change's memory stays near the loaded archive's
// (bench/field_change_bench.cpp). Shortening a field asks first, naming how many stored values it would cut.
// Structure, attribute, correspondence and activation changes need the right to change module 3 "Archivi", the
// parameters module 4; their windows share archives/ui/layout_window_kit.h.
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_model.h"

namespace archives {

// The operations of the structure editor; 5 only chooses a field.
enum StructureOperation : int {
    ChangeFieldLength = 1,
    DeleteArchiveField = 2,
    AddArchiveField = 3,
    MoveArchiveField = 4,
    ChooseArchiveField = 5,
};

// The structure editor's state for the run: the field chosen by operation 5 (the grid's number text
// and the name; empty when none).
extern std::string ChosenFieldNumberText;
extern std::string ChosenFieldName;
void ResetStructureEditorState();

struct StructureChange {
    int mode = 0;
    int position = 0;  // the field (1, 2), the new field's place (3), the starting place (4)
    int second = 0;    // the new length (1, 3) or the final place (4)
    std::string name;  // the new field's name (3; "-" when blank)
    // The new field's type and format code (3): those of the predefined role its name takes
    // (NewFieldDefaults), else a text field.
    int type = 0;
    int formatCode = 0;
};

// End of the last field (start + length - 1 of field Arita); 0 for no field.
int TotalFieldLength(const RecArchivio& archive);
// Field 1 starts at 1, each next one right after the previous.
void RecomputeFieldStarts(TINF_CAMPI& fields, int count);

// The new layout of a change: the field table, its count and size class, and for each new field the
// old field whose text it takes (0: a new, blank field).
struct ChangedLayout {
    TINF_CAMPI fields{};
    int count = 0;
    int sizeClass = 0;
    std::vector<int> source;  // index 1..count
};
// The change must have passed CheckStructureChange.
ChangedLayout BuildChangedLayout(const RecArchivio& archive, const StructureChange& change);
// A record text of the old layout in the new one (each field cleaned and fitted to its length).
std::string ConvertRecordText(const RecArchivio& archive, const ChangedLayout& layout, const std::string& oldText);
// The same into `out`, whose room is used again (a change converts every record of the archive).
void ConvertRecordTextInto(const RecArchivio& archive, const ChangedLayout& layout, std::string_view oldText,
                           std::string& out);

// The checks of a change, with their messages ("Esiste un solo campo", "Raggiunto il max numero di
// campi", ...); a length above the free room is cut to it after a warning. A shorter length that would
// cut stored values says how many and asks first. False: nothing to do.
bool CheckStructureChange(const RecArchivio& archive, StructureChange& change);
// The elements whose value of field n holds more than `length` characters (trailing blanks aside).
int CountValuesLongerThan(const RecArchivio& archive, int n, int length);

// Checks the change, converts every record under the archive's exclusive slot, swaps the files in
// and reloads the archive. True when the archive now has the new layout.
bool ApplyStructureChange(RecArchivio& archive, StructureChange change);

// Finishes a change that was stopped after its files were complete (the marker is there). True when
// there was nothing to finish or it is finished; false (with the error shown) when it cannot be. Finished
// by a load, the change is told before its marker goes (a load stopped meanwhile leaves the telling to the
// next one).
bool CompletePendingStructureChange(const RecArchivio& archive, const std::string& baseName);

// True while a change's files are complete but not yet in place. Writers of the record file refuse
// then (with the error shown): their layout in memory may not be the one on disk.
bool IsStructureChangePending(const std::string& baseName);
bool RefuseWhileStructureChangePending(const std::string& baseName);
// The files of a change, next to the archive's files.
std::string PendingRecordFilePath(const std::string& baseName);
std::string PendingStructureFilePath(const std::string& baseName);
std::string PendingChangeMarkerPath(const std::string& baseName);

// Predefined roles and new fields. A new field takes the first role no field holds whose name, or
// default name, equals the field's name (case and outer blanks ignored): the field gets its type and
// format code, and the role its name. Any other name makes a text field.
// The names of the roles no field holds (1..GetPredefinedFieldCount).
std::vector<std::string> ListUnassignedRoleNames(const RecArchivio& archive);
// The default length, type and format code of the role a new field of that name takes (all 0, and
// false, when none).
bool NewFieldDefaults(const RecArchivio& archive, const std::string& name, int& length, int& type, int& formatCode);
// After the field was added: the role it takes is given the name as typed (".NCD" saved and
// reloaded). True when a role was given.
bool AssignPredefinedRoleByName(RecArchivio& archive, const std::string& name);

}  // namespace archives
