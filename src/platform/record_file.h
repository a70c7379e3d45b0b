#pragma once
// The one way the program reads and writes typed files in place: fixed-size records addressed by
// 0-based record number (or raw bytes at an offset, for the small shared files), through pread and
// pwrite on one descriptor, optionally under an operating-system lock held while the file is open.
//
// The safety rules live here, once:
// - opening never truncates: a missing file is created empty only when asked (FileAccess::Create);
// - names written on Windows are found whatever their case; paths are converted for the system;
// - counts are whole records (a torn tail is not counted) and never exceed what an int32 holds;
// - a write that fails leaves the file as it was: what it added past the old end is cut back (the file
//   never keeps a piece of a record it did not have), and bytes it overwrote in place are put back;
// - every read and write answers a FileResult that names the file; every write step goes through the
//   fault-injection hook of file_result.h.
//
// Whole files are never rewritten here: they go through WholeFileWriter (whole_file.h).
//
// Every file is opened through file_detail::OpenRegularFile (record files, whole-file reads and copies, text files,
// appends, fingerprints, derived copies), which never waits and refuses at once, naming it, whatever is no regular
// file (a pipe named like a file waited for a writer forever: kNotRegularFile). Nothing else opens a file for
// writing: no QFile, QSaveFile, fopen or raw open elsewhere.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

namespace platform {

struct FileState;

enum class FileAccess {
    Read,       // reading only
    ReadWrite,  // an existing file, reading and writing
    Create,     // reading and writing; a missing file is created empty (an existing one is kept as it is)
};

enum class FileLocking {
    None,
    Wait,  // waits for the whole-file lock (exclusive for writing, shared for reading)
    Try,   // fails at once when another holder has it
};

class RecordFile {
public:
    explicit RecordFile(size_t recordSize = 1) : m_recordSize(recordSize == 0 ? 1 : recordSize) {}
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Whole-file locks belong to the open file, not to the process (open-file-description locks), so
    // two opens in one process exclude each other as two workstations do.
    FileResult Open(const std::string& path, FileAccess access, FileLocking locking = FileLocking::None);
    bool IsOpen() const { return m_fd >= 0; }
    // Reads and writes through `other`'s open descriptor without owning it: closing this one leaves
    // `other` open. `other` stays open as long as this one is used (the caller keeps both).
    void ShareOpen(const RecordFile& other);
    // For a file this process alone writes while it is open (the caller holds the lock that keeps every
    // other writer out until it closes it): its size is taken from the open, and the bytes read or
    // written through it, or through a handle sharing it, are kept and answered again without asking the
    // file; a write over kept bytes puts them back from memory if it fails. A failed write or a cut
    // makes the file be asked again. What is kept is bounded (reads past the bound go to the file).
    void KeepWhatIsRead();
    // Closes without looking back (the failure paths); Finish reports an error the system kept for
    // the close (network folders report some write errors only there).
    void Close();
    FileResult Finish();

    // The path as opened (the spelling found on disk).
    const std::string& Path() const { return m_path; }
    size_t RecordSize() const { return m_recordSize; }
    void SetRecordSize(size_t recordSize) { m_recordSize = recordSize == 0 ? 1 : recordSize; }
    // Bytes in the file; -1 when not open or unreadable.
    long long Size() const;
    // The open file's last modification in nanoseconds since 1970; -1 when it cannot be told.
    long long ModifiedTime() const;
    // Whole records in the file.
    int32_t Count() const;
    // Where the file's last region holding data ends: past it the file is a hole, which reads as zeros
    // (a sparse tail); the size when the system cannot tell.
    long long DataEnd() const;
    // The open file's identity and state (platform/derived_copy.h); false when it cannot be told.
    bool State(FileState& state) const;

    FileResult Read(int32_t record, void* buffer) const;
    FileResult ReadMany(int32_t first, int32_t count, void* buffer) const;
    FileResult Write(int32_t record, const void* buffer);
    FileResult WriteMany(int32_t first, int32_t count, const void* buffer);
    // Overwrites `count` records that the caller has just read whole, under a lock that has kept every
    // other writer out since: `before` holds them as read, and is what a failed write puts back, instead
    // of asking the file again for its size and for the bytes it holds there.
    FileResult WriteManyOver(int32_t first, int32_t count, const void* buffer, const void* before);
    // Appends whole records at the end; `first` receives the number of the first one.
    FileResult Append(const void* buffer, int32_t count, int32_t& first);
    // Keeps only the first `records` records.
    FileResult Truncate(int32_t records);

    // Byte access for files whose records are not all of one size.
    FileResult ReadAt(long long offset, void* data, size_t size) const;
    FileResult WriteAt(long long offset, const void* data, size_t size);
    FileResult TruncateAt(long long size);

    // Data on the disk (fdatasync).
    FileResult Sync();
    // The disk starts writing what was written, without waiting for it: a later Sync finds it written.
    // Nothing is on the disk for sure until then.
    FileResult StartWriting();

private:
    FileResult Failed(FileStep step, int error) const { return FileResult::Failure(step, m_path, error); }
    // WriteAt; `known`, when given, holds the `size` bytes the file has at `offset` now.
    FileResult Overwrite(long long offset, const void* data, size_t size, const void* known);

    // What KeepWhatIsRead keeps, shared by the handles of one open file.
    struct Kept {
        Kept() = default;
        ~Kept();
        Kept(const Kept&) = delete;
        Kept& operator=(const Kept&) = delete;
        long long size = -1;  // -1: ask the file
        struct Run {
            long long offset;
            std::string bytes;
        };
        std::vector<Run> runs;
        size_t bytes = 0;
        // The `size` bytes at `offset` when one run holds them all; nullptr otherwise.
        const char* Find(long long offset, size_t size) const;
        void Remember(long long offset, const void* data, size_t size);
        void Written(long long offset, const void* data, size_t size);
        void Forget();
    };

    size_t m_recordSize;
    int m_fd = -1;
    bool m_shared = false;  // m_fd belongs to another RecordFile
    long long m_openedSize = -1;  // the size the open's own status gave
    std::shared_ptr<Kept> m_kept;
    std::string m_path;
};

// Appends bytes at the end of the file (O_APPEND: appends of two workstations never overwrite each
// other), creating it only when it does not exist; an existing file is never replaced or emptied.
FileResult AppendToFile(const std::string& path, const void* data, size_t size);

// The most bytes OverwriteSmallFile writes: one disk sector, which the disk writes whole or not at all.
constexpr size_t kSmallFileMaxBytes = 512;

// A small file (a count, a counter, a note) rewritten in place and on the disk before it answers: one
// write at its start, the file cut to that length when it was longer, one sync of its data. Kept within a
// sector, the write is never torn by a power cut, and the file is left with its old bytes or its new
// ones; no temporary file, rename or folder sync is needed for a file that exists. A missing file is
// created (its name on the disk first). Bytes past kSmallFileMaxBytes are refused (EINVAL).
FileResult OverwriteSmallFile(const std::string& path, std::string_view bytes);
// The same through a file the caller holds open for writing and closes itself: a file rewritten more than
// once under one lock is opened once for all of its writes.
FileResult OverwriteSmallFile(RecordFile& file, std::string_view bytes);

}  // namespace platform
