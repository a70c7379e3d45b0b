#pragma once
// Elements of a loaded archive found by a field's value, or by their internal code, without walking the
// list. The list is numbered as a load reads it (each element's place, and where each code stands: a table
// addressed by the code for the codes handed out, nothing to sort), or in one walk at the first look-up when
// the list changed without telling; for each field asked for, the elements' values are kept sorted. Both are
// kept current as elements are added, changed (text or code) and deleted; a sort or a rewrite of the list
// drops them (built again at the next look-up), and a field whose place, width or kind changed is built
// again when asked for. A look-up answers what a
// walk of the list from its first element would: the first element, in list order, that matches.
//
// Every look-up of an article by a field goes through here (documents::FindArticle, SelectArticleByAnyCode, and a
// document line's documents::ResolveLineArticle: code, then start of the description); a line caches what it
// resolved to, none included (ARTC::ArticleSought), so a new line is looked up again. Code that links or rewrites
// elements outside InsertNewElement, DeleteEditedElement and StoreElementRecordText tells the index
// (NoteElementAppended, NoteElementRemoving, NoteElementTextChanging, NoteElementCodeChanging, ForgetElementIndex).
//
// The code table has no map of every element: codes held twice or out of the table's range go to a vector sorted by
// their digits only when out of order. Tables keep their room across numberings, and from 128 KB on are mapped and
// filled at once (platform::LargeTableAllocator): on a virtual machine the first write to each fresh 4 KB page of a
// million elements' tables costs as much as the walk, a cost the load pays among its own fresh pages rather than
// the first look-up. bench/element_lookup_bench.cpp times the first look-up against the walk, and the
// numbering's share of the load.
#include <memory>
#include <string_view>

#include "archives/archive_model.h"

namespace archives {

enum class FieldMatch {
    // The field, trimmed, equals the text as fitted to the field's width (trimmed, cut, padded).
    Whole,
    // The field as it stands, blanks and all, starts with the text.
    Start,
};

// The first element whose field `field` matches `upperText`; text fields are compared in upper case
// (the text is given so), numeric ones byte for byte. nullptr when none does or the field is not one
// of the archive's.
PuntElem FindElementByField(RecArchivio& archive, int field, std::string_view upperText, FieldMatch match);

// The first element, in list order, whose internal code is `code`; nullptr when none is.
PuntElem FindElementByCode(RecArchivio& archive, int code);

// What changes the list tells the index. An element appended at the end of the list:
void NoteElementAppended(RecArchivio& archive, PuntElem element);
// An element about to leave the list (before it is deleted):
void NoteElementRemoving(RecArchivio& archive, PuntElem element);
// An element whose record text is about to become `newText` (whichever archive holds it):
void NoteElementTextChanging(PuntElem element, std::string_view newText);
// An element whose internal code is about to become `newCode`:
void NoteElementCodeChanging(RecArchivio& archive, PuntElem element, int newCode);
// The list reordered, rewritten or about to be freed (a load then brings its own numbering): whatever
// was kept is dropped (numbered again at the next look-up, in the tables it had).
void ForgetElementIndex(RecArchivio& archive);

// A list numbered as a load reads it, element by element in list order: the first look-up after a load
// then walks nothing, the numbering costing the read a few writes per element it has at hand.
struct ListNumbering;
struct ListNumberingDeleter {
    void operator()(ListNumbering* numbering) const;
};
using ListNumberingPtr = std::unique_ptr<ListNumbering, ListNumberingDeleter>;
// Room for `records` elements with codes up to `highestCode` (more are taken, at some cost), in `tables`
// when given (TakeListNumbering), else in new ones.
ListNumberingPtr BeginListNumbering(int records, int highestCode, ListNumberingPtr tables = {});
// The tables of the archive's numbering, for the load about to read its list again to number in (its
// elements freed: nothing is looked up in them until the load's numbering is adopted); none when the
// archive was never numbered.
ListNumberingPtr TakeListNumbering(RecArchivio& archive);
// The next element of the list read (on the read's thread: it touches nothing else).
void NumberReadElement(ListNumbering& numbering, PuntElem element);
// The archive's list is the one numbered (its first element and its count, as read): the index takes it.
// A list that is not (an empty numbering, a read stopped) is numbered at its first look-up.
void AdoptListNumbering(RecArchivio& archive, ListNumberingPtr numbering);

// The number of times an index of any field was built from the whole list since the start (the tests
// see through it that a look-up after a change did not have to build it again).
extern long long ElementIndexBuilds;

}  // namespace archives
