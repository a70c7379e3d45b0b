#pragma once
// Holds a record's field table against the offsets its file format fixes: the same rows in the same
// order, and every byte of the record in exactly one row (flag bits may share a byte), so a field
// moved, resized, dropped or left overlapping another shows up as a failure naming the field.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/record_layout.h"

namespace testing_support {

struct ExpectedField {
    const char* name;
    size_t offset;
    size_t size;
};

inline void ExpectRecordLayout(const std::vector<platform::FieldInfo>& actual,
                               const std::vector<ExpectedField>& expected, size_t recordSize) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << "row " << i;
        EXPECT_EQ(actual[i].offset, expected[i].offset) << expected[i].name;
        EXPECT_EQ(actual[i].size, expected[i].size) << expected[i].name;
    }
    std::vector<int> owners(recordSize, 0);
    for (const platform::FieldInfo& f : actual) {
        ASSERT_LE(f.offset + f.size, recordSize) << f.name;
        for (size_t b = f.offset; b < f.offset + f.size; ++b)
            if (!f.sharesByte || owners[b] == 0) ++owners[b];
    }
    for (size_t b = 0; b < recordSize; ++b) EXPECT_EQ(owners[b], 1) << "byte " << b;
}

}  // namespace testing_support
