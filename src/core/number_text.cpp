/*
 * Converts between texts and numbers on top of number_format. ParseNumber is the single entry
 * point for reading: it tries the plain-number parser first and falls back to the expression
 * evaluator unless ExpressionFallbackAllowed is false. The TextTo* helpers add an int32 range
 * check, a shared failure flag and optional error messages on top of it. The re-formatters parse a
 * text with a type code and write it back through FormatNumber with that same code.
 */
#include "core/number_text.h"

#include <cmath>
#include <cstring>

#include "core/evaluator.h"
#include "core/messages.h"
#include "core/system_settings.h"
#include "core/text_lists.h"

namespace core {

// Global switch. While it is false, ParseNumber turns down any text that is not a plain number. It
// stays false until ResetNumberTextState sets it back.
bool ExpressionFallbackAllowed = true;

void ResetNumberTextState() { ExpressionFallbackAllowed = true; }

// Without the fallback, a failure leaves value at 0. With it, value is whatever the evaluator
// returns. The same conversions as the plain parser's slow path run first: "8:30-12:00" becomes
// "12,00-8,50" and "20%" becomes "20/100".
bool ParseNumber(std::string_view text, double& value, int32_t typeCode) {
    if (ParseNumberWithoutExpression(text, value, typeCode)) return true;
    if (!ExpressionFallbackAllowed) return false;
    const std::string t = ConvertPercentText(ConvertTimeRangeText(StripNonTextChars(TrimBlanks(text))));
    // EvaluateExpression fills these; a code other than 0 means the expression failed.
    int32_t position = 0, code = 0;
    value = EvaluateExpression(t, position, code);
    return code == 0;
}

// Text to number.

namespace {
bool ToInt32(double v, int32_t& out) {
    // nearbyint rounds ties to even in the default rounding mode, so 2.5 gives 2. The negated test
    // below also rejects NaN.
    const double r = std::nearbyint(v);
    // A number beyond the integer range is as unusable as a bad text.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
    out = static_cast<int32_t>(r);
    return true;
}
}  // namespace

// The helpers only ever set failed to true, never back to false. Callers start it at false and may
// share one flag across several calls.
int32_t TextToIntChecked(std::string_view text, bool& failed) {
    double v = 0;
    int32_t n = 0;
    if (!ParseNumber(text, v, 0) || !ToInt32(v, n)) {
        failed = true;
        return 0;
    }
    return n;
}

int32_t TextToIntDef(std::string_view text) {
    bool failed = false;
    return TextToIntChecked(text, failed);
}

int32_t TextToIntOrWarn(std::string_view text) {
    bool failed = false;
    const int32_t n = TextToIntChecked(text, failed);
    // The message carries the rejected text; the returned value is still 0.
    if (failed) ShowErrorWith("Valore numerico errato (", std::string(text) + ")");
    return n;
}

double TextToFloatChecked(std::string_view text, int32_t typeCode, bool& failed) {
    double v = 0;
    if (!ParseNumber(text, v, typeCode)) {
        failed = true;
        return 0;
    }
    return v;
}

double TextToFloatDef(std::string_view text, int32_t typeCode) {
    bool failed = false;
    return TextToFloatChecked(text, typeCode, failed);
}

double TextToFloatOrWarn(std::string_view text, int32_t typeCode) {
    bool failed = false;
    const double v = TextToFloatChecked(text, typeCode, failed);
    if (failed) ShowErrorWith("Valore numerico errato (", std::string(text) + ")");
    return v;
}

void ReportNumberError(bool failed, const std::string& detail) {
    if (!failed) return;
    // An empty detail gives the bare message; otherwise the detail follows an arrow.
    ShowErrorT(detail.empty() ? std::string("Dati numerici errati") : "Dati numerici errati -> " + detail);
}

// Number to text.

std::string IntToText(int32_t n) { return FormatNumber(1, false, n); }
std::string IntToTextBlankZero(int32_t n) { return FormatNumber(1, true, n); }
std::string IntToPlainTextBlankZero(int32_t n) { return FormatNumber(0, true, n); }

// Only 0 to 9 get the leading zero: 5 gives "05", while 12 and -3 stay as they are. IntToText uses
// type code 1, so thousands separators apply.
std::string IntToTextLeadingZero(int32_t n) {
    return (n >= 0 && n <= 9 ? "0" : "") + IntToText(n);
}

std::string IntToPlainTextLeadingZero(int32_t n) {
    return (n >= 0 && n <= 9 ? "0" : "") + std::to_string(n);
}

// Zero comes out as a single space, because the blank-zero text is empty and the space is still
// added in front.
std::string IntToTextLeadingSpace(int32_t n) {
    return (n >= 0 && n <= 9 ? " " : "") + IntToTextBlankZero(n);
}

std::string IntToZeroPaddedText(int32_t n, int width) { return PadZerosAndCut(std::to_string(n), width); }

// The remainder keeps the sign. 1207 gives "07", and any negative gives "00".
std::string TwoDigitYear(int32_t n) { return TwoDigits(n % 100); }

std::string PadLeftZeros(std::string_view text, int width) {
    std::string out;
    if (width > static_cast<int>(text.size())) out.assign(static_cast<size_t>(width) - text.size(), '0');
    out += text;
    return out;
}

// A negative width neither pads nor cuts. Longer text is cut from the right: "12345" with width 3
// gives "123".
std::string PadZerosAndCut(std::string_view text, int width) {
    std::string out = PadLeftZeros(text, width);
    if (width >= 0 && out.size() > static_cast<size_t>(width)) out.resize(static_cast<size_t>(width));
    return out;
}

// Re-formatters.

std::string ReformatNumberText(const std::string& text, int32_t typeCode, bool blankIfZero) {
    double v = 0;
    if (!ParseNumber(text, v, typeCode)) {
        ShowErrorT("dati numerici errati");
        return text;
    }
    return FormatNumber(typeCode, blankIfZero, v);
}

std::string ReformatIntTextInRange(const std::string& text, int32_t lo, int32_t hi) {
    bool failed = false;
    const int32_t n = TextToIntChecked(text, failed);
    if (failed) {
        ShowErrorT("dati numerici errati");
        return text;
    }
    // The value is clamped into lo..hi before formatting. Code 0 with blanking means a result of 0
    // is written as an empty text.
    return FormatNumber(0, true, ClampInt(n, lo, hi));
}

std::string ReformatNumberTextBlankZero(const std::string& text, int32_t typeCode) {
    double v = 0;
    if (!ParseNumber(text, v, typeCode)) {
        ShowErrorWith("Valore numerico errato (", text + ")");
        return text;
    }
    return FormatNumber(typeCode, true, v);
}

// A blank field stays empty, with no message. Codes listed below show 0; every other code blanks
// it.
std::string ReformatNumberFieldText(const std::string& text, int32_t typeCode) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty()) return trimmed;
    double v = 0;
    if (!ParseNumber(trimmed, v, typeCode)) {
        ShowErrorFramed("Numero \"", trimmed, "\" errato");
        return trimmed;
    }
    bool showZero = false;
    switch (typeCode) {
    case 0: case 1: case 2: case 3: case 4: case 10: case 13: case 16: case 21: case 25: showZero = true; break;
    default: break;
    }
    return FormatNumber(typeCode, !showZero, v);
}

std::string RoundAndFormatNumber(double& value, int32_t typeCode, bool blankIfZero) {
    // The value is only changed in place when TruncateHiddenDecimals is set, because
    // RoundByTypeCode is called without force.
    value = RoundByTypeCode(typeCode, false, value);
    return FormatNumber(typeCode, blankIfZero, value);
}

std::string AddToNumberText(std::string_view text, int32_t typeCode, double delta) {
    // An unreadable text counts as 0 and no message is shown.
    return FormatNumber(typeCode, true, TextToFloatDef(text, typeCode) + delta);
}

std::string AddNumberTexts(std::string_view text1, std::string_view text2, int32_t typeCode, bool& failed) {
    // The second text is still read after the first one fails; a failed text adds 0.
    const double a = TextToFloatChecked(text1, typeCode, failed);
    const double b = TextToFloatChecked(text2, typeCode, failed);
    return FormatNumber(typeCode, true, a + b);
}

// Other helpers.

std::string EscapeAmpersand(std::string_view text) {
    std::string out(text);
    // Only the first "&" is doubled: "a&b&c" becomes "a&&b&c".
    if (const size_t p = out.find('&'); p != std::string::npos) out.insert(p, 1, '&');
    return out;
}

std::string RemoveAmpersands(std::string_view text) { return ReplaceAllText(text, "&", ""); }

}  // namespace core
