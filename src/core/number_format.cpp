#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/system_settings.h"
#include "core/text_lists.h"

namespace core {

namespace {

// How a type code writes its decimal part.
enum class DecimalStyle { None, Exact, UpTo, Always, AtLeastTwo, Hours };

struct DecimalInfo {
    int digits = 0;
    DecimalStyle style = DecimalStyle::None;
};

constexpr DecimalInfo DecimalsOf(int32_t code) {
    switch (code) {
    case 10: return {2, DecimalStyle::Exact};
    case 11: return {2, DecimalStyle::UpTo};
    case 12: return {2, DecimalStyle::Always};
    case 20: return {2, DecimalStyle::Hours};
    case 13: return {3, DecimalStyle::Exact};
    case 14: return {3, DecimalStyle::UpTo};
    case 15: return {3, DecimalStyle::Always};
    case 23: return {3, DecimalStyle::AtLeastTwo};
    case 16: return {4, DecimalStyle::Exact};
    case 17: return {4, DecimalStyle::UpTo};
    case 18: return {4, DecimalStyle::Always};
    case 24: return {4, DecimalStyle::AtLeastTwo};
    case 21: return {1, DecimalStyle::UpTo};
    case 22: return {1, DecimalStyle::Always};
    case 25: return {6, DecimalStyle::Exact};
    case 26: return {6, DecimalStyle::UpTo};
    case 27: return {6, DecimalStyle::Always};
    case 28: return {6, DecimalStyle::AtLeastTwo};
    case 29: return {8, DecimalStyle::Exact};
    case 30: return {8, DecimalStyle::UpTo};
    case 31: return {8, DecimalStyle::Always};
    case 32: return {8, DecimalStyle::AtLeastTwo};
    default: return {};
    }
}

// 10, 100 or 1000 for the codes that round to a multiple, else 0.
constexpr double MultipleOf(int32_t code) {
    switch (code) {
    case 2: case 6: return 10;
    case 3: case 7: return 100;
    case 4: case 8: return 1000;
    default: return 0;
    }
}

constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// 1 / 10^k, divided when the program is compiled: the same correctly rounded quotients as at run time.
constexpr double kUnits[] = {1.0 / 1, 1.0 / 10, 1.0 / 100, 1.0 / 1e3, 1.0 / 1e4,
                             1.0 / 1e5, 1.0 / 1e6, 1.0 / 1e7, 1.0 / 1e8, 1.0 / 1e9};


// Digits only, at most 9 of them: the decimals of a plain number.
bool ReadSmallInteger(std::string_view s, double& out) {
    if (s.empty()) return false;
    double v = 0;
    for (char c : s) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// Integer part of a plain number: digits read from the right; one "." or " " may stand after each group
// of three digits.
bool ReadIntegerPart(std::string_view s, double& out) {
    int run = 0;
    for (size_t j = s.size(); j-- > 0;) {
        const char c = s[j];
        if (IsDigit(c)) {
            ++run;
        } else if ((c == ' ' || c == '.') && run == 3) {
            run = 0;
        } else {
            return false;
        }
    }
    double v = 0;
    for (char c : s)
        if (IsDigit(c)) v = v * 10 + (c - '0');
    out = v;
    return true;
}

// The digits of a plain number, its sign taken off and its text in final form: whole part, decimal mark
// and decimals.
bool ParsePlainDigits(std::string_view s, int32_t code, bool negative, double& value) {
    const size_t len = s.size();
    size_t mark = std::string::npos;
    for (size_t i = 1; i <= 7 && i < len; ++i) {
        const char c = s[len - 1 - i];
        if (c == ',' || c == '.') {
            mark = len - 1 - i;
            break;
        }
    }
    double decimals = 0;
    std::string_view intPart = s;
    if (mark != std::string::npos) {
        const std::string_view decText = s.substr(mark + 1);
        double m = 0;
        if (!ReadSmallInteger(decText, m)) return false;
        if (code == 20) m = RoundNearest(m * 100 / 60);
        decimals = m / kPowersOfTen[decText.size()];
        intPart = s.substr(0, mark);
    }
    double whole = 0;
    if (!ReadIntegerPart(intPart, whole)) return false;
    value = RoundByTypeCode(code, false, whole + decimals);
    if (negative) value = -value;
    return true;
}

bool ParsePlain(std::string s, int32_t code, double& value) {
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.erase(0, 1);
    }
    size_t pluses = 0;
    while (pluses < s.size() && s[s.size() - 1 - pluses] == '+') ++pluses;
    if (pluses > 0) {
        s.resize(s.size() - pluses);
        s.append(3 * pluses, '0');
    }
    if (code == 20)
        for (char& c : s)
            if (c == ':') c = ',';
    if (code >= 0) s = NormalizeDecimalDot(s);
    return ParsePlainDigits(s, code, negative, value);
}

// Whether NormalizeDecimalDot leaves the text as it is: with no thousands separator set, a "." and no
// "," is a decimal dot it turns into the decimal mark.
bool DecimalDotLeftAsItIs(std::string_view s) {
    return ThousandsSeparatorMode != 0 || s.find('.') == std::string_view::npos ||
           s.find(',') != std::string_view::npos;
}

// A text ParsePlain would read as it stands: no "+" for thousands, no hours, and no lone "." that the
// decimal dot would turn into a mark. Such a text (every amount the program writes) is read in place.
bool ReadsAsItStands(std::string_view s, int32_t code) {
    if (s.empty() || s.back() == '+' || code == 20) return false;
    return code < 0 || DecimalDotLeftAsItIs(s);
}

bool ReadFourIntegers(std::string_view text, int (&out)[4]) {
    int index = 0;
    size_t i = 0;
    const char separators[] = {':', '-', ':'};
    while (index < 4) {
        size_t start = i;
        long v = 0;
        while (i < text.size() && IsDigit(text[i]) && i - start < 6) v = v * 10 + (text[i++] - '0');
        if (i == start) return false;
        out[index] = static_cast<int>(v);
        if (index < 3) {
            if (i >= text.size() || text[i] != separators[index]) return false;
            ++i;
        }
        ++index;
    }
    return i == text.size();
}

std::string HundredthsOfHour(int minutes) {
    return TwoDigits(static_cast<int32_t>(RoundNearest(minutes * 100.0 / 60.0)));
}

}  // namespace

int32_t SafeIntDiv(int32_t dividend, int32_t divisor) {
    if (divisor == 0) return 0;
    // The one quotient that does not fit: keep it in range instead of trapping.
    if (dividend == INT32_MIN && divisor == -1) return INT32_MAX;
    return dividend / divisor;
}

double DecimalPart(double value) {
    const double f = value - std::trunc(value);
    return std::fabs(f) > 0.9999999 ? 0 : f;
}

double RoundNearestOutOfRange(double value) {
    if (value >= 2147483648.0) return std::trunc(value + 0.49999);
    if (value <= -2147483647.0) return std::trunc(value - 0.49999);
    return std::nearbyint(value + 0.00001);  // a NaN
}

// The codes' roundings, worked out when the program is compiled from the tables the formatter reads: ready
// before any other file's start-up code rounds.
constinit const std::array<RoundingStep, kLastRoundingCode + 1> kRoundingSteps = [] {
    std::array<RoundingStep, kLastRoundingCode + 1> steps{};
    for (int32_t code = 0; code <= kLastRoundingCode; ++code) {
        RoundingStep& step = steps[size_t(code)];
        const DecimalInfo d = DecimalsOf(code);
        if (code == 0 || code == 1 || code == 5)
            step = {RoundingStep::Multiple, 1};
        else if (const double m = MultipleOf(code); m > 0)
            step = {RoundingStep::Multiple, m};
        else if (d.digits > 0)
            step = {RoundingStep::Decimals, kPowersOfTen[d.digits]};
    }
    return steps;
}();

namespace {
void SetNumberText(NumberText& out, std::string_view text) {
    std::memcpy(out.bytes, text.data(), text.size());
    out.begin = 0;
    out.end = int(text.size());
}
}  // namespace

void FormatNumberText(NumberText& out, int32_t typeCode, bool blankIfZero, double value, int separatorMode) {
    out.begin = out.end = 0;
    if (blankIfZero && IsZero(value)) return;
    // Infinity and NaN would never leave the digit loop.
    if (!std::isfinite(value)) return SetNumberText(out, "Errore...");
    const bool negative = value < 0;
    double v = std::fabs(value);

    char dec[16];
    int decLen = 0;
    const DecimalInfo info = DecimalsOf(typeCode);
    if (const double m = MultipleOf(typeCode); m > 0) {
        v = RoundNearest(v / m) * m;
    } else if (info.digits > 0) {
        const int k = info.digits;
        const double unit = 1.0 / kPowersOfTen[k];
        const double w = DecimalPart(v + 0.5 * unit);
        if (w < unit) {
            switch (info.style) {
            case DecimalStyle::Always:
                dec[decLen++] = ',';
                for (int i = 0; i < k; ++i) dec[decLen++] = '0';
                break;
            case DecimalStyle::AtLeastTwo: std::memcpy(dec, ",00", 3), decLen = 3; break;
            case DecimalStyle::Hours: std::memcpy(dec, ":00", 3), decLen = 3; break;
            default: break;
            }
        } else {
            int64_t digitsValue;
            int width = k;
            if (info.style == DecimalStyle::Hours) {
                digitsValue = static_cast<int64_t>(w * 60 + 0.0017);
                width = 2;
            } else {
                digitsValue = static_cast<int64_t>(w * kPowersOfTen[k] + 0.001);
            }
            dec[0] = info.style == DecimalStyle::Hours ? ':' : ',';
            for (int i = width; i >= 1; --i) {
                dec[i] = static_cast<char>('0' + digitsValue % 10);
                digitsValue /= 10;
            }
            decLen = width + 1;
            if (info.style == DecimalStyle::UpTo) {
                while (decLen > 1 && dec[decLen - 1] == '0') --decLen;
            } else if (info.style == DecimalStyle::AtLeastTwo) {
                while (decLen > 3 && dec[decLen - 1] == '0') --decLen;
            }
            v -= w;
        }
    } else if (typeCode < 0) {
        const double n = -static_cast<double>(typeCode);
        v = RoundNearest(SafeDiv(v, n)) * n;
    }
    // Halfway values of the integer codes round away from zero; every other value is already within a
    // small distance of the integer that the digit loop would produce.
    v = std::round(v);

    char* const buf = out.bytes;
    const int end = NumberText::kDigitsEnd;
    int pos = end - decLen;
    std::memcpy(buf + pos, dec, static_cast<size_t>(decLen));

    const bool separators = typeCode != 0;
    const char separator = separatorMode == 1 ? ' ' : separatorMode == 2 ? '\0' : '.';
    if (typeCode == 20 && v <= 9) {
        buf[--pos] = static_cast<char>('0' + static_cast<int>(v));
        buf[--pos] = '0';
    } else if (v < 1e15 && (!separators || separator == '\0')) {
        // No separator to place and at most 15 digits (with at most 9 decimal bytes the text stays
        // within the 24 bytes that the loop below allows): the digits that loop reads from the double,
        // which below 2^48 are exact, taken from an integer.
        uint64_t n = static_cast<uint64_t>(v);
        do {
            buf[--pos] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
    } else if (v < 281474976710656.0 && decLen <= 4) {
        // The same below 2^48 with a separator after every third digit: at most 15 digits, 4
        // separators and 4 decimal bytes never reach the 24 bytes that make the loop below drop the
        // separators. Every amount of a list goes through here.
        uint64_t n = static_cast<uint64_t>(v);
        int digits = 0;
        do {
            buf[--pos] = static_cast<char>('0' + n % 10);
            n /= 10;
            if (++digits % 3 == 0 && n > 0) buf[--pos] = separator;
        } while (n > 0);
    } else {
        bool separating = separators;
        int digits = 0;
        do {
            if (separating && end - pos == 24) {
                // Too long with separators: try once more without them.
                int w = end;
                for (int r = end - 1; r >= pos; --r)
                    if (separator == '\0' || buf[r] != separator) buf[--w] = buf[r];
                pos = w;
                separating = false;
                if (end - pos == 24) return SetNumberText(out, "Errore...");
            }
            const double t = v / 10 + 0.05;
            const double iv = std::trunc(t);
            const int digit = static_cast<int>((t - iv) * 10);
            v = iv;
            buf[--pos] = static_cast<char>('0' + digit);
            ++digits;
            if (separating && separator != '\0' && digits % 3 == 0 && v > 0) buf[--pos] = separator;
        } while (v > 0 && pos > 1);
    }
    const bool isZeroText = end - pos == 1 && buf[pos] == '0';
    if (negative && !isZeroText) buf[--pos] = '-';
    if (blankIfZero && isZeroText) return;
    out.begin = pos;
    out.end = end;
    if (typeCode >= 5 && typeCode <= 8) {
        std::memcpy(buf + end, ",00", 3);
        out.end += 3;
    }
}

namespace {
// std::trunc of a finite value within +-2^63, without a library call.
inline double TruncInRange(double x) { return static_cast<double>(static_cast<int64_t>(x)); }
}  // namespace

RoundedDecimal RoundDecimal(double magnitude, int decimals) {
    RoundedDecimal r;
    // A whole magnitude (most quantities) has no decimals to round: adding half a unit moves it by
    // less than a unit and never to the next whole, which the steps below would find the long way.
    if (const double whole = TruncInRange(magnitude); whole == magnitude) {
        r.whole = static_cast<uint64_t>(whole);
        return r;
    }
    // FormatNumberText's operations, in its order, with trunc and round done inline.
    const double unit = kUnits[decimals];
    const double shifted = magnitude + 0.5 * unit;
    double w = shifted - TruncInRange(shifted);
    if (std::fabs(w) > 0.9999999) w = 0;
    double v = magnitude;
    if (!(w < unit)) {
        r.hasDigits = true;
        r.digits = static_cast<int64_t>(w * kPowersOfTen[decimals] + 0.001);
        v -= w;
    }
    // std::round: halves away from zero.
    double whole = TruncInRange(v);
    if (v - whole >= 0.5) whole += 1;
    r.whole = whole > 0 ? static_cast<uint64_t>(whole) : 0;
    return r;
}

void FormatDecimalNumberText(NumberText& out, int32_t typeCode, double value, char decimalMark) {
    const DecimalInfo info = DecimalsOf(typeCode);
    const double magnitude = std::fabs(value);
    // Below 1e14 the whole part, rounded, stays under 1e15: the integer branch of FormatNumberText.
    if (info.digits == 0 || info.digits > 8 || info.style == DecimalStyle::Hours || !(magnitude < 1e14)) {
        FormatNumberText(out, typeCode, false, value, 2);
        for (int i = out.begin; i < out.end; ++i)
            if (out.bytes[i] == ',') out.bytes[i] = decimalMark;
        return;
    }
    const bool negative = value < 0;
    const int k = info.digits;
    const RoundedDecimal rounded = RoundDecimal(magnitude, k);
    char* const buf = out.bytes;
    const int end = NumberText::kDigitsEnd;
    int pos = end;
    if (!rounded.hasDigits) {
        if (info.style == DecimalStyle::Always) {
            pos -= k;
            std::memset(buf + pos, '0', static_cast<size_t>(k));
            buf[--pos] = decimalMark;
        } else if (info.style == DecimalStyle::AtLeastTwo) {
            buf[--pos] = '0';
            buf[--pos] = '0';
            buf[--pos] = decimalMark;
        }
    } else {
        // The k decimals are written after eight bytes of room, their trailing zeros cut, and the eight
        // bytes that end with the last one kept are moved to the end of the text in one copy (the bytes
        // before the decimals there are written over by the mark and the whole part, or left outside
        // the text).
        char digits[8 + 8] = {};
        WriteLastDigits(digits + 8 + k, static_cast<uint64_t>(rounded.digits), k);
        const int keep = info.style == DecimalStyle::UpTo ? 0 : info.style == DecimalStyle::AtLeastTwo ? 2 : k;
        int kept = k;
        while (kept > keep && digits[8 + kept - 1] == '0') --kept;
        std::memcpy(buf + end - 8, digits + kept, 8);
        pos = end - kept;
        buf[--pos] = decimalMark;
    }
    const bool noDecimals = pos == end;
    pos = int(WriteAllDigits(buf + pos, rounded.whole) - buf);
    const bool isZeroText = noDecimals && end - pos == 1 && buf[pos] == '0';
    if (negative && !isZeroText) buf[--pos] = '-';
    out.begin = pos;
    out.end = end;
}

std::string FormatNumber(int32_t typeCode, bool blankIfZero, double value) {
    NumberText text;
    FormatNumberText(text, typeCode, blankIfZero, value, ThousandsSeparatorMode);
    return std::string(text.View());
}

std::string StripNonTextChars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u <= 128) out.push_back(c);
    }
    return out;
}

std::string NormalizeDecimalDot(std::string_view text) {
    std::string s(text);
    if (DecimalDotLeftAsItIs(s)) return s;
    const size_t len = s.size();
    if (s[0] == '.') {
        s.replace(0, 1, "0,");
    } else if (s.rfind("0.", 0) == 0) {
        s[1] = ',';
    } else if (s.rfind("-0.", 0) == 0) {
        s[2] = ',';
    } else if (len >= 3 && s[len - 2] == '.') {
        s[len - 2] = ',';
    } else if (len > 3 && s[len - 3] == '.') {
        s[len - 3] = ',';
    }
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '.') out.push_back(c);
    return out;
}

std::string ConvertTimeRangeText(std::string_view text) {
    if (text.find(':') == std::string_view::npos || text.find('-') == std::string_view::npos)
        return std::string(text);
    int p[4];
    if (!ReadFourIntegers(text, p)) return std::string(text);
    const int a = p[0], b = p[1], d = p[3];
    int c = p[2];
    if (c < a) c += 24;
    return std::to_string(c) + "," + HundredthsOfHour(d) + "-" + std::to_string(a) + "," + HundredthsOfHour(b);
}

std::string ConvertPercentText(std::string_view text) {
    if (text.find('%') == std::string_view::npos || text.find_first_of("+-/*") != std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '%')
            out += "/100";
        else
            out.push_back(c);
    }
    return out;
}

bool ParseNumberWithoutExpression(std::string_view text, double& value, int32_t typeCode) {
    // A text of printable characters without '%' or ':' (every amount the program writes) is what the
    // conversions below give back unchanged: it skips their copies.
    const std::string_view trimmed = TrimBlanksView(text);
    const bool plain = std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 32 && u <= 128 && c != '%' && c != ':';
    });
    if (plain) {
        const bool negative = !trimmed.empty() && trimmed[0] == '-';
        const std::string_view digits = negative ? trimmed.substr(1) : trimmed;
        if (ReadsAsItStands(digits, typeCode)) {
            value = 0;
            if (ParsePlainDigits(digits, typeCode, negative, value)) return true;
            value = 0;
            return false;
        }
    }
    std::string t = plain ? std::string(trimmed)
                          : ConvertPercentText(ConvertTimeRangeText(StripNonTextChars(TrimBlanks(text))));
    value = 0;
    if (t.empty()) return true;
    if (ParsePlain(std::move(t), typeCode, value)) return true;
    value = 0;
    return false;
}

char* PutTwoDigits(char* out, int32_t n) {
    if (n <= 9) {
        *out++ = '0';
        *out++ = n <= 0 ? '0' : static_cast<char>('0' + n);
        return out;
    }
    return std::to_chars(out, out + 11, n).ptr;
}

std::string TwoDigits(int32_t n) {
    char text[11];
    return std::string(text, PutTwoDigits(text, n));
}

std::string ReplaceEuroSymbols(std::string_view text) {
    std::string out(text);
    const std::string rate = FormatNumber(10, false, EuroLiraRate);
    // "€" is byte 0x80 in Windows-1252.
    if (const size_t p = out.find('\x80'); p != std::string::npos) out.replace(p, 1, rate);
    const std::string upper = UpperAsciiLetters(out);
    if (const size_t p = upper.find("EURO"); p != std::string::npos) out.replace(p, 4, rate);
    return out;
}

double PowerOfTen(int n) {
    double v = 1;
    for (int i = 0; i < n; ++i) v *= 10;
    return v;
}

std::string GroupedCount(long long n) {
    const std::string digits = std::to_string(n);
    const size_t sign = n < 0 ? 1 : 0;
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > sign && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace core
