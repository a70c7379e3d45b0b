/*
 * Sets aside e-invoice files that are no longer valid, and removes or replaces files, syncing the
 * folders touched before answering. Each step returns the first failing result as it comes.
 * MoveIntoRefusedFolder makes sure the folder exists, asks FreeRefusedName for a name free now,
 * and moves the file with MoveIntoRefusedFolderAs. It retries with a new name when that name was
 * taken in between.
 */
#include "einvoice/set_aside.h"

#include <cerrno>

#include "core/paths.h"
#include "core/text_lists.h"
#include "einvoice/file_name.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

std::string FolderOf(const std::string& path) {
    const std::string folder = core::GetFolderOfPath(platform::NativePath(path));
    // A bare file name has no folder part: "." is synced instead.
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

platform::FileResult EnsureRefusedFolder() {
    // A file at the name is no folder to move anything into: told as such (EEXIST), never replaced.
    return platform::MakeFolderDurably(RefusedEInvoiceFolder(), false);
}

std::string FreeRefusedName(const std::string& path, const std::string& suffix) {
    const std::string folder = RefusedEInvoiceFolder();
    const std::string extension = core::GetFileExtension(path);
    // "IT01_1.xml" with suffix "_non_salvato" gives "IT01_1_non_salvato.xml". The first try uses
    // this name as it is; later tries number it.
    const std::string name = core::FileBaseName(path) + suffix + (extension.empty() ? "" : "." + extension);
    constexpr int kMaxNumbered = 9999;
    for (int n = 1; n <= kMaxNumbered; ++n) {
        const std::string target = core::BuildPath(folder, n == 1 ? name : NumberedFileName(name, n));
        // The check ignores case, so a name that differs only in case counts as taken.
        if (!platform::FileExists(platform::FindPathCaseInsensitive(target))) return target;
    }
    // When all 9999 names are taken the answer is empty, which the caller treats as failure.
    return {};
}

platform::FileResult MoveIntoRefusedFolderAs(const std::string& path, const std::string& target) {
    const std::string from = platform::FindPathCaseInsensitive(path);
    // The target folder is synced before the source folder, so the new name is on the disk before
    // the old one is dropped.
    if (platform::FileResult moved = platform::RenameToFreeName(from, target); !moved) return moved;
    if (platform::FileResult synced = platform::SyncFolder(FolderOf(target)); !synced) return synced;
    return platform::SyncFolder(FolderOf(from));
}

platform::FileResult MoveIntoRefusedFolder(const std::string& path, const std::string& suffix, std::string& movedTo) {
    movedTo.clear();
    const std::string from = platform::FindPathCaseInsensitive(path);
    // A missing file is success with `movedTo` left empty.
    if (!platform::FileExists(from)) return {};
    if (platform::FileResult made = EnsureRefusedFolder(); !made) return made;
    // A name taken meanwhile by another workstation: the next free one.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string target = FreeRefusedName(from, suffix);
        if (target.empty()) break;
        platform::FileResult moved = MoveIntoRefusedFolderAs(from, target);
        if (moved) movedTo = target;
        // Only EEXIST leads to another name; any other failure is returned at once. After 16 taken
        // names, the answer is EEXIST on the rename step.
        if (moved || moved.Error() != EEXIST) return moved;
    }
    return platform::FileResult::Failure(platform::FileStep::Rename, from, EEXIST);
}

platform::FileResult RemoveFileSynced(const std::string& path) {
    const std::string found = platform::FindPathCaseInsensitive(path);
    if (!platform::FileExists(found)) return {};
    return platform::RemoveFileDurably(found);
}

platform::FileResult MoveFileSynced(const std::string& from, const std::string& to) {
    if (platform::FileResult moved = platform::ReplaceFile(from, to); !moved) return moved;
    if (platform::FileResult synced = platform::SyncFolder(FolderOf(to)); !synced) return synced;
    // When both paths share a folder, it is synced only once.
    return FolderOf(from) == FolderOf(to) ? platform::FileResult{} : platform::SyncFolder(FolderOf(from));
}

std::string MovedFilesText(const std::vector<std::string>& moved) {
    if (moved.empty()) return {};
    std::string text = moved.size() == 1 ? "Il file \xE8 stato spostato in:\n" : "I file sono stati spostati in:\n";
    for (const std::string& path : moved) text += path + "\n";
    return text;
}

}  // namespace einvoice
