/*
 * Builds full file paths from folder texts and bare names, splits paths into folder, name and
 * extension, and wraps the few file operations the program needs. Folder texts pass through
 * ResolveFolder: a leading "." means inside DataFolder, and a rootless text is also placed there
 * when DataFolder is absolute. The result is joined with one separator, converted by
 * platform::NativePath and matched case-insensitively against files on disk. The extension helpers
 * share FindExtensionDot's 1-based dot position. The folder globals (DataFolder, SysFolder and the
 * others) are read on every call, so they must be set before any path is built.
 */
#include "core/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/folders.h"
#include "core/messages.h"
#include "core/text_lists.h"
#include "platform/whole_file.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace core {

// Both separators are accepted so that folder texts written on Windows split the same way as
// native ones.
bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

namespace {
bool EndsWithSeparator(const std::string& s) { return !s.empty() && IsPathSeparator(s.back()); }

// Position just after the last separator (0 when there is none).
size_t LastElementStart(std::string_view s) {
    // Scans from the end, so "a/b.txt" gives 2 and "b.txt" gives 0: substr(start) is the name, and
    // substr(0, start) is the folder with its separator.
    for (size_t i = s.size(); i > 0; --i) {
        if (IsPathSeparator(s[i - 1])) return i;
    }
    return 0;
}

// Files written on Windows may differ in case: an existing file of another case is taken.
std::string MatchExisting(const std::string& path) { return platform::FindPathCaseInsensitive(path); }
}  // namespace

// An empty folder returns the name untouched, without NativePath. The wrappers below read their
// folder global on each call, so an unset folder yields the bare name.
std::string JoinToFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return platform::NativePath(AddTrailingBackslash(folder) + name);
}
std::string BuildProgramFolderPath(const std::string& name) { return JoinToFolder(ProgramFolder, name); }
std::string BuildDataFolderPath(const std::string& name) { return JoinToFolder(DataFolder, name); }
std::string BuildSystemFolderPath(const std::string& name) { return JoinToFolder(SysFolder, name); }
std::string BuildOthersFolderPath(const std::string& name) { return JoinToFolder(OtherFolder, name); }
std::string BuildTempFolderPath(const std::string& name) { return JoinToFolder(TempFolder, name); }

// Appends "/" and never a backslash. An empty folder, or one already ending in either separator,
// is returned as it is, so no "//" or lone "/" is produced.
std::string AddTrailingBackslash(const std::string& folder) {
    if (folder.empty() || EndsWithSeparator(folder)) return folder;
    return folder + "/";
}

std::string ResolveFolder(const std::string& folder) {
    // Example: ".Archivi" and ".\Archivi" both become BuildPath(DataFolder, "Archivi"), while "."
    // alone is DataFolder itself.
    if (!folder.empty() && folder[0] == '.') {
        // At most 1000 characters after the dot are kept.
        std::string rest = folder.substr(1, 1000);
        // ".\Archivi" written by hand means the same as ".Archivi".
        while (!rest.empty() && IsPathSeparator(rest[0])) rest.erase(0, 1);
        if (rest.empty()) return DataFolder;
        return BuildPath(DataFolder, rest);
    }
    // A folder written without a root (by hand, or "Xml" from an old folder list with a blank first
    // line) would land wherever the program was started from: it is taken inside the data folder.
    // A Windows drive path keeps its form.
    const bool rooted = IsBlank(folder) || IsPathSeparator(folder[0]) || folder.find(':') != std::string::npos;
    // The rootless case is joined only when DataFolder is itself absolute. A blank text counts as
    // rooted, so an empty folder comes back empty.
    if (!rooted && !DataFolder.empty() && IsPathSeparator(DataFolder[0])) {
        return MatchExisting(platform::NativePath(AddTrailingBackslash(DataFolder) + folder));
    }
    return folder;
}

std::string FolderAsShown(const std::string& folder) {
    // Trailing "/" characters are stripped, but a lone "/" root is kept by the size check.
    std::string shown = platform::NativePath(ResolveFolder(folder));
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return shown;
}

std::string ResolveFolderOrData(const std::string& folder) {
    // Only this variant turns a blank text into DataFolder; ResolveFolder returns it blank.
    if (TrimBlanks(folder).empty()) return DataFolder;
    return ResolveFolder(folder);
}

// Three cases: a folder is given (resolved and joined); a name that is already absolute (contains
// ':' or starts with a separator); or a bare name, which goes into DataFolder.
std::string BuildPath(const std::string& folder, const std::string& name) {
    std::string n = name;
    if (TrimBlanks(n).empty()) {
        ShowWarningWith("Nome File Vuoto ", "\"" + folder + "\"");
        // The warning is shown and the path is still built, so callers always get a non-empty file
        // name.
        n = "Temp";
    }
    if (!folder.empty()) {
        const std::string f = ResolveFolder(folder);
        return MatchExisting(platform::NativePath(EndsWithSeparator(f) ? f + n : f + "/" + n));
    }
    // n is never empty here, because a blank name was replaced above, so n[0] can be read.
    if (n.find(':') != std::string::npos || IsPathSeparator(n[0])) return platform::NativePath(n);
    return MatchExisting(BuildDataFolderPath(n));
}

std::string BuildPathOrEmpty(const std::string& folder, const std::string& name) {
    // Unlike BuildPath, a blank name gives an empty result with no warning and no "Temp" file.
    if (TrimBlanks(name).empty()) return {};
    return BuildPath(folder, name);
}

std::string BuildPathForBareName(const std::string& folder, const std::string& name) {
    // A name holding any separator is taken as a path of its own, and the folder is ignored.
    if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos) return platform::NativePath(name);
    return BuildPath(folder, name);
}

std::string BuildPathWithExtension(const std::string& folder, const std::string& name, const std::string& ext) {
    // Only the base name is kept. Example: ("x", "old/fatt.txt", "xml") builds "fatt.xml" inside
    // x.
    return BuildPath(folder, ChangeExtension(FileBaseName(name), ext));
}

std::string JoinSubfolder(const std::string& folder, const std::string& sub) {
    // A blank folder is the data folder, as for BuildPath.
    const std::string f = ResolveFolderOrData(folder);
    // The separator is added only when neither side already has one, so "Dati/" + "Pdf" gives
    // "Dati/Pdf" without "//".
    if (f.empty() || sub.empty() || EndsWithSeparator(f) || IsPathSeparator(sub[0])) return platform::NativePath(f + sub);
    return platform::NativePath(f + "/" + sub);
}
std::string BuildPdfSubfolderPath(const std::string& folder) { return JoinSubfolder(folder, "Pdf"); }
std::string BuildXmlSubfolderPath(const std::string& folder) { return JoinSubfolder(folder, "Xml"); }
std::string BuildDocPdfSubfolderPath(const std::string& folder) { return JoinSubfolder(folder, "DocPdf"); }

std::string ExistingFolderOrDefault(const std::string& folder, const std::string& defaultFolder) {
    // Existence is checked on the resolved folder, but the caller's original text is returned, so
    // "." texts stay relative.
    return FolderExistsAt(ResolveFolder(folder)) ? folder : defaultFolder;
}

std::string MakeDataRelativePath(const std::string& path, bool enabled) {
    // This is the inverse of ResolveFolder's "." convention, compared ignoring case. Example:
    // DataFolder "/h/Dati/" and path "/h/Dati/Archivi/x.dat" give ".Archivi/x.dat". A path outside
    // the data folder is returned unchanged.
    if (!enabled || DataFolder.empty()) return path;
    const std::string p = platform::NativePath(path);
    const std::string data = platform::NativePath(DataFolder);
    if (p.size() < data.size() || UpperCase(p.substr(0, data.size())) != UpperCase(data)) {
        // The data folder itself, written without its trailing separator.
        if (EndsWithSeparator(data) && UpperCase(p) == UpperCase(data.substr(0, data.size() - 1))) return {};
        return path;
    }
    // When DataFolder lacks its final separator, rest starts with one. That separator is
    // overwritten by the dot below, so "/h/Dati" + "/Archivi" also gives ".Archivi".
    std::string rest = TrimBlanks(p.substr(data.size()));
    if (rest.empty()) return {};
    if (IsPathSeparator(rest[0])) rest[0] = '.';
    else rest.insert(rest.begin(), '.');
    return rest;
}
std::string ToDataRelativePath(const std::string& path) { return MakeDataRelativePath(path, true); }

std::string GetFolderPart(const std::string& path) {
    const std::string p = TrimBlanks(path);
    // Blanks are trimmed first, and the folder keeps its final separator ("/a/b/c.txt" gives
    // "/a/b/").
    const size_t start = LastElementStart(p);
    return p.substr(0, start);
}

std::string GetFolderOfPath(const std::string& path) {
    std::string f = GetFolderPart(platform::NativePath(path));
    // The separator is dropped except for a root: "/a/b/c.txt" gives "/a/b", while "/c.txt" keeps
    // "/".
    if (f.size() > 1 && EndsWithSeparator(f)) f.pop_back();
    return f;
}

// The name is not trimmed here, unlike GetFolderPart.
std::string GetFileNameOfPath(const std::string& path) { return path.substr(LastElementStart(path)); }

void WarnIfNotProgramFolder(const std::string& folder) {
    // Both sides get the same separator form, a final separator, trimming and upper case, so
    // "/opt/P" and "\opt\p\" compare equal.
    const std::string a = TrimUpper(AddTrailingBackslash(platform::NativePath(folder)));
    const std::string b = TrimUpper(AddTrailingBackslash(platform::NativePath(ProgramFolder)));
    if (a != b) ShowWarningWith("Selezionare la seguente cartella durante l\x92" "aggiornamento: ", ProgramFolder);
}

int FindExtensionDot(std::string_view name) {
    // No dot at all means no extension, which saves the backward scan.
    const size_t first = name.find('.');
    if (first == std::string_view::npos) return 0;
    const long len = static_cast<long>(name.size());
    // Only the last eight characters are scanned, and never to the left of the first dot. Example:
    // "data.tar.gz" (11 chars) has stop 5 and finds the dot at 1-based position 9, so the
    // extension is "gz".
    const long stop = std::max<long>(static_cast<long>(first) + 1, len - 7);  // 1-based
    for (long pos = len; pos >= stop && pos >= 1; --pos) {
        const char c = name[static_cast<size_t>(pos - 1)];
        if (c == '.') return static_cast<int>(pos);
        // A dot before a separator belongs to a folder name, never to the extension.
        if (IsPathSeparator(c)) return 0;
    }
    return 0;
}

std::string GetFileExtension(const std::string& name) {
    const int dot = FindExtensionDot(name);
    if (dot == 0) return {};
    // A 1-based dot position is the 0-based start of the extension; at most 100 characters are
    // returned.
    return name.substr(static_cast<size_t>(dot), 100);
}

std::string GetFileExtensionOrDefault(const std::string& name, const std::string& defaultExt) {
    std::string e = GetFileExtension(name);
    return e.empty() ? defaultExt : e;
}

std::string RemoveExtension(const std::string& name) {
    const int dot = FindExtensionDot(name);
    if (dot == 0) return name;
    // dot - 1 is the 0-based index of the dot itself, so the dot is removed too: "report.pdf"
    // gives "report".
    return name.substr(0, static_cast<size_t>(dot - 1));
}

std::string ChangeExtension(const std::string& name, const std::string& ext) {
    if (TrimBlanks(name).empty()) return {};
    // A blank name stays empty rather than becoming ".ext".
    return RemoveExtension(name) + "." + ext;
}

std::string AddDefaultExtension(const std::string& name, const std::string& ext) {
    // A name that already has any extension found by FindExtensionDot is kept as it is.
    if (TrimBlanks(name).empty() || FindExtensionDot(name) != 0) return name;
    return name + "." + ext;
}

std::string ReplaceExtension(const std::string& name, const std::string& ext) {
    // Unlike ChangeExtension, this uses the last dot of the final element with no length window. A
    // dot inside the folder part is ignored, so "a.b/c" gives "a.b/c.ext".
    const size_t start = LastElementStart(name);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < start) return name + "." + ext;
    return name.substr(0, dot) + "." + ext;
}

std::string FileBaseName(const std::string& path) { return RemoveExtension(GetFileNameOfPath(path)); }

// The comparison ignores case and surrounding blanks only; separator forms are not normalised.
bool SameFileName(const std::string& a, const std::string& b) { return TrimUpper(a) == TrimUpper(b); }

std::string FileTitleFromName(const std::string& path) {
    if (path.empty()) return {};
    // The folder and extension are removed before title-casing.
    return TitleCaseWords(FileBaseName(path));
}

std::string MakeXmlViewHtmlPath(const std::string& xmlPath, const std::string& tag) {
    // Example: ("/d/fatt.xml", "A") gives "/d/Visualizza_A _fatt.html", placed in the XML file's
    // own folder.
    std::string name = "Visualizza_";
    if (!TrimBlanks(tag).empty()) name += tag + " _";
    name += FileBaseName(xmlPath);
    return ChangeExtension(BuildPath(GetFolderOfPath(xmlPath), name), "html");
}

bool FileExistsAt(const std::string& path) {
    if (path.empty()) return false;
    // An empty path is rejected before the case-insensitive lookup runs.
    return platform::FileExists(MatchExisting(path));
}

bool FolderExistsAt(const std::string& path) { return platform::FolderExists(path); }

void DeleteFileIfExists(const std::string& name) {
    if (FileExistsAt(name)) QFile::remove(platform::ToQtPath(MatchExisting(name)));
}

bool RenameFileReplacing(const std::string& oldName, const std::string& newName) {
    // Names equal apart from case (a pure case change included) return false without touching any
    // file.
    if (UpperCase(oldName) == UpperCase(newName)) return false;
    // The rename replaces the old file in one step (never a moment without either); an existing
    // file spelt in another case is the one replaced.
    const std::string target = FileExistsAt(newName) ? MatchExisting(newName) : newName;
    return platform::ReplaceFile(MatchExisting(oldName), target).Ok();
}

bool RenameToExtension(const std::string& name, const std::string& ext) {
    return RenameFileReplacing(name, RemoveExtension(name) + "." + ext);
}

void CopyTextFile(const std::string& source, const std::string& dest) {
    if (SameFileName(source, dest)) return;
    std::vector<std::string> lines;
    // A source that cannot be read is skipped silently; only a write failure is reported.
    if (!platform::ReadTextLines(MatchExisting(source), lines)) return;
    if (!platform::WriteTextLines(dest, lines)) ReportError("Nella copia sul file: " + dest);
}

namespace {
// First tries the name as an exact file, case-insensitively. Failing that, the final element is
// used as a name filter (wildcards allowed) in its folder, hidden and system files included. The
// first match in name order is taken, and an empty QFileInfo means nothing was found.
QFileInfo FirstMatch(const std::string& name) {
    const std::string native = platform::NativePath(name);
    const QFileInfo direct(platform::ToQtPath(MatchExisting(native)));
    if (direct.exists() && direct.isFile()) return direct;
    const QFileInfo pattern(platform::ToQtPath(native));
    QDir dir = pattern.dir();
    const QFileInfoList found =
        dir.entryInfoList(QStringList{pattern.fileName()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return found.isEmpty() ? QFileInfo() : found.first();
}
}  // namespace

long long FileSizeByName(const std::string& name) {
    const QFileInfo f = FirstMatch(name);
    // A missing file reports size 0, the same as an empty file.
    return f.exists() ? f.size() : 0;
}

double FileDateByName(const std::string& name) {
    const QFileInfo f = FirstMatch(name);
    if (!f.exists()) return 0;
    const QDateTime t = f.lastModified();
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // Local wall-clock time, as the program's date-time numbers are.
    const qint64 ms = epoch.msecsTo(QDateTime(t.date(), t.time()));
    return static_cast<double>(ms) / 86400000.0;
}

std::string FindFirstMatchingFileName(const std::string& pattern, const std::string& defaultName) {
    const QFileInfo f = FirstMatch(pattern);
    // Only the file name of the match is returned, never its folder.
    return f.exists() ? platform::FromQtPath(f.fileName()) : defaultName;
}

std::string GetErrorListPath() { return BuildSystemFolderPath("ErrorNumGlobal.tmp"); }

void AppendLineToFile(const std::string& text, const std::string& fileName, bool withDate) {
    std::string line = text;
    // With the date, the line reads "dd/MM/yyyy HH:mm:ss - text".
    if (withDate) {
        const QString now = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss");
        line = platform::FromQt(now) + " - " + text;
    }
    // An existing file that cannot be opened is left as it is: the line is lost, never the file.
    (void)platform::AppendTextLine(MatchExisting(fileName), line);
}

void AppendToErrorList(const std::string& text) {
    // Without SysFolder, JoinToFolder would return the bare name, and the list would be written
    // wherever the program was started.
    if (SysFolder.empty()) return;
    AppendLineToFile(text, GetErrorListPath(), true);
}

}  // namespace core
