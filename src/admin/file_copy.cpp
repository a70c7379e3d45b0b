#include "admin/file_copy.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>

#include "core/company_data.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/sha256.h"
#include "platform/text_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace admin {

namespace {

// Inside the staging folder: its presence says every file of the batch is there and the renames
// may be finished.
constexpr const char* kReadyNote = "pronto.tmp~";

std::string InFolder(const std::string& folder, const std::string& name) {
    return NativeFolder(folder) + "/" + platform::NativePath(name);
}

}  // namespace

std::string NativeFolder(const std::string& folder) {
    std::string native = platform::NativePath(folder);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return native;
}

std::string StagingFolderOf(const std::string& folder) {
    std::string name = ".salvataggio-in-corso";
    if (core::MultiWorkstationEnabled) name += "-" + std::to_string(core::WorkstationNumber);
    return InFolder(folder, name + "~");
}

bool RecoverStagingFolder(const std::string& folder, StagedFiles what, const std::string& given) {
    const std::string stage = given.empty() ? StagingFolderOf(folder) : given;
    if (!platform::FolderExists(stage)) return true;
    const bool noted = platform::FileExists(InFolder(stage, kReadyNote));
    const bool finish = what == StagedFiles::Finish || (what == StagedFiles::ByNote && noted);
    for (const platform::FolderEntry& e : platform::ListFolder(stage)) {
        if (e.folder || e.name == kReadyNote) continue;
        const std::string from = InFolder(stage, e.name);
        // A rename that fails now is tried again by the next batch: the staged file is the newer copy.
        if (finish) {
            (void)platform::ReplaceFile(from, core::BuildPath(folder, e.name));
        } else {
            (void)platform::RemoveFile(from);
        }
    }
    if (platform::ListFolder(stage).size() <= 1) {
        (void)platform::RemoveFile(InFolder(stage, kReadyNote));
        platform::RemoveEmptyFolder(stage);
    }
    return !platform::FolderExists(stage);
}

CopyBatch::~CopyBatch() { Discard(); }

CopyBatch::Folder* CopyBatch::FindFolder(const std::string& folder) {
    const std::string key = NativeFolder(folder);
    for (Folder& f : m_folders)
        if (f.target == key) return &f;
    return nullptr;
}

const CopyBatch::Folder* CopyBatch::FindFolder(const std::string& folder) const {
    return const_cast<CopyBatch*>(this)->FindFolder(folder);
}

CopyBatch::Folder* CopyBatch::Prepare(const std::string& folder) {
    Folder* f = FindFolder(folder);
    if (!f) {
        Folder added;
        added.target = NativeFolder(folder);
        m_folders.push_back(std::move(added));
        f = &m_folders.back();
    }
    if (f->stage.empty()) {
        const std::string stage = StagingFolderOf(f->target);
        RecoverStagingFolder(f->target);
        if (!platform::MakeOneFolder(stage)) {
            Fail("Impossibile creare la cartella " + stage);
            return nullptr;
        }
        f->stage = stage;
    }
    return f;
}

void CopyBatch::Note(Folder& f, Staged staged) {
    m_synced = false;
    const auto [at, added] = f.byName.emplace(staged.name, f.files.size());
    if (added)
        f.files.push_back(std::move(staged));
    else
        f.files[at->second] = std::move(staged);
}

CopyBatch::Copy CopyBatch::CopyFile(const std::string& source, const std::string& folder, const std::string& name) {
    if (Failed()) return Copy::Failed;
    const std::string from = platform::FindPathCaseInsensitive(source);
    if (!platform::FileExists(from)) return Copy::SourceMissing;
    // A file is never copied onto itself (a restore from the archive folder into it).
    if (core::TrimUpper(from) == core::TrimUpper(core::BuildPath(folder, name))) return Copy::SourceMissing;
    Folder* f = Prepare(folder);
    if (!f) return Copy::Failed;
    // The one place every file of a backup, a restore or a support folder is copied: the copy keeps the
    // source's age and is fingerprinted in the same pass.
    core::Sha256 digest;
    Staged staged;
    staged.name = name;
    staged.size = 0;
    platform::CopyOptions options;
    options.keepModifiedTime = true;
    // Synced all together before the batch is noted complete (Commit): a sync per file would cost more
    // than the copy itself.
    options.durability = platform::Durability::Batch;
    options.seen = [&digest, &staged](std::string_view bytes) {
        digest.Update(bytes);
        staged.size += static_cast<long long>(bytes.size());
    };
    const std::string to = InFolder(f->stage, name);
    const platform::FileResult copied = platform::CopyWholeFile(from, to, options);
    if (!copied) {
        if (copied.Step() == platform::FileStep::Open && copied.Error() == ENOENT &&
            platform::NativePath(copied.Path()) == platform::NativePath(from))
            return Copy::SourceMissing;
        Fail(copied.Text());
        return Copy::Failed;
    }
    staged.modified = platform::FileModifiedTime(to);
    staged.sha256 = digest.FinishHex();
    Note(*f, std::move(staged));
    ++m_copied;
    return Copy::Done;
}

std::string CopyBatch::StageNewFile(const std::string& folder, const std::string& name) {
    if (Failed()) return {};
    Folder* f = Prepare(folder);
    if (!f) return {};
    Staged staged;
    staged.name = name;
    Note(*f, std::move(staged));
    return InFolder(f->stage, name);
}

bool CopyBatch::StageBytes(const std::string& folder, const std::string& name, std::string_view bytes) {
    const std::string path = StageNewFile(folder, name);
    if (path.empty()) return false;
    const platform::FileResult saved = platform::SaveWholeFile(path, bytes);
    if (!saved) Fail(saved.Text());
    return saved.Ok();
}

const CopyBatch::Staged* CopyBatch::Find(const std::string& folder, const std::string& name) const {
    const Folder* f = FindFolder(folder);
    if (!f) return nullptr;
    const auto at = f->byName.find(name);
    return at == f->byName.end() ? nullptr : &f->files[at->second];
}

const std::vector<CopyBatch::Staged>& CopyBatch::StagedIn(const std::string& folder) const {
    static const std::vector<Staged> kNone;
    const Folder* f = FindFolder(folder);
    return f ? f->files : kNone;
}

std::vector<std::string> CopyBatch::TargetFolders() const {
    std::vector<std::string> folders;
    for (const Folder& f : m_folders)
        if (!f.stage.empty()) folders.push_back(f.target);
    return folders;
}

void CopyBatch::MarkFolder(const std::string& folder) {
    if (Folder* f = FindFolder(folder)) {
        f->marker = true;
        return;
    }
    // A folder that receives no file still gets its marker; its staging folder is made only when a
    // file comes.
    Folder f;
    f.target = NativeFolder(folder);
    f.marker = true;
    m_folders.push_back(std::move(f));
}

void CopyBatch::Fail(const std::string& reason) {
    if (m_failure.empty()) m_failure = reason.empty() ? std::string("copia non riuscita") : reason;
}

bool CopyBatch::SyncStaged() {
    if (Failed()) {
        Discard();
        return false;
    }
    for (const Folder& f : m_folders) {
        for (const Staged& staged : f.files) {
            const platform::FileResult synced =
                platform::SyncFile(InFolder(f.stage, staged.name), InFolder(f.target, staged.name));
            if (!synced) {
                Fail(synced.Text());
                Discard();
                return false;
            }
        }
    }
    m_synced = true;
    return true;
}

bool CopyBatch::Commit() {
    // Every staged copy on the disk first, in one pass (the disk has been writing them since they were
    // made); then every staging folder says it is complete, then the renames: a stop in between is
    // finished by the next batch, never undone half-way.
    if ((Failed() || !m_synced) && !SyncStaged()) return false;
    for (const Folder& f : m_folders) {
        if (f.stage.empty()) continue;
        const platform::FileResult noted =
            platform::SaveWholeFile(InFolder(f.stage, kReadyNote), "", platform::Durability::OnClose);
        if (!noted) {
            Fail(noted.Text());
            Discard();
            return false;
        }
    }
    for (Folder& f : m_folders) {
        if (f.stage.empty()) continue;
        for (const Staged& staged : f.files) {
            const platform::FileResult moved =
                platform::ReplaceFile(InFolder(f.stage, staged.name), core::BuildPath(f.target, staged.name));
            if (!moved) {
                Fail(moved.Text());
                m_folders.clear();  // what is left stays staged with its note, for the next batch
                return false;
            }
        }
        // The new names reach the disk before the staging folder, whose note would finish them, goes.
        if (const platform::FileResult synced = platform::SyncFolder(f.target); !synced) {
            Fail(synced.Text());
            m_folders.clear();
            return false;
        }
        (void)platform::RemoveFile(InFolder(f.stage, kReadyNote));
        platform::RemoveEmptyFolder(f.stage);
        f.stage.clear();
        f.files.clear();
        f.byName.clear();
    }
    for (const Folder& f : m_folders) {
        // The marker only tells the user when the folder was last written; a marker that cannot be
        // written does not undo the copy.
        if (f.marker)
            (void)platform::SaveWholeFile(core::BuildPath(f.target, kBackupMarkerName), BuildBackupMarkerLine() + "\r\n",
                                          platform::Durability::OnClose);
    }
    m_folders.clear();
    return true;
}

void CopyBatch::Discard() {
    for (const Folder& f : m_folders) {
        if (f.stage.empty()) continue;
        for (const Staged& staged : f.files) (void)platform::RemoveFile(InFolder(f.stage, staged.name));
        platform::RemoveEmptyFolder(f.stage);
    }
    m_folders.clear();
}

std::string BuildBackupMarkerLine() {
    return " >>> Ultimo salvataggio >>> " +
           platform::FromQt(QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"));
}

bool IsBackupSkippedExtension(const std::string& fileName) {
    std::string ext = core::TrimUpper(core::GetFileExtension(core::GetFileNameOfPath(fileName)));
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (ext.size() != 2 && ext.size() != 3) return true;
    static const char* const kSkipped[] = {"EXE", "DLL", "HLP", "RTF", "INF", "DB", "CAP"};
    return std::any_of(std::begin(kSkipped), std::end(kSkipped), [&ext](const char* s) { return ext == s; });
}

bool EnsureTargetFolder(const std::string& folder) {
    const std::string f = core::TrimBlanks(folder);
    if (f.empty()) return false;
    return platform::MakeOneFolder(core::ResolveFolder(f));
}

bool CopyFileIfNewer(CopyBatch& batch, const std::string& targetFolder, const std::string& sourcePath,
                     long long sourceTime) {
    const std::string name = core::GetFileNameOfPath(sourcePath);
    if (name.empty() || IsBackupSkippedExtension(name)) return false;
    if (core::BackupNewerFilesOnly) {
        // A copy made earlier in this run is newer than any source.
        if (batch.IsStaged(targetFolder, name)) return false;
        // Copies keep their source's time: the same time and size is the same file. Any other copy is
        // replaced, also a newer one (the source may be an older file put back by a restore).
        const std::string copy = core::BuildPath(targetFolder, name);
        const long long copyTime = platform::FileModifiedTime(copy);
        if (copyTime >= 0 && copyTime == sourceTime && platform::FileSize(copy) == platform::FileSize(sourcePath))
            return false;
    }
    return batch.CopyFile(sourcePath, targetFolder, name) == CopyBatch::Copy::Done;
}

bool CopyEntries(CopyBatch& batch, const std::string& source, const std::string& target, const std::string& mask,
                 const std::function<void(const std::string&)>& copied) {
    const std::string m = core::TrimBlanks(mask).empty() ? std::string("*.*") : mask;
    const std::string from = core::ResolveFolder(source);
    bool found = false;
    for (const platform::FolderEntry& e : platform::ListFolder(from)) {
        if (!platform::MatchesFileMask(e.name, m)) continue;
        found = true;
        if (e.folder || batch.Failed()) continue;
        if (CopyFileIfNewer(batch, target, InFolder(from, e.name), e.modified) && copied) copied(e.name);
    }
    return found;
}

FolderCopy CopyFolderFilesChecked(CopyBatch& batch, const std::string& source, const std::string& target,
                                  const std::string& mask, bool showWait) {
    if (!EnsureTargetFolder(target)) return FolderCopy::TargetMissing;
    const std::string to = core::ResolveFolder(core::TrimBlanks(target));
    if (showWait) core::ShowWait("Copia di backup su " + to);
    batch.MarkFolder(to);
    const bool found = CopyEntries(batch, source, to, mask);
    if (showWait) core::HideWait();
    return found ? FolderCopy::Done : FolderCopy::NothingFound;
}

bool CopyFolderFiles(CopyBatch& batch, const std::string& source, const std::string& target, const std::string& mask,
                     bool showWait) {
    return CopyFolderFilesChecked(batch, source, target, mask, showWait) == FolderCopy::Done;
}

bool CopyFolderFilesAlways(CopyBatch& batch, const std::string& source, const std::string& target,
                           const std::string& mask, bool showWait) {
    const bool kept = core::BackupNewerFilesOnly;
    core::BackupNewerFilesOnly = false;
    const bool result = CopyFolderFiles(batch, source, target, mask, showWait);
    core::BackupNewerFilesOnly = kept;
    return result;
}

}  // namespace admin
