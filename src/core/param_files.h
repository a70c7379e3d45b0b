#pragma once
// Working folders, the folder-list file, the first-run marker and the file utilities that every
// settings and parameter file goes through.
#include <functional>
#include <string>
#include <vector>

#include "platform/text_file.h"

namespace core {

class SettingsLines;

void SetWorkingFolders(const std::string& server, const std::string& working, const std::string& docPdf,
                       const std::string& exchange, const std::string& eInvoice);
void SetDefaultSubfolders(const std::string& base);
void ResetFolderForSwitch(const std::string& base);
// Whether the folder holds the archives (the clients' record file "CLIENTI.A1R"): the program can
// work only in such a folder. A blank folder is not checked (true).
bool FolderHoldsArchives(const std::string& folder);

// "3Dir_Sys.dat": written through SaveParameterText (backups when `makeBackups`), read and applied
// with SetWorkingFolders. Reading returns false when the file (and its ".Old" copy) is missing. A failed
// write is told, naming the file and the cause.
[[nodiscard]] bool WriteFolderListFile(bool makeBackups);
bool ReadFolderListFile();

void DetectRunMode();
void WriteInstallMarker(const std::string& path);
void CreateEmptyFile(const std::string& path);
// Copies a file whole (the target replaced only when the copy is complete); a failure is reported.
// True when the target holds the source afterwards (also when both name the same file); false for a
// missing source (silently) or a failed copy. With `maxBytes` (a file the user chose, checked against it),
// a source that holds more when it is opened for the copy (it grew since) is refused, nothing written.
bool CopyFileInBlocks(const std::string& source, const std::string& target, long long maxBytes = -1);
// The message of a copy that failed: the source that could not be opened, or the target.
void ReportFileCopyFailure(const platform::FileResult& failure, const std::string& source, const std::string& target);

// A line that says how this workstation works with the others (multi-workstation mode, its number, the
// server folder), and how the question about a safety copy names its value ("" : not named). `inUse`, when
// given, tells what in the value another running workstation already holds (a note for the question, empty
// when nothing is).
struct SetUpLine {
    int line;
    const char* label;
    std::string (*inUse)(const std::string& value) = nullptr;
};
// What a settings file holds, line by line, so that a file that does not hold it whole is told: its
// layout (the same list of calls that reads and writes it), the line counts of earlier layouts that are
// whole files too (a file of an older version ends after them), and its set-up lines.
struct SettingsShape {
    std::function<void(SettingsLines&)> layout{};
    std::vector<int> olderLineCounts{};
    std::vector<SetUpLine> setUpLines{};
    // A file read by a reader of its own instead of a layout: reads the lines as that reader does and
    // tells how many lines it took and the first one that did not read as its kind (0: none).
    std::function<void(const std::vector<std::string>& lines, int& expected, int& firstBad)> check{};
    // Safety copies named after the whole file name ("CLIENTI.DAT.Old"), so that files of one base name
    // keep theirs apart.
    bool copiesKeepExtension = false;
};
// The safety copy of `path` with the extension "Old" or "Sv0".."Sv9", named as the shape says.
std::string SafetyCopyPath(const std::string& path, const std::string& extension, const SettingsShape* shape);
// Why the text read from a settings file is not whole (empty when it is): bytes no text file holds, no
// line at all, a last line cut before its end, fewer lines than the layout (or an earlier one) has, or
// a line that does not read as its kind. Without a shape only the bytes are looked at. `soundLines`
// receives how many lines from the top are whole and read as their kind.
std::string SettingsTextDamage(const platform::TextReader& file, const SettingsShape* shape, int* soundLines = nullptr);
// The same for a file on disk; a file that cannot be read is damaged, a missing one is not.
std::string SettingsFileDamage(const std::string& path, const SettingsShape* shape);

// Opens a parameter text file: 4 attempts on the file, then 4 on its ".Old" copy. A file that is there
// but damaged (SettingsTextDamage: not text, empty, cut, or lines that do not read as their kind) is
// named with what is wrong, and the newest whole safety copy (".Old", ".Sv0".."Sv9") is offered:
// accepted, it replaces the damaged file and is read (the lines of the set-up that the damaged file still
// holds whole are kept: a copy never changes how the workstation works with the others, and the question
// names the copy's set-up where the damaged file no longer tells it); refused, the
// damaged file is read as it is. Either way `mainFileRead` stays false until the file is whole, so no
// save copies a damaged file over a safety copy. Without a whole copy, a file that holds text is read as
// it is and one that does not (an empty one included) leaves the defaults; either way no save replaces it
// (KeepDamagedFileFromSaves).
bool OpenParameterFile(platform::TextReader& file, bool& mainFileRead, const std::string& path, bool warnIfMissing,
                       const SettingsShape* shape = nullptr);
// True when a safety copy took the place of the damaged file at `path` in this run.
bool SafetyCopyTakenFor(const std::string& path);
// True when the file is there but is not a text file of the program.
bool IsDamagedTextFile(const std::string& path);
// A settings or table file that is there but cannot be read (a folder, a pipe or a device, a file the user
// may not read): told once a run, naming it and the cause, with what the program uses `instead`. False
// (nothing told) for a success or a name that is not there, which the caller treats as missing. What
// stands at the name is afterwards never replaced by a save (SaveParameterText refuses it, told with its
// cause) while it stays so: a file the user may not read holds what the values used in its place would
// take the place of, and a pipe or a device was put there by someone, never by the program.
bool TellUnreadableFile(const platform::FileResult& failure, const std::string& instead);
// Why a save may not replace `path` now (success when it may): a pipe, a device or a folder stands at the
// name, what stands there could not be read this run and still cannot (a name no longer taken is free
// again), or it is a damaged file read as it is (DamagedFileRefused).
platform::FileResult SaveRefusedFor(const std::string& path);
// A damaged settings file with no whole safety copy (empty, not text, or cut inside a line), told by its
// reader: no save of the values used in its place replaces it while it stays as it is now (its size and
// time), so that a file that could not be read whole is never saved over as if it held nothing. (One whose
// whole copy the user refused keeps that copy.)
void KeepDamagedFileFromSaves(const std::string& path);
// The refusal of a save over such a file (success when none): kDamagedFile, naming the file.
platform::FileResult DamagedFileRefused(const std::string& path);
// Forgets the answers given this run about damaged parameter files.
void ResetParameterFileState();
// Saves the whole text of a parameter file: its ".Old" and one ".Sv0".."Sv9" copy of what it holds first
// when asked, then the text; then every whole safety copy takes the set-up lines the text holds (its age
// kept). The copies belong to this workstation: one taken in place of a damaged file brings back its
// settings, never a set-up the workstation has left (the number it had before it joined an office, which the
// copy a save made at that moment still holds). All of them or none, within the command's SettingsSave (a set
// of their own outside one). A file that could not be read this run, or a pipe, a device or a folder at its
// name, is not replaced. A failure is told: `what` was not saved, naming `path` whichever of its files failed,
// and the cause.
[[nodiscard]] bool SaveParameterText(const std::string& path, const std::string& text, bool makeBackups,
                                     const SettingsShape* shape, const std::string& what);
// The text of one line a string, as every settings file is written (CRLF).
std::string JoinSettingsLines(const std::vector<std::string>& lines);
// A whole settings file with no whole safety copy gets its ".Old" copy of what it holds now: a file saved
// once and never again (a workstation's company file, written at its set-up) still comes back whole.
// Within the command's SettingsSave when one is open; false after a failure, told (`what` was not saved).
[[nodiscard]] bool KeepWholeSafetyCopy(const std::string& path, const SettingsShape* shape, const std::string& what);

// Waits between retries on shared files. Sleeps on a monotonic clock (never spins); tests replace it.
void BusyWaitSeconds(double seconds);
using WaitFunction = void (*)(double seconds);
void SetWaitFunctionForTests(WaitFunction fn);

}  // namespace core
