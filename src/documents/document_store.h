#pragma once
// Loading and saving the current document: key, header and line chain, main set then mirror set,
// under the multi-workstation archive lock; repair of the main set from the mirror; the line history;
// the named lock of one document; the internal-number counter; the archive integrity check.
#include <cstdint>
#include <string>

namespace documents {

struct ARTC;

// Set by `LoadDocument` when the main set's copy of the document failed its checks (a live key with
// its header and lines, the header's totals those of the lines) and no whole copy repaired it: the
// document is shown as read but may not be saved over the damaged files.
extern bool CurrentDocumentReadOnly;
// The user told that the document opened read-only is not saved (every save of it says so).
void ReportReadOnlyDocumentNotSaved();

int DocArchiveLockId();
std::string BuildDocumentLockName();

bool LockDocumentArchive();          // true when it failed
bool LockDocumentArchiveForWrite();  // true when it failed
void UnlockDocumentArchive();

void ReadDocumentKey(bool lock, bool mirror);
void ReadDocumentHeader(bool lock, bool mirror);
// With repairInFile the chain is cut after the last good record in the file itself; callers pass it
// only while they hold the write lock.
void ReadDocumentLines(bool freeFirst, bool lock, bool report, bool mirror, std::string& errorText,
                       bool repairInFile = false);
// False when the record could not be written (nothing else of the save may follow).
bool WriteDocumentKey(bool isNew, bool lock, bool mirror);
bool WriteDocumentHeader(bool isNew, bool lock, bool mirror);
bool WriteDocumentLines(bool isNew, bool lock, bool mirror, bool report, bool& changed);
void AppendLinesToHistory();

void LoadDocumentHeader();
// Key, header and lines of the main set, checked as they stand whether or not the mirror agrees. A copy
// that fails its checks is made again from a mirror that passes them; otherwise the user is told what is
// wrong, the document stays in memory as read, read-only (`CurrentDocumentReadOnly`), and the answer is
// false, as it is when the archive could not be read.
bool LoadDocument();
// Both write an existing document only while the main set still holds it as this run last read or saved
// it; otherwise the user is told and nothing is written (false).
bool SaveDocumentHeader();
// It also refuses (message naming the document, the line and the text, nothing written) a document with a
// line whose texts its record cannot hold whole: a save never cuts what was typed.
bool SaveDocument(bool isNew);
// Whether the archive's save note names a document: a rewrite of its main set is under way, or was stopped
// half-way and is undone at the next load, save or check. The note itself stays between saves.
bool DocumentRewriteNoted();
// Forgets what the documents read in this run held on file; tests call it.
void ForgetShownDocuments();
bool RenumberIfTaken(bool lock);

bool TryLockDocument(std::string& lockName, bool offerNext);
// The named lock of the number chosen for a new document, with the number checked again once the lock
// is held: a number another workstation holds or has saved since it was proposed is never taken, the
// user is offered the next free one. False when the user gave up (or the lock file failed).
bool ReserveNewDocumentNumber(std::string& lockName);
// The first number after `after` whose key holds no document.
int32_t NextFreeDocumentNumber(int32_t after);
void LogDocumentLine(const std::string& text);
std::string FormatDocumentLogReference();
// Also compares the mirror set with the main set document by document and repairs a difference only
// from a copy that passes every check of an opening (the main set when both do), never from one that
// fails any, even over a set that holds nothing; each difference is listed and counted in
// `IntegrityMirrorErrors`, and a damaged document that nothing could repair is listed with what is wrong.
void CheckDocumentArchives(int type, int firstYear, int lastYear, bool& errorFound);
extern int IntegrityHeaderErrors;
extern int IntegrityLineErrors;
extern int IntegrityMirrorErrors;
extern std::string IntegrityCheckedList;

// Internal-number counter (".NID").
bool NextDocumentId();
void WriteDocumentIdCounter();
void UpdateDocumentIdCounter();
int GetProposedDocumentId(int next, bool wantLast);
// The highest internal number whose key record is in use in the current archive (0 when none).
int32_t HighestDocumentNumberInUse();

}  // namespace documents
