/*
 * Reads an XML file into a tree of display items. ReadXmlTree reads the bytes as an outside file,
 * parses them, and hands the root element to BuildElementTree with NodeText, which labels each
 * element. NodeText joins the element's own text and CDATA children, strips controls and trims,
 * cuts long values through ShownText before converting them from UTF-8 to Windows-1252, then lists
 * namespace declarations followed by attributes in brackets.
 */
#include "einvoice/xml_tree.h"

#include "core/text_lists.h"
#include "einvoice/outside_xml.h"
#include "platform/cp1252.h"

namespace einvoice {

namespace {

std::string Text(const xmlChar* utf8) {
    return utf8 ? platform::Utf8ToCp1252(reinterpret_cast<const char*>(utf8)) : std::string();
}

// A value as the item shows it, cut before it is converted (an attachment of megabytes).
std::string ShownValue(std::string_view utf8) { return platform::Utf8ToCp1252(ShownText(utf8)); }

std::string NodeText(const xmlNode* element) {
    std::string utf8;
    for (const xmlNode* c = element->children; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            utf8 += reinterpret_cast<const char*>(c->content);
    const std::string value = ShownValue(core::StripControlsAndTrim(utf8));
    // Only a prefixed namespace shows as "prefix:"; an element in a default namespace shows its
    // bare name.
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
        // Attribute values are read from the attribute's child nodes; the returned string is owned
        // here and freed after use.
        xmlChar* v = xmlNodeListGetString(element->doc, a->children, 1);
        if (!attributes.empty()) attributes += " ";
        if (a->ns && a->ns->prefix) attributes += Text(a->ns->prefix) + ":";
        attributes += Text(a->name) + "=\"" + (v ? ShownValue(reinterpret_cast<const char*>(v)) : std::string()) + "\"";
        xmlFree(v);
    }
    if (!attributes.empty()) text += " (" + attributes + ")";
    return text;
}

}  // namespace

std::string ShownText(std::string_view utf8) {
    size_t characters = 0, end = utf8.size();
    // Characters are counted by skipping continuation bytes, so end lands on the first byte of
    // character kShownTextLength+1 and the cut never splits a character. Example: a 2001-character
    // text keeps its first 2000 characters and reports "2001 caratteri".
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (IsUtf8Continuation(static_cast<unsigned char>(utf8[i]))) continue;
        if (characters++ == kShownTextLength) end = i;
    }
    if (characters <= kShownTextLength) return std::string(utf8);
    return std::string(utf8.substr(0, end)) + " \xE2\x80\xA6 [testo di " + std::to_string(characters) +
           " caratteri: qui i primi " + std::to_string(kShownTextLength) + "]";
}

bool ReadXmlTree(const std::string& path, XmlTreeNode& root, std::string& error) {
    // The tree is reset first, so any failure leaves root empty.
    root = XmlTreeNode{};
    std::string bytes;
    if (!ReadOutsideFile(path, bytes, error)) return false;
    XmlProblem problem;
    const XmlDocPtr doc = ReadOutsideXml(bytes, path, &problem);
    if (!doc) {
        error = XmlProblemText(problem);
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
