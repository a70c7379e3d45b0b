#include "core/ui/core_windows_state.h"

#include "core/ui/help_window.h"
#include "core/ui/message_windows.h"
#include "core/ui/table_window.h"
#include "core/ui/tform_datipassword.h"
#include "core/ui/tform_dirlav.h"
#include "core/ui/tform_password.h"
#include "core/ui/window_kit.h"

namespace core {

void ResetCoreWindows() {
    FreeMessageWindows();
    FreeTableWindow();
    SetPassWordTestDriver(nullptr);
    SetDirLavTestDriver(nullptr);
    SetDatiPasswordTestDriver(nullptr);
    SetHelpWindowTestHook(nullptr);
    SetFileDialogHook(nullptr);
    SetPlacementMainWindow(nullptr);
}

}  // namespace core
