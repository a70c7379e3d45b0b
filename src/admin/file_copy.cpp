#include "admin/file_copy.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>

#include "admin/backup_checks.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/command_failure.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/sha256.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "platform/text_file.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace admin {

namespace {

constexpr const char* kStagingName = ".salvataggio-in-corso";
// Inside the staging folder: its presence says every file of the batch is on disk and the renames may
// be finished; its lines name the files the commit removes.
constexpr const char* kReadyNote = "pronto.tmp~";
// Inside the staging folder: held (an operating-system lock on its first byte) while the batch lives.
constexpr const char* kInUseNote = "in-uso.tmp~";

std::string InFolder(const std::string& folder, const std::string& name) {
    return NativeFolder(folder) + "/" + platform::NativePath(name);
}

std::string JoinRelative(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

bool IsStageNote(const std::string& name) { return name == kReadyNote || name == kInUseNote; }

// A staging folder held by a batch at work (of this process or another).
bool IsStageInUse(const std::string& stage) {
    return platform::LivenessOf(InFolder(stage, kInUseNote), 0) == platform::Liveness::Alive;
}

}  // namespace

std::string NativeFolder(const std::string& folder) {
    std::string native = platform::NativePath(folder);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return native;
}

std::string StagingFolderOf(const std::string& folder) {
    std::string name = kStagingName;
    if (core::MultiWorkstationEnabled) name += "-" + std::to_string(core::WorkstationNumber);
    return InFolder(folder, name + "~");
}

bool IsStagingFolderName(const std::string& name) {
    return name.size() > std::string(kStagingName).size() && name.rfind(kStagingName, 0) == 0 && name.back() == '~';
}

namespace {

// The files under a staging folder, by their path inside it ("Xml/Anno_2018/x.xml" for a set's folder
// staged inside the set's own staging folder), the notes of its top level left out; and its folders (a set's
// folder that receives no file is staged empty), parents first.
void ListStagedFiles(const std::string& stage, const std::string& relative, std::vector<std::string>& files,
                     std::vector<std::string>& folders) {
    for (const platform::FolderEntry& e : platform::ListFolder(relative.empty() ? stage : InFolder(stage, relative))) {
        const std::string path = JoinRelative(relative, e.name);
        if (e.folder) {
            folders.push_back(path);
            ListStagedFiles(stage, path, files, folders);
        } else if (!relative.empty() || !IsStageNote(e.name)) {
            files.push_back(path);
        }
    }
}

}  // namespace

bool RecoverStagingFolder(const std::string& folder, StagedFiles what, const std::string& given,
                          const std::function<void()>& tellFinished) {
    const std::string stage = given.empty() ? StagingFolderOf(folder) : given;
    if (!platform::FolderExists(stage)) return true;
    if (IsStageInUse(stage)) return false;
    const std::string note = InFolder(stage, kReadyNote);
    const bool noted = platform::FileExists(note);
    const bool finish = what == StagedFiles::Finish || (what == StagedFiles::ByNote && noted);
    std::vector<std::string> files, folders, removals;
    ListStagedFiles(stage, "", files, folders);
    if (finish && noted) (void)platform::ReadTextLines(note, removals);
    bool moved = true;
    // The set's folders first, those that receive no file too: finished, the set is what its run would have made.
    if (finish)
        for (const std::string& inside : folders) moved = platform::MakeFolder(InFolder(folder, inside)) && moved;
    for (const std::string& file : files) {
        const std::string from = InFolder(stage, file);
        // A rename that fails now is tried again by the next batch: the staged file is the newer copy.
        if (finish) {
            const std::string to = InFolder(folder, file);
            const size_t slash = to.rfind('/');
            if (slash != std::string::npos) (void)platform::MakeFolder(to.substr(0, slash));
            moved = platform::ReplaceFile(from, to).Ok() && moved;
        } else {
            (void)platform::RemoveFile(from);
        }
    }
    if (finish) {
        for (const std::string& name : removals)
            if (!name.empty()) (void)platform::RemoveFile(InFolder(folder, name));
        // The new names on disk before the note that would finish them goes.
        platform::FileSystemSync sync;
        if (!moved || !sync.Watch(folder) || !sync.Sync()) return false;
        if (noted && tellFinished) tellFinished();
    }
    (void)platform::RemoveFile(InFolder(stage, kReadyNote));
    (void)platform::RemoveFile(InFolder(stage, kInUseNote));
    // Nothing but empty folders is left in it.
    (void)platform::RemoveFolderTree(stage);
    return !platform::FolderExists(stage);
}

StagingLeft RecoverStagingFolders(const std::string& folder, const std::function<void()>& tellFinished) {
    StagingLeft left = StagingLeft::None;
    for (const platform::FolderEntry& e : platform::ListFolder(NativeFolder(folder))) {
        if (!e.folder || !IsStagingFolderName(e.name)) continue;
        const std::string stage = InFolder(folder, e.name);
        if (RecoverStagingFolder(folder, StagedFiles::ByNote, stage, tellFinished)) continue;
        if (IsStageInUse(stage))
            left = StagingLeft::InUse;
        else if (left == StagingLeft::None)
            left = StagingLeft::Stuck;
    }
    return left;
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

void CopyBatch::SetRoot(const std::string& folder) { m_root = NativeFolder(folder); }

bool CopyBatch::MakeStage(Folder& f) {
    // What stopped batches left in the folder is finished or dropped first. A batch of another
    // workstation at work in the same folder is never mixed with this one: this one fails.
    switch (RecoverStagingFolders(f.target)) {
    case StagingLeft::None: break;
    case StagingLeft::InUse: Fail("Nella cartella " + f.target + " \xE8 in corso un altro salvataggio"); return false;
    case StagingLeft::Stuck:
        Fail("Nella cartella " + f.target + " \xE8 rimasta una copia non completata che non si riesce a completare");
        return false;
    }
    const std::string stage = StagingFolderOf(f.target);
    if (const platform::FileResult made = platform::MakeFolderDurably(stage, false); !made) {
        Fail(core::FolderNotMadeText(made, stage));
        return false;
    }
    // Held while the batch lives (a folder whose file system has no locks goes on unheld).
    f.hold = std::make_unique<platform::LivenessHold>();
    (void)f.hold->Hold(InFolder(stage, kInUseNote), 0);
    f.stage = stage;
    if (const platform::FileResult watched = m_sync.Watch(stage); !watched) {
        Fail(watched.Text());
        return false;
    }
    return true;
}

CopyBatch::Folder* CopyBatch::Prepare(const std::string& folder) {
    const std::string target = NativeFolder(folder);
    // A folder inside the root is staged inside the root's staging folder, under its own path there.
    std::string inRoot;
    const bool nested = !m_root.empty() && target.size() > m_root.size() + 1 &&
                        target.compare(0, m_root.size(), m_root) == 0 && target[m_root.size()] == '/';
    std::string rootStage;
    if (nested) {
        const Folder* root = Prepare(m_root);
        if (!root) return nullptr;
        rootStage = root->stage;
        inRoot = target.substr(m_root.size() + 1);
    }
    Folder* f = FindFolder(target);
    if (!f) {
        Folder added;
        added.target = target;
        m_folders.push_back(std::move(added));
        f = &m_folders.back();
    }
    if (!f->stage.empty()) return f;
    if (!nested) return MakeStage(*f) ? f : nullptr;
    // Staging folders that older runs left in the folder itself are dealt with as anywhere else.
    if (RecoverStagingFolders(target) != StagingLeft::None) {
        Fail("Nella cartella " + target + " \xE8 rimasta una copia non completata che non si riesce a completare");
        return nullptr;
    }
    const std::string stage = InFolder(rootStage, inRoot);
    if (const platform::FileResult made = platform::MakeFolderDurably(stage); !made) {
        Fail(core::FolderNotMadeText(made, stage));
        return nullptr;
    }
    f->stage = stage;
    f->nested = true;
    return f;
}

void CopyBatch::Note(Folder& f, Staged staged) {
    m_sealed = false;  // a file staged after the seal needs another
    const auto [at, added] = f.byName.emplace(staged.name, f.files.size());
    if (added)
        f.files.push_back(std::move(staged));
    else
        f.files[at->second] = std::move(staged);
}

CopyBatch::Copy CopyBatch::CopyFile(const std::string& source, const std::string& folder, const std::string& name) {
    if (Failed()) return Copy::Failed;
    const std::string from = platform::FindPathCaseInsensitive(source);
    // A file is never copied onto itself (a restore from the archive folder into it).
    if (core::TrimUpper(from) == core::TrimUpper(InFolder(folder, name))) return Copy::SourceMissing;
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
    // Synced all together before the batch is noted complete (Seal): a sync per file would cost more
    // than the copy itself. The staging folder is the batch's own: the copy is written under its name.
    options.durability = platform::Durability::Batch;
    options.newInPlace = true;
    options.seen = [&digest, &staged](std::string_view bytes) {
        digest.Update(bytes);
        staged.size += static_cast<long long>(bytes.size());
    };
    const platform::FileResult copied =
        platform::CopyWholeFile(from, InFolder(f->stage, name), options, &staged.modified);
    if (!copied) {
        // A source that is gone (or is a folder) is no file of the batch.
        if (copied.Step() == platform::FileStep::Open && (copied.Error() == ENOENT || copied.Error() == EISDIR) &&
            platform::NativePath(copied.Path()) == platform::NativePath(from))
            return Copy::SourceMissing;
        Fail(copied.Text());
        return Copy::Failed;
    }
    staged.sha256 = digest.FinishHex();
    Note(*f, std::move(staged));
    ++m_copied;
    return Copy::Done;
}

void CopyBatch::FailForWhatStandsAt(const std::string& path) {
    if (const platform::FileResult readable = platform::CheckReadableFile(path);
        !readable && readable.Error() != ENOENT)
        Fail(readable.Text());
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

void CopyBatch::MakeOnCommit(const std::string& folder) {
    const std::string native = NativeFolder(folder);
    if (std::find(m_madeOnCommit.begin(), m_madeOnCommit.end(), native) == m_madeOnCommit.end())
        m_madeOnCommit.push_back(native);
}

void CopyBatch::RemoveOnCommit(const std::string& folder, const std::string& name) {
    Folder* f = Prepare(folder);
    if (!f) return;
    // The note of the staging folder that holds the folder's files names it, by its path from there.
    if (!f->nested)
        f->removals.push_back(name);
    else if (Folder* root = FindFolder(m_root))
        root->removals.push_back(f->target.substr(m_root.size() + 1) + "/" + name);
}

void CopyBatch::Fail(const std::string& reason) {
    if (m_failure.empty()) m_failure = reason.empty() ? std::string("copia non riuscita") : reason;
}

bool CopyBatch::Seal() {
    if (m_sealed) return true;
    const auto refuse = [this](const platform::FileResult& failure) {
        Fail(failure.Text());
        Discard();
        return false;
    };
    if (Failed()) {
        Discard();
        return false;
    }
    // The markers and the set's folders are staged with the files, so that the note decides for them too: a
    // run finished by the next start leaves them as the run itself would.
    std::vector<std::string> marked;
    for (const Folder& f : m_folders)
        if (f.marker) marked.push_back(f.target);
    const std::string markerLine = BuildBackupMarkerLine() + "\r\n";
    for (const std::string& folder : marked) {
        const std::string path = StageNewFile(folder, kBackupMarkerName);
        if (path.empty()) break;
        platform::WholeFileWriter marker;
        platform::FileResult written = marker.Open(path, platform::Durability::Batch, true);
        if (written) {
            marker.Write(markerLine);
            written = marker.Commit();
        }
        if (!written) return refuse(written);
    }
    for (const std::string& folder : m_madeOnCommit)
        if (!Prepare(folder)) break;
    if (Failed()) {
        Discard();
        return false;
    }
    // Every staged copy on the disk in one pass (the disk has been writing them since they were made);
    // then each staging folder says it is complete, and that too is on the disk before the first
    // rename relies on it. A sync per file would cost more than the copy itself. The folders staged
    // inside the root's staging folder have the root's note alone: one note decides for all of them.
    if (const platform::FileResult synced = m_sync.Sync(); !synced) return refuse(synced);
    for (const Folder& f : m_folders) {
        if (f.stage.empty() || f.nested) continue;
        std::string removals;
        for (const std::string& name : f.removals) removals += name + "\r\n";
        const platform::FileResult noted =
            platform::SaveWholeFile(InFolder(f.stage, kReadyNote), removals, platform::Durability::OnClose);
        if (!noted) return refuse(noted);
    }
    if (const platform::FileResult synced = m_sync.Sync(); !synced) return refuse(synced);
    m_sealed = true;
    return true;
}

bool CopyBatch::Commit() {
    if (!Seal()) return false;
    // A stop from here on is finished by the next batch, never undone half-way: what is left stays
    // staged with its note, and the holds go with the batch.
    const auto stop = [this](const platform::FileResult& failure) {
        Fail(failure.Text());
        m_folders.clear();
        m_sync.Clear();
        return false;
    };
    // The set's folders the target lacks, made now that the set is decided (their names reach the disk with
    // the files' in the pass below).
    for (const std::string& folder : m_madeOnCommit) {
        const platform::FileResult made = platform::MakeFolderDurably(folder);
        if (made) continue;
        Fail(core::FolderNotMadeText(made, folder));
        m_folders.clear();
        m_sync.Clear();
        return false;
    }
    m_madeOnCommit.clear();
    // The target folders' file systems, for the pass that puts the new names on the disk.
    platform::FileSystemSync names;
    for (Folder& f : m_folders) {
        if (f.stage.empty()) continue;
        if (const platform::FileResult watched = names.Watch(f.target); !watched) return stop(watched);
        if (f.moved) continue;  // went into place with the folder that holds it
        if (f.nested && MoveStagedFolder(f)) {
            // Its own files and those of the folders staged inside it are in place in one rename.
            const std::string inside = f.stage + "/";
            for (Folder& other : m_folders)
                if (other.nested && other.stage.compare(0, inside.size(), inside) == 0) other.moved = true;
        } else {
            for (const Staged& staged : f.files) {
                const platform::FileResult moved =
                    platform::ReplaceFile(InFolder(f.stage, staged.name), core::BuildPath(f.target, staged.name));
                if (!moved) return stop(moved);
            }
        }
        for (const std::string& name : f.removals) (void)platform::RemoveFile(InFolder(f.target, name));
    }
    // The new names on the disk, in one more pass, before the notes that would finish them go.
    if (const platform::FileResult synced = names.Sync(); !synced) return stop(synced);
    for (Folder& f : m_folders) Release(f);
    m_folders.clear();
    m_sync.Clear();
    m_sealed = false;
    return true;
}

namespace {

// The folders under `folder` (by their path inside it, parents first) when it holds nothing else: no
// file at any depth. False when it holds a file or cannot be read.
bool OnlyEmptyFolders(const std::string& folder, const std::string& relative, std::vector<std::string>& folders) {
    const std::string path = relative.empty() ? folder : InFolder(folder, relative);
    if (!platform::FolderExists(path)) return false;
    // Anything else that is no file (a link, a device) is taken for a folder: it cannot be removed as an
    // empty one, and the folder is then moved file by file.
    for (const platform::FolderEntry& e : platform::ListFolder(path)) {
        const std::string inside = JoinRelative(relative, e.name);
        if (!e.folder) return false;
        folders.push_back(inside);
        if (!OnlyEmptyFolders(folder, inside, folders)) return false;
    }
    return true;
}

}  // namespace

// A folder staged inside the root's staging folder goes into place in one rename when its target holds no
// file (a set written into a new folder): tens of thousands of e-invoices are not renamed one by one. The
// target's empty folders make way first, and those the staged folder lacks are made again after. A stop
// in between is finished as any other: the staged files still in the staging folder are moved one by one.
// False (the target as it was) when the target holds a file or the rename is refused.
bool CopyBatch::MoveStagedFolder(const Folder& f) {
    std::vector<std::string> empty;
    if (!OnlyEmptyFolders(f.target, "", empty)) return false;
    const auto remake = [&] {
        for (const std::string& folder : empty) (void)platform::MakeFolder(InFolder(f.target, folder));
    };
    for (auto folder = empty.rbegin(); folder != empty.rend(); ++folder) {
        if (!platform::RemoveEmptyFolder(InFolder(f.target, *folder))) {
            remake();
            return false;
        }
    }
    if (!platform::ReplaceFile(f.stage, f.target)) {
        remake();
        return false;
    }
    remake();
    return true;
}

// The staging folder of a batch that is done with it: its notes, its hold and the folder go (with the
// folders staged inside it, now empty).
void CopyBatch::Release(Folder& f) {
    if (!f.stage.empty() && !f.nested) {
        // The file goes while it is still held, so nobody takes the folder for one left behind meanwhile.
        (void)platform::RemoveFile(InFolder(f.stage, kInUseNote));
        f.hold.reset();
        (void)platform::RemoveFile(InFolder(f.stage, kReadyNote));
        (void)platform::RemoveFolderTree(f.stage);
    }
    f.stage.clear();
    f.files.clear();
    f.byName.clear();
    f.removals.clear();
}

void CopyBatch::Discard() {
    m_madeOnCommit.clear();
    for (const Folder& f : m_folders)
        for (const Staged& staged : f.files) (void)platform::RemoveFile(InFolder(f.stage, staged.name));
    for (Folder& f : m_folders) Release(f);
    m_folders.clear();
    m_sync.Clear();
    m_sealed = false;
}

std::string BuildBackupMarkerLine() {
    return " >>> Ultimo salvataggio >>> " +
           platform::FromQt(QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"));
}

bool IsBackupSkippedExtension(const std::string& fileName) { return core::IsLeftOutOfBackups(fileName); }

bool WasLeftOutByEarlierBackups(const std::string& fileName) {
    const size_t length = core::UpperFileExtension(fileName).size();
    return length != 2 && length != 3;
}

platform::FileResult EnsureTargetFolder(const std::string& folder) {
    const std::string f = core::TrimBlanks(folder);
    if (f.empty()) return platform::FileResult::Failure(platform::FileStep::Open, folder, ENOENT);
    return platform::MakeFolderDurably(core::ResolveFolder(f), false);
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
        if (batch.Failed() || core::IsWorkstationsFile(e.name)) continue;
        if (e.folder) {
            // A pipe or a device standing among the data files fails the set, told for what it is: a set
            // without it would be taken for whole. So does a folder under the name of a data file (an
            // archive's file, a document file, a table, a settings file). Other sub-folders are no files of
            // this copy.
            const std::string path = InFolder(from, e.name);
            if (!platform::FolderExists(path) || IsDataFileName(from, e.name)) batch.FailForWhatStandsAt(path);
            continue;
        }
        if (CopyFileIfNewer(batch, target, InFolder(from, e.name), e.modified) && copied) copied(e.name);
    }
    return found;
}

FolderCopy CopyFolderFilesChecked(CopyBatch& batch, const std::string& source, const std::string& target,
                                  const std::string& mask, bool showWait) {
    if (const platform::FileResult made = EnsureTargetFolder(target); !made) {
        batch.Fail(core::FolderNotMadeText(made, target));
        return FolderCopy::TargetMissing;
    }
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
