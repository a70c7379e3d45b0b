#pragma once
// Whole-archive load, save and reload, and the small element-list operations of the search and
// editor windows. An archive is always worked on whole in memory: every load replaces the list, so
// element pointers held elsewhere are valid only until the next load, save-with-reload or sort.
#include <functional>
#include <string>

#include "archives/archive_model.h"
#include "archives/element_index.h"
#include "archives/safety_copies.h"

namespace platform {
class RecordFile;
}

namespace archives {

// Structure, every live record as an element (file order), options and predefined names.
// False when the structure or the record file could not be read; the list is then empty.
bool LoadArchive(RecArchivio& archive, const std::string& baseName, bool compactAllowed, bool showErrors);

// LoadArchive in its three steps, for a load whose records are read on a thread of their own
// (background_load.h): the quick steps before and after the read run on the main thread.
struct ArchiveRecordsToRead {
    const platform::RecordFile* file = nullptr;  // the archive's open record file
    int sizeClass = 0;
    int total = -1;  // records in the file; -1 when it could not be counted
    int highestCode = 0;  // the highest code the file's checks saw (0: none), for the numbering's room
    bool number = true;   // the list numbered as it is read (a list no archive takes needs none)
    // The tables the archive's last numbering used, numbered in again: their pages are already the
    // process's, where fresh ones would cost the load a page fault each (none at the first load).
    ListNumberingPtr tables;
};
struct ArchiveRecordsRead {
    PuntElem first = nullptr;  // the live records as elements, in file order: a list no archive holds yet
    int count = 0;
    int total = -1;
    int deleted = 0;
    int highestCode = 0;   // of every record, deleted ones included
    bool read = false;     // false: a read failed or was stopped (the list holds what came before)
    bool damaged = false;  // a record's chunk lengths did not fit its chunks (it is kept, cut to them)
    int invalid = 0;       // records that cannot be records (their status is neither live nor deleted):
                           // left out of the list
    ListNumberingPtr numbering;  // the list numbered as it was read (element_index.h), if asked
};
// A pending change of layout finished, the structure checked (a damaged one offered its whole copy, or
// the archive is not loaded) and read, the record file checked against its safety copies
// (safety_copies.h), and the record file opened under its shared lock; false (its messages shown) when
// the archive cannot be loaded, the file then closed. An archive folder that is gone (a drive no longer
// mounted) is told as such and leaves the list in memory as it was.
bool BeginArchiveLoad(RecArchivio& archive, const std::string& baseName, bool showErrors, ArchiveRecordsToRead& source);
// Reads and decodes every record. It reaches only the open file and the element memory, and shows
// nothing: it may run on a thread of its own while the file stays open. `goOn`, when given, is asked
// before each block of records: false stops the read.
ArchiveRecordsRead ReadArchiveRecords(ArchiveRecordsToRead& source, const std::function<bool()>& goOn = {});
// The file closed, the list given to the archive (or freed after "Nella lettura dell'archivio"), the
// damaged records reported (records that cannot be records: the newest whole safety copy is offered,
// and the file read again once rebuilt), the compaction, the local options, field names and quick
// search.
bool FinishArchiveLoad(RecArchivio& archive, const std::string& baseName, bool compactAllowed, bool showErrors,
                       ArchiveRecordsRead& records);
// Frees a list read and not given to an archive.
void FreeArchiveRecordsRead(ArchiveRecordsRead& records);
// What a rewrite keeps of the safety copies: the old file joins the rotation (Rotate), or is the only
// copy left (OnlyThis: a rewrite that keeps every element, as a sort's, needs no other).
enum class SafetyCopies { Rotate, OnlyThis };
// Room a rewrite wants free on the disk besides its new file (the file system's own needs).
inline constexpr long long RewriteSpareBytes = 1 << 20;
// Rewrites the record file from the list (list order, deleted records dropped) under the archive's
// exclusive lock, keeping the old file as a safety copy ".Sr"/".Sr1".."Sr8" (safety_copies.h); the old
// file stays in place until the new one is complete, and a disk without room for the new file is told
// before anything is written. False when nothing was changed on disk.
bool SaveArchive(RecArchivio& archive, SafetyCopies copies = SafetyCopies::Rotate);
// Saves the structure (within the command's core::SettingsSave when one is open) and, with reload, loads the
// archive again. False when the structure file could not be written, told naming it and the cause.
bool SaveArchiveDefinition(RecArchivio& archive, bool reload, bool withWait);
// After a save of the archive's definition that failed: its fields (names, formulas, activation), its options and
// its roles as the files hold them, so that what the program goes on with is what the disk holds. A structure
// that cannot be read, or holds another number of fields, leaves the fields as they are.
void ReloadArchiveDefinition(RecArchivio& archive);
// Loads again the archives that `kind` asks for when empty or changed by another workstation, as one
// command (a cause they share is told once). True when a needed load failed, or the archive folder is gone.
bool ReloadArchivesIfChanged(int kind, bool freeFirst);
// ReloadArchivesIfChanged without freeing; false on failure, told once: its cause, else "Archivio <name>
// non trovato".
bool EnsureArchiveLoaded(int kind);
// Hides the article cost fields from a user who may not unlock archives.
void HideArticleCostFields(RecArchivio& archive);
// True for a field of the article roles that show costs and margins.
bool IsArticleCostField(const RecArchivio& archive, int n);
void RebuildActiveFieldMap(RecArchivio& archive, int view);
void RebuildActiveFieldMaps(RecArchivio& archive);
void CheckQuickSearchField(RecArchivio& archive);

// The four archives in the order articles, clients, suppliers, contacts (those allocated).
template <typename F>
void ForEachArchive(F&& action) {
    for (RecArchivio* a : {ArticlesArchive, ClientsArchive, SuppliersArchive, ContactsArchive}) {
        if (a) action(*a);
    }
}

// Element-list helpers: each walks from `element` along Psucc; nullptr gives 0 or does nothing.
PuntElem FindLastElement(PuntElem element);
int CountElements(PuntElem element);
int CountHitElements(PuntElem element);
int CountSelectedElements(PuntElem element);
void SetAllElementsHit(PuntElem element, bool value);
void MarkFirstElementsHit(PuntElem element, int n);
void MarkLastElementsHit(PuntElem element, int n);
void SetAllElementsSelected(PuntElem element, bool value);
void SetAllElementsHitAndSelected(PuntElem element, bool value);
void FreeArchiveElements(RecArchivio& archive);
void FreeAllArchiveElements();

// Sort at start belongs to archive_sort.cpp; ReadCategoriesFile to categories.h.
void SortArchiveAtStart(RecArchivio& archive);

}  // namespace archives
