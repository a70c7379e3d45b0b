#pragma once
// The restore of archives: documents, clients, the whole archive folder with its photos, e-invoice
// files and document PDFs, and the system data brought back from a backup folder, a folder the user
// chooses or the exchange folder, each file into the folder it was backed up from.
//
// A run first checks the backup against its list of contents (a damaged or cut backup is refused
// before anything changes) and stages every file (file_copy.h); then it copies the data as they are
// now into a dated folder, and only then moves the staged files into place. A note in the data folder
// ("ripristino-in-corso~", its paths relative to the base folder) says how far it went: a run stopped
// before the move is undone at the next start, one stopped during the move is finished, and the user is
// told either way. On several workstations a run goes ahead only while no other workstation runs, and
// holds the shared data (core::HoldRestoreRun) so that none starts until it ends; a sign in the folder
// restored into keeps every workstation away until the run is finished or undone.
//
// A set without a list (backup_checks.h) has every archive, document and settings file read as the load reads it and
// must hold every file that belongs with those it holds, or it is refused naming the file. A set whose list names
// another company asks first, naming both (ConfirmOtherCompanySet), and so does one that takes back invoices whose
// e-invoice was created since the backup (restore_einvoices.h). "Ripristina tutti gli archivi" gives the data
// back as they were: files of the restored folders the set does not hold are removed by the commit, after being kept
// aside. The present files go to "Altri/Prima del ripristino <date time>/"; the note's second state is written only
// once the batch is sealed. The company data, settings and system files are read through their readers and written
// with this installation's folders and workstation part (working with others, into the shared copy too); the shared
// set-up files (core::IsSharedSetUpFile: "InfoMu*.dat", "BRndkey_Multi.DAT", "tbSysMul.dat" with their copies) are
// neither put back nor removed. Other workstations running refuse the run, checked again when "Ripristina" is
// pressed. It needs the modify right on "Parametri"; afterwards the main window closes as its close button does
// (app::ClosingAfterRestore) without the exit backup or the run's last values. An archive structure restored with
// another layout gets its note (archives::RestoredLayoutNotes).
#include <functional>
#include <string>

namespace admin {

// The five stored options: "Clienti", "Fatture", "Ripristina tutti gli archivi", the series choice
// (0 "Tutti", else series index + 1) and the export-all choice, kept and written back unchanged.
struct RestoreOptions {
    bool clients = false;
    bool invoices = false;
    bool all = false;
    int series = 0;
    bool exportAll = false;
};
// "S"/"N" per flag and the series as a number between the third and the last flag, so that a series
// index of 10 or more comes back intact; texts written one character per value read the same way.
RestoreOptions ParseRestoreOptions(const std::string& text);
std::string FormatRestoreOptions(const RestoreOptions& options);

struct RestoreRequest {
    std::string source;        // "Cartella da dove leggere gli Archivi" as typed
    std::string systemFolder;  // the system data folder as typed
    RestoreOptions options;
    bool lastTenYears = false;  // "gli ultimi 10 anni"
    int year = 0;               // "solo l'anno"
    bool systemData = false;    // "anche i Dati Sistema" shown and ticked
};

// The folder restored into: the server folder, or the data folder when that is blank.
std::string RestoreTargetFolder();
// True (after telling the user) when other workstations are using the shared folder.
bool OtherWorkstationsConnected();
// The system data folder proposed for a source folder: without a final "Archivi" folder.
std::string SameSystemFolder(const std::string& source);

struct RestoreResult {
    int items = 0;             // items restored; 0 when nothing was found or the run failed (reported)
    bool failed = false;       // refused or stopped, and told
    bool dataChanged = false;  // files were replaced: what runs now must not be saved over them
    std::string asideFolder;   // where the data from before the restore are kept
};
// The run. `paneLine` receives each line for the window's pane.
RestoreResult RunRestoreCopy(const RestoreRequest& request, const std::function<void(const std::string&)>& paneLine);

// The note of a restore under way, in the data folder.
std::string RestoreJournalPath();
enum class InterruptedRestore {
    None,      // no restore was stopped
    Undone,    // stopped before anything was replaced: the data are those from before it
    Finished,  // stopped while the files were being moved into place: the move is now complete
    Failed,    // the move could not be finished now (told; tried again at the next start)
};
// At start, before anything reads the data: a restore that was stopped is undone or finished, and the
// user is told, with the folder that keeps the data from before it.
InterruptedRestore FinishInterruptedRestore();

// While a restore is unfinished (from its start until it is finished or undone, by its own installation)
// the folder restored into holds a sign ("ripristino-non-terminato~") that every workstation sees.
std::string UnfinishedRestoreSignPath(const std::string& folder);
// What a program about to work on the folder is told while a restore of it is unfinished: empty when
// none is. A sign this installation left behind without a note of its own is removed.
std::string UnfinishedRestoreRefusal(const std::string& folder);

}  // namespace admin
