#pragma once
// Number formatting and plain number parsing: what the number texts (number_text.h) and the expression
// evaluator (evaluator.h) both stand on. Output uses "," as decimal mark and the thousands separator chosen
// by ThousandsSeparatorMode.
#include <array>
#include <cmath>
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

extern bool TruncateHiddenDecimals;

inline bool IsZero(double value) { return std::fabs(value) <= 9e-7; }
inline bool IsNonZero(double value) { return !IsZero(value); }
inline double SafeDiv(double dividend, double divisor) { return divisor == 0 ? 0 : dividend / divisor; }
int32_t SafeIntDiv(int32_t dividend, int32_t divisor);

double RoundNearestOutOfRange(double value);
// Ties go to even; a small addition makes an exact half go up. Inline: every amount of every line of every
// document judged goes through here.
inline double RoundNearest(double value) {
    // Below 2^52, adding and taking away 2^52 rounds to the nearest integer, ties to even, as std::nearbyint
    // does in the default rounding mode, without the library call.
    constexpr double kShift = 4503599627370496.0;
    if (value < 2147483648.0 && value > -2147483647.0) {
        const double x = value + 0.00001;
        return x >= 0 ? (x + kShift) - kShift : -((kShift - x) - kShift);
    }
    // Far from nought a half goes away from it, the whole part kept exactly (as a truncation would).
    if (value >= 2147483648.0 && value < 9.0e18) return static_cast<double>(static_cast<int64_t>(value + 0.49999));
    if (value <= -2147483647.0 && value > -9.0e18) return static_cast<double>(static_cast<int64_t>(value - 0.49999));
    return RoundNearestOutOfRange(value);
}

// How a type code from 0 to kLastRoundingCode rounds: to a multiple of `factor` (a whole number, 1 for the
// units), to 1/`factor` (its decimals), or not at all.
struct RoundingStep {
    enum Kind : uint8_t { None, Multiple, Decimals } kind = None;
    double factor = 0;
};
inline constexpr int32_t kLastRoundingCode = 32;
extern const std::array<RoundingStep, kLastRoundingCode + 1> kRoundingSteps;

inline double RoundByTypeCode(int32_t typeCode, bool force, double value) {
    if (!force && !TruncateHiddenDecimals) return value;
    if (typeCode < 0) {
        const double n = -static_cast<double>(typeCode);
        return RoundNearest(value / n) * n;
    }
    if (typeCode > kLastRoundingCode) return value;
    const RoundingStep& step = kRoundingSteps[typeCode];
    switch (step.kind) {
    case RoundingStep::Multiple: return RoundNearest(value / step.factor) * step.factor;
    case RoundingStep::Decimals: return RoundNearest(value * step.factor) / step.factor;
    default: return value;
    }
}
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
