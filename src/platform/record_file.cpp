#include "platform/record_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/derived_copy.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace platform {

using file_detail::AskFaultHook;
using file_detail::FolderOfPath;
using file_detail::Journal;
using file_detail::SystemPath;
using file_detail::WriteAll;

namespace {

// Whole-file lock, waiting for it or not. Open-file-description locks belong to this open file, not
// to the process; kernels without them fall back to classic record locks. 0 or errno.
int LockWholeFile(int fd, bool exclusive, bool wait) {
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
#ifdef F_OFD_SETLKW
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EINVAL) return errno == EACCES ? EAGAIN : errno;
        break;
    }
#endif
    for (;;) {
        if (fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock) == 0) return 0;
        if (errno != EINTR) return errno == EACCES ? EAGAIN : errno;
    }
}

}  // namespace

RecordFile::~RecordFile() { Close(); }

FileResult RecordFile::Open(const std::string& path, FileAccess access, FileLocking locking) {
    Close();
    int flags = O_RDWR;
    if (access == FileAccess::Read) flags = O_RDONLY;
    // Nearly every file opened exists under the name as written: a plain path is opened as it stands
    // (never created that way, so that a file written on Windows in another case is not doubled), and
    // only when that fails is the spelling on disk looked for.
    // A pipe, a device or a folder under the name is refused at once (OpenRegularFile).
    int fd = -1;
    int error = 0;
    struct stat st {};
    m_path = PlainFilePath(path);
    if (!m_path.empty()) fd = file_detail::OpenRegularFile(SystemPath(m_path), flags, st, error);
    bool created = false;
    if (fd < 0) {
        // The spelling on disk when one exists; a file created here takes the name as given.
        m_path = FindPathCaseInsensitive(path);
        if (access == FileAccess::Create) {
            fd = file_detail::OpenRegularFile(SystemPath(m_path), flags | O_CREAT | O_EXCL, st, error);
            created = fd >= 0;
        }
        if (fd < 0) fd = file_detail::OpenRegularFile(SystemPath(m_path), flags, st, error);
    }
    if (fd < 0) return Failed(FileStep::Open, error);
    if (created) {
        // A new file's name is on the disk before anything is written to it: data synced later would
        // otherwise belong to no name after a power cut.
        Journal(JournalStep::Create, m_path);
        if (FileResult named = SyncFolder(FolderOfPath(m_path)); !named) {
            ::close(fd);
            return named;
        }
    }
    if (locking != FileLocking::None) {
        error = LockWholeFile(fd, access != FileAccess::Read, locking == FileLocking::Wait);
        if (error != 0) {
            ::close(fd);
            return Failed(FileStep::Lock, error);
        }
    }
    m_fd = fd;
    m_openedSize = static_cast<long long>(st.st_size);
    return {};
}

void RecordFile::ShareOpen(const RecordFile& other) {
    Close();
    m_fd = other.m_fd;
    m_shared = m_fd >= 0;
    m_path = other.m_path;
    m_kept = other.m_kept;
}

void RecordFile::KeepWhatIsRead() {
    if (m_fd < 0 || m_kept) return;
    m_kept = std::make_shared<Kept>();
    m_kept->size = m_openedSize;
}

void RecordFile::Close() {
    // Closing releases the lock.
    if (m_fd >= 0 && !m_shared) ::close(m_fd);
    m_fd = -1;
    m_shared = false;
    m_kept.reset();
}

namespace {
// Bytes kept for one open file at most: a save's records with room to spare.
constexpr size_t kMostKeptBytes = size_t(1) << 20;
}  // namespace

const char* RecordFile::Kept::Find(long long offset, size_t size) const {
    for (const Run& run : runs)
        if (offset >= run.offset && offset + static_cast<long long>(size) <= run.offset + static_cast<long long>(run.bytes.size()))
            return run.bytes.data() + (offset - run.offset);
    return nullptr;
}

namespace {
// Room of runs no longer kept, for the next ones (a save keeps the same few records of each file).
std::vector<std::string>& SpareRuns() {
    static thread_local std::vector<std::string> spare;
    return spare;
}
}  // namespace

RecordFile::Kept::~Kept() { Forget(); }

void RecordFile::Kept::Forget() {
    std::vector<std::string>& spare = SpareRuns();
    for (Run& run : runs)
        if (spare.size() < 16) spare.push_back(std::move(run.bytes));
    runs.clear();
    size = -1;
    bytes = 0;
}

void RecordFile::Kept::Remember(long long offset, const void* data, size_t size) {
    if (size == 0) return;
    // Bytes that meet or overlap a run extend it: a range read in two pieces (a check reads a chain in
    // blocks, the writer in one) is then answered whole. Where they overlap, both are what the file holds.
    const long long end = offset + static_cast<long long>(size);
    const auto* from = static_cast<const char*>(data);
    for (Run& run : runs) {
        const long long runEnd = run.offset + static_cast<long long>(run.bytes.size());
        if (offset > runEnd || end < run.offset) continue;
        const size_t before = offset < run.offset ? static_cast<size_t>(run.offset - offset) : 0;
        const size_t after = end > runEnd ? static_cast<size_t>(end - runEnd) : 0;
        if (bytes + before + after > kMostKeptBytes) return;
        if (after > 0) run.bytes.append(from + (size - after), after);
        if (before > 0) {
            run.bytes.insert(0, from, before);
            run.offset = offset;
        }
        bytes += before + after;
        return;
    }
    if (bytes + size > kMostKeptBytes) return;
    std::vector<std::string>& spare = SpareRuns();
    std::string kept;
    if (!spare.empty()) {
        kept = std::move(spare.back());
        spare.pop_back();
    }
    kept.assign(static_cast<const char*>(data), size);
    runs.push_back({offset, std::move(kept)});
    bytes += size;
}

void RecordFile::Kept::Written(long long offset, const void* data, size_t size) {
    const long long end = offset + static_cast<long long>(size);
    for (Run& run : runs) {
        const long long runEnd = run.offset + static_cast<long long>(run.bytes.size());
        const long long from = std::max(offset, run.offset), to = std::min(end, runEnd);
        if (from < to)
            std::memcpy(run.bytes.data() + (from - run.offset), static_cast<const char*>(data) + (from - offset),
                        static_cast<size_t>(to - from));
    }
    if (this->size >= 0 && end > this->size) this->size = end;
}

FileResult RecordFile::Finish() {
    if (m_fd < 0) return {};
    if (m_shared) {
        Close();  // the owner closes it, and reports what the close tells
        return {};
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return Failed(FileStep::Write, errno);
    return {};
}

long long RecordFile::Size() const {
    if (m_fd >= 0 && m_kept && m_kept->size >= 0) return m_kept->size;
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    if (m_kept) m_kept->size = static_cast<long long>(st.st_size);
    return static_cast<long long>(st.st_size);
}

long long RecordFile::ModifiedTime() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool RecordFile::State(FileState& state) const { return StateOfDescriptor(m_fd, state); }

int32_t RecordFile::Count() const {
    const long long size = Size();
    if (size <= 0) return 0;
    const long long records = size / static_cast<long long>(m_recordSize);
    return records > INT32_MAX ? INT32_MAX : static_cast<int32_t>(records);
}

long long RecordFile::DataEnd() const {
    const long long size = Size();
    if (m_fd < 0 || size <= 0) return size;
    // Region by region: a key file is one region, or a few after a power cut.
    long long end = 0;
    for (long long at = 0; at < size;) {
        const off_t data = ::lseek(m_fd, static_cast<off_t>(at), SEEK_DATA);
        if (data < 0) return errno == ENXIO ? end : size;
        const off_t hole = ::lseek(m_fd, data, SEEK_HOLE);
        if (hole < 0) return size;
        end = std::min<long long>(hole, size);
        at = hole;
    }
    return end;
}

FileResult RecordFile::ReadAt(long long offset, void* data, size_t size) const {
    if (m_fd < 0 || offset < 0) return Failed(FileStep::Read, EBADF);
    auto* out = static_cast<char*>(data);
    if (m_kept) {
        if (const char* kept = m_kept->Find(offset, size)) {
            std::memcpy(out, kept, size);
            return {};
        }
    }
    if (const FileFault fault = AskFaultHook(FileStep::Read, m_path, offset, nullptr, size);
        fault != FileFault::None && fault != FileFault::Skip)
        return Failed(FileStep::Read, FaultError(fault));
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failed(FileStep::Read, errno);
        if (n == 0) return Failed(FileStep::Read, 0);  // the file ends before the record does
        done += static_cast<size_t>(n);
    }
    if (m_kept) m_kept->Remember(offset, out, size);
    return {};
}

FileResult RecordFile::WriteAt(long long offset, const void* data, size_t size) {
    return Overwrite(offset, data, size, nullptr);
}

FileResult RecordFile::Overwrite(long long offset, const void* data, size_t size, const void* known) {
    if (m_fd < 0 || offset < 0) return Failed(FileStep::Write, EBADF);
    // A write that fails leaves the file as it was: past the old end it is cut back, so the file never
    // keeps a piece of a record; in place the bytes it had are put back (read first, for that, unless
    // the caller has just read them: the file then holds them whole).
    // Bytes kept of this range are what the file holds there (forgotten only once put back).
    std::string read;
    if (!known && m_kept) known = m_kept->Find(offset, size);
    const long long oldSize = known ? offset + static_cast<long long>(size) : Size();
    std::string_view before;
    if (known) {
        before = std::string_view(static_cast<const char*>(known), size);
    } else if (oldSize > offset) {
        read.resize(static_cast<size_t>(std::min<long long>(oldSize - offset, static_cast<long long>(size))));
        if (ReadAt(offset, read.data(), read.size())) before = read;
    }
    const int error = WriteAll(m_fd, m_path, offset, data, size);
    if (error == 0) {
        if (m_kept) m_kept->Written(offset, data, size);
        return {};
    }
    if (!before.empty()) {
        const auto* old = before.data();
        for (size_t done = 0; done < before.size();) {
            const ssize_t n = ::pwrite(m_fd, old + done, before.size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    if (oldSize >= 0 && offset + static_cast<long long>(size) > oldSize) {
        while (::ftruncate(m_fd, static_cast<off_t>(oldSize)) != 0 && errno == EINTR) {
        }
    }
    if (m_kept) m_kept->Forget();  // what the file holds now is asked again
    return Failed(FileStep::Write, error);
}

FileResult RecordFile::TruncateAt(long long size) {
    if (m_fd < 0 || size < 0) return Failed(FileStep::Truncate, EBADF);
    if (m_kept) m_kept->Forget();
    if (const FileFault fault = AskFaultHook(FileStep::Truncate, m_path, size, nullptr, 0); fault != FileFault::None)
        return Failed(FileStep::Truncate, FaultError(fault));
    for (;;) {
        if (::ftruncate(m_fd, static_cast<off_t>(size)) == 0) {
            Journal(JournalStep::Truncate, m_path, size);
            return {};
        }
        if (errno != EINTR) return Failed(FileStep::Truncate, errno);
    }
}

FileResult RecordFile::Read(int32_t record, void* buffer) const { return ReadMany(record, 1, buffer); }

FileResult RecordFile::ReadMany(int32_t first, int32_t count, void* buffer) const {
    if (first < 0 || count < 0) return Failed(FileStep::Read, EINVAL);
    return ReadAt(static_cast<long long>(first) * static_cast<long long>(m_recordSize), buffer,
                  m_recordSize * static_cast<size_t>(count));
}

FileResult RecordFile::Write(int32_t record, const void* buffer) { return WriteMany(record, 1, buffer); }

FileResult RecordFile::WriteMany(int32_t first, int32_t count, const void* buffer) {
    if (first < 0 || count < 0) return Failed(FileStep::Write, EINVAL);
    return WriteAt(static_cast<long long>(first) * static_cast<long long>(m_recordSize), buffer,
                   m_recordSize * static_cast<size_t>(count));
}

FileResult RecordFile::WriteManyOver(int32_t first, int32_t count, const void* buffer, const void* before) {
    if (first < 0 || count < 0) return Failed(FileStep::Write, EINVAL);
    return Overwrite(static_cast<long long>(first) * static_cast<long long>(m_recordSize), buffer,
                     m_recordSize * static_cast<size_t>(count), before);
}

FileResult RecordFile::Append(const void* buffer, int32_t count, int32_t& first) {
    first = Count();
    return WriteMany(first, count, buffer);
}

FileResult RecordFile::Truncate(int32_t records) {
    if (records < 0) return Failed(FileStep::Truncate, EINVAL);
    return TruncateAt(static_cast<long long>(records) * static_cast<long long>(m_recordSize));
}

FileResult RecordFile::Sync() {
    if (m_fd < 0) return Failed(FileStep::Sync, EBADF);
    const FileFault fault = AskFaultHook(FileStep::Sync, m_path, 0, nullptr, 0);
    if (fault == FileFault::Skip) return {};
    if (fault != FileFault::None) return Failed(FileStep::Sync, FaultError(fault));
    if (::fdatasync(m_fd) != 0) return Failed(FileStep::Sync, errno);
    Journal(JournalStep::SyncData, m_path);
    return {};
}

FileResult RecordFile::StartWriting() {
    if (m_fd < 0) return Failed(FileStep::Sync, EBADF);
    // Only a hint to the system: a refusal leaves the writing to the Sync that follows.
    (void)::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return {};
}

FileResult AppendToFile(const std::string& path, const void* data, size_t size) {
    const std::string found = FindPathCaseInsensitive(path);
    struct stat st {};
    int error = 0;
    int fd = file_detail::OpenRegularFile(SystemPath(found), O_WRONLY | O_APPEND, st, error);
    // Whether this append made the file: a failed append leaves nothing of its own behind, neither an
    // empty new file nor a part of its line at the end of an old one.
    bool created = false;
    if (fd < 0 && error == ENOENT) {
        fd = file_detail::OpenRegularFile(SystemPath(found), O_WRONLY | O_APPEND | O_CREAT | O_EXCL, st, error);
        created = fd >= 0;
        // Made meanwhile by another workstation: appended to as it is.
        if (fd < 0 && error == EEXIST)
            fd = file_detail::OpenRegularFile(SystemPath(found), O_WRONLY | O_APPEND, st, error);
    }
    if (fd < 0) return FileResult::Failure(FileStep::Open, found, error);
    if (created) file_detail::Journal(JournalStep::Create, found);
    error = WriteAll(fd, found, -1, data, size);
    if (error != 0 && !created) {
        // Cut back to where it ended before, unless another workstation appended since.
        struct stat now {};
        if (::fstat(fd, &now) == 0 && now.st_size <= st.st_size + static_cast<off_t>(size) && now.st_size > st.st_size)
            (void)::ftruncate(fd, st.st_size);
    }
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    if (error != 0 && created) {
        if (::unlink(SystemPath(found).c_str()) == 0) file_detail::Journal(JournalStep::Remove, found);
    }
    if (error != 0) return FileResult::Failure(FileStep::Write, found, error);
    if (!closed) return FileResult::Failure(FileStep::Write, found, errno);
    return {};
}

FileResult OverwriteSmallFile(RecordFile& file, std::string_view bytes) {
    if (bytes.size() > kSmallFileMaxBytes) return FileResult::Failure(FileStep::Write, file.Path(), EINVAL);
    FileResult result = file.WriteAt(0, bytes.data(), bytes.size());
    // A longer file is cut after the write: stopped between the two, its first line is already the new one.
    if (result && file.Size() > static_cast<long long>(bytes.size()))
        result = file.TruncateAt(static_cast<long long>(bytes.size()));
    if (result) result = file.Sync();
    return result;
}

FileResult OverwriteSmallFile(const std::string& path, std::string_view bytes) {
    if (bytes.size() > kSmallFileMaxBytes) return FileResult::Failure(FileStep::Write, path, EINVAL);
    RecordFile file(1);
    FileResult result = file.Open(path, FileAccess::Create);
    if (!result) return result;
    result = OverwriteSmallFile(file, bytes);
    if (!result) {
        file.Close();
        return result;
    }
    return file.Finish();
}

}  // namespace platform
