#include "archives/ui/field_correspondence_entry.h"

#include "core/not_available.h"

namespace archives {

void EditFieldCorrespondence(RecArchivio* archive) {
    (void)archive;
    core::ReportFunctionNotAvailable("EditFieldCorrespondence");
}

}  // namespace archives
