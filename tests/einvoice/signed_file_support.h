#pragma once
// Signed files made in the test with OpenSSL, as a signing program makes them: a self-signed test
// certificate and key, and the document wrapped in a CMS signed-data container (the document inside),
// written in the three forms users receive: DER, Base64 text and PEM; and containers no signing program
// makes, with thousands of signatures or a chain of thousands of certificates.
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
// pem.h first: cms.h declares its PEM writers with pem.h's macros.
#include <openssl/pem.h>
#include <openssl/cms.h>

#include <QByteArray>

#include <string>

namespace testing_support {

enum class SignedForm { Der, Base64, Pem };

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
