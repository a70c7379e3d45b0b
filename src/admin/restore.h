#pragma once
// The restore of archives: documents, clients, the whole archive folder and the system data brought
// back from a backup folder, a folder the user chooses or the exchange folder. Every file of a run is
// staged first (file_copy.h); before anything is replaced, the data as they are now are copied whole
// into a dated folder, so a restore from the wrong folder can itself be undone.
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

// The run: the files staged, the present data copied aside (`asideFolder` receives the folder), the
// staged files moved into place, then the system data. `paneLine` receives each line for the window's
// pane. Returns the number of items restored; 0 when nothing was found or the run failed (reported).
int RunRestoreCopy(const RestoreRequest& request, const std::function<void(const std::string&)>& paneLine,
                   std::string& asideFolder);

// Copies the present archive folder (with its photo folders) and the system folder into a new dated
// folder under the others folder. False (reported) when the copy is not complete.
bool CopyCurrentDataAside(std::string& folder);

}  // namespace admin
