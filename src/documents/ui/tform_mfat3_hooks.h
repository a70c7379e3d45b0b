#pragma once
// The lines window's routines that the editing session calls. The lines window registers its own
// routines here when it is built; until then the session shows the header pages only and the lines
// page says that it is not available yet.
#include <functional>

namespace documents {

struct LinesWindowRoutines {
    // Page 3: shows the lines window and adds its page action to page.
    std::function<void(int& page, bool hasHeader2Questions, bool questionsInLinesWindow)> ShowLinesPage;
    std::function<void()> PrepareLinesWindow;
    std::function<void(bool fill)> LineListToGrid;
    // Lines grid -> line list, rounding grid -> header.
    std::function<void()> ReadLinesGrid;
    std::function<void()> LoadCounterpartVatSetting;
    std::function<void()> RecomputeDueDatesIfAllowed;
    // Questions 4..33 in the lines window's own "Testata 2" tab.
    std::function<void()> FillLinesQuestionGrid;
    std::function<void()> ReadLinesQuestionGrid;
    std::function<void()> ApplyLineColumnOrder;
    // Clears the window's open mark (the "IVA" box repaints the grid only while it is set).
    std::function<void()> ClearOpenMark;
};

extern LinesWindowRoutines LinesWindow;
void ResetLinesWindowRoutines();

}  // namespace documents
