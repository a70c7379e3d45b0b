#include "platform/file_find.h"

#include <QDir>
#include <QFileInfo>

#include "platform/text_file.h"

namespace platform {

std::string FindFileCaseInsensitive(const std::string& folder, const std::string& name) {
    const QString qfolder = ToQtPath(folder);
    const QString qname = ToQtPath(name);
    QDir dir(qfolder.isEmpty() ? QStringLiteral(".") : qfolder);
    const QString exact = dir.filePath(qname);
    if (QFileInfo::exists(exact)) return FromQtPath(exact);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& e : entries) {
        if (e.compare(qname, Qt::CaseInsensitive) == 0) return FromQtPath(dir.filePath(e));
    }
    return FromQtPath(exact);
}

std::string FindPathCaseInsensitive(const std::string& path) {
    const std::string native = NativePath(path);
    const auto slash = native.rfind('/');
    if (slash == std::string::npos) return FindFileCaseInsensitive("", native);
    return FindFileCaseInsensitive(native.substr(0, slash + 1), native.substr(slash + 1));
}

bool FileExists(const std::string& path) {
    const QFileInfo info(ToQtPath(path));
    return info.exists() && info.isFile();
}

bool FolderExists(const std::string& path) {
    if (path.empty()) return false;
    return QFileInfo(ToQtPath(path)).isDir();
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    return QDir().mkpath(ToQtPath(path));
}

}  // namespace platform
