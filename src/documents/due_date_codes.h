#pragma once
// Payment terms as one signed integer, the due-date code: count of instalments, base day, period
// length, skipped periods, extra days and the "Anticipate" sign. Expanded into due dates and amounts
// for the lines window and described in one line for previews.
#include <cstdint>
#include <string>

namespace documents {

constexpr int32_t NoDueDatesCode = 300;  // "Nessuna scadenza"

// The fields of a valid code, decoded exactly as the expansion uses them.
struct DueDateCodeFields {
    int32_t extraDays = 0;
    int32_t skipped = 0;
    int32_t interval = 0;  // period of (interval + 2) half months
    bool fifteenth = false;
    bool endOfMonth = false;
    int32_t rawCount = 0;  // 0: one instalment at the base day, no period added
    int32_t count = 0;
    bool early = false;    // negative code
};

bool IsValidDueDateCode(int32_t code);
DueDateCodeFields DecodeDueDateCode(int32_t code);

// Moves the date forward by p periods of half a month (or of 15 days when `DueDatePeriodsAsDays`).
void AddDueDatePeriods(int32_t& day, int32_t& month, int32_t& year, int32_t periods);
// The December and August rules of the shared settings.
void ShiftDueDateForHolidays(int32_t& day, int32_t& month, int32_t& year);

// The due dates a code gives a document of that date and total, its amounts in the document's totals decimals
// (`totalsFormatCode`).
void ExpandDueDateCode(int32_t day, int32_t month, int32_t year, int32_t code, double total, int32_t& count,
                       std::string& amountText, bool markLast, std::string& datesText, int totalsFormatCode);
void DescribeDueDateCode(int32_t day, int32_t month, int32_t year, int32_t code, int32_t maxLength, double total,
                         std::string& text, int totalsFormatCode);

// The code the builder window composes from its choices (300 when withoutDueDates).
int32_t ComposeDueDateCode(bool withoutDueDates, int32_t count, int32_t base, int32_t intervalIndex, int32_t skipped,
                           int32_t extraDays, bool early);

}  // namespace documents
