#pragma once
// What the files of the document store share: the archive lock taken for one scope, the test of a free
// key record, the number text of the messages, records read ahead in blocks, and one document as a set
// stores it (read, copied to the other set, put back after a save cut short).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "documents/document_records.h"
#include "documents/document_store.h"

namespace documents::store_parts {

using documents::ArchiveLock;

using documents::IsFreeKey;

// How often a document file held by another program is tried again before its opening for writing fails.
inline constexpr int kWriteOpenAttempts = 6;

// A key record the key writer puts at a number skipped on the way to a higher one: free, its own number,
// no records. A deletion leaves no such record (it clears the number too, or keeps the records), so a
// filler where the other set holds a document stands over a key record the set lost.
inline bool IsFillerKey(const DocumentKeyRecord& key, int32_t number) {
    return key.Stato == 'A' && key.PartyCode < 0 && key.NumDoc == number && key.HeaderRecord == NoRecord &&
           key.FirstLineRecord == NoRecord;
}

inline std::string NumberText(int n) { return core::FormatNumber(1, false, n); }

// Stored records read ahead in blocks of the file's record size: the chain of a document's lines mostly
// lies in one block, and a scan of the archive reads its keys and headers one after the other.
class StoredRecordReader {
public:
    explicit StoredRecordReader(const RecordFile& file, int32_t mostAhead = 256)
        : m_file(file), m_count(file.Count()), m_mostAhead(mostAhead) {
        m_block.swap(Spare());
    }
    // The block's room is kept for the next reader: a save reads with several, one after the other.
    ~StoredRecordReader() {
        if (Spare().capacity() == 0) m_block.swap(Spare());
    }
    StoredRecordReader(const StoredRecordReader&) = delete;
    StoredRecordReader& operator=(const StoredRecordReader&) = delete;
    // Records in the file when the reader was made: nothing past them is read.
    int32_t Count() const { return m_count; }
    // Record `record`, reading up to `ahead` records from it when it is not at hand; nullptr when it
    // cannot be read.
    const uint8_t* Read(int32_t record, int32_t ahead) {
        if (record < m_first || record >= m_first + m_held) {
            m_held = 0;
            if (record < 0 || record >= m_count) return nullptr;
            const int32_t n = std::max<int32_t>(1, std::min({ahead, m_count - record, m_mostAhead}));
            m_block.resize(static_cast<size_t>(n) * m_file.RecordSize());
            if (!m_file.ReadMany(record, n, m_block.data())) return nullptr;
            m_first = record;
            m_held = n;
        }
        return m_block.data() + static_cast<size_t>(record - m_first) * m_file.RecordSize();
    }

private:
    static std::vector<uint8_t>& Spare() {
        static thread_local std::vector<uint8_t> spare;
        return spare;
    }
    const RecordFile& m_file;
    const int32_t m_count;
    const int32_t m_mostAhead;
    int32_t m_first = 0, m_held = 0;
    std::vector<uint8_t> m_block;
};

// One document as one set stores it, in the stored byte form, for comparing the two sets.
struct StoredDocument {
    // The key record asked for: the document's internal number.
    int32_t number = 0;
    bool live = false;
    // The key record is zero-filled: damage (what a power cut can leave), neither a document nor a
    // deletion, so never copied to the other set as one.
    bool zeroKey = false;
    // The key file ends before the record: the set lost it (a set's keys are only appended, and the main
    // set's first), so it is damage too, never a deletion.
    bool keyMissing = false;
    // The key record is a filler (`IsFillerKey`): the set never held the document, it is no deletion.
    bool fillerKey = false;
    DocumentKeyRecord key;
    int32_t headerNumber = 0;
    std::string header;              // the header body
    std::vector<std::string> lines;  // the line bodies, in chain order (left empty by a reading for the check alone)
    size_t lineCount = 0;            // the lines read along the chain
    std::string lineError;
    // The header's totals are those its lines give: a header and lines of one save. Worked out only for
    // a linked copy (`CheckStoredTotals`, `CheckCurrentTotals`); the two totals are kept for the message.
    bool totalsAgree = true;
    double storedTotal = 0, linesTotal = 0;
    // The key is its own (its number that of its record), the header the key's, the line chain whole.
    bool Linked() const {
        return live && lineError.empty() && key.NumDoc == number && headerNumber == key.NumDoc;
    }
    // Linked, and the header's totals those of its lines: a copy that may be opened as it stands and may
    // repair the other set.
    bool Sound() const { return Linked() && totalsAgree; }
    // The key record says nothing of the document (zero-filled, not in the file, or a filler written over
    // its place): damage, never a deletion to copy.
    bool KeyLost() const { return zeroKey || keyMissing || fillerKey; }
    // How whole the copy is, for choosing which of two copies repairs the other: 2 sound, 1 linked with
    // totals that are not those of its lines, 0 not held whole (or not held at all).
    int Wholeness() const { return Sound() ? 2 : Linked() ? 1 : 0; }
};

// What a copy of a document fails of the checks every copy must pass to be opened as it stands or to be
// copied over the other set (a live key whose number is its own, with its header and its lines, the
// header's totals those of its lines), in the words the user is told; empty when it passes or holds no
// document. The one judge of a document for the opening and the integrity check.
std::string DocumentDamage(const StoredDocument& doc);

// The same document in both sets: the same key (record numbers aside), header and lines.
bool SameDocument(const StoredDocument& a, const StoredDocument& b);

// The records the last write of the main set put on file, as written, kept while a save asks for them
// (`armed`): the image after a whole save is made from them instead of reading them back. Complete
// only when key, header and chain were all written by that one write of the set.
struct WrittenMainSet {
    bool armed = false;
    bool header = false, lines = false, key = false;
    // Set by the save around its write of the mirror set, from the same document in memory: the header
    // bytes written to the main set are the mirror's too.
    bool headerForMirror = false;
    uint8_t headerBytes[HeaderRecordSize];
    std::vector<uint8_t> chain;  // the line records along the chain, one after the other
    uint8_t keyBytes[KeyRecordSize];
    void Start() { header = lines = key = false, chain.clear(); }
};
extern WrittenMainSet g_writtenMainSet;

// The check for a change made elsewhere (document_change_check.cpp). A write of the main set made
// otherwise than by a save (`mirror` false) leaves the current document uncompared until it is read again.
void ForgetShownDocument(bool mirror);
// The current document as the main set holds it now, read (or as the save just wrote it, `written`), is
// what it is compared with at its next save.
void RememberShown(bool written);
// True (after telling the user) when the document read in this run was saved since by someone else. A
// document this run did not read is not compared. The caller holds the write lock.
bool ChangedOnFileSinceShown();

// `number`, moved past every internal number whose key record is in use in either set: a main set whose key
// file lost its last records still has them in the mirror, and a new document given such a number would be
// written over the mirror's only whole copy. The caller holds the lock.
int32_t FirstFreeDocumentNumber(int32_t number);

// Reads document `CurrentDocumentNumber` of one set into the globals and `out`, and checks it.
void ReadStoredDocument(bool mirror, StoredDocument& out);
// The current document as just read from one set (key, header and lines in the globals, `lineError` the
// chain's) into `out` for its check, without its stored bytes: the opening's check, on what it read.
void TakeCurrentForCheck(const std::string& lineError, StoredDocument& out);
// Whether the current document's header holds the totals its lines give, for a linked copy (the type's
// parameters loaded), into `doc`.
void CheckCurrentTotals(StoredDocument& doc);
// Writes the document of one set into the other; the caller holds the write lock. A document deleted
// in the source is deleted in the other set (its key alone) when `withDeletion`; otherwise the whole
// document is copied, only from a source whose header and chain agree with its key (the caller has
// chosen the source that is not less whole than the copy it replaces).
bool CopyDocumentToOtherSet(bool fromMirror, bool withDeletion);
// A save that stopped half-way left its note: the document it names is put back from the mirror and
// the note removed (kept when the mirror could not be read). The caller holds the write lock.
void RecoverInterruptedSave();
// The note of a save that stopped half-way is there.
bool InterruptedSaveNoted();

}  // namespace documents::store_parts
