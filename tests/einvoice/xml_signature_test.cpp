// An e-invoice signed in itself (an enveloped XML signature) is taken as an invoice's signed file only when
// its signature is one and verifies over that invoice's file: signed as signing programs sign (the enveloped
// transform or the XPath filter, with the signed properties; an EC or an RSA key) it is taken; an empty or
// incomplete signature is told as no signature; a signature changed after signing, or over another document,
// is refused; a signature that references anything outside the document, transforms it otherwise (XSLT),
// carries no certificate or comes twice is not verified and told why. The signer's certificate is checked
// against this computer's authorities as a container's is.
#include <gtest/gtest.h>

#include <QByteArray>

#include <string>

#include "einvoice/einvoice_test_support.h"
#include "einvoice/outside_xml.h"
#include "einvoice/own_signed_file.h"
#include "einvoice/signed_file_support.h"
#include "einvoice/xml_signature.h"
#include "support/xml_signer.h"

using namespace einvoice;
using testing_support::SignXmlInItself;
using testing_support::TestSigner;
using testing_support::XmlSigning;

namespace {

const std::string kInvoice =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:FatturaElettronica versione=\"FPR12\" "
    "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\">\n"
    "  <Numero>15</Numero>\n  <Denominazione>Caff\xC3\xA8 Citt\xC3\xA0 S.r.l.</Denominazione>\n"
    "</p:FatturaElettronica>\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The signature value with one of its characters changed.
std::string WithValueChanged(const std::string& signedXml) {
    const size_t at = signedXml.find("<ds:SignatureValue>") + std::string("<ds:SignatureValue>").size() + 4;
    std::string changed = signedXml;
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    return changed;
}

class XmlSignatureTest : public EInvoiceTest {};

}  // namespace

TEST_F(XmlSignatureTest, AnInvoiceSignedInItselfIsTakenOnlyWhenItsSignatureVerifiesOverIt) {
    const TestSigner signer;
    const TestSigner rsa("Anna Bianchi Firmataria", EVP_RSA_gen(2048));
    const std::string signedXml = SignXmlInItself(kInvoice, signer.Key(), signer.Certificate());
    ASSERT_FALSE(signedXml.empty());
    std::string other = kInvoice;
    other = Replaced(other, "<Numero>15</Numero>", "<Numero>16</Numero>");
    const std::string empty = Replaced(kInvoice, "</p:FatturaElettronica>",
                                       "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>"
                                       "</p:FatturaElettronica>");
    const std::string valueOnly =
        Replaced(kInvoice, "</p:FatturaElettronica>",
                 "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignatureValue>AAAA"
                 "</ds:SignatureValue></ds:Signature></p:FatturaElettronica>");
    const std::string notTaken = "Il file firmata.xml non viene preso come file firmato di questo documento: ";
    const std::string noSignature = "non porta alcuna firma digitale";
    const std::string notVerified = "la sua firma digitale non si pu\xF2 verificare: ";
    XmlSigning filter;
    filter.xpathFilter = true;
    XmlSigning bare;
    bare.signedProperties = false;
    bare.withCertificate = false;
    const struct {
        const char* what;
        std::string bytes;
        std::string refusal;  // after the file's name; empty: taken
    } cases[] = {
        {"signed with the enveloped transform and its signed properties", signedXml, ""},
        {"signed with the XPath filter", SignXmlInItself(kInvoice, signer.Key(), signer.Certificate(), filter), ""},
        {"signed with an RSA key", SignXmlInItself(kInvoice, rsa.Key(), rsa.Certificate()), ""},
        {"an empty signature", empty, noSignature},
        {"a signature of a value alone", valueOnly, noSignature},
        {"its value changed", WithValueChanged(signedXml),
         "la firma digitale non corrisponde al documento, che \xE8 stato modificato dopo la firma."},
        {"its digest changed", Replaced(signedXml, "<ds:DigestValue>", "<ds:DigestValue>AAAA"),
         "la firma digitale non corrisponde al documento"},
        {"another invoice signed", SignXmlInItself(other, signer.Key(), signer.Certificate()),
         "firma un altro documento"},
        {"a reference outside the document",
         Replaced(signedXml, "URI=\"\"", "URI=\"http://www.example.com/fattura.xml\""),
         notVerified + "la firma fa riferimento a qualcosa fuori dal documento (http://www.example.com/fattura.xml)"},
        {"an XPointer reference", Replaced(signedXml, "URI=\"\"", "URI=\"#xpointer(/)\""),
         notVerified + "la firma fa riferimento a qualcosa fuori dal documento (#xpointer(/))"},
        {"an XSLT transform",
         Replaced(signedXml, "<ds:Transforms>",
                  "<ds:Transforms><ds:Transform Algorithm=\"http://www.w3.org/TR/1999/REC-xslt-19991116\"/>"),
         notVerified + "la firma trasforma il documento con un metodo che il programma non verifica"},
        {"no enveloped transform",
         Replaced(signedXml, "http://www.w3.org/2000/09/xmldsig#enveloped-signature",
                  "http://www.w3.org/2001/10/xml-exc-c14n#"),
         notVerified + "la firma non esclude se stessa"},
        {"no certificate", SignXmlInItself(kInvoice, signer.Key(), signer.Certificate(), bare),
         notVerified + "la firma non porta il certificato del firmatario"},
        {"signed twice", SignXmlInItself(signedXml, signer.Key(), signer.Certificate()),
         notVerified + "porta pi\xF9 di una firma Xml"},
    };
    WriteFile("fattura.xml", kInvoice);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        WriteFile("firmata.xml", c.bytes);
        const std::string refusal = SignedFileOfInvoiceRefusal(Base() + "firmata.xml", Base() + "fattura.xml");
        if (c.refusal.empty()) {
            EXPECT_EQ(refusal, "");
            continue;
        }
        EXPECT_EQ(refusal.rfind(notTaken, 0), 0u) << refusal;
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
}

// The check tells the signer and whether this computer's authorities know the certificate, as a
// container's check does (here the file of authorities names the test signer's own certificate).
TEST_F(XmlSignatureTest, TheSignersCertificateIsCheckedAgainstThisComputersAuthorities) {
    const TestSigner signer;
    const std::string signedXml = SignXmlInItself(kInvoice, signer.Key(), signer.Certificate());
    const auto check = [&] {
        XmlProblem problem;
        const XmlDocPtr doc = ReadOutsideXml(signedXml, "firmata.xml", &problem);
        return doc ? CheckXmlSignature(doc.get()) : XmlSignatureCheck{};
    };
    const XmlSignatureCheck unknown = check();
    EXPECT_EQ(unknown.signatures, 1);
    EXPECT_TRUE(unknown.signatureValid);
    EXPECT_FALSE(unknown.certificateTrusted);
    EXPECT_EQ(unknown.signer, "Mario Rossi Firmatario");
    EXPECT_NE(unknown.checkText.find("Firma digitale valida"), std::string::npos) << unknown.checkText;
    EXPECT_NE(unknown.checkText.find("non \xE8 riconosciuto"), std::string::npos) << unknown.checkText;

    WriteFile("autorita.pem", signer.CertificatePem());
    const QByteArray before = qgetenv("SSL_CERT_FILE");
    qputenv("SSL_CERT_FILE", QByteArray::fromStdString(Base() + "autorita.pem"));
    const XmlSignatureCheck known = check();
    if (before.isNull()) qunsetenv("SSL_CERT_FILE");
    else qputenv("SSL_CERT_FILE", before);
    EXPECT_TRUE(known.certificateTrusted);
    EXPECT_EQ(known.checkText, "Firma digitale valida: il documento non \xE8 stato modificato dopo la firma. Firmatario: "
                               "Mario Rossi Firmatario. Il certificato del firmatario \xE8 riconosciuto dalle "
                               "autorit\xE0 di certificazione di questo computer.");
}
