#include "admin/ui/admin_entries.h"

#include "admin/ui/tform_cancdc.h"
#include "admin/ui/tform_cntarc.h"
#include "admin/ui/tform_cpxper.h"
#include "admin/ui/tform_datsys.h"
#include "admin/ui/tform_invdat.h"
#include "admin/ui/tform_savper.h"
#include "admin/ui/tform_sysazi.h"
#include "admin/ui/tform_viewers.h"
#include "core/not_available.h"

namespace admin {

bool ReloadArchivesRequested = false;

void ResetAdminWindows() {
    ReloadArchivesRequested = false;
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
}

void RunCalculator(const std::string& start, bool returning, std::string& result) {
    (void)start;
    (void)returning;
    (void)result;
    result = start;
    core::ReportFunctionNotAvailable("RunCalculator");
}

void RunDateCalculator(const std::string& start, bool returning, bool reserved, std::string& result) {
    (void)returning;
    (void)reserved;
    result = start;
    core::ReportFunctionNotAvailable("RunDateCalculator");
}

}  // namespace admin
