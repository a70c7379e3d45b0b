#include "einvoice/xml_tree.h"

#include "core/text_lists.h"
#include "einvoice/outside_xml.h"
#include "platform/cp1252.h"

namespace einvoice {

namespace {

std::string Text(const xmlChar* utf8) {
    return utf8 ? platform::Utf8ToCp1252(reinterpret_cast<const char*>(utf8)) : std::string();
}

std::string NodeText(const xmlNode* element) {
    std::string value;
    for (const xmlNode* c = element->children; c; c = c->next)
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) value += Text(c->content);
    value = core::StripControlsAndTrim(value);
    std::string text = element->ns && element->ns->prefix ? Text(element->ns->prefix) + ":" : std::string();
    text += Text(element->name);
    if (!value.empty()) text += "=" + value;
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
    if (!attributes.empty()) text += " (" + attributes + ")";
    return text;
}

}  // namespace

bool ReadXmlTree(const std::string& path, XmlTreeNode& root, std::string& error) {
    root = XmlTreeNode{};
    std::string bytes;
    if (!ReadOutsideFile(path, bytes, error)) return false;
    XmlProblem problem;
    const XmlDocPtr doc = ReadOutsideXml(bytes, path, &problem);
    if (!doc) {
        error = problem.message + (problem.line > 0 ? " (riga " + std::to_string(problem.line) + ")" : "");
        return false;
    }
    const xmlNode* element = xmlDocGetRootElement(doc.get());
    if (!element) {
        error = "documento vuoto";
        return false;
    }
    BuildElementTree(element, root, NodeText);
    return true;
}

}  // namespace einvoice
