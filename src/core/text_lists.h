#pragma once
// Text and list helpers over Windows-1252 byte strings.
#include <string>
#include <string_view>

namespace core {

// Leading and trailing blanks (and control characters up to the space) removed.
std::string TrimBlanks(std::string_view text);
// Trimmed and upper-cased (Windows-1252 letters included).
std::string TrimUpper(std::string_view text);
std::string UpperCase(std::string_view text);
// Upper / lower case of every Windows-1252 letter.
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);
// Trimmed, with every control character removed: the form in which a value is written as a line.
std::string CleanText(std::string_view text);
// Only letters and digits kept: names of system objects derived from free text.
std::string SafeNameChars(std::string_view text);

// Occurrences of oldText replaced one at a time, each search starting again from the beginning: at most
// 1001 replacements, exactly one when newText contains oldText, none when oldText is empty.
std::string ReplaceAllText(std::string_view text, std::string_view oldText, std::string_view newText);
// Only a-z changed to A-Z.
std::string UpperAsciiLetters(std::string_view text);
// lo when value <= lo or hi <= lo, else the smaller of value and hi.
int ClampInt(int value, int lo, int hi);

// Every word with its first letter upper-cased and the rest lower-cased.
std::string TitleCaseWords(std::string_view text);
}  // namespace core
