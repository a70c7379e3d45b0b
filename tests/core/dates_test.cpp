/*
 * Tests the date helpers: two integer date keys (31/372 and 35/500 weights), loose text parsing,
 * formatting and reformatting, reasons for impossible dates, serial date-time values, weekdays and
 * holidays, leap rules, day stepping and counting, and the today-based format version. Every test
 * starts from reset program, number-text and date state, with messages caught by a recording
 * backend and today fixed at 10 March 2024. Expectations that fill in missing parts (such as "5"
 * becoming 05/03/2024) rest on that fixed today.
 */
#include "core/dates.h"

#include <QDate>

#include "core/number_text.h"
#include "core/system_settings.h"
#include "support/test_support.h"

using namespace core;

namespace {

// Today is 10 March 2024 unless a test says otherwise.
class DatesTest : public ::testing::Test {
protected:
    // The resets run before today is set, so each test starts from 10/03/2024 whatever an earlier
    // test changed.
    void SetUp() override {
        testing_support::ResetProgramState();
        ResetNumberTextState();
        ResetDates();
        SetMessageBackend(&messages);
        SetTodayAndFormatVersion(10, 3, 2024);
    }
    // The backend is detached because messages dies with the fixture, and a global pointer to it
    // would otherwise outlive it.
    void TearDown() override {
        SetMessageBackend(nullptr);
        ResetDates();
        testing_support::ResetProgramState();
    }
    RecordingMessageBackend messages;
};

// A day, month and year triple for the tables; int32_t matches the outputs of the split and parse
// functions.
struct Ymd {
    int32_t d, m, y;
};

}  // namespace

TEST_F(DatesTest, KeysBothWays) {
    // The key is d + 31*m + 372*y, so each month has 31 slots and each year 12*31. Here 1 + 155 +
    // 752928 = 753084.
    EXPECT_EQ(DateKey(1, 5, 2024), 1 + 31 * 5 + 372 * 2024);
    // A zero day or month gives 0, not a key.
    EXPECT_EQ(DateKey(0, 5, 2024), 0);
    EXPECT_EQ(DateKey(1, 0, 2024), 0);
    // The 35-key is d + 35*m + 500*y: 1 + 175 + 1012000 = 1012176, the same number the digits and
    // text checks below use.
    EXPECT_EQ(DateKey35(1, 5, 2024), 1 + 35 * 5 + 500 * 2024);
    EXPECT_EQ(DateKey35(0, 0, 0), 0);
    EXPECT_EQ(DateKey35IfValid(0, 5, 2024), 0);
    EXPECT_EQ(DateKey35ToDigits(1, 5, 2024), "1012176");
    // 31 + 372 + 752928 = 753331.
    EXPECT_EQ(DateKey(31, 12, 2024), 753331);  // the stored key is what it always was

    // Month ends, the leap day and the range limits 100 and 2899 must all split back to their
    // parts.
    const Ymd dates[] = {{1, 5, 2024}, {31, 12, 2024}, {1, 12, 2024}, {31, 1, 2024},
                         {29, 2, 2024}, {30, 11, 1999}, {1, 1, 100}, {31, 12, 2899}};
    for (const auto& t : dates) {
        int32_t d = 0, m = 0, y = 0;
        SplitDateKey(DateKey(t.d, t.m, t.y), d, m, y);
        EXPECT_EQ((Ymd{d, m, y}).d * 10000 + m * 100, t.d * 10000 + t.m * 100) << t.d << "/" << t.m;
        EXPECT_EQ(y, t.y);
        SplitDateKey35(DateKey35(t.d, t.m, t.y), d, m, y);
        EXPECT_EQ(d, t.d);
        EXPECT_EQ(m, t.m);
        EXPECT_EQ(y, t.y);
        int16_t d16 = 0, m16 = 0, y16 = 0;
        // A negated 35-key still decodes to the positive parts, here into int16_t outputs.
        DecodeDateKey35(-DateKey35(t.d, t.m, t.y), d16, m16, y16);
        EXPECT_EQ(d16, t.d);
        EXPECT_EQ(m16, t.m);
        EXPECT_EQ(y16, t.y);
    }
    EXPECT_EQ(DateKeyToText(753331), "31/12/2024");
    EXPECT_EQ(DateKey35ToText(1012176), "01/05/2024");
    // Zero, negative and calendar-impossible keys (31/02 encodes fine) all turn into empty text.
    EXPECT_EQ(DateKey35ToText(0), "");
    EXPECT_EQ(DateKeyToText(-5), "");
    EXPECT_EQ(DateKey35ToText(DateKey35(31, 2, 2024)), "");
    // Blank or unreadable text gives 0, or an empty string in the text variant.
    EXPECT_EQ(DateTextToKey35("1/5/2024"), 1012176);
    EXPECT_EQ(DateTextToKey35("  "), 0);
    EXPECT_EQ(DateTextToKey35("1x"), 0);
    EXPECT_EQ(DateTextToKey35Text("1/5/2024"), "1012176");
    EXPECT_EQ(DateTextToKey35Text("x"), "");
    EXPECT_EQ(Key35TextToDateText("1012176"), "01/05/2024");
}

// Each case is parsed twice: fillOn takes missing parts from today (10/03/2024), and fillOff
// leaves day and month at 0 with year 0 widened to 2000. Two-digit years follow
// ExpandTwoDigitYear, and years above 2899 are clamped. Parsing does not check the calendar, so
// 31/2/24 is accepted.
TEST_F(DatesTest, ParseDateTextOfLooseInput) {
    struct Case {
        const char* text;
        bool ok;
        Ymd fillOn, fillOff;
    } cases[] = {
        {"1/5", true, {1, 5, 2024}, {1, 5, 2000}},
        {"1/5/24", true, {1, 5, 2024}, {1, 5, 2024}},
        {" 15/01/2026\t", true, {15, 1, 2026}, {15, 1, 2026}},
        {"0015/001/000000024", true, {15, 1, 2024}, {15, 1, 2024}},
        {"15//26", true, {15, 3, 2026}, {15, 0, 2026}},
        {"/5/24", true, {10, 5, 2024}, {0, 5, 2024}},
        {"15/01/2026/7", true, {15, 1, 2026}, {15, 1, 2026}},
        {"15/01/", true, {15, 1, 2024}, {15, 1, 2000}},
        {"1.5.24", true, {1, 5, 2024}, {1, 5, 2024}},
        {"01-05-2024", true, {1, 5, 2024}, {1, 5, 2024}},
        {"31/2/24", true, {31, 2, 2024}, {31, 2, 2024}},
        {"010524", true, {1, 5, 2024}, {1, 5, 2024}},
        {"01052024", true, {1, 5, 2024}, {1, 5, 2024}},
        {"123", true, {1, 2, 2003}, {1, 2, 2003}},
        {"1234", true, {1, 2, 1934}, {1, 2, 1934}},
        {"12345", true, {12, 3, 1945}, {12, 3, 1945}},
        {"1 maggio 2024", true, {1, 5, 2024}, {1, 5, 2024}},
        {"1 DICEMBRE 99", true, {1, 12, 1999}, {1, 12, 1999}},
        {"5", true, {5, 3, 2024}, {5, 0, 2000}},
        {"", true, {10, 3, 2024}, {0, 0, 2000}},
        {"1/5/30", true, {1, 5, 2030}, {1, 5, 2030}},
        {"1/5/31", true, {1, 5, 1931}, {1, 5, 1931}},
        {"1/5/3000", true, {1, 5, 2899}, {1, 5, 2899}},
        {"1-mag-24", false, {}, {}},
        {"abc", false, {}, {}},
        {"1/1/99999999999", false, {}, {}},
        {"1/1/9999999999", false, {}, {}},
    };
    for (const auto& c : cases) {
        // The loop sets the global fill flag on each pass. The parts start at -1 so that any part
        // a case fails to write shows up.
        for (int fill = 1; fill >= 0; --fill) {
            FillMissingDatePartsFromToday = fill == 1;
            int32_t d = -1, m = -1, y = -1;
            EXPECT_EQ(ParseDateText(c.text, d, m, y), c.ok) << c.text;
            // For a failed parse only the result is checked, not the parts.
            if (!c.ok) continue;
            const Ymd& e = fill ? c.fillOn : c.fillOff;
            EXPECT_TRUE(d == e.d && m == e.m && y == e.y)
                << c.text << " fill " << fill << " gave " << d << "/" << m << "/" << y;
        }
    }
    // The int16_t overload reads the same year.
    int16_t d = 0, m = 0, y = 0;
    EXPECT_TRUE(ParseDateText("1/5/24", d, m, y));
    EXPECT_EQ(y, 2024);
}

TEST_F(DatesTest, YearFirstOrderSwapsTheParts) {
    // With year-first order, "2024/05/01" still lands as day 1, month 5 and year 2024. Impossible
    // dates still format as empty.
    DayFirstDateOrder = false;
    int32_t d = 0, m = 0, y = 0;
    EXPECT_TRUE(ParseDateText("2024/05/01", d, m, y));
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(y, 2024);
    EXPECT_FALSE(FormatDateDMY(1, 5, 2024).empty());
    EXPECT_EQ(FormatDateDMY(1, 5, 0), "");
    EXPECT_EQ(FormatDateDMY(31, 2, 2024), "");
    // Only that detection returns is checked; its result depends on the system.
    DetectDateOrder();  // whatever the system says, it decides without failing
}

TEST_F(DatesTest, TwoDigitYearsWiden) {
    // 0–30 become 20xx and 31–99 become 19xx; 100–2899 are kept, while anything above 2899 or
    // negative becomes 2899.
    const std::pair<int32_t, int32_t> cases[] = {{0, 2000}, {30, 2030}, {31, 1931}, {99, 1999}, {100, 100},
                                                 {2899, 2899}, {2900, 2899}, {-1, 2899}};
    for (const auto& [in, out] : cases) EXPECT_EQ(ExpandTwoDigitYear(in), out) << in;
}

TEST_F(DatesTest, FormattingAndReformatting) {
    EXPECT_EQ(FormatDateDMY(1, 5, 2024), "01/05/2024");
    EXPECT_EQ(FormatDateDMY(31, 12, 1999), "31/12/1999");
    // Day and month are padded to two digits, and the year is padded but never cut (5 gives "05",
    // 12345 stays whole).
    EXPECT_EQ(FormatDateDMY(9, 10, 5), "09/10/05");
    EXPECT_EQ(FormatDateDMY(1, 1, 0), "01/01/00");
    EXPECT_EQ(FormatDateDMY(28, 2, 12345), "28/02/12345");
    EXPECT_EQ(FormatDateDMY(31, 2, 2024), "");
    EXPECT_EQ(FormatDateDMY(29, 2, 2023), "");
    EXPECT_EQ(FormatDateDMY(1, 13, 2024), "");
    EXPECT_EQ(FormatDateDMY(0, 1, 2024), "");
    // The date is found inside surrounding text, and dots and month names are accepted.
    EXPECT_EQ(ReformatDateText("Data: 1.5.24"), "01/05/2024");
    EXPECT_EQ(ReformatDateText("1.5.24"), "01/05/2024");
    EXPECT_EQ(ReformatDateText("1 maggio 2024"), "01/05/2024");
    EXPECT_EQ(ReformatOptionalDateText("  "), "");
    // The missing year comes from today, giving 2024.
    EXPECT_EQ(ReformatOptionalDateText(" 2/3 "), "02/03/2024");
    // None of the calls above showed a message, so the failing call below must add exactly one and
    // return its input unchanged.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ReformatDateText("1-mag-24"), "1-mag-24");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Data \"1-mag-24\" errata"), std::string::npos);

    // Two-digit output is switched back off at the end so that the later ISO and shortening checks
    // see four digits.
    TwoDigitYearDates = true;
    EXPECT_EQ(ReformatDateText("Data: 1.5.24"), "01/05/24");
    EXPECT_EQ(FormatYearForDates(2005), "05");
    EXPECT_EQ(FormatDateDMY(29, 2, 2000), "29/02/00");
    EXPECT_EQ(FormatDateDMY(10, 11, 2012), "10/11/12");
    TwoDigitYearDates = false;

    EXPECT_EQ(FormatDateIso(1, 5, 2024), "2024-05-01");
    EXPECT_EQ(DateTextToIsoDate("1/5/24"), "2024-05-01");
    EXPECT_EQ(DateTextToIsoDate("zz"), "");
    // Read as true but outside the calendar: no ISO date (29 February only in a leap year).
    EXPECT_EQ(DateTextToIsoDate("31/02/2016"), "");
    EXPECT_EQ(DateTextToIsoDate("29/02/2015"), "");
    EXPECT_EQ(DateTextToIsoDate("29/02/2016"), "2016-02-29");
    EXPECT_EQ(DateTextToIsoDate("31/04/2016"), "");
    EXPECT_EQ(DateTextToIsoDate("1/13/2016"), "");
    EXPECT_EQ(GetYearOfDateText("1/5/99"), 1999);
    EXPECT_EQ(GetYearOfDateText("zz"), 0);
    // The year is cut only when the flag is true and the text is already in full dd/mm/yyyy form.
    EXPECT_EQ(ShortenDateText("01/05/2024", true), "01/05/24");
    EXPECT_EQ(ShortenDateText("01/05/2024", false), "01/05/2024");
    EXPECT_EQ(ShortenDateText("1/5/2024", true), "1/5/2024");
}

// A typed day that does not exist is refused with the reason, never turned into another day or into
// nothing; the field that refuses it is named.
TEST_F(DatesTest, ImpossibleDatesAreRefusedWithTheirReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"31/02/2026", "febbraio 2026 ha 28 giorni"}, {"29/02/2025", "febbraio 2025 ha 28 giorni"},
        {"29/02/2024", ""},                           {"31/04/2026", "aprile 2026 ha 30 giorni"},
        {"31.12.26", ""},                             {"1/13/2026", "il mese 13 non esiste"},
        {"00/05/2026", "il giorno 0 non esiste"},     {"1/5/2x24", "non si legge come data (gg/mm/aaaa)"},
        {"  ", ""},
    };
    // Acceptable or blank text gives an empty reason; dots with a two-digit year are acceptable.
    for (const auto& [typed, why] : cases) EXPECT_EQ(DateTextProblem(typed), why) << typed;

    // Clearing first lets the count below see only this call's message.
    messages.Clear();
    EXPECT_EQ(ReformatDateText("31/02/2026"), "31/02/2026");  // used to become an empty text, unsaid
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Data \"31/02/2026\" errata"), std::string::npos);
    messages.Clear();
    // The valid date adds no message, so the single message shown combines the field name, the
    // text and the reason.
    EXPECT_FALSE(CheckTypedDate("Data documento", "31/02/2026"));
    EXPECT_TRUE(CheckTypedDate("Data documento", "28/02/2026"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Errore: Data \"31/02/2026\" errata nel campo \"Data documento\": febbraio 2026 ha 28 giorni");
}

TEST_F(DatesTest, DateTimeValues) {
    // Impossible dates and year 0 all fall back to the value of 01/01/2001.
    EXPECT_EQ(EncodeDateSafe(1, 5, 2024), 45413);
    EXPECT_EQ(EncodeDateSafe(1, 1, 1900), 2);
    EXPECT_EQ(EncodeDateSafe(31, 2, 2024), EncodeDateSafe(1, 1, 2001));
    EXPECT_EQ(EncodeDateSafe(1, 13, 2024), EncodeDateSafe(1, 1, 2001));
    EXPECT_EQ(EncodeDateSafe(1, 1, 0), EncodeDateSafe(1, 1, 2001));
    // The fraction is the time of day: .75 of 1440 minutes is 18:00, and it is ignored when
    // formatting the date.
    EXPECT_EQ(FormatDateValueDMY(45413.75), "01/05/2024");
    EXPECT_EQ(FormatDateValueDMY(0), "");
    // Serial values and 35-keys convert both ways, and 0 maps to 0.
    EXPECT_EQ(DateValueToKey35(45413), 1012176);
    EXPECT_EQ(DateValueToKey35(0), 0);
    EXPECT_EQ(DateKey35ToDateValue(1012176), 45413);
    EXPECT_EQ(FormatTimeHM(45413.75), "18:00");
    // 9*60 + 5 = 545 minutes out of 1440 gives 09:05.
    EXPECT_EQ(FormatTimeHM(45413 + (9 * 60 + 5) / 1440.0), "09:05");
    EXPECT_EQ(FormatDateValueLocale(1), "");
    EXPECT_FALSE(FormatDateValueLocale(45413).empty());
}

TEST_F(DatesTest, WeekdaysAndHolidays) {
    // The weekday formula agrees with the calendar on every day from 1600 to 2899.
    int mismatches = 0;
    for (QDate day(1600, 1, 1); day <= QDate(2899, 12, 31) && mismatches < 5; day = day.addDays(1)) {
        // QDate::dayOfWeek gives 1 for Monday to 7 for Sunday, so the %7 means GetWeekday uses 0
        // for Sunday. The loop stops after five mismatches to bound the output.
        if (GetWeekday(day.day(), day.month(), day.year()) != day.dayOfWeek() % 7) {
            ++mismatches;
            ADD_FAILURE() << day.toString(Qt::ISODate).toStdString();
        }
    }
    EXPECT_EQ(GetWeekday(15, 10, 1582), 10);
    // 10/03/2024 is a Sunday, so the ISO weekday is 7; the Monday after gives 1.
    EXPECT_EQ(GetIsoWeekday(10, 3, 2024), 7);
    EXPECT_EQ(GetIsoWeekday(11, 3, 2024), 1);
    EXPECT_EQ(GetWeekdayShortName("11/06/2022"), "Sab");
    EXPECT_EQ(GetWeekdayShortName("x"), "");
    EXPECT_EQ(GetMonthShortName(5), "Mag");
    EXPECT_EQ(GetMonthName(12), "Dicembre");
    EXPECT_EQ(GetMonthName(13), "");
    EXPECT_EQ(GetMonthShortName(0), "");

    // 22/06/2025 is a Sunday and counts as a holiday; 23/06/2025, the Monday after, does not.
    const std::pair<Ymd, bool> holidays[] = {
        {{2, 6, 2025}, true},  {{21, 4, 2025}, false}, {{22, 6, 2025}, true}, {{23, 6, 2025}, false},
        {{25, 12, 2024}, true}, {{26, 12, 2024}, true}, {{8, 12, 2023}, true}, {{9, 12, 2024}, false},
    };
    for (const auto& [d, expected] : holidays) EXPECT_EQ(IsHoliday(d.d, d.m, d.y), expected) << d.d << "/" << d.m;
}

TEST_F(DatesTest, CalendarRules) {
    // 1500 counts as leap although it is a century not divisible by 400, while 1900 does not.
    const std::pair<int32_t, bool> leap[] = {{1500, true}, {1900, false}, {2000, true}, {2024, true}, {2023, false}};
    for (const auto& [y, expected] : leap) EXPECT_EQ(IsLeapYear(y), expected) << y;
    EXPECT_EQ(GetDaysInMonth(2, 2024), 29);
    EXPECT_EQ(GetDaysInMonth(2, 2023), 28);
    EXPECT_EQ(GetDaysInMonth(13, 2024), 29);
    EXPECT_EQ(GetDaysInMonth(4, 2024), 30);
    EXPECT_EQ(GetDaysInMonth(12, 2024), 31);
}

TEST_F(DatesTest, SteppingAndCounting) {
    int32_t d = 31, m = 12, y = 2024;
    // One day forward and back crosses the year in both directions.
    AddDaysToDateParts(d, m, y, 1);
    EXPECT_TRUE(d == 1 && m == 1 && y == 2025);
    AddDaysToDateParts(d, m, y, -1);
    EXPECT_TRUE(d == 31 && m == 12 && y == 2024);
    d = 1, m = 1, y = 1;
    StepDayBack(d, m, y);
    EXPECT_TRUE(d == 31 && m == 12 && y == 99);

    // Crossing whole months at once gives the same dates as single steps, also from a date that does
    // not exist.
    const Ymd starts[] = {{28, 2, 2024}, {31, 2, 2023}, {1, 1, 2024}, {31, 12, 1999}, {15, 6, 1582}};
    const int32_t steps[] = {1, 2, 30, 31, 365, 366, 1000, -1, -29, -365, -1000};
    for (const auto& s : starts) {
        for (int32_t n : steps) {
            int32_t d1 = s.d, m1 = s.m, y1 = s.y, d2 = s.d, m2 = s.m, y2 = s.y;
            AddDaysToDateParts(d1, m1, y1, n);
            // The loop takes |n| single steps, forward or back according to the sign of n.
            for (int32_t i = 0; i < (n < 0 ? -n : n); ++i)
                n > 0 ? StepDayForward(d2, m2, y2) : StepDayBack(d2, m2, y2);
            EXPECT_TRUE(d1 == d2 && m1 == m2 && y1 == y2) << s.d << "/" << s.m << "/" << s.y << " + " << n;
        }
    }

    // Counting runs forward only: an end before the start, an invalid end (day 0) or the same day
    // all give 0; 2024 is leap, so a whole year gives 366.
    EXPECT_EQ(CountDaysBetween(28, 2, 2024, 1, 3, 2024), 2);
    EXPECT_EQ(CountDaysBetween(1, 3, 2024, 28, 2, 2024), 0);
    EXPECT_EQ(CountDaysBetween(1, 1, 2024, 1, 1, 2025), 366);
    EXPECT_EQ(CountDaysBetween(1, 1, 2024, 0, 1, 2025), 0);
    EXPECT_EQ(CountDaysBetween(5, 5, 2024, 5, 5, 2024), 0);
    // Dates that do not exist still end the count: 31/02 is reached at 01/03.
    EXPECT_EQ(CountDaysBetween(28, 2, 2023, 31, 2, 2023), 1);
    EXPECT_EQ(CountDaysBetween(31, 2, 2024, 5, 3, 2024), 3);  // one step leads to 03/03
    EXPECT_EQ(CountDaysBetween(1, 1, 100, 31, 12, 2899) > 1000000, true);
}

TEST_F(DatesTest, TodayAndFormatVersion) {
    // The version is 0 before 01/02/2015, 1 from that day and 2 from 01/01/2017.
    const std::pair<Ymd, int32_t> versions[] = {
        {{31, 1, 2015}, 0}, {{1, 2, 2015}, 1}, {{31, 12, 2016}, 1}, {{1, 1, 2017}, 2}};
    for (const auto& [t, v] : versions) {
        SetTodayAndFormatVersion(t.d, t.m, t.y);
        EXPECT_EQ(EInvoiceFormatVersion, v) << t.d << "/" << t.m << "/" << t.y;
    }
    SetTodayAndFormatVersion(1, 5, 2024);
    EXPECT_EQ(EInvoiceMinorVersionText(), "2");
    EXPECT_EQ(FormatTodayStamp(), "12176 01-05-2024");
    EXPECT_EQ(FormatTodayDate(), "01/05/2024");
    EXPECT_EQ(FormatPrintDatePrefix(), "[01/05/2024] ");
    // With printing of today off, the prefix becomes empty.
    PrintTodayDate = false;
    EXPECT_EQ(FormatPrintDatePrefix(), "");
    // Adding days crosses the month going back and the year going forward.
    EXPECT_EQ(FormatTodayPlusDays(-1), "30/04/2024");
    SetTodayAndFormatVersion(31, 12, 2024);
    EXPECT_EQ(FormatTodayPlusDays(1), "01/01/2025");

    // This reads the real clock, so only the year and the version are checked; any date from 2017
    // on gives version 2.
    RefreshTodayAndFormatVersion();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(TodayYear, today.year());
    EXPECT_EQ(EInvoiceFormatVersion, 2);
}
