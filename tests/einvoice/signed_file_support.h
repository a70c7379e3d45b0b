#pragma once
// Signed files made in the test with OpenSSL, as a signing program makes them: a self-signed test
// certificate and key, and the document wrapped in a CMS signed-data container (the document inside),
// written in the three forms users receive: DER, Base64 text and PEM; and containers no signing program
// makes, with thousands of signatures, a chain of thousands of certificates, a list of thousands of
// digest algorithms or signatures of hundreds of thousands of attributes.
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
// pem.h first: cms.h declares its PEM writers with pem.h's macros.
#include <openssl/pem.h>
#include <openssl/cms.h>

#include <QByteArray>

#include <string>
#include <vector>

namespace testing_support {

enum class SignedForm { Der, Base64, Pem };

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
    explicit TestSigner(const std::string& commonName = "Mario Rossi Firmatario") {
        m_key = EVP_EC_gen("P-256");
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
    // it (all with this signer's key), the whole chain carried in the container.
    std::string SignWithChain(const std::string& document, int length) const {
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
        CMS_ContentInfo* cms = CMS_sign(last, m_key, chain, in, CMS_BINARY);
        BIO_free(in);
        X509_free(last);
        sk_X509_pop_free(chain, X509_free);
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

private:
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
