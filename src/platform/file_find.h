#pragma once
// Files written on Windows may differ in case from the names the program uses: a reader finds a file
// whatever its case, and a writer replaces the file of that name whatever its case, never making a
// second one beside it.
//
// A name that exists as written is answered by the system alone. For one that does not, the folder's
// names are listed and kept in memory while the folder's times say nothing changed in it: any file made,
// renamed or removed there by another process (another workstation, a file copied in by hand) sets the
// folder's change time, and the next lookup lists it again. The program's own changes keep the names
// (FolderChange), every name answered as missing joins them (the caller is about to create it under that
// spelling), and every spelling found is checked on the disk before it is answered. So a batch that
// writes thousands of files into a folder of fifty thousand (a backup, a year of e-invoices) lists it
// once, and so does a session, unless someone else changes the folder meanwhile. A file system whose
// times lag (a network client's cached status) shows another's change only once its times do.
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

// Around a change this process makes to a folder's entries (`path`, as the system takes it, created,
// renamed into the folder or, without `creates`, removed): the names the lookups keep of the folder stay
// valid across the change when nobody else changed the folder before it, and a name created joins them.
// Every writer of the file layer makes its changes inside one; a change made otherwise only costs the
// next lookup in that folder a listing.
class FolderChange {
public:
    explicit FolderChange(const std::string& path, bool creates = true);
    ~FolderChange();
    FolderChange(const FolderChange&) = delete;
    FolderChange& operator=(const FolderChange&) = delete;

private:
    std::string m_folder, m_name;
    bool m_creates = true, m_known = false;
    unsigned long long m_device = 0, m_inode = 0;  // the folder's state before the change
    long long m_modified = 0, m_changed = 0;
};

// Lists `folder` now, on a thread of its own, so that the first lookup of a name it lacks finds its names
// ready: a window opens moments before its first command, and a folder of fifty thousand files takes
// longer to list than the command itself. A lookup or a change in that folder meanwhile waits for it.
void ListFolderAhead(const std::string& folder);

// Folder listings made so far by this process (the tests and benchmarks show a folder is listed once).
long long FolderListingsMade();
// Drops every listing kept: the next lookup of a missing name lists its folder again, as a new start
// would (the tests stand for a restart with it).
void ForgetFolderListings();

bool FileExists(const std::string& path);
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
// folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder);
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
