#include "core/named_locks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "platform/byte_codec.h"
#include "platform/record_file.h"

namespace core {

std::string LockHolderText;
bool LockFileFailed = false;
bool LockHolderStale = false;

namespace {

// The names this run holds: a record in use under this workstation's number and not among them was
// left by an earlier run that ended without releasing it.
std::set<std::string> g_heldByThisRun;
int g_staleHolder = 0;

bool LeftBehind(const NamedLockRecord& r, const std::string& name) {
    const bool own = r.workstation == static_cast<uint8_t>(WorkstationNumber & 0xFF);
    if (own && g_heldByThisRun.count(name) != 0) return false;
    return !HolderIsRunning(own ? WorkstationNumber : r.workstation);
}

constexpr int RecordSize = static_cast<int>(sizeof(NamedLockRecord));

bool LockNeeded(const std::string& name) {
    return MultiWorkstationEnabled && !IsQuitRequested() && WorkstationNumber > 0 && !name.empty();
}

std::string PascalText(uint8_t length, const char* chars) {
    return platform::GetShortStringChars(length, chars, NamedLockNameMax);
}

void SetPascalText(uint8_t& length, char* chars, const std::string& text) {
    length = platform::PutShortStringChars(chars, NamedLockNameMax, text);
}

// Opens the lock file as the waits and questions of the lock protocol say; false when it could not.
bool OpenLockFile(platform::RecordFile& f) {
    const std::string path = GetLockFilePath();
    for (int attempt = 0; attempt < 7; ++attempt) {
        BusyWaitSeconds(attempt * 0.5);
        if (f.Open(path, platform::FileAccess::ReadWrite, platform::FileLocking::Wait)) return true;
    }
    // Created only when missing: an existing file that is busy or unreachable is never emptied.
    if (f.Open(path, platform::FileAccess::Create, platform::FileLocking::Wait)) return true;
    for (;;) {
        if (!AskYesNo("Rete non disponibile, riprovare")) {
            SetQuitRequested(AskQuitOnNetworkFailure());
            return false;
        }
        for (double wait : {0.5, 1.0, 1.5}) {
            BusyWaitSeconds(wait);
            if (f.Open(path, platform::FileAccess::Create, platform::FileLocking::Wait)) return true;
        }
    }
}

// What one pass over the lock file found for a name: its record as it was, and whether it was refused.
struct NameFound {
    bool found = false;
    bool refused = false;  // in use, when taking it
    NamedLockRecord record{};
};

// One pass over the lock file under its lock: the file read in one go, then each name taken (unless in use)
// or let go, its record written in place or appended. `found` receives, name by name, what the file held. False
// when the file could not be used (LockFileFailed): the names this pass took are let go again.
bool NamedLocksPass(const std::vector<std::string>& names, bool acquire, std::vector<NameFound>& found) {
    found.assign(names.size(), {});
    platform::RecordFile f;
    if (!OpenLockFile(f) || IsQuitRequested()) {
        LockFileFailed = true;
        return false;
    }
    LockFileFailed = false;
    const long long size = f.Size();
    std::vector<NamedLockRecord> records(static_cast<size_t>(size < 0 ? 0 : size / RecordSize));
    if (!records.empty() && !f.ReadAt(0, records.data(), records.size() * sizeof(NamedLockRecord))) {
        LockFileFailed = true;
        return false;
    }
    std::map<std::string, size_t> index;  // the first record of each name
    for (size_t i = 0; i < records.size(); ++i) index.emplace(NamedLockRecordName(records[i]), i);
    std::vector<size_t> taken;
    for (size_t n = 0; n < names.size(); ++n) {
        const std::string& name = names[n];
        const auto at = index.find(name);
        const size_t i = at == index.end() ? records.size() : at->second;
        if (at != index.end()) {
            found[n].found = true;
            found[n].record = records[i];
        }
        if (acquire && found[n].found && found[n].record.inUse != 0) {
            found[n].refused = true;
            continue;
        }
        const NamedLockRecord updated = MakeNamedLockRecord(acquire, WorkstationNumber, WorkstationUserName, name);
        if (!f.WriteAt(static_cast<long long>(i) * RecordSize, &updated, sizeof updated)) {
            // Never left half taken: what this pass took is let go again.
            for (size_t t : taken) {
                const NamedLockRecord free = MakeNamedLockRecord(false, WorkstationNumber, WorkstationUserName,
                                                                 NamedLockRecordName(records[t]));
                if (f.WriteAt(static_cast<long long>(t) * RecordSize, &free, sizeof free))
                    g_heldByThisRun.erase(NamedLockRecordName(records[t]));
            }
            LockFileFailed = true;
            return false;
        }
        if (i == records.size()) {
            records.push_back(updated);
            index.emplace(name, i);
        } else {
            records[i] = updated;
        }
        if (acquire) {
            g_heldByThisRun.insert(name);
            taken.push_back(i);
        } else {
            g_heldByThisRun.erase(name);
        }
    }
    return true;
}

bool NamedLockOp(const std::string& rawName, bool acquire) {
    LockHolderText.clear();
    LockHolderStale = false;
    const std::string name = NormalizeLockName(rawName);
    if (!LockNeeded(name)) return true;
    std::vector<NameFound> found;
    if (!NamedLocksPass({name}, acquire, found)) return false;
    const NamedLockRecord& r = found[0].record;
    if (found[0].found) LockHolderText = std::to_string(r.workstation) + " - " + NamedLockRecordUser(r);
    if (found[0].refused) {
        LockHolderStale = LeftBehind(r, name);
        g_staleHolder = r.workstation;
        return false;
    }
    return true;
}

// Frees, in one pass under the file lock, every name held in use by a workstation that is gone or by
// this workstation's earlier run (with `ownOnly`, by that earlier run alone); the names of the running
// workstations are kept.
bool ReleaseLocksLeftBehind(bool ownOnly) {
    platform::RecordFile f;
    if (!f.Open(GetLockFilePath(), platform::FileAccess::Create, platform::FileLocking::Wait)) return false;
    const long long size = f.Size();
    const long long count = size < 0 ? 0 : size / RecordSize;
    std::vector<NamedLockRecord> records(static_cast<size_t>(count));
    if (count > 0 && !f.ReadAt(0, records.data(), static_cast<size_t>(count) * RecordSize)) return false;
    for (long long i = 0; i < count; ++i) {
        NamedLockRecord& r = records[static_cast<size_t>(i)];
        if (r.inUse == 0 || !LeftBehind(r, NamedLockRecordName(r))) continue;
        if (ownOnly && r.workstation != static_cast<uint8_t>(WorkstationNumber & 0xFF)) continue;
        r.inUse = 0;
        if (!f.WriteAt(i * RecordSize, &r, sizeof r)) return false;
    }
    return true;
}

}  // namespace

std::string GetLockFilePath() { return BuildPath(ServerFolder, kNamedLocksFile); }

std::string NormalizeLockName(const std::string& name) {
    std::string n = TrimUpper(name);
    // Callers build some names from file paths; only the file name identifies the object.
    const size_t sep = n.find_last_of("\\/");
    if (sep != std::string::npos && n.find('.') != std::string::npos) n = n.substr(sep + 1);
    return n;
}

NamedLockRecord MakeNamedLockRecord(bool inUse, int workstation, const std::string& user, const std::string& name) {
    NamedLockRecord r{};
    r.inUse = inUse ? 1 : 0;
    r.workstation = static_cast<uint8_t>(workstation & 0xFF);
    SetPascalText(r.userLength, r.userName, user);
    SetPascalText(r.nameLength, r.lockName, name);
    return r;
}

std::string NamedLockRecordName(const NamedLockRecord& r) { return PascalText(r.nameLength, r.lockName); }
std::string NamedLockRecordUser(const NamedLockRecord& r) { return PascalText(r.userLength, r.userName); }

bool TryAcquireNamedLock(const std::string& name) { return NamedLockOp(name, true); }

bool ReleaseNamedLock(const std::string& name) { return NamedLockOp(name, false); }

bool TryAcquireNamedLocks(const std::vector<std::string>& names, std::vector<std::string>& refused) {
    refused.assign(names.size(), {});
    std::vector<std::string> needed;
    std::vector<size_t> of;
    for (size_t n = 0; n < names.size(); ++n) {
        const std::string name = NormalizeLockName(names[n]);
        if (!LockNeeded(name)) continue;
        needed.push_back(name);
        of.push_back(n);
    }
    if (needed.empty()) return true;
    std::vector<NameFound> found;
    if (!NamedLocksPass(needed, true, found)) return false;
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i].refused) continue;
        const NamedLockRecord& r = found[i].record;
        refused[of[i]] = std::to_string(r.workstation) + " - " + NamedLockRecordUser(r) +
                         (LeftBehind(r, needed[i]) ? LeftBehindAdvice(r.workstation) : std::string());
    }
    return true;
}

void ReleaseNamedLocks(const std::vector<std::string>& names) {
    std::vector<std::string> needed;
    for (const std::string& n : names)
        if (const std::string name = NormalizeLockName(n); LockNeeded(name)) needed.push_back(name);
    std::vector<NameFound> found;
    if (!needed.empty()) (void)NamedLocksPass(needed, false, found);
}

bool AcquireNamedLockWithRetry(const std::string& name, const std::string& label) {
    if (!MultiWorkstationEnabled) return true;
    // The user gave up a wait of this action already: it is over, and asks nothing more.
    if (WaitGivenUp()) return false;
    const std::string question = label.empty() ? "L'Archivio" : "L'Archivio " + label;
    for (;;) {
        if (TryAcquireNamedLock(name)) return true;
        // A file that could not be opened was already the subject of the network question.
        if (LockFileFailed) return false;
        if (!AskYesNoFramed(question + " risulta occupato dalla postazione N\xB0 ", LockHolderText,
                            "." + StaleLockAdvice() + " Riprovare")) {
            GiveUpWait((label.empty() ? std::string("l'archivio") : "l'archivio " + label) +
                       " \xE8 in uso dalla postazione N\xB0 " + LockHolderText + "." + StaleLockAdvice());
            return false;
        }
    }
}

void ResetNamedLocks() {
    if (!MultiWorkstationEnabled) return;
    {
        platform::RecordFile f;
        if (f.Open(GetLockFilePath(), platform::FileAccess::Create, platform::FileLocking::Wait)) (void)f.TruncateAt(0);
    }
    g_heldByThisRun.clear();
    TryAcquireNamedLock("Inizio");
}

std::string StaleLockAdvice() { return LockHolderStale ? LeftBehindAdvice(g_staleHolder) : std::string(); }

SharedLocksReset ResetSharedLocks(int attempts, bool askAboutOthers) {
    if (!MultiWorkstationEnabled) return SharedLocksReset::Done;
    const std::vector<int> others = ConnectedOtherWorkstations();
    if (!others.empty() && !askAboutOthers) return SharedLocksReset::Postponed;
    if (others.empty()) {
        bool created = false;
        for (int attempt = 0; attempt < std::max(attempts, 1) && !created; ++attempt) created = CreateSlotFile();
        ResetNamedLocks();
        return created ? SharedLocksReset::Done : SharedLocksReset::Failed;
    }
    const std::string list = WorkstationListText(others);
    if (!AskYesNo("Attenzione! Risultano collegate le postazioni N\xB0 " + list +
                  ": i documenti e gli archivi che stanno usando restano bloccati; vengono sbloccati solo quelli "
                  "delle postazioni non collegate. Continuo?"))
        return SharedLocksReset::Cancelled;
    const bool freed = FreeLocksLeftBehind();
    TryAcquireNamedLock("Inizio");
    return freed ? SharedLocksReset::KeptOthers : SharedLocksReset::Failed;
}

bool FreeLocksLeftBehind() {
    if (!MultiWorkstationEnabled) return true;
    const bool slotsCleared = ClearAbsentWorkstations();
    const bool locksCleared = ReleaseLocksLeftBehind(false);
    return slotsCleared && locksCleared;
}

bool FreeOwnLocksLeftBehind() {
    if (!MultiWorkstationEnabled) return true;
    const bool slotsCleared = ClearOwnHoldsLeftBehind();
    const bool locksCleared = ReleaseLocksLeftBehind(true);
    return slotsCleared && locksCleared;
}

void ResetNamedLockState() {
    LockHolderText.clear();
    LockFileFailed = false;
    LockHolderStale = false;
    g_staleHolder = 0;
    g_heldByThisRun.clear();
}

}  // namespace core
