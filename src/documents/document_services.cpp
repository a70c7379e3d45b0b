#include "documents/document_services.h"

#include "archives/archive_hooks.h"
#include "core/system_settings.h"
#include "documents/ledgers.h"
#include "documents/line_editing.h"

namespace documents {

void RegisterDocumentServices() {
    archives::ArchiveServices.RecordStockAdjustment = RecordStockAdjustment;
    // The settings load recomputes the line columns' order after reading them.
    core::ApplyLineColumnOrderHook = &ApplyLineColumnOrder;
}

void UnregisterDocumentServices() {
    archives::ArchiveServices.RecordStockAdjustment = nullptr;
    core::ApplyLineColumnOrderHook = nullptr;
}

}  // namespace documents
