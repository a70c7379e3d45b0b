#include "einvoice/lifecycle_hooks.h"

#include "core/messages.h"
#include "core/not_available.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/year_folder.h"

namespace einvoice {

LifecycleServiceTable LifecycleServices;

void ResetLifecycleServices() {
    LifecycleServices.PrepareConservationYearFolder = [] { PrepareConservationYearFolder(); };
    LifecycleServices.GetEmissionFilePath = GetEmissionFilePath;
    LifecycleServices.GetEmissionAndSignedFilePaths = GetEmissionAndSignedFilePaths;
    LifecycleServices.RecordSignature = [](const std::string&, std::string& signedFile) {
        signedFile.clear();
        core::ShowInfo(core::kFunctionNotAvailable);
        return false;
    };
    LifecycleServices.RecordTransmission = [] { RecordTransmission(); };
    LifecycleServices.EditEInvoiceLifecycle = [] { core::ShowInfo(core::kFunctionNotAvailable); };
}

namespace {
struct Init {
    Init() { ResetLifecycleServices(); }
} g_init;
}  // namespace

}  // namespace einvoice
