#pragma once
// What the files of the document store share: the archive lock taken for one scope, the test of a free
// key record, the number text of the messages, records read ahead in blocks, the records the last write
// of the main set put on file, the check for a change made elsewhere and the first free number. The two
// sets themselves (the writers, the rewrite's note, the mirror) are in document_sets.h.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/stored_document.h"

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

// The records the last write of the main set put on file, as written, kept while a save asks for them
// (`armed`): the image after a whole save is made from them instead of reading them back. Complete
// only when key, header and chain were all written by that one write of the set.
struct WrittenMainSet {
    bool armed = false;
    bool header = false, lines = false, key = false;
    uint8_t headerBytes[HeaderRecordSize];
    std::vector<uint8_t> chain;  // the line records along the chain, one after the other
    uint8_t keyBytes[KeyRecordSize];
    void Start() { header = lines = key = false, chain.clear(); }
};
extern WrittenMainSet g_writtenMainSet;

// The check for a change made elsewhere (document_change_check.cpp). A write of document `number`'s main
// set made otherwise than by a save (`mirror` false) leaves it uncompared until it is read again.
void ForgetShownDocument(bool mirror, int32_t number);
// The current document as the main set holds it now, read (or as the save just wrote it, `written`), is
// what it is compared with at its next save.
void RememberShown(bool written);
// True (after telling the user) when the document read in this run was saved since by someone else, or
// when what its files hold now could not be read (the file and the cause told). A document this run did not
// read is not compared. The caller holds the write lock.
bool ChangedOnFileSinceShown();

// `number`, moved past every internal number that either set holds a document at: a main set whose key
// file lost its last records still has them in the mirror, and a new document given such a number would
// be written over the mirror's only whole copy. A key in use that holds nothing anyone saved (no party,
// no lines) holds no number; a zero-filled key holds its number while the set's header or line records
// still bear it. -1 when a key file that is there, or the records behind a zero-filled key, could not be
// read (`failure` receiving the file and the cause): no number is known free, and none may be written. The
// caller holds the lock.
int32_t FirstFreeDocumentNumber(int32_t number, platform::FileResult* failure = nullptr);

}  // namespace documents::store_parts
