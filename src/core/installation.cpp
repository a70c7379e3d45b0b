// The first start of an installation: the initial data the program brings copied into a fresh base folder.
#include "core/installation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "core/folders.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace core {

namespace {

// The first company's folder as the installation brings it: what a company's folder starts with.
QDir ShippedCompanyFolder() {
    return QDir(platform::ToQtPath(BuildProgramFolderPath("initial/Dati/Archivi")));
}

}  // namespace

void PrepareBaseFolder(const std::string& baseFolder, const std::string& shareFolder) {
    const QDir base(platform::ToQtPath(baseFolder));
    if (QFileInfo(base.filePath("Dati")).isDir()) return;
    // A fresh installation: the initial data the program brings, and the folders it expects. "Dati" is
    // what tells an installation is there, so it is filled under another name and renamed last: a first
    // start stopped half-way leaves no half-filled "Dati" that the next start would take for whole, and
    // that start begins again.
    const QString staging = base.filePath("Dati.nuova~");
    QDir(staging).removeRecursively();
    (void)platform::MakeFolder(platform::FromQtPath(staging + "/Sys"));
    (void)platform::MakeFolder(platform::FromQtPath(base.filePath("Altri/Tmp")));
    const QDir initial(QDir(platform::ToQtPath(shareFolder)).filePath("initial"));
    if (initial.exists()) {
        QDirIterator it(initial.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString relative = initial.relativeFilePath(source);
            const QString target = relative.startsWith("Dati/") ? staging + relative.mid(4) : base.filePath(relative);
            (void)platform::MakeFolder(platform::FromQtPath(QFileInfo(target).absolutePath()));
            if (!QFileInfo::exists(target))
                (void)platform::CopyWholeFile(platform::FromQtPath(source), platform::FromQtPath(target));
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    if (platform::ReplaceFile(platform::FromQtPath(staging), platform::FromQtPath(base.filePath("Dati"))))
        (void)platform::SyncFolder(baseFolder);
}

std::string ShippedCompanyFile(const std::string& name) {
    const QString path = ShippedCompanyFolder().filePath(platform::ToQtPath(name));
    return QFileInfo(path).isFile() ? platform::FromQtPath(path) : std::string();
}

bool LayDownShippedCompanyFiles(const std::string& folder) {
    const QDir shipped = ShippedCompanyFolder();
    bool ok = true;
    for (const QString& name : shipped.entryList(QDir::Files)) {
        const std::string target = BuildPath(folder, platform::FromQtPath(name));
        if (platform::FileExists(platform::FindPathCaseInsensitive(target))) continue;
        ok = CopyFileInBlocks(platform::FromQtPath(shipped.filePath(name)), target) && ok;
    }
    return ok;
}

}  // namespace core
