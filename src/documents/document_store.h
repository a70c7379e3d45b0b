#pragma once
// Loading and saving the current document: key, header and line chain, main set then mirror set,
// under the multi-workstation archive lock; repair of the main set from the mirror; the line history;
// the named lock of one document; the internal-number counter; the archive integrity check.
//
// A document's main and mirror sets are written under one write lock, each at the record numbers its own key gives.
// Durable order of a save: a rewrite of an existing document is noted in "<archive>.SAL" (synced with its folder
// before the main set changes; once made the note stays between saves and is written over in place within one
// sector, platform::OverwriteSmallFile, the number twice while a rewrite is under way, none after, so a save pays
// one write and one sync for it); each file of a set synced after it is written, header and lines before the key
// that makes them a document's; the note cleared and synced before the mirror changes. A save that cannot sync
// answers failure and leaves the version before (PutMainSetBackAfter). A failed or stopped rewrite is recovered from
// the mirror at once or at the next load, save or integrity check, only when the mirror is at least as whole as the
// main set; a whole main set mends the mirror instead; what neither holds whole is told.
//
// An existing document is written only while its main set still holds it as this run read or saved it
// (document_change_check.cpp). A save encodes each line once for the main set, the mirror and the history; opens
// each archive file once (OpenFilesMemo: later opens borrow the descriptor, RecordFile::ShareOpen, and what is read
// is kept, RecordFile::KeepWhatIsRead, so the check's reads serve the writer); keeps its buffers' room from one save
// to the next; and looks only the folder and the main key file's name up on disk. bench/document_bench.cpp measures
// it.
//
// A document opened damaged stays in memory as the main set holds it, read-only (CurrentDocumentReadOnly): the
// session shows it as to a user who may only view it ("<<<Doc. Protetto>>>"), asks nothing of its recipient, and
// "Salva" says why it is not saved (ReportReadOnlyDocumentNotSaved); the print and the e-invoice refuse it. A new
// document's number is reserved under its named lock and its key checked again under the lock
// (ReserveNewDocumentNumber), so a number another workstation saved meanwhile is never opened. A number whose key is
// in use in either set is never given again (FirstFreeDocumentNumber under NextDocumentId, the reservation and
// RenumberIfTaken).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace documents {

struct ARTC;
struct StoredDocument;
struct Verdict;
struct FileRec_TestFatt2v;

// A document being deleted, as its key and header read before they are cleared: what the files made for it
// outside the archive (its e-invoice, its life-cycle record) are named after.
struct DeletedDocumentFacts {
    int32_t internal = 0;
    int32_t printed = 0;
    std::string numberText;  // as the document showed it
    std::string recipient;   // both lines of the name
    uint16_t day = 0, month = 0, year = 0;
    std::string vatNumber, fiscalCode;
    // The fingerprint of what the document said when the deletion read it (StoredDocumentDigest): a stopped
    // deletion is finished only over a document that still says exactly this.
    std::string digest;
};
DeletedDocumentFacts FactsOfDeletedDocument(const FileRec_TestFatt2v& header, int32_t internal);
// What the e-invoice subsystem made for deleted documents of the current type, year and series goes with
// them (every document of the year with `wholeYear`); the paths it was moved to. Installed by the wiring;
// the deletion calls it once the documents are gone.
using DeletedDocumentsFunction =
    std::function<std::vector<std::string>(const std::vector<DeletedDocumentFacts>& deleted, bool wholeYear)>;
extern DeletedDocumentsFunction TakeAwayWhatDeletedDocumentsMade;

// Set by `LoadDocument` when the main set's copy of the document is damaged (its structure is not whole:
// key, header, party, line chain) and no whole copy repaired it, or could not be read: the document may
// not be saved over files the judge found damaged or could not read. A damaged one is shown as read.
extern bool CurrentDocumentReadOnly;
// Set with it when a file of the document could not be read: nothing of it is shown.
extern bool CurrentDocumentUnreadable;
// The user told that the document opened read-only is not saved (every save of it says so).
void ReportReadOnlyDocumentNotSaved();

int DocArchiveLockId();
std::string BuildDocumentLockName();

bool LockDocumentArchive();          // true when it failed
bool LockDocumentArchiveForWrite();  // true when it failed
void UnlockDocumentArchive();
// The current archive's lock for one scope (read: shared, write: exclusive), taken only when asked.
class ArchiveLock {
public:
    ArchiveLock(bool take, bool write) {
        if (take) m_failed = write ? LockDocumentArchiveForWrite() : LockDocumentArchive(), m_held = !m_failed;
    }
    ~ArchiveLock() {
        if (m_held) UnlockDocumentArchive();
    }
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;
    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
    bool m_held = false;
};

// A document is read one way: as a value, ReadStoredDocument (stored_document.h), which tells a file that
// could not be read from one that is not there; LoadDocument and LoadDocumentHeader fill the current
// document from it.
// False when the record could not be written (nothing else of the save may follow).
bool WriteDocumentKey(bool isNew, bool lock, bool mirror);
bool WriteDocumentHeader(bool isNew, bool lock, bool mirror);
bool WriteDocumentLines(bool isNew, bool lock, bool mirror, bool report, bool& changed);
void AppendLinesToHistory();

// The key and header of `CurrentDocumentNumber`, read under the archive's read lock. False when the lock was
// refused or a file could not be read (told, naming the file and the cause): the key and header are then
// emptied, so that no other document's stays in their place.
bool LoadDocumentHeader();
// Key, header and lines of the main set, judged as they stand whether or not the mirror agrees
// (stored_document.h, document_opening.cpp). True for a whole document or none. A document whose header's
// totals are not its lines' opens editable, the user told both figures, and the answer is false (the print
// and the e-invoice refuse it until it is saved again). A file that could not be read is told, nothing is
// written and nothing shown (`CurrentDocumentUnreadable`). A damaged copy is made again from a mirror the
// judge finds whole (the user told); otherwise the user is told what is wrong, the document stays in memory
// as read, read-only (`CurrentDocumentReadOnly`). The answer is false in all these cases, as it is when the
// archive could not be read.
bool LoadDocument();
// Document `number` of the current archive as its main set holds it, read as a value and judged as an
// opening judges it (a save of it stopped half-way put back first), the current document untouched and
// nothing repaired: what the next start decides from the disk alone. False when the archive could not be
// read (told).
bool ReadSavedDocument(int32_t number, StoredDocument& out, Verdict& verdict);
// The number chosen for a new document opened as an empty document: false when a document anyone saved
// stands at it in either set (a key that holds nothing saved is none), or the archive could not be read
// (a key file that could not be read is told and leaves `CurrentDocumentUnreadable` set).
bool OpenNewDocument();
// Both write an existing document only while the main set still holds it as this run last read or saved
// it; otherwise the user is told and nothing is written (false).
bool SaveDocumentHeader();
// It also refuses (message naming the document, the line and the text, nothing written) a document with a
// line whose texts its record cannot hold whole: a save never cuts what was typed.
bool SaveDocument(bool isNew);
// Whether the archive's save note names a document: a rewrite of its main set is under way, or was stopped
// half-way and is undone at the next load, save or check; or whether the note could not be read (then no
// document is opened for saving, saved or repaired until it can be). The note itself stays between saves.
bool DocumentRewriteNoted();
// Forgets what the documents read in this run held on file; tests call it.
void ForgetShownDocuments();
// A new document's number moved past every number in use in either set (the user told when it moved);
// Unknown when the keys could not be read: no number is known free, and nothing may be written.
enum class NewNumber { Unchanged, Moved, Unknown };
NewNumber RenumberIfTaken(bool lock);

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
// Each archive is read and repaired under its write lock; false when one could not be locked (the user gave
// up waiting for a workstation's save): the check stopped there, reading nothing of it.
[[nodiscard]] bool CheckDocumentArchives(int type, int firstYear, int lastYear, bool& errorFound);
extern int IntegrityHeaderErrors;
extern int IntegrityLineErrors;
extern int IntegrityMirrorErrors;
extern std::string IntegrityCheckedList;

// Internal-number counter (".NID").
bool NextDocumentId();
void WriteDocumentIdCounter();
void UpdateDocumentIdCounter();
int GetProposedDocumentId(int next, bool wantLast);
// The highest internal number in use in the current archive's main set: a key record in use, or a
// zero-filled one whose header or line records are left (0 when none).
int32_t HighestDocumentNumberInUse();

}  // namespace documents
