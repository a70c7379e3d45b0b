#pragma once
// What "Crea doc. Xml" makes for a document of the editor states the document as it stands saved: the
// file in the e-invoice folder, its HTML copy, its copies in the year folder and the exchange folder, its
// name in the register and its life-cycle record (the emission). The editing session settles them when
// it ends, against the document as the session opened it (documents::SessionOpenedDocument):
// - a new document never saved: the file is moved aside ("Scartati/<name>_non_salvato.xml" of the
//   e-invoice folder, where the user is told to find it), its copies go, its name leaves the register
//   and its record is moved aside beside it: the next document of that number starts with none of them;
// - a saved document whose edit is left unsaved: the file rebuilt from the edit is moved aside the same
//   way (told), and every file, name and record the builds touched is put back as it stood before the
//   session's first build: the document keeps the e-invoice of its saved figures;
// - saved under another internal number (another workstation took the number meanwhile): the record goes
//   to the new number's name, so that the document keeps its phases and the other shows none;
// - saved under another printed number or date than its file states (a new document, or a saved one
//   renumbered or redated without a build after): that file would tell the exchange system a number or
//   date the document does not have; it is moved aside ("Scartati/<name>_numero_cambiato.xml"), its
//   copies go, its emission (and signature) leaves the record, and the user is told to create it again.
//   A file already transmitted is the exchange system's: it stays, and the user is told it no longer
//   matches the document;
// - in every case the names made for the document follow it to the printed number it is saved under:
//   a name once given to a file is never given to another document (the number it left takes a spare).
// A document deleted takes its e-invoice with it: its record moves aside, its file too, and its names stay
// taken by no document (documents::RetireXmlFileNames).
#include <string>
#include <vector>

#include "einvoice/form_state.h"

namespace documents {
struct DeletedDocumentFacts;
}

namespace einvoice {

// Around a build of the editor's document: before it (the form as the window holds it), what already
// stands under the names the build may write (with a saved document's own files, their bytes, to put
// back); after it (with its emission recorded and its HTML copy written), what it made. Before the build,
// a name the document's file took under the printed number it had follows it to the one it has now, so
// that the build finds the name its own.
void NoteBeforeEditorBuild(const EInvoiceFormData& form);
void NoteAfterEditorBuild();

// The editing session's document was saved (`saved`, the current document is the one saved) or left
// without a save. The user is told what was moved and where. True when the document's e-invoice was set
// aside at its save (the user told to create it again).
bool SettleEInvoiceOfEditedDocument(bool saved);

// Nothing noted (the start of a session, the tests).
void ForgetEditedDocumentEInvoice();

// Documents of the current type, year and series deleted (every one of the year with `wholeYear`): their
// life-cycle records (under both names) and the files of the names they held are moved aside
// ("Scartati/<name>_cancellato..."), the exchange folder's copies of those files removed, the names
// retired. The paths moved to.
std::vector<std::string> TakeAwayEInvoicesOfDeletedDocuments(const std::vector<documents::DeletedDocumentFacts>& deleted,
                                                             bool wholeYear);

}  // namespace einvoice
