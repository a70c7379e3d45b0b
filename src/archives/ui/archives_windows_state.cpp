#include "archives/ui/archives_windows_state.h"

#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_arnote.h"
#include "archives/ui/tform_categ.h"
#include "archives/ui/tform_codfis.h"
#include "archives/ui/tform_inser.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_ricer.h"
#include "archives/ui/tform_tab_d_m.h"

namespace archives {

void ResetArchivesWindows() {
    FreeElementEditorWindow();
    FreeSearchWindow();
    ResetSearchGroupsWindow();
    SetAggCapTestDriver(nullptr);
    SetArNoteTestDriver(nullptr);
    SetCategTestDriver(nullptr);
    SetCodFisTestDriver(nullptr);
    SetTabDMTestDriver(nullptr);
}

}  // namespace archives
