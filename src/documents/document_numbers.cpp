// The numbers of the document archive: the named lock of one document's number and the questions when
// another workstation holds or has saved it, the activity log's reference to a document, and the counter
// of internal numbers (".NID") with its rebuilding from the key file.
//
// A damaged key keeps its number until the document is deleted, and a main key file that lost its last records never
// sends a new document over the mirror's copy. An unreadable ".NID" counter is rebuilt from the key file.
// Zero-filled key records at the end (a power cut's tail) hold no document: they are not walked
// (KeyCountWithoutZeroTail, holes of a sparse file skipped), and the next number's proposal tells them once a run.
#include "documents/document_store.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/company_data.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store_parts.h"
#include "documents/document_types.h"
#include "documents/stored_document.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace documents {

using store_parts::ArchiveLock;
using store_parts::IsFreeKey;
using store_parts::NumberText;

using store_parts::FirstFreeDocumentNumber;

// ---- named lock and log ----

namespace {

// "La Fattura N.12/B risulta occupata", "Il DdT N.3 risulta occupato": the participle, given without its
// ending ("occupat"), agrees with the kind of document, for the questions about one document's number.
std::string DocumentNumberState(const std::string& participle) {
    std::string name;
    bool feminine = false;
    switch (CurrentDocumentType) {
    case 1:
    case 5:
        name = "La Fattura";
        feminine = true;
        break;
    case 2:
    case 6: name = "Il DdT"; break;
    case 3:
    case 7: name = "L'Ordine"; break;
    default: name = "Il Documento"; break;
    }
    return name + " N." + std::to_string(CurrentDocumentNumber) + GetSeriesNumberSuffix() + " risulta " + participle +
           (feminine ? "a" : "o");
}

// Whether the key of the current number holds a document, read under the archive's read lock; a
// number that cannot be checked (the user gave up waiting for the archive) counts as taken.
bool IsDocumentNumberTaken() {
    ArchiveLock guard(true, false);
    if (guard.Failed()) return true;
    return FirstFreeDocumentNumber(CurrentDocumentNumber) != CurrentDocumentNumber;
}

}  // namespace

int32_t NextFreeDocumentNumber(int32_t after) {
    const int32_t n = std::max<int32_t>(after, 0) + 1;
    ArchiveLock guard(true, false);
    if (guard.Failed()) return n;
    return FirstFreeDocumentNumber(n);
}

bool ReserveNewDocumentNumber(std::string& lockName) {
    for (;;) {
        if (!TryLockDocument(lockName, true)) return false;
        // Held now: no other session can take the number any more, but one may have saved it before.
        if (!IsDocumentNumberTaken()) return true;
        core::ReleaseNamedLock(lockName);
        if (!core::AskYesNo(DocumentNumberState("gi\xE0 salvat") + " da un'altra postazione." +
                            "\r\n Vuoi inserire il documento successivo libero?"))
            return false;
        CurrentDocumentNumber = NextFreeDocumentNumber(CurrentDocumentNumber);
        lockName = BuildDocumentLockName();
    }
}

bool TryLockDocument(std::string& lockName, bool offerNext) {
    if (!core::MultiWorkstationEnabled) return true;
    for (;;) {
        if (core::TryAcquireNamedLock(lockName)) return true;
        if (core::LockFileFailed) return false;
        const std::string subject = DocumentNumberState("occupat");
        if (offerNext) {
            if (!core::AskYesNo(subject + " dalla postazione N\xB0 " + core::LockHolderText + "." +
                                core::StaleLockAdvice() + "\r\n Vuoi inserire il documento successivo libero?"))
                return false;
            CurrentDocumentNumber = NextFreeDocumentNumber(CurrentDocumentNumber);
            lockName = BuildDocumentLockName();
        } else if (!core::AskYesNo(subject + " dalla postazione N\xB0 " + core::LockHolderText + "." +
                                   core::StaleLockAdvice() + " Riprovo?")) {
            return false;
        }
    }
}

namespace {

std::string LogReferenceOf(int32_t number) {
    return "->" + GetDocumentTypePrefix() + core::TwoDigitYear(CurrentDocumentYear) + std::to_string(number) +
           GetSeriesLetter();
}

void LogDocumentLineOf(int32_t number, const Rec_TestFatt2v& header, const std::string& text) {
    core::WriteActivityLog(2, text + " [" + GetDocumentTypeTitleWithKind() + " ND=" + NumberText(number) +
                                  GetSeriesNumberSuffix() + "/" + std::to_string(CurrentDocumentYear) +
                                  " NF=" + DocumentNumberTextOf(header) + " - " + header.DestFattNom1 + "]" +
                                  LogReferenceOf(number));
}

}  // namespace

std::string FormatDocumentLogReference() { return LogReferenceOf(CurrentDocumentNumber); }

void LogDocumentLine(const std::string& text) {
    LogDocumentLineOf(CurrentDocumentNumber, CurrentDocumentHeader.REC, text);
}

void store_parts::LogStoredDocumentLine(const StoredDocument& doc, const std::string& text) {
    FileRec_TestFatt2v header;
    if (doc.headerHeld) DecodeHeaderRecord(doc.HeaderRecord(), header);
    LogDocumentLineOf(doc.number, header.REC, text);
}

// ---- internal-number counter ----

namespace {

// The last number handed out, as the ".NID" file says it; the caller holds the lock. A file that is
// missing while documents exist, or that cannot be read, or holds no plausible number, is not taken as
// 0 (that would hand out number 1 again): the number is rebuilt from the key file, the highest internal
// number in use, and `rebuilt` is set.
int32_t ReadStoredDocumentId(bool& read, bool& rebuilt) {
    rebuilt = false;
    const std::string path = platform::FindPathCaseInsensitive(DocArchivePath("NID", false));
    std::vector<std::string> lines;
    read = platform::ReadTextLines(path, lines);
    if (read && !lines.empty()) {
        const std::string text = core::TrimBlanks(lines[0]);
        char* end = nullptr;
        const long stored = std::strtol(text.c_str(), &end, 10);
        if (!text.empty() && end && *end == 0 && stored >= 0 && stored < NoRecord) return static_cast<int32_t>(stored);
    }
    const int32_t inUse = HighestDocumentNumberInUse();
    rebuilt = inUse > 0 || platform::FileExists(path);
    return inUse;
}

// Writes the current number into both counter files; the caller holds the write lock.
bool WriteDocumentIdFiles() {
    const std::string text = std::to_string(std::max(CurrentDocumentNumber, 0));
    const bool main = WriteSmallTextFile(DocArchivePath("NID", false), text);
    return WriteSmallTextFile(DocArchivePath("NID", true), text) && main;
}

}  // namespace

namespace store_parts {

namespace {

// Whether one set (its key file open) holds a document anyone saved at `number` (`KeyHoldsSavedDocument`).
// A key that cannot be read counts as holding one.
bool HoldsSavedDocument(const RecordFile& keys, bool mirror, int32_t number) {
    if (!keys.IsOpen() || number >= keys.Count()) return false;
    DocumentKeyRecord key;
    return !ReadKeyRecord(keys, number, key) || KeyHoldsSavedDocument(key, mirror, number);
}

}  // namespace

int32_t FirstFreeDocumentNumber(int32_t number) {
    RecordFile main(KeyRecordSize), mirror(KeyRecordSize);
    if (!main.OpenRead(DocArchivePath("KEY", false))) return number;
    if (!mirror.OpenRead(DocArchivePath("KEY", true))) mirror.Close();
    while (HoldsSavedDocument(main, false, number) || HoldsSavedDocument(mirror, true, number)) ++number;
    return number;
}

}  // namespace store_parts

int32_t HighestDocumentNumberInUse() {
    RecordFile keys(KeyRecordSize);
    if (!keys.OpenRead(DocArchivePath("KEY", false))) return 0;
    for (int32_t r = KeyCountWithoutZeroTail(keys) - 1; r >= 1; --r)
        if (store_parts::HoldsSavedDocument(keys, false, r)) return r;
    return 0;
}

namespace {

// A key file that ends in zero-filled records (what a power cut can leave of records never synced) is
// damaged there: the user is told once a run, and the numbers go on from the last real document, as
// zero records hold none. The caller holds the lock.
void TellZeroKeyTail() {
    static std::vector<std::string> told;
    RecordFile keys(KeyRecordSize);
    if (!keys.OpenRead(DocArchivePath("KEY", false))) return;
    const int32_t count = keys.Count();
    uint8_t last[KeyRecordSize];
    if (count <= 0 || !keys.Read(count - 1, last) || !IsZeroFilled(last, KeyRecordSize)) return;
    const std::string which = keys.Path() + " " + std::to_string(count);
    if (std::find(told.begin(), told.end(), which) != told.end()) return;
    told.push_back(which);
    const int32_t zeros = count - KeyCountWithoutZeroTail(keys);
    LogDocumentLine(keys.Path() + " ERRORE >>> " + std::to_string(zeros) + " record azzerati in coda <<<");
    core::ShowWarning("L'archivio " + keys.Path() + " termina con " + NumberText(zeros) +
                      " record azzerati (danneggiati, come li lascia un'interruzione di corrente): non contengono "
                      "documenti e la numerazione prosegue dall'ultimo documento salvato.");
}

}  // namespace

bool NextDocumentId() {
    if (LockDocumentArchive()) return false;
    TellZeroKeyTail();
    bool read = false, rebuilt = false;
    const int32_t stored = ReadStoredDocumentId(read, rebuilt);
    // Whatever the counter says, a number whose key record is in use is never proposed again (the
    // program may have stopped between saving a document and advancing the counter).
    const int32_t next = FirstFreeDocumentNumber(stored + 1);
    UnlockDocumentArchive();
    CurrentDocumentNumber = next;
    if (rebuilt && !LockDocumentArchiveForWrite()) {
        const int32_t proposed = CurrentDocumentNumber;
        CurrentDocumentNumber = stored;
        (void)WriteDocumentIdFiles();
        CurrentDocumentNumber = proposed;
        UnlockDocumentArchive();
    }
    return read && !rebuilt;
}

void WriteDocumentIdCounter() {
    if (LockDocumentArchiveForWrite()) return;
    (void)WriteDocumentIdFiles();
    UnlockDocumentArchive();
}

void UpdateDocumentIdCounter() {
    // Comparison and write under one write lock: another workstation that saved a higher number in
    // between must not see its counter moved back (the next new document would then start on a taken
    // number).
    if (LockDocumentArchiveForWrite()) return;
    bool read = false, rebuilt = false;
    if (CurrentDocumentNumber >= ReadStoredDocumentId(read, rebuilt) + 1 || rebuilt) {
        const int32_t saved = CurrentDocumentNumber;
        CurrentDocumentNumber = std::max(saved, HighestDocumentNumberInUse());
        (void)WriteDocumentIdFiles();
        CurrentDocumentNumber = saved;
    }
    UnlockDocumentArchive();
}

int GetProposedDocumentId(int next, bool wantLast) { return wantLast ? std::max(next - 1, 1) : next; }

}  // namespace documents
