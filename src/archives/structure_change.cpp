#include "archives/structure_change.h"

#include <algorithm>
#include <cerrno>
#include <functional>

#include "archives/archive_load.h"
#include "archives/field_references.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/safety_copies.h"
#include "archives/structure_files.h"
#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/record_file.h"
#include "platform/whole_file.h"

namespace archives {

std::string ChosenFieldNumberText;
std::string ChosenFieldName;

void ResetStructureEditorState() {
    ChosenFieldNumberText.clear();
    ChosenFieldName.clear();
}

namespace {

int FieldEnd(const INF_CAMPI& f) { return f.InizioCampo + f.LunghCampo - 1; }

std::string ArchivePath(const std::string& baseName, const std::string& suffix) {
    return core::BuildPath(core::ArchivesFolder, baseName + suffix);
}

std::string RecordFilePath(const std::string& baseName) {
    return platform::FindPathCaseInsensitive(ArchivePath(baseName, core::kArchiveRecordsEnding));
}

// The safety copy of an older layout: ".Sr" becomes ".Ss", ".Sr1" ".Ss1" and so on, the copy held for
// the user ".Srt" ".Sst"; the structure's ".Sk0" becomes ".Sl0".
std::string OlderLayoutCopyName(const std::string& path, const std::string& extension) {
    return core::RemoveExtension(path) + "." + extension.substr(0, 1) + char(extension[1] + 1) + extension.substr(2);
}

// The renames that finish a change whose files are complete. Each step is done only when its source
// is still there, so running it again after a stop finishes what is left.
platform::FileResult RollForward(const std::string& baseName, const std::function<void()>& tell) {
    const std::string recordPath = RecordFilePath(baseName);
    const std::string records = PendingRecordFilePath(baseName);
    const std::string structure = PendingStructureFilePath(baseName);
    platform::FileResult r;
    if (platform::FileExists(records)) r = platform::ReplaceFile(records, recordPath);
    if (r && platform::FileExists(structure)) r = platform::ReplaceFile(structure, ArchiveStructurePath(baseName));
    // Copies of the old layout leave the names the load's repair and the structure's offer look at.
    auto moveAside = [&r](const std::string& path, const std::string& extension) {
        const std::string copy = platform::FindPathCaseInsensitive(core::RemoveExtension(path) + "." + extension);
        if (r && platform::FileExists(copy)) r = platform::ReplaceFile(copy, OlderLayoutCopyName(path, extension));
    };
    for (const char* extension : RecordSafetyCopyExtensions) moveAside(recordPath, extension);
    moveAside(recordPath, "Srt");
    for (const char* extension : StructureCopyExtensions) moveAside(ArchiveStructurePath(baseName), extension);
    // The new names are on the disk before the marker goes: a power cut never leaves the old layout's
    // records under a folder that says the change is done.
    for (const std::string& folder :
         {core::GetFolderOfPath(recordPath), core::GetFolderOfPath(ArchiveStructurePath(baseName))})
        if (r) r = platform::SyncFolder(folder);
    // Told before the marker goes: a run stopped meanwhile leaves the marker, and the next load tells again.
    if (r && tell) tell();
    if (r) r = platform::RemoveFile(PendingChangeMarkerPath(baseName));
    return r;
}

// While a command changes a layout: the changes it finishes (its own, or one an earlier command left before
// it starts its own) are told by the command, not as ones a load found.
thread_local bool t_changingLayout = false;

// `left`: a change an earlier run left (stopped, or failed in its renames), which is told once finished.
bool FinishPendingChange(const std::string& baseName, bool left) {
    const auto tell = [&baseName] {
        core::ShowWarning("La modifica della struttura dell'archivio " + baseName +
                          " rimasta in sospeso \xE8 stata completata.");
    };
    const platform::FileResult r = RollForward(baseName, left ? std::function<void()>(tell) : nullptr);
    // A copy of the new structure, so that a structure damaged later has a whole copy of its layout.
    if (r) KeepOlderStructureCopy(baseName);
    if (r) return true;
    core::ReportFailure("La modifica della struttura dell'archivio " + baseName + " non \xE8 stata completata (" +
                        r.Text() + "): sar\xE0 completata al prossimo caricamento dell'archivio");
    return false;
}

// Every live record of the file at `path`, in file order, converted to the new layout and written to `out` as
// it is read: the file streams through a block, never held whole, nor its texts. False when the file could not
// be read (what was written is dropped with the writer); a failed write is kept by the writer for its commit.
bool ConvertLiveRecords(const std::string& path, const RecArchivio& archive, const ChangedLayout& layout,
                        platform::WholeFileWriter& out) {
    const int sizeClass = archive.TP_ARC;
    const int recordSize = GetRecordSize(sizeClass);
    if (recordSize <= 0) return false;
    platform::RecordFile file(static_cast<size_t>(recordSize));
    if (!file.Open(path, platform::FileAccess::Read)) return false;
    const int32_t total = file.Count();
    if (total < 0) return false;
    constexpr int32_t kBlock = 1024;
    std::string block, text, converted, record;
    for (int32_t first = 0; first < total; first += kBlock) {
        const int32_t n = std::min(kBlock, total - first);
        block.resize(static_cast<size_t>(n) * static_cast<size_t>(recordSize));
        if (!file.ReadMany(first, n, block.data())) return false;
        for (int32_t k = 0; k < n; ++k) {
            const char* bytes = block.data() + static_cast<size_t>(k) * static_cast<size_t>(recordSize);
            // Bytes that cannot be a record were never an element: the load leaves them out too.
            if (bytes[4] == RecordStatusDeleted || !IsSoundArchiveRecord(sizeClass, bytes)) continue;
            int code = 0;
            char status = 0;
            DecodeArchiveRecord(sizeClass, bytes, code, status, text);
            ConvertRecordTextInto(archive, layout, text, converted);
            EncodeArchiveRecord(layout.sizeClass, code, RecordStatusLive, converted, record);
            out.Write(record);
        }
    }
    return true;
}

void ReportNotChanged(const std::string& baseName, const platform::FileResult& r) {
    core::ReportFileFailure(r, "La struttura dell'archivio " + baseName + " non \xE8 stata modificata");
}

}  // namespace

std::string PendingRecordFilePath(const std::string& baseName) { return ArchivePath(baseName, ".A1R.nuovo"); }
std::string PendingStructureFilePath(const std::string& baseName) { return ArchivePath(baseName, ".A1K.nuovo"); }
std::string PendingChangeMarkerPath(const std::string& baseName) { return ArchivePath(baseName, ".A1K.cambio"); }

int TotalFieldLength(const RecArchivio& archive) {
    const int n = std::clamp(archive.Arita, 0, MaxArchiveFields);
    return n > 0 ? FieldEnd(archive.DatiCampi[size_t(n)]) : 0;
}

void RecomputeFieldStarts(TINF_CAMPI& fields, int count) {
    int start = 1;
    for (int i = 1; i <= std::clamp(count, 0, MaxArchiveFields); ++i) {
        fields[size_t(i)].InizioCampo = start;
        start += fields[size_t(i)].LunghCampo;
    }
}

bool CheckStructureChange(const RecArchivio& archive, StructureChange& change) {
    const int n = archive.Arita;
    const int total = TotalFieldLength(archive);
    int& p = change.position;
    int& q = change.second;
    if (change.mode < ChangeFieldLength || change.mode > MoveArchiveField) return false;
    if (change.mode == DeleteArchiveField && n <= 1) {
        core::ShowWarning("Esiste un solo campo");
        return false;
    }
    if (change.mode == AddArchiveField && n >= MaxArchiveFields) {
        core::ShowWarning("Raggiunto il max numero di campi");
        return false;
    }
    if (change.mode == AddArchiveField && total > MaxRecordTextLength - 1) {
        core::ShowWarning("Raggiunta la lunghezza max del record");
        return false;
    }
    if (change.mode == MoveArchiveField && (q < 1 || q == p)) return false;
    if (p < 1) return false;
    const int oldCount = change.mode == AddArchiveField ? n + 1 : n;
    p = std::min(p, oldCount);
    if (change.mode == MoveArchiveField) {
        q = std::min(q, oldCount);
        if (q == p) return false;
    }
    if (change.mode == ChangeFieldLength || change.mode == AddArchiveField) {
        int room = MaxRecordTextLength - total;
        if (change.mode == ChangeFieldLength) room += archive.DatiCampi[size_t(p)].LunghCampo;
        room = std::min(room, MaxFieldLength);
        q = std::max(q, 1);
        if (q > room) {
            core::ShowWarningFramed("La lunghezza massima di un campo \xE8 pari a ", core::IntToText(room), " caratteri");
            q = room;
        }
    }
    if (change.mode == ChangeFieldLength && q < archive.DatiCampi[size_t(p)].LunghCampo) {
        // Shortening cuts every value longer than the new length, for good: the user says so first.
        const int cut = CountValuesLongerThan(archive, p, q);
        if (cut > 0) {
            const std::string values =
                cut == 1 ? "verr\xE0 troncato 1 valore" : "verranno troncati " + core::IntToText(cut) + " valori";
            if (!core::AskYesNoDefaultNo("Accorciando il campo \"" + archive.DatiCampi[size_t(p)].NomeCampo + "\" a " +
                                         core::IntToText(q) + " caratteri " + values + ". Confermi la modifica"))
                return false;
        }
    }
    if (change.mode == AddArchiveField) {
        change.name = core::TrimBlanks(change.name);
        if (change.name.empty()) change.name = "-";
    }
    return true;
}

int CountValuesLongerThan(const RecArchivio& archive, int n, int length) {
    if (n < 1 || n > archive.Arita) return 0;
    const INF_CAMPI& f = archive.DatiCampi[size_t(n)];
    const size_t start = size_t(std::max(f.InizioCampo, 1) - 1);
    int count = 0;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        const std::string_view record = e->STR_ELEM.s;
        if (start >= record.size() || f.LunghCampo <= 0) continue;
        const std::string_view value = record.substr(start, size_t(f.LunghCampo));
        const size_t last = value.find_last_not_of(' ');
        if (last != std::string_view::npos && int(last) + 1 > length) ++count;
    }
    return count;
}

ChangedLayout BuildChangedLayout(const RecArchivio& archive, const StructureChange& change) {
    const int n = std::clamp(archive.Arita, 0, MaxArchiveFields);
    const int p = change.position;
    ChangedLayout layout;
    ClearFieldDefinitions(layout.fields);
    std::vector<int> order;  // old field numbers in their new order, 0 for the new field
    for (int i = 1; i <= n; ++i) order.push_back(i);
    switch (change.mode) {
    case DeleteArchiveField: order.erase(order.begin() + (p - 1)); break;
    case AddArchiveField: order.insert(order.begin() + (p - 1), 0); break;
    case MoveArchiveField:
        // The moved field ends at the final place: right after the field there when it moves down,
        // right before it when it moves up.
        order.erase(order.begin() + (p - 1));
        order.insert(order.begin() + (change.second - 1), p);
        break;
    default: break;
    }
    layout.count = static_cast<int>(order.size());
    layout.source.assign(size_t(layout.count) + 1, 0);
    for (int j = 1; j <= layout.count; ++j) {
        const int from = order[size_t(j - 1)];
        layout.source[size_t(j)] = from;
        if (from > 0) layout.fields[size_t(j)] = archive.DatiCampi[size_t(from)];
    }
    if (change.mode == ChangeFieldLength) layout.fields[size_t(p)].LunghCampo = change.second;
    if (change.mode == AddArchiveField) {
        // The new entry keeps the display flags, colour and page of the entry that was at its place.
        INF_CAMPI f;
        if (p <= n) {
            const INF_CAMPI& before = archive.DatiCampi[size_t(p)];
            f.TpInfo = before.TpInfo;
            f.Colore = before.Colore;
            f.NumPgVis = before.NumPgVis;
        }
        f.NomeCampo = change.name;
        f.LunghCampo = change.second;
        f.NFINF = GetFieldTableName(archive.TipoArc7, change.name, "", false);
        f.NFTAB = GetFieldTableName(archive.TipoArc7, change.name, "", true);
        f.NUMOK = change.type;
        f.ARRNM = change.formatCode;
        f.LHELP = change.name;
        f.CampoAttivoOk_0Ana1Ric_Def = {true, true};
        f.CampoAttivoOk_0Ana1Ric_Att = {true, true};
        layout.fields[size_t(p)] = f;
    }
    for (int j = 1; j <= layout.count; ++j) {
        layout.fields[size_t(j)].CorrDaNumAAtt12_0Ana1Ric = {0, 0};
        layout.fields[size_t(j)].CorrDaAttANum21_0Ana1Ric = {0, 0};
    }
    RecomputeFieldStarts(layout.fields, layout.count);
    layout.sizeClass = GetRecordSizeClass(layout.count > 0 ? FieldEnd(layout.fields[size_t(layout.count)]) : 0);
    return layout;
}

void ConvertRecordTextInto(const RecArchivio& archive, const ChangedLayout& layout, std::string_view oldText,
                           std::string& out) {
    out.assign(size_t(BlankRecordLength), ' ');
    for (int j = 1; j <= layout.count; ++j) {
        const INF_CAMPI& to = layout.fields[size_t(j)];
        const size_t start = size_t(to.InizioCampo - 1), length = size_t(std::max(to.LunghCampo, 0));
        if (out.size() < start + length) out.resize(start + length, ' ');
        // The text moves as it is, only fitted to the new length (blanks where it is shorter).
        if (const int from = layout.source[size_t(j)]; from > 0) {
            const INF_CAMPI& f = archive.DatiCampi[size_t(from)];
            const size_t at = size_t(std::max(f.InizioCampo, 1) - 1);
            if (at < oldText.size() && f.LunghCampo > 0) {
                const size_t taken = std::min({size_t(f.LunghCampo), oldText.size() - at, length});
                out.replace(start, taken, oldText.data() + at, taken);
            }
        }
    }
}

std::string ConvertRecordText(const RecArchivio& archive, const ChangedLayout& layout, const std::string& oldText) {
    std::string out;
    ConvertRecordTextInto(archive, layout, oldText, out);
    return out;
}

bool IsStructureChangePending(const std::string& baseName) {
    return platform::FileExists(PendingChangeMarkerPath(baseName));
}

bool RefuseWhileStructureChangePending(const std::string& baseName) {
    if (!IsStructureChangePending(baseName)) return false;
    core::ReportFailure("L'archivio " + baseName +
                        " ha una modifica della struttura non completata: chiudere e riavviare il programma");
    return true;
}

bool CompletePendingStructureChange(const RecArchivio& archive, const std::string& baseName) {
    if (!platform::FileExists(PendingChangeMarkerPath(baseName))) return true;
    const int slot = static_cast<unsigned char>(GetArchiveLockId(archive));
    if (core::LockSlot(slot, false)) return false;
    // Another workstation may have finished it while this one waited for the slot.
    const bool finished =
        !platform::FileExists(PendingChangeMarkerPath(baseName)) || FinishPendingChange(baseName, !t_changingLayout);
    core::UnlockSlot(slot, finished, false);
    return finished;
}

bool ApplyStructureChange(RecArchivio& archive, StructureChange change) {
    if (!CheckStructureChange(archive, change)) return false;
    struct Changing {
        Changing() { t_changingLayout = true; }
        ~Changing() { t_changingLayout = false; }
    } changing;
    // What fails below is told once, with its file and cause.
    core::CommandFailure failure;
    // What names the fields outside the records: a deleted field's places are listed and asked about
    // first; after the change every place follows the new numbering, and those left broken are told.
    const FieldChange references = FieldChangeOf(archive, change);
    if (change.mode == DeleteArchiveField && !ConfirmFieldChange(archive, references)) return false;
    const std::string baseName = archive.NOME_ARCH7;
    if (!CompletePendingStructureChange(archive, baseName)) return false;
    if (archive.NUM_APRI > 0) {
        archive.NUM_APRI = 1;
        CloseArchiveRecordFile(archive);
    }
    const int slot = static_cast<unsigned char>(GetArchiveLockId(archive));
    // Held exclusively from the reading of the records to the swap of the files.
    if (core::LockSlot(slot, false)) return false;

    const std::string recordPath = RecordFilePath(baseName);
    const std::string pendingRecords = PendingRecordFilePath(baseName);
    const std::string pendingStructure = PendingStructureFilePath(baseName);
    const ChangedLayout layout = BuildChangedLayout(archive, change);
    // The records converted as they are read into the new record file, durable once complete.
    platform::WholeFileWriter out;
    platform::FileResult r = out.Open(pendingRecords);
    core::ShowWait("Modifica della struttura dell'archivio " + GetArchiveDisplayName(archive));
    if (const platform::FailureWatch watch; r && !ConvertLiveRecords(recordPath, archive, layout, out)) {
        out.Cancel();
        core::HideWait();
        core::UnlockSlot(slot, false, false);
        ReportNotChanged(baseName, watch.Cause());
        return false;
    }
    if (r) r = out.Commit();

    // The new files, complete, under their temporary names; a safety copy of the old records; then the
    // marker that makes the change happen.
    if (const platform::FailureWatch watch;
        r && !WriteArchiveStructureFile(pendingStructure, layout.count, layout.sizeClass, archive.NUMARCH,
                                        layout.fields))
        r = watch.SeenCause() ? watch.Cause()
                              : platform::FileResult::Failure(platform::FileStep::Write, pendingStructure, EIO);
    std::string snapshot;
    if (r) r = platform::SnapshotFile(recordPath, snapshot);
    if (r) r = platform::ReplaceFile(snapshot, NextSafetyCopyName(recordPath));
    if (r) {
        KeepOlderStructureCopy(baseName);
        r = platform::SaveWholeFile(PendingChangeMarkerPath(baseName), "Modifica della struttura in corso\r\n");
    }
    if (!r) {
        if (!snapshot.empty()) (void)platform::RemoveFile(snapshot);
        (void)platform::RemoveFile(pendingRecords);
        (void)platform::RemoveFile(pendingStructure);
        core::UnlockSlot(slot, false, false);
        core::HideWait();
        ReportNotChanged(baseName, r);
        return false;
    }
    const bool finished = FinishPendingChange(baseName, false);
    // Every record number and the layout changed: the other workstations reload.
    core::UnlockSlot(slot, true, false);
    if (finished) {
        archive.DatiCampi = layout.fields;
        archive.Arita = layout.count;
        archive.TP_ARC = layout.sizeClass;
        if (core::MultiWorkstationEnabled && core::PerUserFieldActivation) (void)SaveLocalFieldActivation(archive);
    }
    // A change that could not be finished here is finished by this load when it can be.
    LoadArchive(archive, baseName, false, true);
    core::HideWait();
    const bool changed = !platform::FileExists(PendingChangeMarkerPath(baseName));
    // Finished by the load after all: the change is made, and nothing is left to tell of the first try.
    if (changed) failure.Clear();
    if (changed && change.mode != ChangeFieldLength) FollowFieldChange(archive, references);
    return changed;
}

std::vector<std::string> ListUnassignedRoleNames(const RecArchivio& archive) {
    std::vector<std::string> names;
    const int count = std::min(GetPredefinedFieldCount(archive), PredefinedFieldSlots - 1);
    for (int p = 1; p <= count; ++p)
        if (!HasPredefinedField(archive, p)) names.push_back(archive.NomeCampiDef3[size_t(p)]);
    return names;
}

namespace {
// The first role no field holds that a field named `name` takes: its name in the ".NCD" (which the
// map of roles compares) or its default name, case and outer blanks ignored. 0 when none.
int RoleTakenByNewField(const RecArchivio& archive, const std::string& name) {
    const std::string wanted = core::UpperText(core::TrimBlanks(name));
    if (wanted.empty()) return 0;
    const int count = std::min(GetPredefinedFieldCount(archive), PredefinedFieldSlots - 1);
    for (int p = 1; p <= count; ++p) {
        if (HasPredefinedField(archive, p)) continue;
        if (core::UpperText(core::TrimBlanks(archive.NomeCampiDef3[size_t(p)])) == wanted ||
            core::UpperText(GetArchivePredefinedFieldName(archive, p)) == wanted)
            return p;
    }
    return 0;
}
}  // namespace

bool NewFieldDefaults(const RecArchivio& archive, const std::string& name, int& length, int& type, int& formatCode) {
    length = type = formatCode = 0;
    const int p = RoleTakenByNewField(archive, name);
    if (p == 0) return false;
    length = GetPredefinedFieldDefaultLength(p, archive);
    GetPredefinedFieldDefaultType(p, GetEffectiveArchiveKind(archive), type, formatCode);
    return true;
}

bool AssignPredefinedRoleByName(RecArchivio& archive, const std::string& name) {
    const int p = RoleTakenByNewField(archive, name);
    if (p == 0) return false;
    archive.NomeCampiDef3[size_t(p)] = core::TrimBlanks(name);
    const bool saved = SavePredefinedFieldNames(archive);
    LoadPredefinedFieldNames(archive);
    return saved;
}

}  // namespace archives
