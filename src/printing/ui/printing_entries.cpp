#include "printing/ui/printing_entries.h"

#include "core/not_available.h"

namespace printing {

void PrintArchive(archives::RecArchivio* archive, int mode) {
    (void)archive;
    (void)mode;
    core::ReportFunctionNotAvailable("PrintArchive");
}

}  // namespace printing
