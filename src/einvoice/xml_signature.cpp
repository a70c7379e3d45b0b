#include "einvoice/xml_signature.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <xmlsec/xmlsec.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/io.h>
#include <xmlsec/keys.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/openssl/evp.h>

#include <QByteArray>

#include <cstring>
#include <memory>
#include <vector>

#include "core/text_lists.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signed_file.h"

namespace einvoice {

namespace {

constexpr const char* kDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
constexpr const char* kXPathFilter = "http://www.w3.org/TR/1999/REC-xpath-19991116";
// The one XPath a signing program writes for an enveloped signature: everything but the signature.
constexpr const char* kWithoutSignature = "not(ancestor-or-self::ds:Signature)";
constexpr const char* kCanonicalForms[] = {
    "http://www.w3.org/TR/2001/REC-xml-c14n-20010315",
    "http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments",
    "http://www.w3.org/2006/12/xml-c14n11",
    "http://www.w3.org/2006/12/xml-c14n11#WithComments",
    "http://www.w3.org/2001/10/xml-exc-c14n#",
    "http://www.w3.org/2001/10/xml-exc-c14n#WithComments",
};

// The library's messages are its own (English, to the standard error): the check tells the user in Italian.
void QuietErrors(const char*, int, const char*, const char*, const char*, int, const char*) {}

}  // namespace

// The library started once: its key and transform tables, OpenSSL under it; then every reader it has of
// files and of the network removed, so that no reference can make it read anything but this document.
bool StartXmlSecurity() {
    static const bool ready = [] {
        // Each start sets the library's own printer of errors: the quiet one goes in after the last.
        xmlSecErrorsSetCallback(QuietErrors);
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1) return false;
        if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0) return false;
        xmlSecErrorsSetCallback(QuietErrors);
        xmlSecIOCleanupCallbacks();
        ERR_clear_error();
        return true;
    }();
    return ready;
}

namespace {

bool IsDsig(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0 &&
           node->ns && node->ns->href && std::strcmp(reinterpret_cast<const char*>(node->ns->href), kDsigNamespace) == 0;
}

const xmlNode* DsigChild(const xmlNode* parent, const char* name) {
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (IsDsig(c, name)) return c;
    return nullptr;
}

// An attribute without a namespace; `present` tells whether the element has it at all.
std::string Attribute(const xmlNode* node, const char* name, bool* present = nullptr) {
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (present) *present = value != nullptr;
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string Text(const xmlNode* node) {
    xmlChar* value = node ? xmlNodeGetContent(node) : nullptr;
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

// "#name": an element of this document by its identifier (no XPointer, nothing outside).
bool IsOwnIdentifier(const std::string& uri) {
    if (uri.size() < 2 || uri[0] != '#') return false;
    for (size_t i = 1; i < uri.size(); ++i) {
        const char c = uri[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Why a transform of a reference is not taken, or empty. `leavesSignatureOut` is set by the transforms that
// take the signature out of what is signed.
std::string TransformProblem(const xmlNode* transform, bool& leavesSignatureOut) {
    const std::string algorithm = Attribute(transform, "Algorithm");
    if (algorithm == kEnveloped) {
        leavesSignatureOut = true;
        return {};
    }
    for (const char* form : kCanonicalForms)
        if (algorithm == form) return {};
    if (algorithm == kXPathFilter) {
        const xmlNode* xpath = DsigChild(transform, "XPath");
        const xmlNs* ds = xpath ? xmlSearchNs(xpath->doc, const_cast<xmlNode*>(xpath),
                                              reinterpret_cast<const xmlChar*>("ds"))
                                : nullptr;
        if (xpath && ds && ds->href && std::strcmp(reinterpret_cast<const char*>(ds->href), kDsigNamespace) == 0 &&
            WithoutBlanks(Text(xpath)) == WithoutBlanks(kWithoutSignature)) {
            leavesSignatureOut = true;
            return {};
        }
        return "la firma filtra il documento con un'espressione XPath che il programma non verifica";
    }
    return "la firma trasforma il documento con un metodo che il programma non verifica (" + algorithm + ")";
}

// What is looked at before the library sees the tree: where the signature stands, what it references and
// how. Empty when it may be verified.
std::string StructureProblem(const xmlNode* signature, const xmlNode* signedInfo) {
    if (signature->parent != reinterpret_cast<const xmlNode*>(xmlDocGetRootElement(signature->doc)))
        return "la firma non \xE8 del documento intero (non \xE8 un elemento della sua radice)";
    int references = 0, whole = 0;
    for (const xmlNode* reference = signedInfo->children; reference; reference = reference->next) {
        if (!IsDsig(reference, "Reference")) continue;
        if (++references > kXmlSignatureMaxReferences) return "la firma ha troppi riferimenti";
        bool present = false;
        const std::string uri = Attribute(reference, "URI", &present);
        if (!present || (!uri.empty() && !IsOwnIdentifier(uri)))
            return "la firma fa riferimento a qualcosa fuori dal documento (" + (present ? uri : std::string("?")) +
                   ")";
        bool leavesSignatureOut = false;
        int transforms = 0;
        for (const xmlNode* t = DsigChild(reference, "Transforms") ? DsigChild(reference, "Transforms")->children
                                                                    : nullptr;
             t; t = t->next) {
            if (!IsDsig(t, "Transform")) continue;
            if (++transforms > kXmlSignatureMaxTransforms) return "la firma trasforma il documento troppe volte";
            if (std::string problem = TransformProblem(t, leavesSignatureOut); !problem.empty()) return problem;
        }
        if (uri.empty()) {
            if (!leavesSignatureOut) return "la firma non esclude se stessa da ci\xF2 che firma (firma non \"enveloped\")";
            ++whole;
        }
    }
    if (whole != 1) return "la firma non firma il documento intero";
    return {};
}

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// The certificates the signature carries in its key information, in their order, each measured before it is
// decoded. Empty, with `problem`, when there are none usable.
std::vector<X509Ptr> CarriedCertificates(const xmlNode* signature, std::string& problem) {
    std::vector<X509Ptr> certificates;
    const xmlNode* keyInfo = DsigChild(signature, "KeyInfo");
    for (const xmlNode* data = keyInfo ? keyInfo->children : nullptr; data; data = data->next) {
        if (!IsDsig(data, "X509Data")) continue;
        for (const xmlNode* c = data->children; c; c = c->next) {
            if (!IsDsig(c, "X509Certificate")) continue;
            if (certificates.size() >= size_t(kXmlSignatureMaxCertificates)) {
                problem = "la firma porta pi\xF9 di " + std::to_string(kXmlSignatureMaxCertificates) +
                          " certificati, pi\xF9 di quanti ne porti un documento firmato";
                return {};
            }
            const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(WithoutBlanks(Text(c))),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            const std::string_view der(decoded.decoded.constData(), size_t(decoded.decoded.size()));
            if (!decoded || der.empty() || CertificateBeyondLimits(der)) {
                problem = "un certificato della firma non \xE8 leggibile o supera i limiti di un certificato";
                return {};
            }
            const auto* p = reinterpret_cast<const unsigned char*>(der.data());
            X509Ptr certificate(d2i_X509(nullptr, &p, long(der.size())));
            if (!certificate) {
                problem = "un certificato della firma non \xE8 leggibile";
                return {};
            }
            certificates.push_back(std::move(certificate));
        }
    }
    if (certificates.empty()) problem = "la firma non porta il certificato del firmatario";
    return certificates;
}

struct DSigFree {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};

// Only what an enveloped signature of a document uses: the canonical forms, the enveloped transform and the
// filter of the signature, the usual digests and signature methods; no XSLT, no other source than the
// document itself.
void RestrictTransforms(xmlSecDSigCtx* context, bool xpathFilter) {
    const xmlSecTransformId canonical[] = {
        xmlSecTransformInclC14NId,   xmlSecTransformInclC14NWithCommentsId,   xmlSecTransformInclC14N11Id,
        xmlSecTransformInclC14N11WithCommentsId, xmlSecTransformExclC14NId, xmlSecTransformExclC14NWithCommentsId,
    };
    const xmlSecTransformId digests[] = {xmlSecTransformSha1Id, xmlSecTransformSha256Id, xmlSecTransformSha384Id,
                                         xmlSecTransformSha512Id};
    const xmlSecTransformId methods[] = {
        xmlSecTransformRsaSha1Id,   xmlSecTransformRsaSha256Id,   xmlSecTransformRsaSha384Id,
        xmlSecTransformRsaSha512Id, xmlSecTransformEcdsaSha1Id,   xmlSecTransformEcdsaSha256Id,
        xmlSecTransformEcdsaSha384Id, xmlSecTransformEcdsaSha512Id,
    };
    for (const xmlSecTransformId id : canonical) {
        (void)xmlSecDSigCtxEnableReferenceTransform(context, id);
        (void)xmlSecDSigCtxEnableSignatureTransform(context, id);
    }
    for (const xmlSecTransformId id : digests) {
        (void)xmlSecDSigCtxEnableReferenceTransform(context, id);
        (void)xmlSecDSigCtxEnableSignatureTransform(context, id);
    }
    for (const xmlSecTransformId id : methods) (void)xmlSecDSigCtxEnableSignatureTransform(context, id);
    (void)xmlSecDSigCtxEnableReferenceTransform(context, xmlSecTransformEnvelopedId);
    if (xpathFilter) (void)xmlSecDSigCtxEnableReferenceTransform(context, xmlSecTransformXPathId);
    context->enabledReferenceUris = xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument;
    context->flags |= XMLSEC_DSIG_FLAGS_IGNORE_MANIFESTS;
}

enum class Verified { Valid, Invalid, NotChecked };

// What one verification found: the signature, and what its references found (the same whatever the key: the
// library checks them before the value, and stops at the first that fails).
struct Verification {
    Verified verified = Verified::NotChecked;
    bool wholeDocumentDiffers = false;   // the reference to the whole document ("") holds another digest
    bool otherReferenceDiffers = false;  // another reference (the signed properties) does
    bool referencesHold = false;         // every reference was checked and holds: only the value can be wrong
};

// The signature checked with the key of `certificate`.
Verification VerifyWith(xmlNode* signature, X509* certificate, bool xpathFilter) {
    Verification result;
    const std::unique_ptr<xmlSecDSigCtx, DSigFree> context(xmlSecDSigCtxCreate(nullptr));
    if (!context) return result;
    RestrictTransforms(context.get(), xpathFilter);
    EVP_PKEY* publicKey = X509_get_pubkey(certificate);
    xmlSecKeyDataPtr data = publicKey ? xmlSecOpenSSLEvpKeyAdopt(publicKey) : nullptr;
    if (!data) {
        EVP_PKEY_free(publicKey);
        return result;
    }
    xmlSecKeyPtr key = xmlSecKeyCreate();
    if (!key || xmlSecKeySetValue(key, data) < 0) {
        if (key) xmlSecKeyDestroy(key);
        xmlSecKeyDataDestroy(data);
        return result;
    }
    // The context owns the key from here: the signature's own key information is never read.
    context->signKey = key;
    const int done = xmlSecDSigCtxVerify(context.get(), signature);
    ERR_clear_error();
    const xmlSecSize references = xmlSecPtrListGetSize(&context->signedInfoReferences);
    int held = 0;
    for (xmlSecSize i = 0; i < references; ++i) {
        const auto* reference =
            static_cast<xmlSecDSigReferenceCtx*>(xmlSecPtrListGetItem(&context->signedInfoReferences, i));
        if (!reference) continue;
        if (reference->status == xmlSecDSigStatusSucceeded)
            ++held;
        else if (reference->status == xmlSecDSigStatusInvalid)
            (reference->uri && reference->uri[0] ? result.otherReferenceDiffers : result.wholeDocumentDiffers) = true;
    }
    result.referencesHold = references > 0 && held == int(references);
    if (done < 0) return result;
    result.verified = context->status == xmlSecDSigStatusSucceeded ? Verified::Valid : Verified::Invalid;
    return result;
}

// The signature's value as it is carried (Base64 text).
std::string SignatureValueBytes(const xmlNode* signature) {
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(WithoutBlanks(Text(DsigChild(signature, "SignatureValue")))));
    return decoded ? decoded.decoded.toStdString() : std::string();
}

bool UsesXPathFilter(const xmlNode* signedInfo) {
    for (const xmlNode* reference = signedInfo->children; reference; reference = reference->next) {
        const xmlNode* transforms = IsDsig(reference, "Reference") ? DsigChild(reference, "Transforms") : nullptr;
        for (const xmlNode* t = transforms ? transforms->children : nullptr; t; t = t->next)
            if (IsDsig(t, "Transform") && Attribute(t, "Algorithm") == kXPathFilter) return true;
    }
    return false;
}

}  // namespace

XmlSignatureCheck CheckXmlSignature(xmlDoc* doc) {
    XmlSignatureCheck check;
    xmlNode* signature = nullptr;
    WalkBelow(reinterpret_cast<xmlNode*>(doc), [&](xmlNode* node) {
        if (!IsDsig(node, "Signature")) return Walk::Into;
        if (++check.signatures == 1) signature = node;
        return Walk::Over;
    });
    if (!signature) return check;
    const xmlNode* signedInfo = DsigChild(signature, "SignedInfo");
    const xmlNode* value = DsigChild(signature, "SignatureValue");
    check.signs = signedInfo && DsigChild(signedInfo, "Reference") && value && !WithoutBlanks(Text(value)).empty();
    if (!check.signs) {
        check.checkText =
            "Attenzione! Il file non porta alcuna firma digitale: nulla garantisce che il documento non sia stato "
            "modificato.";
        return check;
    }
    if (check.signatures > 1) check.problem = "porta pi\xF9 di una firma Xml";
    if (check.problem.empty()) check.problem = StructureProblem(signature, signedInfo);
    std::vector<X509Ptr> certificates;
    if (check.problem.empty()) certificates = CarriedCertificates(signature, check.problem);
    if (check.problem.empty() && !StartXmlSecurity())
        check.problem = "la libreria di verifica delle firme Xml non si avvia";
    if (!check.problem.empty()) {
        check.checkText = "Attenzione! La firma digitale non si pu\xF2 verificare: " + check.problem + ".";
        return check;
    }
    // The signer's certificate is the one whose key verifies the signature; the others may build its chain.
    const bool xpathFilter = UsesXPathFilter(signedInfo);
    X509* signer = nullptr;
    bool checked = false, wholeDocumentDiffers = false, otherReferenceDiffers = false, referencesHold = false;
    for (const X509Ptr& certificate : certificates) {
        const Verification verification = VerifyWith(signature, certificate.get(), xpathFilter);
        checked = checked || verification.verified != Verified::NotChecked;
        wholeDocumentDiffers = wholeDocumentDiffers || verification.wholeDocumentDiffers;
        otherReferenceDiffers = otherReferenceDiffers || verification.otherReferenceDiffers;
        referencesHold = referencesHold || verification.referencesHold;
        if (verification.verified == Verified::Valid) {
            signer = certificate.get();
            break;
        }
    }
    // A value of a length no key takes makes the library fail rather than answer: the references that held
    // before it say that the value alone is wrong.
    const bool forged =
        !signer && referencesHold && !ValueFitsKey(certificates.front().get(), SignatureValueBytes(signature), true);
    if (!checked && !forged) {
        check.problem = "la firma usa un metodo che il programma non verifica, o non \xE8 completa";
        check.checkText = "Attenzione! La firma digitale non si pu\xF2 verificare: " + check.problem + ".";
        return check;
    }
    check.signatureValid = signer != nullptr;
    if (signer) {
        check.signer = CertificateHolderName(signer);
        STACK_OF(X509)* untrusted = sk_X509_new_null();
        for (const X509Ptr& c : certificates)
            if (c.get() != signer && untrusted) sk_X509_push(untrusted, c.get());
        check.certificateFault = SignerCertificateFault(signer, untrusted);
        sk_X509_free(untrusted);
        check.certificateTrusted = check.certificateFault == X509_V_OK;
    } else {
        check.fault = wholeDocumentDiffers    ? SignatureFault::DocumentNotSigned
                      : otherReferenceDiffers ? SignatureFault::Other
                      : forged                ? SignatureFault::ValueForged
                                              : SignatureFault::ValueNotByCertificate;
        check.faultReason =
            check.fault == SignatureFault::Other
                ? "le propriet\xE0 firmate (ora della firma, certificato) sono state modificate dopo la "
                  "firma"
                : SignatureFaultReason(check.fault);
    }
    check.checkText = SignatureCheckText(check.signatureValid, check.faultReason, check.signer, check.certificateFault);
    return check;
}

XmlSignatureCheck CheckXmlSignatureOf(const std::string& bytes, const std::string& name) {
    XmlProblem problem;
    const XmlDocPtr doc = ReadOutsideXml(bytes, name, &problem);
    return doc ? CheckXmlSignature(doc.get()) : XmlSignatureCheck{};
}

}  // namespace einvoice
