#pragma once
// Data files hold Windows-1252 bytes; engine code keeps them as std::string exactly as stored.
// Windows convert at their edge with ToQt / FromQt; nothing else converts.
#include <string>
#include <string_view>
#include <vector>

class QString;

namespace platform {

// One byte of Windows-1252 to its Unicode code point. The five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value so that every
// byte survives a round trip.
char16_t Cp1252ToUnicode(unsigned char byte);
// A Unicode code point to Windows-1252; characters the code page lacks become '?'.
unsigned char UnicodeToCp1252(char32_t codePoint);

// The plain Latin letters of a character the code page lacks: the character without its marks ("z" for
// "\u017A", "o" for "\u0151"), a letter drawn with a stroke without it ("L" for "\u0141"), a compatibility
// form spelt out ("fi" for the ligature); empty for a character that has none (Greek, Cyrillic, ideographs,
// symbols).
std::string LatinFormOf(char32_t codePoint);
// The character in Italian words for a message, which the code page must hold: "z con accento acuto",
// "L barrata"; its code ("U+4E2D") when it has no name here.
std::string DescribeCharacter(char32_t codePoint);

// Unicode text made Windows-1252: a character the code page lacks becomes its Latin form (LatinFormOf),
// or '?' when it has none. `replaced` and `refused` list the characters met, each once, in order.
struct Cp1252Conversion {
    std::string text;
    std::vector<char32_t> replaced;
    std::vector<char32_t> refused;
    std::vector<size_t> refusedAt;  // the offsets in `text` of the '?' that stand for refused characters
};
Cp1252Conversion ConvertToCp1252(const QString& text);
// The basic Latin (ASCII) form of a character, for a field that holds nothing else (the e-invoice's codes and
// units): the letter without its marks ("o" for "\u00F3"), a superscript or ordinal as its plain character ("2"
// for "\u00B2", "o" for "\u00B0"), a ligature or typographic sign spelt out ("ss", "EUR", "'"); empty for a
// character that has none. A basic Latin character is its own form.
std::string BasicLatinFormOf(char32_t codePoint);
// Unicode text made basic Latin as ConvertToCp1252 makes it Windows-1252: each other character becomes its
// basic Latin form (BasicLatinFormOf), or '?' when it has none.
Cp1252Conversion ConvertToBasicLatin(const QString& text);
// True when every character of the text is in the code page (nothing to replace).
bool IsCp1252Text(const QString& text);

QString ToQt(std::string_view cp1252);
// The conversion of ConvertToCp1252, for text that needs no message: a letter is never turned into '?'.
// Windows that take typed text into records tell the user what was replaced (core/typed_text.h).
std::string FromQt(const QString& text);

// The short forms the windows use at almost every line, written once here beside the conversion;
// a window takes them with `using platform::Q;` / `using platform::S;`.
QString Q(const std::string& cp1252);
std::string S(const QString& text);

// True for bytes written as UTF-8 by another program: a UTF-8 byte-order mark, or at least one character
// beyond ASCII and every byte beyond ASCII part of a well-formed UTF-8 character. Windows-1252 text with
// accented letters is never well-formed UTF-8 in practice ("\xE8 " is a broken sequence), so the two are told
// apart; plain ASCII is both and gives false.
bool IsUtf8Text(std::string_view bytes);
// The UTF-8 byte-order mark a text may begin with.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// The text without the UTF-8 byte-order mark it begins with, if any: what another program wrote, read
// from its first character wherever the start of a file is looked at.
inline std::string_view WithoutUtf8ByteOrderMark(std::string_view text) {
    if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) text.remove_prefix(kUtf8ByteOrderMark.size());
    return text;
}

std::string Cp1252ToUtf8(std::string_view cp1252);
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace platform
