#include "platform/file_find.h"

#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>

#include "platform/text_file.h"

namespace platform {

namespace {

bool IsAsciiName(const QString& name) {
    for (QChar c : name)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// Every name the program creates is ASCII: those are matched on the raw directory entries, without a
// Qt object per entry, since folders such as the e-invoice folder hold thousands of files and are
// searched for every file written. Among several spellings of the same name the smallest one wins, so
// the answer does not depend on the directory's order.
std::string FindAsciiName(const QDir& dir, const QString& name, const QString& exact) {
    DIR* d = opendir(QFile::encodeName(dir.path()).constData());
    if (!d) return FromQtPath(exact);
    const QByteArray wanted = name.toLatin1();
    std::string found;
    while (const dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, wanted.constData()) == 0 &&
            (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0))
            found = e->d_name;
    }
    closedir(d);
    return FromQtPath(found.empty() ? exact : dir.filePath(QFile::decodeName(QByteArray(found.c_str()))));
}

}  // namespace

std::string FindFileCaseInsensitive(const std::string& folder, const std::string& name) {
    const QString qfolder = ToQtPath(folder);
    const QString qname = ToQtPath(name);
    QDir dir(qfolder.isEmpty() ? QStringLiteral(".") : qfolder);
    const QString exact = dir.filePath(qname);
    if (QFileInfo::exists(exact)) return FromQtPath(exact);
    if (IsAsciiName(qname)) return FindAsciiName(dir, qname, exact);
    // Other names: one unsorted pass, the same rule for several spellings.
    QString found;
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString entry = it.fileName();
        if (entry.size() == qname.size() && entry.compare(qname, Qt::CaseInsensitive) == 0 &&
            (found.isEmpty() || entry < found))
            found = entry;
    }
    return FromQtPath(found.isEmpty() ? exact : dir.filePath(found));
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

namespace {
bool StatFile(const std::string& path, struct stat& st) {
    return ::stat(QFile::encodeName(ToQtPath(path)).constData(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

long long FileSize(const std::string& path) {
    struct stat st {};
    return StatFile(path, st) ? static_cast<long long>(st.st_size) : -1;
}

long long FileModifiedTime(const std::string& path) {
    struct stat st {};
    if (!StatFile(path, st)) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace platform
