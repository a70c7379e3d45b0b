// Files the exchange system accepts: realistic invoices built from documents totalled by the document
// engine give no error, validate against the project's schema and add up, rate by rate, exactly as the
// exchange system adds them; every check that makes it refuse a file is reported with its code, both
// on invoices built from faulty documents and on faulty files.
#include <QDir>
#include <algorithm>
#include <functional>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/code_checks.h"
#include "archives/initial_archives.h"
#include "archives/predefined_fields.h"
#include "core/company_data.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/two_column_table.h"
#include "documents/document_totals.h"
#include "documents/line_editing.h"
#include "documents/stamp_duty.h"
#include "documents/type_parameters.h"
#include "einvoice/docxml_session.h"
#include "einvoice/emission.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/file_name.h"
#include "einvoice/invoice_body.h"
#include "einvoice/xml_schema.h"
#include "einvoice/xml_text_writer.h"
#include "einvoice_test_support.h"
#include "exchange_ready_fixture.h"
#include "hostile_xml.h"
#include "support/cpu_clock.h"
#include "support/peak_memory.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include <QFile>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

using namespace einvoice;
using exchange_ready::ExchangeReadyTest;

namespace {

// A professional's fee of 1,000.00 with a 4% contribution at 22% and a 20% withholding.
struct ProfessionalInvoice {
    static void Make(ExchangeReadyTest& t) {
        core::SellerIsPerson = true;
        core::SellerFirstName = "Anna";
        core::SellerSurname = "Bianchi";
        core::SellerName.clear();
        core::SellerFiscalCode = "BNCNNA80A41F205";
        core::SellerFiscalCode += archives::ComputeFiscalCodeCheckChar(core::SellerFiscalCode);
        documents::WithholdingEnabled = true;
        t.form().Cb_TipDoc4 = 5;  // TD06
        t.header().PercRitAcc = 20;
        t.header().PercContrb3 = 4;
        t.header().IvaContrb3 = 22;
        t.AddLine("Progettazione impianto", 1, 1000, 22);
    }
    static std::string FundBlock(const std::string& xml) {
        const size_t start = xml.find("<DatiCassaPrevidenziale>");
        return start == std::string::npos ? "" : xml.substr(start, xml.find("</DatiCassaPrevidenziale>") - start);
    }
};

struct RealisticCase {
    const char* name;
    std::function<void(ExchangeReadyTest&)> make;
    std::vector<std::string> written;  // lines the file must hold
};

TEST_F(ExchangeReadyTest, RealisticInvoicesAreAcceptedAndAddUp) {
    const RealisticCase cases[] = {
        {"private B2B, two rates, line discounts as amounts",
         [](ExchangeReadyTest& t) {
             t.AddLine("Tubo rame 18 mm", 3, 33.33, 22, "10+5");
             t.AddLine("Raccordo a gomito", 7, 1.37, 22, "12,5");
             t.AddLine("Manuale di posa", 2, 150, 10);
         },
         // 33.33 less 10% and 5%: a discount of 4.83285 per unit, 85.49 for the three (not 85.50).
         {"<Importo>4.83285</Importo>", "<PrezzoTotale>85.49</PrezzoTotale>", "<ImponibileImporto>93.88</",
          "<ImponibileImporto>300.00</ImponibileImporto>"}},
        {"private B2B, line discounts as percentages",
         [](ExchangeReadyTest& t) {
             t.form().CheckBox5_Parm = true;
             t.AddLine("Tubo rame 18 mm", 3, 33.33, 22, "10+5");
         },
         {"<Percentuale>10.00</Percentuale>", "<Percentuale>5.00</Percentuale>", "<PrezzoTotale>85.49</"}},
        {"private B2B, prices with VAT included",
         [](ExchangeReadyTest& t) {
             core::SalesPricesIncludeVat = true;
             t.AddLine("Lampada da tavolo", 1, 35.19, 22);
             t.AddLine("Lampadina LED", 3, 12.20, 22);
         },
         // 35.19 / 1.22 = 28.84426229...: the net price with the schema's eight decimals; 71.79 paid in all
         // is 58.84 taxable and 12.95 of VAT.
         {"<PrezzoUnitario>28.8442623</PrezzoUnitario>", "<PrezzoTotale>28.8442623</PrezzoTotale>",
          "<ImponibileImporto>58.84</ImponibileImporto>", "<Imposta>12.95</Imposta>",
          "<ImportoTotaleDocumento>71.79</ImportoTotaleDocumento>"}},
        {"flat discount on the document total",
         [](ExchangeReadyTest& t) {
             t.header().ScontoForf3 = 10;
             t.AddLine("Consulenza tecnica", 1, 100, 22);
         },
         // 10 off 122.00 leaves 112.00: taxable 91.80, carried by the line and a discount line of -8.20.
         {"<PrezzoTotale>100.00</PrezzoTotale>", "<TipoCessionePrestazione>SC</TipoCessionePrestazione>",
          "<PrezzoTotale>-8.20</PrezzoTotale>", "<ImponibileImporto>91.80</ImponibileImporto>",
          "<ImportoTotaleDocumento>112.00</ImportoTotaleDocumento>"}},
        {"header discounts on two rates",
         [](ExchangeReadyTest& t) {
             core::AddHeaderDiscountsToLines = true;
             t.header().ScontoPerc1 = 5;
             t.header().SCONTO2PERC = 3;
             t.AddLine("Piastrelle 30x30", 12.5, 18.40, 22);
             t.AddLine("Libro tecnico", 1, 39.90, 4);
         },
         {"<Descrizione>Sconto sul totale del documento</Descrizione>"}},
        {"public administration with CIG and CUP, split payment",
         [](ExchangeReadyTest& t) {
             t.PublicAdministration("UFX123");
             t.header().SplitPaymentOk = true;
             t.form().Cb_EsigIva5 = 3;  // S
             t.form().CheckBox_212 = true;
             t.form().StringGrid_212.SetCell(1, 1, "ORD-2018-15");
             t.form().StringGrid_212.SetCell(5, 1, "J11B18000010001");
             t.form().StringGrid_212.SetCell(6, 1, "Z1A2B3C4D5");
             t.AddLine("Manutenzione impianto", 10, 45, 22);
             t.AddLine("Materiale di consumo", 1, 120, 10);
         },
         {"<FormatoTrasmissione>FPA12</FormatoTrasmissione>", "<CodiceCIG>Z1A2B3C4D5</CodiceCIG>",
          "<CodiceCUP>J11B18000010001</CodiceCUP>", "<EsigibilitaIVA>S</EsigibilitaIVA>",
          // Split payment: the document's total with its VAT, which the administration pays to the state.
          "<ImportoTotaleDocumento>681.00</ImportoTotaleDocumento>"}},
        {"reverse charge N6.7",
         [](ExchangeReadyTest& t) {
             t.AddLine("Posa pavimento in subappalto", 1, 2500, -67);
             t.AddLine("Intonaco", 40, 12.5, -67);
         },
         {"<Natura>N6.7</Natura>",
          "<RiferimentoNormativo>Inversione contabile - prestazioni comparto edile art. 17 c. 6 lett. a-ter) DPR "
          "633/72</RiferimentoNormativo>",
          "<ImponibileImporto>3000.00</ImponibileImporto>"}},
        {"forfettario N2.2 with charged stamp duty and INPS contribution",
         [](ExchangeReadyTest& t) {
             core::SellerFiscalRegime = 18;  // RF19
             documents::WithholdingEnabled = true;
             t.header().PercContrb3 = 4;
             t.header().IvaContrb3 = -22;
             t.form().Cb_EsCas4 = 9;  // N2.2
             t.form().Cb_TpCas4 = 21; // TC22 INPS
             t.header().SPEBOLLI = 2;
             t.form().CheckBox_BolVirt = true;
             t.form().Ed_21162 = "2,00";
             t.AddLine("Sviluppo sito web", 1, 1200, -22);
         },
         {"<RegimeFiscale>RF19</RegimeFiscale>", "<Natura>N2.2</Natura>",
          "<ImportoContributoCassa>48.00</ImportoContributoCassa>", "<Descrizione>Imposta di bollo</Descrizione>",
          "<ImponibileImporto>1248.00</ImponibileImporto>", "<ImponibileImporto>2.00</ImponibileImporto>",
          "<ImportoTotaleDocumento>1250.00</"}},
        {"exempt N4 with stamp duty",
         [](ExchangeReadyTest& t) {
             t.header().SPEBOLLI = 2;
             t.AddLine("Visita fisioterapica", 4, 60, -4);
         },
         {"<Natura>N4</Natura>", "<Natura>N1</Natura>", "<ImportoTotaleDocumento>242.00</"}},
        {"not-subject N1 recharge",
         [](ExchangeReadyTest& t) {
             t.AddLine("Pratica catastale", 1, 350, 22);
             t.AddLine("Anticipazione diritti catastali", 1, 55.50, 100);
         },
         {"<ImponibileImporto>55.50</ImponibileImporto>", "<ImportoTotaleDocumento>482.50</"}},
        {"professional with withholding and pension fund",
         ProfessionalInvoice::Make,
         {"<ImportoRitenuta>200.00</ImportoRitenuta>", "<Ritenuta>SI</Ritenuta>",
          "<ImportoContributoCassa>40.00</ImportoContributoCassa>", "<ImponibileImporto>1040.00</"}},
        {"credit note",
         [](ExchangeReadyTest& t) {
             t.form().Cb_TipDoc4 = 3;  // TD04
             t.form().CheckBox_216 = true;
             t.form().StringGrid_216.SetCell(1, 1, "12");
             t.form().StringGrid_216.SetCell(2, 1, "15/03/2018");
             t.AddLine("Reso viti M6", 10, 0.12, 22);
         },
         {"<TipoDocumento>TD04</TipoDocumento>", "<PrezzoTotale>1.20</PrezzoTotale>"}},
        {"a returned item as a negative quantity",
         [](ExchangeReadyTest& t) {
             t.AddLine("Trapano", 2, 50, 22);
             t.AddLine("Trapano reso", -1, 50, 22, "10");
         },
         // The schema has no negative quantity: the sign moves to the price and the discount.
         {"<Quantita>1.00</Quantita>", "<PrezzoUnitario>-50.00</PrezzoUnitario>", "<Tipo>MG</Tipo>",
          "<PrezzoTotale>-45.00</PrezzoTotale>", "<ImponibileImporto>55.00</ImponibileImporto>"}},
        {"gift whose VAT the client pays",
         [](ExchangeReadyTest& t) {
             core::GiftVatEnabled = true;
             t.AddLine("Trapano", 1, 80, 22);
             t.AddLine("Campione OMAGGIO", 1, 20, 22);
         },
         {"<PrezzoTotale>20.00</PrezzoTotale>", "<ImponibileImporto>100.00</ImponibileImporto>",
          // The summary taxes the gift; the client pays 80 + 22.00 of VAT.
          "<Importo>20.00</Importo>", "<ImportoTotaleDocumento>102.00</"}},
        // Each charge is a line of kind AC of its own rate, which the exchange system adds to that rate's
        // taxable amount.
        {"transport and other charges",
         [](ExchangeReadyTest& t) {
             t.header().TrasportoDoc = 15;
             t.header().IVATRASP = 22;
             t.header().SPEVARIE = 4.5;
             t.header().IVAVARIE = 22;
             t.AddLine("Scaffale metallico", 2, 89.90, 22);
         },
         {"<TipoCessionePrestazione>AC</TipoCessionePrestazione>\r\n        <Descrizione>Spese Trasporto</Descrizione>"
          "\r\n        <PrezzoUnitario>15.00</PrezzoUnitario>\r\n        <PrezzoTotale>15.00</PrezzoTotale>\r\n"
          "        <AliquotaIVA>22.00</AliquotaIVA>",
          "<Descrizione>Spese varie</Descrizione>\r\n        <PrezzoUnitario>4.50</PrezzoUnitario>",
          "<ImponibileImporto>199.30</ImponibileImporto>", "<ImportoTotaleDocumento>243.15</"}},
        {"four rates and one nature",
         [](ExchangeReadyTest& t) {
             t.AddLine("Riga al 22", 1, 100, 22);
             t.AddLine("Riga al 10", 1, 100, 10);
             t.AddLine("Riga al 4", 1, 100, 4);
             t.AddLine("Riga al 5", 1, 100, 5);
             t.AddLine("Spese anticipate", 1, 100, 100);
         },
         {"<ImportoTotaleDocumento>541.00</ImportoTotaleDocumento>"}},
    };
    for (const RealisticCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.make(*this);
        const std::string path = Build();
        ExpectAccepted(path);
        const std::string xml = Xml();
        for (const std::string& part : c.written) EXPECT_TRUE(Has(xml, part)) << part;
    }
}

// A client abroad: the schema's CAP is five Italian digits, so the file states "00000" and the client's
// own postcode follows the street in the address line, whatever its shape; the seller's Italian postcode
// stays where it is.
TEST_F(ExchangeReadyTest, AClientAbroadKeepsItsPostcodeInTheAddressLine) {
    struct Case {
        const char* country;
        const char* vatNumber;
        const char* address;
        const char* postcode;
        const char* town;
        const char* province;
    };
    const Case cases[] = {
        {"GB", "GB123456789", "10 Downing Street", "SW1A 2AA", "London", ""},
        {"DE", "DE123456789", "Unter den Linden 5", "10117", "Berlin", "EE"},
        {"US", "123456789", "350 Fifth Avenue", "NY 10118", "New York", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        TearDown();
        SetUp();
        Private("XXXXXXX");
        form().Ed_IT6 = c.country;
        header().DestFattNom1 = "Client abroad Ltd";
        header().PartitaIva = c.vatNumber;
        header().CodiceFisc.clear();
        header().DestFattInd = c.address;
        header().Cap = c.postcode;
        header().DestFattCit = c.town;
        header().Prov = c.province;
        AddLine("Consulenza", 1, 500, 22);
        ExpectAccepted(Build());
        const std::string xml = Xml();
        const std::string client = xml.substr(xml.find("<CessionarioCommittente>"));
        EXPECT_TRUE(Has(client, std::string("<Indirizzo>") + c.address + " " + c.postcode + "</Indirizzo>\r\n"
                                "        <CAP>00000</CAP>\r\n        <Comune>" + c.town + "</Comune>"))
            << client;
        EXPECT_TRUE(Has(client, std::string("<Nazione>") + c.country + "</Nazione>"));
        EXPECT_TRUE(Has(xml, "<CAP>20100</CAP>"));
    }
}

// Whether the withholding takes the contribution is a property of the fund type that the document's
// e-invoice data name: only the INPS "rivalsa" (TC22) is part of the fee. The document's totals, the
// file's withholding and its fund block's Ritenuta agree for every type of the list.
TEST_F(ExchangeReadyTest, EveryFundTypeSaysWhetherItsContributionIsWithheld) {
    ASSERT_EQ(PensionFundTypes.size(), 22u);
    for (int fund = 0; fund < 22; ++fund) {
        char code[8];
        std::snprintf(code, sizeof code, "TC%02d", fund + 1);
        SCOPED_TRACE(code);
        const bool inps = fund == 21;
        EXPECT_EQ(PensionFundTypes[size_t(fund)].code, std::string(code));
        EXPECT_EQ(PensionFundTypeItems[size_t(fund)].rfind(std::string(code) + "  ", 0), 0u);
        EXPECT_EQ(IsContributionWithheldForFund(fund), inps);

        TearDown();
        SetUp();
        ProfessionalInvoice::Make(*this);
        form().Cb_TpCas4 = fund;
        header().sFattutaPa = BuildEInvoiceFormState(form());  // the document names its fund type
        ExpectAccepted(Build());
        EXPECT_NEAR(header().TotaleRitAcc, inps ? 208 : 200, 1e-9);
        EXPECT_NEAR(header().TOT_FATTURA, inps ? 1060.80 : 1068.80, 1e-9);
        const std::string xml = Xml();
        EXPECT_TRUE(Has(xml, inps ? "<ImportoRitenuta>208.00</ImportoRitenuta>" : "<ImportoRitenuta>200.00<"));
        const std::string fundBlock = ProfessionalInvoice::FundBlock(xml);
        EXPECT_TRUE(Has(fundBlock, std::string("<TipoCassa>") + code + "</TipoCassa>")) << fundBlock;
        EXPECT_EQ(Has(fundBlock, "<Ritenuta>SI</Ritenuta>"), inps) << fundBlock;
        // What the client pays and the withholding add up to the same document total either way.
        EXPECT_TRUE(Has(xml, "<ImportoTotaleDocumento>1268.80</ImportoTotaleDocumento>"));
    }
    EXPECT_FALSE(IsContributionWithheldForFund(-1));
    EXPECT_FALSE(IsContributionWithheldForFund(22));
}

// A document whose e-invoice data were never stored has the fund type of the defaults, as the window
// shows it; leaving the window with another fund type stores it and works the totals out again, so
// that the file then built agrees with them.
TEST_F(ExchangeReadyTest, TheWithholdingFollowsTheFundTypeOfTheDefaultsAndOfTheWindow) {
    EInvoiceFormData defaults;
    defaults.Cb_TpCas4 = 21;  // TC22
    ASSERT_TRUE(SaveEInvoiceDefaults(defaults, EInvoiceDefaultsFileName()));
    ProfessionalInvoice::Make(*this);
    form().Cb_TpCas4 = 21;
    ExpectAccepted(Build());
    EXPECT_NEAR(header().TotaleRitAcc, 208, 1e-9);
    EXPECT_TRUE(Has(ProfessionalInvoice::FundBlock(Xml()), "<Ritenuta>SI</Ritenuta>"));

    documents::DocumentModified = false;
    form().Cb_TpCas4 = 3;  // TC04, a professional fund
    ASSERT_TRUE(StoreEInvoiceDataInDocument(form()));
    EXPECT_TRUE(documents::DocumentModified);
    EXPECT_NEAR(header().TotaleRitAcc, 200, 1e-9);
    ExpectAccepted(BuildFatturaPaText());
    EXPECT_FALSE(Has(ProfessionalInvoice::FundBlock(Xml()), "<Ritenuta>"));
}

// The lines that the file adds or shapes itself, in one invoice compared byte for byte with its
// golden copy: a gift, a returned item with its discount, a description-only line, exempt and
// not-subject natures, the charged stamp duty and the document's own discount as lines of their own.
TEST_F(ExchangeReadyTest, AddedAndShapedLinesAreWrittenAsTheirGoldenFile) {
    core::GiftVatEnabled = true;
    header().SPEBOLLI = 2;
    header().ScontoPercAgg = 3;  // the document's discount, after the lines'
    AddLine("Trapano a percussione", 2, 89.9, 22, "10");
    AddLine("Campione omaggio", 1, 20, 22);
    AddLine("Trapano reso", -1, 89.9, 22, "10");
    AddLine("Consegna al piano", 0, 0, 0);
    AddLine("Manuale d'uso", 1, 12.5, 10);
    AddLine("Visita fisioterapica", 2, 60, -4);
    AddLine("Anticipazione diritti", 1, 55.5, 100);
    const std::string path = Build();
    ExpectAccepted(path);
    const std::string golden = testing_support::SourceDir() + "/tests/fixtures/einvoice/added_lines.xml";
    if (std::getenv("BREVORIA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(platform::SaveWholeFile(golden, Xml()));
    }
    QFile file(QString::fromStdString(golden));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string expected = file.readAll().toStdString();
    EXPECT_EQ(Xml(), expected);
    for (const char* part : {"<TipoCessionePrestazione>SC</TipoCessionePrestazione>",
                             "<TipoCessionePrestazione>AC</TipoCessionePrestazione>",
                             "<Descrizione>Sconto sul totale del documento</Descrizione>", "<Natura>N4</Natura>",
                             "<Natura>N1</Natura>", "<PrezzoUnitario>-89.90</PrezzoUnitario>"})
        EXPECT_TRUE(Has(expected, part)) << part;
}

TEST_F(ExchangeReadyTest, FourRatesAndOneNatureGiveFiveSummaries) {
    for (double code : {22.0, 10.0, 4.0, 5.0, 100.0}) AddLine("Riga", 1, 100, code);
    const std::string path = Build();
    ExpectAccepted(path);
    const std::string xml = Xml();
    size_t summaries = 0;
    for (size_t at = xml.find("<DatiRiepilogo>"); at != std::string::npos; at = xml.find("<DatiRiepilogo>", at + 1))
        ++summaries;
    EXPECT_EQ(summaries, 5u);
    EXPECT_TRUE(Has(xml, "<AliquotaIVA>0.00</AliquotaIVA>\r\n        <Natura>N1</Natura>"));
}

// The VAT table is a shared file: a nature that another workstation changes between two builds is
// the one the second file states, for its lines and its summary.
TEST_F(ExchangeReadyTest, EveryBuildReadsTheVatTableAgain) {
    AddLine("Visita medica", 1, 80, -4);
    ExpectAccepted(Build());
    EXPECT_TRUE(Has(Xml(), "<RiferimentoNormativo>Esenti art. 10 DPR 633/72</RiferimentoNormativo>"));
    SetVatTableRow("-4", "N4 Esente art. 10 c. 1 n. 19 DPR 633/72 [N4]");
    ExpectAccepted(Build());
    const std::string xml = Xml();
    EXPECT_TRUE(Has(xml, "<RiferimentoNormativo>Esente art. 10 c. 1 n. 19 DPR 633/72</RiferimentoNormativo>"));
    EXPECT_FALSE(Has(xml, "Esenti art. 10 DPR"));
    EXPECT_TRUE(Has(xml, "<Natura>N4</Natura>"));
}

// A builder fed a faulty document: each case gives exactly the listed errors, each naming the
// exchange system's code (or our own coherence check), and the file is never recorded as emitted.
struct FaultCase {
    const char* name;
    std::function<void(ExchangeReadyTest&)> make;
    std::vector<std::string> errors;  // a part of each expected error line, in the order of the list
    std::function<void(ExchangeReadyTest&)> afterTotals = nullptr;
};

TEST_F(ExchangeReadyTest, FaultyDocumentsGiveExactlyTheirErrors) {
    const FaultCase cases[] = {
        // A user's table with a row the installation does not give: the nature's family alone, a code
        // without a nature, a nature on a rate.
        {"nature family without its sub-code",
         [](ExchangeReadyTest& t) {
             t.SetVatTableRow("-6", "N6 Inversione contabile art. 17 c. 6 DPR 633/72");
             t.AddLine("Posa", 1, 100, -6);
         },
         {"2.2.2 - Codice 00445 - La Natura N6 non \xE8 pi\xF9 ammessa senza sottocodice"}},
        // The message names the code and what the table lacks: its row's nature, or the row itself.
        {"rate 0 without a nature",
         [](ExchangeReadyTest& t) {
             t.SetVatTableRow("-8", "Esente");
             t.AddLine("Servizio", 1, 100, -8);
         },
         {"2.2.1 - Codice 00400 - Sulla riga di dettaglio con aliquota IVA pari a zero deve essere presente il campo "
          "Natura (non sono ammesse righe solo descrittive). Riga 1: il codice IVA -8 della Tabella IVA non indica la "
          "Natura: scriverla (N1 ... N7) all'inizio della sua descrizione tramite l'opzione \"Tabelle > IVA\"",
          "2.2.2 - Codice 00429 - Nel riepilogo IVA con aliquota pari a zero deve essere presente il campo Natura. "
          "Il codice IVA -8 della Tabella IVA non indica la Natura"}},
        // Code 0 is a priced line left without a VAT code: the installed table has no row for it.
        {"a priced line without a VAT code",
         [](ExchangeReadyTest& t) { t.AddLine("Servizio", 1, 100, 0); },
         {"2.2.1 - Codice 00400 - Sulla riga di dettaglio con aliquota IVA pari a zero deve essere presente il campo "
          "Natura (non sono ammesse righe solo descrittive). Riga 1: Valore IVA [0] non presente nella Tabella IVA. "
          "Aggiungerlo, con la Natura (N1 ... N7) all'inizio della descrizione, tramite l'opzione \"Tabelle > IVA\", "
          "o correggere il codice IVA",
          "2.2.2 - Codice 00429"}},
        {"a line of a code the VAT table does not hold",
         [](ExchangeReadyTest& t) {
             t.AddLine("Servizio", 1, 100, 22);
             t.AddLine("Servizio esente", 1, 50, -9);
         },
         {"2.2.1 - Codice 00400 - Sulla riga di dettaglio con aliquota IVA pari a zero deve essere presente il campo "
          "Natura (non sono ammesse righe solo descrittive). Riga 2: Valore IVA [-9] non presente nella Tabella IVA.",
          "2.2.2 - Codice 00429 - Nel riepilogo IVA con aliquota pari a zero deve essere presente il campo Natura. "
          "Valore IVA [-9] non presente nella Tabella IVA."}},
        // A user's table that took the nature from the not-subject code 100: the stamp duty cannot say why it
        // is outside VAT, and the message says which row to add.
        {"stamp duty with a table that gives it no nature",
         [](ExchangeReadyTest& t) {
             t.SetVatTableRow("100", "Spese anticipate");
             t.AddLine("Servizio", 1, 100, 22);
             t.header().SPEBOLLI = 2;
         },
         {" - L'imposta di bollo di 2.00 \xE8 esclusa dall'IVA, ma la tabella IVA non ne indica la natura: aggiungere "
          "con \"Tabelle > IVA\" il codice 100 con la descrizione \"N1 Escluse ex art. 15 DPR 633/72\"",
          "2.2.1 - Codice 00400", "2.2.2 - Codice 00429"}},
        {"a nature on a rate above 0",
         [](ExchangeReadyTest& t) {
             t.SetVatTableRow("21", "N3.1 Non imponibile art. 8 c. 1 lett. a DPR 633/72");
             t.AddLine("Servizio", 1, 100, 21);
         },
         {"2.2.1 - Codice 00401", "2.2.2 - Codice 00430"}},
        {"split-payment document without S",
         [](ExchangeReadyTest& t) {
             t.PublicAdministration("UFX123");
             t.header().SplitPaymentOk = true;
             t.form().Cb_EsigIva5 = 1;  // I
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"2.2.2 - Il documento \xE8 in scissione dei pagamenti"}},
        {"recipient code of 6 characters in a private invoice",
         [](ExchangeReadyTest& t) {
             t.form().Ed_CodUf1 = "ABC123";
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.1.4 - Codice 00427 - Il CodiceDestinatario (ABC123) deve avere 7 caratteri"}},
        {"office code of 7 characters for an administration",
         [](ExchangeReadyTest& t) {
             t.PublicAdministration("UFX1234");
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.1.4 - Codice 00427 - Il CodiceDestinatario (UFX1234) deve avere 6 caratteri"}},
        {"recipient VAT number with a wrong check digit",
         [](ExchangeReadyTest& t) {
             t.header().PartitaIva = "00743110158";
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.4.1.1 - Codice 00305 - Dati Fiscali errati nel campo \"Partita IVA del Cessionario / Committente\" "
          "(\"00743110158\"): l'ultima cifra (di controllo) della Partita IVA non \xE8 corretta"}},
        {"recipient fiscal code given as its VAT number",
         [](ExchangeReadyTest& t) {
             std::string code = "RSSMRA80A01F205";
             code += archives::ComputeFiscalCodeCheckChar(code);
             t.header().PartitaIva = code;
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.4.1.1 - Codice 00305 - Dati Fiscali errati"}},
        {"recipient fiscal code with a wrong check character",
         [](ExchangeReadyTest& t) {
             std::string code = "RSSMRA80A01F205";
             code += archives::ComputeFiscalCodeCheckChar(code) == 'A' ? 'B' : 'A';
             t.header().CodiceFisc = code;
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.4.1.1 - Codice 00306 - Dati Fiscali errati"}},
        {"seller VAT number",
         [](ExchangeReadyTest& t) {
             core::SellerVatNumber = "12345670018";
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.2.1.1 - Codice 00301 - Dati Fiscali errati"}},
        {"transmitter code",
         [](ExchangeReadyTest& t) {
             core::TransmitterTaxId = "12345670018";
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.1.1 - Codice 00300 - Dati Fiscali errati nel campo \"Id. Fiscale del Trasmittente\" (\"12345670018\"): "
          "l'ultima cifra (di controllo) della Partita IVA non \xE8 corretta"}},
        {"fiscal representative VAT number",
         [](ExchangeReadyTest& t) {
             core::SellerHasRepresentative = true;
             core::RepresentativeVatCountry = "IT";
             core::RepresentativeVatNumber = "12345670018";
             core::RepresentativeName = "Rappresentanze S.r.l.";
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.3.1.1 - Codice 00303 - Dati Fiscali errati"}},
        // The regime of index 2 maps to RF03, which no 1.2 schema lists: one error that says what to do;
        // the schema's own complaint about the same line is not listed again.
        {"fiscal regime RF03",
         [](ExchangeReadyTest& t) {
             core::SellerFiscalRegime = 2;
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.2.1.3 - Codice 00200 - Il regime fiscale RF03 non \xE8 previsto dal formato FatturaPA 1.2: "
          "sceglierne un altro nei dati della ditta"}},
        // Nothing in the writer looks at the digits of a postcode; the schema does, inside the program.
        {"postcode with a letter",
         [](ExchangeReadyTest& t) {
             core::SellerPostcode = "2O100";
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.2.2 - Codice 00200 - File non conforme allo schema FatturaPA (riga 32): il campo CAP vale \"2O100\", "
          "che non \xE8 nella forma richiesta: 5 cifre"}},
        {"recipient code with a hyphen",
         [](ExchangeReadyTest& t) {
             t.Private("abc-12");
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"1.1.1 - Codice 00200 - File non conforme allo schema FatturaPA (riga 16): il campo CodiceDestinatario vale "
          "\"abc-12\", che non \xE8 nella forma richiesta: da 6 a 7 lettere maiuscole o cifre",
          "1.1.4 - Codice 00427"}},
        {"seller invoicing itself",
         [](ExchangeReadyTest& t) {
             t.header().PartitaIva = "12345670017";
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"2.1.1 - Codice 00471"}},
        {"credit note dated before its invoice",
         [](ExchangeReadyTest& t) {
             t.form().Cb_TipDoc4 = 3;
             t.form().CheckBox_216 = true;
             t.form().StringGrid_216.SetCell(1, 1, "16");
             t.form().StringGrid_216.SetCell(2, 1, "10/04/2018");
             t.AddLine("Reso", 1, 10, 22);
         },
         {"2.1.6 - Codice 00418"}},
        {"document number without a digit",
         [](ExchangeReadyTest& t) {
             documents::AlphanumericNumbering = true;
             t.header().ALFN_FATT2 = "BIS";
             t.AddLine("Servizio", 1, 100, 22);
         },
         {"2.1.1 - Codice 00425"}},
        // The fund type chosen in the window is not the one the document's withholding was worked out
        // with: the file would state a withholding its fund block contradicts.
        {"fund type changed after the totals",
         [](ExchangeReadyTest& t) {
             ProfessionalInvoice::Make(t);
             t.form().Cb_TpCas4 = 21;  // TC22, while the document has no e-invoice data (TC01)
         },
         {"2.1.1.7 - Il contributo della cassa TC22 \xE8 soggetto a ritenuta, ma la ritenuta del documento "
          "(200.00) \xE8 calcolata con il tipo cassa TC01: uscire dalla finestra"}},
        // A refusal says why. A contribution deducted from the total (negative percentage) is not in the
        // taxable amount the file's fund block adds it to: the contribution is named as the cause, alone.
        {"a deducted contribution",
         [](ExchangeReadyTest& t) {
             documents::WithholdingEnabled = true;
             t.header().PercContrb3 = -4;
             t.header().IvaContrb3 = 22;
             t.form().Cb_TpCas4 = 6;  // TC07 ENASARCO
             t.AddLine("Provvigioni marzo", 1, 1000, 22);
         },
         {"2.1.1.7 - Codice 00422 - Il contributo cassa di 40.00 (4.00%) \xE8 detratto dal totale del documento "
          "(percentuale negativa): nel blocco DatiCassaPrevidenziale si somma all'imponibile con aliquota 22.00%, "
          "che non lo comprende. Indicare il contributo con una percentuale positiva, oppure toglierlo"}},
        // Five VAT codes: the four-code rule is the cause; the summary's missing amounts only follow from it.
        {"five VAT codes",
         [](ExchangeReadyTest& t) {
             for (double code : {22.0, 10.0, 4.0, 5.0, -1.0}) t.AddLine("Riga", 1, 100, code);
         },
         {std::string(" - ") + documents::kTooManyVatCodes}},
        // A description beyond the schema's 1,000 characters: its line and its first words, not all of it.
        {"a description over 1,000 characters",
         [](ExchangeReadyTest& t) {
             std::string description = "Fornitura e posa in opera di pavimento in gres porcellanato";
             while (description.size() < 1250) description += " con stuccatura e pulizia finale";
             description.resize(1250);
             t.AddLine("Sopralluogo", 1, 50, 22);
             t.AddLine(description, 40, 35, 22);
         },
         {"2.2.1 - Dimensione max errata -> Descrizione della riga 2 (Fornitura e posa in opera di pavimento in "
          "gres porcellanato... : 1250 caratteri) [1...1000]"}},
        // A unit that its basic Latin letters make longer than the file allows is named as the notice of those
        // letters names it, with its line.
        {"a unit over its room once written in basic Latin",
         [](ExchangeReadyTest& t) {
             t.AddLine("Servizio", 1, 100, 22);
             documents::CurrentDocumentLines->REC.UM3 = "ma\xDF" "einhe\xDF";
         },
         {"2.2.1 - Dimensione max errata -> Campo \"Unit\xE0 di misura\" della riga 1 (masseinhess) [1...10]"}},
        // Totals left behind by a change of the lines: the file cannot add up.
        {"stale totals",
         [](ExchangeReadyTest& t) { t.AddLine("Servizio", 1, 100, 22); },
         {"2.2.2 - Codice 00422", "2.1.1 - ImportoTotaleDocumento 122.00"},
         [](ExchangeReadyTest& t) { t.header().TOTALI_IMP[0] = 110; }},
        // Format 1.1 allows two decimals for a discount: 33.33 less 10% and 5% is 28.49715, written
        // as a discount of 4.83, and ten of them miss the document's 284.97 by three cents.
        {"discount per unit with two decimals only",
         [](ExchangeReadyTest& t) {
             core::EInvoiceFormatVersion = 1;
             t.PublicAdministration("UFX123");  // format 1.1 knows administrations only
             t.AddLine("Tubo", 10, 33.33, 22, "10+5");
         },
         {"2.2.1 - Codice 00423 - Riga 1: PrezzoTotale 284.97"}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.make(*this);
        documents::RecalculateDocumentTotals();
        if (c.afterTotals) c.afterTotals(*this);
        ASSERT_FALSE(BuildFatturaPaText().empty());  // written for the user to read
        const std::vector<std::string> errors = Errors();
        std::vector<std::string> numbered;
        for (const std::string& e : errors)
            if (!e.empty() && e[0] >= '0' && e[0] <= '9') numbered.push_back(e);
        ASSERT_EQ(numbered.size(), c.errors.size()) << ErrorText();
        for (size_t i = 0; i < numbered.size(); ++i)
            EXPECT_NE(numbered[i].find(std::to_string(i + 1) + " -> " + c.errors[i]), std::string::npos)
                << numbered[i];
        EXPECT_FALSE(RecordEmissionAfterBuild());
        // Nothing reached the document's life-cycle record.
        LoadCurrentLifecycleRecord();
        EXPECT_FALSE(CurrentLifecycle.CheckBox_Fs1);
        EXPECT_FALSE(core::FileExistsAt(LifecycleRecordPath()));
    }
}

// The same checks on files: a small valid file, and one change per check.
const char* const kValidFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<p:FatturaElettronica versione="FPR12" xmlns:ds="http://www.w3.org/2000/09/xmldsig#" xmlns:p="http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2">
<FatturaElettronicaHeader>
<DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese><IdCodice>12345670017</IdCodice></IdTrasmittente><ProgressivoInvio>00001</ProgressivoInvio><FormatoTrasmissione>FPR12</FormatoTrasmissione><CodiceDestinatario>ABC1234</CodiceDestinatario></DatiTrasmissione>
<CedentePrestatore><DatiAnagrafici><IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>12345670017</IdCodice></IdFiscaleIVA><Anagrafica><Denominazione>Ferramenta Rossi</Denominazione></Anagrafica><RegimeFiscale>RF01</RegimeFiscale></DatiAnagrafici><Sede><Indirizzo>Via Roma</Indirizzo><CAP>20100</CAP><Comune>Milano</Comune><Nazione>IT</Nazione></Sede></CedentePrestatore>
<CessionarioCommittente><DatiAnagrafici><IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>00743110157</IdCodice></IdFiscaleIVA><Anagrafica><Denominazione>Bianchi</Denominazione></Anagrafica></DatiAnagrafici><Sede><Indirizzo>Via Emilia</Indirizzo><CAP>40100</CAP><Comune>Bologna</Comune><Nazione>IT</Nazione></Sede></CessionarioCommittente>
</FatturaElettronicaHeader>
<FatturaElettronicaBody>
<DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01</TipoDocumento><Divisa>EUR</Divisa><Data>2018-04-03</Data><Numero>15</Numero><ImportoTotaleDocumento>122.00</ImportoTotaleDocumento></DatiGeneraliDocumento></DatiGenerali>
<DatiBeniServizi>
<DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Servizio</Descrizione><Quantita>2.00</Quantita><PrezzoUnitario>50.00</PrezzoUnitario><PrezzoTotale>100.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>
<DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>100.00</ImponibileImporto><Imposta>22.00</Imposta></DatiRiepilogo>
</DatiBeniServizi>
</FatturaElettronicaBody>
</p:FatturaElettronica>
)";

std::vector<ExchangeProblem> CheckFile(const std::string& text) {
    XmlProblem problem;
    const XmlDocPtr doc = ParseXmlSafely(text, false, &problem);
    if (!doc) return {{"", "not well-formed: " + problem.message}};
    return CheckExchangeRules(doc.get());
}

const char* const kZeroLine =
    "<DettaglioLinee><NumeroLinea>2</NumeroLinea><Descrizione>Nota</Descrizione><PrezzoUnitario>0.00</PrezzoUnitario>"
    "<PrezzoTotale>0.00</PrezzoTotale>";

TEST(ExchangeChecksOnFiles, EachFaultGivesItsCode) {
    ASSERT_TRUE(CheckFile(kValidFile).empty());
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> changes;
        std::vector<std::string> problems;  // block and the start of the message
    };
    const std::string lineEnd = "<AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>";
    const std::string summary = "<DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA>";
    const std::string afterNumber = "<Numero>15</Numero>";
    const std::string fund = "<DatiCassaPrevidenziale><TipoCassa>TC22</TipoCassa><AlCassa>4.00</AlCassa>"
                             "<ImportoContributoCassa>0.00</ImportoContributoCassa>";
    const Case cases[] = {
        {"withheld line without DatiRitenuta",
         {{lineEnd,
           "<AliquotaIVA>22.00</AliquotaIVA><Ritenuta>SI</Ritenuta>"
           "</DettaglioLinee>"}},
         {"2.2.1|Codice 00411"}},
        {"withheld fund without DatiRitenuta",
         {{afterNumber, afterNumber + fund +
                            "<AliquotaIVA>22.00</AliquotaIVA><Ritenuta>SI</Ritenuta>"
                            "</DatiCassaPrevidenziale>"}},
         {"2.1.1.7|Codice 00415"}},
        {"credit note dated before its invoice",
         {{"TD01", "TD04"},
          {"</DatiGeneraliDocumento>",
           "</DatiGeneraliDocumento><DatiFattureCollegate><IdDocumento>12</IdDocumento>"
           "<Data>2018-05-01</Data></DatiFattureCollegate>"}},
         {"2.1.6|Codice 00418"}},
        {"a rate of the lines without summary",
         {{lineEnd, lineEnd + kZeroLine + "<AliquotaIVA>10.00</AliquotaIVA></DettaglioLinee>"}},
         {"2.2.2|Codice 00419 - Manca il riepilogo IVA (DatiRiepilogo) per l'aliquota 10.00%"}},
        {"a rate of the fund without summary",
         {{afterNumber, afterNumber + fund + "<AliquotaIVA>10.00</AliquotaIVA></DatiCassaPrevidenziale>"}},
         {"2.2.2|Codice 00419"}},
        {"a nature of the lines without summary",
         {{lineEnd, lineEnd + kZeroLine + "<AliquotaIVA>0.00</AliquotaIVA><Natura>N4</Natura></DettaglioLinee>"},
          {summary,
           "<DatiRiepilogo><AliquotaIVA>0.00</AliquotaIVA><Natura>N2.2</Natura><ImponibileImporto>0.00"
           "</ImponibileImporto><Imposta>0.00</Imposta><RiferimentoNormativo>art. 1</RiferimentoNormativo>"
           "</DatiRiepilogo>" +
               summary}},
         {"2.2.2|Codice 00443 - Nessun riepilogo IVA (DatiRiepilogo) per aliquota 0.00% Natura N4"}},
        {"reverse charge in split payment",
         {{lineEnd, lineEnd + kZeroLine + "<AliquotaIVA>0.00</AliquotaIVA><Natura>N6.1</Natura></DettaglioLinee>"},
          {summary,
           "<DatiRiepilogo><AliquotaIVA>0.00</AliquotaIVA><Natura>N6.1</Natura><ImponibileImporto>0.00"
           "</ImponibileImporto><Imposta>0.00</Imposta><EsigibilitaIVA>S</EsigibilitaIVA>"
           "<RiferimentoNormativo>art. 74</RiferimentoNormativo></DatiRiepilogo>" +
               summary}},
         {"2.2.2|Codice 00420"}},
        {"VAT beyond the tolerance",
         {{"<Imposta>22.00</Imposta>", "<Imposta>20.90</Imposta>"}, {"122.00", "120.90"}},
         {"2.2.2|Codice 00421 - Imposta 20.90"}},
        {"VAT within the tolerance",
         {{"<Imposta>22.00</Imposta>", "<Imposta>21.10</Imposta>"}, {"122.00", "121.10"}},
         {}},
        {"taxable that the lines do not explain",
         {{"<ImponibileImporto>100.00", "<ImponibileImporto>101.01"},
          {"<Imposta>22.00", "<Imposta>22.22"},
          {"122.00", "123.23"}},
         {"2.2.2|Codice 00422 - ImponibileImporto 101.01"}},
        {"taxable within the tolerance",
         {{"<ImponibileImporto>100.00", "<ImponibileImporto>101.00"},
          {"<Imposta>22.00", "<Imposta>22.22"},
          {"122.00", "123.22"}},
         {}},
        {"line total that price and quantity do not give",
         {{"<Quantita>2.00", "<Quantita>2.01"}},
         {"2.2.1|Codice 00423 - Riga 1: PrezzoTotale 100.00"}},
        {"line total one cent away", {{"<PrezzoUnitario>50.00", "<PrezzoUnitario>50.005"}}, {}},
        {"rate as a fraction",
         {{"22.00</AliquotaIVA>", "0.22</AliquotaIVA>"}, {"<Imposta>22.00", "<Imposta>0.22"}, {"122.00", "100.22"}},
         {"2.2.1|Codice 00424", "2.2.2|Codice 00424"}},
        {"number without digits", {{"<Numero>15</Numero>", "<Numero>BIS</Numero>"}}, {"2.1.1|Codice 00425"}},
        {"recipient code against the format",
         {{"<CodiceDestinatario>ABC1234", "<CodiceDestinatario>ABC123"}},
         {"1.1.4|Codice 00427"}},
        {"format against the version",
         {{"<FormatoTrasmissione>FPR12", "<FormatoTrasmissione>FPA12"},
          {"<CodiceDestinatario>ABC1234", "<CodiceDestinatario>ABC123"}},
         {"1.1.3|Codice 00428"}},
        {"document discount without value",
         {{afterNumber, afterNumber + "<ScontoMaggiorazione><Tipo>SC</Tipo></ScontoMaggiorazione>"}},
         {"2.1.1.8|Codice 00437"}},
        {"line discount without value",
         {{"<PrezzoTotale>100.00", "<ScontoMaggiorazione><Tipo>SC</Tipo></ScontoMaggiorazione><PrezzoTotale>100.00"}},
         {"2.2.1|Codice 00438"}},
        {"nature without its sub-code",
         {{lineEnd, lineEnd + kZeroLine + "<AliquotaIVA>0.00</AliquotaIVA><Natura>N3</Natura></DettaglioLinee>"},
          {summary,
           "<DatiRiepilogo><AliquotaIVA>0.00</AliquotaIVA><Natura>N3</Natura><ImponibileImporto>0.00"
           "</ImponibileImporto><Imposta>0.00</Imposta><RiferimentoNormativo>art. 8</RiferimentoNormativo>"
           "</DatiRiepilogo>" +
               summary}},
         {"2.2.2|Codice 00445 - La Natura N3"}},
        {"seller and recipient the same", {{"<IdCodice>00743110157", "<IdCodice>12345670017"}}, {"2.1.1|Codice 00471"}},
        // Charges stated only in SpeseAccessorie, as files were written before charges became lines: the
        // exchange system adds the lines (those of kind AC included) and not SpeseAccessorie, so the taxable
        // amount stands 19.50 above what explains it.
        {"charges only in SpeseAccessorie",
         {{"<ImponibileImporto>100.00", "<SpeseAccessorie>19.50</SpeseAccessorie><ImponibileImporto>119.50"},
          {"<Imposta>22.00", "<Imposta>26.29"},
          {"122.00", "145.79"}},
         {"2.2.2|Codice 00422 - ImponibileImporto 119.50 del riepilogo con aliquota 22.00% diverso dalla somma delle "
          "righe (100.00)"}},
        {"charges as a line of kind AC",
         {{lineEnd, lineEnd +
                        "<DettaglioLinee><NumeroLinea>2</NumeroLinea><TipoCessionePrestazione>AC"
                        "</TipoCessionePrestazione><Descrizione>Spese Trasporto</Descrizione><PrezzoUnitario>19.50"
                        "</PrezzoUnitario><PrezzoTotale>19.50</PrezzoTotale>" +
                        lineEnd},
          {"<ImponibileImporto>100.00", "<SpeseAccessorie>19.50</SpeseAccessorie><ImponibileImporto>119.50"},
          {"<Imposta>22.00", "<Imposta>26.29"},
          {"122.00", "145.79"}},
         {}},
        {"document total against the summaries",
         {{"122.00", "123.00"}},
         {"2.1.1|ImportoTotaleDocumento 123.00 diverso dal totale dei riepiloghi IVA con imposta (122.00)"}},
        {"document total less a document discount",
         {{afterNumber, afterNumber + "<ScontoMaggiorazione><Tipo>SC</Tipo><Importo>2.00</Importo>"
                                      "</ScontoMaggiorazione>"},
          {"122.00", "120.00"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = kValidFile;
        for (const auto& [from, to] : c.changes) {
            size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            for (; at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
        }
        const std::vector<ExchangeProblem> problems = CheckFile(text);
        std::string all;
        for (const ExchangeProblem& p : problems) all += p.block + "|" + p.message + "\n";
        ASSERT_EQ(problems.size(), c.problems.size()) << all;
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_EQ((problems[i].block + "|" + problems[i].message).rfind(c.problems[i], 0), 0u) << all;
    }
}

// The exchange system discards a document dated after the day it receives it (00403): the document's own day
// is the first it may be received on, and the last it may bear; the dates compare across a month's and a year's end.
TEST(ExchangeChecksOnFiles, ADocumentDatedAfterTodayIsDiscarded) {
    XmlProblem problem;
    const XmlDocPtr doc = ParseXmlSafely(kValidFile, false, &problem);
    ASSERT_TRUE(doc) << problem.message;
    const struct {
        const char* today;
        bool refused;
    } cases[] = {
        {"2018-04-03", false}, {"2018-04-04", false}, {"2019-01-01", false},
        {"2018-04-02", true},  {"2018-03-31", true},  {"2017-12-31", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today);
        std::string all;
        for (const ExchangeProblem& p : CheckExchangeRules(doc.get(), c.today)) all += p.block + "|" + p.message + "\n";
        EXPECT_EQ(all, !c.refused ? std::string()
                                  : "2.1.1|Codice 00403 - La data del documento (2018-04-03) \xE8 successiva alla data "
                                    "di oggi (" + std::string(c.today) +
                                        "): il Sistema di Interscambio scarta un documento con una data successiva a "
                                        "quella in cui lo riceve\n");
    }
}

// The build calls a document dated after today refused, never correct: its file is set aside, not put where
// files are sent from; the same document on its own day is built.
TEST_F(ExchangeReadyTest, ADocumentDatedAfterTodayIsNotBuiltAsCorrect) {
    struct TodayGuard {
        ~TodayGuard() { SetExchangeTodayForTests(""); }
    } guard;
    AddLine("Servizio", 1, 100, 22);
    SetExchangeTodayForTests("2018-04-02");
    const std::string refused = Build();
    EXPECT_EQ(EInvoiceErrorCount, 1) << ErrorText();
    EXPECT_NE(ErrorText().find(" -> 2.1.1 - Codice 00403 - La data del documento (2018-04-03) \xE8 successiva alla "
                               "data di oggi (2018-04-02)"),
              std::string::npos)
        << ErrorText();
    EXPECT_EQ(ErrorText().find("Nessun errore"), std::string::npos);
    EXPECT_EQ(refused, RefusedEInvoiceFileName(form()));
    EXPECT_FALSE(core::FileExistsAt(BuildEInvoiceFileName(form())));
    SetExchangeTodayForTests("2018-04-03");
    ExpectAccepted(Build());
}

// The schemas the program validates with are part of the project: every format version's schema
// reads from the program folder (a missing one fails here, it is never skipped), and a program
// folder without them turns a build into an error instead of an unchecked file.
TEST_F(ExchangeReadyTest, SchemasAreKeptInTheProgramFolder) {
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(core::GetFolderOfPath(EInvoiceSchemaPath(version)) + "/",
                  testing_support::SourceDir() + "/share/fatturapa/");
        std::string error;
        EXPECT_TRUE(LoadEInvoiceSchema(version, &error)) << error;
    }
    AddLine("Servizio", 1, 100, 22);
    core::ProgramFolder = Base() + "programma/";
    ASSERT_FALSE(Build().empty());
    ASSERT_EQ(EInvoiceErrorCount, 1);
    EXPECT_EQ(Errors()[0].rfind("1 ->  - Impossibile verificare il file: schema FatturaPA non leggibile: " + Base() +
                                    "programma/fatturapa/Schema_del_file_xml_FatturaPA_v1.2.2.xsd (file non trovato)",
                                0),
              0u)
        << Errors()[0];
}

// Values that once broke the file: "]]>" may not stand in character data, "<" and "&" start markup;
// all three are escaped. A text that is not XML at all is reported, never passed as checked.
TEST_F(ExchangeReadyTest, TextsThatWouldBreakTheFile) {
    core::SellerName = "Idee ]]> Progetti & <Servizi>";
    AddLine("Cavo ]]> 3 metri", 1, 10, 22);
    const std::string path = Build();
    ExpectAccepted(path);
    EXPECT_TRUE(Has(Xml(), "<Denominazione>Idee ]]&gt; Progetti &amp; &lt;Servizi&gt;</Denominazione>")) << Xml();
    EXPECT_TRUE(Has(Xml(), "<Descrizione>Cavo ]]&gt; 3 metri</Descrizione>"));

    StartXmlBuild();
    CheckWrittenEInvoice("<p:FatturaElettronica xmlns:p=\"urn:x\">\r\n<a>]]></a>\r\n</p:FatturaElettronica>\r\n");
    ASSERT_EQ(EInvoiceErrorCount, 1);
    EXPECT_EQ(Errors()[0].rfind("1 ->  - Codice 00200 - Il file non \xE8 un XML ben formato (riga 2): ", 0), 0u)
        << Errors()[0];
}

// The read-back leaves out only the layout between elements: a value of blanks is still a value the
// schema accepts, and text standing between elements is still refused, at the line of the element holding it.
TEST_F(ExchangeReadyTest, TheReadBackKeepsEveryValueAndEveryStrayText) {
    AddLine("Servizio", 1, 100, 22);
    ExpectAccepted(Build());
    const std::string xml = Xml();
    const std::string value = "<Descrizione>Servizio</Descrizione>";
    const size_t at = xml.find(value);
    ASSERT_NE(at, std::string::npos);
    const auto lineOf = [&](size_t offset) { return 1 + int(std::count(xml.begin(), xml.begin() + offset, '\n')); };
    const int line = lineOf(at), parentLine = lineOf(xml.rfind("<DettaglioLinee>", at));
    struct Case {
        const char* name;
        std::string written;
        std::string error;  // the beginning of the only error; empty when the file is accepted
    };
    const Case cases[] = {
        {"a description of blanks", "<Descrizione>   </Descrizione>", ""},
        {"a description between blanks", "<Descrizione> Servizio\t</Descrizione>", ""},
        {"text after an element", value + "x",
         "1 ->  - Codice 00200 - File non conforme allo schema FatturaPA (riga " + std::to_string(parentLine) +
             "): l'elemento DettaglioLinee contiene del testo, ma deve contenere solo altri elementi"},
        {"a description left empty", "<Descrizione></Descrizione>",
         "1 ->  - Codice 00200 - File non conforme allo schema FatturaPA (riga " + std::to_string(line) + "): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = xml;
        text.replace(at, value.size(), c.written);
        StartXmlBuild();
        CheckWrittenEInvoice(text);
        if (c.error.empty()) {
            EXPECT_EQ(EInvoiceErrorCount, 0) << (Errors().empty() ? "" : Errors()[0]);
        } else {
            ASSERT_EQ(EInvoiceErrorCount, 1);
            EXPECT_EQ(Errors()[0].rfind(c.error, 0), 0u) << Errors()[0];
        }
    }
}

// What the schema refuses in a built file is told in Italian: the field, the value and what it must be, made
// from what libxml2 gives apart from its English message; an element missing or out of place names what the
// schema expects there. The file is refused, never listed as accepted.
TEST_F(ExchangeReadyTest, SchemaFaultsAreToldInItalianWithTheFieldAndTheValue) {
    const std::string schema = "Codice 00200 - File non conforme allo schema FatturaPA (riga ";
    const struct {
        const char* what;
        std::string from, to;
        std::vector<std::string> errors;  // after "(riga N): ", in their order
    } cases[] = {
        {"pattern", "<CodiceDestinatario>ABC1234<", "<CodiceDestinatario>abc-12<",
         {"il campo CodiceDestinatario vale \"abc-12\", che non \xE8 nella forma richiesta: da 6 a 7 lettere "
          "maiuscole o cifre"}},
        {"a character outside Latin-1", "<Descrizione>Servizio<", "<Descrizione>Servizio \xE2\x86\x92 posa<",
         {"il campo Descrizione vale \"Servizio ? posa\", che contiene il carattere (U+2192), non ammesso: sono "
          "ammessi solo i caratteri dell'alfabeto latino"}},
        {"an empty text", "<Denominazione>Bianchi<", "<Denominazione><",
         {"il campo Denominazione \xE8 vuoto: deve avere da 1 a 80 caratteri"}},
        {"length", "<IdCodice>00743110157<", "<IdCodice>12345678901234567890123456789<",
         {"il campo IdCodice vale \"12345678901234567890123456789\", e ha 29 caratteri: ne deve avere al pi\xF9 "
          "28"}},
        {"enumeration", "<RegimeFiscale>RF01<", "<RegimeFiscale>RF99<",
         {"il campo RegimeFiscale vale \"RF99\", che non \xE8 tra i valori ammessi (RF01, RF02, RF04"}},
        {"an attribute's enumeration", "versione=\"FPR12\"", "versione=\"FPR99\"",
         {"l'attributo versione dell'elemento FatturaElettronica vale \"FPR99\", che non \xE8 tra i valori "
          "ammessi (FPA12, FPR12)"}},
        {"an attribute missing", " versione=\"FPR12\"", "",
         {"manca l'attributo versione dell'elemento FatturaElettronica, obbligatorio"}},
        {"an element missing before another", "<CAP>20100</CAP>", "",
         {"l'elemento Comune non \xE8 previsto in questa posizione: lo schema vi attende uno tra NumeroCivico, CAP"}},
        {"an element missing at the end", "<Nazione>IT</Nazione></Sede></CedentePrestatore>",
         "</Sede></CedentePrestatore>",
         {"nell'elemento Sede manca un elemento obbligatorio: lo schema attende uno tra Provincia, Nazione"}},
        {"an element out of place", "<Divisa>EUR</Divisa>", "<Divisa>EUR</Divisa><Extra>1</Extra>",
         {"l'elemento Extra non \xE8 previsto in questa posizione: lo schema vi attende Data"}},
        {"a date", "<Data>2018-04-03<", "<Data>2018-13-45<",
         {"il campo Data vale \"2018-13-45\", che non \xE8 una data valida nella forma AAAA-MM-GG"}},
        {"an amount with a comma", "<Imposta>22.00<", "<Imposta>22,00<",
         {"il campo Imposta vale \"22,00\", che non \xE8 un numero valido, con il punto per i decimali"}},
        {"a rate past its maximum", "<DatiRiepilogo><AliquotaIVA>22.00<", "<DatiRiepilogo><AliquotaIVA>122.00<",
         {"il campo AliquotaIVA vale \"122.00\", pi\xF9 del massimo ammesso (100.00)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = kValidFile;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        StartXmlBuild();
        CheckWrittenEInvoice(text, true);
        std::vector<std::string> told;
        for (const std::string& e : Errors())
            if (e.find("Codice 00200") != std::string::npos) told.push_back(e);
        ASSERT_EQ(told.size(), c.errors.size()) << ErrorText();
        for (size_t i = 0; i < told.size(); ++i) {
            const size_t start = told[i].find(schema);
            ASSERT_NE(start, std::string::npos) << told[i];
            const size_t reason = told[i].find("): ", start);
            EXPECT_EQ(told[i].compare(reason + 3, c.errors[i].size(), c.errors[i]), 0) << told[i];
            // None of libxml2's own words reaches the user.
            for (const char* english : {"Element", "facet", "expected", "not ", "value"})
                EXPECT_EQ(told[i].find(english), std::string::npos) << told[i];
        }
    }
}

// A file edited by hand replaces the old one only while it is still UTF-8 and well-formed XML: every
// other text is refused with the reason, in Italian.
TEST(EditedXmlRefusal, OnlyWellFormedUtf8ReplacesTheFile) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string refusal;  // the beginning of the message; empty when the text may be saved
    };
    const std::string prefix = "Il file non \xE8 stato salvato: ";
    const Case cases[] = {
        {"accented letters in UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>Societ\xC3\xA0</a>\r\n", ""},
        {"the declaration in lower case", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>x</a>", ""},
        {"no declaration", "<a>perch\xC3\xA9</a>", ""},
        {"a Latin-1 letter", "<a>Societ\xE0</a>",
         prefix + "il testo contiene caratteri non validi nella codifica UTF-8"},
        {"a cut UTF-8 sequence", "<a>Societ\xC3</a>", prefix + "il testo contiene caratteri non validi"},
        {"a closing tag lost", "<a>\r\n<b>x</a>\r\n", prefix + "il testo non \xE8 pi\xF9 un XML ben formato (riga "},
        {"markup typed as text", "<a>R & C</a>",
         prefix + "il testo non \xE8 pi\xF9 un XML ben formato (riga 1, colonna 7): contiene un carattere & che"},
        {"another encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>x</a>",
         prefix + "la dichiarazione XML deve indicare la codifica UTF-8"},
        {"nothing left", "", prefix + "il testo \xE8 vuoto."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string refusal = EditedXmlRefusal(c.bytes);
        if (c.refusal.empty()) EXPECT_EQ(refusal, "");
        else EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
    }
}

// What the user typed or pasted is bounded as a file from outside is: its size, its nesting, the attributes
// of an element, an internal document type; each refused with the reason in a fraction of a second and
// within bounded memory, where one element of a million attributes took over a minute and 1,430,000 levels
// took 5.6 s and 273 MB and were saved.
TEST(EditedXmlRefusal, WhatWasPastedIsBoundedAsAFileFromOutside) {
    const auto attributes = [](int count) {
        std::string text = "<a";
        for (int i = 0; i < count; ++i) text += "\r\n a" + std::to_string(i) + "=\"\"";
        return text + "/>\r\n";
    };
    const std::string refused = "Il file non \xE8 stato salvato: il testo ";
    const struct {
        const char* what;
        std::function<std::string()> make;
        std::string refusal;  // the start of the message
    } cases[] = {
        {"a million attributes on one element", [&] { return attributes(1000000); },
         refused + "\xE8 di 12,8 MB, oltre i 5,0 MB che il Sistema di Interscambio accetta."},
        {"380,000 attributes on one element", [&] { return attributes(380000); },
         refused + "ha un elemento con pi\xF9 di 32 attributi (riga 34, colonna 2)."},
        {"1,430,000 levels", [] { return testing_support::DeeplyNested(1430000); },
         refused + "\xE8 di 10,0 MB, oltre i 5,0 MB che il Sistema di Interscambio accetta."},
        {"700,000 levels", [] { return testing_support::DeeplyNested(700000); },
         refused + "ha elementi annidati oltre 64 livelli (riga 2"},
        {"an internal document type", [] { return testing_support::BillionLaughs(); },
         refused + "ha una dichiarazione del tipo di documento con una parte interna"},
        {"300,000 elements",
         [] {
             std::string text = "<a>";
             for (int i = 0; i < 300000; ++i) text += "<b/>";
             return text + "</a>";
         },
         refused + "ha pi\xF9 di 250.000 elementi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = c.make();
        malloc_trim(0);
        const testing_support::PeakMemory memory;
        const double from = testing_support::ThreadCpuSeconds();
        const std::string refusal = EditedXmlRefusal(text);
        EXPECT_LT(testing_support::ThreadCpuSeconds() - from, testing_support::kHangCpuSeconds);
        EXPECT_LT(memory.Growth(), size_t(200) << 20);
        EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
    }
}

// The receiver reads the names, addresses and descriptions the user typed: markup characters, accented
// capitals and every other Latin-1 letter come back from the file as they were; only what Latin-1
// lacks (the euro sign, typographic quotes and dashes) is spelled in its nearest Latin-1 text.
TEST_F(ExchangeReadyTest, TheReceiverReadsTheTextsTheUserTyped) {
    core::SellerName = "Rossi & Figli \"L'Utensile\" <srl>";
    core::SellerAddress = "Via dell'Unit\xE0 d'Italia";
    core::SellerTown = "Forl\xEC";
    header().DestFattNom1 = "\xC0ncora & C.";
    header().DestFattNom2 = "S.n.c. di M\xFCller";
    header().DestFattInd = "Piazza Libert\xE0 <1>";
    header().DestFattCit = "Citt\xE0 di Castello";
    AddLine("unit\xE0 \x80 10 \xEC \xC0", 1, 10, 22);
    AddLine("Cavo ]]> 3 metri \x93schermato\x94 \x96 s\xEC, \xAB" "esterno\xBB", 2, 5, 22);
    const std::string path = Build();
    ExpectAccepted(path);
    EXPECT_TRUE(IsLatin1Utf8(Xml()));

    const std::string xml = Xml();
    const XmlDocPtr doc = ParseXmlSafely(xml, true, nullptr);
    ASSERT_TRUE(doc);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    const auto texts = [&](const char* name) {
        std::vector<const xmlNode*> nodes;
        CollectXmlElements(root, name, nodes);
        std::vector<std::string> read;
        for (const xmlNode* n : nodes) {
            xmlChar* content = xmlNodeGetContent(n);
            read.push_back(platform::Utf8ToCp1252(reinterpret_cast<const char*>(content)));
            xmlFree(content);
        }
        return read;
    };
    EXPECT_EQ(texts("Denominazione"),
              (std::vector<std::string>{core::SellerName, header().DestFattNom1 + " " + header().DestFattNom2}));
    EXPECT_EQ(texts("Indirizzo"), (std::vector<std::string>{core::SellerAddress, header().DestFattInd}));
    EXPECT_EQ(texts("Comune"), (std::vector<std::string>{core::SellerTown, header().DestFattCit}));
    EXPECT_EQ(texts("Descrizione"), (std::vector<std::string>{"unit\xE0 EUR 10 \xEC \xC0",
                                                              "Cavo ]]> 3 metri \"schermato\" - s\xEC, \xAB"
                                                              "esterno\xBB"}));
}

// The fields the schema gives basic Latin only (a unit of measure, a reference): a letter or sign beyond
// it is written as its basic Latin form and told once, naming the field; one with none refuses the file
// naming the field, in Italian; never the schema's own message.
TEST_F(ExchangeReadyTest, BasicLatinFieldsTakeTheirTextsThroughTheTypedTextRule) {
    struct Case {
        const char* name;
        std::function<void(ExchangeReadyTest&)> make;
        const char* written;  // the element as the file holds it (an accepted file)
        std::string told;     // the warning, or the error when `refused`
        bool refused = false;
    };
    const std::string basic = "la fattura elettronica non ammette in questo campo";
    const auto unit = [](const char* typed) {
        return [typed](ExchangeReadyTest& t) {
            t.AddLine("Pavimento", 12, 18.4, 22);
            t.AddLine("Battiscopa", 30, 2.5, 22);
            for (documents::ARTC* n = documents::CurrentDocumentLines; n; n = n->Pasucc) n->REC.UM3 = typed;
        };
    };
    const Case cases[] = {
        {"square metres", unit("m\xB2"), "<UnitaMisura>m2</UnitaMisura>",
         "Attenzione! -> 2.2.1 - Campo \"Unit\xE0 di misura\": " + basic +
             " alcune lettere, scritte con la lettera latina semplice: \"\xB2\" come \"2\". Il testo scritto \xE8 "
             "\"m2\""},
        {"number sign", unit("n\xB0"), "<UnitaMisura>no</UnitaMisura>",
         "Attenzione! -> 2.2.1 - Campo \"Unit\xE0 di misura\": " + basic +
             " alcune lettere, scritte con la lettera latina semplice: \"\xB0\" come \"o\". Il testo scritto \xE8 "
             "\"no\""},
        {"an accent in the administration's reference",
         [](ExchangeReadyTest& t) {
             t.form().Ed_Rif_22115 = "Uff. Le\xF3n 12";
             t.AddLine("Servizio", 1, 100, 22);
         },
         "<RiferimentoAmministrazione>Uff. Leon 12</RiferimentoAmministrazione>",
         "Attenzione! -> 2.2.1 - Campo \"Riferimento Amministrazione\": " + basic +
             " alcune lettere, scritte con la lettera latina semplice: \"\xF3\" come \"o\". Il testo scritto \xE8 "
             "\"Uff. "
             "Leon 12\""},
        {"a sign with no basic Latin form",
         [](ExchangeReadyTest& t) {
             t.form().Ed_Rif_22115 = "Cap. \xA7 4";
             t.AddLine("Servizio", 1, 100, 22);
         },
         "",
         "1 -> 2.2.1 - Campo \"Riferimento Amministrazione\": " + basic +
             " il carattere \"\xA7\", che non ha una lettera latina semplice corrispondente: il testo non \xE8 stato "
             "accettato, scriverlo senza",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.make(*this);
        const std::string path = Build();
        std::string all;
        for (const std::string& line : XmlErrorLines) all += line + "\n";
        // Told once, however many lines carry it.
        EXPECT_EQ(std::count(XmlErrorLines.begin(), XmlErrorLines.end(), c.told), 1) << all;
        if (c.refused) {
            EXPECT_EQ(EInvoiceErrorCount, 1) << all;
        } else {
            ExpectAccepted(path);
            EXPECT_TRUE(Has(Xml(), c.written)) << Xml();
        }
        EXPECT_FALSE(Has(all, "pattern")) << all;
    }
}

TEST(NatureDescriptions, SubCodesFromTheDescription) {
    struct Case {
        const char* description;
        int version;
        const char* nature;
        const char* reference;
    };
    const Case cases[] = {
        {"N6.7 Prestazioni settore edile", 2, "N6.7", "Prestazioni settore edile"},
        {"N6.7 Prestazioni settore edile", 1, "N6", "Prestazioni settore edile"},
        {"N2.2 - Forfettario art. 1 L. 190/2014", 2, "N2.2", "- Forfettario art. 1 L. 190/2014"},
        {"N3.5Dichiarazione d'intento", 2, "N3.5", "Dichiarazione d'intento"},
        {"N4 Esente art. 10", 2, "N4", "Esente art. 10"},
        {"N4.1 Esente", 2, "N4", ".1 Esente"},  // only N2, N3 and N6 have sub-codes
        {"N6 Inversione contabile", 2, "N6", "Inversione contabile"},
        {"N1", 2, "N1", ""},
        {"N7 IVA assolta in altro stato UE", 2, "N7", "IVA assolta in altro stato UE"},
        {"N7 IVA assolta in altro stato UE", 1, "", ""},  // not in the schemas before 1.2
        {"Aliquota ordinaria", 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        core::EInvoiceFormatVersion = c.version;
        std::string nature, reference;
        SplitNatureDescription(c.description, nature, reference);
        EXPECT_EQ(nature, c.nature);
        EXPECT_EQ(reference, c.reference);
    }
    core::EInvoiceFormatVersion = 2;
}

TEST(XmlUnits, ReadAndWriteTheFileAmounts) {
    const std::pair<const char*, XmlUnits> cases[] = {
        {"0.00", 0}, {"12.34", 1234000000}, {"-8.20", -820000000}, {"4.83285", 483285000},
        {"0.00000001", 1}, {"92233720367.12345678", 9223372036712345678LL}};
    for (const auto& [text, units] : cases) {
        SCOPED_TRACE(text);
        XmlUnits read = 0;
        ASSERT_TRUE(XmlTextToUnits(text, read));
        EXPECT_EQ(read, units);
        EXPECT_EQ(FormatXmlUnits(read), text);
    }
    XmlUnits read = 0;
    for (const char* bad : {"", "-", "1.2.3", "1e5", "0.123456789", "12a", "92233720368.00"})
        EXPECT_FALSE(XmlTextToUnits(bad, read)) << bad;
}

// The units of an amount are those of the text the file holds, for every value: worked out directly
// for the amounts' codes, read back from the text otherwise. Values at halves of the last decimal, near
// whole numbers, tiny, negative, large, and the limits of the direct way.
TEST(XmlUnits, AnAmountsUnitsAreThoseOfItsText) {
    std::vector<double> values = {0.0, -0.0, 0.005, 0.015, 0.125, 2.675, 1.005, 0.999999995, 0.9999999949,
                                  -0.004, -0.005, -2.5, 1e-9, 5e-9, 1.5e-8, 999999999.994, 999999999.995,
                                  1e9, -1e9, 1e12, 123456.789012345, 0.1 + 0.2, 1.0 / 3, 2.0 / 3};
    unsigned seed = 2024;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::pow(10.0, int(next() % 13) - 4);
        double v = double(next()) / 4294967296.0 * magnitude;
        if (i % 3 == 0) v = std::round(v * 100) / 100 + (i % 2 ? 0.005 : -0.005);  // a half cent
        if (i % 5 == 0) v = -v;
        values.push_back(v);
    }
    for (const double v : values)
        for (const int code : {12, 32})
            ASSERT_EQ(XmlAmountUnits(code, v), XmlAmountUnitsOfText(code, v))
                << code << " " << v << " " << FormatXmlAmount(code, v);
    EXPECT_EQ(XmlAmountUnits(32, 2.675), 267500000);
    EXPECT_EQ(XmlAmountUnits(12, -0.004), 0);
}

}  // namespace

// Building the e-invoice warns when the amounts without VAT pass 77,47 euro and no stamp duty is set (the
// file is built all the same: an invoice may be exempt from it); amounts with VAT, whoever pays it, never do.
TEST_F(ExchangeReadyTest, AMissingStampDutyIsToldWhenTheFileIsBuilt) {
    struct Line {
        double price, vatCode;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        double stampDuty;
        bool warned;
    };
    const Case cases[] = {
        {"exempt 100 without stamp duty", {{100, -4}}, 0, true},
        {"exempt 100 with its stamp duty", {{100, -4}}, 2, false},
        {"exempt at the threshold", {{77.47, -4}}, 0, false},
        {"exempt a cent above", {{77.48, -4}}, 0, true},
        {"exempt and excluded together above", {{50, -4}, {40, 100}}, 0, true},
        {"taxed 100", {{100, 22}}, 0, false},
        {"reverse charge 100", {{100, -67}}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Charges(0, 22, 0, 22, c.stampDuty);
        for (const Line& l : c.lines) AddLine("Prestazione", 1, l.price, l.vatCode);
        documents::RecalculateDocumentTotals();
        messages.Clear();
        EXPECT_TRUE(CreateEInvoiceXml(form(), nullptr, false));
        EXPECT_EQ(messages.Contains("Imposta di bollo non indicata"), c.warned);
        if (c.warned) {
            EXPECT_TRUE(messages.Contains("superano 77,47 \x80"));
            EXPECT_TRUE(messages.Contains("indicare 2,00 \x80 nel campo \"Bolli\""));
        }
    }
    EXPECT_NE(documents::StampDutyHelpText().find("2,00 \x80"), std::string::npos);
    EXPECT_NE(documents::StampDutyHelpText().find("77,47 \x80"), std::string::npos);
}
