#pragma once
// The print models' slots that print an archive's fields by their numbers: slot n of the recipient's
// fields prints field n of the clients archive, slot n of the article's fields field n of the articles
// archive. When fields are deleted, added or moved, every model of the shared data folder follows the
// new numbering; a slot whose field is deleted is emptied and told. A model that came with the new layout
// (a restore put it back) already prints its fields, and stays as it is.
#include <string>
#include <vector>

#include "archives/field_references.h"

namespace printing {

// A line for each model slot that prints a field the change deletes or renames.
std::vector<std::string> ListModelFieldSlots(const archives::RecArchivio& archive, const archives::FieldChange& change);
// The models rewritten with their slots at the fields' new numbers; a line for each slot emptied.
std::vector<std::string> FollowModelFieldSlots(archives::RecArchivio& archive, const archives::FieldChange& change);
// Both, as the archives' hook (ArchiveServices.PrintModelFields) takes them.
archives::FieldReferenceKeeper ModelFieldSlotsKeeper();

}  // namespace printing
