#include "einvoice/lifecycle_hooks.h"

#include "core/folders.h"
#include "core/messages.h"
#include "core/not_available.h"
#include "core/paths.h"
#include "documents/current_document.h"
#include "einvoice/einvoice_globals.h"
#include "platform/file_find.h"

namespace einvoice {

LifecycleServiceTable LifecycleServices;

std::string PlainConservationYearFolder() {
    const std::string folder = core::AddTrailingBackslash(
        core::BuildPath(core::EInvoiceFolder, "Anno_" + std::to_string(documents::CurrentDocumentYear)));
    platform::MakeFolder(folder);
    return folder;
}

void ResetLifecycleServices() {
    LifecycleServices.PrepareConservationYearFolder = [] { ConservationYearFolder = PlainConservationYearFolder(); };
    LifecycleServices.GetEmissionFilePath = [](std::string& emission, std::string& record) {
        emission.clear();
        record.clear();
    };
    LifecycleServices.GetEmissionAndSignedFilePaths = [](std::string& emission, std::string& signedFile) {
        emission.clear();
        signedFile.clear();
    };
    LifecycleServices.RecordSignature = [](const std::string&, std::string& signedFile) {
        signedFile.clear();
        core::ShowInfo(core::kFunctionNotAvailable);
        return false;
    };
    LifecycleServices.RecordTransmission = [] { core::ShowInfo(core::kFunctionNotAvailable); };
    LifecycleServices.EditEInvoiceLifecycle = [] { core::ShowInfo(core::kFunctionNotAvailable); };
}

namespace {
struct Init {
    Init() { ResetLifecycleServices(); }
} g_init;
}  // namespace

}  // namespace einvoice
