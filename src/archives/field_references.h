#pragma once
// What names an archive's fields outside its records: the formulas of its other fields, the roles the
// e-invoice and the documents take from it, the searches stored for it, its parameters that name a field
// by number (sort fields, duplicate check, automatic code), the search window's column widths (kept by
// field number) and, through keepers that higher subsystems register, the print models' slots. Before a
// field is deleted or renamed the places that name it are listed and the user asks for the change;
// afterwards each place follows (a rename, a new numbering) or, when its field is gone, is told as broken.
// Every path that renames, deletes or moves a field ends in FollowFieldChange: the structure editor
// (ApplyStructureChange), the field attributes window, a category's new name (RenameArchiveField), a
// structure put back from its safety copy (LayoutChange, during the load) and a restore that brings back
// another layout (restored_layouts.h: what the restore did not bring back follows at the next load).
//
// The print models' slots come through the hook ArchiveServices.PrintModelFields, which the wiring fills with
// printing::ModelFieldSlotsKeeper; the column widths are "LarCol<n>.DAT". A formula naming what the archive lacks,
// or a numeric formula that does not evaluate, leaves the field's value as it is (EvaluateFieldFormula).
#include <functional>
#include <string>
#include <vector>

#include "archives/archive_model.h"
#include "archives/field_attributes.h"

namespace archives {

struct StructureChange;

// A change of the fields, as the places that name them see it.
struct FieldChange {
    // Index 1..old field count: the field's number after the change, 0 when it is deleted.
    std::vector<int> newNumber;
    // Fields renamed (the same field, a new name).
    std::vector<FieldRename> renames;
    // The names the fields had before the change (index 1..old field count).
    std::vector<std::string> oldNames;
    // The roles (default names) whose field the change deletes: found before the change, told after it.
    std::vector<std::string> rolesLeft;
    // The field window renames the formulas in its own grid, where the user edits them.
    bool formulasFollowed = false;
    // Files that came with the new layout (a restore put them back with it): the places they hold
    // already name its fields, and stay as they are. Sorted keys of PlaceFileKey.
    std::vector<std::string> cameWithLayout;
};
// A file as FieldChange::cameWithLayout names it: its folder and name in one spelling, whatever the case.
std::string PlaceFileKey(const std::string& folder, const std::string& name);
// True when the file at `path` came with the new layout: nothing in it follows the change.
bool CameWithLayout(const FieldChange& change, const std::string& path);
// The change of a structure operation (delete, add, move; a length change renumbers nothing).
FieldChange FieldChangeOf(const RecArchivio& archive, const StructureChange& change);
// Renames alone.
FieldChange RenameChange(const RecArchivio& archive, const std::vector<FieldRename>& renames);
// From the layout the archive holds to another layout of the same archive (`count` fields in `fields`,
// a copy put back): a field is the same by its name, or else by its place in the record (then it is
// renamed). The formulas come with the other layout, so they have nothing to follow.
FieldChange LayoutChange(const RecArchivio& archive, const TINF_CAMPI& fields, int count);

// The fields that the change deletes or renames: their old numbers.
std::vector<int> FieldsLeaving(const FieldChange& change);
// True when some field takes another number or name, or goes: there is something to follow.
bool ChangesFields(const FieldChange& change);

// One kind of place that names fields. `list` gives a line for each place that names a field the change
// deletes or renames; `follow` runs once the change is made and gives a line for each place left
// naming a field that is gone. The archives keep their own places (formulas, roles, stored searches,
// parameters);
// the print models' keeper is a hook that printing installs (ArchiveServices.PrintModelFields).
struct FieldReferenceKeeper {
    std::function<std::vector<std::string>(const RecArchivio&, const FieldChange&)> list;
    std::function<std::vector<std::string>(RecArchivio&, const FieldChange&)> follow;
};

// Every place that names a field the change deletes or renames.
std::vector<std::string> ListFieldReferences(const RecArchivio& archive, const FieldChange& change);
// Lists the places and asks; true when none names the fields or the user agrees.
bool ConfirmFieldChange(const RecArchivio& archive, const FieldChange& change);
// After the change: every place follows; those left naming a deleted field are shown in one warning
// (and returned).
std::vector<std::string> FollowFieldChange(RecArchivio& archive, const FieldChange& change);

// Every "[old]" of the archive's formulas becomes "[new]" (case and outer blanks ignored).
void RenameFieldsInArchiveFormulas(RecArchivio& archive, const std::vector<FieldRename>& renames);

// Field n takes the new name (trimmed): the structure is saved with it and with the formulas that name
// it, then every place that names it follows. False when the structure could not be saved (told by the
// save): the archive in memory is left as it was.
bool RenameArchiveField(RecArchivio& archive, int n, const std::string& newName);

}  // namespace archives
