#include "archives/ui/archive_parameters_entry.h"

#include "core/not_available.h"

namespace archives {

void EditArchiveParameters(RecArchivio* archive) {
    (void)archive;
    core::ReportFunctionNotAvailable("EditArchiveParameters");
}

}  // namespace archives
