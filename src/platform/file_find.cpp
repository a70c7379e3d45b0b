#include "platform/file_find.h"

#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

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

thread_local long long g_listingsMade = 0;
thread_local FolderListingScope* g_listingScope = nullptr;

std::string LowerAscii(const char* name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Every name the program creates is ASCII: those are matched on the raw directory entries, without a
// Qt object per entry, since folders such as the e-invoice folder hold thousands of files. Among
// several spellings of the same name the smallest one wins, so the answer does not depend on the
// directory's order.
std::string FindAsciiName(const QDir& dir, const QString& name, const QString& exact) {
    DIR* d = opendir(QFile::encodeName(dir.path()).constData());
    if (!d) return FromQtPath(exact);
    ++g_listingsMade;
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

struct FolderListingAccess {
    using Names = std::unordered_map<std::string, std::vector<std::string>>;

    // The folder's names, listed once per scope; null when the folder cannot be read.
    static Names* Listing(FolderListingScope& scope, const std::string& folder) {
        auto known = scope.m_folders.find(folder);
        if (known != scope.m_folders.end()) return &known->second;
        DIR* d = opendir(folder.c_str());
        if (!d) return nullptr;
        ++g_listingsMade;
        Names names;
        while (const dirent* e = readdir(d)) names[LowerAscii(e->d_name)].emplace_back(e->d_name);
        closedir(d);
        return &scope.m_folders.emplace(folder, std::move(names)).first->second;
    }

    // The ASCII name `name` of `dir`, which does not exist as written: the smallest spelling known for it
    // that is still on disk, or the exact path, whose spelling is then known (the caller creates it).
    static std::string Find(FolderListingScope& scope, const QDir& dir, const QString& name, const QString& exact) {
        const std::string folder = QFile::encodeName(dir.path()).toStdString();
        Names* names = Listing(scope, folder);
        if (!names) return FindAsciiName(dir, name, exact);
        const QByteArray wanted = name.toLatin1();
        std::vector<std::string>& spellings = (*names)[LowerAscii(wanted.constData())];
        std::sort(spellings.begin(), spellings.end());
        for (const std::string& spelling : spellings) {
            struct stat st {};
            const std::string path = folder + "/" + spelling;
            if (::lstat(path.c_str(), &st) == 0)
                return FromQtPath(dir.filePath(QFile::decodeName(QByteArray(spelling.c_str()))));
        }
        if (std::find(spellings.begin(), spellings.end(), wanted.constData()) == spellings.end())
            spellings.emplace_back(wanted.constData());
        return FromQtPath(exact);
    }
};

FolderListingScope::FolderListingScope() : m_outermost(g_listingScope == nullptr) {
    if (m_outermost) g_listingScope = this;
}

FolderListingScope::~FolderListingScope() {
    if (m_outermost) g_listingScope = nullptr;
}

long long FolderListingScope::ListingsMade() { return g_listingsMade; }

std::string FindFileCaseInsensitive(const std::string& folder, const std::string& name) {
    const QString qfolder = ToQtPath(folder);
    const QString qname = ToQtPath(name);
    QDir dir(qfolder.isEmpty() ? QStringLiteral(".") : qfolder);
    const QString exact = dir.filePath(qname);
    if (QFileInfo::exists(exact)) return FromQtPath(exact);
    if (IsAsciiName(qname))
        return g_listingScope ? FolderListingAccess::Find(*g_listingScope, dir, qname, exact)
                              : FindAsciiName(dir, qname, exact);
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

namespace {

// A path of printable ASCII whose components are all names (none empty, "." or ".."): the system
// takes its bytes as they are, and the folder lookup below would answer the same string for it.
bool IsPlainPath(const std::string& native) {
    size_t start = native.size() > 1 && native[0] == '/' ? 1 : 0;
    if (start >= native.size()) return false;
    for (size_t i = start; i <= native.size(); ++i) {
        if (i < native.size() && native[i] != '/') {
            if (static_cast<unsigned char>(native[i]) < 0x20 || static_cast<unsigned char>(native[i]) >= 0x7F)
                return false;
            continue;
        }
        const size_t length = i - start;
        if (length == 0 || (length == 1 && native[start] == '.') ||
            (length == 2 && native[start] == '.' && native[start + 1] == '.'))
            return false;
        start = i + 1;
    }
    return true;
}

}  // namespace

std::string FindPathCaseInsensitive(const std::string& path) {
    const std::string native = NativePath(path);
    const auto slash = native.rfind('/');
    // Nearly every name asked for exists as written: for a plain path one stat answers, without the
    // conversions and the folder object of the general lookup. A folder written with its final
    // separator is answered without it, as the general lookup answers it.
    if (slash != std::string::npos && slash > 0) {
        const std::string plain = slash + 1 == native.size() ? native.substr(0, slash) : native;
        struct stat st {};
        if (plain.find('/') != std::string::npos && IsPlainPath(plain) && ::stat(plain.c_str(), &st) == 0)
            return plain;
    }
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

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    const QByteArray native = QFile::encodeName(ToQtPath(folder.empty() ? std::string(".") : folder));
    DIR* d = opendir(native.constData());
    if (!d) return entries;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = FromQtPath(QFile::decodeName(QByteArray(e->d_name)));
        struct stat st {};
        const QByteArray path = native + "/" + QByteArray(e->d_name);
        if (::stat(path.constData(), &st) == 0) {
            entry.folder = !S_ISREG(st.st_mode);
            entry.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        } else {
            entry.folder = true;  // a dangling link or an entry gone meanwhile: nothing to copy
        }
        entries.push_back(std::move(entry));
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

bool MakeOneFolder(const std::string& path) {
    if (path.empty()) return false;
    const QByteArray native = QFile::encodeName(ToQtPath(path));
    if (::mkdir(native.constData(), 0777) == 0) return true;
    return errno == EEXIST && FolderExists(path);
}

bool RemoveEmptyFolder(const std::string& path) {
    if (path.empty()) return false;
    return ::rmdir(QFile::encodeName(ToQtPath(path)).constData()) == 0 || !FolderExists(path);
}

bool RemoveFolderTree(const std::string& path) {
    if (path.empty()) return false;
    return QDir(ToQtPath(path)).removeRecursively() || !FolderExists(path);
}

namespace {

char FoldCase(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // Windows-1252 accented letters: the lower-case block E0..FE (but F7) folds onto C0..DE.
    if (u >= 0xE0 && u != 0xF7 && u != 0xFF) return static_cast<char>(u - 32);
    return c;
}

bool MatchFrom(const std::string& name, size_t n, const std::string& mask, size_t m) {
    // Iterative match with back-tracking to the last "*".
    size_t starMask = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && FoldCase(mask[m]) == FoldCase(name[n])))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

bool MatchesFileMask(const std::string& name, const std::string& mask) {
    if (mask.empty() || mask == "*.*" || mask == "*") return true;
    if (MatchFrom(name, 0, mask, 0)) return true;
    // "name.*" also takes "name" (no extension at all).
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        return MatchFrom(name, 0, mask.substr(0, mask.size() - 2), 0);
    return false;
}

}  // namespace platform
