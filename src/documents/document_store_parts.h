#pragma once
// What the files of the document store share: the archive lock taken for one scope, the test of a free
// key record and the number text of the messages.
#include <string>

#include "core/number_format.h"
#include "documents/document_records.h"
#include "documents/document_store.h"

namespace documents::store_parts {

// Scoped archive lock taken only when asked.
class ArchiveLock {
public:
    ArchiveLock(bool take, bool write) {
        if (take) m_failed = write ? LockDocumentArchiveForWrite() : LockDocumentArchive(), m_held = !m_failed;
    }
    ~ArchiveLock() {
        if (m_held) UnlockDocumentArchive();
    }
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;
    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
    bool m_held = false;
};

// A key record no document holds: never written, cancelled or emptied.
inline bool IsFreeKey(const DocumentKeyRecord& key) {
    return key.PartyCode < 0 || key.Stato == 'A' || key.Stato == 'V';
}

inline std::string NumberText(int n) { return core::FormatNumber(1, false, n); }

}  // namespace documents::store_parts
