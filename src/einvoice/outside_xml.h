#pragma once
// XML that comes from outside the program (notifications of the exchange system, received and signed
// invoices, files a user picks, whatever the viewer is given) is read here, one way for every reader:
// no network, no DTD, no entity substitution, none of libxml2's limits lifted, and limits of our own on
// the size, the nesting and the counts of elements, attributes and namespace declarations. The text's
// encoding is decided once, here, and the parser is handed the text in UTF-8 with its own decision
// switched off: what the counts see is what the parser reads. A document type with an internal part
// (declarations of entities, attributes, element contents) is refused as the parser meets it, before
// any of it is read: an entity reference left in the tree would still be expanded later by whoever
// reads its text (a stylesheet's normalize-space), a few hundred bytes of nested entities expand to
// gigabytes, and libxml2 checks the declarations in time growing with the square of their tokens. The
// read ends at the first fatal error, keeping a few of the parser's messages. The counts keep any file
// within the size limit to a tree of bounded memory, read or refused in a fraction of a second.
// Whatever is refused gets an Italian message that names the file, and the caller goes on.
//
// ReadOutsideFile refuses a file over 10 MB before reading it (CheckOutsideFile tells the same without reading). The
// encoding: a byte-order mark, else the first characters (UTF-16 by its "<?"), then the declaration read by its
// grammar, which must agree; UTF-8, UTF-16 and the single-byte Western encodings are read, UTF-32, EBCDIC, UTF-7 and
// a declaration at odds with the start refused naming the encoding. The parser gets the text a few kilobytes at a
// time (xmlCtxtReadIO, XML_PARSE_IGNORE_ENC), nothing after the first fatal error, at most 20 messages kept. The
// attribute and namespace counts and the texts' lengths are taken from the text itself before the parse (a scan of
// the start tags), the others in the SAX callbacks; a text past libxml2's 10,000,000 bytes was told as lack of
// memory. A file begun with a byte-order mark is told as XML wherever its start is looked at (XmlTextStart,
// StartsWithXmlDeclaration, DetectFatturaVersion). Trees are walked through their links (WalkBelow,
// BuildElementTree), never by recursion. bench/outside_xml_bench.cpp runs each shape through every reader.
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "einvoice/xml_schema.h"

namespace einvoice {

// Twice the largest file the exchange system accepts (5 MB); a signed container and its document
// get the same limit.
constexpr size_t kOutsideXmlMaxBytes = 10 * 1000 * 1000;
// FatturaPA nests about ten levels; the limit also bounds every walk of the tree and the recursion of
// the stylesheets' templates.
constexpr int kOutsideXmlMaxDepth = 64;
// A file the exchange system takes (at most 5 MB) holds at most 250,000 elements: the shortest element
// the schemas let repeat, <Causale>x</Causale>, takes 20 bytes. Comments, processing instructions and
// CDATA sections count as elements here: each is a node of the tree as well.
constexpr int kOutsideXmlMaxElements = 250000;
// The schemas give an element at most three attributes (a signature's reference: Id, URI, Type), and
// a whole invoice or notification a few dozen, the signature's included; namespace declarations are
// counted apart.
constexpr int kOutsideXmlMaxAttributesPerElement = 32;
constexpr int kOutsideXmlMaxAttributes = 10000;
// A real file declares a handful of namespaces (the format's, the signature's, the schema instance's).
constexpr int kOutsideXmlMaxNamespaces = 1000;
// libxml2 keeps one text (an element's value, an attribute's value, a comment, a CDATA section, an
// instruction) to 10,000,000 bytes of the UTF-8 it reads, and tells a longer one as lack of memory. A
// file within the size limit reaches it only through the conversion to UTF-8 (an accented letter of a
// single-byte encoding takes two bytes): it is refused before the parse, saying so.
constexpr int kOutsideXmlMaxTextBytes = 10 * 1000 * 1000;

// What a parse allows. libxml2 checks the duplicates among an element's attributes and namespace
// declarations before it tells about the element, with a cost that grows with the square of their
// number: those two counts, and the length of each text, are taken from the text itself before the parse
// (the text the parser is handed, in UTF-8), the others as the parser meets each thing.
struct XmlLimits {
    int depth;
    int elements;
    int attributesPerElement;
    int attributes;
    int namespaces;
    int textBytes;  // of one text, in UTF-8
};
constexpr XmlLimits kOutsideXmlLimits{
    kOutsideXmlMaxDepth,      kOutsideXmlMaxElements,   kOutsideXmlMaxAttributesPerElement,
    kOutsideXmlMaxAttributes, kOutsideXmlMaxNamespaces, kOutsideXmlMaxTextBytes};
// The program's own files (the e-invoice just built): only the nesting of what libxml2 allows.
constexpr XmlLimits kOwnXmlLimits{INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX};

// The refusals of our own, as `XmlProblem::code` (libxml2's codes are positive).
constexpr int kXmlTooLarge = -1;
constexpr int kXmlEntityDeclared = -2;
constexpr int kXmlTooDeep = -3;
constexpr int kXmlTooManyElements = -4;
constexpr int kXmlTooManyAttributesOnElement = -5;
constexpr int kXmlTooManyAttributes = -6;
constexpr int kXmlTooManyNamespaces = -7;
constexpr int kXmlEncodingRefused = -8;
constexpr int kXmlInternalSubset = -9;
constexpr int kXmlTextTooLong = -10;

// The text of XML bytes in UTF-8, without a byte-order mark, as the parser reads it. The encoding is
// decided once: a byte-order mark, else the first characters (UTF-16 by its "<?"), then the XML
// declaration's name, which must agree with them. UTF-8 and UTF-16, and the single-byte Western
// encodings (ISO-8859-n, Windows-125x, ASCII) converted as libxml2 converts them; every other encoding
// (UTF-32, EBCDIC, UTF-7, ...) and a declaration at odds with the text's start are refused, as are bytes
// that are no character of the encoding and the character 0. False with the problem (Italian reason in
// its message for a refused encoding; XML_ERR_INVALID_CHAR with where for a byte that is no character).
bool DecodeXmlText(std::string_view bytes, std::string& utf8, XmlProblem* problem);

// The encoding the XML declaration at the start of `utf8` names (upper case, "_" read as "-"), or empty.
std::string DeclaredXmlEncoding(std::string_view utf8);

// The first characters of XML bytes as 8-bit text: the byte-order mark skipped, UTF-16 narrowed to its
// ASCII characters (any other becomes "?"). For a look at a file's start (is it XML?).
std::string XmlTextStart(std::string_view bytes, size_t characters);

// Parses XML bytes the one safe way: the encoding decided once (DecodeXmlText), a document type's
// internal part refused, whatever goes beyond `limits` refused, no network, no DTD loading, no entity
// substitution, the read ended at the first fatal error. `extraOptions` are further libxml2 options
// (XML_PARSE_HUGE for the program's own files only). Null, with the problem, when the text is refused or
// not well-formed; the problem's message is then libxml2's own (or ours for a refusal). `url` is the
// document's address, against which relative references (a stylesheet's includes) resolve. `text`,
// when given, receives the text the parser read (UTF-8), or empty when its encoding was refused.
XmlDocPtr ParseXmlGuarded(std::string_view bytes, int extraOptions, const XmlLimits& limits, XmlProblem* problem,
                          const char* url, std::string* text = nullptr);

// Reads an outside XML text (`name` is the file it came from, for the message): refused when larger
// than kOutsideXmlMaxBytes, beyond kOutsideXmlLimits, in an encoding it does not read, when it has a
// document type with an internal part or is not well-formed. The problem's message is Italian and names
// the file; its line and column say where. `text` as for ParseXmlGuarded.
XmlDocPtr ReadOutsideXml(std::string_view bytes, const std::string& name, XmlProblem* problem,
                         const char* url = "fattura.xml", std::string* text = nullptr);

// A problem's message followed by where it was found, in Italian: " (riga 3, colonna 24)".
std::string XmlProblemText(const XmlProblem& problem);

// Reads the bytes of an outside file whole. A file larger than kOutsideXmlMaxBytes is refused before a
// byte of it is read. False with the Italian reason, which names the file.
bool ReadOutsideFile(const std::string& path, std::string& bytes, std::string& error);

// The Italian reason of a refusal or of a libxml2 parse error, without the file's name.
std::string OutsideXmlReason(const XmlProblem& problem);

// The first child element of `parent` with that (local) name; null when none, or when `parent` is null.
const xmlNode* XmlChildElement(const xmlNode* parent, const char* name);
// The text of an element (its text and CDATA children, as UTF-8) without the blanks around it; empty for null.
std::string XmlElementText(const xmlNode* element);

// What a walk does after visiting a node: go into its children (elements only), go past them, or stop.
enum class Walk { Into, Over, Stop };

// Visits the nodes below `node` in document order through their links, never by recursion, so a tree
// of any depth costs no stack. False when `visit` stopped the walk.
template <typename Node, typename Visit>
bool WalkBelow(Node* node, Visit visit) {
    Node* c = node->children;
    while (c) {
        const Walk next = visit(c);
        if (next == Walk::Stop) return false;
        if (next == Walk::Into && c->type == XML_ELEMENT_NODE && c->children) {
            c = c->children;
            continue;
        }
        while (!c->next) {
            c = c->parent;
            if (c == node) return true;
        }
        c = c->next;
    }
    return true;
}

// Builds a tree of items (each with `text` and `children`) from `top` and the elements below it,
// without recursion: level by level, each item's children are all made before any of them is filled,
// so the items waiting on the list stay where they are. `textOf(node)` gives an item's text.
template <typename Item, typename TextOf>
void BuildElementTree(const xmlNode* top, Item& topItem, TextOf textOf) {
    topItem.text = textOf(top);
    std::vector<std::pair<const xmlNode*, Item*>> pending{{top, &topItem}};
    while (!pending.empty()) {
        const auto [node, item] = pending.back();
        pending.pop_back();
        for (const xmlNode* c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) item->children.push_back({textOf(c), {}});
        size_t i = 0;
        for (const xmlNode* c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) pending.emplace_back(c, &item->children[i++]);
    }
}

}  // namespace einvoice
