#include "admin/restore.h"

#include <QDateTime>

#include "admin/backup.h"
#include "admin/file_copy.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_types.h"
#include "documents/ledgers.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace admin {

namespace {

bool Flag(const std::string& text, size_t at) { return at < text.size() && (text[at] == 'S' || text[at] == 's'); }

std::string Folder(const std::string& folder, const std::string& name) {
    return core::AddTrailingBackslash(core::ResolveFolder(folder)) + name;
}

// One restore run: the batch, the counter and the pane.
struct RestoreRun {
    CopyBatch batch;
    int counter = 0;
    const std::function<void(const std::string&)>& pane;

    void Line(const std::string& text) {
        if (pane) pane(text);
        core::SetWaitText(text);
    }
    // Every top-level entry through the copy filter, one counted line per file copied.
    void CopyListedFiles(const std::string& source, const std::string& target, const std::string& mask) {
        CopyEntries(batch, source, target, mask, [this](const std::string& name) {
            Line("-> " + name);
            ++counter;
        });
    }
    // A group of files by mask into the archive folder: counted once when the source has any.
    void CopyGroup(const std::string& source, const std::string& target, const std::string& mask) {
        if (CopyFolderFiles(batch, source, target, mask, false)) ++counter;
    }
};

// Copies every file of the folder's top level (no filter, whatever the dates) into the target.
void CopyWholeFolder(CopyBatch& batch, const std::string& source, const std::string& target) {
    for (const platform::FolderEntry& e : platform::ListFolder(source)) {
        if (e.folder || batch.Failed()) continue;
        batch.CopyFile(core::AddTrailingBackslash(source) + e.name, target, e.name);
    }
}

bool MakeFolder(CopyBatch& batch, const std::string& folder) {
    if (platform::MakeOneFolder(folder)) return true;
    batch.Fail("Impossibile creare la cartella " + folder);
    return false;
}

}  // namespace

RestoreOptions ParseRestoreOptions(const std::string& text) {
    RestoreOptions o;
    o.clients = Flag(text, 0);
    o.invoices = Flag(text, 1);
    o.all = Flag(text, 2);
    if (text.size() >= 5) {
        const std::string digits = text.substr(3, text.size() - 4);
        int series = 0;
        bool numeric = !digits.empty();
        for (char c : digits) {
            if (c < '0' || c > '9') numeric = false;
            else if (series < 100) series = series * 10 + (c - '0');
        }
        o.series = numeric ? series : 0;
        o.exportAll = Flag(text, text.size() - 1);
    } else if (text.size() == 4) {
        o.series = text[3] >= '0' && text[3] <= '9' ? text[3] - '0' : 0;
    }
    return o;
}

std::string FormatRestoreOptions(const RestoreOptions& o) {
    const auto sn = [](bool b) { return b ? std::string("S") : std::string("N"); };
    return sn(o.clients) + sn(o.invoices) + sn(o.all) + std::to_string(std::max(o.series, 0)) + sn(o.exportAll);
}

std::string RestoreTargetFolder() {
    return core::TrimBlanks(core::ServerFolder).empty() ? core::DataFolder : core::ResolveFolder(core::ServerFolder);
}

bool OtherWorkstationsConnected() {
    if (!core::MultiWorkstationEnabled) return false;
    const std::string list = core::ListConnectedUsers();
    const std::string own = std::to_string(core::WorkstationNumber);
    std::string others;
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = list.find("  - ", start);
        const std::string item = core::TrimBlanks(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!item.empty() && item != own) others += (others.empty() ? "" : "  - ") + item;
        if (end == std::string::npos) break;
        start = end + 4;
    }
    if (others.empty()) return false;
    core::ShowWarning("Attenzione! Il ripristino degli archivi non \xE8 possibile mentre altri Utenti usano il "
                      "programma: farli uscire dal programma e riprovare (utenti collegati " + others + ")");
    return true;
}

std::string SameSystemFolder(const std::string& source) {
    std::string s = source;
    for (const char* tail : {"\\Archivi\\", "/Archivi/", "\\Archivi", "/Archivi"}) {
        const std::string t = tail;
        if (s.size() >= t.size() && core::TrimUpper(s.substr(s.size() - t.size())) == core::TrimUpper(t)) {
            s.erase(s.size() - t.size());
            break;
        }
    }
    return s;
}

bool CopyCurrentDataAside(std::string& folder) {
    const std::string stamp =
        platform::FromQt(QDateTime::currentDateTime().toString("dd-MM-yyyy hh.mm.ss"));
    folder = core::BuildOthersFolderPath("Prima del ripristino " + stamp + "/");
    CopyBatch batch;
    const std::string archives = folder + "Archivi/";
    const std::string source = RestoreTargetFolder();
    if (MakeFolder(batch, folder) && MakeFolder(batch, archives)) {
        CopyWholeFolder(batch, source, archives);
        const std::string photos = archives + "Dati/";
        if (platform::FolderExists(Folder(source, "Dati")) && MakeFolder(batch, photos)) {
            for (int i = 0; i <= 9; ++i) {
                const std::string sub = Folder(Folder(source, "Dati"), "d" + std::to_string(i));
                if (platform::FolderExists(sub) && MakeFolder(batch, photos + "d" + std::to_string(i) + "/"))
                    CopyWholeFolder(batch, sub, photos + "d" + std::to_string(i) + "/");
            }
        }
        if (core::ResolveFolder(core::SysFolder) != core::ResolveFolder(source) && MakeFolder(batch, folder + "Sys/"))
            CopyWholeFolder(batch, core::SysFolder, folder + "Sys/");
    }
    if (batch.Commit()) return true;
    core::ReportError("Non si riesce a copiare i dati attuali in: " + folder + "\r\n" + batch.FailureText() +
                      "\r\nRipristino annullato: nessun dato \xE8 stato modificato.");
    return false;
}

int RunRestoreCopy(const RestoreRequest& request, const std::function<void(const std::string&)>& paneLine,
                   std::string& asideFolder) {
    using namespace core;
    RestoreRun run{{}, 0, paneLine};
    documents::DocumentContext context;
    documents::SaveDocumentContext(context);
    const bool keptNewerOnly = BackupNewerFilesOnly;
    BackupNewerFilesOnly = false;
    const std::string source = ResolveFolder(TrimBlanks(request.source));
    const std::string target = RestoreTargetFolder();
    const std::string systemFolder = TrimBlanks(request.systemFolder);
    const bool withSystemData = request.options.all && request.systemData && !systemFolder.empty();

    int systemItems = 0;
    if (request.options.all) {
        if (EnsureTargetFolder(target)) {
            run.CopyListedFiles(source, target, "*.*");
            BackupPhotos(run.batch, source, target);
            if (withSystemData) {
                // Files of the system folder come with the archives; the settings are loaded below.
                for (const char* mask : {"*.pos", "*_m.dat", "*.Inv"})
                    run.CopyListedFiles(ResolveFolder(systemFolder), SysFolder, mask);
                if (FileExistsAt(BuildPath(systemFolder, "tbSys.dat"))) ++systemItems;
                if (FileExistsAt(BuildPath(systemFolder, "tbultima.dat"))) ++systemItems;
            }
        }
    } else {
        const int first = request.lastTenYears ? TodayYear - 9 : request.year;
        for (int y = first; y <= (request.lastTenYears ? TodayYear : request.year); ++y) {
            if (!request.options.invoices) break;
            documents::CurrentDocumentType = 1;
            documents::CurrentDocumentYear = y;
            run.Line("Copia dei Documenti");
            const std::string series =
                request.options.series > 0 ? std::string(1, documents::GetSeriesLetterOf(request.options.series - 1))
                                           : std::string("?");
            run.CopyGroup(source, target,
                          documents::GetArchiveFilePrefix() + TwoDigitYear(y) + series +
                              documents::GetPartyArchiveNumberText() + ".*");
        }
        if (request.options.clients) {
            run.Line("Copia di : CLIENTI");
            for (const char* ending : {".A1K", ".A1R", ".NCD", ".DAT"}) run.CopyGroup(source, target, std::string("CLIENTI") + ending);
            // The archive's options file lives in the system folder.
            run.CopyGroup(source, SysFolder, "CLIENTI_m.Dat");
        }
    }

    int restored = 0;
    if (run.counter + systemItems > 0 && !run.batch.Failed()) {
        SetWaitText("Copia dei dati attuali");
        if (CopyCurrentDataAside(asideFolder)) {
            if (run.batch.Commit()) {
                restored = run.counter;
            } else {
                ReportError("Ripristino non riuscito: " + run.batch.FailureText() +
                            "\r\nI dati com'erano prima del ripristino sono in: " + asideFolder);
            }
        }
    } else if (run.batch.Failed()) {
        ReportError("Ripristino non riuscito: " + run.batch.FailureText() + "\r\nNessun dato \xE8 stato modificato.");
    }
    run.batch.Discard();

    if (request.options.all && restored + systemItems > 0 && !asideFolder.empty() && !run.batch.Failed()) {
        if (withSystemData) {
            // The multi-workstation copies of the settings are neither read nor written, and this
            // installation keeps its own folders and workstation identity.
            const bool multi = MultiWorkstationEnabled;
            MultiWorkstationEnabled = false;
            const std::string server = ServerFolder, working = WorkingFolder, docPdf = DocPdfFolder,
                              exchange = ExchangeFolder, eInvoice = EInvoiceFolder, user = WorkstationUserName;
            const int number = WorkstationNumber;
            const std::string settings = BuildPath(systemFolder, "tbSys.dat");
            if (FileExistsAt(settings)) {
                if (LoadSystemSettings(settings)) {
                    run.Line("-> Dati Sistema");
                    ++restored;
                    SetWorkingFolders(server, working, docPdf, exchange, eInvoice);
                    WorkstationUserName = user;
                    WorkstationNumber = number;
                    SaveSystemSettings();
                } else {
                    LoadSystemSettings("");  // the settings in use come back
                }
            }
            const std::string lastValues = BuildPath(systemFolder, "tbultima.dat");
            if (FileExistsAt(lastValues)) {
                if (LoadLastValues(lastValues)) {
                    run.Line("-> Preferenze programma");
                    ++restored;
                    SaveLastValues();
                } else {
                    LoadLastValues("");
                }
            }
            MultiWorkstationEnabled = multi;
        }
        documents::RefreshDueDateRegisters();
    }
    documents::RestoreDocumentContext(context);
    BackupNewerFilesOnly = keptNewerOnly;
    return restored;
}

}  // namespace admin
