#pragma once
// Copies on disk of what a process works out from a large file (the index of a register), so that the
// next start of the program need not read it all again. A copy is never the data: it is trusted only
// while the file system says its source is exactly as it was when the copy was made, and it is made
// again (never repaired) when it is damaged, cut short, made for another source, or stale. Writing one
// is best-effort: a copy that cannot be written costs the next start a full reading, nothing else.
//
// The times of a source (modification and change, in nanoseconds) tell a change only when the change
// falls in a later tick of the file system's clock than the state recorded. A copy is therefore made
// only from a state whose times are older, by more than that tick, than the moment the reading behind
// the copy began (`Settled`): any change after that moment bears a later time, so the copy no longer
// matches it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>


namespace platform {

// What the file system says of a file or folder: its identity and its state.
struct FileState {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modified = -1;  // nanoseconds since 1970
    int64_t changed = -1;   // status change (set by the kernel only), nanoseconds since 1970
    bool operator==(const FileState&) const = default;
};

// The state of the file or folder at `path`, or of an open descriptor; false when it cannot be told.
bool StateOf(const std::string& path, FileState& state);
bool StateOfDescriptor(int fd, FileState& state);

// The system's wall clock now, in nanoseconds since 1970.
int64_t WallClockNs();
// The tick of the clock the file system stamps times with (at least a microsecond).
int64_t TimestampGranularityNs();
// Whether a state read after `began` (a wall-clock moment taken before it was read) can stand for the
// source in a copy: both its times older than `began` by more than `granularity`.
bool Settled(const FileState& state, int64_t began, int64_t granularity);
// Waits, at most `longest` nanoseconds, until a state read now would be settled: the copy is made as the
// program closes, moments after its last write. False when it would take longer (a clock set back).
bool WaitUntilSettled(const FileState& state, int64_t granularity, int64_t longest);

// The copy `kind` (eight characters) of `body`, with its mark, length and checksum.
std::string SealDerivedCopy(std::string_view kind, std::string_view body);

// The checksum of a copy's body, given in pieces of any size: it catches a copy damaged or mixed with
// another, not a forgery (a copy only ever says "maybe" or "absent" about names that are then looked
// up). Four words are taken at a time, each into a running value of its own, so that the processor
// works on them side by side.
class CopyChecksum {
public:
    explicit CopyChecksum(uint64_t length);
    void Add(const char* bytes, size_t size);
    uint64_t Value() const;

private:
    void Block(const char* bytes);
    uint64_t m_lanes[4];
    char m_pending[32];
    size_t m_pendingSize = 0;
};

// The checksum of one block of a copy's tail (see `WriteDerivedCopy`).
uint64_t CopyBlockChecksum(const void* bytes, size_t size);

// Reads a copy's body piece by piece, each straight into the memory that keeps it (the tables of a copy
// are as large as the folder or register they describe: read once, into their own pages, and checked as
// they arrive, while they are still in the cache). Nothing read may be used before `Finish` says the
// whole body was read and its checksum matches its bytes. A copy's tail, when it has one, is read a
// block at a time as lookups need it, each block checked against the checksum its body holds for it.
class DerivedCopyReader {
public:
    DerivedCopyReader() = default;
    DerivedCopyReader(const DerivedCopyReader&) = delete;
    DerivedCopyReader& operator=(const DerivedCopyReader&) = delete;
    ~DerivedCopyReader();
    // Opens the copy at `path`: false when it is missing, of another kind, its body longer than
    // `maxBytes`, or the file is not as long as its header says.
    bool Open(const std::string& path, std::string_view kind, size_t maxBytes);
    // Bytes of the body not read yet.
    uint64_t Left() const { return m_left; }
    // The next `size` bytes of the body into `into`: false when fewer are left or they cannot be read.
    bool Read(void* into, size_t size);
    template <typename T>
    bool Take(T& value) {
        return Read(&value, sizeof value);
    }
    // True when the whole body was read and its checksum matches the bytes read. The copy stays open
    // for its tail.
    bool Finish();
    // The bytes after the body, and `size` of them from `offset` into `into` (false when they cannot be
    // read whole). Every block read must be checked before it is used.
    uint64_t TailSize() const { return m_tail; }
    bool ReadTail(uint64_t offset, void* into, size_t size) const;
    void Close();

private:
    bool ReadFile(char* into, size_t size);
    int m_fd = -1;
    uint64_t m_left = 0;      // body bytes not yet given
    uint64_t m_expected = 0;  // the checksum the header holds
    uint64_t m_fileAt = 0;    // the next offset to read from the file
    uint64_t m_tail = 0, m_tailAt = 0;  // the tail's size and where it starts in the file
    CopyChecksum m_sum{0};
    char m_buffer[4096];      // the header and the small fields after it, read at once
    size_t m_bufferAt = 0, m_bufferEnd = 0;
    bool m_failed = false;
};

// Replaces the copy at `path` (as the system names it, like every path here) through the whole-file
// writer (a reader meets the old copy or the new one, whole); failures are ignored. True when it was written. A `tail` follows the body outside its
// checksum: the body holds the checksums of its blocks (`CopyBlockChecksum`), so that a lookup reads and
// checks only the blocks it needs.
bool WriteDerivedCopy(const std::string& path, std::string_view kind, std::string_view body,
                      std::string_view tail = {});

// Writing the fields of a copy's body, in the byte order of this computer (a copy never leaves it: it
// describes a local file's identity).
class CopyWriter {
public:
    template <typename T>
    void Put(const T& value) {
        PutBytes(&value, sizeof value);
    }
    void PutBytes(const void* from, size_t size) { m_bytes.append(static_cast<const char*>(from), size); }
    void Reserve(size_t size) { m_bytes.reserve(size); }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A copy's tail of entries sorted by a 32-bit key, in pages of 4 KB, with the index the copy's body
// holds for them: each page's first key, then each page's checksum (`CopyBlockChecksum`). The tail stays
// on disk: a lookup reads and checks the page (or, for a key held several times, the pages) its key falls
// in, and keeps every page checked for the session's later lookups. `Keys` names the entry
// (`Keys::Entry`, trivially copyable) and its key (`Keys::Key`).
template <typename Keys>
class PagedCopy {
public:
    using Entry = typename Keys::Entry;
    static_assert(std::is_trivially_copyable_v<Entry> && 4096 % sizeof(Entry) == 0);
    static constexpr size_t kPerPage = 4096 / sizeof(Entry);

    static uint64_t PagesFor(uint64_t count) { return (count + kPerPage - 1) / kPerPage; }
    // The bytes the index of `pages` pages takes in a body.
    static uint64_t IndexBytes(uint64_t pages) { return pages * (sizeof(uint32_t) + sizeof(uint64_t)); }
    // Puts into `body` the index of `count` entries, sorted, which follow the body as its tail (`Tail`).
    static void PutIndex(CopyWriter& body, const Entry* sorted, size_t count) {
        const uint64_t pages = PagesFor(count);
        for (uint64_t page = 0; page < pages; ++page) body.Put(Keys::Key(sorted[page * kPerPage]));
        for (uint64_t page = 0; page < pages; ++page)
            body.Put(CopyBlockChecksum(sorted + page * kPerPage, EntriesOf(page, count) * sizeof(Entry)));
    }
    static std::string_view Tail(const Entry* sorted, size_t count) {
        return {reinterpret_cast<const char*>(sorted), count * sizeof(Entry)};
    }

    // Takes a copy whose body was read up to its index: reads the index of `pages` pages and then the
    // `pathLength` bytes of the path the copy was made for, checks the whole body, and keeps its tail as
    // `count` entries. False, with nothing taken, when the copy holds no entry, when its index or its tail
    // do not fit `count` entries, when it was made for another path than `path`, or when its body is
    // damaged.
    bool TakeRest(std::unique_ptr<DerivedCopyReader> read, uint64_t count, uint64_t pages, uint64_t pathLength,
                  std::string_view path) {
        if (!read || count == 0 || pages != PagesFor(count) || pathLength != path.size() ||
            read->Left() != IndexBytes(pages) + pathLength)
            return false;
        PagedCopy taken;
        std::string recorded(pathLength, '\0');
        if (!taken.ReadIndex(*read, pages) || !read->Read(recorded.data(), pathLength) || !read->Finish() ||
            recorded != path || !taken.Take(std::move(read), count))
            return false;
        *this = std::move(taken);
        return true;
    }
    void Drop() { *this = PagedCopy(); }
    // The copy's file closed (before it is replaced); the pages checked so far still answer.
    void CloseFile() {
        if (m_read) m_read->Close();
    }
    uint64_t Count() const { return m_count; }

    // `visit` receives every entry whose key is `key`, in their order, from the pages that may hold it,
    // each checked before it is used. False when one of those cannot be read or is damaged.
    template <typename Visit>
    bool ForEach(uint32_t key, Visit&& visit) {
        if (m_count == 0) return true;
        // The page before the first that starts at the key or above may end with it.
        size_t page = static_cast<size_t>(std::lower_bound(m_firsts.begin(), m_firsts.end(), key) - m_firsts.begin());
        if (page > 0) --page;
        for (; page < m_firsts.size() && m_firsts[page] <= key; ++page) {
            const std::vector<Entry>* entries = Page(page);
            if (!entries) return false;
            auto at = std::lower_bound(entries->begin(), entries->end(), key,
                                       [](const Entry& entry, uint32_t wanted) { return Keys::Key(entry) < wanted; });
            for (; at != entries->end() && Keys::Key(*at) == key; ++at) visit(*at);
            if (at != entries->end()) return true;  // an entry beyond the key: no later page holds it
        }
        return true;
    }
    // Every entry into `into` (room for `Count()`), each page checked; false when one cannot be read or
    // is damaged.
    bool ReadAll(Entry* into) const {
        if (m_count == 0) return true;
        if (!m_read || !m_read->ReadTail(0, into, m_count * sizeof(Entry))) return false;
        for (uint64_t page = 0; page < m_firsts.size(); ++page)
            if (CopyBlockChecksum(into + page * kPerPage, EntriesOf(page, m_count) * sizeof(Entry)) != m_checksums[page])
                return false;
        return true;
    }

private:
    // Reads the index of `pages` pages from a copy's body.
    bool ReadIndex(DerivedCopyReader& read, uint64_t pages) {
        m_firsts.resize(pages);
        m_checksums.resize(pages);
        return read.Read(m_firsts.data(), pages * sizeof(uint32_t)) &&
               read.Read(m_checksums.data(), pages * sizeof(uint64_t));
    }
    // Takes the tail of `read`, whose body was read whole and checked, as `count` entries: false when it
    // holds another number of them or the index read does not fit them.
    bool Take(std::unique_ptr<DerivedCopyReader> read, uint64_t count) {
        if (!read || read->TailSize() != count * sizeof(Entry) || m_firsts.size() != PagesFor(count) ||
            !std::is_sorted(m_firsts.begin(), m_firsts.end()))
            return false;
        m_read = std::move(read);
        m_count = count;
        return true;
    }
    static size_t EntriesOf(uint64_t page, uint64_t count) {
        return static_cast<size_t>(std::min<uint64_t>(kPerPage, count - page * kPerPage));
    }
    // The entries of `page`, read and checked once; null when they cannot be read or are damaged.
    const std::vector<Entry>* Page(size_t page) {
        auto known = m_checked.find(page);
        if (known != m_checked.end()) return &known->second;
        std::vector<Entry> entries(EntriesOf(page, m_count));
        if (!m_read || !m_read->ReadTail(page * kPerPage * sizeof(Entry), entries.data(), entries.size() * sizeof(Entry)) ||
            CopyBlockChecksum(entries.data(), entries.size() * sizeof(Entry)) != m_checksums[page])
            return nullptr;
        return &m_checked.emplace(page, std::move(entries)).first->second;
    }

    std::unique_ptr<DerivedCopyReader> m_read;
    uint64_t m_count = 0;
    std::vector<uint32_t> m_firsts;    // each page's first key
    std::vector<uint64_t> m_checksums;  // each page's checksum
    std::unordered_map<size_t, std::vector<Entry>> m_checked;  // pages read and checked, by number
};

}  // namespace platform
