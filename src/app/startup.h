#pragma once
// The program's spine: opening and closing all program data, the start check, the company switch
// and the timed backup. The main window calls these in the order of its creation, showing,
// activation and closing.
//
// The steps run in a fixed order: the single-copy lock (one copy per data folder: a byte of "copia-in-esecuzione.lck"
// in the base folder, platform::SingleCopyLock), folders (InitProgramFolders), OpenProgramData (an interrupted restore
// finished first, company data, last values, settings and the folder list, the archive folder check, where a clients
// archive file that is a folder or a device is named as such, a probe write in each folder the program saves into, the
// claim of the archive folder, the slot file, the archives), the start check (RunStartCheck), and at the end
// CloseProgramData; each step calls the routine of the subsystem that owns it. With DeferArchiveLoadAtStart (set by
// main()) OpenProgramData allocates the four archives and leaves their load pending, with the update of the print
// models an earlier version installed, until the main window is painted (StartArchiveLoad); every road from the main
// window to the elements calls LoadArchivesIfPending first (TForm1::RunCommand, the integrity check at start, the
// business settings at first activation), and a new road that does not pass through RunCommand must call it too.
// Closing the window or the company data stops a load under way (DropArchiveLoad). Without the switch (tests,
// benchmarks) the archives load at once.
//
// One folder, one set-up: ClaimArchiveFolder stops on an unfinished or running restore and on a program alone on the
// folder, and tells a workstation number held by another running program, or workstations running on the folder of a
// program alone, then offers the workstation tab of "Dati Sistema" (a confirmed set-up is opened as a start would;
// "Annulla" ends the program). A program alone holds byte 999 of "InfoMuPs.dat" (core::HoldSingleUse). Another program
// holding this workstation's number counts as another workstation, and its locks are never taken for this one's own
// left-overs. The server's start asks about locks left behind only after the login and only a user with the right of
// "Sblocca Archivi" (AskAboutLocksLeftBehind); a workstation other than the server frees them without a question
// (FreeLocksAtStart). A damaged company file never switches multi-workstation mode off
// (KeepSharingDespiteDamagedCompanyFile).
#include <string>

namespace app {

class TForm1;

extern bool QuitRequested;
// Set with QuitRequested after a restore: the main window closes as its close button closes it, but
// nothing of this run (last values, journal numbers, the exit backup) is written over the restored data.
extern bool ClosingAfterRestore;
extern bool MainFirstActivation;
extern bool TimedBackupArmed;
extern bool CompanyLoginDone;
// Set by main() before the main window is created: the archives' elements are loaded once the window
// is shown and activated, not before it (LoadArchivesIfPending). Off, the start loads them first.
extern bool DeferArchiveLoadAtStart;

// The writable base folder: $BREVORIA_HOME, else $XDG_DATA_HOME/Brevoria, else ~/.local/share/Brevoria.
std::string DefaultBaseFolder();
// The read-only share folder of the installation (help pages, initial data) for an executable folder.
std::string FindShareFolder(const std::string& executableFolder);

// Where the program lives; set by main() before the main window is created.
void SetInstallation(const std::string& shareFolder, const std::string& baseFolder);
// The base folder given to SetInstallation.
const std::string& InstallationBaseFolder();
// Copies the initial data into a fresh base folder (core::PrepareBaseFolder on the installation's folders).
void PrepareInstallation();

// Reads the system's font configuration on a thread of its own, so that it overlaps the platform's start
// instead of following it; main() calls it first, before the application object. StartProgram waits for it
// before the first window is made.
void BeginFontConfiguration();
void AwaitFontConfiguration();

// The program's start as main() makes it, the modules wired (WireModules): the installation's folders set,
// the archives' elements left to load once the main window is painted (DeferArchiveLoadAtStart), and the
// main window created, whose creation runs the start's steps (opening the data finishes or sets aside what
// a stopped run left, and tells it). The caller shows the window, or deletes it when the start ended before
// (QuitRequested). The tests start the program through it too.
TForm1* StartProgram(const std::string& executable, const std::string& shareFolder, const std::string& baseFolder);
void ReadCommandLine(int argc, char** argv);
void InitProgramFolders();
void SetProgramFolders();
void OpenProgramData();
// Loads the archives whose load the start left for later (DeferArchiveLoadAtStart); true when it did.
// Every path from the main window to the archives' elements calls it first: its commands and the
// start steps that read archives. A load already started in the background is finished: the records
// being read are waited for, the rest is done on the main thread.
bool LoadArchivesIfPending();
// Starts that load in the background (archives/background_load.h): the main loop calls it right after
// the first activation, and the window answers while the records are read. Pending until it is done.
void StartArchiveLoad();
bool ArchiveLoadPending();
// Drops the load left for later, stopping one under way (the program or its data closing).
void DropArchiveLoad();
// Keeps on disk what this session learnt of the register of e-invoice file names, so that the first
// "Crea doc. Xml" of the next start need not read it whole (best-effort).
void KeepLookupCopies();
// With `saveRunState` false (after a restore) the run's last values and journal numbers are not
// written: the files hold what the restore brought back.
void CloseProgramData(bool saveRunState = true);
bool IsArchiveFolderMissing();
// Whether this start may work on its archive folder, before it reads the data there: no restore of the
// folder running or left unfinished, and the workstation's set-up fits the programs working on it now (in
// multi-workstation mode its number held by no other running program and no program alone on the folder;
// alone, no workstation of several on it). A set-up that does not fit is told and the workstation tab of
// "Dati Sistema" offered. Takes this program's own hold on the folder (core::HoldPresence,
// core::HoldSingleUse).
enum class FolderClaim { Claimed, Refused, SetUpAgain };
FolderClaim ClaimArchiveFolder();
void SwitchCompany(const std::string& folder, bool copyCompanyData, bool copySettings);
// Hooks into the main window, set by it: closing it, the title and the status bar.
struct MainWindowHooks {
    void (*close)() = nullptr;
    void (*updateTitle)() = nullptr;
    void (*updateStatusBar)() = nullptr;
    void (*updateMenuVisibility)() = nullptr;
    void (*armTimer)(bool enabled) = nullptr;
};
extern MainWindowHooks MainWindow;
bool RunStartCheck();
// The start's step for the locks of the shared folder, once it is claimed: the server starts the shared
// files afresh while no other workstation runs (with others running, AskAboutLocksLeftBehind asks after
// the login); any other workstation frees, without a question, what stopped workstations and its own
// earlier run left held.
void FreeLocksAtStart();
// After the login: the server's question about the locks left behind by workstations that stopped,
// which its start puts off while others are running, asked only of a user with the right to free them
// ("Sblocca Archivi"); "No" ends the program, as it always did. Nothing when no question is pending.
void AskAboutLocksLeftBehind();
// "Dati Sistema" as the program opens it. A change of the workstation set-up (multi-workstation mode,
// number of workstations, this workstation's number, the server folder) takes effect at once: the data
// opened under the old set-up are closed under it and opened again under the new one, as a restart
// would do.
void ShowSystemSettingsAndApply(bool onlyWorkstationTab, bool withWorkstationTab);
bool RunCompanyChoice(bool atStart);
// The company of the list with that name becomes the one worked on, as when it is chosen in "Seleziona
// Azienda"; false when no company has that name or the program is closing.
bool EnterCompany(const std::string& name);
void ArmTimedBackup(bool armed);
// True when the timed backup ran now.
bool CheckTimedBackup(int hour, int minute);
// The periodic backup the program starts itself (at start, on the timer, at exit), as an action of its own:
// its wait for the archives asks once, and a "No" is told once, naming it.
void RunAutomaticBackup();

// The copy of a per-company file (core::CompanySettingsFiles) that this workstation keeps in the current
// company's folder, and its way back from a company's folder (the workstation's own copy, else the
// company's common file; nothing when neither is there).
void SaveCompanyFileCopy(const std::string& sourceFolder, const std::string& fileName);
void RestoreCompanyFileCopy(const std::string& companyFolder, const std::string& targetFolder,
                            const std::string& fileName);

// Back to the state before start-up; tests call it.
void ResetStartupState();
// The one routine that brings every program-wide value of the start-up spine and the main window
// back to its state before start-up; a new global of src/app is reset here.
void ResetAppState();

}  // namespace app
