#pragma once
// E-invoices signed in themselves, made in the test as a signing program makes them: an enveloped XML
// signature (XAdES) as the last child of the root, over the whole document but itself, with the signed
// properties referenced inside it and the signer's certificate in its key information; signed with the XML
// security library the program verifies them with.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace testing_support {

struct XmlSigning {
    bool xpathFilter = false;       // the XPath filter of the signature in place of the enveloped transform
    bool signedProperties = true;   // a second reference, to the signed properties inside the signature
    bool withCertificate = true;    // the signer's certificate in the key information
};

// The document `xml` (UTF-8) signed with `key`, whose certificate is `certificate`; empty when it could not
// be signed.
std::string SignXmlInItself(const std::string& xml, EVP_PKEY* key, X509* certificate, const XmlSigning& how = {});

}  // namespace testing_support
