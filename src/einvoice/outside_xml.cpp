#include "einvoice/outside_xml.h"

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/chosen_file.h"
#include "core/number_format.h"
#include "einvoice/xml_tree.h"

#include "platform/cp1252.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

// The parse under way: the handlers of the tree builder that ours stand in front of, the depth
// reached and the first refusal. libxml2 hands its callbacks the parser context only, so the guard
// of the running parse is kept here (parsing is not reentrant on one thread).
struct ParseGuard {
    xmlParserCtxtPtr context = nullptr;
    XmlLimits limits = kOwnXmlLimits;
    int depth = 0;
    int nodes = 0;  // elements, comments, processing instructions and CDATA sections
    int attributes = 0;
    int namespaces = 0;
    int refusal = 0;
    int line = 0;
    int column = 0;
    startElementNsSAX2Func startElement = nullptr;
    endElementNsSAX2Func endElement = nullptr;
    commentSAXFunc comment = nullptr;
    processingInstructionSAXFunc instruction = nullptr;
    cdataBlockSAXFunc cdata = nullptr;
    attributeDeclSAXFunc attributeDecl = nullptr;
    internalSubsetSAXFunc internalSubset = nullptr;
};

thread_local ParseGuard* t_guard = nullptr;

void Refuse(int refusal) {
    ParseGuard& g = *t_guard;
    if (g.refusal == 0) {
        g.refusal = refusal;
        g.line = xmlSAX2GetLineNumber(g.context);
        g.column = xmlSAX2GetColumnNumber(g.context);
    }
    xmlStopParser(g.context);
}

void OnEntityDeclaration(void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    Refuse(kXmlEntityDeclared);
}

void OnUnparsedEntityDeclaration(void*, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
    Refuse(kXmlEntityDeclared);
}

// Adds `more` to a count; false (the parse refused with `refusal`) when that takes it past `limit`.
bool Count(int& count, int more, int limit, int refusal) {
    if (more <= limit - count) {
        count += more;
        return true;
    }
    Refuse(refusal);
    return false;
}

void OnStartElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                    const xmlChar** namespaces, int attributeCount, int defaultedCount, const xmlChar** attributes) {
    ParseGuard& g = *t_guard;
    const XmlLimits& l = g.limits;
    // The counts of the tag's own text were checked before the parse; those with the attributes a
    // document type adds by default are checked here.
    int onElement = 0;
    if (!Count(g.depth, 1, l.depth, kXmlTooDeep) || !Count(g.nodes, 1, l.elements, kXmlTooManyElements) ||
        !Count(onElement, attributeCount, l.attributesPerElement, kXmlTooManyAttributesOnElement) ||
        !Count(g.attributes, attributeCount, l.attributes, kXmlTooManyAttributes) ||
        !Count(g.namespaces, namespaceCount, l.namespaces, kXmlTooManyNamespaces))
        return;
    g.startElement(context, name, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                   attributes);
}

void OnComment(void* context, const xmlChar* text) {
    ParseGuard& g = *t_guard;
    if (Count(g.nodes, 1, g.limits.elements, kXmlTooManyElements)) g.comment(context, text);
}

void OnProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) {
    ParseGuard& g = *t_guard;
    if (Count(g.nodes, 1, g.limits.elements, kXmlTooManyElements)) g.instruction(context, target, data);
}

void OnCdata(void* context, const xmlChar* text, int length) {
    ParseGuard& g = *t_guard;
    if (Count(g.nodes, 1, g.limits.elements, kXmlTooManyElements)) g.cdata(context, text, length);
}

// Each attribute a document type declares may be added to every element it names.
void OnAttributeDeclaration(void* context, const xmlChar* element, const xmlChar* name, int type, int def,
                            const xmlChar* defaultValue, xmlEnumerationPtr values) {
    ParseGuard& g = *t_guard;
    if (Count(g.attributes, 1, g.limits.attributes, kXmlTooManyAttributes))
        g.attributeDecl(context, element, name, type, def, defaultValue, values);
    else
        xmlFreeEnumeration(values);
}

void OnEndElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri) {
    ParseGuard& g = *t_guard;
    --g.depth;
    g.endElement(context, name, prefix, uri);
}

// The parser tells of a document type once it has read its name and outside identifiers, standing on
// what follows them: "[" opens the internal part, which is refused before a byte of it is read.
void OnDocumentType(void* context, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
    ParseGuard& g = *t_guard;
    const xmlParserInputPtr input = g.context->input;
    if (input && input->cur < input->end && *input->cur == '[') {
        Refuse(kXmlInternalSubset);
        return;
    }
    g.internalSubset(context, name, externalId, systemId);
}

struct ContextFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// ---- the encoding, decided once

// How the text starts, as libxml2 tells encodings apart by their first bytes.
enum class XmlStart { SingleBytes, Utf8Mark, Utf16Le, Utf16Be, Utf32, Ebcdic };

XmlStart StartOf(std::string_view bytes, size_t& mark) {
    const auto head = [&bytes](std::string_view h) { return bytes.substr(0, h.size()) == h; };
    using namespace std::string_view_literals;
    mark = 0;
    if (head("\xEF\xBB\xBF"sv)) {
        mark = 3;
        return XmlStart::Utf8Mark;
    }
    // UTF-32 with its mark, either order (libxml2 takes the little-endian one for UTF-16 and then finds
    // the character 0), and without, in any of the four orders libxml2 recognises.
    if (head("\xFF\xFE\0\0"sv) || head("\0\0\xFE\xFF"sv) || head("\0\0\0<"sv) || head("<\0\0\0"sv) ||
        head("\0\0<\0"sv) || head("\0<\0\0"sv))
        return XmlStart::Utf32;
    if (head("\xFE\xFF"sv) || head("\xFF\xFE"sv)) mark = 2;
    if (head("\xFE\xFF"sv) || head("\0<\0?"sv)) return XmlStart::Utf16Be;
    if (head("\xFF\xFE"sv) || head("<\0?\0"sv)) return XmlStart::Utf16Le;
    if (head("\x4C\x6F\xA7\x94"sv)) return XmlStart::Ebcdic;
    return XmlStart::SingleBytes;
}

// The characters of the text after its mark, one by one, as far as the XML declaration needs them:
// the code of each, or -1 past the end.
class StartReader {
public:
    StartReader(std::string_view bytes, XmlStart start) : m_bytes(bytes), m_start(start) {}
    long At(size_t k) const {
        if (m_start != XmlStart::Utf16Le && m_start != XmlStart::Utf16Be)
            return k < m_bytes.size() ? long(static_cast<unsigned char>(m_bytes[k])) : -1;
        if (k >= m_bytes.size() / 2) return -1;
        const long a = static_cast<unsigned char>(m_bytes[2 * k]), b = static_cast<unsigned char>(m_bytes[2 * k + 1]);
        return m_start == XmlStart::Utf16Le ? a | b << 8 : a << 8 | b;
    }

private:
    std::string_view m_bytes;
    XmlStart m_start;
};

bool IsXmlBlank(long c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding the XML declaration names, read as the declaration's grammar has it (any number of
// blanks between its parts); empty when the text has no declaration, names none or is not written as
// one (the parser then refuses the text as it reads it).
std::string DeclaredEncodingOf(const StartReader& r) {
    size_t i = 0;
    for (const char c : std::string_view("<?xml"))
        if (r.At(i++) != c) return {};
    if (!IsXmlBlank(r.At(i))) return {};
    for (;;) {
        while (IsXmlBlank(r.At(i))) ++i;
        std::string name;
        for (long c = r.At(i); (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); c = r.At(++i)) name += char(c);
        if (name.empty()) return {};
        while (IsXmlBlank(r.At(i))) ++i;
        if (r.At(i++) != '=') return {};
        while (IsXmlBlank(r.At(i))) ++i;
        const long quote = r.At(i++);
        if (quote != '"' && quote != '\'') return {};
        std::string value;
        for (long c = r.At(i); c != quote; c = r.At(++i)) {
            if (c < 0 || c == '<' || c == '>') return {};
            // An encoding's name is a few ASCII letters, digits and signs: anything longer or else is no
            // name any converter knows, and the message shows it cut.
            if (value.size() < 41) value += c > ' ' && c < 0x7F ? char(c) : '?';
        }
        ++i;
        if (name == "encoding") {
            for (char& c : value) c = c == '_' ? '-' : char(std::toupper(static_cast<unsigned char>(c)));
            return value;
        }
    }
}

// The encodings read one byte to a character, converted with libxml2's own converters: ASCII, Latin-1,
// the ISO-8859 family and Windows' 125x pages. No invoice or notification is written in another.
bool IsSingleByteEncoding(const std::string& name) {
    static const char* const kNames[] = {"US-ASCII", "ASCII", "ISO-LATIN-1", "LATIN1"};
    if (std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames)) return true;
    for (const std::string_view family : {"ISO-8859-", "ISO8859-", "WINDOWS-125", "CP125"}) {
        if (name.size() > family.size() && name.compare(0, family.size(), family) == 0 &&
            std::all_of(name.begin() + ptrdiff_t(family.size()), name.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

bool IsUtf8Name(const std::string& name) { return name.empty() || name == "UTF-8" || name == "UTF8"; }

const char* const kReadEncodings = "si leggono UTF-8, UTF-16, ISO-8859 e Windows-125x";

std::string ShownEncodingName(const std::string& name) {
    return name.size() > 40 ? name.substr(0, 40) + "..." : name;
}

// Where the character at `at` of a text stands: its line and its position on the line, both from 1.
std::pair<int, int> PositionOf(std::string_view utf8, size_t at) {
    int line = 1;
    size_t lineStart = 0;
    for (size_t k = 0; k < at && k < utf8.size(); ++k)
        if (utf8[k] == '\n') {
            ++line;
            lineStart = k + 1;
        }
    int column = 1;
    for (size_t k = lineStart; k < at && k < utf8.size(); ++k)
        if (!IsUtf8Continuation(static_cast<unsigned char>(utf8[k]))) ++column;
    return {line, column};
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A byte that is no character of the text's encoding, or the character 0 (which no XML holds, and which
// at the start of the converted text would make the parser guess another encoding): refused where it is.
bool RefuseCharacter(const std::string& utf8, XmlProblem* problem) {
    if (problem) {
        const auto [line, column] = PositionOf(utf8, utf8.size());
        *problem = XmlProblem{line, "carattere non valido nella codifica del testo", column, XML_ERR_INVALID_CHAR};
    }
    return false;
}

bool ConvertUtf16(std::string_view bytes, bool littleEndian, std::string& utf8, XmlProblem* problem) {
    utf8.clear();
    utf8.reserve(bytes.size());
    const auto unit = [&](size_t k) -> char32_t {
        const char32_t a = static_cast<unsigned char>(bytes[2 * k]), b = static_cast<unsigned char>(bytes[2 * k + 1]);
        return littleEndian ? a | b << 8 : a << 8 | b;
    };
    const size_t n = bytes.size() / 2;
    for (size_t k = 0; k < n; ++k) {
        char32_t c = unit(k);
        if (c >= 0xD800 && c <= 0xDBFF && k + 1 < n && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(++k) - 0xDC00);
        else if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))
            return RefuseCharacter(utf8, problem);
        AppendUtf8(utf8, c);
    }
    if (bytes.size() % 2 != 0) return RefuseCharacter(utf8, problem);
    return true;
}

struct BufferFree {
    void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};

enum class Conversion { Done, NoConverter, BadCharacter };

// A single-byte encoding through libxml2's converter of that name, byte by byte once (a table of the 256
// characters), so that the text reads as the parser would read it.
Conversion ConvertSingleBytes(std::string_view bytes, const std::string& name, std::string& utf8,
                              XmlProblem* problem) {
    std::array<std::string, 256> table;
    {
        std::vector<XmlProblem> ignored;
        const XmlErrorCapture capture(&ignored, 0);  // a byte without a character is told below
        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.c_str());
        if (!handler) return Conversion::NoConverter;
        for (int b = 1; b < 256; ++b) {
            const std::unique_ptr<xmlBuffer, BufferFree> in(xmlBufferCreate()), out(xmlBufferCreate());
            if (!in || !out) break;
            const xmlChar byte = xmlChar(b);
            xmlBufferAdd(in.get(), &byte, 1);
            if (xmlCharEncInFunc(handler, out.get(), in.get()) > 0 && xmlBufferLength(in.get()) == 0)
                table[size_t(b)].assign(reinterpret_cast<const char*>(xmlBufferContent(out.get())),
                                        size_t(xmlBufferLength(out.get())));
        }
        xmlCharEncCloseFunc(handler);
    }
    utf8.clear();
    utf8.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const std::string& character = table[static_cast<unsigned char>(c)];
        if (character.empty()) {
            RefuseCharacter(utf8, problem);
            return Conversion::BadCharacter;
        }
        utf8 += character;
    }
    return Conversion::Done;
}

bool RefuseEncoding(const std::string& reason, XmlProblem* problem) {
    if (problem) *problem = XmlProblem{1, reason, 1, kXmlEncodingRefused};
    return false;
}

// ---- the counts of each start tag, taken from the text before the parse

static_assert(kOutsideXmlMaxTextBytes == XML_MAX_TEXT_LENGTH, "the longest text libxml2 keeps without XML_PARSE_HUGE");

struct TagScan {
    int refusal = 0;
    int line = 0;
    int column = 0;
};

// The start tags of the text (UTF-8, as the parser reads it), with what only looks like one skipped:
// comments, CDATA sections, instructions, declarations and quoted values.
class StartTagScanner {
public:
    StartTagScanner(std::string_view text, const XmlLimits& limits)
        : m_t(text), m_n(text.size()), m_limits(limits) {}

    // The first start tag with more attributes or namespace declarations than the limits allow, the
    // first text longer than libxml2 keeps (between tags, in a value, a comment, a CDATA section or an
    // instruction), or a document type's internal part, which the parser refuses where it begins.
    TagScan Run() const {
        size_t i = 0;
        size_t textFrom = 0;  // where the text between the last tag and the next begins
        while ((i = m_t.find('<', i)) < m_n) {
            if (TooLong(textFrom, i)) return Refusal(kXmlTextTooLong, textFrom);
            const size_t from = i;
            if (StartsWith(i, "<!--")) {
                i = After(i + 4, "-->");
                if (TooLong(from + 4, i - 3)) return Refusal(kXmlTextTooLong, from);
            } else if (StartsWith(i, "<![CDATA[")) {
                i = After(i + 9, "]]>");
                if (TooLong(from + 9, i - 3)) return Refusal(kXmlTextTooLong, from);
            } else if (StartsWith(i, "<?")) {
                i = After(i + 2, "?>");
                if (TooLong(from + 2, i - 2)) return Refusal(kXmlTextTooLong, from);
            } else if (StartsWith(i, "<!")) {
                const bool documentType = StartsWith(i, "<!DOCTYPE");
                i = AfterDeclarationStart(i + 2);
                if (documentType && i <= m_n && m_t[i - 1] == '[') return Refusal(kXmlInternalSubset, i - 1);
            } else if (StartsWith(i, "</")) {
                i = After(i + 2, ">");
            } else if (const auto [refusal, at] = CheckTag(++i); refusal != 0) {
                return Refusal(refusal, at);
            }
            textFrom = std::min(i, m_n);
        }
        // A text the file ends in (never closed): the parser would stop at its length before its end.
        if (TooLong(textFrom, m_n)) return Refusal(kXmlTextTooLong, textFrom);
        return {};
    }

private:
    bool StartsWith(size_t at, std::string_view what) const { return m_t.compare(at, what.size(), what) == 0; }
    size_t After(size_t from, std::string_view end) const {
        const size_t at = m_t.find(end, from);
        return at < m_n ? at + end.size() : m_n;
    }
    // A declaration ("<!DOCTYPE", "<!ATTLIST", ...) up to its ">" or "[", its quoted texts skipped.
    size_t AfterDeclarationStart(size_t i) const {
        for (char quote = 0; i < m_n; ++i) {
            const char c = m_t[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>' || c == '[') {
                return i + 1;
            }
        }
        return m_n + 1;
    }
    bool EndsName(char c) const { return IsXmlBlank(c) || c == '>' || c == '/' || c == '<'; }
    // Whether the text from `from` to `to` is longer than one text may be (a span cut short by the
    // text's end counts to the end).
    bool TooLong(size_t from, size_t to) const {
        return std::min(to, m_n) > from && std::min(to, m_n) - from > size_t(m_limits.textBytes);
    }
    // Scans the tag whose name starts at `i`, leaving `i` past what was scanned (past its end when it is
    // well-formed); the refusal and the position of the first attribute, namespace declaration or value
    // beyond the limits, if any. A tag that is not well-formed ends the scan of that tag: the parser
    // refuses it.
    std::pair<int, size_t> CheckTag(size_t& i) const {
        while (i < m_n && !EndsName(m_t[i])) ++i;
        int attributes = 0, namespaces = 0;
        for (;;) {
            while (i < m_n && IsXmlBlank(m_t[i])) ++i;
            const size_t start = i;
            while (i < m_n && !EndsName(m_t[i]) && m_t[i] != '=') ++i;
            const bool declaration = StartsWith(start, "xmlns") && (i - start == 5 || m_t[start + 5] == ':');
            while (i < m_n && IsXmlBlank(m_t[i])) ++i;
            if (i == start) {
                if (StartsWith(i, "/>"))
                    i += 2;
                else if (StartsWith(i, ">"))
                    ++i;
                return {0, 0};
            }
            if (i >= m_n || m_t[i] != '=') return {0, 0};
            ++i;
            while (i < m_n && IsXmlBlank(m_t[i])) ++i;
            if (i >= m_n || (m_t[i] != '"' && m_t[i] != '\'')) return {0, 0};
            const size_t value = i + 1;
            i = After(value, std::string_view(&m_t[i], 1));
            if (TooLong(value, i - 1)) return {kXmlTextTooLong, value};
            if (declaration && ++namespaces > m_limits.namespaces) return {kXmlTooManyNamespaces, start};
            if (!declaration && ++attributes > m_limits.attributesPerElement)
                return {kXmlTooManyAttributesOnElement, start};
        }
    }
    TagScan Refusal(int refusal, size_t at) const {
        const auto [line, column] = PositionOf(m_t, at);
        return TagScan{refusal, line, column};
    }

    std::string_view m_t;
    size_t m_n;
    const XmlLimits& m_limits;
};

TagScan ScanStartTags(std::string_view text, const XmlLimits& limits) {
    if (limits.attributesPerElement == INT_MAX && limits.namespaces == INT_MAX && limits.textBytes == INT_MAX)
        return {};
    return StartTagScanner(text, limits).Run();
}

// ---- the text handed to the parser, in pieces

// libxml2 asks for the text a few kilobytes at a time. Once it has met a fatal error the text ends there
// for it: it goes on over what it holds already (a few kilobytes, a few thousand messages at most) and
// stops, where it would otherwise go through the whole file telling each damaged byte.
struct TextFeed {
    std::string_view text;
    size_t at = 0;
    const XmlErrorCapture* errors = nullptr;
    ParseGuard* guard = nullptr;

    static int Read(void* context, char* buffer, int length) {
        auto* self = static_cast<TextFeed*>(context);
        if (self->errors->FatalSeen() || self->guard->refusal != 0 || length <= 0) return 0;
        const size_t n = std::min(size_t(length), self->text.size() - self->at);
        std::memcpy(buffer, self->text.data() + self->at, n);
        self->at += n;
        return int(n);
    }
};

// The messages of one parse kept at most: the first fatal one is the cause; a few after it and the
// warnings before it are enough for whoever looks further.
constexpr size_t kKeptParseMessages = 20;

}  // namespace

bool DecodeXmlText(std::string_view bytes, std::string& utf8, XmlProblem* problem) {
    InitXmlLibrary();
    size_t mark = 0;
    const XmlStart start = StartOf(bytes, mark);
    const std::string_view text = bytes.substr(mark);
    if (start == XmlStart::Utf32)
        return RefuseEncoding("\xE8 scritto in UTF-32 (UCS-4), una codifica dei caratteri che il programma non legge (" +
                                  std::string(kReadEncodings) + ")",
                              problem);
    if (start == XmlStart::Ebcdic)
        return RefuseEncoding("\xE8 scritto in EBCDIC, una codifica dei caratteri che il programma non legge (" +
                                  std::string(kReadEncodings) + ")",
                              problem);
    const std::string declared = DeclaredEncodingOf(StartReader(text, start));
    const std::string named = "dichiara la codifica " + ShownEncodingName(declared);
    if (start == XmlStart::Utf16Le || start == XmlStart::Utf16Be) {
        // A text begun in UTF-16 stays UTF-16 (libxml2 keeps it so under a declaration of UTF-8 too); a
        // declaration of another encoding would have the parser switch to it after the first line.
        const bool little = start == XmlStart::Utf16Le;
        if (!IsUtf8Name(declared) && declared != "UTF-16" && declared != "UTF16" &&
            declared != (little ? "UTF-16LE" : "UTF-16BE"))
            return RefuseEncoding(named + ", ma \xE8 scritto in UTF-16" + (little ? " LE" : " BE"), problem);
        return ConvertUtf16(text, little, utf8, problem);
    }
    if (IsUtf8Name(declared)) {
        // After a UTF-8 mark the parser looks at the first bytes again: a second mark it skips, the start
        // of another encoding (bytes no UTF-8 text begins with) it would follow.
        size_t again = 0;
        const XmlStart next = StartOf(text, again);
        if (next != XmlStart::SingleBytes && next != XmlStart::Utf8Mark) return RefuseCharacter({}, problem);
        utf8.assign(text);
        return true;
    }
    if (start == XmlStart::Utf8Mark)
        return RefuseEncoding(named + ", ma comincia con il segno (BOM) della codifica UTF-8", problem);
    if (declared.rfind("UTF-16", 0) == 0 || declared.rfind("UTF16", 0) == 0 || declared.rfind("UCS", 0) == 0 ||
        declared.rfind("UTF-32", 0) == 0 || declared.rfind("UTF32", 0) == 0)
        return RefuseEncoding(named + ", ma la dichiarazione stessa \xE8 scritta con un byte per carattere", problem);
    const Conversion conversion =
        IsSingleByteEncoding(declared) ? ConvertSingleBytes(text, declared, utf8, problem) : Conversion::NoConverter;
    if (conversion == Conversion::NoConverter)
        return RefuseEncoding(named + ", che il programma non legge (" + std::string(kReadEncodings) + ")", problem);
    return conversion == Conversion::Done;
}

std::string DeclaredXmlEncoding(std::string_view utf8) {
    return DeclaredEncodingOf(StartReader(platform::WithoutUtf8ByteOrderMark(utf8), XmlStart::SingleBytes));
}

std::string XmlTextStart(std::string_view bytes, size_t characters) {
    size_t mark = 0;
    const XmlStart start = StartOf(bytes, mark);
    const StartReader reader(bytes.substr(mark), start);
    std::string out;
    for (long c = reader.At(0); c >= 0 && out.size() < characters; c = reader.At(out.size()))
        out += c < 0x100 ? char(c) : '?';
    return out;
}

XmlDocPtr ParseXmlGuarded(std::string_view bytes, int extraOptions, const XmlLimits& limits, XmlProblem* problem,
                          const char* url, std::string* text) {
    InitXmlLibrary();
    if (text) text->clear();
    if (bytes.size() > size_t(INT_MAX) / 4) {
        if (problem) *problem = XmlProblem{0, "document too large", 0, kXmlTooLarge};
        return nullptr;
    }
    std::string utf8;
    if (!DecodeXmlText(bytes, utf8, problem)) return nullptr;
    struct HandOver {
        std::string& utf8;
        std::string* text;
        ~HandOver() {
            if (text) *text = std::move(utf8);
        }
    } handOver{utf8, text};
    if (const TagScan scan = ScanStartTags(utf8, limits); scan.refusal != 0) {
        if (problem) *problem = XmlProblem{scan.line, {}, scan.column, scan.refusal};
        return nullptr;
    }
    std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context) {
        if (problem) *problem = XmlProblem{0, "out of memory", 0, XML_ERR_NO_MEMORY};
        return nullptr;
    }
    ParseGuard guard;
    guard.context = context.get();
    guard.limits = limits;
    xmlSAXHandler* sax = context->sax;
    guard.startElement = std::exchange(sax->startElementNs, OnStartElement);
    guard.endElement = std::exchange(sax->endElementNs, OnEndElement);
    guard.comment = std::exchange(sax->comment, OnComment);
    guard.instruction = std::exchange(sax->processingInstruction, OnProcessingInstruction);
    guard.cdata = std::exchange(sax->cdataBlock, OnCdata);
    guard.attributeDecl = std::exchange(sax->attributeDecl, OnAttributeDeclaration);
    guard.internalSubset = std::exchange(sax->internalSubset, OnDocumentType);
    sax->entityDecl = OnEntityDeclaration;
    sax->unparsedEntityDecl = OnUnparsedEntityDeclaration;
    ParseGuard* outer = t_guard;
    t_guard = &guard;
    std::vector<XmlProblem> problems;
    xmlDoc* doc = nullptr;
    {
        XmlErrorCapture capture(&problems, kKeptParseMessages);
        TextFeed feed{utf8, 0, &capture, &guard};
        // The text is UTF-8 whatever its declaration says (XML_PARSE_IGNORE_ENC): it was decided above.
        // No XML_PARSE_NOENT (entities are not substituted), no XML_PARSE_DTDLOAD (no outside DTD),
        // XML_PARSE_NONET (nothing fetched). Big line numbers keep the lines of long files exact.
        doc = xmlCtxtReadIO(context.get(), TextFeed::Read, nullptr, &feed, url, nullptr,
                            XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_IGNORE_ENC | extraOptions);
    }
    t_guard = outer;
    // A refused document may have been returned in part: it is never used.
    if (guard.refusal != 0) {
        xmlFreeDoc(doc);
        if (problem) *problem = XmlProblem{guard.line, {}, guard.column, guard.refusal};
        return nullptr;
    }
    if (!doc && problem) {
        // The first error is the cause; those after it follow from it (a broken tag leaves the rest
        // of the text unexpected).
        const auto cause =
            std::find_if(problems.begin(), problems.end(), [](const XmlProblem& p) { return !p.warning; });
        *problem = cause != problems.end() ? *cause
                                           : XmlProblem{0, "documento XML non leggibile", 0, XML_ERR_DOCUMENT_EMPTY};
    }
    return XmlDocPtr(doc);
}

std::string OutsideXmlReason(const XmlProblem& problem) {
    switch (problem.code) {
    case kXmlTooLarge:
        return "supera la dimensione massima di " + core::MegabytesText(static_cast<long long>(kOutsideXmlMaxBytes));
    case kXmlEntityDeclared:
        return "dichiara delle entit\xE0 (<!ENTITY ...>), che un documento Xml ricevuto non pu\xF2 contenere";
    case kXmlTooDeep:
        return "ha elementi annidati oltre " + std::to_string(kOutsideXmlMaxDepth) + " livelli";
    case kXmlTooManyElements:
        return "ha pi\xF9 di " + core::GroupedCount(kOutsideXmlMaxElements) +
               " elementi (commenti e sezioni CDATA compresi), pi\xF9 di quanti ne possa contenere una fattura "
               "elettronica";
    case kXmlTooManyAttributesOnElement:
        return "ha un elemento con pi\xF9 di " + std::to_string(kOutsideXmlMaxAttributesPerElement) + " attributi";
    case kXmlTooManyAttributes: return "ha pi\xF9 di " + core::GroupedCount(kOutsideXmlMaxAttributes) + " attributi";
    case kXmlTooManyNamespaces:
        return "dichiara pi\xF9 di " + core::GroupedCount(kOutsideXmlMaxNamespaces) + " spazi dei nomi (xmlns)";
    case kXmlEncodingRefused:
        return problem.message.empty() ? "\xE8 scritto in una codifica dei caratteri che il programma non legge (" +
                                             std::string(kReadEncodings) + ")"
                                       : problem.message;
    case kXmlTextTooLong:
        return "ha un testo (un valore, un commento o una sezione CDATA) di pi\xF9 di " +
               core::GroupedCount(kOutsideXmlMaxTextBytes) +
               " byte una volta convertito in UTF-8, la codifica in cui \xE8 letto (una lettera accentata ne occupa "
               "due), pi\xF9 di quanto il lettore Xml accetti in un solo testo";
    case kXmlInternalSubset:
        return "ha una dichiarazione del tipo di documento con una parte interna (<!DOCTYPE ... [ ... ]>), che una "
               "fattura, una notifica o un file firmato non contengono";
    case XML_ERR_DOCUMENT_EMPTY:
        // libxml2 gives the code of an empty document to text that does not begin with an element too.
        return problem.message.rfind("Start tag expected", 0) == 0
                   ? "non comincia con un elemento Xml (il suo primo carattere non \xE8 <)"
                   : "il file \xE8 vuoto";
    case XML_ERR_DOCUMENT_START:
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT: return "contiene altro testo oltre l'elemento principale";
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
        return "contiene un carattere non valido: il testo non \xE8 nella codifica che dichiara (UTF-8 quando non "
               "ne dichiara una) o ha un carattere che Xml non ammette";
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_ENCODING_NAME: return "dichiara una codifica dei caratteri sconosciuta";
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_CHARREF: return "contiene un riferimento a un carattere non valido (&#...;)";
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    case XML_ERR_ENTITYREF_NO_NAME: return "contiene un riferimento a un'entit\xE0 sconosciuta (&...;)";
    case XML_ERR_TAG_NAME_MISMATCH:
    case XML_ERR_LTSLASH_REQUIRED: return "un elemento \xE8 chiuso da un tag con un altro nome";
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_NOT_WELL_BALANCED: return "il file finisce prima che tutti gli elementi siano chiusi";
    case XML_ERR_GT_REQUIRED: return "un tag non \xE8 chiuso dal carattere >";
    case XML_ERR_LT_IN_ATTRIBUTE: return "il valore di un attributo contiene il carattere <";
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_LITERAL_NOT_STARTED:
    case XML_ERR_LITERAL_NOT_FINISHED:
    case XML_ERR_EQUAL_REQUIRED:
    case XML_ERR_SPACE_REQUIRED: return "un attributo non \xE8 scritto correttamente";
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_NS_ERR_ATTRIBUTE_REDEFINED: return "un elemento ha due volte lo stesso attributo";
    case XML_ERR_NAME_REQUIRED:
        // The code of a nameless tag is also that of a "&" that opens no reference.
        if (problem.message.rfind("xmlParseEntityRef", 0) == 0)
            return "contiene un carattere & che non apre un riferimento (nel testo si scrive &amp;)";
        return "un tag non ha un nome valido";
    case XML_ERR_LT_REQUIRED: return "un tag non ha un nome valido";
    case XML_ERR_COMMENT_NOT_FINISHED: return "un commento non \xE8 chiuso";
    case XML_ERR_HYPHEN_IN_COMMENT: return "un commento contiene \"--\", che Xml non ammette al suo interno";
    case XML_ERR_CDATA_NOT_FINISHED: return "una sezione CDATA non \xE8 chiusa";
    case XML_ERR_PI_NOT_STARTED:
    case XML_ERR_PI_NOT_FINISHED:
    case XML_ERR_XMLDECL_NOT_STARTED:
    case XML_ERR_XMLDECL_NOT_FINISHED:
    case XML_ERR_VERSION_MISSING:
    case XML_ERR_RESERVED_XML_NAME: return "la dichiarazione <?xml ...?> non \xE8 scritta correttamente";
    case XML_ERR_NAME_TOO_LONG: return "contiene un nome troppo lungo";
    case XML_ERR_NO_MEMORY: return "memoria insufficiente per leggerlo";
    case XML_NS_ERR_UNDEFINED_NAMESPACE:
    case XML_NS_ERR_QNAME: return "usa un prefisso di spazio dei nomi non dichiarato";
    default: return "non \xE8 scritto correttamente (errore Xml n. " + std::to_string(problem.code) + ")";
    }
}

const xmlNode* XmlChildElement(const xmlNode* parent, const char* name) {
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0) return c;
    return nullptr;
}

std::string XmlElementText(const xmlNode* element) {
    if (!element) return {};
    std::string s;
    for (const xmlNode* c = element->children; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            s += reinterpret_cast<const char*>(c->content);
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

XmlDocPtr ReadOutsideXml(std::string_view bytes, const std::string& name, XmlProblem* problem, const char* url,
                         std::string* text) {
    XmlProblem found;
    XmlDocPtr doc;
    if (text) text->clear();
    if (bytes.size() > kOutsideXmlMaxBytes) found.code = kXmlTooLarge;
    else doc = ParseXmlGuarded(bytes, 0, kOutsideXmlLimits, &found, url, text);
    if (!doc && problem) {
        found.message = "Il file Xml " + name + " non viene letto: " + OutsideXmlReason(found);
        *problem = std::move(found);
    }
    return doc;
}

std::string XmlProblemText(const XmlProblem& problem) {
    if (problem.line <= 0) return problem.message;
    const std::string where = "riga " + std::to_string(problem.line) +
                              (problem.column > 0 ? ", colonna " + std::to_string(problem.column) : std::string());
    return problem.message + " (" + where + ")";
}

namespace {

// Why an outside file was not read, naming it.
std::string OutsideFileError(const platform::FileResult& read, const std::string& path) {
    return read.Error() == EFBIG
               ? "Il file " + path + " non viene letto: " + OutsideXmlReason(XmlProblem{0, {}, 0, kXmlTooLarge})
               : read.Text();
}

}  // namespace

bool ReadOutsideFile(const std::string& path, std::string& bytes, std::string& error) {
    const platform::FileResult read = platform::ReadWholeFile(path, kOutsideXmlMaxBytes, bytes);
    if (read) return true;
    error = OutsideFileError(read, path);
    return false;
}

}  // namespace einvoice
