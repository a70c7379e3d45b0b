#pragma once
// An e-invoice signed in itself: an XML file carrying an enveloped XML signature (XAdES), the signature a
// child of the root that signs the whole document but itself (a Reference to "" with the enveloped-signature
// transform). It is verified as a signed container is (signed_file.h): the document against the signature,
// then the signer's certificate against this computer's authorities.
//
// The tree comes from the outside reader (no DTD, no entities, its limits), and the XML security library
// (libxmlsec1 with OpenSSL) sees only what was checked first: one signature, references to this document
// alone ("" or "#id", no XPointer), transforms among the enveloped signature, the canonical forms and the
// XPath filter that leaves the signature out, nothing else (no XSLT, no external resource; the library's
// own readers of files and the network are removed when it starts). The key is the one of a certificate the
// signature carries, its encoding measured before OpenSSL decodes it; the library reads no key by itself.
// A signature without what it signs or without a value signs nothing: the file is told as not signed. One that
// does not verify is told by what fails (signature_reasons.h): the digest of the whole document (the references
// are checked before the value, whatever the key), else the value against the carried certificates' keys.
#include <libxml/tree.h>

#include <string>

#include "einvoice/signature_reasons.h"

namespace einvoice {

// An XML signature carries its signer's certificate and seldom more than the authorities above it.
constexpr int kXmlSignatureMaxCertificates = 10;
constexpr int kXmlSignatureMaxReferences = 10;
constexpr int kXmlSignatureMaxTransforms = 5;

struct XmlSignatureCheck {
    int signatures = 0;               // XML signature elements in the document
    bool signs = false;               // the signature carries a value and what it signs
    bool signatureValid = false;      // the document matches the signature
    SignatureFault fault = SignatureFault::None;  // what does not hold when it does not match
    std::string faultReason;                      // and why, as the viewer tells it
    bool certificateTrusted = false;  // the signer's certificate leads to an authority trusted here
    int certificateFault = 0;         // why it does not (X509_V_ERR_...; X509_V_OK when it does or was not checked)
    std::string signer;               // the signer's name (common name of the certificate)
    std::string problem;              // why the signature could not be checked (Italian), empty when it was
    std::string checkText;            // the outcome, as the viewer shows it
};

// The XML security library started, once, as the check starts it (the tests sign with it); false when it
// cannot be.
bool StartXmlSecurity();

// Checks the XML signature of a document read by the outside reader. The tree is not changed but for the
// identifiers of the signature's own elements, which the check registers.
XmlSignatureCheck CheckXmlSignature(xmlDoc* doc);
// The same for a file's bytes, read by the outside reader (`name` names it): a file that does not read as XML
// gives a check of no signature.
XmlSignatureCheck CheckXmlSignatureOf(const std::string& bytes, const std::string& name);

}  // namespace einvoice
