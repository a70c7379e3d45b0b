#pragma once
// A small shared file on a network folder, opened for one read-modify-write and held under an
// operating-system lock (fcntl, open-file-description locks where the kernel has them) for as long
// as it is open, so that two workstations never interleave their read and write of the same record.
#include <cstdint>
#include <string>

namespace platform {

class LockedSharedFile {
public:
    LockedSharedFile() = default;
    ~LockedSharedFile();
    LockedSharedFile(const LockedSharedFile&) = delete;
    LockedSharedFile& operator=(const LockedSharedFile&) = delete;

    // Opens the file for reading and writing and waits for its exclusive lock. With `create` a
    // missing file is created empty; an existing file is never truncated here.
    bool Open(const std::string& path, bool create);
    // The same without waiting: false at once when another holder has the lock (the caller retries
    // with its own waits).
    bool TryOpen(const std::string& path, bool create);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // -1 when the size cannot be read.
    long long Size() const;
    // True only when every byte was read (or written) at that offset.
    bool ReadAt(long long offset, void* data, size_t size) const;
    bool WriteAt(long long offset, const void* data, size_t size);
    bool Truncate(long long size);

private:
    bool OpenLocked(const std::string& path, bool create, bool wait);
    int m_fd = -1;
};

}  // namespace platform
