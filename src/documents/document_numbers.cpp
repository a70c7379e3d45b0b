// The numbers of the document archive: the archive's lock, the named lock of one document's number and the
// questions when another workstation holds or has saved it, and the counter of internal numbers (".NID")
// with its rebuilding from the key file.
//
// A damaged key keeps its number until the document is deleted, and a main key file that lost its last records never
// sends a new document over the mirror's copy. An unreadable ".NID" counter is rebuilt from the key file; a key file
// that cannot be read gives no number at all. A zero-filled key record holds no document unless the set's header or
// line records still bear its number (then the number stays taken). Zero-filled records at the end (a power cut's
// tail) are not walked (KeyCountWithoutZeroTail, holes of a sparse file skipped), and the next number's proposal
// tells them once a run. The proposal of a new invoice passes over every number whose e-invoice was ever created
// (WasEInvoiceEverCreatedForNumber): a restore or a deletion takes the document back, never the file sent.
#include "documents/document_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_sets.h"
#include "documents/document_store_parts.h"
#include "documents/document_types.h"
#include "documents/numbering.h"
#include "documents/stored_document.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace documents {

using store_parts::ArchiveLock;
using store_parts::IsFreeKey;
using store_parts::NumberText;

using store_parts::FirstFreeDocumentNumber;

// ---- the archive lock and the named lock of a number ----

int DocArchiveLockId() {
    return GetDocArchiveLockBase() + 2 * GetCurrentSeries() + (CurrentDocumentYear % 2 + 2) % 2;
}

std::string BuildDocumentLockName() {
    return GetDocLockNamePrefix() + std::to_string(CurrentDocumentYear) + GetSeriesLetter() +
           std::to_string(CurrentDocumentNumber);
}

bool LockDocumentArchive() {
    if (!core::MultiWorkstationEnabled) return false;
    return core::LockSlot(DocArchiveLockId(), true);
}

bool LockDocumentArchiveForWrite() {
    if (!core::MultiWorkstationEnabled) return false;
    return core::LockSlot(DocArchiveLockId(), false);
}

void UnlockDocumentArchive() {
    if (!core::MultiWorkstationEnabled) return;
    core::UnlockSlot(DocArchiveLockId(), false, false);
}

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
// number that cannot be checked because the user gave up waiting for the archive counts as taken. Keys (or
// the records of a zero-filled one) that could not be read are told, naming the file and the cause.
enum class NumberCheck { Free, Taken, Unknown };
NumberCheck CheckDocumentNumber() {
    ArchiveLock guard(true, false);
    if (guard.Failed()) return NumberCheck::Taken;
    platform::FileResult failure;
    const int32_t free = FirstFreeDocumentNumber(CurrentDocumentNumber, &failure);
    if (free < 0) {
        core::ReportFileFailure(failure, "Nella verifica del numero del documento N. " +
                                             std::to_string(CurrentDocumentNumber));
        return NumberCheck::Unknown;
    }
    return free == CurrentDocumentNumber ? NumberCheck::Free : NumberCheck::Taken;
}

}  // namespace

int32_t NextFreeDocumentNumber(int32_t after) {
    const int32_t n = std::max<int32_t>(after, 0) + 1;
    ArchiveLock guard(true, false);
    if (guard.Failed()) return n;
    // Keys that could not be read: the number is checked again, and told, when it is reserved.
    const int32_t free = FirstFreeDocumentNumber(n);
    return free < 0 ? n : free;
}

bool ReserveNewDocumentNumber(std::string& lockName) {
    for (;;) {
        if (!TryLockDocument(lockName, true)) return false;
        // Held now: no other session can take the number any more, but one may have saved it before.
        const NumberCheck check = CheckDocumentNumber();
        if (check == NumberCheck::Free) return true;
        core::ReleaseNamedLock(lockName);
        if (check == NumberCheck::Unknown) return false;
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

// The numbers the header and line records of one set bear, read once for a walk over its keys and only
// when the walk meets a zero-filled key: a key lost to zeros keeps its number while its records are left.
class NumbersLeftInRecords {
public:
    explicit NumbersLeftInRecords(bool mirror) : m_mirror(mirror) {}
    // Whether a record bears `number`; false with `unknown` set when the records could not be read.
    bool Bear(int32_t number, bool& unknown) {
        if (!m_read) {
            m_read = true;
            m_failure = NumbersInRecords(m_mirror, true, 1, NoRecord - 1, m_numbers);
            if (m_failure) m_failure = NumbersInRecords(m_mirror, false, 1, NoRecord - 1, m_numbers);
        }
        if (!m_failure) unknown = true;
        return std::binary_search(m_numbers.begin(), m_numbers.end(), number);
    }
    const platform::FileResult& Failure() const { return m_failure; }
    // The highest number from `first` to `last` a record bears; 0 when none, -1 when they could not be read.
    int32_t Highest(int32_t first, int32_t last) {
        bool unknown = false;
        (void)Bear(first, unknown);
        if (unknown) return -1;
        const auto end = std::upper_bound(m_numbers.begin(), m_numbers.end(), last);
        return end != m_numbers.begin() && *(end - 1) >= first ? *(end - 1) : 0;
    }

private:
    bool m_mirror;
    bool m_read = false;
    std::vector<int32_t> m_numbers;
    platform::FileResult m_failure;
};

// Whether one set (its key file open) holds a document at `number` that keeps its number: one anyone saved
// (`KeyHoldsSavedDocument`), or one whose key is zero-filled while its records are left. A key that cannot be
// read counts as holding one; records that cannot be read leave `unknown` set.
bool HoldsSavedDocument(const RecordFile& keys, bool mirror, int32_t number, NumbersLeftInRecords& left,
                        bool& unknown) {
    if (!keys.IsOpen() || number >= keys.Count()) return false;
    DocumentKeyRecord key;
    if (!ReadKeyRecord(keys, number, key)) return true;
    if (key.Stato == '\0') return left.Bear(number, unknown);
    return KeyHoldsSavedDocument(key, mirror, number);
}

// Opens one set's key file for reading; a failure when it is there but could not be opened (a set whose key
// file is not there holds no key).
platform::FileResult OpenKeysOf(RecordFile& keys, bool mirror) {
    platform::FileResult opened = keys.OpenRead(DocArchivePath("KEY", mirror));
    if (!opened) keys.Close();
    return opened.Error() == ENOENT ? platform::FileResult() : opened;
}

}  // namespace

int32_t FirstFreeDocumentNumber(int32_t number, platform::FileResult* failure) {
    RecordFile main(KeyRecordSize), mirror(KeyRecordSize);
    for (const bool inMirror : {false, true})
        if (platform::FileResult opened = OpenKeysOf(inMirror ? mirror : main, inMirror); !opened) {
            if (failure) *failure = std::move(opened);
            return -1;
        }
    NumbersLeftInRecords mainLeft(false), mirrorLeft(true);
    for (bool unknown = false;; ++number) {
        const bool taken = HoldsSavedDocument(main, false, number, mainLeft, unknown) ||
                           HoldsSavedDocument(mirror, true, number, mirrorLeft, unknown);
        if (unknown) {
            if (failure) *failure = mainLeft.Failure().Ok() ? mirrorLeft.Failure() : mainLeft.Failure();
            return -1;
        }
        if (!taken) return number;
    }
}

}  // namespace store_parts

int32_t HighestDocumentNumberInUse() {
    RecordFile keys(KeyRecordSize);
    if (!keys.OpenRead(DocArchivePath("KEY", false))) return 0;
    const int32_t kept = KeyCountWithoutZeroTail(keys);
    store_parts::NumbersLeftInRecords left(false);
    // A zero tail whose numbers records still bear holds documents up to the highest of them.
    if (kept < keys.Count())
        if (const int32_t highest = left.Highest(std::max(kept, 1), keys.Count() - 1); highest > 0) return highest;
    bool unknown = false;
    for (int32_t r = kept - 1; r >= 1; --r)
        if (store_parts::HoldsSavedDocument(keys, false, r, left, unknown) || unknown) return r;
    return 0;
}

namespace {

// A key file that ends in zero-filled records (what a power cut can leave of records never synced) is
// damaged there: the user is told once a run. A zero record holds no document unless the set's header or
// line records still bear its number: that number is in use (its document damaged, told when opened), and the
// numbers go on after the last of them. The caller holds the lock.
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
    const int32_t kept = KeyCountWithoutZeroTail(keys);
    const int32_t zeros = count - kept;
    std::vector<int32_t> borne;
    platform::FileResult read = NumbersInRecords(false, true, std::max(kept, 1), count - 1, borne);
    if (read) read = NumbersInRecords(false, false, std::max(kept, 1), count - 1, borne);
    LogDocumentLine(keys.Path() + " ERRORE >>> " + std::to_string(zeros) + " record azzerati in coda <<<");
    const std::string head = "L'archivio " + keys.Path() + " termina con " + NumberText(zeros) +
                             " record azzerati (danneggiati, come li lascia un'interruzione di corrente)";
    if (!read) {
        core::ShowWarning(head + ": non \xE8 stato possibile leggere se contengono documenti (" + read.Text() +
                          "). Nessun documento nuovo viene salvato finch\xE9 non si possono leggere.");
        return;
    }
    if (borne.empty()) {
        core::ShowWarning(head + ": non contengono documenti e la numerazione prosegue dall'ultimo documento "
                                 "salvato.");
        return;
    }
    std::string numbers;
    for (const int32_t n : borne) numbers += (numbers.empty() ? "" : ", ") + NumberText(n);
    core::ShowWarning(head + ": la testata o le righe dei documenti N. " + numbers +
                      " sono ancora nell'archivio, danneggiati; i loro numeri non vengono dati di nuovo e la "
                      "numerazione prosegue dopo di essi.");
}

}  // namespace

bool NextDocumentId() {
    if (LockDocumentArchive()) return false;
    TellZeroKeyTail();
    bool read = false, rebuilt = false;
    const int32_t stored = ReadStoredDocumentId(read, rebuilt);
    // Whatever the counter says, a number whose key record is in use is never proposed again (the
    // program may have stopped between saving a document and advancing the counter). Keys that could not be
    // read leave the counter's proposal, checked again when it is reserved and saved.
    const int32_t free = FirstFreeDocumentNumber(stored + 1);
    int32_t next = free < 0 ? stored + 1 : free;
    // Nor an invoice number whose e-invoice was ever created (the exchange system may hold a file of it), though
    // no document holds it now: a restore of a backup from before took it back, or a deletion did.
    while (next > 0 && CurrentDocumentType == 1 &&
           WasEInvoiceEverCreatedForNumber(CurrentDocumentYear, next, GetCurrentSeries())) {
        const int32_t after = FirstFreeDocumentNumber(next + 1);
        next = after < 0 ? next + 1 : after;
    }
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
