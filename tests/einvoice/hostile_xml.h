#pragma once
// Outside XML made to bring a reader down, built in the test: nested entities ("billion laughs", under
// a kilobyte, some gigabytes expanded), one large entity referenced thousands of times (quadratic
// expansion, 130 KB), 100,000 nested elements (700 KB) and a text that is not the UTF-8 it declares;
// files of up to 10 MB with more elements, attributes or namespace declarations than any invoice; sound
// invoices of some megabytes; and a budget on the memory libxml2 and libxslt may take while a test reads
// them.
#include <libxml/xmlmemory.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

inline const char* const kFatturaRoot =
    "<p:FatturaElettronica versione=\"FPR12\" "
    "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\">";

// A FatturaPA whose recipient code is ten levels of ten entities each: 10^10 characters once expanded.
inline std::string BillionLaughs() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE p:FatturaElettronica [\n"
                       "<!ENTITY a \"ahahahahah\">\n";
    for (char level = 'b'; level <= 'j'; ++level) {
        text += std::string("<!ENTITY ") + level + " \"";
        for (int i = 0; i < 10; ++i) text += std::string("&") + char(level - 1) + ";";
        text += "\">\n";
    }
    return text + "]>\n" + kFatturaRoot +
           "<FatturaElettronicaHeader><DatiTrasmissione><CodiceDestinatario>&j;</CodiceDestinatario>"
           "</DatiTrasmissione></FatturaElettronicaHeader></p:FatturaElettronica>\n";
}

// One entity of 50,000 characters referenced 26,000 times: 1.3 GB once expanded.
inline std::string QuadraticExpansion() {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE p:FatturaElettronica [\n<!ENTITY x \"" +
                       std::string(50000, 'x') + "\">\n]>\n" + kFatturaRoot + "<Descrizione>";
    for (int i = 0; i < 26000; ++i) text += "&x;";
    return text + "</Descrizione></p:FatturaElettronica>\n";
}

inline std::string DeeplyNested(int levels = 100000) {
    std::string text = "<?xml version=\"1.0\"?>\n";
    text.reserve(text.size() + size_t(levels) * 7);
    for (int i = 0; i < levels; ++i) text += "<a>";
    for (int i = 0; i < levels; ++i) text += "</a>";
    return text;
}

// An invoice written in Windows-1252 that says it is UTF-8 (an "e" with a grave accent, byte E8).
inline std::string InvalidUtf8() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + kFatturaRoot +
           "\n<Descrizione>Caff\xE8 in grani</Descrizione>\n</p:FatturaElettronica>\n";
}

struct HostileXml {
    const char* what;
    std::string bytes;
    const char* reason;  // the Italian reason the refusal gives (Windows-1252)
    int line = 0;        // the line where the reader stops, when it tells (what it read before the refusal)
    size_t peakBytes = size_t(32) << 20;  // what libxml2 may hold at most meanwhile
};

inline std::vector<HostileXml> HostileXmlFiles() {
    return {
        {"billion laughs", BillionLaughs(), "con una parte interna (<!DOCTYPE ... [ ... ]>)"},
        {"quadratic expansion", QuadraticExpansion(), "con una parte interna (<!DOCTYPE ... [ ... ]>)"},
        {"100,000 nested elements", DeeplyNested(), "annidati oltre 64 livelli"},
        {"invalid UTF-8", InvalidUtf8(), "un carattere non valido"},
    };
}

// `count` lines made by `line(i)` between a head and a tail.
template <typename Line>
std::string Lines(const std::string& head, int count, Line line, const std::string& tail) {
    std::string text = head;
    for (int i = 0; i < count; ++i) text += line(i);
    return text + tail;
}

// The same text (ASCII only) written in UTF-16 or UTF-32 little-endian, with its byte-order mark or not.
inline std::string WideText(const std::string& ascii, size_t width, bool mark) {
    std::string out;
    out.reserve((ascii.size() + 1) * width);
    if (mark) out += width == 2 ? std::string("\xFF\xFE") : std::string("\xFF\xFE\0\0", 4);
    for (const char c : ascii) {
        out += c;
        out.append(width - 1, '\0');
    }
    return out;
}
inline std::string Utf16(const std::string& ascii) { return WideText(ascii, 2, true); }

// Files of up to 7 MB (their signed forms in Base64 within the size limit of 10 MB) that hold more than
// any invoice does: elements, attributes on one element, namespace declarations on one element or
// spread over many, comments, attributes a document type declares, the same attributes in UTF-16, an
// encoding where "<" is another byte. libxml2 alone takes seconds to hours and hundreds of megabytes
// over each; the limits stop it at the line given, having read no more.
inline std::vector<HostileXml> CountedXmlFiles() {
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const auto manyAttributes = [&head](int count) {
        return Lines(head + "<a\n", count, [](int i) { return " a" + std::to_string(i) + "=\"\"\n"; }, "/>\n");
    };
    const size_t budget = size_t(200) << 20;
    return {
        {"1,400,000 empty elements", Lines(head + "<a>\n", 1400000, [](int) { return "<b/>\n"; }, "</a>\n"),
         "pi\xF9 di 250.000 elementi", 250002, budget},
        {"550,000 attributes on one element", manyAttributes(550000), "un elemento con pi\xF9 di 32 attributi", 35},
        {"300,000 namespaces on one element",
         Lines(head + "<a\n", 300000, [](int i) { return " xmlns:p" + std::to_string(i) + "=\"u\"\n"; }, "/>\n"),
         "pi\xF9 di 1.000 spazi dei nomi", 1003},
        {"300,000 namespaces, one on each element",
         Lines(head + "<a>\n", 300000, [](int) { return "<b xmlns:p=\"u\"/>\n"; }, "</a>\n"),
         "pi\xF9 di 1.000 spazi dei nomi", 1003},
        {"850,000 comments", Lines(head + "<a>\n", 850000, [](int) { return "<!---->\n"; }, "</a>\n"),
         "pi\xF9 di 250.000 elementi", 250002, budget},
        {"20,000 attributes declared by the document type",
         Lines(head + "<!DOCTYPE a [\n<!ATTLIST a\n", 20000,
               [](int i) { return " a" + std::to_string(i) + " CDATA \"v\"\n"; }, ">\n]>\n<a/>\n"),
         "con una parte interna", 2},
        {"300,000 attributes on one element in UTF-16", Utf16(manyAttributes(300000)),
         "un elemento con pi\xF9 di 32 attributi", 35},
        {"an encoding whose \"<\" is another byte",
         "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<a>+ADw-b/+AD4-</a>\n", "dichiara la codifica UTF-7", 1},
    };
}

// Files of up to 7 MB shaped to pass what is checked before the parser, on which libxml2 alone spends
// seconds to hours or a gigabyte: an encoding the parser takes from the declaration and a first look
// at the bytes would not (counted as nothing), a document type's internal part of many tokens (libxml2
// checks each against all the others), and texts that are one error after another (libxml2 went on
// telling each one, holding every message). Each is refused where it begins, within a memory bound that
// the floods of errors once went far past (outside_xml_bench times them at their full 10 MB).
inline std::vector<HostileXml> BypassingXmlFiles() {
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const std::string utf7 = "encoding=\"UTF-7\"?>\n<a>+ADw-b/+AD4-</a>\n";
    const auto repeated = [](const std::string& piece, size_t times) {
        std::string out;
        out.reserve(piece.size() * times);
        for (size_t i = 0; i < times; ++i) out += piece;
        return out;
    };
    const auto tokens = [](int count, const char* separator) {
        return Lines("", count, [separator](int i) { return (i ? separator : "") + ("t" + std::to_string(i)); }, "");
    };
    const size_t bound = size_t(200) << 20;
    return {
        {"an ASCII head that declares UTF-16LE, then 100,000 attributes in UTF-16",
         "<?xml version=\"1.0\" encoding=\"UTF-16LE\"" +
             WideText(Lines("?>\n<a\n", 100000, [](int i) { return " a" + std::to_string(i) + "=\"\"\n"; }, "/>\n"),
                      2, false),
         "dichiara la codifica UTF-16LE", 1},
        {"UTF-7 behind a UTF-8 byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" " + utf7,
         "dichiara la codifica UTF-7", 1},
        {"UTF-7 after 1,000 blanks in the declaration", "<?xml version=\"1.0\"" + std::string(1000, ' ') + utf7,
         "dichiara la codifica UTF-7", 1},
        {"UTF-32 with its byte-order mark", WideText(head + "<a/>\n", 4, true), "\xE8 scritto in UTF-32", 1},
        {"UTF-32 little-endian without mark", WideText(head + "<a/>\n", 4, false), "\xE8 scritto in UTF-32", 1},
        {"an attribute list of 150,000 tokens",
         head + "<!DOCTYPE a [\n<!ATTLIST a b (" + tokens(150000, "|") + ") #IMPLIED>\n]>\n<a/>\n",
         "con una parte interna", 2, bound},
        {"a content model of 1,000,000 names",
         head + "<!DOCTYPE a [\n<!ELEMENT a (" + repeated("b|", 1000000) + "b)>\n]>\n<a/>\n", "con una parte interna",
         2, bound},
        {"7 MB of the character 1", head + "<a>" + std::string(7000000, '\x01') + "</a>\n",
         "un carattere non valido", 2, bound},
        {"1,740,000 references to the character 1", head + "<a>" + repeated("&#1;", 1740000) + "</a>\n",
         "un carattere non valido", 2, bound},
        {"a comment of 1 MB of \"x--\"", head + "<a><!--" + repeated("x--", 333333) + "--></a>\n",
         "un commento contiene \"--\"", 2, bound},
    };
}

// A sound invoice grown to some megabytes in the ways a real file grows, each within the reading limits:
// 100,000 reasons (one group of values), 17,000 lines (7 MB, 190,000 elements) and an attachment of 7 MB
// on a line of its own. A window shows each at once: what it builds must not grow with the file.
struct LargeInvoice {
    const char* what;
    std::string bytes;
};
// The invoice with `text` before the last `before` it holds.
inline std::string InsertedBefore(std::string invoice, const std::string& before, const std::string& text) {
    return invoice.insert(invoice.rfind(before), text);
}
inline std::vector<LargeInvoice> LargeInvoices(const std::string& invoice) {
    const auto inserted = [&invoice](const std::string& before, const std::string& text) {
        return InsertedBefore(invoice, before, text);
    };
    const auto reason = [](int i) { return "<Causale>Causale n. " + std::to_string(i + 1) + "</Causale>\n"; };
    const auto line = [](int i) {
        const std::string n = std::to_string(i + 2);
        return "<DettaglioLinee><NumeroLinea>" + n + "</NumeroLinea><CodiceArticolo><CodiceTipo>INTERNO</CodiceTipo>" +
               "<CodiceValore>ART" + n + "</CodiceValore></CodiceArticolo><Descrizione>Articolo n. " + n +
               " con finitura standard</Descrizione><Quantita>2.00</Quantita><UnitaMisura>PZ</UnitaMisura>" +
               "<PrezzoUnitario>1.00</PrezzoUnitario><PrezzoTotale>2.00</PrezzoTotale><AliquotaIVA>22.00" +
               "</AliquotaIVA></DettaglioLinee>\n";
    };
    const std::string attachment = "<Allegati><NomeAttachment>progetto.pdf</NomeAttachment>\n<Attachment>" +
                                   std::string(7000000, 'Q') + "</Attachment>\n</Allegati>\n";
    return {
        {"100,000 reasons", inserted("</DatiGeneraliDocumento>", Lines("", 100000, reason, ""))},
        {"17,000 lines", inserted("<DatiRiepilogo>", Lines("", 17000, line, ""))},
        {"an attachment of 7 MB", inserted("</FatturaElettronicaBody>", attachment)},
    };
}

// Files within every limit that the stylesheets show group by group: 40,000 groups of one value each
// (a pattern with a condition once cost the stylesheet a count of the siblings at each, minutes in all),
// and a notification of 80,000 errors, each a group of its own.
inline LargeInvoice ManySiblingGroups() {
    return {"40,000 sibling groups",
            Lines("<?xml version=\"1.0\"?>\n<g>\n", 40000, [](int) { return "  <g><v/></g>\n"; }, "</g>\n")};
}
inline LargeInvoice NotificationOfManyErrors() {
    return {"a notification of 80,000 errors",
            Lines("<?xml version=\"1.0\"?>\n<ns:NotificaScarto xmlns:ns=\"http://www.fatturapa.gov.it/sdi/"
                  "messaggi/v1.0\" versione=\"1.0\">\n<IdentificativoSdI>111</IdentificativoSdI>\n"
                  "<NomeFile>IT01234567890_11111.xml.p7m</NomeFile>\n",
                  80000,
                  [](int i) {
                      return "<Errore><Codice>00" + std::to_string(200 + i % 100) + "</Codice><Descrizione>Errore n. " +
                             std::to_string(i + 1) + "</Descrizione></Errore>\n";
                  },
                  "</ns:NotificaScarto>\n")};
}

// An invoice as small as the format allows, with a line and its VAT summary.
inline std::string SmallInvoice() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + kFatturaRoot +
           "\n<FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese><IdCodice>"
           "12345670017</IdCodice></IdTrasmittente><ProgressivoInvio>ABC01</ProgressivoInvio><FormatoTrasmissione>"
           "FPR12</FormatoTrasmissione><CodiceDestinatario>0000000</CodiceDestinatario></DatiTrasmissione>"
           "</FatturaElettronicaHeader>\n<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>"
           "TD01</TipoDocumento><Divisa>EUR</Divisa><Data>2018-04-03</Data><Numero>15</Numero>"
           "</DatiGeneraliDocumento>\n</DatiGenerali><DatiBeniServizi><DettaglioLinee><NumeroLinea>1</NumeroLinea>"
           "<Descrizione>Riparazione</Descrizione><PrezzoUnitario>80.00</PrezzoUnitario><PrezzoTotale>80.00"
           "</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>\n<DatiRiepilogo><AliquotaIVA>22.00"
           "</AliquotaIVA><ImponibileImporto>80.00</ImponibileImporto><Imposta>17.60</Imposta></DatiRiepilogo>"
           "</DatiBeniServizi></FatturaElettronicaBody>\n</p:FatturaElettronica>\n";
}

// Sound invoices as large as the reading limits let them be: 249,000 reasons (within 10 MB and 250,000
// elements) and 35,000 lines of six elements each.
inline std::vector<LargeInvoice> InvoicesAtTheLimits(const std::string& invoice) {
    const auto reason = [](int i) { return "<Causale>Causale " + std::to_string(i + 1) + "</Causale>\n"; };
    const auto line = [](int i) {
        const std::string n = std::to_string(i + 2);
        return "<DettaglioLinee><NumeroLinea>" + n + "</NumeroLinea><Descrizione>Articolo n. " + n +
               " con finitura standard</Descrizione><PrezzoUnitario>1.00</PrezzoUnitario><PrezzoTotale>1.00"
               "</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>\n";
    };
    return {
        {"249,000 reasons", InsertedBefore(invoice, "</DatiGeneraliDocumento>", Lines("", 249000, reason, ""))},
        {"35,000 lines", InsertedBefore(invoice, "<DatiRiepilogo>", Lines("", 35000, line, ""))},
    };
}

// While it lives, every allocation of libxml2 and libxslt is counted, and refused once they hold more
// than `limit` bytes: a reader that would expand a file into gigabytes fails at once instead of taking
// the machine's memory, and the test sees how much it took.
class XmlMemoryBudget {
public:
    explicit XmlMemoryBudget(size_t limit) {
        xmlMemGet(&m_free, &m_malloc, &m_realloc, &m_strdup);
        s_limit = (long long)limit;
        s_inUse = s_peak = 0;
        s_refused = false;
        xmlMemSetup(Free, Malloc, Realloc, Strdup);
    }
    ~XmlMemoryBudget() { xmlMemSetup(m_free, m_malloc, m_realloc, m_strdup); }
    XmlMemoryBudget(const XmlMemoryBudget&) = delete;
    XmlMemoryBudget& operator=(const XmlMemoryBudget&) = delete;

    // The most held at once since the budget began, and whether an allocation was refused.
    size_t Peak() const { return size_t(s_peak); }
    bool Refused() const { return s_refused; }

private:
    // Blocks are counted by their usable size, so blocks allocated before the budget may be freed under it.
    static void Count(long long change) {
        s_inUse += change;
        if (s_inUse > s_peak) s_peak = s_inUse;
    }
    static bool Allows(long long more) {
        if (s_inUse + more <= s_limit) return true;
        s_refused = true;
        return false;
    }
    static void* Malloc(size_t size) {
        if (!Allows((long long)size)) return nullptr;
        void* p = std::malloc(size);
        if (p) Count((long long)malloc_usable_size(p));
        return p;
    }
    static void* Realloc(void* p, size_t size) {
        const long long before = p ? (long long)malloc_usable_size(p) : 0;
        if (!Allows((long long)size - before)) return nullptr;
        void* q = std::realloc(p, size);
        if (q) Count((long long)malloc_usable_size(q) - before);
        return q;
    }
    static void Free(void* p) {
        if (p) Count(-(long long)malloc_usable_size(p));
        std::free(p);
    }
    static char* Strdup(const char* s) {
        const size_t size = std::strlen(s) + 1;
        char* p = static_cast<char*>(Malloc(size));
        if (p) std::memcpy(p, s, size);
        return p;
    }

    static inline long long s_limit = 0, s_inUse = 0, s_peak = 0;
    static inline bool s_refused = false;
    xmlFreeFunc m_free = nullptr;
    xmlMallocFunc m_malloc = nullptr;
    xmlReallocFunc m_realloc = nullptr;
    xmlStrdupFunc m_strdup = nullptr;
};

}  // namespace testing_support
