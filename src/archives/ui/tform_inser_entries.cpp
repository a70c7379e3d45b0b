// The entry routines of the element editor (tform_inser_entries.h): insert, modify, view and delete,
// each under the user's rights and the element's lock, and the test driver that stands in for the user.
#include "archives/ui/tform_inser.h"

#include <QCheckBox>
#include <QPushButton>

#include "archives/archive_load.h"
#include "archives/element_codes.h"
#include "archives/element_notes.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/ui/tform_ricer.h"
#include "core/company_data.h"
#include "core/named_locks.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/ui/table_window.h"
#include "core/users.h"

namespace archives {

namespace {

InserTestDriver g_inserDriver;

// The manual page of the editor in a mode (-1 insert .. 2 delete) on an archive. The names are written
// out whole, so that a check of the manual finds every page asked for.
std::string EditorHelpTopic(const RecArchivio& a, int mode) {
    static const char* const kTopics[4][4] = {
        {"anagrafica\\inserisci_articoli.html", "anagrafica\\inserisci_clienti.html",
         "anagrafica\\inserisci_fornitori.html", "anagrafica\\inserisci_elemento.html"},
        {"anagrafica\\modifica_articoli.html", "anagrafica\\modifica_clienti.html",
         "anagrafica\\modifica_fornitori.html", "anagrafica\\modifica_elemento.html"},
        {"anagrafica\\visualizza_articoli.html", "anagrafica\\visualizza_clienti.html",
         "anagrafica\\visualizza_fornitori.html", "anagrafica\\visualizza_elemento.html"},
        {"anagrafica\\cancella_articoli.html", "anagrafica\\cancella_clienti.html",
         "anagrafica\\cancella_fornitori.html", "anagrafica\\cancella_elementi.html"}};
    const int kind = a.DAT.TipoArchArticoliOk || a.TipoArc7 == AArticoli78 ? 0
                     : a.TipoArc7 == AClienti7                             ? 1
                     : a.TipoArc7 == AFornitori7                           ? 2
                                                                           : 3;
    return kTopics[std::clamp(mode + 1, 0, 3)][kind];
}

}  // namespace

void SetInserTestDriver(InserTestDriver driver) { g_inserDriver = std::move(driver); }

// ---- Entries

namespace {

bool CheckRight(const RecArchivio& archive, int mode) {
    return core::CheckModuleAccess(core::GetArchiveAccessModule(archive.TipoArc7), mode != EditorView, true);
}

int ShowWindow(TFormInser& w) {
    const int result = g_inserDriver ? g_inserDriver(w) : w.exec();
    w.StoreOptions();
    return result;
}

// Reads the element's record as it is on file now (on several workstations), into the editor and the
// list; false, reported, when it is gone or cannot be read.
bool ReadShownElement(TFormInser& w) {
    const ElementRead read = ReadElementRecordText(*w.archive, w.element, w.editRecord);
    if (read == ElementRead::Gone) ReportElementGone(*w.archive);
    if (read != ElementRead::Read) return false;
    if (core::MultiWorkstationEnabled) StoreElementRecordText(w.element, w.editRecord);
    return true;
}

// Shows one element (modify, view, delete) under its lock; the result is the confirmed flag.
bool ShowElement(TFormInser& w, int mode) {
    w.confirmed = false;
    w.changed = false;
    std::string lockName;
    const bool locked = (mode == EditorModify || mode == EditorDelete) && w.element && w.element->CodiceInt >= 1;
    if (locked) {
        MakeElementLockName("RecArc", w.archive->TipoArc7, w.element->CodiceInt, lockName);
        if (!core::AcquireNamedLockWithRetry(lockName, "Anagrafica")) return false;
    }
    // Read only now: while this workstation waited for the lock, the one holding it may have saved.
    if (!ReadShownElement(w)) {
        if (locked) core::ReleaseNamedLock(lockName);
        return false;
    }
    w.SetUpForMode(mode);
    w.LoadGridsFromRecord();
    w.StartEditing(false);
    std::string notes;
    const int notesField = MapPredefinedField(*w.archive, w.archive->DAT.NcNote);
    if (notesField >= 1 && notesField <= w.archive->Arita) {
        GetFieldText(*w.archive, w.editRecord, notesField, notes);
        if (HasNoteMarker('A', notes)) w.OpenNotes(true);
    }
    ShowWindow(w);
    if (locked) core::ReleaseNamedLock(lockName);
    return w.confirmed;
}

void PrepareEntry(TFormInser& w, RecArchivio* archive, int mode) {
    w.archive = archive;
    w.CheckBox_CancTutti->setChecked(false);
    if (mode >= 0 && mode <= 2) w.helpTopic = EditorHelpTopic(*archive, mode);
    w.mode = mode;
}

}  // namespace

bool InsertArchiveElement(RecArchivio* archive, bool applyPresets, bool allowSuccession, bool directSave) {
    if (!archive || !CheckRight(*archive, EditorInsert) || !EnsureArchiveLoaded(archive->TipoArc7)) return false;
    TFormInser& w = *FormInser();
    w.confirmed = false;
    w.changed = false;
    w.mode = EditorInsert;
    w.CheckBox_CancTutti->setChecked(false);
    w.archive = archive;
    w.element = nullptr;
    w.remaining = 0;
    w.batchMode = false;
    w.allowSuccession = allowSuccession;
    std::string lockName;
    MakeElementLockName("RecArc", archive->TipoArc7, 0, lockName);
    if (!core::AcquireNamedLockWithRetry(lockName, "Anagrafica")) return false;
    w.SetUpForMode(EditorInsert);
    w.editRecord.clear();
    w.LoadGridsFromRecord();
    FieldValues values = w.CurrentValues();
    FillAutomaticCodes(*archive, values);
    w.ShowValues(values);
    w.helpTopic = EditorHelpTopic(*archive, EditorInsert);
    w.BitBtn_Incolla->setEnabled(core::FileExistsAt(GetElementClipboardPath()));
    w.StartEditing(applyPresets);
    bool saved = false;
    if (directSave) {
        w.confirmed = true;
        saved = w.SaveElement();
    } else {
        ShowWindow(w);
        saved = w.confirmed;
    }
    core::ReleaseNamedLock(lockName);
    return saved;
}

bool EditArchiveElement(RecArchivio* archive, PuntElem element, int mode) {
    if (!archive || !element || !CheckRight(*archive, mode)) return false;
    TFormInser& w = *FormInser();
    PrepareEntry(w, archive, mode);
    w.element = element;
    w.remaining = 1;
    w.batchMode = false;
    w.allowSuccession = false;
    w.skipElementLogs = false;
    return ShowElement(w, mode);
}

void EditArchiveElements(RecArchivio* archive, int mode) {
    if (!archive) return;
    TFormInser& w = *FormInser();
    w.batchMode = false;
    if (mode == 3) {
        w.batchMode = archive->DAT.TipoArchArticoliOk;
        mode = EditorModify;
    }
    if (!CheckRight(*archive, mode)) return;
    PrepareEntry(w, archive, mode);
    w.allowSuccession = false;
    static const char* const kVerbs[] = {"Modificare", "Visualizzare", "Cancellare"};
    const std::string title = w.batchMode ? "Articolo precedente lotto"
                                          : GetArchiveElementsName(*archive) + " da " + kVerbs[mode];
    if (!SearchArchive(*archive, title, w.batchMode, true, false)) return;
    const int chosen = CountSelectedElements(archive->PE);
    w.skipElementLogs = chosen > MaxLoggedDeletions;
    if (w.skipElementLogs) {
        static const char* const kCaptions[] = {"Modifica", "Visualizza", "Cancella"};
        core::WriteActivityLog(ArchiveActivityLogArea, std::string(kCaptions[mode]) + " " +
                                                           GetArchiveKindSingularName(archive->TipoArc7) + ": " +
                                                           core::IntToText(chosen) + " elementi");
    }
    int left = chosen;
    bool deleteAll = false;
    // "Cancella tutti": the rest of the chosen elements, each under its own named lock, deleted together in
    // one command (one hold of the archive's file and one sync, however many they are).
    std::vector<PuntElem> toDelete;
    std::vector<std::string> locksHeld;
    for (PuntElem e = archive->PE; e;) {
        PuntElem next = e->Psucc;  // a deleted element is freed
        if (!e->ValidoSel) {
            e = next;
            continue;
        }
        w.element = e;
        w.remaining = left--;
        if (mode == EditorDelete && deleteAll) {
            std::string lockName;
            const int code = e->CodiceInt;
            MakeElementLockName("RecArc", archive->TipoArc7, code, lockName);
            if (code < 1 || core::AcquireNamedLockWithRetry(lockName, "Anagrafica")) {
                toDelete.push_back(e);
                if (code >= 1) locksHeld.push_back(lockName);
            }
            e = next;
            continue;
        }
        const bool ok = ShowElement(w, mode);
        if (mode == EditorDelete && ok && w.CheckBox_CancTutti->isChecked()) deleteAll = true;
        if (!ok || w.batchMode) break;
        e = next;
    }
    if (toDelete.empty()) return;
    w.element = nullptr;
    (void)DeleteEditedElements(*archive, toDelete, w.Caption(), !w.skipElementLogs);
    for (const std::string& lockName : locksHeld) core::ReleaseNamedLock(lockName);
}

}  // namespace archives
