#pragma once
// Signed files made in the test with OpenSSL, as a signing program makes them: a self-signed test
// certificate and key, and the document wrapped in a CMS signed-data container (the document inside),
// written in the three forms users receive: DER, Base64 text and PEM; and containers no signing program
// makes, with thousands of signatures, a chain of thousands of certificates, a list of thousands of
// digest algorithms, signatures of hundreds of thousands of attributes, certificates of RSA keys whose
// public exponent is as long as their modulus or of names of a megabyte, and containers of the other
// CMS types (enveloped, authenticated, digested, encrypted data) carrying as much; certificates of
// thousands of extensions and revocation lists of thousands of entries.
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/objects.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>
// pem.h first: cms.h declares its PEM writers with pem.h's macros.
#include <openssl/pem.h>
#include <openssl/cms.h>

#include <QByteArray>

#include <string>
#include <vector>

namespace testing_support {

enum class SignedForm { Der, Base64, Pem };

// A small XML document of one element, "fattura": what the tests of signed containers sign.
inline const std::string kSmallXmlDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>fattura</a>\n";

// ---- a container's DER encoding taken apart and put together again (its tags are of one byte)

struct DerElement {
    size_t content = 0;  // where its content begins
    size_t end = 0;      // where the next element begins
};

inline DerElement ReadDer(const std::string& der, size_t at) {
    size_t i = at + 1;
    size_t length = static_cast<unsigned char>(der.at(i++));
    if (length & 0x80) {
        const size_t bytes = length & 0x7F;
        length = 0;
        for (size_t k = 0; k < bytes; ++k) length = (length << 8) | static_cast<unsigned char>(der.at(i++));
    }
    return DerElement{i, i + length};
}

inline std::string Der(unsigned char tag, const std::string& content) {
    std::string length;
    if (content.size() < 0x80) {
        length = std::string(1, char(content.size()));
    } else {
        for (size_t n = content.size(); n > 0; n >>= 8) length.insert(0, 1, char(n & 0xFF));
        length.insert(0, 1, char(0x80 | length.size()));
    }
    return std::string(1, char(tag)) + length + content;
}

// The parts of a container's SignedData (version, digest algorithms, content, [certificates],
// [revocation lists], signer infos), each encoded whole.
inline std::vector<std::string> SignedDataParts(const std::string& der) {
    const DerElement info = ReadDer(der, 0);
    const DerElement type = ReadDer(der, info.content);
    const DerElement tagged = ReadDer(der, type.end);
    const DerElement signedData = ReadDer(der, tagged.content);
    std::vector<std::string> parts;
    for (size_t at = signedData.content; at < signedData.end; at = ReadDer(der, at).end)
        parts.push_back(der.substr(at, ReadDer(der, at).end - at));
    return parts;
}

// A container of the same type made of these SignedData parts.
inline std::string WithSignedDataParts(const std::string& der, const std::vector<std::string>& parts) {
    const DerElement info = ReadDer(der, 0);
    const DerElement type = ReadDer(der, info.content);
    std::string content;
    for (const std::string& part : parts) content += part;
    return Der(0x30, der.substr(info.content, type.end - info.content) + Der(0xA0, Der(0x30, content)));
}

// The container with its signer infos emptied: the document inside, no signature at all.
inline std::string WithoutSigners(const std::string& der) {
    std::vector<std::string> parts = SignedDataParts(der);
    parts.back() = std::string("\x31\x00", 2);
    return WithSignedDataParts(der, parts);
}

// The container with the last byte of its (last) signature changed: the signature no longer matches what
// it signed, its document untouched.
inline std::string WithSignatureChanged(std::string der) {
    der.back() = char(der.back() ^ 0x01);
    return der;
}

// The container holding the document of `other` (its encapsulated content) under its own signatures: another
// document's signature over this one's content, or this one's signature over content changed after signing.
inline std::string WithContentOf(const std::string& der, const std::string& other) {
    std::vector<std::string> parts = SignedDataParts(der);
    parts[2] = SignedDataParts(other)[2];
    return WithSignedDataParts(der, parts);
}

// The container carrying `certificateDer` in place of its own certificates: the signer's is no longer there.
inline std::string WithCertificate(const std::string& der, const std::string& certificateDer) {
    std::vector<std::string> parts = SignedDataParts(der);
    parts[3] = Der(0xA0, certificateDer);
    return WithSignedDataParts(der, parts);
}

// The container with its (only) signature's value replaced by `value`, as a forger writes one.
inline std::string WithSignatureValue(const std::string& der, const std::string& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, long(der.size()));
    if (!cms) return {};
    CMS_SignerInfo* info = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0);
    ASN1_OCTET_STRING_set(CMS_SignerInfo_get0_signature(info), reinterpret_cast<const unsigned char*>(value.data()),
                          int(value.size()));
    unsigned char* out = nullptr;
    const int length = i2d_CMS_ContentInfo(cms, &out);
    std::string forged = length > 0 ? std::string(reinterpret_cast<const char*>(out), size_t(length)) : std::string();
    OPENSSL_free(out);
    CMS_ContentInfo_free(cms);
    return forged;
}

// A container with `extra` (a whole encoded element, an empty set "\x31\x00" say) after the last part of its
// SignedData, where the signer infos end it.
inline std::string WithPartAfterSigners(const std::string& der, const std::string& extra) {
    std::vector<std::string> parts = SignedDataParts(der);
    parts.push_back(extra);
    return WithSignedDataParts(der, parts);
}

// The DER encoding of an object identifier OpenSSL knows by `nid`.
inline std::string ObjectDer(int nid) {
    unsigned char* out = nullptr;
    const int length = i2d_ASN1_OBJECT(OBJ_nid2obj(nid), &out);
    std::string der(reinterpret_cast<const char*>(out), size_t(length));
    OPENSSL_free(out);
    return der;
}

inline std::string Repeated(const std::string& part, int count) {
    std::string all;
    all.reserve(part.size() * size_t(count));
    for (int i = 0; i < count; ++i) all += part;
    return all;
}

// An attribute of a private type (1.2.3) with one value of nothing: ten bytes.
inline std::string PrivateAttribute() { return Der(0x30, std::string("\x06\x02\x2A\x03", 4) + Der(0x31, std::string("\x05\x00", 2))); }

// A name (a sequence of relative distinguished names, each an organisational unit of `letters` letters,
// the last of up to `letters` + 11) whose encoding takes exactly `total` bytes (at least 20).
inline std::string NameDer(size_t total, size_t letters = 64) {
    const auto unit = [](size_t letters) {
        return Der(0x31, Der(0x30, ObjectDer(NID_organizationalUnitName) + Der(0x0C, std::string(letters, 'u'))));
    };
    const size_t header = total < 130 ? 2 : total < 259 ? 3 : total < 65540 ? 4 : 5;
    const size_t full = unit(letters).size();
    const size_t least = unit(0).size();
    size_t content = total - header;
    size_t units = content / full;
    size_t rest = content % full;
    if (rest < least && units > 0) {
        --units;
        rest += full;
    }
    std::string name = Repeated(unit(letters), int(units)) + (rest >= least ? unit(rest - least) : std::string());
    return Der(0x30, name);
}

// The CMS types a container may be besides signed data.
enum class OtherContainer { Enveloped, Authenticated, Digested, Encrypted, Data };

// A container of another type than signed data, as OpenSSL decodes it, carrying `certificates` copies of
// `certificate` (in its originator's information; a digested one in its digest algorithm's parameters) and
// `attributes` private attributes (unprotected; an authenticated one's authenticated). What a type has no
// place for is left out.
inline std::string OtherContainerOf(OtherContainer type, const std::string& certificate, int certificates,
                                    int attributes) {
    const std::string null("\x05\x00", 2);
    const std::string certs = Repeated(certificate, certificates);
    const std::string attrs = Repeated(PrivateAttribute(), attributes);
    const std::string originator = certificates > 0 ? Der(0xA0, Der(0xA0, certs)) : std::string();
    const std::string sha256 = Der(0x30, ObjectDer(NID_sha256) + null);
    // One recipient by issuer (an empty name) and serial number, its key encrypted with RSA.
    const std::string recipients = Der(
        0x31, Der(0x30, Der(0x02, std::string(1, '\0')) + Der(0x30, Der(0x30, "") + Der(0x02, "\x01")) +
                            Der(0x30, ObjectDer(NID_rsaEncryption) + null) + Der(0x04, std::string(16, 'k'))));
    const std::string encrypted =
        Der(0x30, ObjectDer(NID_pkcs7_data) + Der(0x30, ObjectDer(NID_aes_128_cbc) + Der(0x04, std::string(16, 'i'))) +
                      Der(0x80, std::string(16, 'c')));
    const std::string encapsulated = Der(0x30, ObjectDer(NID_pkcs7_data) + Der(0xA0, Der(0x04, "documento")));
    int nid = NID_pkcs7_data;
    std::string content;
    switch (type) {
    case OtherContainer::Enveloped:
        nid = NID_pkcs7_enveloped;
        content = Der(0x30, Der(0x02, "\x02") + originator + recipients + encrypted +
                                (attributes > 0 ? Der(0xA1, attrs) : std::string()));
        break;
    case OtherContainer::Authenticated:
        nid = NID_id_smime_ct_authData;
        content = Der(0x30, Der(0x02, "\x01") + originator + recipients +
                                Der(0x30, ObjectDer(NID_hmacWithSHA256) + null) +
                                Der(0xA1, ObjectDer(NID_sha256) + null) + encapsulated +
                                (attributes > 0 ? Der(0xA2, attrs) : std::string()) + Der(0x04, std::string(32, 'm')));
        break;
    case OtherContainer::Digested:
        nid = NID_pkcs7_digest;
        content = Der(0x30, Der(0x02, std::string(1, '\0')) +
                                (certificates > 0 ? Der(0x30, ObjectDer(NID_sha256) + Der(0x30, certs)) : sha256) +
                                encapsulated + Der(0x04, std::string(32, 'd')));
        break;
    case OtherContainer::Encrypted:
        nid = NID_pkcs7_encrypted;
        content = Der(0x30, Der(0x02, "\x02") + encrypted + (attributes > 0 ? Der(0xA1, attrs) : std::string()));
        break;
    case OtherContainer::Data: content = Der(0x04, "documento"); break;
    }
    return Der(0x30, ObjectDer(nid) + Der(0xA0, content));
}

// An RSA key of a 3,072-bit modulus (the largest beside which OpenSSL takes any public exponent) whose
// public exponent has `exponentBits` bits: 17 gives the usual 65537, 3,072 one as long as the modulus.
// The primes are made once and shared by every key asked.
inline EVP_PKEY* RsaKeyWithExponent(int exponentBits) {
    struct Primes {
        BIGNUM* p = BN_new();
        BIGNUM* q = BN_new();
        Primes() {
            BN_generate_prime_ex(p, 1536, 0, nullptr, nullptr, nullptr);
            BN_generate_prime_ex(q, 1536, 0, nullptr, nullptr, nullptr);
        }
    };
    static const Primes primes;
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* n = BN_new();
    BIGNUM* p1 = BN_new();
    BIGNUM* q1 = BN_new();
    BIGNUM* phi = BN_new();
    BIGNUM* e = BN_new();
    BIGNUM* d = BN_new();
    BIGNUM* dp = BN_new();
    BIGNUM* dq = BN_new();
    BIGNUM* qinv = BN_new();
    BN_mul(n, primes.p, primes.q, ctx);
    BN_sub(p1, primes.p, BN_value_one());
    BN_sub(q1, primes.q, BN_value_one());
    BN_mul(phi, p1, q1, ctx);
    do {
        if (exponentBits == 17) BN_set_word(e, 65537);
        else BN_rand(e, exponentBits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD);
    } while (!BN_mod_inverse(d, e, phi, ctx));
    BN_mod(dp, d, p1, ctx);
    BN_mod(dq, d, q1, ctx);
    BN_mod_inverse(qinv, primes.q, primes.p, ctx);
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_D, d);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_FACTOR1, primes.p);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_FACTOR2, primes.q);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_EXPONENT1, dp);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_EXPONENT2, dq);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* make = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_fromdata_init(make);
    EVP_PKEY_fromdata(make, &key, EVP_PKEY_KEYPAIR, params);
    EVP_PKEY_CTX_free(make);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    for (BIGNUM* b : {n, p1, q1, phi, e, d, dp, dq, qinv}) BN_free(b);
    BN_CTX_free(ctx);
    return key;
}

// A container's DER encoding in the form asked: as it is, Base64 in lines of 76 characters (as some
// signing tools write it) or PEM.
inline std::string InForm(const std::string& der, SignedForm form) {
    if (form == SignedForm::Der) return der;
    const QByteArray b64 = QByteArray(der.data(), qsizetype(der.size())).toBase64();
    const qsizetype width = form == SignedForm::Pem ? 64 : 76;
    std::string text = form == SignedForm::Pem ? "-----BEGIN CMS-----\n" : "";
    for (qsizetype i = 0; i < b64.size(); i += width)
        text += b64.mid(i, width).toStdString() + (form == SignedForm::Pem ? "\n" : "\r\n");
    return form == SignedForm::Pem ? text + "-----END CMS-----\n" : text;
}

class TestSigner {
public:
    explicit TestSigner(const std::string& commonName = "Mario Rossi Firmatario")
        : TestSigner(commonName, EVP_EC_gen("P-256")) {}
    // The signer of this key (the signer takes it over).
    TestSigner(const std::string& commonName, EVP_PKEY* key) {
        m_key = key;
        m_cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(m_cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(m_cert), 3600L * 24 * 365);
        X509_set_pubkey(m_cert, m_key);
        X509_NAME* name = X509_get_subject_name(m_cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
        X509_set_issuer_name(m_cert, name);
        X509_sign(m_cert, m_key, EVP_sha256());
    }
    ~TestSigner() {
        X509_free(m_cert);
        EVP_PKEY_free(m_key);
    }
    TestSigner(const TestSigner&) = delete;
    TestSigner& operator=(const TestSigner&) = delete;

    // The document signed, the container in the form asked.
    // With `detached` the container holds the signature only, not the document.
    std::string Sign(const std::string& document, SignedForm form, bool detached = false) const {
        BIO* in = BIO_new_mem_buf(document.data(), int(document.size()));
        CMS_ContentInfo* cms = CMS_sign(m_cert, m_key, nullptr, in, CMS_BINARY | (detached ? CMS_DETACHED : 0));
        BIO_free(in);
        return InForm(Written(cms), form);
    }

    EVP_PKEY* Key() const { return m_key; }
    X509* Certificate() const { return m_cert; }

    // The signer's certificate in DER form.
    std::string CertificateDer() const {
        unsigned char* out = nullptr;
        const int length = i2d_X509(m_cert, &out);
        std::string der(reinterpret_cast<const char*>(out), size_t(length));
        OPENSSL_free(out);
        return der;
    }

    // The signer's certificate in PEM form, as a file of trusted authorities holds it.
    std::string CertificatePem() const {
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, m_cert);
        char* data = nullptr;
        const long length = BIO_get_mem_data(out, &data);
        std::string pem(data, size_t(length));
        BIO_free(out);
        return pem;
    }

    // The document signed by `signers` signatures of this signer (its certificate carried once). A
    // `streamed` container is written as a signing program that streams writes it: BER, its lengths left
    // open up to end-of-contents marks.
    std::string SignMany(const std::string& document, int signers, bool streamed = false) const {
        BIO* in = BIO_new_mem_buf(document.data(), int(document.size()));
        const int flags = CMS_BINARY | (streamed ? CMS_STREAM : 0);
        CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_PARTIAL | flags);
        for (int i = 0; i < signers; ++i) CMS_add1_signer(cms, m_cert, m_key, EVP_sha256(), i > 0 ? CMS_NOCERTS : 0);
        if (!streamed) {
            CMS_final(cms, in, nullptr, CMS_BINARY);
            BIO_free(in);
            return Written(cms);
        }
        BIO* out = BIO_new(BIO_s_mem());
        i2d_CMS_bio_stream(out, cms, in, flags);
        BIO_free(in);
        CMS_ContentInfo_free(cms);
        return Taken(out);
    }

    // The document signed by the last of a chain of `length` certificates, each issued by the one before
    // it (all with this signer's key), the whole chain carried in the container; `signers` signatures of
    // that last certificate.
    std::string SignWithChain(const std::string& document, int length, int signers = 1) const {
        STACK_OF(X509)* chain = sk_X509_new_null();
        X509* last = nullptr;
        for (int i = 0; i < length; ++i) {
            // The signer's own certificate (the last) goes in with its signature, the others before it.
            if (last) sk_X509_push(chain, last);
            last = X509_new();
            ASN1_INTEGER_set(X509_get_serialNumber(last), i + 2);
            X509_gmtime_adj(X509_getm_notBefore(last), -3600);
            X509_gmtime_adj(X509_getm_notAfter(last), 3600L * 24 * 365);
            X509_set_pubkey(last, m_key);
            const auto name = [](int n) {
                X509_NAME* x = X509_NAME_new();
                const std::string text = "c" + std::to_string(n);
                X509_NAME_add_entry_by_txt(x, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(text.c_str()),
                                           -1, -1, 0);
                return x;
            };
            X509_NAME* subject = name(i);
            X509_NAME* issuer = name(i > 0 ? i - 1 : 0);
            X509_set_subject_name(last, subject);
            X509_set_issuer_name(last, issuer);
            X509_NAME_free(subject);
            X509_NAME_free(issuer);
            X509_sign(last, m_key, EVP_sha256());
        }
        BIO* in = BIO_new_mem_buf(document.data(), int(document.size()));
        CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, chain, nullptr, CMS_BINARY | CMS_PARTIAL);
        for (int i = 0; i < signers; ++i) CMS_add1_signer(cms, last, m_key, EVP_sha256(), i > 0 ? CMS_NOCERTS : 0);
        CMS_final(cms, in, nullptr, CMS_BINARY);
        BIO_free(in);
        X509_free(last);
        sk_X509_pop_free(chain, X509_free);
        return Written(cms);
    }

    // The document signed by this signer whose certificate's holder and issuer are named by `nameDer`
    // (the signature names that issuer too).
    std::string SignAsNamed(const std::string& document, const std::string& nameDer) const {
        X509* certificate = Renamed(nameDer, 2);
        X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
        X509_sign(certificate, m_key, EVP_sha256());
        BIO* in = BIO_new_mem_buf(document.data(), int(document.size()));
        CMS_ContentInfo* cms = CMS_sign(certificate, m_key, nullptr, in, CMS_BINARY);
        BIO_free(in);
        X509_free(certificate);
        return Written(cms);
    }

    // The document signed, the container carrying `count` more certificates of this key, each of a holder
    // named by `nameDer` (their issuer this signer).
    std::string SignWithCertificatesNamed(const std::string& document, int count, const std::string& nameDer) const {
        STACK_OF(X509)* more = sk_X509_new_null();
        for (int i = 0; i < count; ++i) sk_X509_push(more, Renamed(nameDer, i + 10));
        BIO* in = BIO_new_mem_buf(document.data(), int(document.size()));
        CMS_ContentInfo* cms = CMS_sign(m_cert, m_key, more, in, CMS_BINARY);
        BIO_free(in);
        sk_X509_pop_free(more, X509_free);
        return Written(cms);
    }

    // The document signed, its container listing its one digest algorithm `count` times (nothing signed
    // covers the list: the signature stays valid).
    std::string SignWithDigestAlgorithms(const std::string& document, int count) const {
        const std::string der = Sign(document, SignedForm::Der);
        std::vector<std::string> parts = SignedDataParts(der);
        const std::string algorithm = parts.at(1).substr(ReadDer(parts.at(1), 0).content);
        std::string list;
        list.reserve(algorithm.size() * size_t(count));
        for (int i = 0; i < count; ++i) list += algorithm;
        parts.at(1) = Der(0x31, list);
        return WithSignedDataParts(der, parts);
    }

    // The signed attributes a signature made here carries of its own (content type, time, digest, ...).
    int OwnSignedAttributes() const {
        BIO* in = BIO_new_mem_buf("x", 1);
        CMS_ContentInfo* cms = CMS_sign(m_cert, m_key, nullptr, in, CMS_BINARY);
        BIO_free(in);
        const int count = CMS_signed_get_attr_count(sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0));
        CMS_ContentInfo_free(cms);
        return count;
    }

    // The document signed with `extraSigned` signed and `extraUnsigned` unsigned attributes besides its
    // own, each of a private type and a value of nothing (ten bytes each); with `inOne` the extra signed
    // ones are values of one attribute. The signature covers the signed ones and stays valid.
    std::string SignWithAttributes(const std::string& document, int extraSigned, int extraUnsigned,
                                   bool inOne = false) const {
        BIO* in = BIO_new_mem_buf(document.data(), int(document.size()));
        CMS_ContentInfo* cms = CMS_sign(m_cert, m_key, nullptr, nullptr, CMS_BINARY | CMS_PARTIAL);
        CMS_SignerInfo* si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0);
        ASN1_OBJECT* type = OBJ_txt2obj("1.2.3", 1);
        if (inOne && extraSigned > 0) {
            X509_ATTRIBUTE* attribute = X509_ATTRIBUTE_create_by_OBJ(nullptr, type, V_ASN1_NULL, nullptr, -1);
            for (int i = 1; i < extraSigned; ++i) X509_ATTRIBUTE_set1_data(attribute, V_ASN1_NULL, nullptr, -1);
            CMS_signed_add1_attr(si, attribute);
            X509_ATTRIBUTE_free(attribute);
        } else {
            for (int i = 0; i < extraSigned; ++i) CMS_signed_add1_attr_by_OBJ(si, type, V_ASN1_NULL, nullptr, -1);
        }
        CMS_final(cms, in, nullptr, CMS_BINARY);
        BIO_free(in);
        for (int i = 0; i < extraUnsigned; ++i) CMS_unsigned_add1_attr_by_OBJ(si, type, V_ASN1_NULL, nullptr, -1);
        ASN1_OBJECT_free(type);
        return Written(cms);
    }

    // The document signed, the container carrying besides the signer's certificate another of this key
    // with `extensions` private extensions (each an empty value).
    std::string SignWithCertificateExtensions(const std::string& document, int extensions) const {
        return SignWithAnotherCertificate(document, [extensions](X509* certificate) {
            ASN1_OBJECT* type = OBJ_txt2obj("1.2.3.4", 1);
            ASN1_OCTET_STRING* empty = ASN1_OCTET_STRING_new();
            for (int i = 0; i < extensions; ++i) {
                X509_EXTENSION* extension = X509_EXTENSION_create_by_OBJ(nullptr, type, 0, empty);
                X509_add_ext(certificate, extension, -1);
                X509_EXTENSION_free(extension);
            }
            ASN1_OCTET_STRING_free(empty);
            ASN1_OBJECT_free(type);
        });
    }

    // The document signed, the container carrying besides the signer's certificate another of this key whose
    // alternative names (one extension) are `names` empty DNS names.
    std::string SignWithCertificateNames(const std::string& document, int names) const {
        return SignWithAnotherCertificate(document, [names](X509* certificate) {
            X509_EXTENSION* extension = NamesExtension(NID_subject_alt_name, names);
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        });
    }

    // The document signed, the container carrying a revocation list of this signer's of `entries` entries,
    // each with `entryExtensions` private extensions (and, with `issuerNames`, the extension naming the
    // revoked certificate's issuer by that many empty DNS names), and `listExtensions` of its own.
    std::string SignWithRevocationList(const std::string& document, int entries, int entryExtensions,
                                       int listExtensions = 0, int issuerNames = 0) const {
        X509_CRL* list = X509_CRL_new();
        X509_CRL_set_version(list, 1);
        X509_CRL_set_issuer_name(list, X509_get_subject_name(m_cert));
        ASN1_TIME* now = ASN1_TIME_new();
        X509_gmtime_adj(now, 0);
        X509_CRL_set1_lastUpdate(list, now);
        ASN1_OBJECT* type = OBJ_txt2obj("1.2.3.4", 1);
        ASN1_OCTET_STRING* empty = ASN1_OCTET_STRING_new();
        const auto extension = [&] { return X509_EXTENSION_create_by_OBJ(nullptr, type, 0, empty); };
        X509_EXTENSION* issuers = issuerNames > 0 ? NamesExtension(NID_certificate_issuer, issuerNames) : nullptr;
        for (int i = 0; i < entries; ++i) {
            X509_REVOKED* entry = X509_REVOKED_new();
            ASN1_INTEGER* serial = ASN1_INTEGER_new();
            ASN1_INTEGER_set(serial, i + 100);
            X509_REVOKED_set_serialNumber(entry, serial);
            ASN1_INTEGER_free(serial);
            X509_REVOKED_set_revocationDate(entry, now);
            for (int k = 0; k < entryExtensions; ++k) {
                X509_EXTENSION* e = extension();
                X509_REVOKED_add_ext(entry, e, -1);
                X509_EXTENSION_free(e);
            }
            if (issuerNames > 0) X509_REVOKED_add_ext(entry, issuers, -1);
            X509_CRL_add0_revoked(list, entry);
        }
        for (int k = 0; k < listExtensions; ++k) {
            X509_EXTENSION* e = extension();
            X509_CRL_add_ext(list, e, -1);
            X509_EXTENSION_free(e);
        }
        ASN1_OCTET_STRING_free(empty);
        ASN1_OBJECT_free(type);
        ASN1_TIME_free(now);
        X509_EXTENSION_free(issuers);
        X509_CRL_sign(list, m_key, EVP_sha256());
        BIO* in = BIO_new_mem_buf(document.data(), int(document.size()));
        CMS_ContentInfo* cms = CMS_sign(m_cert, m_key, nullptr, nullptr, CMS_BINARY | CMS_PARTIAL);
        CMS_add1_crl(cms, list);
        CMS_final(cms, in, nullptr, CMS_BINARY);
        BIO_free(in);
        X509_CRL_free(list);
        return Written(cms);
    }

private:
    // The document signed, the container carrying besides the signer's certificate a copy of it (serial
    // number 20) that `extend` gives its extensions, signed again by this signer.
    template <typename Extend>
    std::string SignWithAnotherCertificate(const std::string& document, Extend extend) const {
        X509* certificate = X509_dup(m_cert);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 20);
        extend(certificate);
        X509_sign(certificate, m_key, EVP_sha256());
        STACK_OF(X509)* more = sk_X509_new_null();
        sk_X509_push(more, certificate);
        BIO* in = BIO_new_mem_buf(document.data(), int(document.size()));
        CMS_ContentInfo* cms = CMS_sign(m_cert, m_key, more, in, CMS_BINARY);
        BIO_free(in);
        sk_X509_pop_free(more, X509_free);
        return Written(cms);
    }

    // An extension of names (GeneralNames) of the type `nid`, holding `names` empty DNS names.
    static X509_EXTENSION* NamesExtension(int nid, int names) {
        std::string list;
        list.reserve(size_t(names) * 2);
        for (int i = 0; i < names; ++i) list += std::string("\x82\x00", 2);
        const std::string value = Der(0x30, list);
        ASN1_OCTET_STRING* octets = ASN1_OCTET_STRING_new();
        ASN1_OCTET_STRING_set(octets, reinterpret_cast<const unsigned char*>(value.data()), int(value.size()));
        X509_EXTENSION* extension = X509_EXTENSION_create_by_NID(nullptr, nid, 0, octets);
        ASN1_OCTET_STRING_free(octets);
        return extension;
    }

    // A copy of this signer's certificate with serial number `serial`, its holder named by `nameDer`,
    // signed by this signer.
    X509* Renamed(const std::string& nameDer, int serial) const {
        X509* certificate = X509_dup(m_cert);
        const auto* p = reinterpret_cast<const unsigned char*>(nameDer.data());
        X509_NAME* name = d2i_X509_NAME(nullptr, &p, long(nameDer.size()));
        X509_set_subject_name(certificate, name);
        X509_NAME_free(name);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
        X509_sign(certificate, m_key, EVP_sha256());
        return certificate;
    }

    // The container's DER encoding; it is freed.
    static std::string Written(CMS_ContentInfo* cms) {
        BIO* out = BIO_new(BIO_s_mem());
        i2d_CMS_bio(out, cms);
        CMS_ContentInfo_free(cms);
        return Taken(out);
    }
    // What a memory BIO holds; it is freed.
    static std::string Taken(BIO* out) {
        char* data = nullptr;
        const long length = BIO_get_mem_data(out, &data);
        std::string bytes(data, size_t(length));
        BIO_free(out);
        return bytes;
    }

    EVP_PKEY* m_key = nullptr;
    X509* m_cert = nullptr;
};

}  // namespace testing_support
