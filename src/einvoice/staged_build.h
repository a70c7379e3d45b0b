#pragma once
// An e-invoice built for a document not saved yet is staged, never written over what was saved: prevent,
// don't undo.
//
// "Crea doc. Xml" writes its file into a staging folder of the e-invoice folder ("creazione-in-corso~/"
// and a folder per running program, held by a sign of life: platform::LivenessHold), where nothing is
// signed or sent from; the file in the e-invoice folder, its copies, its name in the register and the
// document's life-cycle record stay as the saved document has them. The register entry and the record's
// change wait with it:
// - "Salva" promotes it in one durable step: a note in the staging folder ("nota.txt") names the document,
//   the fingerprint of what is saved (documents::CurrentDocumentDigest) and what the build made, and is on
//   the disk before the document's save; after the save the name is registered, the file takes its place
//   in the e-invoice folder with its copies (year folder, exchange folder) and the record notes its
//   emission. A stop at any step is finished at the next start, when the archive holds the document the
//   note's fingerprint names, and dropped otherwise;
// - a session left without a save discards it: the file goes to "Scartati/<name>_non_salvato.xml" (the
//   user told where) and the staging folder goes; a session that changed nothing (a build of the saved
//   document as it stands) promotes it, as "Salva" would;
// - the next start discards what a program that stopped during an edit staged, and tells it.
// A file whose record says it was signed or sent is never overwritten, moved or renamed: a rebuild after
// that takes the name of a new sending ("Invio" 2, 3 ...) and the user is told which file to send; the
// record then starts again from the new file, the one it had kept beside it ("<record>-<old name>.cdx")
// so that the signature, the transmission and the notifications of the sent file are never lost. A file
// superseded by a rebuild under another name, never signed nor sent, goes to "Scartati/<name>_precedente.xml"
// with its copies; a build refused by the checks does the same to the file saved before.
// A document saved with another printed number or date than its file states, without a valid build,
// has that file set aside ("_numero_cambiato") unless it was signed or sent, and its names follow it to
// its new number.
#include <string>

#include "einvoice/form_state.h"
#include "einvoice/lifecycle_record.h"

namespace einvoice {

// What the last "Crea doc. Xml" of a session made: a file the checks accepted and every part of the build
// written (`Complete`), a file the checks refused (`Refused`), or nothing usable (`Failed`: a file or a
// copy that could not be written, told).
enum class StagedOutcome { Complete, Refused, Failed };

// ---- Around "Crea doc. Xml"
// Before the build: the session's staging folder is made (and held) and becomes where the build writes
// (`EInvoiceStagingFolder`); the progressive is settled, and a name whose file was signed or sent is
// replaced by the first free name of a new sending. False (told) when the build cannot go on.
bool BeginStagedBuild(EInvoiceFormData& form);
// After it: the outcome is the session's last build. The files of a build that is not complete are
// removed from the staging folder (the window then shows none). The staging folder stops being where
// builds write.
void EndStagedBuild(StagedOutcome outcome);
// The file whose record said it was signed or sent, which the last build did not overwrite (no folder);
// empty when there was none.
const std::string& SignedOrSentFileKept();
// Where that file's sending stood (its record's phases and notifications), for what the user is told to send.
const SendingStanding& SignedOrSentStandingKept();
// The file the window shows for the form: the session's last build when it was made under the form's
// name (none when that build is not complete), else the document's file in the e-invoice folder when it
// exists; empty when there is none.
std::string EInvoiceFileShown(const EInvoiceFormData& form);
// Whether the session's last build is one that a save promotes (for the messages of the save).
bool StagedBuildComplete();
// Whether the session made a build at all.
bool StagedBuildMade();

// ---- Promotion and discarding
// The current document stands saved as it is: the session's last build takes its place now (the build of
// the print window, a session that changed nothing). True when everything was written; a failure is told
// by the caller's command.
bool PromoteStagedBuild();
// Before the editing session saves its document: the note that lets a stop after the save finish the
// promotion (nothing when there is nothing to promote). False (told) when it could not be written: the
// save then goes on, and the build is discarded as if the session had ended unsaved.
bool NoteStagedBuildBeforeSave();
// The editing session's end: `saved` with the current document the one just saved (its build promoted,
// its number or date change followed), else its build discarded. True when the document's e-invoice was
// set aside or not made valid (the save's message then says nothing of the e-invoice data).
bool SettleEInvoiceOfEditedDocument(bool saved);
// The session's state forgotten, its staging folder left for the next start (tests, a reset).
void ForgetEditedDocumentEInvoice();

// ---- The next start
// What programs that stopped during an edit left in the staging folder of the company's e-invoice
// folder: a build whose document the archive holds as its note says is promoted, every other one
// discarded (its file to "Scartati"), and the user told. A staging folder held by a running program (another
// workstation) is left alone.
void RecoverStagedBuilds();

}  // namespace einvoice
