#pragma once
// Services of the higher subsystems that the archives engine needs. The archives engine sits
// below documents, so documents registers these routines at start-up; a hook left empty is a
// service not offered and the caller goes on.
#include <functional>
#include <string>

#include "archives/field_references.h"

namespace archives {

struct ArchiveServiceHooks {
    // One warehouse-journal movement for a stock change typed in the element editor: kind 8
    // (inserted) or 9 (changed), the date, the movement quantity text (empty: new - old), the old
    // and new stock texts, the article's code, description and unit, a reference and the party text.
    std::function<void(int kind, int day, int month, int year, const std::string& quantityText,
                       const std::string& oldText, const std::string& newText, const std::string& code,
                       const std::string& description, const std::string& unit, const std::string& reference,
                       const std::string& party)>
        RecordStockAdjustment;
    // The print models' slots that print an archive's fields by their numbers (printing registers it).
    FieldReferenceKeeper PrintModelFields;
};

extern ArchiveServiceHooks ArchiveServices;

}  // namespace archives
