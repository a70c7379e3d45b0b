#include "einvoice/xml_text_writer.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include <QString>

#include "core/dates.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/typed_text.h"
#include "einvoice/einvoice_globals.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace einvoice {

namespace {

// The file being built, kept between builds so that its memory is reused: the bytes (lines ended by
// CR LF) and where each finished line starts. Each line reserves its largest size once and is then
// written through a plain pointer.
class OutputBuffer {
public:
    // Room for `more` bytes after the end, and kSpare more that a writer may fill beyond its text; the
    // pointer is valid until the next call.
    static constexpr size_t kSpare = 64;
    static_assert(kSpare >= XmlTag::kOpenRoom && kSpare >= XmlTag::kCloseRoom && kSpare >= XmlFixedLine::kRoom);
    char* Reserve(size_t more) {
        if (m_size + more + kSpare > m_capacity) Grow(m_size + more + kSpare);
        return m_bytes.get() + m_size;
    }
    // The bytes written up to `end` (a pointer into the reserved room) belong to the text.
    void SetEnd(const char* end) { m_size = size_t(end - m_bytes.get()); }
    void Resize(size_t size) { m_size = size; }
    size_t Size() const { return m_size; }
    std::string_view View() const { return {m_bytes.get(), m_size}; }

private:
    // A session's first build takes room for a usual invoice at once: grown by steps from nothing, the
    // text would be copied at each step and fresh pages touched for twice its size. Room not written is
    // never touched.
    static constexpr size_t kFirstRoom = 64 * 1024;
    void Grow(size_t need) {
        const size_t capacity = std::max({need, m_capacity * 2 + 4096, kFirstRoom});
        std::unique_ptr<char[]> bytes(new char[capacity]);
        if (m_size) std::memcpy(bytes.get(), m_bytes.get(), m_size);
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }
    std::unique_ptr<char[]> m_bytes;
    size_t m_size = 0, m_capacity = 0;
};

OutputBuffer g_text;
// The lines written: counted as they end; where each starts is found when asked (the "Testo" page),
// from the CR LF that ends every line (no value holds one: cleaning turns control bytes to blanks).
size_t g_lineCount = 0;
std::vector<size_t> g_lineStarts;
size_t g_lineStartsOfSize = SIZE_MAX;  // the text size that g_lineStarts describes

const std::vector<size_t>& LineStarts() {
    if (g_lineStartsOfSize == g_text.Size()) return g_lineStarts;
    g_lineStarts.clear();
    g_lineStarts.reserve(g_lineCount);
    const std::string_view text = g_text.View();
    for (size_t start = 0; start < text.size();) {
        g_lineStarts.push_back(start);
        const size_t end = text.find('\n', start);
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    g_lineStartsOfSize = text.size();
    return g_lineStarts;
}

// Where each block starts in the output (line count at the time, label), so that a problem found
// later in the written file can be reported under the block that holds its line. The labels are kept
// once each, from build to build: a block start is two numbers.
std::vector<std::string> g_labels;
struct BlockStart {
    size_t line = 0;
    size_t label = 0;  // in g_labels
};
std::vector<BlockStart> g_blockStarts;
// The label of the block opened last, not yet copied into XmlBlockLabel: a block's label is needed
// only when one of its lines has an error or a warning.
constexpr size_t kNoLabel = SIZE_MAX;
size_t g_pendingLabel = kNoLabel;

const std::string& CurrentBlockLabel() {
    if (g_pendingLabel != kNoLabel) {
        XmlBlockLabel = g_labels[g_pendingLabel];
        g_pendingLabel = kNoLabel;
    }
    return XmlBlockLabel;
}

// The label's place in g_labels, added when new. Labels are nearly always the program's constants:
// a small table remembers where each text was last found, checked by content before it is trusted.
size_t LabelIndex(std::string_view label) {
    struct Recent {
        const char* data = nullptr;
        size_t index = 0;
    };
    static Recent recent[16];
    Recent& slot = recent[(reinterpret_cast<uintptr_t>(label.data()) >> 3) % 16];
    if (slot.data == label.data() && g_labels[slot.index] == label) return slot.index;
    size_t index = 0;
    while (index < g_labels.size() && g_labels[index] != label) ++index;
    if (index == g_labels.size()) g_labels.emplace_back(label);
    slot = {label.data(), index};
    return index;
}
// The output line count at each numbered error: problems that the schema finds on a line already
// reported by the writer are not listed twice.
std::vector<size_t> g_errorLines;

char* WriteIndent(char* w, int indent) {
    constexpr size_t kFixed = 16;
    static constexpr char kBlanks[kFixed + 1] = "                ";
    const size_t n = size_t(std::max(0, indent));
    if (n > kFixed) {
        std::memset(w, ' ', n);
    } else {
        std::memcpy(w, kBlanks, kFixed);  // a fixed copy: the bytes past the indent are spare
    }
    return w + n;
}

// Tags and fixed lines are short: copied in a few fixed-size moves (overlapping at the end, never
// reading outside the text) rather than through a call per copy.
char* WriteBytes(char* w, std::string_view bytes) {
    const char* p = bytes.data();
    const size_t n = bytes.size();
    if (n >= 8) {
        for (size_t i = 0; i + 8 <= n; i += 8) std::memcpy(w + i, p + i, 8);
        std::memcpy(w + n - 8, p + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(w, p, 4);
        std::memcpy(w + n - 4, p + n - 4, 4);
    } else {
        for (size_t i = 0; i < n; ++i) w[i] = p[i];
    }
    return w + n;
}

// A line is counted once its CR LF is written: the errors of its value, recorded while it is being
// written, carry the count of the lines before it. `end` is past the CR LF.
void FinishLine(const char* end) {
    g_text.SetEnd(end);
    ++g_lineCount;
}

void EndLine(char* w) {
    w[0] = '\r';
    w[1] = '\n';
    FinishLine(w + 2);
}

// What the bytes of a value (Windows-1252) become in the file, which is UTF-8: printable ASCII as it
// stands, the markup characters escaped, every Latin-1 character as its two UTF-8 bytes, the characters
// of the code page outside Latin-1 as their nearest Latin-1 text, and control bytes as blanks (they
// are not allowed in XML 1.0 and would break the one-element-per-line layout). A byte becomes at most
// kMaxValueExpansion bytes ("&" is "&amp;"). `extra` counts the bytes written beyond the characters
// they stand for, so that a value's length in characters is its bytes less its extra.
constexpr size_t kMaxValueExpansion = 5;

struct Replacement {
    std::string_view text;  // as written in the file
    size_t chars;           // the characters the receiver reads
};
// Bytes 0x80..0x9F; the five that the code page leaves undefined are blanks.
constexpr Replacement kBeyondLatin1[32] = {
    {"EUR", 3}, {" ", 1}, {"'", 1}, {"f", 1}, {"\"", 1}, {"...", 3}, {"+", 1}, {"+", 1},           // 80-87
    {"^", 1}, {"o/oo", 4}, {"S", 1}, {"&lt;", 1}, {"OE", 2}, {" ", 1}, {"Z", 1}, {" ", 1},         // 88-8F
    {" ", 1}, {"'", 1}, {"'", 1}, {"\"", 1}, {"\"", 1}, {"\xC2\xB7", 1}, {"-", 1}, {"-", 1},       // 90-97
    {"~", 1}, {"TM", 2}, {"s", 1}, {"&gt;", 1}, {"oe", 2}, {" ", 1}, {"z", 1}, {"Y", 1},           // 98-9F
};
constexpr bool FitsExpansion() {
    for (const Replacement& r : kBeyondLatin1)
        if (r.text.size() > kMaxValueExpansion || r.chars > r.text.size()) return false;
    return true;
}
static_assert(FitsExpansion());

[[gnu::always_inline]] inline char* WriteValueByte(char* w, unsigned char u, size_t& extra) {
    if (u >= 32 && u <= 126) {
        switch (u) {
        case '&': std::memcpy(w, "&amp;", 5), extra += 4; return w + 5;
        case '<': std::memcpy(w, "&lt;", 4), extra += 3; return w + 4;
        case '>': std::memcpy(w, "&gt;", 4), extra += 3; return w + 4;
        default: *w = char(u); return w + 1;
        }
    }
    if (u > 0xA0) {
        w[0] = char(0xC0 | (u >> 6));
        w[1] = char(0x80 | (u & 0x3F));
        ++extra;
        return w + 2;
    }
    if (u >= 0x80 && u < 0xA0) {
        const Replacement& r = kBeyondLatin1[u - 0x80];
        std::memcpy(w, r.text.data(), r.text.size());
        extra += r.text.size() - r.chars;
        return w + r.text.size();
    }
    *w = ' ';  // control bytes, DEL and the no-break space
    return w + 1;
}

// Writes the text as the file holds it at `w` (room for kMaxValueExpansion times its size) and returns
// the end.
char* WriteCleanText(char* w, std::string_view text, size_t& extra) {
    for (const char c : text) w = WriteValueByte(w, static_cast<unsigned char>(c), extra);
    return w;
}

// The characters a written value stands for, as the program's texts hold them: the escapes read back
// and the UTF-8 of Latin-1 characters made single bytes again (messages show what the user typed).
std::string ReadableValue(std::string_view written) {
    std::string text;
    text.reserve(written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(written[i]);
        if (u == '&') {
            const size_t end = written.find(';', i);
            const std::string_view name = written.substr(i + 1, end - i - 1);
            text += name == "lt" ? '<' : name == "gt" ? '>' : '&';
            i = std::min(end, written.size() - 1);
        } else if ((u == 0xC2 || u == 0xC3) && i + 1 < written.size()) {
            text += char(((u & 0x03) << 6) | (static_cast<unsigned char>(written[++i]) & 0x3F));
        } else {
            text += char(u);
        }
    }
    return text;
}

// Where the character after the first `chars` characters of a written value starts: a cut never
// splits an escape or a letter's two bytes.
size_t ByteOffsetOfChar(std::string_view written, size_t chars) {
    size_t i = 0;
    for (; i < written.size() && chars > 0; --chars) {
        const unsigned char u = static_cast<unsigned char>(written[i]);
        if (u == '&') i = std::min(written.find(';', i), written.size() - 1) + 1;
        else i += u >= 0xC0 ? 2 : 1;
    }
    return std::min(i, written.size());
}

// A value as a message shows it: whole when short, else its first words and its length, so that a
// description of a thousand characters does not fill the error page.
std::string ValueForMessage(std::string_view written, size_t chars) {
    constexpr size_t kWhole = 100, kFirstWords = 60;
    if (chars <= kWhole) return ReadableValue(written);
    std::string start = ReadableValue(written.substr(0, ByteOffsetOfChar(written, kFirstWords)));
    const size_t wordEnd = start.find_last_of(' ');
    if (wordEnd != std::string::npos && wordEnd > kFirstWords / 2) start.resize(wordEnd);
    return start + "... : " + std::to_string(chars) + " caratteri";
}

// A field of basic Latin only is named as its notice of replaced letters names it: its value, whose letters
// that notice may have just spelt out longer or left out, is the user's field, not an element of the file.
std::string ElementNameForMessage(std::string_view tag) {
    const BasicLatinField* field = FindBasicLatinField(tag);
    return field ? "Campo \"" + std::string(field->name) + "\"" : std::string(tag);
}

// The errors of a cleaned value's length (in characters); reached only for a value that has one, so
// that the writers of every line carry none of its work. `lineNumber` names the invoice line whose
// value it is (0: none).
[[gnu::cold, gnu::noinline]] void ReportValueLength(std::string_view tag, std::string_view written, size_t chars,
                                                    int minLength, int maxLength, int lineNumber) {
    const int length = int(chars);
    const std::string owner = lineNumber > 0 ? " della riga " + std::to_string(lineNumber) : "";
    const std::string detail = " -> " + ElementNameForMessage(tag) + owner + " (" +
                               ValueForMessage(written, chars) + ") [" + std::to_string(minLength) + "..." +
                               std::to_string(maxLength) + "]";
    if (length < minLength) AddXmlError("Dimensione minima errata" + detail);
    if (length > maxLength) AddXmlError("Dimensione max errata" + detail);
    if (minLength > maxLength) AddXmlError("Dimensioni min > max" + detail);
}

[[gnu::cold, gnu::noinline]] void ReportMissingValue(std::string_view tag, int lineNumber) {
    AddXmlError("Dato obbligatorio -> " + ElementNameForMessage(tag) +
                (lineNumber > 0 ? " della riga " + std::to_string(lineNumber) : std::string()));
}

inline void CheckValueLength(std::string_view tag, std::string_view written, size_t chars, int minLength,
                             int maxLength, int lineNumber) {
    const int length = int(chars);
    if (length < minLength || length > maxLength || minLength > maxLength)
        ReportValueLength(tag, written, chars, minLength, maxLength, lineNumber);
}

// Bytes tested eight at a time, as one 64-bit word.
constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint64_t ZeroBytes(uint64_t x) { return (x - kEveryByte) & ~x & kHighBits; }

// Non-zero when one of the eight bytes is outside " ".."~" or is "<", "&" or ">".
[[gnu::always_inline]] inline uint64_t SpecialBytes(uint64_t x) {
    const uint64_t below = (x - kEveryByte * 0x20) & ~x & kHighBits;
    const uint64_t above = ((x + kEveryByte) | x) & kHighBits;
    return below | above | ZeroBytes(x ^ (kEveryByte * '<')) | ZeroBytes(x ^ (kEveryByte * '&')) |
           ZeroBytes(x ^ (kEveryByte * '>'));
}

// A value of 2..3 or 4..7 bytes: its first and last `sizeof(Half)` bytes (overlapping), tested as one
// word whose other bytes are plain, and copied as they stand when none of them needs care.
template <class Half>
[[gnu::always_inline]] inline bool CopyPlainShortValue(char* w, const char* p, size_t n) {
    constexpr unsigned kBits = 8 * sizeof(Half);
    constexpr uint64_t kPlainRest = kBits == 32 ? 0 : 0x6161616100000000ull;  // "aaaa" above two halves
    Half first, last;
    std::memcpy(&first, p, sizeof first);
    std::memcpy(&last, p + n - sizeof last, sizeof last);
    if (SpecialBytes(uint64_t(first) | uint64_t(last) << kBits | kPlainRest)) return false;
    std::memcpy(w, &first, sizeof first);
    std::memcpy(w + n - sizeof last, &last, sizeof last);
    return true;
}

[[gnu::noinline]] char* WriteSpecialBytes(char* w, const char* p, size_t n, size_t& extra) {
    for (size_t i = 0; i < n; ++i) w = WriteValueByte(w, static_cast<unsigned char>(p[i]), extra);
    return w;
}

// The value of an element written at `at` as WriteCleanText writes it; returns the end. Eight bytes
// at a time are copied as they stand when none of them needs care (nearly every byte of an invoice).
[[gnu::always_inline]] inline char* WriteElementValue(char* at, std::string_view value, size_t& extra) {
    char* w = at;
    const char* p = value.data();
    size_t n = value.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        if (SpecialBytes(x)) {
            w = WriteSpecialBytes(w, p, 8, extra);
        } else {
            std::memcpy(w, &x, 8);
            w += 8;
        }
    }
    if (n == 0) return w;
    // The last bytes: the value's last eight read at once (some already looked at, which at worst
    // sends a plain end the careful way), or a short value's first and last bytes as one word.
    bool special = false;
    if (value.size() >= 8) {
        uint64_t x;
        std::memcpy(&x, p + n - 8, 8);
        special = SpecialBytes(x) != 0;
        // While every byte so far was copied as it stands, the eight bytes go back in one copy: those
        // written already are written again the same.
        if (!special && w - at == p - value.data()) {
            std::memcpy(w + n - 8, &x, 8);
            return w + n;
        }
    } else if (n >= 4) {
        if (CopyPlainShortValue<uint32_t>(w, p, n)) return w + n;
        special = true;
    } else if (n >= 2) {
        if (CopyPlainShortValue<uint16_t>(w, p, n)) return w + n;
        special = true;
    } else {
        const unsigned char u = static_cast<unsigned char>(p[0]);
        special = u - 32u > 94u || u == '<' || u == '&' || u == '>';
    }
    if (special) return WriteSpecialBytes(w, p, n, extra);
    for (size_t i = 0; i < n; ++i) w[i] = p[i];
    return w + n;
}

// The value part of an element's line, written at `at` just after its start tag: cleaned straight into
// the buffer (unless the text is the writer's own number), outer blanks cut, its length in characters
// checked, cut to its largest length. Returns where the end tag goes, or null when an optional element
// has no value: then nothing of the line belongs to the text. A required element with no value is
// written empty, with an error.
[[gnu::always_inline]] inline char* WriteCheckedValue(char* at, std::string_view tag, std::string_view value,
                                                      int minLength, int maxLength, bool required, bool clean,
                                                      int lineNumber = 0) {
    size_t length;
    size_t extra = 0;  // bytes beyond the characters: escapes and two-byte letters
    if (clean) {
        char* end = WriteElementValue(at, value, extra);
        while (end > at && end[-1] == ' ') --end;
        char* first = at;
        while (first < end && *first == ' ') ++first;
        if (first > at) std::memmove(at, first, size_t(end - first));
        length = size_t(end - first);
    } else {
        length = size_t(WriteBytes(at, value) - at);
    }
    const size_t chars = length - extra;
    if (length == 0) {
        if (!required) return nullptr;
        ReportMissingValue(tag, lineNumber);
    } else {
        CheckValueLength(tag, std::string_view(at, length), chars, minLength, maxLength, lineNumber);
    }
    const size_t most = size_t(std::max(0, maxLength));
    if (chars <= most) return at + length;
    return at + (extra == 0 ? most : ByteOffsetOfChar(std::string_view(at, length), most));
}

// The notices of the basic Latin fields given in this build: a unit or a reference repeated on every line of
// a long invoice is told once.
std::vector<std::string> g_basicLatinNotices;

bool HasHighByte(std::string_view value) {
    return std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A value of a field of basic Latin only, through the typed-text routine with that rule: the text to write
// (every other letter as its basic Latin form, a character with none left out), the change told as a warning,
// a refusal as an error naming the field; each notice once per build.
[[gnu::cold, gnu::noinline]] std::string_view BasicLatinValue(const BasicLatinField& field, std::string_view value,
                                                              std::string& text) {
    std::string notice;
    const bool accepted =
        core::TypedTextForRecord(platform::ToQt(value), std::string(field.name), core::RefusedCharacters::RefuseText,
                                 text, notice, {}, core::TextRule::BasicLatin);
    if (!notice.empty() &&
        std::find(g_basicLatinNotices.begin(), g_basicLatinNotices.end(), notice) == g_basicLatinNotices.end()) {
        g_basicLatinNotices.push_back(notice);
        if (accepted)
            AddXmlWarning(notice);
        else
            AddXmlError(notice);
    }
    return text;
}

// The element's line: start tag, the value, end tag.
void WriteElement(int indent, std::string_view tag, std::string_view value, int minLength, int maxLength,
                  bool required) {
    std::string basic;
    if (HasHighByte(value))
        if (const BasicLatinField* field = FindBasicLatinField(tag)) value = BasicLatinValue(*field, value, basic);
    char* const line =
        g_text.Reserve(size_t(std::max(0, indent)) + 2 * tag.size() + 5 + kMaxValueExpansion * value.size() + 2);
    char* w = WriteIndent(line, indent);
    *w++ = '<';
    w = WriteBytes(w, tag);
    *w++ = '>';
    w = WriteCheckedValue(w, tag, value, minLength, maxLength, required, true);
    if (!w) return;
    *w++ = '<';
    *w++ = '/';
    w = WriteBytes(w, tag);
    *w++ = '>';
    EndLine(w);
}

// The same line with a tag made once: its start and end copied as fixed-size runs.
[[gnu::always_inline]] inline void WriteElement(const XmlTag& tag, std::string_view value, int minLength,
                                                int maxLength, bool required, bool clean, int lineNumber = 0) {
    if (value.empty() && !required) return;  // the optional elements that most lines leave out
    std::string basic;
    if (tag.BasicLatin() && HasHighByte(value)) value = BasicLatinValue(*tag.BasicLatin(), value, basic);
    char* const line = g_text.Reserve(tag.OpenSize() + kMaxValueExpansion * value.size() + tag.CloseSize());
    std::memcpy(line, tag.Open(), XmlTag::kOpenRoom);
    char* const w = WriteCheckedValue(line + tag.OpenSize(), tag.Name(), value, minLength, maxLength, required, clean,
                                      lineNumber);
    if (!w) return;
    std::memcpy(w, tag.Close(), XmlTag::kCloseRoom);
    FinishLine(w + tag.CloseSize());
}

}  // namespace

void WriteXmlLine(int indent, std::string_view text) {
    char* w = g_text.Reserve(size_t(std::max(0, indent)) + text.size() + 2);
    w = WriteIndent(w, indent);
    w = WriteBytes(w, text);
    EndLine(w);
}

void WriteXmlLine(const XmlFixedLine& line) {
    char* const w = g_text.Reserve(line.Size());
    std::memcpy(w, line.Bytes(), XmlFixedLine::kRoom);
    FinishLine(w + line.Size());
}

void OpenXmlBlock(int indent, std::string_view startTag, std::string_view blockLabel) {
    WriteXmlLine(indent, startTag);
    SetXmlBlockLabel(blockLabel);
}

void OpenXmlBlock(const XmlFixedLine& startTag, XmlLabel& blockLabel) {
    WriteXmlLine(startTag);
    SetXmlBlockLabel(blockLabel);
}

void SetXmlBlockLabel(std::string_view blockLabel) {
    g_pendingLabel = LabelIndex(blockLabel);
    g_blockStarts.push_back({g_lineCount, g_pendingLabel});
}

void SetXmlBlockLabel(XmlLabel& blockLabel) {
    // The list of labels only grows: a label's place, once found, stays its own.
    if (blockLabel.m_index == SIZE_MAX) blockLabel.m_index = LabelIndex(blockLabel.m_text);
    g_pendingLabel = blockLabel.m_index;
    g_blockStarts.push_back({g_lineCount, g_pendingLabel});
}

std::string XmlBlockLabelOfLine(int lineNumber) {
    // The last block opened on or before the line (its start tag is the line count when opened).
    auto it = std::upper_bound(g_blockStarts.begin(), g_blockStarts.end(), size_t(std::max(lineNumber, 0)),
                               [](size_t line, const BlockStart& start) { return line < start.line; });
    return it == g_blockStarts.begin() ? std::string() : g_labels[std::prev(it)->label];
}

bool IsXmlErrorNearLine(int lineNumber) {
    // A check runs just before or just after its element's line is written.
    for (const size_t line : g_errorLines)
        if (int(line) == lineNumber || int(line) + 1 == lineNumber) return true;
    return false;
}

void WriteRequiredElement(int indent, std::string_view tag, std::string_view value, int minLength, int maxLength) {
    WriteElement(indent, tag, value, minLength, maxLength, true);
}

void WriteOptionalElement(int indent, std::string_view tag, std::string_view value, int minLength, int maxLength) {
    WriteElement(indent, tag, value, minLength, maxLength, false);
}

void WriteRequiredElement(const XmlTag& tag, std::string_view value, int minLength, int maxLength) {
    WriteElement(tag, value, minLength, maxLength, true, true);
}

void WriteOptionalElement(const XmlTag& tag, std::string_view value, int minLength, int maxLength) {
    WriteElement(tag, value, minLength, maxLength, false, true);
}

void WriteRequiredLineElement(const XmlTag& tag, std::string_view value, int minLength, int maxLength,
                              int lineNumber) {
    WriteElement(tag, value, minLength, maxLength, true, true, lineNumber);
}

void WriteOptionalLineElement(const XmlTag& tag, std::string_view value, int minLength, int maxLength,
                              int lineNumber) {
    WriteElement(tag, value, minLength, maxLength, false, true, lineNumber);
}

void WriteRequiredElement(const XmlTag& tag, const XmlNumber& number, int minLength, int maxLength) {
    WriteElement(tag, number.View(), minLength, maxLength, true, false);
}

void WriteOptionalElement(const XmlTag& tag, const XmlNumber& number, int minLength, int maxLength) {
    WriteElement(tag, number.View(), minLength, maxLength, false, false);
}

void AddXmlError(const std::string& message) { AddXmlErrorInBlock(CurrentBlockLabel(), message); }

void AddXmlErrorInBlock(const std::string& blockLabel, const std::string& message) {
    ++EInvoiceErrorCount;
    g_errorLines.push_back(g_lineCount);
    XmlErrorLines.push_back(std::to_string(EInvoiceErrorCount) + " -> " + blockLabel + " - " + message);
}

void AddXmlWarning(const std::string& message) { AddXmlWarningInBlock(CurrentBlockLabel(), message); }

void AddXmlWarningInBlock(const std::string& blockLabel, const std::string& message) {
    XmlErrorLines.push_back("Attenzione! -> " + blockLabel + " - " + message);
}

std::string CleanXmlText(std::string_view text) {
    std::string s(kMaxValueExpansion * text.size(), ' ');
    size_t extra = 0;
    s.resize(size_t(WriteCleanText(s.data(), text, extra) - s.data()));
    return s;
}

std::string XmlMessageText(std::string_view utf8) {
    std::string text = platform::Utf8ToCp1252(utf8);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

XmlNumber XmlAmount(int typeCode, double value) {
    // No thousands separator, whatever the setting; the decimal mark is a point.
    XmlNumber number;
    core::FormatDecimalNumberText(number.m_number, typeCode, value, '.');
    return number;
}

XmlNumber XmlUnitsNumber(int64_t units) {
    XmlNumber number;
    char* const text = number.m_number.bytes;
    const bool negative = units < 0;
    const uint64_t magnitude = negative ? uint64_t(-(units + 1)) + 1 : uint64_t(units);
    // Written from the right: eight decimals, the point, the whole part, the sign.
    int end = core::NumberText::kDigitsEnd;
    int pos = int(core::WriteLastDigits(text + end, magnitude % 100000000, 8) - text);
    while (end > pos + 2 && text[end - 1] == '0') --end;
    text[--pos] = '.';
    pos = int(core::WriteAllDigits(text + pos, magnitude / 100000000) - text);
    if (negative) text[--pos] = '-';
    number.m_number.begin = pos;
    number.m_number.end = end;
    return number;
}

XmlNumber XmlAmountOrEmpty(int typeCode, double value) {
    if (std::fabs(value) <= 9e-7) return {};
    if (typeCode == 0 && std::round(value) == 0) return {};
    return XmlAmount(typeCode, value);
}

std::string FormatXmlAmount(int typeCode, double value) { return std::string(XmlAmount(typeCode, value).View()); }

std::string FormatXmlAmountOrEmpty(int typeCode, double value) {
    return std::string(XmlAmountOrEmpty(typeCode, value).View());
}

namespace {
void CheckPercentRange(double value, std::string_view text) {
    if (value > 100 || value < 0) AddXmlError("Valore della percentuale errato (" + std::string(text) + ")");
}
}  // namespace

XmlNumber XmlPercent(double value) {
    XmlNumber text = XmlAmount(12, value);
    CheckPercentRange(value, text);
    return text;
}

XmlNumber XmlPercentOrEmpty(double value) {
    XmlNumber text = XmlAmountOrEmpty(12, value);
    CheckPercentRange(value, text);
    return text;
}

XmlNumber XmlVatRate(double vatCode) { return XmlPercent(core::GetVatRateOfCode(vatCode)); }

std::string FormatXmlPercent(double value) { return std::string(XmlPercent(value).View()); }
std::string FormatXmlPercentOrEmpty(double value) { return std::string(XmlPercentOrEmpty(value).View()); }
std::string FormatXmlVatRate(double vatCode) { return std::string(XmlVatRate(vatCode).View()); }

std::string FormatXmlDate(const std::string& dateText) {
    if (core::IsBlank(dateText)) return "";
    return core::DateTextToIsoDate(dateText);
}

std::string FormatXmlDateTime(const std::string& dateText, const std::string& hoursText,
                              const std::string& minutesText) {
    if (core::IsBlank(dateText)) return "";
    const std::string date = core::DateTextToIsoDate(dateText);
    // A text that is no date gives no date-time rather than a time glued to nothing.
    if (date.empty()) return "";
    return date + "T" + core::TwoDigits(core::TextToIntDef(hoursText)) + ":" +
           core::TwoDigits(core::TextToIntDef(minutesText)) + PickByFormatVersion(":00Z", ":00");
}

double ParseXmlNumber(const std::string& text) {
    if (core::IsBlank(text)) return 0;
    bool failed = false;
    const double value = core::ParseStoredReal(core::TrimBlanks(text), failed);
    if (failed) {
        AddXmlError("Valore numerico errato");
        return 0;
    }
    return value;
}

std::string LeadingCode1(const std::string& text) { return core::TrimBlanks(text.substr(0, 1)); }
std::string LeadingCode2(const std::string& text) { return core::TrimBlanks(text.substr(0, 2)); }
std::string LeadingCode4(const std::string& text) { return core::TrimBlanks(text.substr(0, 4)); }

std::string PickByFormatVersion(const std::string& forVersion10, const std::string& forLaterVersions) {
    return core::EInvoiceFormatVersion <= 0 ? forVersion10 : forLaterVersions;
}

int PickByFormatVersion(int forVersion10, int forLaterVersions) {
    return core::EInvoiceFormatVersion <= 0 ? forVersion10 : forLaterVersions;
}

std::string XmlLineText(int lineNumber) {
    const std::vector<size_t>& starts = LineStarts();
    if (lineNumber < 1 || lineNumber > int(starts.size())) return "";
    const size_t start = starts[size_t(lineNumber - 1)];
    const size_t end = size_t(lineNumber) < starts.size() ? starts[size_t(lineNumber)] : g_text.Size();
    return std::string(g_text.View().substr(start, end - start - 2));
}

int XmlOutputLineCount() { return int(g_lineCount); }

std::vector<std::string> XmlOutputLines() {
    std::vector<std::string> lines;
    const int count = int(LineStarts().size());
    lines.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) lines.push_back(XmlLineText(i));
    return lines;
}

std::string_view XmlOutputText() { return g_text.View(); }

void ClearXmlOutput() {
    CurrentBlockLabel();  // the label stays what it was, as the output goes
    g_text.Resize(0);
    g_lineCount = 0;
    g_lineStarts.clear();
    g_lineStartsOfSize = SIZE_MAX;
    g_blockStarts.clear();
    g_errorLines.clear();
}

void StartXmlBuild() {
    EInvoiceErrorCount = 0;
    NaturaWritten = false;
    // The buffers keep the memory of the last build: a long invoice built again allocates nothing.
    ClearXmlOutput();
    XmlBlockLabel.clear();
    XmlErrorLines.clear();
    g_basicLatinNotices.clear();
    XmlErrorLines.push_back(EInvoiceFormCaption);
    XmlErrorLines.push_back("");
    XmlErrorLines.push_back("");
}

namespace {

// What XmlWriterStateKeeper set aside, innermost last.
struct KeptWriterState {
    OutputBuffer text;
    size_t lineCount = 0;
    std::vector<size_t> lineStarts;
    size_t lineStartsOfSize = SIZE_MAX;
    std::vector<BlockStart> blockStarts;
    size_t pendingLabel = kNoLabel;
    std::vector<size_t> errorLines;
    std::vector<std::string> basicLatinNotices;
    std::string blockLabel;
    std::vector<std::string> errors;
    int errorCount = 0;
    bool naturaWritten = false;
};
std::vector<KeptWriterState> g_keptWriterStates;

}  // namespace

XmlWriterStateKeeper::XmlWriterStateKeeper() {
    KeptWriterState& k = g_keptWriterStates.emplace_back();
    k.text = std::exchange(g_text, OutputBuffer{});
    k.lineCount = std::exchange(g_lineCount, 0);
    k.lineStarts = std::exchange(g_lineStarts, {});
    k.lineStartsOfSize = std::exchange(g_lineStartsOfSize, SIZE_MAX);
    k.blockStarts = std::exchange(g_blockStarts, {});
    k.pendingLabel = std::exchange(g_pendingLabel, kNoLabel);
    k.errorLines = std::exchange(g_errorLines, {});
    k.basicLatinNotices = std::exchange(g_basicLatinNotices, {});
    k.blockLabel = std::exchange(XmlBlockLabel, {});
    k.errors = std::exchange(XmlErrorLines, {});
    k.errorCount = std::exchange(EInvoiceErrorCount, 0);
    k.naturaWritten = std::exchange(NaturaWritten, false);
}

XmlWriterStateKeeper::~XmlWriterStateKeeper() {
    KeptWriterState& k = g_keptWriterStates.back();
    g_text = std::move(k.text);
    g_lineCount = k.lineCount;
    g_lineStarts = std::move(k.lineStarts);
    g_lineStartsOfSize = k.lineStartsOfSize;
    g_blockStarts = std::move(k.blockStarts);
    g_pendingLabel = k.pendingLabel;
    g_errorLines = std::move(k.errorLines);
    g_basicLatinNotices = std::move(k.basicLatinNotices);
    XmlBlockLabel = std::move(k.blockLabel);
    XmlErrorLines = std::move(k.errors);
    EInvoiceErrorCount = k.errorCount;
    NaturaWritten = k.naturaWritten;
    g_keptWriterStates.pop_back();
}

platform::FileResult SaveXmlOutput(const std::string& path) { return SaveXmlText(path, XmlOutputText()); }

platform::FileResult SaveXmlText(const std::string& path, std::string_view text) {
    return platform::SaveWholeFile(path, text);
}

}  // namespace einvoice
