#include "admin/ui/admin_entries.h"

#include "admin/ui/tform_calc.h"
#include "admin/ui/tform_calcdate.h"
#include "admin/ui/tform_calcin.h"
#include "admin/ui/tform_cancdc.h"
#include "admin/ui/tform_editor.h"
#include "admin/ui/tform_cntarc.h"
#include "admin/ui/tform_cpxper.h"
#include "admin/ui/tform_datsys.h"
#include "admin/ui/tform_invdat.h"
#include "admin/ui/tform_savper.h"
#include "admin/ui/tform_sysazi.h"
#include "admin/ui/tform_viewers.h"
#include "admin/ui/tform_writedoc.h"

namespace admin {

bool ReloadArchivesRequested = false;
std::vector<std::string> CompaniesCreated;

void ResetAdminWindows() {
    ReloadArchivesRequested = false;
    CompaniesCreated.clear();
    SetDatSysTestDriver(nullptr);
    SetSysAziTestDriver(nullptr);
    SetSavPerTestDriver(nullptr);
    SetCpxPerTestDriver(nullptr);
    SetCntArcTestDriver(nullptr);
    SetCancDcTestDriver(nullptr);
    SetInvDatTestDriver(nullptr);
    SetLogDocTestDriver(nullptr);
    SetVisLogTestDriver(nullptr);
    ResetViewerPrintColumns();
    SetCalcTestDriver(nullptr);
    SetCalcDateTestDriver(nullptr);
    SetCalcInTestDriver(nullptr);
    SetEditorTestDriver(nullptr);
    SetLetterPrintHook(nullptr);
    SetWriteDocTestDriver(nullptr);
    SetWriDomandeTestDriver(nullptr);
    FreeEditorMainForm();
    InterestFromDate = InterestToDate = QDate();
}

}  // namespace admin
