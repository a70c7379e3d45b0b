#pragma once
// The copies of one run of the backup, the restore or the support folder, made as one batch: every
// file is first copied into a staging folder inside its target folder, with the marker "0-Data.txt" and the
// set's folders, and only when the whole batch was copied are they put into place. A copy that fails
// half-way (a full disk, a drive pulled out, a file that cannot be read) leaves every target folder
// exactly as the previous run left it.
//
// Every staged file reaches the disk in one sync pass per file system before the batch notes that it
// is complete (a note in each staging folder, itself on disk before the first rename); then the
// renames, and one more pass for the new names. A run stopped before its note leaves the old files,
// and its staged files are dropped by whoever comes next; a run stopped during the renames is
// finished by the next batch writing into that folder, by the next start (backup folders) or by a
// restore reading it, so a target holds either the old set or the new one. While a batch lives it
// holds its staging folders (an operating-system lock on a file inside each), and nobody else touches
// them.
//
// Every copy keeps its source's modification time and is fingerprinted (SHA-256) as it is made, in the
// same pass: a backup lists what it holds, a restore checks what it takes against that list.
//
// The staging folder is ".salvataggio-in-corso~" inside each target folder (with the workstation number when several
// share the folder), each file written there under its own name: no temporary file, no rename. A backup gives the batch
// its set's folder as root (SetRoot): every folder of the set is staged inside the root's one staging folder, so one
// note decides for every file; a staged folder whose target holds no file goes into place in one rename. The note is
// "pronto.tmp~" (naming what the commit removes, RemoveOnCommit); the sync pass is platform::FileSystemSync (syncfs on
// a descriptor opened before the copies, so it reports their write-back errors). Copies are written with
// platform::Durability::Batch (a file of 1 MB or more starts its writing at once, small ones wait for the pass). The
// staging folder's hold is a platform::LivenessHold on "in-uso.tmp~"; a batch meeting another workstation's batch at
// work in the same folder fails instead of mixing the two. Stopped batches of the backup folders the program knows (the
// three periodic ones, the exchange folder and its "Salvataggio ..." folders) are finished at start
// (FinishStoppedBackups). A backup folder is made one level only: a drive that is not mounted is never recreated on the
// local disk. bench/backup_bench.cpp measures a set against cp -r + sync.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_find.h"
#include "platform/liveness.h"
#include "platform/whole_file.h"

namespace admin {

// The marker each committed folder of a backup receives.
inline constexpr const char* kBackupMarkerName = "0-Data.txt";

class CopyBatch {
public:
    CopyBatch() = default;
    ~CopyBatch();  // what was not committed is dropped
    CopyBatch(const CopyBatch&) = delete;
    CopyBatch& operator=(const CopyBatch&) = delete;

    // Every folder of the batch inside `folder` is staged inside the staging folder of `folder`, under
    // its path there, so that one note decides for all of them (a backup set: its list and its files
    // are committed together, never the list of one run with the files of another).
    void SetRoot(const std::string& folder);

    enum class Copy { Done, SourceMissing, Failed };
    // Copies `source` into `folder` under `name` (staged). A source that no longer exists is skipped;
    // any other failure makes the whole batch fail (later copies are skipped).
    Copy CopyFile(const std::string& source, const std::string& folder, const std::string& name);
    // A file of the batch that the caller writes itself: the path to write it to (in the staging
    // folder), empty when the staging folder cannot be made (the batch has failed).
    std::string StageNewFile(const std::string& folder, const std::string& name);
    // A file of the batch with the given content.
    bool StageBytes(const std::string& folder, const std::string& name, std::string_view bytes);

    // What the batch holds for a file of a folder.
    struct Staged {
        std::string name;
        long long size = -1;
        long long modified = -1;
        std::string sha256;  // empty for files the caller wrote
    };
    // The staged file (null when the batch holds none of that name for the folder).
    const Staged* Find(const std::string& folder, const std::string& name) const;
    bool IsStaged(const std::string& folder, const std::string& name) const { return Find(folder, name); }
    // The staged files of a folder, in the order they came (valid until the batch changes).
    const std::vector<Staged>& StagedIn(const std::string& folder) const;
    // The folders that received a staged file.
    std::vector<std::string> TargetFolders() const;
    // The marker "0-Data.txt" is staged for the folder when the batch is sealed and goes into place with the
    // files (a stopped commit finished by the next start too).
    void MarkFolder(const std::string& folder);
    // A folder of the set made only when the batch is committed (before its files go in): a batch that
    // fails leaves no folder of its own in the target. Staged (empty) when the batch is sealed, so that a
    // stopped commit finished by the next start makes it too.
    void MakeOnCommit(const std::string& folder);
    // A file of the folder that the commit removes after the staged files are in place (a restore gives
    // the data back as they were: what was made later goes). Removed also when a stopped commit is
    // finished.
    void RemoveOnCommit(const std::string& folder, const std::string& name);
    // Makes the batch fail with a reason (a target folder that cannot be made, for instance).
    void Fail(const std::string& reason);
    // A file of the data that the batch cannot take for what stands at its name (a folder, a pipe, a device,
    // a file the user may not read) makes it fail, told for what it is: a set without it would be taken for
    // whole. A name where nothing stands is no failure.
    void FailForWhatStandsAt(const std::string& path);
    bool Failed() const { return !m_failure.empty(); }
    const std::string& FailureText() const { return m_failure; }
    int CopiedFiles() const { return m_copied; }

    // Every staged file on the disk and the batch noted complete in each staging folder: from here a
    // stopped run is finished, never undone. False (and nothing kept) when the batch had failed or the
    // disk refused. Commit seals first when it was not.
    bool Seal();
    // Moves every staged file into its folder, removes what RemoveOnCommit named, then writes the
    // markers. False when the batch had failed (nothing is moved) or a rename failed (the rest is
    // finished by the next batch).
    bool Commit();
    // Drops every staged file: the target folders stay as they were.
    void Discard();

private:
    struct Folder {
        std::string target;
        std::string stage;
        std::vector<Staged> files;
        std::unordered_map<std::string, size_t> byName;  // where each name stands in `files`
        std::vector<std::string> removals;
        std::unique_ptr<platform::LivenessHold> hold;  // of the staging folder, while the batch lives
        bool nested = false;                           // staged inside the root's staging folder
        bool moved = false;                            // went into place inside another staged folder
        bool marker = false;
    };
    bool MakeStage(Folder& f);
    Folder* Prepare(const std::string& folder);
    Folder* FindFolder(const std::string& folder);
    const Folder* FindFolder(const std::string& folder) const;
    void Note(Folder& f, Staged staged);
    bool MoveStagedFolder(const Folder& f);

    void Release(Folder& f);

    std::vector<Folder> m_folders;
    std::vector<std::string> m_madeOnCommit;
    std::string m_root;
    // The file systems of the staging folders: each synced once per pass.
    platform::FileSystemSync m_sync;
    std::string m_failure;
    int m_copied = 0;
    bool m_sealed = false;
};

// A folder in one spelling, the one the batch compares folders in: native separators, no final one.
std::string NativeFolder(const std::string& folder);

// The staging folder of a target folder (one per workstation, so that workstations backing up the
// same shared folder never meet in it).
std::string StagingFolderOf(const std::string& folder);
// What to do with the files a stopped batch left in a staging folder.
enum class StagedFiles {
    ByNote,  // moved into place when the batch had noted that it was complete, else dropped
    Finish,  // moved into place (the run that made them knows they were complete)
    Drop,    // dropped
};
// Finishes (or drops) what a stopped batch left in the folder's staging folder (`stage`, or the one
// StagingFolderOf gives now). True when nothing is left in it; a staging folder that a batch at work
// holds is left as it is (false). `tellFinished`, when given, is called once a batch that had noted it was
// complete is in place and on the disk, before its note goes: stopped meanwhile, the next one tells again.
bool RecoverStagingFolder(const std::string& folder, StagedFiles what = StagedFiles::ByNote,
                          const std::string& stage = {}, const std::function<void()>& tellFinished = {});
// What stopped batches of any workstation left in the folder, finished or dropped by their notes.
enum class StagingLeft {
    None,   // no staging folder is left
    InUse,  // a batch at work holds one (another workstation writing into the folder now)
    Stuck,  // a stopped batch could not be finished now (a rename the disk refused)
};
StagingLeft RecoverStagingFolders(const std::string& folder, const std::function<void()>& tellFinished = {});
// Whether a name is that of a staging folder.
bool IsStagingFolderName(const std::string& name);

// The filter of the copies: every file the program or the user put in the data folders is copied, whatever
// its extension (a receipt ".jpeg" or a contract ".docx" taken into a year folder, a name without one);
// left out are only program files ("EXE", "DLL", "HLP", "INF", "CAP") and the system's "DB" thumbnails,
// and the program's own temporary files and notes, whose names end in "~" (core::IsLeftOutOfBackups, the
// same rule that keeps the program from taking such files into its folders).
bool IsBackupSkippedExtension(const std::string& fileName);
// What sets made by earlier versions of the program left out: names whose extension is not of two or three
// characters. A set whose list names none of them may be one of those (see BackupContents).
bool WasLeftOutByEarlierBackups(const std::string& fileName);

// The target folder made when missing: trimmed, a "." name resolved, one level only. Fails when it is
// blank (ENOENT) or cannot be made, saying why.
platform::FileResult EnsureTargetFolder(const std::string& folder);

// Copies one file into a folder under its own name through the batch, applying the extension filter
// and, while `BackupNewerFilesOnly` is on, the rule that keeps a copy already made of the same file: a
// copy with the source's modification time (`sourceTime`, kept by every copy) and size is kept. True
// when it copied.
bool CopyFileIfNewer(CopyBatch& batch, const std::string& targetFolder, const std::string& sourcePath,
                     long long sourceTime);

// What a folder copy found.
enum class FolderCopy {
    Done,           // at least one entry matched the mask (copied or not)
    NothingFound,   // the source has no entry matching the mask (or cannot be read)
    TargetMissing,  // the target folder could not be made
};
// Every top-level entry of `source` matching `mask` through CopyFileIfNewer into `target` (which must
// exist), the workstations' shared files left out; `copied` is called with the name of each file
// copied. No marker, no wait window.
bool CopyEntries(CopyBatch& batch, const std::string& source, const std::string& target, const std::string& mask,
                 const std::function<void(const std::string&)>& copied = {});
// The folder copy of the backup: the target made (one level), the marker noted, the wait window
// "Copia di backup su " + target with `showWait`, the entries copied.
FolderCopy CopyFolderFilesChecked(CopyBatch& batch, const std::string& source, const std::string& target,
                                  const std::string& mask, bool showWait);
// True unless the target could not be made or nothing matched.
bool CopyFolderFiles(CopyBatch& batch, const std::string& source, const std::string& target, const std::string& mask,
                     bool showWait);
// The same with `BackupNewerFilesOnly` off for the call.
bool CopyFolderFilesAlways(CopyBatch& batch, const std::string& source, const std::string& target,
                           const std::string& mask, bool showWait);

// The marker line: " >>> Ultimo salvataggio >>> " and the date and time.
std::string BuildBackupMarkerLine();

}  // namespace admin
