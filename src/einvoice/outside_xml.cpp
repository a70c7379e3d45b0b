#include "einvoice/outside_xml.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/whole_file.h"

namespace einvoice {

namespace {

// The parse under way: the handlers of the tree builder that ours stand in front of, the depth
// reached and the first refusal. libxml2 hands its callbacks the parser context only, so the guard
// of the running parse is kept here (parsing is not reentrant on one thread).
struct ParseGuard {
    xmlParserCtxtPtr context = nullptr;
    int maxDepth = INT_MAX;
    int depth = 0;
    int refusal = 0;
    int line = 0;
    int column = 0;
    startElementNsSAX2Func startElement = nullptr;
    endElementNsSAX2Func endElement = nullptr;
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

void OnStartElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                    const xmlChar** namespaces, int attributeCount, int defaultedCount, const xmlChar** attributes) {
    ParseGuard& g = *t_guard;
    if (++g.depth > g.maxDepth) {
        Refuse(kXmlTooDeep);
        return;
    }
    g.startElement(context, name, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                   attributes);
}

void OnEndElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri) {
    ParseGuard& g = *t_guard;
    --g.depth;
    g.endElement(context, name, prefix, uri);
}

struct ContextFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

std::string SizeInMegabytes(size_t bytes) {
    return std::to_string(bytes / 1000000) + "," + std::to_string(bytes / 100000 % 10) + " MB";
}

}  // namespace

XmlDocPtr ParseXmlGuarded(std::string_view bytes, int extraOptions, int maxDepth, XmlProblem* problem,
                          const char* url) {
    InitXmlLibrary();
    if (bytes.size() > size_t(INT_MAX)) {
        if (problem) *problem = XmlProblem{0, "document too large", 0, kXmlTooLarge};
        return nullptr;
    }
    std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context) {
        if (problem) *problem = XmlProblem{0, "out of memory", 0, XML_ERR_NO_MEMORY};
        return nullptr;
    }
    ParseGuard guard;
    guard.context = context.get();
    guard.maxDepth = maxDepth;
    xmlSAXHandler* sax = context->sax;
    guard.startElement = sax->startElementNs;
    guard.endElement = sax->endElementNs;
    sax->startElementNs = OnStartElement;
    sax->endElementNs = OnEndElement;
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
    else doc = ParseXmlGuarded(bytes, 0, kOutsideXmlMaxDepth, &found, url);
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
