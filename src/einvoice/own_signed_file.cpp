#include "einvoice/own_signed_file.h"

#include <libxml/c14n.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "core/paths.h"
#include "core/text_lists.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signed_file.h"
#include "einvoice/xml_signature.h"

namespace einvoice {

namespace {

constexpr const char* kXmlSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";

bool IsXmlSignature(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), "Signature") == 0 &&
           node->ns && node->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), kXmlSignatureNamespace) == 0;
}

bool IsBlankText(const xmlNode* node) {
    if (node->type != XML_TEXT_NODE || !node->content) return false;
    for (const xmlChar* c = node->content; *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return false;
    return true;
}

// The document an enveloped XML signature signs, as canonical XML: the tree without its signatures
// (the signature's own transform takes them out) and without the blanks that only lay out its elements
// (a signing program may indent what it adds). `signatures` receives how many were set aside.
bool SignedXmlDocument(xmlDoc* doc, std::string& canonical, int& signatures) {
    signatures = 0;
    std::vector<xmlNode*> setAside;
    WalkBelow(reinterpret_cast<xmlNode*>(doc), [&](xmlNode* node) {
        if (IsXmlSignature(node)) {
            ++signatures;
            setAside.push_back(node);
            return Walk::Over;
        }
        if (IsBlankText(node)) setAside.push_back(node);
        return Walk::Into;
    });
    for (xmlNode* node : setAside) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }
    xmlChar* text = nullptr;
    const int length = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &text);
    if (length < 0 || !text) return false;
    canonical.assign(reinterpret_cast<const char*>(text), size_t(length));
    xmlFree(text);
    return true;
}

// Whether bytes begin (after a byte-order mark and blanks) as XML does.
bool LooksLikeXml(std::string_view bytes) {
    const std::string start = XmlTextStart(bytes, 64);
    const size_t first = start.find_first_not_of(" \t\r\n");
    return first != std::string::npos && start[first] == '<';
}

}  // namespace

std::string SignedFileOfInvoiceRefusal(const std::string& signedPath, const std::string& invoicePath) {
    const std::string name = core::GetFileNameOfPath(signedPath);
    if (core::UpperText(core::GetFileExtension(name)) == "PDF") return {};
    const std::string refused = "Il file " + name + " non viene preso come file firmato di questo documento: ";
    if (core::IsBlank(invoicePath))
        return refused +
               "il documento non ha ancora il file prima della firma digitale (fase 1), con cui confrontarlo.";
    const std::string invoiceName = core::GetFileNameOfPath(invoicePath);
    std::string invoice, chosen, error;
    if (!ReadOutsideFile(invoicePath, invoice, error))
        return refused + "il file " + invoiceName + " di questo documento non si legge (" + error + ").";
    if (!ReadOutsideFile(signedPath, chosen, error)) return refused + error + ".";
    const std::string other = "firma un altro documento, non il file " + invoiceName + " di questo documento.";
    // Whether it holds this invoice's file comes first: the costly checks of its signature only then.
    SignedContent content;
    if (ReadSignedContent(chosen, content, &invoice)) {
        if (content.signatures == 0) return refused + "non porta alcuna firma digitale.";
        if (content.content != invoice)
            return refused + (content.contentSigned ? "contiene un altro file firmato (il documento \xE8 stato firmato "
                                                      "due volte), non il file " +
                                                          invoiceName + " di questo documento."
                                                    : other);
        if (!content.signatureValid)
            return refused + "la firma digitale non corrisponde al documento, che \xE8 stato modificato dopo la firma.";
        return {};
    }
    if (!LooksLikeXml(chosen)) return refused + content.error + ".";
    // An XML signed in itself (an enveloped signature): the document without its signature must be the
    // invoice's file (looked at on a copy, first: it costs less than the signature's check), and the signature
    // must be one, verified as a container's is.
    XmlProblem problem;
    const XmlDocPtr signedDoc = ReadOutsideXml(chosen, name, &problem);
    if (!signedDoc) return refused + OutsideXmlReason(problem) + ".";
    std::string signedText, invoiceText;
    int signatures = 0, invoiceSignatures = 0;
    const XmlDocPtr copy(xmlCopyDoc(signedDoc.get(), 1));
    if (!copy || !SignedXmlDocument(copy.get(), signedText, signatures)) return refused + other;
    if (signatures == 0) return refused + "non porta alcuna firma digitale.";
    const XmlDocPtr invoiceDoc = ReadOutsideXml(invoice, invoiceName, &problem);
    if (!invoiceDoc || !SignedXmlDocument(invoiceDoc.get(), invoiceText, invoiceSignatures) ||
        signedText != invoiceText)
        return refused + other;
    const XmlSignatureCheck check = CheckXmlSignature(signedDoc.get());
    if (!check.signs) return refused + "non porta alcuna firma digitale (la firma \xE8 vuota o incompleta).";
    if (!check.problem.empty()) return refused + "la sua firma digitale non si pu\xF2 verificare: " + check.problem + ".";
    if (!check.signatureValid)
        return refused + "la firma digitale non corrisponde al documento, che \xE8 stato modificato dopo la firma.";
    return {};
}

}  // namespace einvoice
