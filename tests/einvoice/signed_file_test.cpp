// Signed e-invoices read as CMS containers: the three forms users receive, the document byte for
// byte with its accented letters, the signature's check, and every kind of file that is not a
// readable container refused with a reason.
#include <gtest/gtest.h>

#include <QByteArray>

#include <malloc.h>

#include <functional>

#include "einvoice/einvoice_test_support.h"
#include "einvoice/signed_file.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signed_file_support.h"
#include "support/cpu_clock.h"
#include "support/peak_memory.h"
#include "support/test_support.h"

using namespace einvoice;
using testing_support::SignedForm;
using testing_support::TestSigner;

namespace {

// A FatturaPA in UTF-8 with accented letters and the characters the old byte-picking dropped.
const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:FatturaElettronica versione=\"FPR12\" "
    "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\">\n"
    "  <Denominazione>Caff\xC3\xA8 Citt\xC3\xA0 {Pi\xC3\xB9} ~ S.r.l.</Denominazione>\n"
    "</p:FatturaElettronica>\n";

class SignedFileTest : public EInvoiceTest {};

}  // namespace

// The text forms also as an editor may save them, begun with the UTF-8 byte-order mark.
TEST_F(SignedFileTest, EveryFormGivesTheDocumentWholeAndTheCheck) {
    const TestSigner signer;
    const struct {
        SignedForm form;
        const char* start;
    } forms[] = {{SignedForm::Der, ""},
                 {SignedForm::Base64, ""},
                 {SignedForm::Pem, ""},
                 {SignedForm::Base64, "\xEF\xBB\xBF"},
                 {SignedForm::Pem, "\xEF\xBB\xBF"},
                 {SignedForm::Pem, "\xEF\xBB\xBF\r\n"}};
    for (const auto& [form, start] : forms) {
        SCOPED_TRACE(std::to_string(int(form)) + (*start ? " after a byte-order mark" : ""));
        SignedContent result;
        ASSERT_TRUE(ReadSignedContent(start + signer.Sign(kDocument, form), result)) << result.error;
        EXPECT_EQ(result.content, kDocument);
        EXPECT_TRUE(result.signatureValid);
        // A self-signed certificate is no authority this computer trusts; the document is intact all the same.
        EXPECT_FALSE(result.certificateTrusted);
        EXPECT_EQ(result.signer, "Mario Rossi Firmatario");
        EXPECT_EQ(result.checkText.rfind("Firma digitale valida: il documento non \xE8 stato modificato", 0), 0u)
            << result.checkText;
        EXPECT_NE(result.checkText.find("Firmatario: Mario Rossi Firmatario."), std::string::npos);
        EXPECT_NE(result.checkText.find("non \xE8 riconosciuto"), std::string::npos);
    }
}

// One verification tells both: the document intact, and the signer's certificate among the authorities
// this computer trusts (here the file of authorities names the test signer's own certificate).
TEST_F(SignedFileTest, ASignerThisComputerTrustsIsToldSo) {
    const TestSigner signer;
    WriteFile("autorita.pem", signer.CertificatePem());
    const QByteArray before = qgetenv("SSL_CERT_FILE");
    qputenv("SSL_CERT_FILE", QByteArray::fromStdString(Base() + "autorita.pem"));
    SignedContent result;
    const bool read = ReadSignedContent(signer.Sign(kDocument, SignedForm::Der), result);
    if (before.isNull()) qunsetenv("SSL_CERT_FILE");
    else qputenv("SSL_CERT_FILE", before);
    ASSERT_TRUE(read) << result.error;
    EXPECT_TRUE(result.signatureValid);
    EXPECT_TRUE(result.certificateTrusted);
    EXPECT_EQ(result.checkText, "Firma digitale valida: il documento non \xE8 stato modificato dopo la firma. Firmatario: "
                                "Mario Rossi Firmatario. Il certificato del firmatario \xE8 riconosciuto dalle "
                                "autorit\xE0 di certificazione di questo computer.");
}

// A container holds at most 10 signatures, 10 digest algorithms, 50 certificates and 50 attributes on
// each signature (a signed invoice carries one signature, its algorithm, a few certificates and a few
// attributes), and names of 8 KB and RSA exponents of 64 bits at most in its certificates, counted and
// measured in its encoding in each of its forms: one more of any is refused before OpenSSL decodes
// anything, where decoding and checking them all took seconds or overran the stack (outside_xml_bench
// times 14,000 signatures, a chain of 20,000 certificates, 100,000 digest algorithms, 600,000 attributes,
// exponents as long as their moduli and names of a megabyte).
TEST_F(SignedFileTest, EachCountOfAContainerBeyondItsLimitIsRefused) {
    const TestSigner signer;
    const int own = signer.OwnSignedAttributes();
    ASSERT_GT(own, 0);
    const std::string tooManySigned =
        "Una firma del file firmato ha pi\xF9 di 50 attributi firmati o non firmati, "
        "pi\xF9 di quanti ne porti un documento firmato";
    const std::string longName = "Il file firmato contiene un certificato (o una firma, o una lista di revoca) che "
                                 "nomina un titolare o un emittente con un nome di pi\xF9 di 8 KB, pi\xF9 di quanto "
                                 "ne porti un certificato";
    const std::string longExponent = "Il file firmato contiene un certificato la cui chiave RSA ha un esponente "
                                     "pubblico di pi\xF9 di 64 bit, pi\xF9 di quanto ne porti un certificato";
    const TestSigner rsa64("Chiave RSA", testing_support::RsaKeyWithExponent(64));
    const TestSigner rsa65("Chiave RSA", testing_support::RsaKeyWithExponent(65));
    const struct {
        const char* what;
        std::string bytes;
        std::string refusal;  // empty: read
    } cases[] = {
        {"10 signatures", signer.SignMany(kDocument, kSignedMaxSigners), ""},
        {"11 signatures", signer.SignMany(kDocument, kSignedMaxSigners + 1),
         "Il file firmato ha pi\xF9 di 10 firme, pi\xF9 di quante ne porti un documento firmato"},
        {"10 signatures, streamed", signer.SignMany(kDocument, kSignedMaxSigners, true), ""},
        {"11 signatures, streamed", signer.SignMany(kDocument, kSignedMaxSigners + 1, true),
         "Il file firmato ha pi\xF9 di 10 firme, pi\xF9 di quante ne porti un documento firmato"},
        {"a chain of 50 certificates", signer.SignWithChain(kDocument, kSignedMaxCertificates), ""},
        {"a chain of 51 certificates", signer.SignWithChain(kDocument, kSignedMaxCertificates + 1),
         "Il file firmato contiene pi\xF9 di 50 certificati e liste di revoca, pi\xF9 di quanti ne porti un "
         "documento firmato"},
        {"10 digest algorithms", signer.SignWithDigestAlgorithms(kDocument, kSignedMaxDigestAlgorithms), ""},
        {"11 digest algorithms", signer.SignWithDigestAlgorithms(kDocument, kSignedMaxDigestAlgorithms + 1),
         "Il file firmato elenca pi\xF9 di 10 algoritmi di impronta (digest), pi\xF9 di quanti ne porti un "
         "documento firmato"},
        {"50 signed attributes", signer.SignWithAttributes(kDocument, kSignedMaxAttributes - own, 0), ""},
        {"51 signed attributes", signer.SignWithAttributes(kDocument, kSignedMaxAttributes - own + 1, 0),
         tooManySigned},
        {"50 unsigned attributes", signer.SignWithAttributes(kDocument, 0, kSignedMaxAttributes), ""},
        {"51 unsigned attributes", signer.SignWithAttributes(kDocument, 0, kSignedMaxAttributes + 1), tooManySigned},
        {"51 values of one signed attribute",
         signer.SignWithAttributes(kDocument, kSignedMaxAttributes - own + 1, 0, true), tooManySigned},
        {"a holder and issuer named in 8 KB", signer.SignAsNamed(kDocument, testing_support::NameDer(8192)), ""},
        {"a holder and issuer named in 8 KB and a byte", signer.SignAsNamed(kDocument, testing_support::NameDer(8193)),
         longName},
        {"a certificate besides the signer's named in 8 KB and a byte",
         signer.SignWithCertificatesNamed(kDocument, 1, testing_support::NameDer(8193)), longName},
        {"an RSA exponent of 64 bits", rsa64.Sign(kDocument, SignedForm::Der), ""},
        {"an RSA exponent of 65 bits", rsa65.Sign(kDocument, SignedForm::Der), longExponent},
    };
    for (const auto& c : cases) {
        for (const SignedForm form : {SignedForm::Der, SignedForm::Base64, SignedForm::Pem}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(int(form)));
            SignedContent result;
            const bool read = ReadSignedContent(testing_support::InForm(c.bytes, form), result);
            EXPECT_EQ(read, c.refusal.empty()) << result.error;
            EXPECT_EQ(result.error, c.refusal);
            if (read) {
                EXPECT_EQ(result.content, kDocument);
                EXPECT_TRUE(result.signatureValid) << result.checkText;
            } else {
                EXPECT_TRUE(result.content.empty());
            }
        }
    }
}

// Counts and sizes far past the limits, which OpenSSL took seconds and hundreds of megabytes over (60,000
// digest algorithms overran its stack) and then called the signature valid, and containers of the other
// types, which OpenSSL decoded whole before its type could be asked: each refused in every form without a
// crash, in a fraction of the processor time and memory they cost before (12.8 s for 30,000 algorithms, 3 s
// and 207 MB for 600,000 attributes; 3.2 to 3.9 s and 80 to 90 MB for 20,000 certificates of an enveloped
// or authenticated container, 0.9 s and 128 MB for 600,000 authenticated attributes, 3 s for the chain of
// exponents as long as their moduli, 1.2 s and 100 MB for six names of a megabyte). The same chain with the
// usual exponent is read: its check ends where the chain leaves what this computer trusts.
TEST_F(SignedFileTest, CountsFarPastTheLimitsAreRefusedAtOnce) {
    const TestSigner signer;
    const std::string digests = "algoritmi di impronta";
    const std::string attributes = "attributi firmati o non firmati";
    const std::string otherType = "\xE8 un contenitore CMS/PKCS#7 di un altro tipo";
    const std::string certificate = signer.CertificateDer();
    using testing_support::OtherContainer;
    using testing_support::OtherContainerOf;
    const TestSigner longExponent("Chiave RSA", testing_support::RsaKeyWithExponent(3072));
    const TestSigner usualExponent("Chiave RSA", testing_support::RsaKeyWithExponent(17));
    const struct {
        const char* what;
        std::function<std::string()> make;
        std::string reason;  // empty: read
    } cases[] = {
        {"30,000 digest algorithms", [&] { return signer.SignWithDigestAlgorithms(kDocument, 30000); }, digests},
        {"100,000 digest algorithms", [&] { return signer.SignWithDigestAlgorithms(kDocument, 100000); }, digests},
        {"600,000 signed attributes", [&] { return signer.SignWithAttributes(kDocument, 600000, 0); }, attributes},
        {"600,000 unsigned attributes", [&] { return signer.SignWithAttributes(kDocument, 0, 600000); }, attributes},
        {"600,000 values of one signed attribute",
         [&] { return signer.SignWithAttributes(kDocument, 600000, 0, true); }, attributes},
        {"enveloped data of 20,000 originator's certificates",
         [&] { return OtherContainerOf(OtherContainer::Enveloped, certificate, 20000, 0); }, otherType},
        {"enveloped data of 600,000 unprotected attributes",
         [&] { return OtherContainerOf(OtherContainer::Enveloped, certificate, 0, 600000); }, otherType},
        {"authenticated data of 20,000 originator's certificates",
         [&] { return OtherContainerOf(OtherContainer::Authenticated, certificate, 20000, 0); }, otherType},
        {"authenticated data of 600,000 authenticated attributes",
         [&] { return OtherContainerOf(OtherContainer::Authenticated, certificate, 0, 600000); }, otherType},
        {"digested data of 20,000 certificates",
         [&] { return OtherContainerOf(OtherContainer::Digested, certificate, 20000, 0); }, otherType},
        {"encrypted data of 600,000 unprotected attributes",
         [&] { return OtherContainerOf(OtherContainer::Encrypted, certificate, 0, 600000); }, otherType},
        {"49 certificates of 3,072-bit exponents, 10 signatures",
         [&] { return longExponent.SignWithChain(kDocument, 49, 10); }, "esponente pubblico di pi\xF9 di 64 bit"},
        {"6 certificates of names of 1 MB",
         [&] { return signer.SignWithCertificatesNamed(kDocument, 6, testing_support::NameDer(1 << 20, 1)); },
         "un nome di pi\xF9 di 8 KB"},
        {"49 certificates of the exponent 65537, 10 signatures",
         [&] { return usualExponent.SignWithChain(kDocument, 49, 10); }, ""},
    };
    for (const auto& c : cases) {
        const std::string der = c.make();
        for (const SignedForm form : {SignedForm::Der, SignedForm::Base64, SignedForm::Pem}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(int(form)));
            const std::string bytes = testing_support::InForm(der, form);
            ASSERT_LE(bytes.size(), kOutsideXmlMaxBytes);
            SignedContent result;
            // What earlier shapes freed goes back to the system: the reader's peak is then its own.
            malloc_trim(0);
            const testing_support::PeakMemory memory;
            const double from = testing_support::ThreadCpuSeconds();
            EXPECT_EQ(ReadSignedContent(bytes, result), c.reason.empty()) << result.error;
            EXPECT_LT(testing_support::ThreadCpuSeconds() - from, testing_support::kHangCpuSeconds);
            EXPECT_LT(memory.Growth(), size_t(200) << 20);
            if (c.reason.empty()) {
                EXPECT_EQ(result.content, kDocument);
                EXPECT_TRUE(result.signatureValid) << result.checkText;
                EXPECT_FALSE(result.certificateTrusted);
            } else {
                EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
                EXPECT_FALSE(result.signatureValid);
            }
        }
    }
}

// The shapes of the other types are containers OpenSSL reads as their type (so the refusal is for the
// type, before their parts are decoded): small, each is decoded here as what it is.
TEST_F(SignedFileTest, EveryOtherTypeOfContainerIsRefusedForItsType) {
    const TestSigner signer;
    using testing_support::OtherContainer;
    const struct {
        OtherContainer type;
        int nid;
        int certificates;
        int attributes;
    } cases[] = {
        {OtherContainer::Enveloped, NID_pkcs7_enveloped, 2, 2},
        {OtherContainer::Authenticated, NID_id_smime_ct_authData, 2, 2},
        {OtherContainer::Digested, NID_pkcs7_digest, 2, 0},
        {OtherContainer::Encrypted, NID_pkcs7_encrypted, 0, 2},
        {OtherContainer::Data, NID_pkcs7_data, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OBJ_nid2sn(c.nid));
        const std::string der =
            testing_support::OtherContainerOf(c.type, signer.CertificateDer(), c.certificates, c.attributes);
        const auto* p = reinterpret_cast<const unsigned char*>(der.data());
        CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, long(der.size()));
        ASSERT_NE(cms, nullptr);
        EXPECT_EQ(OBJ_obj2nid(CMS_get0_type(cms)), c.nid);
        CMS_ContentInfo_free(cms);
        for (const SignedForm form : {SignedForm::Der, SignedForm::Base64, SignedForm::Pem}) {
            SignedContent result;
            EXPECT_FALSE(ReadSignedContent(testing_support::InForm(der, form), result));
            EXPECT_EQ(result.error, "Il file non \xE8 un documento firmato digitalmente: \xE8 un contenitore CMS/PKCS#7 "
                                    "di un altro tipo (per esempio cifrato o autenticato), che non porta firme");
        }
    }
}

TEST_F(SignedFileTest, ADocumentChangedAfterSigningIsShownButFlagged) {
    const TestSigner signer;
    std::string der = signer.Sign(kDocument, SignedForm::Der);
    const size_t at = der.find("Caff");
    ASSERT_NE(at, std::string::npos);
    der[at] = 'K';
    SignedContent result;
    ASSERT_TRUE(ReadSignedContent(der, result)) << result.error;
    EXPECT_EQ(result.content.substr(result.content.find("Kaff"), 4), "Kaff");
    EXPECT_FALSE(result.signatureValid);
    EXPECT_EQ(result.checkText.rfind("Attenzione! La firma digitale non \xE8 valida", 0), 0u) << result.checkText;
}

TEST_F(SignedFileTest, WhatIsNoReadableContainerIsRefusedWithAReason) {
    const TestSigner signer;
    const std::string der = signer.Sign(kDocument, SignedForm::Der);
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"plain XML", kDocument, "non \xE8 un documento firmato"},
        {"empty", "", "Il file firmato \xE8 vuoto"},
        {"blanks after a byte-order mark", "\xEF\xBB\xBF \r\n\t\r\n", "Il file firmato \xE8 vuoto"},
        {"cut short", der.substr(0, der.size() / 2), "non \xE8 un documento firmato"},
        {"Base64 of nothing signed", "QUJDREVGRw==\r\n", "non \xE8 un documento firmato"},
        {"a broken PEM", "-----BEGIN PKCS7-----\nAAAA\n-----END PKCS7-----\n", "non \xE8 un documento firmato"},
        {"a detached signature", signer.Sign(kDocument, SignedForm::Der, true), "non contiene il documento"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignedContent result;
        EXPECT_FALSE(ReadSignedContent(c.bytes, result));
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        EXPECT_TRUE(result.content.empty());
    }
}

TEST_F(SignedFileTest, TheExtractedDocumentReplacesTheTargetWhole) {
    const TestSigner signer;
    WriteFile("f.xml.p7m", signer.Sign(kDocument, SignedForm::Base64));
    WriteFile("Temp.xml", "vecchio contenuto piu' lungo del nuovo ......................................."
                          "..........................................................................."
                          "...........................................................................");
    SignedContent result;
    ASSERT_TRUE(ExtractXmlFromSignedFile(Base() + "f.xml.p7m", Base() + "Temp.xml", &result));
    EXPECT_EQ(ReadFile("Temp.xml"), kDocument);
    EXPECT_TRUE(result.signatureValid);
    // Same file, a missing file, no container: nothing is written.
    EXPECT_FALSE(ExtractXmlFromSignedFile(Base() + "f.xml.p7m", Base() + "f.xml.p7m"));
    EXPECT_FALSE(ExtractXmlFromSignedFile(Base() + "manca.p7m", Base() + "T2.xml", &result));
    EXPECT_NE(result.error.find("manca.p7m"), std::string::npos);
    WriteFile("finto.p7m", kDocument);
    EXPECT_FALSE(ExtractXmlFromSignedFile(Base() + "finto.p7m", Base() + "T2.xml"));
    EXPECT_FALSE(Exists("T2.xml"));
}

// A document signed again after its signature (the signed file signed a second time) holds another signed
// file, in any of its forms, where an invoice should be: the reader tells so; an invoice is no such thing.
TEST_F(SignedFileTest, AFileSignedTwiceIsToldThatItHoldsASignedFile) {
    const TestSigner signer;
    for (const SignedForm form : {SignedForm::Der, SignedForm::Base64, SignedForm::Pem}) {
        SCOPED_TRACE(int(form));
        const std::string inner = signer.Sign(kDocument, form);
        SignedContent result;
        ASSERT_TRUE(ReadSignedContent(signer.Sign(inner, SignedForm::Der), result)) << result.error;
        EXPECT_EQ(result.content, inner);
        EXPECT_TRUE(result.contentSigned);
        EXPECT_TRUE(result.signatureValid);
    }
    SignedContent result;
    ASSERT_TRUE(ReadSignedContent(signer.Sign(kDocument, SignedForm::Der), result));
    EXPECT_FALSE(result.contentSigned);
    // A document that is a container of another type is no signed file.
    ASSERT_TRUE(ReadSignedContent(
        signer.Sign(testing_support::OtherContainerOf(testing_support::OtherContainer::Enveloped,
                                                      signer.CertificateDer(), 1, 0),
                    SignedForm::Der),
        result));
    EXPECT_FALSE(result.contentSigned);
}
