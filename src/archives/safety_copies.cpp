#include "archives/safety_copies.h"

#include <QDateTime>
#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "archives/record_file.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "core/settings_save.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/settings_save.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "platform/byte_codec.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace archives {

namespace {

// Records read per block when a whole record file is looked through.
constexpr int kCopyBlockBytes = 1 << 20;
// A structure file is a few hundred lines: anything far larger is not one.
constexpr size_t kMaxStructureBytes = 16u << 20;

struct SafetyCopy {
    std::string path;
    long long modified = -1;  // -1: no such copy
    long long size = -1;
};

// Damaged files the user was told about in this run, by path: not told or asked about again. Record
// files whose tail is no whole record are told once a run as well.
std::set<std::string> g_damagedAsked;
std::set<std::string> g_tailsTold;

// True the first time a run asks about the file.
bool FirstAskAbout(const std::string& path) { return g_damagedAsked.insert(platform::NativePath(path)).second; }

std::string SiblingName(const std::string& path, const std::string& extension) {
    return platform::FindPathCaseInsensitive(core::RemoveExtension(path) + "." + extension);
}

SafetyCopy DescribeCopy(const std::string& path) {
    SafetyCopy c;
    c.path = path;
    c.modified = platform::FileModifiedTime(path);
    c.size = platform::FileSize(path);
    return c;
}

std::vector<SafetyCopy> ListSafetyCopies(const std::string& recordPath) {
    std::vector<SafetyCopy> copies;
    for (const char* extension : RecordSafetyCopyExtensions)
        copies.push_back(DescribeCopy(SiblingName(recordPath, extension)));
    return copies;
}

std::string CopyTimeText(long long modified) {
    return platform::FromQt(QDateTime::fromMSecsSinceEpoch(modified / 1000000).toString("dd/MM/yyyy HH:mm"));
}

std::string ArchiveLabel(const RecArchivio& archive) { return "L'archivio " + archive.NOME_ARCH7; }

int LockSlotOfArchive(const RecArchivio& archive) { return static_cast<unsigned char>(GetArchiveLockId(archive)); }

// A record file rebuilt from its own sound records (in their order) and the live records of a safety
// copy whose codes it lacks (`added` counts them). A missing file has no records of its own. False when
// a file could not be read.
bool BuildFromSafetyCopy(const std::string& path, int sizeClass, const std::string& copyPath, std::string& bytes,
                         size_t& added) {
    const auto size = static_cast<size_t>(GetRecordSize(sizeClass));
    platform::RecordFile main(size), copy(size);
    std::vector<int32_t> mainCodes, copyCodes;
    std::string mainStates, copyStates;
    const bool mainRead = !platform::FileExists(path) || (main.Open(path, platform::FileAccess::Read) &&
                                                          ReadRecordStates(main, sizeClass, mainCodes, mainStates));
    if (!mainRead || !copy.Open(copyPath, platform::FileAccess::Read) ||
        !ReadRecordStates(copy, sizeClass, copyCodes, copyStates))
        return false;
    bytes.clear();
    added = 0;
    std::unordered_set<int32_t> present;
    const auto total = static_cast<int32_t>(mainStates.size());
    const int perBlock = std::max(1, kCopyBlockBytes / static_cast<int>(size));
    std::string block;
    for (int32_t first = 0; first < total; first += perBlock) {
        const int32_t n = std::min<int32_t>(perBlock, total - first);
        block.resize(static_cast<size_t>(n) * size);
        if (!main.ReadMany(first, n, block.data())) return false;
        for (int32_t k = 0; k < n; ++k) {
            const auto r = static_cast<size_t>(first + k);
            if (!IsRecordStatus(mainStates[r])) continue;
            bytes.append(block, static_cast<size_t>(k) * size, size);
            present.insert(mainCodes[r]);
        }
    }
    std::string record(size, '\0');
    for (size_t r = 0; r < copyStates.size(); ++r) {
        if (copyStates[r] != RecordStatusLive || present.count(copyCodes[r])) continue;
        if (!copy.Read(static_cast<int32_t>(r), record.data())) return false;
        bytes += record;
        ++added;
    }
    return true;
}

// The rebuilt bytes in place of the file; with `keepAs` the file as it was is kept under that name (a
// snapshot made first, named only once the new file is in place).
bool ReplaceDamagedFile(const std::string& path, const std::string& bytes, const std::string& keepAs) {
    std::string snapshot;
    bool ok = keepAs.empty() || !platform::FileExists(path) || platform::SnapshotFile(path, snapshot);
    ok = ok && platform::SaveWholeFile(path, bytes);
    if (!snapshot.empty() && (!ok || !platform::ReplaceFile(snapshot, keepAs))) (void)platform::RemoveFile(snapshot);
    return ok;
}

// A safety copy read whole: every record's code and state.
struct WholeCopy {
    SafetyCopy copy;
    std::vector<int32_t> codes;
    std::string states;
    int32_t live = 0;
    int32_t highestCode = 0;
};

// The copy at `c` when it is whole: whole records, each one a record.
bool ReadWholeCopy(const SafetyCopy& c, int sizeClass, WholeCopy& found) {
    const int recordSize = GetRecordSize(sizeClass);
    if (recordSize <= 0 || c.modified < 0 || c.size <= 0 || c.size % recordSize != 0) return false;
    platform::RecordFile file(static_cast<size_t>(recordSize));
    WholeCopy candidate;
    if (!file.Open(c.path, platform::FileAccess::Read) ||
        !ReadRecordStates(file, sizeClass, candidate.codes, candidate.states))
        return false;
    if (!std::all_of(candidate.states.begin(), candidate.states.end(), IsRecordStatus)) return false;
    candidate.copy = c;
    for (size_t r = 0; r < candidate.states.size(); ++r) {
        candidate.highestCode = std::max(candidate.highestCode, candidate.codes[r]);
        if (candidate.states[r] == RecordStatusLive) ++candidate.live;
    }
    found = std::move(candidate);
    return true;
}

// The newest rotation copy that is whole and no newer than the record file itself (a copy newer than
// the file it stands behind belongs to other data: the file came back from a backup).
bool FindNewestWholeCopy(const std::string& path, int sizeClass, WholeCopy& found) {
    std::vector<SafetyCopy> copies = ListSafetyCopies(path);
    std::sort(copies.begin(), copies.end(),
              [](const SafetyCopy& a, const SafetyCopy& b) { return a.modified > b.modified; });
    const long long mainModified = platform::FileModifiedTime(path);
    for (const SafetyCopy& c : copies) {
        if (mainModified >= 0 && c.modified > mainModified) continue;
        if (ReadWholeCopy(c, sizeClass, found)) return true;
    }
    return false;
}

// The copy held for the user when there is one and it is whole, else the newest whole rotation copy.
bool ChooseCopyToOffer(const std::string& path, int sizeClass, WholeCopy& found) {
    return ReadWholeCopy(DescribeCopy(HeldSafetyCopyName(path)), sizeClass, found) ||
           FindNewestWholeCopy(path, sizeClass, found);
}

bool IsHeldCopy(const std::string& recordPath, const std::string& copyPath) {
    return platform::NativePath(copyPath) == platform::NativePath(HeldSafetyCopyName(recordPath));
}

// The held copy back among the others: the next saves may replace it as they replace the oldest.
void ReleaseHeldCopy(const std::string& recordPath) {
    const std::string held = HeldSafetyCopyName(recordPath);
    if (platform::FileExists(held)) (void)platform::ReplaceFile(held, NextSafetyCopyName(recordPath));
}

// The rebuild from the copy, under the archive's exclusive slot. True when the file was rebuilt.
bool RebuildFromCopy(const RecArchivio& archive, const std::string& path, const std::string& copyPath) {
    const int slot = LockSlotOfArchive(archive);
    if (core::LockSlot(slot, false)) {
        core::ReportUnlessWaitGivenUp("Impossibile ricostruire l'archivio " + archive.NOME_ARCH7 + ": \xE8 in uso.");
        return false;
    }
    std::string bytes;
    size_t added = 0;
    const bool ok = BuildFromSafetyCopy(path, archive.TP_ARC, copyPath, bytes, added) &&
                    ReplaceDamagedFile(path, bytes, DamagedRecordFileName(path));
    core::UnlockSlot(slot, ok, false);
    if (!ok)
        core::ReportError("Impossibile ricostruire l'archivio " + archive.NOME_ARCH7 + " dalla copia di sicurezza.");
    return ok;
}

// A record file found damaged (`why`): the copy is offered, once. Taken, the file is rebuilt from it and
// a copy held for the user goes back among the others; refused, the copy is held out of the rotation, so
// that no save replaces it, and offered again at the next start. True when the file was rebuilt.
bool OfferSafetyCopy(const RecArchivio& archive, const std::string& path, const std::string& why,
                     const SafetyCopy& copy) {
    const std::string copyName = core::GetFileNameOfPath(copy.path);
    const std::string kept = core::GetFileNameOfPath(DamagedRecordFileName(path));
    if (core::AskYesNo(why + "\r\nVuoi ricostruirlo con la copia di sicurezza " + copyName + " del " +
                       CopyTimeText(copy.modified) + "? L'archivio com'\xE8 ora resta in " + kept + ".\r\nCon " +
                       "\"No\" l'archivio resta com'\xE8 ora e la copia \xE8 tenuta da parte, perch\xE9 nessun " +
                       "salvataggio la sostituisca: sar\xE0 offerta di nuovo al prossimo avvio.")) {
        const bool rebuilt = RebuildFromCopy(archive, path, copy.path);
        if (rebuilt) ReleaseHeldCopy(path);
        return rebuilt;
    }
    if (!IsHeldCopy(path, copy.path) && !platform::ReplaceFile(copy.path, HeldSafetyCopyName(path)))
        core::ReportError("Impossibile tenere da parte la copia di sicurezza " + copyName + ".");
    return false;
}

// A record file left incomplete (emptied, cut short or missing after a crash in the middle of a save
// of an older program) is rebuilt from its whole records and the live records of the newest whole
// safety copy that it lacks, and the user is told. A tail that is no whole record and that no copy
// makes whole (an append stopped half-way, bytes added by something else) is told: the load reads the
// whole records before it.
void RepairIncompleteRecordFile(const RecArchivio& archive) {
    const int recordSize = GetRecordSize(archive.TP_ARC);
    if (recordSize <= 0) return;
    const std::string path = platform::FindPathCaseInsensitive(GetArchiveRecordFilePath(archive));
    const long long size = platform::FileSize(path);
    if (size > 0 && size % recordSize == 0) return;
    auto tellTail = [&] {
        if (size > 0 && size % recordSize != 0 && g_tailsTold.insert(platform::NativePath(path)).second)
            core::ShowWarning(ArchiveLabel(archive) + " termina con " + std::to_string(size % recordSize) +
                              " byte che non formano un record intero (una scrittura interrotta, o dati estranei " +
                              "aggiunti al file): sono ignorati, e il prossimo salvataggio conserva il file com'\xE8 " +
                              "ora in " + core::GetFileNameOfPath(DamagedRecordFileName(path)) + ".");
    };
    const std::vector<SafetyCopy> copies = ListSafetyCopies(path);
    const SafetyCopy* newest = nullptr;
    for (const SafetyCopy& c : copies)
        if (c.size > 0 && c.size % recordSize == 0 && (!newest || c.modified > newest->modified)) newest = &c;
    if (!newest) return tellTail();

    const int slot = LockSlotOfArchive(archive);
    if (core::LockSlot(slot, false)) return tellTail();
    std::string bytes;
    size_t added = 0;
    if (!BuildFromSafetyCopy(path, archive.TP_ARC, newest->path, bytes, added) || added == 0) {
        core::UnlockSlot(slot, false, false);
        return tellTail();
    }
    const bool ok = ReplaceDamagedFile(path, bytes, {});
    core::UnlockSlot(slot, ok, false);
    const std::string copyName = core::GetFileNameOfPath(newest->path);
    if (ok)
        core::ShowWarning(ArchiveLabel(archive) +
                          " era incompleto su disco (salvataggio interrotto): " + std::to_string(added) +
                          " elementi sono stati ripristinati dalla copia di sicurezza " + copyName + ".");
    else
        core::ReportError(ArchiveLabel(archive) + " \xE8 incompleto su disco e non \xE8 stato possibile " +
                          "ripristinarlo dalla copia di sicurezza " + copyName + ".");
}

// The copy held for the user: offered as long as it holds elements the file lacks (by code), else it
// goes back among the others without a word.
void CheckAgainstHeldCopy(const RecArchivio& archive, const std::string& path) {
    WholeCopy held;
    if (!ReadWholeCopy(DescribeCopy(HeldSafetyCopyName(path)), archive.TP_ARC, held)) return;
    platform::RecordFile file(static_cast<size_t>(GetRecordSize(archive.TP_ARC)));
    std::vector<int32_t> codes;
    std::string states;
    if (!file.Open(path, platform::FileAccess::Read) || !ReadRecordStates(file, archive.TP_ARC, codes, states)) return;
    file.Close();
    std::unordered_set<int32_t> present;
    for (size_t r = 0; r < states.size(); ++r)
        if (IsRecordStatus(states[r])) present.insert(codes[r]);
    int missing = 0;
    for (size_t r = 0; r < held.states.size(); ++r)
        if (held.states[r] == RecordStatusLive && !present.count(held.codes[r])) ++missing;
    if (missing == 0) return ReleaseHeldCopy(path);
    if (!FirstAskAbout(path)) return;
    OfferSafetyCopy(archive, path,
                    ArchiveLabel(archive) + " non ha " + std::to_string(missing) + " elementi della copia di " +
                        "sicurezza " + core::GetFileNameOfPath(held.copy.path) +
                        ", tenuta da parte per decidere a questo avvio.",
                    held.copy);
}

// A record file of whole records that holds fewer records than its newest safety copy has live ones
// has lost records (cut short by a crash, a full disk, a copy by hand): no save of the program ever
// makes it shorter than that. Only sizes are looked at unless the copy is the longer file.
void CheckAgainstNewestSafetyCopy(const RecArchivio& archive, const std::string& path, long long records) {
    const int recordSize = GetRecordSize(archive.TP_ARC);
    const long long size = records * recordSize;
    const long long mainModified = platform::FileModifiedTime(path);
    bool longer = false;
    for (const SafetyCopy& c : ListSafetyCopies(path))
        if (c.modified >= 0 && c.modified <= mainModified && c.size > size) longer = true;
    if (!longer) return;
    WholeCopy copy;
    if (!FindNewestWholeCopy(path, archive.TP_ARC, copy) || copy.live <= records || !FirstAskAbout(path)) return;
    OfferSafetyCopy(archive, path,
                    ArchiveLabel(archive) + " \xE8 incompleto su disco: ha " + std::to_string(records) +
                        " record, la copia di sicurezza " + core::GetFileNameOfPath(copy.copy.path) + " ne ha " +
                        std::to_string(copy.live) + ".",
                    copy.copy);
}

// The newest whole copy of a damaged structure file that fits its record file (the record size of its
// size class divides the record file's size).
bool FindStructureCopy(const std::string& structurePath, const std::string& recordPath, SafetyCopy& found) {
    const long long recordBytes = platform::FileSize(recordPath);
    bool any = false;
    for (const char* extension : StructureCopyExtensions) {
        const SafetyCopy c = DescribeCopy(SiblingName(structurePath, extension));
        if (c.modified < 0 || (any && c.modified <= found.modified)) continue;
        const int recordSize = StructureFileRecordSize(c.path);
        if (recordSize <= 0 || (recordBytes > 0 && recordBytes % recordSize != 0)) continue;
        found = c;
        any = true;
    }
    return any;
}

}  // namespace

std::string DamagedRecordFileName(const std::string& recordPath) { return core::RemoveExtension(recordPath) + ".Dan"; }

std::string HeldSafetyCopyName(const std::string& recordPath) { return SiblingName(recordPath, "Srt"); }

std::string DamagedStructureFileName(const std::string& structurePath) {
    return core::RemoveExtension(structurePath) + ".Dak";
}

void ResetDamagedArchiveAnswers() {
    g_damagedAsked.clear();
    g_tailsTold.clear();
}

std::string NextSafetyCopyName(const std::string& recordPath) {
    // A free name first, else the oldest copy (never the newest, so the last good state before this
    // save always survives it).
    const std::vector<SafetyCopy> copies = ListSafetyCopies(recordPath);
    for (const SafetyCopy& c : copies)
        if (c.modified < 0) return c.path;
    return std::min_element(copies.begin(), copies.end(),
                            [](const SafetyCopy& a, const SafetyCopy& b) { return a.modified < b.modified; })
        ->path;
}

bool ReadRecordStates(const platform::RecordFile& file, int sizeClass, std::vector<int32_t>& codes,
                      std::string& states) {
    const int32_t total = file.Count();
    const int recordSize = static_cast<int>(file.RecordSize());
    if (total < 0 || recordSize != GetRecordSize(sizeClass)) return false;
    const int perBlock = std::max(1, kCopyBlockBytes / recordSize);
    codes.assign(static_cast<size_t>(total), 0);
    states.assign(static_cast<size_t>(total), UnsoundRecordState);
    const std::vector<int>& chunks = GetChunkCapacities(sizeClass);
    std::string block;
    for (int32_t first = 0; first < total; first += perBlock) {
        const int32_t n = std::min<int32_t>(perBlock, total - first);
        block.resize(static_cast<size_t>(n) * static_cast<size_t>(recordSize));
        if (!file.ReadMany(first, n, block.data())) return false;
        for (int32_t k = 0; k < n; ++k) {
            const char* bytes = block.data() + static_cast<size_t>(k) * static_cast<size_t>(recordSize);
            const auto r = static_cast<size_t>(first + k);
            codes[r] = platform::GetI32(bytes);
            states[r] = IsSoundArchiveRecord(chunks, bytes) ? bytes[4] : UnsoundRecordState;
        }
    }
    return true;
}

bool CheckStructureBeforeLoad(const RecArchivio& archive, const std::string& baseName, bool* restored) {
    if (restored) *restored = false;
    const std::string path = platform::FindPathCaseInsensitive(ArchiveStructurePath(baseName));
    if (!platform::FileExists(path)) return true;  // the reader tells a missing structure
    const std::string damage = StructureFileDamage(path);
    if (damage.empty()) return true;
    if (!FirstAskAbout(path)) return false;
    const std::string why = "La struttura dell'archivio " + baseName + " (" + core::GetFileNameOfPath(path) +
                            ") \xE8 danneggiata: " + damage + ".";
    const std::string recordPath =
        platform::FindPathCaseInsensitive(core::RemoveExtension(path) + core::kArchiveRecordsEnding);
    SafetyCopy copy;
    if (!FindStructureCopy(path, recordPath, copy)) {
        core::ReportError(why + "\r\nNon ci sono copie di sicurezza integre della struttura: l'archivio non \xE8 " +
                          "caricato. Ripristinare gli archivi da un salvataggio.");
        return false;
    }
    const std::string copyName = core::GetFileNameOfPath(copy.path);
    if (!core::AskYesNo(why + "\r\nVuoi usare la copia di sicurezza " + copyName + " del " +
                        CopyTimeText(copy.modified) + "? La struttura com'\xE8 ora resta in " +
                        core::GetFileNameOfPath(DamagedStructureFileName(path)) + ".")) {
        core::ReportError("L'archivio " + baseName + " non \xE8 caricato: la sua struttura \xE8 danneggiata.");
        return false;
    }
    const int slot = LockSlotOfArchive(archive);
    if (core::LockSlot(slot, false)) {
        core::ReportUnlessWaitGivenUp("Impossibile ripristinare la struttura dell'archivio " + baseName +
                                      ": \xE8 in uso.");
        return false;
    }
    std::string bytes;
    const bool ok = platform::ReadWholeFile(copy.path, kMaxStructureBytes, bytes).Ok() &&
                    ReplaceDamagedFile(path, bytes, DamagedStructureFileName(path));
    // The other workstations read the archive again, with the structure now in place.
    core::UnlockSlot(slot, ok, false);
    if (!ok)
        core::ReportError("Impossibile ripristinare la struttura dell'archivio " + baseName +
                          " dalla copia di sicurezza " + copyName + ".");
    if (restored) *restored = ok;
    return ok;
}

int32_t CheckRecordFileBeforeLoad(RecArchivio& archive) {
    RepairIncompleteRecordFile(archive);
    const int recordSize = GetRecordSize(archive.TP_ARC);
    if (recordSize <= 0) return 0;
    const std::string path = platform::FindPathCaseInsensitive(GetArchiveRecordFilePath(archive));
    const long long size = platform::FileSize(path);
    if (size < 0) return 0;
    if (platform::FileExists(HeldSafetyCopyName(path)))
        CheckAgainstHeldCopy(archive, path);
    else
        CheckAgainstNewestSafetyCopy(archive, path, size / recordSize);
    WholeCopy held;
    return ReadWholeCopy(DescribeCopy(HeldSafetyCopyName(path)), archive.TP_ARC, held) ? held.highestCode : 0;
}

bool OfferCopyForDamagedRecords(RecArchivio& archive, int invalid) {
    const std::string path = platform::FindPathCaseInsensitive(GetArchiveRecordFilePath(archive));
    if (GetRecordSize(archive.TP_ARC) <= 0 || !FirstAskAbout(path)) return false;
    const std::string why = ArchiveLabel(archive) + " \xE8 danneggiato su disco: " + std::to_string(invalid) +
                            " record non sono leggibili.";
    WholeCopy copy;
    if (!ChooseCopyToOffer(path, archive.TP_ARC, copy)) {
        core::ShowWarning(why + "\r\nNon ci sono copie di sicurezza integre: sono letti solo i record integri.");
        return false;
    }
    return OfferSafetyCopy(archive, path, why, copy.copy);
}

long long SafetyCopyBytes(const std::string& recordPath) {
    long long bytes = 0;
    for (const SafetyCopy& c : ListSafetyCopies(recordPath)) bytes += std::max(c.size, 0LL);
    return bytes;
}

long long DropOtherSafetyCopies(const std::string& recordPath, const std::string& kept) {
    long long freed = 0;
    for (const SafetyCopy& c : ListSafetyCopies(recordPath)) {
        if (c.size < 0 || platform::NativePath(c.path) == platform::NativePath(kept)) continue;
        if (platform::RemoveFile(c.path)) freed += c.size;
    }
    return freed;
}

std::vector<std::string> RemoveArchiveFolderLeftovers() {
    std::vector<std::string> removed;
    // Another workstation may be writing its temporary files or its layout change right now.
    if (core::MultiWorkstationEnabled && !core::ConnectedOtherWorkstations().empty()) return removed;
    // The temporaries of a settings save still to be finished (the archives' options and tables are among its
    // files) are its own: kept, all of them when its note cannot be read.
    std::vector<std::string> settingsInUse;
    const bool settingsKnown = core::SettingsSaveTemporariesInUse(settingsInUse);
    const std::string folder = core::ResolveFolderOrData(core::ArchivesFolder);
    for (const platform::FolderEntry& entry : platform::ListFolder(folder, false)) {
        if (entry.folder) continue;
        bool leftover = platform::IsTemporaryFileName(entry.name) && settingsKnown &&
                        core::IsSettingsSaveLeftover(core::JoinToFolder(folder, entry.name), settingsInUse);
        for (const char* pending : {".A1R.nuovo", ".A1K.nuovo"}) {
            const std::string suffix = pending;
            if (leftover || entry.name.size() <= suffix.size() ||
                core::UpperCase(entry.name.substr(entry.name.size() - suffix.size())) != core::UpperCase(suffix))
                continue;
            // With its marker the change is complete and the next load of the archive finishes it.
            leftover = !IsStructureChangePending(entry.name.substr(0, entry.name.size() - suffix.size()));
        }
        if (leftover && platform::RemoveFile(core::JoinToFolder(folder, entry.name))) removed.push_back(entry.name);
    }
    return removed;
}

}  // namespace archives
