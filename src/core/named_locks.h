#pragma once
// Named-lock file "InfoMuCf.dat" in the server folder: 200-byte records, appended as new names
// appear and never removed. Workstations lock one element, document or price list by name so that a
// refused user can be told who holds it. In single-workstation mode every lock is granted.
#include <cstdint>
#include <string>
#include <vector>

namespace core {

#pragma pack(push, 1)
struct NamedLockRecord {
    uint8_t inUse;          // 0: 1 locked, 0 free
    uint8_t workstation;    // 1: low byte of the workstation number that last took or released it
    uint8_t userLength;     // 2: user name, Pascal string of up to 98 characters
    char userName[98];      // 3
    uint8_t nameLength;     // 101: lock name, Pascal string of up to 98 characters, upper case
    char lockName[98];      // 102
};
#pragma pack(pop)
static_assert(sizeof(NamedLockRecord) == 200, "NamedLockRecord is 200 bytes on disk");

constexpr int NamedLockNameMax = 98;

// After each operation: "<workstation> - <user>" of the record found for the name, else empty.
extern std::string LockHolderText;
// True when the last operation could not open the file.
extern bool LockFileFailed;
// True when the last refusal came from a lock left behind: its workstation is not running (it ended
// without releasing it), or it is this workstation's own from an earlier run.
extern bool LockHolderStale;

std::string GetLockFilePath();
// The name as stored: trimmed, upper case, a path reduced to its file name with extension.
std::string NormalizeLockName(const std::string& name);
bool TryAcquireNamedLock(const std::string& name);
bool ReleaseNamedLock(const std::string& name);
// Several names taken in one pass of the lock file, each unless it is in use: `refused` receives, name by name,
// nothing for a name taken and "<workstation> - <user>" for one in use (with what can be done about a lock left
// behind). False when the file could not be used (the user had the network question): nothing is taken.
bool TryAcquireNamedLocks(const std::vector<std::string>& names, std::vector<std::string>& refused);
// Lets the names go in one pass.
void ReleaseNamedLocks(const std::vector<std::string>& names);
bool AcquireNamedLockWithRetry(const std::string& name, const std::string& label);
void ResetNamedLocks();
// What the refused user can do about a lock left behind (empty when the holder is running): appended
// to the refusal.
std::string StaleLockAdvice();

// The server's fresh start of the shared files, at its start and by "Sblocca Archivi". With no other
// workstation running, the slot file is created anew (up to `attempts` tries) and the named locks are
// emptied. With others running they are named and the user is asked before going on; then only what
// no running workstation holds is freed (tokens, notices and named locks of workstations that are gone,
// and this workstation's own from an earlier run), so no one loses the document they are editing.
// Without `askAboutOthers` nothing is asked or freed while others run (Postponed): the server's start
// leaves the question for after the login, to a user with the right to free them.
enum class SharedLocksReset { Done, KeptOthers, Cancelled, Failed, Postponed };
SharedLocksReset ResetSharedLocks(int attempts, bool askAboutOthers = true);
// Frees everything held by workstations that are not running and by an earlier run of this one: their
// lock slots, tokens and notices in the slot file and their named locks; what the running workstations
// hold is kept. Run by every workstation's start and by "Sblocca Archivi". False when a file could not be
// written.
bool FreeLocksLeftBehind();
// Frees only what an earlier run of this workstation left held (its slots and named locks): that run is not
// alive, so nothing waits on it, and no one is asked. What other workstations left is not touched.
bool FreeOwnLocksLeftBehind();

// The record codec (the Pascal strings' length bytes are checked on reading).
NamedLockRecord MakeNamedLockRecord(bool inUse, int workstation, const std::string& user, const std::string& name);
std::string NamedLockRecordName(const NamedLockRecord& r);
std::string NamedLockRecordUser(const NamedLockRecord& r);

void ResetNamedLockState();

}  // namespace core
