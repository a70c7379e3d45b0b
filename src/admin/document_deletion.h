#pragma once
// Deletion of stored documents of the current type, year and series: a range of internal numbers is
// marked free in the main and the mirror set, or the whole year's files are erased. Both take the
// document archive's write lock (a refused lock deletes nothing), then the lock of each document they
// delete, by the name the editor locks it with: a document another workstation has open is never deleted
// (the user asked whether to delete the others without it). One message says what was deleted, and the
// activity log keeps it.
// Deleting the last documents sets the number counter back so that their numbers are given again,
// except the numbers of e-invoices whose file was made: those may have reached the exchange system,
// which refuses a number it has already received. What the e-invoice subsystem made for the deleted
// documents (life-cycle records, files, names in the register) goes with them, moved aside and told: first,
// so that a move that fails stops the deletion before any document is deleted. A note beside the archive
// ("<archive>.CAN~") names the documents while this happens, and the next start finishes a deletion a stop
// left half-way.
#include <string>
#include <vector>

#include "documents/document_store.h"

namespace admin {

struct DeletionResult {
    bool lockRefused = false;
    bool lineFileMissing = false;
    std::vector<int> deleted;  // internal numbers deleted in the main set
    std::vector<int> kept;     // deleted e-invoices whose numbers are not given again
    std::vector<int> inUse;    // live documents left out: another workstation has them open
    // The documents that were live, as they were read before their records were cleared.
    std::vector<documents::DeletedDocumentFacts> facts;
    // Where what the e-invoice subsystem had made for them went.
    std::vector<std::string> movedAside;
    // The last documents went while another workstation types a new one at the next number (`heldNumber`, held
    // by `heldBy`): the counter stays, and the numbers from `firstNotGivenBack` up to it are not given again.
    int heldNumber = 0;
    std::string heldBy;
    int firstNotGivenBack = 0;
};

// Clears one set (main or mirror); `result.deleted`/`kept` are filled for the main set. The caller
// holds the lock. False when the set's files could not be opened or written.
bool ClearDocumentsInSet(int from, int to, bool mirror, DeletionResult& result);
// The range with its lock, counter, message and log line.
DeletionResult DeleteDocumentRange(int from, int to);
// After the user's confirmation: every file of the year's archive, main and mirror, under the lock. With a
// document open on another workstation the files stay, and the other documents go as a range's do when the
// user wants them to. True when documents were deleted.
bool DeleteWholeYear();
// At the start: a deletion that a stopped program left half-way (its note beside the archive) is finished,
// under the archive's write lock, for the documents it named that still say exactly what it read (the
// fingerprint the note keeps of each); one saved since stays, and the user is told which.
void FinishInterruptedDeletions();

}  // namespace admin
