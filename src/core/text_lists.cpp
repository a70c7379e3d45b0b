/*
 * Byte-level text helpers for the program's single-byte Latin-1/Windows-1252 text. They cover case
 * mapping, filters built on KeepIf and AllOf, trimming, padding and wrapping, joins that leave out
 * blank parts, and field lists separated by "|" and "~". Also here: Italian number words and
 * amounts in words, title casing that keeps Italian small words lower-case, "#" number suffixes,
 * colour shading, small integer and bit helpers, and sort comparison. All of it works on
 * std::string bytes, so multi-byte UTF-8 text is handled byte by byte. Only MakeSortKey reads a
 * setting, SortAlphanumericOnly, so sort keys follow the system settings in use.
 */
#include "core/text_lists.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/system_settings.h"

namespace core {

// Maps ASCII and Latin-1 letters to capitals by the offset of 32, and the few Windows-1252 letters
// by the offsets shown; digits, symbols and every other byte come back unchanged. LowerByte undoes
// it on the same ranges.
unsigned char UpperByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // Latin-1 lower-case letters (but not the division sign and ÿ) are 32 above their capitals.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 16);  // š œ ž
    if (c == 0xFF) return 0x9F;                                                          // ÿ
    return c;
}

// Adds to IsDigit and IsLetter the Windows-1252 letters that UpperByte and LowerByte map, so
// KeepLettersAndDigits keeps them.
bool IsLetterOrDigit(unsigned char c) {
    return IsDigit(c) || IsLetter(c) || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E ||
           c == 0x9F;
}

namespace {

unsigned char LowerByte(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // Capitals from 0xC0 to 0xDE, except the multiplication sign, go down by 32, mirroring
    // UpperByte.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);  // Š Œ Ž
    if (c == 0x9F) return 0xFF;                                                          // Ÿ
    return c;
}

bool IsAsciiAlnum(unsigned char c) { return IsDigit(c) || IsAsciiLetter(c); }
// The accented letters of Latin-1 (Windows-1252 0xC0-0xFF but for × and ÷).
bool IsLatin1AccentedLetter(unsigned char c) { return c >= 0xC0 && c != 0xD7 && c != 0xF7; }
// The characters a formatted number may hold: digits, blank, both signs, comma and point. "1.234,5
// -" passes, while "1e5" fails on the 'e'.
bool IsNumberChar(unsigned char c) { return IsDigit(c) || c == ' ' || c == '+' || c == ',' || c == '-' || c == '.'; }

// Copies, in order, only the bytes for which keep is true; each byte is tested as unsigned char,
// so bytes above 127 are never negative.
template <class Keep>
std::string KeepIf(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (keep(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

// True for empty text, which makes IsBlank("") and IsAllDigits("") true.
template <class Test>
bool AllOf(std::string_view text, Test test) {
    for (char c : text)
        if (!test(static_cast<unsigned char>(c))) return false;
    return true;
}

// Words of TitleCaseKeepRoman and CapitalizeEachWord: letters and "."; accented letters belong to the
// word too, so that «CITTÀ» becomes «Città».
bool IsWordChar(unsigned char c) { return (c >= 'A' && c <= 'Z') || c == '.' || IsLatin1AccentedLetter(c); }

// Words are runs of IsWordChar. In each word of two or more characters, all characters but the
// first are lowered, and one-letter words are untouched. Lower-case ASCII letters are not word
// characters, so callers upcase first. With spareRoman a word made only of I, V and X stays
// capital: "LUIGI XIV" gives "Luigi XIV". Since '.' is a word character, "S.P.A." is one word and
// becomes "S.p.a.".
std::string CapitalizeWords(std::string text, bool spareRoman) {
    size_t i = 0;
    while (i < text.size()) {
        if (!IsWordChar(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        size_t end = i;
        bool roman = true;
        while (end < text.size() && IsWordChar(static_cast<unsigned char>(text[end]))) {
            const char c = text[end];
            if (c != 'I' && c != 'V' && c != 'X') roman = false;
            ++end;
        }
        if (end - i > 1 && !(spareRoman && roman))
            for (size_t k = i + 1; k < end; ++k)
                text[k] = static_cast<char>(LowerByte(static_cast<unsigned char>(text[k])));
        i = end;
    }
    return text;
}

// Finds field n (counted from 0) of a list: its start and its end (the terminator or the text's end).
bool LocateField(std::string_view list, char terminator, int n, size_t& start, size_t& end) {
    // A negative field number finds nothing.
    if (n < 0) return false;
    start = 0;
    for (int i = 0; i < n; ++i) {
        const size_t p = list.find(terminator, start);
        if (p == std::string_view::npos) return false;
        start = p + 1;
    }
    // A start at or past the end means the field is missing, so a trailing terminator adds no
    // empty last field: in "a|b|" field 1 is "b" and field 2 does not exist.
    if (start >= list.size()) return false;
    end = list.find(terminator, start);
    if (end == std::string_view::npos) end = list.size();
    return true;
}

// Italian words indexed by digit; the empty entries let a zero digit add nothing.
const char* const kHundreds[] = {"",           "cento",       "duecento",  "trecento",  "quattrocento",
                                 "cinquecento", "seicento",   "settecento", "ottocento", "novecento"};
const char* const kTeens[] = {"dieci",    "undici",   "dodici",      "tredici",  "quattordici",
                              "quindici", "sedici",   "diciassette", "diciotto", "diciannove"};
const char* const kTens[] = {"",          "",         "venti",    "trenta",  "quaranta",
                             "cinquanta", "sessanta", "settanta", "ottanta", "novanta"};
const char* const kUnitWords[] = {"", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"};

bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Italian elision: when the text ends in a vowel and the word starts with one, the text's vowel is
// dropped, so "ottanta" + "otto" gives "ottantotto". Text ending in "mila", "milioni" or
// "miliardi" keeps its vowel.
void AppendWord(std::string& text, std::string_view word) {
    if (word.empty()) return;
    if (!text.empty() && !EndsWith(text, "miliardi") && !EndsWith(text, "milioni") && !EndsWith(text, "mila") &&
        IsVowel(text.back()) && IsVowel(word.front()))
        text.pop_back();
    text += word;
}

}  // namespace

// Trimming, cleaning and tests.

std::string TrimBlanks(std::string_view t) { return std::string(TrimBlanksView(t)); }

// Every byte at or below the space counts as blank, so text holding only control characters is
// blank, and so is empty text.
bool IsBlank(std::string_view text) {
    return AllOf(text, [](unsigned char c) { return c <= ' '; });
}
bool IsNotBlank(std::string_view text) { return !IsBlank(text); }

std::string UpperText(std::string_view t) {
    std::string out(t);
    for (char& c : out) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
    return out;
}

std::string LowerText(std::string_view t) {
    std::string out(t);
    for (char& c : out) c = static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
    return out;
}

// The same mapping as UpperText, Latin-1 letters included.
std::string UpperCase(std::string_view t) { return UpperText(t); }

// Only a to z are raised; accented and other Latin-1 letters keep their case.
std::string UpperAsciiLetters(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string TrimUpper(std::string_view t) { return UpperText(TrimBlanks(t)); }

// The whole text is lowered and then only an ASCII first letter is raised: "èRBA" gives "èrba".
std::string CapitalizeFirst(std::string_view text) {
    std::string out = LowerText(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 32);
    return out;
}

// Text up to the first blank of the trimmed text; a single word comes back whole.
std::string GetFirstWord(std::string_view text) {
    const std::string t = TrimBlanks(text);
    const size_t p = t.find(' ');
    return p == std::string::npos ? t : TrimBlanks(std::string_view(t).substr(0, p + 1));
}

std::string RemoveControlChars(std::string_view text) {
    return KeepIf(text, [](unsigned char c) { return c >= 32; });
}

std::string StripControlsAndTrim(std::string_view text) { return TrimBlanks(RemoveControlChars(text)); }

std::string CleanText(std::string_view t) { return RemoveControlChars(TrimBlanks(t)); }

// Keeps bytes 32 to 122, so '{', '|', '}', '~' and every byte above them go along with the control
// characters.
std::string KeepPlainAscii(std::string_view text) {
    return KeepIf(text, [](unsigned char c) { return c >= 32 && c <= 122; });
}

std::string KeepDigits(std::string_view text) { return KeepIf(text, IsDigit); }
std::string KeepAlnum(std::string_view text) { return KeepIf(text, IsAsciiAlnum); }
std::string KeepLettersAndDigits(std::string_view text) { return KeepIf(text, IsLetterOrDigit); }
// Accented Latin-1 letters survive and are raised; all other symbols and blanks are dropped.
std::string KeepAlnumUpper(std::string_view text) {
    return UpperText(KeepIf(text, [](unsigned char c) { return IsAsciiAlnum(c) || IsLatin1AccentedLetter(c); }));
}
std::string KeepNumberChars(std::string_view text) { return KeepIf(text, IsNumberChar); }

std::string KeepCharsInSet(std::string_view text, const std::bitset<256>& set) {
    return KeepIf(text, [&set](unsigned char c) { return set.test(c); });
}

// Stops at the first non-digit: "12ab3" gives "12".
std::string TakeLeadingDigits(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsDigit(static_cast<unsigned char>(text[i]))) ++i;
    return std::string(text.substr(0, i));
}

// Stops at the first byte below 32, so a tab ends the line just as CR or LF do.
std::string GetFirstLine(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 32) ++i;
    return std::string(text.substr(0, i));
}

std::string RemoveChar(char c, std::string_view text) {
    return KeepIf(text, [c](unsigned char x) { return static_cast<char>(x) != c; });
}

std::string RemoveDots(std::string_view text) { return RemoveChar('.', text); }
// Trims first and then removes every inner space; other blank characters inside are kept.
std::string RemoveSpaces(std::string_view text) { return RemoveChar(' ', TrimBlanks(text)); }

// Each run of spaces becomes one space, a leading run included; tabs are not merged.
std::string CollapseSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out.push_back(c);
    return out;
}

std::string ReplaceChar(std::string_view text, char oldChar, char newChar) {
    std::string out(text);
    for (char& c : out)
        if (c == oldChar) c = newChar;
    return out;
}

// Replaces the first match, searching again from the start each time, at most 1001 times, so a
// replacement can create a new match: "aab" with "ab" replaced by "b" gives "b". When newText
// contains oldText only the first match is replaced: "a" by "aa" in "aXa" gives "aaXa".
std::string ReplaceAllText(std::string_view text, std::string_view oldText, std::string_view newText) {
    std::string out(text);
    if (oldText.empty()) return out;
    const bool once = newText.find(oldText) != std::string_view::npos;
    for (int i = 0; i < 1001; ++i) {
        const size_t p = out.find(oldText);
        if (p == std::string::npos) break;
        out.replace(p, oldText.size(), newText);
        if (once) break;
    }
    return out;
}

// The whole text comes back when the separator is empty or absent.
std::string TextBefore(std::string_view text, std::string_view separator) {
    const size_t p = separator.empty() ? std::string_view::npos : text.find(separator);
    return std::string(text.substr(0, p));
}

// The separator follows every character, the last included: "ab" with "." gives "a.b.".
std::string InsertAfterEachChar(std::string_view text, std::string_view separator) {
    std::string out;
    out.reserve(text.size() * (1 + separator.size()));
    for (char c : text) {
        out.push_back(c);
        out += separator;
    }
    return out;
}

std::string ReverseText(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

std::string MakeSpaces(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

// A trimmed text longer than width is not cut, because MakeSpaces of a negative count is empty.
std::string PadLeftToWidth(std::string_view text, int width) {
    const std::string t = TrimBlanks(text);
    return MakeSpaces(width - static_cast<int>(t.size())) + t;
}

// Cut to width keeping its start, then aligned to the right with leading blanks.
std::string FitWidthRight(std::string_view text, int width) {
    std::string t = TrimBlanks(text);
    if (width < 0) width = 0;
    if (t.size() > static_cast<size_t>(width)) t.resize(static_cast<size_t>(width));
    return MakeSpaces(width - static_cast<int>(t.size())) + t;
}

// Cut, or padded with blanks on the right, to exactly width characters; a negative width gives
// empty text.
std::string FitWidthLeft(std::string_view text, int width) {
    std::string t = TrimBlanks(text);
    if (width < 0) width = 0;
    t.resize(static_cast<size_t>(width), ' ');
    return t;
}

// The cut falls just after the last blank within the limit, so that blank ends the returned line;
// with no blank the text is cut at the limit. "ab cd" with width 4 gives "ab " and leaves "cd",
// which the next call trims.
std::string TakeWrappedLine(std::string& text, int maxLen) {
    text = TrimBlanks(text);
    // A width below 1 would return empty lines forever to a caller looping until the text is empty.
    const size_t limit = static_cast<size_t>(std::max(maxLen, 1));
    if (text.size() <= limit) {
        std::string line;
        line.swap(text);
        return line;
    }
    size_t cut = limit;  // 1-based position of the last character of the line
    // Scans from the limit back to the first character.
    for (size_t p = limit; p >= 1; --p) {
        if (text[p - 1] == ' ') {
            cut = p;
            break;
        }
    }
    std::string line = text.substr(0, cut);
    text.erase(0, cut);
    return line;
}

// A blank is sought only from position n back to n/2, so a long first word is cut in the middle.
// The result with "..." can be n+3 long: "uno due tre" with 6 gives "uno...".
std::string ShortenWithEllipsis(std::string_view text, int n) {
    if (n <= 0) return {};
    const std::string t = CollapseSpaces(TrimBlanks(text));
    if (t.size() <= static_cast<size_t>(n)) return t;
    size_t cut = static_cast<size_t>(n);
    for (int p = n; p >= std::max(n / 2, 1); --p) {
        if (t[static_cast<size_t>(p) - 1] == ' ') {
            cut = static_cast<size_t>(p);
            break;
        }
    }
    return TrimBlanks(std::string_view(t).substr(0, cut)) + "...";
}

bool IsAllDigits(std::string_view text) { return AllOf(text, IsDigit); }
bool IsAlnumText(std::string_view text) { return AllOf(text, IsAsciiAlnum); }
bool IsNumericText(std::string_view text) { return AllOf(text, IsNumberChar); }
// True when some byte is a digit; false for empty text.
bool HasDigit(std::string_view text) { return !AllOf(text, [](unsigned char c) { return !IsDigit(c); }); }

// Keeps letters, digits, accented letters, blank, '-' and '_'; other characters are removed, not
// replaced.
std::string SafeNameChars(std::string_view text) {
    return KeepIf(TrimBlanks(text), [](unsigned char c) {
        return IsAsciiAlnum(c) || IsLatin1AccentedLetter(c) || c == ' ' || c == '-' || c == '_';
    });
}

std::string SafeAsciiNameChars(std::string_view text) {
    return KeepIf(TrimBlanks(text),
                  [](unsigned char c) { return IsAsciiAlnum(c) || c == ' ' || c == '-' || c == '_'; });
}

// "VIA ROMA 12" is title-cased to "Via Roma 12", then loses its blanks: "ViaRoma12".
std::string MakeCompactName(std::string_view text) { return RemoveSpaces(SafeNameChars(TitleCaseKeepRoman(text))); }

// Joining.

std::string DefaultIfBlank(std::string_view text, std::string_view defaultText) {
    // Text holding only blanks or control characters takes the default.
    return std::string(IsBlank(text) ? defaultText : text);
}
std::string TextIfFlag(std::string_view text, bool flag) { return flag ? std::string(text) : std::string(); }
std::string ChooseText(std::string_view ifTrue, std::string_view ifFalse, bool flag) {
    return std::string(flag ? ifTrue : ifFalse);
}
std::string AppendIfNotBlank(std::string_view text, std::string_view suffix) {
    return IsBlank(text) ? std::string() : std::string(text) + std::string(suffix);
}
std::string AppendWithSpaceIfNotBlank(std::string_view text, std::string_view suffix) {
    return IsBlank(text) ? std::string() : std::string(text) + " " + std::string(suffix);
}
std::string PrefixIfNotBlank(std::string_view prefix, std::string_view text) {
    return IsBlank(text) ? std::string() : std::string(prefix) + std::string(text);
}
std::string PrefixWithSpaceIfNotBlank(std::string_view prefix, std::string_view text) {
    return IsBlank(text) ? std::string() : std::string(prefix) + " " + std::string(text);
}
// The separator goes in only when both sides are not blank; a blank side is still copied as it is.
std::string JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b) {
    std::string out(a);
    if (IsNotBlank(a) && IsNotBlank(b)) out += separator;
    out += b;
    return out;
}

// Builds "a + b = c", leaving out blank parts: ("10", "", "30") gives "10 = 30", and ("", "",
// "30") gives "30".
std::string FormatSumText(std::string_view a, std::string_view b, std::string_view c) {
    std::string left = IsBlank(a) ? std::string() : std::string(a);
    if (IsNotBlank(b)) left = left.empty() ? std::string(b) : left + " + " + std::string(b);
    if (left.empty()) return std::string(c);
    return IsBlank(c) ? left : left + " = " + std::string(c);
}

// Lists.

std::string PopDelimitedField(std::string& list, std::string_view separator) {
    // Takes the text before the first separator and removes it, and the separator, from the list:
    // "12|abc" gives "12" and leaves "abc". With no separator, or an empty one, the whole list
    // comes back and the list is emptied.
    const size_t p = separator.empty() ? std::string::npos : list.find(separator);
    std::string field;
    if (p == std::string::npos) {
        field.swap(list);
        return field;
    }
    field = list.substr(0, p);
    list.erase(0, p + separator.size());
    return field;
}

std::string PopBarField(std::string& list) { return PopDelimitedField(list, "|"); }
std::string PopTildeField(std::string& list) { return TrimBlanks(PopDelimitedField(list, "~")); }
int32_t PopBarFieldInt(std::string& list) { return TextToIntDef(PopBarField(list)); }

// A "|" inside becomes a blank so that it cannot split the field, then the terminator is added.
std::string EncodeBarField(std::string_view text) { return ReplaceChar(text, '|', ' ') + "|"; }
std::string EncodeTildeFieldRaw(std::string_view text) { return ReplaceChar(text, '~', ' ') + "~"; }

// A maxLen of zero or less means 300. Trimming again after the cut keeps a cut next to a blank
// from leaving a blank before "~".
std::string EncodeTildeFieldMax(std::string_view text, int maxLen) {
    std::string t = TrimBlanks(RemoveControlChars(text));
    const size_t limit = static_cast<size_t>(maxLen <= 0 ? 300 : maxLen);
    if (t.size() > limit) t.resize(limit);
    return EncodeTildeFieldRaw(TrimBlanks(t));
}

std::string EncodeTildeField(std::string_view text) { return EncodeTildeFieldMax(text, 300); }

// Field n counted from 0, or empty when it is missing: field 1 of "a|b|c" is "b".
std::string GetBarField(std::string_view list, int n) {
    size_t start = 0, end = 0;
    if (!LocateField(list, '|', n, start, end)) return {};
    return std::string(list.substr(start, end - start));
}

// Here n counts from 1, one more than LocateField, and a missing field leaves the list unchanged.
// "a~b" with n 2 and "x" gives "a~x~": the terminator is added because field 2 ran to the text's
// end.
void SetTildeField(std::string& list, std::string_view text, int n) {
    size_t start = 0, end = 0;
    if (!LocateField(list, '~', n - 1, start, end)) return;
    // The value is written as every "~" field is: a "~" inside it would shift every later field.
    std::string value = ReplaceChar(text, '~', ' ');
    if (end == list.size()) value += '~';
    list.replace(start, end - start, value);
}

// Items are compared after UpperText, so case does not matter; the result is the 0-based index of
// the first match, or 0 when no item matches.
int FindInBarList(std::string_view item, std::string_view list) {
    const std::string wanted = UpperText(item);
    size_t start = 0;
    for (int index = 0; start < list.size(); ++index) {
        size_t end = list.find('|', start);
        if (end == std::string_view::npos) end = list.size();
        if (UpperText(list.substr(start, end - start)) == wanted) return index;
        start = end + 1;
    }
    return 0;
}

// Words, names and numbers.

void HundredsToItalianWords(std::string& text, int n) {
    // Only the last three digits count, and 10 to 19 take their own words.
    n %= 1000;
    AppendWord(text, kHundreds[n / 100]);
    const int rest = n % 100;
    if (rest >= 10 && rest <= 19) {
        AppendWord(text, kTeens[rest - 10]);
    } else {
        AppendWord(text, kTens[rest / 10]);
        AppendWord(text, kUnitWords[rest % 10]);
    }
}

// Splits x into billions, millions, thousands and units: 1,500,000 gives
// "unmilionecinquecentomila". Zero gives "zero", negatives get a leading "-", and values from a
// thousand billion up give empty text.
std::string IntegerToItalianWords(int64_t x) {
    std::string sign;
    if (x < 0) {
        sign = "-";
        x = -x;
    }
    if (x >= 1000000000000LL) return {};
    const int groups[] = {static_cast<int>(x / 1000000000), static_cast<int>(x / 1000000 % 1000),
                          static_cast<int>(x / 1000 % 1000), static_cast<int>(x % 1000)};
    // A group of exactly one has its own word; any other group is its words followed by the plural
    // (so 21000 is «ventunomila», not a «mille» cut out of «ventuno» + «mila»).
    const char* const single[] = {"unmiliardo", "unmilione", "mille", "uno"};
    const char* const plural[] = {"miliardi", "milioni", "mila", ""};
    std::string out;
    for (int g = 0; g < 4; ++g) {
        if (groups[g] == 0) continue;
        if (groups[g] == 1) {
            out += single[g];
            continue;
        }
        std::string words;
        HundredsToItalianWords(words, groups[g]);
        out += words + plural[g];
    }
    if (out.empty()) out = "zero";
    return sign + out;
}

// typeCode picks the number of decimals k, and the codes with zeros always show decimals; other
// codes give the whole part in words only. With code 12, style 2 gives "dodici,50" for 12.5 and
// "dodici,05" for 12.05; styles 1 and 3 write the decimals as words, while 3 and 4 use "/".
std::string AmountInWords(int32_t typeCode, int style, double value) {
    int k = 0;
    const char* zeros = nullptr;  // what the codes that always show decimals add for none
    switch (typeCode) {
    case 10: case 11: k = 2; break;
    case 12: case 20: k = 2; zeros = "00"; break;
    case 13: case 14: case 23: k = 3; break;
    case 15: k = 3; zeros = "000"; break;
    case 16: case 17: case 24: k = 4; break;
    case 18: k = 4; zeros = "0000"; break;
    case 21: k = 1; break;
    case 22: k = 1; zeros = "0"; break;
    case 25: case 26: case 28: k = 6; break;
    case 27: k = 6; zeros = "000000"; break;
    case 29: case 30: case 32: k = 8; break;
    case 31: k = 8; zeros = "00000000"; break;
    default: break;
    }
    // The whole part is truncated toward zero. Decimals under half a unit of the last place count
    // as none: 12.004 with code 12 and style 2 gives "dodici,00".
    double whole = std::trunc(value);
    const double f = std::fabs(DecimalPart(value));
    if (k > 0) {
        const double half = 0.5 / PowerOfTen(k);
        if (f >= half) {
            const int64_t d = static_cast<int64_t>((f + half) * PowerOfTen(k));
            if (d < static_cast<int64_t>(PowerOfTen(k))) {
                std::string wordPrefix, digitPrefix;
                // One leading zero for each power of ten below 10^k that d stays under: k 3 and d
                // 5 give two zeros, so "005".
                for (int64_t limit = 10; limit < static_cast<int64_t>(PowerOfTen(k)); limit *= 10) {
                    if (d < limit) {
                        wordPrefix += "zero";
                        digitPrefix += "0";
                    }
                }
                const std::string words = IntegerToItalianWords(static_cast<int64_t>(whole));
                switch (style) {
                case 1: return words + "," + wordPrefix + IntegerToItalianWords(d);
                case 2: return words + "," + digitPrefix + std::to_string(d);
                case 3: return words + "/" + wordPrefix + IntegerToItalianWords(d);
                default: return words + "/" + digitPrefix + std::to_string(d);
                }
            }
            // The decimals round up to a whole unit (1,999 with two decimals): one more unit, no decimals.
            whole += value < 0 ? -1 : 1;
        }
    }
    const std::string words = IntegerToItalianWords(static_cast<int64_t>(whole));
    if (zeros == nullptr) return words;
    switch (style) {
    case 1: return words + ",zero";
    case 2: return words + "," + zeros;
    case 3: return words + "/zero";
    default: return words + "/" + zeros;
    }
}

// Articles and prepositions are lowered only between two blanks, so the text's first word and a
// word before punctuation stay capital: "Casa Di Riposo" gives "Casa di Riposo". With keepCapitalI
// the single "I" stays capital.
std::string FixItalianCase(std::string_view text, bool keepCapitalI) {
    static const char* const kWords[] = {"Il",  "Lo",  "La",  "I",   "Gli", "Le",  "Di",    "A",     "Da",  "In",
                                         "Con", "Su",  "Per", "Tra", "Fra", "Un",  "Una",   "Uno",   "In",  "E",
                                         "O",   "U",   "Dal", "Dai", "Del", "Dagli", "Degli"};
    std::string out(text);
    for (const char* word : kWords) {
        if (keepCapitalI && std::string_view(word) == "I") continue;
        const std::string from = std::string(" ") + word + " ";
        out = ReplaceAllText(out, from, LowerText(from));
    }
    return out;
}

// Raises only ASCII letters, keeps roman numerals and "I": "CASA DI RIPOSO XIV" gives "Casa di
// Riposo XIV".
std::string TitleCaseKeepRoman(std::string_view text) {
    return FixItalianCase(CapitalizeWords(UpperAsciiLetters(text), true), true);
}

// Raises everything, accented letters included, and spares no roman numerals: "CITTÀ DI CASTELLO
// XIV" gives "Città di Castello Xiv".
std::string CapitalizeEachWord(std::string_view text) {
    return FixItalianCase(CapitalizeWords(UpperText(text), false), false);
}

// The text is lowered; an ASCII letter is raised at the start, or after a blank when the next
// character is not a blank, so "casa e bosco" gives "Casa e Bosco". The loop stops before the last
// character, so a final one-letter word stays small.
std::string TitleCaseWords(std::string_view text) {
    std::string out = LowerText(text);
    auto isLetter = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || c == 0xE0 || c == 0xE8 || c == 0xE9 || c == 0xEC || c == 0xF2 || c == 0xF9;
    };
    auto startsAfter = [](char c) { return c == ' ' || c == ',' || c == '-' || c == '.' || c == '_'; };
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (!isLetter(c) || c < 'a' || c > 'z') continue;
        const bool startsWord = i == 0 || startsAfter(out[i - 1]);
        if (!startsWord) continue;
        if (i == 0 || (out[i - 1] == ' ' && out[i + 1] != ' ')) out[i] = static_cast<char>(c - 32);
    }
    return FixItalianCase(out, false);
}

// Digits within 20 characters after the last "#", or the digits of the whole text when there is no
// "#": "Rossi  #12" gives "12".
std::string GetHashSuffixNumber(std::string_view text) {
    const size_t p = text.rfind('#');
    if (p == std::string_view::npos) return KeepDigits(text);
    return KeepDigits(text.substr(p + 1, 20));
}

// The trimmed text before the last "#", or the whole trimmed text when there is none; a name of
// digits only comes back empty.
std::string RemoveHashSuffix(std::string_view text) {
    const size_t p = text.rfind('#');
    const std::string name = TrimBlanks(text.substr(0, p));
    return IsAllDigits(name) ? std::string() : name;
}

// Name, two blanks, "#" and the number; a blank name gives the number alone.
std::string SetHashSuffixNumber(std::string_view text, int32_t n) {
    const std::string name = RemoveHashSuffix(text);
    const std::string number = FormatNumber(0, true, n);
    return IsBlank(name) ? number : name + "  #" + number;
}

// Red is the low byte and blue the high one. Every channel is scaled by the same factor, so the
// mean moves by delta: grey 100,100,100 with delta 20 gives factor 1.2 and 120 on each channel,
// capped at 255.
int32_t ShadeColor(int32_t colour, int delta) {
    // System colours (negative values) have no RGB value without a window system: their low bytes are used.
    const auto rgb = static_cast<uint32_t>(colour) & 0xFFFFFFu;
    const int red = static_cast<int>(rgb & 0xFF), green = static_cast<int>((rgb >> 8) & 0xFF);
    const int blue = static_cast<int>((rgb >> 16) & 0xFF);
    const int mean = (red + green + blue) / 3;
    const double factor = SafeDiv(ClampInt(mean + delta, 0, 255), mean);
    auto shade = [factor](int channel) { return ClampInt(static_cast<int>(std::nearbyint(channel * factor)), 0, 255); };
    return shade(blue) * 65536 + shade(green) * 256 + shade(red);
}

// Small integer and flag helpers.

int ClampInt(int value, int lo, int hi) {
    // A value at or below lo, or a range with hi at or below lo, gives lo: (300, 0, 255) gives
    // 255, (-5, 0, 255) gives 0, and (5, 10, 10) gives 10.
    if (value <= lo || hi <= lo) return lo;
    return value < hi ? value : hi;
}
int MaxOfTwo(int a, int b) { return a > b ? a : b; }
// The bounds are strict and anything else gives hi: (5, 1, 10) gives 5, while (1, 1, 10) gives 10.
int ValueInRangeOrMax(int value, int lo, int hi) { return lo < value && value < hi && lo < hi ? value : hi; }
// A positive index with count 0 gives -1, so callers need count of at least 1.
int ClampIndex(int index, int count) {
    if (index <= 0) return 0;
    return index < count ? index : count - 1;
}
int CenteredPosition(int origin, int available, int size) { return std::max(origin + (available - size) / 2, 1); }
// Gives 0 outside 0 to 62, so the sign bit is never returned.
int64_t PowerOfTwo(int n) { return n >= 0 && n < 63 ? int64_t{1} << n : 0; }
// Bits are numbered from 1: n 1 tests the lowest bit, and numbers outside 1 to 63 read as unset.
bool IsBitSet(int64_t flags, int n) { return n >= 1 && n <= 63 && (flags & PowerOfTwo(n - 1)) != 0; }
int64_t FlagToBit(bool flag, int n) { return flag && n >= 1 ? PowerOfTwo(n - 1) : 0; }
// Returns only bit n's value, not the other flags: the bit is on when flag is true or it was
// already set in flags.
int64_t KeepOrSetBit(bool flag, int64_t flags, int n) { return flag || IsBitSet(flags, n) ? FlagToBit(true, n) : 0; }
int BoolToInt(bool value) { return value ? 1 : 0; }
int BoolToOneTwo(bool value) { return value ? 1 : 2; }
bool IntToBool(int64_t value) { return value != 0; }
std::string BoolToSN(bool flag) { return flag ? "S" : "N"; }
std::string BoolToSOrBlank(bool flag) { return flag ? "S" : " "; }

// The first character of the trimmed upper-case text decides: "si" gives "S", "no" gives "N", and
// anything else gives empty.
std::string NormalizeSN(std::string_view text) {
    const std::string t = TrimUpper(text);
    if (t.empty()) return {};
    return t[0] == 'S' ? "S" : t[0] == 'N' ? "N" : "";
}

bool IsYesText(std::string_view text) { return !text.empty() && (text[0] == 'S' || text[0] == 's'); }
// Empty text, or text starting with a blank, counts as yes, like text starting with 'S' or 's'.
bool IsYesOrBlank(std::string_view text) { return text.empty() || text[0] == ' ' || IsYesText(text); }

std::string MakeSortKey(std::string_view text) {
    return SortAlphanumericOnly ? UpperText(KeepAlnum(text)) : UpperText(text);
}

// Compares as numbers only when both texts convert; failed is shared, so one failed conversion
// makes both compare as text keys.
bool ShouldSortBefore(bool numeric, bool ascending, std::string_view a, std::string_view b) {
    if (numeric) {
        bool failed = false;
        const double x = TextToFloatChecked(a, 17, failed);
        const double y = TextToFloatChecked(b, 17, failed);
        if (!failed) return ascending ? x < y : x > y;
    }
    // Compared by character codes, as unsigned bytes.
    const std::string x = MakeSortKey(a), y = MakeSortKey(b);
    return ascending ? x < y : x > y;
}

}  // namespace core
