#pragma once
// Phase 1 of an e-invoice's life cycle (emission) says that a file fit to be signed and sent exists.
// A file whose build recorded numbered errors is written all the same, for the user to read and fix,
// but it is not such a file: emission is recorded only after a build with no errors. The life-cycle
// record itself is kept elsewhere and plugs in here through `SetEmissionRecorder`.
#include <functional>
#include <string>

namespace einvoice {

// Records phase 1 for the XML file at `xmlPath` with the document tag (`BuildDocumentTag`).
using EmissionRecorder = std::function<void(const std::string& xmlPath, const std::string& documentTag)>;

// Installed once by the life-cycle code; an empty recorder removes it.
void SetEmissionRecorder(EmissionRecorder recorder);
bool HasEmissionRecorder();

// True when a build that wrote `xmlPath` with `errorCount` numbered errors may be recorded as emitted.
bool MayRecordEmission(int errorCount, const std::string& xmlPath);

// After "Crea doc. Xml": records the emission of the last build's file (`LastEInvoiceFilePath`) when
// `MayRecordEmission` allows it and a recorder is installed. True when the recorder was called.
bool RecordEmissionAfterBuild();

}  // namespace einvoice
