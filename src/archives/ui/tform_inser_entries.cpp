#include "archives/ui/tform_inser_entries.h"

#include "core/not_available.h"

namespace archives {

bool InsertArchiveElement(RecArchivio* archive, bool copyCurrent, bool batch, bool fromDocument) {
    (void)archive;
    (void)copyCurrent;
    (void)batch;
    (void)fromDocument;
    core::ReportFunctionNotAvailable("InsertArchiveElement");
    return false;
}

void EditArchiveElements(RecArchivio* archive, int mode) {
    (void)archive;
    (void)mode;
    core::ReportFunctionNotAvailable("EditArchiveElements");
}

}  // namespace archives
