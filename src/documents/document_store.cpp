// Saving the current document: the archive lock, the current document encoded as the records a save
// writes, the writers of its key, header and line chain by name, and the whole save, each set written in
// turn (main, then mirror) under the rewrite's note. Writing into one set, the note and the mirror are in
// document_sets.cpp; opening a document is in document_opening.cpp, reading one in document_readers.cpp.
#include "documents/document_store.h"

#include "documents/document_sets.h"
#include "documents/document_store_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/stored_document.h"
#include "documents/type_parameters.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace documents {

DeletedDocumentsFunction TakeAwayWhatDeletedDocumentsMade;

DeletedDocumentFacts FactsOfDeletedDocument(const FileRec_TestFatt2v& header, int32_t internal) {
    const Rec_TestFatt2v& h = header.REC;
    DeletedDocumentFacts facts;
    facts.internal = internal;
    facts.printed = h.NUM_FATT;
    facts.numberText = DocumentNumberTextOf(h);
    facts.recipient = core::TrimBlanks(h.DestFattNom1 + " " + h.DestFattNom2);
    facts.day = h.DGG;
    facts.month = h.DMM;
    facts.year = h.DAA;
    facts.vatNumber = h.PartitaIva;
    facts.fiscalCode = h.CodiceFisc;
    return facts;
}

using store_parts::ArchiveLock;
using store_parts::ChangedOnFileSinceShown;
using store_parts::CopyDocumentToOtherSet;
using store_parts::EnsureMirrorFiles;
using store_parts::FirstFreeDocumentNumber;
using store_parts::ForgetShownDocument;
using store_parts::g_writtenMainSet;
using store_parts::IsFreeKey;
using store_parts::kWriteOpenAttempts;
using store_parts::NumberText;
using store_parts::RebuildMirrorSet;
using store_parts::RecoverInterruptedSave;
using store_parts::RememberShown;
using store_parts::StoredRecordReader;
using store_parts::WriteStoredDocument;
using store_parts::WriteHeaderInto;
using store_parts::WriteLinesInto;
using store_parts::WriteKeyInto;
using store_parts::TakeOwnRecordNumbers;
using store_parts::CopyMainSetToMirror;
using store_parts::NoteSaveInProgress;
using store_parts::ClearSaveInProgress;
using store_parts::PutMainSetBackAfter;
using store_parts::InterruptedSaveNotePath;

namespace {

std::string NumberTextBlankZero(int n) { return core::FormatNumber(1, true, n); }
}  // namespace

// ---- the current document as the records a save writes ----

namespace {

// The key's fields that repeat the header's, as every save writes them.
void TakeKeyFieldsFromHeader(DocumentKeyRecord& key, const Rec_TestFatt2v& h) {
    key.NUM_FATT = h.NUM_FATT;
    key.Stampato = h.StampatoDoc3;
    key.Trasferito = h.TrasfIncass ? 1 : 0;
    key.Scaricato = h.ScaricatoMag;
    key.DateKey = core::DateKey(h.DGG, h.DMM, h.DAA);
}

// The party code marks the record as a live document for the lists, the duplicate and gap checks and the
// free-number search: a saved document must never keep the empty image's -1 there.
int32_t PartyToSave(const Rec_TestFatt2v& h) {
    return CurrentRecipientCode >= 0 ? CurrentRecipientCode : std::max<int32_t>(h.NOMECLIFATT, 0);
}

// The current document's header as a save stores it (a blank name becomes "-", the record live at the
// current number), encoded into `record`; false, after telling the user, when its texts do not fit.
bool EncodeCurrentHeader(uint8_t* record) {
    FileRec_TestFatt2v& h = CurrentDocumentHeader;
    if (core::TrimBlanks(h.REC.DestFattNom1).empty()) h.REC.DestFattNom1 = "-";
    h.Stato2 = 'N';
    h.NumDoc = h.REC.NumDoc = CurrentDocumentNumber;
    if (EncodeHeaderRecord(h, record)) return true;
    core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) +
                      ": i dati della testata e della fattura elettronica superano i " +
                      std::to_string(HeaderStreamMax) + " caratteri ammessi (" + std::to_string(h.REC.LungStrDoc) +
                      "). Il documento non \xE8 stato salvato.");
    return false;
}

// The current document's lines as the records a save stores, into `doc`.
void EncodeCurrentLines(StoredDocument& doc) {
    doc.lines.clear();
    doc.lineCount = 0;
    doc.lines.reserve(static_cast<size_t>(CountDocumentLines()) * LineRecordSize);
    FileRec_DettFatt2v record;
    record.NumDoc = CurrentDocumentNumber;
    record.Stato3 = 'N';
    record.NREC_SUCC = NoRecord;
    uint8_t bytes[LineRecordSize];
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) {
        record.REC_F = node->REC;
        EncodeLineRecord(record, bytes);
        doc.lines.append(reinterpret_cast<const char*>(bytes), LineRecordSize);
        ++doc.lineCount;
    }
}

// The current document as the value a save writes into both sets: encoded once, so that the main set,
// the mirror set and the history take the same bytes. False (told) when the header's texts do not fit.
bool ValueOfCurrentDocument(StoredDocument& doc) {
    doc.number = CurrentDocumentNumber;
    doc.header.resize(HeaderRecordSize);
    if (!EncodeCurrentHeader(reinterpret_cast<uint8_t*>(doc.header.data()))) return false;
    doc.headerHeld = true;
    doc.headerNumber = CurrentDocumentNumber;
    doc.headerParty = CurrentDocumentHeader.REC.NOMECLIFATT;
    EncodeCurrentLines(doc);
    doc.key = CurrentDocumentKey;
    TakeKeyFieldsFromHeader(doc.key, CurrentDocumentHeader.REC);
    doc.key.PartyCode = PartyToSave(CurrentDocumentHeader.REC);
    doc.key.Stato = 'N';
    doc.key.NumDoc = CurrentDocumentNumber;
    doc.live = true;
    return true;
}

// The lines of a save appended to the line history ".DSV" (no mirror), each record's link holding the day
// of the save, and on the disk with the save: the history is what the user copies earlier lines back from.
// The caller holds the write lock.
platform::FileResult AppendToHistory(const StoredDocument& doc) {
    if (doc.lineCount == 0) return {};
    RecordFile file(LineRecordSize);
    if (platform::FileResult opened = file.OpenWrite(DocArchivePath("DSV", false), kWriteOpenAttempts, true); !opened)
        return opened;
    const int32_t day = core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear);
    std::string block(doc.lines);  // one write for the whole set of lines
    for (size_t i = 0; i < doc.lineCount; ++i)
        StampLineRecord(reinterpret_cast<uint8_t*>(block.data()) + i * LineRecordSize, doc.number, day);
    if (platform::FileResult written = file.WriteMany(file.Count(), static_cast<int32_t>(doc.lineCount), block.data());
        !written)
        return written;
    return file.Sync();
}

}  // namespace

// ---- the writers of the current document, by name ----

bool WriteDocumentHeader(bool isNew, bool lock, bool mirror) {
    (void)isNew;
    ArchiveLock guard(lock, true);
    if (guard.Failed()) return false;
    uint8_t record[HeaderRecordSize];
    return EncodeCurrentHeader(record) && WriteHeaderInto(record, CurrentDocumentKey, CurrentDocumentNumber, mirror);
}

bool WriteDocumentLines(bool isNew, bool lock, bool mirror, bool report, bool& changed) {
    (void)isNew;
    changed = false;
    ArchiveLock guard(lock && CurrentDocumentLines, true);
    if (guard.Failed()) return false;
    StoredDocument lines;
    EncodeCurrentLines(lines);
    return WriteLinesInto(lines, CurrentDocumentKey, CurrentDocumentNumber, mirror, report, changed);
}

bool WriteDocumentKey(bool isNew, bool lock, bool mirror) {
    if (CurrentDocumentNumber < 1) {
        LogDocumentLine("ERRORE >>> NUM. DOC. Minore di Zero <<< LETNUMDOC=" + std::to_string(CurrentDocumentNumber) +
                        " Testata.NumDoc=" + std::to_string(CurrentDocumentHeader.REC.NumDoc));
        CurrentDocumentNumber = (isNew || CurrentDocumentHeader.REC.NumDoc < 1) ? 1 : CurrentDocumentHeader.REC.NumDoc;
    }
    ArchiveLock guard(lock, true);
    if (guard.Failed()) return false;
    TakeKeyFieldsFromHeader(CurrentDocumentKey, CurrentDocumentHeader.REC);
    CurrentDocumentKey.PartyCode = PartyToSave(CurrentDocumentHeader.REC);
    // A new document moves past the numbers another workstation has taken meanwhile; keys that could not be
    // read leave no number known free.
    const int32_t asked = CurrentDocumentNumber;
    if (isNew && core::MultiWorkstationEnabled) {
        const int32_t free = FirstFreeDocumentNumber(asked);
        if (free < 0) return false;
        CurrentDocumentNumber = free;
    }
    if (!WriteKeyInto(CurrentDocumentKey, CurrentDocumentNumber, mirror, !mirror)) return false;
    if (CurrentDocumentNumber != asked)
        core::ShowWarning("E' stato modificato il numero doc. in " + NumberTextBlankZero(CurrentDocumentNumber));
    return true;
}

NewNumber RenumberIfTaken(bool lock) {
    // Also with a single workstation: a new document never takes a number whose key is in use.
    ArchiveLock guard(lock, false);
    if (guard.Failed()) return NewNumber::Unchanged;
    const int old = CurrentDocumentNumber;
    const int32_t free = FirstFreeDocumentNumber(old);
    if (free < 0) return NewNumber::Unknown;
    CurrentDocumentNumber = free;
    if (CurrentDocumentNumber == old) return NewNumber::Unchanged;
    core::ShowWarning("Documento esistente. E' stato modificato il numero del nuovo documento da " + NumberText(old) +
                      " a " + NumberText(CurrentDocumentNumber));
    return NewNumber::Moved;
}

void AppendLinesToHistory() {
    StoredDocument lines;
    lines.number = CurrentDocumentNumber;
    EncodeCurrentLines(lines);
    (void)AppendToHistory(lines);
}

namespace {

// What the main key file holds at a new document's number before its save. A new document becomes one
// only through its key: a save that fails after the key reached the file (its sync failing) frees the
// number again, so that the document answered unsaved is not there, and a second "Salva" does not store
// it twice.
struct KeyBeforeNewDocument {
    int32_t count = -1;  // records of the key file; -1 when it could not be read
    uint8_t record[KeyRecordSize] = {};  // the record at the number, when the file reached it
};

KeyBeforeNewDocument ReadKeyBeforeNewDocument() {
    KeyBeforeNewDocument before;
    RecordFile keys(KeyRecordSize);
    if (const platform::FileResult opened = keys.OpenRead(DocArchivePath("KEY", false)); !opened) {
        // A key file made by this save is emptied again; one that is there but unreadable is left alone.
        if (opened.Error() == ENOENT) before.count = 0;
        return before;
    }
    const int32_t count = keys.Count();
    if (count < 0 || (CurrentDocumentNumber < count && !keys.Read(CurrentDocumentNumber, before.record))) return before;
    before.count = count;
    return before;
}

// The key file as it was before the new document's save: records the save added cut off, the record at
// the number written back. The caller holds the write lock.
[[nodiscard]] bool FreeNewDocumentKey(const KeyBeforeNewDocument& before) {
    if (before.count < 0) return false;
    // A key file that still holds what it held needs nothing freed: a disk that refuses every write (read-only)
    // refuses the opening for writing too, although no number was taken.
    if (const KeyBeforeNewDocument now = ReadKeyBeforeNewDocument();
        now.count == before.count && std::memcmp(now.record, before.record, KeyRecordSize) == 0)
        return true;
    RecordFile keys(KeyRecordSize);
    if (const platform::FileResult opened = keys.OpenWrite(DocArchivePath("KEY", false), kWriteOpenAttempts, false);
        !opened)
        return opened.Error() == ENOENT;  // no key file: no number taken
    const int32_t count = keys.Count();
    if (count == before.count && CurrentDocumentNumber >= count) return true;  // the key was never written
    if (CurrentDocumentNumber < before.count && CurrentDocumentNumber < count &&
        !keys.Write(CurrentDocumentNumber, before.record))
        return false;
    if (count > before.count && !keys.Truncate(before.count)) return false;
    return keys.Sync().Ok();
}

}  // namespace

bool DocumentRewriteNoted() { return store_parts::InterruptedSaveNoted(); }

// ---- whole operations ----

namespace {

// A save starts only once a stopped save of another document is put back: its note would be written over,
// and that document's main set left half-written with nothing to undo it. False (told, with `what`) when
// it could not be put back. The caller holds the write lock.
bool RecoverPendingSaveOf(const std::string& what) {
    std::string why;
    store_parts::SaveNote note;
    if (RecoverInterruptedSave(&why, &note)) return true;
    // A note that could not be read may name any document: none is written until it can be.
    if (note.Unknown()) {
        core::ReportError(what + ": " + why + ". Il documento non \xE8 stato salvato.");
        return false;
    }
    if (note.number == CurrentDocumentNumber) return true;  // its own rewrite puts it right
    core::ReportError(what + ": il salvataggio interrotto del documento N. " + std::to_string(note.number) +
                      " non \xE8 stato ancora ripristinato dalla copia di sicurezza" +
                      (why.empty() ? "" : " (" + why + ")") + ". Il documento non \xE8 stato salvato.");
    return false;
}

// Before a rewrite of document `number`'s main set, the mirror holds what the main set holds: a rewrite that
// fails is put back from the mirror, which must then hold the version before it, never an older one that a
// save stopped between the two sets left there. The main set's copy, checked unchanged since this run read
// it, is that version: a mirror copy that differs is brought up to date from it (synced) first. False when
// either copy could not be read or the mirror could not be written: nothing of the save may follow. The
// caller holds the write lock.
bool MirrorHoldsVersionBefore(int32_t number) {
    thread_local StoredDocument main, mirror;
    ReadStoredDocument(false, number, main, ReadDepth::Records);
    ReadStoredDocument(true, number, mirror, ReadDepth::Records);
    if (main.Unreadable() || mirror.Unreadable()) return false;
    if (!main.Linked() || SameDocument(main, mirror)) return true;
    return CopyDocumentToOtherSet(main, true, false);
}

// What a "No" to the archive's wait during a save tells: the document not saved, then the holder.
core::NotDoneText NotSavedText() {
    return core::NotDoneText("Documento N. " + std::to_string(CurrentDocumentNumber) + " non salvato");
}

// The archive's write lock refused to a save: a "No" to its wait was told already, naming the document and
// who holds the archive; any other refusal is told here, with its cause.
void TellSaveLockRefused(const std::string& what) {
    core::ReportUnlessWaitGivenUp(what + ": l'archivio dei documenti \xE8 occupato.");
}

}  // namespace

bool SaveDocumentHeader() {
    const ArchivePathMemo paths;
    const OpenFilesMemo openFiles;
    // The save tells its own failure once, with the file and the cause.
    core::CommandFailure failure;
    if (CurrentDocumentReadOnly) {
        ReportReadOnlyDocumentNotSaved();
        return false;
    }
    const std::string what = "Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber);
    const core::NotDoneText notDone = NotSavedText();
    if (LockDocumentArchiveForWrite()) {
        TellSaveLockRefused(what);
        return false;
    }
    if (!RecoverPendingSaveOf(what)) {
        UnlockDocumentArchive();
        return false;
    }
    if (ChangedOnFileSinceShown()) {
        UnlockDocumentArchive();
        return false;
    }
    // A header is written only over a document whose structure is whole on file: never over one the judge
    // finds damaged (the mirror may hold its only whole copy) nor one it could not read.
    StoredDocument stored;
    ReadStoredDocument(false, CurrentDocumentNumber, stored, ReadDepth::Records);
    const Verdict verdict = JudgeDocument(stored);
    if (verdict.standing == Standing::Damaged || verdict.standing == Standing::Unreadable ||
        verdict.standing == Standing::NoDocument) {
        UnlockDocumentArchive();
        core::ReportError(what + (verdict.standing == Standing::Damaged
                                      ? ": documento danneggiato (" + verdict.words + ")."
                                  : verdict.standing == Standing::Unreadable ? ": " + verdict.words + "."
                                                                             : ": documento inesistente."));
        return false;
    }
    StoredDocument doc;
    doc.number = CurrentDocumentNumber;
    doc.header.resize(HeaderRecordSize);
    if (!EncodeCurrentHeader(reinterpret_cast<uint8_t*>(doc.header.data()))) {
        UnlockDocumentArchive();
        return false;
    }
    doc.headerHeld = true;
    doc.headerNumber = CurrentDocumentNumber;
    doc.headerParty = CurrentDocumentHeader.REC.NOMECLIFATT;
    // The key keeps the party it holds: a header change names no other recipient.
    doc.key = stored.key;
    TakeKeyFieldsFromHeader(doc.key, CurrentDocumentHeader.REC);
    doc.live = true;
    DocumentKeyRecord mainImage = doc.key;
    TakeOwnRecordNumbers(mainImage, CurrentDocumentNumber, false);
    if (!MirrorHoldsVersionBefore(CurrentDocumentNumber)) {
        UnlockDocumentArchive();
        failure.Tell(what);
        return false;
    }
    const bool noted = NoteSaveInProgress();
    const bool written = noted && WriteHeaderInto(doc.HeaderRecord(), mainImage, CurrentDocumentNumber, false) &&
                         WriteKeyInto(mainImage, CurrentDocumentNumber, false, true);
    // The mirror changes only once the note is gone from the disk; a note that cannot be taken away
    // leaves the mirror as it was and the save answers failure, the version before it put back.
    const bool ok = written && ClearSaveInProgress();
    if (ok) {
        DocumentKeyRecord mirrorImage = doc.key;
        TakeOwnRecordNumbers(mirrorImage, CurrentDocumentNumber, true);
        // A mirror that does not hold the document yet receives all of it, with the lines on file.
        bool changed = false;
        doc.lines = stored.lines;
        doc.lineCount = stored.lineCount;
        const bool mirrorOk = mirrorImage.HeaderRecord != NoRecord
                                  ? WriteHeaderInto(doc.HeaderRecord(), mirrorImage, CurrentDocumentNumber, true) &&
                                        WriteKeyInto(mirrorImage, CurrentDocumentNumber, true, false)
                                  : WriteStoredDocument(doc, mirrorImage, true, false, false, false, changed);
        if (!mirrorOk && !CopyMainSetToMirror())
            failure.Tell("Nel salvataggio della copia di sicurezza del documento N. " +
                         std::to_string(CurrentDocumentNumber));
        CurrentDocumentKey = mainImage;
    } else if (noted) {
        PutMainSetBackAfter(written);
    }
    if (ok) RememberShown(false);
    UnlockDocumentArchive();
    if (!ok) failure.Tell(what);
    return ok;
}

bool SaveDocument(bool isNew) {
    const ArchivePathMemo paths;
    const OpenFilesMemo openFiles;
    // The save tells its own failure once, with the file and the cause.
    core::CommandFailure failure;
    if (CurrentDocumentReadOnly && !isNew) {
        ReportReadOnlyDocumentNotSaved();
        return false;
    }
    if (ReportLineTextExcess(CurrentDocumentLines,
                             "Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) + ": ",
                             " Il documento non \xE8 stato salvato."))
        return false;
    // The stored VAT summary has four slots: a document needing a fifth code would lose its amounts.
    if (ReportTooManyVatCodes(CurrentDocumentLines, CurrentDocumentHeader.REC)) return false;
    const core::NotDoneText notDone = NotSavedText();
    if (LockDocumentArchiveForWrite()) {
        TellSaveLockRefused("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber));
        return false;
    }
    if (CurrentDocumentNumber < 1) CurrentDocumentNumber = 1;
    // The number is fixed here, once, under the write lock: the main and the mirror set are written
    // at this same number, never one whose keys could not be read.
    const NewNumber number = isNew ? RenumberIfTaken(false) : NewNumber::Unchanged;
    if (number == NewNumber::Unknown) {
        UnlockDocumentArchive();
        failure.Tell("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber),
                     " Il documento non \xE8 stato salvato.");
        return false;
    }
    if (number == NewNumber::Moved) {
        // The key image may still link the records of the document that now holds the old number (a
        // caller that read its key): the moved document gets a record set of its own, never that one.
        CurrentDocumentKey.HeaderRecord = NoRecord;
        CurrentDocumentKey.FirstLineRecord = NoRecord;
        if (PrintedNumberFollowsInternal) {
            Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
            h.NUM_FATT = CurrentDocumentNumber;
            h.ALFN_FATT2 = (CurrentDocumentNumber < 10 ? "0" : "") + std::to_string(CurrentDocumentNumber);
            if (AlphanumericNumbering && !core::TrimBlanks(NumberSuffixText).empty())
                h.ALFN_FATT2 += NumberSuffixText;
        }
    }
    EnsureMirrorFiles();
    if (!RecoverPendingSaveOf("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber))) {
        UnlockDocumentArchive();
        return false;
    }
    if (!isNew && ChangedOnFileSinceShown()) {
        UnlockDocumentArchive();
        return false;
    }
    // The document encoded once: the main set, the mirror set and the history take the same records.
    thread_local StoredDocument value;
    if (!ValueOfCurrentDocument(value)) {
        UnlockDocumentArchive();
        return false;
    }
    g_writtenMainSet.armed = true;
    g_writtenMainSet.Start();
    const DocumentKeyRecord kept = CurrentDocumentKey;
    bool changed = false, mirrorChanged = false;
    // Main set, then mirror set, each at its own record numbers and under the same write lock. A new
    // document only appends to the main set until its key is written; an existing one is rewritten in
    // place, under the note that lets a stopped save be undone from the mirror.
    const KeyBeforeNewDocument keyBefore = isNew ? ReadKeyBeforeNewDocument() : KeyBeforeNewDocument{};
    if (!isNew && !MirrorHoldsVersionBefore(CurrentDocumentNumber)) {
        g_writtenMainSet.armed = false;
        UnlockDocumentArchive();
        failure.Tell("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber),
                     " Il documento non \xE8 stato salvato.");
        return false;
    }
    const bool noted = isNew || NoteSaveInProgress();
    DocumentKeyRecord mainImage;
    const bool written = noted && WriteStoredDocument(value, mainImage, false, isNew, true, true, changed);
    const bool ok = written && (isNew || ClearSaveInProgress());
    if (ok) {
        // A mirror that cannot take the document is made again from the main set, so that the two
        // agree whenever the save answers success; only when even that fails is the user told.
        DocumentKeyRecord mirrorImage;
        const bool mirrorWritten = WriteStoredDocument(value, mirrorImage, true, isNew, false, false, mirrorChanged);
        if (!mirrorWritten && !CopyMainSetToMirror())
            failure.Tell("Nel salvataggio della copia di sicurezza del documento N. " +
                         std::to_string(CurrentDocumentNumber));
        CurrentDocumentKey = mainImage;
    } else {
        const std::string what = "Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber);
        if (!isNew && noted) PutMainSetBackAfter(written);
        // A new document whose key could not be freed again may stand in the archive: the user is told to
        // look before saving it again.
        if (isNew && !FreeNewDocumentKey(keyBefore))
            failure.Tell(what + " (il documento potrebbe risultare salvato: controllarlo nell'elenco prima di "
                                "salvarlo di nuovo)");
        failure.Tell(what);
        CurrentDocumentKey = kept;
    }
    // The history of the lines, on the disk before the save answers: a history that could not be written
    // is told, the document itself being saved.
    if (ok && changed) {
        if (const platform::FileResult history = AppendToHistory(value); !history) {
            failure.Keep(history);
            failure.Tell("Nel salvataggio dello storico del dettaglio del documento N. " +
                         std::to_string(CurrentDocumentNumber));
        }
    }
    // Under the write lock still held: what this run has just written.
    if (ok) RememberShown(true);
    g_writtenMainSet.armed = false;
    UnlockDocumentArchive();
    return ok;
}

}  // namespace documents
