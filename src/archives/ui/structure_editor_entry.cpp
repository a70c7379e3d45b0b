#include "archives/ui/structure_editor_entry.h"

#include "core/not_available.h"

namespace archives {

void EditArchiveStructure(RecArchivio* archive, int operation) {
    (void)archive;
    (void)operation;
    core::ReportFunctionNotAvailable("EditArchiveStructure");
}

}  // namespace archives
