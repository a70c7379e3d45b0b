#include "core/core_state.h"

#include "core/companies.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/info_documents.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/not_available.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_buffers.h"
#include "core/translation.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "core/window_placement.h"

namespace core {

void ResetCoreState() {
    ResetFolders();
    SetMessageBackend(nullptr);
    ResetMessages();
    ResetTranslation();
    ResetProgramValues();
    ResetTextBuffers();
    ResetCompanyData();
    SetDefaultSystemSettings();
    SetDefaultLastValues();
    SetDefaultSharedLastValues();
    LastValuesReadOk = SharedLastValuesReadOk = SharedLastValuesLoaded = false;
    SystemSettingsReadOk = SharedSettingsReadOk = false;
    SettingsNumberError = false;
    ResetNumberTextState();
    ResetDates();
    ResetSlotFileState();
    ResetNamedLockState();
    ResetUsersState();
    ResetWindowGlobals();
    ResetCompanies();
    ResetInfoDocumentSettings();
    AltWindowLayoutMode = false;
    IgnoreStoredWindowState = false;
    SetWaitFunctionForTests(nullptr);
    ResetParameterFileState();
    // Hooks the higher subsystems and the windows install.
    ApplyLineColumnOrderHook = nullptr;
    NotAvailableObserver = nullptr;
    QuitRequestFlag = nullptr;
}

}  // namespace core
