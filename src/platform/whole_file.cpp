#include "platform/whole_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_find.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace platform {

using file_detail::AskFaultHook;
using file_detail::FolderOfPath;
using file_detail::Journal;
using file_detail::SystemPath;
using file_detail::WriteAll;

namespace {

constexpr size_t kBufferBytes = 1 << 18;
// From this size on, a file written for a batch sync starts its writing to the disk when it is closed.
constexpr long long kStartWritingBytes = 1 << 20;

constexpr size_t kTemporaryRandomPart = 8;
constexpr const char* kTemporarySuffix = ".tmp~";

// A name next to the target that no other writer uses: the target's name, a random part and ".tmp~"
// (only the start's clean-up of what killed processes left looks for it: IsTemporaryFileName).
std::string TemporaryName(const std::string& target) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = target + ".";
    for (size_t i = 0; i < kTemporaryRandomPart; ++i) name += kDigits[QRandomGenerator::global()->bounded(36)];
    return name + kTemporarySuffix;
}

// What stands at a write target now: found (`exists`) or not, and its status.
struct TargetStatus {
    bool exists = false;
    struct stat st {};
};

// Creates a new temporary file next to `target` (already native), with the permissions of the file it
// will replace (`status`, the target's as it was resolved); a folder in the target's place is refused.
FileResult CreateTemporaryFor(const std::string& target, const TargetStatus& status, std::string& temporary,
                              int& fd) {
    const bool exists = status.exists;
    const struct stat& old = status.st;
    if (exists && S_ISDIR(old.st_mode)) return FileResult::Failure(FileStep::Open, target, EISDIR);
    fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = TemporaryName(target);
        do {
            fd = ::open(SystemPath(temporary).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return FileResult::Failure(FileStep::Open, target, errno);
    Journal(JournalStep::Create, temporary);
    // The new file is the old one's successor: same permissions.
    if (exists) (void)::fchmod(fd, old.st_mode & 07777);
    return {};
}

// Removes a temporary file the file layer made.
void RemoveTemporary(const std::string& temporary) {
    ::unlink(SystemPath(temporary).c_str());
}

// A folder opened for syncing its names (or its file system); -1 and errno when it cannot be.
int OpenFolderDescriptor(const std::string& folder) {
    int fd = -1;
    do {
        fd = ::open(SystemPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The path a write to `path` lands on: the file that exists under that name in another case (written
// on Windows), so that no second file differing only in case appears beside it; `path` itself otherwise.
std::string WriteTarget(const std::string& path) { return FindPathCaseInsensitive(NativePath(path)); }

// The same, with the target's status: a plain path that exists as written is answered by its one stat.
std::string WriteTarget(const std::string& path, TargetStatus& status) {
    const std::string plain = PlainFilePath(path);
    if (!plain.empty() && ::stat(plain.c_str(), &status.st) == 0) {
        status.exists = true;
        return plain;
    }
    std::string target = WriteTarget(path);
    status.exists = ::stat(SystemPath(target).c_str(), &status.st) == 0;
    return target;
}

// Renames over `to` as given (a target already resolved), through the fault hook.
FileResult RenameOver(const std::string& from, const std::string& to) {
    if (const FileFault fault = AskFaultHook(FileStep::Rename, to, 0, nullptr, 0); fault != FileFault::None)
        return FileResult::Failure(FileStep::Rename, to, FaultError(fault));
    if (std::rename(SystemPath(from).c_str(), SystemPath(to).c_str()) != 0)
        return FileResult::Failure(FileStep::Rename, to, errno);
    Journal(JournalStep::Rename, to, 0, nullptr, 0, &from);
    return {};
}

}  // namespace

bool IsTemporaryFileName(const std::string& name) {
    const std::string suffix = kTemporarySuffix;
    const size_t tail = 1 + kTemporaryRandomPart + suffix.size();
    if (name.size() <= tail || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    const size_t dot = name.size() - tail;
    if (name[dot] != '.') return false;
    for (size_t i = dot + 1; i < dot + 1 + kTemporaryRandomPart; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'z'))) return false;
    return true;
}

WholeFileWriter::~WholeFileWriter() { Cancel(); }

FileResult WholeFileWriter::Open(const std::string& path, Durability durability, bool newInPlace, Spelling spelling) {
    Cancel();
    // A file of the caller's own staging folder is new under the name given; any other replaces the file
    // of that name whatever its case, unless the caller asks for the name as written.
    TargetStatus status;
    if (newInPlace) {
        m_target = NativePath(path);
    } else if (spelling == Spelling::AsWritten) {
        m_target = NativePath(path);
        status.exists = ::stat(SystemPath(m_target).c_str(), &status.st) == 0;
    } else {
        m_target = WriteTarget(path, status);
    }
    m_durability = durability;
    m_inPlace = newInPlace;
    m_written = 0;
    m_failure = FileResult();
    m_modified = -1;
    m_buffer.clear();
    if (!newInPlace) return CreateTemporaryFor(m_target, status, m_temporary, m_fd);
    m_temporary = m_target;
    do {
        m_fd = ::open(SystemPath(m_target).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) return FileResult::Failure(FileStep::Open, m_target, errno);
    Journal(JournalStep::Create, m_target);
    return {};
}

bool WholeFileWriter::FlushBuffer() {
    if (m_buffer.empty()) return m_failure.Ok();
    if (m_failure.Ok()) {
        const int error = WriteAll(m_fd, m_temporary, -1, m_buffer.data(), m_buffer.size());
        if (error != 0) m_failure = FileResult::Failure(FileStep::Write, m_target, error);
        m_written += static_cast<long long>(m_buffer.size());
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
            m_written += static_cast<long long>(bytes.size());
            return;
        }
    }
    m_buffer.append(bytes);
}

FileResult WholeFileWriter::Commit() {
    if (m_fd < 0) return FileResult::Failure(FileStep::Write, m_target, EBADF);
    FlushBuffer();
    FileResult result = m_failure;
    if (result.Ok() && m_modified >= 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {static_cast<time_t>(m_modified / 1000000000LL),
                                           static_cast<long>(m_modified % 1000000000LL)}};
        if (::futimens(m_fd, times) != 0) result = FileResult::Failure(FileStep::Write, m_target, errno);
    }
    if (result.Ok() && m_durability == Durability::Sync) {
        const FileFault fault = AskFaultHook(FileStep::Sync, m_temporary, 0, nullptr, 0);
        if (fault != FileFault::None && fault != FileFault::Skip)
            result = FileResult::Failure(FileStep::Sync, m_target, FaultError(fault));
        else if (fault == FileFault::None && ::fdatasync(m_fd) != 0)
            result = FileResult::Failure(FileStep::Sync, m_target, errno);
        else if (fault == FileFault::None)
            Journal(JournalStep::SyncData, m_temporary);
    }
    // A large file's writing starts now, while the next ones are copied; small files are left to the
    // caller's sync pass, which writes them together (one request each would cost more than the copy).
    if (result.Ok() && m_durability == Durability::Batch && m_written >= kStartWritingBytes)
        (void)::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(m_fd) != 0 && errno != EINTR && result.Ok()) result = FileResult::Failure(FileStep::Write, m_target, errno);
    m_fd = -1;
    bool renamed = false;
    if (result.Ok() && !m_inPlace) {
        result = m_keepExisting ? RenameToFreeName(m_temporary, m_target) : RenameOver(m_temporary, m_target);
        renamed = result.Ok();
    }
    if (!result.Ok()) RemoveTemporary(m_temporary);
    m_temporary.clear();
    // A durable save is on the disk under its name only once the folder's new entry is: until then a power
    // cut may bring back the old file, or none. The file is in place by now: a failure here says only that
    // it may not survive a power cut.
    // The failure names the file whose save it concerns, not its folder.
    if (renamed && m_durability == Durability::Sync) {
        if (const FileResult synced = SyncFolder(FolderOfPath(m_target)); !synced)
            return FileResult::Failure(FileStep::Sync, m_target, synced.Error());
    }
    return result;
}

void WholeFileWriter::Cancel() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
    RemoveTemporary(m_temporary);
    m_temporary.clear();
    m_buffer.clear();
}

WholeFileBatch::~WholeFileBatch() { Cancel(); }

namespace {

// A noted batch's note: its first line, then one line a file, then its last line.
constexpr const char* kNoteHeading = "Brevoria: file nuovi da mettere al loro posto";
constexpr const char* kNoteEnd = "fine";
// Notes are a few lines a file: a larger one is no note of ours.
constexpr size_t kNoteMaxBytes = 1 << 20;

std::string Fingerprint(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// What a target holds now, as a noted batch fingerprints it: "-" when it is not there, "?" when it cannot
// be read.
std::string TargetFingerprint(const std::string& target) {
    std::string bytes;
    const FileResult read = ReadWholeFile(target, static_cast<size_t>(-1), bytes);
    if (read) return Fingerprint(bytes);
    return read.Step() == FileStep::Open && read.Error() == ENOENT ? "-" : "?";
}

std::string RootFolder(const std::string& root) {
    std::string folder = NativePath(root);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A path as the note holds it: below the root, relative to it.
std::string NotedPath(const std::string& path, const std::string& root) {
    if (!root.empty() && path.compare(0, root.size(), root) == 0) return path.substr(root.size());
    return path;
}
std::string PathFromNote(const std::string& noted, const std::string& root) {
    return noted.empty() || noted[0] == '/' ? noted : root + noted;
}

}  // namespace

void WholeFileBatch::KeepNote(const std::string& notePath, const std::string& root) {
    m_note = NativePath(notePath);
    m_root = RootFolder(root);
}

FileResult WholeFileBatch::SyncFolderOpen(const Folder& f) {
    const FileFault fault = AskFaultHook(FileStep::Sync, f.path, 0, nullptr, 0);
    if (fault == FileFault::Skip) return {};
    if (fault != FileFault::None) return FileResult::Failure(FileStep::Sync, f.path, FaultError(fault));
    if (::fsync(f.fd) != 0) return FileResult::Failure(FileStep::Sync, f.path, errno);
    Journal(JournalStep::SyncNames, f.path);
    return {};
}

FileResult WholeFileBatch::OpenFolderOf(const std::string& target) {
    const std::string folder = FolderOfPath(target);
    for (const Folder& f : m_folders)
        if (f.path == folder) return {};
    // Kept open for the sync of the new names at the commit.
    Folder f;
    f.path = folder;
    f.fd = OpenFolderDescriptor(folder);
    if (f.fd < 0) return FileResult::Failure(FileStep::Open, target, errno);
    m_folders.push_back(std::move(f));
    return {};
}

FileResult WholeFileBatch::Add(const std::string& path, std::string_view bytes, long long modified) {
    File file;
    TargetStatus status;
    file.target = WriteTarget(path, status);
    FileResult result = OpenFolderOf(file.target);
    if (!result) return result;
    if (!m_note.empty()) {
        // What the target holds before is noted too: a start that finishes the batch never puts the new
        // content over a file another workstation saved since.
        file.size = std::to_string(bytes.size());
        file.fresh = Fingerprint(bytes);
        file.old = status.exists ? TargetFingerprint(file.target) : "-";
    }
    int fd = -1;
    result = CreateTemporaryFor(file.target, status, file.temporary, fd);
    if (!result) return result;
    int error = WriteAll(fd, file.temporary, -1, bytes.data(), bytes.size());
    if (error == 0 && modified >= 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {static_cast<time_t>(modified / 1000000000LL),
                                           static_cast<long>(modified % 1000000000LL)}};
        if (::futimens(fd, times) != 0) error = errno;
    }
    if (error != 0) result = FileResult::Failure(FileStep::Write, file.target, error);
    // The disk starts writing the data now, while the next file is being built; the commit's sync
    // then finds them written.
    else (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    // The descriptor is not kept: a batch may hold more files than a process may open.
    if (::close(fd) != 0 && errno != EINTR && result.Ok()) result = FileResult::Failure(FileStep::Write, file.target, errno);
    if (!result) {
        RemoveTemporary(file.temporary);
        return result;
    }
    m_files.push_back(std::move(file));
    return {};
}

std::string WholeFileBatch::NoteText() const {
    std::string text = std::string(kNoteHeading) + "\r\n";
    for (const File& f : m_files)
        text += NotedPath(f.temporary, m_root) + "\t" + NotedPath(f.target, m_root) + "\t" + f.size + "\t" + f.fresh +
                "\t" + f.old + "\r\n";
    return text + kNoteEnd + "\r\n";
}

FileResult WholeFileBatch::Commit() {
    m_failedFile = -1;
    m_leftForNextStart = false;
    FileResult result;
    if (m_files.empty()) {
        CloseFolders();
        return result;
    }
    // One pass of syncs: the disk has been writing each file since it was added, so each sync mostly
    // waits for what is left and the journal commit of the first covers the others. A sync of the
    // whole file system instead would also wait for every other program's unwritten data.
    for (size_t i = 0; i < m_files.size(); ++i) {
        result = SyncFile(m_files[i].temporary, m_files[i].target);
        if (!result) {
            m_failedFile = static_cast<int>(i);
            Cancel();
            return result;
        }
    }
    const bool noted = !m_note.empty();
    const std::string noteFolder = noted ? FolderOfPath(m_note) : std::string();
    if (noted) {
        // The temporaries' names are on the disk before the note that names them: a note kept by a power cut
        // that lost a temporary's name would finish a batch without that file.
        for (const Folder& f : m_folders) {
            result = SyncFolderOpen(f);
            if (result) continue;
            for (size_t i = 0; i < m_files.size() && m_failedFile < 0; ++i)
                if (FolderOfPath(m_files[i].target) == f.path) m_failedFile = static_cast<int>(i);
            Cancel();
            return result;
        }
        // From the note on, the batch is decided: every file goes in place, now or at the next start.
        result = SaveWholeFile(m_note, NoteText(), Durability::Sync, Spelling::AsWritten);
        if (!result) {
            // A note that took its place before its folder's sync failed names temporaries that are gone
            // first: found again, it finishes nothing.
            for (const File& file : m_files) RemoveTemporary(file.temporary);
            for (const Folder& f : m_folders) (void)::fsync(f.fd);
            (void)RemoveFileDurably(m_note);
            m_files.clear();
            CloseFolders();
            return result;
        }
    }
    for (size_t i = 0; i < m_files.size(); ++i) {
        const File& file = m_files[i];
        FileResult replaced = RenameOver(file.temporary, file.target);
        // A noted batch is decided: a rename that failed is tried once more, then left to the next start.
        if (!replaced && noted) replaced = RenameOver(file.temporary, file.target);
        if (replaced) continue;
        if (!noted) RemoveTemporary(file.temporary);
        if (result) {
            result = std::move(replaced);
            m_failedFile = static_cast<int>(i);
        }
    }
    // The new names reach the disk: one sync of each folder. The note's own folder goes last, with the note's
    // removal in it: a folder keeps its names in their order, so the removal is never on the disk before the
    // renames made there, and the other folders' renames are on the disk before it.
    const auto syncFolder = [this, &result](const Folder& f) {
        FileResult synced = SyncFolderOpen(f);
        if (synced || !result) return;
        result = std::move(synced);
        // The failure concerns the files of that folder: the first one is named.
        for (size_t i = 0; i < m_files.size() && m_failedFile < 0; ++i)
            if (FolderOfPath(m_files[i].target) == f.path) m_failedFile = static_cast<int>(i);
    };
    const Folder* last = nullptr;
    for (const Folder& f : m_folders) {
        if (noted && f.path == noteFolder) last = &f;
        else syncFolder(f);
    }
    if (noted && result) {
        // Every new name is on the disk, or goes with the note's removal: the note has done its work. One
        // that stays (its removal failed) finds every file in place at the next start, which removes it.
        if (last) {
            (void)RemoveFile(m_note);
            syncFolder(*last);
        } else {
            (void)RemoveFileDurably(m_note);
        }
    } else if (last) {
        syncFolder(*last);
    }
    m_leftForNextStart = noted && !result && FileExists(m_note);
    m_files.clear();
    CloseFolders();
    return result;
}

void WholeFileBatch::Cancel() {
    for (const File& file : m_files) RemoveTemporary(file.temporary);
    m_files.clear();
    CloseFolders();
}

void WholeFileBatch::CloseFolders() {
    for (const Folder& f : m_folders) ::close(f.fd);
    m_folders.clear();
}

namespace {

struct Noted {
    std::string temporary, target, size, fresh, old;
    bool there = false, whole = false, inPlace = false;
};

// The files a note names, in its order; false when the text does not read as a note.
bool ParseNote(const std::string& text, const std::string& root, std::vector<Noted>& files) {
    files.clear();
    std::vector<std::string> lines;
    SplitTextLines(text, lines);
    const std::string folder = RootFolder(root);
    if (lines.size() < 2 || lines.front() != kNoteHeading || lines.back() != kNoteEnd) return false;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::vector<std::string> fields;
        for (size_t at = 0;;) {
            const size_t tab = lines[i].find('\t', at);
            fields.push_back(lines[i].substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (fields.size() != 5 || fields[0].empty() || fields[1].empty()) return false;
        files.push_back({PathFromNote(fields[0], folder), PathFromNote(fields[1], folder), fields[2], fields[3],
                         fields[4]});
    }
    return true;
}

}  // namespace

bool TemporariesNamedByNote(const std::string& notePath, const std::string& root,
                            std::vector<std::string>& temporaries) {
    temporaries.clear();
    const std::string note = NativePath(notePath);
    if (!FileExists(note)) return true;
    std::string text;
    std::vector<Noted> files;
    if (!ReadWholeFile(note, kNoteMaxBytes, text) || !ParseNote(text, root, files)) return false;
    for (const Noted& f : files) temporaries.push_back(NativePath(f.temporary));
    return true;
}

NotedBatchEnd FinishNotedBatch(const std::string& notePath, const std::string& root) {
    return FinishNotedBatch(notePath, root, {});
}

NotedBatchEnd FinishNotedBatch(const std::string& notePath, const std::string& root,
                               const std::function<void(const NotedBatchEnd&)>& tell) {
    NotedBatchEnd end;
    const std::string note = NativePath(notePath);
    if (!FileExists(note)) return end;
    end.noted = true;
    std::string text;
    if (FileResult read = ReadWholeFile(note, kNoteMaxBytes, text); !read) {
        end.failure = read;
        if (tell) tell(end);
        return end;
    }
    std::vector<Noted> files;
    if (!ParseNote(text, root, files)) {
        // Written whole before it was put under its name, a note that does not read as one is no note of a
        // batch: nothing it names can be trusted.
        end.noteDamaged = true;
        if (tell) tell(end);
        end.failure = RemoveFileDurably(note);
        return end;
    }
    bool allSound = true;
    for (Noted& f : files) {
        std::string bytes;
        f.there = FileExists(f.temporary);
        if (f.there && ReadWholeFile(f.temporary, kNoteMaxBytes * 1024, bytes)) {
            f.whole = std::to_string(bytes.size()) == f.size && Fingerprint(bytes) == f.fresh;
        } else if (!f.there) {
            // A temporary named by a note was on the disk, name and data, before the note: gone, it was put
            // in place, and a target that holds neither the new content nor the old one was saved since.
            const std::string now = TargetFingerprint(f.target);
            f.inPlace = now == f.fresh || (now != f.old && now != "?");
        }
        allSound = allSound && (f.whole || f.inPlace);
    }
    std::vector<std::string> folders;
    for (const Noted& f : files) {
        const std::string of = FolderOfPath(f.target);
        if (std::find(folders.begin(), folders.end(), of) == folders.end()) folders.push_back(of);
        if (f.inPlace) {
            // Put in place before the stop: told with the rest, as new (or as saved since by someone else).
            (TargetFingerprint(f.target) == f.fresh ? end.foundPlaced : end.newerKept).push_back(f.target);
            continue;
        }
        if (!f.whole) {
            if (f.there) RemoveTemporary(f.temporary);
            end.notPlaced.push_back(f.target);
            continue;
        }
        if (!allSound) {
            RemoveTemporary(f.temporary);
            end.notPlaced.push_back(f.target);
            continue;
        }
        const std::string now = TargetFingerprint(f.target);
        if (now != f.old && now != f.fresh && f.old != "?") {
            RemoveTemporary(f.temporary);
            end.newerKept.push_back(f.target);
            continue;
        }
        if (FileResult placed = RenameOver(f.temporary, f.target); !placed) {
            end.failure = placed;
            if (tell) tell(end);
            return end;
        }
        end.placed.push_back(f.target);
    }
    for (const std::string& of : folders) {
        if (FileResult synced = SyncFolder(of); !synced) {
            end.failure = synced;
            if (tell) tell(end);
            return end;
        }
    }
    // What was done is on the disk and told before the note goes: stopped before, the next start tells it.
    if (tell) tell(end);
    end.failure = RemoveFileDurably(note);
    return end;
}

FileResult SaveWholeFile(const std::string& path, std::string_view bytes, Durability durability, Spelling spelling) {
    WholeFileWriter writer;
    FileResult opened = writer.Open(path, durability, false, spelling);
    if (!opened) return opened;
    writer.Write(bytes);
    return writer.Commit();
}

namespace {

// A file's bytes from its start: all of them, refused when there are more than `maxBytes` (`whole`),
// or the first `maxBytes` of them; with no `bytes`, the file only opened and measured.
FileResult ReadFromStart(const std::string& path, size_t maxBytes, bool whole, std::string* bytes) {
    if (bytes) bytes->clear();
    RecordFile in(1);
    FileResult opened = in.Open(path, FileAccess::Read);
    if (!opened) return opened;
    const long long size = in.Size();
    if (size < 0) return FileResult::Failure(FileStep::Read, path, EIO);
    if (whole && static_cast<unsigned long long>(size) > maxBytes)
        return FileResult::Failure(FileStep::Read, path, EFBIG);
    if (!bytes) return {};
    return ReadFileStart(in, maxBytes, *bytes);
}

}  // namespace

FileResult ReadFileStart(const RecordFile& file, size_t maxBytes, std::string& bytes) {
    bytes.clear();
    const long long size = file.Size();
    if (size < 0) return FileResult::Failure(FileStep::Read, file.Path(), EIO);
    bytes.resize(std::min(static_cast<size_t>(size), maxBytes));
    FileResult read = file.ReadAt(0, bytes.data(), bytes.size());
    if (!read) bytes.clear();
    return read;
}

FileResult ReadWholeFile(const std::string& path, size_t maxBytes, std::string& bytes) {
    return ReadFromStart(path, maxBytes, true, &bytes);
}

FileResult CheckWholeFileReadable(const std::string& path, size_t maxBytes) {
    return ReadFromStart(path, maxBytes, true, nullptr);
}

FileResult ReadFileStart(const std::string& path, size_t maxBytes, std::string& bytes) {
    return ReadFromStart(path, maxBytes, false, &bytes);
}

FileResult CheckReadableFile(const std::string& path) {
    RecordFile in(1);
    return in.Open(path, FileAccess::Read);
}

FileResult CopyWholeFile(const std::string& source, const std::string& target, const CopyOptions& options,
                         long long* sourceModified) {
    RecordFile in(1);
    FileResult opened = in.Open(source, FileAccess::Read);
    if (!opened) return opened;
    if (options.maxBytes >= 0 && in.Size() > options.maxBytes)
        return FileResult::Failure(FileStep::Read, source, EFBIG);
    WholeFileWriter out;
    opened = out.Open(target, options.durability, options.newInPlace);
    if (!opened) return opened;
    const long long modified = in.ModifiedTime();
    if (sourceModified) *sourceModified = modified;
    if (options.keepModifiedTime) out.KeepModifiedTime(modified);
    if (options.keepExisting) out.KeepExisting();
    const long long size = in.Size();
    // No larger than the file: a backup copies thousands of small files.
    std::string block(static_cast<size_t>(std::clamp<long long>(size, 1, static_cast<long long>(kBufferBytes))), '\0');
    for (long long at = 0; at < size; at += static_cast<long long>(block.size())) {
        const size_t n = static_cast<size_t>(std::min<long long>(size - at, static_cast<long long>(block.size())));
        FileResult read = in.ReadAt(at, block.data(), n);
        if (!read) return read;
        const std::string_view bytes(block.data(), n);
        if (options.seen) options.seen(bytes);
        out.Write(bytes);
    }
    return out.Commit();
}

FileResult SyncFile(const std::string& path, const std::string& name) {
    const FileFault fault = AskFaultHook(FileStep::Sync, path, 0, nullptr, 0);
    if (fault == FileFault::Skip) return {};
    if (fault != FileFault::None) return FileResult::Failure(FileStep::Sync, name, FaultError(fault));
    // A descriptor opened now still reports a write-back error that nobody has seen yet.
    const int fd = ::open(SystemPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    FileResult result;
    if (fd < 0 || ::fdatasync(fd) != 0) result = FileResult::Failure(FileStep::Sync, name, errno);
    else
        Journal(JournalStep::SyncData, path);
    if (fd >= 0) ::close(fd);
    return result;
}

FileResult SyncFolder(const std::string& path) {
    const FileFault fault = AskFaultHook(FileStep::Sync, path, 0, nullptr, 0);
    if (fault == FileFault::Skip) return {};
    if (fault != FileFault::None) return FileResult::Failure(FileStep::Sync, path, FaultError(fault));
    const int fd = OpenFolderDescriptor(path);
    FileResult result;
    if (fd < 0 || ::fsync(fd) != 0) result = FileResult::Failure(FileStep::Sync, path, errno);
    else
        Journal(JournalStep::SyncNames, path);
    if (fd >= 0) ::close(fd);
    return result;
}

FileSystemSync::~FileSystemSync() { Clear(); }

FileResult FileSystemSync::Watch(const std::string& folder) {
    const std::string path = NativePath(folder);
    struct stat info {};
    if (::stat(SystemPath(path).c_str(), &info) != 0) return FileResult::Failure(FileStep::Open, path, errno);
    const auto device = static_cast<unsigned long long>(info.st_dev);
    for (const Watched& w : m_watched)
        if (w.device == device) return {};
    Watched w;
    w.folder = path;
    w.device = device;
    w.fd = OpenFolderDescriptor(path);
    if (w.fd < 0) return FileResult::Failure(FileStep::Open, path, errno);
    m_watched.push_back(std::move(w));
    return {};
}

FileResult FileSystemSync::Sync() {
    for (const Watched& w : m_watched) {
        const FileFault fault = AskFaultHook(FileStep::Sync, w.folder, 0, nullptr, 0);
        if (fault == FileFault::Skip) continue;
        if (fault != FileFault::None) return FileResult::Failure(FileStep::Sync, w.folder, FaultError(fault));
        if (::syncfs(w.fd) != 0) return FileResult::Failure(FileStep::Sync, w.folder, errno);
        Journal(JournalStep::SyncAll, w.folder);
    }
    return {};
}

void FileSystemSync::Clear() {
    for (const Watched& w : m_watched) ::close(w.fd);
    m_watched.clear();
}

FileResult SnapshotFile(const std::string& path, std::string& snapshot) {
    snapshot.clear();
    const std::string source = NativePath(path);
    if (const FileFault fault = AskFaultHook(FileStep::Link, source, 0, nullptr, 0); fault != FileFault::None)
        return FileResult::Failure(FileStep::Link, source, FaultError(fault));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = TemporaryName(source);
        if (::link(SystemPath(source).c_str(), SystemPath(name).c_str()) == 0) {
            snapshot = name;
            Journal(JournalStep::Link, name, 0, nullptr, 0, &source);
            return {};
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT) return FileResult::Failure(FileStep::Link, source, ENOENT);
        break;  // no hard links here: a copy
    }
    const std::string name = TemporaryName(source);
    // The copy stands for the file as it was, age included, like a link would.
    CopyOptions keep;
    keep.keepModifiedTime = true;
    FileResult copied = CopyWholeFile(source, name, keep);
    if (copied) snapshot = name;
    return copied;
}

FileResult MakeFolderDurably(const std::string& path, bool withParents) {
    if (path.empty()) return FileResult::Failure(FileStep::MakeFolder, path, ENOENT);
    const std::string folder = QFile::encodeName(QDir::cleanPath(ToQtPath(path))).toStdString();
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? FileResult{} : FileResult::Failure(FileStep::MakeFolder, path, EEXIST);
    // The folders missing, from the one nearest the root that is missing down to `folder`.
    std::vector<std::string> missing = {folder};
    for (std::string parent = FolderOfPath(folder); withParents && parent != "/" && parent != ".";
         parent = FolderOfPath(parent)) {
        if (::stat(parent.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return FileResult::Failure(FileStep::MakeFolder, path, ENOTDIR);
            break;
        }
        missing.push_back(parent);
    }
    // A failure leaves no folder of this call behind (they are empty): the names stand as they stood.
    std::vector<std::string> made;
    const auto undo = [&made](FileResult failure) {
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder) ::rmdir(folder->c_str());
        return failure;
    };
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        // Made meanwhile by another process, which may not have synced it yet: synced here all the same.
        if (::mkdir(folder->c_str(), 0777) == 0)
            made.push_back(*folder);
        else if (!(errno == EEXIST && ::stat(folder->c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            return undo(FileResult::Failure(FileStep::MakeFolder, path, errno));
        Journal(JournalStep::MakeFolder, *folder);
        if (FileResult synced = SyncFolder(FolderOfPath(*folder)); !synced) return undo(synced);
    }
    return {};
}

FileResult RemoveFile(const std::string& path) {
    if (::unlink(SystemPath(path).c_str()) != 0) {
        if (errno != ENOENT) return FileResult::Failure(FileStep::Remove, path, errno);
        return {};
    }
    Journal(JournalStep::Remove, path);
    return {};
}

FileResult RemoveFileDurably(const std::string& path) {
    if (FileResult removed = RemoveFile(path); !removed) return removed;
    return SyncFolder(FolderOfPath(NativePath(path)));
}

FileResult ReplaceFile(const std::string& from, const std::string& to) {
    // The file replaced is the one of that name whatever its case; a rename that only changes the case
    // of `from`'s own name keeps the case asked for.
    const std::string target = WriteTarget(to);
    return RenameOver(from, target == NativePath(from) ? to : target);
}

FileResult RenameToFreeName(const std::string& from, const std::string& to) {
    if (const FileFault fault = AskFaultHook(FileStep::Rename, to, 0, nullptr, 0); fault != FileFault::None)
        return FileResult::Failure(FileStep::Rename, to, FaultError(fault));
    // A name held in another case is taken too: the new file would stand beside it as a second spelling.
    if (WriteTarget(to) != NativePath(to)) return FileResult::Failure(FileStep::Rename, to, EEXIST);
    const std::string source = SystemPath(from), target = SystemPath(to);
    // One step that cannot replace: a rename that refuses an existing name, or (on file systems
    // without it) a hard link, which never replaces either, and the old name removed.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        Journal(JournalStep::Rename, to, 0, nullptr, 0, &from);
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return FileResult::Failure(FileStep::Rename, to, errno);
    if (::link(source.c_str(), target.c_str()) == 0) {
        ::unlink(source.c_str());
        Journal(JournalStep::Rename, to, 0, nullptr, 0, &from);
        return {};
    }
    return FileResult::Failure(FileStep::Rename, to, errno);
}

}  // namespace platform
