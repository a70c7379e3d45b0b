#include "einvoice/xml_view.h"

#include <libxml/parser.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QFile>

#include <cstdarg>
#include <cstdio>

#include "core/program_values.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace einvoice {

namespace {

constexpr size_t kTreeTextLength = 30;

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
    QFile file(platform::ToQtPath(platform::FindPathCaseInsensitive(platform::NativePath(path))));
    if (!file.open(QIODevice::ReadOnly)) {
        error = platform::FromQt(file.errorString());
        return false;
    }
    const QByteArray all = file.readAll();
    bytes.assign(all.constData(), size_t(all.size()));
    return true;
}

std::string ProblemText(const XmlProblem& p) {
    return p.message + " at " + std::to_string(p.line) + "," + std::to_string(p.column);
}

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Appends text (UTF-8) to `out` until it holds `limit` characters; pieces are trimmed and joined by
// one blank, so the indentation of a pretty-printed file does not fill the item. True when full.
bool AppendText(const xmlChar* text, std::string& out, size_t& count, size_t limit) {
    const std::string_view s = core::TrimBlanksView(reinterpret_cast<const char*>(text));
    if (s.empty()) return count >= limit;
    if (!out.empty() && count < limit) {
        out += ' ';
        ++count;
    }
    for (size_t i = 0; i < s.size() && count < limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out += char(c);
        if (!IsUtf8Continuation(c)) {
            // A whole character is taken: its continuation bytes follow.
            while (i + 1 < s.size() && IsUtf8Continuation(static_cast<unsigned char>(s[i + 1]))) out += s[++i];
            ++count;
        }
    }
    return count >= limit;
}

// The first characters of a node's text (its own and all its descendants'), without reading more of a
// large file (an attachment of megabytes) than the item shows.
bool CollectText(const xmlNode* node, std::string& out, size_t& count) {
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content && AppendText(c->content, out, count, kTreeTextLength)) return true;
        } else if (c->type == XML_ELEMENT_NODE) {
            if (CollectText(c, out, count)) return true;
        }
    }
    return false;
}

std::string NodeName(const xmlNode* node) {
    if (node->type == XML_DOCUMENT_NODE) return "#document";
    std::string name;
    if (node->ns && node->ns->prefix) name = reinterpret_cast<const char*>(node->ns->prefix) + std::string(":");
    return name + reinterpret_cast<const char*>(node->name);
}

void AddViewNode(const xmlNode* node, XmlViewNode& item) {
    std::string text;
    size_t count = 0;
    CollectText(node, text, count);
    item.text = platform::Utf8ToCp1252("<" + NodeName(node) + ">" + text);
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        item.children.emplace_back();
        AddViewNode(c, item.children.back());
    }
}

// ---- libxslt set-up: once per run

xsltDocLoaderFunc g_originalLoader = nullptr;

// Documents that a stylesheet includes or imports are read as every outside document is: no
// network, no DTD, no entity expansion.
xmlDocPtr SafeLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* ctxt, xsltLoadType type) {
    options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
    options |= XML_PARSE_NONET;
    return g_originalLoader(uri, dict, options, ctxt, type);
}

xsltSecurityPrefsPtr SecurityPrefs() {
    static xsltSecurityPrefsPtr prefs = [] {
        InitXmlLibrary();
        xsltInit();
        g_originalLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(SafeLoader);
        xsltSecurityPrefsPtr p = xsltNewSecurityPrefs();
        // A stylesheet may read its own includes; it may never write a file, make a folder or use
        // the network.
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetDefaultSecurityPrefs(p);
        return p;
    }();
    return prefs;
}

// libxslt's messages of one call, collected instead of printed.
struct XsltMessages {
    std::string text;
    static void Collect(void* context, const char* format, ...) {
        auto* self = static_cast<XsltMessages*>(context);
        char buffer[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (self->text.size() < 4000) self->text += buffer;
    }
};

class XsltErrorCapture {
public:
    explicit XsltErrorCapture(XsltMessages* messages) { xsltSetGenericErrorFunc(messages, XsltMessages::Collect); }
    ~XsltErrorCapture() { xsltSetGenericErrorFunc(nullptr, nullptr); }
    XsltErrorCapture(const XsltErrorCapture&) = delete;
    XsltErrorCapture& operator=(const XsltErrorCapture&) = delete;
};

std::string FirstLineOf(const std::string& text) {
    std::string s = core::TrimBlanks(text);
    const size_t cut = s.find('\n');
    return cut == std::string::npos ? s : core::TrimBlanks(s.substr(0, cut));
}

}  // namespace

bool ParseXmlForView(std::string bytes, XmlViewFile& file) {
    file.bytes = std::move(bytes);
    file.doc.reset();
    file.tree = XmlViewNode{};
    file.error.clear();
    file.errorLine = file.errorColumn = 0;
    XmlProblem problem;
    file.doc = ParseXmlSafely(file.bytes, true, &problem);
    if (!file.doc) {
        file.error = platform::Utf8ToCp1252(ProblemText(problem));
        file.errorLine = problem.line;
        file.errorColumn = problem.column;
        return false;
    }
    AddViewNode(reinterpret_cast<const xmlNode*>(file.doc.get()), file.tree);
    return true;
}

bool LoadXmlForView(const std::string& path, XmlViewFile& file) {
    file.path = path;
    std::string bytes;
    if (!ReadFileBytes(path, bytes, file.error)) {
        file.bytes.clear();
        file.doc.reset();
        file.tree = XmlViewNode{};
        return false;
    }
    return ParseXmlForView(std::move(bytes), file);
}

bool LoadStylesheetForView(const std::string& path, XslViewFile& file) {
    file.path = path;
    file.doc.reset();
    file.error.clear();
    file.producesHtml = false;
    if (!ReadFileBytes(path, file.bytes, file.error)) {
        file.bytes.clear();
        return false;
    }
    // The program's own rule: only these two spellings say that the output is a page.
    file.producesHtml = file.bytes.find("<html>") != std::string::npos || file.bytes.find("<HTML>") != std::string::npos;
    XmlProblem problem;
    const std::string url = platform::NativePath(path);
    file.doc = ParseXmlSafely(file.bytes, false, &problem, url.c_str());
    if (!file.doc) {
        file.error = platform::Utf8ToCp1252(ProblemText(problem));
        return false;
    }
    return true;
}

bool TransformXmlForView(const XmlViewFile& xml, const XslViewFile& xsl, XmlTransformResult& result) {
    result = XmlTransformResult{};
    if (!xml.doc) {
        result.error = "documento Xml non caricato";
        return false;
    }
    if (!xsl.doc) {
        result.error = xsl.error.empty() ? std::string("foglio di stile non caricato") : xsl.error;
        return false;
    }
    xsltSecurityPrefsPtr prefs = SecurityPrefs();
    XsltMessages messages;
    XsltErrorCapture capture(&messages);
    std::vector<XmlProblem> xmlProblems;
    XmlErrorCapture xmlCapture(&xmlProblems);
    // libxslt takes the stylesheet document over: it gets a copy, so the window keeps its own.
    xmlDocPtr copy = xmlCopyDoc(xsl.doc.get(), 1);
    xsltStylesheetPtr style = copy ? xsltParseStylesheetDoc(copy) : nullptr;
    if (!style || style->errors > 0) {
        if (style) xsltFreeStylesheet(style);
        else if (copy) xmlFreeDoc(copy);
        result.error = "foglio di stile non valido";
        const std::string reason = FirstLineOf(messages.text);
        if (!reason.empty()) result.error += ": " + platform::Utf8ToCp1252(reason);
        return false;
    }
    xsltTransformContextPtr context = xsltNewTransformContext(style, xml.doc.get());
    xmlDocPtr output = nullptr;
    if (context && xsltSetCtxtSecurityPrefs(prefs, context) == 0)
        output = xsltApplyStylesheetUser(style, xml.doc.get(), nullptr, nullptr, nullptr, context);
    const bool failed = !output || !context || context->state != XSLT_STATE_OK;
    if (!failed) {
        xmlChar* text = nullptr;
        int length = 0;
        if (xsltSaveResultToString(&text, &length, output, style) == 0 && text) {
            result.bytes.assign(reinterpret_cast<const char*>(text), size_t(length));
        }
        xmlFree(text);
        if (style->encoding) result.encoding = core::UpperText(reinterpret_cast<const char*>(style->encoding));
    }
    if (output) xmlFreeDoc(output);
    if (context) xsltFreeTransformContext(context);
    xsltFreeStylesheet(style);
    if (failed) {
        result.error = "trasformazione non riuscita";
        const std::string reason = FirstLineOf(messages.text);
        if (!reason.empty()) result.error += ": " + platform::Utf8ToCp1252(reason);
        return false;
    }
    return true;
}

std::string FatturaVersionOfLine(const std::string& line) {
    static const char* kHost = "http://www.fatturapa.gov.it/sdi/fatturapa/v1.";
    for (const char digit : {'0', '1', '2'}) {
        const std::string d(1, digit);
        if (line.find("fatturapa_v1." + d + ".xsl") != std::string::npos ||
            line.find("FatturaElettronica versione=\"1." + d + "\"") != std::string::npos ||
            line.find(kHost + d) != std::string::npos)
            return d;
    }
    return {};
}

std::string DetectFatturaVersion(const std::string& path) {
    if (core::IsBlank(path)) return "2";
    platform::TextReader reader;
    const bool opened = reader.Open(platform::FindPathCaseInsensitive(path));
    core::CheckReadResult(opened ? core::IoOk : core::IoFileNotFound, "ContrVers1_1Xml");
    if (!opened) return "2";
    std::string line;
    while (reader.ReadLine(line)) {
        const std::string version = FatturaVersionOfLine(line);
        if (!version.empty()) return version;
    }
    return "2";
}

std::string StylesheetNameForVersion(const std::string& digit) { return "fatturapa_v1." + digit + ".xsl"; }

std::string StylesheetPathForVersion(const std::string& digit) {
    return core::BuildHelpFolderPath(StylesheetNameForVersion(digit));
}

}  // namespace einvoice
