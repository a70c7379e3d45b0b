#pragma once
// Program-wide state of the e-invoice writer: the output and error lists of the current build, its
// counters and flags, and the e-invoice window's data (`EInvoiceForm`) that the builder reads. The
// window (a later addition) shows and edits these; the engine never touches a widget.
//
// Names the e-invoice side used for things the core and the documents already name: EInvoiceFormState is
// einvoice::EInvoiceFormData / EInvoiceForm (its text form built by BuildEInvoiceFormState); ConservationYearFolder and
// EInvoiceLinesChanged are here; FindDocumentRecipient is the recipient found by internal code in
// ClientsArchive/SuppliersArchive; ShowXmlLineText is XmlLineText; WithholdingOnNegativeVatCodes is
// documents::WithholdingIncludesExemptLines; BuildXmlFileProgressive, BuildXmlTransmissionProgressive and
// RegisterXmlFileName are documents:: (numbering.h); GetVatCodeDescription is documents:: (line_helpers.h);
// RegisterEmission is RecordEmissionAfterBuild (emission.h); the packing into sFattutaPa is StoreEInvoiceFormState
// (header_state.h). Do not add a second global under the other name.
#include <string>
#include <vector>

#include "einvoice/form_state.h"
#include "platform/file_result.h"

namespace einvoice {

// The error page: the window caption, two empty lines, then error and warning lines.
extern std::vector<std::string> XmlErrorLines;
// Numbered errors of the last build; warnings are not counted.
extern int EInvoiceErrorCount;
// The FatturaPA block ("1.2.2", "2.4.2" ...) that the next messages refer to.
extern std::string XmlBlockLabel;
// Set by WriteNatura when the last Natura element written came from the VAT table.
extern bool NaturaWritten;
// Set when the document's recipient was not found in its archive while the data were filled.
extern bool RecipientNotFound;
// The caption that heads the error list (set by the window; a plain default for the engine).
extern std::string EInvoiceFormCaption;
// Set when an import removed or merged document lines (the editor then refills its grid).
extern bool EInvoiceLinesChanged;
// Year folder of the e-invoices, where attachments are kept ("Anno_" + year under the e-invoice folder).
extern std::string ConservationYearFolder;
// Where an accepted file of the build under way is written instead of the e-invoice folder: the staging
// folder of an e-invoice built for a document not saved yet (staged_build.h), from which nothing is sent.
// Empty: the e-invoice folder itself.
extern std::string EInvoiceStagingFolder;
// Path of the file written by the last build; empty when none.
extern std::string LastEInvoiceFilePath;
// Why the last build could not write its file, naming the file the e-invoice folder would hold (success when
// it wrote it, or wrote nothing for another reason).
extern platform::FileResult LastEInvoiceWriteFailure;
// Where the last build, refused, moved the file accepted before for the same document (which no longer
// stands for it); empty when it moved none.
extern std::string LastSupersededEInvoicePath;
// The name that file had in the e-invoice folder (the name its life-cycle record gives it).
extern std::string LastSupersededEInvoiceName;

// The e-invoice window's data for the current document.
extern EInvoiceFormData EInvoiceForm;

// State of the e-invoice window for one opening: a file was built, the window is on the screen, and
// what the document editor does next (0 none yet, -1 back to the lines, 10 save, 40 save and sign,
// -10 close).
extern bool EInvoiceXmlBuilt;
extern bool EInvoiceFormShown;
extern int EInvoiceFormExitAction;
// "Integra" of the multi-column tables picked from the e-invoice grids; true at every start, not kept.
extern bool EInvoiceLookupIntegrate;
// The columns chosen when printing a multi-column table: one choice for every table, for the run.
extern std::string LookupTablePrintColumnMask;

// The one routine that brings every program-wide value of the e-invoice engine back to its start
// value (the recorder of emissions included); a new global of the engine is reset here.
void ResetEInvoiceState();

}  // namespace einvoice
