#pragma once
// Keeping an archive sorted on disk by one or two of its fields.
#include <string>

#include "archives/archive_model.h"

namespace archives {

// The sort key of a record text: the field's text (a numeric field trimmed and zero-padded to its
// length), the second field's appended when it differs; text-only keys are upper-cased (letters
// and digits only when SortAlphanumericOnly is on). At most 254 characters.
std::string MakeArchiveSortKey(const RecArchivio& archive, std::string_view recordText, int first, int second);

// Key comparisons of the last sort (SortArchive, SortArchiveElements), its check of the order included:
// the cost of a sort, which grows as n log n with the elements.
extern long long ArchiveSortComparisons;

// Sorts the element list (stable, contents exchanged, nodes kept) and, when anything moved, writes
// the record file in the new order (the file before the sort left as its only safety copy, the disk's
// room checked first) and loads it again. Nothing happens for fewer than two elements
// or a field number outside 1..Arita. The caller clears ArchModifOk afterwards.
void SortArchive(RecArchivio& archive, int firstField, int secondField, bool ascending);
// The first part of SortArchive alone: the element list put in the sort's order in memory, nothing
// shown or written. True when anything moved.
bool SortArchiveElements(RecArchivio& archive, int firstField, int secondField, bool ascending);

}  // namespace archives
