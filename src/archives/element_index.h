#pragma once
// Look-ups of an archive's elements by the value of one field, answered through indexes kept with the
// archive in memory. A document line finds its article by code or by the start of its description, and
// the totals, the integrity check, the line entry, the summaries and the prints do so for every line:
// walking the list each time costs the product of the lines and the articles. An index of a field is
// built when it is first asked for, and dropped when the list or an indexed field changes (every
// routine that changes the list or an element's text says so below); it answers exactly as the walk
// did: the first element in list order.
#include <cstdint>
#include <string_view>

#include "archives/archive_model.h"

namespace archives {

enum class FieldMatch {
    Whole,  // the field, trimmed, in upper case (a text field) and fitted to its width, equals the text
            // fitted to the same width
    Start,  // the field as it stands (not trimmed), in upper case (a text field), starts with the text
};

// The first element in list order whose field n matches `upperText`, a text already trimmed and in
// upper case (core::UpperText); nil when none does or n is no field of the archive. A numeric field
// (NUMOK 1 or ARRNM 1) is compared as it stands, never upper-cased.
PuntElem FindFirstElementByField(const RecArchivio& archive, int n, std::string_view upperText, FieldMatch match);

// The element list changed: elements added, removed, reordered, or the list replaced by a load.
void NoteElementListChanged(RecArchivio& archive);
// An element's record text is about to change from `oldText` to `newText`: an index of a field whose
// bytes differ is dropped.
void NoteElementTextChanged(RecArchivio& archive, std::string_view oldText, std::string_view newText);

// A number that changes whenever a look-up in the archive may give another element than before (the
// list, its order or an indexed field changed); never 0, and never the same for two archives. A result
// kept with the number stays right while the archive's number is the same.
uint64_t ElementLookupGeneration(const RecArchivio& archive);

}  // namespace archives
