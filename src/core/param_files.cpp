#include "core/param_files.h"

#include "core/command_failure.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/settings_lines.h"
#include "core/settings_save.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace core {

void SetWorkingFolders(const std::string& server, const std::string& working, const std::string& docPdf,
                       const std::string& exchange, const std::string& eInvoice) {
    ServerFolder = TrimBlanks(server);
    DueDatesFolder = WarehouseJournalFolder = ArchivesFolder = SharedDataFolder = AccountStatementsFolder = ServerFolder;
    WorkingFolder = CodeTablesFolder = TrimBlanks(working);
    DocPdfFolder = TrimBlanks(docPdf);
    ExchangeFolder = TrimBlanks(exchange);
    EInvoiceFolder = TrimBlanks(eInvoice);
    ExtraFolder.clear();
}

void SetDefaultSubfolders(const std::string& base) {
    const std::string b = AddTrailingBackslash(base);
    SetWorkingFolders(b, b, b + "DocPdf", b + "Pdf", b + "Xml");
}

void ResetFolderForSwitch(const std::string& base) {
    const std::string given = TrimBlanks(base);
    const std::string b = AddTrailingBackslash(given);
    std::string exchange = BuildDataFolderPath("Scambio/");
    if (!FolderExistsAt(exchange)) exchange = ExistingFolderOrDefault(b + "Pdf", b);
    const std::string eInvoice = ExistingFolderOrDefault(b + "Xml", b);
    const std::string docPdf = ExistingFolderOrDefault(b + "DocPdf", b);
    SetWorkingFolders(given, given, ToDataRelativePath(docPdf), ToDataRelativePath(exchange), ToDataRelativePath(eInvoice));
}

bool FolderHoldsArchives(const std::string& folder) {
    return TrimBlanks(folder).empty() ||
           FileExistsAt(BuildPath(folder, ArchiveFileName(kClientsArchiveName, kArchiveRecordsEnding)));
}


namespace {
// "3Dir_Sys.dat" read whole at its last reading (or written since): only then a source of safety copies.
bool g_folderListReadWhole = false;

// Six folders; files of older versions end after the fifth. Every line says where this workstation works.
void FolderListLayout(SettingsLines& l) {
    std::string unused;
    for (int line = 1; line <= 6; ++line) l.Text(unused, "");
}
const SettingsShape kFolderListShape{FolderListLayout,
                                     {5},
                                     {{1, "cartella degli archivi"}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}}};
}  // namespace

bool ReadFolderListFile() {
    platform::TextReader r;
    bool& mainRead = g_folderListReadWhole;
    if (!OpenParameterFile(r, mainRead, BuildDataFolderPath(kFolderListFile), false, &kFolderListShape)) return false;
    int sound = 6;
    if (!mainRead) (void)SettingsTextDamage(r, &kFolderListShape, &sound);
    std::string line[6];
    int count = 0;
    for (; count < 6 && r.ReadLine(line[count]); ++count) line[count] = CleanText(line[count]);
    r.Close();
    if (!mainRead) {
        // A damaged file's lines past its damage, and its blank ones, say nothing of where the folders are:
        // those in use stay.
        const std::string* inUse[6] = {&ServerFolder, &WorkingFolder, &DocPdfFolder, &ExchangeFolder, &ExtraFolder,
                                       &EInvoiceFolder};
        for (int i = 0; i < 6; ++i)
            if (i >= sound || TrimBlanks(line[i]).empty()) line[i] = *inUse[i];
        count = 6;
    }
    if (count < 6) {
        // Files of older installations end after line 5: the e-invoice folder is "Xml" in the server folder.
        line[5] = AddTrailingBackslash(line[0]) + "Xml";
        platform::MakeFolder(ResolveFolder(line[5]));
    }
    SetWorkingFolders(line[0], line[1], line[2], line[3], line[5]);
    return true;
}

bool WriteFolderListFile(bool makeBackups) {
    const std::string path = BuildDataFolderPath(kFolderListFile);
    std::string text;
    for (const std::string* s : {&ServerFolder, &WorkingFolder, &DocPdfFolder, &ExchangeFolder, &ExtraFolder,
                                 &EInvoiceFolder})
        text += CleanText(*s) + "\r\n";
    // A file that did not read whole is no source of a safety copy.
    if (!SaveParameterText(path, text, makeBackups && g_folderListReadWhole, &kFolderListShape,
                           "Elenco delle cartelle non salvato"))
        return false;
    g_folderListReadWhole = true;
    return true;
}

void DetectRunMode() {
    if (RunMode != 0) return;
    RunMode = FileExistsAt(BuildDataFolderPath(kInstallMarkerFile)) ? 1 : 2;
}

void WriteInstallMarker(const std::string& path) {
    const std::string date = platform::FromQt(QDate::currentDate().toString("dd/MM/yyyy"));
    // The marker only tells later starts that the installation ran once; a failure repeats the first run.
    (void)platform::WriteTextLines(path, {"T:" + date});
}

std::string JoinSettingsLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void CreateEmptyFile(const std::string& path) {
    // An empty file that replaces the old one whole, like every other save.
    (void)platform::SaveWholeFile(path, {});
}

bool CopyFileInBlocks(const std::string& source, const std::string& target, long long maxBytes) {
    if (TrimUpper(source) == TrimUpper(target)) return true;
    if (!FileExistsAt(source)) return false;
    // The target is replaced only when the copy is complete: a copy that fails keeps the old target.
    platform::CopyOptions options;
    options.maxBytes = maxBytes;
    const platform::FileResult copied =
        platform::CopyWholeFile(platform::FindPathCaseInsensitive(source), target, options);
    if (copied) return true;
    ReportFileCopyFailure(copied, source, target);
    return false;
}

void ReportFileCopyFailure(const platform::FileResult& failure, const std::string& source, const std::string& target) {
    // The failure names the file it met (the source that could not be opened, or the target) and why.
    (void)target;
    ReportFileFailure(failure, "Nella copia del file " + source);
}

namespace {

// Damaged files whose safety copy the user did not want this run: not asked again.
std::set<std::string> g_damagedKept;
// Files there but not readable this run (a folder, a pipe, a file the user may not read): told once.
std::set<std::string> g_unreadable;
// Of those, the ones a save may not replace: a regular file whose bytes could not be read.
std::set<std::string> g_keptFromSaves;
// Damaged files a safety copy took the place of in this run.
std::set<std::string> g_copyTaken;
// Damaged files read as they are in this run (no whole safety copy took their place), with their size and
// time then: while they stay so, no save of the values used in their place replaces them.
std::map<std::string, std::pair<long long, long long>> g_damagedStanding;

struct WholeCopy {
    std::string path;
    long long modified = -1;
};

// The safety copies' extensions: ".Old", the copy of the last save, and ".Sv0".."Sv9".
std::vector<std::string> SafetyCopyExtensions() {
    std::vector<std::string> extensions = {"Old"};
    for (int digit = 0; digit <= 9; ++digit) extensions.push_back("Sv" + std::to_string(digit));
    return extensions;
}

// The newest safety copy of a parameter file that is whole.
WholeCopy NewestWholeParameterCopy(const std::string& path, const SettingsShape* shape) {
    WholeCopy best;
    for (const std::string& extension : SafetyCopyExtensions()) {
        const std::string copy = platform::FindPathCaseInsensitive(SafetyCopyPath(path, extension, shape));
        const long long modified = platform::FileModifiedTime(copy);
        if (modified < 0 || modified <= best.modified || platform::FileSize(copy) <= 0) continue;
        platform::TextReader reader;
        if (reader.Open(copy) && SettingsTextDamage(reader, shape).empty()) best = {copy, modified};
    }
    return best;
}

std::string CopyTimeText(long long modified) {
    return platform::FromQt(
        QDateTime::fromMSecsSinceEpoch(modified / 1000000).toString("dd/MM/yyyy HH:mm"));
}

// The copy's lines, with the lines of the set-up that the damaged file holds whole taken from it.
std::string TextInPlaceOf(const std::vector<std::string>& copy, const std::vector<std::string>& damaged,
                          int soundLines, const SettingsShape* shape) {
    std::vector<std::string> lines = copy;
    if (shape) {
        for (const SetUpLine& setUp : shape->setUpLines) {
            const auto at = static_cast<size_t>(setUp.line) - 1;
            if (setUp.line >= 1 && setUp.line <= soundLines && at < damaged.size() && at < lines.size())
                lines[at] = damaged[at];
        }
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The set-up the copy gives where the damaged file no longer tells it (its lines past the damage): the
// user knows what taking it would change. Empty when the damaged file tells all of it.
std::string CopySetUpText(const std::string& copyPath, int soundLines, const SettingsShape* shape) {
    if (!shape) return {};
    platform::TextReader copy;
    if (!copy.Open(copyPath)) return {};
    std::string text;
    for (const SetUpLine& setUp : shape->setUpLines) {
        const auto at = static_cast<size_t>(setUp.line) - 1;
        if (!*setUp.label || setUp.line <= soundLines || at >= copy.Lines().size()) continue;
        const std::string value = TrimBlanks(copy.Lines()[at]);
        if (value.empty()) continue;
        text += (text.empty() ? "" : ", ") + std::string(setUp.label) + " " + value;
        if (setUp.inUse) text += setUp.inUse(value);
    }
    return text.empty() ? text : "La copia imposta questa postazione con: " + text + ".\r\n";
}

// The main file is there but damaged (`damage` says how): the newest whole safety copy is offered.
bool OpenInsteadOfDamaged(platform::TextReader& file, bool& mainFileRead, const std::string& path,
                          const std::string& damage, const SettingsShape* shape) {
    const std::string name = "\"" + GetFileNameOfPath(path) + "\"";
    const std::string key = platform::NativePath(path);
    const std::string onDisk = platform::FindPathCaseInsensitive(path);
    platform::TextReader damaged;
    int soundLines = 0;
    // An empty file holds no value: it is never read as one that says "nothing there".
    const bool holdsText = damaged.Open(onDisk) && damaged.IsPlainText() && !damaged.Lines().empty();
    if (holdsText) (void)SettingsTextDamage(damaged, shape, &soundLines);
    const WholeCopy copy = NewestWholeParameterCopy(path, shape);
    if (copy.path.empty()) {
        // The only place what it held is kept: an empty file, one of foreign bytes or one cut inside a line is
        // never replaced by a save of the values used instead. (One that ends after a whole line may be an
        // earlier version's, read and saved as it was.)
        if (!holdsText || !damaged.EndsWithLineEnd()) KeepDamagedFileFromSaves(onDisk);
        if (g_damagedKept.insert(key).second)
            ShowWarning("Il file parametri " + name + " \xE8 danneggiato (" + damage + ") e non ha copie di sicurezza "
                        "integre: " + (holdsText ? "si usano i valori che contiene." : "si usano i valori predefiniti."));
        return holdsText && file.Open(onDisk);
    }
    const std::string copyName = GetFileNameOfPath(copy.path);
    if (!g_damagedKept.count(key) &&
        AskYesNo("Il file parametri " + name + " \xE8 danneggiato (" + damage + ").\r\n" +
                 CopySetUpText(copy.path, soundLines, shape) + "Vuoi usare la copia di sicurezza \"" + copyName +
                 "\" del " + CopyTimeText(copy.modified) + "?")) {
        // The whole copy takes the damaged file's place, so that every later reading finds it whole; the
        // damaged file is no source of it, only of the set-up lines it still holds whole.
        platform::TextReader whole;
        if (whole.Open(copy.path) &&
            platform::SaveWholeFile(onDisk, TextInPlaceOf(whole.Lines(), damaged.Lines(), soundLines, shape))) {
            g_copyTaken.insert(key);
            mainFileRead = file.Open(onDisk) && SettingsTextDamage(file, shape).empty();
            if (mainFileRead) return true;
        }
        return file.Open(copy.path);
    }
    g_damagedKept.insert(key);
    // Read as it is, as the user chose; never the source of a safety copy, which keeps what it held.
    return holdsText && file.Open(onDisk);
}

}  // namespace

std::string SettingsTextDamage(const platform::TextReader& file, const SettingsShape* shape, int* soundLines) {
    const std::vector<std::string>& lines = file.Lines();
    // The lines from the top up to the first one that holds bytes no text file holds.
    int plain = 0;
    while (static_cast<size_t>(plain) < lines.size()) {
        const std::string& line = lines[static_cast<size_t>(plain)];
        if (!std::all_of(line.begin(), line.end(), [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return u >= 0x20 || u == '\t' || u == '\r' || u == 0x1A;
            }))
            break;
        ++plain;
    }
    // A last line without its line end was cut inside it.
    int whole = file.EndsWithLineEnd() ? plain : std::min(plain, static_cast<int>(lines.size()) - 1);
    std::string damage;
    if (!file.IsPlainText()) damage = "non contiene testo leggibile";
    else if (lines.empty()) damage = "\xE8 vuoto";
    if (shape && (shape->layout || shape->check)) {
        int expected = 0, firstBad = 0;
        if (shape->layout) {
            SettingsLines check(lines);
            shape->layout(check);
            expected = check.LineNumber();
            firstBad = check.FirstBadLine();
        } else {
            shape->check(lines, expected, firstBad);
        }
        const int present = static_cast<int>(lines.size());
        // A bad number on a line the file does not hold is the file's end, not a bad line.
        if (firstBad > present) firstBad = 0;
        if (firstBad > 0) whole = std::min(whole, firstBad - 1);
        const bool endedEarly = present < expected;
        const bool olderLayout = std::find(shape->olderLineCounts.begin(), shape->olderLineCounts.end(), present) !=
                                 shape->olderLineCounts.end();
        if (damage.empty() && !file.EndsWithLineEnd())
            damage = "termina a met\xE0 della riga " + std::to_string(present);
        else if (damage.empty() && endedEarly && !olderLayout)
            damage = "termina alla riga " + std::to_string(present) + " di " + std::to_string(expected);
        else if (damage.empty() && firstBad > 0)
            damage = "la riga " + std::to_string(firstBad) + " non contiene un numero";
    }
    if (soundLines) *soundLines = std::max(whole, 0);
    return damage;
}

std::string SettingsFileDamage(const std::string& path, const SettingsShape* shape) {
    // Only a file that is not there has nothing wrong with it: one the system cannot tell about does not read.
    if (path.empty() || platform::FileStatus(platform::FindPathCaseInsensitive(path)).Error() == ENOENT) return {};
    platform::TextReader reader;
    if (!reader.Open(platform::FindPathCaseInsensitive(path))) return "non si legge";
    return SettingsTextDamage(reader, shape);
}

std::string SafetyCopyPath(const std::string& path, const std::string& extension, const SettingsShape* shape) {
    return shape && shape->copiesKeepExtension ? path + "." + extension : ChangeExtension(path, extension);
}

bool SafetyCopyTakenFor(const std::string& path) { return g_copyTaken.count(platform::NativePath(path)) != 0; }

bool IsDamagedTextFile(const std::string& path) {
    platform::TextReader reader;
    return FileExistsAt(path) && reader.Open(platform::FindPathCaseInsensitive(path)) && !reader.IsPlainText();
}

bool TellUnreadableFile(const platform::FileResult& failure, const std::string& instead) {
    if (failure.Ok() || (failure.Step() == platform::FileStep::Open && failure.Error() == ENOENT)) return false;
    const std::string key = platform::NativePath(failure.Path());
    // Nothing the program did not read is replaced by a save of the values used instead: a file the user
    // may not read holds what would be lost, and a pipe, a device or a folder is someone else's.
    g_keptFromSaves.insert(key);
    if (g_unreadable.insert(key).second) ReportFailure(FileFailureText(failure) + (instead.empty() ? "" : ": " + instead));
    return true;
}

void KeepDamagedFileFromSaves(const std::string& path) {
    const std::string key = platform::NativePath(platform::FindPathCaseInsensitive(path));
    g_damagedStanding[key] = {platform::FileSize(key), platform::FileModifiedTime(key)};
}

platform::FileResult DamagedFileRefused(const std::string& path) {
    if (g_damagedStanding.empty()) return {};
    const std::string key = platform::NativePath(platform::FindPathCaseInsensitive(path));
    const auto standing = g_damagedStanding.find(key);
    if (standing == g_damagedStanding.end()) return {};
    // Replaced or removed since (a backup put back, the user's own hand): the name is free again.
    if (standing->second != std::pair{platform::FileSize(key), platform::FileModifiedTime(key)}) {
        g_damagedStanding.erase(standing);
        return {};
    }
    return platform::FileResult::Failure(platform::FileStep::Rename, key, platform::kDamagedFile);
}

platform::FileResult SaveRefusedFor(const std::string& path) {
    if (platform::FileResult damaged = DamagedFileRefused(path); !damaged) return damaged;
    const std::string key = platform::NativePath(platform::FindPathCaseInsensitive(path));
    const platform::FileResult readable = platform::CheckReadableFile(key);
    // A pipe, a device or a folder at the name is someone else's, whether this run read it or not.
    if (!readable && (readable.Error() == platform::kNotRegularFile || readable.Error() == EISDIR)) return readable;
    if (!g_keptFromSaves.count(key)) return {};
    // Asked again: the user may have given the rights back, or taken away what stood there, meanwhile.
    if (readable || (readable.Step() == platform::FileStep::Open && readable.Error() == ENOENT)) {
        g_keptFromSaves.erase(key);
        return {};
    } else {
        return readable;
    }
}

void ResetParameterFileState() {
    g_damagedKept.clear();
    g_unreadable.clear();
    g_keptFromSaves.clear();
    g_copyTaken.clear();
    g_damagedStanding.clear();
    g_folderListReadWhole = false;
}

bool OpenParameterFile(platform::TextReader& file, bool& mainFileRead, const std::string& path, bool warnIfMissing,
                       const SettingsShape* shape) {
    mainFileRead = false;
    // Read by the command that is saving it, the file holds what the command saves.
    if (const std::string* staged = StagedSettingsText(path)) {
        file.OpenText(path, *staged);
        mainFileRead = SettingsTextDamage(file, shape).empty();
        return true;
    }
    bool opened = false;
    for (int attempt = 0; attempt < 4 && !opened; ++attempt) {
        opened = file.Open(platform::FindPathCaseInsensitive(path));
        // A name that is not there stays missing however often it is looked for.
        if (!opened && file.LastResult().Step() == platform::FileStep::Open && file.LastResult().Error() == ENOENT)
            break;
    }
    const platform::FileResult unread = file.LastResult();
    if (opened) {
        const std::string damage = SettingsTextDamage(file, shape);
        mainFileRead = damage.empty();
        if (mainFileRead) return true;
        file.Close();
        return OpenInsteadOfDamaged(file, mainFileRead, path, damage, shape);
    }
    const std::string old = SafetyCopyPath(path, "Old", shape);
    bool fromCopy = false;
    for (int attempt = 0; attempt < 4 && !fromCopy; ++attempt) {
        if (FileExistsAt(old) && file.Open(platform::FindPathCaseInsensitive(old))) {
            fromCopy = SettingsTextDamage(file, shape).empty();
            if (!fromCopy) file.Close();
            break;
        }
    }
    // A file there that cannot be read is told, with what is read in its place: never taken for missing.
    if (TellUnreadableFile(unread, fromCopy ? "si usa la copia di sicurezza \"" + GetFileNameOfPath(old) + "\""
                                            : "si usano i valori predefiniti"))
        return fromCopy;
    if (fromCopy) return true;
    if (warnIfMissing) {
        DetectRunMode();
        if (RunMode == 1) ShowInfo("Attenzione! File parametri \"" + FileBaseName(path) + "\" non trovato");
    }
    return false;
}

namespace {

// What a settings file holds for the command at work: the text its save keeps, else the file on the disk
// (its modification time in `modified`). False when it is neither kept nor there to be read.
bool OpenSettingsContent(platform::TextReader& reader, const std::string& path, long long* modified = nullptr) {
    if (modified) *modified = -1;
    if (const std::string* staged = StagedSettingsText(path)) {
        reader.OpenText(path, *staged);
        return true;
    }
    const std::string found = platform::FindPathCaseInsensitive(path);
    if (!FileExistsAt(found) || !reader.Open(found)) return false;
    if (modified) *modified = platform::FileModifiedTime(found);
    return true;
}

// Every whole safety copy of a file takes the set-up lines of the file's new text.
bool AlignSafetyCopies(const std::string& path, const std::string& text, const SettingsShape* shape,
                       const std::string& what) {
    if (!shape || shape->setUpLines.empty()) return true;
    platform::TextReader saved;
    saved.OpenText(path, text);
    if (!SettingsTextDamage(saved, shape).empty()) return true;
    const std::vector<std::string>& own = saved.Lines();
    for (const std::string& extension : SafetyCopyExtensions()) {
        const std::string copyPath = SafetyCopyPath(path, extension, shape);
        platform::TextReader copy;
        long long modified = -1;
        // A damaged copy is never offered: it is left as it is.
        if (!OpenSettingsContent(copy, copyPath, &modified) || !SettingsTextDamage(copy, shape).empty()) continue;
        std::vector<std::string> lines = copy.Lines();
        bool changed = false;
        for (const SetUpLine& setUp : shape->setUpLines) {
            const auto at = static_cast<size_t>(setUp.line) - 1;
            if (setUp.line < 1 || at >= lines.size() || at >= own.size() || lines[at] == own[at]) continue;
            lines[at] = own[at];
            changed = true;
        }
        // The copy keeps its age: the question that offers it tells when its settings were saved.
        if (changed && !SaveSettingsText(platform::FindPathCaseInsensitive(copyPath), JoinSettingsLines(lines), what,
                                         path, modified))
            return false;
    }
    return true;
}

}  // namespace

bool SaveParameterText(const std::string& path, const std::string& text, bool makeBackups, const SettingsShape* shape,
                       const std::string& what) {
    // A file that could not be read this run keeps what it holds: no save of the values used instead
    // replaces it.
    if (platform::FileResult refused = SaveRefusedFor(path); !refused) {
        ReportFileFailure(refused, what);
        return false;
    }
    SettingsSave save;  // the file and its safety copies: all or none
    if (makeBackups) {
        // The safety copies keep what the file holds before this save.
        std::string current;
        bool there = false;
        if (const std::string* staged = StagedSettingsText(path)) {
            current = *staged;
            there = true;
        } else if (const std::string source = platform::FindPathCaseInsensitive(path);
                   platform::FileStatus(source).Error() != ENOENT) {
            // Skipped only where there is nothing to copy: a file whose presence the system cannot tell fails
            // its read, and the save with it.
            if (platform::FileResult read = platform::ReadWholeFile(source, size_t(-1), current); !read) {
                ReportFileFailure(read, what);
                return false;
            }
            there = true;
        }
        const int digit = static_cast<int>(QRandomGenerator::global()->bounded(10));
        for (const std::string& extension : {std::string("Old"), "Sv" + std::to_string(digit)}) {
            const std::string copy = SafetyCopyPath(path, extension, shape);
            if (!there || TrimUpper(copy) == TrimUpper(path)) continue;
            if (!SaveSettingsText(copy, current, what, path)) return false;
        }
    }
    if (!SaveSettingsText(path, text, what) || !AlignSafetyCopies(path, text, shape, what)) return false;
    return save.Commit();
}

bool KeepWholeSafetyCopy(const std::string& path, const SettingsShape* shape, const std::string& what) {
    // A whole copy kept by the command's save counts as one on the disk.
    for (const std::string& extension : SafetyCopyExtensions()) {
        platform::TextReader copy;
        const std::string* staged = StagedSettingsText(SafetyCopyPath(path, extension, shape));
        if (!staged) continue;
        copy.OpenText(path, *staged);
        if (!staged->empty() && SettingsTextDamage(copy, shape).empty()) return true;
    }
    if (!NewestWholeParameterCopy(path, shape).path.empty()) return true;
    std::string bytes;
    if (const std::string* staged = StagedSettingsText(path)) bytes = *staged;
    else if (!platform::ReadWholeFile(platform::FindPathCaseInsensitive(path), size_t(-1), bytes)) return true;
    platform::TextReader saved;
    saved.OpenText(path, bytes);
    if (!SettingsTextDamage(saved, shape).empty()) return true;
    return SaveSettingsText(SafetyCopyPath(path, "Old", shape), std::move(bytes), what, path);
}

namespace {
WaitFunction g_waitForTests = nullptr;
}

void SetWaitFunctionForTests(WaitFunction fn) { g_waitForTests = fn; }

void BusyWaitSeconds(double seconds) {
    if (g_waitForTests) {
        g_waitForTests(seconds);
        return;
    }
    if (seconds <= 0) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace core
