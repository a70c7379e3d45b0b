#pragma once
// The two sets of a document archive, the main one and its mirror (document_sets.cpp): a document value
// written into one set, the rewrite's note and a save cut short put back from the mirror, a copy of one
// set's document into the other, the mirror made again, and one set read as the check reads it. The save,
// the opening and the integrity check stand on these; these call none of them.
#include <cstdint>
#include <optional>
#include <string>

#include "documents/document_records.h"
#include "documents/document_store_parts.h"
#include "documents/stored_document.h"
#include "platform/whole_file.h"

namespace documents::store_parts {

// The header record `record` (as encoded, or as read from a set) written into one set as document
// `number`'s, at the record the key image names (the end of the file for a new one); the key image takes
// the record number written, and the record is on the disk before it answers; with `synced` false (a save
// holding its open files) it is only on its way there, and the caller syncs the file before the key.
// The caller holds the write lock.
bool WriteHeaderInto(const uint8_t* record, DocumentKeyRecord& key, int32_t number, bool mirror,
                     bool synced = true);
// The line records of `doc` (their bodies; each record is stamped with `number`, its status and its link)
// written into one set as document `number`'s chain: over the chain the key image names, record by
// record while it lasts and holds this document's records, then appended at the end; the key image takes
// the first record. `changed` tells whether the lines differ from the stored ones. The caller holds the
// write lock.
bool WriteLinesInto(const StoredDocument& doc, DocumentKeyRecord& key, int32_t number, bool mirror, bool report,
                    bool& changed);
// The key image written into one set as document `number`'s, live, after the fillers of the numbers
// skipped to reach it. With `warnings` (a save of the main set of an invoice or delivery note) the user is
// warned of a document before it with a higher number or a later date. The caller holds the write lock.
bool WriteKeyInto(DocumentKeyRecord& key, int32_t number, bool mirror, bool warnings);
// The record numbers that the given set's own key gives document `number`, into `key` (none when the set
// does not hold it yet): the two sets place their records independently.
void TakeOwnRecordNumbers(DocumentKeyRecord& key, int32_t number, bool mirror);

// Writes a document (a value: its header and line records, its key's fields) into one set at the record
// numbers that set's own key gives it (new records at the end for a new document, or one the set does not
// hold), header and lines before the key; `key` receives the key image written. The caller holds the
// write lock. With `report` the line writer tells what it finds on file; with `warnings` the key writer
// compares the number and date with the document before (a save of the main set).
bool WriteStoredDocument(const StoredDocument& doc, DocumentKeyRecord& key, bool mirror, bool isNew, bool report,
                         bool warnings, bool& changed);
// Writes a copy read from one set into the other; the caller holds the write lock. A document deleted
// in the source is deleted in the other set (its key alone) when `withDeletion`; otherwise the whole
// document is copied, only from a source whose structure is whole (the caller has chosen a source the
// judge found whole over a copy it found damaged or one that holds nothing).
bool CopyDocumentToOtherSet(const StoredDocument& source, bool toMirror, bool withDeletion);
// What the note of a save says: the document a stopped rewrite may have left half-written (0: none; no
// note, a cleared or a torn one), or that it could not be read (`failure`, naming the file and the cause):
// then every document of the archive may be that one, and none is opened for saving or repaired.
struct SaveNote {
    int number = 0;
    platform::FileResult failure;
    bool Unknown() const { return !failure.Ok(); }
    // The main set of document `n` may be half-written: the note names it or could not be read.
    bool Guards(int32_t n) const { return Unknown() || number == n; }
};
SaveNote ReadSaveNote();
// A save that stopped half-way left its note: the document it names is put back from the mirror and
// the note cleared. Kept when a copy could not be read or written, or the note itself could not be read:
// false, `why` receiving the file and the cause where one is known. `read` receives the note as it was
// found. The caller holds the write lock.
bool RecoverInterruptedSave(std::string* why = nullptr, SaveNote* read = nullptr);
// The note names a document, or could not be read.
bool InterruptedSaveNoted();
// A log line about a document of the current archive that may not be the current one.
void LogStoredDocumentLine(const StoredDocument& doc, const std::string& text);

// The mirror set made as a copy of the main set, without the documents the judge finds damaged or cannot
// read there (a filler key in their place): the mirror never holds a copy of damage. With `replacing`, an
// existing mirror that holds a document at such a number is left as it is (false): its copy may be the
// only whole one. Each file replaced only when its copy is complete, the key last. The caller holds the
// write lock.
bool RebuildMirrorSet(bool replacing);
// A mirror set whose key file is not there is made again from the main set (`RebuildMirrorSet`).
void EnsureMirrorFiles();

// The mirror set made again as a copy of the main one after a write of the mirror failed
// (`RebuildMirrorSet(true)`), the files opened so far forgotten first.
bool CopyMainSetToMirror();

// The note "<archive>.SAL" of a rewrite of an existing document under way, named after the key file.
std::string InterruptedSaveNotePath();
// The note names the current document, on the disk before the main set changes; false when it is not.
bool NoteSaveInProgress();
// The note cleared, on the disk before the mirror changes; false when that is not known.
bool ClearSaveInProgress();
// A rewrite that answers failure leaves the version before it: the current document's main set put back
// from the mirror (after a main set written whole, `written`, the note is made again first).
void PutMainSetBackAfter(bool written);

// One set of the archive being checked, as the check reads it: the key, header and line files opened
// once and read ahead in blocks, every document taken as its bytes stand. A document that reads in the
// ordinary way (its records there, its header and lines its own, its chain ending as chains end) is
// compared byte for byte; anything else goes to the record-by-record reading that reports and repairs.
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

    // Document k into `out` (the key, the header record and the line records as stored; the same fields
    // the judge and the comparison look at). False when it is not an ordinary one.
    bool Take(int32_t k, StoredDocument& out) {
        out.Reset(k);
        if (!m_keyReader) return false;
        if (k >= m_keyReader->Count()) {
            out.keyMissing = true;  // past the end: no document, unless the other set holds one
            out.key = DocumentKeyRecord{};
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
        out.headerHeld = true;
        out.header.assign(reinterpret_cast<const char*>(bytes), HeaderRecordSize);
        out.headerNumber = StoredHeaderNumber(bytes);
        out.headerParty = StoredHeaderParty(bytes);
        return TakeLines(out);
    }

private:
    static constexpr int32_t kKeysAhead = 4096, kHeadersAhead = 64, kLinesAhead = 1024;

    // The line records in chain order, as far as the chain runs in the ordinary way.
    bool TakeLines(StoredDocument& out) {
        int32_t r = out.key.FirstLineRecord;
        if (r == NoRecord) return true;
        if (!m_lineReader) return false;
        const int32_t count = m_lineReader->Count();
        const int32_t keyNumber = out.key.NumDoc;
        for (int32_t steps = 0; r != NoRecord; ++steps) {
            // Out of the file (as far as it was read), a link to no record, unreadable, or a loop.
            const uint8_t* line = steps < count && r >= 0 ? m_lineReader->Read(r, kLinesAhead) : nullptr;
            if (!line) return false;
            const int32_t number = StoredLineNumber(line);
            if (number != keyNumber && number >= 1 && keyNumber >= 1) return false;
            out.lines.append(reinterpret_cast<const char*>(line), LineRecordSize);
            ++out.lineCount;
            r = StoredLineNext(line);
        }
        return true;
    }

    bool m_mirror;
    RecordFile m_keys{KeyRecordSize}, m_headers{HeaderRecordSize}, m_lines{LineRecordSize};
    std::optional<StoredRecordReader> m_keyReader, m_headerReader, m_lineReader;
};

}  // namespace documents::store_parts
