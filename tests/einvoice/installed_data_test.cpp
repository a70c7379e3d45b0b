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

// "Crea doc. Xml" as the editor's e-invoice window does it: the data prepared from the document as the
// window opens, what the user then changes in the window (`inWindow`), the build.
void CreateAsTheWindowDoes(ExchangeReadyTest& t, const std::function<void(ExchangeReadyTest&)>& inWindow = {}) {
    documents::RecalculateDocumentTotals();
    t.header().sFattutaPa = BuildEInvoiceFormState(t.form());
    documents::ARTC* lines = nullptr;
    PrepareEInvoiceData(t.form(), lines);
    RecipientNotFound = false;  // the fixture's invoice is to no client of an archive
    if (!t.form().RadioButton_UPA6) t.Private("ABC1234");
    if (inWindow) inWindow(t);
    EXPECT_TRUE(CreateEInvoiceXml(t.form(), lines, true));
    FreeLineCopy(lines);
}

// The amount withheld as a receiver finds it from the file: the lines and the fund contribution flagged
// "Ritenuta SI", at the withholding's rate, to the cent; beside the amount the file states.
struct WithholdingOfFile {
    long long stated = 0, fromFlagged = 0;
};
WithholdingOfFile ReadWithholding(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    const QByteArray bytes = file.readAll();
    const XmlDocPtr doc = ParseXmlSafely(std::string_view(bytes.constData(), size_t(bytes.size())), true, nullptr);
    WithholdingOfFile w;
    if (!doc) return w;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    std::vector<const xmlNode*> nodes;
    CollectXmlElements(root, "DatiRitenuta", nodes);
    if (nodes.empty()) return w;
    const XmlUnits rate = XmlChildUnits(nodes[0], "AliquotaRitenuta");
    w.stated = XmlChildUnits(nodes[0], "ImportoRitenuta") / kXmlUnitsPerCent;
    XmlUnits flagged = 0;
    nodes.clear();
    CollectXmlElements(root, "DettaglioLinee", nodes);
    for (const xmlNode* n : nodes)
        if (XmlChildText(n, "Ritenuta") == "SI") flagged += XmlChildUnits(n, "PrezzoTotale");
    nodes.clear();
    CollectXmlElements(root, "DatiCassaPrevidenziale", nodes);
    for (const xmlNode* n : nodes)
        if (XmlChildText(n, "Ritenuta") == "SI") flagged += XmlChildUnits(n, "ImportoContributoCassa");
    // Units are 1e-8 of a euro: the amount at the rate (units of 1e-8 of a percent) in cents.
    w.fromFlagged = std::llround(double(flagged) / 1e8 * (double(rate) / 1e8) / 100 * 100);
    return w;
}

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
        CreateAsTheWindowDoes(*this);
        ExpectAccepted(LastEInvoiceFilePath);
        EXPECT_EQ(ErrorText().find("Codice 00"), std::string::npos) << ErrorText();
        const std::string xml = Xml();
        for (const std::string& part : c.written) EXPECT_TRUE(Has(xml, part)) << part << "\n" << xml;
        EXPECT_EQ(ReadBytes(VatTablePath()), shipped) << "the test wrote a VAT table of its own";
    }
}

// Where one value of the window or the header serves every line, the file states what the tax rules say
// line by line, on the installed data: split payment covers the taxed amounts only (S on their summaries,
// not on a reverse charge's, which the exchange system refuses with 00420), and a document with no VAT has
// none to split, which is told; the lines flagged "Ritenuta" are those the withholding was taken on, never
// the stamp duty or another amount outside VAT, so that at the rate they make ImportoRitenuta; the stamp
// duty the header charges is declared paid virtually (DatiBollo) as the window's box shows it; the fund's
// nature is its VAT code's in the table, as the summary it joins states it, and a window that disagrees is
// told naming both. Each file is accepted with no exchange-check code.
TEST_F(ExchangeReadyTest, OneValueForEveryLineIsStatedAsTheTaxRulesSay) {
    struct Case {
        const char* name;
        std::function<void(ExchangeReadyTest&)> make;
        std::function<void(ExchangeReadyTest&)> inWindow;  // what the user changes in the window
        std::vector<std::string> written;                  // parts of the file
        std::vector<std::string> notWritten;
        std::vector<std::string> told;  // warnings of the build
    };
    const std::string summaryS = "<Imposta>88.00</Imposta>\r\n        <EsigibilitaIVA>S</EsigibilitaIVA>";
    const std::string reverseChargeI =
        "<Imposta>0.00</Imposta>\r\n        <EsigibilitaIVA>I</EsigibilitaIVA>\r\n        <RiferimentoNormativo>"
        "Inversione contabile - subappalto";
    const std::string notSplit = "Scissione dei pagamenti non applicata: il documento non ha importi con IVA";
    const std::string stampDutyBlock =
        "<DatiBollo>\r\n          <BolloVirtuale>SI</BolloVirtuale>\r\n          <ImportoBollo>2.00</ImportoBollo>\r\n"
        "        </DatiBollo>";
    const std::string stampDutyLineNotWithheld =
        "<Descrizione>Imposta di bollo</Descrizione>\r\n        <PrezzoUnitario>2.00</PrezzoUnitario>\r\n        "
        "<PrezzoTotale>2.00</PrezzoTotale>\r\n        <AliquotaIVA>0.00</AliquotaIVA>\r\n        <Natura>N1</Natura>"
        "\r\n      </DettaglioLinee>";
    const auto withholding = [](ExchangeReadyTest& t, double percent) {
        documents::WithholdingEnabled = true;
        t.header().PercRitAcc = percent;
        t.form().Cb_TipRit4 = DefaultWithholdingType();
    };
    const auto fundAtExemptCode = [](ExchangeReadyTest& t) {
        t.Professional(2, 20, 3);  // TC04
        t.header().IvaContrb3 = -4;
        t.AddLine("Visita specialistica", 1, 500, -4);
    };
    const Case cases[] = {
        {"split payment with a reverse-charge line",
         [](ExchangeReadyTest& t) {
             t.PublicAdministration("UFX123");
             t.SplitPayment();
             t.AddLine("Fornitura materiale elettrico", 1, 400, 22);
             t.AddLine("Posa in subappalto", 1, 600, -63);
         },
         {},
         {summaryS, reverseChargeI, "<ImportoTotaleDocumento>1088.00</"},
         {},
         {}},
        {"split payment with reverse charge only",
         [](ExchangeReadyTest& t) {
             t.PublicAdministration("UFX123");
             t.SplitPayment();
             t.AddLine("Posa in subappalto", 1, 600, -63);
         },
         {},
         {reverseChargeI, "<ImportoTotaleDocumento>600.00</"},
         {"<EsigibilitaIVA>S</"},
         {notSplit}},
        {"withholding beside an exempt line and stamp duty",
         [&](ExchangeReadyTest& t) {
             withholding(t, 20);
             t.AddLine("Consulenza", 1, 1000, 22);
             t.AddLine("Prestazione esente", 1, 100, -4);
             t.Charges(0, 22, 0, 22, 2);
         },
         {},
         {"<ImportoRitenuta>220.00</ImportoRitenuta>", stampDutyBlock, stampDutyLineNotWithheld},
         {},
         {}},
        {"withholding with transport at 22% and other charges outside VAT",
         [&](ExchangeReadyTest& t) {
             withholding(t, 20);
             t.AddLine("Consulenza", 1, 1000, 22);
             t.Charges(50, 22, 30, 100, 0);
         },
         {},
         {"<ImportoRitenuta>210.00</ImportoRitenuta>",
          "<PrezzoTotale>50.00</PrezzoTotale>\r\n        <AliquotaIVA>22.00</AliquotaIVA>\r\n        "
          "<Ritenuta>SI</Ritenuta>",
          "<PrezzoTotale>30.00</PrezzoTotale>\r\n        <AliquotaIVA>0.00</AliquotaIVA>\r\n        "
          "<Natura>N1</Natura>"},
         {},
         {}},
        {"withholding with a discount on the total and a gift",
         [&](ExchangeReadyTest& t) {
             core::GiftVatEnabled = true;
             withholding(t, 20);
             t.header().ScontoPercAgg = 3;
             t.AddLine("Consulenza", 1, 1000, 22);
             t.AddLine("Campione omaggio", 1, 20, 22);
             t.AddLine("Prestazione esente", 1, 100, -4);
         },
         {},
         {"<ImportoRitenuta>213.40</ImportoRitenuta>",  // 20% of 1.067,00: 1.100,00 less 3%
          "<Descrizione>Sconto sul totale del documento</Descrizione>\r\n        <PrezzoUnitario>-30.00</",
          "<Descrizione>Sconto sul totale del documento sugli omaggi</Descrizione>\r\n        <PrezzoUnitario>-0.60"
          "</PrezzoUnitario>\r\n        <PrezzoTotale>-0.60</PrezzoTotale>\r\n        <AliquotaIVA>22.00</AliquotaIVA>"
          "\r\n      </DettaglioLinee>"},
         {},
         {}},
        {"withholding on taxed lines only, by the document parameter",
         [&](ExchangeReadyTest& t) {
             documents::WithholdingIncludesExemptLines = false;
             withholding(t, 20);
             t.AddLine("Consulenza", 1, 1000, 22);
             t.AddLine("Prestazione esente", 1, 100, -4);
         },
         {},
         {"<ImportoRitenuta>200.00</ImportoRitenuta>",
          "<PrezzoTotale>100.00</PrezzoTotale>\r\n        <AliquotaIVA>0.00</AliquotaIVA>\r\n        "
          "<Natura>N4</Natura>"},
         {},
         {}},
        {"a contribution withheld on, with stamp duty",
         [](ExchangeReadyTest& t) {
             t.Professional(4, 20, 21);  // TC22, the INPS contribution is part of the fee
             t.AddLine("Progettazione impianto", 1, 1000, 22);
             t.Charges(0, 22, 0, 22, 2);
         },
         {},
         {"<ImportoRitenuta>208.00</ImportoRitenuta>", stampDutyBlock, stampDutyLineNotWithheld},
         {},
         {}},
        {"stamp duty with the window's box left unticked",
         [](ExchangeReadyTest& t) {
             t.AddLine("Visita fisioterapica", 2, 60, -4);
             t.Charges(0, 22, 0, 22, 2);
         },
         [](ExchangeReadyTest& t) {
             EXPECT_TRUE(t.form().CheckBox_BolVirt) << "the window shows the header's stamp duty";
             EXPECT_EQ(t.form().Ed_21162, "2,00");
             t.form().CheckBox_BolVirt = false;
         },
         {stampDutyBlock},
         {},
         {"Il documento addebita l'imposta di bollo di 2,00: il file la dichiara assolta in modo virtuale "
          "(Bollo Virtuale), come vuole la fattura elettronica, anche se la casella \"Bollo Virtuale\" non \xE8 "
          "spuntata"}},
        {"a stamp amount typed in the window that differs from the header's",
         [](ExchangeReadyTest& t) {
             t.AddLine("Visita fisioterapica", 2, 60, -4);
             t.Charges(0, 22, 0, 22, 2);
         },
         [](ExchangeReadyTest& t) { t.form().Ed_21162 = "16,00"; },
         {stampDutyBlock},
         {},
         {"\"Importo Bollo\" 16,00 diverso dall'imposta di bollo del documento (2,00): il file riporta 2,00"}},
        {"a fund at an exempt code takes its nature from the VAT table",
         [&](ExchangeReadyTest& t) { fundAtExemptCode(t); },
         {},
         {"<ImportoContributoCassa>10.00</ImportoContributoCassa>\r\n          <AliquotaIVA>0.00</AliquotaIVA>\r\n"
          "          <Natura>N4</Natura>",
          "<ImponibileImporto>510.00</ImponibileImporto>", "<ImportoRitenuta>100.00</ImportoRitenuta>"},
         {},
         {}},
        {"a fund whose nature in the window disagrees with the table",
         [&](ExchangeReadyTest& t) {
             fundAtExemptCode(t);
             t.form().Cb_EsCas4 = 9;  // N2.2
         },
         {},
         {"<AliquotaIVA>0.00</AliquotaIVA>\r\n          <Natura>N4</Natura>"},
         {"<Natura>N2.2</Natura>"},
         {"La Natura del contributo cassa scelta nella finestra (N2.2) \xE8 diversa da quella del suo codice IVA -4 "
          "nella Tabella IVA (N4): il file riporta N4, come il riepilogo IVA di quel codice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.make(*this);
        CreateAsTheWindowDoes(*this, c.inWindow);
        ExpectAccepted(LastEInvoiceFilePath);
        const std::string errors = ErrorText();
        EXPECT_EQ(errors.find("Codice 00"), std::string::npos) << errors;
        const std::string xml = Xml();
        for (const std::string& part : c.written) EXPECT_TRUE(Has(xml, part)) << part << "\n" << xml;
        for (const std::string& part : c.notWritten) EXPECT_FALSE(Has(xml, part)) << part << "\n" << xml;
        for (const std::string& warning : c.told)
            EXPECT_TRUE(Has(errors, "Attenzione! -> 2.") && Has(errors, warning)) << warning << "\n" << errors;
        if (c.told.empty()) {
            EXPECT_FALSE(Has(errors, "Scissione dei pagamenti")) << errors;
            EXPECT_FALSE(Has(errors, "Bollo")) << errors;
            EXPECT_FALSE(Has(errors, "Natura del contributo")) << errors;
        }
        const WithholdingOfFile w = ReadWithholding(LastEInvoiceFilePath);
        EXPECT_EQ(w.fromFlagged, w.stated) << "the lines flagged at the rate against ImportoRitenuta";
        EXPECT_EQ(w.stated, std::llround(header().TotaleRitAcc * 100));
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
        EXPECT_EQ(documents::CheckLineVatCodes(documents::CurrentDocumentLines), !c.warned);
        ASSERT_EQ(messages.shown.size(), c.warned ? 1u : 0u) << messages.shown.front().text;
        if (c.warned) {
            EXPECT_NE(messages.shown[0].text.find("Valore IVA [0] non presente nella Tabella IVA."), std::string::npos)
                << messages.shown[0].text;
        }
    }
}
