#include "einvoice/own_signed_file.h"

#include <libxml/c14n.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "core/paths.h"
#include "core/text_lists.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signature_reasons.h"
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

// What the user is told of a file taken whose signature over this invoice's own file is valid, its signer's
// certificate one this computer does not recognise.
std::string UntrustedSignerNote(const std::string& name, const std::string& signer, int certificateFault) {
    const std::string reason = CertificateFaultReason(certificateFault);
    return "Il file " + name +
           " \xE8 preso come file firmato di questo documento: la firma digitale \xE8 valida, ma il certificato del "
           "firmatario" +
           (signer.empty() ? std::string() : " (" + signer + ")") +
           " non \xE8 riconosciuto dalle autorit\xE0 di certificazione di questo computer" +
           (reason.empty() ? std::string() : " (" + reason + ")") +
           ". Prima dell'invio verificare che sia un certificato di firma qualificato: il Sistema di Interscambio "
           "scarta le firme fatte con un certificato non emesso da un'autorit\xE0 di certificazione accreditata.";
}

// Why a signature over a document that is not this invoice's file is refused, by what its check found over
// what it holds.
std::string OtherDocumentReason(bool signatureValid, SignatureFault fault, const std::string& invoiceName) {
    if (signatureValid) return "firma un altro documento, non il file " + invoiceName + " di questo documento.";
    if (fault == SignatureFault::DocumentNotSigned)
        return "il documento che contiene non \xE8 quello firmato (\xE8 stato modificato dopo la firma) e non \xE8 il "
               "file " +
               invoiceName + " di questo documento.";
    return "contiene un altro documento, non il file " + invoiceName + " di questo documento.";
}

// Why a signature that does not hold over this invoice's own file is refused: the document is the one the
// program built, so a digest of another content is another document's signature, never a change.
std::string FaultOverOwnFile(SignatureFault fault, const std::string& reason) {
    if (fault == SignatureFault::DocumentNotSigned)
        return "la firma digitale non \xE8 stata fatta su questo documento: il documento che contiene \xE8 il file "
               "di questo documento com'\xE8 stato creato, ma la firma porta l'impronta di un altro contenuto (\xE8 la "
               "firma di un altro documento).";
    return "la firma digitale non \xE8 valida" + (reason.empty() ? std::string() : ": " + reason) + ".";
}

}  // namespace

SignedFileVerdict JudgeSignedFileOfInvoice(const std::string& name, const std::string& chosen,
                                           const std::string& invoicePath) {
    SignedFileVerdict verdict;
    if (core::UpperText(core::GetFileExtension(name)) == "PDF") return verdict;
    const std::string refused = "Il file " + name + " non viene preso come file firmato di questo documento: ";
    const auto refuse = [&](const std::string& why) {
        verdict.refusal = refused + why;
        return verdict;
    };
    if (core::IsBlank(invoicePath))
        return refuse("il documento non ha ancora il file prima della firma digitale (fase 1), con cui confrontarlo.");
    const std::string invoiceName = core::GetFileNameOfPath(invoicePath);
    std::string invoice, error;
    if (!ReadOutsideFile(invoicePath, invoice, error))
        return refuse("il file " + invoiceName + " di questo documento non si legge (" + error + ").");
    // Whether it holds this invoice's file comes first: the costly checks of its signer's certificate only then.
    SignedContent content;
    if (ReadSignedContent(chosen, content, &invoice)) {
        if (content.signatures == 0) return refuse("non porta alcuna firma digitale.");
        if (content.content != invoice)
            return refuse(content.contentSigned
                              ? "contiene un altro file firmato (il documento \xE8 stato firmato "
                                "due volte), non il file " +
                                    invoiceName + " di questo documento."
                              : OtherDocumentReason(content.signatureValid, content.fault, invoiceName));
        if (!content.signatureValid) return refuse(FaultOverOwnFile(content.fault, content.faultReason));
        if (!content.certificateTrusted)
            verdict.note = UntrustedSignerNote(name, content.signer, content.certificateFault);
        return verdict;
    }
    if (!LooksLikeXml(chosen)) return refuse(content.error + ".");
    // An XML signed in itself (an enveloped signature): the document without its signature must be the
    // invoice's file (looked at on a copy, first: it costs less than the signature's check), and the signature
    // must be one, verified as a container's is.
    XmlProblem problem;
    const XmlDocPtr signedDoc = ReadOutsideXml(chosen, name, &problem);
    if (!signedDoc) return refuse(OutsideXmlReason(problem) + ".");
    std::string signedText, invoiceText;
    int signatures = 0, invoiceSignatures = 0;
    const XmlDocPtr copy(xmlCopyDoc(signedDoc.get(), 1));
    if (!copy || !SignedXmlDocument(copy.get(), signedText, signatures))
        return refuse("non si legge il documento che contiene.");
    if (signatures == 0) return refuse("non porta alcuna firma digitale.");
    const XmlDocPtr invoiceDoc = ReadOutsideXml(invoice, invoiceName, &problem);
    const bool ownFile =
        invoiceDoc && SignedXmlDocument(invoiceDoc.get(), invoiceText, invoiceSignatures) && signedText == invoiceText;
    const XmlSignatureCheck check = CheckXmlSignature(signedDoc.get());
    if (!check.signs) return refuse("non porta alcuna firma digitale (la firma \xE8 vuota o incompleta).");
    if (!ownFile) return refuse(OtherDocumentReason(check.signatureValid, check.fault, invoiceName));
    if (!check.problem.empty()) return refuse("la sua firma digitale non si pu\xF2 verificare: " + check.problem + ".");
    if (!check.signatureValid) return refuse(FaultOverOwnFile(check.fault, check.faultReason));
    if (!check.certificateTrusted) verdict.note = UntrustedSignerNote(name, check.signer, check.certificateFault);
    return verdict;
}

}  // namespace einvoice
