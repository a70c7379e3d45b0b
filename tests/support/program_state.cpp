// `ResetProgramState` for one test binary: each subsystem's reset is compiled in only when the binary
// links that subsystem (BREVORIA_TEST_RESETS_<FOLDER>, set by the build from the engine's layering), so an
// engine's tests link nothing above that engine. The windows' binaries reset everything.
#include "support/test_support.h"

#ifdef BREVORIA_TEST_WITH_WINDOWS
#include "admin/ui/admin_entries.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "archives/ui/archives_windows_state.h"
#include "core/ui/core_windows_state.h"
#include "documents/ui/documents_windows_state.h"
#include "einvoice/ui/einvoice_entries.h"
#include "printing/ui/printer_device.h"
#endif
#include "platform/platform_state.h"
#ifdef BREVORIA_TEST_RESETS_CORE
#include "core/core_state.h"
#include "core/param_files.h"
#include "core/required_hooks.h"
#endif
#ifdef BREVORIA_TEST_RESETS_ARCHIVES
#include "archives/archives_state.h"
#endif
#ifdef BREVORIA_TEST_RESETS_DOCUMENTS
#include "documents/documents_state.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"
#endif
#ifdef BREVORIA_TEST_RESETS_EINVOICE
#include "einvoice/einvoice_globals.h"
#endif
#ifdef BREVORIA_TEST_RESETS_PRINTING
#include "printing/printing_state.h"
#endif
#ifdef BREVORIA_TEST_RESETS_ADMIN
#include "admin/admin_state.h"
#endif

namespace testing_support {

void ResetProgramState() {
#ifdef BREVORIA_TEST_WITH_WINDOWS
    // The windows go first: they may still refer to the archives and documents of the last test.
    core::ResetCoreWindows();
    archives::ResetArchivesWindows();
    documents::ResetDocumentsWindows();
    einvoice::ResetEInvoiceWindows();
    printing::ResetPrintingWindows();
    admin::ResetAdminWindows();
    app::ResetAppState();
    // The core's windows open higher windows through entries only the wiring installs; the windows'
    // tests drive them connected as in the program.
    app::WireWindowEntries();
#endif
#ifdef BREVORIA_TEST_RESETS_ADMIN
    admin::ResetAdminState();
#endif
#ifdef BREVORIA_TEST_RESETS_PRINTING
    printing::ResetPrintingState();
#endif
#ifdef BREVORIA_TEST_RESETS_EINVOICE
    einvoice::ResetEInvoiceState();
#endif
#ifdef BREVORIA_TEST_RESETS_DOCUMENTS
    documents::ResetDocumentsState();
    // Loading a type's parameters takes the "Testata 2" labels from its print model, a routine of the
    // printing subsystem that only the program's wiring installs: without it the labels stay as read.
    documents::LoadModelHeader2NamesHook = [](const std::string&, const std::string&) {};
    // The payment a print states comes from the e-invoice data, which only the program's wiring reaches:
    // without it a print states none.
    documents::DocumentPaymentHook = [] { return documents::DocumentPayment{}; };
    documents::BuiltEInvoiceNoticeHook = [](documents::BuiltEInvoiceNoticeAt) { return std::string(); };
    documents::CorrectedInvoicesHook = [] { return std::string(); };
#endif
#ifdef BREVORIA_TEST_RESETS_ARCHIVES
    archives::ResetArchivesState();
#endif
#ifdef BREVORIA_TEST_RESETS_CORE
    core::ResetCoreState();
#endif
    platform::ResetPlatformState();
#ifdef BREVORIA_TEST_RESETS_CORE
    core::SetWaitFunctionForTests([](double) {});  // tests never wait for another workstation
    // A required hook called while empty is a wiring fault: the running test fails, naming the hook.
    core::SetMissingHookObserver(
        [](const char* name) { ADD_FAILURE() << "required hook called while empty: " << name; });
#endif
}

}  // namespace testing_support
