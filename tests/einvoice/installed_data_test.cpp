// The invoices a fresh installation makes, on the data it ships and nothing else: each built as "Crea doc.
// Xml" builds it (the window's data prepared from the document, then the build) is accepted with no code of
// the exchange system's checks, and the VAT table the first start laid down is still the installation's
// file. Code 0, the code of a priced line left without one, is the row "0" a user adds to the table, and a
// line left so is warned when the document is saved.
#include <QFile>
#include <functional>
#include <string>

#include "core/messages.h"
#include "documents/document_totals.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "einvoice/ddt_references.h"
#include "einvoice/docxml_session.h"
#include "einvoice/fatturapa_builder.h"
#include "exchange_ready_fixture.h"

using namespace einvoice;
using exchange_ready::ExchangeReadyTest;

namespace {

std::string ReadBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(not readable)");
}

struct InstalledCase {
    const char* name;
    std::function<void(ExchangeReadyTest&)> make;
    std::vector<std::string> written;  // parts of the file
};

}  // namespace

TEST_F(ExchangeReadyTest, EveryInvoiceOfAFreshInstallationIsAcceptedOnTheDataItShips) {
    const std::string stampDutyLine =
        "<TipoCessionePrestazione>AC</TipoCessionePrestazione>\r\n        <Descrizione>Imposta di bollo</Descrizione>"
        "\r\n        <PrezzoUnitario>2.00</PrezzoUnitario>\r\n        <PrezzoTotale>2.00</PrezzoTotale>\r\n"
        "        <AliquotaIVA>0.00</AliquotaIVA>\r\n        <Natura>N1</Natura>";
    const std::string stampDutySummary =
        "<Natura>N1</Natura>\r\n        <Arrotondamento>0.00</Arrotondamento>\r\n        <ImponibileImporto>2.00"
        "</ImponibileImporto>\r\n        <Imposta>0.00</Imposta>\r\n        <RiferimentoNormativo>Escluse ex art. 15 "
        "DPR 633/72 - spese anticipate e imposta di bollo</RiferimentoNormativo>";
    const InstalledCase cases[] = {
        {"stamp duty on an invoice at 22%",
         [](ExchangeReadyTest& t) {
             t.AddLine("Consulenza", 1, 100, 22);
             t.Charges(0, 22, 0, 22, 2);
         },
         {stampDutyLine, stampDutySummary, "<ImportoTotaleDocumento>124.00</"}},
        {"transport at 22%",
         [](ExchangeReadyTest& t) {
             t.AddLine("Scaffale metallico", 2, 89.90, 22);
             t.Charges(15, 22, 0, 22, 0);
         },
         {"<Descrizione>Spese Trasporto</Descrizione>", "<ImponibileImporto>194.80</ImponibileImporto>"}},
        {"goods exported with their transport, not taxable (N3.1), and stamp duty",
         [](ExchangeReadyTest& t) {
             t.AddLine("Macchinario esportato", 1, 1200, -31);
             t.Charges(40, -31, 0, 22, 2);
         },
         {"<Natura>N3.1</Natura>", "<ImponibileImporto>1240.00</ImponibileImporto>", stampDutyLine}},
        {"other charges at 10%",
         [](ExchangeReadyTest& t) {
             t.AddLine("Manuale tecnico", 2, 25, 10);
             t.Charges(0, 22, 5.5, 10, 0);
         },
         {"<Descrizione>Spese varie</Descrizione>", "<ImponibileImporto>55.50</ImponibileImporto>"}},
        {"an exempt N4 line over 77,47 with stamp duty",
         [](ExchangeReadyTest& t) {
             t.AddLine("Visita fisioterapica", 2, 60, -4);
             t.Charges(0, 22, 0, 22, 2);
         },
         {"<Natura>N4</Natura>", "<RiferimentoNormativo>Esenti art. 10 DPR 633/72</RiferimentoNormativo>",
          stampDutyLine, stampDutySummary, "<ImportoTotaleDocumento>122.00</"}},
        {"fund contribution with withholding",
         [](ExchangeReadyTest& t) {
             t.AddLine("Progettazione impianto", 1, 1000, 22);
             t.Professional(4, 20, 3);
         },
         {"<ImportoContributoCassa>40.00</ImportoContributoCassa>", "<ImportoRitenuta>200.00</ImportoRitenuta>"}},
        {"split payment",
         [](ExchangeReadyTest& t) {
             t.PublicAdministration("UFX123");
             t.SplitPayment();
             t.AddLine("Manutenzione impianto", 10, 45, 22);
         },
         {"<EsigibilitaIVA>S</EsigibilitaIVA>", "<ImportoTotaleDocumento>549.00</"}},
        {"credit note with stamp duty",
         [](ExchangeReadyTest& t) {
             t.CreditNote();
             t.AddLine("Reso visita fisioterapica", 1, 90, -4);
             t.Charges(0, 22, 0, 22, 2);
         },
         {"<TipoDocumento>TD04</TipoDocumento>", stampDutyLine, "<ImportoTotaleDocumento>92.00</"}},
    };
    const std::string shipped = ReadBytes(testing_support::SourceDir() + "/share/initial/Dati/Archivi/A_Iva.tab");
    for (const InstalledCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.make(*this);
        // As the editor leaves the document for the e-invoice window, and as "Crea doc. Xml" builds it.
        documents::RecalculateDocumentTotals();
        header().sFattutaPa = BuildEInvoiceFormState(form());
        documents::ARTC* lines = nullptr;
        PrepareEInvoiceData(form(), lines);
        RecipientNotFound = false;  // the fixture's invoice is to no client of an archive
        if (!form().RadioButton_UPA6) Private("ABC1234");
        EXPECT_TRUE(CreateEInvoiceXml(form(), lines, true));
        FreeLineCopy(lines);
        ExpectAccepted(LastEInvoiceFilePath);
        EXPECT_EQ(ErrorText().find("Codice 00"), std::string::npos) << ErrorText();
        const std::string xml = Xml();
        for (const std::string& part : c.written) EXPECT_TRUE(Has(xml, part)) << part << "\n" << xml;
        EXPECT_EQ(ReadBytes(VatTablePath()), shipped) << "the test wrote a VAT table of its own";
    }
}

// Code 0 is the row "0" of the VAT table, which a user may add: its nature is then the one of priced lines
// left without a code, and the stamp duty's. A table that keeps code 0 in a row of blank value, as tables
// used to, gives it too.
TEST_F(ExchangeReadyTest, CodeZeroIsTheRowZeroOfTheVatTable) {
    for (const char* value : {"0", ""}) {
        SCOPED_TRACE(std::string("row \"") + value + "\"");
        TearDown();
        SetUp();
        SetVatTableRow(value, "N1 Escluse ex art. 15 DPR 633/72 - diritti di segreteria");
        EXPECT_EQ(documents::StampDutyVatCode(), 0);
        AddLine("Diritti di segreteria", 1, 30, 0);
        Charges(0, 22, 0, 22, 2);
        ExpectAccepted(Build());
        EXPECT_TRUE(Has(Xml(),
                        "<ImponibileImporto>32.00</ImponibileImporto>\r\n        <Imposta>0.00</Imposta>\r\n"
                        "        <RiferimentoNormativo>Escluse ex art. 15 DPR 633/72 - diritti di segreteria"));
        EXPECT_EQ(ErrorText().find("righe solo descrittive"), std::string::npos);
    }
}

// A priced line left without a VAT code holds code 0, which the installed table has no row for: the save
// warns as for any code the table lacks; a line of description only needs no code.
TEST_F(ExchangeReadyTest, APricedLineWithoutAVatCodeIsWarnedOnSave) {
    struct Case {
        const char* name;
        double quantity, price, code;
        bool rowZero;
        bool warned;
    };
    const Case cases[] = {
        {"a priced line at 22%", 1, 100, 22, false, false},
        {"a line of description only", 0, 0, 0, false, false},
        {"a priced line without a code", 1, 100, 0, false, true},
        {"a priced line of code 0, a row the user added", 1, 100, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        messages.shown.clear();
        if (c.rowZero) SetVatTableRow("0", "N1 Escluse ex art. 15 DPR 633/72");
        AddLine("Riga", c.quantity, c.price, c.code);
        EXPECT_EQ(documents::CheckLineVatCodes(), !c.warned);
        ASSERT_EQ(messages.shown.size(), c.warned ? 1u : 0u) << messages.shown.front().text;
        if (c.warned) {
            EXPECT_NE(messages.shown[0].text.find("Valore IVA [0] non presente nella Tabella IVA."), std::string::npos)
                << messages.shown[0].text;
        }
    }
}
