#include "admin/document_deletion.h"

#include <algorithm>

#include "core/messages.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/numbering.h"
#include "platform/file_find.h"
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

std::string NumberList(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += " " + std::to_string(n);
    return text;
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
            const bool wasLive = header.Stato2 != 'A' && key.Stato != 'A';
            const int32_t printed = header.REC.NUM_FATT;
            FileRec_TestFatt2v cleared = empty;
            bool tooLong = false;
            if (!WriteHeaderRecord(headers, key.HeaderRecord, cleared, tooLong)) return false;
            core::SetWaitText("Cancello il documento N. " + std::to_string(k));
            if (!mirror) {
                result.deleted.push_back(k);
                if (wasLive) result.facts.push_back(FactsOfDeletedDocument(header, k));
                if (wasLive && CurrentDocumentType == 1 &&
                    !FindRegisteredXmlFileName(CurrentDocumentYear, printed, GetCurrentSeries()).empty())
                    result.kept.push_back(k);
            }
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
        const bool mainDone = ClearDocumentsInSet(from, to, false, result);
        core::SetWaitText("Cancello ...");
        if (mainDone || !result.lineFileMissing) ClearDocumentsInSet(from, to, true, result);
        core::HideWait();
        if (result.lineFileMissing) {
            core::ShowInfoT("Attenzione! Archivio dettaglio documento non trovato, cancellazione annullata.");
        }
        // The counter goes back only when the last documents went, and never below a number an
        // e-invoice was made with.
        const int saved = CurrentDocumentNumber;
        NextDocumentId();
        const int next = CurrentDocumentNumber;
        if (!result.deleted.empty() && next > 1 && next - 1 >= from && next - 1 <= to) {
            int back = from - 1;
            for (int k : result.kept) back = std::max(back, k);
            CurrentDocumentNumber = back;
            WriteDocumentIdCounter();
        }
        CurrentDocumentNumber = saved;
    }
    if (result.deleted.empty()) {
        core::ShowInfoT("Nessun documento cancellato");
        return result;
    }
    if (TakeAwayWhatDeletedDocumentsMade && !result.facts.empty())
        result.movedAside = TakeAwayWhatDeletedDocumentsMade(result.facts, false);
    const std::string text =
        (result.deleted.size() == 1 && from == to ? "Cancellato Documento N." : "Cancellati Documenti:") +
        NumberList(result.deleted);
    std::string shown = text;
    if (!result.kept.empty())
        shown += "\r\nNumeri non riutilizzabili (fattura elettronica gi\xE0 creata):" + NumberList(result.kept);
    shown += MovedAsideText(result.movedAside);
    core::ShowInfoT(shown);
    core::WriteActivityLog(2, text + " (" + GetDocumentTypeTitle() + ") " + FormatDocumentLogReference());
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
    core::WriteActivityLog(2, "Cancellati tutti i documenti dell'anno " + std::to_string(CurrentDocumentYear) +
                                  GetSeriesCaptionSuffix() + " (" + GetDocumentTypeTitle() + ")");
    // Only once the archive is gone: a year that stays keeps what belongs to its documents.
    if (all && TakeAwayWhatDeletedDocumentsMade) {
        const std::string moved = MovedAsideText(TakeAwayWhatDeletedDocumentsMade({}, true));
        if (!moved.empty()) core::ShowInfo(moved.substr(2));
    }
    return all;
}

}  // namespace admin
