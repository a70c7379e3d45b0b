/*
 * Defines every program-wide value of the e-invoice engine with its start value, and
 * ResetEInvoiceState, which puts each one back to that value, then runs the life-cycle, purchase
 * and edited-document resets and clears the last build times. A value set here and its line in the
 * reset must stay equal, or a reset run differs from a fresh start.
 */
#include "einvoice/einvoice_globals.h"

#include "einvoice/lifecycle_record.h"
#include "einvoice/purchase_record.h"
#include "einvoice/staged_build.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/xml_text_writer.h"

namespace einvoice {

std::vector<std::string> XmlErrorLines;
int EInvoiceErrorCount = 0;
std::string XmlBlockLabel;
bool NaturaWritten = false;
bool RecipientNotFound = false;
std::string EInvoiceFormCaption = "Fattura Elettronica";
bool EInvoiceLinesChanged = false;
std::string ConservationYearFolder;
std::string EInvoiceStagingFolder;
std::string LastEInvoiceFilePath;
platform::FileResult LastEInvoiceWriteFailure;
std::string LastSupersededEInvoicePath;
std::string LastSupersededEInvoiceName;
EInvoiceFormData EInvoiceForm;
bool EInvoiceXmlBuilt = false;
bool EInvoiceFormShown = false;
int EInvoiceFormExitAction = 0;
// Starts true, as the reset below sets it again.
bool EInvoiceLookupIntegrate = true;
std::string LookupTablePrintColumnMask;

void ResetEInvoiceState() {
    LookupTablePrintColumnMask.clear();
    ClearXmlOutput();
    XmlErrorLines.clear();
    EInvoiceErrorCount = 0;
    XmlBlockLabel.clear();
    NaturaWritten = false;
    RecipientNotFound = false;
    // The same text as the initializer above, so the engine's plain default comes back.
    EInvoiceFormCaption = "Fattura Elettronica";
    EInvoiceLinesChanged = false;
    ConservationYearFolder.clear();
    EInvoiceStagingFolder.clear();
    LastEInvoiceFilePath.clear();
    LastEInvoiceWriteFailure = {};
    LastSupersededEInvoicePath.clear();
    LastSupersededEInvoiceName.clear();
    // A default-made form, so no data of the previous document are left over.
    EInvoiceForm = EInvoiceFormData{};
    EInvoiceXmlBuilt = false;
    EInvoiceFormShown = false;
    EInvoiceFormExitAction = 0;
    EInvoiceLookupIntegrate = true;
    ResetLifecycleState();
    ResetPurchaseState();
    ForgetEditedDocumentEInvoice();
    LastEInvoiceBuildTimes = EInvoiceBuildTimes{};
}

}  // namespace einvoice
