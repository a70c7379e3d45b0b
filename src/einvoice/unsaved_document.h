#pragma once
// What "Crea doc. Xml" makes for a document of the editor that was never saved belongs to that document:
// the file in the e-invoice folder, its HTML copy, its copies in the year folder and the exchange folder,
// its name in the register and its life-cycle record (the emission). The internal number of a new
// document is only proposed until the save: another document may take it, and a document abandoned
// leaves it free for the next one. So the editing session settles them when it ends:
// - never saved: the file is moved aside ("Scartati/<name>_non_salvato.xml" of the e-invoice folder,
//   where the user is told to find it), its copies go, its name leaves the register and its record is
//   moved aside beside it: the next document of that number starts with none of them;
// - saved under another internal number (another workstation took the number meanwhile): the record goes
//   to the new number's name, so that the document keeps its phases and the other shows none;
// - saved under another printed number than the file states (a renumbering that moves the printed number
//   too): that file would tell the exchange system a number the document does not have; it is taken
//   away as if the document had not been saved ("Scartati/<name>_numero_cambiato.xml"), and the user is
//   told to create it again.
#include <string>

#include "einvoice/form_state.h"

namespace einvoice {

// Around a build of the editor's document: before it (the form as the window holds it), what already
// stands under the names the build may write; after it (with its emission recorded and its HTML copy
// written), what it made. Nothing is noted for a document that was saved already.
void NoteBeforeEditorBuild(const EInvoiceFormData& form);
void NoteAfterEditorBuild();

// The editing session's document was saved (`saved`, the current document is the one saved) or left
// without a save. The user is told what was moved and where.
void SettleEInvoiceOfEditedDocument(bool saved);

// Nothing noted (the start of a session, the tests).
void ForgetEditedDocumentEInvoice();

}  // namespace einvoice
