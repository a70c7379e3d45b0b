#include "platform/derived_copy.h"

#include <QByteArray>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace platform {

namespace {

// The second form: its checksum taken four words at a time (a copy of the first form is refused).
constexpr char kMark[8] = {'B', 'r', 'v', 'C', 'o', 'p', 'y', '2'};
constexpr size_t kHeader = sizeof kMark + 8 + 8 + 8;  // mark, kind, body length, checksum

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

void Fill(const struct stat& st, FileState& state) {
    state.device = static_cast<uint64_t>(st.st_dev);
    state.inode = static_cast<uint64_t>(st.st_ino);
    state.size = static_cast<int64_t>(st.st_size);
    state.modified = Ns(st.st_mtim);
    state.changed = Ns(st.st_ctim);
}

constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;

// `size` bytes of `fd` from `at` into `into`: false when they cannot all be read.
bool ReadWholeAt(int fd, char* into, size_t size, uint64_t at) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, into, size, static_cast<off_t>(at));
        if (n > 0) {
            into += n;
            size -= static_cast<size_t>(n);
            at += static_cast<uint64_t>(n);
        } else if (n == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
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

CopyChecksum::CopyChecksum(uint64_t length) {
    for (int lane = 0; lane < 4; ++lane) m_lanes[lane] = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(lane + 1) ^ length;
}

// Each step is one to one in both the running value and the word taken: a word changed anywhere
// changes its lane's value, and the lanes are mixed together at the end.
void CopyChecksum::Block(const char* bytes) {
    for (int lane = 0; lane < 4; ++lane) {
        uint64_t word;
        std::memcpy(&word, bytes + 8 * lane, 8);
        const uint64_t h = (m_lanes[lane] ^ word) * kMultiplier;
        m_lanes[lane] = (h << 31) | (h >> 33);
    }
}

void CopyChecksum::Add(const char* bytes, size_t size) {
    if (m_pendingSize > 0) {
        const size_t taken = std::min(size, sizeof m_pending - m_pendingSize);
        std::memcpy(m_pending + m_pendingSize, bytes, taken);
        m_pendingSize += taken;
        bytes += taken;
        size -= taken;
        if (m_pendingSize < sizeof m_pending) return;
        Block(m_pending);
        m_pendingSize = 0;
    }
    for (; size >= sizeof m_pending; bytes += sizeof m_pending, size -= sizeof m_pending) Block(bytes);
    std::memcpy(m_pending, bytes, size);
    m_pendingSize = size;
}

uint64_t CopyChecksum::Value() const {
    uint64_t h = 0;
    for (uint64_t lane : m_lanes) h = Mix(h ^ lane);
    for (size_t at = 0; at < m_pendingSize; ++at)
        h = (h ^ static_cast<unsigned char>(m_pending[at])) * 0x100000001B3ull;
    return Mix(h);
}

std::string SealDerivedCopy(std::string_view kind, std::string_view body) {
    std::string bytes;
    bytes.reserve(kHeader + body.size());
    bytes.append(kMark, sizeof kMark);
    char kindField[8] = {};
    std::memcpy(kindField, kind.data(), std::min<size_t>(kind.size(), sizeof kindField));
    bytes.append(kindField, sizeof kindField);
    CopyChecksum sum(body.size());
    sum.Add(body.data(), body.size());
    const uint64_t length = body.size(), checksum = sum.Value();
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&checksum), sizeof checksum);
    bytes.append(body);
    return bytes;
}

uint64_t CopyBlockChecksum(const void* bytes, size_t size) {
    CopyChecksum sum(size);
    sum.Add(static_cast<const char*>(bytes), size);
    return sum.Value();
}

DerivedCopyReader::~DerivedCopyReader() { Close(); }

void DerivedCopyReader::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_left = m_tail = 0;
    m_failed = true;
}

bool DerivedCopyReader::ReadFile(char* into, size_t size) {
    if (!ReadWholeAt(m_fd, into, size, m_fileAt)) return false;
    m_fileAt += size;
    return true;
}

bool DerivedCopyReader::Open(const std::string& path, std::string_view kind, size_t maxBytes) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_left = 0;
    m_fileAt = 0;
    m_tail = m_tailAt = 0;
    m_bufferAt = m_bufferEnd = 0;
    m_failed = true;
    // Opened under its name as written, the program's own: no other spelling is looked for (a copy
    // missing must not cost a reading of the folder that would hold it).
    struct stat st {};
    int error = 0;
    m_fd = file_detail::OpenRegularFile(path, O_RDONLY, st, error);
    if (m_fd < 0) return false;
    if (st.st_size < static_cast<off_t>(kHeader) || static_cast<unsigned long long>(st.st_size) > maxBytes + kHeader)
        return false;
    const auto fileSize = static_cast<uint64_t>(st.st_size);
    // The header and what follows it, up to the buffer's size: the small fields are then read in place.
    m_bufferEnd = static_cast<size_t>(std::min<uint64_t>(fileSize, sizeof m_buffer));
    if (!ReadFile(m_buffer, m_bufferEnd)) return false;
    char kindField[8] = {};
    std::memcpy(kindField, kind.data(), std::min<size_t>(kind.size(), sizeof kindField));
    if (std::memcmp(m_buffer, kMark, sizeof kMark) != 0 ||
        std::memcmp(m_buffer + sizeof kMark, kindField, sizeof kindField) != 0)
        return false;
    uint64_t length = 0;
    std::memcpy(&length, m_buffer + 16, sizeof length);
    std::memcpy(&m_expected, m_buffer + 24, sizeof m_expected);
    if (length > fileSize - kHeader) return false;
    m_tail = fileSize - kHeader - length;
    m_tailAt = kHeader + length;
    m_left = length;
    m_bufferAt = kHeader;
    m_sum = CopyChecksum(length);
    m_failed = false;
    return true;
}

bool DerivedCopyReader::Read(void* into, size_t size) {
    if (m_failed || size > m_left) {
        m_failed = true;
        return false;
    }
    char* to = static_cast<char*>(into);
    const size_t buffered = std::min(size, m_bufferEnd - m_bufferAt);
    std::memcpy(to, m_buffer + m_bufferAt, buffered);
    m_bufferAt += buffered;
    m_sum.Add(to, buffered);
    to += buffered;
    size_t rest = size - buffered;
    m_left -= size;
    // The rest in blocks that the checksum reads while the cache still holds them.
    constexpr size_t kBlock = size_t{64} << 10;
    while (rest > 0) {
        const size_t n = std::min(rest, kBlock);
        if (!ReadFile(to, n)) {
            m_failed = true;
            return false;
        }
        m_sum.Add(to, n);
        to += n;
        rest -= n;
    }
    return true;
}

bool DerivedCopyReader::Finish() {
    const bool whole = !m_failed && m_left == 0 && m_sum.Value() == m_expected;
    m_failed = true;  // nothing more of the body
    if (!whole) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        m_tail = 0;
    }
    return whole;
}

bool DerivedCopyReader::ReadTail(uint64_t offset, void* into, size_t size) const {
    if (m_fd < 0 || offset > m_tail || size > m_tail - offset) return false;
    return ReadWholeAt(m_fd, static_cast<char*>(into), size, m_tailAt + offset);
}

bool WriteDerivedCopy(const std::string& path, std::string_view kind, std::string_view body, std::string_view tail) {
    // No sync of its own: a copy lost or cut short by a power cut is only read again and refused.
    std::string bytes = SealDerivedCopy(kind, body);
    bytes.append(tail);
    // The writer takes the program's spelling of a path.
    const std::string name = FromQtPath(QFile::decodeName(QByteArray::fromStdString(path)));
    return bool(SaveWholeFile(name, bytes, Durability::OnClose, Spelling::AsWritten));
}

}  // namespace platform
