#include "admin/restore.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <vector>

#include "admin/backup.h"
#include "admin/backup_checks.h"
#include "admin/backup_contents.h"
#include "admin/file_copy.h"
#include "admin/restore_einvoices.h"
#include "core/command_failure.h"
#include "archives/restored_layouts.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/sha256.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_types.h"
#include "documents/ledgers.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/liveness.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace admin {

namespace {

constexpr const char* kJournalName = "ripristino-in-corso~";
constexpr const char* kJournalHeader = "Ripristino degli archivi";
// Notes written since they name the shared sign and hold their paths relative to the base folder.
constexpr const char* kJournalHeaderRelative = "Ripristino degli archivi (2)";
constexpr const char* kStateStaging = "copia";
constexpr const char* kStateMoving = "sostituzione";
// In the folder restored into, for every workstation to see until the run is finished or undone.
constexpr const char* kSignName = "ripristino-non-terminato~";
constexpr const char* kSignHeader = "Ripristino degli archivi non terminato";

bool Flag(const std::string& text, size_t at) { return at < text.size() && (text[at] == 'S' || text[at] == 's'); }

// The path of `folder` inside `parent` ("" for the parent itself); false when it is not inside it.
bool InsideOf(const std::string& folder, const std::string& parent, std::string& relative) {
    const std::string f = NativeFolder(folder), p = NativeFolder(parent);
    if (f == p) {
        relative.clear();
        return true;
    }
    if (f.size() <= p.size() + 1 || f.compare(0, p.size(), p) != 0 || f[p.size()] != '/') return false;
    relative = f.substr(p.size() + 1);
    return true;
}

// A settings file of the set that was read but could not be written where it goes: the cause is the data
// disk (full, read-only, no rights), not the backup.
std::string UnwritableText(const std::string& name, const std::string& folder) {
    return "impossibile scrivere il file " + name + " nella cartella " + folder +
           " (disco pieno, di sola lettura o senza permessi di scrittura)";
}

std::string NowText(const char* format) { return platform::FromQt(QDateTime::currentDateTime().toString(format)); }

// One folder the restore reads from: a backup folder and its list of contents (none for folders
// made before lists were kept, or by another program).
struct RestoreSource {
    std::string root;
    BackupContents contents;

    bool Open(const std::string& folder, std::string& failure) {
        root = NativeFolder(folder);
        // A backup stopped while its files were being moved into place is made whole first: its new
        // files, all on disk, stand in its staging folders.
        switch (FinishStoppedBackup(root)) {
        case StagingLeft::None: break;
        case StagingLeft::InUse:
            failure = "un salvataggio nella cartella " + root + " \xE8 in corso: attenderne la fine e riprovare";
            return false;
        case StagingLeft::Stuck:
            failure = "il salvataggio nella cartella " + root + " non \xE8 completo e non si riesce a completarlo";
            return false;
        }
        return contents.Read(root, failure);
    }
    std::string Folder(const std::string& relative) const { return JoinPath(root, relative); }
    bool Has(const std::string& relative) const { return platform::FolderExists(Folder(relative)); }
};

struct PlannedCopy {
    std::string source;
    std::string folder;  // native target folder
    std::string name;
    std::string shown;     // the path inside the backup folder
    bool announced = false;  // a line "-> " in the pane
    bool listed = false;
    ContentEntry expected;
};

// What a run will copy, decided from the folders' listings before anything is written.
struct RestorePlan {
    std::vector<PlannedCopy> copies;
    std::set<std::string> folders;  // the target folders, native
    // Files of the target folders that the backup does not hold (made after it): removed, once the
    // present data are kept aside, so that the data are given back as they were.
    std::vector<std::pair<std::string, std::string>> removals;
    std::string failure;            // why the backup is refused
    int counter = 0;
    // The settings files and the company data, loaded through their own readers (empty: not restored);
    // the set's shared copy of the company data, read over its main copy as the set's workstation read it.
    std::string systemSettings, lastValues, companyData, sharedCompanyData;

    void Refuse(const std::string& why) {
        if (failure.empty()) failure = why;
    }
    // The files of a folder of the source that the restore takes: those matching the mask, through the
    // copy filter and `wanted`. With a list of contents only the files it names are taken, and every
    // one it names must be there; without one, each is checked as the program loads it. With
    // `replacing` the target's files of the same kind that the set's list does not name are removed.
    // Returns how many were taken.
    int Take(const RestoreSource& source, const std::string& relative, const std::string& mask,
             const std::string& target, bool announced, const std::function<bool(const std::string&)>& wanted = {},
             bool replacing = false) {
        // A folder without a list was made by a version (or a program) whose backups held only names with
        // an extension of two or three characters: nothing else in it is part of a set.
        const auto takes = [&](const std::string& name) {
            return platform::MatchesFileMask(name, mask) && !IsBackupSkippedExtension(name) &&
                   (source.contents.Present() || !WasLeftOutByEarlierBackups(name)) &&
                   !core::IsSharedSetUpFile(name) && (!wanted || wanted(name));
        };
        std::set<std::string> seen;
        int taken = 0;
        for (const platform::FolderEntry& e : platform::ListFolder(source.Folder(relative))) {
            if (e.folder || !takes(e.name)) continue;
            PlannedCopy c;
            c.source = JoinPath(source.Folder(relative), e.name);
            c.folder = NativeFolder(target);
            c.name = e.name;
            c.shown = JoinPath(relative, e.name);
            c.announced = announced;
            if (source.contents.Present()) {
                const ContentEntry* entry = source.contents.Find(c.shown);
                if (!entry) continue;  // not part of the set that was backed up
                c.listed = true;
                c.expected = *entry;
            }
            if (!source.contents.Present()) {
                const std::string problem = UnlistedFileProblem(source.Folder(relative), e.name);
                if (!problem.empty()) Refuse(problem);
            }
            seen.insert(e.name);
            folders.insert(c.folder);
            copies.push_back(std::move(c));
            ++taken;
        }
        if (source.contents.Present()) {
            for (const std::string& name : source.contents.NamesIn(relative))
                if (!seen.count(name) && takes(name)) {
                    // Something that is no file standing at the name is told for what it is.
                    const platform::FileResult readable =
                        platform::CheckReadableFile(JoinPath(source.Folder(relative), name));
                    Refuse(readable || readable.Error() == ENOENT
                               ? "nel salvataggio manca il file " + JoinPath(relative, name)
                               : readable.Text());
                }
        }
        // Only a list tells which files the set held: a folder without one may hold only part of the
        // data, and what it lacks stays.
        if (replacing && source.contents.Present())
            NoteLaterFiles(target, seen, takes, source.contents.NamesFilesEarlierBackupsLeftOut());
        return taken;
    }
    // The target's files of the kind taken that the backup does not hold; never the program's own
    // notes and temporary files ("...~"). A set that may come from a version whose backups left some kinds
    // of file out (`wholeSet` false) is not known to lack them because they came later: those stay.
    void NoteLaterFiles(const std::string& target, const std::set<std::string>& taken,
                        const std::function<bool(const std::string&)>& takes, bool wholeSet) {
        std::set<std::string> held;
        for (const std::string& name : taken) held.insert(core::TrimUpper(name));
        for (const platform::FolderEntry& e : platform::ListFolder(NativeFolder(target))) {
            if (e.folder || e.name.back() == '~' || !takes(e.name) || held.count(core::TrimUpper(e.name))) continue;
            if (!wholeSet && WasLeftOutByEarlierBackups(e.name)) continue;
            removals.emplace_back(NativeFolder(target), e.name);
            folders.insert(NativeFolder(target));
        }
    }
    // Without a list, a file of the data that belongs with files the backup holds must be there too.
    void RequireWhatBelongs(const RestoreSource& source, const std::string& mask, const std::string& target) {
        if (source.contents.Present()) return;
        for (const std::string& name : FilesMissingFromBackup(source.root, target, mask))
            Refuse("nel salvataggio manca il file " + name + " (presente negli archivi attuali)");
    }
    // A group of files of the top level (the documents of a year, an archive's files): counted once.
    void TakeGroup(const RestoreSource& source, const std::string& mask, const std::string& target) {
        RequireWhatBelongs(source, mask, target);
        if (Take(source, "", mask, target, false) > 0) ++counter;
    }
    // A settings file of the system data, read by the settings' reader: checked here like a copy.
    void CheckSettingsFile(const RestoreSource& source, const std::string& name, std::string& path,
                           const std::string& into, const std::function<std::string(const std::string&)>& damage) {
        path.clear();
        const std::string file = platform::FindFileCaseInsensitive(source.root, name);
        // Listed under its name as it is on disk (a set made on Windows may spell it otherwise).
        const ContentEntry* entry = nullptr;
        for (const std::string& listed : source.contents.NamesIn(""))
            if (!entry && core::TrimUpper(listed) == core::TrimUpper(name)) entry = source.contents.Find(listed);
        if (!platform::FileExists(file)) {
            if (entry) Refuse("nel salvataggio manca il file " + name);
            return;
        }
        if (source.contents.Present()) {
            if (!entry) return;
            std::string sha;
            platform::FileResult failure;
            if (!core::FileSha256Hex(file, sha, failure) || sha != entry->sha256) {
                Refuse("il file " + name + " del salvataggio \xE8 danneggiato");
                return;
            }
        }
        if (const std::string why = damage(file); !why.empty()) {
            Refuse("il file " + name + " del salvataggio \xE8 danneggiato (" + why + ")");
            return;
        }
        path = file;
        folders.insert(NativeFolder(into));
    }
};

bool IsPdfName(const std::string& name) {
    std::string extension = core::TrimUpper(core::GetFileExtension(name));
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    return extension == "PDF";
}

// "Ripristina tutti gli archivi": every folder of the set back to the folder it came from.
void PlanWholeSet(RestorePlan& plan, const RestoreSource& source, const std::string& archives) {
    using namespace core;
    const std::string docPdf =
        TrimBlanks(DocPdfFolder).empty() ? std::string() : NativeFolder(ResolveFolder(DocPdfFolder));
    const std::string eInvoices =
        TrimBlanks(EInvoiceFolder).empty() ? std::string() : NativeFolder(ResolveFolder(EInvoiceFolder));
    // The top level holds the archive folder's files and the set's own: the marker, the list, the
    // settings files (they go back to their folders with the system data), and in sets made by older
    // versions a second copy of the document PDFs.
    // Every folder the set holds is given back as it was: what was made after the backup goes (kept
    // aside with the rest of the present data).
    const bool pdfElsewhere = !docPdf.empty() && docPdf != NativeFolder(archives);
    plan.RequireWhatBelongs(source, "*.*", archives);
    plan.counter += plan.Take(
        source, "", "*.*", archives, true,
        [&](const std::string& name) {
            const std::string upper = TrimUpper(name);
            if (upper == TrimUpper(kBackupMarkerName) || upper == TrimUpper(kBackupContentsName)) return false;
            if (IsBackupSettingsFile(name)) return false;
            return !(pdfElsewhere && IsPdfName(name) &&
                     platform::FileExists(platform::FindFileCaseInsensitive(source.Folder("DocPdf"), name)));
        },
        true);
    for (int i = 0; i <= 9; ++i) {
        const std::string photos = "Dati/d" + std::to_string(i);
        if (source.Has(photos))
            plan.counter +=
                plan.Take(source, photos, "F*.jpg", JoinPath(NativeFolder(archives), photos), true, {}, true);
    }
    if (!eInvoices.empty() && source.Has("Xml")) {
        plan.counter += plan.Take(source, "Xml", "*.*", eInvoices, true, {}, true);
        for (const platform::FolderEntry& e : platform::ListFolder(source.Folder("Xml"))) {
            if (!e.folder || !platform::MatchesFileMask(e.name, "Anno_????")) continue;
            plan.counter += plan.Take(source, "Xml/" + e.name, "*.*", JoinPath(eInvoices, e.name), true, {}, true);
        }
    }
    if (!docPdf.empty() && source.Has("DocPdf"))
        plan.counter += plan.Take(source, "DocPdf", "*.*", docPdf, true, {}, true);
    // The installation's mark, back into the data folder: restored into a new installation, the program
    // starts as the installation it was.
    plan.counter += plan.Take(source, "", core::kInstallMarkerFile, core::DataFolder, true);
}

// The system data: the company data, the window placements and options of the system folder, and
// the settings and last values through their readers (this installation keeps its own folders and
// workstation).
void PlanSystemData(RestorePlan& plan, const RestoreSource& source) {
    using namespace core;
    plan.CheckSettingsFile(source, kCompanyDataFile, plan.companyData, DataFolder,
                           [](const std::string& file) { return CompanyDataFileDamage(file, true); });
    if (!plan.companyData.empty()) {
        const std::string archives = NativeFolder(RestoreTargetFolder());
        plan.CheckSettingsFile(source, GetFileNameOfPath(GetSharedCompanyDataFilePath()), plan.sharedCompanyData,
                               archives, [](const std::string& file) { return CompanyDataFileDamage(file, false); });
        // Working with others, the restored company data reach their shared copy too.
        if (MultiWorkstationEnabled) plan.folders.insert(archives);
    }
    for (const char* mask : {"*.pos", "*_m.dat", "*.Inv"}) plan.counter += plan.Take(source, "", mask, SysFolder, true);
    plan.CheckSettingsFile(source, kSystemSettingsFile, plan.systemSettings, SysFolder, SystemSettingsFileDamage);
    plan.CheckSettingsFile(source, kLastValuesFile, plan.lastValues, SysFolder, LastValuesFileDamage);
}

// "Clienti" and "Fatture": groups of files of the top level.
void PlanGroups(RestorePlan& plan, const RestoreSource& source, const RestoreRequest& request,
                const std::string& archives, const std::function<void(const std::string&)>& line) {
    using namespace core;
    const int first = request.lastTenYears ? TodayYear - 9 : request.year;
    const int last = request.lastTenYears ? TodayYear : request.year;
    for (int y = first; y <= last && request.options.invoices; ++y) {
        documents::CurrentDocumentType = 1;
        documents::CurrentDocumentYear = y;
        line("Copia dei Documenti");
        const std::string series = request.options.series > 0
                                       ? std::string(1, documents::GetSeriesLetterOf(request.options.series - 1))
                                       : std::string("?");
        plan.TakeGroup(source, documents::GetArchiveFilePrefix() + TwoDigitYear(y) + series +
                                   documents::GetPartyArchiveNumberText() + ".*",
                       archives);
    }
    if (request.options.clients) {
        line(std::string("Copia di : ") + kClientsArchiveName);
        for (const char* ending :
             {kArchiveStructureEnding, kArchiveRecordsEnding, kArchiveFieldNamesEnding, kArchiveSharedOptionsEnding})
            plan.TakeGroup(source, ArchiveFileName(kClientsArchiveName, ending), archives);
        // The archive's options file lives in the system folder.
        plan.TakeGroup(source, ArchiveFileName(kClientsArchiveName, kArchiveWorkstationOptionsEnding), SysFolder);
    }
}

// One restore run: the batch and the pane.
struct RestoreRun {
    CopyBatch batch;
    const std::function<void(const std::string&)>& pane;
    int settingsItems = 0;

    void Line(const std::string& text) {
        if (pane) pane(text);
        core::SetWaitText(text);
    }

    // An archive's structure put back with another layout: the note that makes what the run leaves behind
    // follow that layout at the archive's next load goes into place with the files, or not at all.
    void StageLayoutNotes(const RestorePlan& plan) {
        std::vector<archives::RestoredFile> files;
        files.reserve(plan.copies.size());
        for (const PlannedCopy& c : plan.copies) files.push_back({c.source, c.folder, c.name});
        for (const archives::RestoredLayoutNote& note : archives::RestoredLayoutNotes(files))
            if (!batch.StageBytes(note.folder, note.name, note.text)) return;
    }

    void Stage(const RestorePlan& plan) {
        for (const auto& [folder, name] : plan.removals) batch.RemoveOnCommit(folder, name);
        for (const PlannedCopy& c : plan.copies) {
            if (batch.Failed()) return;
            if (c.announced) Line("-> " + c.shown);
            const CopyBatch::Copy copied = batch.CopyFile(c.source, c.folder, c.name);
            if (!c.listed || copied == CopyBatch::Copy::Failed) continue;
            const CopyBatch::Staged* staged = batch.Find(c.folder, c.name);
            // The copy's own fingerprint, made while copying, against the one the backup listed.
            if (copied == CopyBatch::Copy::SourceMissing)
                batch.Fail("nel salvataggio manca il file " + c.shown);
            else if (!staged || staged->size != c.expected.size || staged->sha256 != c.expected.sha256)
                batch.Fail("il file " + c.shown + " del salvataggio \xE8 danneggiato");
        }
    }

    // The restored settings and last values are written as this installation's files into the
    // batch, so they replace the present ones together with everything else. The settings in use
    // are put back afterwards: the run goes on with them until the program closes.
    void StageSettings(const RestorePlan& plan) {
        using namespace core;
        if (plan.systemSettings.empty() && plan.lastValues.empty()) return;
        const std::string keptSettings = BuildTempFolderPath("ripristino-tbSys.tmp~");
        const std::string keptLastValues = BuildTempFolderPath("ripristino-tbultima.tmp~");
        EnsureFolder(TempFolder);
        if (!SaveSystemSettingsAs(keptSettings) || !SaveLastValuesAs(keptLastValues)) {
            batch.Fail("impossibile salvare le impostazioni in uso in " + TempFolder);
            return;
        }
        struct Kept {
            bool multi = MultiWorkstationEnabled, server = IsServerWorkstation, reserved = ReservedCommandsEnabled,
                 fill = FillMissingDatePartsFromToday, settingsRead = SystemSettingsReadOk,
                 lastRead = LastValuesReadOk, numberError = SettingsNumberError;
            std::string serverFolder = ServerFolder, working = WorkingFolder, docPdf = DocPdfFolder,
                        exchange = ExchangeFolder, eInvoice = EInvoiceFolder, user = WorkstationUserName,
                        orderKind = OrderKindName, logged = LoggedUserName;
            int number = WorkstationNumber;
        } kept;
        // The multi-workstation copies of the settings are neither read nor written.
        MultiWorkstationEnabled = false;
        if (!plan.systemSettings.empty()) {
            const std::string to = batch.StageNewFile(SysFolder, kSystemSettingsFile);
            if (LoadSystemSettings(plan.systemSettings)) {
                SetWorkingFolders(kept.serverFolder, kept.working, kept.docPdf, kept.exchange, kept.eInvoice);
                WorkstationUserName = kept.user;
                WorkstationNumber = kept.number;
                if (!to.empty() && SaveSystemSettingsAs(to)) {
                    Line("-> Dati Sistema");
                    ++settingsItems;
                } else {
                    batch.Fail(UnwritableText(kSystemSettingsFile, SysFolder));
                }
            } else {
                batch.Fail("il file tbSys.dat del salvataggio non si legge");
            }
        }
        if (!plan.lastValues.empty() && !batch.Failed()) {
            const std::string to = batch.StageNewFile(SysFolder, kLastValuesFile);
            if (!LoadLastValues(plan.lastValues)) {
                batch.Fail("il file tbultima.dat del salvataggio non si legge");
            } else if (!to.empty() && SaveLastValuesAs(to)) {
                Line("-> Preferenze programma");
                ++settingsItems;
            } else {
                batch.Fail(UnwritableText(kLastValuesFile, SysFolder));
            }
        }
        LoadSystemSettings(keptSettings);
        SetWorkingFolders(kept.serverFolder, kept.working, kept.docPdf, kept.exchange, kept.eInvoice);
        LoadLastValues(keptLastValues);
        MultiWorkstationEnabled = kept.multi;
        IsServerWorkstation = kept.server;
        ReservedCommandsEnabled = kept.reserved;
        FillMissingDatePartsFromToday = kept.fill;
        OrderKindName = kept.orderKind;
        LoggedUserName = kept.logged;
        SystemSettingsReadOk = kept.settingsRead;
        LastValuesReadOk = kept.lastRead;
        SettingsNumberError = kept.numberError;
        (void)platform::RemoveFile(keptSettings);
        (void)platform::RemoveFile(keptLastValues);
    }

    // The company data of the set, read by their reader as the set's workstation read them (its shared
    // copy over its own when it worked with others) and written as this installation's file with this
    // installation's workstation part (multi-workstation mode and number of workstations): a set made on
    // another computer, or on this one before it joined an office, never changes how this workstation
    // shares its data. Working with others, the shared copy is written too, so that every workstation
    // reads the data restored. The data in use are put back afterwards.
    void StageCompanyData(const RestorePlan& plan) {
        using namespace core;
        if (plan.companyData.empty() || batch.Failed()) return;
        const std::string keptData = BuildTempFolderPath("ripristino-BRndkey.tmp~");
        EnsureFolder(TempFolder);
        if (!WriteCompanyDataFile(keptData, true)) {
            batch.Fail("impossibile salvare i dati aziendali in uso in " + TempFolder);
            return;
        }
        const bool multi = MultiWorkstationEnabled, readOk = CompanyDataReadOk, sharedOk = SharedCompanyDataReadOk;
        const int workstations = MaxWorkstations;
        ResetCompanyData();
        bool read = LoadCompanyDataFile(plan.companyData, true);
        if (read && MultiWorkstationEnabled && !plan.sharedCompanyData.empty())
            read = LoadCompanyDataFile(plan.sharedCompanyData, false);
        MultiWorkstationEnabled = multi;
        MaxWorkstations = workstations;
        const std::string to = read ? batch.StageNewFile(DataFolder, kCompanyDataFile) : std::string();
        if (!read) {
            batch.Fail("il file BRndkey.DAT del salvataggio non si legge");
        } else if (!to.empty() && WriteCompanyDataFile(to, true)) {
            Line("-> " + GetFileNameOfPath(plan.companyData));
            ++settingsItems;
        } else {
            // The backup's file was read: what failed is the writing on the data disk.
            batch.Fail(UnwritableText(kCompanyDataFile, DataFolder));
        }
        const std::string shared = GetSharedCompanyDataFilePath();
        if (multi && !batch.Failed()) {
            const std::string sharedTo = batch.StageNewFile(NativeFolder(RestoreTargetFolder()), GetFileNameOfPath(shared));
            if (sharedTo.empty() || !WriteCompanyDataFile(sharedTo, false))
                batch.Fail("impossibile preparare il file " + GetFileNameOfPath(shared));
        }
        ResetCompanyData();
        LoadCompanyDataFile(keptData, true);
        CompanyDataReadOk = readOk;
        SharedCompanyDataReadOk = sharedOk;
        (void)platform::RemoveFile(keptData);
    }
};

// Where a target folder's present files are kept inside the folder of the data from before.
std::string AsideName(const std::string& folder) {
    std::string relative;
    if (InsideOf(folder, RestoreTargetFolder(), relative)) return JoinPath("Archivi", relative);
    if (InsideOf(folder, core::SysFolder, relative)) return JoinPath("Sys", relative);
    if (InsideOf(folder, core::DataFolder, relative)) return JoinPath("Dati", relative);
    std::string flat = NativeFolder(folder);
    std::replace(flat.begin(), flat.end(), '/', '_');
    return JoinPath("Altre cartelle", flat);
}

// The present files of every folder the restore writes into, copied whole into `aside`.
bool CopyCurrentDataAside(const std::set<std::string>& folders, const std::string& aside, std::string& failure) {
    CopyBatch batch;
    for (const std::string& folder : folders) {
        const std::string to = JoinPath(NativeFolder(aside), AsideName(folder));
        if (const platform::FileResult made = platform::MakeFolderDurably(to); !made) {
            batch.Fail(core::FolderNotMadeText(made, to));
            break;
        }
        for (const platform::FolderEntry& e : platform::ListFolder(folder)) {
            // Not the program's own notes and temporary files ("...~"): this run's note among them.
            if (e.folder || e.name.back() == '~' || batch.Failed()) continue;
            batch.CopyFile(JoinPath(folder, e.name), to, e.name);
        }
    }
    if (batch.Commit()) return true;
    failure = batch.FailureText();
    return false;
}

// The target folders are made where missing: inside the archive or data folder with their parents,
// elsewhere one level only (a drive that is not mounted is never made on the local disk).
bool MakeTargetFolders(const std::set<std::string>& folders, std::string& failure) {
    for (const std::string& folder : folders) {
        std::string relative;
        const bool ours = InsideOf(folder, RestoreTargetFolder(), relative) || InsideOf(folder, core::DataFolder, relative);
        const platform::FileResult made = platform::MakeFolderDurably(folder, ours);
        if (made) continue;
        failure = core::FolderNotMadeText(made, folder);
        return false;
    }
    return true;
}

struct Journal {
    std::string state;
    std::string started;
    std::string aside;
    std::string signId;  // the shared sign this run wrote (empty in notes of older versions)
    std::string signPath;
    std::vector<std::pair<std::string, std::string>> folders;  // target and its staging folder
};

// Paths inside the base folder are noted relative to it: a data folder copied or moved elsewhere with
// the note of a stopped run finishes that run in its own folders, never in the ones it was copied from.
std::string NotedPath(const std::string& path) {
    const std::string base = NativeFolder(core::BaseFolder) + "/";
    const std::string native = platform::NativePath(path);
    if (core::BaseFolder.empty() || native.compare(0, base.size(), base) != 0) return native;
    return native.substr(base.size());
}

std::string PathFromNote(const std::string& noted) {
    if (noted.empty() || noted[0] == '/' || core::BaseFolder.empty()) return noted;
    return NativeFolder(core::BaseFolder) + "/" + noted;
}

bool WriteJournal(const Journal& journal) {
    std::string text = std::string(kJournalHeaderRelative) + "\r\n" + journal.state + "\r\n" + journal.started +
                       "\r\n" + NotedPath(journal.aside) + "\r\n" + journal.signId + "\t" +
                       NotedPath(journal.signPath) + "\r\n";
    for (const auto& [folder, stage] : journal.folders) text += NotedPath(folder) + "\t" + NotedPath(stage) + "\r\n";
    return platform::SaveWholeFile(RestoreJournalPath(), text).Ok();
}

bool ReadJournal(Journal& journal) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(platform::FindPathCaseInsensitive(RestoreJournalPath()), lines)) return false;
    if (lines.size() < 4) return false;
    // Notes of older versions hold whole paths and no sign.
    const bool relative = lines[0] == kJournalHeaderRelative;
    if (!relative && lines[0] != kJournalHeader) return false;
    const auto path = [relative](const std::string& noted) { return relative ? PathFromNote(noted) : noted; };
    journal.state = lines[1];
    journal.started = lines[2];
    journal.aside = path(lines[3]);
    size_t first = 4;
    if (relative) {
        if (lines.size() < 5) return false;
        const size_t tab = lines[4].find('\t');
        if (tab == std::string::npos) return false;
        journal.signId = lines[4].substr(0, tab);
        journal.signPath = path(lines[4].substr(tab + 1));
        first = 5;
    }
    for (size_t i = first; i < lines.size(); ++i) {
        const size_t tab = lines[i].find('\t');
        if (tab == std::string::npos) return false;
        journal.folders.emplace_back(path(lines[i].substr(0, tab)), path(lines[i].substr(tab + 1)));
    }
    return journal.state == kStateStaging || journal.state == kStateMoving;
}

// The shared sign of an unfinished restore: who restores, since when, from which installation.
struct Sign {
    std::string id;
    std::string started;
    int workstation = 0;  // 0: not in multi-workstation mode
    std::string user;
    std::string dataFolder;
};

bool WriteSign(const std::string& path, const Sign& sign) {
    const std::string text = std::string(kSignHeader) + "\r\n" + sign.id + "\r\n" + sign.started + "\r\n" +
                             std::to_string(sign.workstation) + "\r\n" + sign.user + "\r\n" + sign.dataFolder + "\r\n";
    return platform::SaveWholeFile(path, text).Ok();
}

// False when the file is not there. A sign that does not read whole, or whose presence the system could
// not tell, still stands for an unfinished run.
bool ReadSign(const std::string& path, Sign& sign) {
    const std::string file = platform::FindPathCaseInsensitive(path);
    if (platform::FileStatus(file).Error() == ENOENT) return false;
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(file, lines) || lines.empty() || lines[0] != kSignHeader) return true;
    lines.resize(std::max<size_t>(lines.size(), 6));
    sign.id = lines[1];
    sign.started = lines[2];
    sign.workstation = std::atoi(lines[3].c_str());
    sign.user = lines[4];
    sign.dataFolder = lines[5];
    return true;
}

// The sign goes only when it is this run's: another run's sign is never removed by this one. Its going is
// on the disk before the note goes (a sign always has a note that removes it).
void RemoveSign(const Journal& journal) {
    if (journal.signPath.empty()) return;
    Sign sign;
    // A sign that stays is harmless: the note, which outlives it, removes it again at the next start.
    if (ReadSign(journal.signPath, sign) && sign.id == journal.signId)
        (void)platform::RemoveFileDurably(platform::FindPathCaseInsensitive(journal.signPath));
}

std::string NewSignId() { return platform::FromQt(QString::number(QRandomGenerator::global()->generate64(), 16)); }

// True when some folder still holds staged files.
bool AnyStagedLeft(const Journal& journal) {
    return std::any_of(journal.folders.begin(), journal.folders.end(),
                       [](const auto& f) { return platform::FolderExists(f.second); });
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

std::string RestoreTargetFolder() { return core::ResolveFolderOrData(core::ServerFolder); }

bool OtherWorkstationsConnected() {
    if (!core::MultiWorkstationEnabled) return false;
    // Only the workstations running now are in the way: one that ended without a word (a crash, a machine
    // switched off) left its token behind but holds nothing.
    const std::vector<int> others = core::ConnectedOtherWorkstations();
    if (others.empty()) return false;
    core::ShowWarning("Attenzione! Il ripristino degli archivi non \xE8 possibile mentre altri Utenti usano il "
                      "programma: farli uscire dal programma e riprovare (utenti collegati " +
                      core::WorkstationListText(others) + ")");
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

std::string RestoreJournalPath() { return core::BuildDataFolderPath(kJournalName); }

RestoreResult RunRestoreCopy(const RestoreRequest& request, const std::function<void(const std::string&)>& paneLine) {
    using namespace core;
    RestoreResult result;
    // What fails below (a settings file staged, a copy, a note) is told once, by the run, with its cause.
    core::CommandFailure told;
    RestoreRun run{{}, paneLine};
    documents::DocumentContext context;
    documents::SaveDocumentContext(context);
    const auto finish = [&context] { documents::RestoreDocumentContext(context); };
    const auto refuse = [&](const std::string& why) {
        told.Tell("Ripristino non eseguito: " + why, "\r\nNessun dato \xE8 stato modificato.");
        finish();
        result.failed = true;
        return result;
    };
    const std::string archives = RestoreTargetFolder();

    // What is copied, and whether the backup is whole, is known before anything is written.
    std::string failure;
    RestoreSource source;
    if (!source.Open(ResolveFolder(TrimBlanks(request.source)), failure)) return refuse(failure);
    // A set of another company would give this company that company's data: the user is told whose
    // they are, by name, before anything is read into the plan or changed.
    const auto otherCompanyRefused = [&](const RestoreSource& from) {
        if (ConfirmOtherCompanySet(from.contents, from.root)) return false;
        finish();
        result.failed = true;
        return true;
    };
    if (otherCompanyRefused(source)) return result;
    RestorePlan plan;
    if (request.options.all) {
        PlanWholeSet(plan, source, archives);
        const std::string systemFolder = TrimBlanks(request.systemFolder);
        if (request.systemData && !systemFolder.empty()) {
            RestoreSource system;
            if (NativeFolder(ResolveFolder(systemFolder)) == source.root) {
                system = source;
            } else {
                if (!system.Open(ResolveFolder(systemFolder), failure)) return refuse(failure);
                if (otherCompanyRefused(system)) return result;
            }
            PlanSystemData(plan, system);
        }
    } else {
        PlanGroups(plan, source, request, archives, [&run](const std::string& text) { run.Line(text); });
    }
    if (!plan.failure.empty()) return refuse(plan.failure);
    if (plan.counter == 0 && plan.systemSettings.empty() && plan.lastValues.empty() && plan.companyData.empty()) {
        finish();
        return result;
    }
    // Invoices whose e-invoice was created since the backup go back to before it: named, and asked first.
    if (!ConfirmEInvoicesTakenBack(request, source.root)) {
        finish();
        result.failed = true;
        return result;
    }
    // The data are replaced only while no other workstation runs, and none starts until this run ends:
    // the hold is taken first, so a workstation starting now either is seen here or sees the hold.
    platform::LivenessHold restoreHold;
    if (core::MultiWorkstationEnabled) {
        if (!core::HoldRestoreRun(restoreHold))
            return refuse("un altro ripristino degli archivi \xE8 in corso su un'altra postazione");
        if (OtherWorkstationsConnected()) {
            finish();
            result.failed = true;
            return result;
        }
    }
    // A restore of these data stopped earlier and not yet finished by its own installation: its files
    // are half in place, and only that installation's note can finish or undo it.
    if (const std::string unfinished = UnfinishedRestoreRefusal(archives); !unfinished.empty()) {
        ReportError(unfinished);
        finish();
        result.failed = true;
        return result;
    }
    if (!MakeTargetFolders(plan.folders, failure)) return refuse(failure);

    // From here a note in the data folder says how far the run went, for the next start, and a sign in
    // the folder restored into tells every workstation that the data there are not to be used: written
    // after the note (a sign always has a note that removes it), removed before it.
    Journal journal;
    journal.state = kStateStaging;
    journal.started = NowText("dd/MM/yyyy HH:mm:ss");
    journal.aside = BuildOthersFolderPath("Prima del ripristino " + NowText("dd-MM-yyyy hh.mm.ss") + "/");
    journal.signId = NewSignId();
    journal.signPath = UnfinishedRestoreSignPath(archives);
    for (const std::string& folder : plan.folders) journal.folders.emplace_back(folder, StagingFolderOf(folder));
    if (!WriteJournal(journal)) return refuse("impossibile scrivere " + RestoreJournalPath());
    const Sign sign{journal.signId, journal.started, core::MultiWorkstationEnabled ? core::WorkstationNumber : 0,
                    core::WorkstationUserName, NativeFolder(core::DataFolder)};
    if (!WriteSign(journal.signPath, sign)) {
        // Nothing staged yet: a note that stays is undone at the next start, which finds nothing to drop.
        (void)platform::RemoveFileDurably(RestoreJournalPath());
        return refuse("impossibile scrivere " + journal.signPath);
    }
    const auto undo = [&] {
        run.batch.Discard();
        platform::RemoveFolderTree(journal.aside);
        RemoveSign(journal);
        // The run is being undone and told as failed: a note that stays only undoes it again at the next start.
        (void)platform::RemoveFileDurably(RestoreJournalPath());
    };

    run.Stage(plan);
    if (!run.batch.Failed()) run.StageLayoutNotes(plan);
    run.StageSettings(plan);
    run.StageCompanyData(plan);
    if (run.batch.Failed()) {
        failure = run.batch.FailureText();
        undo();
        return refuse(failure);
    }
    SetWaitText("Copia dei dati attuali");
    if (!CopyCurrentDataAside(plan.folders, journal.aside, failure)) {
        undo();
        told.Tell("Non si riesce a copiare i dati attuali in: " + journal.aside + "\r\n" + failure,
                  "\r\nRipristino annullato: nessun dato \xE8 stato modificato.");
        finish();
        result.failed = true;
        return result;
    }
    // Every staged file on disk and noted complete before the note says the data are being replaced:
    // from then on a stopped run is finished, never undone.
    if (!run.batch.Seal()) {
        failure = run.batch.FailureText();
        undo();
        return refuse(failure);
    }
    journal.state = kStateMoving;
    if (!WriteJournal(journal)) {
        undo();
        return refuse("impossibile scrivere " + RestoreJournalPath());
    }
    result.asideFolder = journal.aside;
    if (!run.batch.Commit()) {
        if (AnyStagedLeft(journal)) {
            result.dataChanged = true;
            told.Tell("Ripristino non completato: " + run.batch.FailureText(),
                      "\r\nSar\xE0 completato al prossimo avvio del programma. I dati di prima del ripristino sono "
                      "in: " + journal.aside);
            finish();
            result.failed = true;
            return result;
        }
        // Nothing was moved: the run is undone as a whole.
        failure = run.batch.FailureText();
        undo();
        result.asideFolder.clear();
        return refuse(failure);
    }
    RemoveSign(journal);
    // The note's going is on the disk: after a power cut a finished restore is never taken for one that
    // stopped half-way. A note whose going is not known to be on the disk still says the run is unfinished,
    // and the next start finishes it: the run says so, never that it is done.
    result.dataChanged = true;
    if (const platform::FileResult gone = platform::RemoveFileDurably(RestoreJournalPath()); !gone) {
        told.Tell("Ripristino non completato: " + gone.Text(),
                  "\r\nSar\xE0 completato al prossimo avvio del programma. I dati di prima del ripristino sono "
                  "in: " + journal.aside);
        finish();
        result.failed = true;
        return result;
    }
    result.items = plan.counter + run.settingsItems;
    if (request.options.all) documents::RefreshDueDateRegisters();
    finish();
    return result;
}

InterruptedRestore FinishInterruptedRestore() {
    const std::string path = platform::FindPathCaseInsensitive(RestoreJournalPath());
    // A note whose presence the system could not tell is no answer: a restore may have stopped half-way.
    const platform::FileResult there = platform::FileStatus(path);
    if (there.Error() == ENOENT) return InterruptedRestore::None;
    Journal journal;
    if (!there || !ReadJournal(journal)) {
        // Not read, or not a note this program wrote whole: nothing can be said about it.
        core::ReportError("La nota di un ripristino degli archivi non si legge: " + (there ? path : there.Text()));
        return InterruptedRestore::Failed;
    }
    if (journal.state == kStateStaging) {
        for (const auto& [folder, stage] : journal.folders) RecoverStagingFolder(folder, StagedFiles::Drop, stage);
        platform::RemoveFolderTree(journal.aside);
        RemoveSign(journal);
        // Undoing is done again, finding nothing, by the next start if the note stays.
        (void)platform::RemoveFileDurably(path);
        core::ShowWarning("Il ripristino degli archivi iniziato il " + journal.started +
                          " si \xE8 interrotto prima di modificare i dati: i dati sono quelli di prima del "
                          "ripristino. Per ripristinare, ripetere il ripristino.");
        return InterruptedRestore::Undone;
    }
    bool finished = true;
    for (const auto& [folder, stage] : journal.folders)
        finished = RecoverStagingFolder(folder, StagedFiles::Finish, stage) && finished;
    if (!finished) {
        core::ReportError("Il ripristino degli archivi iniziato il " + journal.started +
                          " si \xE8 interrotto e non \xE8 stato possibile completarlo ora: sar\xE0 completato al "
                          "prossimo avvio. I dati di prima del ripristino sono in: " + journal.aside);
        return InterruptedRestore::Failed;
    }
    RemoveSign(journal);
    // The data are whole either way: a note that stays is finished again, with nothing left to move, next start.
    (void)platform::RemoveFileDurably(path);
    core::ShowWarning("Il ripristino degli archivi iniziato il " + journal.started +
                      " si \xE8 interrotto ed \xE8 stato completato ora.\r\nI dati di prima del ripristino sono in: " +
                      journal.aside);
    return InterruptedRestore::Finished;
}

std::string UnfinishedRestoreSignPath(const std::string& folder) { return core::BuildPath(folder, kSignName); }

std::string UnfinishedRestoreRefusal(const std::string& folder) {
    const std::string path = UnfinishedRestoreSignPath(folder);
    Sign sign;
    if (!ReadSign(path, sign)) return {};
    // Left by this installation with no note of its own (its run ended, or stopped before it changed
    // anything): nothing is unfinished.
    Journal own;
    // A note that is there but does not read, or whose presence the system could not tell, may be this sign's.
    const platform::FileResult journal = platform::FileStatus(platform::FindPathCaseInsensitive(RestoreJournalPath()));
    const bool noted = journal.Error() != ENOENT && (!journal || !ReadJournal(own) || own.signId == sign.id);
    if (!noted && !sign.dataFolder.empty() && sign.dataFolder == NativeFolder(core::DataFolder)) {
        (void)platform::RemoveFile(platform::FindPathCaseInsensitive(path));
        return {};
    }
    std::string who;
    if (sign.workstation > 0) who = " dalla postazione N\xB0 " + std::to_string(sign.workstation);
    if (!core::TrimBlanks(sign.user).empty()) who += " (" + core::TrimBlanks(sign.user) + ")";
    if (!sign.dataFolder.empty()) who += " con i dati di sistema in " + sign.dataFolder;
    return "Il ripristino degli archivi della cartella \"" + NativeFolder(folder) + "\"" +
           (sign.started.empty() ? std::string() : " iniziato il " + sign.started) + who +
           " non \xE8 terminato: finch\xE9 non \xE8 completato i dati non possono essere usati. Avviare il "
           "programma dove \xE8 stato iniziato il ripristino, che lo completer\xE0, poi riavviare questo programma.";
}

}  // namespace admin
