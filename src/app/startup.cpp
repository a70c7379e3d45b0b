#include "app/startup.h"
#include "app/session_end.h"
#include "app/tform1.h"
#include "app/wiring.h"
#include "core/settings_save.h"
#include "core/window_placement.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTime>
#include <algorithm>
#include <array>
#include <thread>

#include <fontconfig/fontconfig.h>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/background_load.h"
#include "archives/categories.h"
#include "archives/initial_archives.h"
#include "archives/safety_copies.h"
#include "archives/structure_files.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/installation.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "admin/backup.h"
#include "admin/document_deletion.h"
#include "admin/restore.h"
#include "admin/ui/admin_entries.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_buffers.h"
#include "core/text_lists.h"
#include "core/ui/tform_dirlav.h"
#include "core/users.h"
#include "documents/numbering.h"
#include "documents/current_document.h"
#include "documents/ledgers.h"
#include "documents/line_editing.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/staged_build.h"
#include "platform/whole_file.h"
#include "platform/file_find.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "printing/default_models.h"

namespace app {

bool QuitRequested = false;
bool ClosingAfterRestore = false;
bool MainFirstActivation = true;
bool TimedBackupArmed = false;
bool CompanyLoginDone = false;
bool DeferArchiveLoadAtStart = false;
MainWindowHooks MainWindow;

namespace {

bool g_archiveLoadPending = false;
// The print models' update at the program's start, left like the archives' load for after the first paint:
// it reads and fingerprints every installed model, and the run's first fingerprint starts the cryptographic
// library, some milliseconds the window would wait for; no command reads a model before it has run.
bool g_modelUpdatePending = false;
// The server's start found other workstations running: what the stopped ones left behind is freed only
// after the login, by a user with the right to free it.
bool g_locksLeftBehindQuestion = false;

std::string g_shareFolder;
std::string g_baseFolder;

void CloseMainWindow() {
    if (MainWindow.close) MainWindow.close();
}
}  // namespace

std::string DefaultBaseFolder() {
    const QByteArray home = qgetenv("BREVORIA_HOME");
    if (!home.isEmpty()) return platform::FromQtPath(QDir(QString::fromLocal8Bit(home)).absolutePath());
    QString xdg = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (xdg.isEmpty()) xdg = QDir::homePath() + "/.local/share";
    return platform::FromQtPath(QDir(xdg).absoluteFilePath("Brevoria"));
}

std::string FindShareFolder(const std::string& executableFolder) {
    const QDir exe(platform::ToQtPath(executableFolder));
    for (const QString& candidate : {exe.filePath("share"), exe.filePath("../share/brevoria")}) {
        if (QFileInfo(candidate).isDir()) return platform::FromQtPath(QDir(candidate).absolutePath());
    }
    return platform::FromQtPath(exe.absolutePath());
}

void SetInstallation(const std::string& shareFolder, const std::string& baseFolder) {
    g_shareFolder = shareFolder;
    g_baseFolder = baseFolder;
}

const std::string& InstallationBaseFolder() { return g_baseFolder; }

void PrepareInstallation() { core::PrepareBaseFolder(g_baseFolder, g_shareFolder); }

void ReadCommandLine(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    core::AltWindowLayoutMode = first == "2";
    core::IgnoreStoredWindowState = first == "0";
}

void SetProgramFolders() {
    using namespace core;
    // The program folder is read-only; everything the program writes lives under the base folder.
    ProgramFolder = AddTrailingBackslash(g_shareFolder);
    BaseFolder = AddTrailingBackslash(g_baseFolder);
    AppDataFolder = BaseFolder;
    OtherFolder = AppDataFolder + "Altri/";
    if (!FolderExistsAt(OtherFolder)) OtherFolder = AppDataFolder;
    TempFolder = OtherFolder + "Tmp/";
    DataFolder = AppDataFolder + "Dati/";
    if (!FolderExistsAt(DataFolder)) DataFolder = AppDataFolder;
    SysFolder = DataFolder + "Sys/";
    if (!FolderExistsAt(SysFolder)) SysFolder = DataFolder;
    ServerFolder = ".Archivi";
    SetDefaultSubfolders(".Archivi");
}

namespace {
// Joined at the latest when the program ends: a run that never made a window still ends cleanly.
struct FontConfiguration {
    std::thread reading;
    ~FontConfiguration() { Await(); }
    void Await() {
        if (reading.joinable()) reading.join();
    }
} g_fontConfiguration;
}  // namespace

void BeginFontConfiguration() {
    if (!g_fontConfiguration.reading.joinable()) g_fontConfiguration.reading = std::thread([] { (void)FcInit(); });
}

void AwaitFontConfiguration() { g_fontConfiguration.Await(); }

TForm1* StartProgram(const std::string& executable, const std::string& shareFolder, const std::string& baseFolder) {
    // The first widget lays out text: the font configuration is ready before it, never read twice at once.
    AwaitFontConfiguration();
    SetInstallation(shareFolder, baseFolder);
    DeferArchiveLoadAtStart = true;  // the main window shows before the archives are read
    return new TForm1(executable);
}

void InitProgramFolders() {
    core::DetectDateOrder();
    QuitRequested = false;
    core::QuitRequestFlag = &QuitRequested;
    SetProgramFolders();
    core::SetDefaultSystemSettings();
    core::SetDefaultLastValues();
    core::EnsureFolder(core::TempFolder);
    OpenProgramData();
}

bool IsArchiveFolderMissing() { return !core::FolderHoldsArchives(core::ArchivesFolder); }

namespace {

std::string FolderShown(const std::string& folder) {
    std::string shown = core::ResolveFolder(folder);
    if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return "\"" + shown + "\"";
}

// The clients archive's file of the archive folder when something other than a file stands under its name
// (a folder, a device): the folder is there, and asking for another one would name the wrong cause.
std::string ClientsArchiveFileProblem() {
    using namespace core;
    if (IsBlank(ArchivesFolder)) return {};
    const std::string path = platform::FindPathCaseInsensitive(
        BuildPath(ArchivesFolder, ArchiveFileName(kClientsArchiveName, kArchiveRecordsEnding)));
    const QFileInfo info(platform::ToQtPath(path));
    if (!info.exists() || info.isFile()) return {};
    return "Il file dell'archivio Clienti \"" + path + "\" non \xE8 un file di dati ma " +
           (info.isDir() ? "una cartella" : "un dispositivo o un file speciale") +
           ": rinominarlo o spostarlo, poi avviare di nuovo il programma.";
}

// The file each start writes and removes to learn whether a data folder can be written.
constexpr const char* kWriteProbe = "prova-scrittura~";

// A data folder where nothing can be written is told at the start, not at the first save that fails: a
// small file is written and removed in each folder the program saves into. Folders refused for one cause (a
// disk mounted read-only holds them all) are told in one message.
void WarnAboutUnwritableFolders() {
    using namespace core;
    std::vector<std::string> folders;
    for (const std::string& folder : {ResolveFolder(DataFolder), ResolveFolder(ArchivesFolder)}) {
        std::string native = platform::NativePath(folder);
        while (native.size() > 1 && native.back() == '/') native.pop_back();
        if (std::find(folders.begin(), folders.end(), native) == folders.end()) folders.push_back(native);
    }
    std::vector<std::string> refused;
    std::vector<platform::FileResult> causes;
    for (const std::string& folder : folders) {
        const std::string probe = BuildPath(AddTrailingBackslash(folder), kWriteProbe);
        const platform::FileResult written = platform::SaveWholeFile(probe, "prova", platform::Durability::OnClose);
        (void)platform::RemoveFile(probe);
        if (written) continue;
        refused.push_back("\"" + folder + "\"");
        if (std::none_of(causes.begin(), causes.end(),
                         [&written](const platform::FileResult& c) { return c.Error() == written.Error(); }))
            causes.push_back(written);
    }
    if (refused.empty()) return;
    std::string text = refused.size() == 1 ? "Attenzione: nella cartella dei dati " + refused[0]
                                           : "Attenzione: nelle cartelle dei dati " + refused[0];
    for (size_t i = 1; i < refused.size(); ++i) text += (i + 1 == refused.size() ? " e " : ", ") + refused[i];
    text +=
        " non si pu\xF2 scrivere (disco pieno, di sola lettura o senza permessi): nessun dato potr\xE0 essere "
        "salvato.";
    for (const platform::FileResult& cause : causes) text += "\r\n" + cause.Text();
    ShowWarning(text);
}

// A start's write probe left by a start killed while it wrote it, with the temporaries of whole-file saves that
// killed processes left in the data and system folders (core::RemoveSettingsSaveLeftovers, under the same rule:
// only while no other workstation can be writing there, and never one a settings note still there names).
void RemoveDataFolderLeftovers() {
    using namespace core;
    if (MultiWorkstationEnabled && !ConnectedOtherWorkstations().empty()) return;
    // Leftovers guard nothing and no note names them (the settings note's own are kept): one that stays is
    // tried again at the next start.
    (void)RemoveSettingsSaveLeftovers();
    for (const std::string& folder : {ResolveFolder(DataFolder), ResolveFolderOrData(ArchivesFolder)})
        (void)platform::RemoveFile(BuildPath(AddTrailingBackslash(folder), kWriteProbe));
}

// The workstation tab of "Dati Sistema", offered when this start's set-up cannot work on its folder.
// True when it was confirmed with another set-up (saved by the window); false when left as it was.
bool OfferAnotherSetUp() {
    using namespace core;
    const bool multi = MultiWorkstationEnabled;
    const int number = WorkstationNumber;
    const std::string folder = ResolveFolder(ServerFolder);
    admin::ShowSystemSettings(true, true);
    return multi != MultiWorkstationEnabled || number != WorkstationNumber || folder != ResolveFolder(ServerFolder);
}

// A company file that does not read whole says nothing about this workstation's set-up, and neither does
// a safety copy taken in its place (it may be older than the set-up): on a folder whose workstations share
// it (its slot file is there) the workstation goes on in multi-workstation mode, with its locks, rather
// than alone and without them. A copy taken is whole: it is saved again with the mode kept, so that the
// next start reads the set-up it works with.
void KeepSharingDespiteDamagedCompanyFile() {
    using namespace core;
    const bool copyTaken = SafetyCopyTakenFor(GetCompanyDataFilePath());
    if (MultiWorkstationEnabled || !(CompanyDataFileDamaged() || copyTaken) ||
        !FileExistsAt(SlotFilePathIn(ServerFolder)))
        return;
    MultiWorkstationEnabled = true;
    MaxWorkstations = 10;
    LoadSystemSettings("");  // as read in multi-workstation mode: the server flag, the shared settings
    if (copyTaken && WriteCompanyDataFile(GetCompanyDataFilePath(), true)) {
        ShowWarning("La copia di sicurezza presa al posto del file dei dati aziendali danneggiato \"BRndkey.DAT\" "
                    "non \xE8 in multiutenza, ma sulla cartella " + FolderShown(ServerFolder) + " lavorano pi\xF9 "
                    "postazioni: la postazione resta in multiutenza. Controllare il numero delle postazioni in "
                    "\"Dati Sistema\".");
        return;
    }
    ShowWarning("Il file dei dati aziendali \"BRndkey.DAT\" \xE8 danneggiato: la postazione continua a lavorare in "
                "multiutenza sulla cartella " + FolderShown(ServerFolder) + ". Controllare i dati in \"Dati "
                "Sistema\" e \"Dati Azienda\" e confermarli per salvarli di nuovo.");
}

}  // namespace

FolderClaim ClaimArchiveFolder() {
    using namespace core;
    const auto refuseWhileRestoring = [] {
        ReportError("Un'altra postazione sta ripristinando gli archivi: riavviare il programma al termine del "
                    "ripristino.");
        return FolderClaim::Refused;
    };
    // No program works on data that a restore is replacing, or left half-replaced. A restore that is
    // running leaves its sign too: it is told as running, not as stopped.
    if (IsRestoreRunningElsewhere()) return refuseWhileRestoring();
    if (const std::string unfinished = admin::UnfinishedRestoreRefusal(ServerFolder); !unfinished.empty()) {
        ReportError(unfinished);
        return FolderClaim::Refused;
    }
    // The hold is taken first, so that a restore or a program starting now sees this one, or this start
    // sees them.
    const bool numberFree = MultiWorkstationEnabled ? HoldPresence() : (HoldSingleUse(), true);
    if (IsRestoreRunningElsewhere()) {
        DropPresenceHold();
        return refuseWhileRestoring();
    }
    std::string problem;
    if (MultiWorkstationEnabled) {
        if (IsSingleUseRunningIn(ServerFolder)) {
            DropPresenceHold();
            ReportError("Sulla cartella " + FolderShown(ServerFolder) + " lavora un programma non in multiutenza: "
                        "farlo uscire e riavviare questa postazione.");
            return FolderClaim::Refused;
        }
        if (!numberFree)
            problem = "Il codice identificativo utente " + std::to_string(WorkstationNumber) +
                      " \xE8 gi\xE0 usato da una postazione in esecuzione sulla cartella " + FolderShown(ServerFolder) +
                      ": sceglierne un altro.";
    } else {
        const std::vector<int> running = RunningWorkstationsIn(ServerFolder);
        if (!running.empty())
            problem = "Questa postazione non \xE8 in multiutenza e sulla cartella " + FolderShown(ServerFolder) +
                      " lavorano le postazioni N\xB0 " + WorkstationListText(running) +
                      ": per lavorarci attivare la multiutenza con un codice identificativo libero, oppure scegliere "
                      "la cartella dati di questa postazione (\"Default\").";
        else if (IsSingleUseRunningIn(ServerFolder))
            problem = "Sulla cartella " + FolderShown(ServerFolder) + " lavora gi\xE0 un altro programma non in "
                      "multiutenza: scegliere la cartella dati di questa postazione (\"Default\").";
    }
    if (problem.empty()) return FolderClaim::Claimed;
    DropPresenceHold();
    ReportError(problem);
    return OfferAnotherSetUp() ? FolderClaim::SetUpAgain : FolderClaim::Refused;
}

namespace {

// The four archives as their load at start loads them: on a single workstation (or the first one to
// start) with their compaction.
std::vector<archives::ArchiveToLoad> ArchivesOfCompany(bool compact) {
    using namespace archives;
    return {{ClientsArchive, ClientsArchive->NOME_ARCH7, compact, true},
            {SuppliersArchive, SuppliersArchive->NOME_ARCH7, compact, true},
            {ArticlesArchive, ArticlesArchive->NOME_ARCH7, compact, true},
            {ContactsArchive, ContactsArchive->NOME_ARCH7, compact, false}};
}

bool CompactArchivesAtStart() { return !core::MultiWorkstationEnabled || core::IsSlotFileStale(); }

// What the load at start does once the four archives are loaded: with their compaction, the clients'
// sort and the account statements' index.
void EndLoadOfCompany(bool compact) {
    using namespace archives;
    if (compact) {
        SortArchiveAtStart(*ClientsArchive);
        documents::IndexAccountStatements(ClientsArchive, true, false);
        documents::IndexAccountStatements(SuppliersArchive, true, false);
    }
    for (RecArchivio* a : {ClientsArchive, SuppliersArchive, ArticlesArchive, ContactsArchive}) RefreshFieldTableFlags(*a);
}

void LoadArchivesOfCompany() {
    g_archiveLoadPending = false;
    const bool compact = CompactArchivesAtStart();
    for (const archives::ArchiveToLoad& a : ArchivesOfCompany(compact))
        archives::LoadArchive(*a.archive, a.name, a.compactAllowed, a.showErrors);
    EndLoadOfCompany(compact);
}

// A start that stopped, or data closed meanwhile, leaves nothing to load.
bool PendingLoadStillWanted() {
    if (!QuitRequested && archives::ClientsArchive && archives::SuppliersArchive && archives::ArticlesArchive &&
        archives::ContactsArchive)
        return true;
    DropArchiveLoad();
    return false;
}

void UpdateModelsIfPending() {
    if (!g_modelUpdatePending || QuitRequested) return;
    g_modelUpdatePending = false;
    (void)printing::UpdateInstalledDefaultModels(core::SharedDataFolder);
}

}  // namespace

bool ArchiveLoadPending() { return g_archiveLoadPending; }

void StartArchiveLoad() {
    UpdateModelsIfPending();
    if (!g_archiveLoadPending || archives::BackgroundLoadUnderWay() || !PendingLoadStillWanted()) return;
    const bool compact = CompactArchivesAtStart();
    archives::StartBackgroundLoad(ArchivesOfCompany(compact), [compact] {
        g_archiveLoadPending = false;
        EndLoadOfCompany(compact);
    });
}

bool LoadArchivesIfPending() {
    UpdateModelsIfPending();
    if (!g_archiveLoadPending || !PendingLoadStillWanted()) return false;
    if (archives::BackgroundLoadUnderWay()) archives::FinishBackgroundLoadNow();
    else LoadArchivesOfCompany();
    return true;
}

void DropArchiveLoad() {
    g_archiveLoadPending = false;
    g_modelUpdatePending = false;  // the next start updates them
    archives::CancelBackgroundLoad();
}

void OpenProgramData() {
    using namespace core;
    if (QuitRequested) return;
    // A restore stopped by a crash is undone or finished before anything reads the data.
    admin::FinishInterruptedRestore();
    // So is a settings save: every file it wrote put in place, or none.
    FinishInterruptedSettingsSave();
    documents::CurrentDocumentType = 4;
    LoadCompanyData(false);
    LoadLastValues("");
    LoadSystemSettings("");
    KeepSharingDespiteDamagedCompanyFile();
    if (MultiWorkstationEnabled) LoadCompanyData(true);

    // A first start in the default folder gets the standard archives, so no question is needed.
    if (RunMode == 2 && ResolveFolder(ArchivesFolder) == ResolveFolder(".Archivi")) {
        archives::EnsureStandardArchives(TrimBlanks(ContactsArchiveName));
    }
    if (const std::string problem = ClientsArchiveFileProblem(); !problem.empty()) {
        ShowErrorT(problem);
        QuitRequested = true;
        return;
    }
    if (IsArchiveFolderMissing()) {
        if (AskYesNo("Percorso \"" + ArchivesFolder + "\" non trovato. Vuoi modificare il percorso")) {
            EditWorkingFolder(ServerFolder);
        }
        if (IsArchiveFolderMissing()) {
            if (ArchivesFolder != ".Archivi" && AskYesNo("Percorso di Default \".Archivi\"")) {
                SetWorkingFolders(".Archivi", ".Archivi", ".Archivi/DocPdf", ".Archivi/Pdf", ".Archivi/Xml");
            } else {
                EditWorkingFolder(ServerFolder);
            }
        }
        QuitRequested = IsArchiveFolderMissing();
        if (QuitRequested) return;
    }

    WarnAboutUnwritableFolders();
    switch (ClaimArchiveFolder()) {
    case FolderClaim::Claimed:
        break;
    case FolderClaim::Refused:
        QuitRequested = true;
        return;
    case FolderClaim::SetUpAgain:
        // The workstation tab was confirmed with another set-up: everything is read again under it.
        InitProgramFolders();
        return;
    }

    LoadSharedLastValues();
    documents::LoadJournalNumbers(true);
    FreeLocksAtStart();
    // What killed processes left in the archive folder goes while no other workstation can be writing it.
    (void)archives::RemoveArchiveFolderLeftovers();
    RemoveDataFolderLeftovers();
    // The print models an earlier version installed and the user never changed become this version's.
    if (DeferArchiveLoadAtStart && MainFirstActivation) g_modelUpdatePending = true;
    else (void)printing::UpdateInstalledDefaultModels(SharedDataFolder);
    RefreshTodayAndFormatVersion();
    // Backups stopped in their last step are completed (or their left-overs dropped) before anything
    // might read or write those folders.
    admin::FinishStoppedBackups();
    documents::StartYear = documents::CurrentDocumentYear = QDate::currentDate().year();
    documents::SetCurrentSeries(0);

    using namespace archives;
    AllocateArchive(ClientsArchive, AClienti7, kClientsArchiveName);
    AllocateArchive(SuppliersArchive, AFornitori7, kSuppliersArchiveName);
    AllocateArchive(ArticlesArchive, AArticoli78, kArticlesArchiveName);
    AllocateArchive(ContactsArchive, APersonale78,
                    TrimBlanks(ContactsArchiveName).empty() ? kContactsArchiveName : ContactsArchiveName);
    if (!QuitRequested) ReadCategoriesFile(true);
    documents::ResetDueDateRegisterState();
    if (QuitRequested) return;

    // The main window needs none of the archives' elements: at the program's start they are loaded
    // once it is shown (LoadArchivesIfPending). Their numbers, which name the documents' archives, are read
    // now: what the start finishes of a stopped deletion or save reads those archives.
    if (DeferArchiveLoadAtStart && MainFirstActivation) {
        g_archiveLoadPending = true;
        for (RecArchivio* a : {ClientsArchive, SuppliersArchive, ArticlesArchive, ContactsArchive}) ReadArchiveNumber(*a);
    } else {
        LoadArchivesOfCompany();
    }

    // The installation's own sub-folders of the archive folder.
    for (const std::string* f : {&DocPdfFolder, &ExchangeFolder, &EInvoiceFolder}) {
        if (!TrimBlanks(*f).empty()) EnsureFolder(*f);
    }
    // What a program stopped during a deletion or an edit left half-way is finished or discarded (and told)
    // before any command reads the documents or their e-invoices.
    admin::FinishInterruptedDeletions();
    einvoice::RecoverStagedBuilds();
    const std::string photos = JoinSubfolder(ArchivesFolder, "Dati");
    if (!FolderExistsAt(photos) && platform::MakeFolder(photos)) {
        for (int i = 0; i <= 9; ++i) platform::MakeFolder(photos + "/d" + std::to_string(i));
    }
    const std::string archived = JoinSubfolder(ArchivesFolder, "File_Archiviati");
    if (!FolderExistsAt(archived) && platform::MakeFolder(archived)) {
        for (const char* sub : {"Clienti", "Fornitori", "Articoli"}) platform::MakeFolder(archived + "/" + sub);
    }
}

void FreeLocksAtStart() {
    using namespace core;
    if (!MultiWorkstationEnabled) return;
    if (IsServerWorkstation) {
        // A restart of the server never takes away the locks of the workstations still working; with
        // others running, the question is put after the login (AskAboutLocksLeftBehind), since anyone at
        // this computer can answer it now.
        const SharedLocksReset reset = ResetSharedLocks(4, false);
        if (reset == SharedLocksReset::Failed) QuitRequested = true;
        g_locksLeftBehindQuestion = reset == SharedLocksReset::Postponed;
        // What this workstation's own earlier run left held is dead with it: freed now, unasked, so that
        // finishing what that run stopped never waits on itself.
        if (reset == SharedLocksReset::Postponed) (void)FreeOwnLocksLeftBehind();
        return;
    }
    // What a workstation that stopped left held (this one's earlier run among them) would keep the others
    // waiting: it holds nothing now, and nothing a running workstation holds is touched.
    (void)FreeLocksLeftBehind();
}

void KeepLookupCopies() { documents::CloseXmlRegisterIndex(); }

void CloseProgramData(bool saveRunState) {
    using namespace core;
    KeepLookupCopies();
    WriteAccessLog("Fine:  " + GetLogUserName() + " " + ProgramName + ProgramVersion + "-" +
                   platform::FromQt(QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString("dd/MM/yyyy")));
    ReleasePresence();
    if (RunMode == 2) WriteInstallMarker(BuildDataFolderPath(kInstallMarkerFile));
    if (saveRunState) {
        SaveLastValues();
        documents::SaveJournalNumbers(true);
    }
    using namespace archives;
    DropArchiveLoad();
    FreeAllArchiveElements();
    ReleaseArchive(ArticlesArchive);
    ReleaseArchive(ClientsArchive);
    ReleaseArchive(SuppliersArchive);
    ReleaseArchive(ContactsArchive);
    FreeWaitWindow();
}

void SaveCompanyFileCopy(const std::string& sourceFolder, const std::string& fileName) {
    core::CopyFileInBlocks(core::BuildPath(sourceFolder, fileName),
                           core::BuildPath(core::ServerFolder, core::WorkstationCopyName(fileName)));
}

void RestoreCompanyFileCopy(const std::string& companyFolder, const std::string& targetFolder,
                            const std::string& fileName) {
    std::string source = core::BuildPath(companyFolder, core::WorkstationCopyName(fileName));
    if (!core::FileExistsAt(source)) source = core::BuildPath(companyFolder, fileName);
    core::CopyFileInBlocks(source, core::BuildPath(targetFolder, fileName));
}

void SwitchCompany(const std::string& folder, bool copyCompanyData, bool copySettings) {
    using namespace core;
    if (TrimBlanks(folder).empty()) return;
    CloseProgramData();
    // The files are carried under the names the program reads them by: a copy made under another
    // spelling would stand beside the file read and leave the other company's data in it.
    auto forEachCopy = [&](auto&& action) {
        for (const CompanySettingsFile& f : CompanySettingsFiles()) {
            if (f.kind == CompanySettingsFile::CompanyData && !copyCompanyData) continue;
            if (f.kind == CompanySettingsFile::Settings && !copySettings) continue;
            action(f.dataFolder ? DataFolder : SysFolder, f.name);
        }
    };
    forEachCopy([](const std::string& from, const std::string& name) { SaveCompanyFileCopy(from, name); });
    ResetFolderForSwitch(folder);
    // A list not written is told with its cause; the company is worked in all the same, and the next start
    // opens the one the list on disk names.
    (void)WriteFolderListFile(true);
    forEachCopy([&](const std::string& to, const std::string& name) { RestoreCompanyFileCopy(folder, to, name); });
    InitProgramFolders();
    if (MainWindow.updateTitle) MainWindow.updateTitle();
    if (MainWindow.updateStatusBar) MainWindow.updateStatusBar();
    HideWait();
    for (const char* tmp : {"AppUscVd.tmp", "AppUscSm.tmp", "AppUscCp.tmp", "AppUscIv.tmp", "AppUscSM.tmp"}) {
        DeleteFileIfExists(BuildTempFolderPath(tmp));
    }
    if (MainWindow.updateMenuVisibility) MainWindow.updateMenuVisibility();
}

void AskAboutLocksLeftBehind() {
    using namespace core;
    if (!g_locksLeftBehindQuestion || QuitRequested) return;
    g_locksLeftBehindQuestion = false;
    if (!MultiWorkstationEnabled || !IsServerWorkstation || !CanUnlockArchives()) return;
    const SharedLocksReset reset = ResetSharedLocks(4);
    if (reset == SharedLocksReset::Failed || reset == SharedLocksReset::Cancelled) {
        QuitRequested = true;
        CloseMainWindow();
    }
}

namespace {

// What "Dati Sistema" may change that the open data depend on: the archives were read, the presence
// taken and the shared files started under it.
struct WorkstationSetup {
    bool multi = false;
    int max = 0;
    int number = 0;
    bool server = false;
    std::array<std::string, 12> folders;
};

std::array<std::string*, 12> SetupFolders() {
    using namespace core;
    return {&ServerFolder,    &DueDatesFolder, &WarehouseJournalFolder, &ArchivesFolder,
            &SharedDataFolder, &AccountStatementsFolder, &WorkingFolder, &CodeTablesFolder,
            &DocPdfFolder,    &ExchangeFolder, &EInvoiceFolder,         &ExtraFolder};
}

WorkstationSetup CurrentWorkstationSetup() {
    using namespace core;
    WorkstationSetup s{MultiWorkstationEnabled, MaxWorkstations, WorkstationNumber, IsServerWorkstation, {}};
    const auto folders = SetupFolders();
    for (size_t i = 0; i < folders.size(); ++i) s.folders[i] = *folders[i];
    return s;
}

void RestoreWorkstationSetup(const WorkstationSetup& s) {
    using namespace core;
    MultiWorkstationEnabled = s.multi;
    MaxWorkstations = s.max;
    WorkstationNumber = s.number;
    IsServerWorkstation = s.server;
    const auto folders = SetupFolders();
    for (size_t i = 0; i < folders.size(); ++i) *folders[i] = s.folders[i];
}

bool WorkstationSetupChanged(const WorkstationSetup& before, const WorkstationSetup& after) {
    const bool folderChanged = core::ResolveFolder(before.folders[0]) != core::ResolveFolder(after.folders[0]);
    if (!before.multi && !after.multi) return folderChanged;
    return folderChanged || before.multi != after.multi || before.max != after.max || before.number != after.number;
}

}  // namespace

void ShowSystemSettingsAndApply(bool onlyWorkstationTab, bool withWorkstationTab) {
    using namespace core;
    const WorkstationSetup before = CurrentWorkstationSetup();
    admin::ShowSystemSettings(onlyWorkstationTab, withWorkstationTab);
    if (QuitRequested || !WorkstationSetupChanged(before, CurrentWorkstationSetup())) return;
    // The window saved the new set-up. What was opened under the old one is closed under it, as at the
    // end of a run (presence, last values, journal numbers in their old places), and everything is
    // opened again under the new one, as a start would: its archives, its presence, its shared files.
    RestoreWorkstationSetup(before);
    CloseProgramData();
    InitProgramFolders();
    PresenceCheckForce = true;
    ResetPresenceCheckTime();
    if (MainWindow.updateTitle) MainWindow.updateTitle();
    if (MainWindow.updateStatusBar) MainWindow.updateStatusBar();
    if (MainWindow.updateMenuVisibility) MainWindow.updateMenuVisibility();
    if (QuitRequested) {
        CloseMainWindow();
        return;
    }
    AskAboutLocksLeftBehind();
    ShowInfo("Nuove impostazioni applicate: dati caricati dalla cartella \"" + FolderAsShown(ArchivesFolder) + "\"");
}

bool RunStartCheck() {
    using namespace core;
    if (QuitRequested) {
        CloseMainWindow();
        return true;
    }
    if (MultiWorkstationEnabled && CheckPresenceToken()) {
        ReportError("Codice identificativo utente duplicato");
        ShowSystemSettingsAndApply(true, true);
        if (MainWindow.updateStatusBar) MainWindow.updateStatusBar();
        ResetPresenceCheckTime();
        if (QuitRequested || CheckPresenceToken()) QuitRequested = true;
    }
    if (QuitRequested) {
        CloseMainWindow();
        return true;
    }
    RefreshTodayAndFormatVersion();
    if (MainWindow.updateTitle) MainWindow.updateTitle();
    // On a network every workstation's program is told apart (task bar, window list) by its user name.
    if (MultiWorkstationEnabled && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setApplicationDisplayName(platform::ToQt(ProgramName + " " + WorkstationUserName));
    }
    if (!SharedLastValuesLoaded) LoadSharedLastValues();
    return false;
}

namespace {

// The company chosen (core::ChosenCompanyFolder) becomes the one worked on, with its login when due.
bool EnterChosenCompany(bool atStart) {
    using namespace core;
    SwitchCompany(ChosenCompanyFolder, !KeepCommonLetterhead, !KeepCommonCustomisation);
    // The company worked on is kept with its position in the list, which the next start, the title and
    // the business settings read back: left unsaved, they would name the company switched from.
    SaveCompanyParams();
    LoadUsersFile();
    AccessControlActive = AccessControlEnabled;
    if (atStart || !CompanyLoginDone) {
        if (!LoginAtStart(false)) {
            QuitRequested = true;
            CloseMainWindow();
            return false;
        }
    }
    if (AccessControlEnabled) CompanyLoginDone = true;
    AskAboutLocksLeftBehind();
    return !QuitRequested;
}

}  // namespace

bool RunCompanyChoice(bool atStart) {
    using namespace core;
    if (!ChooseCompany() || TrimBlanks(ChosenCompanyFolder).empty()) {
        // Closing the company choice must not skip the login: it only keeps the current company.
        if (atStart && !LoginAtStart(false)) {
            QuitRequested = true;
            CloseMainWindow();
            return false;
        }
        return true;
    }
    return EnterChosenCompany(atStart);
}

bool EnterCompany(const std::string& name) {
    std::vector<std::string> active, all, folders;
    core::LoadCompanyList(active, all, folders);
    if (!core::SelectCompanyByName(name, all, folders) || core::TrimBlanks(core::ChosenCompanyFolder).empty())
        return false;
    return EnterChosenCompany(false);
}

void ArmTimedBackup(bool armed) {
    TimedBackupArmed = armed;
    if (MainWindow.armTimer) MainWindow.armTimer(armed && core::TimedBackupEnabled);
}

bool CheckTimedBackup(int hour, int minute) {
    using namespace core;
    if (!TimedBackupEnabled || !TimedBackupArmed) return false;
    if (hour * 60 + minute < TimedBackupHour * 60 + TimedBackupMinute) return false;
    ArmTimedBackup(false);
    RunAutomaticBackup();
    return true;
}

void RunAutomaticBackup() {
    core::ProgramAction action("Salvataggio periodico dei dati non eseguito");
    (void)admin::RunPeriodicBackup(false);
}

void ResetStartupState() {
    QuitRequested = false;
    ClosingAfterRestore = false;
    g_locksLeftBehindQuestion = false;
    core::AltWindowLayoutMode = false;
    core::IgnoreStoredWindowState = false;
    MainFirstActivation = true;
    DeferArchiveLoadAtStart = false;
    DropArchiveLoad();
    TimedBackupArmed = false;
    CompanyLoginDone = false;
    MainWindow = MainWindowHooks{};
}

void ResetAppState() {
    UnwireModules();
    ResetStartupState();
    ResetSessionEnd();
    ResetMainWindowState();
    g_shareFolder.clear();
    g_baseFolder.clear();
}

}  // namespace app
