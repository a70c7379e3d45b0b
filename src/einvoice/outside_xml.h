#pragma once
// XML that comes from outside the program (notifications of the exchange system, received and signed
// invoices, files a user picks, whatever the viewer is given) is read here, one way for every reader:
// no network, no DTD, no entity substitution, none of libxml2's limits lifted, and limits of our own on
// the size, the nesting and the counts of elements, attributes and namespace declarations. An entity
// declaration is refused as soon as the parser meets it, before any tree exists: an entity reference
// left in the tree would still be expanded later by whoever reads its text (a stylesheet's
// normalize-space), and a few hundred bytes of nested entities expand to gigabytes. The counts keep
// any file within the size limit to a tree of bounded memory, read or refused in a fraction of a
// second. Whatever is refused gets an Italian message that names the file, and the caller goes on.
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
// counted apart. Attributes declared by a document type count among the document's attributes.
constexpr int kOutsideXmlMaxAttributesPerElement = 32;
constexpr int kOutsideXmlMaxAttributes = 10000;
// A real file declares a handful of namespaces (the format's, the signature's, the schema instance's).
constexpr int kOutsideXmlMaxNamespaces = 1000;

// What a parse allows. libxml2 checks the duplicates among an element's attributes and namespace
// declarations before it tells about the element, with a cost that grows with the square of their
// number: those two counts are taken from the text itself before the parse, the others as the parser
// meets each thing.
struct XmlLimits {
    int depth;
    int elements;
    int attributesPerElement;
    int attributes;
    int namespaces;
};
constexpr XmlLimits kOutsideXmlLimits{kOutsideXmlMaxDepth, kOutsideXmlMaxElements, kOutsideXmlMaxAttributesPerElement,
                                      kOutsideXmlMaxAttributes, kOutsideXmlMaxNamespaces};
// The program's own files (the e-invoice just built): only the nesting of what libxml2 allows.
constexpr XmlLimits kOwnXmlLimits{INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX};

// The refusals of our own, as `XmlProblem::code` (libxml2's codes are positive).
constexpr int kXmlTooLarge = -1;
constexpr int kXmlEntityDeclared = -2;
constexpr int kXmlTooDeep = -3;
constexpr int kXmlTooManyElements = -4;
constexpr int kXmlTooManyAttributesOnElement = -5;
constexpr int kXmlTooManyAttributes = -6;
constexpr int kXmlTooManyNamespaces = -7;
constexpr int kXmlEncodingRefused = -8;

// Parses XML bytes the one safe way: entity declarations refused, whatever goes beyond `limits`
// refused, no network, no DTD loading, no entity substitution. `extraOptions` are further libxml2
// options (XML_PARSE_HUGE for the program's own files only). Null, with the problem, when the text is
// refused or not well-formed; the problem's message is then libxml2's own (or ours for a refusal).
// `url` is the document's address, against which relative references (a stylesheet's includes) resolve.
XmlDocPtr ParseXmlGuarded(std::string_view bytes, int extraOptions, const XmlLimits& limits, XmlProblem* problem,
                          const char* url);

// Reads an outside XML text (`name` is the file it came from, for the message): refused when larger
// than kOutsideXmlMaxBytes, beyond kOutsideXmlLimits, when it declares an entity or is not
// well-formed. The problem's message is Italian and names the file; its line and column say where.
XmlDocPtr ReadOutsideXml(std::string_view bytes, const std::string& name, XmlProblem* problem,
                         const char* url = "fattura.xml");

// Reads the bytes of an outside file whole. A file larger than kOutsideXmlMaxBytes is refused before a
// byte of it is read. False with the Italian reason, which names the file.
bool ReadOutsideFile(const std::string& path, std::string& bytes, std::string& error);

// The Italian reason of a refusal or of a libxml2 parse error, without the file's name.
std::string OutsideXmlReason(const XmlProblem& problem);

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
