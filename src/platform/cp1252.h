#pragma once
// Data files hold Windows-1252 bytes; engine code keeps them as std::string exactly as stored.
// Windows convert at their edge with ToQt / FromQt; nothing else converts.
#include <string>
#include <string_view>

class QString;

namespace platform {

// One byte of Windows-1252 to its Unicode code point. The five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value so that every
// byte survives a round trip.
char16_t Cp1252ToUnicode(unsigned char byte);
// A Unicode code point to Windows-1252; characters the code page lacks become '?'.
unsigned char UnicodeToCp1252(char32_t codePoint);

QString ToQt(std::string_view cp1252);
std::string FromQt(const QString& text);

// The short forms the windows use at almost every line, written once here beside the conversion;
// a window takes them with `using platform::Q;` / `using platform::S;`.
QString Q(const std::string& cp1252);
std::string S(const QString& text);

std::string Cp1252ToUtf8(std::string_view cp1252);
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace platform
