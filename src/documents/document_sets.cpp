// The two sets of a document archive, the main one and its mirror, and what keeps them one: the writers
// of a document's records into one set, the rewrite's note and a save cut short put back from the mirror,
// a copy of one set's document into the other, and the mirror made again from the main set. The save
// (document_store.cpp), the opening and the integrity check (document_integrity.cpp) all stand on it; it
// calls none of them.
#include "documents/document_sets.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/command_failure.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/program_values.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store_parts.h"
#include "documents/stored_document.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace documents::store_parts {

namespace {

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

// The header record `record` (as encoded, or as read from a set) written into one set as document
// `number`'s, at the record the key image names (the end of the file for a new one); the key image takes
// the record number written. The caller holds the write lock.
bool WriteHeaderInto(const uint8_t* record, DocumentKeyRecord& key, int32_t number, bool mirror, bool synced) {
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
    // On the disk before the key that makes it the document's (the callers write the key last). Left
    // unsynced, its writing starts now, while the lines are written and synced.
    if (synced ? !file.Sync() : !file.StartWriting()) return false;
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

}  // namespace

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
    // Within a save that keeps its files open, the header's sync waits until the lines are on the disk: the
    // disk writes the two together, and both are there before the key.
    const bool together = OpenFilesMemo::Active();
    if (!WriteHeaderInto(doc.HeaderRecord(), key, doc.number, mirror, !together) ||
        !WriteLinesInto(doc, key, doc.number, mirror, report, changed))
        return false;
    if (together) {
        RecordFile headers(HeaderRecordSize);
        if (!headers.OpenWrite(DocArchivePath("TST", mirror), kWriteOpenAttempts, false) || !headers.Sync())
            return false;
    }
    return WriteKeyInto(key, doc.number, mirror, warnings);
}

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

namespace {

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

// The note written over in place and on the disk before it answers. Within a save, the note is written
// through the descriptor the save's open files keep: one open for the check of a stopped save, the note
// and its clearing, each write and sync as the note's own open would make them.
platform::FileResult WriteSaveNote(int number) {
    const std::string path = InterruptedSaveNotePath();
    if (!OpenFilesMemo::Active()) return platform::OverwriteSmallFile(path, SaveNoteText(number));
    RecordFile file(1);
    if (platform::FileResult opened = file.OpenWrite(path, 1, true); !opened) return opened;
    return platform::OverwriteSmallFile(file, SaveNoteText(number));
}

}  // namespace

// The document the note names; 0 for none (no note, a cleared one, a torn one). A note of one number alone
// is one an earlier version left: it names its document too. A note that is there but could not be read is
// no answer: its failure is kept.
SaveNote ReadSaveNote() {
    SaveNote note;
    std::string text;
    // Within a save, the open is the one the save's open files keep, which then writes and clears the note.
    RecordFile file(1);
    platform::FileResult read = file.OpenRead(InterruptedSaveNotePath());
    if (read) read = platform::ReadFileStart(file, 256, text);
    if (!read) {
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

// The note names the document, on the disk (its name too, the first time) before the main set changes: a
// power cut in the middle of the rewrite always leaves it to undo what reached the disk. False (nothing
// may be written) when it is not.
bool NoteSaveInProgress() { return WriteSaveNote(CurrentDocumentNumber).Ok(); }

// The note is cleared only once the main set it guards is on the disk, and the clearing is on the disk
// before the mirror changes: a note that came back after a power cut would put the document back from a
// mirror caught half-way. False when the clearing is not known to be on the disk.
bool ClearSaveInProgress() { return WriteSaveNote(0).Ok(); }

namespace {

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

}  // namespace

// A rewrite that answers failure leaves the version before it: after a main set written whole whose note
// could not be taken away for sure, the note is made again for the putting back.
void PutMainSetBackAfter(bool written) {
    if (written) (void)NoteSaveInProgress();
    PutMainSetBack();
}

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

// ---- the mirror set made again ----

bool RebuildMirrorSet(bool replacing) {
    // The main key file up to its last record that is not zero-filled (a zero tail holds no document): the
    // mirror's is made from it, a filler where the main set holds damage.
    RecordFile mainKeys(KeyRecordSize);
    if (const platform::FileResult opened = mainKeys.OpenRead(DocArchivePath("KEY", false)); !opened)
        return opened.Error() == ENOENT;  // no main set: no mirror to make
    const int32_t count = KeyCountWithoutZeroTail(mainKeys);
    std::string keys(static_cast<size_t>(count) * KeyRecordSize, '\0');
    if (count > 0 && !mainKeys.ReadMany(0, count, keys.data())) return false;
    mainKeys.Close();
    const auto keyAt = [&keys](int32_t k) {
        DocumentKeyRecord key;
        DecodeKeyRecord(reinterpret_cast<const uint8_t*>(keys.data()) + static_cast<size_t>(k) * KeyRecordSize, key);
        return key;
    };
    std::vector<int32_t> left;
    {
        SetScan scan(false);
        StoredDocument doc;
        for (int32_t k = 1; k < count; ++k) {
            if (scan.Take(k, doc) && !doc.zeroKey && (!doc.live || doc.Linked())) continue;
            ReadStoredDocument(false, k, doc, ReadDepth::Records);
            if (doc.Unreadable()) return false;  // nothing is copied of a set that cannot be read whole
            if ((doc.live && !doc.Linked()) || doc.recordsLeft) left.push_back(k);
        }
    }
    if (replacing) {
        // A mirror holding a document where the main set holds none whole keeps it: it may be the only copy.
        RecordFile mirrorKeys(KeyRecordSize);
        if (mirrorKeys.OpenRead(DocArchivePath("KEY", true))) {
            for (int32_t k = 1; k < mirrorKeys.Count(); ++k) {
                DocumentKeyRecord held;
                if (!ReadKeyRecord(mirrorKeys, k, held)) return false;
                if (IsFreeKey(held)) continue;
                if (k >= count || IsFreeKey(keyAt(k)) || std::find(left.begin(), left.end(), k) != left.end())
                    return false;
            }
        }
    }
    for (const int32_t k : left) {
        DocumentKeyRecord filler;
        filler.NumDoc = k;
        EncodeKeyRecord(filler, reinterpret_cast<uint8_t*>(keys.data()) + static_cast<size_t>(k) * KeyRecordSize);
    }
    // The mirror key file last: it marks the mirror set as present, so a copy cut short is made again at
    // the next save or check instead of leaving a mirror without its other files.
    OpenFilesMemo::Forget();
    for (const char* ext : {"TST", "DTT", "NID", "DAT"}) {
        // A file known to be missing has nothing to copy; one the system could not tell about fails the copy.
        const std::string from = platform::FindPathCaseInsensitive(DocArchivePath(ext, false));
        if (platform::FileStatus(from).Error() == ENOENT) continue;
        if (!platform::CopyWholeFile(from, platform::FindPathCaseInsensitive(DocArchivePath(ext, true)))) return false;
    }
    const bool saved =
        platform::SaveWholeFile(platform::FindPathCaseInsensitive(DocArchivePath("KEY", true)), keys).Ok();
    if (saved && !left.empty())
        LogDocumentLine(DocArchivePath("KEY", true) +
                        " copia di sicurezza rifatta senza i documenti danneggiati: " + std::to_string(left.size()));
    return saved;
}

void EnsureMirrorFiles() {
    // Asked before every save: the name as written nearly always exists, and one stat tells it. Only a key
    // file known to be missing is made again: one whose presence the system could not tell may hold the only
    // whole copy of a document.
    const std::string mirrorKey = DocArchivePath("KEY", true);
    if (OpenFilesMemo::Active()) {
        // Within a save, the open that answers is the one the save reads and writes the mirror's keys with.
        RecordFile keys(KeyRecordSize);
        if (keys.OpenRead(mirrorKey)) return;
    } else if (platform::FileExists(mirrorKey)) {
        return;
    }
    if (platform::FileStatus(platform::FindPathCaseInsensitive(mirrorKey)).Error() != ENOENT) return;
    OpenFilesMemo::Forget();
    (void)RebuildMirrorSet(false);
}

}  // namespace documents::store_parts
