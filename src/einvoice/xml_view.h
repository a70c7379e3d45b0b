#pragma once
// What the e-invoice viewer shows of an XML file and its stylesheet, without any widget: the file's
// text and element tree, the stylesheet's text, the transformation of the file by the stylesheet
// (libxslt) and the readable HTML copy. Files come from outside (received invoices, notifications),
// so they are read as outside XML (einvoice/outside_xml.h: no network, DTD or entities, limits on
// size and nesting), and the stylesheet runs with file writes and network denied.
//
// A transformation reads a document's first kTransformedElements at most, the nodes after them unhooked for its time
// and hooked back after (DocumentPrefix). The shown page cuts any text longer than 2,000 characters, saying its
// length (ShownText), and stops after its first 20,000 elements in page order, each table of lines counted as one
// (pageCut); the HTML copy keeps it whole. The viewer transforms on a thread of its own behind the wait window,
// whose "Annulla" stops libxslt at its next step (XmlTransformStop). The stylesheets are our own
// (share/Help/fatturapa_v1.N.xsl and the notification ones, thin files including fatturapa_comune.xsl /
// notifiche_comune.xsl): a group's values are gathered by walking from sibling to sibling (a run over 500 split),
// never by counting preceding siblings, and no match pattern carries a condition, so their work grows with the file.
//
// Tests of the stylesheets' growth: XmlViewTest.AGroupOfFortyNineThousandValuesIsShownWholeWithoutHanging,
// XmlViewTest.ManySiblingGroupsShowWithoutHanging; bench/einvoice_viewer_bench.cpp runs them beside xsltproc.
#include <mutex>
#include <string>
#include <vector>

#include "einvoice/xml_schema.h"
#include "einvoice/xml_tree.h"

namespace einvoice {

// One item of the viewer's tree: "<" + node name + ">" followed by the first 30 characters of the
// node's text (Windows-1252). The document and its elements only.
using XmlViewNode = XmlTreeNode;

// An XML file as the viewer holds it.
struct XmlViewFile {
    std::string path;
    std::string name;      // the file as messages name it, when not `path` (the signed file it came from)
    std::string text;      // the file's text in UTF-8 as the parser read it; empty when it could not be decoded
    XmlDocPtr doc;         // null when the file could not be read or parsed
    XmlViewNode tree;      // the document node and its elements, once made (ViewTreeOf)
    std::string error;     // why doc is null, in Italian, naming the file and where when known
    int errorLine = 0;
    int errorColumn = 0;
};

// Reads and parses the file as outside XML (einvoice/outside_xml.h); false with `error` set when it
// cannot be read, is refused or is not well-formed.
bool LoadXmlForView(const std::string& path, XmlViewFile& file);
// The same on bytes already in memory (the fuzz entry).
bool ParseXmlForView(std::string bytes, XmlViewFile& file);
// The element tree of a read file, made at the first asking (empty for a file not read): the tree of a
// large file takes as much memory as its page, and the viewer shows it only once its page is opened.
const XmlViewNode& ViewTreeOf(XmlViewFile& file);

// A stylesheet as the viewer holds it.
struct XslViewFile {
    std::string path;
    std::string text;           // UTF-8, as for XmlViewFile
    bool producesHtml = false;  // the text holds "<html>" or "<HTML>"
    XmlDocPtr doc;
    std::string error;
};
bool LoadStylesheetForView(const std::string& path, XslViewFile& file);

// A table of lines of the page (a table of class "righe": the lines of an invoice), kept apart from
// the page for showing: a page of a thousand lines is more than a text view lays out in good time, so
// the viewer draws these rows itself, only those on screen. Texts are UTF-8; a cell's lines are
// separated by "\n" (the page's <br>).
struct XmlViewTable {
    struct Cell {
        std::string text;
        bool number = false;  // aligned right, never wrapped (class "num")
        int span = 1;         // columns taken (colspan)
    };
    struct Row {
        bool header = false;  // titles (th)
        bool extra = false;   // the further data of the line above (class "extra")
        std::vector<Cell> cells;
    };
    std::vector<Row> rows;
};

// The paragraph that stands in the shown page where the lines table of that index was: only this text.
std::string LinesTablePlaceholder(size_t index);

// The result of a transformation: the bytes the stylesheet's output method wrote and their encoding
// (upper case; "UTF-8" when the stylesheet names none).
struct XmlTransformResult {
    std::string bytes;
    std::string encoding = "UTF-8";
    std::string error;
    // The page to show when it differs from `bytes`: each table of lines replaced by its placeholder
    // (the tables in page order below), and each text longer than a text view lays out in good time
    // cut, saying its length; in the same encoding. Empty when the page is shown as it is.
    std::string shownBytes;
    std::vector<XmlViewTable> tables;
    // The shown page stops before the end of the document, with a note saying so and where the whole
    // document is read: it held more elements than a text view builds in good time.
    bool pageCut = false;
    // The transformation read only the document's first elements (a file far larger than any invoice):
    // the HTML copy stops with the same note as the page.
    bool documentCut = false;
    bool stopped = false;  // the transformation was stopped before its end
};
// Stops a transformation running on another thread (the viewer's "Annulla"): the transformation ends
// at its next step, without output. Stopping before the transformation starts stops it at its start.
class XmlTransformStop {
public:
    void Stop();
    bool Stopped() const;

private:
    friend bool TransformXmlForView(const XmlViewFile&, const XslViewFile&, XmlTransformResult&, XmlTransformStop*);
    bool Begin(void* transformation);  // false when already stopped
    void End();

    mutable std::mutex m_mutex;
    void* m_running = nullptr;  // libxslt's transformation under way
    bool m_stopped = false;
};

// The elements of a document a transformation reads at most. libxslt builds the whole page as a tree of
// its own, up to a kilobyte and some microseconds for each element of the document (a group of one value
// makes a table of its own): the largest file within the reading limits (250,000 elements) took seconds
// and some hundreds of megabytes, for a page whose view stops after 20,000 elements anyway. An invoice of
// 4,000 lines holds some 45,000 elements.
constexpr int kTransformedElements = 50000;

// Transforms the document with the stylesheet: its first kTransformedElements elements at most, beyond
// which the page ends with its note (`documentCut`). False with `error` when the stylesheet is not a usable XSLT or the
// transformation fails or was stopped (`result.stopped`). May run on a thread of its own while the
// window's thread waits, with `stop` for the user's "Annulla"; the document is not to be read elsewhere
// meanwhile (it is cut for the transformation's time, and whole again afterwards).
bool TransformXmlForView(const XmlViewFile& xml, const XslViewFile& xsl, XmlTransformResult& result,
                         XmlTransformStop* stop = nullptr);

// The elements a transformation reads at most, changed by tests (and set back).
void SetTransformedElementsForTests(int limit);

// The format version of a FatturaPA file from its text: "0" (1.0), "1" (1.1) or "2" (1.2, and the
// answer when nothing tells).
std::string DetectFatturaVersion(const std::string& path);
// The version of one line of text: "0", "1", "2", or empty when the line names none.
std::string FatturaVersionOfLine(const std::string& line);
// "fatturapa_v1." + digit + ".xsl", and that name in the program's Help folder.
std::string StylesheetNameForVersion(const std::string& digit);
std::string StylesheetPathForVersion(const std::string& digit);

}  // namespace einvoice
