#include "admin/ui/admin_entries.h"

#include "admin/ui/tform_calc.h"
#include "admin/ui/tform_calcdate.h"
#include "admin/ui/tform_calcin.h"
#include "admin/ui/tform_cancdc.h"
#include "admin/ui/tform_editor.h"
#include "admin/ui/tform_cntarc.h"
#include "admin/ui/tform_cpxper.h"
#include "admin/ui/tform_invdat.h"
#include "admin/ui/tform_savper.h"
#include "admin/ui/tform_viewers.h"
#include "admin/ui/tform_writedoc.h"
#include "core/not_available.h"

namespace admin {

bool ReloadArchivesRequested = false;

void ResetAdminWindows() {
    ReloadArchivesRequested = false;
    SetSavPerTestDriver(nullptr);
    SetCpxPerTestDriver(nullptr);
    SetCntArcTestDriver(nullptr);
    SetCancDcTestDriver(nullptr);
    SetInvDatTestDriver(nullptr);
    SetLogDocTestDriver(nullptr);
    SetVisLogTestDriver(nullptr);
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

void ShowSystemSettings(bool first, bool second) {
    (void)first;
    (void)second;
    core::ReportFunctionNotAvailable("ShowSystemSettings");
}

void ShowBusinessSettings(bool first, bool second, bool third) {
    (void)first;
    (void)second;
    (void)third;
    core::ReportFunctionNotAvailable("ShowBusinessSettings");
}

}  // namespace admin
