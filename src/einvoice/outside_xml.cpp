#include "einvoice/outside_xml.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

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

struct ContextFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// ---- the counts of each start tag, taken from the text before the parse

// The text as a sequence of character codes, each `Width` bytes wide (UTF-16 and UCS-4 documents), in
// the order libxml2 reads them. Only the codes of ASCII characters matter here, and in every
// encoding the scan allows those codes stand for those characters and for nothing else.
template <int Width, bool BigEndian>
struct XmlUnits {
    std::string_view bytes;
    size_t Size() const { return bytes.size() / Width; }
    char32_t operator[](size_t k) const {
        char32_t c = 0;
        for (int b = 0; b < Width; ++b) {
            const char32_t byte = static_cast<unsigned char>(bytes[k * Width + size_t(b)]);
            c |= byte << (8 * (BigEndian ? Width - 1 - b : b));
        }
        return c;
    }
};

struct TagScan {
    int refusal = 0;
    int line = 0;
    int column = 0;
};

bool IsXmlBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

template <typename Units>
class StartTagScanner {
public:
    StartTagScanner(const Units& u, const XmlLimits& limits) : m_u(u), m_n(u.Size()), m_limits(limits) {}

    // The first start tag with more attributes or namespace declarations than the limits allow.
    TagScan Run() {
        size_t i = 0;
        while ((i = Find(i, U"<")) < m_n) {
            if (StartsWith(i, U"<!--")) i = After(i + 4, U"-->");
            else if (StartsWith(i, U"<![CDATA[")) i = After(i + 9, U"]]>");
            else if (StartsWith(i, U"<?")) i = After(i + 2, U"?>");
            else if (StartsWith(i, U"<!")) i = AfterDeclarationStart(i + 2);
            else if (StartsWith(i, U"</")) i += 2;
            else if (const auto [refusal, at] = CheckTag(++i); refusal != 0) return Refusal(refusal, at);
        }
        return {};
    }

private:
    size_t Find(size_t from, std::u32string_view what) const {
        for (size_t i = from; i < m_n; ++i)
            if (StartsWith(i, what)) return i;
        return m_n;
    }
    bool StartsWith(size_t at, std::u32string_view what) const {
        if (m_n - at < what.size()) return false;
        for (size_t k = 0; k < what.size(); ++k)
            if (m_u[at + k] != what[k]) return false;
        return true;
    }
    size_t After(size_t from, std::u32string_view end) const {
        const size_t at = Find(from, end);
        return at < m_n ? at + end.size() : m_n;
    }
    // A declaration ("<!DOCTYPE", "<!ATTLIST", ...) up to its ">", its quoted texts skipped; a document
    // type's internal part ("[") is scanned as the text around it.
    size_t AfterDeclarationStart(size_t i) const {
        for (char32_t quote = 0; i < m_n; ++i) {
            const char32_t c = m_u[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>' || c == '[') {
                return i + 1;
            }
        }
        return m_n;
    }
    // Scans the tag whose name starts at `i`, leaving `i` past what was scanned; the refusal and the
    // position of the first attribute or namespace declaration beyond the limits, if any. A tag that is
    // not well-formed ends the scan of that tag: the parser refuses it.
    std::pair<int, size_t> CheckTag(size_t& i) const {
        while (i < m_n && !IsXmlBlank(m_u[i]) && m_u[i] != '>' && m_u[i] != '/' && m_u[i] != '<') ++i;
        int attributes = 0, namespaces = 0;
        for (;;) {
            while (i < m_n && IsXmlBlank(m_u[i])) ++i;
            const size_t start = i;
            while (i < m_n && !IsXmlBlank(m_u[i]) && m_u[i] != '=' && m_u[i] != '>' && m_u[i] != '/' && m_u[i] != '<')
                ++i;
            const bool declaration = StartsWith(start, U"xmlns") && (i - start == 5 || m_u[start + 5] == ':');
            while (i < m_n && IsXmlBlank(m_u[i])) ++i;
            if (i == start || i >= m_n || m_u[i] != '=') return {0, 0};
            ++i;
            while (i < m_n && IsXmlBlank(m_u[i])) ++i;
            if (i >= m_n || (m_u[i] != '"' && m_u[i] != '\'')) return {0, 0};
            const char32_t quote = m_u[i];
            i = After(i + 1, std::u32string_view(&quote, 1));
            if (declaration && ++namespaces > m_limits.namespaces) return {kXmlTooManyNamespaces, start};
            if (!declaration && ++attributes > m_limits.attributesPerElement)
                return {kXmlTooManyAttributesOnElement, start};
        }
    }
    TagScan Refusal(int refusal, size_t at) const {
        TagScan out{refusal, 1, 1};
        size_t lineStart = 0;
        for (size_t k = 0; k < at; ++k)
            if (m_u[k] == '\n') {
                ++out.line;
                lineStart = k + 1;
            }
        out.column = int(at - lineStart) + 1;
        return out;
    }

    const Units& m_u;
    size_t m_n;
    const XmlLimits& m_limits;
};

// The encoding's name declared by the text's XML declaration (upper case), or empty.
template <typename Units>
std::string DeclaredEncoding(const Units& u) {
    std::string head;
    for (size_t k = 0; k < u.Size() && k < 1000; ++k) {
        const char32_t c = u[k];
        if (c == 0xFEFF && k == 0) continue;
        head += c < 0x80 ? char(c) : '?';
        if (head.size() >= 2 && head.compare(head.size() - 2, 2, "?>") == 0) break;
    }
    if (head.rfind("<?xml", 0) != 0) return {};
    const size_t at = head.find("encoding");
    if (at == std::string::npos) return {};
    size_t i = head.find_first_of("\"'", at);
    if (i == std::string::npos) return {};
    const size_t end = head.find(head[i], i + 1);
    std::string name = head.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    for (char& c : name) c = c == '_' ? '-' : char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The encodings whose characters the scan reads: the Unicode forms and the single-byte ones of Western
// Europe. libxml2 reads many more (EBCDIC, UTF-7, ...), where "<" and "=" are other bytes; no invoice
// or notification is written in them. A text of single bytes labelled with a Unicode form, or the
// reverse, is refused by the parser itself.
bool IsReadableEncoding(const std::string& name) {
    if (name.empty()) return true;
    static const char* const kNames[] = {"UTF-8", "UTF8", "UTF-16", "UTF16", "UTF-16LE", "UTF-16BE", "UCS-2",
                                         "UCS-4", "US-ASCII", "ASCII", "ISO-LATIN-1", "LATIN1"};
    if (std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames)) return true;
    // A family followed by its number: ISO-8859-15, WINDOWS-1252, CP1252.
    for (const std::string_view family : {"ISO-8859-", "ISO8859-", "WINDOWS-125", "CP125"}) {
        if (name.size() > family.size() && name.compare(0, family.size(), family) == 0 &&
            std::all_of(name.begin() + ptrdiff_t(family.size()), name.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

template <int Width, bool BigEndian>
TagScan ScanUnits(std::string_view bytes, const XmlLimits& limits) {
    const XmlUnits<Width, BigEndian> units{bytes};
    if (!IsReadableEncoding(DeclaredEncoding(units))) return TagScan{kXmlEncodingRefused, 1, 1};
    return StartTagScanner<XmlUnits<Width, BigEndian>>(units, limits).Run();
}

// The first four bytes tell the width of the characters and their byte order, as libxml2 reads them.
TagScan ScanStartTags(std::string_view bytes, const XmlLimits& limits) {
    if (limits.attributesPerElement == INT_MAX && limits.namespaces == INT_MAX) return {};
    const auto head = [&bytes](std::string_view h) { return bytes.substr(0, h.size()) == h; };
    using namespace std::string_view_literals;
    if (head("\0\0\0<"sv)) return ScanUnits<4, true>(bytes, limits);
    if (head("<\0\0\0"sv)) return ScanUnits<4, false>(bytes, limits);
    if (head("\xFE\xFF"sv) || head("\0<\0?"sv)) return ScanUnits<2, true>(bytes, limits);
    if (head("\xFF\xFE"sv) || head("<\0?\0"sv)) return ScanUnits<2, false>(bytes, limits);
    if (head("\0\0<\0"sv) || head("\0<\0\0"sv) || head("\x4C\x6F\xA7\x94"sv)) return TagScan{kXmlEncodingRefused, 1, 1};
    return ScanUnits<1, false>(bytes, limits);
}

// A count as Italian writes it: 250.000.
std::string Grouped(int n) {
    std::string digits = std::to_string(n);
    for (ptrdiff_t at = ptrdiff_t(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ".");
    return digits;
}

std::string SizeInMegabytes(size_t bytes) {
    return std::to_string(bytes / 1000000) + "," + std::to_string(bytes / 100000 % 10) + " MB";
}

}  // namespace

XmlDocPtr ParseXmlGuarded(std::string_view bytes, int extraOptions, const XmlLimits& limits, XmlProblem* problem,
                          const char* url) {
    InitXmlLibrary();
    if (bytes.size() > size_t(INT_MAX)) {
        if (problem) *problem = XmlProblem{0, "document too large", 0, kXmlTooLarge};
        return nullptr;
    }
    if (const TagScan scan = ScanStartTags(bytes, limits); scan.refusal != 0) {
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
    sax->entityDecl = OnEntityDeclaration;
    sax->unparsedEntityDecl = OnUnparsedEntityDeclaration;
    ParseGuard* outer = t_guard;
    t_guard = &guard;
    std::vector<XmlProblem> problems;
    xmlDoc* doc = nullptr;
    {
        XmlErrorCapture capture(&problems);
        // No XML_PARSE_NOENT (entities are not substituted), no XML_PARSE_DTDLOAD (no outside DTD),
        // XML_PARSE_NONET (nothing fetched). Big line numbers keep the lines of long files exact.
        doc = xmlCtxtReadMemory(context.get(), bytes.data(), int(bytes.size()), url, nullptr,
                                XML_PARSE_NONET | XML_PARSE_BIG_LINES | extraOptions);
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
    case kXmlTooLarge: return "supera la dimensione massima di " + SizeInMegabytes(kOutsideXmlMaxBytes);
    case kXmlEntityDeclared:
        return "dichiara delle entit\xE0 (<!ENTITY ...>), che un documento Xml ricevuto non pu\xF2 contenere";
    case kXmlTooDeep:
        return "ha elementi annidati oltre " + std::to_string(kOutsideXmlMaxDepth) + " livelli";
    case kXmlTooManyElements:
        return "ha pi\xF9 di " + Grouped(kOutsideXmlMaxElements) +
               " elementi (commenti e sezioni CDATA compresi), pi\xF9 di quanti ne possa contenere una fattura "
               "elettronica";
    case kXmlTooManyAttributesOnElement:
        return "ha un elemento con pi\xF9 di " + std::to_string(kOutsideXmlMaxAttributesPerElement) + " attributi";
    case kXmlTooManyAttributes:
        return "ha pi\xF9 di " + Grouped(kOutsideXmlMaxAttributes) + " attributi";
    case kXmlTooManyNamespaces:
        return "dichiara pi\xF9 di " + Grouped(kOutsideXmlMaxNamespaces) + " spazi dei nomi (xmlns)";
    case kXmlEncodingRefused:
        return "\xE8 scritto in una codifica dei caratteri che il programma non legge (si leggono UTF-8, UTF-16, "
               "ISO-8859 e Windows-125x)";
    case XML_ERR_DOCUMENT_EMPTY: return "il file \xE8 vuoto";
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
    case XML_ERR_LT_REQUIRED: return "un tag non ha un nome valido";
    case XML_ERR_COMMENT_NOT_FINISHED: return "un commento non \xE8 chiuso";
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

XmlDocPtr ReadOutsideXml(std::string_view bytes, const std::string& name, XmlProblem* problem, const char* url) {
    XmlProblem found;
    XmlDocPtr doc;
    if (bytes.size() > kOutsideXmlMaxBytes) found.code = kXmlTooLarge;
    else doc = ParseXmlGuarded(bytes, 0, kOutsideXmlLimits, &found, url);
    if (!doc && problem) {
        found.message = "Il file Xml " + name + " non viene letto: " + OutsideXmlReason(found);
        *problem = std::move(found);
    }
    return doc;
}

bool ReadOutsideFile(const std::string& path, std::string& bytes, std::string& error) {
    const platform::FileResult read = platform::ReadWholeFile(path, kOutsideXmlMaxBytes, bytes);
    if (read) return true;
    error = read.Error() == EFBIG ? "Il file " + path + " non viene letto: " +
                                        OutsideXmlReason(XmlProblem{0, {}, 0, kXmlTooLarge})
                                  : read.Text();
    return false;
}

}  // namespace einvoice
