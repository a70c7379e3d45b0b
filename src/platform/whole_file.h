#pragma once
// The one way the program replaces a whole file: the new content goes to a temporary file in the same
// folder, is flushed (and by default synced to the disk), and only then renamed over the old file.
// A crash, a full disk or a failed write at any point leaves the old file exactly as it was; a reader
// sees either the old file or the new one, never a part. The new file keeps the old one's permissions.
//
// Durability::Sync (the default) syncs the file, renames it and syncs its folder; OnClose only flushes; Batch leaves
// the sync to a later pass. TextWriter and core::SaveSettingsText sit on top. Many files written together go
// through WholeFileBatch: every temporary written, one pass syncs them all, then the renames and one sync per
// folder, nothing renamed before every temporary is on disk. A copy that must never replace a file
// (CopyOptions::keepExisting) lands with a rename that refuses an existing name (RenameToFreeName: EEXIST, also when
// another workstation took the name meanwhile).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

namespace platform {

class RecordFile;

enum class Durability {
    Sync,     // the data reach the disk before the rename, the new name after it (survives a power cut)
    OnClose,  // the rename alone (survives a crash of the program; for files rewritten at every save)
    Batch,    // no sync: a large file starts its writing at once; the caller syncs the files together (SyncFile,
              // FileSystemSync) before it relies on them
};

// Which file of the name a write replaces.
enum class Spelling {
    OnDisk,     // the one that exists under that name whatever its case (a folder written on Windows)
    AsWritten,  // the one under exactly that name: the program's own files, never written elsewhere and
                // looked for only as written (no search of the folder for a name that is nearly always missing)
};

class WholeFileWriter {
public:
    WholeFileWriter() = default;
    ~WholeFileWriter();  // an uncommitted file is dropped: the old one stays
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Creates the temporary file next to `path`. The file replaced is the one of that name whatever its
    // case (a folder written on Windows), never a second one beside it. With `newInPlace` the file is a
    // new one in a folder of the caller's own (a staging folder nobody reads): it is written under its
    // own name, with no temporary file and no rename, and removed when the writing fails.
    FileResult Open(const std::string& path, Durability durability = Durability::Sync, bool newInPlace = false,
                    Spelling spelling = Spelling::OnDisk);
    bool IsOpen() const { return m_fd >= 0; }
    // The bytes are buffered; a failure is kept and reported by Commit.
    void Write(std::string_view bytes);
    // The new file takes this modification time (nanoseconds since 1970) instead of the time of its
    // writing: a copy that stands for its source keeps the source's age.
    void KeepModifiedTime(long long modified) { m_modified = modified; }
    // The new file only takes a free name: Commit fails (error EEXIST) when a file of that name exists
    // by then, even one another process put there meanwhile, and nothing is replaced.
    void KeepExisting() { m_keepExisting = true; }
    // Writes what is buffered, syncs, closes and renames over the target, and with Durability::Sync syncs
    // the folder, so that the new name survives a power cut. On failure the temporary file is removed and
    // the target is untouched, except after a failed sync of the folder: the new file is then in place but
    // not known to be on the disk, and the failure says so.
    FileResult Commit();
    void Cancel();
    // The file being replaced.
    const std::string& Path() const { return m_target; }

private:
    bool FlushBuffer();

    int m_fd = -1;
    std::string m_target;
    std::string m_temporary;
    std::string m_buffer;
    Durability m_durability = Durability::Sync;
    bool m_inPlace = false;
    long long m_written = 0;  // bytes written to the file so far
    long long m_modified = -1;
    bool m_keepExisting = false;
    FileResult m_failure;
};

// Many whole files replaced together, where a sync and rename per file would cost more than building
// them (a year's e-invoices). Each new content goes to its own temporary file next to its target as
// it is added, and the disk starts writing it; Commit then syncs every temporary in one pass, renames
// each over its target and syncs each folder once. Killed at any point, every target holds either its
// old content or its new one, whole. Nothing is renamed unless every temporary reached the disk.
//
// With a note (KeepNote) the batch is all or none across its files, through a power cut too: once every
// temporary is on the disk, its data and its name (each folder that received one synced: a file system may
// order names in different folders differently), a note names each one with its target, its size and the
// fingerprints of its content and of the target's content before; the renames follow, and the note goes once
// the new names are on the disk. A start that finds the note finishes it (FinishNotedBatch).
class WholeFileBatch {
public:
    WholeFileBatch() = default;
    ~WholeFileBatch();  // temporaries not yet renamed are removed: the old files stay
    WholeFileBatch(const WholeFileBatch&) = delete;
    WholeFileBatch& operator=(const WholeFileBatch&) = delete;

    // Before the first Add: the commit writes its note at `notePath` (a name of the caller's own, whose
    // folder exists). Paths below `root` are noted relative to it, so that a data folder moved (a stick
    // mounted elsewhere) is still found.
    void KeepNote(const std::string& notePath, const std::string& root = {});
    // Writes `bytes` to a new temporary file next to `path`. On failure nothing of this file is kept
    // and the files added before stay in the batch. `modified` (nanoseconds since 1970), when given, is
    // the new file's modification time (a copy that keeps its age).
    FileResult Add(const std::string& path, std::string_view bytes, long long modified = -1);
    // Syncs, renames and syncs the folders; the batch is empty afterwards. On a failed sync no target
    // is touched; on a failed rename the other files are still renamed. The first failure is returned.
    // With a note: a failure before the note leaves every target as it was; a rename that fails is tried
    // once more, and one that fails again, or a folder sync that fails, leaves the note for the next start
    // (or the next batch with that note) to finish. A note that cannot be removed is left to it too: the
    // files are in place.
    FileResult Commit();
    // Drops every temporary not yet renamed.
    void Cancel();
    size_t Count() const { return m_files.size(); }
    // The number of the file (in the order added) a failure of the last Commit concerns: -1 for none of
    // them (a folder, the note).
    int FailedFile() const { return m_failedFile; }
    // Whether the last Commit failed after its note was written and left the note: the batch is decided and
    // the next start (or the next batch with that note) puts every file in place; the failure is told so.
    bool LeftForNextStart() const { return m_leftForNextStart; }

private:
    struct Folder {
        std::string path;
        int fd = -1;
    };
    struct File {
        std::string target;
        std::string temporary;
        std::string size, fresh, old;  // noted batches: the fingerprints
    };
    FileResult OpenFolderOf(const std::string& target);
    static FileResult SyncFolderOpen(const Folder& folder);
    void CloseFolders();
    std::string NoteText() const;

    std::vector<Folder> m_folders;
    std::vector<File> m_files;
    std::string m_note, m_root;
    int m_failedFile = -1;
    bool m_leftForNextStart = false;
};

// What a start found of a noted batch stopped before its end (a crash, a power cut), and did.
struct NotedBatchEnd {
    bool noted = false;                   // a note was there
    std::vector<std::string> placed;      // targets whose new content this run put in place
    std::vector<std::string> foundPlaced; // targets whose new content the batch had put in place before it stopped
    std::vector<std::string> notPlaced;   // targets left as they were: their new content was not whole
    std::vector<std::string> newerKept;   // targets saved again since by someone else: left as they are
    bool noteDamaged = false;             // the note could not be read as one: dropped, nothing else known
    FileResult failure;                   // a step that failed: the note stays for the next try
};
// Finishes the batch the note at `notePath` names (nothing but one stat when there is none): when every
// temporary it names is whole (or already in place), each is put in place, unless its target no longer
// holds what it held before the batch (another workstation saved it since); otherwise every temporary is
// dropped and the targets keep their old content. Then the note goes. `root` as given to KeepNote.
NotedBatchEnd FinishNotedBatch(const std::string& notePath, const std::string& root = {});
// The same, telling what was done through `tell` once it is on the disk and before the note goes: a start
// stopped while it tells leaves the note, and the next start finds the files in place and tells it again.
// A removal of the note that fails after the telling is in the answer's `failure`.
NotedBatchEnd FinishNotedBatch(const std::string& notePath, const std::string& root,
                               const std::function<void(const NotedBatchEnd&)>& tell);

// The temporaries the note at `notePath` names (native paths; none when there is no note), so that a removal
// of leftovers keeps what a batch still to be finished needs. False when a note is there that cannot be read as
// one: what it names is not known, and no temporary may be taken for a leftover.
bool TemporariesNamedByNote(const std::string& notePath, const std::string& root,
                            std::vector<std::string>& temporaries);

// Whether a file name is one of the temporary names a whole-file save writes before its rename
// ("<name>.<8 letters or digits>.tmp~"): one left by a process that died is nobody's.
bool IsTemporaryFileName(const std::string& name);

// Reads a whole file into `bytes`. A file larger than `maxBytes` is refused (step Read, "file troppo
// grande") before any of it is read, so a file from outside can never fill the memory.
FileResult ReadWholeFile(const std::string& path, size_t maxBytes, std::string& bytes);
// Whether ReadWholeFile would read the file: it is opened and measured as ReadWholeFile does it, and
// refused as it would be (missing, not a regular file, larger than `maxBytes`), none of it read.
FileResult CheckWholeFileReadable(const std::string& path, size_t maxBytes);
// Reads the first `maxBytes` bytes of a file (all of it when it is shorter).
FileResult ReadFileStart(const std::string& path, size_t maxBytes, std::string& bytes);
// The same from a file the caller holds open (and keeps open for what it does next with it).
FileResult ReadFileStart(const RecordFile& file, size_t maxBytes, std::string& bytes);
// Whether `path` (found whatever its case) names a file that can be read, opened as every reader opens
// one; the failure says why not: not there, a folder, a pipe or a device, a file the user may not read.
FileResult CheckReadableFile(const std::string& path);

// The whole content in one call.
FileResult SaveWholeFile(const std::string& path, std::string_view bytes, Durability durability = Durability::Sync,
                         Spelling spelling = Spelling::OnDisk);
// How a copy is made: whether the copy keeps the source's modification time, and a reader that sees
// every block of the source as it is copied (a fingerprint made in the same pass). `newInPlace` for a
// new file in a folder of the caller's own (see WholeFileWriter::Open).
struct CopyOptions {
    bool keepModifiedTime = false;
    std::function<void(std::string_view)> seen;
    Durability durability = Durability::Sync;
    bool newInPlace = false;
    bool keepExisting = false;  // never replace a file: an existing target fails the copy (EEXIST)
    // A source larger than this fails the copy (EFBIG) before anything is written: measured on the open
    // file, so a file replaced after it was looked at is measured too. Negative: any size.
    long long maxBytes = -1;
};
// Copies `source` to `target` through a temporary file (the target is replaced only when the copy is
// complete). `sourceModified`, when given, receives the source's modification time as it was copied.
FileResult CopyWholeFile(const std::string& source, const std::string& target, const CopyOptions& options = {},
                         long long* sourceModified = nullptr);
// Renames over an existing name (found whatever its case), through the fault hook.
FileResult ReplaceFile(const std::string& from, const std::string& to);
// Renames to a name that must be free: an existing `to`, in any case (error EEXIST), is never replaced.
FileResult RenameToFreeName(const std::string& from, const std::string& to);
// Keeps the present content of `path` under a new temporary name next to it (`snapshot` receives the
// name): a hard link where the file system has them, else a full copy. A link is a true snapshot only
// because the file is then replaced by rename (never written in place) before anyone writes to it.
FileResult SnapshotFile(const std::string& path, std::string& snapshot);
// The data of a file written before (with Durability::Batch) on the disk; `name` names it in a failure.
// Many files are synced in one pass after all were written, each sync finding its file mostly written.
FileResult SyncFile(const std::string& path, const std::string& name);
// The names in a folder (files renamed into it) on the disk.
FileResult SyncFolder(const std::string& path);
// One sync per file system for a batch of many files (a backup): everything written to the file
// systems that hold the watched folders reaches the disk in one pass, however many files were written
// there, instead of one sync per file. A folder is watched before the batch writes into it: the
// descriptor kept then reports a write-back error of any file written to its file system afterwards.
// Other programs' unwritten data on those file systems are written too (as "sync" would).
class FileSystemSync {
public:
    FileSystemSync() = default;
    ~FileSystemSync();
    FileSystemSync(const FileSystemSync&) = delete;
    FileSystemSync& operator=(const FileSystemSync&) = delete;

    // Remembers the file system of `folder` (once per file system).
    FileResult Watch(const std::string& folder);
    // One sync of each watched file system; the first failure names the folder watched on it.
    FileResult Sync();
    // Forgets every file system.
    void Clear();

private:
    struct Watched {
        std::string folder;
        unsigned long long device = 0;
        int fd = -1;
    };
    std::vector<Watched> m_watched;
};
// Makes the folder `path`, with the parents it lacks when `withParents` (without, its parent must exist: a
// backup folder on a drive that is not mounted fails instead of appearing on the local disk). Each folder
// made is synced into its parent before anything is made inside it, so that nothing written there later
// (a note synced with its folder) can vanish with the folder after a power cut. A folder already there costs
// one status and no sync; something else at the name fails (EEXIST, ENOTDIR), and a failure leaves none of the
// folders it made. platform::MakeFolder and MakeOneFolder answer the same as a yes or no.
FileResult MakeFolderDurably(const std::string& path, bool withParents = true);
// Removes a file (a snapshot no longer wanted); a missing file is no failure.
FileResult RemoveFile(const std::string& path);
// Removes a file and puts the removal on the disk (its folder synced): a note whose going says that a
// step is over never comes back after a power cut. A missing file is no failure.
FileResult RemoveFileDurably(const std::string& path);

}  // namespace platform
