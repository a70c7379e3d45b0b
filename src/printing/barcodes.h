#pragma once
// Code 128 (set B with a leading FNC1, the GS1-128 form) and EAN-13/EAN-8 as module strings: "1" a bar
// module, "0" a space module. Drawing the bars belongs to the renderer; everything here is pure text.
#include <string>
#include <string_view>

namespace printing {

// Marks of the last rendering: a width digit that is not a number ("(num)"), a symbol value outside
// 0..102 ("(Code)"). Cleared before and reported after each rendering.
extern bool BarcodeNumberMark;
extern bool BarcodeCodeMark;
void ClearBarcodeErrorMarks();

constexpr int Code128Fnc1 = 102;
constexpr int Code128StartB = 104;
inline constexpr const char* Code128StartBPattern = "211214";
inline constexpr const char* Code128StopPattern = "2331112";

// Width pattern of symbol value 0..102; empty (and the "(Code)" mark) outside.
std::string Code128Pattern(int value);
// "211214" -> "11010010000". A digit that is not a number counts 0 modules and sets the "(num)" mark.
std::string WidthsToModules(std::string_view pattern);
// Code 32..126 gives code - 32; anything else is "?" (31).
int Code128SymbolValue(unsigned char c);
// (104 + 102 + sum of value(k) x (k + 1)) mod 103 over the data characters k = 1..n.
int Code128CheckValue(std::string_view data);
// Start B, FNC1, data, check value and stop; the data cut to maxChars when that is above 0. Empty for a
// blank value.
std::string Code128Modules(std::string_view value, int maxChars);

enum class EanKind { None, Ean8, Ean13 };
// The text must be all digits and longer than 6; 12 digits get a leading 0; more than 8 digits is an
// EAN-13 (missing digits count as 0), otherwise an EAN-8. Digits are encoded as given (the check digit
// is not computed). Sets kind (None and an empty result when nothing prints) and the digits used.
std::string EanModules(std::string_view text, EanKind& kind, std::string& digits);

}  // namespace printing
