#include "documents/ui/tform_mfat3_hooks.h"

#include "core/not_available.h"

namespace documents {

LinesWindowRoutines LinesWindow;

void ResetLinesWindowRoutines() {
    LinesWindow.ShowLinesPage = [](int& page, bool, bool) {
        core::ReportFunctionNotAvailable("ShowLinesPage");
        page -= 2;  // back to the header page
    };
    LinesWindow.PrepareLinesWindow = [] {};
    LinesWindow.LineListToGrid = [](bool) {};
    LinesWindow.ReadLinesGrid = [] {};
    LinesWindow.LoadCounterpartVatSetting = [] {};
    LinesWindow.RecomputeDueDatesIfAllowed = [] {};
    LinesWindow.FillLinesQuestionGrid = [] {};
    LinesWindow.ReadLinesQuestionGrid = [] {};
    LinesWindow.ApplyLineColumnOrder = [] {};
    LinesWindow.ClearOpenMark = [] {};
}

namespace {
struct Init {
    Init() { ResetLinesWindowRoutines(); }
} g_init;
}  // namespace

}  // namespace documents
