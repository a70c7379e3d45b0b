#pragma once
// Signed files made in the test with OpenSSL, as a signing program makes them: a self-signed test
// certificate and key, and the document wrapped in a CMS signed-data container (the document inside),
// written in the three forms users receive: DER, Base64 text and PEM.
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
        BIO* out = BIO_new(BIO_s_mem());
        if (form == SignedForm::Pem) PEM_write_bio_CMS(out, cms);
        else i2d_CMS_bio(out, cms);
        CMS_ContentInfo_free(cms);
        char* data = nullptr;
        const long length = BIO_get_mem_data(out, &data);
        std::string bytes(data, size_t(length));
        BIO_free(out);
        if (form == SignedForm::Base64) {
            // As some signing tools write it: Base64 in lines of 76 characters.
            const QByteArray b64 = QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64();
            std::string text;
            for (qsizetype i = 0; i < b64.size(); i += 76) text += b64.mid(i, 76).toStdString() + "\r\n";
            return text;
        }
        return bytes;
    }

private:
    EVP_PKEY* m_key = nullptr;
    X509* m_cert = nullptr;
};

}  // namespace testing_support
