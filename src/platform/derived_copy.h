#pragma once
// Copies on disk of what a process works out from a large folder or file (the names a folder holds, the
// index of a register), so that the next start of the program need not read them all again. A copy is
// never the data: it is trusted only while the file system says its source is exactly as it was when
// the copy was made, and it is made again (never repaired) when it is damaged, cut short, made for
// another source, or stale. Writing one is best-effort: a copy that cannot be written costs the next
// start a full reading, nothing else.
//
// The times of a source (modification and change, in nanoseconds) tell a change only when the change
// falls in a later tick of the file system's clock than the state recorded. A copy is therefore made
// only from a state whose times are older, by more than that tick, than the moment the reading behind
// the copy began (`Settled`): any change after that moment bears a later time, so the copy no longer
// matches it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/large_pages.h"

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
// The bytes of a copy as read, in large pages (a copy is as large as the table it holds). Not cleared
// before the reading fills them: the copy's bytes are what is read, and clearing them first would write
// every page twice.
class DerivedCopyBytes {
public:
    DerivedCopyBytes() = default;
    DerivedCopyBytes(const DerivedCopyBytes&) = delete;
    DerivedCopyBytes& operator=(const DerivedCopyBytes&) = delete;
    ~DerivedCopyBytes() { Release(); }
    // Room for `size` bytes, their values unspecified until written.
    void Resize(size_t size) {
        Release();
        if (size == 0) return;
        m_data = LargeTableAllocator<char>().allocate(size);
        m_size = size;
    }
    char* data() { return m_data; }
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    void Release() {
        if (m_data) LargeTableAllocator<char>().deallocate(m_data, m_size);
        m_data = nullptr;
        m_size = 0;
    }
    char* m_data = nullptr;
    size_t m_size = 0;
};
// Reads the copy at `path` (at most `maxBytes`) into `storage`; `body` receives its body: false when it
// is missing, of another kind, cut short, longer than it says, or its checksum does not match its bytes.
bool OpenDerivedCopy(const std::string& path, std::string_view kind, size_t maxBytes, DerivedCopyBytes& storage,
                     std::string_view& body);
// Replaces the copy at `path` through the whole-file writer (a reader meets the old copy or the new
// one, whole); failures are ignored. True when it was written.
bool WriteDerivedCopy(const std::string& path, std::string_view kind, std::string_view body);

// Reading and writing the fields of a copy's body, in the byte order of this computer (a copy never
// leaves it: it describes a local file's identity).
class CopyReader {
public:
    explicit CopyReader(std::string_view bytes) : m_bytes(bytes) {}
    template <typename T>
    bool Take(T& value) {
        return TakeBytes(&value, sizeof value);
    }
    bool TakeBytes(void* into, size_t size);
    // The next `size` bytes in place (null when fewer are left).
    const char* TakeSpan(size_t size);
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    std::string_view m_bytes;
    size_t m_at = 0;
};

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

}  // namespace platform
