#pragma once
// Reading XML with libxml2 the safe way (no network, no DTD loading, no entity expansion) and
// validating it against the public FatturaPA schema of its format version. The schemas are kept in
// the program folder ("fatturapa/" next to the executable) and each is parsed once per run.
//
// The blanks that only lay the elements out are not kept as nodes (a value of blanks is). The schemas live in
// share/fatturapa/ and are parsed as the e-invoice window opens (PrepareEInvoiceValidation), not at its first "Crea
// doc. Xml"; the tests read the same copies through core::ProgramFolder. The program's own file read back after a
// build goes through the outside reader's parser (ParseXmlSafely, kOwnXmlLimits).
#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace einvoice {

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// One problem found while reading or validating: the 1-based line of the text (0 when unknown),
// libxml2's description of it, the 1-based position on the line (0 when unknown), libxml2's error
// code (or one of the refusals of einvoice/outside_xml.h) and whether it is only a warning.
struct XmlProblem {
    int line = 0;
    std::string message;
    int column = 0;
    int code = 0;
    bool warning = false;
    // A schema's problem, as libxml2 gives it besides its message (UTF-8, empty where it gives none): the
    // element, the attribute concerned, the value found (its start), what the schema expects (a pattern, the
    // allowed values, a length or bound, the built-in type a value must be of, the elements it expected
    // there) and what libxml2 measured (a value's length).
    std::string element = {};
    std::string attribute = {};
    std::string value = {};
    std::string expected = {};
    std::string found = {};
};

// Parses XML that the program wrote itself (the e-invoice just built). Nothing outside the text is ever
// fetched or expanded: no network, no external DTD, no entity substitution, no entity declaration.
// `largeText` lifts libxml2's size limits for single text nodes (the Base64 attachments of an
// e-invoice). Null, with the problem filled, when the text is not well-formed. `url` is the document's
// own address, against which relative references are resolved. XML from outside is read by
// `ReadOutsideXml` (einvoice/outside_xml.h) instead, never with `largeText`. The blanks that only lay
// out the elements are not kept as text nodes; a value of blanks is.
XmlDocPtr ParseXmlSafely(std::string_view bytes, bool largeText, XmlProblem* problem, const char* url = "fattura.xml");

// Why a FatturaPA text edited by the user must not replace its file (an Italian message), or empty: the
// file must stay within the size the exchange system takes (kExchangeMaxFileBytes), valid UTF-8, declare no
// other encoding and be well-formed XML within the limits of an outside file (kOutsideXmlLimits: what was
// pasted may be anything).
std::string EditedXmlRefusal(std::string_view bytes);

// The libxml2 messages of one call go to a list instead of the standard error: the first `keep` of them
// (a damaged file may give one for each of its bytes), and apart whether any was fatal.
class XmlErrorCapture {
public:
    explicit XmlErrorCapture(std::vector<XmlProblem>* problems, size_t keep = SIZE_MAX);
    ~XmlErrorCapture();
    XmlErrorCapture(const XmlErrorCapture&) = delete;
    XmlErrorCapture& operator=(const XmlErrorCapture&) = delete;

    bool FatalSeen() const { return m_fatal; }

private:
    static void Collect(void* context, xmlError* error);

    std::vector<XmlProblem>* m_problems;
    size_t m_keep;
    bool m_fatal = false;
    void* m_previous;
    void* m_previousContext;
};

// Sets libxml2 up once for the whole program: nothing named by a document is ever fetched from the network.
void InitXmlLibrary();

// The schema file of a format version (0 = 1.0, 1 = 1.1, 2 = 1.2) and its path in the program folder.
std::string EInvoiceSchemaFileName(int formatVersion);
std::string EInvoiceSchemaPath(int formatVersion);

// Validates a parsed document against the schema of the format version. The schema is read and
// parsed at its first use and kept for the rest of the run. When the schema itself cannot be read,
// `schemaError` receives the reason and the result is empty.
std::vector<XmlProblem> ValidateAgainstEInvoiceSchema(xmlDoc* doc, int formatVersion, std::string* schemaError);

// A problem ValidateAgainstEInvoiceSchema found, in Italian (Windows-1252): the field, the value and what
// it must be ("il campo CodiceDestinatario vale \"abc-12\", che non \xE8 nella forma richiesta: da 6 a 7
// lettere maiuscole o cifre"), made from libxml2's code and the parts it gives apart from its English
// message; a problem of another kind names the element and the error's number.
std::string SchemaProblemReason(const XmlProblem& problem);

// True when the schema of the version is already parsed (the first validation pays for the parsing).
bool IsEInvoiceSchemaLoaded(int formatVersion);

// Loads the schema now; false (with the reason) when it cannot be read.
bool LoadEInvoiceSchema(int formatVersion, std::string* error);

}  // namespace einvoice
