#include "core/param_files.h"

#include <QDate>
#include <QRandomGenerator>
#include <chrono>
#include <thread>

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
    return TrimBlanks(folder).empty() || FileExistsAt(BuildPath(folder, "Clienti.A1R"));
}

bool WriteFolderListFile(bool makeBackups) {
    platform::TextWriter w;
    if (!SaveParameterFile(w, makeBackups, BuildDataFolderPath("3Dir_Sys.dat"))) return false;
    for (const std::string* s : {&ServerFolder, &WorkingFolder, &DocPdfFolder, &ExchangeFolder, &ExtraFolder,
                                 &EInvoiceFolder}) {
        w.WriteLine(CleanText(*s));
    }
    return w.Commit();
}

bool ReadFolderListFile() {
    platform::TextReader r;
    bool mainRead = false;
    if (!OpenParameterFile(r, mainRead, BuildDataFolderPath("3Dir_Sys.dat"), false)) return false;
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
    RunMode = FileExistsAt(BuildDataFolderPath("D_Install.txt")) ? 1 : 2;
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
    if (copied.Step() == platform::FileStep::Open && copied.Path() != platform::NativePath(target))
        ReportError("Nell'apertura del file: " + source);
    else
        ReportError("Nella copia sul file: " + target);
    return false;
}

bool OpenParameterFile(platform::TextReader& file, bool& mainFileRead, const std::string& path, bool warnIfMissing) {
    mainFileRead = false;
    for (int attempt = 0; attempt < 4 && !mainFileRead; ++attempt) {
        mainFileRead = FileExistsAt(path) && file.Open(platform::FindPathCaseInsensitive(path));
    }
    if (mainFileRead) return true;
    const std::string old = ChangeExtension(path, "Old");
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (FileExistsAt(old) && file.Open(platform::FindPathCaseInsensitive(old))) return true;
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
