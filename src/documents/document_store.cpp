// Loading and saving the current document: the archive lock, the readers and writers of key, header and
// line chain, each set written in turn (main, then mirror) and a save cut short put back from the mirror.
#include "documents/document_store.h"

#include "documents/document_store_parts.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "documents/document_totals.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_types.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/type_parameters.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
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
using store_parts::kWriteOpenAttempts;
using store_parts::ChangedOnFileSinceShown;
using store_parts::CopyDocumentToOtherSet;
using store_parts::DocumentDamage;
using store_parts::FirstFreeDocumentNumber;
using store_parts::ForgetShownDocument;
using store_parts::g_writtenMainSet;
using store_parts::InterruptedSaveNoted;
using store_parts::IsFreeKey;
using store_parts::NumberText;
using store_parts::ReadStoredDocument;
using store_parts::RecoverInterruptedSave;
using store_parts::RememberShown;
using store_parts::SameDocument;
using store_parts::StoredDocument;
using store_parts::StoredRecordReader;
using store_parts::TakeCurrentForCheck;

bool CurrentDocumentReadOnly = false;

namespace {

std::string NumberTextBlankZero(int n) { return core::FormatNumber(1, true, n); }

// Opens a file of the archive for writing, creating it when it is missing and may be created.
bool OpenForWrite(RecordFile& file, const std::string& extension, bool mirror, const std::string& label) {
    const std::string path = DocArchivePath(extension, mirror);
    if (file.OpenWrite(path, kWriteOpenAttempts, false)) return true;
    const int ioCode = platform::FileExists(platform::FindPathCaseInsensitive(path)) ? 5 : 2;
    if (!core::CanCreateMissingArchive(ioCode, path, label + core::TwoDigits(CurrentDocumentYear % 100), true))
        return false;
    return file.OpenWrite(path, 1, true).Ok();
}


// Renumbering of the key writer is left to the caller when it fixed the number itself.
bool g_keyWriterMayRenumber = true;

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

// ---- writers ----

bool WriteDocumentHeader(bool isNew, bool lock, bool mirror) {
    ForgetShownDocument(mirror);
    ArchiveLock guard(lock, true);
    if (guard.Failed()) return false;
    RecordFile file(HeaderRecordSize);
    if (!OpenForWrite(file, "TST", mirror, "Archivio testata doc. anno '")) return false;
    const int32_t count = file.Count();
    if (CurrentDocumentKey.HeaderRecord > count || CurrentDocumentKey.HeaderRecord < 0)
        CurrentDocumentKey.HeaderRecord = count;
    // A record that says it holds another document is never written over: this header goes to the end.
    // The record read for that is what a failed write puts back.
    uint8_t stored[HeaderRecordSize];
    bool storedRead = false;
    if (CurrentDocumentKey.HeaderRecord < count) {
        if (!file.Read(CurrentDocumentKey.HeaderRecord, stored)) return false;
        storedRead = true;
        for (const int32_t owner : {platform::GetI32(stored), platform::GetI32(stored + HeaderBodySize)})
            if (owner >= 1 && owner != CurrentDocumentNumber) {
                CurrentDocumentKey.HeaderRecord = count;
                storedRead = false;
            }
    }
    FileRec_TestFatt2v& h = CurrentDocumentHeader;
    if (core::TrimBlanks(h.REC.DestFattNom1).empty()) h.REC.DestFattNom1 = "-";
    h.Stato2 = 'N';
    h.NumDoc = h.REC.NumDoc = CurrentDocumentNumber;
    uint8_t bytes[HeaderRecordSize];
    // The mirror set of a save takes the header the main set was just written with, as encoded then.
    const bool encoded = mirror && g_writtenMainSet.headerForMirror && g_writtenMainSet.header;
    if (encoded) std::memcpy(bytes, g_writtenMainSet.headerBytes, HeaderRecordSize);
    const bool tooLong = !encoded && !EncodeHeaderRecord(h, bytes);
    if (tooLong || !(storedRead ? file.WriteManyOver(CurrentDocumentKey.HeaderRecord, 1, bytes, stored)
                                : file.Write(CurrentDocumentKey.HeaderRecord, bytes))) {
        if (tooLong)
            core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) +
                              ": i dati della testata e della fattura elettronica superano i " +
                              std::to_string(HeaderStreamMax) + " caratteri ammessi (" +
                              std::to_string(h.REC.LungStrDoc) + "). Il documento non \xE8 stato salvato.");
        return false;
    }
    // On the disk before the key that makes it the document's (the callers write the key last).
    if (!file.Sync()) return false;
    if (!mirror && g_writtenMainSet.armed) {
        std::memcpy(g_writtenMainSet.headerBytes, bytes, HeaderRecordSize);
        g_writtenMainSet.header = true;
    }
    return true;
}

namespace {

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

// The line records of the document being saved, encoded once for the save: the same lines go to the
// main set, the mirror set and the history. Records differ
// only in their link to the next record, which is stamped on a copy. Made from the lines in memory when
// the save starts (they stay as they are until it ends); a line of any other list (one read back from
// the mirror set to repair the main one) is encoded as it comes. Scopes nest.
class EncodedLinesMemo {
public:
    EncodedLinesMemo() : m_outer(s_current), m_number(CurrentDocumentNumber) {
        s_current = this;
        m_lines.swap(s_spare);  // the room of the last save's lines
        m_lines.clear();
        FileRec_DettFatt2v out;
        out.NumDoc = m_number;
        out.Stato3 = 'N';
        out.NREC_SUCC = NoRecord;
        m_lines.reserve(static_cast<size_t>(CountDocumentLines()));
        for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) {
            out.REC_F = node->REC;
            m_lines.push_back({node, {}});
            EncodeLineRecord(out, m_lines.back().second.data());
        }
    }
    ~EncodedLinesMemo() {
        s_current = m_outer;
        if (s_spare.capacity() == 0) m_lines.swap(s_spare);
    }
    EncodedLinesMemo(const EncodedLinesMemo&) = delete;
    EncodedLinesMemo& operator=(const EncodedLinesMemo&) = delete;

    // The record of line `node`, the `index`-th of its list, for document `number`, linked to `next`.
    static void Encode(size_t index, const ARTC* node, int32_t number, int32_t next, uint8_t* out) {
        const EncodedLinesMemo* memo = s_current;
        if (memo && number == memo->m_number && index < memo->m_lines.size() && memo->m_lines[index].first == node) {
            std::memcpy(out, memo->m_lines[index].second.data(), LineRecordSize);
            platform::PutI32(out, next);  // 0: next line record
            return;
        }
        FileRec_DettFatt2v record;
        record.NumDoc = number;
        record.Stato3 = 'N';
        record.NREC_SUCC = next;
        record.REC_F = node->REC;
        EncodeLineRecord(record, out);
    }

private:
    using Lines = std::vector<std::pair<const ARTC*, std::array<uint8_t, LineRecordSize>>>;
    static inline EncodedLinesMemo* s_current = nullptr;
    static inline Lines s_spare;
    EncodedLinesMemo* m_outer;
    int32_t m_number;
    Lines m_lines;
};

}  // namespace

bool WriteDocumentLines(bool isNew, bool lock, bool mirror, bool report, bool& changed) {
    ForgetShownDocument(mirror);
    changed = false;
    if (!CurrentDocumentLines) {
        CurrentDocumentKey.FirstLineRecord = NoRecord;
        if (!mirror && g_writtenMainSet.armed) g_writtenMainSet.lines = true;
        return true;
    }
    ArchiveLock guard(lock, true);
    if (guard.Failed()) return false;
    RecordFile file(LineRecordSize);
    if (!OpenForWrite(file, "DTT", mirror, "Archivio dettaglio doc. anno '")) return false;
    const int32_t startCount = file.Count();
    int32_t end = startCount;  // next record number to append at
    int32_t r = CurrentDocumentKey.FirstLineRecord;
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
    FileRec_DettFatt2v stored;
    int32_t remaining = CountDocumentLines();
    PendingLineRecords pending(remaining);
    StoredRecordReader reader(file);
    size_t index = 0;

    for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, --remaining, ++index) {
        const bool last = node->Pasucc == nullptr;
        if (!appendMode && r >= 0 && r < startCount) {
            const uint8_t* bytes = pending.Find(r);
            if (!bytes && !(bytes = reader.Read(r, remaining))) return false;
            const int32_t storedNumber = StoredLineNumber(bytes);
            const int32_t storedNext = StoredLineNext(bytes);
            if (storedNumber != CurrentDocumentNumber && storedNumber >= 1 && CurrentDocumentNumber >= 1) {
                LogDocumentLine(file.Path() + "ERRORE >>> NUM. DOC. DIVERSO <<< LETNUMDOC=" +
                                std::to_string(CurrentDocumentNumber) + " .NumDoc=" + std::to_string(storedNumber));
                mismatch = true;
                appendMode = true;
            } else {
                int32_t next = storedNext;
                if (last) {
                    if (storedNext != NoRecord) changed = true;
                    next = NoRecord;
                }
                EncodedLinesMemo::Encode(index, node, CurrentDocumentNumber, next, buffer);
                // A line stored with the very body it is written with is unchanged; any other is
                // compared field by field, as the history counts a change.
                if (!changed && std::memcmp(StoredLineBody(bytes), StoredLineBody(buffer), LineBodySize) != 0) {
                    DecodeLineRecord(bytes, stored);
                    const Rec_DettFatt2v& a = stored.REC_F;
                    const Rec_DettFatt2v& b = node->REC;
                    if (a.CODART != b.CODART || a.DSCR != b.DSCR || a.QTA1 != b.QTA1 || a.PRZ != b.PRZ ||
                        a.CstUlt != b.CstUlt || a.IVA3 != b.IVA3 || a.UM3 != b.UM3 || a.ColAgg != b.ColAgg ||
                        a.Ncolli != b.Ncolli || a.SC1 != b.SC1 || a.SC2 != b.SC2 || a.SC_3 != b.SC_3 ||
                        a.CodProd0 != b.CodProd0 || a.CodProd1 != b.CodProd1 || a.CodProd2 != b.CodProd2 ||
                        a.CodProd3 != b.CodProd3)
                        changed = true;
                }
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
        EncodedLinesMemo::Encode(index, node, CurrentDocumentNumber, last ? NoRecord : at + 1, buffer);
        pending.Put(at, buffer, nullptr);
        if (previous >= 0) {
            uint8_t* link = pending.Find(previous);
            if (platform::GetI32(link) != at) platform::PutI32(link, at);
        } else if (!anyWritten) {
            CurrentDocumentKey.FirstLineRecord = at;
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
        for (int32_t at = CurrentDocumentKey.FirstLineRecord; at >= 0 && at < std::min(end, NoRecord); ++steps) {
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
                            " LetNumDoc=" + std::to_string(CurrentDocumentNumber) + " [v." + programDate + "]");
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

bool WriteDocumentKey(bool isNew, bool lock, bool mirror) {
    ForgetShownDocument(mirror);
    if (CurrentDocumentNumber < 1) {
        LogDocumentLine("ERRORE >>> NUM. DOC. Minore di Zero <<< LETNUMDOC=" + std::to_string(CurrentDocumentNumber) +
                        " Testata.NumDoc=" + std::to_string(CurrentDocumentHeader.REC.NumDoc));
        CurrentDocumentNumber =
            (isNew || CurrentDocumentHeader.REC.NumDoc < 1) ? 1 : CurrentDocumentHeader.REC.NumDoc;
    }
    ArchiveLock guard(lock, true);
    if (guard.Failed()) return false;
    RecordFile file(KeyRecordSize);
    if (!OpenForWrite(file, "KEY", mirror, "Archivio Key doc. anno '")) return false;
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    DocumentKeyRecord& key = CurrentDocumentKey;
    key.NUM_FATT = h.NUM_FATT;
    key.Stampato = h.StampatoDoc3;
    key.Trasferito = h.TrasfIncass ? 1 : 0;
    key.Scaricato = h.ScaricatoMag;
    key.DateKey = core::DateKey(h.DGG, h.DMM, h.DAA);
    // The party code marks the record as a live document for the lists, the duplicate and gap checks
    // and the free-number search: a saved document must never keep the empty image's -1 there.
    key.PartyCode = CurrentRecipientCode >= 0 ? CurrentRecipientCode : std::max<int32_t>(h.NOMECLIFATT, 0);
    const int32_t count = file.Count();
    bool renumbered = false;
    if (count < CurrentDocumentNumber) {
        const DocumentKeyRecord kept = key;
        for (int32_t n = count; n < CurrentDocumentNumber; ++n) {
            InitDocumentKeyRecord();
            key.NumDoc = n;
            if (!WriteKeyRecord(file, n, key)) return false;
        }
        key = kept;
    } else if (isNew && g_keyWriterMayRenumber && core::MultiWorkstationEnabled && count > CurrentDocumentNumber) {
        DocumentKeyRecord probe;
        while (CurrentDocumentNumber < count) {
            if (!ReadKeyRecord(file, CurrentDocumentNumber, probe) || IsFreeKey(probe)) break;
            ++CurrentDocumentNumber;
            renumbered = true;
        }
    }
    key.Stato = 'N';
    key.NumDoc = CurrentDocumentNumber;
    if (!mirror && (CurrentDocumentType == 1 || CurrentDocumentType == 2) && CurrentDocumentNumber > 1 &&
        key.NUM_FATT > 0 && CurrentDocumentNumber - 1 < file.Count()) {
        DocumentKeyRecord before;
        if (ReadKeyRecord(file, CurrentDocumentNumber - 1, before) && !IsFreeKey(before)) {
            if (before.NUM_FATT >= key.NUM_FATT)
                core::ShowWarning("Il numero del documento precedente \xE8 maggiore rispetto quello del documento "
                                  "attivo.");
            if (before.DateKey > key.DateKey)
                core::ShowWarning("La data del documento precedente \xE8 successiva a quella del documento "
                                  "attivo. \r\n"
                                  "Doc. N." + std::to_string(CurrentDocumentNumber - 1) + " del " +
                                  core::DateKeyToText(before.DateKey) + " - Doc. N." +
                                  std::to_string(CurrentDocumentNumber) + " del >>> " +
                                  core::DateKeyToText(key.DateKey) + " <<<");
        }
    }
    if (!WriteKeyRecord(file, CurrentDocumentNumber, key) || !file.Sync()) return false;
    file.Close();
    if (!mirror && g_writtenMainSet.armed) {
        EncodeKeyRecord(key, g_writtenMainSet.keyBytes);
        g_writtenMainSet.key = true;
    }
    if (renumbered)
        core::ShowWarning("E' stato modificato il numero doc. in " + NumberTextBlankZero(CurrentDocumentNumber));
    return true;
}

bool RenumberIfTaken(bool lock) {
    // Also with a single workstation: a new document never takes a number whose key is in use.
    ArchiveLock guard(lock, false);
    if (guard.Failed()) return true;
    const int old = CurrentDocumentNumber;
    CurrentDocumentNumber = FirstFreeDocumentNumber(old);
    if (CurrentDocumentNumber == old) return true;
    core::ShowWarning("Documento esistente. E' stato modificato il numero del nuovo documento da " + NumberText(old) +
                      " a " + NumberText(CurrentDocumentNumber));
    return false;
}

void AppendLinesToHistory() {
    if (!CurrentDocumentLines) return;
    RecordFile file(LineRecordSize);
    const std::string path = DocArchivePath("DSV", false);
    if (!file.OpenWrite(path, kWriteOpenAttempts, true)) return;
    const int32_t at = file.Count();
    // Each record's link holds the day of the save.
    const int32_t day = core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear);
    // One write for the whole set of lines.
    std::vector<uint8_t> block(static_cast<size_t>(CountDocumentLines()) * LineRecordSize);
    size_t offset = 0, index = 0;
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, offset += LineRecordSize, ++index)
        EncodedLinesMemo::Encode(index, node, CurrentDocumentNumber, day, block.data() + offset);
    (void)file.WriteMany(at, static_cast<int32_t>(block.size() / LineRecordSize), block.data());
}

// ---- one set at a time ----

namespace {

// The key image takes the record numbers that the given set's own key gives this document: the two
// sets place their records independently (a save cut short, or appended in a different order, leaves
// them apart), so the numbers of one set must never be used to write the other. A set that does not
// hold the document yet gets new records at the end.
void TakeOwnRecordNumbers(bool mirror) {
    CurrentDocumentKey.HeaderRecord = NoRecord;
    CurrentDocumentKey.FirstLineRecord = NoRecord;
    RecordFile keys(KeyRecordSize);
    if (!keys.OpenRead(DocArchivePath("KEY", mirror)) || CurrentDocumentNumber >= keys.Count()) return;
    DocumentKeyRecord own;
    if (!ReadKeyRecord(keys, CurrentDocumentNumber, own) || IsFreeKey(own) || own.NumDoc != CurrentDocumentNumber) return;
    CurrentDocumentKey.HeaderRecord = own.HeaderRecord;
    CurrentDocumentKey.FirstLineRecord = own.FirstLineRecord;
}

// A repair writes the party the stored key names, not the one of the document being edited.
class StoredParty {
public:
    StoredParty() : m_kept(CurrentRecipientCode) { CurrentRecipientCode = CurrentDocumentKey.PartyCode; }
    ~StoredParty() { CurrentRecipientCode = m_kept; }

private:
    int m_kept;
};

// Header, lines and key of the document in memory into one set (the caller holds the write lock);
// the key is written last, so the set moves to the new version only when header and lines are there.
bool WriteDocumentSet(bool isNew, bool mirror, bool report, bool& changed) {
    if (!mirror) g_writtenMainSet.Start();
    TakeOwnRecordNumbers(mirror);
    return WriteDocumentHeader(isNew, false, mirror) && WriteDocumentLines(isNew, false, mirror, report, changed) &&
           WriteDocumentKey(isNew, false, mirror);
}

// The mirror set made again as a copy of the main one, file by file, each replaced only when its copy
// is complete (the key last); the caller holds the write lock.
bool CopyMainSetToMirror() {
    OpenFilesMemo::Forget();  // the mirror files are replaced: opened again after the copy
    for (const char* ext : {"TST", "DTT", "NID", "DAT", "KEY"}) {
        const std::string main = platform::FindPathCaseInsensitive(DocArchivePath(ext, false));
        if (!platform::FileExists(main)) continue;
        if (!platform::CopyWholeFile(main, platform::FindPathCaseInsensitive(DocArchivePath(ext, true)))) return false;
    }
    return true;
}

// Runs `write` with the stored lines of the main set in place of the lines in memory, which come back
// untouched afterwards.
template <typename Write>
bool WithStoredLines(Write write) {
    ARTC* const head = CurrentDocumentLines;
    ARTC* const tail = CurrentDocumentLinesTail;
    CurrentDocumentLines = CurrentDocumentLinesTail = nullptr;
    const DocumentKeyRecord key = CurrentDocumentKey;
    std::string errorText;
    TakeOwnRecordNumbers(false);
    ReadDocumentLines(false, false, false, false, errorText);
    CurrentDocumentKey = key;
    const bool ok = errorText.empty() && write();
    FreeDocumentLines();
    CurrentDocumentLines = head;
    CurrentDocumentLinesTail = tail;
    return ok;
}


// The document being edited, set aside while another document of the archive is read or repaired.
class KeptDocument {
public:
    KeptDocument()
        : m_number(CurrentDocumentNumber), m_key(CurrentDocumentKey), m_header(CurrentDocumentHeader),
          m_lines(CurrentDocumentLines), m_tail(CurrentDocumentLinesTail) {
        CurrentDocumentLines = CurrentDocumentLinesTail = nullptr;
    }
    ~KeptDocument() {
        FreeDocumentLines();
        CurrentDocumentNumber = m_number;
        CurrentDocumentKey = m_key;
        CurrentDocumentHeader = m_header;
        CurrentDocumentLines = m_lines;
        CurrentDocumentLinesTail = m_tail;
    }

private:
    int m_number;
    DocumentKeyRecord m_key;
    FileRec_TestFatt2v m_header;
    ARTC* m_lines;
    ARTC* m_tail;
};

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

// The document the note names; 0 for none (no note, a cleared one, a torn one). A note of one number alone
// is one an earlier version left: it names its document too.
int SaveNoteNumber() {
    std::string text;
    if (!platform::ReadFileStart(InterruptedSaveNotePath(), 256, text)) return 0;
    text = text.substr(0, text.find('\n'));
    long numbers[2] = {0, 0};
    int count = 0;
    const char* at = text.c_str();
    for (; count < 3; ++count) {
        while (*at == ' ' || *at == '\r') ++at;
        if (!*at) break;
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        if (end == at || (*end && *end != ' ' && *end != '\r') || count == 2) return 0;
        numbers[count] = value;
        at = end;
    }
    if (count == 0 || (count == 2 && numbers[0] != numbers[1])) return 0;
    return numbers[0] >= 1 && numbers[0] < NoRecord ? static_cast<int>(numbers[0]) : 0;
}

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

// The main set of document `CurrentDocumentNumber` after a rewrite that may have stopped half-way: made
// again from the mirror when the mirror holds it whole (the mirror changes only once the main set is on
// the disk, so it holds the last complete save). A mirror that does not hold it whole is never copied: a
// main set that passes its checks stays as it is and mends the mirror; one that does not is told. True
// when nothing is left to undo. The caller holds the write lock.
bool PutBackFromMirror() {
    StoredDocument main, mirror;
    ReadStoredDocument(false, main);
    ReadStoredDocument(true, mirror);
    if (mirror.Linked() && mirror.Wholeness() >= main.Wholeness()) return CopyDocumentToOtherSet(true, false);
    if (main.Linked()) {
        if (main.Sound() && mirror.live) (void)CopyDocumentToOtherSet(false, false);
        return true;
    }
    if (!main.live) return true;
    LogDocumentLine(InterruptedSaveNotePath() +
                    " salvataggio interrotto: documento danneggiato anche nella copia "
                    "di sicurezza");
    core::ReportError("Il salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) +
                      " si \xE8 interrotto e il documento risulta danneggiato sia nell'archivio sia nella copia di "
                      "sicurezza: non \xE8 stato possibile ripristinarlo.");
    return true;
}

// A rewrite of the main set that failed half-way: the document's last complete save comes back from
// the mirror (the document being edited stays in memory); the caller holds the write lock.
void PutMainSetBack() {
    {
        KeptDocument kept;
        if (!PutBackFromMirror()) return;  // the note stays: tried again at the next load or save
    }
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

bool CopyDocumentToOtherSet(bool fromMirror, bool withDeletion) {
    StoredDocument source;
    ReadStoredDocument(fromMirror, source);
    bool ok = false;
    g_keyWriterMayRenumber = false;
    if (!source.live && withDeletion && !source.KeyLost()) {
        const DocumentKeyRecord deleted = CurrentDocumentKey;
        RecordFile keys(KeyRecordSize);
        ok = keys.OpenWrite(DocArchivePath("KEY", !fromMirror), 1, false) && CurrentDocumentNumber < keys.Count() &&
             ReadKeyRecord(keys, CurrentDocumentNumber, CurrentDocumentKey);
        if (ok) {
            CurrentDocumentKey.Stato = deleted.Stato == 'N' ? 'A' : deleted.Stato;
            CurrentDocumentKey.PartyCode = deleted.PartyCode;
            ok = WriteKeyRecord(keys, CurrentDocumentNumber, CurrentDocumentKey) && keys.Sync();
        }
    } else if (source.Linked()) {
        bool changed = false;
        StoredParty party;
        ok = WriteDocumentSet(false, !fromMirror, false, changed);
    }
    g_keyWriterMayRenumber = true;
    return ok;
}

void RecoverInterruptedSave() {
    const int number = SaveNoteNumber();
    if (number < 1) return;
    {
        KeptDocument kept;
        CurrentDocumentNumber = number;
        if (!PutBackFromMirror()) return;  // the note stays: tried again at the next load or save
        LogDocumentLine(InterruptedSaveNotePath() +
                        " salvataggio interrotto: documento ripristinato dalla copia di sicurezza");
    }
    (void)ClearSaveInProgress();
}

bool InterruptedSaveNoted() { return SaveNoteNumber() >= 1; }

}  // namespace store_parts

bool DocumentRewriteNoted() { return store_parts::InterruptedSaveNoted(); }

// ---- whole operations ----

namespace {
// A read refused because the archive stayed busy: the user who gave up waiting knows why nothing was read.
void ReportReadRefused() {
    core::ReportUnlessWaitGivenUp("Nella lettura del documento N." + std::to_string(CurrentDocumentNumber));
}
}  // namespace

bool LoadDocumentHeader() {
    if (LockDocumentArchive()) {
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        ReportReadRefused();
        return false;
    }
    ReadDocumentKey(false, false);
    ReadDocumentHeader(false, false);
    UnlockDocumentArchive();
    return true;
}

bool LoadDocument() {
    if (InterruptedSaveNoted() && !LockDocumentArchiveForWrite()) {
        RecoverInterruptedSave();
        UnlockDocumentArchive();
    }
    if (LockDocumentArchive()) {
        ReportReadRefused();
        return false;
    }
    CurrentDocumentReadOnly = false;
    EnsureMirrorFiles();
    std::string errorText;
    ReadDocumentKey(false, false);
    ReadDocumentHeader(false, false);
    ReadDocumentLines(true, false, false, false, errorText);
    // What was read is checked as it stands, whatever the mirror holds: a copy of the same damage in the
    // mirror makes it no less damaged.
    StoredDocument read;
    TakeCurrentForCheck(errorText, read);
    const bool sound = !read.live || read.Sound();
    // What was read, as the file holds it, still under the lock it was read under.
    if (sound) RememberShown(false);
    UnlockDocumentArchive();
    if (sound) return true;

    // The main set is damaged: the repair writes, so it holds the write lock throughout. It is made again
    // only from a mirror that passes the same checks.
    if (LockDocumentArchiveForWrite()) {
        CurrentDocumentReadOnly = true;
        ReportReadRefused();
        return false;
    }
    StoredDocument main, mirror;
    ReadStoredDocument(false, main);
    // Mended meanwhile (another workstation): it opens as it now stands.
    const bool mended = !main.live || main.Sound();
    if (!mended) ReadStoredDocument(true, mirror);
    bool repaired = false;
    if (!mended && mirror.Sound()) {
        bool changed = false;
        g_keyWriterMayRenumber = false;
        {
            StoredParty party;
            repaired = WriteDocumentSet(false, false, false, changed);
        }
        g_keyWriterMayRenumber = true;
    }
    if (mended || repaired) {
        RememberShown(false);
        UnlockDocumentArchive();
        return true;
    }
    // Nothing whole to repair from: the document opens as the archive holds it, read-only, and the user is
    // told what is wrong with it.
    const std::string damage = DocumentDamage(main);
    // The globals hold the mirror's copy, read last.
    ReadDocumentKey(false, false);
    ReadDocumentHeader(false, false);
    ReadDocumentLines(true, false, false, false, errorText);
    UnlockDocumentArchive();
    CurrentDocumentReadOnly = true;
    LogDocumentLine("ERRORE >>> DOCUMENTO DANNEGGIATO <<< " + damage);
    core::ReportError("Il documento N. " + std::to_string(CurrentDocumentNumber) + " \xE8 danneggiato: " + damage +
                      (mirror.Sound() ? ". Non \xE8 stato possibile ripristinarlo dalla copia di sicurezza"
                                      : ". La copia di sicurezza non ne contiene una copia integra") +
                      ": viene aperto in sola lettura e non potr\xE0 essere salvato.");
    return false;
}

void ReportReadOnlyDocumentNotSaved() {
    core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) +
                      ": documento danneggiato aperto in sola lettura.");
}

bool SaveDocumentHeader() {
    const ArchivePathMemo paths;
    const OpenFilesMemo openFiles;
    // The save tells its own failure once, with the file and the cause.
    core::CommandFailure failure;
    if (CurrentDocumentReadOnly) {
        ReportReadOnlyDocumentNotSaved();
        return false;
    }
    if (LockDocumentArchiveForWrite()) {
        core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber));
        return false;
    }
    RecoverInterruptedSave();
    if (ChangedOnFileSinceShown()) {
        UnlockDocumentArchive();
        return false;
    }
    g_keyWriterMayRenumber = false;
    const DocumentKeyRecord kept = CurrentDocumentKey;
    TakeOwnRecordNumbers(false);
    const bool noted = NoteSaveInProgress();
    const bool written = noted && WriteDocumentHeader(false, false, false) && WriteDocumentKey(false, false, false);
    // The mirror changes only once the note is gone from the disk; a note that cannot be taken away
    // leaves the mirror as it was and the save answers failure, the version before it put back.
    const bool ok = written && ClearSaveInProgress();
    if (ok) {
        const DocumentKeyRecord mainImage = CurrentDocumentKey;
        CurrentDocumentKey = kept;
        TakeOwnRecordNumbers(true);
        bool changed = false;
        // A mirror that does not hold the document yet receives all of it, with the lines on file.
        const bool mirrorOk = CurrentDocumentKey.HeaderRecord != NoRecord
                                  ? WriteDocumentHeader(false, false, true) && WriteDocumentKey(false, false, true)
                                  : WithStoredLines([&changed] { return WriteDocumentSet(false, true, false, changed); });
        if (!mirrorOk && !CopyMainSetToMirror())
            failure.Tell("Nel salvataggio della copia di sicurezza del documento N. " +
                         std::to_string(CurrentDocumentNumber));
        CurrentDocumentKey = mainImage;
    } else if (noted) {
        PutMainSetBackAfter(written);
    }
    g_keyWriterMayRenumber = true;
    if (ok) RememberShown(false);
    UnlockDocumentArchive();
    if (!ok) failure.Tell("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber));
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
    if (LockDocumentArchiveForWrite()) {
        core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber));
        return false;
    }
    if (CurrentDocumentNumber < 1) CurrentDocumentNumber = 1;
    // The number is fixed here, once, under the write lock: the main and the mirror set are written
    // at this same number (the key writer does not move it again).
    if (isNew && !RenumberIfTaken(false)) {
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
    RecoverInterruptedSave();
    if (!isNew && ChangedOnFileSinceShown()) {
        UnlockDocumentArchive();
        return false;
    }
    const EncodedLinesMemo encodedLines;
    g_writtenMainSet.armed = true;
    g_writtenMainSet.Start();
    const DocumentKeyRecord kept = CurrentDocumentKey;
    bool changed = false, mirrorChanged = false;
    g_keyWriterMayRenumber = false;
    // Main set, then mirror set, each at its own record numbers and under the same write lock. A new
    // document only appends to the main set until its key is written; an existing one is rewritten in
    // place, under the note that lets a stopped save be undone from the mirror.
    const KeyBeforeNewDocument keyBefore = isNew ? ReadKeyBeforeNewDocument() : KeyBeforeNewDocument{};
    const bool noted = isNew || NoteSaveInProgress();
    const bool written = noted && WriteDocumentSet(isNew, false, true, changed);
    const bool ok = written && (isNew || ClearSaveInProgress());
    if (ok) {
        const DocumentKeyRecord mainImage = CurrentDocumentKey;
        CurrentDocumentKey = kept;
        // A mirror that cannot take the document is made again from the main set, so that the two
        // agree whenever the save answers success; only when even that fails is the user told.
        g_writtenMainSet.headerForMirror = true;
        const bool mirrorWritten = WriteDocumentSet(isNew, true, false, mirrorChanged);
        g_writtenMainSet.headerForMirror = false;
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
    g_keyWriterMayRenumber = true;
    if (ok && changed) AppendLinesToHistory();
    // Under the write lock still held: what this run has just written.
    if (ok) RememberShown(true);
    g_writtenMainSet.armed = false;
    UnlockDocumentArchive();
    return ok;
}

}  // namespace documents
