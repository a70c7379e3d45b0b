// The payment an e-invoice states follows the document as it stands at each build. After a first build
// through the e-invoice window, a user edits the invoice (the fee, the quantity, the withholding rate, the
// fund type in the window, a line added, "Dati Pagamenti" ticked or not) and builds again: with and without
// a withholding and a pension fund, the file's ImportoPagamento is the document's "Netto a pagare", or the
// user was asked and chose to keep the amount the window holds.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>

#include <cmath>
#include <string>
#include <vector>

#include "einvoice/xml_text_writer.h"
#include "einvoice_window_fixture.h"
#include "platform/cp1252.h"

using namespace einvoice;

namespace {

constexpr const char* kPaymentFile = "Xml/IT12345670017_R9757.xml";
constexpr const char* kTotalQuestion = "Il totale da pagare non corrisponde con il totale documento";

// The amounts of the file's payment rows, in cents.
std::vector<long long> PaymentAmounts(const std::string& xml) {
    std::vector<long long> cents;
    const std::string open = "<ImportoPagamento>", close = "</ImportoPagamento>";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t start = at + open.size();
        cents.push_back(std::llround(std::stod(xml.substr(start, xml.find(close, start) - start)) * 100));
    }
    return cents;
}

long long PaymentCents(double amount) { return std::llround(amount * 100); }

enum class PaymentEdit {
    Fee,
    Quantity,
    WithholdingRate,
    FundTypeInWindow,
    LineAdded,
    PaymentsTickedNow,
    PaymentsUnticked
};

struct PaymentVariant {
    const char* name;
    double withholding;   // percent, 0: none
    double contribution;  // percent of the INPS fund, 0: none
};

class EInvoicePaymentsTest : public EInvoiceWindowFixture {
protected:
    // One line of 1 x 1.000,00 at 22 %, with the variant's withholding and fund; nothing kept from an earlier
    // e-invoice and no due dates (the payment is the total alone).
    void TypeDocument(const PaymentVariant& v) {
        documents::FreeDocumentLines();
        AddLine("Progettazione impianto", 1, 1000, 22);
        auto& h = documents::CurrentDocumentHeader.REC;
        documents::WithholdingEnabled = v.withholding > 0 || v.contribution > 0;
        h.PercRitAcc = v.withholding;
        h.PercContrb3 = v.contribution;
        h.IvaContrb3 = 22;
        h.sFattutaPa.clear();
        h.sScadDoc.clear();
        // Typed afresh, as a new document is: under today's settings, the withholding's among them.
        h.TotalsSettingsUsed.reset();
        documents::RecalculateDocumentTotals();
    }
    // The window opened on the document, a private recipient chosen, `during` done, "Crea doc. Xml", closed.
    void Build(const std::function<void(TFormDocXml&)>& during) {
        Open(0, [&](TFormDocXml& w) {
            testing_support::ChoosePrivateBuyer(w);
            during(w);
            w.BitBtn1->click();
            EXPECT_EQ(EInvoiceErrorCount, 0) << platform::FromQt(w.Memo_Err->toPlainText());
            w.Button_Salva->click();
        });
        SaveBuiltDocument();
    }
};

}  // namespace

TEST_F(EInvoicePaymentsTest, ThePaymentIsTheNetToPayAfterEveryEditWithAndWithoutWithholdingAndFund) {
    const PaymentVariant variants[] = {
        {"senza ritenuta", 0, 0}, {"ritenuta 20%", 20, 0}, {"ritenuta 20% e INPS 4%", 20, 4}};
    const struct {
        const char* name;
        PaymentEdit edit;
    } edits[] = {{"fee", PaymentEdit::Fee},
                 {"quantity", PaymentEdit::Quantity},
                 {"withholding rate", PaymentEdit::WithholdingRate},
                 {"fund type in the window", PaymentEdit::FundTypeInWindow},
                 {"line added", PaymentEdit::LineAdded},
                 {"Dati Pagamenti ticked only now", PaymentEdit::PaymentsTickedNow},
                 {"Dati Pagamenti unticked", PaymentEdit::PaymentsUnticked}};
    auto& h = documents::CurrentDocumentHeader.REC;
    for (const PaymentVariant& v : variants) {
        for (const auto& e : edits) {
            SCOPED_TRACE(std::string(v.name) + ", " + e.name);
            TypeDocument(v);
            const bool tickedFirst = e.edit != PaymentEdit::PaymentsTickedNow;
            const bool tickedThen = e.edit != PaymentEdit::PaymentsUnticked;
            Build([&](TFormDocXml& w) { w.CheckBox_24->setChecked(tickedFirst); });
            const std::string first = ReadFile(kPaymentFile);
            if (tickedFirst) {
                EXPECT_EQ(PaymentAmounts(first), std::vector<long long>{PaymentCents(h.TOT_FATTURA)}) << first;
            }
            const double before = h.TOT_FATTURA;

            switch (e.edit) {
            case PaymentEdit::Fee: documents::CurrentDocumentLines->REC.PRZ = 1500; break;
            case PaymentEdit::Quantity: documents::CurrentDocumentLines->REC.QTA1 = 2; break;
            case PaymentEdit::WithholdingRate:
                documents::WithholdingEnabled = true;
                h.PercRitAcc = v.withholding > 0 ? 10 : 20;
                break;
            case PaymentEdit::LineAdded: AddLine("Sopralluogo", 1, 250, 22); break;
            default: break;
            }
            documents::RecalculateDocumentTotals();
            messages.Clear();
            Build([&](TFormDocXml& w) {
                // INPS "rivalsa" (TC22): the withholding is taken on the contribution too.
                if (e.edit == PaymentEdit::FundTypeInWindow) w.Cb_TpCas4->setCurrentIndex(21);
                w.CheckBox_24->setChecked(tickedThen);
            });
            const std::string xml = ReadFile(kPaymentFile);
            if (!tickedThen) {
                EXPECT_EQ(xml.find("<DatiPagamento>"), std::string::npos) << xml;
                EXPECT_FALSE(messages.Contains(kTotalQuestion));
                continue;
            }
            // Answered "Sì": the payment is what the client pays now.
            EXPECT_EQ(PaymentAmounts(xml), std::vector<long long>{PaymentCents(h.TOT_FATTURA)}) << xml;
            EXPECT_EQ(messages.Contains(kTotalQuestion),
                      tickedFirst && PaymentCents(before) != PaymentCents(h.TOT_FATTURA));
            EXPECT_TRUE(CheckFileAddsUp(Base() + kPaymentFile, h.TOT_IMPONIBILE, h.TOT_IMPOSTA).empty());
        }
    }
}

// The amounts the window holds are the user's until the user says otherwise: answered "No", the file keeps
// them, and the question was asked; an amount typed in the grid that differs is asked about at the build.
TEST_F(EInvoicePaymentsTest, AnAmountThatDisagreesWithTheDocumentIsAskedAboutAndKeptOnlyOnNo) {
    auto& h = documents::CurrentDocumentHeader.REC;
    TypeDocument({"ritenuta 20%", 20, 0});
    Build([](TFormDocXml& w) { w.CheckBox_24->setChecked(true); });
    ASSERT_EQ(PaymentAmounts(ReadFile(kPaymentFile)), std::vector<long long>{102000});

    // The fee raised to 1.500,00: asked as the window opens, "No" keeps the row, the build asks again.
    documents::CurrentDocumentLines->REC.PRZ = 1500;
    documents::RecalculateDocumentTotals();
    ASSERT_EQ(PaymentCents(h.TOT_FATTURA), 153000);
    messages.Clear();
    // The window opens telling that the file built before states the old fee (a message it answers), then asks.
    messages.answers = {core::AnswerYes, core::AnswerNo, core::AnswerNo};
    Build([](TFormDocXml&) {});
    EXPECT_TRUE(messages.Contains("Totale documento: nel file 1.220,00, nel documento 1.830,00"));
    EXPECT_EQ(PaymentAmounts(ReadFile(kPaymentFile)), std::vector<long long>{102000});
    int asked = 0;
    for (const auto& m : messages.shown) asked += m.text.find(kTotalQuestion) != std::string::npos;
    EXPECT_EQ(asked, 2);

    // A sum typed in the grid that is not the amount to pay: asked at "Crea doc. Xml", "Sì" takes the document's.
    messages.Clear();
    Build([](TFormDocXml& w) {
        EXPECT_EQ(core::GridCell(w.StringGrid_242, 1, 5), "1.530,00");  // the opening's "Sì"
        TypeCell(w.StringGrid_242, 1, 5, "1000");
        TypeCell(w.StringGrid_242, 2, 5, "300");
    });
    EXPECT_TRUE(messages.Contains(kTotalQuestion));
    EXPECT_EQ(PaymentAmounts(ReadFile(kPaymentFile)), std::vector<long long>{153000});
}

// The payment rows are read past a blank row, a row kept only for its bank data is no payment, a row with a
// method but no amount is left out and told instead of stating a payment of nothing, and a due date without
// its amount is refused naming its row.
TEST_F(EInvoicePaymentsTest, EveryPaymentRowIsReadAndARowWithoutAmountIsNoPayment) {
    TypeDocument({"senza ritenuta", 0, 0});
    documents::CurrentDocumentHeader.REC.sScadDoc = "2|30/04/2018|600,00|31/05/2018|620,00|";
    Open(0, [this](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w);
        QTableWidget* g = w.StringGrid_242;
        // The second due date moved to row 3, a bank kept in row 4 without a payment.
        for (int c = 1; c <= 5; ++c) core::SetGridCell(g, 3, c, core::GridCell(g, 2, c));
        for (int c = 1; c <= 5; ++c) core::SetGridCell(g, 2, c, "");
        g->setRowCount(std::max(g->rowCount(), 5));
        core::SetGridCell(g, 4, 6, "Banca Uno");
        w.BitBtn1->click();
        EXPECT_EQ(EInvoiceErrorCount, 0) << platform::FromQt(w.Memo_Err->toPlainText());
        EXPECT_EQ(PaymentAmounts(BuiltFile()), (std::vector<long long>{60000, 62000}));
        // A method without its amount: left out, and told.
        core::SetGridCell(g, 4, 1, "MP05");
        w.BitBtn1->click();
        EXPECT_EQ(EInvoiceErrorCount, 0) << platform::FromQt(w.Memo_Err->toPlainText());
        EXPECT_NE(platform::FromQt(w.Memo_Err->toPlainText())
                      .find("\"Dati Pagamenti\", riga 4: modalit\xE0 di pagamento senza importo"),
                  std::string::npos)
            << platform::FromQt(w.Memo_Err->toPlainText());
        EXPECT_EQ(PaymentAmounts(BuiltFile()), (std::vector<long long>{60000, 62000}));
        // A due date without its amount, which the document does not have either: asked about, kept ("No"), and
        // refused by the build.
        core::SetGridCell(g, 4, 4, "30/06/2018");
        messages.answers = {core::AnswerNo};
        w.BitBtn1->click();
        EXPECT_TRUE(
            messages.Contains("Le scadenze dei pagamenti della fattura elettronica non sono quelle del "
                              "documento"));
        EXPECT_NE(platform::FromQt(w.Memo_Err->toPlainText()).find("\"Dati Pagamenti\", riga 4: manca l'importo"),
                  std::string::npos)
            << platform::FromQt(w.Memo_Err->toPlainText());
        w.BitBtn2->click();
    });
}

// A payment section holds at least one payment or the schema refuses the file. A document of total zero has
// nothing to pay: the window does not offer "Dati Pagamenti" and says why, a build with the box kept ticked
// leaves the section out and tells it, and the file is accepted; once the document has a total, the rows kept
// are offered again. A document with a total whose rows state no amount is told so in words.
TEST_F(EInvoicePaymentsTest, ADocumentWithNothingToPayIsNotOfferedAPaymentSection) {
    TypeDocument({"senza ritenuta", 0, 0});
    documents::CurrentDocumentLines->REC.PRZ = 0;
    documents::RecalculateDocumentTotals();
    ASSERT_EQ(documents::CurrentDocumentHeader.REC.TOT_FATTURA, 0);
    const std::string why = "il documento ha totale zero, non c'\xE8 un pagamento da indicare";
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w);
        // Ticked as the defaults kept it: not offered, the reason beside it, the rows out of sight.
        w.CheckBox_24->setChecked(true);
        w.ArrangeEInvoicePage();
        EXPECT_FALSE(w.CheckBox_24->isEnabled());
        EXPECT_TRUE(w.Label_24->isVisibleTo(&w));
        EXPECT_EQ(platform::FromQt(w.Label_24->text()), "Dati Pagamenti non indicabili: " + why);
        EXPECT_FALSE(w.GroupBox_24->isVisibleTo(&w));
        messages.Clear();
        w.BitBtn1->click();
        const std::string page = platform::FromQt(w.Memo_Err->toPlainText());
        EXPECT_EQ(EInvoiceErrorCount, 0) << page;
        EXPECT_NE(page.find("Attenzione! -> 2.4 - \"Dati Pagamenti\" non riportati nel file: " + why),
                  std::string::npos)
            << page;
        EXPECT_FALSE(messages.Contains("Controllare i dati relativi ai Pagamenti"));
        const std::string xml = BuiltFile();
        EXPECT_EQ(xml.find("<DatiPagamento>"), std::string::npos) << xml;
        EXPECT_EQ(ValidateEInvoiceFile(LastEInvoiceFilePath, core::EInvoiceFormatVersion), "");
        w.BitBtn2->click();
    });
    // A total again: the section is offered with what it held.
    documents::CurrentDocumentLines->REC.PRZ = 100;
    documents::RecalculateDocumentTotals();
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w);
        w.CheckBox_24->setChecked(true);
        w.ArrangeEInvoicePage();
        EXPECT_TRUE(w.CheckBox_24->isEnabled());
        EXPECT_FALSE(w.Label_24->isVisibleTo(&w));
        EXPECT_TRUE(w.GroupBox_24->isVisibleTo(&w));
        // Every row without an amount: refused, and why said in words rather than in the schema's.
        QTableWidget* g = w.StringGrid_242;
        for (int r = 1; r < g->rowCount(); ++r) core::SetGridCell(g, r, 5, "");
        w.BitBtn1->click();
        const std::string page = platform::FromQt(w.Memo_Err->toPlainText());
        EXPECT_NE(page.find("1 -> 2.4 - \"Dati Pagamenti\" senza alcun pagamento: indicare almeno una riga con il "
                            "suo importo, o togliere la spunta a \"Dati Pagamenti\""),
                  std::string::npos)
            << page;
        EXPECT_EQ(page.find("Codice 00200"), std::string::npos) << page;
        w.BitBtn2->click();
    });
}
