// Invoices from the document to the exchange system: each case is typed as a document, totalled by the
// document engine, printed (the totals' slots of the print) and built into its FatturaPA file, which must
// pass the schema and our exchange checks and add up rate by rate; the totals, the print and the file are
// compared with a computation of the test's own, which follows the accounting rules: every line amount
// rounded to the cent, the VAT of a rate on its taxable amount (with prices that include VAT, the taxable
// amount of a rate taken out of what the client pays, and the VAT the rest: the gross lines as typed plus
// the rate's charges with their VAT), charges and contribution added to their rate, the withholding taken
// on the taxable amount. Charges given as a share of the taxable amount are one value, rounded once, in the
// totals, the print and the file's line of kind AC.
#include <QFile>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/company_data.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/exchange_ready_fixture.h"
#include "einvoice/form_state.h"
#include "printing/slot_values.h"

using exchange_ready::ExchangeReadyTest;
using namespace einvoice;

namespace {

struct TypedAmountsLine {
    const char* description;
    double quantity;
    double price;
    double vatCode;
    const char* discounts = "";
};

enum class Buyer { ItalianCompany, Foreign, PublicAdministration };

struct AmountCase {
    const char* name;
    std::vector<TypedAmountsLine> lines;
    bool vatInclusive = false;
    bool eightDecimalPrices = false;  // prices typed and kept with up to eight decimals
    double transport = 0, transportVat = 22, otherCharges = 0, otherChargesVat = 22, stampDuty = 0;
    double documentDiscount = 0;  // the header's extra discount, in percent
    double contribution = 0, withholding = 0;
    bool inpsFund = false;  // TC22: the contribution is withheld on
    bool splitPayment = false;
    bool creditNote = false;
    Buyer buyer = Buyer::ItalianCompany;
    long long expectedTotal = -1;  // cents, where the case states what the client pays
};

// Rounded to the cent as the documents round amounts: halves upwards.
long long Cents(long double euros) { return static_cast<long long>(std::floor(euros * 100 + 0.50001L)); }

long double Rate(double code) { return code > 0 && code < 100 ? code / 100.0L : 0; }
bool NotSubject(double code) { return code == 0 || code == 100; }

long double DiscountFactorOf(const std::string& text) {
    long double factor = 1;
    std::string part;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '+') {
            if (!part.empty()) factor *= 1 - std::stold(part) / 100;
            part.clear();
        } else {
            part += text[i] == ',' ? '.' : text[i];
        }
    }
    return factor;
}

struct Expected {
    std::map<double, long long> taxable, vat;  // per VAT code subject to VAT
    long long notSubject = 0, contribution = 0, withholding = 0;
    long long TaxableTotal() const {
        long long t = 0;
        for (const auto& [code, amount] : taxable) t += amount;
        return t;
    }
    long long VatTotal() const {
        long long t = 0;
        for (const auto& [code, amount] : vat) t += amount;
        return t;
    }
};

Expected Compute(const AmountCase& c) {
    Expected e;
    std::map<double, long long> gross, net;  // cents: what the client pays (VAT included) and net amounts
    const long double documentFactor = 1 - c.documentDiscount / 100.0L;
    for (const TypedAmountsLine& l : c.lines) {
        const long long amount =
            Cents((long double)l.quantity * l.price * DiscountFactorOf(l.discounts) * documentFactor);
        if (NotSubject(l.vatCode))
            e.notSubject += amount;
        else
            (c.vatInclusive ? gross : net)[l.vatCode] += amount;
    }
    auto addNet = [&](double code, long long amount) {
        if (amount == 0) return;
        if (NotSubject(code))
            e.notSubject += amount;
        else
            net[code] += amount;
    };
    // A transport below 0.5 is a share of the lines' taxable amount (0.1 is 10 %).
    long long linesTaxable = 0;
    for (const auto& [code, cents] : net) linesTaxable += cents;
    addNet(c.transportVat,
           std::fabs(c.transport) < 0.5 ? Cents(linesTaxable / 100.0L * c.transport) : Cents(c.transport));
    addNet(c.otherChargesVat, Cents(c.otherCharges));
    e.notSubject += Cents(c.stampDuty);
    auto taxables = [&] {
        std::map<double, long double> exact;  // euros, before the rate's rounding
        for (const auto& [code, cents] : gross) exact[code] += cents / 100.0L / (1 + Rate(code));
        for (const auto& [code, cents] : net) exact[code] += cents / 100.0L;
        return exact;
    };
    long long base = 0;
    for (const auto& [code, x] : taxables()) base += Cents(x);
    if (c.contribution > 0) {
        e.contribution = Cents(base / 100.0L * c.contribution / 100);
        net[22] += e.contribution;
    }
    if (c.withholding > 0)
        e.withholding = Cents((base + (c.inpsFund ? e.contribution : 0)) / 100.0L * c.withholding / 100);
    for (const auto& [code, x] : taxables()) {
        e.taxable[code] = Cents(x);
        // A rate with lines VAT included: the client pays them as typed, and the rate's net amounts with their
        // VAT; the rate's VAT is what that leaves once the taxable amount is taken out.
        const auto netOfRate = net.find(code);
        const long long netCents = netOfRate == net.end() ? 0 : netOfRate->second;
        e.vat[code] = gross.count(code) ? gross[code] + netCents + Cents(netCents / 100.0L * Rate(code)) - Cents(x)
                                        : Cents(x * Rate(code));
    }
    return e;
}

std::string Printed(long long cents) {
    return core::FormatNumber(core::DocumentTotalsFormatCode, true, double(cents) / 100);
}

std::string UnitsText(long long cents) { return FormatXmlUnits(cents * kXmlUnitsPerCent); }

class EInvoiceAmountsTest : public ExchangeReadyTest {
protected:
    void Type(const AmountCase& c) {
        core::SalesPricesIncludeVat = c.vatInclusive;
        if (c.eightDecimalPrices) core::SalePriceFormatCode = 32;
        auto& h = header();
        Charges(c.transport, c.transportVat, c.otherCharges, c.otherChargesVat, c.stampDuty);
        h.ScontoPercAgg = c.documentDiscount;
        if (c.contribution > 0 || c.withholding > 0) Professional(c.contribution, c.withholding, c.inpsFund ? 21 : 3);
        if (c.splitPayment) SplitPayment();
        if (c.creditNote) CreditNote();
        if (c.buyer == Buyer::PublicAdministration) PublicAdministration("UFX123");
        if (c.buyer == Buyer::Foreign) {
            Private("");
            form().Ed_IT6 = "FR";
            h.DestFattNom1 = "Maison Dupont SARL";
            h.PartitaIva = "FR40303265045";
            h.CodiceFisc.clear();
            h.DestFattInd = "12 Rue du Faubourg Saint-Honor\xE9, B\xE2timent B, 3\xE8me \xE9tage";
            h.Cap = "75008";
            h.DestFattCit = "Paris";
            h.Prov.clear();
        }
        for (const TypedAmountsLine& l : c.lines) AddLine(l.description, l.quantity, l.price, l.vatCode, l.discounts);
    }

    // The totals the document keeps and prints, against the test's own computation.
    void ExpectTotals(const AmountCase& c, const Expected& e) {
        const auto& h = header();
        const long long vat = e.VatTotal();
        const long long total = e.TaxableTotal() + (c.splitPayment ? 0 : vat) + e.notSubject - e.withholding;
        if (c.expectedTotal >= 0) {
            EXPECT_EQ(c.expectedTotal, total) << "the case's own figure";
        }
        EXPECT_EQ(std::llround(h.TOT_IMPONIBILE * 100), e.TaxableTotal());
        EXPECT_EQ(std::llround(h.TOT_IMPOSTA * 100), vat);
        EXPECT_EQ(std::llround(h.TOT_NON_SOGG * 100), e.notSubject);
        EXPECT_EQ(std::llround(h.TotaleRitAcc * 100), e.withholding);
        EXPECT_EQ(std::llround(h.TotaleContrb * 100), e.contribution);
        EXPECT_EQ(std::llround(h.TOT_FATTURA * 100), total);
        // The print: taxable, VAT and total, and each rate of the summary with its VAT.
        EXPECT_EQ(printing::TotalsSlotValue(13), Printed(e.TaxableTotal()));
        EXPECT_EQ(printing::TotalsSlotValue(14), Printed(vat));
        EXPECT_EQ(printing::TotalsSlotValue(15), Printed(total));
        for (int slot = 0; slot < documents::VatSlotCount; ++slot) {
            const double code = h.ALQ_IVA[size_t(slot)];
            if (code == 0) continue;
            SCOPED_TRACE("VAT code " + std::to_string(code));
            EXPECT_EQ(printing::TotalsSlotValue(slot * 3 + 2), Printed(e.taxable.at(code)));
            EXPECT_EQ(printing::TotalsSlotValue(slot * 3 + 3), Printed(e.vat.at(code)));
        }
    }

    // The file: accepted, its summaries and total as computed, the charges as lines of kind AC.
    void ExpectFile(const AmountCase& c, const Expected& e, const std::string& path) {
        ExpectAccepted(path);
        const std::string xml = Xml();
        for (const auto& [code, amount] : e.taxable) {
            char rate[16];
            std::snprintf(rate, sizeof rate, "%.2f", code > 0 ? code : 0.0);
            SCOPED_TRACE(rate);
            const std::string summary = "<AliquotaIVA>" + std::string(rate) + "</AliquotaIVA>";
            const size_t at = xml.find("<DatiRiepilogo>\r\n        " + summary);
            ASSERT_NE(at, std::string::npos) << xml;
            const std::string block = xml.substr(at, xml.find("</DatiRiepilogo>", at) - at);
            EXPECT_TRUE(Has(block, "<ImponibileImporto>" + UnitsText(amount) + "</ImponibileImporto>")) << block;
            EXPECT_TRUE(Has(block, "<Imposta>" + UnitsText(e.vat.at(code)) + "</Imposta>")) << block;
        }
        const long long vat = e.VatTotal();
        const long long fileTotal = e.TaxableTotal() + vat + e.notSubject;
        EXPECT_TRUE(Has(xml, "<ImportoTotaleDocumento>" + UnitsText(fileTotal) + "</ImportoTotaleDocumento>"));
        if (e.withholding > 0) {
            EXPECT_TRUE(Has(xml, "<ImportoRitenuta>" + UnitsText(e.withholding) + "</ImportoRitenuta>"));
        }
        size_t charges = 0;
        for (size_t at = xml.find("<TipoCessionePrestazione>AC<"); at != std::string::npos;
             at = xml.find("<TipoCessionePrestazione>AC<", at + 1))
            ++charges;
        EXPECT_EQ(charges, size_t(c.transport != 0) + size_t(c.otherCharges != 0) + size_t(c.stampDuty != 0));
        EXPECT_FALSE(Has(xml, "<SpeseAccessorie>"));
        if (c.buyer == Buyer::Foreign) {
            EXPECT_TRUE(Has(xml, "<CodiceDestinatario>XXXXXXX</CodiceDestinatario>"));
            EXPECT_TRUE(Has(xml, "<IdPaese>FR</IdPaese>\r\n          <IdCodice>40303265045</IdCodice>"));
            EXPECT_TRUE(Has(xml, "<Nazione>FR</Nazione>"));
        }
    }
};

// At least thirty invoices of every shape the exchange system meets.
const AmountCase kCases[] = {
    {"two rates", {{"Tubo rame", 3, 33.33, 22}, {"Manuale", 2, 150, 10}}},
    {"transport and other charges", {{"Scaffale metallico", 2, 89.90, 22}}, false, false, 15, 22, 4.50, 22},
    {"transport as a percentage of the taxable amount", {{"Piastrelle", 12.5, 18.40, 22}}, false, false, 0.1, 22},
    {"charges at their own rates",
     {{"Libro", 3, 19.90, 4}, {"Cancelleria", 10, 2.35, 22}},
     false,
     false,
     7.5,
     10,
     3.2,
     4},
    {"charges not subject to VAT", {{"Consulenza", 1, 250, 22}}, false, false, 0, 22, 12.40, 100},
    {"stamp duty on an exempt invoice", {{"Visita fisioterapica", 4, 60, -4}}, false, false, 0, 22, 0, 22, 2},
    {"line discounts", {{"Tubo", 3, 33.33, 22, "10+5"}, {"Raccordo", 7, 1.37, 22, "12,5"}, {"Posa", 1, 80, 10, "3"}}},
    {"document discount", {{"Trapano", 2, 89.90, 22}, {"Manuale", 1, 12.5, 10}}, false, false, 0, 22, 0, 22, 0, 3},
    {"VAT included, three rates",
     {{"Lampada", 1, 35.19, 22}, {"Lampadine", 3, 12.20, 10}, {"Libro", 2, 15, 4}},
     true,
     false,
     0,
     22,
     0,
     22,
     0,
     0,
     0,
     0,
     false,
     false,
     false,
     Buyer::ItalianCompany,
     10179},
    {"VAT included, a hundred units",
     {{"Libro", 100, 15, 4}, {"Lampada", 7, 35.19, 22}},
     true,
     false,
     0,
     22,
     0,
     22,
     0,
     0,
     0,
     0,
     false,
     false,
     false,
     Buyer::ItalianCompany,
     174633},
    {"VAT included, eight decimals",
     {{"Vite", 1000, 0.12345678, 22}, {"Dado", 3, 1.23456789, 10}, {"Rondella", 250, 0.0345, 22}},
     true,
     true},
    {"VAT included with discounts", {{"Giacca", 2, 129.90, 22, "10+5"}, {"Camicia", 3, 39.90, 22, "20"}}, true},
    {"VAT included with a document discount",
     {{"Giacca", 1, 129.90, 22}, {"Libro", 4, 9.90, 4}},
     true,
     false,
     0,
     22,
     0,
     22,
     0,
     5},
    {"VAT included and transport", {{"Lampada", 2, 35.19, 22}}, true, false, 9.90, 22},
    // 71,79 for the lines as typed, 4,99 of transport and its 1,10 of VAT.
    {"VAT included, lines and transport at one rate",
     {{"Lampada", 1, 35.19, 22}, {"Lampadine", 3, 12.20, 22}},
     true,
     false,
     4.99,
     22,
     0,
     22,
     0,
     0,
     0,
     0,
     false,
     false,
     false,
     Buyer::ItalianCompany,
     7788},
    {"VAT included, a contribution at the lines' rate",
     {{"Consulenza", 1, 999.99, 22}},
     true,
     false,
     0,
     22,
     0,
     22,
     0,
     0,
     4,
     0},
    {"VAT included, a cent at 4 %", {{"Gomma", 1, 0.13, 4}}, true},
    {"VAT included, many lines",
     {{"Articolo 1", 1, 1.99, 22},
      {"Articolo 2", 2, 2.49, 22},
      {"Articolo 3", 3, 3.33, 22},
      {"Articolo 4", 4, 4.44, 22},
      {"Articolo 5", 5, 5.55, 22},
      {"Articolo 6", 6, 6.66, 22},
      {"Articolo 7", 7, 7.77, 22},
      {"Articolo 8", 8, 8.88, 22},
      {"Articolo 9", 9, 9.99, 22},
      {"Articolo 10", 10, 0.99, 22},
      {"Articolo 11", 11, 1.11, 22},
      {"Articolo 12", 12, 12.12, 22}},
     true},
    {"VAT included, exempt and not subject",
     {{"Lampada", 1, 35.19, 22}, {"Visita", 1, 80, -4}, {"Diritti", 1, 55.5, 100}},
     true},
    {"eight decimals, VAT excluded", {{"Vite", 1000, 0.12345678, 22}, {"Dado", 7, 0.98765432, 10}}, false, true},
    {"fund and withholding", {{"Progettazione impianto", 1, 1000, 22}}, false, false, 0, 22, 0, 22, 0, 0, 4, 20},
    {"INPS fund and withholding",
     {{"Progettazione impianto", 1, 1000, 22}},
     false,
     false,
     0,
     22,
     0,
     22,
     0,
     0,
     4,
     20,
     true},
    {"withholding alone", {{"Consulenza legale", 3, 333.33, 22}}, false, false, 0, 22, 0, 22, 0, 0, 0, 20},
    {"split payment",
     {{"Manutenzione impianto", 10, 45, 22}, {"Materiale", 1, 120, 10}},
     false,
     false,
     0,
     22,
     0,
     22,
     0,
     0,
     0,
     0,
     false,
     true,
     false,
     Buyer::PublicAdministration},
    {"public administration with stamp duty",
     {{"Corso di formazione", 1, 1500, -4}},
     false,
     false,
     0,
     22,
     0,
     22,
     2,
     0,
     0,
     0,
     false,
     false,
     false,
     Buyer::PublicAdministration},
    {"foreign buyer",
     {{"Consulenza", 1, 500, 22}},
     false,
     false,
     0,
     22,
     0,
     22,
     0,
     0,
     0,
     0,
     false,
     false,
     false,
     Buyer::Foreign},
    {"foreign buyer with transport",
     {{"Macchinario", 1, 12500, 22}},
     false,
     false,
     350,
     22,
     0,
     22,
     0,
     0,
     0,
     0,
     false,
     false,
     false,
     Buyer::Foreign},
    {"foreign buyer, VAT included",
     {{"Vino", 6, 12.90, 22}},
     true,
     false,
     0,
     22,
     0,
     22,
     0,
     0,
     0,
     0,
     false,
     false,
     false,
     Buyer::Foreign},
    {"credit note",
     {{"Reso viti M6", 10, 0.12, 22}, {"Reso manuale", 1, 15, 4}},
     false,
     false,
     0,
     22,
     0,
     22,
     0,
     0,
     0,
     0,
     false,
     false,
     true},
    {"credit note, VAT included",
     {{"Reso lampada", 1, 35.19, 22}},
     true,
     false,
     0,
     22,
     0,
     22,
     0,
     0,
     0,
     0,
     false,
     false,
     true},
    {"a returned item", {{"Trapano", 2, 50, 22}, {"Trapano reso", -1, 50, 22, "10"}}},
    {"four rates and a not-subject line",
     {{"Riga al 22", 1, 100, 22},
      {"Riga al 10", 1, 100, 10},
      {"Riga al 4", 1, 100, 4},
      {"Riga al 5", 1, 100, 5},
      {"Spese anticipate", 1, 100, 100}}},
    {"everything at once",
     {{"Progetto", 1, 800, 22, "5"}, {"Sopralluogo", 2, 75, 22}},
     false,
     false,
     30,
     22,
     12.5,
     22,
     2,
     2,
     4,
     20,
     true},
    {"forfettario with charges",
     {{"Sviluppo sito web", 1, 1200, -22}, {"Hosting", 1, 89.99, -22}},
     false,
     false,
     25,
     -22,
     0,
     22,
     2},
};

TEST_F(EInvoiceAmountsTest, EveryInvoiceAddsUpInTheTotalsThePrintAndTheFile) {
    ASSERT_GE(std::size(kCases), 30u);
    for (const AmountCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Type(c);
        documents::RecalculateDocumentTotals();
        const Expected e = Compute(c);
        ExpectTotals(c, e);
        ExpectFile(c, e, BuildFatturaPaText());
    }
}

// The text between `open` and `close` that follows `from` in the file; empty when there is none.
std::string TextAfter(const std::string& xml, size_t from, const std::string& open, const std::string& close) {
    const size_t start = from == std::string::npos ? from : xml.find(open, from);
    if (start == std::string::npos) return {};
    const size_t end = xml.find(close, start);
    return end == std::string::npos ? std::string() : xml.substr(start + open.size(), end - start - open.size());
}

// A transport given as a share of the taxable amount (0,01 is 1 %) is worked out once, half a cent going up,
// and that value is the one the totals add, the print shows and the file writes as its line of kind AC: alone
// at its rate, the charge is its rate's summary to the cent, with no rounding; beside the lines of its rate, the
// summary is the lines and that charge. The table meets half cents (223,50 at 1 % is 2,235: 2,24), where a
// charge kept with fewer digits than the summary's came out a cent short.
TEST_F(EInvoiceAmountsTest, AChargeGivenAsAShareIsOneValueInTheTotalsThePrintAndTheFile) {
    const long long taxables[] = {22350, 50, 150, 1250, 15050, 123450, 99990, 3333, 1000001, 4510};  // cents
    const int shares[] = {100, 200, 300, 50, 150, 250, 700, 1000, 4900};  // per ten thousand: 1 % is 100
    int pick = 0;
    for (const long long taxable : taxables) {
        for (const int share : shares) {
            // Every other case the charge has a rate of its own, so that its summary holds it alone.
            const double chargeVat = ++pick % 2 ? 10 : 22;
            const long long charge = (taxable * share + 5000) / 10000;
            SCOPED_TRACE(std::to_string(taxable) + " cents at " + std::to_string(share) + "/10000, charge at " +
                         std::to_string(int(chargeVat)) + " %: " + std::to_string(charge) + " cents");
            TearDown();
            SetUp();
            Type({"share", {{"Materiale", 1, double(taxable) / 100, 22}}, false, false, share / 10000.0, chargeVat});
            documents::RecalculateDocumentTotals();
            const auto& h = header();
            EXPECT_EQ(std::llround(h.TotTrasportoDoc * 100), charge);
            EXPECT_EQ(std::llround(h.TOT_IMPONIBILE * 100), taxable + charge);
            EXPECT_EQ(printing::HeaderSlotValue(20), Printed(charge));
            EXPECT_EQ(printing::TotalsSlotValue(13), Printed(taxable + charge));

            const std::string path = BuildFatturaPaText();
            ExpectAccepted(path);
            const std::string xml = Xml();
            const size_t acLine = xml.find("<TipoCessionePrestazione>AC</TipoCessionePrestazione>");
            // A share that comes to less than half a cent charges nothing, and the file has no line for it.
            if (charge == 0) {
                EXPECT_EQ(acLine, std::string::npos) << xml;
                continue;
            }
            ASSERT_NE(acLine, std::string::npos) << xml;
            EXPECT_EQ(TextAfter(xml, acLine, "<PrezzoTotale>", "</PrezzoTotale>"), UnitsText(charge));
            const std::string rate = chargeVat == 10 ? "10.00" : "22.00";
            const std::string summary =
                TextAfter(xml, xml.find("<DatiRiepilogo>\r\n        <AliquotaIVA>" + rate + "</AliquotaIVA>"), "",
                          "</DatiRiepilogo>");
            ASSERT_FALSE(summary.empty()) << xml;
            const long long summed = chargeVat == 10 ? charge : taxable + charge;
            EXPECT_EQ(TextAfter(summary, 0, "<ImponibileImporto>", "</ImponibileImporto>"), UnitsText(summed));
            const std::string rounding = TextAfter(summary, 0, "<Arrotondamento>", "</Arrotondamento>");
            EXPECT_TRUE(rounding.empty() || rounding == "0.00") << summary;
        }
    }
}

}  // namespace
