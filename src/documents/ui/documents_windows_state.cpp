#include "documents/ui/documents_windows_state.h"

#include "documents/ui/document_summary_entry.h"
#include "documents/ui/editing_session.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_ftdesc.h"
#include "documents/ui/tform_legtot.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat2.h"
#include "documents/ui/tform_mfat3.h"
#include "documents/ui/tform_riepdett.h"
#include "documents/ui/tform_riepdt.h"
#include "documents/ui/tform_riepil.h"
#include "documents/ui/tform_stordett.h"
#include "documents/ui/tform_sysfat.h"

namespace documents {

void ResetDocumentsWindows() {
    FreeHeaderWindow();
    FreeHeader2Window();
    FreeLinesWindow();
    FreeLongDescriptionWindow();
    ResetEditorOutputRoutines();
    SetEditingWindowDriver(nullptr);
    SetCreaScTestDriver(nullptr);
    SetLegTotTestDriver(nullptr);
    SetSysFatTestDriver(nullptr);
    EInvoiceStepForSummary = 0;
    ResetSummaryParametersState();
    SetRiepDtTestDriver(nullptr);
    SetRiepilTestDriver(nullptr);
    SetRpDettRicTestDriver(nullptr);
    SetRiepDettTestDriver(nullptr);
    SetStorDettTestDriver(nullptr);
}

}  // namespace documents
