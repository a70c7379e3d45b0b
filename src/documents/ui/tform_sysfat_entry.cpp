/*
 * Reports EditDocumentParams as not available; the type passed is ignored.
 */
#include "documents/ui/tform_sysfat_entry.h"

#include "core/not_available.h"

namespace documents {

void EditDocumentParams(int type) {
    (void)type;
    core::ReportFunctionNotAvailable("EditDocumentParams");
}

}  // namespace documents
