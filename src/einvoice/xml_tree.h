#pragma once
// The element tree of an XML file as the e-invoice window's "Xml" page shows it: a node's text is
// the element name, or name "=" value for an element that holds text, followed by its attributes in
// brackets. The file is read as outside XML (einvoice/outside_xml.h) and walked without recursion.
#include <string>
#include <vector>

namespace einvoice {

struct XmlTreeNode {
    std::string text;  // Windows-1252
    std::vector<XmlTreeNode> children;
};

// Reads the file into `root` (its document element); false with the reason (Italian, naming the file)
// when it cannot be read, is refused or is not well-formed.
bool ReadXmlTree(const std::string& path, XmlTreeNode& root, std::string& error);

}  // namespace einvoice
