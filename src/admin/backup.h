#pragma once
// The periodic backup: at start, at exit, at a set time of day and from the manual backup window, the
// data (archives, working folder, document PDFs, e-invoice files, element photos, the main settings
// files) go into one of up to three backup folders, chosen by how many days passed since each
// folder's last backup. A folder's last date is set only after its whole set was copied; a failed
// copy leaves the folder's previous set as it was (see file_copy.h) and is reported.
//
// A set is the archive folder's top level (and the working folder's when it differs), the photos "Dati/d0".."d9",
// "Xml" with this year's and last year's "Anno_yyyy" (older years are not copied: the window and the README say so),
// "DocPdf" and the settings files at the top. Every file of those folders is copied whatever its extension
// (IsBackupSkippedExtension): left out are program files, "DB" thumbnails and the program's own temporaries and
// notes ("...~"), one rule, core::IsLeftOutOfBackups, and the program takes no such file from the user into its
// folders (einvoice::CopyIntoYearFolder refuses it, core::FileRefusedAsUnsaved). Sets of earlier versions held only
// names with a two- or three-character extension (WasLeftOutByEarlierBackups): a restore from a list naming no such
// file leaves such files where they are. The workstations' shared files ("InfoMu.dat", core::IsWorkstationsFile) are
// never copied. A pipe or a device among the data files fails the set, told for what it is.
//
// The record files are copied under SharedDataHold: every lock slot of archives, documents and ledgers taken shared
// in one step, all or none (core::LockSlotGroup), so the copy is a picture of one moment; a user who gives up that
// wait ends the run there (BackupResult::Refused), told once. Each company's backups stay its own: a "." folder
// resolves with the company's suffix (core::ResolveBackupFolder, CompanyBackupSuffix: "Altri/Salva1_01"), and the
// exchange folder is "Scambio" with the same suffix (DefaultExchangeFolder). RunPeriodicBackup runs at the main
// window's creation, from its timer (app::CheckTimedBackup) and at close before CloseProgramData; a failed folder is
// reported and the next one tried. A backup the user asks for is made in the folder chosen whatever the date of its
// last backup, and the window stays open after a failure. With BackupNewerFilesOnly a copy with the source's time
// and size is kept. bench/backup_bench.cpp compares a set with cp -r + sync.
#include <string>
#include <vector>

#include "admin/file_copy.h"

namespace admin {

enum class BackupResult {
    Disabled,        // the backup is switched off
    Blocked,         // "NoSalvataggioPeriodico.txt" is in the data folder
    NothingWritten,  // no folder was due, or the user said no
    Written,         // every folder tried was written
    Failed,          // a folder could not be written (reported)
    Refused,         // the user gave up waiting for the archives that others were writing (told)
};

// The archives' shared lock of a copy that must see the data as they stand together (a backup, the
// support folder): on several workstations every lock slot of the archives, the documents and their
// ledgers taken shared at once, so that no workstation writes to any of them while the copy reads; a
// workstation that saves meanwhile waits ("Archivio occupato, riprovare"). Nothing on one workstation.
class SharedDataHold {
public:
    SharedDataHold() = default;
    ~SharedDataHold() { Release(); }
    SharedDataHold(const SharedDataHold&) = delete;
    SharedDataHold& operator=(const SharedDataHold&) = delete;
    // False when it could not be taken (the user gave up waiting, the shared folder is unreachable). While it
    // waits the wait notice says so; taken, the notice stays up for the copy, which sets its own text and puts
    // it away.
    bool Take();
    void Release();

private:
    std::vector<int> m_slots;
};
// Every lock slot a writer of the shared data takes.
std::vector<int> SharedDataLockSlots();

// What stopped backups left in the backup folders that the program knows (the three periodic folders and
// the exchange folder with its "Salvataggio ..." folders), finished or dropped: at start, once nothing
// needs it.
void FinishStoppedBackups();

// The run: `startedByUser` only from the manual backup window. `written` receives the folder that took
// the set (empty when none did).
BackupResult RunPeriodicBackup(bool startedByUser, std::string* written = nullptr);

// The blocking file in the data folder.
bool IsBackupBlocked();
// The resolved target of folder n (1..3): folder 3, when monthly, gets "-" and the month's short name.
std::string BackupTargetFolder(int n);
// The folder 3 path of a month: one trailing separator removed, "-" and the month's short name.
std::string MonthlyBackupFolderPath(const std::string& path, int month);
// Days (in day keys) past the folder's due date; -10 when the folder is off or has no path.
int BackupDueValue(int n, int todayKey);
// False for a blank target; with `ConfirmBeforeBackup` the user's answer.
bool ConfirmBackupTarget(const std::string& target);

// The parts of one set.
void BackupPhotos(CopyBatch& batch, const std::string& archiveSource, const std::string& target);
void BackupXmlFolders(CopyBatch& batch, const std::string& target);
void BackupPdfFolder(CopyBatch& batch, const std::string& target);
void BackupSettingsFiles(CopyBatch& batch, const std::string& target);
// The settings files a set holds at its top level (company data, settings, last values, the archives'
// options: "*_m.Dat"): at a restore they go back to the data and system folders, never into the
// archive folder.
bool IsBackupSettingsFile(const std::string& name);
// E-invoice year folders older than last year are not copied: a set holds only the two last ones
// (older ones stay in a folder from the backups made while they were recent).
inline constexpr const char* kBackupLeavesOutText =
    "Non vengono copiate le fatture elettroniche degli anni precedenti l'anno scorso: conservarle a parte.";

// The manual backup: the settings of one run, the run, and the settings put back (the selected
// folder's new last date stays). The set goes into the current company's own folders: a "." folder
// resolves with its suffix, as the periodic backup's do.
struct ManualBackupChoice {
    bool exchangeMode = false;  // "Scambio dati fra programmi"
    bool newerOnly = false;     // "Ottimizzare controllando la data di archiviazione"
    int folder = 1;             // 1..3
    std::string paths[3];
    int newFolder = 0;  // 0 no, 1 "Salvataggio " + program name, 2 the same with today's stamp
};
// The folder of "Scambio dati fra programmi": "Scambio" in the base folder, followed by the company's
// suffix for a company other than the first, so that each company's copies there stay its own.
std::string DefaultExchangeFolder();
// The folder of this company's newest backup set the program made where it makes them (the exchange folder
// and its "Salvataggio ..." folders, the three backup folders): where a restore starts looking when no
// folder was kept as its default. Empty when none holds a set.
std::string NewestBackupSetFolder();
// "Salvataggio " + program name, and the same followed by today's stamp.
std::string NewBackupFolderName(int item);
BackupResult RunManualSave(const ManualBackupChoice& choice);

}  // namespace admin
