#pragma once
// The element tree of an XML file as the e-invoice window's "Xml" page shows it: a node's text is
// the element name, or name "=" value for an element that holds text, followed by its attributes in
// brackets; a value longer than a view shows in good time is cut, saying its length. The file is read
// as outside XML (einvoice/outside_xml.h) and walked without recursion.
#include <string>
#include <string_view>
#include <vector>

namespace einvoice {

struct XmlTreeNode {
    std::string text;  // Windows-1252
    std::vector<XmlTreeNode> children;
};

// A byte that continues a UTF-8 character.
inline bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The characters a view shows at most of one text: no value of the formats is longer (a line's
// description holds 1,000), and a text view or a tree item takes seconds to lay out a text of a hundred
// thousand characters without a blank (an attachment, a file's whole content in one value).
constexpr size_t kShownTextLength = 2000;
// A text (UTF-8) as a view shows it: whole up to kShownTextLength characters, else its first ones
// followed by its length.
std::string ShownText(std::string_view utf8);

// Reads the file into `root` (its document element); false with the reason (Italian, naming the file)
// when it cannot be read, is refused or is not well-formed.
bool ReadXmlTree(const std::string& path, XmlTreeNode& root, std::string& error);

}  // namespace einvoice
