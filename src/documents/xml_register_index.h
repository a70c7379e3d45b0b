#pragma once
// What a process knows of the register of e-invoice file names (numbering.cpp): record numbers by key,
// the copy of the index a process leaves for the next, and the index itself, which reads only the records
// added since its last lookup. Only numbering.cpp includes it.
#include <cerrno>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include "core/command_failure.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/type_parameters.h"
#include "platform/derived_copy.h"
#include "platform/record_layout.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/large_pages.h"
#include "platform/record_file.h"
#include "documents/numbering.h"

namespace documents::register_index {

// Records read into an index (not taken from a copy), since the process started.
inline std::atomic<long long> g_xmlRegisterRecordsIndexed{0};

using X = XmlRegisterRecord;
constexpr auto kXmlRegisterLayout = platform::MakeRecordLayout<X, XmlRegisterRecordSize>(
    platform::Scalar<&X::year>{0, "year"}, platform::Scalar<&X::number>{2, "number"},
    platform::Scalar<&X::series>{6, "series"}, platform::Counted<&X::name, XmlRegisterNameMax>{7, "name"},
    platform::Scalar<&X::document>{32, "document"}, platform::Region{36, XmlRegisterRecordSize - 36, "reserved"});
static_assert(kXmlRegisterLayout.WellFormed());

// Record numbers by a 64-bit key (open addressing), made in one pass without an allocation per record:
// the first build of a session indexes the whole register. 32 bits of each key are kept, in tables no
// larger than a fair load needs (the fresh pages of a large index cost more than reading the register):
// a record under a key that only shares those bits is among those `ForEach` gives, and every record
// given is read again and compared by the caller.
class RecordsByKey {
public:
    // Empty, for the records from `first` on (those before it are indexed elsewhere).
    void Clear(uint32_t first = 0) {
        m_keys.clear();
        m_slots.clear();
        m_first = first;
    }
    // Room for `records` records; a register that grew by a few records since the last lookup does not
    // move the whole table to new memory each time: the room at least doubles.
    void Reserve(size_t records) {
        if (records > m_keys.capacity()) m_keys.reserve(std::max(records, m_keys.capacity() * 2));
    }
    // The key of the next record.
    void Add(uint64_t key) {
        m_keys.push_back(Narrow(key));
        if (m_keys.size() * 5 > m_slots.size() * 4)
            Rehash();
        else
            Place(static_cast<uint32_t>(m_keys.size() - 1));
    }
    // `visit` receives every record added under `key`.
    template <typename Visit>
    void ForEach(uint64_t wide, Visit&& visit) const {
        if (m_slots.empty()) return;
        const uint32_t key = Narrow(wide);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Mix(key) & mask; m_slots[i] != 0; i = (i + 1) & mask)
            if (m_keys[m_slots[i] - 1] == key) visit(m_first + m_slots[i] - 1);
    }

    // The first record indexed here, and the keys of the records from it on, in their order.
    uint32_t First() const { return m_first; }
    const uint32_t* Keys() const { return m_keys.data(); }
    size_t Size() const { return m_keys.size(); }
    // The 32 bits of a key that are kept.
    static uint32_t Narrow(uint64_t key) {
        key *= 0x9E3779B97F4A7C15ull;
        return static_cast<uint32_t>(key >> 32);
    }

private:
    static size_t Mix(uint32_t key) { return static_cast<size_t>(key); }
    void Place(uint32_t record) {
        const size_t mask = m_slots.size() - 1;
        size_t i = Mix(m_keys[record]) & mask;
        while (m_slots[i] != 0) i = (i + 1) & mask;
        m_slots[i] = record + 1;
    }
    // A table at most four fifths full.
    void Rehash() {
        size_t size = 1024;
        while (size * 4 < m_keys.capacity() * 5 || size < m_keys.size() * 2) size *= 2;
        platform::AssignZeroes(m_slots, size);
        for (uint32_t r = 0; r < m_keys.size(); ++r) Place(r);
    }
    std::vector<uint32_t, platform::LargeTableAllocator<uint32_t>> m_keys;   // per record from m_first
    std::vector<uint32_t, platform::LargeTableAllocator<uint32_t>> m_slots;  // index in m_keys + 1; 0: free
    uint32_t m_first = 0;
};

// A record's name key (narrowed) and its number, as a copy of the index keeps them: sorted by key, in
// blocks of a page, so that a lookup reads and checks only the block or two its key falls in.
struct KeyedRecord {
    uint32_t key;
    uint32_t record;
    bool operator<(const KeyedRecord& o) const { return key != o.key ? key < o.key : record < o.record; }
};
static_assert(sizeof(KeyedRecord) == 8);
struct KeyedRecordPages {
    using Entry = KeyedRecord;
    static uint32_t Key(const KeyedRecord& keyed) { return keyed.key; }
};
using KeptKeys = platform::PagedCopy<KeyedRecordPages>;

// What this process knows of a register: where each name and each document of its first `covered`
// records stands, and the first and the last of those records as read, which tell that the file is still
// the one the index was made from. The register only grows at its end (a record per e-invoice, from any
// workstation), so a lookup reads only the records added since the previous one: a build costs the same
// with a hundred names registered and with a hundred thousand. Every record the index points to is read
// again and compared before it is answered.
class XmlRegisterIndex {
public:
    // The index brought up to the register's first `count` records (made again when the file is no
    // longer the one it was made from). False when a block cannot be read.
    bool Update(const platform::RecordFile& file, long long count) {
        if (file.Path() != m_path || count < m_covered || !StillTheSame(file)) {
            Reset(file.Path());
            // A process's first look at the register: the copy the last one left, when it still holds.
            if (!m_copyRefused && TakeCopy(file, count)) return true;
        }
        // The documents' index follows the names' only where it was made with them (an index taken from a
        // copy holds the names alone: a build looks names up, the documents are asked for on a deletion).
        const bool documents = m_byDocument.Size() == static_cast<size_t>(m_covered);
        m_byName.Reserve(static_cast<size_t>(count - m_byName.First()));
        if (documents) m_byDocument.Reserve(static_cast<size_t>(count));
        const bool read = ForEachRecord(file, m_covered, count, [&](long long record, const uint8_t* at,
                                                                    const XmlRegisterRecord& stored) {
            m_byName.Add(std::hash<std::string>{}(stored.name));
            if (documents) m_byDocument.Add(DocumentKey(stored.year, stored.number, stored.series));
            if (record == 0) std::memcpy(m_first.data(), at, XmlRegisterRecordSize);
            if (record == count - 1) std::memcpy(m_last.data(), at, XmlRegisterRecordSize);
        });
        if (!read) return false;
        m_covered = count;
        return true;
    }

    // The first record holding the name into `found` (none when the register has none). A block of the
    // copy found damaged is refused before anything in it is used: the copy is dropped and the register
    // indexed as on a first look without it. False when the register cannot be read.
    // `at`, when given, receives the record's number.
    bool FindName(const platform::RecordFile& file, const std::string& name, std::optional<XmlRegisterRecord>& found,
                  uint32_t* at = nullptr) {
        const uint64_t key = std::hash<std::string>{}(name);
        const auto matches = [&](const XmlRegisterRecord& stored) { return stored.name == name; };
        bool intact = true;
        found = First(
            file,
            [&](auto&& visit) {
                intact = ForEachKeptRecord(RecordsByKey::Narrow(key), visit);
                if (intact) m_byName.ForEach(key, visit);
            },
            matches, at);
        if (intact) return true;
        const long long count = m_covered;
        m_copyRefused = true;
        Reset(m_path);
        if (!Update(file, count)) return false;
        found = First(
            file, [&](auto&& visit) { m_byName.ForEach(key, visit); }, matches, at);
        return true;
    }
    // Every record holding a name for the document (IsSameXmlNameHolder; a retired holder by its own
    // fields), in the register's order; false when the register cannot be read.
    bool FindDocument(const platform::RecordFile& file, const XmlRegisterRecord& holder,
                      std::vector<XmlRegisterRecord>& found) {
        found.clear();
        if (!CatchUpDocuments(file)) return false;
        const uint64_t key = DocumentKey(holder.year, holder.number, holder.series);
        std::vector<uint32_t> records;
        m_byDocument.ForEach(key, [&](uint32_t record) { records.push_back(record); });
        std::sort(records.begin(), records.end());
        uint8_t bytes[XmlRegisterRecordSize];
        XmlRegisterRecord stored;
        for (const uint32_t record : records) {
            if (!file.ReadAt(static_cast<long long>(record) * static_cast<long long>(XmlRegisterRecordSize), bytes,
                             sizeof bytes))
                return false;
            DecodeXmlRegisterRecord(bytes, stored);
            // An emptied record keeps no document's name.
            if (stored.name.empty() || stored.number != holder.number) continue;
            if (holder.number < 0 ? SameRetired(stored, holder) : IsSameXmlNameHolder(stored, holder))
                found.push_back(stored);
        }
        return true;
    }

    // Keeps the index on disk beside the register `file` (open, under its shared lock) for the next
    // start, when it covers the whole register in a settled state. True when a copy was written.
    bool KeepCopy(const platform::RecordFile& file, const platform::FileState& state, int64_t began,
                  int64_t granularity) {
        if (file.Path() != m_path || !HasNewToKeep(state)) return false;
        if (!platform::Settled(state, began, granularity)) return false;
        if (!Update(file, state.size / static_cast<long long>(XmlRegisterRecordSize)) || m_covered == 0) return false;
        // Every record's key, sorted: those of the copy taken (each block checked) and those indexed since.
        std::vector<KeyedRecord> keyed(static_cast<size_t>(m_covered));
        const size_t kept = m_byName.First();
        if (!m_kept.ReadAll(keyed.data())) return false;
        // The copy read is closed before its successor replaces it (a shared folder may refuse to replace a
        // file held open); a lookup after this would find it unreadable and index the register again.
        m_kept.CloseFile();
        for (size_t i = 0; i < m_byName.Size(); ++i)
            keyed[kept + i] = {m_byName.Keys()[i], static_cast<uint32_t>(kept + i)};
        std::sort(keyed.begin(), keyed.end());
        const auto covered = static_cast<uint64_t>(m_covered);
        const uint64_t blocks = KeptKeys::PagesFor(covered);
        platform::CopyWriter body;
        body.Reserve(160 + 2 * XmlRegisterRecordSize + blocks * 12 + m_path.size());
        body.Put(state);
        body.Put(began);
        body.Put(granularity);
        body.Put(HashProbe());
        body.Put(covered);
        body.Put(static_cast<uint64_t>(m_path.size()));
        body.PutBytes(m_first.data(), m_first.size());
        body.PutBytes(m_last.data(), m_last.size());
        body.Put(blocks);
        KeptKeys::PutIndex(body, keyed.data(), keyed.size());
        body.PutBytes(m_path.data(), m_path.size());
        if (!platform::WriteDerivedCopy(CopyPath(m_path), kCopyKind, body.Bytes(), KeptKeys::Tail(keyed.data(), keyed.size())))
            return false;
        m_copied = state;
        return true;
    }

    const std::string& Path() const { return m_path; }
    // Whether a copy of the index would tell the next start more than the copy on disk, the register's
    // state being `state`: records were indexed, and the copy on disk stands for another state.
    bool HasNewToKeep(const platform::FileState& state) const { return m_covered > 0 && !(state == m_copied); }

    // Nothing known of any register (the program's close).
    void Forget() { Reset({}); }

    // "<register>.indice~": a name of the program's own, which backups leave out.
    // The copy's name as the system spells it, as the copies' reading and writing take it.
    static std::string CopyPath(const std::string& path) { return platform::file_detail::SystemPath(path + ".indice~"); }

private:
    static constexpr std::string_view kCopyKind = "XmlKeyed";

    // The copy of the index a process left, taken when it was made from this very register as it is
    // now: the same device and inode, size and times (settled when the copy was made, so any write since
    // shows), and its first and last records the same bytes. A copy of another register, of a shorter
    // or longer one, or cut short is not taken (the register is indexed as on any first look). Like the
    // index made here, it only sends a lookup to records that are read again and compared: a name it does
    // not hold is one the register in that state does not hold. Only its body is read now (the state,
    // the first key and the checksum of each block): the records' keys stay on disk, and a lookup reads
    // and checks the block or two its key falls in.
    bool TakeCopy(const platform::RecordFile& file, long long count) {
        platform::FileState now;
        auto opened = std::make_unique<platform::DerivedCopyReader>();
        platform::DerivedCopyReader& read = *opened;
        if (count <= 0 || !file.State(now) || !read.Open(CopyPath(file.Path()), kCopyKind, size_t{64} << 20))
            return false;
        platform::FileState recorded;
        int64_t began = 0, granularity = 0;
        uint64_t probe = 0, covered = 0, pathLength = 0, blocks = 0;
        std::array<uint8_t, XmlRegisterRecordSize> first{}, last{};
        if (!read.Take(recorded) || !read.Take(began) || !read.Take(granularity) || !read.Take(probe) ||
            probe != HashProbe() || !read.Take(covered) || !read.Take(pathLength) ||
            !read.Read(first.data(), first.size()) || !read.Read(last.data(), last.size()) || !read.Take(blocks))
            return false;
        if (!(recorded == now) || covered != static_cast<uint64_t>(count) || covered > UINT32_MAX ||
            !platform::Settled(recorded, began, std::max(granularity, platform::TimestampGranularityNs())))
            return false;
        KeptKeys keys;
        if (!keys.TakeRest(std::move(opened), covered, blocks, pathLength, file.Path())) return false;
        if (!SameRecord(file, 0, first) || !SameRecord(file, count - 1, last)) return false;
        m_kept = std::move(keys);
        m_byName.Clear(static_cast<uint32_t>(covered));
        m_byDocument.Clear();
        m_first = first;
        m_last = last;
        m_covered = count;
        m_copied = recorded;
        return true;
    }

    // `visit` receives every record of the copy taken whose key is `key`, from the blocks that may hold
    // it, each checked before it is used. False when one cannot be read or is damaged.
    template <typename Visit>
    bool ForEachKeptRecord(uint32_t key, Visit&& visit) {
        const size_t kept = m_byName.First();
        return m_kept.ForEach(key, [&](const KeyedRecord& keyed) {
            if (keyed.record < kept) visit(keyed.record);
        });
    }

    // The hash of a fixed name: a copy made by a program whose hash of names differs (another build of
    // the standard library) holds keys that say nothing to this one.
    static uint64_t HashProbe() { return std::hash<std::string>{}("IT01234567890_PROVA"); }

    // The documents' index brought up to the names' (read from the records it lacks). False when a
    // block cannot be read.
    bool CatchUpDocuments(const platform::RecordFile& file) {
        m_byDocument.Reserve(static_cast<size_t>(m_covered));
        return ForEachRecord(file, static_cast<long long>(m_byDocument.Size()), m_covered,
                             [&](long long, const uint8_t*, const XmlRegisterRecord& stored) {
                                 m_byDocument.Add(DocumentKey(stored.year, stored.number, stored.series));
                             });
    }

    // `visit` receives the records `from` to `to` (excluded) of the register, read in blocks: their number,
    // their bytes and their fields. False (the index forgotten) when a block cannot be read.
    template <typename Visit>
    bool ForEachRecord(const platform::RecordFile& file, long long from, long long to, Visit&& visit) {
        constexpr long long kBlockRecords = 512;
        std::vector<uint8_t> block;
        XmlRegisterRecord stored;
        for (long long first = from; first < to; first += kBlockRecords) {
            const long long records = std::min(kBlockRecords, to - first);
            block.resize(static_cast<size_t>(records) * XmlRegisterRecordSize);
            if (!file.ReadAt(first * static_cast<long long>(XmlRegisterRecordSize), block.data(), block.size())) {
                Reset({});
                return false;
            }
            for (long long i = 0; i < records; ++i) {
                const uint8_t* at = block.data() + i * static_cast<long long>(XmlRegisterRecordSize);
                DecodeXmlRegisterRecord(at, stored);
                visit(first + i, at, stored);
            }
            g_xmlRegisterRecordsIndexed += records;
        }
        return true;
    }

    // A retired holder asked for by its retired number: any document's of that year and series.
    static bool SameRetired(const XmlRegisterRecord& stored, const XmlRegisterRecord& holder) {
        return stored.year == holder.year && stored.series == holder.series && stored.number == holder.number;
    }

    static uint64_t DocumentKey(uint16_t year, int32_t number, uint8_t series) {
        return (uint64_t{year} << 40) | (uint64_t{series} << 32) | static_cast<uint32_t>(number);
    }

    void Reset(const std::string& path) {
        if (path != m_path) m_copyRefused = false;
        m_path = path;
        m_covered = 0;
        m_copied = {};
        m_byName.Clear();
        m_byDocument.Clear();
        m_kept.Drop();
    }

    bool SameRecord(const platform::RecordFile& file, long long record, const std::array<uint8_t, XmlRegisterRecordSize>& kept) const {
        std::array<uint8_t, XmlRegisterRecordSize> now{};
        return file.ReadAt(record * static_cast<long long>(XmlRegisterRecordSize), now.data(), now.size()) &&
               now == kept;
    }

    bool StillTheSame(const platform::RecordFile& file) const {
        return m_covered == 0 || (SameRecord(file, 0, m_first) && SameRecord(file, m_covered - 1, m_last));
    }

    // The first record that `candidates` gives (through the visitor it is handed) and that `matches`,
    // read again from the register.
    template <typename Candidates, typename Matches>
    std::optional<XmlRegisterRecord> First(const platform::RecordFile& file, Candidates&& candidates, Matches&& matches,
                                           uint32_t* at = nullptr) const {
        std::optional<XmlRegisterRecord> found;
        uint32_t foundAt = 0;
        uint8_t bytes[XmlRegisterRecordSize];
        XmlRegisterRecord stored;
        candidates([&](uint32_t record) {
            if (found && record > foundAt) return;
            if (!file.ReadAt(static_cast<long long>(record) * static_cast<long long>(XmlRegisterRecordSize), bytes,
                             sizeof bytes))
                return;
            DecodeXmlRegisterRecord(bytes, stored);
            if (!matches(stored)) return;
            found = stored;
            foundAt = record;
        });
        if (at) *at = foundAt;
        return found;
    }

    std::string m_path;
    long long m_covered = 0;
    std::array<uint8_t, XmlRegisterRecordSize> m_first{}, m_last{};
    // The names of the first `m_byName.First()` records are those of the copy taken: its body's first key
    // and checksum of each block, its tail left on disk; the later records' are in `m_byName`.
    RecordsByKey m_byName, m_byDocument;
    KeptKeys m_kept;
    bool m_copyRefused = false;    // a damaged block met: the copy of this register is not taken again
    platform::FileState m_copied;  // the register's state the copy on disk describes
};

}  // namespace documents::register_index
