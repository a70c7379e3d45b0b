#pragma once
// The copies of one run of the backup, the restore or the support folder, made as one batch: every
// file is first copied into a staging folder inside its target folder, and only when the whole batch
// was copied are the files renamed into place and the marker "0-Data.txt" written. A copy that fails
// half-way (a full disk, a drive pulled out, a file that cannot be read) leaves every target folder
// exactly as the previous run left it.
//
// A run stopped during the renames leaves a note in the staging folder; the next batch that writes
// into that folder finishes the renames first, so a target holds either the old set or the new one.
#include <functional>
#include <string>
#include <vector>

namespace admin {

class CopyBatch {
public:
    CopyBatch() = default;
    ~CopyBatch();  // what was not committed is dropped
    CopyBatch(const CopyBatch&) = delete;
    CopyBatch& operator=(const CopyBatch&) = delete;

    enum class Copy { Done, SourceMissing, Failed };
    // Copies `source` into `folder` under `name` (staged). A source that no longer exists is skipped;
    // any other failure makes the whole batch fail (later copies are skipped).
    Copy CopyFile(const std::string& source, const std::string& folder, const std::string& name);
    // True when `name` is already staged for `folder` in this batch.
    bool IsStaged(const std::string& folder, const std::string& name) const;
    // The marker "0-Data.txt" is written into the folder when the batch is committed.
    void MarkFolder(const std::string& folder);
    // Makes the batch fail with a reason (a target folder that cannot be made, for instance).
    void Fail(const std::string& reason);
    bool Failed() const { return !m_failure.empty(); }
    const std::string& FailureText() const { return m_failure; }
    int CopiedFiles() const { return m_copied; }

    // Moves every staged file into its folder, then writes the markers. False when the batch had
    // failed (nothing is moved) or a rename failed (the rest is finished by the next batch).
    bool Commit();
    // Drops every staged file: the target folders stay as they were.
    void Discard();

private:
    struct Folder {
        std::string target;
        std::string stage;
        std::vector<std::string> names;
        bool marker = false;
    };
    Folder* Prepare(const std::string& folder);
    Folder* Find(const std::string& folder);
    const Folder* Find(const std::string& folder) const;

    std::vector<Folder> m_folders;
    std::string m_failure;
    int m_copied = 0;
};

// The staging folder of a target folder (one per workstation, so that workstations backing up the
// same shared folder never meet in it).
std::string StagingFolderOf(const std::string& folder);
// Finishes (or drops) what a stopped batch left in the folder's staging folder.
void RecoverStagingFolder(const std::string& folder);

// The extension filter of the copies: only files whose extension has two or three characters and is
// none of "EXE", "DLL", "HLP", "RTF", "INF", "DB", "CAP" are copied.
bool IsBackupSkippedExtension(const std::string& fileName);

// The target folder made when missing: trimmed, a "." name resolved, one level only. False when it
// is blank or cannot be made.
bool EnsureTargetFolder(const std::string& folder);

// Copies one file into a folder under its own name through the batch, applying the extension filter
// and, while `BackupNewerFilesOnly` is on, the newer-only rule (a copy whose time is not earlier than
// `sourceTime` is kept). True when it copied.
bool CopyFileIfNewer(CopyBatch& batch, const std::string& targetFolder, const std::string& sourcePath,
                     long long sourceTime);

// What a folder copy found.
enum class FolderCopy {
    Done,           // at least one entry matched the mask (copied or not)
    NothingFound,   // the source has no entry matching the mask (or cannot be read)
    TargetMissing,  // the target folder could not be made
};
// Every top-level entry of `source` matching `mask` through CopyFileIfNewer into `target` (which must
// exist); `copied` is called with the name of each file copied. No marker, no wait window.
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
