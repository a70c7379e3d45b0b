#include "einvoice/emission.h"

#include "einvoice/einvoice_globals.h"
#include "einvoice/file_name.h"
#include "einvoice/lifecycle_record.h"
#include "platform/file_find.h"

namespace einvoice {

bool MayRecordEmission(int errorCount, const std::string& xmlPath) {
    // A file that could not be written has nothing to record, whatever the count says.
    return errorCount == 0 && !xmlPath.empty();
}

bool RecordEmissionAfterBuild() {
    if (!MayRecordEmission(EInvoiceErrorCount, LastEInvoiceFilePath)) return false;
    // The year folder holds a record per invoice: listed once for the record and its copies.
    const platform::FolderListingScope listings;
    return RegisterEmission(LastEInvoiceFilePath, BuildDocumentTag());
}

}  // namespace einvoice
