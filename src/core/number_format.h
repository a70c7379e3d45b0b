#pragma once
// Number formatting and plain number parsing: what the number texts (number_text.h) and the expression
// evaluator (evaluator.h) both stand on. Output uses "," as decimal mark and the thousands separator chosen
// by ThousandsSeparatorMode.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace core {

std::string FormatNumber(int32_t typeCode, bool blankIfZero, double value);
// FormatNumber's text written into the caller's buffer (no allocation), with the thousands separator
// mode given rather than the setting's: for writers of files whose number form is fixed.
struct NumberText {
    static constexpr int kDigitsEnd = 512;  // a double's integer part has at most 309 digits
    char bytes[kDigitsEnd + 4];
    int begin = 0, end = 0;
    std::string_view View() const { return {bytes + begin, size_t(end - begin)}; }
};
void FormatNumberText(NumberText& out, int32_t typeCode, bool blankIfZero, double value, int separatorMode);
// FormatNumberText(out, typeCode, false, value, 2) with `decimalMark` for ",": the same text, written
// without library calls for the decimal codes (not hours) below 1e14, the general way otherwise.
void FormatDecimalNumberText(NumberText& out, int32_t typeCode, double value, char decimalMark);
// A magnitude (at least 0, below 1e14) rounded to `decimals` (1..9) as the formatter writes it: its
// decimal digits as one integer (`hasDigits` false when they round away) and its whole part, each made
// by the formatter's own operations.
struct RoundedDecimal {
    uint64_t whole = 0;
    int64_t digits = 0;
    bool hasDigits = false;
};
RoundedDecimal RoundDecimal(double magnitude, int decimals);

// "00" to "99": digits are written two at a time, halving the chain of divisions.
inline constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
static_assert(sizeof kDigitPairs == 201);

// The last `count` digits of `value`, written leftwards so that they end at `end`.
inline char* WriteLastDigits(char* end, uint64_t value, int count) {
    for (; count >= 2; count -= 2, value /= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (value % 100), 2);
    }
    if (count) *--end = static_cast<char>('0' + value % 10);
    return end;
}

// Every digit of `value`, written leftwards so that they end at `end`.
inline char* WriteAllDigits(char* end, uint64_t value) {
    for (; value >= 100; value /= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (value % 100), 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * value, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

double RoundByTypeCode(int32_t typeCode, bool force, double value);
double RoundNearest(double value);
double SafeDiv(double dividend, double divisor);
int32_t SafeIntDiv(int32_t dividend, int32_t divisor);
bool IsZero(double value);
bool IsNonZero(double value);
double DecimalPart(double value);

// ParseNumber without its fallback to the expression evaluator: a text that is not a plain number gives
// false and 0. The evaluator reads the numbers inside an expression with it.
bool ParseNumberWithoutExpression(std::string_view text, double& value, int32_t typeCode);

// Pieces of the parsing, usable on their own.
std::string StripNonTextChars(std::string_view text);
std::string NormalizeDecimalDot(std::string_view text);
std::string ConvertTimeRangeText(std::string_view text);
std::string ConvertPercentText(std::string_view text);

// n as two digits ("00" for zero and below).
std::string TwoDigits(int32_t n);
// TwoDigits' text written at `out` (room for 11 characters); the end of it.
char* PutTwoDigits(char* out, int32_t n);
std::string ReplaceEuroSymbols(std::string_view text);
double PowerOfTen(int n);
// A whole number with its thousands grouped by points, as messages write counts and sizes: 250.000.
std::string GroupedCount(long long n);

}  // namespace core
