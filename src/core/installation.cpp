// The first start of an installation: the initial data the program brings copied into a fresh base folder.
#include "core/installation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace core {

void PrepareBaseFolder(const std::string& baseFolder, const std::string& shareFolder) {
    const QDir base(platform::ToQtPath(baseFolder));
    if (QFileInfo(base.filePath("Dati")).isDir()) return;
    // A fresh installation: the initial data the program brings, and the folders it expects. "Dati" is
    // what tells an installation is there, so it is filled under another name and renamed last: a first
    // start stopped half-way leaves no half-filled "Dati" that the next start would take for whole, and
    // that start begins again.
    const QString staging = base.filePath("Dati.nuova~");
    QDir(staging).removeRecursively();
    QDir().mkpath(staging + "/Sys");
    QDir().mkpath(base.filePath("Altri/Tmp"));
    const QDir initial(QDir(platform::ToQtPath(shareFolder)).filePath("initial"));
    if (initial.exists()) {
        QDirIterator it(initial.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString relative = initial.relativeFilePath(source);
            const QString target = relative.startsWith("Dati/") ? staging + relative.mid(4) : base.filePath(relative);
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (!QFileInfo::exists(target))
                (void)platform::CopyWholeFile(platform::FromQtPath(source), platform::FromQtPath(target));
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    if (platform::ReplaceFile(platform::FromQtPath(staging), platform::FromQtPath(base.filePath("Dati"))))
        (void)platform::SyncFolder(baseFolder);
}

}  // namespace core
