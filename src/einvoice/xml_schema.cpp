#include "einvoice/xml_schema.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include <array>
#include <climits>

#include "core/folders.h"
#include "core/paths.h"
#include "einvoice/outside_xml.h"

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
    // Whatever was typed or pasted is read as a file from outside is: the same size and the same limits
    // (an element of a million attributes, or a million levels, is refused as the parser meets it).
    if (bytes.size() > kOutsideXmlMaxBytes)
        return refused + "il testo " + OutsideXmlReason(XmlProblem{0, {}, 0, kXmlTooLarge}) + ".";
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
            *error = "schema FatturaPA non leggibile: " + path;
            if (!problems.empty()) *error += " (" + problems.front().message + ")";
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

std::vector<XmlProblem> ValidateAgainstEInvoiceSchema(xmlDoc* doc, int formatVersion, std::string* schemaError) {
    std::vector<XmlProblem> problems;
    if (!LoadEInvoiceSchema(formatVersion, schemaError)) return problems;
    xmlSchemaValidCtxtPtr valid = Schemas()[SchemaSlot(formatVersion)].valid;
    xmlSchemaSetValidStructuredErrors(valid, reinterpret_cast<xmlStructuredErrorFunc>(CollectProblem), &problems);
    const int result = xmlSchemaValidateDoc(valid, doc);
    xmlSchemaSetValidStructuredErrors(valid, nullptr, nullptr);
    if (result != 0 && problems.empty()) problems.push_back({0, "documento non conforme allo schema"});
    return problems;
}

}  // namespace einvoice
