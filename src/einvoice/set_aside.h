#pragma once
// The moves and removals of e-invoice files that stop being valid (a build left unsaved, a file
// superseded by a rebuild, the files of a deleted document): into the folder "Scartati" of the e-invoice
// folder, where nothing is signed or sent from, under a name that says why. Each one is on the disk (both
// folders synced) before it answers, so that "done" is never said of a move a power cut can undo; a
// failure answers with its cause and nothing is told here (the command tells it once).
#include <string>
#include <vector>

#include "platform/file_result.h"

namespace einvoice {

// The folder "Scartati", made (and its name synced into its parent) when missing. Fails when it cannot be
// made, a file standing at its name among the causes.
platform::FileResult EnsureRefusedFolder();
// Moves the file at `path` (found whatever its case) into "Scartati" as its name followed by `suffix`,
// under the first free numbered name ("IT01_1_non_salvato_2.xml"): nothing there is ever replaced. `movedTo`
// receives the new path; left empty, with success, when there was no file.
platform::FileResult MoveIntoRefusedFolder(const std::string& path, const std::string& suffix, std::string& movedTo);
// The name the file at `path` would take in "Scartati" with `suffix`: the first of its numbered names free
// now; empty when none is.
std::string FreeRefusedName(const std::string& path, const std::string& suffix);
// Moves the file at `path` (found whatever its case) to `target` in "Scartati" (a name FreeRefusedName gave),
// never replacing anything: EEXIST when the name was taken meanwhile. Both folders synced.
platform::FileResult MoveIntoRefusedFolderAs(const std::string& path, const std::string& target);
// Removes a file (found whatever its case) and syncs its folder; a missing file is no failure.
platform::FileResult RemoveFileSynced(const std::string& path);
// Puts `from` at `to`, replacing what stands there, both folders synced afterwards.
platform::FileResult MoveFileSynced(const std::string& from, const std::string& to);
// "Il file è stato spostato in:" or "I file sono stati spostati in:", then each path on a line of its own;
// empty for none.
std::string MovedFilesText(const std::vector<std::string>& moved);

}  // namespace einvoice
