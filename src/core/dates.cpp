#include "core/dates.h"

#include <QDate>
#include <QLocale>
#include <cmath>
#include <ctime>

#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"

namespace core {

int32_t TodayDay = 1;
int32_t TodayMonth = 1;
int32_t TodayYear = 2000;
int32_t EInvoiceFormatVersion = 0;
bool DayFirstDateOrder = true;
// FillMissingDatePartsFromToday is a system setting: defined with the settings globals.

void ResetDates() {
    TodayDay = 1;
    TodayMonth = 1;
    TodayYear = 2000;
    EInvoiceFormatVersion = 0;
    DayFirstDateOrder = true;
    FillMissingDatePartsFromToday = true;
}

namespace {

const char* const kMonthShort[] = {"Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott", "Nov", "Dic"};
const char* const kMonthFull[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                  "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
const char* const kWeekdayShort[] = {"Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom"};
constexpr std::string_view kHolidays = "01/01 06/01 25/04 01/05 02/06 15/08 01/11 08/12 25/12 26/12";


// Days since 1 March of year 0 of the proleptic Gregorian calendar, the scale of date-time values.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int32_t>(yoe + era * 400 + (m <= 2));
}

const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

bool IsValidDate(int32_t d, int32_t m, int32_t y) {
    return m >= 1 && m <= 12 && d >= 1 && d <= GetDaysInMonth(m, y);
}

// The date-time system counts in the Gregorian calendar throughout.
bool IsValidGregorian(int32_t d, int32_t m, int32_t y) {
    return y >= 1 && y <= 9999 && QDate::isValid(y, m, d);
}

std::string LocaleShortDate(int32_t d, int32_t m, int32_t y) {
    if (!IsValidGregorian(d, m, y)) return {};
    return platform::FromQt(QLocale::system().toString(QDate(y, m, d), QLocale::ShortFormat));
}

// The first full month name found (January first) becomes its two-digit number.
std::string ReplaceMonthName(const std::string& text) {
    const std::string upper = UpperText(text);
    for (int i = 0; i < 12; ++i) {
        const size_t p = upper.find(UpperText(kMonthFull[i]));
        if (p != std::string::npos) {
            std::string out = text;
            out.replace(p, std::char_traits<char>::length(kMonthFull[i]), TwoDigits(i + 1));
            return out;
        }
    }
    return text;
}

std::string InsertDateSlashes(const std::string& s) {
    for (char c : s)
        if (!IsDigit(c)) return s;
    switch (s.size()) {
    case 3:
    case 4: return s.substr(0, 1) + "/" + s.substr(1, 1) + "/" + s.substr(2);
    case 5: return s.substr(0, 2) + "/" + s.substr(2, 1) + "/" + s.substr(3);
    case 6:
    case 8: return s.substr(0, 2) + "/" + s.substr(2, 2) + "/" + s.substr(4);
    default: return s;
    }
}


int32_t LastDayKey(int32_t month, int32_t year) { return DateKey35(GetDaysInMonth(month, year), month, year); }

}  // namespace

// Start-up.

void DetectDateOrder() {
    const QString text = QLocale::system().toString(QDate(2022, 6, 11), QLocale::ShortFormat);
    DayFirstDateOrder = !text.startsWith(QLatin1Char('2'));
}

void SetTodayAndFormatVersion(int32_t day, int32_t month, int32_t year) {
    TodayDay = day;
    TodayMonth = month;
    TodayYear = year;
    const int32_t today = DateKey35(day, month, year);
    if (today >= DateKey35(1, 1, 2017))
        EInvoiceFormatVersion = 2;
    else if (today >= DateKey35(1, 2, 2015))
        EInvoiceFormatVersion = 1;
    else
        EInvoiceFormatVersion = 0;
}

void RefreshTodayAndFormatVersion() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SetTodayAndFormatVersion(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

// Keys.

int32_t DateKey(int32_t day, int32_t month, int32_t year) {
    if (day == 0 || month == 0) return 0;
    return day + 31 * month + 372 * year;
}

int32_t DateKey35(int32_t day, int32_t month, int32_t year) { return day + 35 * month + 500 * year; }

int32_t DateKey35IfValid(int32_t day, int32_t month, int32_t year) {
    return day == 0 || month == 0 ? 0 : DateKey35(day, month, year);
}

std::string DateKey35ToDigits(int32_t day, int32_t month, int32_t year) {
    return std::to_string(DateKey35(day, month, year));
}

int32_t DateValueToKey35(double value) {
    int32_t d = 0, m = 0, y = 0;
    if (IsZero(value) || !DecodeDateValue(value, d, m, y)) return 0;
    return DateKey35(d, m, y);
}

int32_t DateTextToKey35(std::string_view text) {
    if (TrimBlanks(text).empty()) return 0;
    int32_t d = 0, m = 0, y = 0;
    if (!ParseDateText(text, d, m, y)) return 0;
    return DateKey35(d, m, y);
}

void SplitDateKey35(int32_t key, int32_t& day, int32_t& month, int32_t& year) {
    year = key / 500;
    month = (key % 500) / 35;
    day = (key % 500) % 35;
}

void DecodeDateKey35(int32_t key, int16_t& day, int16_t& month, int16_t& year) {
    int32_t d = 0, m = 0, y = 0;
    SplitDateKey35(key < 0 ? -key : key, d, m, y);
    day = static_cast<int16_t>(d);
    month = static_cast<int16_t>(m);
    year = static_cast<int16_t>(y);
}

void SplitDateKey(int32_t key, int32_t& day, int32_t& month, int32_t& year) {
    // Keys count day and month from 1, so day 31 and December fill a whole 372 step: decode from the
    // key minus 1 + 31 to get every date back (a plain div/mod would turn 31/12/2024 into 0/1/2025).
    if (key <= 0) {
        day = month = year = 0;
        return;
    }
    const int32_t k = key - 32;
    year = k / 372;
    month = (k % 372) / 31 + 1;
    day = (k % 372) % 31 + 1;
}

std::string DateKey35ToText(int32_t key) {
    if (key <= 0) return {};
    int32_t d = 0, m = 0, y = 0;
    SplitDateKey35(key, d, m, y);
    return FormatDateDMY(d, m, y);
}

std::string DateKeyToText(int32_t key) {
    if (key <= 0) return {};
    int32_t d = 0, m = 0, y = 0;
    SplitDateKey(key, d, m, y);
    return FormatDateDMY(d, m, y);
}

double DateKey35ToDateValue(int32_t key) {
    int32_t d = 0, m = 0, y = 0;
    SplitDateKey35(key, d, m, y);
    return EncodeDateSafe(d, m, y);
}

std::string DateTextToKey35Text(std::string_view text) { return FormatNumber(0, true, DateTextToKey35(text)); }

std::string Key35TextToDateText(std::string_view text) { return DateKey35ToText(TextToIntDef(text)); }

// Text and values.

namespace {
// "d/m/y" of digits alone (up to nine each), as the program writes dates into its lists: read without
// the copies the loose forms need, to the same parts. False, and nothing read, for any other text.
bool ReadSlashedDigits(std::string_view text, int32_t (&parts)[3]) {
    int count = 0, digits = 0;
    int32_t value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (++digits > 9) return false;
            value = value * 10 + (c - '0');
        } else if (c == '/' && digits > 0 && count < 2) {
            parts[count++] = value;
            value = 0;
            digits = 0;
        } else {
            return false;
        }
    }
    if (count != 2 || digits == 0) return false;
    parts[2] = value;
    return true;
}
}  // namespace

bool ParseDateText(std::string_view text, int32_t& day, int32_t& month, int32_t& year) {
    if (int32_t parts[3]; ReadSlashedDigits(TrimBlanksView(text), parts)) {
        if (!DayFirstDateOrder) std::swap(parts[0], parts[2]);
        day = parts[0];
        month = parts[1];
        year = ExpandTwoDigitYear(parts[2]);
        return true;
    }
    std::string s = ReplaceMonthName(TrimBlanks(text));
    const bool nonEmpty = !s.empty();
    s = InsertDateSlashes(s);
    bool failed = false;
    for (char& c : s) {
        // Letters that are not a month name make no date («1-mag-24» would otherwise silently take
        // today's month and year).
        if (IsLetter(static_cast<unsigned char>(c))) failed = true;
        if (!IsDigit(c)) c = '/';
    }
    int32_t parts[3];
    const int32_t today[3] = {TodayDay, TodayMonth, TodayYear};
    std::string_view rest = s;
    for (int i = 0; i < 3; ++i) {
        const size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1, 99);
        if (part.empty())
            parts[i] = FillMissingDatePartsFromToday ? today[i] : 0;
        else
            parts[i] = TextToIntChecked(part, failed);
    }
    if (!DayFirstDateOrder && nonEmpty) std::swap(parts[0], parts[2]);
    day = parts[0];
    month = parts[1];
    year = ExpandTwoDigitYear(parts[2]);
    return !failed;
}

bool ParseDateText(std::string_view text, int16_t& day, int16_t& month, int16_t& year) {
    int32_t d = 0, m = 0, y = 0;
    const bool ok = ParseDateText(text, d, m, y);
    day = static_cast<int16_t>(d);
    month = static_cast<int16_t>(m);
    year = static_cast<int16_t>(y);
    return ok;
}

int32_t ExpandTwoDigitYear(int32_t year) {
    if (year >= 0 && year <= 30) return year + 2000;
    if (year >= 31 && year <= 99) return year + 1900;
    if (year >= 100 && year <= 2899) return year;
    return 2899;
}

namespace {
// The year as dates show it: its last two digits where dates are set to two-digit years.
int32_t YearAsDatesShowIt(int32_t year) { return TwoDigitYearDates ? year % 100 : year; }
}  // namespace

std::string FormatYearForDates(int32_t year) { return TwoDigits(YearAsDatesShowIt(year)); }

std::string FormatDateDMY(int32_t day, int32_t month, int32_t year) {
    if (!IsValidDate(day, month, year)) return {};
    if (!DayFirstDateOrder) return LocaleShortDate(day, month, year);
    // Written in one buffer (every row of a list has a date or two): TwoDigits of each part, the year
    // as FormatYearForDates gives it.
    char text[40];
    char* end = PutTwoDigits(text, day);
    *end++ = '/';
    end = PutTwoDigits(end, month);
    *end++ = '/';
    end = PutTwoDigits(end, YearAsDatesShowIt(year));
    return std::string(text, end);
}

bool DecodeDateValue(double value, int32_t& day, int32_t& month, int32_t& year) {
    if (!std::isfinite(value) || std::fabs(value) > 4e6) return false;
    CivilFromDays(static_cast<int64_t>(std::floor(value)) + kEpoch, year, month, day);
    return year >= 1 && year <= 9999;
}

std::string FormatDateValueDMY(double value) {
    int32_t d = 0, m = 0, y = 0;
    if (IsZero(value) || !DecodeDateValue(value, d, m, y)) return {};
    return TwoDigits(d) + "/" + TwoDigits(m) + "/" + TwoDigits(y);
}

std::string FormatDateValueLocale(double value) {
    int32_t d = 0, m = 0, y = 0;
    if (value <= 1 || !DecodeDateValue(value, d, m, y)) return {};
    return LocaleShortDate(d, m, y);
}

std::string FormatDateIso(int32_t day, int32_t month, int32_t year) {
    return TwoDigits(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day);
}

std::string DateTextToIsoDate(std::string_view text) {
    int32_t d = 0, m = 0, y = 0;
    // The ISO form goes into files read by other programs (e-invoices): a day the month does not
    // have ("31/02") is no date there, so it gives empty text as an unreadable text does.
    if (!ParseDateText(text, d, m, y) || !IsValidDate(d, m, y)) return {};
    return FormatDateIso(d, m, y);
}

int32_t GetYearOfDateText(std::string_view text) {
    int32_t d = 0, m = 0, y = 0;
    return ParseDateText(text, d, m, y) ? y : 0;
}

std::string SkipToDateStart(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] != ' ' && text[i] != '-' && text[i] != '.' && text[i] != '/' &&
           !IsDigit(text[i]))
        ++i;
    return std::string(text.substr(i));
}

std::string ReformatDateText(const std::string& text) {
    int32_t d = 0, m = 0, y = 0;
    const bool read = ParseDateText(SkipToDateStart(text), d, m, y);
    const std::string formatted = read ? FormatDateDMY(d, m, y) : std::string();
    // A day its month does not have formats as nothing: the typed text stays, and the user is told.
    if (formatted.empty()) {
        ShowErrorFramed("Data \"", text, "\" errata");
        return text;
    }
    return formatted;
}

std::string DateTextProblem(const std::string& text) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty()) return {};
    int32_t d = 0, m = 0, y = 0;
    if (!ParseDateText(SkipToDateStart(trimmed), d, m, y)) return "non si legge come data (gg/mm/aaaa)";
    if (m < 1 || m > 12) return "il mese " + std::to_string(m) + " non esiste";
    if (d < 1) return "il giorno " + std::to_string(d) + " non esiste";
    const int32_t days = GetDaysInMonth(m, y);
    if (d > days)
        return LowerText(GetMonthName(m)) + " " + std::to_string(y) + " ha " + std::to_string(days) + " giorni";
    return {};
}

bool CheckTypedDate(const std::string& field, const std::string& text) {
    const std::string problem = DateTextProblem(text);
    if (problem.empty()) return true;
    ReportError("Data \"" + TrimBlanks(text) + "\" errata" + (field.empty() ? "" : " nel campo \"" + field + "\"") +
                ": " + problem);
    return false;
}

std::string ReformatOptionalDateText(const std::string& text) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty()) return trimmed;
    return ReformatDateText(trimmed);
}

std::string ShortenDateText(const std::string& text, bool shorten) {
    if (shorten && text.size() == 10) return text.substr(0, 6) + text.substr(8, 2);
    return text;
}

std::string FormatTimeHM(double value) {
    const double fraction = std::fabs(value - std::trunc(value));
    const int64_t minutes = static_cast<int64_t>(std::floor(fraction * 1440 + 1e-6));
    return IntToTextLeadingZero(static_cast<int32_t>(minutes / 60)) + ":" +
           IntToTextLeadingZero(static_cast<int32_t>(minutes % 60));
}

double EncodeDateSafe(int32_t day, int32_t month, int32_t year) {
    if (!IsValidDate(day, month, year) || !IsValidGregorian(day, month, year))
        return static_cast<double>(DaysFromCivil(2001, 1, 1) - kEpoch);
    return static_cast<double>(DaysFromCivil(year, month, day) - kEpoch);
}

// Calendar.

bool IsLeapYear(int32_t year) {
    if (year < 1582) return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t GetDaysInMonth(int32_t month, int32_t year) {
    switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return IsLeapYear(year) ? 29 : 28;
    }
}

int32_t GetWeekday(int32_t day, int32_t month, int32_t year) {
    if (year == 1582 && month == 10) return 10;
    int32_t c = (year % 100 + (year % 100) / 4) % 7;
    switch (year / 100) {
    case 0: case 7: case 14: case 17: case 21: case 25: c += 6; break;
    case 1: case 8: case 15: c += 5; break;
    case 2: case 9: case 18: case 22: case 26: c += 4; break;
    case 3: case 10: c += 3; break;
    case 4: case 11: case 19: case 23: case 27: c += 2; break;
    case 6: case 13: break;
    default: c += 1; break;
    }
    if (month <= 2 && IsLeapYear(year)) c -= 1;
    static constexpr int32_t kMonthCorrection[13] = {0, 0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};
    const int32_t a = day % 7 + (month >= 1 && month <= 12 ? kMonthCorrection[month] : 0);
    const int32_t first = a % 7 == 0 ? 11 : a % 7 + 4;
    return (first + c % 7 + 1) % 7;
}

int32_t GetIsoWeekday(int32_t day, int32_t month, int32_t year) {
    const int32_t w = GetWeekday(day, month, year);
    return w == 0 ? 7 : w;
}

std::string GetWeekdayShortName(std::string_view dateText) {
    int32_t d = 0, m = 0, y = 0;
    if (!ParseDateText(dateText, d, m, y)) return {};
    const int32_t w = GetIsoWeekday(d, m, y);
    return w >= 1 && w <= 7 ? kWeekdayShort[w - 1] : "";
}

std::string GetMonthShortName(int32_t month) { return month >= 1 && month <= 12 ? kMonthShort[month - 1] : ""; }
std::string GetMonthName(int32_t month) { return month >= 1 && month <= 12 ? kMonthFull[month - 1] : ""; }

bool IsHoliday(int32_t day, int32_t month, int32_t year) {
    if (GetWeekday(day, month, year) == 0) return true;
    return kHolidays.find(TwoDigits(day) + "/" + TwoDigits(month)) != std::string_view::npos;
}

void StepDayForward(int32_t& day, int32_t& month, int32_t& year) {
    ++day;
    const int32_t length = GetDaysInMonth(month, year);
    if (day > length) {
        day -= length;
        ++month;
        if (month > 12) {
            month -= 12;
            ++year;
        }
    }
}

void StepDayBack(int32_t& day, int32_t& month, int32_t& year) {
    --day;
    if (day < 1) {
        --month;
        if (month < 1) {
            month = 12;
            --year;
            if (year <= 0) year = 99;
        }
        day = GetDaysInMonth(month, year);
    }
}

void AddDaysToDateParts(int32_t& day, int32_t& month, int32_t& year, int32_t n) {
    // Whole months are crossed at once; the result is the one of single steps.
    int64_t left = n < 0 ? -static_cast<int64_t>(n) : n;
    while (left > 0) {
        if (!IsValidDate(day, month, year)) {
            n > 0 ? StepDayForward(day, month, year) : StepDayBack(day, month, year);
            --left;
        } else if (n > 0) {
            const int64_t toNextMonth = GetDaysInMonth(month, year) - day + 1;
            if (left < toNextMonth) {
                day += static_cast<int32_t>(left);
                left = 0;
            } else {
                day = GetDaysInMonth(month, year);
                StepDayForward(day, month, year);
                left -= toNextMonth;
            }
        } else {
            if (left < day) {
                day -= static_cast<int32_t>(left);
                left = 0;
            } else {
                left -= day;
                day = 1;
                StepDayBack(day, month, year);
            }
        }
    }
}

int32_t CountDaysBetween(int32_t day1, int32_t month1, int32_t year1, int32_t day2, int32_t month2,
                         int32_t year2) {
    const int32_t target = DateKey35IfValid(day2, month2, year2);
    if (target == 0 || target < DateKey35IfValid(day1, month1, year1)) return 0;
    // Each step forward raises the key, so stopping at the first key not below the target always ends,
    // also when date 2 does not exist (31/02 stops at 01/03).
    int32_t d = day1, m = month1, y = year1, count = 0;
    while (DateKey35IfValid(d, m, y) < target) {
        if (IsValidDate(d, m, y) && LastDayKey(m, y) < target) {
            count += GetDaysInMonth(m, y) - d + 1;
            d = GetDaysInMonth(m, y);
            StepDayForward(d, m, y);
        } else if (IsValidDate(d, m, y)) {
            count += target - DateKey35(d, m, y);
            break;
        } else {
            StepDayForward(d, m, y);
            ++count;
        }
    }
    return count;
}

// Today.

std::string EInvoiceMinorVersionText() { return std::to_string(EInvoiceFormatVersion); }

std::string FormatTodayDate() { return FormatDateDMY(TodayDay, TodayMonth, TodayYear); }

std::string FormatTodayPlusDays(int32_t n) {
    int32_t d = TodayDay, m = TodayMonth, y = TodayYear;
    AddDaysToDateParts(d, m, y, n);
    return FormatDateDMY(d, m, y);
}

std::string FormatPrintDatePrefix() { return PrintTodayDate ? "[" + FormatTodayDate() + "] " : std::string(); }

std::string FormatTodayStamp() {
    const std::string digits = DateKey35ToDigits(TodayDay, TodayMonth, TodayYear);
    return (digits.size() > 2 ? digits.substr(2) : std::string()) + " " + TwoDigits(TodayDay) + "-" +
           TwoDigits(TodayMonth) + "-" + FormatYearForDates(TodayYear);
}

}  // namespace core
