// The integrity check of the document archives: every document of a type's years and series read from
// both sets and judged (stored_document.h), each finding listed once, and a copy that differs from the
// other set's repaired only from a copy the judge finds whole, over one it finds damaged or holding
// nothing (the main set's whole copy also brings an older mirror up to date), never over one it could not
// read. An archive whose files cannot be read is told and left as it is. The mirror set made again
// from the main set is in document_sets.cpp.
//
// A main key record that is zero-filled, missing, or a filler the next save wrote over the place of one lost
// (IsFillerKey) is damage the mirror's copy repairs, never a deletion to copy over the mirror. The main set wins a
// tie (ChooseRepair). A damaged document nothing could repair is listed with what is wrong ("non riparato"), also
// when both sets hold the same damage. Each set's files are read once, in blocks; a document whose two copies hold
// the same bytes and read in the ordinary way is sound as it stands, any other is read again record by record by the
// readers that report and repair. The check takes each archive's write lock for its whole scan (a save interrupted
// there finished first), so another workstation's save is never taken for damage; an archive it could not lock stops
// the check, which then shows and dates nothing.
#include <algorithm>
#include <cerrno>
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
#include "documents/document_sets.h"
#include "documents/document_store_parts.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/stored_document.h"
#include "documents/type_parameters.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace documents {

using store_parts::ArchiveLock;
using store_parts::CopyDocumentToOtherSet;
using store_parts::InterruptedSaveNoted;
using store_parts::IsFreeKey;
using store_parts::RecoverInterruptedSave;
using store_parts::SetScan;
using store_parts::StoredRecordReader;

int IntegrityHeaderErrors = 0;
int IntegrityLineErrors = 0;
int IntegrityMirrorErrors = 0;
std::string IntegrityCheckedList;

namespace {


// The files of one set that are there but cannot be opened: nothing can be said of the documents they hold.
std::string UnreadableFilesOf(bool mirror) {
    std::string what;
    for (const char* extension : {"KEY", "TST", "DTT"}) {
        const std::string path = platform::FindPathCaseInsensitive(DocArchivePath(extension, mirror));
        const platform::FileResult readable = platform::CheckReadableFile(path);
        if (!readable && readable.Error() != ENOENT) what += (what.empty() ? "" : "; ") + readable.Text();
    }
    return what;
}

// What the main set's copy of document k fails, each finding listed once: in the words of the check where
// it has them (the header of another number, a chain that breaks), in the judge's otherwise (a file that
// cannot be read, a key of another number or one that holds nothing saved, totals that are not those of the
// lines).
void ListMainFindings(const std::string& where, int32_t k, const StoredDocument& main, bool& errorFound) {
    // Most documents have nothing to list: the line's start is made only for a finding.
    const auto at = [&where, k] { return where + std::to_string(k) + " "; };
    if (main.Unreadable()) {
        ++(main.lineFile.answer == FileAnswer::Unreadable ? IntegrityLineErrors : IntegrityHeaderErrors);
        core::AppendArchiveErrorLine(at() + "non leggibile: " + JudgeDocument(main).words);
        errorFound = true;
        return;
    }
    if (main.recordsLeft) {
        ++IntegrityHeaderErrors;
        core::AppendArchiveErrorLine(at() + StructuralDamage(main));
        errorFound = true;
    }
    if (!main.live) return;
    const auto header = [&](const std::string& text) {
        ++IntegrityHeaderErrors;
        core::AppendArchiveErrorLine(at() + text);
        errorFound = true;
    };
    if (main.HoldsNothingSaved()) {
        header(StructuralDamage(main));
        return;
    }
    const int32_t headerNumber = main.headerHeld ? main.headerNumber : 0;
    if (main.key.NumDoc != headerNumber)
        header("nella Testata (Key=" + std::to_string(main.key.NumDoc) + ") - (Test=" + std::to_string(headerNumber) +
               ")");
    else if (main.key.NumDoc != k)
        header("la chiave porta il numero " + std::to_string(main.key.NumDoc));
    if (!main.lineError.empty()) {
        ++IntegrityLineErrors;
        core::AppendArchiveErrorLine(at() + main.lineError);
        errorFound = true;
    }
    if (main.Linked() && !main.totalsAgree)
        header("totali della Testata diversi dalle righe (Testata " + core::FormatNumber(12, false, main.storedTotal) +
               " - righe " + core::FormatNumber(12, false, main.linesTotal) + ")");
}

// The main set's copy is damaged: its structure is not whole, or its key is lost where the mirror holds one.
bool Damaged(const StoredDocument& main, const StoredDocument* mirror) {
    if (main.Unreadable()) return false;
    return (main.live && !main.Linked()) || main.recordsLeft ||
           (!main.live && main.KeyLost() && mirror && mirror->live);
}

// What one set holds of a document, for the list of what could not be repaired: the mirror's in words of
// its own (nothing else lists them), the main set's briefly (its findings are listed above).
std::string CopyState(const StoredDocument& doc, bool withWords) {
    if (doc.Unreadable()) return "non leggibile" + (withWords ? " (" + JudgeDocument(doc).words + ")" : "");
    if (doc.live) {
        if (doc.Whole()) return "integro";
        if (doc.Linked()) return withWords ? TotalsDifference(doc) : "totali diversi dalle righe";
        return withWords ? StructuralDamage(doc) : "danneggiato";
    }
    return doc.zeroKey      ? "chiave azzerata"
           : doc.keyMissing ? "chiave mancante"
           : doc.fillerKey  ? "chiave vuota"
                            : "nessun documento";
}

// Which copy repairs the other, when the two sets differ. Never from or over a copy that could not be read,
// nor a document whose stopped save is still to be put back. The mirror repairs a main copy the judge
// finds damaged (a lost key included, never taken for a deletion) from a copy whose structure is whole.
// The main set repairs the mirror from a whole copy, or one whose totals differ over a mirror copy that is
// damaged or holds nothing, or with a deletion (no document, the key not lost); a main copy whose totals
// differ never replaces a whole one, nor a damaged main copy anything.
enum class Repair { None, FromMirror, FromMain };
Repair ChooseRepair(const StoredDocument& main, const StoredDocument& mirror, bool noted) {
    if (noted || main.Unreadable() || mirror.Unreadable()) return Repair::None;
    if (Damaged(main, &mirror)) return mirror.Linked() ? Repair::FromMirror : Repair::None;
    if (main.Whole()) return Repair::FromMain;
    if (main.Linked()) return Damaged(mirror, nullptr) || !mirror.live ? Repair::FromMain : Repair::None;
    if (!main.live && !main.KeyLost()) return Repair::FromMain;
    return Repair::None;
}

// Document k read, judged, listed and repaired as each set's own readers see it: what the check does for
// a document that did not read in the ordinary way.
void CheckOneDocument(const std::string& where, int32_t k, bool withMirror, int noted, int& checked, bool& errorFound) {
    thread_local StoredDocument main, mirror;
    ReadStoredDocument(false, k, main);
    if (main.live) ++checked;
    if (main.live && main.key.FirstLineRecord != NoRecord && main.lineFile.answer != FileAnswer::Absent)
        ++IntegrityDocumentsChecked;
    ListMainFindings(where, k, main, errorFound);
    const std::string at = where + std::to_string(k) + " ";
    if (!withMirror) {
        if (Damaged(main, nullptr)) {
            errorFound = true;
            core::AppendArchiveErrorLine(at + "documento danneggiato senza copia di sicurezza, non riparato");
        }
        return;
    }
    // The mirror must hold the same document, record by record.
    ReadStoredDocument(true, k, mirror);
    if (SameDocument(main, mirror) && !main.Unreadable() && !mirror.Unreadable()) {
        if (Damaged(main, &mirror)) {
            errorFound = true;
            core::AppendArchiveErrorLine(at + (mirror.live ? "documento danneggiato anche nella copia di sicurezza, "
                                                             "non riparato"
                                                           : "documento danneggiato senza copia di sicurezza, "
                                                             "non riparato"));
        }
        return;
    }
    ++IntegrityMirrorErrors;
    errorFound = true;
    const Repair repair = ChooseRepair(main, mirror, noted == k);
    // Under the write lock the check read the archive under.
    const bool repaired = repair != Repair::None && CopyDocumentToOtherSet(repair == Repair::FromMirror ? mirror : main,
                                                                           repair == Repair::FromMain, true);
    core::AppendArchiveErrorLine(at + "copia di sicurezza diversa dall'archivio: " +
                                 (!repaired ? "non riparata (archivio: " + CopyState(main, false) +
                                                  "; copia di sicurezza: " + CopyState(mirror, true) + ")"
                                  : repair == Repair::FromMirror
                                      ? std::string("archivio ripristinato dalla copia di sicurezza")
                                      : std::string("copia di sicurezza ripristinata dall'archivio")));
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
            // A year and series that never had an archive holds nothing to check, nor any lock to wait for; a
            // key file the system cannot tell about is checked, and told.
            if (platform::FileStatus(platform::FindPathCaseInsensitive(DocArchivePath("KEY", false))).Error() ==
                    ENOENT &&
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
            const std::string where = title + " Anno " + std::to_string(year) + "/" + letter + " k=";
            // Files that cannot be read leave nothing to judge: the archive is told and left as it is.
            std::string unreadable = UnreadableFilesOf(false);
            const std::string unreadableMirror = UnreadableFilesOf(true);
            if (!unreadableMirror.empty()) unreadable += (unreadable.empty() ? "" : "; ") + unreadableMirror;
            // A note of a stopped save that cannot be read may name any document: nothing is repaired.
            store_parts::SaveNote note = store_parts::ReadSaveNote();
            if (unreadable.empty() && note.number >= 1) {
                // The document a stopped save put back is no more document checked.
                const int counted = IntegrityDocumentsChecked;
                // Not put back, the note stays and its document is left unrepaired just below.
                (void)RecoverInterruptedSave();
                IntegrityDocumentsChecked = counted;
                note = store_parts::ReadSaveNote();
            }
            if (note.Unknown()) unreadable += (unreadable.empty() ? "" : "; ") + note.failure.Text();
            if (!unreadable.empty()) {
                ++IntegrityHeaderErrors;
                errorFound = true;
                core::AppendArchiveErrorLine(title + " Anno " + std::to_string(year) + "/" + letter +
                                             " archivio non leggibile, non controllato: " + unreadable);
                continue;
            }
            // A document whose stopped save could not be put back (a copy unreadable) is not repaired.
            const int noted = note.number;
            ArchivePathMemo paths;
            // A mirror whose key file is missing is made again from the main set's documents found whole.
            store_parts::EnsureMirrorFiles();
            RecordFile mainKeys(KeyRecordSize), mirrorKeys(KeyRecordSize);
            if (!mainKeys.OpenRead(DocArchivePath("KEY", false))) continue;
            const bool withMirror = mirrorKeys.OpenRead(DocArchivePath("KEY", true)).Ok();
            // Zero-filled records at the end hold no document but where records still bear their numbers: a
            // sparse tail of gigabytes is not walked.
            int32_t last = -1;
            for (RecordFile* keys : {&mainKeys, &mirrorKeys}) {
                if (!keys->IsOpen()) continue;
                const int32_t kept = KeyCountWithoutZeroTail(*keys);
                last = std::max(last, kept - 1);
                std::vector<int32_t> borne;
                if (kept < keys->Count() &&
                    NumbersInRecords(keys == &mirrorKeys, true, kept, keys->Count() - 1, borne).Ok() &&
                    NumbersInRecords(keys == &mirrorKeys, false, kept, keys->Count() - 1, borne).Ok() && !borne.empty())
                    last = std::max(last, borne.back());
            }
            mainKeys.Close();
            mirrorKeys.Close();
            int checked = 0;
            SetScan mainScan(false);
            std::optional<SetScan> mirrorScan;
            if (withMirror) mirrorScan.emplace(true);
            for (int32_t k = 1; k <= last; ++k) {
                CurrentDocumentNumber = k;
                // An ordinary document whose two copies hold the same bytes is sound as it stands but for
                // its totals; the rest are read again by the readers that report and repair, and the sets
                // reopened.
                // A zero-filled key is judged by the records that may still bear its number.
                if (k != noted && mainScan.Take(k, main) && !main.zeroKey && (!main.live || main.Linked()) &&
                    (!mirrorScan || (mirrorScan->Take(k, mirror) && !mirror.zeroKey && SameDocument(main, mirror)))) {
                    if (main.live) {
                        ++checked;
                        if (main.key.FirstLineRecord != NoRecord) ++IntegrityDocumentsChecked;
                        WorkOutStoredTotals(main, totals);
                        ListMainFindings(where, k, main, errorFound);
                    }
                } else {
                    CheckOneDocument(where, k, withMirror, noted, checked, errorFound);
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
