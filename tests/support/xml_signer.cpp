/*
 * Signs an XML document with an enveloped XML signature, using the xmlsec and libxml2 libraries
 * with the program's own xmlsec start-up. It builds a signature template (exclusive
 * canonicalization, SHA-256 digests, ECDSA or RSA chosen from the key's type), appends it as the
 * root's last child and adds a reference to the whole document. Depending on XmlSigning, the
 * reference uses an XPath filter or the enveloped transform, a XAdES object carrying signed
 * properties gets a second reference, and an unsigned KeyInfo holding the certificate goes after
 * SignatureValue. The result is the document serialized as UTF-8, or an empty string at the first
 * step that fails.
 */
#include "support/xml_signer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <xmlsec/xmlsec.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keys.h>
#include <xmlsec/templates.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/openssl/evp.h>

#include <QByteArray>

#include <memory>

#include "einvoice/xml_signature.h"

namespace testing_support {

namespace {

// libxml2 and xmlsec take their text as xmlChar; this only reinterprets the bytes.
const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Deleters so the parsed document and the signing context are freed on every early return.
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct ContextFree {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};

std::string CertificateBase64(X509* certificate) {
    unsigned char* out = nullptr;
    // i2d_X509 allocates `out` itself when it is passed as null, so the buffer is freed with
    // OPENSSL_free once it has been copied.
    const int length = i2d_X509(certificate, &out);
    const QByteArray der(reinterpret_cast<const char*>(out), length);
    OPENSSL_free(out);
    return der.toBase64().toStdString();
}

}  // namespace

std::string SignXmlInItself(const std::string& xml, EVP_PKEY* key, X509* certificate, const XmlSigning& how) {
    // Uses the program's own xmlsec start-up, so signing and verifying share the same library
    // set-up.
    if (!einvoice::StartXmlSecurity()) return {};
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(xml.data(), int(xml.size()), "fattura.xml", nullptr, 0));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) return {};
    // An EC key signs with ECDSA-SHA256; any other key type gets RSA-SHA256.
    const bool ec = EVP_PKEY_base_id(key) == EVP_PKEY_EC;
    xmlNode* signature = xmlSecTmplSignatureCreateNsPref(
        doc.get(), xmlSecTransformExclC14NId, ec ? xmlSecTransformEcdsaSha256Id : xmlSecTransformRsaSha256Id,
        X("Firma-1"), X("ds"));
    if (!signature) return {};
    // Appended as the root's last child, so the signature is enveloped in the document it signs.
    xmlAddChild(root, signature);
    // An empty URI references the whole document that holds the signature.
    xmlNode* whole = xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha256Id, X("Riferimento-1"), X(""),
                                                     nullptr);
    if (how.xpathFilter) {
        xmlNode* filter = xmlSecTmplReferenceAddTransform(whole, xmlSecTransformXPathId);
        // The prefix and namespace pairs for the XPath expression, ended by a null entry, so that
        // "ds:" resolves to the XML signature namespace.
        const xmlChar* namespaces[] = {X("ds"), X("http://www.w3.org/2000/09/xmldsig#"), nullptr};
        // Keeps every node except the Signature element and whatever is inside it, so the digest
        // leaves out the signature that is added later.
        if (!filter || xmlSecTmplTransformAddXPath(filter, X("not(ancestor-or-self::ds:Signature)"), namespaces) < 0)
            return {};
    } else if (!xmlSecTmplReferenceAddTransform(whole, xmlSecTransformEnvelopedId)) {
        return {};
    }
    if (how.signedProperties) {
        // XAdES: the signing time among the signed properties, which the signature signs too.
        xmlNode* object = xmlSecTmplSignatureAddObject(signature, nullptr, nullptr, nullptr);
        xmlNs* xades = xmlNewNs(object, X("http://uri.etsi.org/01903/v1.3.2#"), X("xades"));
        xmlNode* qualifying = xmlNewChild(object, xades, X("QualifyingProperties"), nullptr);
        xmlNewProp(qualifying, X("Target"), X("#Firma-1"));
        xmlNode* properties = xmlNewChild(qualifying, xades, X("SignedProperties"), nullptr);
        // This Id is the one the second reference below points to as "#Proprieta-1".
        xmlNewProp(properties, X("Id"), X("Proprieta-1"));
        xmlNode* signatureProperties = xmlNewChild(properties, xades, X("SignedSignatureProperties"), nullptr);
        xmlNewChild(signatureProperties, xades, X("SigningTime"), X("2018-04-04T10:00:00Z"));
        xmlNode* reference = xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha256Id, nullptr,
                                                             X("#Proprieta-1"), X("http://uri.etsi.org/01903#SignedProperties"));
        // The signed properties are canonicalized with exclusive C14N before they are digested.
        if (!reference || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformExclC14NId)) return {};
    }
    std::unique_ptr<xmlSecDSigCtx, ContextFree> context(xmlSecDSigCtxCreate(nullptr));
    // xmlSecOpenSSLEvpKeyAdopt takes over the reference it is given, so an extra reference is
    // taken first and the caller's key stays valid.
    EVP_PKEY_up_ref(key);
    xmlSecKeyDataPtr data = xmlSecOpenSSLEvpKeyAdopt(key);
    xmlSecKeyPtr signingKey = data ? xmlSecKeyCreate() : nullptr;
    if (!context || !signingKey || xmlSecKeySetValue(signingKey, data) < 0) return {};
    context->signKey = signingKey;
    // Computes the digests of every reference and then SignatureValue; KeyInfo does not exist yet,
    // so it is not covered.
    if (xmlSecDSigCtxSign(context.get(), signature) < 0) return {};
    if (how.withCertificate) {
        // The key information is not signed: it goes after the signature's value, as signing programs put it.
        xmlNode* value = xmlSecFindChild(signature, X("SignatureValue"), X("http://www.w3.org/2000/09/xmldsig#"));
        xmlNode* keyInfo = xmlNewNode(signature->ns, X("KeyInfo"));
        xmlNode* x509 = xmlNewChild(keyInfo, signature->ns, X("X509Data"), nullptr);
        xmlNewChild(x509, signature->ns, X("X509Certificate"), X(CertificateBase64(certificate).c_str()));
        // Placed as SignatureValue's next sibling, so it comes after the signature's value.
        xmlAddNextSibling(value, keyInfo);
    }
    xmlChar* out = nullptr;
    int length = 0;
    // Serialized as UTF-8, with the signature elements that signing filled in.
    xmlDocDumpMemoryEnc(doc.get(), &out, &length, "UTF-8");
    std::string text(reinterpret_cast<const char*>(out), size_t(length));
    xmlFree(out);
    return text;
}

}  // namespace testing_support
