#pragma once
// What the e-invoice viewer shows of an XML file and its stylesheet, without any widget: the file's
// text and element tree, the stylesheet's text, the transformation of the file by the stylesheet
// (libxslt) and the readable HTML copy. Files come from outside (received invoices, notifications),
// so they are read with no network, no DTD and no entity expansion, and the stylesheet runs with
// file writes and network denied.
#include <string>
#include <vector>

#include "einvoice/xml_schema.h"

namespace einvoice {

// One item of the viewer's tree: "<" + node name + ">" followed by the first 30 characters of the
// node's text (Windows-1252). The document and its elements only.
struct XmlViewNode {
    std::string text;
    std::vector<XmlViewNode> children;
};

// An XML file as the viewer holds it.
struct XmlViewFile {
    std::string path;
    std::string bytes;     // the file as read
    XmlDocPtr doc;         // null when the file could not be read or parsed
    XmlViewNode tree;      // the document node and its elements
    std::string error;     // why doc is null: the parser's reason " at " line "," position
    int errorLine = 0;
    int errorColumn = 0;
};

// Reads and parses the file; false with `error` set when it cannot be read or is not well-formed.
bool LoadXmlForView(const std::string& path, XmlViewFile& file);
// The same on bytes already in memory (the fuzz entry).
bool ParseXmlForView(std::string bytes, XmlViewFile& file);

// A stylesheet as the viewer holds it.
struct XslViewFile {
    std::string path;
    std::string bytes;
    bool producesHtml = false;  // the text holds "<html>" or "<HTML>"
    XmlDocPtr doc;
    std::string error;
};
bool LoadStylesheetForView(const std::string& path, XslViewFile& file);

// The result of a transformation: the bytes the stylesheet's output method wrote and their encoding
// (upper case; "UTF-8" when the stylesheet names none).
struct XmlTransformResult {
    std::string bytes;
    std::string encoding = "UTF-8";
    std::string error;
};
// Transforms the document with the stylesheet. False with `error` when the stylesheet is not a
// usable XSLT or the transformation fails.
bool TransformXmlForView(const XmlViewFile& xml, const XslViewFile& xsl, XmlTransformResult& result);

// The format version of a FatturaPA file from its text: "0" (1.0), "1" (1.1) or "2" (1.2, and the
// answer when nothing tells).
std::string DetectFatturaVersion(const std::string& path);
// The version of one line of text: "0", "1", "2", or empty when the line names none.
std::string FatturaVersionOfLine(const std::string& line);
// "fatturapa_v1." + digit + ".xsl", and that name in the program's Help folder.
std::string StylesheetNameForVersion(const std::string& digit);
std::string StylesheetPathForVersion(const std::string& digit);

}  // namespace einvoice
