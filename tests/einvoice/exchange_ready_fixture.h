#pragma once
// Invoices the exchange system must accept, built from documents totalled by the document engine: the
// base folder as the program's first start leaves it (the installation's VAT table with its rates, natures
// and their references, untouched but for a test about a table), the standard archives, a seller in Milan
// and invoice 15 of 3 April 2018 to a company in Bologna reached by its recipient code; `ExpectAccepted`
// asks of a file no error, the schema of its version and the sums the exchange system makes.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/initial_archives.h"
#include "archives/predefined_fields.h"
#include "core/paths.h"
#include "core/two_column_table.h"
#include "documents/document_totals.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/form_state.h"
#include "einvoice_test_support.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace exchange_ready {

using namespace einvoice;

class ExchangeReadyTest : public EInvoiceTest {
public:
    // The cases of the tables below shape the invoice through these.
    using EInvoiceTest::AddLine;
    void SetUp() override {
        EInvoiceTest::SetUp();
        InstallShippedData();
        ASSERT_TRUE(archives::EnsureStandardArchives(""));
        archives::ArticlesArchive = new archives::RecArchivio;
        archives::ArticlesArchive->TipoArc7 = archives::AArticoli78;
        ASSERT_TRUE(archives::LoadArchive(*archives::ArticlesArchive, "ARTICOLI", false, true));
        archives::RecArchivio& articles = *archives::ArticlesArchive;
        ASSERT_TRUE(archives::HasPredefinedField(articles, 5));

        SetSellerAndInvoice("Ferramenta Rossi S.r.l.", "Bianchi Costruzioni S.p.A.", "Via Emilia 40");

        Private("ABC1234");
        form().Ed_ProgrFile1 = "R9757";
        form().Ed_NumInvio1 = "00001";
    }
    void TearDown() override {
        delete archives::ArticlesArchive;
        archives::ArticlesArchive = nullptr;
        EInvoiceTest::TearDown();
    }
    // One row of the installed VAT table changed or added, as "Tabelle > IVA" saves it: only a test about
    // what a user's table may hold calls it.
    static void SetVatTableRow(const std::string& value, const std::string& description) {
        const std::string table = VatTablePath();
        std::vector<core::TableRow> rows;
        ASSERT_TRUE(core::ReadTableFile(table, rows));
        auto row = std::find_if(rows.begin(), rows.end(), [&](const core::TableRow& r) { return r.first == value; });
        if (row == rows.end())
            rows.emplace_back(value, description);
        else
            row->second = description;
        ASSERT_TRUE(core::WriteTableFile(table, rows));
    }
    static std::string VatTablePath() {
        const archives::RecArchivio& articles = *archives::ArticlesArchive;
        return core::TableFilePath(articles.DatiCampi[size_t(archives::MapPredefinedField(articles, 5))].NFTAB);
    }
    EInvoiceFormData& form() { return EInvoiceForm; }
    documents::Rec_TestFatt2v& header() { return documents::CurrentDocumentHeader.REC; }

    void Private(const std::string& code) {
        form().RadioButton_UPA6 = false;
        form().RadioButton_Prv6 = true;
        form().Ed_CodUf1 = code;
    }
    // The header's charges as the document's totals window takes them: transport and other charges, each
    // with its VAT code, and stamp duty.
    void Charges(double transport, double transportVat, double otherCharges, double otherChargesVat, double stampDuty) {
        documents::Rec_TestFatt2v& h = header();
        h.TrasportoDoc = transport;
        h.IVATRASP = transportVat;
        h.SPEVARIE = otherCharges;
        h.IVAVARIE = otherChargesVat;
        h.SPEBOLLI = stampDuty;
    }
    // The seller a professional, a person: the document takes a contribution (at 22 %) to a fund of the
    // given type, which its e-invoice data name, and a withholding, of the given percentages.
    void Professional(double contribution, double withholding, int fundType) {
        documents::WithholdingEnabled = true;
        core::SellerIsPerson = true;
        core::SellerFirstName = "Anna";
        core::SellerSurname = "Bianchi";
        core::SellerName.clear();
        form().Cb_TipRit4 = DefaultWithholdingType();
        header().PercRitAcc = withholding;
        header().PercContrb3 = contribution;
        header().IvaContrb3 = 22;
        form().Cb_TpCas4 = fundType;
        header().sFattutaPa = BuildEInvoiceFormState(form());
    }
    void SplitPayment() {
        header().SplitPaymentOk = true;
        form().Cb_EsigIva5 = 3;  // S
    }
    // A credit note for invoice 12 of 15 March 2018.
    void CreditNote() {
        header().NotaCreditoOk = true;
        form().Cb_TipDoc4 = 3;  // TD04
        form().CheckBox_216 = true;
        form().StringGrid_216.SetCell(1, 1, "12");
        form().StringGrid_216.SetCell(2, 1, "15/03/2018");
    }
    void PublicAdministration(const std::string& office) {
        form().RadioButton_UPA6 = true;
        form().RadioButton_Prv6 = false;
        form().Ed_CodUf1 = office;
        header().PartitaIva.clear();
        header().CodiceFisc = "00743110157";
        header().DestFattNom1 = "Comune di Esempio";
    }
    // Totals as the document editor stores them, then the file.
    std::string Build() {
        documents::RecalculateDocumentTotals();
        return BuildFatturaPaText();
    }
    static std::string ErrorText() {
        std::string all;
        for (const std::string& e : Errors()) all += e + "\n";
        return all;
    }
    // No error, valid against the schema of its version, and the file adds up as the exchange system adds it.
    void ExpectAccepted(const std::string& path) {
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(EInvoiceErrorCount, 0) << ErrorText();
        EXPECT_EQ(ValidateEInvoiceFile(path, core::EInvoiceFormatVersion), "");
        const auto& h = header();
        const double gifts = core::GiftVatEnabled ? h.TotaleOmaggio : 0;
        EXPECT_EQ(CheckFileAddsUp(path, h.TOT_IMPONIBILE + h.TOT_NON_SOGG + gifts, h.TOT_IMPOSTA), "");
    }
    std::string Xml() const { return ReadFile("Xml/IT12345670017_R9757.xml"); }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

}  // namespace exchange_ready
