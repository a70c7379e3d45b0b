#pragma once
// Working folders, the folder-list file, the first-run marker and the file utilities that every
// settings and parameter file goes through.
#include <string>

#include "platform/text_file.h"

namespace core {

void SetWorkingFolders(const std::string& server, const std::string& working, const std::string& docPdf,
                       const std::string& exchange, const std::string& eInvoice);
void SetDefaultSubfolders(const std::string& base);
void ResetFolderForSwitch(const std::string& base);
// Whether the folder holds the archives (the clients' record file "CLIENTI.A1R"): the program can
// work only in such a folder. A blank folder is not checked (true).
bool FolderHoldsArchives(const std::string& folder);

// "3Dir_Sys.dat": written through SaveParameterFile (backups when `makeBackups`), read and applied
// with SetWorkingFolders. Reading returns false when the file (and its ".Old" copy) is missing.
bool WriteFolderListFile(bool makeBackups);
bool ReadFolderListFile();

void DetectRunMode();
void WriteInstallMarker(const std::string& path);
void CreateEmptyFile(const std::string& path);
// Copies a file whole (the target replaced only when the copy is complete); a failure is reported.
// True when the target holds the source afterwards (also when both name the same file); false for a
// missing source (silently) or a failed copy.
bool CopyFileInBlocks(const std::string& source, const std::string& target);
// The message of a copy that failed: the source that could not be opened, or the target.
void ReportFileCopyFailure(const platform::FileResult& failure, const std::string& source, const std::string& target);

// Opens a parameter text file: 4 attempts on the file, then 4 on its ".Old" copy. A file that is there
// but damaged (zeros or foreign bytes: not a text file) is said so, and the newest whole safety copy
// (".Old", ".Sv0".."Sv9") is offered: accepted, it replaces the damaged file and is read; refused,
// the damaged file is read as it is. Either way `mainFileRead` stays false until the file is whole,
// so no save copies a damaged file over a safety copy. Without a whole copy the defaults stay.
bool OpenParameterFile(platform::TextReader& file, bool& mainFileRead, const std::string& path, bool warnIfMissing);
// True when the file is there but is not a text file of the program.
bool IsDamagedTextFile(const std::string& path);
// Forgets the answers given this run about damaged parameter files.
void ResetParameterFileState();
// Prepares a parameter text file for writing: the ".Old" and one ".Sv0".."Sv9" copy first when
// asked, then a temporary file that replaces the old one only when the caller commits it.
bool SaveParameterFile(platform::TextWriter& file, bool makeBackups, const std::string& path);

// Waits between retries on shared files. Sleeps on a monotonic clock (never spins); tests replace it.
void BusyWaitSeconds(double seconds);
using WaitFunction = void (*)(double seconds);
void SetWaitFunctionForTests(WaitFunction fn);

}  // namespace core
