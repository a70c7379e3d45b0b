#include "platform/derived_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/whole_file.h"

namespace platform {

namespace {

constexpr char kMark[8] = {'B', 'r', 'v', 'C', 'o', 'p', 'y', '1'};
constexpr size_t kHeader = sizeof kMark + 8 + 8 + 8;  // mark, kind, body length, checksum

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

void Fill(const struct stat& st, FileState& state) {
    state.device = static_cast<uint64_t>(st.st_dev);
    state.inode = static_cast<uint64_t>(st.st_ino);
    state.size = static_cast<int64_t>(st.st_size);
    state.modified = Ns(st.st_mtim);
    state.changed = Ns(st.st_ctim);
}

// A checksum of the bytes, eight at a time: it catches a copy damaged or mixed with another, not a
// forgery (a copy only ever says "maybe" or "absent" about names that are then looked up).
uint64_t Checksum(std::string_view bytes) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        h = (h ^ (word * 0xFF51AFD7ED558CCDull)) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 29;
    }
    for (; at < bytes.size(); ++at) h = (h ^ static_cast<unsigned char>(bytes[at])) * 0x100000001B3ull;
    h ^= h >> 33;
    return h;
}

}  // namespace

bool StateOf(const std::string& path, FileState& state) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    Fill(st, state);
    return true;
}

bool StateOfDescriptor(int fd, FileState& state) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return false;
    Fill(st, state);
    return true;
}

int64_t WallClockNs() {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Ns(now);
}

int64_t TimestampGranularityNs() {
    // File systems stamp times from the coarse clock (one tick of the scheduler): a time read from it
    // lags the true one by up to a tick.
    timespec tick {};
    int64_t granularity = 1000;
    if (::clock_getres(CLOCK_REALTIME_COARSE, &tick) == 0) granularity = std::max(granularity, Ns(tick));
    return granularity;
}

bool Settled(const FileState& state, int64_t began, int64_t granularity) {
    return state.modified >= 0 && state.changed >= 0 && state.modified < began - granularity &&
           state.changed < began - granularity;
}

bool WaitUntilSettled(const FileState& state, int64_t granularity, int64_t longest) {
    const int64_t due = std::max(state.modified, state.changed) + granularity + 1;
    const int64_t wait = due - WallClockNs();
    if (wait <= 0) return true;
    if (wait > longest) return false;
    timespec pause {static_cast<time_t>(wait / 1000000000LL), static_cast<long>(wait % 1000000000LL)};
    while (::nanosleep(&pause, &pause) != 0) {
    }
    return true;
}

std::string SealDerivedCopy(std::string_view kind, std::string_view body) {
    std::string bytes;
    bytes.reserve(kHeader + body.size());
    bytes.append(kMark, sizeof kMark);
    char kindField[8] = {};
    std::memcpy(kindField, kind.data(), std::min<size_t>(kind.size(), sizeof kindField));
    bytes.append(kindField, sizeof kindField);
    const uint64_t length = body.size(), checksum = Checksum(body);
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&checksum), sizeof checksum);
    bytes.append(body);
    return bytes;
}

bool OpenDerivedCopy(const std::string& path, std::string_view kind, size_t maxBytes, DerivedCopyBytes& storage,
                     std::string_view& body) {
    body = {};
    // Opened under its name as written, the program's own: no other spelling is looked for (a copy
    // missing must not cost a reading of the folder that would hold it).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(kHeader) &&
                static_cast<unsigned long long>(st.st_size) <= maxBytes + kHeader;
    if (read) {
        storage.Resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (read && done < storage.size()) {
            const ssize_t n = ::pread(fd, storage.data() + done, storage.size() - done, static_cast<off_t>(done));
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (n == 0 || errno != EINTR)
                read = false;
        }
    }
    ::close(fd);
    if (!read) return false;
    char kindField[8] = {};
    std::memcpy(kindField, kind.data(), std::min<size_t>(kind.size(), sizeof kindField));
    if (std::memcmp(storage.data(), kMark, sizeof kMark) != 0 ||
        std::memcmp(storage.data() + sizeof kMark, kindField, sizeof kindField) != 0)
        return false;
    uint64_t length = 0, checksum = 0;
    std::memcpy(&length, storage.data() + 16, sizeof length);
    std::memcpy(&checksum, storage.data() + 24, sizeof checksum);
    if (length != storage.size() - kHeader) return false;
    const std::string_view stored(storage.data() + kHeader, storage.size() - kHeader);
    if (Checksum(stored) != checksum) return false;
    body = stored;
    return true;
}

bool WriteDerivedCopy(const std::string& path, std::string_view kind, std::string_view body) {
    // No sync of its own: a copy lost or cut short by a power cut is only read again and refused.
    return bool(SaveWholeFile(path, SealDerivedCopy(kind, body), Durability::OnClose, Spelling::AsWritten));
}

bool CopyReader::TakeBytes(void* into, size_t size) {
    const char* from = TakeSpan(size);
    if (!from) return false;
    std::memcpy(into, from, size);
    return true;
}

const char* CopyReader::TakeSpan(size_t size) {
    if (m_bytes.size() - m_at < size) return nullptr;
    const char* from = m_bytes.data() + m_at;
    m_at += size;
    return from;
}

}  // namespace platform
