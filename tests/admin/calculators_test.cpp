// The calculators' rules: the date calculator's calendar and arithmetic, the interest calculator's
// totals, and the calculator's expression line and paper tape.
#include <gtest/gtest.h>

#include <cmath>

#include "admin/calculator.h"
#include "admin/date_calc.h"
#include "admin/interest.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "support/test_support.h"

namespace {

using namespace admin;

class CalculatorsTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        core::SetTodayAndFormatVersion(15, 3, 2018);
        testing_support::ShowEveryMessage();
    }
};

// Zeller's congruence, as a reference for the weekday of the 1st: 1 Monday .. 7 Sunday.
int ReferenceWeekday(int day, int month, int year, bool gregorian) {
    if (month < 3) {
        month += 12;
        --year;
    }
    const int k = year % 100, j = year / 100;
    const int h = gregorian ? (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7
                            : (day + 13 * (month + 1) / 5 + k + k / 4 + 5 + 6 * j) % 7;  // 0 Saturday
    return (h + 5) % 7 + 1;
}

TEST_F(CalculatorsTest, FirstWeekdayOfEveryMonthMatchesTheCalendarOfItsTime) {
    for (int year = 1; year <= 2899; ++year) {
        for (int month = 1; month <= 12; ++month) {
            if (year == 1582 && month == 10) continue;
            const bool gregorian = year > 1582 || (year == 1582 && month > 10);
            ASSERT_EQ(FirstWeekdayOfMonth(month, year), ReferenceWeekday(1, month, year, gregorian))
                << month << "/" << year;
        }
    }
    // The month of the reform has no weekdays to show; the years after it are Gregorian at once.
    EXPECT_EQ(FirstWeekdayOfMonth(10, 1582), 0);
    EXPECT_EQ(FirstWeekdayOfMonth(11, 1582), 1);  // Monday 1 November 1582
    EXPECT_EQ(FirstWeekdayOfMonth(1, 1583), 6);   // Saturday 1 January 1583
    EXPECT_EQ(FirstWeekdayOfMonth(6, 2014), 7);   // Sunday 1 June 2014
}

TEST_F(CalculatorsTest, LeapYearsAndMonthLengthsFollowTheRuleOfTheirTime) {
    EXPECT_TRUE(CalcIsLeapYear(1500));   // Julian: every fourth year
    EXPECT_FALSE(CalcIsLeapYear(1700));  // Gregorian
    EXPECT_TRUE(CalcIsLeapYear(2000));
    EXPECT_EQ(CalcDaysInMonth(2, 1500), 29);
    EXPECT_EQ(CalcDaysInMonth(4, 2019), 30);
    EXPECT_EQ(CalcDaysInMonth(13, 2019), 28);  // a month number outside the year counts as February
    int d = 31, m = 12, y = 2019;
    NextCalcDay(d, m, y);
    EXPECT_EQ(core::FormatDateDMY(d, m, y), "01/01/2020");
    PreviousCalcDay(d, m, y);
    EXPECT_EQ(core::FormatDateDMY(d, m, y), "31/12/2019");
}

TEST_F(CalculatorsTest, CalendarPlacesDaysInWeekColumns) {
    struct Case {
        int first, day, column, row;
    } cases[] = {
        {7, 1, 1, 6},   // June 2014: the 1st is a Sunday, row "Dom" of the first week
        {7, 2, 2, 0},   // Monday 2 June opens the second week
        {7, 30, 6, 0},  // Monday 30 June, sixth week
        {1, 7, 1, 6},   // a month starting on Monday ends its first week on the 7th
    };
    for (const Case& c : cases) {
        int column = 0, row = 0;
        CalendarCellOfDay(c.first, c.day, column, row);
        EXPECT_EQ(column, c.column) << c.first << "/" << c.day;
        EXPECT_EQ(row, c.row) << c.first << "/" << c.day;
    }
}

TEST_F(CalculatorsTest, AddingAPeriodGivesTheDateOfTheCalendar) {
    struct Case {
        const char* start;
        const char* amount;
        int unit;
        const char* result;
    } cases[] = {
        {"31/01/2019", "1", UnitMonths, "03/03/2019"},     // past February's end into March
        {"10/01/2019", "1,5", UnitMonths, "26/02/2019"},   // one month and 16 days (15,5 rounded to even)
        {"15/02/2020", "-3", UnitMonths, "15/11/2019"},
        {"15/02/2020", "12", UnitMonths, "15/02/2021"},
        {"30/01/2019", "1,97", UnitMonths, "01/04/2019"},  // 60 days in February carry through March
        {"10/03/2019", "-1,5", UnitMonths, "25/01/2019"},  // a day before the month's start borrows
        {"29/02/2016", "4", UnitYears, "28/02/2020"},      // 29 February becomes 28 first
        {"15/03/2018", "-2", UnitYears, "15/03/2016"},
        {"28/02/2020", "2", UnitDays, "01/03/2020"},
        {"01/03/2020", "-1", UnitDays, "29/02/2020"},
        {"01/01/2020", "1,5", UnitWeeks, "11/01/2020"},     // 10,5 days rounded to the even 10
        {"31/12/2019", "2,5", UnitDays, "02/01/2020"},
    };
    for (const Case& c : cases) {
        std::string result;
        EXPECT_TRUE(AddDatePeriod(c.start, c.amount, c.unit, result)) << c.start << " + " << c.amount;
        EXPECT_EQ(result, c.result) << c.start << " + " << c.amount << " " << DateUnitName(c.unit);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CalculatorsTest, DifferencesInEveryUnit) {
    struct Case {
        const char* from;
        const char* to;
        int unit;
        std::string result;
    } cases[] = {
        {"30/12/2000", "02/01/2003", UnitDays, "733"},
        {"02/01/2003", "30/12/2000", UnitDays, "-733"},
        {"01/01/2020", "15/01/2020", UnitWeeks, "2,00"},
        {"01/01/2020", "01/03/2020", UnitMonths, "2,00"},
        {"15/01/2020", "10/03/2020", UnitMonths, "1,84"},  // 2 - 5/31
        {"01/01/2020", "01/07/2021", UnitYears, "1,50"},
        {"01/10/1582", "31/10/1582", UnitDays, "30"},       // the calendar of the next-day rule: no gap
    };
    for (const Case& c : cases) {
        std::string result;
        EXPECT_TRUE(DateDifference(c.from, c.to, c.unit, result));
        EXPECT_EQ(result, c.result) << c.from << " -> " << c.to << " " << DateUnitName(c.unit);
    }
}

TEST_F(CalculatorsTest, UnreadableDatesAndAmountsAreReportedWithNoResult) {
    std::string result = "x";
    EXPECT_FALSE(AddDatePeriod("31/02/2019", "1", UnitDays, result));
    EXPECT_EQ(result, "");
    EXPECT_FALSE(AddDatePeriod("10/01/2019", "tre", UnitMonths, result));
    EXPECT_FALSE(AddDatePeriod("10/01/2019", "99999999", UnitDays, result));  // beyond the calendar's years
    EXPECT_FALSE(DateDifference("10/01/2019", "00/00/2019", UnitDays, result));
    std::vector<std::string> texts;
    for (const auto& m : messages.shown) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Errore: Data errata", "Errore: N\xB0 di giorni/mesi errato",
                                               "Errore: N\xB0 di giorni/mesi errato", "Errore: Data errata"}));
}

TEST_F(CalculatorsTest, InterestCapitalisedOnlyBeyondOneYear) {
    core::DocumentTotalsFormatCode = 12;
    struct Case {
        const char* what;
        double amount, rate;
        int d1, m1, y1, d2, m2, y2;
        bool capitalised;
        int days;
        double years, total, interest;
    } cases[] = {
        {"two whole years, capitalised", 1000, 10, 1, 1, 2020, 1, 1, 2022, true, 731, 2, 1210, 210},
        {"two whole years, simple", 1000, 10, 1, 1, 2020, 1, 1, 2022, false, 731, 2, 1200, 200},
        {"one year capitalised is simple", 1000, 5, 1, 1, 2020, 31, 12, 2020, true, 365, 1, 1050, 50},
        {"one year simple", 1000, 5, 1, 1, 2020, 31, 12, 2020, false, 365, 1, 1050, 50},
        {"second date earlier: the amount", 1000, 5, 1, 6, 2020, 1, 1, 2020, true, 0, 0, 1000, 0},
        {"same day a year earlier: negative years", 1000, 10, 1, 6, 2021, 1, 6, 2020, true, 0, -1, 900, -100},
    };
    for (const Case& c : cases) {
        const InterestResult r = ComputeInterest(c.amount, c.rate, c.d1, c.m1, c.y1, c.d2, c.m2, c.y2, c.capitalised);
        EXPECT_EQ(r.days, c.days) << c.what;
        EXPECT_DOUBLE_EQ(r.years, c.years) << c.what;
        EXPECT_DOUBLE_EQ(r.total, c.total) << c.what;
        EXPECT_DOUBLE_EQ(r.interest, c.interest) << c.what;
    }
    // 549 days at 5 %, capitalised: the amount times 1,05 raised to 549/365, rounded to the cent.
    const InterestResult r = ComputeInterest(2500, 5, 15, 3, 2020, 15, 9, 2021, true);
    EXPECT_EQ(r.days, 549);
    EXPECT_DOUBLE_EQ(r.total, std::round(2500 * std::pow(1.05, 549.0 / 365) * 100) / 100);
}

TEST_F(CalculatorsTest, ValuesGoIntoTheExpressionAfterAnOperatorOrInItsPlace) {
    struct Case {
        const char* expression;
        const char* value;
        const char* result;
    } cases[] = {
        {"2+", "1.234,5", "2+1234,5"},
        {"2+3", "1.234,5", "1234,5"},
        {"SQRT(", "1 000", "SQRT(1000"},
        {"", "7", "7"},
        {"[2*", "3", "[2*3"},
    };
    for (const Case& c : cases) EXPECT_EQ(PutValueIntoExpression(c.expression, c.value), c.result) << c.expression;
}

TEST_F(CalculatorsTest, ResultFormatFollowsTheDecimalsChosen) {
    const int expected[] = {1, 21, 10, 13, 16, 25, 29};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(CalculatorResultFormat(true, i), expected[i]) << i;
    EXPECT_EQ(CalculatorResultFormat(false, 2), 1);
    EXPECT_EQ(CalculatorResultFormat(true, 9), 1);
    EXPECT_EQ(core::FormatNumber(CalculatorResultFormat(true, 2), false, 10.0 / 4), "2,50");
}

TEST_F(CalculatorsTest, TapeLinesShowTheResultAndTheError) {
    const CalculatorEvaluation good = EvaluateCalculatorExpression("12,5*2");
    EXPECT_EQ(good.errorCode, 0);
    EXPECT_DOUBLE_EQ(good.value, 25);
    EXPECT_EQ(CalculatorTapeLines("12,5*2", "25,00", good), std::vector<std::string>{"12,5*2=25,00"});
    const CalculatorEvaluation bad = EvaluateCalculatorExpression("(1+2");
    EXPECT_EQ(bad.errorText, "manca \")\"");
    EXPECT_EQ(CalculatorTapeLines("(1+2", "0,00", bad),
              (std::vector<std::string>{"(1+2=0,00", ">>> Errore >>> manca \")\""}));
}

TEST_F(CalculatorsTest, TapeFileKeepsItsLinesAndCanBeEmptied) {
    EXPECT_TRUE(LoadCalculatorTape().empty());
    ASSERT_TRUE(SaveCalculatorTape({"1+1=2,00", "(1+2=0,00", ">>> Errore >>> manca \")\""}));
    EXPECT_EQ(CalculatorTapePath(), core::BuildTempFolderPath("RotoloCalcolatrice.txt"));
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(CalculatorTapePath(), lines));
    EXPECT_EQ(lines, LoadCalculatorTape());
    EXPECT_EQ(lines.size(), 3u);
    ASSERT_TRUE(SaveCalculatorTape({}));
    EXPECT_TRUE(LoadCalculatorTape().empty());
    EXPECT_EQ(platform::FileSize(CalculatorTapePath()), 0);
}

}  // namespace
