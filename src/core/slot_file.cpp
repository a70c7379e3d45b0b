#include "core/slot_file.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "platform/byte_codec.h"
#include "platform/liveness.h"
#include "platform/record_file.h"

namespace core {

int PresenceToken = 0;
double NextPresenceCheckTime = 0;
int SlotFileState = 0;
bool PresenceCheckForce = true;

namespace {

double SystemTimeOfDay() { return QTime::currentTime().msecsSinceStartOfDay() / 86400000.0; }
TimeOfDayFunction g_timeOfDay = &SystemTimeOfDay;

enum SlotOp { OpLock = 0, OpRelease = 1, OpClearNotice = 2, OpPresence = 3 };

// Workstation numbers run from 1 to 10.
constexpr int kMostWorkstationNumbers = 10;
// The records before this one are the header and the presence tokens (any value); from it on, lock
// slots and change notices.
constexpr int kFirstLockRecord = kMostWorkstationNumbers + 1;

// Conditions that are only worth a trace (a release of a free slot, a record out of the file):
// kept for inspection in a debugger, never shown to the user.
int g_lastSlotTrace = 0;
// Whether the last slot operation could read the file: a presence check that could not is no duplicate.
bool g_lastSlotFileRead = false;
platform::LivenessHold g_presenceHold;
// A slot this run holds, under the number it holds it: how many times it was taken, and what the releases
// before the last asked for, which the last one does. A routine called under its caller's hold takes the
// slot again at once, the file only read to see the hold is still this run's (waiting for itself would never
// end), and only the last release, which alone writes, lets it go. A slot held under this workstation's number and not among these was left by an earlier run of it.
struct OwnHold {
    int count = 0;
    bool notifyOthers = false;    // a release before the last asked for the other workstations' notices
    bool clearOwnNotice = false;  // and for this workstation's own notice cleared
};
std::map<std::pair<int, int>, OwnHold> g_heldByThisRun;
// The workstation that held the slot at the last busy try (0: the slot does not tell), and that slot.
int g_busyHolder = 0;
int g_busyRecord = 0;
// Whether the user's actions are told apart (BeginUserAction was called), and whether the user gave up
// waiting for a slot in the action under way.
bool g_userActions = false;
bool g_waitGivenUp = false;
// How the action under way names itself when a wait it asked for is given up (null: "Operazione").
const char* g_actionNotDone = nullptr;
// The file and byte this program holds (its workstation number, or the single-use byte).
std::string g_presencePath;
long long g_presenceByte = -1;
void TraceSlotProblem(int code) { g_lastSlotTrace = code; }

int NoticeRecord(int slot, int workstation) { return slot + 10 * workstation + 140; }

bool ReadRecord(const platform::RecordFile& f, int record, int32_t& value) {
    unsigned char b[4];
    if (!f.ReadAt(static_cast<long long>(record) * 4, b, 4)) return false;
    value = platform::GetI32(b);
    return true;
}

bool WriteRecord(platform::RecordFile& f, int record, int32_t value) {
    unsigned char b[4];
    platform::PutI32(b, value);
    return f.WriteAt(static_cast<long long>(record) * 4, b, 4).Ok();
}

// The holders file beside the slot file: one int32 per slot record, the workstation holding the slot
// shared (an exclusive hold names its holder in the slot file itself). Opened while the slot file is
// held, so every change of both is one step; a folder without it (made by an older server) tells no
// holder, and its slots keep working.
class SlotHolders {
public:
    int Of(int record) {
        int32_t w = 0;
        if (!Open() || !ReadRecord(m_file, record, w)) return 0;
        return w;
    }
    void Set(int record, int workstation) {
        if (Open() && (workstation != 0 || Of(record) != 0)) (void)WriteRecord(m_file, record, workstation);
    }

private:
    // Opened when first needed: an exclusive hold taken and given back never reads it.
    bool Open() {
        if (!m_tried) m_open = m_file.Open(SlotHoldersFilePathIn(ServerFolder), platform::FileAccess::Create).Ok();
        m_tried = true;
        return m_open;
    }
    platform::RecordFile m_file;
    bool m_tried = false;
    bool m_open = false;
};

// The value of a slot taken by this workstation: an exclusive hold carries its holder's number.
int32_t TakenValue(bool shared) {
    if (shared) return SlotShared;
    return WorkstationNumber >= 1 && WorkstationNumber <= kMostWorkstationNumbers ? SlotExclusive + WorkstationNumber
                                                                                 : SlotExclusive;
}

// Who holds a slot of value `v`: the number an exclusive hold carries, the holders file for a shared one; 0
// when free or not told (a hold taken by an older program).
int HolderOf(int32_t v, int record, SlotHolders& holders) {
    if (v > SlotExclusive && v <= SlotExclusive + kMostWorkstationNumbers) return v - SlotExclusive;
    if (v > SlotFree && v < SlotExclusive) return holders.Of(record);
    return 0;
}

void NoteHeld(int slot) { ++g_heldByThisRun[{slot, WorkstationNumber}].count; }
void NoteReleased(int slot) {
    const auto it = g_heldByThisRun.find({slot, WorkstationNumber});
    if (it != g_heldByThisRun.end() && --it->second.count <= 0) g_heldByThisRun.erase(it);
}
bool HeldByThisRun(int slot, int holder) { return g_heldByThisRun.count({slot, holder}) != 0; }
// What this run's hold of the slot asks of its last release (nothing when it holds none).
OwnHold OwnHoldOf(int slot) {
    const auto it = g_heldByThisRun.find({slot, WorkstationNumber});
    return it == g_heldByThisRun.end() ? OwnHold{} : it->second;
}

int RecordsInFile(const platform::RecordFile& f) {
    const long long size = f.Size();
    return size < 0 ? 0 : static_cast<int>(std::min<long long>(size / 4, SlotFileRecordCount));
}

void AskQuitAfterNetworkFailure() { SetQuitRequested(AskQuitOnNetworkFailure()); }

// One open-read-modify-write-close of the shared file. `opened` tells whether the file could be
// used at all; the return value whether the operation got what it wanted (op 0: the slot taken).
bool TrySlotOnce(int record, int slot, int op, bool flag, bool& extra, bool& opened, bool& result) {
    platform::RecordFile f;
    opened = f.Open(GetSlotFilePath(), platform::FileAccess::ReadWrite, platform::FileLocking::Wait).Ok();
    if (!opened) return false;
    int32_t v = 0;
    if (!ReadRecord(f, record, v)) {
        // A short or unreadable file is handled as an unreachable one: retried, then the network question.
        opened = false;
        return false;
    }
    bool ok = true;
    switch (op) {
    case OpLock: {
        SlotHolders holders;
        if (v != SlotFree) {
            g_busyHolder = HolderOf(v, record, holders);
            // Taken again by this run, under a hold the file still names as this workstation's: a hold this run
            // lost meanwhile ("Sblocca Archivi") is waited for as any other.
            if (g_busyHolder != WorkstationNumber || !HeldByThisRun(record, WorkstationNumber)) return false;
            NoteHeld(record);
            result = false;
            return true;
        }
        ok = WriteRecord(f, record, TakenValue(flag));
        if (ok && flag) holders.Set(record, WorkstationNumber);
        if (ok) {
            result = false;
            NoteHeld(record);
        }
        return ok;
    }
    case OpRelease: {
        // flag = notifyOthers, extra = clearOwnNotice; with what the releases of this run's inner holds asked
        const OwnHold inner = OwnHoldOf(record);
        const bool clearOwn = extra || inner.clearOwnNotice;
        SlotHolders holders;
        if (v == SlotFree) {
            TraceSlotProblem(1);
        } else if (v >= SlotExclusive || inner.notifyOthers) {
            ok = WriteRecord(f, record, SlotFree);
            if (v < SlotExclusive) holders.Set(record, 0);
            if (flag || inner.notifyOthers) {
                for (int w = 1; w <= MaxWorkstations && ok; ++w) {
                    if (w == WorkstationNumber) continue;
                    const int notice = NoticeRecord(slot, w);
                    if (notice < SlotFileRecordCount) ok = WriteRecord(f, notice, SlotNoticePending);
                }
            }
        } else if (v < SlotFree) {
            // A damaged record (no use is ever counted below zero) is released as free.
            TraceSlotProblem(3);
            ok = WriteRecord(f, record, SlotFree);
            holders.Set(record, 0);
        } else {
            ok = WriteRecord(f, record, v - 1);
            if (v - 1 == SlotFree) holders.Set(record, 0);
        }
        NoteReleased(record);
        if (ok && clearOwn) {
            const int own = NoticeRecord(slot, WorkstationNumber);
            if (own < SlotFileRecordCount) ok = WriteRecord(f, own, SlotFree);
        }
        if (!ok) {
            opened = false;
            return false;
        }
        result = false;
        return true;
    }
    case OpClearNotice:
        if (v != 0) {
            if (!WriteRecord(f, record, 0)) {
                opened = false;
                return false;
            }
        } else {
            result = false;
        }
        return true;
    case OpPresence:
        if (!extra) {
            if (v == 0) extra = true;
            if (v == PresenceToken) result = false;
        }
        if (extra) {
            PresenceToken = static_cast<int>(QRandomGenerator::global()->bounded(1, 2147483638));
            if (!WriteRecord(f, record, PresenceToken)) {
                opened = false;
                return false;
            }
            extra = false;
            result = false;
        }
        return true;
    default:
        return true;
    }
}

// Up to 4 opens with the growing waits, no question: used by the list and the release at shutdown.
template <typename Action>
bool WithSlotFileQuietly(Action action) {
    for (int attempt = 1; attempt <= 4; ++attempt) {
        platform::RecordFile f;
        if (f.Open(GetSlotFilePath(), platform::FileAccess::ReadWrite, platform::FileLocking::Wait)) {
            action(f);
            return true;
        }
        BusyWaitSeconds(attempt * 0.5);
    }
    return false;
}

}  // namespace

void SetQuitRequested(bool value) {
    // The flag is the spine's own (non-const) QuitRequested; the core holds it read-only elsewhere.
    if (QuitRequestFlag) *const_cast<bool*>(QuitRequestFlag) = value;
}

bool IsWorkstationsFile(const std::string& name) {
    for (const char* file : {kSlotFile, kNamedLocksFile, kPresenceFile, kSlotHoldersFile})
        if (SameFileName(name, file)) return true;
    return false;
}

bool IsSharedSetUpFile(const std::string& name) {
    if (IsWorkstationsFile(name)) return true;
    const std::string base = TrimUpper(RemoveExtension(GetFileNameOfPath(name)));
    for (const std::string& shared : {GetSharedCompanyDataFilePath(), SharedSystemSettingsPath()})
        if (base == TrimUpper(RemoveExtension(GetFileNameOfPath(shared)))) return true;
    return false;
}

std::string SlotFilePathIn(const std::string& serverFolder) { return BuildPath(serverFolder, kSlotFile); }

std::string SlotHoldersFilePathIn(const std::string& serverFolder) { return BuildPath(serverFolder, kSlotHoldersFile); }

std::string GetSlotFilePath() {
    const std::string path = SlotFilePathIn(ServerFolder);
    if (SlotFileState == 0) {
        const double written = FileDateByName(path);
        const QDate today = QDate::currentDate();
        const double todayNumber = static_cast<double>(QDate(1899, 12, 30).daysTo(today));
        SlotFileState = (written == 0 || std::floor(written) >= todayNumber) ? 2 : 1;
    }
    return path;
}

bool CreateSlotFile() {
    const std::string path = GetSlotFilePath();
    std::vector<unsigned char> bytes(SlotFileSize, 0);
    bytes[0] = 1;
    platform::RecordFile f;
    // Rewritten under the lock, so another workstation never reads a half-written file.
    bool ok = f.Open(path, platform::FileAccess::Create, platform::FileLocking::Wait) &&
              f.WriteAt(0, bytes.data(), bytes.size()) && f.TruncateAt(SlotFileSize);
    if (ok) {
        // No slot is held: nobody is named as holding one.
        platform::RecordFile holders;
        ok = holders.Open(SlotHoldersFilePathIn(ServerFolder), platform::FileAccess::Create) && holders.TruncateAt(0);
    }
    f.Close();
    if (ok) g_heldByThisRun.clear();
    if (!ok) ReportError("Apertura file " + path);
    return ok;
}

bool IsSlotFileStale() {
    if (!MultiWorkstationEnabled || !IsServerWorkstation) return false;
    GetSlotFilePath();
    return SlotFileState == 1;
}

void BeginUserAction(const char* notDone) {
    g_userActions = true;
    g_waitGivenUp = false;
    g_actionNotDone = notDone;
}

bool WaitGivenUp() { return g_waitGivenUp; }

void ReportUnlessWaitGivenUp(const std::string& text) {
    if (!g_waitGivenUp) ReportError(text);
}

ProgramAction::ProgramAction(const char* notDone)
    : m_userActions(g_userActions), m_waitGivenUp(g_waitGivenUp), m_notDone(g_actionNotDone) {
    BeginUserAction(notDone);
}

ProgramAction::~ProgramAction() {
    g_userActions = m_userActions;
    g_waitGivenUp = m_waitGivenUp;
    g_actionNotDone = m_notDone;
}

NotDoneText::NotDoneText(std::string notDone) : m_text(std::move(notDone)), m_before(g_actionNotDone) {
    g_actionNotDone = m_text.c_str();
}

NotDoneText::~NotDoneText() { g_actionNotDone = m_before; }

void GiveUpWait(const std::string& why) {
    // The engine used on its own asks at every wait and tells nothing more.
    if (!g_userActions) return;
    g_waitGivenUp = true;
    // A user who chose to stop the program needs no word on what it did not do.
    if (IsQuitRequested()) return;
    ShowInfo(std::string(g_actionNotDone ? g_actionNotDone : "Operazione non eseguita") + ": " + why);
}

namespace {

// Whether a slot that `holder` holds was left behind: its workstation is not running (for this workstation's
// number, a hold this run did not take).
bool LeftBehind(int record, int holder) {
    if (holder < 1) return false;
    if (holder == WorkstationNumber && HeldByThisRun(record, holder)) return false;
    return !HolderIsRunning(holder);
}

// Whether each workstation that may hold a slot is gone, told before the slot file is held (the check may
// read the file itself).
std::array<bool, kMostWorkstationNumbers + 1> GoneWorkstations() {
    std::array<bool, kMostWorkstationNumbers + 1> gone{};
    for (int w = 1; w <= kMostWorkstationNumbers; ++w) gone[static_cast<size_t>(w)] = !HolderIsRunning(w);
    return gone;
}

// Frees a slot held by a workstation that is gone. An archive held exclusively may have been changed
// half-way: every running workstation (this one too) reloads it.
bool FreeRecordLeftBehind(platform::RecordFile& f, int records, int record, int32_t v, SlotHolders& holders,
                          const std::array<bool, kMostWorkstationNumbers + 1>& gone) {
    bool ok = WriteRecord(f, record, SlotFree);
    holders.Set(record, 0);
    if (v < SlotExclusive || record < ClientsArchiveSlot || record > ContactsArchiveSlot) return ok;
    for (int w = 1; w <= MaxWorkstations; ++w) {
        const int notice = NoticeRecord(record, w);
        const bool running = w == WorkstationNumber || !gone[static_cast<size_t>(w)];
        if (notice < records && running) ok = WriteRecord(f, notice, SlotNoticePending) && ok;
    }
    return ok;
}

// Frees every slot held by a workstation that is gone (only by `only` when it is not 0), or by an earlier run of
// this one. The slot file is held.
bool FreeHoldsLeftBehind(platform::RecordFile& f, int records,
                         const std::array<bool, kMostWorkstationNumbers + 1>& gone, int only) {
    bool ok = true;
    SlotHolders holders;
    for (int record = kFirstLockRecord; record < records; ++record) {
        int32_t v = 0;
        if (!ReadRecord(f, record, v)) continue;
        const int holder = HolderOf(v, record, holders);
        if (holder < 1 || !gone[static_cast<size_t>(holder)] || (only != 0 && holder != only)) continue;
        if (holder == WorkstationNumber && HeldByThisRun(record, holder)) continue;
        ok = FreeRecordLeftBehind(f, records, record, v, holders, gone) && ok;
    }
    return ok;
}

// The slot freed when `holder`, who left it behind, still holds it; true when it is free now.
bool FreeSlotLeftBehind(int record, int holder) {
    const auto gone = GoneWorkstations();
    bool freed = false;
    WithSlotFileQuietly([&](platform::RecordFile& f) {
        const int records = RecordsInFile(f);
        SlotHolders holders;
        int32_t v = 0;
        if (record >= records || !ReadRecord(f, record, v)) return;
        freed = v == SlotFree ||
                (HolderOf(v, record, holders) == holder && FreeRecordLeftBehind(f, records, record, v, holders, gone));
    });
    return freed;
}

// The user answered "No" to a wait on a busy slot (`opened`, held by `holder`) or on the unreachable slot file.
void GiveUpSlotWait(bool opened, int record, int holder) {
    if (!opened) GiveUpWait("la cartella degli archivi condivisi non \xE8 raggiungibile (rete non disponibile).");
    else if (holder < 1) GiveUpWait("l'archivio \xE8 in uso da un'altra postazione.");
    else if (LeftBehind(record, holder)) GiveUpWait("l'archivio \xE8 occupato." + LeftBehindAdvice(holder));
    else GiveUpWait("l'archivio \xE8 in uso dalla postazione N\xB0 " + std::to_string(holder) + ".");
}

}  // namespace

bool SharedSlotOp(int slot, int op, bool flag, bool& extra) {
    if (!MultiWorkstationEnabled) return false;
    bool result = true;
    g_lastSlotFileRead = false;
    if (IsQuitRequested()) return result;
    int record = slot;
    if (op == OpClearNotice) record = NoticeRecord(slot, WorkstationNumber);
    if (op == OpPresence) record = std::clamp(WorkstationNumber, 1, std::max(1, MaxWorkstations));
    if (record < 0 || record >= SlotFileRecordCount) {
        TraceSlotProblem(2);
        return result;
    }
    // A slot this run holds is no wait: it is taken again even after the user gave up another one.
    if (op == OpLock && g_waitGivenUp && !HeldByThisRun(record, WorkstationNumber)) return result;
    // The release of an inner hold leaves the slot held; what it asked for is done by the last release.
    if (const auto own = g_heldByThisRun.find({record, WorkstationNumber});
        op == OpRelease && own != g_heldByThisRun.end() && own->second.count > 1) {
        --own->second.count;
        own->second.notifyOthers = own->second.notifyOthers || flag;
        own->second.clearOwnNotice = own->second.clearOwnNotice || extra;
        return false;
    }
    int tries = 0;
    for (;;) {
        bool opened = false;
        g_busyHolder = 0;
        const bool done = TrySlotOnce(record, slot, op, flag, extra, opened, result);
        g_lastSlotFileRead = opened;
        if (done) break;
        ++tries;
        BusyWaitSeconds(tries * 0.5);
        if (tries < 4) continue;
        tries = 0;
        const int holder = g_busyHolder;
        if (AskYesNo(opened ? BusySlotQuestion(holder) : "Rete non disponibile, riprovare")) continue;
        if (!opened) AskQuitAfterNetworkFailure();
        // The server may free a slot that a workstation which stopped left busy, and then takes it as any
        // free slot; the hold of a running workstation is never taken over.
        if (opened && op == OpLock && IsServerWorkstation && LeftBehind(record, holder) &&
            AskYesNo("Sbloccare l'Archivio") && FreeSlotLeftBehind(record, holder))
            continue;
        if (op == OpLock) GiveUpSlotWait(opened, record, holder);
        break;
    }
    return result;
}

bool LockSlot(int slot, bool shared) {
    bool unused = false;
    return SharedSlotOp(slot, OpLock, shared, unused);
}

namespace {

// One open-read-write-close: every slot of the group free and now taken shared, or nothing written.
bool TrySlotGroupOnce(const std::vector<int>& group, bool& opened) {
    platform::RecordFile f;
    opened = f.Open(GetSlotFilePath(), platform::FileAccess::ReadWrite, platform::FileLocking::Wait).Ok();
    if (!opened) return false;
    const int records = RecordsInFile(f);
    SlotHolders holders;
    for (int slot : group) {
        int32_t v = 0;
        if (slot < 0 || slot >= records || !ReadRecord(f, slot, v)) {
            opened = false;
            return false;
        }
        if (v != SlotFree) {
            g_busyHolder = HolderOf(v, slot, holders);
            g_busyRecord = slot;
            return false;
        }
    }
    for (int slot : group) {
        if (!WriteRecord(f, slot, SlotShared)) {
            // Whatever was written is put back: the group is never left half taken.
            for (int taken : group) (void)WriteRecord(f, taken, SlotFree);
            opened = false;
            return false;
        }
    }
    for (int slot : group) {
        holders.Set(slot, WorkstationNumber);
        NoteHeld(slot);
    }
    return true;
}

}  // namespace

bool LockSlotGroup(const std::vector<int>& group) {
    if (!MultiWorkstationEnabled) return false;
    // A record out of the file is refused without opening it, as for a single slot.
    for (int slot : group) {
        if (slot < 0 || slot >= SlotFileRecordCount) {
            TraceSlotProblem(2);
            return true;
        }
    }
    if (g_waitGivenUp) return true;
    // A slot of the group that this run holds belongs to a command of this program still under way (a job the
    // program starts itself can come in the middle of one): it is not let go while this waits, so the group is
    // refused at once, and told once.
    for (int slot : group) {
        if (!HeldByThisRun(slot, WorkstationNumber)) continue;
        GiveUpWait("l'archivio \xE8 in uso da un'altra operazione in corso su questa postazione.");
        return true;
    }
    for (int tries = 0;;) {
        if (IsQuitRequested()) return true;
        bool opened = false;
        g_busyHolder = 0;
        if (TrySlotGroupOnce(group, opened)) return false;
        ++tries;
        BusyWaitSeconds(tries * 0.5);
        if (tries < 4) continue;
        tries = 0;
        const int holder = g_busyHolder;
        if (AskYesNo(opened ? BusySlotQuestion(holder) : "Rete non disponibile, riprovare")) continue;
        if (!opened) AskQuitAfterNetworkFailure();
        GiveUpSlotWait(opened, g_busyRecord, holder);
        return true;
    }
}

void UnlockSlotGroup(const std::vector<int>& group) {
    if (!MultiWorkstationEnabled) return;
    // Released together, as taken; a file that cannot be reached leaves the slots to "Sblocca Archivi".
    WithSlotFileQuietly([&group](platform::RecordFile& f) {
        const int records = RecordsInFile(f);
        SlotHolders holders;
        for (int slot : group) {
            int32_t v = 0;
            NoteReleased(slot);
            // Only the group's own shared use is taken back; a slot taken over meanwhile stays its holder's.
            if (slot < 0 || slot >= records || !ReadRecord(f, slot, v) || v != SlotShared) continue;
            const int holder = HolderOf(v, slot, holders);
            if (holder == 0 || holder == WorkstationNumber) {
                (void)WriteRecord(f, slot, SlotFree);
                holders.Set(slot, 0);
            }
        }
    });
}

bool UnlockSlot(int slot, bool notifyOthers, bool clearOwnNotice) {
    bool clearOwn = clearOwnNotice;
    return SharedSlotOp(slot, OpRelease, notifyOthers, clearOwn);
}

bool ClearSlot(int slot) {
    bool unused = false;
    return SharedSlotOp(slot, OpClearNotice, false, unused);
}

bool HasSlotNotice(int slot) {
    if (!MultiWorkstationEnabled) return false;
    const int record = NoticeRecord(slot, WorkstationNumber);
    if (slot < 0 || record >= SlotFileRecordCount) return false;
    platform::RecordFile f;
    if (!f.Open(GetSlotFilePath(), platform::FileAccess::Read, platform::FileLocking::Wait)) return false;
    int32_t v = 0;
    return ReadRecord(f, record, v) && v != SlotFree;
}

namespace {
// The next check five minutes from `now` (a fraction of the day); past midnight, at the next activation.
void PostponePresenceCheck(double now) {
    NextPresenceCheckTime = now + 300.0 / 86400.0;
    if (NextPresenceCheckTime >= 1.0) NextPresenceCheckTime = 0;
}
}  // namespace

bool CheckPresenceToken(bool& force) {
    const double now = g_timeOfDay();
    if (now <= NextPresenceCheckTime) return false;
    if (!force) PostponePresenceCheck(now);
    if (!SharedSlotOp(1, OpPresence, false, force)) return false;
    // Only a token read from the file and found replaced tells of another workstation with this number.
    // A file that could not be read (the user has had the network question) is tried again after the
    // usual pause, not at every activation of the main window.
    if (g_lastSlotFileRead) return true;
    PostponePresenceCheck(now);
    return false;
}

bool CheckPresenceToken() {
    if (!MultiWorkstationEnabled) return false;
    return CheckPresenceToken(PresenceCheckForce);
}

void ResetPresenceCheckTime() { NextPresenceCheckTime = 0; }

std::string ListConnectedUsers() {
    std::string list;
    WithSlotFileQuietly([&list](platform::RecordFile& f) {
        const int last = std::min(MaxWorkstations, RecordsInFile(f) - 1);
        for (int w = 1; w <= last; ++w) {
            int32_t v = 0;
            if (!ReadRecord(f, w, v) || v == 0) continue;
            if (!list.empty()) list += "  - ";
            list += std::to_string(w);
        }
    });
    return list;
}

void ReleasePresence() {
    g_presenceHold.Drop();
    if (!MultiWorkstationEnabled) return;
    WithSlotFileQuietly([](platform::RecordFile& f) {
        const int w = WorkstationNumber;
        if (w >= 1 && w < RecordsInFile(f)) WriteRecord(f, w, 0);
    });
}

std::string PresenceFilePathIn(const std::string& serverFolder) { return BuildPath(serverFolder, kPresenceFile); }

std::string GetPresenceFilePath() { return PresenceFilePathIn(ServerFolder); }

namespace {

// The byte a program not in multi-workstation mode holds; the workstations hold 1..10, a restore 0.
constexpr long long kSingleUseByte = 999;
constexpr int kMostWorkstations = 10;

bool HoldPresenceByte(long long byte) {
    g_presenceHold.Drop();
    g_presencePath = platform::NativePath(GetPresenceFilePath());
    g_presenceByte = byte;
    return g_presenceHold.Hold(g_presencePath, byte);
}

// Whether another program holds the byte of the folder's presence file; this program's own hold is no
// other program (a lock query from a second open would see it as one).
bool HeldByAnotherProgram(const std::string& serverFolder, long long byte) {
    const std::string path = platform::NativePath(PresenceFilePathIn(serverFolder));
    if (g_presenceHold.Held() && byte == g_presenceByte && path == g_presencePath) return false;
    return platform::LivenessOf(path, byte) == platform::Liveness::Alive;
}

}  // namespace

bool HoldPresence() {
    g_presenceHold.Drop();
    if (!MultiWorkstationEnabled || WorkstationNumber < 1) return true;
    if (HoldPresenceByte(WorkstationNumber)) return true;
    // Not holding where the folder has no locks only makes this workstation look absent to the others'
    // checks; its token still speaks for it there.
    return platform::LivenessOf(g_presencePath, WorkstationNumber) != platform::Liveness::Alive;
}

void HoldSingleUse() {
    g_presenceHold.Drop();
    if (MultiWorkstationEnabled) return;
    (void)HoldPresenceByte(kSingleUseByte);
}

void DropPresenceHold() { g_presenceHold.Drop(); }

std::vector<int> RunningWorkstationsIn(const std::string& serverFolder) {
    std::vector<int> running;
    for (int w = 1; w <= kMostWorkstations; ++w)
        if (HeldByAnotherProgram(serverFolder, w)) running.push_back(w);
    return running;
}

bool IsWorkstationNumberRunningElsewhere(const std::string& serverFolder, int number) {
    return number >= 1 && HeldByAnotherProgram(serverFolder, number);
}

bool IsSingleUseRunningIn(const std::string& serverFolder) {
    return HeldByAnotherProgram(serverFolder, kSingleUseByte);
}

bool OwnPresenceHeld() { return g_presenceHold.Held() && g_presenceByte == WorkstationNumber; }

bool IsWorkstationConnected(int w) {
    if (w < 1) return false;
    if (w == WorkstationNumber && OwnPresenceHeld()) return true;
    const platform::Liveness alive = platform::LivenessOf(GetPresenceFilePath(), w);
    if (alive != platform::Liveness::Unknown) return alive == platform::Liveness::Alive;
    int32_t token = 0;
    WithSlotFileQuietly([&](platform::RecordFile& f) {
        if (w < RecordsInFile(f)) ReadRecord(f, w, token);
    });
    return token != 0;
}

std::vector<int> ConnectedOtherWorkstations() {
    std::vector<int> others;
    if (!MultiWorkstationEnabled) return others;
    for (int w = 1; w <= MaxWorkstations; ++w) {
        // Another program holding this workstation's number is another workstation all the same.
        const bool other =
            w != WorkstationNumber ||
            (!OwnPresenceHeld() && platform::LivenessOf(GetPresenceFilePath(), w) == platform::Liveness::Alive);
        if (other && IsWorkstationConnected(w)) others.push_back(w);
    }
    return others;
}

std::string WorkstationListText(const std::vector<int>& workstations) {
    std::string text;
    for (int w : workstations) text += (text.empty() ? "" : " - ") + std::to_string(w);
    return text;
}

std::string BusySlotQuestion(int holder) {
    if (holder < 1) return "Archivio occupato, riprovare";
    if (!HolderIsRunning(holder)) return "Archivio occupato." + LeftBehindAdvice(holder) + " Riprovare";
    return "Archivio occupato dalla postazione N\xB0 " + std::to_string(holder) + ", riprovare";
}

bool HolderIsRunning(int holder) {
    if (holder != WorkstationNumber) return IsWorkstationConnected(holder);
    // This workstation's number: another run of it, unless another running program holds the number (then
    // the hold is that program's, however it came to share the number).
    return !OwnPresenceHeld() && IsWorkstationConnected(holder);
}

std::string LeftBehindAdvice(int holder) {
    const std::string who = holder == WorkstationNumber
                                ? std::string("da questa postazione in una sessione precedente")
                                : "dalla postazione N\xB0 " + std::to_string(holder) + ", che non risulta collegata";
    return " Il blocco \xE8 stato lasciato " + who +
           " (uscita dal programma non regolare): per liberarlo usare \"Sblocca Archivi\" nel menu Utilit\xE0.";
}

bool ClearAbsentWorkstations() {
    std::vector<int> absent;
    for (int w = 1; w <= MaxWorkstations; ++w)
        if (w != WorkstationNumber && !IsWorkstationConnected(w)) absent.push_back(w);
    const auto gone = GoneWorkstations();
    bool ok = false;
    WithSlotFileQuietly([&](platform::RecordFile& f) {
        const int records = RecordsInFile(f);
        ok = records == SlotFileRecordCount;
        for (int w : absent) {
            if (w < records) ok = WriteRecord(f, w, 0) && ok;
            for (int slot = ClientsArchiveSlot; slot <= ContactsArchiveSlot; ++slot) {
                const int notice = NoticeRecord(slot, w);
                if (notice < records) ok = WriteRecord(f, notice, SlotFree) && ok;
            }
        }
        // Every slot held by a workstation that is gone, or by an earlier run of this one, is free again. An
        // archive held exclusively may have been changed half-way: every workstation reloads it.
        ok = FreeHoldsLeftBehind(f, records, gone, 0) && ok;
    });
    return ok;
}

bool ClearOwnHoldsLeftBehind() {
    const auto gone = GoneWorkstations();
    // Another program runs under this number (the start refuses it): nothing it holds is this one's to free.
    if (WorkstationNumber < 1 || WorkstationNumber > kMostWorkstationNumbers ||
        !gone[static_cast<size_t>(WorkstationNumber)])
        return true;
    bool ok = false;
    WithSlotFileQuietly([&](platform::RecordFile& f) {
        const int records = RecordsInFile(f);
        ok = FreeHoldsLeftBehind(f, records, gone, WorkstationNumber) && records == SlotFileRecordCount;
    });
    return ok;
}

void WarnOtherUsersConnected() {
    if (!MultiWorkstationEnabled) return;
    const std::string list = ListConnectedUsers();
    if (list.size() <= 2) return;
    // Replaced as a whole number, so workstation 1 never blanks the "1" of workstation 10.
    const std::string own = std::to_string(WorkstationNumber);
    std::string shown;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find("  - ", start);
        const std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        shown += item == own ? std::string(" ") : item;
        if (end == std::string::npos) break;
        shown += "  - ";
        start = end + 4;
    }
    ShowInfo("Attenzione! Per questioni di integrit\xE0 dei dati fare uscire dal programma gli altri Utenti "
             "(utenti collegati " + TrimBlanks(shown) + ")");
}

bool RejectUnlessServer() {
    if (!MultiWorkstationEnabled || IsServerWorkstation) return false;
    ReportError("Opzione utilizzabile solo dal Server");
    return true;
}

namespace {
constexpr long long kRestoreHoldByte = 0;
}

bool HoldRestoreRun(platform::LivenessHold& hold) {
    // Not held: either another restore has the byte, or the folder has no locks (then nobody can tell).
    return hold.Hold(GetPresenceFilePath(), kRestoreHoldByte) || !IsRestoreRunningElsewhere();
}

bool IsRestoreRunningElsewhere() { return IsRestoreRunningIn(ServerFolder); }

bool IsRestoreRunningIn(const std::string& serverFolder) {
    return platform::LivenessOf(PresenceFilePathIn(serverFolder), kRestoreHoldByte) == platform::Liveness::Alive;
}

void SetTimeOfDayFunctionForTests(TimeOfDayFunction fn) { g_timeOfDay = fn ? fn : &SystemTimeOfDay; }

void ResetSlotFileState() {
    g_presenceHold.Drop();
    g_heldByThisRun.clear();
    g_busyHolder = g_busyRecord = 0;
    g_userActions = g_waitGivenUp = false;
    g_actionNotDone = nullptr;
    g_presencePath.clear();
    g_presenceByte = -1;
    PresenceToken = 0;
    NextPresenceCheckTime = 0;
    SlotFileState = 0;
    PresenceCheckForce = true;
    g_timeOfDay = &SystemTimeOfDay;
}

}  // namespace core
