#pragma once
// A document as one set of its archive stores it, read from the disk as a value: its key record, the
// header record the key names and the line records along its chain, and for each of the three files
// whether it was read, absent, or could not be read (the step, the file and the cause). The readers
// return it; the writers of a repair take it; the current document the windows show is filled from it.
// A pure judge decides from the value alone whether the document is whole: the key its record's own, the
// header the key's, the chain complete, and the key holding something saved (a key that names no party over
// a header that names none, without lines, is what a stopped save left, no document); the header's totals are
// compared with its lines' under the settings the save worked them out under (kept in the header, or found
// among those a save may have had for a header of an earlier version), never under today's alone, and a
// difference there is told as one, never as damage.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "documents/current_document.h"
#include "documents/document_records.h"
#include "platform/file_result.h"

namespace documents {

struct StoredTotalsWork;

// How one file of a set answered the reading of a document.
enum class FileAnswer : uint8_t {
    Read,        // read as far as the document needed it (or not needed at all)
    Absent,      // the file is not there: what it should hold is missing (damage), never a read error
    Unreadable,  // there but not read (the open or a read failed): nothing can be said of what it holds
};
struct FileReading {
    FileAnswer answer = FileAnswer::Read;
    platform::FileResult failure;  // the open or the read that failed
};

// Where the line chain of a document stops, when it does not end as chains end.
enum class ChainBreak : uint8_t {
    None,
    StartsOutside,  // the key's first line record is not in the file
    OtherDocument,  // a record of another document
    Loops,          // longer than the file: it runs back on itself
    LinkOutside,    // a link that is neither the end mark nor a record of the file
};

// A key in use that holds nothing anyone saved: it names no party (0), nor does its header (or it has
// none), and it names no lines. A save always names its party: such a key is what a save stopped before
// its records (in an earlier version) left, and its number is free for a new document. `headerParty` is
// -1 where no header was read.
inline bool KeyHoldsNothingSaved(const DocumentKeyRecord& key, int32_t headerParty) {
    return !IsFreeKey(key) && key.PartyCode <= 0 && key.FirstLineRecord == NoRecord && headerParty < 0;
}

struct StoredDocument {
    int32_t number = 0;  // the key record asked for: the document's internal number
    FileReading keyFile, headerFile, lineFile;

    // The key file ends before the record (or there is no key file): a set's keys are only appended, so
    // where the other set holds the document this one lost it.
    bool keyMissing = false;
    // The key record is zero-filled (what a power cut can leave): damage, never a deletion.
    bool zeroKey = false;
    // A filler (`IsFillerKey`): the set never held a document there, or a save wrote it over one lost.
    bool fillerKey = false;
    // The key record is zero-filled while the set's header or line file still holds records bearing its
    // number: a document stood there (damage), never a free number. Looked for only behind a zero-filled key.
    bool recordsLeft = false;
    bool live = false;      // the key holds a document (`IsFreeKey` false)
    DocumentKeyRecord key;  // the empty image when no key record was read or it is free ('A' or zeros)

    // The header record the key names, read whole, when the file holds it.
    bool headerHeld = false;
    std::string header;  // HeaderRecordSize bytes
    int32_t headerNumber = 0;
    int32_t headerParty = -1;

    // The line records along the chain, LineRecordSize bytes each, as far as the chain goes.
    std::string lines;
    size_t lineCount = 0;
    ChainBreak chain = ChainBreak::None;
    // The chain's break in the words the integrity check lists (empty when it ends as chains end).
    std::string lineError;

    // The header's totals are those its lines give under the settings its save worked them out under (those
    // the header keeps, or, for a header of an earlier version, some a save may have had). Worked out for a
    // linked copy only; the stored total and the one the editor will work out are kept for the message, and
    // the settings the figures agree under (a header's own, even when they do not) for the opening.
    bool totalsChecked = false;
    bool totalsAgree = true;
    double storedTotal = 0, linesTotal = 0;
    std::optional<TotalsSettings> totalsSettings;

    // Back to nothing read for document `n`; the buffers keep their room, for a reader taking one copy after
    // another.
    void Reset(int32_t n) {
        number = n;
        keyFile = headerFile = lineFile = FileReading{};
        keyMissing = zeroKey = fillerKey = recordsLeft = live = headerHeld = false;
        key = DocumentKeyRecord{};
        header.clear();
        headerNumber = 0;
        headerParty = -1;
        lines.clear();
        lineCount = 0;
        chain = ChainBreak::None;
        lineError.clear();
        totalsChecked = false;
        totalsAgree = true;
        storedTotal = linesTotal = 0;
        totalsSettings.reset();
    }

    const uint8_t* HeaderRecord() const { return reinterpret_cast<const uint8_t*>(header.data()); }
    const uint8_t* LineRecord(size_t i) const {
        return reinterpret_cast<const uint8_t*>(lines.data()) + i * LineRecordSize;
    }
    // A file the document needs could not be read: the copy is neither whole nor damaged, only unknown.
    bool Unreadable() const {
        return keyFile.answer == FileAnswer::Unreadable || headerFile.answer == FileAnswer::Unreadable ||
               lineFile.answer == FileAnswer::Unreadable;
    }
    // The key record says nothing of the document (zero-filled, not in the file, or a filler written over
    // its place): where the other set holds the document it is damage, never a deletion to copy.
    bool KeyLost() const { return zeroKey || keyMissing || fillerKey; }
    // The structure is whole: a live key whose number is its record's and that holds something saved, the
    // header the key's, the chain complete. Totals are no part of it.
    bool Linked() const {
        return live && !Unreadable() && key.NumDoc == number && headerHeld && headerNumber >= 1 &&
               headerNumber == key.NumDoc && chain == ChainBreak::None && !HoldsNothingSaved();
    }
    // Linked, and the header's totals those of its lines.
    bool Whole() const { return Linked() && totalsAgree; }
    // `KeyHoldsNothingSaved`, of a copy whose key and header files were read.
    bool HoldsNothingSaved() const {
        return keyFile.answer != FileAnswer::Unreadable && headerFile.answer != FileAnswer::Unreadable &&
               KeyHoldsNothingSaved(key, headerHeld ? headerParty : -1);
    }
};

// What the judge makes of one set's copy of a document.
enum class Standing : uint8_t {
    NoDocument,    // the key holds none (free, filler, zero-filled or past the end: see `KeyLost`)
    Whole,         // linked, its totals those of its lines
    TotalsDiffer,  // linked, its header's totals not those of its lines under any setting: as saved, told
    Damaged,       // the structure is not whole, or a zero-filled key whose records are left (`recordsLeft`)
    Unreadable,    // a file could not be read
};
struct Verdict {
    Standing standing = Standing::NoDocument;
    // What disagrees, in the words the user is told; for an unreadable copy the file and the cause.
    std::string words;
};
// The one judge of a copy for the opening, the repairs and the integrity check: from the value alone.
Verdict JudgeDocument(const StoredDocument& doc);
// What fails of the structure, in the user's words; empty when it is whole or there is no document.
std::string StructuralDamage(const StoredDocument& doc);
// "i totali della testata (x) sono diversi da quelli delle righe (y)".
std::string TotalsDifference(const StoredDocument& doc);

// The same document in both sets: the same key (record numbers aside), header and line bodies.
bool SameDocument(const StoredDocument& a, const StoredDocument& b);

// How much of a document a reading takes: its key and header alone, its line records too, or besides
// them the totals worked out for a linked copy (the type's parameters loaded).
enum class ReadDepth : uint8_t { KeyAndHeader, Records, WithTotals };
// Reads document `number` of one set into `out` (its room used again), touching nothing of the current
// document. The caller holds the archive lock.
void ReadStoredDocument(bool mirror, int32_t number, StoredDocument& out, ReadDepth depth = ReadDepth::WithTotals);
// The document numbers from `first` to `last` that the header records (`headers`) or the line records of one
// set bear, added to `numbers` (sorted, each once): what a key lost to zeros leaves of its document. A file that is
// not there bears none; one that could not be read answers its failure, naming the file and the cause. The
// caller holds the archive lock.
platform::FileResult NumbersInRecords(bool mirror, bool headers, int32_t first, int32_t last,
                                      std::vector<int32_t>& numbers);
// Whether `key`, document `number`'s key in one set, holds a document anyone saved: in use, unless it holds
// nothing saved (`KeyHoldsNothingSaved`, for which the set's header is read, only for a key naming no party
// and no lines). The caller holds the archive lock.
bool KeyHoldsSavedDocument(const DocumentKeyRecord& key, bool mirror, int32_t number);
// Whether a linked copy's header holds the totals its lines give, worked out from its stored bytes.
void WorkOutStoredTotals(StoredDocument& doc, StoredTotalsWork& work);
// The current document (key image, header and line list) made from a value, for the windows: a header that
// keeps no settings takes those its figures were found to agree under.
void TakeIntoCurrentDocument(const StoredDocument& doc);
// The key image and the header alone, the lines in memory left as they are.
void TakeKeyAndHeaderIntoCurrentDocument(const StoredDocument& doc);

}  // namespace documents
