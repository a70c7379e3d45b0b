#include "archives/archive_load.h"

#include "archives/element_index.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "archives/background_load.h"
#include "archives/field_references.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/restored_layouts.h"
#include "archives/safety_copies.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "platform/file_find.h"
#include "platform/byte_codec.h"
#include "platform/record_file.h"
#include "platform/whole_file.h"

namespace archives {

namespace {

// Records read per block while loading: large reads, and no copy of the whole file in memory.
constexpr int kLoadBlockBytes = 1 << 20;

// A structure put back from its safety copy during a load, when this run held the archive's layout
// before: what names its fields follows the copy's layout once the load is done (FinishArchiveLoad).
std::unordered_map<const RecArchivio*, FieldChange>& RestoredLayoutChanges() {
    static std::unordered_map<const RecArchivio*, FieldChange> changes;
    return changes;
}

// The change from the layout the archive holds to the one its structure file now holds.
void NoteRestoredLayout(const RecArchivio& archive, const std::string& baseName) {
    auto fields = std::make_unique<TINF_CAMPI>();
    int count = 0;
    int sizeClass = 0;
    int number = 0;
    ClearFieldDefinitions(*fields);
    if (!LoadArchiveStructure(baseName, count, sizeClass, number, *fields)) return;
    DecodeLegacyFieldLayout(*fields, count);
    RestoredLayoutChanges()[&archive] = LayoutChange(archive, *fields, count);
}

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

// The archive folder gone (a network drive or a disk no longer mounted) is told once, naming it; the lists in
// memory stay as they were read, rather than freed for a load that cannot happen: a list emptied that way
// proposed the first codes again for new elements while the archives on the drive held them.
bool ArchiveFolderReachable() {
    const std::string folder = core::ResolveFolder(core::ArchivesFolder);
    if (core::IsBlank(folder) || platform::FolderExists(folder)) return true;
    core::ReportFailure("La cartella dei dati \"" + core::FolderAsShown(folder) +
                        "\" non \xE8 raggiungibile (disco o rete scollegati)");
    return false;
}

bool CompactionWanted(int total, int deleted) {
    // Many (more than 70) and frequent (more than a tenth) deleted records.
    return deleted > 70 && total < 10 * deleted;
}

// Room on the disk for a new record file of `bytes`: a little more than that is free, or would be with
// the other safety copies gone when `othersMayGo` (they are then removed). Otherwise the user is told
// and nothing is written.
bool MakeRoomForRewrite(const RecArchivio& archive, const std::string& path, long long bytes, bool othersMayGo) {
    const long long needed = bytes + RewriteSpareBytes;
    const long long available = platform::AvailableDiskBytes(path);
    if (available < 0 || available >= needed) return true;
    if (othersMayGo && available + SafetyCopyBytes(path) >= needed) {
        (void)DropOtherSafetyCopies(path, {});
        if (platform::AvailableDiskBytes(path) >= needed) return true;
    }
    auto megabytes = [](long long b) { return std::to_string((b + 999999) / 1000000); };
    core::ReportError("Spazio su disco insufficiente per salvare l'archivio " + archive.NOME_ARCH7 + ": servono " +
                      megabytes(needed) + " MB, ne restano liberi " + megabytes(available) +
                      " MB. L'archivio resta com'era.");
    return false;
}

// The new record file, written under the exclusive lock from the file as it is now and the list in
// memory. The records written are those on file: another workstation may have changed, added or
// deleted elements since this list was loaded, and none of that is lost. An element is found at its
// record number when the code there is still its own, else by its code (the file was rewritten
// meanwhile); one that is gone or deleted on file is dropped; live records that no element of the
// list stands for (added elsewhere) follow the list's records, and join the list.
bool RewriteRecordFile(RecArchivio& archive, SafetyCopies copies) {
    const int recordSize = GetRecordSize(archive.TP_ARC);
    const std::string path = platform::FindPathCaseInsensitive(GetArchiveRecordFilePath(archive));
    platform::RecordFile current(static_cast<size_t>(std::max(recordSize, 1)));
    std::vector<int32_t> codes;
    std::string states;
    if (recordSize <= 0 || !current.Open(path, platform::FileAccess::Read) ||
        !ReadRecordStates(current, archive.TP_ARC, codes, states)) {
        core::ShowErrorWith("Nell'apertura dell'archivio ", archive.NOME_ARCH7);
        return false;
    }
    const auto total = static_cast<int32_t>(codes.size());
    auto live = [&](int32_t r) { return states[static_cast<size_t>(r)] == RecordStatusLive; };
    // Records that cannot be records, or a tail that is no whole record: the file is damaged.
    const bool damaged = std::any_of(states.begin(), states.end(), [](char c) { return !IsRecordStatus(c); }) ||
                         platform::FileSize(path) % recordSize != 0;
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

    // One copy is all a rewrite that only reorders needs: the others go, first when the disk needs
    // their room (the file itself, whole, stays in place until the new one is complete), else after.
    const bool onlyThisCopy = copies == SafetyCopies::OnlyThis && !damaged;
    if (!MakeRoomForRewrite(archive, path, static_cast<long long>(sources.size()) * recordSize, onlyThisCopy))
        return false;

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
    else if (onlyThisCopy)
        (void)DropOtherSafetyCopies(path, kept);

    // The list now says what the file holds.
    ForgetElementIndex(archive);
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

void ReadRecordBlocks(ArchiveRecordsToRead& source, int recordSize, const std::function<bool()>& goOn,
                      ArchiveRecordsRead& records) {
    const int perBlock = std::max(1, kLoadBlockBytes / recordSize);
    const std::vector<int>& chunks = GetChunkCapacities(source.sizeClass);
    PuntElem tail = nullptr;
    if (source.number) records.numbering = BeginListNumbering(source.total, source.highestCode, std::move(source.tables));
    std::string block;
    for (int first = 0; first < source.total; first += perBlock) {
        if (goOn && !goOn()) return;
        const int n = std::min(perBlock, source.total - first);
        block.resize(static_cast<size_t>(n) * static_cast<size_t>(recordSize));
        if (!source.file->ReadMany(first, n, block.data())) return;
        for (int k = 0; k < n; ++k) {
            const char* bytes = block.data() + static_cast<size_t>(k) * recordSize;
            char status = 0;
            // Zeros or foreign bytes where a record should be, whatever their status byte: never an element.
            if (!IsSoundArchiveRecord(chunks, bytes)) {
                ++records.invalid;
                continue;
            }
            if (bytes[4] == RecordStatusDeleted) {
                records.highestCode = std::max(records.highestCode, static_cast<int>(platform::GetI32(bytes)));
                ++records.deleted;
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
            if (records.numbering) NumberReadElement(*records.numbering, element);
            ++records.count;
        }
    }
    records.read = true;
}

}  // namespace

ArchiveRecordsRead ReadArchiveRecords(ArchiveRecordsToRead& source, const std::function<bool()>& goOn) {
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
    records.numbering.reset();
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
    if (!ArchiveFolderReachable()) return false;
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
    // The structure says how the records are read: a damaged one is never used, and with none the
    // archive has no record size (every writer refuses) until a load finds a whole one.
    RestoredLayoutChanges().erase(&archive);
    bool restored = false;
    if (!CheckStructureBeforeLoad(archive, baseName, &restored)) {
        archive.Arita = 0;
        archive.TP_ARC = -1;
        return false;
    }
    // A copy may hold an older layout than the one the formulas, searches and models were made for.
    if (restored && archive.Arita > 0 && archive.NOME_ARCH7 == baseName) NoteRestoredLayout(archive, baseName);
    if (!LoadArchiveStructure(baseName, archive.Arita, archive.TP_ARC, archive.NUMARCH, archive.DatiCampi)) {
        return false;
    }
    HideArticleCostFields(archive);
    archive.NOME_ARCH7 = baseName;
    DecodeLegacyFieldLayout(archive);
    RebuildActiveFieldMaps(archive);

    const int32_t heldCode = CheckRecordFileBeforeLoad(archive);
    if (!OpenArchiveRecordFile(archive, showErrors, true)) return false;
    archive.MAX_NUMCOD_EL = heldCode;
    archive.NUM_EL_ARCH = 0;
    source.file = ArchiveRecordFileOf(archive);
    source.sizeClass = archive.TP_ARC;
    source.total = CountArchiveRecords(archive);
    source.highestCode = heldCode;
    source.tables = TakeListNumbering(archive);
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
    if (records.invalid > 0 && OfferCopyForDamagedRecords(archive, records.invalid)) {
        // Read again, rebuilt.
        FreeArchiveRecordsRead(records);
        if (!OpenArchiveRecordFile(archive, showErrors, true)) return false;
        ArchiveRecordsToRead again;
        again.file = ArchiveRecordFileOf(archive);
        again.sizeClass = archive.TP_ARC;
        again.total = CountArchiveRecords(archive);
        again.highestCode = archive.MAX_NUMCOD_EL;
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
    AdoptListNumbering(archive, std::move(records.numbering));
    const bool damaged = records.damaged || records.invalid > 0;
    if (damaged) core::ShowErrorFramed("Archivio ", baseName, ": alcuni record sono danneggiati");

    if (archive.DAT.TipoArchArticoliOk) LargeArticlesArchive = records.total > 1499;
    const bool mayCompact = !core::MultiWorkstationEnabled || core::IsServerWorkstation;
    // A damaged file is never rewritten on its own: the user first sees what was read.
    if (mayCompact && compactAllowed && !damaged && CompactionWanted(records.total, records.deleted)) SaveArchive(archive);

    LoadLocalArchiveOptions(archive);
    LoadPredefinedFieldNames(archive);
    CheckQuickSearchField(archive);
    FollowLayoutLeftByRestore(archive);
    if (const auto restored = RestoredLayoutChanges().find(&archive); restored != RestoredLayoutChanges().end()) {
        const FieldChange change = std::move(restored->second);
        RestoredLayoutChanges().erase(restored);
        FollowFieldChange(archive, change);
    }
    return true;
}

bool SaveArchive(RecArchivio& archive, SafetyCopies copies) {
    FinishBackgroundLoadNow();
    if (RefuseWhileStructureChangePending(archive.NOME_ARCH7)) return false;
    if (!archive.PE && !core::AskYesNoDefaultNo("L'archivio non ha elementi; confermi aggiornamento")) return false;
    if (archive.NUM_APRI > 0) {
        archive.NUM_APRI = 1;
        CloseArchiveRecordFile(archive);
    }
    const int slot = static_cast<unsigned char>(GetArchiveLockId(archive));
    // Held exclusively for the whole rewrite, and released with a notice: every record number may
    // have changed, so the other workstations reload.
    if (core::LockSlot(slot, false)) {
        core::ReportUnlessWaitGivenUp("Impossibile salvare l'archivio " + archive.NOME_ARCH7);
        return false;
    }
    const bool saved = RewriteRecordFile(archive, copies);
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
    // A failure was told by the save, naming the file and the cause.
    return saved;
}

void ReloadArchiveDefinition(RecArchivio& archive) {
    auto fields = std::make_unique<TINF_CAMPI>();
    int count = 0;
    int sizeClass = 0;
    int number = 0;
    if (LoadArchiveStructure(archive.NOME_ARCH7, count, sizeClass, number, *fields) && count == archive.Arita &&
        sizeClass == archive.TP_ARC) {
        archive.DatiCampi = *fields;
        HideArticleCostFields(archive);
        DecodeLegacyFieldLayout(archive);
    }
    LoadLocalArchiveOptions(archive);
    LoadPredefinedFieldNames(archive);
    RebuildActiveFieldMaps(archive);
}

bool ReloadArchivesIfChanged(int kind, bool freeFirst) {
    // The archives read again are one command: a cause shared by all of them is told once.
    const core::CommandFailure failure;
    if (!ArchiveFolderReachable()) return true;
    if (freeFirst) FreeAllArchiveElements();
    const std::string contactsName = core::TrimBlanks(core::ContactsArchiveName).empty()
                                         ? std::string(core::kContactsArchiveName)
                                         : core::ContactsArchiveName;
    struct Wanted {
        RecArchivio* archive;
        std::initializer_list<int> kinds;
        std::string name;
    };
    const Wanted wanted[] = {
        {ArticlesArchive, {0, 3, 4, 5}, core::kArticlesArchiveName},
        {ClientsArchive, {1, 3, 4}, core::kClientsArchiveName},
        {SuppliersArchive, {2, 4, 5}, core::kSuppliersArchiveName},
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
    core::CommandFailure failure;
    if (!ReloadArchivesIfChanged(kind, false)) return true;
    // What kept an archive from being read says it best (the data folder gone, a structure file that is a
    // folder); without it, the archive is not found.
    if (failure.Failed())
        failure.TellCause();
    else
        failure.Tell("Archivio " + GetArchiveKindPluralName(kind) + " non trovato");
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
    ForgetElementIndex(archive);
    DeleteElementList(archive.PE);
    archive.PE = nullptr;
    archive.PElemtr = nullptr;
}

void FreeAllArchiveElements() { ForEachArchive([](RecArchivio& a) { FreeArchiveElements(a); }); }

}  // namespace archives
