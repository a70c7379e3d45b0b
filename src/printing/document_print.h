#pragma once
// The rules of the document print window that do not need a window: which model file a module slot
// names, loading a document of a range for output, and marking it printed, sent as PDF or e-mailed.
//
// The window (ui/tform_fattst.h, OpenDocumentPrint / OpenDocumentPrintFromMenu; the session reaches it through
// documents::EditorOutputs.OpenDocumentPrint) opens the e-invoice window in build-only mode for "Fattura PA"
// (einvoice::OpenEInvoiceForm(1)) and the composer once per document for "E-mail"; a document is marked e-mailed
// only when the mail client took the message (LastEmailHandedOver).
#include <string>

namespace printing {

// Window state, program-wide while the print window is open.
extern int PrintWindowMode;    // 1 print, 3 e-invoice creation
extern int PrintWindowModule;  // the selected model slot 1..6
// "|"-list of the PDFs made for e-mail, emptied when the window closes.
extern std::string CreatedPdfList;
void ResetDocumentPrintState();

// Bits of the header's output marks.
enum DocumentOutputMark { OutputPrinted = 1, OutputPdf = 2, OutputEmail = 4 };

// The model name of slot 1..6 of the current type's parameters (slot 1 outside the range).
std::string& PrintModelFileOfSlot(int slot);
// The slot the document is printed with: the selected one, or the immediate-invoice slot 2 for a
// deferred invoice when the type keeps the two apart.
int EffectiveModelSlot(int slot);
// "Name.Pdp" of slot k (the selected slot when k < 1), "Name_Pdf.Pdp" for the PDF variant, "Vuoto.Pdp"
// for a blank slot.
std::string ModelFileOfSlot(int k, bool pdfVariant);
// The description shown beside slot 1 or 2 when invoices keep deferred and immediate models apart.
std::string ModelSlotCaption(int slot, const std::string& description);

// Loads document n of the current type, year and series for output and positions its recipient; with
// updatePriceList a sales type that keeps its price lists up to date at print time updates the
// recipient's. False when there is no such document (a gap in the numbering, a cancelled document):
// nothing is then printed or marked. With `tellChangesSinceBuild`, a document whose e-invoice was built is told
// when a source its file took has changed since (the page prints the file's payment): once per command and
// document, so its copies and its mail load it without.
bool LoadDocumentForPrint(int number, bool updatePriceList, bool tellChangesSinceBuild = true);
// Adds the mark to the loaded document's header and writes header and key; false when the write failed.
bool MarkDocumentOutput(int mark);
// "Crea anche il PDF" for the loaded document: always with the type's option 2, with 1 only while the
// document was never printed.
bool AutoPdfWanted();
// Before a print, a PDF or an e-mail: when the letterhead would be blank (no letterhead lines and no
// seller's data), or made of the seller's data without its VAT number, a warning says where the business's
// data are typed, and the document is printed all the same. When the seller is another company's of the list
// (a company made by an earlier version as a copy of another), the user is asked whether to print all the
// same: false after "No", the question's default, and nothing is printed.
bool ConfirmPrintedSeller();
// The file name of the loaded document's PDF (kind, year, series, number, recipient).
std::string DocumentPdfFileName();
// The name the preview proposes for a page image: kind name, number (two digits at least), "-", year.
std::string DocumentPreviewImageName();

}  // namespace printing
