#include "platform/shared_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_file.h"

namespace platform {

namespace {

// Whole-file write lock, waiting for it or not. Open-file-description locks belong to this open file,
// not to the process, so two opens in one process (tests simulating two workstations) exclude each
// other as two machines do; kernels without them fall back to classic record locks.
bool LockWholeFile(int fd, bool wait) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
#ifdef F_OFD_SETLKW
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EINVAL) return false;
        break;
    }
#endif
    for (;;) {
        if (fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

LockedSharedFile::~LockedSharedFile() { Close(); }

bool LockedSharedFile::OpenLocked(const std::string& path, bool create, bool wait) {
    Close();
    const std::string native = NativePath(path);
    int flags = O_RDWR | O_CLOEXEC;
    if (create) flags |= O_CREAT;
    int fd = -1;
    do {
        fd = ::open(native.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    if (!LockWholeFile(fd, wait)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool LockedSharedFile::Open(const std::string& path, bool create) { return OpenLocked(path, create, true); }

bool LockedSharedFile::TryOpen(const std::string& path, bool create) { return OpenLocked(path, create, false); }

void LockedSharedFile::Close() {
    if (m_fd >= 0) {
        // Closing releases the lock; the data were written with pwrite and reach the server on close.
        ::close(m_fd);
        m_fd = -1;
    }
}

long long LockedSharedFile::Size() const {
    struct stat st {};
    if (m_fd < 0 || fstat(m_fd, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool LockedSharedFile::ReadAt(long long offset, void* data, size_t size) const {
    if (m_fd < 0 || offset < 0) return false;
    auto* out = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool LockedSharedFile::WriteAt(long long offset, const void* data, size_t size) {
    if (m_fd < 0 || offset < 0) return false;
    const auto* in = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, in + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool LockedSharedFile::Truncate(long long size) {
    if (m_fd < 0) return false;
    return ::ftruncate(m_fd, static_cast<off_t>(size)) == 0;
}

}  // namespace platform
