#include "documents/due_date_codes.h"

#include <algorithm>
#include <cstdlib>

#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/document_totals.h"

namespace documents {

namespace {

int64_t AbsoluteCode(int32_t code) { return std::llabs(static_cast<int64_t>(code)); }

}  // namespace

bool IsValidDueDateCode(int32_t code) {
    int64_t v = AbsoluteCode(code);
    if (v > 1599200) return false;
    if (v > 100000) v %= 100000;
    if (v > 10000) v %= 10000;
    if (v > 1000) v %= 1000;
    return v < 300;
}

DueDateCodeFields DecodeDueDateCode(int32_t code) {
    DueDateCodeFields d;
    const int64_t v = AbsoluteCode(code);
    int64_t f = v % 100000;
    d.extraDays = static_cast<int32_t>(v / 100000);
    d.skipped = static_cast<int32_t>(f / 10000);
    f %= 10000;
    d.interval = static_cast<int32_t>(f / 1000);
    f %= 1000;
    d.fifteenth = f >= 200;
    f %= 200;
    d.endOfMonth = f >= 100;
    f %= 100;
    d.rawCount = static_cast<int32_t>(f);
    d.count = d.rawCount == 0 ? 1 : d.rawCount;
    d.early = code < 0;
    return d;
}

// Dates keep their four-digit year throughout: reducing the year to two digits and expanding it again
// would turn a due date of 2031 into 1931.
void AddDueDatePeriods(int32_t& day, int32_t& month, int32_t& year, int32_t periods) {
    if (periods <= 0) return;
    if (core::DueDatePeriodsAsDays) {
        core::AddDaysToDateParts(day, month, year, 15 * periods);
        return;
    }
    month += periods / 2;
    while (month > 12) {
        month -= 12;
        ++year;
    }
    if (periods % 2 != 0) {
        day += 15;
        const int32_t length = core::GetDaysInMonth(month, year);
        if (day > length) {
            day -= length;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    const int32_t length = core::GetDaysInMonth(month, year);
    if (day > length) day = length;
}

void ShiftDueDateForHolidays(int32_t& day, int32_t& month, int32_t& year) {
    const int32_t key = core::DateKey35(day, month, year);
    if (core::DueDateDecemberShift && month == 12 &&
        key >= core::DateKey35(core::DueDateDecemberFromDay, 12, year)) {
        ++year;
        month = 1;
        day = core::DueDateDecemberNewDay;
        return;
    }
    if (core::DueDateAugustShift && month == 8 && key >= core::DateKey35(core::DueDateAugustFromDay, 8, year) &&
        key <= core::DateKey35(core::DueDateAugustToDay, 8, year)) {
        if (core::DueDateAugustToSeptember != 0) month = 9;
        day = core::DueDateAugustNewDay;
    }
}

void ExpandDueDateCode(int32_t day, int32_t month, int32_t year, int32_t code, double total, int32_t& count,
                       std::string& amountText, bool markLast, std::string& datesText, int totalsFormatCode) {
    count = 0;
    amountText.clear();
    datesText.clear();
    if (!IsValidDueDateCode(code)) return;
    const DueDateCodeFields f = DecodeDueDateCode(code);
    count = f.count;

    std::string lastText;
    if (core::IsNonZero(total)) {
        double amount = total / f.count;
        amountText = core::RoundAndFormatNumber(amount, totalsFormatCode, true);
        double last = total - (f.count - 1) * amount;
        lastText = f.count == 1 ? amountText : core::RoundAndFormatNumber(last, totalsFormatCode, true);
    }
    markLast = markLast && lastText != amountText && !core::IsBlank(lastText);

    std::string text;
    for (int32_t i = 1; i <= f.count; ++i) {
        int32_t d = day, m = month, y = year;
        int32_t n = f.rawCount != 0 ? f.skipped + i : 0;
        if (f.early) --n;
        if (n > 0) AddDueDatePeriods(d, m, y, n * (f.interval + 2));
        if (f.endOfMonth) {
            d = core::GetDaysInMonth(m, y);
        } else if (f.fifteenth) {
            d = 15;
        }
        if (f.extraDays > 0) core::AddDaysToDateParts(d, m, y, f.endOfMonth ? f.extraDays : f.extraDays * i);
        ShiftDueDateForHolidays(d, m, y);
        if (markLast && i == f.count) text += " (" + lastText + ")";
        text += " " + core::FormatDateDMY(d, m, core::ExpandTwoDigitYear(y));
    }
    datesText = core::TrimBlanks(text);
}

void DescribeDueDateCode(int32_t day, int32_t month, int32_t year, int32_t code, int32_t maxLength, double total,
                         std::string& text, int totalsFormatCode) {
    text.clear();
    if (!IsValidDueDateCode(code)) return;
    int32_t count = 0;
    std::string amount, dates;
    ExpandDueDateCode(day, month, year, code, total, count, amount, true, dates, totalsFormatCode);
    text = dates;
    if (core::IsNonZero(total)) text = core::GetEuroCurrencyName() + " " + amount + " - " + text;
    if (static_cast<int32_t>(text.size()) > maxLength) {
        text = text.substr(0, static_cast<size_t>(std::max(0, maxLength - 4))) + " ...";
    }
}

int32_t ComposeDueDateCode(bool withoutDueDates, int32_t count, int32_t base, int32_t intervalIndex, int32_t skipped,
                           int32_t extraDays, bool early) {
    if (withoutDueDates) return NoDueDatesCode;
    const int32_t code = count + base + 1000 * intervalIndex + 10000 * skipped + 100000 * extraDays;
    return early ? -code : code;
}

}  // namespace documents
