/*
 * Converts between Windows-1252 byte strings and Qt's UTF-16 text, and narrows any text to the
 * code page or to plain ASCII. Single characters go through the 0x80..0x9F table in both
 * directions; every other byte is its own Latin-1 code point. ConvertText keeps each character the
 * target holds, replaces the others with a Latin form taken from a named table or from a
 * decomposition with its marks dropped, and otherwise writes '?' and records where it stands.
 * DescribeCharacter gives an Italian description of a character, or its U+ code. IsUtf8Text tells
 * well-formed UTF-8 from code-page bytes.
 */
#include "platform/cp1252.h"

#include <QChar>
#include <QList>
#include <QString>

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
    // Only these 32 bytes need the table; any other byte is already its Latin-1 code point.
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

unsigned char UnicodeToCp1252(char32_t cp) {
    // '?' doubles as the failure result, so callers compare against cp == '?' to tell a real
    // question mark from an unmapped character.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == cp) return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

QString ToQt(std::string_view s) {
    QString out;
    // Each byte maps to exactly one UTF-16 unit, so the result has the same length as the input
    // and can be filled in place.
    out.resize(static_cast<qsizetype>(s.size()));
    QChar* d = out.data();
    for (size_t i = 0; i < s.size(); ++i) d[i] = QChar(Cp1252ToUnicode(static_cast<unsigned char>(s[i])));
    return out;
}

namespace {

// Letters whose stroke or other feature is not a combining mark (no decomposition takes it off), and the
// punctuation pasted from word processors that the code page lacks.
struct NamedForm {
    char32_t codePoint;
    const char* latin;
    const char* name;
};
constexpr NamedForm kNamedForms[] = {
    {0x0141, "L", "L barrata"},
    {0x0142, "l", "l barrata"},
    {0x0110, "D", "D barrata"},
    {0x0111, "d", "d barrata"},
    {0x0126, "H", "H barrata"},
    {0x0127, "h", "h barrata"},
    {0x0166, "T", "T barrata"},
    {0x0167, "t", "t barrata"},
    {0x0131, "i", "i senza punto"},
    {0x0138, "k", "kra"},
    {0x014A, "N", "eng maiuscola"},
    {0x014B, "n", "eng"},
    {0x0180, "b", "b barrata"},
    {0x0197, "I", "I barrata"},
    {0x01B5, "Z", "Z barrata"},
    {0x01B6, "z", "z barrata"},
    {0x01E4, "G", "G barrata"},
    {0x01E5, "g", "g barrata"},
    {0x0237, "j", "j senza punto"},
    {0x1E9E, "SS", "S forte maiuscola"},
    {0x2010, "-", "trattino"},
    {0x2011, "-", "trattino unificatore"},
    {0x2012, "-", "trattino numerico"},
    {0x2015, "-", "barra orizzontale"},
    {0x2212, "-", "segno meno"},
    {0x2032, "'", "primo"},
    {0x2033, "\"", "secondo"},
    {0x201B, "'", "virgoletta alta rovesciata"},
    {0x201F, "\"", "doppia virgoletta alta rovesciata"},
};

const NamedForm* FindNamedForm(char32_t cp) {
    for (const NamedForm& f : kNamedForms)
        if (f.codePoint == cp) return &f;
    return nullptr;
}

// All three Unicode mark categories count, so every mark a decomposition yields is recognised and
// dropped.
bool IsMark(char32_t cp) {
    const QChar::Category c = QChar::category(cp);
    return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing;
}

// The Italian names of the marks that the Latin letters of Central and Northern Europe carry.
const char* MarkName(char32_t mark) {
    switch (mark) {
    case 0x0300: return "accento grave";
    case 0x0301: return "accento acuto";
    case 0x0302: return "accento circonflesso";
    case 0x0303: return "tilde";
    case 0x0304: return "macron";
    case 0x0306: return "breve";
    case 0x0307: return "punto";
    case 0x0308: return "dieresi";
    case 0x030A: return "anello";
    case 0x030B: return "doppio accento acuto";
    case 0x030C: return "caron";
    case 0x0323: return "punto sotto";
    case 0x0326: return "virgola sotto";
    case 0x0327: return "cediglia";
    case 0x0328: return "ogonek";
    default: return "segno diacritico";
    }
}

std::string CodeText(char32_t cp) {
    // Pads to at least four upper-case hex digits: 0x141 gives "U+0141".
    return QStringLiteral("U+%1").arg(uint(cp), 4, 16, QChar('0')).toUpper().toStdString();
}

template <typename F>
void ForEachCodePoint(const QString& text, F f) {
    // toUcs4 joins surrogate pairs, so a character beyond the BMP reaches the callback as one code
    // point.
    const QList<uint> ucs4 = text.toUcs4();
    for (uint cp : ucs4) f(char32_t(cp));
}

void NoteOnce(std::vector<char32_t>& list, char32_t cp) {
    // Keeps the order of first appearance and drops repeats; the lists are short, so a linear scan
    // is enough.
    for (char32_t c : list)
        if (c == cp) return;
    list.push_back(cp);
}

}  // namespace

std::string LatinFormOf(char32_t cp) {
    if (const NamedForm* f = FindNamedForm(cp)) return f->latin;
    // Compatibility decomposition also splits ligatures and similar forms: U+0107 gives "c" plus
    // an acute mark, and the mark is skipped, leaving "c".
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_KD);
    std::string out;
    bool whole = true;
    ForEachCodePoint(decomposed, [&](char32_t d) {
        if (IsMark(d)) return;
        const unsigned char b = UnicodeToCp1252(d);
        // A '?' result is a failure unless the decomposed character really was '?'.
        if (b == '?' && d != '?') whole = false;
        out.push_back(char(b));
    });
    // A character that decomposes into characters the code page lacks (itself included) has no Latin form.
    if (!whole) return {};
    return out;
}

std::string DescribeCharacter(char32_t cp) {
    if (const NamedForm* f = FindNamedForm(cp)) return f->name;
    // Canonical decomposition keeps the base letter intact, so U+0107 is described as "c con
    // accento acuto"; a second mark is joined with " e ".
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_D);
    std::string base, marks;
    ForEachCodePoint(decomposed, [&](char32_t d) {
        if (IsMark(d)) {
            marks += std::string(marks.empty() ? " con " : " e ") + MarkName(d);
        } else {
            const unsigned char b = UnicodeToCp1252(d);
            // A base character outside the code page is left out, which leaves base empty.
            if (b != '?' || d == '?') base.push_back(char(b));
        }
    });
    // With no base in the code page, or no mark to name, only the code point is shown.
    if (base.empty() || marks.empty()) return CodeText(cp);
    return base + marks;
}

namespace {

// The conversion of both targets: a character the target holds (`held` gives its byte, or -1) is kept, any
// other becomes its form (`formOf`), or '?' when it has none.
template <typename Held, typename FormOf>
Cp1252Conversion ConvertText(const QString& text, Held held, FormOf formOf) {
    Cp1252Conversion c;
    c.text.reserve(static_cast<size_t>(text.size()));
    // Composed first: a letter typed or pasted as a base and a combining mark ("e" and an acute) is the
    // code page's own letter.
    ForEachCodePoint(text.normalized(QString::NormalizationForm_C), [&](char32_t cp) {
        if (const int b = held(cp); b >= 0) {
            c.text.push_back(char(b));
            return;
        }
        const std::string form = formOf(cp);
        if (form.empty()) {
            // The offset counts bytes of the converted text, including earlier multi-byte forms:
            // for U+0141, "x" and a snowman, the result is "Lx?" and refusedAt holds 2.
            c.refusedAt.push_back(c.text.size());
            c.text.push_back('?');
            NoteOnce(c.refused, cp);
        } else {
            c.text += form;
            NoteOnce(c.replaced, cp);
        }
    });
    return c;
}

}  // namespace

Cp1252Conversion ConvertToCp1252(const QString& text) {
    return ConvertText(
        text,
        [](char32_t cp) {
            const unsigned char b = UnicodeToCp1252(cp);
            // -1 tells ConvertText that the code page lacks the character.
            return b != '?' || cp == '?' ? int(b) : -1;
        },
        LatinFormOf);
}

namespace {

// Signs and letters whose basic Latin form is no decomposition of theirs.
struct BasicForm {
    char32_t codePoint;
    const char* ascii;
};
constexpr BasicForm kBasicForms[] = {
    {0x00A0, " "},  {0x00AD, "-"},   {0x00B0, "o"},  {0x00B4, "'"},   {0x00B5, "u"},  {0x00B7, "."},  {0x00AB, "\""},
    {0x00BB, "\""}, {0x00C6, "AE"},  {0x00E6, "ae"}, {0x00D0, "D"},   {0x00F0, "d"},  {0x00D7, "x"},  {0x00D8, "O"},
    {0x00F8, "o"},  {0x00DE, "Th"},  {0x00FE, "th"}, {0x00DF, "ss"},  {0x0152, "OE"}, {0x0153, "oe"}, {0x2013, "-"},
    {0x2014, "-"},  {0x2018, "'"},   {0x2019, "'"},  {0x201A, ","},   {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""},
    {0x2022, "-"},  {0x2026, "..."}, {0x2044, "/"},  {0x20AC, "EUR"},
};

const char* FindBasicForm(char32_t cp) {
    for (const BasicForm& f : kBasicForms)
        if (f.codePoint == cp) return f.ascii;
    return nullptr;
}

}  // namespace

std::string BasicLatinFormOf(char32_t cp) {
    // ASCII is returned unchanged; ConvertToBasicLatin never asks for it, but a direct caller
    // might.
    if (cp < 0x80) return std::string(1, char(cp));
    // The basic table comes first, so U+20AC gives "EUR" and U+00DF gives "ss".
    if (const char* ascii = FindBasicForm(cp)) return ascii;
    // A letter drawn with a stroke ("L" for "\u0141") has a Latin form of its own, which no decomposition gives.
    if (const NamedForm* f = FindNamedForm(cp)) return f->latin;
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_KD);
    std::string out;
    bool whole = true;
    ForEachCodePoint(decomposed, [&](char32_t d) {
        if (IsMark(d)) return;
        // Each part of the decomposition must be ASCII or have a basic form; a single other part
        // makes the whole result empty.
        if (d < 0x80)
            out.push_back(char(d));
        else if (const char* ascii = FindBasicForm(d))
            out += ascii;
        else
            whole = false;
    });
    return whole ? out : std::string();
}

Cp1252Conversion ConvertToBasicLatin(const QString& text) {
    // Only ASCII is kept as it stands, so a code-page letter such as U+00E9 is also replaced, here
    // by "e".
    return ConvertText(
        text, [](char32_t cp) { return cp < 0x80 ? int(cp) : -1; }, BasicLatinFormOf);
}

bool IsCp1252Text(const QString& text) {
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) continue;
        // A surrogate belongs to a character beyond the BMP, which the code page never holds.
        if (ch.isSurrogate() || UnicodeToCp1252(u) == '?') return false;
    }
    return true;
}

std::string FromQt(const QString& text) {
    // Text with any character outside the code page goes through the full conversion with its
    // replacements; otherwise each UTF-16 unit becomes one byte.
    if (!IsCp1252Text(text)) return ConvertToCp1252(text).text;
    std::string out;
    out.resize(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) out[size_t(i)] = char(UnicodeToCp1252(text[i].unicode()));
    return out;
}

QString Q(const std::string& cp1252) { return ToQt(cp1252); }
std::string S(const QString& text) { return FromQt(text); }

bool IsUtf8Text(std::string_view bytes) {
    // A leading byte-order mark is enough on its own; the bytes that follow are not checked.
    if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) return true;
    bool beyondAscii = false;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The continuation bytes each lead allows (RFC 3629): no overlong forms, no surrogates, nothing past
        // U+10FFFF.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        // Leads C0 and C1 could only start overlong forms, 80..BF are stray continuations, and F5
        // and above lie past U+10FFFF, so all of them fail.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Narrowing the second byte excludes overlong forms after E0 and F0, surrogates after
            // ED (ED A0 80 fails), and anything past U+10FFFF after F4.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input fails the whole check.
        if (i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        beyondAscii = true;
        i += length;
    }
    // Pure ASCII returns false: it reads the same in both encodings, so it gives no evidence of
    // UTF-8.
    return beyondAscii;
}

// toStdString encodes as UTF-8, so Qt does the whole conversion.
std::string Cp1252ToUtf8(std::string_view s) { return ToQt(s).toStdString(); }

std::string Utf8ToCp1252(std::string_view utf8) {
    // The result goes through FromQt, so characters outside the code page take their Latin forms
    // or '?' rather than being lost.
    return FromQt(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace platform
