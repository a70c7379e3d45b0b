// The field tables of the archives' record codecs, held against the offsets of the stored files, and
// the line table of the search window's saved configurations.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "archives/element_notes.h"
#include "archives/municipalities.h"
#include "archives/search.h"
#include "support/record_layout_expect.h"

using namespace archives;
using testing_support::ExpectRecordLayout;

TEST(ArchiveRecordTables, NoteAndMunicipalityRecords) {
    ExpectRecordLayout(NoteRecordFields(), {{"next", 0, 4}, {"lastPiece", 4, 1}, {"piece", 5, 43}, {"reserved", 48, 2}},
                       NoteRecordSize);
    ExpectRecordLayout(MunicipalityRecordFields(), {{"unused", 0, 4}, {"status", 4, 1}, {"text", 5, 51}},
                       MunicipalityRecordSize);
}

TEST(ArchiveRecordTables, SearchConfigurationLinesInFileOrder) {
    const std::vector<std::string_view> expected = {
        "showOriginalDuplicates", "conditions[1]", "singleChoice",  "conditions[0]", "fieldTexts[0]",
        "values[0]",              "conditions[2]", "values[1]",     "activeChoice",  "fieldTexts[1]",
        "fieldTexts[2]",          "values[2]",     "row2Shown",     "row3Shown",     "lettersAndDigitsOnly"};
    EXPECT_EQ(SearchConfigurationLineNames(), expected);
}
