#include "platform/whole_file.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/record_file.h"
#include "platform/text_file.h"

namespace platform {

using file_detail::AskFaultHook;
using file_detail::SystemPath;
using file_detail::WriteAll;

namespace {

constexpr size_t kBufferBytes = 1 << 18;

// A name next to the target that no other writer uses: the target's name, a random part and ".tmp~"
// (no pattern the program looks for matches it).
std::string TemporaryName(const std::string& target) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = target + ".";
    for (int i = 0; i < 8; ++i) name += kDigits[QRandomGenerator::global()->bounded(36)];
    return name + ".tmp~";
}

}  // namespace

WholeFileWriter::~WholeFileWriter() { Cancel(); }

FileResult WholeFileWriter::Open(const std::string& path, Durability durability) {
    Cancel();
    m_target = NativePath(path);
    m_durability = durability;
    m_failure = FileResult();
    m_buffer.clear();
    struct stat old {};
    const bool exists = ::stat(SystemPath(m_target).c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return FileResult::Failure(FileStep::Open, m_target, EISDIR);
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_temporary = TemporaryName(m_target);
        do {
            m_fd = ::open(SystemPath(m_temporary).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0) return FileResult::Failure(FileStep::Open, m_target, errno);
    // The new file is the old one's successor: same permissions.
    if (exists) (void)::fchmod(m_fd, old.st_mode & 07777);
    return {};
}

bool WholeFileWriter::FlushBuffer() {
    if (m_buffer.empty()) return m_failure.Ok();
    if (m_failure.Ok()) {
        const int error = WriteAll(m_fd, m_temporary, -1, m_buffer.data(), m_buffer.size());
        if (error != 0) m_failure = FileResult::Failure(FileStep::Write, m_target, error);
    }
    m_buffer.clear();
    return m_failure.Ok();
}

void WholeFileWriter::Write(std::string_view bytes) {
    if (m_fd < 0 || !m_failure.Ok()) return;
    if (m_buffer.size() + bytes.size() > kBufferBytes) {
        if (!FlushBuffer()) return;
        if (bytes.size() >= kBufferBytes) {
            const int error = WriteAll(m_fd, m_temporary, -1, bytes.data(), bytes.size());
            if (error != 0) m_failure = FileResult::Failure(FileStep::Write, m_target, error);
            return;
        }
    }
    m_buffer.append(bytes);
}

FileResult WholeFileWriter::Commit() {
    if (m_fd < 0) return FileResult::Failure(FileStep::Write, m_target, EBADF);
    FlushBuffer();
    FileResult result = m_failure;
    if (result.Ok() && m_durability == Durability::Sync) {
        if (AskFaultHook(FileStep::Sync, m_temporary, 0, nullptr, 0) != FileFault::None)
            result = FileResult::Failure(FileStep::Sync, m_target, EIO);
        else if (::fdatasync(m_fd) != 0)
            result = FileResult::Failure(FileStep::Sync, m_target, errno);
    }
    if (::close(m_fd) != 0 && errno != EINTR && result.Ok()) result = FileResult::Failure(FileStep::Write, m_target, errno);
    m_fd = -1;
    if (result.Ok()) result = ReplaceFile(m_temporary, m_target);
    if (!result.Ok()) ::unlink(SystemPath(m_temporary).c_str());
    m_temporary.clear();
    return result;
}

void WholeFileWriter::Cancel() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(SystemPath(m_temporary).c_str());
    m_temporary.clear();
    m_buffer.clear();
}

FileResult SaveWholeFile(const std::string& path, std::string_view bytes, Durability durability) {
    WholeFileWriter writer;
    FileResult opened = writer.Open(path, durability);
    if (!opened) return opened;
    writer.Write(bytes);
    return writer.Commit();
}

FileResult CopyWholeFile(const std::string& source, const std::string& target) {
    RecordFile in(1);
    FileResult opened = in.Open(source, FileAccess::Read);
    if (!opened) return opened;
    WholeFileWriter out;
    opened = out.Open(target);
    if (!opened) return opened;
    std::string block(kBufferBytes, '\0');
    const long long size = in.Size();
    for (long long at = 0; at < size; at += static_cast<long long>(block.size())) {
        const size_t n = static_cast<size_t>(std::min<long long>(size - at, static_cast<long long>(block.size())));
        FileResult read = in.ReadAt(at, block.data(), n);
        if (!read) return read;
        out.Write(std::string_view(block.data(), n));
    }
    return out.Commit();
}

FileResult SnapshotFile(const std::string& path, std::string& snapshot) {
    snapshot.clear();
    const std::string source = NativePath(path);
    if (AskFaultHook(FileStep::Link, source, 0, nullptr, 0) != FileFault::None)
        return FileResult::Failure(FileStep::Link, source, EIO);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = TemporaryName(source);
        if (::link(SystemPath(source).c_str(), SystemPath(name).c_str()) == 0) {
            snapshot = name;
            return {};
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT) return FileResult::Failure(FileStep::Link, source, ENOENT);
        break;  // no hard links here: a copy
    }
    const std::string name = TemporaryName(source);
    FileResult copied = CopyWholeFile(source, name);
    if (copied) snapshot = name;
    return copied;
}

FileResult RemoveFile(const std::string& path) {
    if (::unlink(SystemPath(path).c_str()) != 0 && errno != ENOENT)
        return FileResult::Failure(FileStep::Remove, path, errno);
    return {};
}

FileResult ReplaceFile(const std::string& from, const std::string& to) {
    if (AskFaultHook(FileStep::Rename, to, 0, nullptr, 0) != FileFault::None)
        return FileResult::Failure(FileStep::Rename, to, EIO);
    if (std::rename(SystemPath(from).c_str(), SystemPath(to).c_str()) != 0)
        return FileResult::Failure(FileStep::Rename, to, errno);
    return {};
}

}  // namespace platform
