// Saving the current document and writing document values into a set: the archive lock, the writers of
// key, header and line chain (a value's records, or the current document's through the routines the Part
// names), each set written in turn (main, then mirror), the rewrite's note and a save cut short put back
// from the mirror, a copy of one set's document into the other. Opening a document is in
// document_opening.cpp, reading one in document_readers.cpp.
#include "documents/document_store.h"

#include "documents/document_store_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/stored_document.h"
#include "documents/type_parameters.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace documents {

DeletedDocumentsFunction TakeAwayWhatDeletedDocumentsMade;

DeletedDocumentFacts FactsOfDeletedDocument(const FileRec_TestFatt2v& header, int32_t internal) {
    const Rec_TestFatt2v& h = header.REC;
    DeletedDocumentFacts facts;
    facts.internal = internal;
    facts.printed = h.NUM_FATT;
    facts.numberText = DocumentNumberTextOf(h);
    facts.recipient = core::TrimBlanks(h.DestFattNom1 + " " + h.DestFattNom2);
    facts.day = h.DGG;
    facts.month = h.DMM;
    facts.year = h.DAA;
    facts.vatNumber = h.PartitaIva;
    facts.fiscalCode = h.CodiceFisc;
    return facts;
}

using store_parts::ArchiveLock;
using store_parts::ChangedOnFileSinceShown;
using store_parts::CopyDocumentToOtherSet;
using store_parts::EnsureMirrorFiles;
using store_parts::FirstFreeDocumentNumber;
using store_parts::ForgetShownDocument;
using store_parts::g_writtenMainSet;
using store_parts::IsFreeKey;
using store_parts::kWriteOpenAttempts;
using store_parts::NumberText;
using store_parts::RebuildMirrorSet;
using store_parts::RecoverInterruptedSave;
using store_parts::RememberShown;
using store_parts::StoredRecordReader;
using store_parts::WriteStoredDocument;

namespace {

std::string NumberTextBlankZero(int n) { return core::FormatNumber(1, true, n); }

// Opens a file of the archive for writing, creating it when it is missing and may be created.
bool OpenForWrite(RecordFile& file, const std::string& extension, bool mirror, const std::string& label) {
    const std::string path = DocArchivePath(extension, mirror);
    if (file.OpenWrite(path, kWriteOpenAttempts, false)) return true;
    const int ioCode = platform::FileStatus(platform::FindPathCaseInsensitive(path)).Error() == ENOENT ? 2 : 5;
    if (!core::CanCreateMissingArchive(ioCode, path, label + core::TwoDigits(CurrentDocumentYear % 100), true))
        return false;
    return file.OpenWrite(path, 1, true).Ok();
}

}  // namespace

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

// ---- writers of a document's records into one set ----

namespace {

// The header record `record` (as encoded, or as read from a set) written into one set as document
// `number`'s, at the record the key image names (the end of the file for a new one); the key image takes
// the record number written. The caller holds the write lock.
bool WriteHeaderInto(const uint8_t* record, DocumentKeyRecord& key, int32_t number, bool mirror) {
    ForgetShownDocument(mirror, number);
    RecordFile file(HeaderRecordSize);
    if (!OpenForWrite(file, "TST", mirror, "Archivio testata doc. anno '")) return false;
    const int32_t count = file.Count();
    if (key.HeaderRecord > count || key.HeaderRecord < 0) key.HeaderRecord = count;
    // A record that says it holds another document is never written over: this header goes to the end.
    // The record read for that is what a failed write puts back.
    uint8_t stored[HeaderRecordSize];
    bool storedRead = false;
    if (key.HeaderRecord < count) {
        if (!file.Read(key.HeaderRecord, stored)) return false;
        storedRead = true;
        for (const int32_t owner : {platform::GetI32(stored), platform::GetI32(stored + HeaderBodySize)})
            if (owner >= 1 && owner != number) {
                key.HeaderRecord = count;
                storedRead = false;
            }
    }
    uint8_t bytes[HeaderRecordSize];
    std::memcpy(bytes, record, HeaderRecordSize);
    StampHeaderRecord(bytes, number);
    if (!(storedRead ? file.WriteManyOver(key.HeaderRecord, 1, bytes, stored) : file.Write(key.HeaderRecord, bytes)))
        return false;
    // On the disk before the key that makes it the document's (the callers write the key last).
    if (!file.Sync()) return false;
    if (!mirror && g_writtenMainSet.armed) {
        std::memcpy(g_writtenMainSet.headerBytes, bytes, HeaderRecordSize);
        g_writtenMainSet.header = true;
    }
    return true;
}

// The line records a save writes, kept until the chain is complete and then written in runs of
// records that follow each other on file (a document's lines are appended together, so one write
// each, instead of one per line). A record written before in the same save is read back from here.
// A record overwritten in place comes with the bytes just read from it (`old`): a run made of such
// records alone puts them back if its write fails, without reading them again.
class PendingLineRecords {
public:
    // `expected`: the records the save will put, at most (the room each run takes at once). The room of
    // the runs is kept from one save to the next: a save's buffers are not asked of the system anew.
    explicit PendingLineRecords(int32_t expected) : m_expected(static_cast<size_t>(std::max(expected, 1))) {
        m_runs.swap(s_spare);
    }
    ~PendingLineRecords() {
        if (s_spare.empty()) m_runs.swap(s_spare);
    }
    PendingLineRecords(const PendingLineRecords&) = delete;
    PendingLineRecords& operator=(const PendingLineRecords&) = delete;

    void Put(int32_t record, const uint8_t* bytes, const uint8_t* old) {
        if (uint8_t* kept = Find(record)) {
            std::memcpy(kept, bytes, LineRecordSize);
            return;
        }
        if (m_used == 0 || m_runs[m_used - 1].first + m_runs[m_used - 1].count != record) {
            if (m_used == m_runs.size()) m_runs.emplace_back();
            Run& run = m_runs[m_used++];
            run.first = record;
            run.count = 0;
            run.allRead = true;
            run.bytes.clear();
            run.before.clear();
            // Room for the records still to come: a save's runs together take the room of its records.
            const size_t left = m_expected > m_put ? m_expected - m_put : 1;
            run.bytes.reserve(left * LineRecordSize);
            if (old) run.before.reserve(left * LineRecordSize);
        }
        Run& run = m_runs[m_used - 1];
        run.bytes.insert(run.bytes.end(), bytes, bytes + LineRecordSize);
        if (old)
            run.before.insert(run.before.end(), old, old + LineRecordSize);
        else
            run.allRead = false;
        ++run.count;
        ++m_put;
    }
    uint8_t* Find(int32_t record) {
        for (size_t i = 0; i < m_used; ++i) {
            Run& run = m_runs[i];
            if (record >= run.first && record < run.first + run.count)
                return run.bytes.data() + static_cast<size_t>(record - run.first) * LineRecordSize;
        }
        return nullptr;
    }
    bool WriteTo(RecordFile& file) const {
        for (size_t i = 0; i < m_used; ++i) {
            const Run& run = m_runs[i];
            if (!(run.allRead ? file.WriteManyOver(run.first, run.count, run.bytes.data(), run.before.data())
                              : file.WriteMany(run.first, run.count, run.bytes.data())))
                return false;
        }
        return true;
    }

private:
    struct Run {
        int32_t first = 0;
        int32_t count = 0;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> before;  // the records as read, while allRead
        bool allRead = true;
    };
    size_t m_expected;
    std::vector<Run> m_runs;  // the first m_used are this save's
    size_t m_used = 0;
    size_t m_put = 0;  // records put in runs so far
    static inline std::vector<Run> s_spare;
};

// Whether a line written over a stored one changes it, as the history counts a change: the bodies differ
// in a field the user sees.
bool LineChanged(const uint8_t* storedRecord, const uint8_t* newRecord) {
    if (std::memcmp(StoredLineBody(storedRecord), StoredLineBody(newRecord), LineBodySize) == 0) return false;
    Rec_DettFatt2v a, b;
    LineFromDisk(StoredLineBody(storedRecord), a);
    LineFromDisk(StoredLineBody(newRecord), b);
    return a.CODART != b.CODART || a.DSCR != b.DSCR || a.QTA1 != b.QTA1 || a.PRZ != b.PRZ || a.CstUlt != b.CstUlt ||
           a.IVA3 != b.IVA3 || a.UM3 != b.UM3 || a.ColAgg != b.ColAgg || a.Ncolli != b.Ncolli || a.SC1 != b.SC1 ||
           a.SC2 != b.SC2 || a.SC_3 != b.SC_3 || a.CodProd0 != b.CodProd0 || a.CodProd1 != b.CodProd1 ||
           a.CodProd2 != b.CodProd2 || a.CodProd3 != b.CodProd3;
}

// The line records of `doc` (their bodies; each record is stamped with `number`, its status and its link)
// written into one set as document `number`'s chain: over the chain the key image names, record by
// record while it lasts and holds this document's records, then appended at the end; the key image takes
// the first record. `changed` tells whether the lines differ from the stored ones. The caller holds the
// write lock.
bool WriteLinesInto(const StoredDocument& doc, DocumentKeyRecord& key, int32_t number, bool mirror, bool report,
                    bool& changed) {
    ForgetShownDocument(mirror, number);
    changed = false;
    if (doc.lineCount == 0) {
        key.FirstLineRecord = NoRecord;
        if (!mirror && g_writtenMainSet.armed) g_writtenMainSet.lines = true;
        return true;
    }
    RecordFile file(LineRecordSize);
    if (!OpenForWrite(file, "DTT", mirror, "Archivio dettaglio doc. anno '")) return false;
    const int32_t startCount = file.Count();
    int32_t end = startCount;  // next record number to append at
    int32_t r = key.FirstLineRecord;
    bool appendMode = r < 0 || r >= startCount;
    const bool startedInAppendMode = appendMode;
    bool shrunk = false;
    int32_t datCount = 0;
    if (appendMode && !mirror) {
        datCount = ReadLineCountFile(false);
        shrunk = startCount < datCount;
    }
    bool mismatch = false;
    bool anyWritten = false, anyAppended = false;
    int32_t previous = -1;
    uint8_t buffer[LineRecordSize];
    int32_t remaining = static_cast<int32_t>(doc.lineCount);
    PendingLineRecords pending(remaining);
    StoredRecordReader reader(file);

    for (size_t index = 0; index < doc.lineCount; ++index, --remaining) {
        const bool last = index + 1 == doc.lineCount;
        std::memcpy(buffer, doc.LineRecord(index), LineRecordSize);
        if (!appendMode && r >= 0 && r < startCount) {
            const uint8_t* bytes = pending.Find(r);
            if (!bytes && !(bytes = reader.Read(r, remaining))) return false;
            const int32_t storedNumber = StoredLineNumber(bytes);
            const int32_t storedNext = StoredLineNext(bytes);
            if (storedNumber != number && storedNumber >= 1 && number >= 1) {
                LogDocumentLine(file.Path() + "ERRORE >>> NUM. DOC. DIVERSO <<< LETNUMDOC=" + std::to_string(number) +
                                " .NumDoc=" + std::to_string(storedNumber));
                mismatch = true;
                appendMode = true;
            } else {
                int32_t next = storedNext;
                if (last) {
                    if (storedNext != NoRecord) changed = true;
                    next = NoRecord;
                }
                StampLineRecord(buffer, number, next);
                if (!changed && LineChanged(bytes, buffer)) changed = true;
                pending.Put(r, buffer, bytes);
                anyWritten = true;
                previous = r;
                r = storedNext;
                continue;
            }
        }
        // Append: records of one chain go one after the other, so the next link is known ahead.
        appendMode = true;
        const int32_t at = end++;
        StampLineRecord(buffer, number, last ? NoRecord : at + 1);
        pending.Put(at, buffer, nullptr);
        if (previous >= 0) {
            uint8_t* link = pending.Find(previous);
            if (platform::GetI32(link) != at) platform::PutI32(link, at);
        } else if (!anyWritten) {
            key.FirstLineRecord = at;
        }
        anyWritten = anyAppended = true;
        changed = true;
        previous = at;
    }
    // On the disk before the count that says they are there and before the key that links them.
    if (!pending.WriteTo(file) || !file.Sync()) return false;
    file.Close();
    if (!mirror && g_writtenMainSet.armed) {
        // The chain as written: every record of it is one this write put on file.
        bool whole = true;
        int32_t steps = 0;
        for (int32_t at = key.FirstLineRecord; at >= 0 && at < std::min(end, NoRecord); ++steps) {
            const uint8_t* bytes = steps <= end ? pending.Find(at) : nullptr;
            if (!bytes) {
                whole = false;
                break;
            }
            g_writtenMainSet.chain.insert(g_writtenMainSet.chain.end(), bytes, bytes + LineRecordSize);
            at = platform::GetI32(bytes);  // 0: next line record
        }
        g_writtenMainSet.lines = whole;
    }

    if (anyAppended) {
        if (!mirror && !startedInAppendMode) {
            datCount = ReadLineCountFile(false);
            shrunk = startCount < datCount;
        }
        if (shrunk) {
            if (report && !mirror)
                core::ReportError("Possibile nella scrittura del dettaglio documento (riaprire il documento e "
                                  "controllarne il dettaglio)");
            std::string programDate;
            core::GetProgramFileDate(programDate);
            LogDocumentLine(file.Path() + " ERRORE >>> Numero di record su file <<< FileSize=" +
                            std::to_string(startCount) + " UltmFileSize=" + std::to_string(datCount) +
                            " LetNumDoc=" + std::to_string(number) + " [v." + programDate + "]");
            mismatch = false;
        }
        // The count is part of the save: a count that cannot be stored fails it before the key is written.
        if ((mirror || datCount < end || shrunk) && !WriteLineCountFile(end, mirror)) return false;
    }
    if (report && !mirror && mismatch)
        core::ReportError("Nella riscrittura del documento (riaprire il documento e controllare l'esattezza del "
                          "dettaglio)");
    return true;
}

// The key image written into one set as document `number`'s, live, after the fillers of the numbers
// skipped to reach it. With `warnings` (a save of the main set of an invoice or delivery note) the user is
// warned of a document before it with a higher number or a later date. The caller holds the write lock.
bool WriteKeyInto(DocumentKeyRecord& key, int32_t number, bool mirror, bool warnings) {
    ForgetShownDocument(mirror, number);
    RecordFile file(KeyRecordSize);
    if (!OpenForWrite(file, "KEY", mirror, "Archivio Key doc. anno '")) return false;
    const int32_t count = file.Count();
    for (int32_t n = count; n < number; ++n) {
        DocumentKeyRecord filler;
        filler.NumDoc = n;
        if (!WriteKeyRecord(file, n, filler)) return false;
    }
    key.Stato = 'N';
    key.NumDoc = number;
    if (warnings && (CurrentDocumentType == 1 || CurrentDocumentType == 2) && number > 1 && key.NUM_FATT > 0 &&
        number - 1 < file.Count()) {
        DocumentKeyRecord before;
        if (ReadKeyRecord(file, number - 1, before) && !IsFreeKey(before)) {
            if (before.NUM_FATT >= key.NUM_FATT)
                core::ShowWarning("Il numero del documento precedente \xE8 maggiore rispetto quello del documento "
                                  "attivo.");
            if (before.DateKey > key.DateKey)
                core::ShowWarning(
                    "La data del documento precedente \xE8 successiva a quella del documento "
                    "attivo. \r\n"
                    "Doc. N." +
                    std::to_string(number - 1) + " del " + core::DateKeyToText(before.DateKey) + " - Doc. N." +
                    std::to_string(number) + " del >>> " + core::DateKeyToText(key.DateKey) + " <<<");
        }
    }
    if (!WriteKeyRecord(file, number, key) || !file.Sync()) return false;
    file.Close();
    if (!mirror && g_writtenMainSet.armed) {
        EncodeKeyRecord(key, g_writtenMainSet.keyBytes);
        g_writtenMainSet.key = true;
    }
    return true;
}

// The key's fields that repeat the header's, as every save writes them.
void TakeKeyFieldsFromHeader(DocumentKeyRecord& key, const Rec_TestFatt2v& h) {
    key.NUM_FATT = h.NUM_FATT;
    key.Stampato = h.StampatoDoc3;
    key.Trasferito = h.TrasfIncass ? 1 : 0;
    key.Scaricato = h.ScaricatoMag;
    key.DateKey = core::DateKey(h.DGG, h.DMM, h.DAA);
}

// The party code marks the record as a live document for the lists, the duplicate and gap checks and the
// free-number search: a saved document must never keep the empty image's -1 there.
int32_t PartyToSave(const Rec_TestFatt2v& h) {
    return CurrentRecipientCode >= 0 ? CurrentRecipientCode : std::max<int32_t>(h.NOMECLIFATT, 0);
}

// The current document's header as a save stores it (a blank name becomes "-", the record live at the
// current number), encoded into `record`; false, after telling the user, when its texts do not fit.
bool EncodeCurrentHeader(uint8_t* record) {
    FileRec_TestFatt2v& h = CurrentDocumentHeader;
    if (core::TrimBlanks(h.REC.DestFattNom1).empty()) h.REC.DestFattNom1 = "-";
    h.Stato2 = 'N';
    h.NumDoc = h.REC.NumDoc = CurrentDocumentNumber;
    if (EncodeHeaderRecord(h, record)) return true;
    core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) +
                      ": i dati della testata e della fattura elettronica superano i " +
                      std::to_string(HeaderStreamMax) + " caratteri ammessi (" + std::to_string(h.REC.LungStrDoc) +
                      "). Il documento non \xE8 stato salvato.");
    return false;
}

// The current document's lines as the records a save stores, into `doc`.
void EncodeCurrentLines(StoredDocument& doc) {
    doc.lines.clear();
    doc.lineCount = 0;
    doc.lines.reserve(static_cast<size_t>(CountDocumentLines()) * LineRecordSize);
    FileRec_DettFatt2v record;
    record.NumDoc = CurrentDocumentNumber;
    record.Stato3 = 'N';
    record.NREC_SUCC = NoRecord;
    uint8_t bytes[LineRecordSize];
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) {
        record.REC_F = node->REC;
        EncodeLineRecord(record, bytes);
        doc.lines.append(reinterpret_cast<const char*>(bytes), LineRecordSize);
        ++doc.lineCount;
    }
}

// The current document as the value a save writes into both sets: encoded once, so that the main set,
// the mirror set and the history take the same bytes. False (told) when the header's texts do not fit.
bool ValueOfCurrentDocument(StoredDocument& doc) {
    doc.number = CurrentDocumentNumber;
    doc.header.resize(HeaderRecordSize);
    if (!EncodeCurrentHeader(reinterpret_cast<uint8_t*>(doc.header.data()))) return false;
    doc.headerHeld = true;
    doc.headerNumber = CurrentDocumentNumber;
    doc.headerParty = CurrentDocumentHeader.REC.NOMECLIFATT;
    EncodeCurrentLines(doc);
    doc.key = CurrentDocumentKey;
    TakeKeyFieldsFromHeader(doc.key, CurrentDocumentHeader.REC);
    doc.key.PartyCode = PartyToSave(CurrentDocumentHeader.REC);
    doc.key.Stato = 'N';
    doc.key.NumDoc = CurrentDocumentNumber;
    doc.live = true;
    return true;
}

// The lines of a save appended to the line history ".DSV" (no mirror), each record's link holding the day
// of the save, and on the disk with the save: the history is what the user copies earlier lines back from.
// The caller holds the write lock.
platform::FileResult AppendToHistory(const StoredDocument& doc) {
    if (doc.lineCount == 0) return {};
    RecordFile file(LineRecordSize);
    if (platform::FileResult opened = file.OpenWrite(DocArchivePath("DSV", false), kWriteOpenAttempts, true); !opened)
        return opened;
    const int32_t day = core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear);
    std::string block(doc.lines);  // one write for the whole set of lines
    for (size_t i = 0; i < doc.lineCount; ++i)
        StampLineRecord(reinterpret_cast<uint8_t*>(block.data()) + i * LineRecordSize, doc.number, day);
    if (platform::FileResult written = file.WriteMany(file.Count(), static_cast<int32_t>(doc.lineCount), block.data());
        !written)
        return written;
    return file.Sync();
}

}  // namespace

// ---- the writers of the current document the Part names ----

bool WriteDocumentHeader(bool isNew, bool lock, bool mirror) {
    (void)isNew;
    ArchiveLock guard(lock, true);
    if (guard.Failed()) return false;
    uint8_t record[HeaderRecordSize];
    return EncodeCurrentHeader(record) && WriteHeaderInto(record, CurrentDocumentKey, CurrentDocumentNumber, mirror);
}

bool WriteDocumentLines(bool isNew, bool lock, bool mirror, bool report, bool& changed) {
    (void)isNew;
    changed = false;
    ArchiveLock guard(lock && CurrentDocumentLines, true);
    if (guard.Failed()) return false;
    StoredDocument lines;
    EncodeCurrentLines(lines);
    return WriteLinesInto(lines, CurrentDocumentKey, CurrentDocumentNumber, mirror, report, changed);
}

bool WriteDocumentKey(bool isNew, bool lock, bool mirror) {
    if (CurrentDocumentNumber < 1) {
        LogDocumentLine("ERRORE >>> NUM. DOC. Minore di Zero <<< LETNUMDOC=" + std::to_string(CurrentDocumentNumber) +
                        " Testata.NumDoc=" + std::to_string(CurrentDocumentHeader.REC.NumDoc));
        CurrentDocumentNumber = (isNew || CurrentDocumentHeader.REC.NumDoc < 1) ? 1 : CurrentDocumentHeader.REC.NumDoc;
    }
    ArchiveLock guard(lock, true);
    if (guard.Failed()) return false;
    TakeKeyFieldsFromHeader(CurrentDocumentKey, CurrentDocumentHeader.REC);
    CurrentDocumentKey.PartyCode = PartyToSave(CurrentDocumentHeader.REC);
    // A new document moves past the numbers another workstation has taken meanwhile; keys that could not be
    // read leave no number known free.
    const int32_t asked = CurrentDocumentNumber;
    if (isNew && core::MultiWorkstationEnabled) {
        const int32_t free = FirstFreeDocumentNumber(asked);
        if (free < 0) return false;
        CurrentDocumentNumber = free;
    }
    if (!WriteKeyInto(CurrentDocumentKey, CurrentDocumentNumber, mirror, !mirror)) return false;
    if (CurrentDocumentNumber != asked)
        core::ShowWarning("E' stato modificato il numero doc. in " + NumberTextBlankZero(CurrentDocumentNumber));
    return true;
}

NewNumber RenumberIfTaken(bool lock) {
    // Also with a single workstation: a new document never takes a number whose key is in use.
    ArchiveLock guard(lock, false);
    if (guard.Failed()) return NewNumber::Unchanged;
    const int old = CurrentDocumentNumber;
    const int32_t free = FirstFreeDocumentNumber(old);
    if (free < 0) return NewNumber::Unknown;
    CurrentDocumentNumber = free;
    if (CurrentDocumentNumber == old) return NewNumber::Unchanged;
    core::ShowWarning("Documento esistente. E' stato modificato il numero del nuovo documento da " + NumberText(old) +
                      " a " + NumberText(CurrentDocumentNumber));
    return NewNumber::Moved;
}

void AppendLinesToHistory() {
    StoredDocument lines;
    lines.number = CurrentDocumentNumber;
    EncodeCurrentLines(lines);
    (void)AppendToHistory(lines);
}

// ---- one set at a time ----

namespace {

// The record numbers that the given set's own key gives document `number`, into `key`: the two sets place
// their records independently (a save cut short, or appended in a different order, leaves them apart), so
// the numbers of one set must never be used to write the other. A set that does not hold the document yet
// gets new records at the end.
void TakeOwnRecordNumbers(DocumentKeyRecord& key, int32_t number, bool mirror) {
    key.HeaderRecord = NoRecord;
    key.FirstLineRecord = NoRecord;
    RecordFile keys(KeyRecordSize);
    if (!keys.OpenRead(DocArchivePath("KEY", mirror)) || number >= keys.Count()) return;
    DocumentKeyRecord own;
    if (!ReadKeyRecord(keys, number, own) || IsFreeKey(own) || own.NumDoc != number) return;
    key.HeaderRecord = own.HeaderRecord;
    key.FirstLineRecord = own.FirstLineRecord;
}

}  // namespace

namespace store_parts {

bool WriteStoredDocument(const StoredDocument& doc, DocumentKeyRecord& key, bool mirror, bool isNew, bool report,
                         bool warnings, bool& changed) {
    if (!mirror) g_writtenMainSet.Start();
    key = doc.key;
    // A new document takes records of its own, never those of a key it replaces (one that held nothing).
    if (isNew) {
        key.HeaderRecord = key.FirstLineRecord = NoRecord;
    } else {
        TakeOwnRecordNumbers(key, doc.number, mirror);
    }
    return WriteHeaderInto(doc.HeaderRecord(), key, doc.number, mirror) &&
           WriteLinesInto(doc, key, doc.number, mirror, report, changed) &&
           WriteKeyInto(key, doc.number, mirror, warnings);
}

}  // namespace store_parts

namespace {

// The mirror set made again as a copy of the main one after a write of the mirror failed, without the
// documents the main set holds damaged, and never over a mirror holding such a document.
bool CopyMainSetToMirror() {
    OpenFilesMemo::Forget();  // the mirror files are replaced: opened again after the copy
    return RebuildMirrorSet(true);
}

// A rewrite of an existing document changes its main records in place: the note "<archive>.SAL"
// names the document while that happens. Found naming one later, it means the program stopped half-way,
// and the main set of that document is put back from the mirror, which still holds its last complete
// save. The note is this program's own file, named after the key file as it is spelled on disk.
std::string InterruptedSaveNotePath() {
    const std::string key = DocArchivePath("KEY", false);
    return key.substr(0, key.size() - 3) + "SAL";
}

// The note stays in place from one save to the next and is written over: the document's number twice in
// fields of fixed width ("0" when no rewrite is under way), one line within a sector. A rewrite costs a
// write and a sync to note and one of each to clear, where a new file, its rename, its removal and two
// syncs of the folder cost more than the records themselves. Its size never changes, so its sync writes
// no metadata. A write torn for any reason leaves the two numbers apart, which names no document: only a
// note written whole names one (the save goes on only once it is), and only a clearing written whole
// lets the mirror change.
constexpr int kSaveNoteWidth = 10;

std::string SaveNoteText(int number) {
    char text[2 * kSaveNoteWidth + 4];
    std::snprintf(text, sizeof text, "%*d %*d\r\n", kSaveNoteWidth, number, kSaveNoteWidth, number);
    return text;
}

}  // namespace

// The document the note names; 0 for none (no note, a cleared one, a torn one). A note of one number alone
// is one an earlier version left: it names its document too. A note that is there but could not be read is
// no answer: its failure is kept.
store_parts::SaveNote store_parts::ReadSaveNote() {
    SaveNote note;
    std::string text;
    if (platform::FileResult read = platform::ReadFileStart(InterruptedSaveNotePath(), 256, text); !read) {
        if (read.Error() != ENOENT) note.failure = std::move(read);
        return note;
    }
    text = text.substr(0, text.find('\n'));
    long numbers[2] = {0, 0};
    int count = 0;
    const char* at = text.c_str();
    for (; count < 3; ++count) {
        while (*at == ' ' || *at == '\r') ++at;
        if (!*at) break;
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        if (end == at || (*end && *end != ' ' && *end != '\r') || count == 2) return note;
        numbers[count] = value;
        at = end;
    }
    if (count == 0 || (count == 2 && numbers[0] != numbers[1])) return note;
    note.number = numbers[0] >= 1 && numbers[0] < NoRecord ? static_cast<int>(numbers[0]) : 0;
    return note;
}

namespace {

// The note names the document, on the disk (its name too, the first time) before the main set changes: a
// power cut in the middle of the rewrite always leaves it to undo what reached the disk. False (nothing
// may be written) when it is not.
bool NoteSaveInProgress() {
    return platform::OverwriteSmallFile(InterruptedSaveNotePath(), SaveNoteText(CurrentDocumentNumber)).Ok();
}

// The note is cleared only once the main set it guards is on the disk, and the clearing is on the disk
// before the mirror changes: a note that came back after a power cut would put the document back from a
// mirror caught half-way. False when the clearing is not known to be on the disk.
bool ClearSaveInProgress() { return platform::OverwriteSmallFile(InterruptedSaveNotePath(), SaveNoteText(0)).Ok(); }

// The main set of document `number` after a rewrite that may have stopped half-way: made again from the
// mirror when the mirror holds it linked and at least as whole (the mirror changes only once the main set
// is on the disk, so it holds the last complete save). A mirror that does not is never copied: a main set
// that is whole stays as it is and mends the mirror; one that is not is told. Nothing is written, and the
// note stays, while either copy cannot be read (`why` receives the file and the cause) or the copy fails.
// True when nothing is left to undo. The caller holds the write lock.
bool PutBackFromMirror(int32_t number, std::string* why = nullptr) {
    StoredDocument main, mirror;
    ReadStoredDocument(false, number, main);
    ReadStoredDocument(true, number, mirror);
    for (const StoredDocument* copy : {&main, &mirror})
        if (copy->Unreadable()) {
            if (why) *why = JudgeDocument(*copy).words;
            return false;
        }
    const auto rank = [](const StoredDocument& doc) { return doc.Whole() ? 2 : doc.Linked() ? 1 : 0; };
    if (mirror.Linked() && rank(mirror) >= rank(main)) {
        if (CopyDocumentToOtherSet(mirror, false, false)) return true;
        if (why) *why = "la copia di sicurezza non \xE8 stata ricopiata nell'archivio";
        return false;
    }
    if (main.Linked()) {
        // The main set is whole and opens; a mirror left as it was is listed by the next check, not lost.
        if (main.Whole() && mirror.live) (void)CopyDocumentToOtherSet(main, true, false);
        return true;
    }
    if (!main.live) return true;
    store_parts::LogStoredDocumentLine(main, InterruptedSaveNotePath() +
                                                 " salvataggio interrotto: documento danneggiato anche nella copia "
                                                 "di sicurezza");
    core::ReportError("Il salvataggio del documento N. " + std::to_string(number) +
                      " si \xE8 interrotto e il documento risulta danneggiato sia nell'archivio sia nella copia di "
                      "sicurezza: non \xE8 stato possibile ripristinarlo.");
    return true;
}

// A rewrite of the main set that failed half-way: the document's last complete save comes back from
// the mirror (the document being edited stays in memory); the caller holds the write lock.
void PutMainSetBack() {
    if (!PutBackFromMirror(CurrentDocumentNumber)) return;  // the note stays: tried again at the next load or save
    (void)ClearSaveInProgress();
}

// A rewrite that answers failure leaves the version before it: after a main set written whole whose note
// could not be taken away for sure, the note is made again for the putting back.
void PutMainSetBackAfter(bool written) {
    if (written) (void)NoteSaveInProgress();
    PutMainSetBack();
}

// What the main key file holds at a new document's number before its save. A new document becomes one
// only through its key: a save that fails after the key reached the file (its sync failing) frees the
// number again, so that the document answered unsaved is not there, and a second "Salva" does not store
// it twice.
struct KeyBeforeNewDocument {
    int32_t count = -1;  // records of the key file; -1 when it could not be read
    uint8_t record[KeyRecordSize] = {};  // the record at the number, when the file reached it
};

KeyBeforeNewDocument ReadKeyBeforeNewDocument() {
    KeyBeforeNewDocument before;
    RecordFile keys(KeyRecordSize);
    if (const platform::FileResult opened = keys.OpenRead(DocArchivePath("KEY", false)); !opened) {
        // A key file made by this save is emptied again; one that is there but unreadable is left alone.
        if (opened.Error() == ENOENT) before.count = 0;
        return before;
    }
    const int32_t count = keys.Count();
    if (count < 0 || (CurrentDocumentNumber < count && !keys.Read(CurrentDocumentNumber, before.record))) return before;
    before.count = count;
    return before;
}

// The key file as it was before the new document's save: records the save added cut off, the record at
// the number written back. The caller holds the write lock.
[[nodiscard]] bool FreeNewDocumentKey(const KeyBeforeNewDocument& before) {
    if (before.count < 0) return false;
    // A key file that still holds what it held needs nothing freed: a disk that refuses every write (read-only)
    // refuses the opening for writing too, although no number was taken.
    if (const KeyBeforeNewDocument now = ReadKeyBeforeNewDocument();
        now.count == before.count && std::memcmp(now.record, before.record, KeyRecordSize) == 0)
        return true;
    RecordFile keys(KeyRecordSize);
    if (const platform::FileResult opened = keys.OpenWrite(DocArchivePath("KEY", false), kWriteOpenAttempts, false);
        !opened)
        return opened.Error() == ENOENT;  // no key file: no number taken
    const int32_t count = keys.Count();
    if (count == before.count && CurrentDocumentNumber >= count) return true;  // the key was never written
    if (CurrentDocumentNumber < before.count && CurrentDocumentNumber < count &&
        !keys.Write(CurrentDocumentNumber, before.record))
        return false;
    if (count > before.count && !keys.Truncate(before.count)) return false;
    return keys.Sync().Ok();
}

}  // namespace

namespace store_parts {

bool CopyDocumentToOtherSet(const StoredDocument& source, bool toMirror, bool withDeletion) {
    if (source.Unreadable()) return false;
    if (!source.live && withDeletion && !source.KeyLost()) {
        RecordFile keys(KeyRecordSize);
        DocumentKeyRecord key;
        if (!keys.OpenWrite(DocArchivePath("KEY", toMirror), 1, false) || source.number >= keys.Count() ||
            !ReadKeyRecord(keys, source.number, key))
            return false;
        ForgetShownDocument(toMirror, source.number);
        key.Stato = source.key.Stato == 'N' ? 'A' : source.key.Stato;
        key.PartyCode = source.key.PartyCode;
        return WriteKeyRecord(keys, source.number, key) && keys.Sync();
    }
    if (!source.Linked()) return false;
    DocumentKeyRecord key;
    bool changed = false;
    return WriteStoredDocument(source, key, toMirror, false, false, false, changed);
}

bool RecoverInterruptedSave(std::string* why, SaveNote* read) {
    const SaveNote note = ReadSaveNote();
    if (read) *read = note;
    if (note.Unknown()) {
        if (why) *why = note.failure.Text();
        return false;
    }
    const int number = note.number;
    if (number < 1) return true;
    if (!PutBackFromMirror(number, why)) return false;  // the note stays: tried again at the next load or save
    StoredDocument restored;
    ReadStoredDocument(false, number, restored, ReadDepth::KeyAndHeader);
    LogStoredDocumentLine(restored, InterruptedSaveNotePath() +
                                        " salvataggio interrotto: documento ripristinato dalla copia di sicurezza");
    (void)ClearSaveInProgress();
    return true;
}

bool InterruptedSaveNoted() {
    const SaveNote note = ReadSaveNote();
    return note.Unknown() || note.number >= 1;
}

}  // namespace store_parts

bool DocumentRewriteNoted() { return store_parts::InterruptedSaveNoted(); }

// ---- whole operations ----

namespace {

// A save starts only once a stopped save of another document is put back: its note would be written over,
// and that document's main set left half-written with nothing to undo it. False (told, with `what`) when
// it could not be put back. The caller holds the write lock.
bool RecoverPendingSaveOf(const std::string& what) {
    std::string why;
    store_parts::SaveNote note;
    if (RecoverInterruptedSave(&why, &note)) return true;
    // A note that could not be read may name any document: none is written until it can be.
    if (note.Unknown()) {
        core::ReportError(what + ": " + why + ". Il documento non \xE8 stato salvato.");
        return false;
    }
    if (note.number == CurrentDocumentNumber) return true;  // its own rewrite puts it right
    core::ReportError(what + ": il salvataggio interrotto del documento N. " + std::to_string(note.number) +
                      " non \xE8 stato ancora ripristinato dalla copia di sicurezza" +
                      (why.empty() ? "" : " (" + why + ")") + ". Il documento non \xE8 stato salvato.");
    return false;
}

// Before a rewrite of document `number`'s main set, the mirror holds what the main set holds: a rewrite that
// fails is put back from the mirror, which must then hold the version before it, never an older one that a
// save stopped between the two sets left there. The main set's copy, checked unchanged since this run read
// it, is that version: a mirror copy that differs is brought up to date from it (synced) first. False when
// either copy could not be read or the mirror could not be written: nothing of the save may follow. The
// caller holds the write lock.
bool MirrorHoldsVersionBefore(int32_t number) {
    thread_local StoredDocument main, mirror;
    ReadStoredDocument(false, number, main, ReadDepth::Records);
    ReadStoredDocument(true, number, mirror, ReadDepth::Records);
    if (main.Unreadable() || mirror.Unreadable()) return false;
    if (!main.Linked() || SameDocument(main, mirror)) return true;
    return CopyDocumentToOtherSet(main, true, false);
}

// What a "No" to the archive's wait during a save tells: the document not saved, then the holder.
core::NotDoneText NotSavedText() {
    return core::NotDoneText("Documento N. " + std::to_string(CurrentDocumentNumber) + " non salvato");
}

// The archive's write lock refused to a save: a "No" to its wait was told already, naming the document and
// who holds the archive; any other refusal is told here, with its cause.
void TellSaveLockRefused(const std::string& what) {
    core::ReportUnlessWaitGivenUp(what + ": l'archivio dei documenti \xE8 occupato.");
}

}  // namespace

bool SaveDocumentHeader() {
    const ArchivePathMemo paths;
    const OpenFilesMemo openFiles;
    // The save tells its own failure once, with the file and the cause.
    core::CommandFailure failure;
    if (CurrentDocumentReadOnly) {
        ReportReadOnlyDocumentNotSaved();
        return false;
    }
    const std::string what = "Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber);
    const core::NotDoneText notDone = NotSavedText();
    if (LockDocumentArchiveForWrite()) {
        TellSaveLockRefused(what);
        return false;
    }
    if (!RecoverPendingSaveOf(what)) {
        UnlockDocumentArchive();
        return false;
    }
    if (ChangedOnFileSinceShown()) {
        UnlockDocumentArchive();
        return false;
    }
    // A header is written only over a document whose structure is whole on file: never over one the judge
    // finds damaged (the mirror may hold its only whole copy) nor one it could not read.
    StoredDocument stored;
    ReadStoredDocument(false, CurrentDocumentNumber, stored, ReadDepth::Records);
    const Verdict verdict = JudgeDocument(stored);
    if (verdict.standing == Standing::Damaged || verdict.standing == Standing::Unreadable ||
        verdict.standing == Standing::NoDocument) {
        UnlockDocumentArchive();
        core::ReportError(what + (verdict.standing == Standing::Damaged
                                      ? ": documento danneggiato (" + verdict.words + ")."
                                  : verdict.standing == Standing::Unreadable ? ": " + verdict.words + "."
                                                                             : ": documento inesistente."));
        return false;
    }
    StoredDocument doc;
    doc.number = CurrentDocumentNumber;
    doc.header.resize(HeaderRecordSize);
    if (!EncodeCurrentHeader(reinterpret_cast<uint8_t*>(doc.header.data()))) {
        UnlockDocumentArchive();
        return false;
    }
    doc.headerHeld = true;
    doc.headerNumber = CurrentDocumentNumber;
    doc.headerParty = CurrentDocumentHeader.REC.NOMECLIFATT;
    // The key keeps the party it holds: a header change names no other recipient.
    doc.key = stored.key;
    TakeKeyFieldsFromHeader(doc.key, CurrentDocumentHeader.REC);
    doc.live = true;
    DocumentKeyRecord mainImage = doc.key;
    TakeOwnRecordNumbers(mainImage, CurrentDocumentNumber, false);
    if (!MirrorHoldsVersionBefore(CurrentDocumentNumber)) {
        UnlockDocumentArchive();
        failure.Tell(what);
        return false;
    }
    const bool noted = NoteSaveInProgress();
    const bool written = noted && WriteHeaderInto(doc.HeaderRecord(), mainImage, CurrentDocumentNumber, false) &&
                         WriteKeyInto(mainImage, CurrentDocumentNumber, false, true);
    // The mirror changes only once the note is gone from the disk; a note that cannot be taken away
    // leaves the mirror as it was and the save answers failure, the version before it put back.
    const bool ok = written && ClearSaveInProgress();
    if (ok) {
        DocumentKeyRecord mirrorImage = doc.key;
        TakeOwnRecordNumbers(mirrorImage, CurrentDocumentNumber, true);
        // A mirror that does not hold the document yet receives all of it, with the lines on file.
        bool changed = false;
        doc.lines = stored.lines;
        doc.lineCount = stored.lineCount;
        const bool mirrorOk = mirrorImage.HeaderRecord != NoRecord
                                  ? WriteHeaderInto(doc.HeaderRecord(), mirrorImage, CurrentDocumentNumber, true) &&
                                        WriteKeyInto(mirrorImage, CurrentDocumentNumber, true, false)
                                  : WriteStoredDocument(doc, mirrorImage, true, false, false, false, changed);
        if (!mirrorOk && !CopyMainSetToMirror())
            failure.Tell("Nel salvataggio della copia di sicurezza del documento N. " +
                         std::to_string(CurrentDocumentNumber));
        CurrentDocumentKey = mainImage;
    } else if (noted) {
        PutMainSetBackAfter(written);
    }
    if (ok) RememberShown(false);
    UnlockDocumentArchive();
    if (!ok) failure.Tell(what);
    return ok;
}

bool SaveDocument(bool isNew) {
    const ArchivePathMemo paths;
    const OpenFilesMemo openFiles;
    // The save tells its own failure once, with the file and the cause.
    core::CommandFailure failure;
    if (CurrentDocumentReadOnly && !isNew) {
        ReportReadOnlyDocumentNotSaved();
        return false;
    }
    if (ReportLineTextExcess(CurrentDocumentLines,
                             "Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) + ": ",
                             " Il documento non \xE8 stato salvato."))
        return false;
    // The stored VAT summary has four slots: a document needing a fifth code would lose its amounts.
    if (ReportTooManyVatCodes(CurrentDocumentLines, CurrentDocumentHeader.REC)) return false;
    const core::NotDoneText notDone = NotSavedText();
    if (LockDocumentArchiveForWrite()) {
        TellSaveLockRefused("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber));
        return false;
    }
    if (CurrentDocumentNumber < 1) CurrentDocumentNumber = 1;
    // The number is fixed here, once, under the write lock: the main and the mirror set are written
    // at this same number, never one whose keys could not be read.
    const NewNumber number = isNew ? RenumberIfTaken(false) : NewNumber::Unchanged;
    if (number == NewNumber::Unknown) {
        UnlockDocumentArchive();
        failure.Tell("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber),
                     " Il documento non \xE8 stato salvato.");
        return false;
    }
    if (number == NewNumber::Moved) {
        // The key image may still link the records of the document that now holds the old number (a
        // caller that read its key): the moved document gets a record set of its own, never that one.
        CurrentDocumentKey.HeaderRecord = NoRecord;
        CurrentDocumentKey.FirstLineRecord = NoRecord;
        if (PrintedNumberFollowsInternal) {
            Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
            h.NUM_FATT = CurrentDocumentNumber;
            h.ALFN_FATT2 = (CurrentDocumentNumber < 10 ? "0" : "") + std::to_string(CurrentDocumentNumber);
            if (AlphanumericNumbering && !core::TrimBlanks(NumberSuffixText).empty())
                h.ALFN_FATT2 += NumberSuffixText;
        }
    }
    EnsureMirrorFiles();
    if (!RecoverPendingSaveOf("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber))) {
        UnlockDocumentArchive();
        return false;
    }
    if (!isNew && ChangedOnFileSinceShown()) {
        UnlockDocumentArchive();
        return false;
    }
    // The document encoded once: the main set, the mirror set and the history take the same records.
    thread_local StoredDocument value;
    if (!ValueOfCurrentDocument(value)) {
        UnlockDocumentArchive();
        return false;
    }
    g_writtenMainSet.armed = true;
    g_writtenMainSet.Start();
    const DocumentKeyRecord kept = CurrentDocumentKey;
    bool changed = false, mirrorChanged = false;
    // Main set, then mirror set, each at its own record numbers and under the same write lock. A new
    // document only appends to the main set until its key is written; an existing one is rewritten in
    // place, under the note that lets a stopped save be undone from the mirror.
    const KeyBeforeNewDocument keyBefore = isNew ? ReadKeyBeforeNewDocument() : KeyBeforeNewDocument{};
    if (!isNew && !MirrorHoldsVersionBefore(CurrentDocumentNumber)) {
        g_writtenMainSet.armed = false;
        UnlockDocumentArchive();
        failure.Tell("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber),
                     " Il documento non \xE8 stato salvato.");
        return false;
    }
    const bool noted = isNew || NoteSaveInProgress();
    DocumentKeyRecord mainImage;
    const bool written = noted && WriteStoredDocument(value, mainImage, false, isNew, true, true, changed);
    const bool ok = written && (isNew || ClearSaveInProgress());
    if (ok) {
        // A mirror that cannot take the document is made again from the main set, so that the two
        // agree whenever the save answers success; only when even that fails is the user told.
        DocumentKeyRecord mirrorImage;
        const bool mirrorWritten = WriteStoredDocument(value, mirrorImage, true, isNew, false, false, mirrorChanged);
        if (!mirrorWritten && !CopyMainSetToMirror())
            failure.Tell("Nel salvataggio della copia di sicurezza del documento N. " +
                         std::to_string(CurrentDocumentNumber));
        CurrentDocumentKey = mainImage;
    } else {
        const std::string what = "Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber);
        if (!isNew && noted) PutMainSetBackAfter(written);
        // A new document whose key could not be freed again may stand in the archive: the user is told to
        // look before saving it again.
        if (isNew && !FreeNewDocumentKey(keyBefore))
            failure.Tell(what + " (il documento potrebbe risultare salvato: controllarlo nell'elenco prima di "
                                "salvarlo di nuovo)");
        failure.Tell(what);
        CurrentDocumentKey = kept;
    }
    // The history of the lines, on the disk before the save answers: a history that could not be written
    // is told, the document itself being saved.
    if (ok && changed) {
        if (const platform::FileResult history = AppendToHistory(value); !history) {
            failure.Keep(history);
            failure.Tell("Nel salvataggio dello storico del dettaglio del documento N. " +
                         std::to_string(CurrentDocumentNumber));
        }
    }
    // Under the write lock still held: what this run has just written.
    if (ok) RememberShown(true);
    g_writtenMainSet.armed = false;
    UnlockDocumentArchive();
    return ok;
}

}  // namespace documents
