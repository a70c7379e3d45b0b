#include "archives/ui/field_attributes_entry.h"

#include "core/not_available.h"

namespace archives {

void EditFieldAttributes(RecArchivio* archive, int mode) {
    (void)archive;
    (void)mode;
    core::ReportFunctionNotAvailable("EditFieldAttributes");
}

}  // namespace archives
