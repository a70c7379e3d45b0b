#pragma once
// A restore that puts back an archive's structure with another layout than the one in use brings back
// what its own files hold: the formulas (in the structure), and the roles (".NCD") and the parameters
// that name fields by number (".DAT") when it puts those back too. What it does not put back (the stored
// searches, the print models' slots, the search window's column widths, whatever the chosen restore
// leaves) still names the fields of the layout in use. A note beside the structure,
// "<base>.A1K.ripristino~", keeps that layout and the files the restore put back; the archive's next load
// makes every place that did not come back follow the restored layout, through the comparison of
// layouts and FollowFieldChange that every change of fields goes through, and tells what names a field
// the restored layout lacks.
//
// The restore commits the note with its files, in the same batch: a run undone leaves none, a run
// finished at the next start leaves it whole.
//
// The note "<base>.A1K.ripristino~" holds the layout in use before, the hash of the restored structure and the files
// the restore put back; the next load removes the note first, then follows the change, leaving as they are the files
// that came back with the layout (FieldChange::cameWithLayout: roles ".NCD", options, a model or a search). A note
// that does not read or belongs to another structure file is told and dropped; a second restore before any load
// carries the first note's layout on.
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_model.h"

namespace archives {

// A file a restore puts back: the copy it reads (in the backup) and the folder and name it goes to.
struct RestoredFile {
    std::string_view source;
    std::string_view folder;
    std::string_view name;
};
// A note to commit with the restored files.
struct RestoredLayoutNote {
    std::string folder;
    std::string name;
    std::string text;
};
// The notes of a restore putting back `files`: one for each archive whose structure comes back with a
// layout that moves, renames or lacks fields of the layout in use (or whose earlier restore was never
// followed: its note is carried on with what this one puts back). Read before anything is replaced.
std::vector<RestoredLayoutNote> RestoredLayoutNotes(const std::vector<RestoredFile>& files);

// Once the archive is loaded: what a restore left behind follows the layout loaded, and the note goes
// (first, so that a stop in the middle never follows anything twice). A note that does not read, or
// that was made for another structure file than the one loaded, is told and dropped.
void FollowLayoutLeftByRestore(RecArchivio& archive);

}  // namespace archives
