#include "admin/date_calc.h"

#include <cmath>
#include <cstdlib>
#include <tuple>

#include "core/dates.h"
#include "core/messages.h"
#include "core/number_text.h"

namespace admin {

namespace {

// The calendar the window works in ends where a typed year can end.
constexpr int kLastYear = 9999;
// More days than lie between the first and the last year: an amount beyond it is no date.
constexpr double kMostDays = 3700000;

int Mod7(int n) { return ((n % 7) + 7) % 7; }

// The century's share of the weekday. Julian centuries (before the reform) step back by one each
// century, Gregorian ones repeat every four: this is the table 6, 5, 4, 3, 2, 1, 0, 6 ... up to the
// fifteenth century and 1, 6, 4, 2 from the sixteenth. The sixteenth century's own years 1583-1599, and
// November and December 1582, are Gregorian dates and take the Gregorian key of their century (2), not
// the Julian one (5) that the rest of 1582 has.
int CenturyKey(int century, bool gregorian) {
    if (gregorian) {
        static constexpr int kGregorian[4] = {1, 6, 4, 2};
        return kGregorian[century % 4];
    }
    return Mod7(6 - century);
}

bool IsGregorianDate(int month, int year) { return year > 1582 || (year == 1582 && month > 10); }

bool Before(int d1, int m1, int y1, int d2, int m2, int y2) {
    return std::tie(y1, m1, d1) < std::tie(y2, m2, d2);
}

void WrapMonth(int& month, int& year) {
    if (month > 12) {
        month -= 12;
        ++year;
    } else if (month < 1) {
        month += 12;
        --year;
    }
}

bool YearInCalendar(int year) { return year >= 1 && year <= kLastYear; }

}  // namespace

std::string DateUnitName(int unit) {
    switch (unit) {
    case UnitDays: return "Giorni";
    case UnitWeeks: return "Settimane";
    case UnitMonths: return "Mesi";
    default: return "Anni";
    }
}

double RoundHalfEven(double value) {
    const double down = std::floor(value);
    const double diff = value - down;
    if (diff < 0.5) return down;
    if (diff > 0.5) return down + 1;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

bool CalcIsLeapYear(int year) {
    if (year < 1582) return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int CalcDaysInMonth(int month, int year) {
    switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return CalcIsLeapYear(year) ? 29 : 28;
    }
}

int FirstWeekdayOfMonth(int month, int year) {
    if (year == 1582 && month == 10) return 0;
    const int c = year / 100, y = year % 100;
    int k = (y + y / 4) % 7 + CenturyKey(c, IsGregorianDate(month, year));
    if (month <= 2 && CalcIsLeapYear(year)) --k;
    static constexpr int kMonthKey[13] = {0, 1, 4, 4, 7, 2, 5, 7, 3, 6, 1, 4, 6};
    const int key = month >= 1 && month <= 12 ? kMonthKey[month] : 0;
    const int weekday = Mod7(key + Mod7(k) + 5);  // 0 Sunday, 1 Monday .. 6 Saturday
    return weekday == 0 ? 7 : weekday;
}

void NextCalcDay(int& day, int& month, int& year) {
    if (day >= CalcDaysInMonth(month, year)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    } else {
        ++day;
    }
}

void PreviousCalcDay(int& day, int& month, int& year) {
    if (day <= 1) {
        if (--month < 1) {
            month = 12;
            if (year > 0) --year;
        }
        day = CalcDaysInMonth(month, year);
    } else {
        --day;
    }
}

bool ReadCalcDate(const std::string& text, int& day, int& month, int& year) {
    int32_t d = 0, m = 0, y = 0;
    if (!core::ParseDateText(text, d, m, y)) return false;
    if (m < 1 || m > 12 || d < 1 || d > CalcDaysInMonth(m, y) || y < 0 || y > kLastYear) return false;
    day = d;
    month = m;
    year = y;
    return true;
}

void AddMonthsToDate(int& day, int& month, int& year, double months) {
    const double whole = std::trunc(months);
    const int n = static_cast<int>(whole);
    year += n / 12;
    month += n % 12;
    WrapMonth(month, year);
    day += static_cast<int>(RoundHalfEven((months - whole) * 31));
    // A day past the month's end carries into the following months, one below 1 borrows from the
    // preceding ones, until the date is one the calendar has (31 January + 1,97 months is 2 April,
    // never "32 March"; 10 March - 1,5 months is 25 January).
    while (day > CalcDaysInMonth(month, year)) {
        day -= CalcDaysInMonth(month, year);
        ++month;
        WrapMonth(month, year);
    }
    while (day < 1) {
        --month;
        WrapMonth(month, year);
        day += CalcDaysInMonth(month, year);
    }
}

void AddYearsToDate(int& day, int& month, int& year, double years) {
    if (day == 29 && month == 2) day = 28;
    year += static_cast<int>(RoundHalfEven(years));
}

bool AddPeriodToDate(int& day, int& month, int& year, double amount, int unit) {
    switch (unit) {
    case UnitDays:
    case UnitWeeks: {
        const double days = RoundHalfEven(unit == UnitWeeks ? amount * 7 : amount);
        if (std::fabs(days) > kMostDays) return false;
        for (long i = 0; i < std::labs(static_cast<long>(days)); ++i) {
            if (days > 0) NextCalcDay(day, month, year);
            else PreviousCalcDay(day, month, year);
            if (!YearInCalendar(year)) return false;
        }
        return true;
    }
    case UnitMonths:
        if (std::fabs(amount) > kLastYear * 12.0) return false;
        AddMonthsToDate(day, month, year, amount);
        return YearInCalendar(year);
    default:
        if (std::fabs(amount) > kLastYear) return false;
        AddYearsToDate(day, month, year, amount);
        return YearInCalendar(year);
    }
}

long DaysBetweenDates(int d1, int m1, int y1, int d2, int m2, int y2) {
    const bool backwards = Before(d2, m2, y2, d1, m1, y1);
    if (backwards) {
        std::swap(d1, d2);
        std::swap(m1, m2);
        std::swap(y1, y2);
    }
    long days = 0;
    // Both dates are checked dates of years up to 9999: the walk ends.
    while (Before(d1, m1, y1, d2, m2, y2)) {
        NextCalcDay(d1, m1, y1);
        ++days;
    }
    return backwards ? -days : days;
}

double MonthsBetweenDates(int d1, int m1, int y1, int d2, int m2, int y2) {
    return 12.0 * (y2 - y1) + (m2 - m1) + (d2 - d1) / 31.0;
}

double YearsBetweenDates(int d1, int m1, int y1, int d2, int m2, int y2) {
    return (y2 - y1) + (m2 - m1) / 12.0 + (d2 - d1) / 365.0;
}

bool AddDatePeriod(const std::string& start, const std::string& amount, int unit, std::string& result) {
    result.clear();
    int day = 0, month = 0, year = 0;
    if (!ReadCalcDate(start, day, month, year)) {
        core::ShowErrorT("Data errata");
        return false;
    }
    double value = 0;
    if (!core::ParseNumber(amount, value, 10) || !AddPeriodToDate(day, month, year, value, unit)) {
        core::ShowErrorT("N\xB0 di giorni/mesi errato");
        return false;
    }
    result = core::FormatDateDMY(day, month, year);
    return true;
}

bool DateDifference(const std::string& start, const std::string& end, int unit, std::string& result) {
    result.clear();
    int d1 = 0, m1 = 0, y1 = 0, d2 = 0, m2 = 0, y2 = 0;
    if (!ReadCalcDate(start, d1, m1, y1) || !ReadCalcDate(end, d2, m2, y2)) {
        core::ShowErrorT("Data errata");
        return false;
    }
    switch (unit) {
    case UnitDays:
        result = core::FormatNumber(1, false, static_cast<double>(DaysBetweenDates(d1, m1, y1, d2, m2, y2)));
        break;
    case UnitWeeks:
        result = core::FormatNumber(12, false, DaysBetweenDates(d1, m1, y1, d2, m2, y2) / 7.0);
        break;
    case UnitMonths: result = core::FormatNumber(12, false, MonthsBetweenDates(d1, m1, y1, d2, m2, y2)); break;
    default: result = core::FormatNumber(12, false, YearsBetweenDates(d1, m1, y1, d2, m2, y2)); break;
    }
    return true;
}

void CalendarCellOfDay(int firstWeekday, int day, int& column, int& row) {
    const int p = firstWeekday + day - 1;
    column = (p - 1) / 7 + 1;
    row = p % 7 == 0 ? 6 : p % 7 - 1;
}

}  // namespace admin
