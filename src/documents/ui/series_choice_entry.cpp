#include "documents/ui/series_choice_entry.h"

#include "core/not_available.h"

namespace documents {

bool ChooseSeries(int type, bool a, bool b) {
    (void)type;
    (void)a;
    (void)b;
    core::ReportFunctionNotAvailable("ChooseSeries");
    return false;
}

}  // namespace documents
