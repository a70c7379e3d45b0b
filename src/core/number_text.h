#pragma once
// Number text: every amount, quantity and counter shown, typed or stored goes through FormatNumber and
// ParseNumber. The integer type code fixes decimals, rounding and the special displays (hours:minutes).
// Output uses "," as decimal mark and the thousands separator chosen by ThousandsSeparatorMode.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/number_format.h"

namespace core {

// False: ParseNumber reads plain numbers only, never starting an evaluation. Starts true. The evaluator
// reads the numbers inside an expression with ParseNumberWithoutExpression, so none starts a second one.
extern bool ExpressionFallbackAllowed;
void ResetNumberTextState();

// Core routines (formatting and the plain parse are in number_format.h).
bool ParseNumber(std::string_view text, double& value, int32_t typeCode);

// Text to number.
int32_t TextToIntChecked(std::string_view text, bool& failed);
int32_t TextToIntDef(std::string_view text);
int32_t TextToIntOrWarn(std::string_view text);
double TextToFloatChecked(std::string_view text, int32_t typeCode, bool& failed);
double TextToFloatDef(std::string_view text, int32_t typeCode);
double TextToFloatOrWarn(std::string_view text, int32_t typeCode);
void ReportNumberError(bool failed, const std::string& detail);

// Number to text.
std::string IntToText(int32_t n);
std::string IntToTextBlankZero(int32_t n);
std::string IntToPlainTextBlankZero(int32_t n);
std::string IntToTextLeadingZero(int32_t n);
std::string IntToPlainTextLeadingZero(int32_t n);
std::string IntToTextLeadingSpace(int32_t n);
std::string IntToZeroPaddedText(int32_t n, int width);
std::string TwoDigitYear(int32_t n);
std::string PadLeftZeros(std::string_view text, int width);
std::string PadZerosAndCut(std::string_view text, int width);

// Re-formatters of edit boxes: the result replaces the box text; bad text is kept and reported.
std::string ReformatNumberText(const std::string& text, int32_t typeCode, bool blankIfZero);
std::string ReformatIntTextInRange(const std::string& text, int32_t lo, int32_t hi);
std::string ReformatNumberTextBlankZero(const std::string& text, int32_t typeCode);
std::string ReformatNumberFieldText(const std::string& text, int32_t typeCode);
std::string RoundAndFormatNumber(double& value, int32_t typeCode, bool blankIfZero);
std::string AddToNumberText(std::string_view text, int32_t typeCode, double delta);
std::string AddNumberTexts(std::string_view text1, std::string_view text2, int32_t typeCode, bool& failed);

// Other helpers.
std::string EscapeAmpersand(std::string_view text);
std::string RemoveAmpersands(std::string_view text);

}  // namespace core
