#include "archives/archive_load.h"

#include <QDateTime>
#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "archives/background_load.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "core/company_data.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "platform/file_find.h"
#include "platform/byte_codec.h"
#include "platform/cp1252.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace archives {

namespace {

// Records read per block while loading: large reads, and no copy of the whole file in memory.
constexpr int kLoadBlockBytes = 1 << 20;

// The article roles that show costs and margins.
constexpr int kArticleCostRoles[] = {15, 28, 29, 30, 31, 33, 41, 43, 44, 52, 60, 61};

bool FieldIsBlank(const RecArchivio& archive, const ELEM& element, int n) {
    if (n < 1 || n > archive.Arita) return true;
    const INF_CAMPI& f = archive.DatiCampi[n];
    const std::string_view text = element.STR_ELEM.s;
    const size_t start = f.InizioCampo > 0 ? static_cast<size_t>(f.InizioCampo - 1) : 0;
    if (start >= text.size() || f.LunghCampo <= 0) return true;
    const size_t end = std::min(text.size(), start + static_cast<size_t>(f.LunghCampo));
    for (size_t i = start; i < end; ++i) {
        if (static_cast<unsigned char>(text[i]) > ' ') return false;
    }
    return true;
}

// Deletes the elements of a list from `first` on.
void DeleteElementList(PuntElem first) {
    while (first) {
        PuntElem next = first->Psucc;
        delete first;
        first = next;
    }
}

bool CompactionWanted(int total, int deleted) {
    // Many (more than 70) and frequent (more than a tenth) deleted records.
    return deleted > 70 && total < 10 * deleted;
}

bool IsRecordStatus(char status) { return status == RecordStatusLive || status == RecordStatusDeleted; }

struct SafetyCopy {
    std::string path;
    long long modified = -1;  // -1: no such copy
    long long size = -1;
};

// Damaged record files whose safety copy the user did not want, by path: not offered again this run.
std::set<std::string> g_damagedKept;

std::vector<SafetyCopy> ListSafetyCopies(const std::string& recordPath) {
    std::vector<SafetyCopy> copies;
    for (const char* extension : RecordSafetyCopyExtensions) {
        SafetyCopy c;
        c.path = platform::FindPathCaseInsensitive(core::RemoveExtension(recordPath) + "." + extension);
        c.modified = platform::FileModifiedTime(c.path);
        c.size = platform::FileSize(c.path);
        copies.push_back(std::move(c));
    }
    return copies;
}

// Code and status of every record of a record file, read in large blocks.
bool ReadRecordPrefixes(const platform::RecordFile& file, std::vector<int32_t>& codes, std::string& states) {
    const int32_t total = file.Count();
    const int recordSize = static_cast<int>(file.RecordSize());
    const int perBlock = std::max(1, kLoadBlockBytes / recordSize);
    codes.assign(static_cast<size_t>(total), 0);
    states.assign(static_cast<size_t>(total), RecordStatusDeleted);
    std::string block;
    for (int32_t first = 0; first < total; first += perBlock) {
        const int32_t n = std::min<int32_t>(perBlock, total - first);
        block.resize(static_cast<size_t>(n) * static_cast<size_t>(recordSize));
        if (!file.ReadMany(first, n, block.data())) return false;
        for (int32_t k = 0; k < n; ++k) {
            const char* bytes = block.data() + static_cast<size_t>(k) * static_cast<size_t>(recordSize);
            codes[static_cast<size_t>(first + k)] = platform::GetI32(bytes);
            states[static_cast<size_t>(first + k)] = bytes[4];
        }
    }
    return true;
}

// The new record file, written under the exclusive lock from the file as it is now and the list in
// memory. The records written are those on file: another workstation may have changed, added or
// deleted elements since this list was loaded, and none of that is lost. An element is found at its
// record number when the code there is still its own, else by its code (the file was rewritten
// meanwhile); one that is gone or deleted on file is dropped; live records that no element of the
// list stands for (added elsewhere) follow the list's records, and join the list.
bool RewriteRecordFile(RecArchivio& archive) {
    const int recordSize = GetRecordSize(archive.TP_ARC);
    const std::string path = platform::FindPathCaseInsensitive(GetArchiveRecordFilePath(archive));
    platform::RecordFile current(static_cast<size_t>(std::max(recordSize, 1)));
    std::vector<int32_t> codes;
    std::string states;
    if (recordSize <= 0 || !current.Open(path, platform::FileAccess::Read) ||
        !ReadRecordPrefixes(current, codes, states)) {
        core::ShowErrorWith("Nell'apertura dell'archivio ", archive.NOME_ARCH7);
        return false;
    }
    const auto total = static_cast<int32_t>(codes.size());
    auto live = [&](int32_t r) { return states[static_cast<size_t>(r)] == RecordStatusLive; };
    const bool damaged = std::any_of(states.begin(), states.end(), [](char c) { return !IsRecordStatus(c); });
    std::unordered_multimap<int32_t, int32_t> liveByCode;
    for (int32_t r = 0; r < total; ++r)
        if (live(r)) liveByCode.emplace(codes[static_cast<size_t>(r)], r);
    std::vector<char> used(static_cast<size_t>(total), 0);
    auto locate = [&](const ELEM& e) -> int32_t {
        const int32_t r = e.NUM_REC;
        if (r >= 0 && r < total && !used[static_cast<size_t>(r)] && codes[static_cast<size_t>(r)] == e.CodiceInt)
            return live(r) ? r : -1;
        const auto range = liveByCode.equal_range(e.CodiceInt);
        for (auto it = range.first; it != range.second; ++it)
            if (!used[static_cast<size_t>(it->second)]) return it->second;
        return -1;
    };
    std::vector<PuntElem> list, dropped;
    std::vector<int32_t> sources;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        const int32_t r = locate(*e);
        if (r < 0) {
            dropped.push_back(e);
            continue;
        }
        used[static_cast<size_t>(r)] = 1;
        list.push_back(e);
        sources.push_back(r);
    }
    const size_t listed = list.size();
    for (int32_t r = 0; r < total; ++r)
        if (!used[static_cast<size_t>(r)] && live(r)) sources.push_back(r);

    platform::WholeFileWriter out;
    bool ok = out.Open(path).Ok();
    std::string record(static_cast<size_t>(recordSize), '\0');
    std::vector<RecordText> texts(sources.size());
    for (size_t i = 0; i < sources.size() && ok; ++i) {
        ok = current.Read(sources[i], record.data()).Ok();
        if (!ok) break;
        int code = 0;
        char status = 0;
        DecodeArchiveRecord(archive.TP_ARC, record.data(), code, status, texts[i]);
        if (i >= listed) {
            auto* element = new ELEM;
            element->CodiceInt = code;
            list.push_back(element);
        }
        record[4] = RecordStatusLive;
        out.Write(record);
    }
    current.Close();

    // The old file is kept as a safety copy: snapshot it, put the new file in its place, then give the
    // snapshot its safety name. A failure at any step leaves the old file where it was.
    std::string snapshot;
    ok = ok && platform::SnapshotFile(path, snapshot);
    ok = ok && out.Commit();
    if (!ok) {
        out.Cancel();
        if (!snapshot.empty()) (void)platform::RemoveFile(snapshot);
        for (size_t i = listed; i < list.size(); ++i) delete list[i];
        core::ShowErrorWith("Impossibile salvare l'archivio ", archive.NOME_ARCH7);
        return false;
    }
    // A file holding records that cannot be records never takes the place of a safety copy.
    const std::string kept = damaged ? DamagedRecordFileName(path) : NextSafetyCopyName(path);
    if (!platform::ReplaceFile(snapshot, kept)) (void)platform::RemoveFile(snapshot);

    // The list now says what the file holds.
    for (size_t i = 0; i < list.size(); ++i) {
        PuntElem e = list[i];
        e->STR_ELEM.s = std::move(texts[i]);
        e->NUM_REC = static_cast<int>(i);
        e->Pprec = i ? list[i - 1] : nullptr;
        e->Psucc = i + 1 < list.size() ? list[i + 1] : nullptr;
        archive.MAX_NUMCOD_EL = std::max(archive.MAX_NUMCOD_EL, e->CodiceInt);
    }
    archive.PE = list.empty() ? nullptr : list.front();
    for (PuntElem e : dropped) {
        if (archive.PElemtr == e) archive.PElemtr = nullptr;
        delete e;
    }
    archive.NUM_EL_ARCH = static_cast<int>(list.size());
    archive.DAT.ArchModifOk = true;
    return true;
}

// A record file rebuilt from its own sound records (whole, each one a record), in their order, and the
// live records of a safety copy whose codes it lacks (`added` counts them). A missing file has no
// records of its own. False when a file could not be read.
bool BuildFromSafetyCopy(const std::string& path, int recordSize, const std::string& copyPath, std::string& bytes,
                         size_t& added) {
    const auto size = static_cast<size_t>(recordSize);
    platform::RecordFile main(size), copy(size);
    std::vector<int32_t> mainCodes, copyCodes;
    std::string mainStates, copyStates;
    const bool mainRead = !platform::FileExists(path) || (main.Open(path, platform::FileAccess::Read) &&
                                                          ReadRecordPrefixes(main, mainCodes, mainStates));
    if (!mainRead || !copy.Open(copyPath, platform::FileAccess::Read) ||
        !ReadRecordPrefixes(copy, copyCodes, copyStates))
        return false;
    bytes.clear();
    added = 0;
    std::unordered_set<int32_t> present;
    const auto total = static_cast<int32_t>(mainStates.size());
    const int perBlock = std::max(1, kLoadBlockBytes / recordSize);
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

// The rebuilt bytes in place of the record file; with `keepAs` the file as it was is kept under that
// name (a snapshot made first, named only once the new file is in place).
bool ReplaceRecordFile(const std::string& path, const std::string& bytes, const std::string& keepAs) {
    std::string snapshot;
    bool ok = keepAs.empty() || !platform::FileExists(path) || platform::SnapshotFile(path, snapshot);
    ok = ok && platform::SaveWholeFile(path, bytes);
    if (!snapshot.empty() && (!ok || !platform::ReplaceFile(snapshot, keepAs))) (void)platform::RemoveFile(snapshot);
    return ok;
}

// A record file left incomplete (emptied, cut short or missing after a crash in the middle of a save
// of an older program) is rebuilt from its whole records and the live records of the newest whole
// safety copy that it lacks, and the user is told. A file of whole records only, or one to which the
// safety copies add nothing, is left alone.
void RepairIncompleteRecordFile(RecArchivio& archive) {
    const int recordSize = GetRecordSize(archive.TP_ARC);
    if (recordSize <= 0) return;
    const std::string path = platform::FindPathCaseInsensitive(GetArchiveRecordFilePath(archive));
    const long long size = platform::FileSize(path);
    if (size > 0 && size % recordSize == 0) return;
    const std::vector<SafetyCopy> copies = ListSafetyCopies(path);
    const SafetyCopy* newest = nullptr;
    for (const SafetyCopy& c : copies)
        if (c.size > 0 && c.size % recordSize == 0 && (!newest || c.modified > newest->modified)) newest = &c;
    if (!newest) return;

    const int slot = static_cast<unsigned char>(GetArchiveLockId(archive));
    if (core::LockSlot(slot, false)) return;
    std::string bytes;
    size_t added = 0;
    if (!BuildFromSafetyCopy(path, recordSize, newest->path, bytes, added) || added == 0) {
        core::UnlockSlot(slot, false, false);
        return;
    }
    const bool ok = ReplaceRecordFile(path, bytes, {});
    core::UnlockSlot(slot, ok, false);
    const std::string copyName = core::GetFileNameOfPath(newest->path);
    if (ok)
        core::ShowWarning("L'archivio " + archive.NOME_ARCH7 + " era incompleto su disco (salvataggio interrotto): " +
                          std::to_string(added) + " elementi sono stati ripristinati dalla copia di sicurezza " +
                          copyName + ".");
    else
        core::ReportError("L'archivio " + archive.NOME_ARCH7 + " \xE8 incompleto su disco e non \xE8 stato possibile "
                          "ripristinarlo dalla copia di sicurezza " + copyName + ".");
}

// A safety copy read whole: every record's code and status.
struct WholeCopy {
    SafetyCopy copy;
    std::vector<int32_t> codes;
    std::string states;
    int32_t live = 0;
};

// The newest safety copy that is whole (whole records, each one a record) and no newer than the record
// file itself (a copy newer than the file it stands behind belongs to other data: the file came back
// from a backup).
bool FindNewestWholeCopy(const std::string& path, int recordSize, WholeCopy& found) {
    std::vector<SafetyCopy> copies = ListSafetyCopies(path);
    std::sort(copies.begin(), copies.end(),
              [](const SafetyCopy& a, const SafetyCopy& b) { return a.modified > b.modified; });
    const long long mainModified = platform::FileModifiedTime(path);
    for (const SafetyCopy& c : copies) {
        if (c.modified < 0 || c.size <= 0 || c.size % recordSize != 0) continue;
        if (mainModified >= 0 && c.modified > mainModified) continue;
        platform::RecordFile file(static_cast<size_t>(recordSize));
        WholeCopy candidate;
        if (!file.Open(c.path, platform::FileAccess::Read) ||
            !ReadRecordPrefixes(file, candidate.codes, candidate.states))
            continue;
        if (!std::all_of(candidate.states.begin(), candidate.states.end(), IsRecordStatus)) continue;
        candidate.copy = c;
        candidate.live =
            static_cast<int32_t>(std::count(candidate.states.begin(), candidate.states.end(), RecordStatusLive));
        found = std::move(candidate);
        return true;
    }
    return false;
}

std::string CopyTimeText(long long modified) {
    return platform::FromQt(QDateTime::fromMSecsSinceEpoch(modified / 1000000).toString("dd/MM/yyyy HH:mm"));
}

// A record file found damaged (`why`): the newest whole safety copy is offered. Accepted, the file is
// rebuilt from its own sound records and the live records of the copy that it lacks, and the damaged
// file is kept as "<base>.Dan". True when the file was rebuilt.
bool OfferNewestSafetyCopy(RecArchivio& archive, const std::string& why) {
    const int recordSize = GetRecordSize(archive.TP_ARC);
    const std::string path = platform::FindPathCaseInsensitive(GetArchiveRecordFilePath(archive));
    const std::string key = platform::NativePath(path);
    if (recordSize <= 0 || g_damagedKept.count(key)) return false;
    g_damagedKept.insert(key);
    WholeCopy copy;
    if (!FindNewestWholeCopy(path, recordSize, copy)) {
        core::ShowWarning(why + "\r\nNon ci sono copie di sicurezza integre: sono letti solo i record integri.");
        return false;
    }
    const std::string kept = core::GetFileNameOfPath(DamagedRecordFileName(path));
    if (!core::AskYesNo(why + "\r\nVuoi ricostruirlo con la copia di sicurezza " +
                        core::GetFileNameOfPath(copy.copy.path) + " del " + CopyTimeText(copy.copy.modified) +
                        "? L'archivio com'\xE8 ora resta in " + kept + "."))
        return false;

    const int slot = static_cast<unsigned char>(GetArchiveLockId(archive));
    if (core::LockSlot(slot, false)) {
        core::ReportError("Impossibile ricostruire l'archivio " + archive.NOME_ARCH7 + ": \xE8 in uso.");
        return false;
    }
    std::string bytes;
    size_t added = 0;
    const bool ok = BuildFromSafetyCopy(path, recordSize, copy.copy.path, bytes, added) &&
                    ReplaceRecordFile(path, bytes, DamagedRecordFileName(path));
    core::UnlockSlot(slot, ok, false);
    if (!ok)
        core::ReportError("Impossibile ricostruire l'archivio " + archive.NOME_ARCH7 + " dalla copia di sicurezza.");
    return ok;
}

// A record file of whole records that holds fewer records than its newest safety copy has live ones
// has lost records (cut short by a crash, a full disk, a copy by hand): no save of the program ever
// makes it shorter than that. Only sizes are looked at unless the copy is the longer file.
void CheckAgainstNewestSafetyCopy(RecArchivio& archive) {
    const int recordSize = GetRecordSize(archive.TP_ARC);
    if (recordSize <= 0) return;
    const std::string path = platform::FindPathCaseInsensitive(GetArchiveRecordFilePath(archive));
    const long long size = platform::FileSize(path);
    if (size < 0 || size % recordSize != 0) return;
    const long long records = size / recordSize;
    const long long mainModified = platform::FileModifiedTime(path);
    bool longer = false;
    for (const SafetyCopy& c : ListSafetyCopies(path))
        if (c.modified >= 0 && c.modified <= mainModified && c.size > size) longer = true;
    if (!longer) return;
    WholeCopy copy;
    if (!FindNewestWholeCopy(path, recordSize, copy) || copy.live <= records) return;
    OfferNewestSafetyCopy(archive, "L'archivio " + archive.NOME_ARCH7 + " \xE8 incompleto su disco: ha " +
                                       std::to_string(records) + " record, la copia di sicurezza " +
                                       core::GetFileNameOfPath(copy.copy.path) + " ne ha " +
                                       std::to_string(copy.live) + ".");
}

}  // namespace

void ResetDamagedArchiveAnswers() { g_damagedKept.clear(); }

std::string DamagedRecordFileName(const std::string& recordPath) { return core::RemoveExtension(recordPath) + ".Dan"; }

std::string NextSafetyCopyName(const std::string& recordPath) {
    // A free name first, else the oldest copy (never the newest, so the last good state before this
    // save always survives it).
    const std::vector<SafetyCopy> copies = ListSafetyCopies(recordPath);
    for (const SafetyCopy& c : copies)
        if (c.modified < 0) return c.path;
    return std::min_element(copies.begin(), copies.end(), [](const SafetyCopy& a, const SafetyCopy& b) {
               return a.modified < b.modified;
           })->path;
}

namespace {

void ReadRecordBlocks(const ArchiveRecordsToRead& source, int recordSize, const std::function<bool()>& goOn,
                      ArchiveRecordsRead& records) {
    const int perBlock = std::max(1, kLoadBlockBytes / recordSize);
    PuntElem tail = nullptr;
    std::string block;
    for (int first = 0; first < source.total; first += perBlock) {
        if (goOn && !goOn()) return;
        const int n = std::min(perBlock, source.total - first);
        block.resize(static_cast<size_t>(n) * static_cast<size_t>(recordSize));
        if (!source.file->ReadMany(first, n, block.data())) return;
        for (int k = 0; k < n; ++k) {
            const char* bytes = block.data() + static_cast<size_t>(k) * recordSize;
            char status = 0;
            if (bytes[4] == RecordStatusDeleted) {
                records.highestCode = std::max(records.highestCode, static_cast<int>(platform::GetI32(bytes)));
                ++records.deleted;
                continue;
            }
            // Zeros or foreign bytes where a record should be: never an element.
            if (bytes[4] != RecordStatusLive) {
                ++records.invalid;
                continue;
            }
            // The element, then its text right after it: the list is laid out in memory as it is walked.
            auto* element = new ELEM;
            if (!DecodeArchiveRecord(source.sizeClass, bytes, element->CodiceInt, status, element->STR_ELEM.s)) {
                records.damaged = true;
            }
            records.highestCode = std::max(records.highestCode, element->CodiceInt);
            element->NUM_REC = first + k;
            element->Pprec = tail;
            if (tail) tail->Psucc = element;
            else records.first = element;
            tail = element;
            ++records.count;
        }
    }
    records.read = true;
}

}  // namespace

ArchiveRecordsRead ReadArchiveRecords(const ArchiveRecordsToRead& source, const std::function<bool()>& goOn) {
    ArchiveRecordsRead records;
    records.total = source.total;
    const int recordSize = GetRecordSize(source.sizeClass);
    if (!source.file || source.total < 0 || recordSize <= 0) return records;
    ReadRecordBlocks(source, recordSize, goOn, records);
    // The blocks the old elements gave back are filled by now; what is left of them the system may take.
    SettleElementMemory();
    return records;
}

void FreeArchiveRecordsRead(ArchiveRecordsRead& records) {
    DeleteElementList(records.first);
    records.first = nullptr;
    records.count = 0;
}

bool LoadArchive(RecArchivio& archive, const std::string& baseName, bool compactAllowed, bool showErrors) {
    FinishBackgroundLoadNow();
    ArchiveRecordsToRead source;
    if (!BeginArchiveLoad(archive, baseName, showErrors, source)) return false;
    ArchiveRecordsRead records = ReadArchiveRecords(source);
    return FinishArchiveLoad(archive, baseName, compactAllowed, showErrors, records);
}

bool BeginArchiveLoad(RecArchivio& archive, const std::string& baseName, bool showErrors, ArchiveRecordsToRead& source) {
    source = {};
    if (archive.NUM_APRI > 0) {
        // A file left open would keep its lock slot taken for the whole run.
        archive.NUM_APRI = 1;
        CloseArchiveRecordFile(archive);
    }
    archive.NUM_APRI = 0;
    FreeArchiveElements(archive);
    archive.DAT.MaskNumPrecRic = 0;
    // A change of layout stopped after its files were complete is finished first: its structure and
    // its records belong together.
    if (!CompletePendingStructureChange(archive, baseName)) return false;
    if (!LoadArchiveStructure(baseName, archive.Arita, archive.TP_ARC, archive.NUMARCH, archive.DatiCampi)) {
        return false;
    }
    HideArticleCostFields(archive);
    archive.NOME_ARCH7 = baseName;
    DecodeLegacyFieldLayout(archive);
    RebuildActiveFieldMaps(archive);

    RepairIncompleteRecordFile(archive);
    CheckAgainstNewestSafetyCopy(archive);
    if (!OpenArchiveRecordFile(archive, showErrors, true)) return false;
    archive.MAX_NUMCOD_EL = 0;
    archive.NUM_EL_ARCH = 0;
    source.file = ArchiveRecordFileOf(archive);
    source.sizeClass = archive.TP_ARC;
    source.total = CountArchiveRecords(archive);
    return true;
}

bool FinishArchiveLoad(RecArchivio& archive, const std::string& baseName, bool compactAllowed, bool showErrors,
                       ArchiveRecordsRead& records) {
    CloseArchiveRecordFile(archive);
    archive.MAX_NUMCOD_EL = std::max(archive.MAX_NUMCOD_EL, records.highestCode);
    if (!records.read) {
        FreeArchiveRecordsRead(records);
        FreeArchiveElements(archive);
        if (showErrors) core::ShowErrorWith("Nella lettura dell'archivio ", baseName);
        return false;
    }
    if (records.invalid > 0 &&
        OfferNewestSafetyCopy(archive, "L'archivio " + baseName + " \xE8 danneggiato su disco: " +
                                           std::to_string(records.invalid) + " record non sono leggibili.")) {
        // Read again, rebuilt.
        FreeArchiveRecordsRead(records);
        if (!OpenArchiveRecordFile(archive, showErrors, true)) return false;
        ArchiveRecordsToRead again;
        again.file = ArchiveRecordFileOf(archive);
        again.sizeClass = archive.TP_ARC;
        again.total = CountArchiveRecords(archive);
        records = ReadArchiveRecords(again);
        CloseArchiveRecordFile(archive);
        if (!records.read) {
            FreeArchiveRecordsRead(records);
            if (showErrors) core::ShowErrorWith("Nella lettura dell'archivio ", baseName);
            return false;
        }
    }
    archive.PE = std::exchange(records.first, nullptr);
    archive.NUM_EL_ARCH = records.count;
    const bool damaged = records.damaged || records.invalid > 0;
    if (damaged) core::ShowErrorFramed("Archivio ", baseName, ": alcuni record sono danneggiati");

    if (archive.DAT.TipoArchArticoliOk) LargeArticlesArchive = records.total > 1499;
    const bool mayCompact = !core::MultiWorkstationEnabled || core::IsServerWorkstation;
    // A damaged file is never rewritten on its own: the user first sees what was read.
    if (mayCompact && compactAllowed && !damaged && CompactionWanted(records.total, records.deleted)) SaveArchive(archive);

    LoadLocalArchiveOptions(archive);
    LoadPredefinedFieldNames(archive);
    CheckQuickSearchField(archive);
    return true;
}

bool SaveArchive(RecArchivio& archive) {
    FinishBackgroundLoadNow();
    if (RefuseWhileStructureChangePending(archive.NOME_ARCH7)) return false;
    if (!archive.PE && !core::AskYesNo("L'archivio non ha elementi; confermi aggiornamento")) return false;
    if (archive.NUM_APRI > 0) {
        archive.NUM_APRI = 1;
        CloseArchiveRecordFile(archive);
    }
    const int slot = static_cast<unsigned char>(GetArchiveLockId(archive));
    // Held exclusively for the whole rewrite, and released with a notice: every record number may
    // have changed, so the other workstations reload.
    if (core::LockSlot(slot, false)) {
        core::ReportError("Impossibile salvare l'archivio " + archive.NOME_ARCH7);
        return false;
    }
    const bool saved = RewriteRecordFile(archive);
    core::UnlockSlot(slot, saved, false);
    return saved;
}

bool SaveArchiveDefinition(RecArchivio& archive, bool reload, bool withWait) {
    if (withWait) {
        core::ShowWait("Salvo i dati");
        RefreshFieldTableFlags(archive);
    }
    const bool saved =
        SaveArchiveStructure(archive.NOME_ARCH7, archive.Arita, archive.TP_ARC, archive.NUMARCH, archive.DatiCampi);
    if (reload) LoadArchive(archive, archive.NOME_ARCH7, false, false);
    if (withWait) core::HideWait();
    if (!saved && !core::IsQuitRequested())
        core::ReportError("Impossibile salvare la struttura dell'archivio " + archive.NOME_ARCH7);
    return saved;
}

bool ReloadArchivesIfChanged(int kind, bool freeFirst) {
    if (freeFirst) FreeAllArchiveElements();
    const std::string contactsName =
        core::TrimBlanks(core::ContactsArchiveName).empty() ? std::string("CONTATTI") : core::ContactsArchiveName;
    struct Wanted {
        RecArchivio* archive;
        std::initializer_list<int> kinds;
        std::string name;
    };
    const Wanted wanted[] = {
        {ArticlesArchive, {0, 3, 4, 5}, "ARTICOLI"},
        {ClientsArchive, {1, 3, 4}, "CLIENTI"},
        {SuppliersArchive, {2, 4, 5}, "FORNITOR"},
        {ContactsArchive, {6}, contactsName},
    };
    bool failed = false;
    for (const Wanted& w : wanted) {
        if (!w.archive || std::find(w.kinds.begin(), w.kinds.end(), kind) == w.kinds.end()) continue;
        const int slot = static_cast<unsigned char>(GetArchiveLockId(*w.archive));
        // ClearSlot is asked even for an empty list, so that a pending notice is consumed by this load.
        const bool changed = core::ClearSlot(slot);
        if (w.archive->PE && !changed) continue;
        if (LoadArchive(*w.archive, w.name, false, true)) {
            RefreshFieldTableFlags(*w.archive);
        } else {
            failed = true;
        }
    }
    return failed;
}

bool EnsureArchiveLoaded(int kind) {
    if (!ReloadArchivesIfChanged(kind, false)) return true;
    core::ReportError("Archivio " + GetArchiveKindPluralName(kind) + " non trovato");
    return false;
}

bool IsArticleCostField(const RecArchivio& archive, int n) {
    if (!archive.DAT.TipoArchArticoliOk || n < 1) return false;
    for (int p : kArticleCostRoles)
        if (MapPredefinedField(archive, p) == n) return true;
    return false;
}

void HideArticleCostFields(RecArchivio& archive) {
    if (CostFieldsState <= 0 || !archive.DAT.TipoArchArticoliOk) return;
    if (core::CanUnlockArchives()) {
        CostFieldsState = 0;
        return;
    }
    CostFieldsState = 2;
    for (int p : kArticleCostRoles) {
        const int n = MapPredefinedField(archive, p);
        if (n < 1 || n > archive.Arita) continue;
        archive.DatiCampi[n].CampoAttivoOk_0Ana1Ric_Def = {false, false};
        archive.DatiCampi[n].CampoAttivoOk_0Ana1Ric_Att = {false, false};
    }
    RebuildActiveFieldMaps(archive);
}

void RebuildActiveFieldMap(RecArchivio& archive, int view) {
    const int n = std::clamp(archive.Arita, 0, MaxArchiveFields);
    for (INF_CAMPI& f : archive.DatiCampi) {
        f.CorrDaNumAAtt12_0Ana1Ric[view] = 0;
        f.CorrDaAttANum21_0Ana1Ric[view] = 0;
    }
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        if (!archive.DatiCampi[i].CampoAttivoOk_0Ana1Ric_Att[view]) continue;
        ++k;
        archive.DatiCampi[i].CorrDaNumAAtt12_0Ana1Ric[view] = k;
        archive.DatiCampi[k].CorrDaAttANum21_0Ana1Ric[view] = i;
    }
    if (k == 0) {
        // A view with no active field would show nothing at all: every field becomes active.
        for (int i = 1; i <= n; ++i) {
            archive.DatiCampi[i].CampoAttivoOk_0Ana1Ric_Att[view] = true;
            archive.DatiCampi[i].CorrDaNumAAtt12_0Ana1Ric[view] = i;
            archive.DatiCampi[i].CorrDaAttANum21_0Ana1Ric[view] = i;
        }
        k = n;
    }
    archive.AritaAtt2_0Ana1Ric[view] = k;
}

void RebuildActiveFieldMaps(RecArchivio& archive) {
    RebuildActiveFieldMap(archive, 0);
    RebuildActiveFieldMap(archive, 1);
}

void CheckQuickSearchField(RecArchivio& archive) {
    if (!archive.DAT.GestRicercaRapidaOk) return;
    bool any = false;
    for (PuntElem e = archive.PE; e && !any; e = e->Psucc) any = !FieldIsBlank(archive, *e, archive.DAT.iNcRicRapd);
    archive.DAT.ParGestireRicercaRapidaOk = any;
    UpdateQuickSearchFlag(archive);
}

PuntElem FindLastElement(PuntElem element) {
    if (!element) return nullptr;
    while (element->Psucc) element = element->Psucc;
    return element;
}

int CountElements(PuntElem element) {
    int n = 0;
    for (; element; element = element->Psucc) ++n;
    return n;
}

int CountHitElements(PuntElem element) {
    int n = 0;
    for (; element; element = element->Psucc) n += element->ValidoGrd ? 1 : 0;
    return n;
}

int CountSelectedElements(PuntElem element) {
    int n = 0;
    for (; element; element = element->Psucc) n += element->ValidoSel ? 1 : 0;
    return n;
}

void SetAllElementsHit(PuntElem element, bool value) {
    for (; element; element = element->Psucc) element->ValidoGrd = value;
}

void MarkFirstElementsHit(PuntElem element, int n) {
    for (int i = 0; element; element = element->Psucc, ++i) element->ValidoGrd = i < n;
}

void MarkLastElementsHit(PuntElem element, int n) {
    int i = 0;
    for (PuntElem e = FindLastElement(element); e; e = e->Pprec, ++i) e->ValidoGrd = i < n;
}

void SetAllElementsSelected(PuntElem element, bool value) {
    for (; element; element = element->Psucc) element->ValidoSel = value;
}

void SetAllElementsHitAndSelected(PuntElem element, bool value) {
    for (; element; element = element->Psucc) element->ValidoGrd = element->ValidoSel = value;
}

void FreeArchiveElements(RecArchivio& archive) {
    DeleteElementList(archive.PE);
    archive.PE = nullptr;
    archive.PElemtr = nullptr;
}

void FreeAllArchiveElements() { ForEachArchive([](RecArchivio& a) { FreeArchiveElements(a); }); }

}  // namespace archives
