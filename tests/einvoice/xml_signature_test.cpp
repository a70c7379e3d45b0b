// An e-invoice signed in itself (an enveloped XML signature) is taken as an invoice's signed file only when
// its signature is one and verifies over that invoice's file: signed as signing programs sign (the enveloped
// transform or the XPath filter, with the signed properties; an EC or an RSA key) it is taken; an empty or
// incomplete signature is told as no signature; a signature changed after signing, or over another document,
// is refused; a signature that references anything outside the document, transforms it otherwise (XSLT),
// carries no certificate or comes twice is not verified and told why. The signer's certificate is checked
// against this computer's authorities as a container's is.
//
// A verdict says what is true of the signature, the same for an XML signature as for a container: a valid
// signature over the invoice's own file is taken, and told when this computer does not recognise the signer's
// certificate; a forged value, a certificate that is not the signer's, another invoice's signature pasted onto
// this one and content changed after signing are each refused with their own reason, never another's. What the
// viewer shows of the same files says the same.
#include <gtest/gtest.h>

#include <QByteArray>

#include <functional>
#include <string>

#include "einvoice/einvoice_test_support.h"
#include "einvoice/outside_xml.h"
#include "einvoice/own_signed_file.h"
#include "einvoice/signed_file.h"
#include "einvoice/signed_file_support.h"
#include "einvoice/xml_signature.h"
#include "support/xml_signer.h"

using namespace einvoice;
using testing_support::SignedForm;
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

// The element `name` of an XML signature (with its "ds:" prefix), opening tag to closing tag.
std::string SignatureElement(const std::string& xml, const std::string& name) {
    const size_t from = xml.find("<ds:" + name);
    const std::string close = "</ds:" + name + ">";
    const size_t to = xml.find(close, from);
    EXPECT_NE(to, std::string::npos) << name;
    return to == std::string::npos ? std::string() : xml.substr(from, to + close.size() - from);
}

// One way of signing: the invoice signed in itself (XML) or in a container (p7m).
enum class Form { Xml, P7m };

class SignatureVerdictsTest : public EInvoiceTest {
protected:
    // What the program says of the chosen bytes, as the chooser of phase 2 and the viewer hear it.
    struct Told {
        SignedFileVerdict verdict;
        std::string viewer;
    };
    Told Judge(Form form, const std::string& bytes) {
        Told told;
        const std::string name = form == Form::Xml ? "firmata.xml" : "firmata.xml.p7m";
        told.verdict = JudgeSignedFileOfInvoice(name, bytes, Base() + "fattura.xml");
        if (form == Form::Xml) {
            told.viewer = CheckXmlSignatureOf(bytes, name).checkText;
        } else {
            SignedContent content;
            EXPECT_TRUE(ReadSignedContent(bytes, content)) << content.error;
            told.viewer = content.checkText;
        }
        return told;
    }
};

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
         "la firma digitale non \xE8 valida: la firma non si verifica con la chiave del certificato"},
        {"its digest changed", Replaced(signedXml, "<ds:DigestValue>", "<ds:DigestValue>AAAA"),
         "la firma digitale non \xE8 stata fatta su questo documento"},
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
        const std::string refusal = JudgeSignedFileOfInvoice("firmata.xml", c.bytes, Base() + "fattura.xml").refusal;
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

TEST_F(SignatureVerdictsTest, EachSignatureIsToldItsTrueReasonAlikeInXmlAndInAContainer) {
    const TestSigner signer;
    const TestSigner stranger("Luigi Verdi Estraneo");
    const std::string other = Replaced(kInvoice, "<Numero>15</Numero>", "<Numero>16</Numero>");
    const std::string changed = Replaced(kInvoice, "<Numero>15</Numero>", "<Numero>150</Numero>");
    const std::string signedXml = SignXmlInItself(kInvoice, signer.Key(), signer.Certificate());
    const std::string signedP7m = signer.Sign(kInvoice, SignedForm::Der);
    ASSERT_FALSE(signedXml.empty());
    const auto pasted = [&](const std::string& signature) {
        return Replaced(kInvoice, "</p:FatturaElettronica>", signature + "</p:FatturaElettronica>");
    };
    const std::string refused = "non viene preso come file firmato di questo documento: ";
    const std::string untrusted =
        "non \xE8 riconosciuto dalle autorit\xE0 di certificazione di questo computer (certificato autofirmato";
    const struct {
        const char* what;
        std::function<std::string(Form)> bytes;
        std::string xmlReason;  // what the chooser tells (refused, or a note when taken)
        std::string p7mReason;  // empty: the same as the XML's
        bool taken;
        std::string viewer;  // what the viewer shows, both forms alike
        std::string never;   // a reason that is not this case's, never told of it by the chooser
        bool neverInViewer;  // nor by the viewer (which, not knowing the invoice, cannot tell every case apart)
    } cases[] = {
        {"a valid signature by a certificate this computer recognises",
         [&](Form f) { return f == Form::Xml ? signedXml : signedP7m; }, "", "", true,
         "Firma digitale valida: il documento non \xE8 stato modificato dopo la firma. Firmatario: Mario Rossi "
         "Firmatario. Il certificato del firmatario \xE8 riconosciuto",
         "non \xE8 riconosciuto", true},
        {"a valid signature by a self-made certificate", [&](Form f) { return f == Form::Xml ? signedXml : signedP7m; },
         "\xE8 preso come file firmato di questo documento: la firma digitale \xE8 valida, ma il certificato del "
         "firmatario (Mario Rossi Firmatario) " +
             untrusted,
         "", true, "Il certificato del firmatario " + untrusted, "", false},
        {"a forged value",
         [&](Form f) {
             return f == Form::Xml ? Replaced(signedXml, SignatureElement(signedXml, "SignatureValue"),
                                              "<ds:SignatureValue>AAAA</ds:SignatureValue>")
                                   : testing_support::WithSignatureValue(signedP7m, "AAAA");
         },
         refused + "la firma digitale non \xE8 valida: il valore della firma \xE8 falso", "", false,
         "La firma digitale non \xE8 valida: il valore della firma \xE8 falso", "modificato dopo la firma", true},
        {"a certificate carried that is not the signer's",
         [&](Form f) {
             return f == Form::Xml ? SignXmlInItself(kInvoice, signer.Key(), stranger.Certificate())
                                   : testing_support::WithCertificate(signedP7m, stranger.CertificateDer());
         },
         refused + "la firma digitale non \xE8 valida: la firma non si verifica con la chiave del certificato che il "
                   "file porta come quello del firmatario: il certificato non \xE8 quello del firmatario",
         refused + "la firma digitale non \xE8 valida: il certificato che il file porta non \xE8 quello del firmatario",
         false, "non \xE8 quello del firmatario", "modificato dopo la firma", true},
        {"another invoice's signature pasted onto this one",
         [&](Form f) {
             return f == Form::Xml ? pasted(SignatureElement(SignXmlInItself(other, signer.Key(), signer.Certificate()),
                                                             "Signature"))
                                   : testing_support::WithContentOf(signer.Sign(other, SignedForm::Der), signedP7m);
         },
         refused + "la firma digitale non \xE8 stata fatta su questo documento: il documento che contiene \xE8 il file "
                   "di questo documento com'\xE8 stato creato, ma la firma porta l'impronta di un altro contenuto",
         "", false, "il documento non \xE8 quello firmato", "modificato", false},
        {"content changed after signing",
         [&](Form f) {
             return f == Form::Xml ? Replaced(signedXml, "<Numero>15</Numero>", "<Numero>150</Numero>")
                                   : testing_support::WithContentOf(signedP7m, signer.Sign(changed, SignedForm::Der));
         },
         refused +
             "il documento che contiene non \xE8 quello firmato (\xE8 stato modificato dopo la firma) e non \xE8 il "
             "file fattura.xml di questo documento.",
         "", false, "il documento non \xE8 quello firmato: \xE8 stato modificato dopo la firma", "firma un altro",
         true},
    };
    WriteFile("fattura.xml", kInvoice);
    WriteFile("autorita.pem", signer.CertificatePem());
    const QByteArray authorities = qgetenv("SSL_CERT_FILE");
    for (const auto& c : cases) {
        for (const Form form : {Form::Xml, Form::P7m}) {
            SCOPED_TRACE(std::string(c.what) + (form == Form::Xml ? " (XML)" : " (p7m)"));
            const std::string bytes = c.bytes(form);
            ASSERT_FALSE(bytes.empty());
            // The first case only: this computer's authorities are the signer's own certificate.
            if (&c == &cases[0]) qputenv("SSL_CERT_FILE", QByteArray::fromStdString(Base() + "autorita.pem"));
            const Told told = Judge(form, bytes);
            if (authorities.isNull())
                qunsetenv("SSL_CERT_FILE");
            else
                qputenv("SSL_CERT_FILE", authorities);
            const std::string reason = form == Form::P7m && !c.p7mReason.empty() ? c.p7mReason : c.xmlReason;
            const std::string& said = c.taken ? told.verdict.note : told.verdict.refusal;
            EXPECT_EQ(told.verdict.refusal.empty(), c.taken) << told.verdict.refusal;
            if (reason.empty()) {
                EXPECT_EQ(said, "");
            } else {
                EXPECT_NE(said.find(reason), std::string::npos) << said;
            }
            EXPECT_NE(told.viewer.find(c.viewer), std::string::npos) << told.viewer;
            if (!c.never.empty()) {
                EXPECT_EQ(said.find(c.never), std::string::npos) << said;
            }
            if (c.neverInViewer) {
                EXPECT_EQ(told.viewer.find(c.never), std::string::npos) << told.viewer;
            }
        }
    }
}
