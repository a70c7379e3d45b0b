#include "einvoice/emission.h"

#include "einvoice/einvoice_globals.h"
#include "einvoice/file_name.h"
#include "core/required_hooks.h"

namespace einvoice {

namespace {
EmissionRecorder& Recorder() {
    static EmissionRecorder recorder;
    return recorder;
}
}  // namespace

void SetEmissionRecorder(EmissionRecorder recorder) { Recorder() = std::move(recorder); }
bool HasEmissionRecorder() { return bool(Recorder()); }

bool MayRecordEmission(int errorCount, const std::string& xmlPath) {
    // A file that could not be written has nothing to record, whatever the count says.
    return errorCount == 0 && !xmlPath.empty();
}

bool RecordEmissionAfterBuild() {
    if (!MayRecordEmission(EInvoiceErrorCount, LastEInvoiceFilePath)) return false;
    if (!Recorder()) {
        core::ReportMissingHook("einvoice::EmissionRecorder");
        return false;
    }
    Recorder()(LastEInvoiceFilePath, BuildDocumentTag());
    return true;
}

}  // namespace einvoice
