// What the user reads when a signature's check or an edited e-invoice text finds a fault is Italian: the
// texts OpenSSL and libxml2 give ("verification failure", "Entity 'a' not defined") never reach the
// message, each said as the file readers say it.
#include <gtest/gtest.h>

#include "einvoice/einvoice_test_support.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signed_file.h"
#include "einvoice/signed_file_support.h"
#include "einvoice/xml_schema.h"
#include "support/test_support.h"

using namespace einvoice;
using testing_support::kSmallXmlDocument;
using testing_support::SignedForm;
using testing_support::TestSigner;
using testing_support::WithoutSigners;
using testing_support::WithSignatureChanged;

namespace {

class ItalianReasonsTest : public EInvoiceTest {};

}  // namespace

// Each outcome of a check that OpenSSL tells in its own words, and the Italian the viewer shows instead.
TEST_F(ItalianReasonsTest, TheSignaturesCheckSaysItsReasonsInItalian) {
    const TestSigner signer;
    std::string changedDocument = signer.Sign(kSmallXmlDocument, SignedForm::Der);
    changedDocument[changedDocument.find("fattura")] = 'F';
    const struct {
        const char* what;
        std::string bytes;
        const char* english;  // OpenSSL's text
        std::string italian;
    } cases[] = {
        {"a self-signed signer", signer.Sign(kSmallXmlDocument, SignedForm::Der), "self-signed certificate",
         "non \xE8 riconosciuto dalle autorit\xE0 di certificazione di questo computer (certificato autofirmato, non "
         "emesso da un'autorit\xE0 di certificazione)."},
        {"a chain that ends at a root of its own", signer.SignWithChain(kSmallXmlDocument, 3),
         "self-signed certificate in certificate chain",
         "(nella catena dei certificati c'\xE8 un certificato autofirmato che questo computer non riconosce)."},
        {"a signature changed", WithSignatureChanged(signer.Sign(kSmallXmlDocument, SignedForm::Der)),
         "verification failure",
         "La firma digitale non \xE8 valida: la firma non si verifica con la chiave del certificato che il file porta "
         "come quello del firmatario: il certificato non \xE8 quello del firmatario, o il valore della firma \xE8 "
         "stato "
         "alterato."},
        {"the document changed", changedDocument, "content verify error",
         "La firma digitale non \xE8 valida: il documento non \xE8 quello firmato: \xE8 stato modificato dopo la "
         "firma, o "
         "la firma \xE8 stata fatta su un altro documento."},
        {"no signature at all", WithoutSigners(signer.Sign(kSmallXmlDocument, SignedForm::Der)), "no signers",
         "Attenzione! Il file non porta alcuna firma digitale: nulla garantisce che il documento non sia stato "
         "modificato."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignedContent result;
        ASSERT_TRUE(ReadSignedContent(c.bytes, result)) << result.error;
        EXPECT_NE(result.checkText.find(c.italian), std::string::npos) << result.checkText;
        EXPECT_EQ(result.checkText.find(c.english), std::string::npos) << result.checkText;
    }
    SignedContent unsigned_;
    ASSERT_TRUE(ReadSignedContent(WithoutSigners(signer.Sign(kSmallXmlDocument, SignedForm::Der)), unsigned_));
    EXPECT_EQ(unsigned_.signatures, 0);
    EXPECT_FALSE(unsigned_.signatureValid);
    EXPECT_EQ(unsigned_.content, kSmallXmlDocument);
}

// Each libxml2 text an edited e-invoice may give, and the Italian reason (with where) the refusal says
// instead, the one the file readers give for the same fault.
TEST_F(ItalianReasonsTest, TheEditedTextsRefusalSaysLibxml2sReasonsInItalian) {
    const std::string refused = "Il file non \xE8 stato salvato: il testo ";
    const struct {
        const char* what;
        std::string text;
        std::string refusal;  // its start
    } cases[] = {
        {"a name of 60,000 letters", "<" + std::string(60000, 'a') + "/>",
         refused + "non \xE8 pi\xF9 un XML ben formato (riga 1, colonna 60002): contiene un nome troppo lungo."},
        {"an entity never declared", "<a>&a;</a>",
         refused + "non \xE8 pi\xF9 un XML ben formato (riga 1, colonna 7): contiene un riferimento a un'entit\xE0 "
                   "sconosciuta (&...;)."},
        {"nothing", "", refused + "\xE8 vuoto."},
        {"blank lines", "\r\n\r\n", refused + "\xE8 vuoto."},
        {"words and no element", "fattura\r\n",
         refused + "non \xE8 pi\xF9 un XML ben formato (riga 1, colonna 1): non comincia con un elemento Xml"},
        {"an ampersand in a value", "<a>R & C</a>",
         refused + "non \xE8 pi\xF9 un XML ben formato (riga 1, colonna 7): contiene un carattere & che non apre un "
                   "riferimento"},
        {"a tag closed by another name", "<a>\r\n<b></c>\r\n</a>",
         refused + "non \xE8 pi\xF9 un XML ben formato (riga 2"},
        {"a second root", "<a/>\r\n<b/>", refused + "non \xE8 pi\xF9 un XML ben formato (riga 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refusal = EditedXmlRefusal(c.text);
        EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
        // libxml2's own message for the text appears nowhere in what the user reads.
        XmlProblem problem;
        EXPECT_FALSE(ParseXmlGuarded(c.text, 0, kOutsideXmlLimits, &problem, "fattura.xml"));
        ASSERT_FALSE(problem.message.empty());
        EXPECT_EQ(refusal.find(problem.message), std::string::npos) << refusal;
    }
}
