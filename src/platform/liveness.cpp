#include "platform/liveness.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_find.h"
#include "platform/file_result.h"

namespace platform {

namespace {

struct flock ByteLock(short type, long long byte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(byte);
    lock.l_len = 1;
    return lock;
}

// Open-file-description locks belong to the open file, so two opens in one process see each other as
// two processes do; kernels without them fall back to classic record locks.
int LockCommand(bool query) {
#ifdef F_OFD_SETLK
    return query ? F_OFD_GETLK : F_OFD_SETLK;
#else
    return query ? F_GETLK : F_SETLK;
#endif
}

int Control(int fd, bool query, struct flock& lock) {
    for (;;) {
        if (fcntl(fd, LockCommand(query), &lock) == 0) return 0;
        if (errno == EINTR) continue;
#ifdef F_OFD_SETLK
        if (errno == EINVAL && fcntl(fd, query ? F_GETLK : F_SETLK, &lock) == 0) return 0;
#endif
        return errno;
    }
}

int OpenPath(const std::string& path, int flags) {
    int fd = -1;
    do {
        fd = ::open(file_detail::SystemPath(FindPathCaseInsensitive(path)).c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

bool LivenessHold::Hold(const std::string& path, long long byte) {
    Drop();
    if (byte < 0) return false;
    const int fd = OpenPath(path, O_RDWR | O_CREAT);
    if (fd < 0) return false;
    struct flock lock = ByteLock(F_WRLCK, byte);
    if (Control(fd, false, lock) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void LivenessHold::Drop() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    m_fd = -1;
}

Liveness LivenessOf(const std::string& path, long long byte) {
    if (byte < 0) return Liveness::Unknown;
    const int fd = OpenPath(path, O_RDONLY);
    if (fd < 0) return errno == ENOENT ? Liveness::Gone : Liveness::Unknown;
    struct flock lock = ByteLock(F_WRLCK, byte);
    const int error = Control(fd, true, lock);
    ::close(fd);
    if (error != 0) return Liveness::Unknown;
    return lock.l_type == F_UNLCK ? Liveness::Gone : Liveness::Alive;
}

}  // namespace platform
