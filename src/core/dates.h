#pragma once
// Dates as day/month/year integers, as sortable integer keys and as Italian text «dd/mm/yyyy».
// Date-time values are day counts since 30 December 1899 (time as the fraction); zero means no date.
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Today's date, fixed for the whole run by RefreshTodayAndFormatVersion at start-up.
extern int32_t TodayDay;
extern int32_t TodayMonth;
extern int32_t TodayYear;
// E-invoice format version by today's date: 0, 1 from 1 February 2015, 2 from 1 January 2017.
extern int32_t EInvoiceFormatVersion;
// False when the system's short date format puts the year first (DetectDateOrder).
extern bool DayFirstDateOrder;
// A typed date without day, month or year takes them from today.
extern bool FillMissingDatePartsFromToday;
void ResetDates();

// Decides the order of day, month and year in typed dates from the system's short date format.
void DetectDateOrder();
// Reads today's date from the clock and sets the e-invoice format version that depends on it.
void RefreshTodayAndFormatVersion();
// The same for a given date (the clock reading goes through here; tests call it directly).
void SetTodayAndFormatVersion(int32_t day, int32_t month, int32_t year);

// Keys.
int32_t DateKey(int32_t day, int32_t month, int32_t year);
int32_t DateKey35(int32_t day, int32_t month, int32_t year);
int32_t DateKey35IfValid(int32_t day, int32_t month, int32_t year);
std::string DateKey35ToDigits(int32_t day, int32_t month, int32_t year);
int32_t DateValueToKey35(double value);
int32_t DateTextToKey35(std::string_view text);
void SplitDateKey35(int32_t key, int32_t& day, int32_t& month, int32_t& year);
void DecodeDateKey35(int32_t key, int16_t& day, int16_t& month, int16_t& year);
void SplitDateKey(int32_t key, int32_t& day, int32_t& month, int32_t& year);
std::string DateKey35ToText(int32_t key);
std::string DateKeyToText(int32_t key);
double DateKey35ToDateValue(int32_t key);
std::string DateTextToKey35Text(std::string_view text);
std::string Key35TextToDateText(std::string_view text);

// Text and values.
bool ParseDateText(std::string_view text, int32_t& day, int32_t& month, int32_t& year);
bool ParseDateText(std::string_view text, int16_t& day, int16_t& month, int16_t& year);
int32_t ExpandTwoDigitYear(int32_t year);
std::string FormatDateDMY(int32_t day, int32_t month, int32_t year);
std::string FormatYearForDates(int32_t year);
std::string FormatDateValueDMY(double value);
std::string FormatDateValueLocale(double value);
std::string FormatDateIso(int32_t day, int32_t month, int32_t year);
// Empty when the text is not a date or names a day its month does not have.
std::string DateTextToIsoDate(std::string_view text);
int32_t GetYearOfDateText(std::string_view text);
std::string SkipToDateStart(std::string_view text);
// A text that does not read as a date, or names a day that does not exist ("31/02/2026"), shows the error
// "Data "<text>" errata" and is given back as typed.
std::string ReformatDateText(const std::string& text);
std::string ReformatOptionalDateText(const std::string& text);
// Why a typed date is refused: empty when the text is blank or reads (as ReformatDateText reads it) as a
// day that exists; otherwise the reason in words ("febbraio 2026 ha 28 giorni", "il mese 13 non esiste").
std::string DateTextProblem(const std::string& text);
// The check every date field runs on a typed date before taking it: false, after the error
// 'Data "<text>" errata nel campo "<field>": <reason>', for a text that is no date or names a day that
// does not exist; the field then keeps the value it had.
bool CheckTypedDate(const std::string& field, const std::string& text);
std::string ShortenDateText(const std::string& text, bool shorten);
std::string FormatTimeHM(double value);
double EncodeDateSafe(int32_t day, int32_t month, int32_t year);
// The date part of a date-time value (no check); false for values outside years 1..9999.
bool DecodeDateValue(double value, int32_t& day, int32_t& month, int32_t& year);

// Calendar.
bool IsLeapYear(int32_t year);
int32_t GetDaysInMonth(int32_t month, int32_t year);
int32_t GetWeekday(int32_t day, int32_t month, int32_t year);
int32_t GetIsoWeekday(int32_t day, int32_t month, int32_t year);
std::string GetWeekdayShortName(std::string_view dateText);
std::string GetMonthShortName(int32_t month);
std::string GetMonthName(int32_t month);
bool IsHoliday(int32_t day, int32_t month, int32_t year);
void StepDayForward(int32_t& day, int32_t& month, int32_t& year);
void StepDayBack(int32_t& day, int32_t& month, int32_t& year);
void AddDaysToDateParts(int32_t& day, int32_t& month, int32_t& year, int32_t n);
int32_t CountDaysBetween(int32_t day1, int32_t month1, int32_t year1, int32_t day2, int32_t month2, int32_t year2);

// Today.
std::string EInvoiceMinorVersionText();
std::string FormatTodayDate();
std::string FormatTodayPlusDays(int32_t n);
std::string FormatPrintDatePrefix();
std::string FormatTodayStamp();

}  // namespace core
