#pragma once
// What a file operation of the platform layer did: success, or the step that failed, the system's
// error code and the file's name, so that the message the user sees always says which file it was.
// The type is [[nodiscard]]: a write whose result is dropped is a compile warning, never a silent loss.
//
// The write path also has one fault-injection point: every write, truncation, sync and rename of the
// record files and of the whole-file saves asks the hook first, so tests can fail (or tear) each write
// in turn and show that nothing saved before is lost.
//
// Tests fail or tear each write, sync and rename in turn through the fault hook, or kill the process there
// (tests/support/fault_hooks.h); the write journal, off in the program, hears every step done, and
// tests/support/power_cut.h replays a save from it as a power cut at each step may leave the disk
// (tests/documents/power_cut_test.cpp opens every such state).
#include <cstddef>
#include <functional>
#include <string>

struct stat;

namespace platform {

enum class FileStep { Open, Lock, Read, Write, Truncate, Sync, Rename, Remove, Link, MakeFolder };

class [[nodiscard]] FileResult {
public:
    FileResult() = default;  // success
    static FileResult Failure(FileStep step, std::string path, int error);

    explicit operator bool() const { return m_ok; }
    bool Ok() const { return m_ok; }
    FileStep Step() const { return m_step; }
    // The system's error code; 0 for a read that found the file shorter than asked.
    int Error() const { return m_error; }
    // The file concerned (empty on success: success costs nothing).
    const std::string& Path() const { return m_path; }
    // An Italian sentence for the user, naming the file and the reason ("disco pieno", ...).
    std::string Text() const;

private:
    bool m_ok = true;
    FileStep m_step = FileStep::Open;
    int m_error = 0;
    std::string m_path;
};

// The error of a name that is no regular file (a pipe, a device, a socket): refused at its opening,
// never waited on. Negative, as no system error code is.
constexpr int kNotRegularFile = -1;
// The error of a save refused over a file that was there but could not be read whole (damaged, cut, empty):
// the values used in its place never replace what it held.
constexpr int kDamagedFile = -2;

// The reason of a system error code (or kNotRegularFile) in Italian ("disco pieno", "accesso negato", ...): always
// words, a code the program does not expect with its number beside them.
std::string DescribeFileError(int error);

// ---- the cause of a command's failure

// While a FailureWatch lives on a thread, every failure the file layer answers there is shown to it, and it
// keeps the one that says best why a command failed: the first failure of a step that writes (a write,
// cut, sync, rename, removal or link); failing that, the first open or read refused for what stands at the
// name (a pipe, a folder, a file the user may not read); failing that, the first name not found or taken.
// A routine that answers only true or false still leaves the reason for the one place that tells the
// command's failure. Watches nest, each seeing the failures of its own time.
class FailureWatch {
public:
    FailureWatch();
    ~FailureWatch();
    FailureWatch(const FailureWatch&) = delete;
    FailureWatch& operator=(const FailureWatch&) = delete;

    bool Seen() const { return !m_cause.Ok(); }
    // Whether what was seen is a cause by itself: a step that writes, or what stands at a name that is
    // there. A name missing or taken may be an answer its caller expected.
    bool SeenCause() const { return m_rank >= 2; }
    // The failure kept; success when none was seen.
    const FileResult& Cause() const { return m_cause; }
    // Forgets what was seen (a failure the command dealt with, a step retried).
    void Clear();
    // Shows a failure the caller met otherwise, as if the file layer had answered it.
    void Offer(const FileResult& failure);

private:
    FailureWatch* m_outer;
    FileResult m_cause;
    int m_rank = 0;
};

// ---- fault injection (tests only; nothing in the program installs a hook)

// One step of the write path about to happen. For writes, `data` and `size` are the bytes and
// `offset` their position; for a rename `path` is the new name; for an open, `offset` holds the open's
// flags (O_WRONLY, O_CREAT...), so that a test can refuse the opens that would write.
struct FileFaultPoint {
    FileStep step;
    const std::string& path;
    long long offset;
    const void* data;
    size_t size;
};

enum class FileFault {
    None,      // the step runs
    Fail,      // the step does nothing and fails with an error of the disk (EIO)
    Torn,      // writes only: the first half of the bytes is written, then the write fails
    Skip,      // syncs only: the step succeeds without waiting for the disk (a test that kills the process,
               // which loses nothing a sync would keep, needs no disk waits)
    NoSpace,   // the step does nothing and fails as on a full disk (ENOSPC)
    Denied,    // the step does nothing and fails as without the rights to it (EACCES): an open of a file the
               // user may not read, which a test run with every right can show no other way
    ReadOnly,  // the step does nothing and fails as on a disk mounted read-only (EROFS)
};
// The system's error code a failing fault answers with (EIO, ENOSPC, EACCES, EROFS).
int FaultError(FileFault fault);

// Which steps the hook is asked about: the steps of the write path only, or besides them every open of a
// file (reading or writing, step Open, `path` the name opened), so that a test can refuse an open, or
// besides those every read of a record file's bytes from the disk (step Read, `offset` and `size` the
// bytes asked for), so that a test can fail a read.
enum class FaultSteps { Writes, WritesAndOpens, WritesOpensAndReads };

using FileFaultHook = std::function<FileFault(const FileFaultPoint&)>;
// Installs the hook (an empty function removes it).
void SetFileFaultHook(FileFaultHook hook, FaultSteps steps = FaultSteps::Writes);

// ---- write journal (tests only; nothing in the program installs one)

// What the write path has just done to the disk's future state, told after each step that succeeded, so
// that a test can replay a save as a power cut would leave it: the writes not yet synced kept or lost, the
// names created, renamed and removed kept in their order up to some point. Off, it costs one test of an
// empty function per step.
enum class JournalStep {
    Create,     // `path` made a new empty file (an existing one of that name replaced)
    Write,      // `size` bytes of `data` at `offset` of `path` (appends carry the offset they landed at)
    Truncate,   // `path` cut to `offset` bytes
    SyncData,   // the data written to `path` are on the disk
    SyncNames,  // the names in folder `path` are on the disk
    SyncAll,    // everything written to the file system of `path` is on the disk
    Rename,     // `from` renamed to `path`, replacing what stood there
    Remove,     // `path` removed (a folder: with everything it held)
    Link,       // `path` made a second name of `from`
    MakeFolder, // `path` made a new empty folder
};
struct JournalEntry {
    JournalStep step;
    const std::string& path;
    const std::string* from;  // Rename and Link
    long long offset;
    const void* data;
    size_t size;
};
using WriteJournal = std::function<void(const JournalEntry&)>;
// Installs the journal (an empty function removes it).
void SetWriteJournal(WriteJournal journal);

namespace file_detail {
// Tells the journal about one step done; nothing when none is installed.
void Journal(JournalStep step, const std::string& path, long long offset = 0, const void* data = nullptr,
             size_t size = 0, const std::string* from = nullptr);
// Whether a journal is installed: a step that costs work only to be told skips it when none is.
bool JournalOn();
// Asks the hook about one step; None when no hook is installed (for an open, when it does not ask for them).
FileFault AskFaultHook(FileStep step, const std::string& path, long long offset, const void* data, size_t size);
// The folder a file's name stands in (a native path: "/" separators).
std::string FolderOfPath(const std::string& path);
// The name the operating system wants for a Windows-1252 path written with "\" or "/".
std::string SystemPath(const std::string& path);
// Opens `systemPath` (a name in the system's form) with `flags` only when it is a regular file; the one
// way every reader and writer of files opens one. A pipe (a FIFO named like a file), a device or a
// socket is refused at once (kNotRegularFile): opening one would wait for its other end, and reading
// it would never end. A folder is refused too (EISDIR). The descriptor, with the file's status in `st`;
// -1 with `error` otherwise.
int OpenRegularFile(const std::string& systemPath, int flags, struct stat& st, int& error);
// Writes every byte at `offset` (pwrite) or at the end (offset < 0: the descriptor is in append
// mode), retrying interrupted and short writes, with the fault hook asked first. 0 or errno.
int WriteAll(int fd, const std::string& path, long long offset, const void* data, size_t size);
}  // namespace file_detail

}  // namespace platform
