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
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

platform::FileResult EnsureRefusedFolder() {
    const std::string folder = RefusedEInvoiceFolder();
    if (platform::FolderExists(folder)) return {};
    // A file at the name is no folder to move anything into: told as such, never replaced.
    if (platform::FileExists(folder))
        return platform::FileResult::Failure(platform::FileStep::MakeFolder, folder, EEXIST);
    errno = 0;
    if (!platform::MakeOneFolder(folder))
        return platform::FileResult::Failure(platform::FileStep::MakeFolder, folder, errno ? errno : EIO);
    return platform::SyncFolder(FolderOf(folder));
}

platform::FileResult MoveIntoRefusedFolder(const std::string& path, const std::string& suffix, std::string& movedTo) {
    movedTo.clear();
    const std::string from = platform::FindPathCaseInsensitive(path);
    if (!platform::FileExists(from)) return {};
    if (platform::FileResult made = EnsureRefusedFolder(); !made) return made;
    const std::string folder = RefusedEInvoiceFolder();
    const std::string extension = core::GetFileExtension(from);
    const std::string name = core::FileBaseName(from) + suffix + (extension.empty() ? "" : "." + extension);
    constexpr int kMaxNumbered = 9999;
    platform::FileResult moved;
    for (int n = 1; n <= kMaxNumbered; ++n) {
        const std::string target = core::BuildPath(folder, n == 1 ? name : NumberedFileName(name, n));
        moved = platform::RenameToFreeName(from, target);
        if (moved) {
            movedTo = target;
            break;
        }
        if (moved.Error() != EEXIST) return moved;
    }
    if (!moved) return moved;
    if (platform::FileResult synced = platform::SyncFolder(folder); !synced) return synced;
    return platform::SyncFolder(FolderOf(from));
}

platform::FileResult RemoveFileSynced(const std::string& path) {
    const std::string found = platform::FindPathCaseInsensitive(path);
    if (!platform::FileExists(found)) return {};
    return platform::RemoveFileDurably(found);
}

platform::FileResult MoveFileSynced(const std::string& from, const std::string& to) {
    if (platform::FileResult moved = platform::ReplaceFile(from, to); !moved) return moved;
    if (platform::FileResult synced = platform::SyncFolder(FolderOf(to)); !synced) return synced;
    return FolderOf(from) == FolderOf(to) ? platform::FileResult{} : platform::SyncFolder(FolderOf(from));
}

std::string MovedFilesText(const std::vector<std::string>& moved) {
    if (moved.empty()) return {};
    std::string text = moved.size() == 1 ? "Il file \xE8 stato spostato in:\n" : "I file sono stati spostati in:\n";
    for (const std::string& path : moved) text += path + "\n";
    return text;
}

}  // namespace einvoice
