#pragma once
// Phase 1 of an e-invoice's life cycle (emission) says that a file fit to be signed and sent exists.
// A file whose build recorded numbered errors is written all the same, for the user to read and fix,
// but it is not such a file: emission is recorded only after a build with no errors.
//
// Only a file the checks accept takes its name in the e-invoice folder and may be recorded as emitted; a refused one
// is saved as "Scartati/<name>_scartato.xml", never among the files to sign and send. A refused rebuild moves the
// file accepted before to "Scartati/<name>_precedente.xml" (after the refused one is saved), and
// WithdrawEmissionAfterRefusedBuild takes phases 1 and 2 out of its record unless it was transmitted; the error list
// says the document has no valid e-invoice now.
#include <string>

namespace einvoice {

// True when a build that wrote `xmlPath` with `errorCount` numbered errors may be recorded as emitted.
bool MayRecordEmission(int errorCount, const std::string& xmlPath);

// After "Crea doc. Xml": records the emission of the last build's file (`LastEInvoiceFilePath`) in the
// document's life-cycle record (`RegisterEmission`) when `MayRecordEmission` allows it. True when it
// was recorded.
bool RecordEmissionAfterBuild();

// After "Crea doc. Xml" refused a rebuild that moved the document's older file aside
// (`LastSupersededEInvoicePath`): the life-cycle records of the year that name that file no longer record
// its emission (nor a signature), unless it was already transmitted, which no rebuild undoes. True when a
// record was changed; `CurrentLifecycle` is the current document's record afterwards.
bool WithdrawEmissionAfterRefusedBuild();
// The same for any file of the document no longer valid for it (`name`, no folder): a rebuild refused,
// a file set aside because the document's number or date changed.
bool WithdrawEmissionOf(const std::string& name);

}  // namespace einvoice
