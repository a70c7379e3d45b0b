#pragma once
// Files written on Windows may differ in case from the names the program uses.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/large_pages.h"

namespace platform {

// The names of a folder's listing, each followed by a zero byte.
using FolderNames = std::basic_string<char, std::char_traits<char>, LargeTableAllocator<char>>;

// The path of the file named `name` in `folder`, matched case-insensitively when no exact match
// exists; the exact path (folder + name) when nothing matches, so callers can create it.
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

// While one lives on this thread, a name that does not exist as written is answered without reading its
// folder for every name: a batch that creates thousands of files in a large folder (a backup, a year of
// e-invoices) otherwise reads the whole folder once per file, and one e-invoice build would cost as much
// as the folder holds. Where the folder's file system folds case itself, the name as written is the
// answer. On a local disk the folder is listed once in the thread's life and the system's notices of
// the names created or moved into it keep that knowledge exact: only a name the folder holds (or held)
// in another case is looked for among its entries. Elsewhere (a network folder that does not fold case)
// it is listed once per scope: the names answered as missing are kept with the listing, since the caller
// creates them under that spelling, and every spelling found is checked on disk before it is answered,
// so a file this process created or removed meanwhile is still matched as before, while a file another
// process creates under another case while the scope lives is not seen: keep a scope to one batch.
// Scopes nest (the outermost one keeps the listings).
class FolderListingScope {
public:
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;

    // Folder listings made so far on this thread (for the tests that show a batch lists each folder once,
    // and a later batch not at all).
    static long long ListingsMade();

private:
    friend struct FolderListingAccess;
    bool m_outermost;
    // Per folder: the names lower-cased, each with the spellings known for it.
    std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>> m_folders;
    // Per folder: the names of a listing made with its note, each followed by a zero byte, sorted into
    // `m_folders` only when a name asked for is one the folder holds in another case.
    std::unordered_map<std::string, FolderNames> m_unsorted;
};

// Keeps on disk, beside `folder` (in its parent, under the folder's name and ".nomi~"), a copy of what
// this thread knows of its names, kept exact by the system's notices, for the first look of the next
// start: a folder of fifty thousand e-invoices is then not read whole. The copy is taken only while the
// folder is provably as it was when it was made (see file_find.cpp). Best-effort, for the program's
// close: a folder changed in the last moments is waited for a tick or two of the file system's clock.
// True when a copy was written.
bool KeepFolderNoteCopy(const std::string& folder);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
bool MakeFolder(const std::string& path);  // with parents; true when it exists afterwards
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
// mounted must fail, not appear on the local disk). True when the folder exists afterwards.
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
