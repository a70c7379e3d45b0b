#pragma once
// Files written on Windows may differ in case from the names the program uses: a reader finds a file
// whatever its case, and a writer replaces the file of that name whatever its case, never making a
// second one beside it.
//
// A name that exists as written is answered by the system alone. For one that does not, the folder's
// names are listed once and kept in memory. On this machine's own disks (ext4, xfs, btrfs, tmpfs, f2fs)
// the system tells every name made in a folder watched, by any process (inotify), and the kept names take
// each one in: they answer for the folder from then on, however often it changes, and it is listed again
// only when the system lost count (its queue overflowed) or the folder was removed. Elsewhere (a network
// folder, whose changes are made on other machines) they answer only while no change can have slipped past
// them: the folder's times are those they were read at (any file made, renamed or removed there, by anyone,
// sets its change time), and the listing was taken at least two of the times' granularity after the
// folder's last change (git's rule for "racily clean" entries: a change made in the same step of the times
// as the listing would leave them as they were). The program's own changes are not told apart from another
// process's made at the same moment: after them the names no longer answer. A name they cannot answer is
// looked for on the disk: a name of ASCII letters and few of them (the program's names) in each case of
// its letters, one look of the system's each, so that a batch writing thousands of files into a folder of
// fifty thousand (a backup, a year of e-invoices) never lists it once per file; any other name has the
// folder listed again. Every spelling found is checked on the disk before it is answered. A file system
// whose times lag (a network client's cached status, a server whose clock runs late) shows another's
// change only once its times do.
//
// The lookup is used by core::BuildPath, RecordFile::Open and the readers on top of them (ReadWholeFile, and
// ReadTextLines, which reads through it with one open, status and read, no Qt file engine); the writers
// (WholeFileWriter, WholeFileBatch, ReplaceFile, RecordFile, AppendToFile) replace or extend the file of that name
// whatever its case, and RenameToFreeName counts another spelling as taken. The installation's own files carry the
// program's spellings, so in a folder the program made nothing is heard by the SpellingObserver
// (FirstDayTest.EveryFileOfADaysWorkIsReadUnderTheSpellingItWasWrittenWith).
#include <functional>
#include <string>
#include <vector>

#include "platform/file_result.h"

namespace platform {

// The path of the file named `name` in `folder`, matched case-insensitively when no exact match
// exists (the smallest spelling when several match); the exact path (folder + name) when nothing
// matches, so callers can create it.
std::string FindFileCaseInsensitive(const std::string& folder, const std::string& name);
// Same for a full path: only the last element is matched case-insensitively.
std::string FindPathCaseInsensitive(const std::string& path);
// The native form of `path` when the system takes it byte for byte and the lookup above answers exactly
// that string whenever a file of that name exists (a folder and a file name of printable ASCII, none of
// them empty, "." or ".."); empty otherwise. A caller that opens or stats this form and succeeds has
// the answer of the lookup without asking it (one look-up of the name in the system instead of two).
std::string PlainFilePath(const std::string& path);

// Hears every name that the two lookups above answer with another spelling than the one asked for: a
// file written on Windows, or a name the program spells two ways. The program's own files are asked for
// under the one spelling they are written with, so in a folder the program made itself nothing is heard;
// the tests listen to show it. Empty: nobody listens.
using SpellingObserver = std::function<void(const std::string& asked, const std::string& found)>;
void SetSpellingObserver(SpellingObserver observer);

// Lists `folder` now, on a thread of its own, so that the first lookup of a name it lacks finds its names
// ready: a window opens moments before its first command, and a folder of fifty thousand files takes
// longer to list than the command itself. A lookup in that folder meanwhile waits for it. A folder changed
// moments ago is not listed: such a listing would not answer for it.
void ListFolderAhead(const std::string& folder);

// Folder listings made so far by this process, of every folder or of `folder` (the tests and benchmarks show
// a folder is listed once). A pass over a folder's entries for one name counts as one.
long long FolderListingsMade(const std::string& folder = {});
// The granularity (ns) at which the lookups take the folders' times: two seconds by default, the coarsest of
// the file systems met (FAT; one second on others; a kernel's coarse clock). Tests set a coarser one to
// stand for a file system whose times change more seldom, a finer one to see listings answer at once.
inline constexpr long long kDefaultFolderTimeGranularity = 2000000000LL;
void SetFolderTimeGranularity(long long nanoseconds);
long long FolderTimeGranularity();
// Whether the lookups take the system's notices of the changes of folders on this machine's disks (true, the
// default); tests stand for a network folder, whose changes nobody tells, with false.
void SetFolderNoticesHeard(bool heard);
// Drops every listing kept: the next lookup of a missing name lists its folder again, as a new start
// would (the tests stand for a restart with it).
void ForgetFolderListings();

bool FileExists(const std::string& path);
// What stands at `path` as written, for a caller that must tell a file that is not there from one whose
// presence the system could not tell: success for a regular file, ENOENT when nothing stands there, any
// other failure (a folder that cannot be read, a disk or network error, no regular file) as it is.
FileResult FileStatus(const std::string& path);
bool FolderExists(const std::string& path);
// With its parents; true when it exists afterwards, each folder made synced into its parent
// (MakeFolderDurably, whose failure says why).
bool MakeFolder(const std::string& path);
// Bytes of a file; -1 when it does not exist (or is not a file).
long long FileSize(const std::string& path);
// Last modification in nanoseconds since 1970; -1 when the file does not exist.
long long FileModifiedTime(const std::string& path);

// Bytes that may still be written on the file system holding `path` (a folder, or a file whose folder
// exists); -1 when the system cannot tell.
long long AvailableDiskBytes(const std::string& path);
// Tests stand in for a small or full disk: the hook answers instead of the system (empty: the system).
using DiskSpaceHook = std::function<long long(const std::string& path)>;
void SetDiskSpaceHook(DiskSpaceHook hook);

// One entry of a folder's top level.
struct FolderEntry {
    std::string name;     // Windows-1252
    bool folder = false;  // a sub-folder (anything that is not a regular file counts as one)
    long long modified = -1;  // nanoseconds since 1970
};
// The entries of the folder's top level ("." and ".." left out), sorted by name; empty when the
// folder cannot be read. Without `withTimes` the kinds come from the listing itself (a link is still followed)
// and `modified` stays -1: a look for a few names costs no look at every file.
std::vector<FolderEntry> ListFolder(const std::string& folder, bool withTimes = true);
// Creates one folder whose parent exists (never the parents: a backup folder on a drive that is not
// mounted must fail, not appear on the local disk). True when the folder exists afterwards, synced into
// its parent when it was made (MakeFolderDurably).
bool MakeOneFolder(const std::string& path);
// Removes an empty folder; true when it is gone.
bool RemoveEmptyFolder(const std::string& path);
// Removes a folder with everything in it (a copy of the program's own that is not wanted); true when it
// is gone.
bool RemoveFolderTree(const std::string& path);
// True when the file name matches a mask as the Windows programs match them: case ignored, "*" any
// run of characters, "?" one character; "*.*" takes every name, and a mask ending in ".*" also takes
// names without an extension.
bool MatchesFileMask(const std::string& name, const std::string& mask);

}  // namespace platform
