#pragma once
// Archive elements written for the window tests through the archive engine.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"

namespace testing_support {

// An element written into the archive through the archive engine and the archive loaded back; fields by
// predefined role (roles the archive does not have are left out). Returns the element's code.
inline int AddArchiveElement(archives::RecArchivio& a, const std::vector<std::pair<int, std::string>>& fields) {
    std::string record;
    archives::MakeBlankRecordText(record, true);
    record.resize(4000, ' ');
    for (const auto& [role, value] : fields) {
        if (!archives::HasPredefinedField(a, role)) continue;
        const archives::INF_CAMPI& f = a.DatiCampi[size_t(archives::MapPredefinedField(a, role))];
        std::string v = value;
        v.resize(size_t(f.LunghCampo), ' ');
        record.replace(size_t(f.InizioCampo - 1), v.size(), v);
    }
    int code = archives::AllocateElementCode(a);
    EXPECT_GE(archives::AppendNewArchiveRecord(a, record, code), 0);
    EXPECT_TRUE(archives::LoadArchive(a, a.NOME_ARCH7, false, true));
    return code;
}

}  // namespace testing_support
