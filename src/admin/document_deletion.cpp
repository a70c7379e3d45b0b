#include "admin/document_deletion.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>

#include "core/command_failure.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "documents/current_document.h"
#include "documents/document_digest.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/numbering.h"
#include "documents/stored_document.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace admin {

namespace {

// The empty header a deleted document leaves (status 'A'), as a new document's header starts.
documents::FileRec_TestFatt2v EmptyHeader() {
    const documents::FileRec_TestFatt2v kept = documents::CurrentDocumentHeader;
    documents::ResetDocumentHeader();
    documents::FileRec_TestFatt2v empty = documents::CurrentDocumentHeader;
    documents::CurrentDocumentHeader = kept;
    return empty;
}

// The document archive's write lock for one scope; in single-workstation mode always held.
class WriteLock {
public:
    WriteLock() : m_failed(documents::LockDocumentArchiveForWrite()) {}
    ~WriteLock() {
        if (!m_failed) documents::UnlockDocumentArchive();
    }
    bool Failed() const { return m_failed; }

private:
    bool m_failed;
};

// What the e-invoice subsystem moved aside for the deleted documents, told after the deletion (from a line
// break); empty when nothing was.
std::string MovedAsideText(const std::vector<std::string>& moved) {
    if (moved.empty()) return {};
    std::string text = "\r\nFatture elettroniche e dati di archiviazione dei documenti cancellati spostati in:";
    constexpr size_t kListed = 10;  // a long range lists its first files and the count of the others
    for (size_t i = 0; i < moved.size() && i < kListed; ++i) text += "\r\n" + moved[i];
    if (moved.size() > kListed) text += "\r\n... e altri " + std::to_string(moved.size() - kListed) + " file";
    return text;
}

// A user who answered "No" to the wait was told why nothing was done: the refusal is not told again.
void WarnLockRefused() {
    if (!core::WaitGivenUp()) core::ShowWarning("Archivio in uso da un'altra postazione: nessun documento cancellato");
}

// The last number a whole year's deletion reaches: every key of the archive.
constexpr int kWholeYearLast = std::numeric_limits<int>::max() - 1;

std::string NumberList(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += " " + std::to_string(n);
    return text;
}

// A deletion under way: what the e-invoice subsystem made for the documents goes first, the documents
// after, and a stop anywhere in between must not leave a document without its e-invoice, nor a deleted one
// whose record the next document of its number takes. The note names the archive and the live documents
// (as read before anything changed) and is on the disk before anything moves; the next start finishes what
// it names (FinishInterruptedDeletions) and takes it away only then.
struct DeletionNote {
    int type = 0, year = 0, series = 0;
    bool wholeYear = false;
    int from = 0, to = 0;
    std::vector<documents::DeletedDocumentFacts> facts;
};

// Beside the archive's key file, under the archive's name ("FT26A.CAN~"): a note of the program's own,
// which backups leave out.
std::string DeletionNotePath() {
    const std::string key = documents::DocArchivePath("KEY", false);
    return key.substr(0, key.size() - 3) + "CAN~";
}

std::string FactsLine(const documents::DeletedDocumentFacts& f) {
    const auto field = [](std::string text) {
        std::replace(text.begin(), text.end(), '\t', ' ');
        return text + "\t";
    };
    return "documento=" + field(std::to_string(f.internal)) + field(std::to_string(f.printed)) + field(f.numberText) +
           field(f.recipient) + field(std::to_string(f.day)) + field(std::to_string(f.month)) +
           field(std::to_string(f.year)) + field(f.vatNumber) + field(f.fiscalCode) + f.digest;
}

documents::DeletedDocumentFacts FactsOfLine(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        fields.push_back(line.substr(at, tab - at));
    fields.push_back(line.substr(at));
    fields.resize(10);  // a note of an earlier version has no fingerprint: none of its documents is finished
    documents::DeletedDocumentFacts f;
    f.internal = std::atoi(fields[0].c_str());
    f.printed = std::atoi(fields[1].c_str());
    f.numberText = fields[2];
    f.recipient = fields[3];
    f.day = uint16_t(std::atoi(fields[4].c_str()));
    f.month = uint16_t(std::atoi(fields[5].c_str()));
    f.year = uint16_t(std::atoi(fields[6].c_str()));
    f.vatNumber = fields[7];
    f.fiscalCode = fields[8];
    f.digest = fields[9];
    return f;
}

platform::FileResult WriteDeletionNote(const DeletionNote& note) {
    std::string text = "tipo=" + std::to_string(note.type) + "\r\nanno=" + std::to_string(note.year) +
                       "\r\nserie=" + std::to_string(note.series) + "\r\nanno intero=" + (note.wholeYear ? "1" : "0") +
                       "\r\ndal=" + std::to_string(note.from) + "\r\nal=" + std::to_string(note.to) + "\r\n";
    for (const documents::DeletedDocumentFacts& f : note.facts) text += FactsLine(f) + "\r\n";
    text += "fine=1\r\n";
    return platform::SaveWholeFile(DeletionNotePath(), text);
}

// A note written whole (its last line there). One that could not be read is none of the two: `unread`
// receives its failure.
bool ReadDeletionNote(const std::string& path, DeletionNote& note, platform::FileResult& unread) {
    std::vector<std::string> lines;
    if (platform::FileResult read = platform::ReadTextFile(path, lines); !read) {
        unread = std::move(read);
        return false;
    }
    if (lines.empty() || lines.back() != "fine=1") return false;
    std::map<std::string, std::string> values;
    for (const std::string& line : lines) {
        const size_t at = line.find('=');
        if (at == std::string::npos) continue;
        if (line.compare(0, at, "documento") == 0)
            note.facts.push_back(FactsOfLine(line.substr(at + 1)));
        else
            values[line.substr(0, at)] = line.substr(at + 1);
    }
    note.type = std::atoi(values["tipo"].c_str());
    note.year = std::atoi(values["anno"].c_str());
    note.series = std::atoi(values["serie"].c_str());
    note.wholeYear = values["anno intero"] == "1";
    note.from = std::atoi(values["dal"].c_str());
    note.to = std::atoi(values["al"].c_str());
    return note.type > 0;
}

// The live documents of the range as the main set holds them, before anything changes, each with the fingerprint
// of what it says, and the numbers an e-invoice was made with. False when the set cannot be read (a missing line
// file noted in the result). The caller holds the archive's lock.
bool ReadDocumentsToDelete(int from, int to, DeletionResult& result) {
    using namespace documents;
    RecordFile keys(KeyRecordSize), headers(HeaderRecordSize), lines(LineRecordSize);
    if (!keys.OpenRead(DocArchivePath("KEY", false)) || !headers.OpenRead(DocArchivePath("TST", false))) return false;
    if (!lines.OpenRead(DocArchivePath("DTT", false))) {
        result.lineFileMissing = true;
        return false;
    }
    const int32_t last = std::min<int32_t>(to, keys.Count() - 1);
    const int32_t headerCount = headers.Count();
    StoredDocument stored;
    for (int32_t k = std::max(from, 1); k <= last; ++k) {
        DocumentKeyRecord key;
        FileRec_TestFatt2v header;
        if (!ReadKeyRecord(keys, k, key)) return false;
        if (key.HeaderRecord < 0 || key.HeaderRecord >= headerCount) continue;
        if (!ReadHeaderRecord(headers, key.HeaderRecord, header)) return false;
        if (header.Stato2 == 'A' || key.Stato == 'A') continue;
        result.facts.push_back(FactsOfDeletedDocument(header, k));
        ReadStoredDocument(false, k, stored, ReadDepth::Records);
        result.facts.back().digest = StoredDocumentDigest(stored);
        if (CurrentDocumentType == 1 &&
            !FindRegisteredXmlFileName(CurrentDocumentYear, header.REC.NUM_FATT, GetCurrentSeries(), k).empty())
            result.kept.push_back(k);
    }
    return true;
}

// The note of this deletion on the disk before anything moves; false (reported) when it is not.
bool NoteDeletion(DeletionNote& note) {
    note.type = documents::CurrentDocumentType;
    note.year = documents::CurrentDocumentYear;
    note.series = documents::GetCurrentSeries();
    const platform::FileResult written = WriteDeletionNote(note);
    if (!written) core::ReportFileFailure(written, "Nessun documento cancellato");
    return written.Ok();
}

// The deletion is done: its note goes, for good before the deletion says so.
void EndDeletionNote() {
    if (const platform::FileResult removed =
            platform::RemoveFileDurably(platform::FindPathCaseInsensitive(DeletionNotePath()));
        !removed)
        core::ReportFileFailure(removed);
}

// The archive's files erased and their folder synced: gone for good before the deletion says so. False
// (told) when one could not be.
bool RemoveYearFiles() {
    using namespace documents;
    std::vector<std::string> files;
    for (const char* ext : {"TST", "KEY", "DTT", "DSV", "NID", "DAT"}) files.push_back(DocArchivePath(ext, false));
    for (const char* ext : {"TST", "KEY", "DTT", "NID", "DAT"}) files.push_back(DocArchivePath(ext, true));
    bool all = true;
    for (const std::string& f : files) {
        const platform::FileResult removed = platform::RemoveFile(platform::FindPathCaseInsensitive(f));
        if (!removed) {
            all = false;
            core::ReportError(removed.Text());
        }
    }
    if (const platform::FileResult synced = platform::SyncFolder(core::GetFolderOfPath(files.front())); !synced) {
        all = false;
        core::ReportError(synced.Text());
    }
    return all;
}

// The documents' own locks, taken under the archive's (every command takes the archive's lock first, then
// those of the documents it touches): each live document of the deletion is locked by the name the editor
// locks it with, so that no workstation opens it while it goes, and let go once the deletion is over.
class DocumentLocks {
public:
    DocumentLocks() = default;
    DocumentLocks(const DocumentLocks&) = delete;
    DocumentLocks& operator=(const DocumentLocks&) = delete;
    ~DocumentLocks() { core::ReleaseNamedLocks(m_held); }

    // Every document of `facts` locked but those another workstation has open, which go to `inUse` with their
    // holders. False when the lock file could not be used (nothing is held).
    bool Take(const std::vector<documents::DeletedDocumentFacts>& facts, std::vector<int>& inUse,
              std::vector<std::string>& holders) {
        std::vector<std::string> names;
        const int kept = documents::CurrentDocumentNumber;
        for (const documents::DeletedDocumentFacts& f : facts) {
            documents::CurrentDocumentNumber = f.internal;
            names.push_back(documents::BuildDocumentLockName());
        }
        documents::CurrentDocumentNumber = kept;
        std::vector<std::string> refused;
        if (!core::TryAcquireNamedLocks(names, refused)) return false;
        for (size_t i = 0; i < names.size(); ++i) {
            if (refused[i].empty()) {
                m_held.push_back(names[i]);
            } else {
                inUse.push_back(facts[i].internal);
                holders.push_back(refused[i]);
            }
        }
        return true;
    }

private:
    std::vector<std::string> m_held;
};

// "Il documento N. 7 è in uso dalla postazione N° 2 - CASSA", one line a document.
std::string InUseText(const std::vector<int>& numbers, const std::vector<std::string>& holders) {
    std::string text;
    constexpr size_t kListed = 10;  // a long list names its first documents and the count of the others
    for (size_t i = 0; i < numbers.size() && i < kListed; ++i)
        text += (i ? "\r\n" : "") + std::string("Il documento N. ") + std::to_string(numbers[i]) +
                " \xE8 in uso dalla postazione N\xB0 " + holders[i];
    if (numbers.size() > kListed) text += "\r\n... e altri " + std::to_string(numbers.size() - kListed) + " documenti";
    return text;
}

// The live documents read for the deletion (`result.facts`), each locked by its own name; those another
// workstation has open are never deleted: when others remain the user is asked whether to delete them
// without these, else told that none is. True when the deletion goes on, with `result` holding only the
// documents to delete (those left out in `result.inUse`); false when it stops, nothing done and the user told.
bool LockDocumentsToDelete(DocumentLocks& locks, DeletionResult& result) {
    std::vector<std::string> holders;
    if (!locks.Take(result.facts, result.inUse, holders)) {
        // The lock file could not be reached: the user had the network question.
        core::ShowInfoT("Nessun documento cancellato");
        return false;
    }
    if (result.inUse.empty()) return true;
    const std::string inUse = InUseText(result.inUse, holders) + ".";
    const bool others = result.inUse.size() < result.facts.size();
    if (!others) {
        core::ShowInfo("Nessun documento cancellato.\r\n" + inUse);
        return false;
    }
    if (!core::AskYesNoDefaultNo(inUse + "\r\nCancellare gli altri documenti?")) {
        core::ShowInfoT("Nessun documento cancellato");
        return false;
    }
    const auto leftOut = [&result](int k) {
        return std::find(result.inUse.begin(), result.inUse.end(), k) != result.inUse.end();
    };
    result.facts.erase(std::remove_if(result.facts.begin(), result.facts.end(),
                                      [&](const documents::DeletedDocumentFacts& f) { return leftOut(f.internal); }),
                       result.facts.end());
    result.kept.erase(std::remove_if(result.kept.begin(), result.kept.end(), leftOut), result.kept.end());
    return true;
}

// The records of from..to cleared in one set, but for the documents left out: the runs of numbers between them.
bool ClearRangeInSet(int from, int to, const std::vector<int>& leftOut, bool mirror, DeletionResult& result) {
    std::vector<int> skipped = leftOut;
    std::sort(skipped.begin(), skipped.end());
    int start = from;
    for (int k : skipped) {
        if (k < start || k > to) continue;
        if (k > start && !ClearDocumentsInSet(start, k - 1, mirror, result)) return false;
        start = k + 1;
    }
    return start > to || ClearDocumentsInSet(start, to, mirror, result);
}

// The deletion of from..to once its documents are locked (the archive's write lock held): what the e-invoice
// subsystem made for them goes first, then the main set, then the mirror, and the counter follows. A failure
// is told once and leaves the deletion's note, which the next start finishes from; nothing is said deleted.
// False when the user was told the outcome here (a failure, a missing line file); true when the deletion's
// message is still to be told.
bool DeleteLockedDocuments(int from, int to, DeletionResult& result) {
    using namespace documents;
    core::CommandFailure failure;
    bool noted = false;
    if (!result.lineFileMissing && !result.facts.empty() && TakeAwayWhatDeletedDocumentsMade) {
        DeletionNote note;
        note.from = from;
        note.to = to;
        note.facts = result.facts;
        noted = NoteDeletion(note);
        if (noted) result.movedAside = TakeAwayWhatDeletedDocumentsMade(result.facts, false);
        if (noted && failure.Failed()) {
            EndDeletionNote();
            failure.Tell("Nessun documento cancellato");
        }
        if (!noted || failure.Failed()) {
            result.facts.clear();
            result.kept.clear();
            result.movedAside.clear();
            return false;
        }
    }
    const bool mainDone = !result.lineFileMissing && ClearRangeInSet(from, to, result.inUse, false, result);
    core::SetWaitText("Cancello ...");
    const bool mirrorDone = mainDone && ClearRangeInSet(from, to, result.inUse, true, result);
    if (result.lineFileMissing) {
        core::ShowInfoT("Attenzione! Archivio dettaglio documento non trovato, cancellazione annullata.");
        return false;
    }
    if (!mirrorDone) {
        result.deleted.clear();
        failure.Tell("Cancellazione dei documenti non completata",
                     noted ? " La cancellazione sar\xE0 completata al prossimo avvio del programma." : "");
        return false;
    }
    if (noted) EndDeletionNote();
    // The counter goes back only when the last documents went, as far as the last document still there (one
    // left out) and never below a number an e-invoice was made with.
    const int saved = CurrentDocumentNumber;
    NextDocumentId();
    const int next = CurrentDocumentNumber;
    if (!result.deleted.empty() && next > 1 && next - 1 >= from && next - 1 <= to) {
        int back = from - 1;
        for (int k : result.kept) back = std::max(back, k);
        for (int k : result.inUse) back = std::max(back, k);
        // Nor while another workstation types a new document at the next number: it saves that number, and the
        // numbers set free below it would be a gap in the numbering. The counter stays, and the user is told.
        CurrentDocumentNumber = next;
        const std::string nextLock = BuildDocumentLockName();
        if (core::TryAcquireNamedLock(nextLock)) {
            CurrentDocumentNumber = back;
            WriteDocumentIdCounter();
            core::ReleaseNamedLock(nextLock);
        } else if (!core::LockFileFailed && !core::LockHolderStale) {
            result.heldNumber = next;
            result.heldBy = core::LockHolderText;
            result.firstNotGivenBack = back + 1;
        }
    }
    CurrentDocumentNumber = saved;
    return true;
}

// The one message that says what the deletion did, and its line in the activity log.
void TellDeletion(int from, int to, const DeletionResult& result) {
    using namespace documents;
    if (result.deleted.empty()) {
        core::ShowInfoT("Nessun documento cancellato");
        return;
    }
    const std::string text =
        (result.deleted.size() == 1 && from == to ? "Cancellato Documento N." : "Cancellati Documenti:") +
        NumberList(result.deleted);
    std::string shown = text;
    if (!result.inUse.empty())
        shown += "\r\nNon cancellati perch\xE9 in uso su altre postazioni:" + NumberList(result.inUse);
    if (!result.kept.empty())
        shown += "\r\nNumeri non riutilizzabili (fattura elettronica gi\xE0 creata):" + NumberList(result.kept);
    if (result.heldNumber > 0) {
        const int last = result.heldNumber - 1;
        shown += (result.firstNotGivenBack == last
                      ? "\r\nIl numero " + std::to_string(last) + " non sar\xE0 riassegnato"
                      : "\r\nI numeri da " + std::to_string(result.firstNotGivenBack) + " a " + std::to_string(last) +
                            " non saranno riassegnati") +
                 ": il documento N. " + std::to_string(result.heldNumber) +
                 " \xE8 in inserimento sulla postazione N\xB0 " + result.heldBy + ".";
    }
    shown += MovedAsideText(result.movedAside);
    core::ShowInfoT(shown);
    core::WriteActivityLog(2, text + " (" + GetDocumentTypeTitle() + ") " + FormatDocumentLogReference());
}

// What a start finds of the documents a stopped deletion noted, read under the archive's write lock.
struct NotedDocuments {
    std::vector<documents::DeletedDocumentFacts> still;    // as the deletion read them: they go
    std::vector<documents::DeletedDocumentFacts> cleared;  // gone from the main set: the mirror is cleared too
    std::vector<int> changed;   // saved since (or noted without a fingerprint): left as they are, and told
    bool unknown = false;       // one could not be read (told): nothing is finished and the note stays
    bool wholeYearGoes = false;  // a whole year noted, every document of it still as noted: its files go
};

// A copy that still says exactly what the deletion read: the fingerprint noted, of a whole copy.
bool StillAsNoted(const documents::StoredDocument& doc, const documents::DeletedDocumentFacts& noted) {
    return !noted.digest.empty() && doc.Linked() && documents::StoredDocumentDigest(doc) == noted.digest;
}

// The noted documents as the archive holds them now, decided from the disk alone: a document saved since in
// the place of one noted (its number, recipient and date unchanged or not) is another document, and stays.
NotedDocuments ReadNotedDocuments(const DeletionNote& note) {
    using namespace documents;
    NotedDocuments found;
    if (note.wholeYear) {
        // Every live document of the year: one not noted, or noted with other contents, keeps the year's files.
        DeletionResult now;
        (void)ReadDocumentsToDelete(1, kWholeYearLast, now);
        for (const DeletedDocumentFacts& f : now.facts) {
            const auto noted = std::find_if(note.facts.begin(), note.facts.end(),
                                            [&f](const DeletedDocumentFacts& n) { return n.internal == f.internal; });
            if (noted != note.facts.end() && !noted->digest.empty() && noted->digest == f.digest)
                found.still.push_back(*noted);
            else
                found.changed.push_back(f.internal);
        }
        found.wholeYearGoes = found.changed.empty();
        return found;
    }
    for (const DeletedDocumentFacts& f : note.facts) {
        StoredDocument main;
        Verdict verdict;
        // A save of it stopped half-way is put back first.
        if (!ReadSavedDocument(f.internal, main, verdict) || verdict.standing == Standing::Unreadable) {
            if (verdict.standing == Standing::Unreadable)
                core::ReportError("Nella lettura del documento N." + std::to_string(f.internal) + ": " + verdict.words);
            found.unknown = true;
            continue;
        }
        if (verdict.standing == Standing::NoDocument) {
            found.cleared.push_back(f);
            continue;
        }
        if (StillAsNoted(main, f)) {
            found.still.push_back(f);
            continue;
        }
        // A main copy the stop left half-cleared (its header, or some of its lines, marked deleted) differs from
        // the note: the mirror, cleared only once the main set is, still tells what it was. A save since writes
        // both sets (a stopped one was put back above), so a mirror still as noted means no one saved it.
        StoredDocument mirror;
        ReadStoredDocument(true, f.internal, mirror, ReadDepth::Records);
        if (StillAsNoted(mirror, f)) {
            found.still.push_back(f);
            continue;
        }
        found.changed.push_back(f.internal);
    }
    return found;
}

}  // namespace

bool ClearDocumentsInSet(int from, int to, bool mirror, DeletionResult& result) {
    using namespace documents;
    RecordFile keys(KeyRecordSize);
    if (!keys.OpenWrite(DocArchivePath("KEY", mirror), 1, false)) return false;
    const int32_t last = keys.Count() - 1;
    if (last < from) return true;
    to = std::min(to, last);
    RecordFile headers(HeaderRecordSize);
    if (!headers.OpenWrite(DocArchivePath("TST", mirror), 1, false)) return false;
    RecordFile lines(LineRecordSize);
    if (!lines.OpenWrite(DocArchivePath("DTT", mirror), 1, false)) {
        result.lineFileMissing = true;
        return false;
    }
    const int32_t headerCount = headers.Count();
    const int32_t lineCount = lines.Count();
    const FileRec_TestFatt2v empty = EmptyHeader();
    for (int32_t k = from; k <= to; ++k) {
        DocumentKeyRecord key;
        if (!ReadKeyRecord(keys, k, key)) return false;
        if (key.HeaderRecord >= 0 && key.HeaderRecord < headerCount) {
            FileRec_TestFatt2v header;
            if (!ReadHeaderRecord(headers, key.HeaderRecord, header)) return false;
            FileRec_TestFatt2v cleared = empty;
            bool tooLong = false;
            if (!WriteHeaderRecord(headers, key.HeaderRecord, cleared, tooLong)) return false;
            core::SetWaitText("Cancello il documento N. " + std::to_string(k));
            if (!mirror) result.deleted.push_back(k);
        }
        // The chain is followed at most once round the file (a damaged chain may loop).
        FileRec_DettFatt2v line;
        int32_t r = key.FirstLineRecord;
        for (int32_t steps = 0; r >= 0 && r < lineCount && steps < lineCount; ++steps) {
            if (!ReadLineRecord(lines, r, line)) return false;
            line.Stato3 = 'A';
            if (!WriteLineRecord(lines, r, line)) return false;
            r = line.NREC_SUCC;
        }
        const DocumentKeyRecord kept = CurrentDocumentKey;
        InitDocumentKeyRecord();
        const DocumentKeyRecord cleared = CurrentDocumentKey;
        CurrentDocumentKey = kept;
        if (!WriteKeyRecord(keys, k, cleared)) return false;
    }
    // On the disk before the other set changes and before the deletion is reported.
    return keys.Sync() && headers.Sync() && lines.Sync();
}

DeletionResult DeleteDocumentRange(int from, int to) {
    using namespace documents;
    DeletionResult result;
    if (to < from) return result;
    FreeDocumentLines();
    core::ShowWait(from == to ? "Cancello il Documento" : "Cancello i Documenti");
    {
        WriteLock lock;
        if (lock.Failed()) {
            core::HideWait();
            result.lockRefused = true;
            WarnLockRefused();
            return result;
        }
        (void)ReadDocumentsToDelete(from, to, result);
        DocumentLocks locks;
        if (!result.lineFileMissing && !result.facts.empty() && !LockDocumentsToDelete(locks, result)) {
            core::HideWait();
            result.facts.clear();
            result.kept.clear();
            return result;
        }
        const bool toTell = DeleteLockedDocuments(from, to, result);
        core::HideWait();
        if (!toTell) return result;
    }
    TellDeletion(from, to, result);
    return result;
}

bool DeleteWholeYear() {
    using namespace documents;
    if (!core::AskYesNoDefaultNoWith("Confermi la cancellazione di tutti i documenti relativi all'anno ",
                                     std::to_string(CurrentDocumentYear) + GetSeriesCaptionSuffix()))
        return false;
    WriteLock lock;
    if (lock.Failed()) {
        WarnLockRefused();
        return false;
    }
    // Every live document of the year, locked as a range deletion locks its documents: the year's files are
    // erased only while no workstation has one of them open. With one open elsewhere, the others may go as a
    // range does (the year's files stay, holding the document left out).
    DeletionResult live;
    (void)ReadDocumentsToDelete(1, kWholeYearLast, live);
    DocumentLocks locks;
    if (!live.lineFileMissing && !live.facts.empty() && !LockDocumentsToDelete(locks, live)) return false;
    if (!live.inUse.empty()) {
        core::ShowWait("Cancello i Documenti");
        const bool toTell = DeleteLockedDocuments(1, kWholeYearLast, live);
        core::HideWait();
        if (toTell) TellDeletion(1, kWholeYearLast, live);
        return !live.deleted.empty();
    }
    // What the e-invoice subsystem made for the year's documents goes first: a move that fails stops the
    // deletion before any file of the archive is erased, told once. The note keeps every live document, so
    // that a start finishing it never takes one another workstation saved since.
    DeletionNote note;
    note.wholeYear = true;
    note.facts = live.facts;
    std::string moved;
    {
        core::CommandFailure failure;
        if (!NoteDeletion(note)) return false;
        if (TakeAwayWhatDeletedDocumentsMade) moved = MovedAsideText(TakeAwayWhatDeletedDocumentsMade({}, true));
        if (failure.Failed()) {
            EndDeletionNote();
            failure.Tell("Nessun documento cancellato");
            return false;
        }
    }
    const bool all = RemoveYearFiles();
    // A removal that failed (told) leaves the note: the next start finishes the deletion.
    if (!all) return false;
    EndDeletionNote();
    const std::string text = "Cancellati tutti i documenti dell'anno " + std::to_string(CurrentDocumentYear) +
                             GetSeriesCaptionSuffix();
    core::WriteActivityLog(2, text + " (" + GetDocumentTypeTitle() + ")");
    core::ShowInfo(text + moved);
    return true;
}

void FinishInterruptedDeletions() {
    using namespace documents;
    const std::string folder = core::ResolveFolderOrData(core::SharedDataFolder);
    std::vector<std::string> finished;
    for (const platform::FolderEntry& entry : platform::ListFolder(folder, false)) {
        if (entry.folder || !platform::MatchesFileMask(entry.name, "*.CAN~")) continue;
        const std::string path = core::JoinToFolder(folder, entry.name);
        DeletionNote note;
        platform::FileResult unread;
        if (!ReadDeletionNote(path, note, unread)) {
            // Not read: what the deletion had done is unknown, and its note stays for the next start.
            if (!unread) {
                core::ReportFileFailure(unread, "Una cancellazione di documenti interrotta non pu\xF2 essere "
                                                "completata ora");
                continue;
            }
            // Not written whole: the deletion never began.
            (void)platform::RemoveFileDurably(path);
            continue;
        }
        DocumentContext context;
        SaveDocumentContext(context);
        CurrentDocumentType = note.type;
        CurrentDocumentYear = note.year;
        SetCurrentSeries(note.series);
        LoadCurrentDocParams();
        {
            // Everything is read and decided under the archive's write lock, so that no save slips in between.
            WriteLock lock;  // held by a workstation deleting now: its deletion, left to it
            if (!lock.Failed() && core::SameFileName(DeletionNotePath(), path)) {
                core::CommandFailure failure;
                const NotedDocuments found = ReadNotedDocuments(note);
                bool done = false;
                // Locked as the deletion locks them: one another workstation has opened since stays, with the note.
                DocumentLocks locks;
                std::vector<int> inUse;
                std::vector<std::string> holders;
                if (found.unknown) {
                    // A document that could not be read (told): whether it is still as noted cannot be said.
                } else if (!locks.Take(found.still, inUse, holders) || !inUse.empty()) {
                    failure.Tell("Cancellazione dei documenti interrotta non completata",
                                 inUse.empty() ? "" : "\r\n" + InUseText(inUse, holders) + ".");
                } else if (found.wholeYearGoes) {
                    if (TakeAwayWhatDeletedDocumentsMade) (void)TakeAwayWhatDeletedDocumentsMade({}, true);
                    done = !failure.Failed() && RemoveYearFiles();
                } else {
                    if (!found.still.empty() && TakeAwayWhatDeletedDocumentsMade)
                        (void)TakeAwayWhatDeletedDocumentsMade(found.still, false);
                    done = !failure.Failed();
                    // One already gone from the main set may still stand in the mirror, cleared after it.
                    for (const std::vector<DeletedDocumentFacts>* list : {&found.still, &found.cleared}) {
                        for (const DeletedDocumentFacts& f : *list) {
                            DeletionResult result;
                            done = done && ClearDocumentsInSet(f.internal, f.internal, false, result) &&
                                   ClearDocumentsInSet(f.internal, f.internal, true, result);
                        }
                    }
                }
                if (done) {
                    EndDeletionNote();
                    std::string what =
                        GetDocumentTypeTitle() + " " + std::to_string(note.year) + GetSeriesCaptionSuffix();
                    if (!found.changed.empty())
                        what += "\r\nNon cancellati perch\xE9 salvati di nuovo dopo l'interruzione:" +
                                NumberList(found.changed);
                    finished.push_back(what);
                } else if (!failure.Told()) {
                    failure.Tell("Cancellazione dei documenti interrotta non completata");
                }
            }
        }
        RestoreDocumentContext(context);
    }
    if (finished.empty()) return;
    std::string text =
        "Il programma si \xE8 interrotto durante una cancellazione di documenti: \xE8 stata completata ora.";
    for (const std::string& what : finished) text += "\r\n" + what;
    core::ShowInfo(text);
}

}  // namespace admin
