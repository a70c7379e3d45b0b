#include "documents/document_services.h"

#include "archives/archive_hooks.h"
#include "documents/ledgers.h"

namespace documents {

void RegisterDocumentServices() {
    archives::ArchiveServices.RecordStockAdjustment = RecordStockAdjustment;
}

void UnregisterDocumentServices() { archives::ArchiveServices.RecordStockAdjustment = nullptr; }

}  // namespace documents
