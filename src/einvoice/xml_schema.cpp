#include "einvoice/xml_schema.h"

#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/schemasInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <regex>
#include <span>

#include "core/chosen_file.h"
#include "core/folders.h"
#include "core/number_format.h"
#include "core/paths.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/outside_xml.h"
#include "platform/cp1252.h"
#include "platform/file_result.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

std::string TrimmedMessage(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

void CollectProblem(void* context, xmlError* error) {
    if (!context || !error) return;
    auto* problems = static_cast<std::vector<XmlProblem>*>(context);
    problems->push_back({error->line, TrimmedMessage(error->message), error->int2, error->code,
                        error->level == XML_ERR_WARNING});
}

struct LoadedSchema {
    std::string path;
    xmlSchemaPtr schema = nullptr;
    xmlSchemaValidCtxtPtr valid = nullptr;

    void Free() {
        if (valid) xmlSchemaFreeValidCtxt(valid);
        if (schema) xmlSchemaFree(schema);
        valid = nullptr;
        schema = nullptr;
        path.clear();
    }
    ~LoadedSchema() { Free(); }
};

std::array<LoadedSchema, 3>& Schemas() {
    static std::array<LoadedSchema, 3> schemas;
    return schemas;
}

size_t SchemaSlot(int formatVersion) { return formatVersion <= 0 ? 0 : formatVersion == 1 ? 1 : 2; }

}  // namespace

void InitXmlLibrary() {
    static const bool done = [] {
        xmlInitParser();
        // Whatever a document or a schema names (a DTD, an imported schema), libxml2 never fetches
        // it from the network.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        return true;
    }();
    (void)done;
}

XmlErrorCapture::XmlErrorCapture(std::vector<XmlProblem>* problems, size_t keep)
    : m_problems(problems), m_keep(keep), m_previous(reinterpret_cast<void*>(xmlStructuredError)),
      m_previousContext(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(this, reinterpret_cast<xmlStructuredErrorFunc>(Collect));
}

void XmlErrorCapture::Collect(void* context, xmlError* error) {
    if (!context || !error) return;
    auto* self = static_cast<XmlErrorCapture*>(context);
    if (error->level == XML_ERR_FATAL) self->m_fatal = true;
    if (self->m_problems->size() < self->m_keep) CollectProblem(self->m_problems, error);
}

XmlErrorCapture::~XmlErrorCapture() {
    xmlSetStructuredErrorFunc(m_previousContext, reinterpret_cast<xmlStructuredErrorFunc>(m_previous));
}

XmlDocPtr ParseXmlSafely(std::string_view bytes, bool largeText, XmlProblem* problem, const char* url) {
    // The layout between elements (the writer's line breaks and indents) is no content of the schema's
    // element-only types, and is left out of the tree: a third of its nodes, which a session's first build
    // otherwise takes from fresh memory. A text of blanks alone inside an element stays its value; short
    // texts are kept inside their nodes.
    return ParseXmlGuarded(bytes, (largeText ? XML_PARSE_HUGE : 0) | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT,
                           kOwnXmlLimits, problem, url);
}

std::string EditedXmlRefusal(std::string_view bytes) {
    const std::string refused = "Il file non \xE8 stato salvato: ";
    // The file is the one to send: no larger than the exchange system takes. Whatever was typed or pasted is
    // then read as a file from outside is, within the same limits (an element of a million attributes, or a
    // million levels, is refused as the parser meets it).
    if (const std::string tooLarge = ExchangeFileSizeProblem(bytes.size()); !tooLarge.empty()) {
        const core::ComparedSizes sizes = core::ComparedSizesText(static_cast<long long>(bytes.size()),
                                                                  static_cast<long long>(kExchangeMaxFileBytes));
        return refused + "il testo \xE8 di " + sizes.size + ", oltre i " + sizes.limit +
               " che il Sistema di Interscambio accetta.";
    }
    const std::string text(bytes);  // libxml2's UTF-8 check reads up to a NUL, which the parser refuses
    if (!xmlCheckUTF8(reinterpret_cast<const xmlChar*>(text.c_str())))
        return refused + "il testo contiene caratteri non validi nella codifica UTF-8.";
    // The bytes are UTF-8 whatever the declaration says: another encoding named there would be read wrong.
    if (const std::string declared = DeclaredXmlEncoding(text); !declared.empty() && declared != "UTF-8")
        return refused + "la dichiarazione XML deve indicare la codifica UTF-8.";
    XmlProblem problem;
    const XmlDocPtr doc = ParseXmlGuarded(text, 0, kOutsideXmlLimits, &problem, "fattura.xml");
    if (doc) return {};
    // Said in Italian as a file read from outside is, where it was found.
    const std::string reason = OutsideXmlReason(problem);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return refused + "il testo \xE8 vuoto.";
    if (problem.code < 0)
        return refused + "il testo " + XmlProblemText(XmlProblem{problem.line, reason, problem.column, problem.code}) +
               ".";
    return refused +
           XmlProblemText(
               XmlProblem{problem.line, "il testo non \xE8 pi\xF9 un XML ben formato", problem.column, problem.code}) +
           ": " + reason + ".";
}

std::string EInvoiceSchemaFileName(int formatVersion) {
    if (formatVersion <= 0) return "fatturapa_v1.0.xsd";
    if (formatVersion == 1) return "fatturapa_v1.1.xsd";
    return "Schema_del_file_xml_FatturaPA_v1.2.2.xsd";
}

std::string EInvoiceSchemaPath(int formatVersion) {
    return core::BuildProgramFolderPath("fatturapa/" + EInvoiceSchemaFileName(formatVersion));
}

bool LoadEInvoiceSchema(int formatVersion, std::string* error) {
    InitXmlLibrary();
    LoadedSchema& slot = Schemas()[SchemaSlot(formatVersion)];
    const std::string path = EInvoiceSchemaPath(formatVersion);
    if (slot.valid && slot.path == path) return true;
    slot.Free();
    std::vector<XmlProblem> problems;
    XmlErrorCapture capture(&problems);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
    if (parser) xmlSchemaFreeParserCtxt(parser);
    xmlSchemaValidCtxtPtr valid = schema ? xmlSchemaNewValidCtxt(schema) : nullptr;
    if (!valid) {
        if (schema) xmlSchemaFree(schema);
        if (error) {
            // Why, in Italian: the file that cannot be opened, or where its text is not a schema.
            *error = "schema FatturaPA non leggibile: " + path;
            if (const platform::FileResult opened = platform::CheckReadableFile(path); !opened)
                *error += " (" + platform::DescribeFileError(opened.Error()) + ")";
            else if (!problems.empty())
                *error += " (non \xE8 uno schema Xml valido, riga " + std::to_string(problems.front().line) + ")";
        }
        return false;
    }
    slot.path = path;
    slot.schema = schema;
    slot.valid = valid;
    return true;
}

bool IsEInvoiceSchemaLoaded(int formatVersion) {
    const LoadedSchema& slot = Schemas()[SchemaSlot(formatVersion)];
    return slot.valid && slot.path == EInvoiceSchemaPath(formatVersion);
}

namespace {

// The start of a UTF-8 value, as a message quotes it: at most `characters` whole characters.
std::string ValueStart(std::string_view utf8, size_t characters = 60) {
    size_t at = 0;
    for (size_t n = 0; at < utf8.size() && n < characters; ++n) {
        ++at;
        while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
    }
    return at < utf8.size() ? std::string(utf8.substr(0, at)) + "..." : std::string(utf8);
}

struct SchemaCollection {
    std::vector<XmlProblem>* problems;
    xmlSchemaPtr schema;
};

// The built-in type ("date", "decimal") that the type a datatype message names ("xs:date",
// "{namespace}Amount2DecimalType") is derived from in `schema`; empty when it is none of its types.
std::string BuiltInTypeOf(xmlSchemaPtr schema, const std::string& message) {
    const size_t at = message.rfind("type '");
    const size_t end = at == std::string::npos ? at : message.find('\'', at + 6);
    if (end == std::string::npos) return {};
    const std::string qualified = message.substr(at + 6, end - at - 6);
    if (qualified.rfind("xs:", 0) == 0) return qualified.substr(3);
    std::string space, name = qualified;
    if (const size_t close = qualified.find('}'); !qualified.empty() && qualified[0] == '{' && close != std::string::npos) {
        space = qualified.substr(1, close - 1);
        name = qualified.substr(close + 1);
    }
    if (!schema || !schema->typeDecl) return {};
    // The schema's own types are kept under their name alone, those it imports under their namespace too.
    auto* type = static_cast<xmlSchemaTypePtr>(xmlHashLookup2(schema->typeDecl, BAD_CAST name.c_str(),
                                                              space.empty() ? nullptr : BAD_CAST space.c_str()));
    if (!type) type = static_cast<xmlSchemaTypePtr>(xmlHashLookup(schema->typeDecl, BAD_CAST name.c_str()));
    // Derivations are few levels deep; the bound only keeps a damaged schema from looping.
    for (int level = 0; type && level < 64; ++level, type = type->baseType)
        if (type->type == XML_SCHEMA_TYPE_BASIC && type->name) return reinterpret_cast<const char*>(type->name);
    return {};
}

// The names inside "( ... )" of a message about an element's content: what the schema expected there.
std::string ExpectedElements(const std::string& message) {
    const size_t open = message.find("( ");
    const size_t close = open == std::string::npos ? open : message.find(" )", open);
    return close == std::string::npos ? std::string() : message.substr(open + 2, close - open - 2);
}

void CollectSchemaProblem(void* context, xmlError* error) {
    if (!context || !error) return;
    auto* collection = static_cast<SchemaCollection*>(context);
    XmlProblem p{error->line, TrimmedMessage(error->message), error->int2, error->code,
                 error->level == XML_ERR_WARNING};
    const auto* node = static_cast<const xmlNode*>(error->node);
    const std::string first = error->str1 ? error->str1 : "";
    const std::string second = error->str2 ? error->str2 : "";
    if (node && node->type == XML_ATTRIBUTE_NODE && node->parent) {
        p.attribute = reinterpret_cast<const char*>(node->name);
        node = node->parent;
    }
    if (node && node->type == XML_ELEMENT_NODE && node->name) p.element = reinterpret_cast<const char*>(node->name);
    switch (error->code) {
    case XML_SCHEMAV_CVC_LENGTH_VALID:
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
        if (p.attribute.empty() && node && node->type == XML_ELEMENT_NODE) p.value = ValueStart(XmlElementText(node));
        p.found = first;
        p.expected = second;
        break;
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_4:  // a required attribute missing
    case XML_SCHEMAV_CVC_TYPE_3_1_1:      // an attribute not allowed
        p.attribute = first;
        break;
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3:
        p.value = ValueStart(first);
        p.expected = BuiltInTypeOf(collection->schema, p.message);
        break;
    case XML_SCHEMAV_ELEMENT_CONTENT: p.expected = ExpectedElements(p.message); break;
    default:
        p.value = ValueStart(first);
        p.expected = second;
        break;
    }
    // libxml2 names the element of an attribute whose value is wrong: the attribute holding that value.
    if (p.attribute.empty() && !first.empty() && node && node->type == XML_ELEMENT_NODE &&
        XmlElementText(node) != first) {
        for (const xmlAttr* a = node->properties; a; a = a->next)
            if (a->children && a->children->content &&
                first == reinterpret_cast<const char*>(a->children->content)) {
                p.attribute = reinterpret_cast<const char*>(a->name);
                break;
            }
    }
    collection->problems->push_back(std::move(p));
}

}  // namespace

std::vector<XmlProblem> ValidateAgainstEInvoiceSchema(xmlDoc* doc, int formatVersion, std::string* schemaError) {
    std::vector<XmlProblem> problems;
    if (!LoadEInvoiceSchema(formatVersion, schemaError)) return problems;
    const LoadedSchema& loaded = Schemas()[SchemaSlot(formatVersion)];
    xmlSchemaValidCtxtPtr valid = loaded.valid;
    SchemaCollection collection{&problems, loaded.schema};
    xmlSchemaSetValidStructuredErrors(valid, reinterpret_cast<xmlStructuredErrorFunc>(CollectSchemaProblem),
                                      &collection);
    const int result = xmlSchemaValidateDoc(valid, doc);
    xmlSchemaSetValidStructuredErrors(valid, nullptr, nullptr);
    if (result != 0 && problems.empty()) problems.push_back({0, "documento non conforme allo schema"});
    return problems;
}

namespace {

std::string Cp1252(std::string_view utf8) { return platform::Utf8ToCp1252(utf8); }

// The field a problem is about, as the sentence names it.
std::string FieldOf(const XmlProblem& p) {
    const std::string element = p.element.empty() ? std::string("?") : Cp1252(p.element);
    return p.attribute.empty() ? "il campo " + element
                               : "l'attributo " + Cp1252(p.attribute) + " dell'elemento " + element;
}

std::string Quoted(const std::string& utf8) { return "\"" + Cp1252(utf8) + "\""; }

// "6", "da 6 a 7": a count of a repeat {m} or {m,n}.
std::string CountText(const std::string& least, const std::string& most) {
    if (most.empty() || most == least) return least;
    return "da " + least + " a " + most;
}

using Wording = std::pair<const char*, const char*>;

// The words a table gives a text of a pattern; empty when it has none.
std::string WordsFor(std::span<const Wording> table, const std::string& text) {
    for (const auto& [known, words] : table)
        if (text == known) return words;
    return {};
}

// The characters a class of a pattern allows, in words.
constexpr Wording kClasses[] = {
    {"A-Z", "lettere maiuscole"}, {"A-Z0-9", "lettere maiuscole o cifre"}, {"0-9", "cifre"},
    {"a-zA-Z0-9", "lettere o cifre"}, {"a-zA-Z", "lettere"},
};

// The code points of UTF-8 text (a broken sequence counts as one character).
std::vector<char32_t> CodePoints(std::string_view utf8) {
    std::vector<char32_t> points;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int more = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t point = more == 0 ? c : c & (0x3F >> more);
        size_t j = i + 1;
        for (int k = 0; k < more && j < utf8.size(); ++k, ++j) point = (point << 6) | (utf8[j] & 0x3F);
        points.push_back(point);
        i = j;
    }
    return points;
}

// A value against the patterns of the schema's texts: characters of basic Latin (ASCII), or of Latin-1 too,
// from `least` to `most` of them. What is wrong with it, or empty.
std::string LatinTextProblem(const XmlProblem& p, bool latin1, const std::string& least, const std::string& most) {
    const std::string allowed = latin1 ? "sono ammessi solo i caratteri dell'alfabeto latino (ASCII e Latin-1, "
                                         "lettere accentate comprese)"
                                       : "sono ammessi solo i caratteri ASCII (lettere senza accenti, cifre e segni "
                                         "comuni)";
    if (p.value.empty()) return FieldOf(p) + " \xE8 vuoto: deve avere " + CountText(least, most) + " caratteri";
    const std::vector<char32_t> points = CodePoints(p.value);
    const char32_t limit = latin1 ? 0x100 : 0x80;
    for (const char32_t c : points) {
        if (c < limit) continue;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
        const unsigned char shown = platform::UnicodeToCp1252(c);
        const std::string character = shown != '?' && shown >= 0x20 ? "\"" + std::string(1, char(shown)) + "\" " : "";
        return FieldOf(p) + " vale " + Quoted(p.value) + ", che contiene il carattere " + character + "(" + code +
               "), non ammesso: " + allowed;
    }
    return FieldOf(p) + " vale " + Quoted(p.value) + ": deve avere " + CountText(least, most) + " caratteri";
}

// What a value of a pattern must be, in words; empty for a pattern not known here.
std::string PatternText(const std::string& pattern) {
    static constexpr Wording kKnown[] = {
        {"[0-9][0-9][0-9][0-9][0-9]", "5 cifre"},
        {"[\\-]?[0-9]{1,11}\\.[0-9]{2}", "un importo con il punto e due decimali (per esempio 1234.50)"},
        {"[\\-]?[0-9]{1,11}\\.[0-9]{2,8}", "un importo con il punto e da due a otto decimali (per esempio 1234.50)"},
        {"[0-9]{1,3}\\.[0-9]{2}", "una percentuale con il punto e due decimali (per esempio 22.00)"},
        {"[0-9]{1,4}\\.[0-9]{1,2}", "un numero con il punto e uno o due decimali (per esempio 12.5)"},
        {"[0-9]{1,12}\\.[0-9]{2,8}", "un numero con il punto e da due a otto decimali (per esempio 1.00)"},
        {"[0-9]{1,18}\\.[0-9]{2}", "un numero con il punto e due decimali (per esempio 1234.50)"},
        {".+@.+[.]+.+", "un indirizzo di posta elettronica (nome@dominio.it)"},
        {"[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3}){0,1}", "un codice BIC di 8 o 11 lettere maiuscole e cifre"},
        {"[a-zA-Z]{2}[0-9]{2}[a-zA-Z0-9]{11,30}",
         "un IBAN senza spazi: due lettere, due cifre e da 11 a 30 lettere o cifre"},
        {"[a-zA-Z]{2}[0-9]{2}[a-zA-Z0-9]{23,30}",
         "un IBAN senza spazi: due lettere, due cifre e da 23 a 30 lettere o cifre"},
    };
    if (std::string words = WordsFor(kKnown, pattern); !words.empty()) return words;
    // The address pattern of the certified mail, too long to match whole.
    if (pattern.find(")@(") != std::string::npos) return "un indirizzo di posta elettronica (nome@dominio.it)";
    static const std::regex kRepeat(R"(\[([^\]]+)\]\{(\d+)(?:,(\d+))?\})");
    std::smatch m;
    if (std::regex_match(pattern, m, kRepeat))
        if (const std::string set = WordsFor(kClasses, m[1]); !set.empty()) return CountText(m[2], m[3]) + " " + set;
    return {};
}

std::string PatternProblem(const XmlProblem& p) {
    static const std::regex kLatin(R"(\[\\p\{IsBasicLatin\}\\p\{IsLatin-1Supplement\}\]\{(\d+),(\d+)\})");
    static const std::regex kAscii(R"(\(\\p\{IsBasicLatin\}\{(\d+)(?:,(\d+))?\}\))");
    std::smatch m;
    if (std::regex_match(p.expected, m, kLatin)) return LatinTextProblem(p, true, m[1], m[2]);
    if (std::regex_match(p.expected, m, kAscii)) return LatinTextProblem(p, false, m[1], m[2]);
    const std::string words = PatternText(p.expected);
    return FieldOf(p) + " vale " + Quoted(p.value) + ", che non \xE8 nella forma richiesta: " +
           (words.empty() ? "quella dello schema (" + Cp1252(p.expected) + ")" : words);
}

// The allowed values of an enumeration as libxml2 lists them ("'SC', 'MG'"), without their quotes; the
// first 30 of a longer list.
std::string AllowedValues(const std::string& set) {
    std::string out;
    int count = 0;
    for (size_t at = set.find('\''); at != std::string::npos; at = set.find('\'', at)) {
        const size_t end = set.find('\'', at + 1);
        if (end == std::string::npos) break;
        if (++count > 30) return out + ", ...";
        out += (out.empty() ? "" : ", ") + Cp1252(set.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return out;
}

std::string DatatypeText(const std::string& builtIn) {
    if (builtIn == "date") return "una data valida nella forma AAAA-MM-GG (per esempio 2018-04-03)";
    if (builtIn == "dateTime") return "una data e un'ora valide nella forma AAAA-MM-GGThh:mm:ss";
    if (builtIn == "decimal") return "un numero valido, con il punto per i decimali (per esempio 1234.50)";
    if (builtIn == "integer" || builtIn == "nonNegativeInteger" || builtIn == "positiveInteger")
        return "un numero intero";
    if (builtIn == "base64Binary") return "un testo in Base64";
    return {};
}

}  // namespace

std::string SchemaProblemReason(const XmlProblem& p) {
    const std::string field = FieldOf(p);
    switch (p.code) {
    case XML_SCHEMAV_CVC_PATTERN_VALID: return PatternProblem(p);
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
        return field + " vale " + Quoted(p.value) + ", che non \xE8 tra i valori ammessi (" +
               AllowedValues(p.expected) + ")";
    case XML_SCHEMAV_CVC_LENGTH_VALID:
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID: {
        const std::string how = p.code == XML_SCHEMAV_CVC_LENGTH_VALID      ? "esattamente "
                                : p.code == XML_SCHEMAV_CVC_MINLENGTH_VALID ? "almeno "
                                                                            : "al pi\xF9 ";
        return field + (p.value.empty() ? std::string() : " vale " + Quoted(p.value) + ", e") + " ha " +
               Cp1252(p.found) + " caratteri: ne deve avere " + how + Cp1252(p.expected);
    }
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
        return field + " vale " + Quoted(p.value) + ", meno del minimo ammesso (" + Cp1252(p.expected) + ")";
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
        return field + " vale " + Quoted(p.value) + ", pi\xF9 del massimo ammesso (" + Cp1252(p.expected) + ")";
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
        return field + " vale " + Quoted(p.value) + ", che ha pi\xF9 cifre di quante ne siano ammesse (" +
               Cp1252(p.expected) + ")";
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3: {
        const std::string words = DatatypeText(p.expected);
        return field + " vale " + Quoted(p.value) + ", che non \xE8 " +
               (words.empty() ? "un valore valido per il suo tipo" : words);
    }
    case XML_SCHEMAV_ELEMENT_CONTENT: {
        const std::string element = "l'elemento " + Cp1252(p.element);
        const std::string expected = Cp1252(p.expected);
        const bool several = expected.find(',') != std::string::npos;
        if (p.message.find("Missing child") != std::string::npos)
            return "nell'elemento " + Cp1252(p.element) + " manca un elemento obbligatorio" +
                   (expected.empty() ? std::string() : ": lo schema attende " + std::string(several ? "uno tra " : "") +
                                                           expected);
        return element + " non \xE8 previsto in questa posizione" +
               (expected.empty() ? std::string()
                                 : ": lo schema vi attende " + std::string(several ? "uno tra " : "") + expected);
    }
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_3:
        return "l'elemento " + Cp1252(p.element) + " contiene del testo, ma deve contenere solo altri elementi";
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_4:
        return "manca " + field + ", obbligatorio";
    case XML_SCHEMAV_CVC_TYPE_3_1_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2:
        return field + " non \xE8 previsto dallo schema";
    case XML_SCHEMAV_CVC_ELT_1:
        return "l'elemento principale " + Cp1252(p.element) + " non \xE8 quello di una fattura elettronica";
    default:
        return (p.element.empty() ? std::string("il file") : "l'elemento " + Cp1252(p.element)) +
               " non \xE8 conforme allo schema (errore n. " + std::to_string(p.code) + ")";
    }
}

}  // namespace einvoice
