// Opening a stored document: the main set's copy read as a value (stored_document.h) under the archive's
// read lock and judged as it stands, whatever the mirror holds. A whole copy, or none, fills the current
// document. A copy whose header's totals are not its lines' is the document as saved: it opens editable
// and the user is told both figures. A file that could not be read is told, naming the file and the
// cause, and nothing is written. A damaged copy, or a key the main set lost where the mirror holds the
// document, is made again under the write lock from a mirror the judge finds whole (the user told), and is
// otherwise told and opened read-only. Also the opening of a new document's number, and of a key and header
// alone.
#include <string>

#include "core/command_failure.h"
#include "core/messages.h"
#include "core/slot_file.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_sets.h"
#include "documents/document_store_parts.h"
#include "documents/stored_document.h"
#include "platform/file_result.h"

namespace documents {

using store_parts::FirstFreeDocumentNumber;
using store_parts::g_writtenMainSet;
using store_parts::InterruptedSaveNoted;
using store_parts::LogStoredDocumentLine;
using store_parts::RecoverInterruptedSave;
using store_parts::RememberShown;
using store_parts::ReadSaveNote;
using store_parts::SaveNote;
using store_parts::WriteStoredDocument;

bool CurrentDocumentReadOnly = false;
bool CurrentDocumentUnreadable = false;

namespace {

// A read refused because the archive stayed busy: the user who gave up waiting knows why nothing was read.
void ReportReadRefused() {
    core::ReportUnlessWaitGivenUp("Nella lettura del documento N." + std::to_string(CurrentDocumentNumber));
}

// The copies an opening reads, their room kept from one opening to the next (a print opens many).
StoredDocument& MainCopy() {
    thread_local StoredDocument doc;
    return doc;
}
StoredDocument& MirrorCopy() {
    thread_local StoredDocument doc;
    return doc;
}

// What a key the main set lost says, where the mirror holds the document.
std::string LostKeyWords(const StoredDocument& main) {
    return main.zeroKey      ? "la chiave nell'archivio \xE8 azzerata"
           : main.keyMissing ? "l'archivio ha perso la chiave del documento"
                             : "la chiave nell'archivio \xE8 vuota";
}

// The main copy is damaged: its structure is not whole, or its key is lost where the mirror holds one.
bool MainCopyDamaged(const StoredDocument& main, const Verdict& verdict, const StoredDocument& mirror) {
    return verdict.standing == Standing::Damaged ||
           (verdict.standing == Standing::NoDocument && main.KeyLost() && mirror.live);
}

void TellTotalsDiffer(const StoredDocument& doc) {
    core::ShowWarning("Il documento N. " + std::to_string(doc.number) +
                      " non \xE8 stato salvato per intero: " + TotalsDifference(doc) +
                      ". Resta modificabile: salvandolo, i totali vengono ricalcolati dalle "
                      "righe.");
}

void TellUnreadable(int32_t number, const Verdict& verdict) {
    core::ReportError("Il documento N. " + std::to_string(number) + " non \xE8 leggibile: " + verdict.words +
                      ". Non viene aperto e nulla \xE8 stato scritto.");
}

// The document opened as the main set holds it; the answer of the opening (false: not for output).
bool OpenAsItStands(const StoredDocument& main, const Verdict& verdict) {
    if (verdict.standing == Standing::Unreadable) {
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        FreeDocumentLines();
        CurrentDocumentReadOnly = CurrentDocumentUnreadable = true;
        return false;
    }
    TakeIntoCurrentDocument(main);
    // What was read, as the file holds it, still under the lock it was read under.
    RememberShown(false);
    return verdict.standing != Standing::TotalsDiffer;
}

// The note of a stopped save, read under the lock the document was read under: a note that names the
// document, or that could not be read, leaves its main set unknown (a rewrite may have stopped half-way
// there), and nothing of it is opened. `pending` says why the stopped save was not put back, when known.
void JudgeWithSaveNote(int32_t number, const std::string& pending, Verdict& verdict) {
    if (verdict.standing == Standing::Unreadable) return;
    const SaveNote note = ReadSaveNote();
    if (note.Unknown())
        verdict = {Standing::Unreadable, note.failure.Text()};
    else if (note.number == number)
        verdict = {Standing::Unreadable, pending.empty() ? "il suo salvataggio interrotto non \xE8 stato ancora "
                                                           "ripristinato dalla copia di sicurezza"
                                                         : pending};
}

// After the answer: what the user is told of a copy opened as it stands.
void TellOpened(const StoredDocument& main, const Verdict& verdict) {
    if (verdict.standing == Standing::TotalsDiffer) TellTotalsDiffer(main);
    if (verdict.standing == Standing::Unreadable) TellUnreadable(main.number, verdict);
}

}  // namespace

bool LoadDocumentHeader() {
    if (LockDocumentArchive()) {
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        ReportReadRefused();
        return false;
    }
    if (CurrentDocumentNumber <= 0) CurrentDocumentNumber = 1;
    StoredDocument& doc = MainCopy();
    ReadStoredDocument(false, CurrentDocumentNumber, doc, ReadDepth::KeyAndHeader);
    UnlockDocumentArchive();
    const Verdict verdict = JudgeDocument(doc);
    if (verdict.standing == Standing::Unreadable) {
        // A key or header that cannot be read is no document to show: told, never taken for an empty one.
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        core::ReportError("Nella lettura del documento N." + std::to_string(CurrentDocumentNumber) + ": " +
                          verdict.words);
        return false;
    }
    TakeKeyAndHeaderIntoCurrentDocument(doc);
    return true;
}

namespace {

// A save stopped half-way is put back before anything is read; not put back, its note stays, and the
// answer says why.
std::string PutBackInterruptedSave() {
    std::string pending;
    if (InterruptedSaveNoted() && !LockDocumentArchiveForWrite()) {
        (void)RecoverInterruptedSave(&pending);
        UnlockDocumentArchive();
    }
    return pending;
}

// The main set's copy as read, judged; a stopped save of this document not yet put back leaves its main set
// half-written: nothing of it is taken until the mirror's copy is back. Under the archive's lock.
Verdict ReadAndJudge(int32_t number, const std::string& pending, StoredDocument& main) {
    ReadStoredDocument(false, number, main);
    Verdict verdict = JudgeDocument(main);
    JudgeWithSaveNote(number, pending, verdict);
    return verdict;
}

}  // namespace

bool ReadSavedDocument(int32_t number, StoredDocument& out, Verdict& verdict) {
    const std::string pending = PutBackInterruptedSave();
    if (LockDocumentArchive()) {
        ReportReadRefused();
        return false;
    }
    verdict = ReadAndJudge(number, pending, out);
    UnlockDocumentArchive();
    return true;
}

bool LoadDocument() {
    if (CurrentDocumentNumber <= 0) CurrentDocumentNumber = 1;
    const int32_t number = CurrentDocumentNumber;
    const std::string pending = PutBackInterruptedSave();
    if (LockDocumentArchive()) {
        ReportReadRefused();
        return false;
    }
    CurrentDocumentReadOnly = CurrentDocumentUnreadable = false;
    StoredDocument& main = MainCopy();
    StoredDocument& mirror = MirrorCopy();
    Verdict verdict = ReadAndJudge(number, pending, main);
    // A key the main set lost says nothing by itself: the mirror tells whether a document stood there.
    bool lost = false;
    if (verdict.standing == Standing::NoDocument && main.KeyLost()) {
        ReadStoredDocument(true, number, mirror, ReadDepth::KeyAndHeader);
        lost = mirror.live;
        // Whether the mirror holds a document there cannot be told: nothing is opened over it.
        if (mirror.keyFile.answer == FileAnswer::Unreadable) verdict = JudgeDocument(mirror);
    }
    if (verdict.standing != Standing::Damaged && !lost) {
        const bool answer = OpenAsItStands(main, verdict);
        UnlockDocumentArchive();
        TellOpened(main, verdict);
        return answer;
    }

    // The main copy is damaged: a repair writes, so it holds the write lock throughout, and reads both
    // copies again under it.
    UnlockDocumentArchive();
    if (LockDocumentArchiveForWrite()) {
        CurrentDocumentReadOnly = true;
        ReportReadRefused();
        return false;
    }
    verdict = ReadAndJudge(number, pending, main);
    ReadStoredDocument(true, number, mirror);
    const Verdict mirrorVerdict = JudgeDocument(mirror);
    if (!MainCopyDamaged(main, verdict, mirror)) {
        // Mended meanwhile (another workstation), or no longer readable: as it now stands.
        const bool answer = OpenAsItStands(main, verdict);
        UnlockDocumentArchive();
        TellOpened(main, verdict);
        return answer;
    }
    const std::string damage = verdict.standing == Standing::Damaged ? verdict.words : LostKeyWords(main);
    // Only a copy the judge finds whole repairs. What the repair wrote, synced, is what opens: the main set
    // is not read back, so the user is never told both that it was repaired and that it cannot be read.
    platform::FailureWatch watch;
    bool changed = false;
    DocumentKeyRecord written;
    g_writtenMainSet.armed = true;
    const bool repaired = mirror.Linked() && WriteStoredDocument(mirror, written, false, false, false, false, changed);
    if (repaired) {
        TakeIntoCurrentDocument(mirror);
        CurrentDocumentKey = written;
        RememberShown(true);
    }
    g_writtenMainSet.armed = false;
    if (repaired) {
        UnlockDocumentArchive();
        LogStoredDocumentLine(
            mirror, "ERRORE >>> DOCUMENTO DANNEGGIATO <<< " + damage + " - ripristinato dalla copia di sicurezza");
        core::ShowWarning("Il documento N. " + std::to_string(number) + " era danneggiato nell'archivio (" + damage +
                          "): \xE8 stato ripristinato dalla copia di sicurezza.");
        TellOpened(mirror, mirrorVerdict);
        return mirrorVerdict.standing != Standing::TotalsDiffer;
    }
    // Nothing whole to repair from: the document opens as the archive holds it, read-only, and the user is
    // told what is wrong with it.
    TakeIntoCurrentDocument(main);
    UnlockDocumentArchive();
    CurrentDocumentReadOnly = true;
    LogStoredDocumentLine(main, "ERRORE >>> DOCUMENTO DANNEGGIATO <<< " + damage);
    const std::string mirrorState =
        mirrorVerdict.standing == Standing::Unreadable
            ? ". La copia di sicurezza non \xE8 leggibile (" + mirrorVerdict.words + ")"
        : mirror.Linked() ? ". Non \xE8 stato possibile ripristinarlo dalla copia di sicurezza" +
                                (watch.Seen() ? " (" + watch.Cause().Text() + ")" : std::string())
                          : ". La copia di sicurezza non ne contiene una copia integra";
    core::ReportError("Il documento N. " + std::to_string(number) + " \xE8 danneggiato: " + damage + mirrorState +
                      ": viene aperto in sola lettura e non potr\xE0 essere salvato.");
    return false;
}

bool OpenNewDocument() {
    if (CurrentDocumentNumber <= 0) CurrentDocumentNumber = 1;
    if (LockDocumentArchive()) {
        ReportReadRefused();
        return false;
    }
    CurrentDocumentReadOnly = CurrentDocumentUnreadable = false;
    platform::FileResult failure;
    const int32_t free = FirstFreeDocumentNumber(CurrentDocumentNumber, &failure);
    UnlockDocumentArchive();
    InitDocumentKeyRecord();
    ResetDocumentHeader();
    FreeDocumentLines();
    if (free < 0) {
        // Whether a document stands at the number cannot be told: nothing is opened to be saved there.
        CurrentDocumentReadOnly = CurrentDocumentUnreadable = true;
        core::ReportFileFailure(failure, "Nella lettura del documento N." + std::to_string(CurrentDocumentNumber));
        return false;
    }
    return free == CurrentDocumentNumber;
}

void ReportReadOnlyDocumentNotSaved() {
    core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) +
                      (CurrentDocumentUnreadable ? ": documento non leggibile, non aperto per essere salvato."
                                                 : ": documento danneggiato aperto in sola lettura."));
}

}  // namespace documents
