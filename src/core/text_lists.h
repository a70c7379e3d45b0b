#pragma once
// Text and list helpers over Windows-1252 byte strings: trimming and cleaning, Italian capitalisation,
// the "|"-lists and "~"-lists that pack several values into one text field, amounts in Italian words,
// fixed-width padding, the "#n" suffix of coloured names, bit and "S"/"N" flags, grid sort keys.
// Character positions in the comments are 1-based.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Trimming, cleaning and tests.
std::string TrimBlanks(std::string_view text);  // every character below 33 removed at both ends
// TrimBlanks in place. Inline: the article lookups trim a field of every article for each line.
inline std::string_view TrimBlanksView(std::string_view t) {
    size_t b = 0, e = t.size();
    while (b < e && static_cast<unsigned char>(t[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(t[e - 1]) <= ' ') --e;
    return t.substr(b, e - b);
}
bool IsBlank(std::string_view text);
// "0".."9".
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// A-Z, a-z.
inline bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A Windows-1252 letter: A-Z, a-z and the accented letters (0xC0 and above, but for the signs x and /).
inline bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}
// A Windows-1252 letter of either case (the accented ones, and Š Œ Ž š œ ž Ÿ) or a digit: the set is the
// same after UpperText, so a text reduced to it and then upper-cased equals one upper-cased and then reduced.
bool IsLetterOrDigit(unsigned char c);
bool IsNotBlank(std::string_view text);
std::string UpperText(std::string_view text);  // every Windows-1252 letter
unsigned char UpperByte(unsigned char c);       // one byte as UpperText turns it
std::string LowerText(std::string_view text);
std::string UpperCase(std::string_view text);  // same as UpperText
std::string UpperAsciiLetters(std::string_view text);
std::string TrimUpper(std::string_view text);
std::string CapitalizeFirst(std::string_view text);
std::string GetFirstWord(std::string_view text);
std::string RemoveControlChars(std::string_view text);
std::string StripControlsAndTrim(std::string_view text);
// Trimmed, then every control character removed: the form in which a value is written as a line.
std::string CleanText(std::string_view text);
std::string KeepPlainAscii(std::string_view text);
std::string KeepDigits(std::string_view text);
std::string KeepAlnum(std::string_view text);
// Only the letters (accented ones too) and digits of IsLetterOrDigit, case as it stands.
std::string KeepLettersAndDigits(std::string_view text);
// Letters (accented ones too) and digits, upper-cased: names compared whatever their spelling.
std::string KeepAlnumUpper(std::string_view text);
std::string KeepNumberChars(std::string_view text);
std::string KeepCharsInSet(std::string_view text, const std::bitset<256>& set);
std::string TakeLeadingDigits(std::string_view text);
std::string GetFirstLine(std::string_view text);
std::string RemoveChar(char c, std::string_view text);
std::string RemoveDots(std::string_view text);
std::string RemoveSpaces(std::string_view text);
std::string CollapseSpaces(std::string_view text);
std::string ReplaceChar(std::string_view text, char oldChar, char newChar);
// Occurrences of oldText replaced one at a time, each search starting again from the beginning: at most
// 1001 replacements, exactly one when newText contains oldText, none when oldText is empty.
std::string ReplaceAllText(std::string_view text, std::string_view oldText, std::string_view newText);
std::string TextBefore(std::string_view text, std::string_view separator);
std::string InsertAfterEachChar(std::string_view text, std::string_view separator);
std::string ReverseText(std::string_view text);
std::string MakeSpaces(int n);
std::string PadLeftToWidth(std::string_view text, int width);
std::string FitWidthRight(std::string_view text, int width);
std::string FitWidthLeft(std::string_view text, int width);
// Takes the first line of at most maxLen characters, cut after a space when there is one.
std::string TakeWrappedLine(std::string& text, int maxLen);
std::string ShortenWithEllipsis(std::string_view text, int n);
bool IsAllDigits(std::string_view text);
bool IsAlnumText(std::string_view text);
bool IsNumericText(std::string_view text);
bool HasDigit(std::string_view text);
// Trimmed; only letters (the accented Latin-1 ones too: "Attività" keeps its "à"), 0-9, space, "-" and
// "_" kept: the names of files a user names (field tables, saved searches, documents' PDF files).
std::string SafeNameChars(std::string_view text);
// The same with the letters A-Z and a-z only: names that an outside system reads (electronic invoices).
std::string SafeAsciiNameChars(std::string_view text);
// Title case, then SafeNameChars, with no blanks ("Settore attività" is "SettoreAttività").
std::string MakeCompactName(std::string_view text);

// Joining.
std::string DefaultIfBlank(std::string_view text, std::string_view defaultText);
std::string TextIfFlag(std::string_view text, bool flag);
std::string ChooseText(std::string_view ifTrue, std::string_view ifFalse, bool flag);
std::string AppendIfNotBlank(std::string_view text, std::string_view suffix);
std::string AppendWithSpaceIfNotBlank(std::string_view text, std::string_view suffix);
std::string PrefixIfNotBlank(std::string_view prefix, std::string_view text);
std::string PrefixWithSpaceIfNotBlank(std::string_view prefix, std::string_view text);
std::string JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b);
std::string FormatSumText(std::string_view a, std::string_view b, std::string_view c);

// Lists: "|"-lists number their fields from 0, "~"-lists from 1 (SetTildeField); every field is
// written followed by its terminator, and a terminator inside a value becomes a blank.
std::string PopDelimitedField(std::string& list, std::string_view separator);
std::string PopBarField(std::string& list);
std::string PopTildeField(std::string& list);
int32_t PopBarFieldInt(std::string& list);
std::string EncodeBarField(std::string_view text);
std::string EncodeTildeFieldRaw(std::string_view text);
std::string EncodeTildeFieldMax(std::string_view text, int maxLen);
std::string EncodeTildeField(std::string_view text);
std::string GetBarField(std::string_view list, int n);
void SetTildeField(std::string& list, std::string_view text, int n);
int FindInBarList(std::string_view item, std::string_view list);

// Words, names and numbers.
std::string AmountInWords(int32_t typeCode, int style, double value);
std::string IntegerToItalianWords(int64_t x);
// Appends the words of 0..999 to text, eliding a vowel between words («venti» + «uno» = «ventuno»).
void HundredsToItalianWords(std::string& text, int n);
std::string FixItalianCase(std::string_view text, bool keepCapitalI);
std::string TitleCaseKeepRoman(std::string_view text);
std::string CapitalizeEachWord(std::string_view text);
// Titles made from file names.
std::string TitleCaseWords(std::string_view text);
std::string GetHashSuffixNumber(std::string_view text);
std::string RemoveHashSuffix(std::string_view text);
std::string SetHashSuffixNumber(std::string_view text, int32_t n);
// Colours as $00BBGGRR; positive deltas lighten, negative darken.
int32_t ShadeColor(int32_t colour, int delta);

// Small integer and flag helpers.
// lo when value <= lo or hi <= lo, else the smaller of value and hi.
int ClampInt(int value, int lo, int hi);
int MaxOfTwo(int a, int b);
int ValueInRangeOrMax(int value, int lo, int hi);
int ClampIndex(int index, int count);
int CenteredPosition(int origin, int available, int size);
int64_t PowerOfTwo(int n);
bool IsBitSet(int64_t flags, int n);
int64_t FlagToBit(bool flag, int n);
int64_t KeepOrSetBit(bool flag, int64_t flags, int n);
int BoolToInt(bool value);
int BoolToOneTwo(bool value);
bool IntToBool(int64_t value);
std::string BoolToSN(bool flag);
std::string BoolToSOrBlank(bool flag);
std::string NormalizeSN(std::string_view text);
bool IsYesText(std::string_view text);
bool IsYesOrBlank(std::string_view text);
std::string MakeSortKey(std::string_view text);
bool ShouldSortBefore(bool numeric, bool ascending, std::string_view a, std::string_view b);

}  // namespace core
