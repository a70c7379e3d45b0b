#pragma once
// The date calculator's own calendar: day, month and year integers only (no date-time values), the
// Julian leap rule before 1582 and the Gregorian one from then on, a date plus days, weeks, months or
// years, and the distance between two dates in those units.
#include <string>

namespace admin {

// Units of the calculator, in the order of its unit choice.
enum DateUnit : int { UnitDays = 0, UnitWeeks = 1, UnitMonths = 2, UnitYears = 3 };
// "Giorni", "Settimane", "Mesi", "Anni".
std::string DateUnitName(int unit);

bool CalcIsLeapYear(int year);
// 30 for April, June, September and November, 31 for the other months 1..12, and February's length
// (28 or 29) for any other month number.
int CalcDaysInMonth(int month, int year);
// The weekday of the 1st of the month, 1 Monday .. 7 Sunday; 0 for October 1582, the month the
// calendar reform cut short.
int FirstWeekdayOfMonth(int month, int year);
// The next and the previous day (year 0 stays 0 going back).
void NextCalcDay(int& day, int& month, int& year);
void PreviousCalcDay(int& day, int& month, int& year);

// A typed date read into its parts; false when it is no date of the calendar (month outside 1..12,
// day outside the month).
bool ReadCalcDate(const std::string& text, int& day, int& month, int& year);

// Adds months: the whole part to the month, the fraction (of 31 days) to the day; a day that falls
// outside its month carries into the next or previous months until it fits.
void AddMonthsToDate(int& day, int& month, int& year, double months);
// Adds whole years (the amount rounded); 29 February becomes 28 February first.
void AddYearsToDate(int& day, int& month, int& year, double years);
// Adds the amount of the unit; false when the amount moves the date out of the calendar's years.
bool AddPeriodToDate(int& day, int& month, int& year, double amount, int unit);

// Days from the first date to the second, counted a day at a time; negative when the second is earlier.
long DaysBetweenDates(int d1, int m1, int y1, int d2, int m2, int y2);
double MonthsBetweenDates(int d1, int m1, int y1, int d2, int m2, int y2);
double YearsBetweenDates(int d1, int m1, int y1, int d2, int m2, int y2);

// The computations of the window, with their messages ("Data errata", "N° di giorni/mesi errato").
// True with the result text; false after the message, with an empty result.
bool AddDatePeriod(const std::string& start, const std::string& amount, int unit, std::string& result);
bool DateDifference(const std::string& start, const std::string& end, int unit, std::string& result);

// Where day n of a month whose 1st falls on `firstWeekday` (1..7) sits in the calendar grid: column 0
// holds the weekday names, columns 1..6 the weeks, rows 0..6 Monday to Sunday.
void CalendarCellOfDay(int firstWeekday, int day, int& column, int& row);

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);

}  // namespace admin
