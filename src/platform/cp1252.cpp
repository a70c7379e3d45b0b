#include "platform/cp1252.h"

#include <QList>

namespace platform {
namespace {
// 0x80..0x9F: the only range where Windows-1252 differs from Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};
}  // namespace

char16_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

unsigned char UnicodeToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == cp) return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

QString ToQt(std::string_view s) {
    QString out;
    out.resize(static_cast<qsizetype>(s.size()));
    QChar* d = out.data();
    for (size_t i = 0; i < s.size(); ++i) d[i] = QChar(Cp1252ToUnicode(static_cast<unsigned char>(s[i])));
    return out;
}

std::string FromQt(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    const auto ucs4 = text.toUcs4();
    for (char32_t cp : ucs4) out.push_back(static_cast<char>(UnicodeToCp1252(cp)));
    return out;
}

QString Q(const std::string& cp1252) { return ToQt(cp1252); }
std::string S(const QString& text) { return FromQt(text); }

std::string Cp1252ToUtf8(std::string_view s) { return ToQt(s).toStdString(); }

std::string Utf8ToCp1252(std::string_view utf8) {
    return FromQt(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace platform
