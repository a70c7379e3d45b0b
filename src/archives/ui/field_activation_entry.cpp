#include "archives/ui/field_activation_entry.h"

#include "core/not_available.h"

namespace archives {

void EditFieldActivation(RecArchivio* archive, int view) {
    (void)archive;
    (void)view;
    core::ReportFunctionNotAvailable("EditFieldActivation");
}

}  // namespace archives
