#include "einvoice/xml_view.h"

#include <libxml/parser.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>

#include "core/program_values.h"
#include "core/text_lists.h"
#include "einvoice/outside_xml.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

constexpr size_t kTreeTextLength = 30;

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
// large file (an attachment of megabytes) than the item shows. The subtree is walked through its
// links, never by recursion.
void CollectText(const xmlNode* node, std::string& out) {
    size_t count = 0;
    WalkBelow(node, [&](const xmlNode* c) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            return c->content && AppendText(c->content, out, count, kTreeTextLength) ? Walk::Stop : Walk::Over;
        return Walk::Into;
    });
}

std::string NodeName(const xmlNode* node) {
    if (node->type == XML_DOCUMENT_NODE) return "#document";
    std::string name;
    if (node->ns && node->ns->prefix) name = reinterpret_cast<const char*>(node->ns->prefix) + std::string(":");
    return name + reinterpret_cast<const char*>(node->name);
}

std::string ViewNodeText(const xmlNode* node) {
    std::string text;
    CollectText(node, text);
    return platform::Utf8ToCp1252("<" + NodeName(node) + ">" + text);
}

// ---- the tables of lines, taken out of the page for showing

bool IsElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

bool HasClass(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST "class");
    const bool has = value && xmlStrcmp(value, BAD_CAST name) == 0;
    xmlFree(value);
    return has;
}

int SpanOf(const xmlNode* cell) {
    xmlChar* value = xmlGetProp(cell, BAD_CAST "colspan");
    const int span = value ? std::atoi(reinterpret_cast<const char*>(value)) : 1;
    xmlFree(value);
    return span >= 1 && span <= 1000 ? span : 1;
}

// A cell's text as the page shows it: its text, a line break for each <br>.
std::string CellText(const xmlNode* cell) {
    std::string text;
    WalkBelow(cell, [&](const xmlNode* c) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content) text += reinterpret_cast<const char*>(c->content);
            return Walk::Over;
        }
        if (IsElement(c, "br")) {
            text += '\n';
            return Walk::Over;
        }
        return Walk::Into;
    });
    return core::TrimBlanks(text);
}

XmlViewTable ReadLinesTable(const xmlNode* table) {
    XmlViewTable out;
    WalkBelow(table, [&](const xmlNode* row) {
        if (!IsElement(row, "tr")) return Walk::Into;  // through thead and tbody
        XmlViewTable::Row& r = out.rows.emplace_back();
        r.extra = HasClass(row, "extra");
        for (const xmlNode* c = row->children; c; c = c->next) {
            const bool header = IsElement(c, "th");
            if (!header && !IsElement(c, "td")) continue;
            r.header = r.header || header;
            r.cells.push_back({CellText(c), HasClass(c, "num"), SpanOf(c)});
        }
        return Walk::Over;
    });
    return out;
}

// Cuts the texts of the page longer than kShownTextLength characters, saying how long each was. True
// when one was cut.
bool CutLongTexts(xmlDoc* page) {
    bool cut = false;
    WalkBelow(reinterpret_cast<xmlNode*>(page), [&cut](xmlNode* c) {
        if (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE) return Walk::Into;
        if (!c->content) return Walk::Over;
        const std::string_view text = reinterpret_cast<const char*>(c->content);
        std::string shown = ShownText(text);
        if (shown.size() == text.size()) return Walk::Over;
        xmlNodeSetContentLen(c, BAD_CAST shown.data(), int(shown.size()));
        cut = true;
        return Walk::Over;
    });
    return cut;
}

// Replaces every table of lines of the page by its placeholder; the tables, in page order, go to `tables`.
void TakeOutLinesTables(xmlDoc* page, std::vector<XmlViewTable>& tables) {
    std::vector<xmlNode*> found;
    WalkBelow(reinterpret_cast<xmlNode*>(page), [&](xmlNode* c) {
        if (!IsElement(c, "table")) return Walk::Into;
        if (HasClass(c, "righe")) found.push_back(c);
        return Walk::Over;
    });
    for (xmlNode* table : found) {
        tables.push_back(ReadLinesTable(table));
        xmlNode* placeholder = xmlNewDocNode(page, nullptr, BAD_CAST "div", nullptr);
        xmlNodeAddContent(placeholder, BAD_CAST LinesTablePlaceholder(tables.size() - 1).c_str());
        xmlFreeNode(xmlReplaceNode(table, placeholder));
    }
}

// The elements the shown page holds at most, each table of lines counted as one (the viewer draws its
// rows itself). A text view builds its document from a page at some tens of microseconds an element, on
// the window's thread: a page of a hundred thousand values (a file of many reasons, or any large XML shown
// element by element) would hold the window for tens of seconds, while no invoice's page comes near
// this many.
constexpr size_t kShownPageElements = 20000;

const char* const kCutPageNote =
    "Pagina interrotta: il documento contiene pi\xC3\xB9 dati di quanti questa pagina ne possa mostrare. "
    "Il documento intero si legge nelle pagine \"XML sorgente\" e \"XML\".";

int g_transformedElements = kTransformedElements;

// Cuts the document after its first `limit` elements in document order, for as long as it lives: the
// nodes after the cut (the cut element, what follows it, and what follows each element that holds it) are
// unhooked from their parents, and hooked back as they were when it ends. Nothing is copied or freed, so
// the document is as it was for every other reader afterwards.
class DocumentPrefix {
public:
    DocumentPrefix(xmlDoc* doc, int limit) {
        int count = 0;
        xmlNode* cut = nullptr;
        WalkBelow(reinterpret_cast<xmlNode*>(doc), [&](xmlNode* c) {
            if (c->type != XML_ELEMENT_NODE) return Walk::Over;
            if (++count <= limit) return Walk::Into;
            cut = c;
            return Walk::Stop;
        });
        for (xmlNode* n = cut; n && n->type != XML_DOCUMENT_NODE; n = n->parent) {
            xmlNode* first = n == cut ? n : n->next;
            if (!first) continue;
            xmlNode* parent = first->parent;
            m_unhooked.push_back({parent, first->prev, first, parent->last});
            if (first->prev) first->prev->next = nullptr;
            else parent->children = nullptr;
            parent->last = first->prev;
        }
    }
    ~DocumentPrefix() {
        for (auto u = m_unhooked.rbegin(); u != m_unhooked.rend(); ++u) {
            if (u->before) u->before->next = u->first;
            else u->parent->children = u->first;
            u->parent->last = u->last;
        }
    }
    DocumentPrefix(const DocumentPrefix&) = delete;
    DocumentPrefix& operator=(const DocumentPrefix&) = delete;

    bool Cut() const { return !m_unhooked.empty(); }

private:
    struct Unhooked {
        xmlNode* parent;
        xmlNode* before;  // the node left last among the parent's children
        xmlNode* first;   // the first node unhooked
        xmlNode* last;    // the parent's last child before the cut
    };
    std::vector<Unhooked> m_unhooked;
};

// The page's body (the page itself when it has none).
xmlNode* BodyOf(xmlNode* top) {
    xmlNode* body = top;
    for (xmlNode* c = top->children; c; c = c->next)
        if (IsElement(c, "body")) body = c;
    return body;
}

void AppendCutNote(xmlDoc* page, xmlNode* body) {
    xmlNode* note = xmlNewDocNode(page, nullptr, BAD_CAST "p", nullptr);
    xmlNewProp(note, BAD_CAST "class", BAD_CAST "avviso");
    xmlNodeAddContent(note, BAD_CAST kCutPageNote);
    xmlAddChild(body, note);
}

// Whether no element comes before `node` among its siblings.
bool FirstElementOfItsParent(const xmlNode* node) {
    for (const xmlNode* c = node->prev; c; c = c->prev)
        if (c->type == XML_ELEMENT_NODE) return false;
    return true;
}

// Ends the page after its first kShownPageElements elements in document order, with a note in the place
// of the rest. Rows are kept whole and no element is left empty (a text view drops what follows an
// empty row): the cut moves up to the row that holds it, and to each element it would leave empty.
// True when the page was cut.
bool CutLongPage(xmlDoc* page) {
    xmlNode* top = xmlDocGetRootElement(page);
    if (!top) return false;
    size_t count = 1;
    xmlNode* cut = nullptr;
    WalkBelow(top, [&](xmlNode* c) {
        if (c->type != XML_ELEMENT_NODE) return Walk::Over;
        if (++count <= kShownPageElements) return Walk::Into;
        cut = c;
        return Walk::Stop;
    });
    if (!cut) return false;
    xmlNode* body = BodyOf(top);
    for (xmlNode* n = cut->parent; n && n != top; n = n->parent)
        if (IsElement(n, "tr")) cut = n;
    while (cut->parent != top && cut->parent != body && FirstElementOfItsParent(cut)) cut = cut->parent;
    // Everything from the cut on: the cut element, what follows it, and what follows each element that
    // holds it.
    for (xmlNode* n = cut; n && n != top; n = n->parent)
        while (n->next) {
            xmlNode* next = n->next;
            xmlUnlinkNode(next);
            xmlFreeNode(next);
        }
    xmlUnlinkNode(cut);
    xmlFreeNode(cut);
    AppendCutNote(page, body);
    return true;
}

std::string SavedResult(xmlDoc* output, xsltStylesheetPtr style) {
    xmlChar* text = nullptr;
    int length = 0;
    std::string bytes;
    if (xsltSaveResultToString(&text, &length, output, style) == 0 && text)
        bytes.assign(reinterpret_cast<const char*>(text), size_t(length));
    xmlFree(text);
    return bytes;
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
    file.doc.reset();
    file.tree = XmlViewNode{};
    file.error.clear();
    file.errorLine = file.errorColumn = 0;
    XmlProblem problem;
    file.doc = ReadOutsideXml(bytes, file.name.empty() ? file.path : file.name, &problem, "fattura.xml", &file.text);
    if (!file.doc) {
        file.error = XmlProblemText(problem);
        file.errorLine = problem.line;
        file.errorColumn = problem.column;
        return false;
    }
    return true;
}

const XmlViewNode& ViewTreeOf(XmlViewFile& file) {
    // A made tree always has the document's item, whose text is never empty.
    if (file.doc && file.tree.text.empty())
        BuildElementTree(reinterpret_cast<const xmlNode*>(file.doc.get()), file.tree, ViewNodeText);
    return file.tree;
}

bool LoadXmlForView(const std::string& path, XmlViewFile& file) {
    file.path = path;
    std::string bytes;
    if (!ReadOutsideFile(path, bytes, file.error)) {
        file.text.clear();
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
    file.text.clear();
    std::string bytes;
    if (!ReadOutsideFile(path, bytes, file.error)) return false;
    XmlProblem problem;
    const std::string url = platform::NativePath(path);
    file.doc = ReadOutsideXml(bytes, path, &problem, url.c_str(), &file.text);
    // The program's own rule: only these two spellings say that the output is a page.
    file.producesHtml = file.text.find("<html>") != std::string::npos || file.text.find("<HTML>") != std::string::npos;
    if (!file.doc) {
        file.error = XmlProblemText(problem);
        return false;
    }
    return true;
}

void XmlTransformStop::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    // libxslt looks at its state at each step of a transformation and ends it once stopped, as it does
    // for <xsl:message terminate="yes">; the state is written from this thread while the other reads it.
    if (m_running)
        std::atomic_ref<xsltTransformState>(static_cast<xsltTransformContextPtr>(m_running)->state)
            .store(XSLT_STATE_STOPPED);
}

bool XmlTransformStop::Stopped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopped;
}

bool XmlTransformStop::Begin(void* transformation) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped) return false;
    m_running = transformation;
    return true;
}

void XmlTransformStop::End() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = nullptr;
}

void SetTransformedElementsForTests(int limit) { g_transformedElements = limit; }

bool TransformXmlForView(const XmlViewFile& xml, const XslViewFile& xsl, XmlTransformResult& result,
                         XmlTransformStop* stop) {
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
    if (context && xsltSetCtxtSecurityPrefs(prefs, context) == 0) {
        if (!stop || stop->Begin(context)) {
            const DocumentPrefix prefix(xml.doc.get(), g_transformedElements);
            result.documentCut = prefix.Cut();
            output = xsltApplyStylesheetUser(style, xml.doc.get(), nullptr, nullptr, nullptr, context);
            if (stop) stop->End();
        }
        result.stopped = stop && stop->Stopped();
    }
    const bool failed = !output || !context || context->state != XSLT_STATE_OK || result.stopped;
    if (!failed) {
        // A page of the document's first elements says so, in the HTML copy as well.
        if (xmlNode* top = xmlDocGetRootElement(output); top && result.documentCut && xsl.producesHtml)
            AppendCutNote(output, BodyOf(top));
        result.pageCut = result.documentCut;
        result.bytes = SavedResult(output, style);
        if (style->encoding) result.encoding = core::UpperText(reinterpret_cast<const char*>(style->encoding));
        const bool cutTexts = CutLongTexts(output);
        TakeOutLinesTables(output, result.tables);
        result.pageCut = CutLongPage(output) || result.pageCut;
        if (cutTexts || result.pageCut || !result.tables.empty()) result.shownBytes = SavedResult(output, style);
    }
    if (output) xmlFreeDoc(output);
    if (context) xsltFreeTransformContext(context);
    xsltFreeStylesheet(style);
    if (result.stopped) {
        result.error = "trasformazione interrotta";
        return false;
    }
    if (failed) {
        result.error = "trasformazione non riuscita";
        const std::string reason = FirstLineOf(messages.text);
        if (!reason.empty()) result.error += ": " + platform::Utf8ToCp1252(reason);
        return false;
    }
    return true;
}

std::string LinesTablePlaceholder(size_t index) {
    // Private-use characters: no page holds them.
    return "\xEE\x80\x80" + std::to_string(index) + "\xEE\x80\x80";
}

namespace {

// The texts that name format version 1.<digit>: its stylesheet, its attribute, its namespace.
std::array<std::string, 3> VersionMarkers(const std::string& digit) {
    return {"fatturapa_v1." + digit + ".xsl", "FatturaElettronica versione=\"1." + digit + "\"",
            "http://www.fatturapa.gov.it/sdi/fatturapa/v1." + digit};
}

constexpr const char* kVersionDigits[] = {"0", "1", "2"};

}  // namespace

std::string FatturaVersionOfLine(const std::string& line) {
    for (const char* digit : kVersionDigits)
        for (const std::string& marker : VersionMarkers(digit))
            if (line.find(marker) != std::string::npos) return digit;
    return {};
}

std::string DetectFatturaVersion(const std::string& path) {
    if (core::IsBlank(path)) return "2";
    // As far as the viewer reads a file: a larger one is refused there anyway.
    std::string bytes;
    const bool opened = bool(platform::ReadFileStart(path, kOutsideXmlMaxBytes, bytes));
    core::CheckReadResult(opened ? core::IoOk : core::IoFileNotFound, "ContrVers1_1Xml");
    if (!opened) return "2";
    // The markers are looked for in the text as the viewer reads it (a file in UTF-16 too).
    std::string text;
    if (!DecodeXmlText(bytes, text, nullptr)) text = std::move(bytes);
    // The first line that names a version decides: the line of the first marker of any version (a
    // search of the whole text, so that a file of a million lines without any is not taken apart line
    // by line).
    size_t first = std::string::npos;
    for (const char* digit : kVersionDigits)
        for (const std::string& marker : VersionMarkers(digit)) first = std::min(first, text.find(marker));
    if (first == std::string::npos) return "2";
    const size_t lineEnd = text.rfind('\n', first);
    const size_t start = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    const size_t end = std::min(text.find('\n', first), text.size());
    return FatturaVersionOfLine(text.substr(start, end - start));
}

std::string StylesheetNameForVersion(const std::string& digit) { return "fatturapa_v1." + digit + ".xsl"; }

std::string StylesheetPathForVersion(const std::string& digit) {
    return core::BuildHelpFolderPath(StylesheetNameForVersion(digit));
}

}  // namespace einvoice
