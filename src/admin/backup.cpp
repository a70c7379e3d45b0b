#include "admin/backup.h"

#include <algorithm>

#include "admin/backup_contents.h"

#include "core/command_failure.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "documents/document_types.h"
#include "documents/ledgers.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace admin {

namespace {

constexpr const char* kBlockingFile = "NoSalvataggioPeriodico.txt";

std::string SubFolder(const std::string& folder, const std::string& name) {
    return core::AddTrailingBackslash(core::ResolveFolder(folder)) + name;
}

// The sub-folder of a set, made when missing by the set's commit: a set that fails leaves none behind. One
// that cannot be made then fails the set.
bool EnsureSetFolder(CopyBatch& batch, const std::string& folder) {
    batch.MakeOnCommit(folder);
    return true;
}

int& LastDateOf(int n) {
    return n == 1 ? core::BackupFolder1LastDate : n == 2 ? core::BackupFolder2LastDate : core::BackupFolder3LastDate;
}

struct BackupSources {
    std::string archive;
    std::string working;
};

BackupSources CurrentSources() {
    BackupSources s;
    s.archive = core::ResolveFolderOrData(core::ServerFolder);
    s.working = core::ResolveFolderOrData(core::WorkingFolder);
    return s;
}

// The settings files a set holds at its top level, and the folders they come from: the company's (the
// switch carries the same ones), and the installation's mark "D_Install.txt", so that restored into a new
// installation the program starts as the installation it was.
const std::vector<core::CompanySettingsFile>& SettingsFiles() {
    static const std::vector<core::CompanySettingsFile> files = [] {
        std::vector<core::CompanySettingsFile> list = core::CompanySettingsFiles();
        list.push_back({core::CompanySettingsFile::Settings, core::kInstallMarkerFile, true});
        return list;
    }();
    return files;
}

// Refused: the user gave up waiting for the archives, and was told; no other folder is tried.
enum class SetOutcome { NotWritten, Written, Failed, Refused };

constexpr const char* kPreviousSetKept = "\r\nIl salvataggio precedente in questa cartella non \xE8 stato modificato.";

SetOutcome ReportSetNotWritten(const std::string& target, const std::string& why, const char* after = kPreviousSetKept) {
    core::ReportError("Salvataggio dei dati non riuscito su: " + target + "\r\n" + why + after);
    return SetOutcome::Failed;
}

// The target folder as it stood before a run: whether it was there, and whether it held a set (its list or its
// marker), so that a run that fails neither leaves a folder of its own nor speaks of a set that never was.
struct TargetBefore {
    std::string folder;
    bool existed = false;
    bool heldSet = false;
};

TargetBefore LookAtTarget(const std::string& target) {
    TargetBefore before;
    before.folder = NativeFolder(core::ResolveFolder(core::TrimBlanks(target)));
    before.existed = !core::TrimBlanks(target).empty() && platform::FolderExists(before.folder);
    before.heldSet = before.existed && (platform::FileExists(platform::FindFileCaseInsensitive(before.folder,
                                                                                                kBackupContentsName)) ||
                                        platform::FileExists(platform::FindFileCaseInsensitive(before.folder,
                                                                                                kBackupMarkerName)));
    return before;
}

// What a run that failed before its set was decided leaves: nothing staged, and not the folder it made (empty by
// then). Tidying only: a folder left is the next run's target as it stands, and the failure that matters is the
// one the caller tells.
void DiscardRun(CopyBatch& batch, const TargetBefore& before) {
    batch.Discard();
    if (!before.existed) (void)platform::RemoveEmptyFolder(before.folder);
}

// A run that failed before its set was decided, told: the words speak of the previous set only where there was one.
SetOutcome ReportRunNotWritten(CopyBatch& batch, const TargetBefore& before, const std::string& target,
                               const std::string& why) {
    DiscardRun(batch, before);
    return ReportSetNotWritten(target, why, before.heldSet ? kPreviousSetKept : "");
}

// One whole set into the target, committed only when every part was copied.
SetOutcome WriteBackupSet(const BackupSources& sources, const std::string& target) {
    const TargetBefore before = LookAtTarget(target);
    // A set whose commit was stopped is first made whole (or left as it was before that run): the
    // list of this run describes the folders as they will be.
    switch (FinishStoppedBackup(target)) {
    case StagingLeft::None: break;
    case StagingLeft::InUse:
        return ReportSetNotWritten(target, "Un altro salvataggio in questa cartella \xE8 in corso.");
    case StagingLeft::Stuck:
        return ReportSetNotWritten(target, "Un salvataggio precedente in questa cartella non si riesce a completare.");
    }
    CopyBatch batch;
    batch.SetRoot(core::ResolveFolder(core::TrimBlanks(target)));
    {
        // The record files are read as they stand together: no workstation writes them meanwhile. The
        // photos, e-invoice files and PDFs that follow are no record files: nobody waits for them.
        SharedDataHold hold;
        if (!hold.Take()) {
            if (core::WaitGivenUp()) return SetOutcome::Refused;
            return ReportRunNotWritten(batch, before, target, "Archivi in uso da altre postazioni.");
        }
        // One wait notice for the whole set, its text following the work: a notice put away and shown
        // again between the parts is a new window each time.
        core::ShowWait("Copia di backup su " + core::ResolveFolder(core::TrimBlanks(target)));
        if (CopyFolderFilesChecked(batch, sources.archive, target, "*.*", false) != FolderCopy::Done) {
            core::HideWait();
            const std::string why = batch.FailureText();
            DiscardRun(batch, before);
            core::ShowErrorWith("Non si riesce a salvare su: ", target + "\r\n" + why);
            return SetOutcome::NotWritten;
        }
        if (sources.working != sources.archive) CopyFolderFilesChecked(batch, sources.working, target, "*.*", false);
    }
    // The document PDFs go into the set's "DocPdf" folder only: a second copy at the top would come back
    // into the archive folder at a restore.
    BackupPhotos(batch, sources.archive, target);
    BackupXmlFolders(batch, target);
    BackupPdfFolder(batch, target);
    BackupSettingsFiles(batch, target);
    StageBackupContents(batch, target);
    // Until the set is sealed a failure leaves the folder as the previous run left it; once sealed, a
    // stop during the renames is finished, never undone, and the user is told so.
    const bool sealed = batch.Seal();
    const bool committed = sealed && batch.Commit();
    core::HideWait();
    if (committed) return SetOutcome::Written;
    if (!sealed) return ReportRunNotWritten(batch, before, target, batch.FailureText());
    return ReportSetNotWritten(target, batch.FailureText(),
                               "\r\nIl salvataggio sar\xE0 completato al prossimo avvio del programma.");
}

}  // namespace

std::vector<int> SharedDataLockSlots() {
    // 51..58: the four archives, the two account statements, the price lists and the bills of materials.
    std::vector<int> lockSlots;
    for (int slot = core::ClientsArchiveSlot; slot <= core::ContactsArchiveSlot; ++slot) lockSlots.push_back(slot);
    for (int year = 0; year < 10; ++year) lockSlots.push_back(documents::GetJournalLockSlot(year));
    for (int slot : documents::DocumentArchiveLockSlots()) lockSlots.push_back(slot);
    return lockSlots;
}

bool SharedDataHold::Take() {
    Release();
    if (!core::MultiWorkstationEnabled) return true;
    std::vector<int> lockSlots = SharedDataLockSlots();
    core::ShowWait("Attesa dei salvataggi in corso sulle altre postazioni");
    const bool failed = core::LockSlotGroup(lockSlots);
    // Held, the notice stays for the copy, which gives it its own text: put away and shown again, it would be
    // a window of its own.
    if (failed) core::HideWait();
    if (!failed) m_slots = std::move(lockSlots);
    return !failed;
}

void SharedDataHold::Release() {
    if (m_slots.empty()) return;
    core::UnlockSlotGroup(m_slots);
    m_slots.clear();
}

namespace {

// Where this company's backups are written: the three backup folders, the exchange folder and the manual
// backups' own folders inside it. Folders not set are left out.
std::vector<std::string> FoldersBackupsWriteTo() {
    std::vector<std::string> folders;
    for (int n = 1; n <= 3; ++n) folders.push_back(BackupTargetFolder(n));
    const std::string exchange = core::ResolveFolder(DefaultExchangeFolder());
    folders.push_back(exchange);
    for (const platform::FolderEntry& e : platform::ListFolder(NativeFolder(exchange)))
        if (e.folder && e.name.rfind("Salvataggio ", 0) == 0) folders.push_back(core::BuildPath(exchange, e.name));
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [](const std::string& f) { return core::TrimBlanks(f).empty(); }),
                  folders.end());
    return folders;
}

}  // namespace

void FinishStoppedBackups() {
    // A set finished here is told in the words its run used when it stopped after deciding it.
    for (const std::string& folder : FoldersBackupsWriteTo())
        (void)FinishStoppedBackup(folder, [&folder] {
            core::ShowWarning("Il salvataggio dei dati su " + folder +
                              " rimasto in sospeso \xE8 stato completato.");
        });
}

std::string NewestBackupSetFolder() {
    std::string newest;
    long long newestTime = -1;
    for (const std::string& folder : FoldersBackupsWriteTo()) {
        // A set is whole once its list is committed: that list's time is the set's.
        const long long time =
            platform::FileModifiedTime(platform::FindFileCaseInsensitive(NativeFolder(folder), kBackupContentsName));
        if (time > newestTime) {
            newestTime = time;
            newest = core::AddTrailingBackslash(folder);
        }
    }
    return newest;
}

bool IsBackupBlocked() { return core::FileExistsAt(core::BuildDataFolderPath(kBlockingFile)); }

std::string MonthlyBackupFolderPath(const std::string& path, int month) {
    std::string p = path;
    if (!p.empty() && core::IsPathSeparator(p.back())) p.pop_back();
    return p + "-" + core::GetMonthShortName(month);
}

std::string BackupTargetFolder(int n) {
    using namespace core;
    if (n == 1) return ResolveBackupFolder(BackupFolder1Path);
    if (n == 2) return ResolveBackupFolder(BackupFolder2Path);
    std::string path = BackupFolder3Path;
    if (BackupFolder3Monthly && !TrimBlanks(path).empty()) path = MonthlyBackupFolderPath(path, TodayMonth);
    return ResolveBackupFolder(path);
}

int BackupDueValue(int n, int todayKey) {
    using namespace core;
    const bool enabled = n == 1 ? BackupFolder1Enabled : n == 2 ? BackupFolder2Enabled : BackupFolder3Enabled;
    const int interval = n == 1 ? BackupFolder1IntervalDays : n == 2 ? BackupFolder2IntervalDays : BackupFolder3IntervalDays;
    if (!enabled || TrimBlanks(BackupTargetFolder(n)).empty()) return -10;
    return todayKey - LastDateOf(n) - interval;
}

bool ConfirmBackupTarget(const std::string& target) {
    if (core::TrimBlanks(target).empty()) return false;
    if (!core::ConfirmBeforeBackup) return true;
    return core::AskYesNo("Confermi salvataggio periodico dei dati (backup - copia di sicurezza)\r\nsu: " + target);
}

void BackupPhotos(CopyBatch& batch, const std::string& archiveSource, const std::string& target) {
    if (!core::BackupIncludesPhotos) return;
    const std::string data = SubFolder(target, "Dati");
    if (!EnsureSetFolder(batch, data)) return;
    for (int i = 0; i <= 9; ++i) {
        const std::string sub = "d" + std::to_string(i);
        const std::string to = SubFolder(data, sub);
        if (!EnsureSetFolder(batch, to)) return;
        CopyEntries(batch, SubFolder(SubFolder(archiveSource, "Dati"), sub), to, "F*.jpg");
    }
}

void BackupXmlFolders(CopyBatch& batch, const std::string& target) {
    const std::string xml = SubFolder(target, "Xml");
    if (!EnsureSetFolder(batch, xml)) return;
    const std::string source = core::ResolveFolder(core::EInvoiceFolder);
    if (core::TrimBlanks(source).empty()) return;
    CopyEntries(batch, source, xml, "*.*");
    for (int y = core::TodayYear - 1; y <= core::TodayYear; ++y) {
        const std::string year = "Anno_" + std::to_string(y);
        const std::string to = SubFolder(xml, year);
        if (!EnsureSetFolder(batch, to)) return;
        CopyEntries(batch, SubFolder(source, year), to, "*.*");
    }
}

void BackupPdfFolder(CopyBatch& batch, const std::string& target) {
    const std::string to = SubFolder(target, "DocPdf");
    if (!EnsureSetFolder(batch, to)) return;
    // Every file of the folder, not only the PDFs: the folder comes back whole at a restore.
    const std::string source = core::ResolveFolder(core::DocPdfFolder);
    if (!core::TrimBlanks(source).empty()) CopyEntries(batch, source, to, "*.*");
}

void BackupSettingsFiles(CopyBatch& batch, const std::string& target) {
    if (core::TrimBlanks(target).empty()) return;
    const std::string to = core::ResolveFolder(target);
    // The company data live in the data folder, the settings and the archive options in the system
    // folder; they are copied every time, whatever their dates.
    // Each keeps the name it has on disk, so that a restore gives it back under the same name.
    for (const core::CompanySettingsFile& f : SettingsFiles()) {
        const std::string from = platform::FindPathCaseInsensitive(
            f.dataFolder ? core::BuildDataFolderPath(f.name) : core::BuildSystemFolderPath(f.name));
        if (batch.CopyFile(from, to, core::GetFileNameOfPath(from)) == CopyBatch::Copy::SourceMissing)
            batch.FailForWhatStandsAt(from);
    }
}

bool IsBackupSettingsFile(const std::string& name) {
    const std::string upper = core::TrimUpper(name);
    const std::string options = core::UpperCase(core::kArchiveWorkstationOptionsEnding);
    if (upper.size() > options.size() && upper.compare(upper.size() - options.size(), options.size(), options) == 0)
        return true;
    for (const core::CompanySettingsFile& f : SettingsFiles())
        if (upper == core::TrimUpper(f.name)) return true;
    return false;
}

BackupResult RunPeriodicBackup(bool startedByUser, std::string* written) {
    using namespace core;
    if (!PeriodicBackupEnabled) return BackupResult::Disabled;
    if (IsBackupBlocked()) {
        ShowInfo(std::string("Salvataggi bloccati dalla presenza del file: \"") + kBlockingFile + "\"");
        return BackupResult::Blocked;
    }
    const BackupSources sources = CurrentSources();
    const int today = DateKey35(TodayDay, TodayMonth, TodayYear);
    const std::string targets[3] = {BackupTargetFolder(1), BackupTargetFolder(2), BackupTargetFolder(3)};
    const int due[3] = {BackupDueValue(1, today), BackupDueValue(2, today), BackupDueValue(3, today)};
    if (written) written->clear();
    bool pending = true;
    bool anyWritten = false, failed = false;
    const bool inUse[3] = {BackupFolder1Enabled, BackupFolder2Enabled, BackupFolder3Enabled};
    for (int n = 3; n >= 1; --n) {
        bool tryFolder = pending && due[n - 1] >= 0;
        // Folder 1 with interval 0 is written by every automatic run, whatever happened before.
        if (n == 1 && !startedByUser && BackupFolder1IntervalDays == 0) tryFolder = true;
        // A backup the user asks for is made in the folder chosen, whatever the date of its last backup
        // says (a date later than today, left by a clock set wrong, would otherwise refuse it for days).
        if (startedByUser && inUse[n - 1] && !TrimBlanks(targets[n - 1]).empty()) tryFolder = pending;
        if (!tryFolder) continue;
        pending = ConfirmBackupTarget(targets[n - 1]);
        if (!pending) continue;
        switch (WriteBackupSet(sources, targets[n - 1])) {
        case SetOutcome::Written:
            LastDateOf(n) = today;
            pending = false;
            anyWritten = true;
            if (written) *written = targets[n - 1];
            break;
        case SetOutcome::NotWritten:
        case SetOutcome::Failed:
            // The next folder in the order is tried instead.
            failed = true;
            pending = true;
            break;
        case SetOutcome::Refused:
            // The next folder would wait for the same archives: the run is over.
            return BackupResult::Refused;
        }
    }
    if (failed) return BackupResult::Failed;
    return anyWritten ? BackupResult::Written : BackupResult::NothingWritten;
}

std::string DefaultExchangeFolder() {
    return core::AddTrailingBackslash(core::BaseFolder) + "Scambio" + core::CompanyBackupSuffix() + "/";
}

namespace {

// The program's own folders (the exchange folder, a "." backup folder under the others folder) are made
// when missing, so that a new folder can be made inside them; a folder the user typed is never made
// with its parents (a drive that is not mounted must fail, not appear on the local disk).
void EnsureProgramFolder(const std::string& path) {
    const std::string p = core::TrimBlanks(path);
    if (p.empty()) return;
    const bool exchange =
        platform::NativePath(core::AddTrailingBackslash(p)) == platform::NativePath(DefaultExchangeFolder());
    // A folder not made is told when a backup is written there.
    if (exchange || p[0] == '.') (void)EnsureTargetFolder(core::ResolveBackupFolder(p));
}

}  // namespace

std::string NewBackupFolderName(int item) {
    if (item == 1) return "Salvataggio " + core::ProgramName;
    if (item == 2) return "Salvataggio " + core::ProgramName + " " + core::FormatTodayStamp();
    return {};
}

BackupResult RunManualSave(const ManualBackupChoice& choice) {
    using namespace core;
    struct Kept {
        bool enabled = PeriodicBackupEnabled, confirm = ConfirmBeforeBackup, newerOnly = BackupNewerFilesOnly;
        int intervals[3] = {BackupFolder1IntervalDays, BackupFolder2IntervalDays, BackupFolder3IntervalDays};
        bool folders[3] = {BackupFolder1Enabled, BackupFolder2Enabled, BackupFolder3Enabled};
        std::string paths[3] = {BackupFolder1Path, BackupFolder2Path, BackupFolder3Path};
    } kept;
    PeriodicBackupEnabled = true;
    ConfirmBeforeBackup = false;
    BackupNewerFilesOnly = choice.newerOnly;
    BackupFolder1IntervalDays = BackupFolder2IntervalDays = BackupFolder3IntervalDays = 0;
    bool* enabled[3] = {&BackupFolder1Enabled, &BackupFolder2Enabled, &BackupFolder3Enabled};
    std::string* paths[3] = {&BackupFolder1Path, &BackupFolder2Path, &BackupFolder3Path};
    for (int i = 0; i < 3; ++i) {
        *enabled[i] = choice.folder == i + 1;
        std::string path = TrimBlanks(choice.paths[i]);
        if (choice.newFolder == 1 || choice.newFolder == 2) {
            if (choice.folder == i + 1) EnsureProgramFolder(path);
            // The new folder goes inside the company's own folder of that name.
            path = AddTrailingBackslash(ResolveBackupFolder(path)) + NewBackupFolderName(choice.newFolder);
        }
        *paths[i] = path;
    }
    std::string written;
    const BackupResult result = RunPeriodicBackup(true, &written);
    PeriodicBackupEnabled = kept.enabled;
    ConfirmBeforeBackup = kept.confirm;
    BackupNewerFilesOnly = kept.newerOnly;
    BackupFolder1IntervalDays = kept.intervals[0];
    BackupFolder2IntervalDays = kept.intervals[1];
    BackupFolder3IntervalDays = kept.intervals[2];
    for (int i = 0; i < 3; ++i) {
        *enabled[i] = kept.folders[i];
        *paths[i] = kept.paths[i];
    }
    // A failure has been reported: the run is never called finished when it did not copy. The folder
    // written is named, so the user knows where this company's set is.
    if (result == BackupResult::Written)
        ShowInfo("Salvataggio Dati terminato in: " + written);
    else if (result == BackupResult::NothingWritten)
        ShowWarning("Salvataggio Dati non effettuato: non \xE8 indicata la cartella in cui salvare");
    return result;
}

}  // namespace admin
