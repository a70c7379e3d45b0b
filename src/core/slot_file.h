#pragma once
// Multi-workstation slot file "InfoMu.dat": 411 little-endian int32 records in the server folder.
// Record 0 is a header (1), records 1..MaxWorkstations hold the presence tokens, the lock slots of
// the archives hold 0 free / 1 shared / 10000 exclusive, and slot + 10 * w + 140 holds the change
// notice (3) of workstation w for that slot. In single-workstation mode every operation succeeds
// without touching the file.
//
// Every hold names its holder, so that what a workstation that stopped left behind can be freed while
// the others work: an exclusive hold is 10000 + the workstation's number (a value of 10000 or more is
// exclusive to every reader), a shared one is named beside the slot file, in "InfoMuTi.dat" (one int32
// per slot record: the workstation holding it shared, 0 for none). A hold of 10000, or a shared one the
// holders file does not name, was taken by an older program: its holder is not known.
#include <string>
#include <vector>

#include "core/system_settings.h"  // WorkstationNumber, WorkstationUserName, IsServerWorkstation, IsQuitRequested

namespace platform {
class LivenessHold;
}

namespace core {

// Stores the user's answer to the network question in the spine's stop request (QuitRequestFlag).
void SetQuitRequested(bool value);

constexpr int SlotFileRecordCount = 411;
constexpr int SlotFileSize = SlotFileRecordCount * 4;  // 1644 bytes
constexpr int SlotFree = 0;
constexpr int SlotShared = 1;
constexpr int SlotExclusive = 10000;
constexpr int SlotNoticePending = 3;

// Lock slots of the archives and the other shared files.
constexpr int ClientsArchiveSlot = 51;
constexpr int SuppliersArchiveSlot = 52;
constexpr int ArticlesArchiveSlot = 53;
constexpr int ContactsArchiveSlot = 58;

// Program-wide state of the slot file.
extern int PresenceToken;
// Time of day (fraction of a day) before which the presence check is skipped.
extern double NextPresenceCheckTime;
// 0 unknown, 1 written before today, 2 written today or missing; computed once per run.
extern int SlotFileState;
// The force flag the start check passes to CheckPresenceToken: true until the first token is written.
extern bool PresenceCheckForce;

// The files through which the programs working on one folder coordinate ("InfoMu.dat", "InfoMuCf.dat",
// "InfoMuPs.dat"): they belong to the programs running now, and a restore never puts older ones back.
bool IsWorkstationsFile(const std::string& name);
// The files through which the workstations of one folder share their set-up: the workstations' files,
// and the copies of the company data and of the settings that only workstations working with others read
// ("BRndkey_Multi.DAT", "tbSysMul.dat"), with their safety copies. A restore neither puts older ones back
// nor removes them (the restored company data are written into their shared copy), so every workstation
// reads what the one that restored reads.
bool IsSharedSetUpFile(const std::string& name);

std::string GetSlotFilePath();
// The holders file of the shared holds, beside the slot file.
std::string SlotHoldersFilePathIn(const std::string& serverFolder);
// The slot file a server folder holds once its server has started in multi-workstation mode.
std::string SlotFilePathIn(const std::string& serverFolder);
bool CreateSlotFile();
bool IsSlotFileStale();
// False when the slot was taken (or single-workstation mode); true when the user gave up, the
// network failed, a stop was requested or the slot number is out of the file. A slot this run holds already
// (a routine called under its caller's hold) is taken again at once, never waited for: each take has its
// release, and only the last one lets the slot go.
bool LockSlot(int slot, bool shared);
// False when done. An exclusive release with notifyOthers leaves a notice for every other workstation (the
// release of an inner hold leaves it, and the clearing of the own notice, to the last one).
bool UnlockSlot(int slot, bool notifyOthers, bool clearOwnNotice);
// A group of slots taken shared in one step, all or none (a reader that must see several files as they
// stand together, such as a backup): one read-modify-write of the file under its lock, so it never holds
// some while waiting for others, and a writer holding one of them is waited for with the growing waits
// and "Archivio occupato, riprovare" of a single slot. A slot this run holds (a command of this program under
// way) refuses the group at once, told once, since it is not let go while the group waits. True when it failed
// (the user gave up, the network failed, a stop was requested); false when held, or in single-workstation mode.
bool LockSlotGroup(const std::vector<int>& group);
// Releases a group taken by LockSlotGroup.
void UnlockSlotGroup(const std::vector<int>& group);
// True when this workstation had a change notice for the slot (now cleared): the caller reloads.
bool ClearSlot(int slot);
// True when this workstation has a change notice for the slot, which stays pending (the file changed
// since this workstation last read it). False in single-workstation mode or when the file is unreadable.
bool HasSlotNotice(int slot);
// True when another workstation uses this workstation's number (its token replaced ours); false also
// when the file could not be read.
bool CheckPresenceToken(bool& force);
bool CheckPresenceToken();
void ResetPresenceCheckTime();
// Numbers of the connected workstations joined by "  - ".
std::string ListConnectedUsers();
void ReleasePresence();
void WarnOtherUsersConnected();

// A workstation's sign of life for the other workstations: while it runs it holds its own byte of the
// presence file "InfoMuPs.dat" in the server folder (an operating-system lock, dropped with the process
// however it ends), beside its token in the slot file. A workstation that died leaves its token and its
// named locks behind, but not its hold.
std::string GetPresenceFilePath();
std::string PresenceFilePathIn(const std::string& serverFolder);
// Taken at start in multi-workstation mode; dropped by ReleasePresence. False only when another running
// program holds this workstation's number on the folder (the number is taken); where the folder has no
// locks the start goes on, as its token still speaks for it.
bool HoldPresence();
// A program that is not in multi-workstation mode holds a byte of its folder's presence file of its own
// for as long as it runs, so that no workstation of several starts on a folder it works on. Taken at
// start in single-workstation mode; dropped by ReleasePresence.
void HoldSingleUse();
// Lets the hold go without touching the slot file (a start that does not go on: the token under its
// number may be another program's).
void DropPresenceHold();
// The workstations (numbers 1..10) whose hold is on the folder's presence file now, this program's own
// hold left out: the programs of several workstations working on that folder.
std::vector<int> RunningWorkstationsIn(const std::string& serverFolder);
// Whether another running program holds workstation `number` of the folder.
bool IsWorkstationNumberRunningElsewhere(const std::string& serverFolder, int number);
// Whether a program not in multi-workstation mode works on the folder now (this one left out).
bool IsSingleUseRunningIn(const std::string& serverFolder);
// Whether workstation w runs now: its hold is there (this workstation: while it holds its own). Where the
// folder cannot tell (no locks), its token in the slot file decides.
bool IsWorkstationConnected(int w);
// Whether this program holds its own workstation number now.
bool OwnPresenceHeld();
// The other workstations running now, in number order; this workstation's number too when another
// program holds it (this one does not).
std::vector<int> ConnectedOtherWorkstations();
// "2 - 3": the numbers joined as the messages name them.
std::string WorkstationListText(const std::vector<int>& workstations);
// Clears the slot-file records of every workstation that is not running (its token and its change
// notices) and frees every slot held by a workstation that is not running or by an earlier run of this
// one (an archive freed from an exclusive hold leaves a change notice for the running workstations);
// the tokens, notices and holds of the running ones are kept. False when the file could not be written.
bool ClearAbsentWorkstations();
// Frees only what an earlier run of this workstation left held (its slots), while no other program runs under
// its number; the other workstations' records are left alone. False when the file could not be written.
bool ClearOwnHoldsLeftBehind();
// Whether the workstation holding a lock runs now: another program that holds its number (for this
// workstation's number, a program other than this one).
bool HolderIsRunning(int holder);
// One question per action of the user: once the user has answered "No" to the question of a wait on a busy
// slot (or on the unreachable slot file, or on a busy named lock), the action that asked is over: the user
// is told once that it was not done and why (the workstation holding the archive), every other slot it
// tries to take (LockSlot, LockSlotGroup) is refused at once, without waiting and without asking again, and
// no window of the program opens (what it would show was not read), until the user's next action begins.
// Windows call BeginUserAction as each command or input of the user starts, and so do the jobs the program
// starts itself (the backups at start, on the timer and at exit); `notDone` is how the action is named
// when it is not done ("Salvataggio periodico dei dati non eseguito"; by default "Operazione non
// eseguita"), a text that lives as long as the program. Until the first call (the engine used on its own)
// every wait asks and nothing more is told.
void BeginUserAction(const char* notDone = nullptr);
// True when the user gave up waiting for a slot in the action under way: a slot refused now was refused
// by the user, who has been told, and needs no message saying that a read or a step failed.
bool WaitGivenUp();
// The user answered "No" to a wait of the action under way: the action is over, and the user is told once
// that it was not done, and `why` ("l'archivio \xE8 in uso dalla postazione N\xB0 2.").
void GiveUpWait(const std::string& why);
// A failure reported with `text`, unless the user gave up a wait of the action under way: what failed was
// refused its lock then, and the action was told once that it was not done, and why.
void ReportUnlessWaitGivenUp(const std::string& text);

// A job the program starts itself (the backup at start, on the timer, at exit) is an action of its own while
// this lives: its waits ask once, and a "No" is told naming it (`notDone`). The action it may have come in the
// middle of (a timer runs inside a message's loop) goes on afterwards as it was.
class ProgramAction {
public:
    explicit ProgramAction(const char* notDone);
    ~ProgramAction();
    ProgramAction(const ProgramAction&) = delete;
    ProgramAction& operator=(const ProgramAction&) = delete;

private:
    bool m_userActions;
    bool m_waitGivenUp;
    const char* m_notDone;
};

// While this lives, a "No" to a wait of the action under way is told naming what was not done (`notDone`,
// "Documento N. 1 non salvato") instead of the action's own name; the waits the action already gave up stay
// given up, and its own name comes back at the end.
class NotDoneText {
public:
    explicit NotDoneText(std::string notDone);
    ~NotDoneText();
    NotDoneText(const NotDoneText&) = delete;
    NotDoneText& operator=(const NotDoneText&) = delete;

private:
    std::string m_text;
    const char* m_before;
};

// What the user refused by a lock that a workstation left behind can do about it (its holder not running).
std::string LeftBehindAdvice(int holder);
// The question of a wait on a busy slot, naming the workstation that holds it when the slot tells.
std::string BusySlotQuestion(int holder);
bool RejectUnlessServer();

// A restore replacing the shared data holds byte 0 of the presence file (the workstations hold
// 1..MaxWorkstations) for its whole run, in either mode, so that a program starting meanwhile stops
// before it reads or writes what is being replaced. False when another restore holds it; where the
// folder has no locks the run goes on without a hold, as the presence does.
bool HoldRestoreRun(platform::LivenessHold& hold);
// Whether another process's restore holds the shared data now.
bool IsRestoreRunningElsewhere();
bool IsRestoreRunningIn(const std::string& serverFolder);

// The shared routine of the four slot operations (0 lock, 1 release, 2 clear notice, 3 presence).
bool SharedSlotOp(int slot, int op, bool flag, bool& extra);

// Current time of day as a fraction of a day; tests replace it.
using TimeOfDayFunction = double (*)();
void SetTimeOfDayFunctionForTests(TimeOfDayFunction fn);

// Back to the state at start; tests call it.
void ResetSlotFileState();

}  // namespace core
