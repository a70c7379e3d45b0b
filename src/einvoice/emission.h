#pragma once
// Phase 1 of an e-invoice's life cycle (emission) says that a file fit to be signed and sent exists.
// A file whose build recorded numbered errors is written all the same, for the user to read and fix,
// but it is not such a file: emission is recorded only after a build with no errors.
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
