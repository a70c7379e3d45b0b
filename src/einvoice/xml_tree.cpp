#include "einvoice/xml_tree.h"

#include <QFile>

#include "core/text_lists.h"
#include "einvoice/xml_schema.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace einvoice {

namespace {

std::string Text(const xmlChar* utf8) {
    return utf8 ? platform::Utf8ToCp1252(reinterpret_cast<const char*>(utf8)) : std::string();
}

void AddNode(const xmlNode* element, XmlTreeNode& node) {
    std::string value;
    for (const xmlNode* c = element->children; c; c = c->next)
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) value += Text(c->content);
    value = core::StripControlsAndTrim(value);
    node.text = element->ns && element->ns->prefix ? Text(element->ns->prefix) + ":" : std::string();
    node.text += Text(element->name);
    if (!value.empty()) node.text += "=" + value;
    // The namespace declarations stand among the attributes, as they are written in the file.
    std::string attributes;
    for (const xmlNs* ns = element->nsDef; ns; ns = ns->next) {
        if (!attributes.empty()) attributes += " ";
        attributes += (ns->prefix ? "xmlns:" + Text(ns->prefix) : std::string("xmlns"));
        attributes += "=\"" + Text(ns->href) + "\"";
    }
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(element->doc, a->children, 1);
        if (!attributes.empty()) attributes += " ";
        if (a->ns && a->ns->prefix) attributes += Text(a->ns->prefix) + ":";
        attributes += Text(a->name) + "=\"" + Text(v) + "\"";
        xmlFree(v);
    }
    if (!attributes.empty()) node.text += " (" + attributes + ")";
    for (const xmlNode* c = element->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        node.children.emplace_back();
        AddNode(c, node.children.back());
    }
}

}  // namespace

bool ReadXmlTree(const std::string& path, XmlTreeNode& root, std::string& error) {
    root = XmlTreeNode{};
    QFile file(platform::ToQtPath(platform::NativePath(path)));
    if (!file.open(QIODevice::ReadOnly)) {
        error = platform::FromQt(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    XmlProblem problem;
    const XmlDocPtr doc = ParseXmlSafely(std::string_view(bytes.constData(), size_t(bytes.size())), true, &problem);
    if (!doc) {
        error = problem.message + (problem.line > 0 ? " (riga " + std::to_string(problem.line) + ")" : "");
        return false;
    }
    const xmlNode* element = xmlDocGetRootElement(doc.get());
    if (!element) {
        error = "documento vuoto";
        return false;
    }
    AddNode(element, root);
    return true;
}

}  // namespace einvoice
