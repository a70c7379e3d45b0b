#include "core/param_files.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <chrono>
#include <set>
#include <thread>

#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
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

bool WriteFolderListFile(bool makeBackups) {
    platform::TextWriter w;
    if (!SaveParameterFile(w, makeBackups, BuildDataFolderPath(kFolderListFile))) return false;
    for (const std::string* s : {&ServerFolder, &WorkingFolder, &DocPdfFolder, &ExchangeFolder, &ExtraFolder,
                                 &EInvoiceFolder}) {
        w.WriteLine(CleanText(*s));
    }
    return w.Commit();
}

bool ReadFolderListFile() {
    platform::TextReader r;
    bool mainRead = false;
    if (!OpenParameterFile(r, mainRead, BuildDataFolderPath(kFolderListFile), false)) return false;
    std::string line[6];
    int count = 0;
    for (; count < 6 && r.ReadLine(line[count]); ++count) line[count] = CleanText(line[count]);
    r.Close();
    if (count < 6) {
        // Files of older installations end after line 5: the e-invoice folder is "Xml" in the server folder.
        line[5] = AddTrailingBackslash(line[0]) + "Xml";
        platform::MakeFolder(ResolveFolder(line[5]));
    }
    SetWorkingFolders(line[0], line[1], line[2], line[3], line[5]);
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

void CreateEmptyFile(const std::string& path) {
    // An empty file that replaces the old one whole, like every other save.
    (void)platform::SaveWholeFile(path, {});
}

bool CopyFileInBlocks(const std::string& source, const std::string& target) {
    if (TrimUpper(source) == TrimUpper(target)) return true;
    if (!FileExistsAt(source)) return false;
    // The target is replaced only when the copy is complete: a copy that fails keeps the old target.
    const platform::FileResult copied = platform::CopyWholeFile(platform::FindPathCaseInsensitive(source), target);
    if (copied) return true;
    ReportFileCopyFailure(copied, source, target);
    return false;
}

void ReportFileCopyFailure(const platform::FileResult& failure, const std::string& source, const std::string& target) {
    if (failure.Step() == platform::FileStep::Open && failure.Path() != platform::NativePath(target))
        ReportError("Nell'apertura del file: " + source);
    else
        ReportError("Nella copia sul file: " + target);
}

namespace {

// Damaged files whose safety copy the user did not want this run: not asked again.
std::set<std::string> g_damagedKept;

struct WholeCopy {
    std::string path;
    long long modified = -1;
};

// The newest safety copy of a parameter file that is a whole text file.
WholeCopy NewestWholeParameterCopy(const std::string& path) {
    WholeCopy best;
    std::vector<std::string> extensions = {"Old"};
    for (int digit = 0; digit <= 9; ++digit) extensions.push_back("Sv" + std::to_string(digit));
    for (const std::string& extension : extensions) {
        const std::string copy = platform::FindPathCaseInsensitive(ChangeExtension(path, extension));
        const long long modified = platform::FileModifiedTime(copy);
        if (modified < 0 || modified <= best.modified || platform::FileSize(copy) <= 0) continue;
        platform::TextReader reader;
        if (reader.Open(copy) && reader.IsPlainText()) best = {copy, modified};
    }
    return best;
}

std::string CopyTimeText(long long modified) {
    return platform::FromQt(
        QDateTime::fromMSecsSinceEpoch(modified / 1000000).toString("dd/MM/yyyy HH:mm"));
}

// The main file is there but damaged: the newest whole safety copy is offered.
bool OpenInsteadOfDamaged(platform::TextReader& file, bool& mainFileRead, const std::string& path) {
    const std::string name = "\"" + FileBaseName(path) + "\"";
    const std::string key = platform::NativePath(path);
    const std::string onDisk = platform::FindPathCaseInsensitive(path);
    const WholeCopy copy = NewestWholeParameterCopy(path);
    if (copy.path.empty()) {
        if (g_damagedKept.insert(key).second)
            ShowWarning("Il file parametri " + name + " \xE8 danneggiato (non contiene testo leggibile) e non ha "
                        "copie di sicurezza integre: si usano i valori predefiniti.");
        return false;
    }
    const std::string copyName = GetFileNameOfPath(copy.path);
    if (!g_damagedKept.count(key) &&
        AskYesNo("Il file parametri " + name + " \xE8 danneggiato (non contiene testo leggibile).\r\nVuoi usare "
                 "la copia di sicurezza \"" + copyName + "\" del " + CopyTimeText(copy.modified) + "?")) {
        // The whole copy takes the damaged file's place, so that every later reading finds it whole.
        if (platform::CopyWholeFile(copy.path, onDisk)) {
            mainFileRead = file.Open(onDisk) && file.IsPlainText();
            if (mainFileRead) return true;
        }
        return file.Open(copy.path);
    }
    g_damagedKept.insert(key);
    // Read as it is, as the user chose; never the source of a safety copy.
    return file.Open(onDisk);
}

}  // namespace

bool IsDamagedTextFile(const std::string& path) {
    platform::TextReader reader;
    return FileExistsAt(path) && reader.Open(platform::FindPathCaseInsensitive(path)) && !reader.IsPlainText();
}

void ResetParameterFileState() { g_damagedKept.clear(); }

bool OpenParameterFile(platform::TextReader& file, bool& mainFileRead, const std::string& path, bool warnIfMissing) {
    mainFileRead = false;
    bool opened = false;
    for (int attempt = 0; attempt < 4 && !opened; ++attempt) {
        opened = FileExistsAt(path) && file.Open(platform::FindPathCaseInsensitive(path));
    }
    if (opened) {
        mainFileRead = file.IsPlainText();
        if (mainFileRead) return true;
        file.Close();
        return OpenInsteadOfDamaged(file, mainFileRead, path);
    }
    const std::string old = ChangeExtension(path, "Old");
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (FileExistsAt(old) && file.Open(platform::FindPathCaseInsensitive(old))) {
            if (file.IsPlainText()) return true;
            file.Close();
            break;
        }
    }
    if (warnIfMissing) {
        DetectRunMode();
        if (RunMode == 1) ShowInfo("Attenzione! File parametri \"" + FileBaseName(path) + "\" non trovato");
    }
    return false;
}

bool SaveParameterFile(platform::TextWriter& file, bool makeBackups, const std::string& path) {
    if (makeBackups) {
        CopyFileInBlocks(path, ChangeExtension(path, "Old"));
        const int digit = static_cast<int>(QRandomGenerator::global()->bounded(10));
        CopyFileInBlocks(path, ChangeExtension(path, "Sv" + std::to_string(digit)));
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (file.Open(path)) return true;
    }
    return false;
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
