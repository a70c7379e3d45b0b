#include "archives/archive_load.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <vector>

#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/company_data.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

namespace {

// Records read per block while loading: large reads, and no copy of the whole file in memory.
constexpr int kLoadBlockBytes = 1 << 20;

// The article roles that show costs and margins.
constexpr int kArticleCostRoles[] = {15, 28, 29, 30, 31, 33, 41, 43, 44, 52, 60, 61};

bool FieldIsBlank(const RecArchivio& archive, const ELEM& element, int n) {
    if (n < 1 || n > archive.Arita) return true;
    const INF_CAMPI& f = archive.DatiCampi[n];
    const std::string& text = element.STR_ELEM.s;
    const size_t start = f.InizioCampo > 0 ? static_cast<size_t>(f.InizioCampo - 1) : 0;
    if (start >= text.size() || f.LunghCampo <= 0) return true;
    const size_t end = std::min(text.size(), start + static_cast<size_t>(f.LunghCampo));
    for (size_t i = start; i < end; ++i) {
        if (static_cast<unsigned char>(text[i]) > ' ') return false;
    }
    return true;
}

// Reads every record of the open file into the list. False on a read error. `damaged` is set when
// a record's chunk lengths did not fit their chunks (the record is kept, cut to its chunks).
bool ReadAllRecords(RecArchivio& archive, int total, int& deleted, bool& damaged) {
    const int recordSize = GetRecordSize(archive.TP_ARC);
    const int perBlock = std::max(1, kLoadBlockBytes / recordSize);
    PuntElem tail = nullptr;
    std::string block;
    int count = 0;
    for (int first = 0; first < total; first += perBlock) {
        const int n = std::min(perBlock, total - first);
        if (!ReadArchiveRecordBlock(archive, first, n, block)) return false;
        for (int k = 0; k < n; ++k) {
            const char* bytes = block.data() + static_cast<size_t>(k) * recordSize;
            int code = 0;
            char status = 0;
            std::string text;
            if (bytes[4] == RecordStatusDeleted) {
                DecodeArchiveRecord(archive.TP_ARC, bytes, code, status, text);
                archive.MAX_NUMCOD_EL = std::max(archive.MAX_NUMCOD_EL, code);
                ++deleted;
                continue;
            }
            auto* element = new ELEM;
            if (!DecodeArchiveRecord(archive.TP_ARC, bytes, element->CodiceInt, status, element->STR_ELEM.s)) {
                damaged = true;
            }
            archive.MAX_NUMCOD_EL = std::max(archive.MAX_NUMCOD_EL, element->CodiceInt);
            element->NUM_REC = first + k;
            element->Pprec = tail;
            if (tail) tail->Psucc = element;
            else archive.PE = element;
            tail = element;
            ++count;
        }
    }
    archive.NUM_EL_ARCH = count;
    return true;
}

bool CompactionWanted(int total, int deleted) {
    // Many (more than 70) and frequent (more than a tenth) deleted records.
    return deleted > 70 && total < 10 * deleted;
}

std::string SafetyExtension() {
    const int r = QRandomGenerator::global()->bounded(9);
    return r == 0 ? std::string("Sr") : "Sr" + std::to_string(r);
}

// Puts the old record file back after a failed rewrite.
void RestoreSafetyCopy(const std::string& path, const std::string& safety) {
    QFile::remove(platform::ToQtPath(path));
    QFile::rename(platform::ToQtPath(safety), platform::ToQtPath(path));
}

}  // namespace

bool LoadArchive(RecArchivio& archive, const std::string& baseName, bool compactAllowed, bool showErrors) {
    if (archive.NUM_APRI > 0) {
        // A file left open would keep its lock slot taken for the whole run.
        archive.NUM_APRI = 1;
        CloseArchiveRecordFile(archive);
    }
    archive.NUM_APRI = 0;
    FreeArchiveElements(archive);
    archive.DAT.MaskNumPrecRic = 0;
    if (!LoadArchiveStructure(baseName, archive.Arita, archive.TP_ARC, archive.NUMARCH, archive.DatiCampi)) {
        return false;
    }
    HideArticleCostFields(archive);
    archive.NOME_ARCH7 = baseName;
    DecodeLegacyFieldLayout(archive);
    RebuildActiveFieldMaps(archive);

    if (!OpenArchiveRecordFile(archive, showErrors, true)) return false;
    archive.MAX_NUMCOD_EL = 0;
    archive.NUM_EL_ARCH = 0;
    const int total = CountArchiveRecords(archive);
    int deleted = 0;
    bool damaged = false;
    const bool read = total >= 0 && ReadAllRecords(archive, total, deleted, damaged);
    CloseArchiveRecordFile(archive);
    if (!read) {
        FreeArchiveElements(archive);
        if (showErrors) core::ShowErrorWith("Nella lettura dell'archivio ", baseName);
        return false;
    }
    if (damaged) core::ShowErrorFramed("Archivio ", baseName, ": alcuni record sono danneggiati");

    if (archive.DAT.TipoArchArticoliOk) LargeArticlesArchive = total > 1499;
    const bool mayCompact = !core::MultiWorkstationEnabled || core::IsServerWorkstation;
    // A damaged file is never rewritten on its own: the user first sees what was read.
    if (mayCompact && compactAllowed && !damaged && CompactionWanted(total, deleted)) SaveArchive(archive);

    LoadLocalArchiveOptions(archive);
    LoadPredefinedFieldNames(archive);
    CheckQuickSearchField(archive);
    return true;
}

bool SaveArchive(RecArchivio& archive) {
    if (!archive.PE && !core::AskYesNo("L'archivio non ha elementi; confermi aggiornamento")) return false;
    const std::string extension = SafetyExtension();
    const int slot = static_cast<unsigned char>(GetArchiveLockId(archive));
    // Held exclusively from before the rename to the end of the rewrite: no workstation sees the file
    // missing, and the release tells the others to reload (every record number changes).
    if (core::LockSlot(slot, false)) {
        core::ReportError("Impossibile salvare l'archivio " + archive.NOME_ARCH7);
        return false;
    }
    const std::string path = GetArchiveRecordFilePath(archive);
    const std::string safety = core::RemoveExtension(path) + "." + extension;
    if (!platform::FileExists(path) || !core::RenameFileReplacing(path, safety)) {
        core::UnlockSlot(slot, false, false);
        core::ShowErrorWith("Nell'apertura dell'archivio ", archive.NOME_ARCH7);
        return false;
    }
    if (!CreateArchiveRecordFile(archive, archive.NOME_ARCH7, archive.TP_ARC, false)) {
        RestoreSafetyCopy(path, safety);
        core::UnlockSlot(slot, false, false);
        core::ShowErrorWith("Nell'apertura dell'archivio ", archive.NOME_ARCH7);
        return false;
    }

    bool ok = true;
    std::vector<int> newNumbers;
    if (archive.PE) {
        QFile copy(platform::ToQtPath(safety));
        const int recordSize = GetRecordSize(archive.TP_ARC);
        if (!copy.open(QIODevice::ReadOnly)) {
            core::ShowErrorT("Copia SVR non presente su disco");
            ok = false;
        } else {
            // The texts written are those on file; only the code and the status are set again.
            const long long copyRecords = copy.size() / recordSize;
            std::string block;
            int written = 0;
            for (PuntElem e = archive.PE; e && ok; e = e->Psucc) {
                // A list longer than the file it came from is broken: stop before writing nonsense.
                if (e->NUM_REC < 0 || e->NUM_REC >= copyRecords || written + 1 > copyRecords) {
                    ok = false;
                    break;
                }
                const size_t at = block.size();
                block.resize(at + static_cast<size_t>(recordSize));
                ok = copy.seek(static_cast<qint64>(e->NUM_REC) * recordSize) &&
                     copy.read(block.data() + at, recordSize) == recordSize;
                if (!ok) break;
                std::string code;
                EncodeArchiveRecord(archive.TP_ARC, e->CodiceInt, RecordStatusLive, {}, code);
                std::copy(code.begin(), code.begin() + RecordPrefixSize, block.begin() + static_cast<long>(at));
                newNumbers.push_back(written++);
                if (block.size() >= static_cast<size_t>(kLoadBlockBytes)) {
                    ok = WriteArchiveRecordBlock(archive, written - static_cast<int>(block.size() / recordSize), block);
                    block.clear();
                }
            }
            if (ok && !block.empty()) {
                ok = WriteArchiveRecordBlock(archive, written - static_cast<int>(block.size() / recordSize), block);
            }
        }
    }
    archive.DAT.ArchModifOk = true;
    if (!ok) {
        // Nothing is lost: the new file goes and the old one comes back under its own name.
        DiscardArchiveRecordFile(archive);
        RestoreSafetyCopy(path, safety);
        core::UnlockSlot(slot, false, false);
        core::ShowErrorWith("Impossibile salvare l'archivio ", archive.NOME_ARCH7);
        return false;
    }
    if (!CloseArchiveRecordFile(archive)) {
        RestoreSafetyCopy(path, safety);
        core::UnlockSlot(slot, false, false);
        core::ShowErrorWith("Impossibile salvare l'archivio ", archive.NOME_ARCH7);
        return false;
    }
    int i = 0;
    for (PuntElem e = archive.PE; e; e = e->Psucc) e->NUM_REC = newNumbers[static_cast<size_t>(i++)];
    return true;
}

void SaveArchiveDefinition(RecArchivio& archive, bool reload, bool withWait) {
    if (withWait) {
        core::ShowWait("Salvo i dati");
        RefreshFieldTableFlags(archive);
    }
    SaveArchiveStructure(archive.NOME_ARCH7, archive.Arita, archive.TP_ARC, archive.NUMARCH, archive.DatiCampi);
    if (reload) LoadArchive(archive, archive.NOME_ARCH7, false, false);
    if (withWait) core::HideWait();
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
    PuntElem e = archive.PE;
    while (e) {
        PuntElem next = e->Psucc;
        delete e;
        e = next;
    }
    archive.PE = nullptr;
    archive.PElemtr = nullptr;
}

void FreeAllArchiveElements() { ForEachArchive([](RecArchivio& a) { FreeArchiveElements(a); }); }

}  // namespace archives
