// The integrity check of the document archives: every document of a type's years and series read from
// both sets, a header or line chain that disagrees with its key reported, and a mirror that differs
// from the main set repaired from the set whose copy is sound.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/program_values.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_store_parts.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"

namespace documents {

using store_parts::ArchiveLock;
using store_parts::CopyDocumentToOtherSet;
using store_parts::InterruptedSaveNoted;
using store_parts::IsFreeKey;
using store_parts::ReadStoredDocument;
using store_parts::RecoverInterruptedSave;
using store_parts::SameDocument;
using store_parts::StoredDocument;
using store_parts::StoredRecordReader;

int IntegrityHeaderErrors = 0;
int IntegrityLineErrors = 0;
int IntegrityMirrorErrors = 0;
std::string IntegrityCheckedList;

namespace {

// One set of the archive being checked, as the check reads it: the key, header and line files opened
// once and read ahead in blocks, every document taken as its bytes stand. A document that reads in the
// ordinary way (its records there, its header and lines its own, its chain ending as chains end) is
// compared byte for byte; anything else goes to the reading that reports and repairs.
class SetScan {
public:
    explicit SetScan(bool mirror) : m_mirror(mirror) { Open(); }

    // Opens the files again: a repair may have written to them.
    void Open() {
        m_keyReader.reset();
        m_headerReader.reset();
        m_lineReader.reset();
        for (auto [file, extension] : {std::pair{&m_keys, "KEY"}, {&m_headers, "TST"}, {&m_lines, "DTT"}})
            if (!file->OpenRead(DocArchivePath(extension, m_mirror))) file->Close();
        if (m_keys.IsOpen()) m_keyReader.emplace(m_keys, kKeysAhead);
        if (m_headers.IsOpen()) m_headerReader.emplace(m_headers, kHeadersAhead);
        if (m_lines.IsOpen()) m_lineReader.emplace(m_lines, kLinesAhead);
    }

    // Document k into `out` (the key, the header number, the header body and the line bodies as
    // stored; the same fields the check compares, in stored form). False when it is not an ordinary one.
    bool Take(int32_t k, StoredDocument& out) {
        out.number = k;
        out.live = out.zeroKey = out.keyMissing = out.fillerKey = false;
        out.lineError.clear();
        out.lineCount = 0;
        out.totalsAgree = true;
        if (!m_keyReader) return false;
        if (k >= m_keyReader->Count()) {
            out.keyMissing = true;  // past the end: no document, unless the other set holds one
            return true;
        }
        const uint8_t* bytes = m_keyReader->Read(k, kKeysAhead);
        if (!bytes) return false;
        DecodeKeyRecord(bytes, out.key);
        out.live = !IsFreeKey(out.key);
        out.zeroKey = out.key.Stato == '\0';
        out.fillerKey = store_parts::IsFillerKey(out.key, k);
        if (!out.live) return true;
        const int32_t headerRecord = out.key.HeaderRecord;
        if (!m_headerReader || !(bytes = m_headerReader->Read(headerRecord, kHeadersAhead))) return false;
        out.headerNumber = StoredHeaderNumber(bytes);
        out.header.assign(reinterpret_cast<const char*>(bytes), HeaderBodySize);
        return TakeLines(out);
    }

private:
    static constexpr int32_t kKeysAhead = 4096, kHeadersAhead = 64, kLinesAhead = 1024;

    // The line bodies in chain order; the strings of the document before are filled again.
    bool TakeLines(StoredDocument& out) {
        size_t taken = 0;
        const bool ordinary = WalkLines(out, taken);
        out.lines.resize(taken);
        out.lineCount = taken;
        return ordinary;
    }
    bool WalkLines(StoredDocument& out, size_t& taken) {
        int32_t r = out.key.FirstLineRecord;
        if (r == NoRecord) return true;
        if (!m_lineReader || r < 0) return false;
        const int32_t count = m_lineReader->Count();
        const int32_t keyNumber = out.key.NumDoc;
        for (int32_t steps = 0; r >= 0 && r != NoRecord; ++steps) {
            const uint8_t* line = steps < count ? m_lineReader->Read(r, kLinesAhead) : nullptr;
            if (!line) return false;  // out of the file (as far as it was read), unreadable, or a loop
            const int32_t number = StoredLineNumber(line);
            if (number != keyNumber && number >= 1 && keyNumber >= 1) return false;
            if (taken == out.lines.size()) out.lines.emplace_back();
            out.lines[taken++].assign(reinterpret_cast<const char*>(StoredLineBody(line)), LineBodySize);
            r = StoredLineNext(line);
        }
        return true;
    }

    bool m_mirror;
    RecordFile m_keys{KeyRecordSize}, m_headers{HeaderRecordSize}, m_lines{LineRecordSize};
    std::optional<StoredRecordReader> m_keyReader, m_headerReader, m_lineReader;
};

// Whether a linked copy's header holds the totals its lines give (a header and lines of two different
// moments, such as files copied while the document was being saved, which no other check sees), worked
// out from its stored bytes into `doc`.
void CheckStoredTotals(StoredDocument& doc, StoredTotalsWork& work) {
    doc.totalsAgree = true;
    if (!doc.Linked()) return;
    // The header body is the first part of its record: decoded where it stands, into a header assigned
    // afresh (nothing of the last document stays; its strings keep their room).
    work.header = Rec_TestFatt2v{};
    HeaderFromDisk(reinterpret_cast<const uint8_t*>(doc.header.data()), work.header);
    work.lineCount = doc.lines.size();
    for (size_t i = 0; i < doc.lines.size(); ++i)
        LineFromDisk(reinterpret_cast<const uint8_t*>(doc.lines[i].data()), work.LineToFill(i));
    doc.totalsAgree = StoredTotalsMatchLines(work, doc.storedTotal, doc.linesTotal);
}

// The main set's copy of document k as the check lists what is wrong with it: the header of another
// document, a broken chain, totals that are not those of the lines.
void ListMainFindings(const std::string& where, int32_t k, const StoredDocument& main, bool& errorFound) {
    if (!main.live) return;
    if (main.key.NumDoc != main.headerNumber) {
        ++IntegrityHeaderErrors;
        core::AppendArchiveErrorLine(where + std::to_string(k) + " nella Testata (Key=" +
                                     std::to_string(main.key.NumDoc) + ") - (Test=" +
                                     std::to_string(main.headerNumber) + ")");
        errorFound = true;
    }
    if (!main.lineError.empty()) {
        ++IntegrityLineErrors;
        core::AppendArchiveErrorLine(where + std::to_string(k) + " " + main.lineError);
        errorFound = true;
    }
    if (main.Linked() && !main.totalsAgree) {
        ++IntegrityHeaderErrors;
        errorFound = true;
        core::AppendArchiveErrorLine(where + std::to_string(k) + " totali della Testata diversi dalle righe (Testata " +
                                     core::FormatNumber(12, false, main.storedTotal) + " - righe " +
                                     core::FormatNumber(12, false, main.linesTotal) + ")");
    }
}

// What one set holds of a document, for the list of what could not be repaired.
std::string CopyState(const StoredDocument& doc) {
    if (doc.live) {
        const std::string damage = store_parts::DocumentDamage(doc);
        return damage.empty() ? std::string("integro") : damage;
    }
    return doc.zeroKey      ? "chiave azzerata"
           : doc.keyMissing ? "chiave mancante"
           : doc.fillerKey  ? "chiave vuota"
                            : "nessun documento";
}

// A main set's copy that fails its checks and that nothing could repair: listed with what is wrong.
void ListNotRepaired(const std::string& where, int32_t k, const std::string& why, const StoredDocument& main,
                     bool& errorFound) {
    errorFound = true;
    core::AppendArchiveErrorLine(where + std::to_string(k) + " documento danneggiato " + why +
                                 ", non riparato: " + store_parts::DocumentDamage(main));
}

// Which copy repairs the other, when the two sets differ. Only a copy that passes every check repairs,
// never one that fails any, even over a set that holds nothing: the mirror repairs a main copy that fails
// (a lost key record included, never taken for a deletion); the main set repairs the mirror when its copy
// passes, or holds no document (a deletion), the main set winning a tie.
enum class Repair { None, FromMirror, FromMain };
Repair ChooseRepair(const StoredDocument& main, const StoredDocument& mirror) {
    if ((main.live || main.KeyLost()) && !main.Sound() && mirror.Sound()) return Repair::FromMirror;
    if (main.Sound() || (!main.live && !main.KeyLost())) return Repair::FromMain;
    return Repair::None;
}

// Document `CurrentDocumentNumber` read, reported and repaired as each set's own readers see it:
// what the check does for a document that did not read in the ordinary way.
void CheckOneDocument(const std::string& where, bool withMirror, int& checked, bool& errorFound) {
    const int32_t k = CurrentDocumentNumber;
    StoredDocument main, mirror;
    ReadStoredDocument(false, main);
    if (main.live) ++checked;
    ListMainFindings(where, k, main, errorFound);
    const bool mainDamaged = main.live && !main.Sound();
    if (!withMirror) {
        if (mainDamaged) ListNotRepaired(where, k, "senza copia di sicurezza", main, errorFound);
        return;
    }
    // The mirror must hold the same document, record by record. Its chain is the same document's: it does
    // not count as one more document checked.
    const int counted = IntegrityDocumentsChecked;
    ReadStoredDocument(true, mirror);
    if (SameDocument(main, mirror)) {
        if (mainDamaged) ListNotRepaired(where, k, "anche nella copia di sicurezza", main, errorFound);
    } else {
        ++IntegrityMirrorErrors;
        errorFound = true;
        const Repair repair = ChooseRepair(main, mirror);
        // Under the write lock the check read the archive under.
        const bool repaired = repair != Repair::None && CopyDocumentToOtherSet(repair == Repair::FromMirror, true);
        core::AppendArchiveErrorLine(
            where + std::to_string(k) + " copia di sicurezza diversa dall'archivio: " +
            (!repaired ? "non riparata (archivio: " + CopyState(main) + "; copia di sicurezza: " + CopyState(mirror) + ")"
             : repair == Repair::FromMirror ? std::string("archivio ripristinato dalla copia di sicurezza")
                                            : std::string("copia di sicurezza ripristinata dall'archivio")));
    }
    IntegrityDocumentsChecked = counted;
}

}  // namespace

bool CheckDocumentArchives(int type, int firstYear, int lastYear, bool& errorFound) {
    if (lastYear < firstYear) return true;
    CurrentDocumentType = type;
    // The type's parameters, which its totals follow; a check writes no parameters file of a type never used.
    LoadCurrentDocParams(ParamsReading::LookOnly);
    const std::string title = GetDocumentTypeTitle();
    core::SetWaitText("Controllo -> " + title);
    std::vector<int> seriesList;
    if (firstYear == lastYear && firstYear == core::TodayYear && HasSingleSeries())
        seriesList.push_back(GetCurrentSeries());
    else
        for (int s = 0; s < SeriesMax; ++s) seriesList.push_back(s);
    auto lastShown = std::chrono::steady_clock::now() - std::chrono::seconds(2);
    StoredDocument main, mirror;
    StoredTotalsWork totals;
    for (int series : seriesList) {
        SetCurrentSeries(series);
        const std::string letter(1, GetSeriesLetter());
        for (int year = firstYear; year <= lastYear; ++year) {
            CurrentDocumentYear = year;
            // A year and series that never had an archive holds nothing to check, nor any lock to wait for.
            if (!platform::FileExists(platform::FindPathCaseInsensitive(DocArchivePath("KEY", false))) &&
                !InterruptedSaveNoted())
                continue;
            // The archive is read, and repaired, under its write lock for the whole scan: a workstation's save
            // is never seen half-way (it would look like damage), and no save comes between a reading and
            // the repair it decides. An archive that could not be locked is not read: the check stops.
            ArchiveLock lock(true, true);
            if (lock.Failed()) {
                FreeDocumentLines();
                return false;
            }
            if (InterruptedSaveNoted()) {
                // The document a stopped save put back is no more document checked.
                const int counted = IntegrityDocumentsChecked;
                RecoverInterruptedSave();
                IntegrityDocumentsChecked = counted;
            }
            ArchivePathMemo paths;
            RecordFile mainKeys(KeyRecordSize), mirrorKeys(KeyRecordSize);
            if (!mainKeys.OpenRead(DocArchivePath("KEY", false))) continue;
            const bool withMirror = mirrorKeys.OpenRead(DocArchivePath("KEY", true)).Ok();
            // Zero-filled records at the end hold no document: a sparse tail of gigabytes is not walked.
            const int32_t last =
                std::max(KeyCountWithoutZeroTail(mainKeys), withMirror ? KeyCountWithoutZeroTail(mirrorKeys) : 0) - 1;
            mainKeys.Close();
            mirrorKeys.Close();
            const std::string where = title + " Anno " + std::to_string(year) + "/" + letter + " k=";
            int checked = 0;
            SetScan mainScan(false);
            std::optional<SetScan> mirrorScan;
            if (withMirror) mirrorScan.emplace(true);
            for (int32_t k = 1; k <= last; ++k) {
                CurrentDocumentNumber = k;
                // An ordinary document whose two copies hold the same bytes is sound as it stands; the
                // rest are read again by the readers that report and repair, and the sets reopened.
                if (mainScan.Take(k, main) && (!main.live || main.Linked()) &&
                    (!mirrorScan || (mirrorScan->Take(k, mirror) && SameDocument(main, mirror)))) {
                    if (main.live) {
                        ++checked;
                        if (main.key.FirstLineRecord != NoRecord) ++IntegrityDocumentsChecked;
                        CheckStoredTotals(main, totals);
                        ListMainFindings(where, k, main, errorFound);
                        // The mirror holds the same (or there is none): nothing whole to repair from.
                        if (!main.totalsAgree)
                            ListNotRepaired(where, k, mirrorScan ? "anche nella copia di sicurezza" : "senza copia di sicurezza",
                                            main, errorFound);
                    }
                } else {
                    CheckOneDocument(where, withMirror, checked, errorFound);
                    mainScan.Open();
                    if (mirrorScan) mirrorScan->Open();
                }
                const auto now = std::chrono::steady_clock::now();
                if (now - lastShown >= std::chrono::seconds(1)) {
                    lastShown = now;
                    core::SetWaitText("Controllo -> " + title + ": Anno " + std::to_string(year) + "/" + letter +
                                      " (" + std::to_string(k) + "/" + std::to_string(last) + ")");
                }
            }
            IntegrityCheckedList += " - " + title + " " + std::to_string(year) + "/" + letter + "(" +
                                    std::to_string(checked) + ") ";
        }
    }
    FreeDocumentLines();
    return true;
}

}  // namespace documents
