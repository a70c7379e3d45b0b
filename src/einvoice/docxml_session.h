#pragma once
// The rules of the e-invoice window that do not depend on its widgets: the data set up when it opens
// for a document, the caption, the error list kept between openings, "Crea doc. Xml", the packing of
// the data into the document when the window is left, and the cleaning of a typed grid cell.
//
// The window never changes the document by being opened: the delivery-note import and the merging of
// description-only lines work on a copy of the document's lines, the copy that the build writes.
//
// The window binds its controls to EInvoiceForm through tables of member pointers (ReadData, WriteData) and names its
// controls as the data do; the state goes into the document only when the window is left from the editor (not for a
// protected document nor in build-only mode). What "Crea doc. Xml" makes during an edit is staged (staged_build.h) and
// settled by the editing session through EditorOutputs when it saves or ends.
#include <string>
#include <vector>

#include "einvoice/form_state.h"

namespace documents {
struct ARTC;
}

namespace einvoice {

// ---- Typed grid cells
// The column classes of a grid: a typed cell is converted by the first class that holds its column.
struct GridCellClasses {
    std::vector<int> dates, upper, integers, amounts;
};
// Classes of the reference grids (212-216), the delivery-note grid and the payment grid; the other
// grids have none.
const GridCellClasses& ReferenceGridClasses();
const GridCellClasses& DdtGridClasses();
const GridCellClasses& PaymentGridClasses();
const GridCellClasses& PlainGridClasses();

// The text a cell keeps when it is left with Enter or Tab: "+" alone in row 2 or below repeats the
// cell above; anything else is cleaned of control characters and outer blanks, then converted by the
// column's class (dates re-formatted when not blank, upper case, integers and amounts as number
// texts, blank when zero).
std::string CommittedCellText(const std::string& typed, const std::string& above, int row, int column,
                              const GridCellClasses& classes);

// ---- Sections of the data page
// A section's height before scaling, closed or open, times the page scale, rounded half to even.
int ScaledSectionHeight(int closedHeight, int openHeight, bool open, double scale);

// ---- Caption and error list
// "Documento Elettronico in formato Xml -> " + the document's caption. From the editor (`fromEditor`) its
// caption as the header window made it, then " <<<Doc. Protetto>>>" for a document that may not be
// changed, else " [modific.]" when it was changed; otherwise the caption of the current document as read
// from its archive (the document whose file the window builds).
std::string BuildEInvoiceWindowCaption(bool fromEditor);
std::string EInvoiceErrorListFileName();
// The saved error list when its first line is exactly the caption (the same document in the same
// state); otherwise nothing.
std::vector<std::string> LoadEInvoiceErrorList(const std::string& caption);
// Replaces "ErroriXml.dat" with the lines; false (reported) when it could not be written.
[[nodiscard]] bool SaveEInvoiceErrorList(const std::vector<std::string>& lines);

// ---- Opening
// The data of the current document as the window opens: the office code default, the defaults file,
// the credit-note and split-payment presets, the grids emptied, the payments from the due dates, the
// recipient from its archive, the document's own stored data (over which a credit note is proposed as TD04
// with its linked invoices, the user told), the window options that the build
// reads, the delivery-note references and merged description lines (on `lines`, a new copy of the
// document's lines that the caller frees with FreeLineCopy), the split-payment check and the payments
// total check.
void PrepareEInvoiceData(EInvoiceFormData& form, documents::ARTC*& lines);
// The same without a question or a message, and without picking names from the registers unless `forWindow`:
// the data a build of the document takes when every question is declined, and the lines copy it writes from.
// PrepareEInvoiceData asks and tells over it; a comparison of the document with its built file builds from it.
void FillEInvoiceDataOfDocument(EInvoiceFormData& form, documents::ARTC*& lines, bool forWindow);
// The schema every build validates against, parsed as the window opens (PrepareEInvoiceData calls it)
// rather than at the session's first "Crea doc. Xml": the parse costs more than a build. A schema that
// cannot be read is left for the build to report.
void PrepareEInvoiceValidation();

// ---- "Crea doc. Xml"
// Registers the file name (stops when the user refuses a name registered for another document), or, for a
// build staged in `EInvoiceStagingFolder` (staged_build.h), only checks it (the save registers it), takes
// into the document a fund type that changes its withholding (when `mayChangeDocument`: the window is the
// editor's and the document not protected), checks the payment rows, builds and saves the file from
// `lines`. True when a build was made (its errors counted in `EInvoiceErrorCount`).
bool CreateEInvoiceXml(EInvoiceFormData& form, documents::ARTC* lines, bool mayChangeDocument);
// The question "Crea doc. Xml" asks, before anything is named or written, for a credit note (TD04) that names
// no invoice it corrects in "Dati Fatture Collegate" (its box unticked, or no row with a document number);
// empty otherwise. "No" stops the command.
std::string MissingLinkedInvoiceWarning(const EInvoiceFormData& form);
// The message after a file built without errors: the file, checked already by the build against the
// schema and the exchange system's rules, and what that kind of file needs next. An invoice to the public
// administration (FPA12) is signed and sent; one to a private recipient (FPR12) needs no signature. Either
// may be sent by PEC or through the revenue agency's web service; `saveLeft`: the document itself is not
// saved yet ("Salva doc."). The viewer opens only on "Anteprima". A file not `toSend` (a new file of an invoice
// the exchange system took) names no signing or sending.
std::string BuildSucceededText(bool publicAdministration, const std::string& fileName, bool saveLeft,
                               bool toSend = true);

// ---- Leaving the window from the document editor
// Warns when the document type and the credit-note mark disagree, then packs the data into the
// document (marking it changed when the text differs). False when the data do not fit the document:
// the user was told and the window should stay open.
bool StoreEInvoiceDataInDocument(const EInvoiceFormData& form);

}  // namespace einvoice
