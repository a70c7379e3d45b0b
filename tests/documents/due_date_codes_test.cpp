/*
 * Expands numeric due-date codes into an instalment count, an amount text and a date list from a
 * given invoice date. It also checks validity, descriptions and code composition against worked
 * cases. Several core settings change the date arithmetic, so each test that sets one sets it back
 * before it ends.
 */
#include <gtest/gtest.h>

#include "core/last_values.h"
#include "documents/due_date_codes.h"
#include "support/test_support.h"

using namespace documents;

namespace {

// Collects the three outputs of ExpandDueDateCode: the instalment count, the text of one
// instalment's amount and the space-separated dates.
struct Expanded {
    int32_t count = 0;
    std::string amount, dates;
};

// Defaults to 15 January 2019 with no total, so the amount text stays empty unless a total is
// passed.
Expanded Expand(int32_t code, double total = 0, bool markLast = false, int d = 15, int m = 1, int y = 2019) {
    Expanded e;
    ExpandDueDateCode(d, m, y, code, total, e.count, e.amount, markLast, e.dates, 12);
    return e;
}

class DueDateCodeTest : public testing_support::BaseFolderTest {};

}  // namespace

// Codes 300, 1000, 1599201 and INT32_MIN are rejected: no instalments and an empty date list. Code
// 0 gives the invoice date itself.
TEST_F(DueDateCodeTest, CodesFromMidJanuary2019) {
    struct Case {
        int32_t code;
        int32_t count;
        const char* dates;
    } cases[] = {
        {3, 3, "15/02/2019 15/03/2019 15/04/2019"},
        {102, 2, "28/02/2019 31/03/2019"},
        {1101, 1, "31/03/2019"},
        {10102, 2, "31/03/2019 30/04/2019"},
        {-3, 3, "15/01/2019 15/02/2019 15/03/2019"},
        {500102, 2, "05/03/2019 05/04/2019"},
        {500002, 2, "20/02/2019 25/03/2019"},  // extra days grow with the instalment number
        {0, 1, "15/01/2019"},
        {100, 1, "31/01/2019"},
        {200, 1, "15/01/2019"},
        {1001, 1, "02/03/2019"},  // 45 days: one month and a half
        {300, 0, ""},
        {1000, 0, ""},
        {1599201, 0, ""},
        {INT32_MIN, 0, ""},
    };
    for (const auto& c : cases) {
        const Expanded e = Expand(c.code);
        EXPECT_EQ(e.count, c.count) << c.code;
        EXPECT_EQ(e.dates, c.dates) << c.code;
        EXPECT_EQ(e.amount, "") << c.code;
    }
}

TEST_F(DueDateCodeTest, ValidityFollowsTheDigitReductions) {
    // These agree with the expansions above: 1001 gives one date, while 1000 and 300 give none.
    EXPECT_TRUE(IsValidDueDateCode(1001));
    EXPECT_FALSE(IsValidDueDateCode(1000));
    EXPECT_FALSE(IsValidDueDateCode(300));
    EXPECT_FALSE(IsValidDueDateCode(-300));
    EXPECT_TRUE(IsValidDueDateCode(1599200));
    EXPECT_FALSE(IsValidDueDateCode(1599300));
    EXPECT_TRUE(IsValidDueDateCode(-299));
}

// 100 in three parts gives 33,33 each. With markLast the remaining cent goes on the last
// instalment, written as (33,34) just before its date.
TEST_F(DueDateCodeTest, AmountsSpreadWithTheRestOnTheLastInstalment) {
    Expanded e = Expand(3, 100.0);
    EXPECT_EQ(e.amount, "33,33");
    e = Expand(3, 100.0, true);
    EXPECT_EQ(e.dates, "15/02/2019 15/03/2019 (33,34) 15/04/2019");
    // Equal instalments are never marked.
    e = Expand(2, 100.0, true);
    EXPECT_EQ(e.amount, "50,00");
    EXPECT_EQ(e.dates, "15/02/2019 15/03/2019");
    e = Expand(1, 100.0, true);
    EXPECT_EQ(e.dates, "15/02/2019");
}

// Each of these codes yields a single date: 77000 keeps the invoice date, 77100 moves it to the
// month end, and 300000 adds three days.
TEST_F(DueDateCodeTest, CountZeroIgnoresIntervalAndSkippedPeriods) {
    EXPECT_EQ(Expand(77000).dates, "15/01/2019");
    EXPECT_EQ(Expand(77100).dates, "31/01/2019");
    EXPECT_EQ(Expand(300000).dates, "18/01/2019");
}

TEST_F(DueDateCodeTest, DueDatesKeepFourDigitYears) {
    // Periods crossing into 2031 stay in 2031 (a two-digit year would read back as 1931).
    EXPECT_EQ(Expand(2, 0, false, 15, 12, 2030).dates, "15/01/2031 15/02/2031");
    // One month from 20/11/2099 stays within 2099.
    EXPECT_EQ(Expand(1, 0, false, 20, 11, 2099).dates, "20/12/2099");
    // 20 November + 45 days = 4 January; 20 December + 45 days = 4 February.
    EXPECT_EQ(Expand(1001, 0, false, 20, 11, 2019).dates, "04/01/2020");
    EXPECT_EQ(Expand(1001, 0, false, 20, 12, 2019).dates, "04/02/2020");
    // 31 January + 30 days ends on the last day of February, leap years included.
    EXPECT_EQ(Expand(1, 0, false, 31, 1, 2019).dates, "28/02/2019");
    EXPECT_EQ(Expand(1, 0, false, 31, 1, 2024).dates, "29/02/2024");
}

TEST_F(DueDateCodeTest, SettingsShapeTheDates) {
    // With periods counted as days, one period is 30 days. 31 January plus 30 days is 2 March in
    // 2019 (February has 28 days) and 1 March in 2024 (February has 29).
    core::DueDatePeriodsAsDays = true;
    EXPECT_EQ(Expand(1, 0, false, 31, 1, 2019).dates, "02/03/2019");
    EXPECT_EQ(Expand(1, 0, false, 31, 1, 2024).dates, "01/03/2024");
    core::DueDatePeriodsAsDays = false;

    core::DueDateDecemberShift = true;
    // With the December shift, code 101 from 30 November lands on 10 January. Code 1 from 15
    // November still gives 15 December.
    EXPECT_EQ(Expand(101, 0, false, 30, 11, 2019).dates, "10/01/2020");
    EXPECT_EQ(Expand(1, 0, false, 15, 11, 2019).dates, "15/12/2019");
    core::DueDateDecemberShift = false;

    core::DueDateAugustShift = true;
    // With the August shift and the default first moved day, code 101 from 10 July lands in
    // September. Setting DueDateAugustToSeptember to 0 keeps it on 10 August.
    EXPECT_EQ(Expand(101, 0, false, 10, 7, 2019).dates, "10/09/2019");
    core::DueDateAugustToSeptember = 0;
    EXPECT_EQ(Expand(101, 0, false, 10, 7, 2019).dates, "10/08/2019");
    EXPECT_EQ(Expand(1, 0, false, 9, 7, 2019).dates, "09/08/2019");  // before the first day moved
}

TEST_F(DueDateCodeTest, DescriptionPutsTheAmountFirstAndCutsLongLists) {
    std::string text;
    // The description puts "Euro" and the instalment amount first. An invalid code clears the
    // text. Code 90 with no total is cut at the 240 limit, ending in " ...".
    DescribeDueDateCode(15, 1, 2019, 3, 240, 100.0, text, 12);
    EXPECT_EQ(text, "Euro 33,33 - 15/02/2019 15/03/2019 (33,34) 15/04/2019");
    DescribeDueDateCode(15, 1, 2019, 300, 240, 100.0, text, 12);
    EXPECT_EQ(text, "");
    DescribeDueDateCode(15, 1, 2019, 90, 240, 0, text, 12);
    ASSERT_EQ(text.size(), 240u);
    EXPECT_EQ(text.substr(236), " ...");
    EXPECT_EQ(text.substr(0, 10), "15/02/2019");
}

TEST_F(DueDateCodeTest, ComposedCodes) {
    EXPECT_EQ(ComposeDueDateCode(true, 3, 100, 1, 1, 5, true), 300);
    // Composing gives back the codes expanded above: 10102, which from 15/01/2019 gives 31/03/2019
    // and 30/04/2019. The composed 1578290 passes the validity check.
    EXPECT_EQ(ComposeDueDateCode(false, 2, 100, 0, 1, 0, false), 10102);
    EXPECT_EQ(ComposeDueDateCode(false, 3, 0, 0, 0, 0, true), -3);
    EXPECT_EQ(ComposeDueDateCode(false, 90, 200, 8, 7, 15, false), 1578290);
    EXPECT_TRUE(IsValidDueDateCode(1578290));
}
