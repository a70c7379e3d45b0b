// Buyers abroad typed as a user types them, in "Clienti > Nuovo", to the e-invoice file of an invoice made
// out to them: each country's VAT number as that country writes it becomes the file's IdPaese, IdCodice and
// Nazione (Greece's "EL" is GR, a Swiss UID keeps its "CHE"), with the recipient code the exchange system
// wants for it ("XXXXXXX" abroad, the San Marino tax office's code for a San Marino business, the code typed
// where there is one), and the file passes the schema and the exchange system's checks. A buyer abroad with
// no identifier is refused with a message that says which field of the client to fill and with what.
#include <QString>

#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/fill_from_document.h"
#include "platform/cp1252.h"
#include "platform/whole_file.h"
#include "invoice_steps.h"
#include "program_fixture.h"

using namespace documents;

namespace {

class ForeignBuyersTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The messages of the builds are read here, not shown in windows.
        core::SetMessageBackend(&messages);
        invoice_steps::TypeSeller("Ferramenta Rossi S.r.l.");
    }

    // The element of the clients archive whose name is `name`.
    static archives::ELEM* ClientNamed(const std::string& name) {
        for (archives::ELEM* e = archives::ClientsArchive->PE; e; e = e->Psucc) {
            std::string text;
            archives::GetElementPredefinedFieldText(*archives::ClientsArchive, e, 1, text);
            if (core::TrimBlanks(text) == name) return e;
        }
        return nullptr;
    }

    // Invoice `number` for the client, one line of 1 x 500,00 at 22 %, its file built as the e-invoice window
    // builds it from the client's data; the file's text, the build's errors in `errors`.
    std::string InvoiceFile(int number, archives::ELEM& client, std::string& errors) {
        CurrentDocumentType = 1;
        CurrentDocumentYear = StartYear = core::TodayYear;
        SetCurrentSeries(0);
        CurrentDocumentNumber = number;
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        FreeDocumentLines();
        // What the header window does with the client chosen for a new document.
        CopyRecipientToHeader(*archives::ClientsArchive, &client, true);
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        CurrentDocumentKey.PartyCode = CurrentRecipientCode = h.NOMECLIFATT = client.CodiceInt;
        h.NUM_FATT = number;
        h.DGG = 2;
        h.DMM = 1;
        h.DAA = uint16_t(StartYear);
        Rec_DettFatt2v line;
        line.DSCR = "Consulenza";
        line.QTA1 = 1;
        line.PRZ = 500;
        line.IVA3 = 22;
        AppendNewDocumentLine(line);
        RecalculateDocumentTotals();
        einvoice::ResetEInvoiceState();
        einvoice::FillRecipientFromArchive(einvoice::EInvoiceForm);
        const std::string path = einvoice::BuildFatturaPaText();
        errors.clear();
        for (const std::string& e : einvoice::XmlErrorLines) errors += e + "\n";
        std::string xml;
        if (!path.empty()) {
            EXPECT_TRUE(platform::ReadWholeFile(path, size_t(1) << 20, xml)) << path;
        }
        return xml;
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

}  // namespace

TEST_F(ForeignBuyersTest, EachCountrysIdsReachTheFileAsThatCountryWritesThem) {
    struct Case {
        const char* name;
        const char* country;  // "Prefisso fiscale paese" as typed
        const char* vatNumber;
        const char* code;  // the recipient code typed, if any
        const char* idCountry;
        const char* idCode;
        const char* recipientCode;
        const char* nation = nullptr;  // the address's country, where the number is another country's
    };
    const Case cases[] = {
        {"Uhrenfabrik Basel AG", "CH", "CHE-123.456.789 MWST", "", "CH", "CHE123456789MWST", "XXXXXXX"},
        {"Zuercher Handels GmbH", "", "CHE-987.654.321", "", "CH", "CHE987654321", "XXXXXXX"},
        {"Athens Olive Oil SA", "EL", "EL 094014201", "", "GR", "094014201", "XXXXXXX"},
        {"Thessaloniki Trading", "", "EL123456789", "", "GR", "123456789", "XXXXXXX"},
        {"Titano Forniture Srl", "SM", "SM 12345", "", "SM", "12345", "2R4GTO8"},
        {"Serravalle Servizi Srl", "SM", "54321", "ABC1234", "SM", "54321", "ABC1234"},
        {"London Tools Ltd", "GB", "GB 123 4567 89", "", "GB", "123456789", "XXXXXXX"},
        {"Belfast Parts Ltd", "XI", "XI123456789", "", "GB", "123456789", "XXXXXXX"},
        {"Acme Corporation", "US", "12-3456789", "", "US", "123456789", "XXXXXXX"},
        {"Jane Doe", "US", "99999999999", "", "US", "99999999999", "XXXXXXX"},
        {"Bergen Fisk AS", "NO", "NO 123 456 789 MVA", "", "NO", "123456789MVA", "XXXXXXX"},
        {"Wiener Werkzeuge GmbH", "AT", "ATU12345678", "", "AT", "U12345678", "XXXXXXX"},
        {"Madrid Muebles SL", "ES", "ESX1234567X", "", "ES", "X1234567X", "XXXXXXX"},
        {"Maison Dupont SARL", "FR", "FR40303265045", "", "FR", "40303265045", "XXXXXXX"},
        {"Rotterdam Haven BV", "NL", "NL123456789B01", "", "NL", "123456789B01", "XXXXXXX"},
        {"Dublin Software Ltd", "IE", "IE1234567WA", "", "IE", "1234567WA", "XXXXXXX"},
        // Monaco's businesses hold French numbers, the Isle of Man's British ones.
        {"Societe Monegasque SAM", "MC", "FR12345678901", "", "FR", "12345678901", "XXXXXXX", "MC"},
        {"Douglas Marine Ltd", "IM", "GB123456789", "", "GB", "123456789", "XXXXXXX", "IM"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, QString>> fields = {{50, c.country}, {1, c.name},         {3, "Main Street 1"},
                                                       {6, "1000"},     {4, "Capital City"}, {9, c.vatNumber}};
        if (*c.code) fields.push_back({53, c.code});
        TypeNewClient(fields);
        archives::ELEM* client = ClientNamed(c.name);
        ASSERT_NE(client, nullptr);
        std::string errors;
        const std::string xml = InvoiceFile(++number, *client, errors);
        EXPECT_EQ(einvoice::EInvoiceErrorCount, 0) << errors;
        EXPECT_EQ(invoice_steps::EInvoiceRefusals(xml), "");
        EXPECT_TRUE(Has(xml, std::string("<CodiceDestinatario>") + c.recipientCode + "</CodiceDestinatario>"));
        const std::string buyer = xml.substr(std::min(xml.size(), xml.find("<CessionarioCommittente>")));
        EXPECT_TRUE(Has(buyer, std::string("<IdPaese>") + c.idCountry + "</IdPaese>\r\n          <IdCodice>" +
                                   c.idCode + "</IdCodice>"))
            << buyer.substr(0, 400);
        EXPECT_TRUE(Has(buyer, std::string("<Nazione>") + (c.nation ? c.nation : c.idCountry) + "</Nazione>"))
            << buyer.substr(0, 800);
    }
}

// A buyer abroad with no identifier at all is refused, and the message says what to type and where: the
// client's VAT number field, with the buyer's own tax number or the eleven nines that stand for none. Typed
// so, the file goes, to "XXXXXXX" even in San Marino, whose tax office takes only its businesses' invoices.
TEST_F(ForeignBuyersTest, APrivateBuyerAbroadIsToldWhatToType) {
    TypeNewClient({{50, "US"}, {1, "John Smith"}, {3, "5th Avenue 10"}, {6, "10001"}, {4, "New York"}});
    archives::ELEM* smith = ClientNamed("John Smith");
    ASSERT_NE(smith, nullptr);
    std::string errors;
    InvoiceFile(1, *smith, errors);
    EXPECT_TRUE(Has(errors, "Codice 00417 - ")) << errors;
    EXPECT_TRUE(Has(errors,
                    "Per un cliente estero senza partita IVA scrivere nel campo \"Partita IVA\" del cliente, "
                    "e della testata del documento, il suo codice fiscale estero o, se non ne ha, "
                    "99999999999 (undici volte 9)"))
        << errors;

    TypeNewClient(
        {{50, "SM"}, {1, "Maria Rossi"}, {3, "Via Tre Settembre 1"}, {6, "47891"}, {4, "Dogana"}, {9, "99999999999"}});
    archives::ELEM* rossi = ClientNamed("Maria Rossi");
    ASSERT_NE(rossi, nullptr);
    const std::string xml = InvoiceFile(2, *rossi, errors);
    EXPECT_EQ(einvoice::EInvoiceErrorCount, 0) << errors;
    EXPECT_EQ(invoice_steps::EInvoiceRefusals(xml), "");
    EXPECT_TRUE(Has(xml, "<CodiceDestinatario>XXXXXXX</CodiceDestinatario>"));
    EXPECT_TRUE(Has(xml, "<IdPaese>SM</IdPaese>\r\n          <IdCodice>99999999999</IdCodice>"));
}
