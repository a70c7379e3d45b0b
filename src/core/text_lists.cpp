#include "core/text_lists.h"

namespace core {
namespace {
unsigned char UpperByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // Latin-1 lower-case letters (but not the division sign and ÿ) are 32 above their capitals.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 16);  // š œ ž
    if (c == 0xFF) return 0x9F;                                                          // ÿ
    return c;
}
bool IsBlankByte(unsigned char c) { return c <= ' '; }
}  // namespace

std::string TrimBlanks(std::string_view t) {
    size_t b = 0, e = t.size();
    while (b < e && IsBlankByte(static_cast<unsigned char>(t[b]))) ++b;
    while (e > b && IsBlankByte(static_cast<unsigned char>(t[e - 1]))) --e;
    return std::string(t.substr(b, e - b));
}

std::string UpperCase(std::string_view t) {
    std::string out(t);
    for (char& c : out) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
    return out;
}

std::string UpperText(std::string_view t) { return UpperCase(t); }

std::string LowerText(std::string_view t) {
    std::string out(t);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z') c = static_cast<char>(u + 32);
        else if (u >= 0xC0 && u <= 0xDE && u != 0xD7) c = static_cast<char>(u + 32);
        else if (u == 0x8A || u == 0x8C || u == 0x8E) c = static_cast<char>(u + 16);  // Š Œ Ž
        else if (u == 0x9F) c = static_cast<char>(0xFF);                              // Ÿ
    }
    return out;
}

std::string TrimUpper(std::string_view t) { return UpperCase(TrimBlanks(t)); }

std::string CleanText(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (char c : TrimBlanks(t)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= ' ' && u != 0x7F) out.push_back(c);
    }
    return out;
}

std::string SafeNameChars(std::string_view t) {
    std::string out;
    for (char c : t) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) out.push_back(c);
    }
    return out;
}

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

std::string UpperAsciiLetters(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

int ClampInt(int value, int lo, int hi) {
    if (value <= lo || hi <= lo) return lo;
    return value < hi ? value : hi;
}

std::string TitleCaseWords(std::string_view text) {
    std::string out(text);
    bool start = true;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ') {
            start = true;
            continue;
        }
        const std::string one(1, c);
        if (start) {
            c = UpperCase(one)[0];
        } else if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) {
            c = static_cast<char>(u + 32);
        }
        start = false;
    }
    return out;
}
}  // namespace core
