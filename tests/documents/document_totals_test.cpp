/*
 * Checks how document totals are worked out from lines and header fields. Most tests fill the
 * fixture's current document through AddLines and header setters, call RecalculateDocumentTotals,
 * and compare the VAT slots and totals. Others cover discount texts, gift lines, the four-slot VAT
 * summary, stamp duty and a save and reload. The fixture points ContributionWithholdingHook at
 * g_inpsRivalsa, so a case decides the fund's answer by setting that flag before the totals run.
 * The last two tests total local copies of the lines through RecalculateTotals, save them under
 * settings other than TodaysTotalsSettings, and check what StoredTotalsMatchLines finds against a
 * brute-force search.
 */
#include <functional>
#include <optional>
#include <cmath>

#include "core/system_settings.h"
#include "document_test_support.h"
#include "documents/document_totals.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"

using namespace documents;

namespace {

// One input line: quantity, price and VAT code. The discount text goes through ParseDiscountText,
// so "10+5" is two chained percentages.
struct Line {
    double qta, prz, vat;
    // An empty text adds no discount; LineDiscountFactor gives 1 for a blank text.
    std::string discount = {};  // "10+5"
    std::string description = {};
};

// One row of the totals table: the lines, a header tweak and the expected figures read back from
// the header after RecalculateDocumentTotals.
struct TotalsCase {
    const char* name;
    std::vector<Line> lines;
    // A plain function pointer, so each case's setup must be a lambda without captures; cases that
    // need a global change (WithholdingEnabled, g_inpsRivalsa) write it directly.
    void (*setup)(Rec_TestFatt2v&);
    // Expected: slots (code, taxable) in order, then the totals.
    std::vector<std::pair<double, double>> vatSlots;
    double imponibile, imposta, nonSogg, fattura;
    double ritAcc, contrb;
};

// Setup for cases whose blank header is all they need.
void NoSetup(Rec_TestFatt2v&) {}

}  // namespace

// The pension fund type that the document's e-invoice data name decides whether the withholding takes
// the contribution; the e-invoice engine answers it in the program. Here: a professional fund's
// "contributo integrativo", which it never takes, unless a case makes it the INPS "rivalsa".
bool g_inpsRivalsa = false;

// Every test starts from the totals header of PrepareTotalsHeader, with the fund's answer set to
// "not taken" until a case says otherwise.
class DocumentTotalsTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        PrepareTotalsHeader();
        // Reset here because a case that sets it to true would otherwise leak into the next test.
        g_inpsRivalsa = false;
        // The hook reads the global at the moment the totals run, so a case may flip g_inpsRivalsa
        // in its setup after the lines are added.
        ContributionWithholdingHook = [](const Rec_TestFatt2v&) { return g_inpsRivalsa; };
    }
    // Appends each Line to the current document's line list in the order given; any lines already
    // there stay.
    void AddLines(const std::vector<Line>& lines) {
        for (const Line& in : lines) {
            Rec_DettFatt2v l;
            l.QTA1 = in.qta;
            l.PRZ = in.prz;
            l.IVA3 = in.vat;
            l.DSCR = in.description;
            // "Riga" is the label ParseDiscountText puts in its message when a discount text
            // cannot be read.
            ParseDiscountText(l.SC1, l.SC2, l.SC_3, "Riga", in.discount);
            AppendNewDocumentLine(l);
        }
    }
};

// Each expected figure follows from the lines. In the first case, 2×100 less 10% then 5% is 171 at
// 22%, 50 is at 10%, and 3×10 at code 0 is not subject, 30. Taxable is 171+50=221, VAT is
// 37.62+5=42.62, and the total is 221+42.62+30=293.62.
TEST_F(DocumentTotalsTest, TableOfDocuments) {
    const std::vector<TotalsCase> cases = {
        {"two rates and not subject",
         {{2, 100, 22, "10+5", ""}, {1, 50, 10, "", ""}, {3, 10, 0, "", ""}},
         NoSetup,
         {{22, 171}, {10, 50}},
         221, 42.62, 30, 293.62, 0, 0},
        {"split payment leaves VAT out of the total",
         {{2, 100, 22, "10+5", ""}, {1, 50, 10, "", ""}, {3, 10, 0, "", ""}},
         [](Rec_TestFatt2v& h) { h.SplitPaymentOk = true; },
         {{22, 171}, {10, 50}},
         221, 42.62, 30, 251.00, 0, 0},
        {"withholding 20% and contribution 4% at 22%",
         {{1, 1000, 22, "", ""}},
         [](Rec_TestFatt2v& h) {
             // Withholding 20% of the 1,000 fee is 200. The 4% contribution is 40 and joins the
             // 22% taxable (1,040, VAT 228.80), so the total is 1,040+228.80−200=1,068.80.
             WithholdingEnabled = true;
             h.PercRitAcc = 20;
             h.PercContrb3 = 4;
             h.IvaContrb3 = 22;
         },
         {{22, 1040}},
         1040, 228.80, 0, 1068.80, 200, 40},
        // The INPS "rivalsa" is part of the fee: 20% of 1,040.00.
        {"withholding 20% and INPS rivalsa 4% at 22%",
         {{1, 1000, 22, "", ""}},
         [](Rec_TestFatt2v& h) {
             // With the hook answering true, the withholding is 20% of 1,040=208, and the total
             // falls to 1,060.80.
             WithholdingEnabled = true;
             g_inpsRivalsa = true;
             h.PercRitAcc = 20;
             h.PercContrb3 = 4;
             h.IvaContrb3 = 22;
         },
         {{22, 1040}},
         1040, 228.80, 0, 1060.80, 208, 40},
        // A deducted contribution (negative percentage) is not part of the fee, whatever its fund.
        {"withholding 20% and a deducted contribution of 4%",
         {{1, 1000, 22, "", ""}},
         [](Rec_TestFatt2v& h) {
             // The 22% slot keeps only the 1,000. The total is 1,000+220−200−40=980, and
             // TotaleContrb still shows 40.
             WithholdingEnabled = true;
             g_inpsRivalsa = true;
             h.PercRitAcc = 20;
             // A negative percentage marks the contribution as deducted, so even with
             // g_inpsRivalsa true the withholding stays 20% of 1,000.
             h.PercContrb3 = -4;
             h.IvaContrb3 = 22;
         },
         {{22, 1000}},
         1000, 220, 0, 980, 200, 40},
        // A fixed withholding is an amount, not a percentage of anything.
        {"fixed withholding with an INPS rivalsa",
         {{1, 1000, 22, "", ""}},
         [](Rec_TestFatt2v& h) {
             WithholdingEnabled = true;
             g_inpsRivalsa = true;
             // A negative withholding percentage is read as a fixed amount of 50:
             // 1,040+228.80−50=1,218.80.
             h.PercRitAcc = -50;
             h.PercContrb3 = 4;
             h.IvaContrb3 = 22;
         },
         {{22, 1040}},
         1040, 228.80, 0, 1218.80, 50, 40},
        {"fixed withholding ignores the taxable amount",
         {{1, 300, 22, "", ""}},
         [](Rec_TestFatt2v& h) {
             WithholdingEnabled = true;
             // Fixed 50 on a 300 fee: 300+66−50=316, whatever the taxable amount.
             h.PercRitAcc = -50;
         },
         {{22, 300}},
         300, 66, 0, 316, 50, 0},
        {"stamp duty is not subject; transport 0,1 is 10% of the taxable",
         {{1, 100, 22, "", ""}},
         [](Rec_TestFatt2v& h) {
             // Stamp duty of 2 lands in TOT_NON_SOGG, not in a slot, and is added once to the
             // total.
             h.SPEBOLLI = 2;
             // A transport value below 1 is read as a fraction: 0.1×100=10 joins the 22% slot,
             // giving 110, VAT 24.20 and total 110+24.2+2=136.2.
             h.TrasportoDoc = 0.1;
             h.IVATRASP = 22;
         },
         {{22, 110}},
         110, 24.2, 2, 136.2, 0, 0},
        {"transport of 0,5 is an amount",
         {{1, 100, 22, "", ""}},
         [](Rec_TestFatt2v& h) {
             // Here 0.5 counts as an amount of half a unit: 100.5 taxable at 22% gives 22.11 VAT
             // and 122.61 total.
             h.TrasportoDoc = 0.5;
             h.IVATRASP = 22;
         },
         {{22, 100.5}},
         100.5, 22.11, 0, 122.61, 0, 0},
        {"exempt and code 100 lines",
         {{1, 100, -1, "", ""}, {1, 40, 100, "", ""}, {1, 100, 422, "", ""}},
         NoSetup,
         {{-1, 100}, {422, 100}},
         200, 22, 40, 262, 0, 0},
        {"locked total mode 3 adds the missing cent",
         {{1, 81.96, 22, "", ""}},  // 81,96 + 18,03 = 99,99
         [](Rec_TestFatt2v& h) { h.TpBloccaTot = 3; },
         {{22, 81.96}},
         81.96, 18.04, 0, 100.00, 0, 0},
        {"locked total mode 3 leaves 99,98 alone",
         {{1, 81.95, 22, "", ""}},  // 81,95 + 18,03 = 99,98
         [](Rec_TestFatt2v& h) { h.TpBloccaTot = 3; },
         {{22, 81.95}},
         81.95, 18.03, 0, 99.98, 0, 0},
        {"locked total mode 2 always adds the cent",
         {{1, 100, 22, "", ""}},
         [](Rec_TestFatt2v& h) { h.TpBloccaTot = 2; },
         {{22, 100}},
         100, 22.01, 0, 122.01, 0, 0},
        {"totals locked as typed are kept",
         {{1, 100, 22, "", ""}},
         [](Rec_TestFatt2v& h) {
             // Mode 1 keeps the typed totals untouched, even though they do not match the 100-unit
             // line. The slot check expects slot 1 empty.
             h.TpBloccaTot = 1;
             h.TOT_FATTURA = 5;
             h.TOT_IMPONIBILE = 4;
             h.TOT_IMPOSTA = 1;
         },
         {{0, 0}},
         4, 1, 0, 5, 0, 0},
        {"prices with VAT included",
         {{1, 122, 22, "", ""}},
         [](Rec_TestFatt2v&) { core::SalesPricesIncludeVat = true; },
         {{22, 100}},
         100, 22, 0, 122, 0, 0},
    };
    // The cases share one fixture, so each pass resets the header, the lines, the type parameters
    // and the VAT-included setting before its own setup runs.
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentHeader();
        FreeDocumentLines();
        ResetDocTypeParameters();
        // Reset because the last case turns it on and the fixture does not.
        core::SalesPricesIncludeVat = false;
        CurrentDocumentHeader.REC.TpBloccaTot = 0;
        CurrentDocumentHeader.REC.DAA = 2018;
        AddLines(c.lines);
        // Setup runs after the lines are added, so it can only change the header and globals, not
        // the lines.
        c.setup(CurrentDocumentHeader.REC);
        RecalculateDocumentTotals();
        const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        // Only the slots a case lists are checked; any later slot is left unchecked.
        for (size_t i = 0; i < c.vatSlots.size(); ++i) {
            EXPECT_EQ(h.ALQ_IVA[i], c.vatSlots[i].first) << "slot " << i + 1;
            EXPECT_NEAR(h.TOTALI_IMP[i], c.vatSlots[i].second, 1e-9) << "slot " << i + 1;
        }
        EXPECT_NEAR(h.TOT_IMPONIBILE, c.imponibile, 1e-9);
        EXPECT_NEAR(h.TOT_IMPOSTA, c.imposta, 1e-9);
        EXPECT_NEAR(h.TOT_NON_SOGG, c.nonSogg, 1e-9);
        EXPECT_NEAR(h.TOT_FATTURA, c.fattura, 1e-9);
        EXPECT_NEAR(h.TotaleRitAcc, c.ritAcc, 1e-9);
        EXPECT_NEAR(h.TotaleContrb, c.contrb, 1e-9);
    }
    // Turned off again so the last case's setting does not reach other tests.
    core::SalesPricesIncludeVat = false;
}

// 2×100=200 with 10% then 5% off is 200×0.9×0.95=171, so the 29 taken off is expected in
// TOT_SCONTOF.
TEST_F(DocumentTotalsTest, LineDiscountsGoToDiscountTotal) {
    AddLines({{2, 100, 22, "10+5", ""}});
    RecalculateDocumentTotals();
    EXPECT_NEAR(CurrentDocumentHeader.REC.TOTALI_IMP[0], 171, 1e-9);
    EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_SCONTOF, 29, 1e-9);
}

// A flat discount of 10 on a 122 total must bring the total to 112. The header percentage is
// expected near 10/122×100≈8.20%, within the loose tolerances asserted.
TEST_F(DocumentTotalsTest, FlatDiscountConvergesOnTheTarget) {
    AddLines({{1, 100, 22, "", ""}});  // 122 with VAT
    CurrentDocumentHeader.REC.ScontoForf3 = 10;
    RecalculateDocumentTotals();
    EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, 112, 0.005);
    EXPECT_NEAR(CurrentDocumentHeader.REC.ScontoPerc1, 10.0 / 122 * 100 * 1.0, 0.05);
}

// Codes 22, 10 and 4 fill slots 1–3. The code-0 line is not subject and takes no slot, so code 5
// lands in slot 4 (index 3) with no overflow.
TEST_F(DocumentTotalsTest, FourRatesFillTheSlotsAndAFifthIsRefused) {
    AddLines({{1, 100, 22, "", ""}, {1, 100, 10, "", ""}, {1, 100, 4, "", ""}, {1, 100, 0, "", ""},
              {1, 100, 5, "", ""}});
    RecalculateDocumentTotals();
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    EXPECT_EQ(h.ALQ_IVA[3], 5);
    EXPECT_FALSE(VatSummaryOverflow);
    // A sixth line with code 21 needs a fifth slot, which the header lacks, so VatSummaryOverflow
    // must be raised.
    AddLines({{1, 100, 21, "", ""}});
    RecalculateDocumentTotals();
    EXPECT_TRUE(VatSummaryOverflow);
    EXPECT_EQ(h.ALQ_IVA[3], 5);  // slot 4 keeps its own code and amount
    EXPECT_NEAR(h.TOTALI_IMP[3], 100, 1e-9);
}

// The codes a document needs in the four-slot summary: what decides whether it may be saved.
TEST_F(DocumentTotalsTest, GiftLinesAreFoundInAnyCase) {
    // Matching is case-insensitive and looks for "omaggio" anywhere in the text: "xxomaggioxx"
    // counts, while "omaggi" and a split "om aggio" do not.
    const std::pair<const char*, bool> cases[] = {
        {"Campione omaggio", true}, {"OMAGGIO", true}, {"in OmAgGiO al cliente", true}, {"omaggi", false},
        {"", false}, {"\xD2MAGGIO", false},  // an accented capital is not the word's letter
        {"om aggio", false}, {"xxomaggioxx", true}};
    TotalsSettings settings;
    settings.giftVat = true;
    for (const auto& [description, gift] : cases) EXPECT_EQ(IsGiftLine(description, settings), gift) << description;
    // With gift VAT off, no description is a gift line, not even the exact word.
    settings.giftVat = false;
    EXPECT_FALSE(IsGiftLine("omaggio", settings));
}

// VatSummaryCodes lists codes in first-seen order, lines first and then the charges.
// ReportTooManyVatCodes is expected to report, and raise kTooManyVatCodes, exactly when more than
// four codes come back.
TEST_F(DocumentTotalsTest, VatSummaryCodesCountWhatTakesASlot) {
    struct Case {
        const char* name;
        std::vector<VatSummaryUse> lines;
        void (*setup)(Rec_TestFatt2v&);
        std::vector<double> codes;
    };
    const std::vector<Case> cases = {
        {"not subject codes take no slot", {{1, 100, 22}, {1, 100, 0}, {1, 100, 100}, {1, 50, 22}}, NoSetup, {22}},
        {"unpriced lines take no slot", {{1, 0, 10}, {0, 100, 4}, {1, 100, 22}}, NoSetup, {22}},
        {"an exempt code is a code", {{1, 100, 22}, {1, 100, -1}}, NoSetup, {22, -1}},
        {"charges and contribution",
         {{1, 100, 22}},
         [](Rec_TestFatt2v& h) {
             // Transport 10 at code 10, other charges 5 at code 4 and a contribution at code 5
             // each add their code after the line's 22.
             h.TrasportoDoc = 10;
             h.IVATRASP = 10;
             h.SPEVARIE = 5;
             h.IVAVARIE = 4;
             h.PercContrb3 = 4;
             h.TotaleContrb = 4;
             h.IvaContrb3 = 5;
         },
         {22, 10, 4, 5}},
        {"a charge of zero brings no code",
         {{1, 100, 22}},
         [](Rec_TestFatt2v& h) { h.IVATRASP = 10; },
         {22}},
        {"five codes", {{1, 100, 22}, {1, 100, 10}, {1, 100, 4}, {1, 100, 5}, {1, 100, -1}}, NoSetup,
         {22, 10, 4, 5, -1}},
    };
    // Only the header is reset here; the lines are passed straight to VatSummaryCodes, so the
    // current document's line list plays no part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentHeader();
        c.setup(CurrentDocumentHeader.REC);
        EXPECT_EQ(VatSummaryCodes(c.lines, CurrentDocumentHeader.REC), c.codes);
        // Cleared so Contains below sees only what ReportTooManyVatCodes itself added.
        messages.Clear();
        EXPECT_EQ(ReportTooManyVatCodes(c.lines, CurrentDocumentHeader.REC), c.codes.size() > 4);
        EXPECT_EQ(messages.Contains(kTooManyVatCodes), c.codes.size() > 4);
    }
}

// The stamp keyword "bollo" is expected to match "BOLLO" inside the first header answer regardless
// of case. The duty of 2 is added as SPEBOLLI, giving 100+2=102 on a not-subject line.
TEST_F(DocumentTotalsTest, StampDutyFromKeywordAnswer) {
    StampDutyEnabled = true;
    StampDutyKeyword = "bollo";
    StampDutyAmount = 2;
    AddLines({{1, 100, 0, "", ""}});
    CurrentDocumentHeader.REC.RISPOSTE3[0] = "Con BOLLO virtuale";
    RecalculateDocumentTotals();
    EXPECT_EQ(CurrentDocumentHeader.REC.SPEBOLLI, 2);
    EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, 102, 1e-9);
}

// Percentages kept in four bytes in the header record (the document's extra discount, the contribution, the
// withholding) give, once the document is saved and opened again, the totals they gave when typed: the decimal
// typed, not its nearest float, whose tail moves a half cent on a large enough amount (1.505,00 at 2,7 % off is
// 1.464,365: 1.464,37; at 2,3 % it is 34,615: 34,62). The integrity check finds the stored totals sound.
TEST_F(DocumentTotalsTest, TypedPercentagesGiveTheSameTotalsAfterASaveAndAReload) {
    // `typed` reads the percentage back so the test can compare it exactly, before the save and
    // after the reload; `total` points at the header figure the percentage drives.
    struct Case {
        const char* name;
        void (*type)(Rec_TestFatt2v&);
        double (*typed)(const Rec_TestFatt2v&);
        double Rec_TestFatt2v::*total;
        double expected;
    };
    const Case cases[] = {
        {"extra document discount", [](Rec_TestFatt2v& h) { h.ScontoPercAgg = 2.7; },
         [](const Rec_TestFatt2v& h) { return h.ScontoPercAgg; }, &Rec_TestFatt2v::TOT_IMPONIBILE, 1464.37},
        {"contribution",
         [](Rec_TestFatt2v& h) {
             h.PercContrb3 = 2.3;
             h.IvaContrb3 = 22;
         },
         [](const Rec_TestFatt2v& h) { return h.PercContrb3; }, &Rec_TestFatt2v::TotaleContrb, 34.62},
        {"withholding", [](Rec_TestFatt2v& h) { h.PercRitAcc = 2.3; },
         [](const Rec_TestFatt2v& h) { return h.PercRitAcc; }, &Rec_TestFatt2v::TotaleRitAcc, 34.62},
    };
    // Needed for the withholding case; it stays on for the whole loop.
    WithholdingEnabled = true;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves under its own number (1, 2, 3), so no case reloads another's document.
        StartNewDocument(++number, 7);
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        h.NUM_FATT = number;
        h.DGG = 10;
        h.DMM = 3;
        h.DAA = 2018;
        h.DestFattNom1 = "Cliente 7";
        AddLines({{1, 1505, 22, "", "Impianto"}});
        c.type(h);
        // Read before the totals run, so the comparison after the reload checks the stored
        // percentage against the value as typed.
        const double typed = c.typed(h);
        RecalculateDocumentTotals();
        EXPECT_NEAR(h.*c.total, c.expected, 1e-9);
        // The total as worked out before saving; after the reload both the integrity check and a
        // fresh recalculation must give this same double.
        const double total = h.TOT_FATTURA;
        ASSERT_TRUE(SaveDocument(true));

        // Lines and header are cleared so LoadDocument must rebuild both from the saved files.
        FreeDocumentLines();
        ResetDocumentHeader();
        CurrentDocumentNumber = number;
        ASSERT_TRUE(LoadDocument());
        // An exact comparison: the reloaded percentage must be the same double as the one typed.
        EXPECT_EQ(c.typed(CurrentDocumentHeader.REC), typed);
        std::vector<Rec_DettFatt2v> lines;
        for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) lines.push_back(n->REC);
        double stored = 0, fromLines = 0;
        // `stored` and `fromLines` are output parameters; `fromLines` is the total worked out from
        // the reloaded lines.
        EXPECT_TRUE(StoredTotalsMatchLines(CurrentDocumentHeader.REC, lines, stored, fromLines));
        EXPECT_EQ(fromLines, total);
        RecalculateDocumentTotals();
        EXPECT_NEAR(CurrentDocumentHeader.REC.*c.total, c.expected, 1e-9);
        EXPECT_EQ(CurrentDocumentHeader.REC.TOT_FATTURA, total);
        FreeDocumentLines();
    }
}

// "10+5+2+3" folds into the first field as one percentage: 1−0.9×0.95×0.98×0.97=1−0.812763, about
// 18.7237%. The two integer fields are left at 0.
TEST_F(DocumentTotalsTest, DiscountTexts) {
    double first;
    int32_t second, third;
    ParseDiscountText(first, second, third, "Riga 1", "10+5+2+3");
    EXPECT_NEAR(first, 18.7237, 1e-4);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 0);
    // The second and third fields are integers, so 2.5 becomes 2 and 3.5 becomes 4, each rounded
    // to the even neighbour.
    ParseDiscountText(first, second, third, "Riga 2", "10%+2.5+3.5");
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 2);  // halves go to the even neighbour
    EXPECT_EQ(third, 4);
    // An unreadable first part gives 0 and a message naming the line label, while the readable "5"
    // still fills the second field.
    ParseDiscountText(first, second, third, "Riga 3", "abc+5");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 5);
    EXPECT_TRUE(messages.Contains("Riga 3 ha lo sconto errato"));
    EXPECT_EQ(LineDiscountFactor("x", "  "), 1);
    // All-zero discounts format as empty text. A zero first part is written out as "0+" when a
    // later part is set, so the round trip below puts 5 back in the second field.
    EXPECT_EQ(FormatDiscountText(0, 0, 0), "");
    EXPECT_EQ(FormatDiscountText(0, 5, 0), "0+5");
    EXPECT_EQ(FormatDiscountText(10, 5, 2), "10+5+2");
    ParseDiscountText(first, second, third, "r", FormatDiscountText(0, 5, 0));
    EXPECT_EQ(second, 5);
}

// Code 422 is expected to give the 22% rate, and codes 100 and −1 give no rate.
TEST_F(DocumentTotalsTest, VatRateOfCodes) {
    EXPECT_EQ(core::GetVatRateOfCode(22), 22);
    EXPECT_EQ(core::GetVatRateOfCode(422), 22);
    EXPECT_EQ(core::GetVatRateOfCode(100), 0);
    EXPECT_EQ(core::GetVatRateOfCode(-1), 0);
    // With no VAT in the document, mode 3 adds no cent even at 99.99; mode 1 adds none either.
    EXPECT_EQ(LockedTotalCent(3, 0, 99.99), 0);  // no VAT, no cent
    EXPECT_EQ(LockedTotalCent(1, 5, 99.99), 0);
}

// The settings of a document saved by an earlier version (its header keeps none) are found by the search
// however far they are from today's, and the figures they give are the saved ones when worked out whole; a
// document whose stored figures no combination gives matches none. Documents where every setting acts
// (gifts, exempt lines, header discounts, withholding, a contribution and transport, prices with VAT), each
// saved under settings that differ from today's in several places at once.
TEST_F(DocumentTotalsTest, AnEarlierVersionsSettingsAreFoundAndAFigureNoneGivesMatchesNone) {
    // Each document is saved under each settings row, and the stored header alone must be enough
    // for StoredTotalsMatchLines to find settings that give its figures.
    struct Document {
        const char* what;
        std::vector<Line> lines;
        std::function<void(Rec_TestFatt2v&)> fill;
    };
    const Document documents[] = {
        {"gift, exempt line, header discount, withholding",
         {{1, 100, 22, "", "Consulenza"}, {1, 50.55, 22, "", "Omaggio"}, {1, 200.4, -10, "", "Esente"}},
         [](Rec_TestFatt2v& h) {
             h.ScontoPerc1 = 10;
             h.PercRitAcc = 20;
         }},
        {"prices of three decimals, discounted lines",
         {{3, 1.235, 22, "10"}, {2.5, 7.515, 10, "5+2"}},
         {}},
        {"contribution, transport and withholding",
         {{1.5, 333.33, 22}, {1, 12.5, 4}},
         [](Rec_TestFatt2v& h) {
             h.PercRitAcc = 20;
             h.PercContrb3 = 4;
             h.IvaContrb3 = 22;
             h.TrasportoDoc = 12.345;
             h.IVATRASP = 22;
         }},
    };
    // Each row changes several settings at once away from today's, starting from
    // TodaysTotalsSettings.
    struct Saved {
        const char* what;
        std::function<void(TotalsSettings&)> set;
    };
    const Saved savedUnder[] = {
        {"whole amounts, totals of three decimals, gifts and header discounts",
         [](TotalsSettings& s) {
             s.amountFormatCode = 1;
             s.totalsFormatCode = 15;
             s.giftVat = true;
             s.addHeaderDiscountsToLines = true;
         }},
        {"prices with VAT, hidden decimals kept, withholding not on exempt lines",
         [](TotalsSettings& s) {
             s.pricesIncludeVat = true;
             s.truncateHiddenDecimals = false;
             s.withholding = true;
             s.withholdingIncludesExemptLines = false;
         }},
        {"amounts of one decimal, withholding, header discounts",
         [](TotalsSettings& s) {
             s.amountFormatCode = 22;
             s.withholding = true;
             s.addHeaderDiscountsToLines = true;
         }},
    };
    // Turned off before the snapshot below, so today's settings reflect withholding off.
    WithholdingEnabled = false;
    const TotalsSettings today = TodaysTotalsSettings();
    // Figures agree when they differ by less than half a cent.
    const auto same = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    for (const Document& d : documents) {
        for (const Saved& saved : savedUnder) {
            SCOPED_TRACE(std::string(d.what) + ", saved under " + saved.what);
            std::vector<Rec_DettFatt2v> lines;
            // Each pass builds a fresh copy of the lines, because a save below may overwrite them
            // with rounded values.
            for (const Line& in : d.lines) {
                Rec_DettFatt2v& l = lines.emplace_back();
                l.QTA1 = in.qta;
                l.PRZ = in.prz;
                l.IVA3 = in.vat;
                l.DSCR = in.description;
                ParseDiscountText(l.SC1, l.SC2, l.SC_3, "Riga", in.discount);
            }
            // Worked out on a copy of the lines; a save keeps the lines as the totals left them (prices and
            // quantities rounded where hidden decimals are cut).
            const auto totalled = [&lines](Rec_TestFatt2v header, const TotalsSettings& s, bool save = false) {
                // A vector of linked nodes stands in for the document's line list; its size never
                // changes, so the Pasucc pointers stay valid. Every document has at least one
                // line, so &nodes[0] exists.
                std::vector<ARTC> nodes(lines.size());
                for (size_t i = 0; i < lines.size(); ++i) {
                    nodes[i].REC = lines[i];
                    nodes[i].Pasucc = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
                }
                EXPECT_TRUE(RecalculateTotals(header, &nodes[0], s));
                // Only a save copies the worked lines back, so later trials start from the lines
                // as stored.
                for (size_t i = 0; save && i < lines.size(); ++i) lines[i] = nodes[i].REC;
                return header;
            };
            Rec_TestFatt2v header;
            header.DAA = 2018;
            if (d.fill) d.fill(header);
            TotalsSettings under = today;
            saved.set(under);
            // `header` becomes the saved document: its totals are the ones worked out under
            // `under`, and `lines` are the lines as that pass left them.
            header = totalled(header, under, true);
            // Makes sure the settings row really changes the total, so a match cannot come from
            // today's settings alone.
            ASSERT_FALSE(same(totalled(header, today).TOT_FATTURA, header.TOT_FATTURA)) << "today's give the same";

            double stored = 0, fromLines = 0;
            std::optional<TotalsSettings> found;
            // `found` receives the settings the search settles on, and the test then works the
            // whole document out again under them.
            ASSERT_TRUE(StoredTotalsMatchLines(header, lines, stored, fromLines, &found));
            ASSERT_TRUE(found.has_value());
            const auto agree = [&same](const Rec_TestFatt2v& a, const Rec_TestFatt2v& b) {
                return same(a.TOT_FATTURA, b.TOT_FATTURA) && same(a.TOT_IMPONIBILE, b.TOT_IMPONIBILE) &&
                       same(a.TOT_IMPOSTA, b.TOT_IMPOSTA) && same(a.TOT_NON_SOGG, b.TOT_NON_SOGG);
            };
            // The settings found must reproduce all four stored figures within half a cent, not
            // just the total.
            EXPECT_TRUE(agree(totalled(header, *found), header)) << "the settings found give other figures";

            // A cent more on the total or the VAT: where a combination gives it, worked out whole it does.
            for (double Rec_TestFatt2v::*figure : {&Rec_TestFatt2v::TOT_FATTURA, &Rec_TestFatt2v::TOT_IMPOSTA}) {
                Rec_TestFatt2v spoilt = header;
                spoilt.*figure += 0.01;
                if (StoredTotalsMatchLines(spoilt, lines, stored, fromLines, &found)) {
                    ASSERT_TRUE(found.has_value());
                    EXPECT_TRUE(agree(totalled(spoilt, *found), spoilt)) << "a match the whole pass does not give";
                }
            }
            // A not-subject amount no line and no charge brings: no combination gives it.
            Rec_TestFatt2v spoilt = header;
            // Five more not subject, with the total raised by the same 5 so the sum stays
            // consistent. No line or charge can bring this amount, so no settings may match.
            spoilt.TOT_NON_SOGG += 5;
            spoilt.TOT_FATTURA += 5;
            EXPECT_FALSE(StoredTotalsMatchLines(spoilt, lines, stored, fromLines, &found));
            // A failed search must also leave `found` empty.
            EXPECT_EQ(found, std::nullopt);
        }
    }
}

// The search for an earlier version's settings skips the combinations it can tell will not match, and gives the
// verdict the full search gives: every combination of its settings (each flag both ways, the fund's answer both
// ways, every rounding tried for amounts and for totals, prices and quantities to the decimals that keep them)
// worked out whole. Documents that take the shortcuts (nothing joins the slots after the lines, no gift line)
// and documents that cannot (charges, withholding, a flat discount), each saved under settings away from
// today's, then spoilt by a cent of total or VAT and by a not-subject amount no line brings.
TEST_F(DocumentTotalsTest, TheSearchForAnEarlierVersionsSettingsGivesTheFullSearchsVerdict) {
    // Each document is saved under each row, then checked unspoilt and with three kinds of
    // spoiling. Every time, the search's verdict must equal the result of the brute-force loop
    // below.
    struct Document {
        const char* what;
        std::vector<Line> lines;
        std::function<void(Rec_TestFatt2v&)> fill;
    };
    const Document documents[] = {
        {"lines alone at two rates, a price of every decimal",
         {{3, 12.34, 22, "", "Vite"}, {7, 0.85, 22, "", "Dado"}, {100, 10.0 / 3, 10, "", "Tassello"}},
         {}},
        {"a gift line, prices of three decimals",
         {{4, 1.235, 22, "", "Rondella"}, {1, 9.5, 22, "", "Omaggio cliente"}, {3, 2.005, 4, "", "Libro"}},
         {}},
        {"not-subject and exempt lines, a header discount",
         {{1, 80.15, 0, "", "Bollo"}, {2, 45.5, -10, "", "Esente"}, {1, 120.4, 22, "10", "Posa"}},
         [](Rec_TestFatt2v& h) { h.ScontoPerc1 = 5; }},
        {"contribution, transport and withholding",
         {{1.5, 333.33, 22}, {1, 12.5, 4}},
         [](Rec_TestFatt2v& h) {
             h.PercRitAcc = 20;
             h.PercContrb3 = 4;
             h.IvaContrb3 = 22;
             h.TrasportoDoc = 12.345;
             h.IVATRASP = 22;
         }},
        {"a flat discount",
         {{2, 99.99, 22, "", "Quadro"}, {1, 15.25, 10}},
         [](Rec_TestFatt2v& h) { h.ScontoForf3 = 10; }},
        {"lines alone, the total and a rate's taxable amount rounded by hand",
         {{3, 12.34, 22, "", "Vite"}, {100, 10.0 / 3, 10, "5", "Tassello"}},
         [](Rec_TestFatt2v& h) {
             h.ArrotTotDoc = 0.03;
             h.ArrotVentIva[0] = -0.02;
         }},
        {"a withholding, an exempt and a gift line",
         {{2, 150.55, 22, "10", "Consulenza"}, {1, 40.4, -10, "", "Esente"}, {1, 30, 22, "", "Omaggio"}},
         [](Rec_TestFatt2v& h) { h.PercRitAcc = 20; }},
        {"a withholding of a fixed amount",
         {{3, 99.99, 22, "", "Perizia"}, {1, 12.345, 4}},
         [](Rec_TestFatt2v& h) { h.PercRitAcc = -50; }},
        {"lines alone, in split payment",
         {{4, 18.35, 22, "", "Cavo"}, {2, 7.2, 10}},
         [](Rec_TestFatt2v& h) { h.SplitPaymentOk = true; }},
        {"lines alone, a total locked with its cent",
         {{7, 0.85, 22, "", "Dado"}, {1, 9.5, 22, "", "Omaggio cliente"}},
         [](Rec_TestFatt2v& h) { h.TpBloccaTot = 2; }},
    };
    // The first row is today's settings unchanged; each later row moves a few settings at once.
    const std::function<void(TotalsSettings&)> savedUnder[] = {
        [](TotalsSettings&) {},
        [](TotalsSettings& s) {
            s.amountFormatCode = 1;
            s.totalsFormatCode = 18;
        },
        [](TotalsSettings& s) {
            s.pricesIncludeVat = true;
            s.giftVat = true;
            s.withholding = true;
        },
        [](TotalsSettings& s) {
            s.truncateHiddenDecimals = false;
            s.addHeaderDiscountsToLines = true;
            s.withholdingIncludesExemptLines = false;
        },
        [](TotalsSettings& s) {
            s.amountFormatCode = 22;
            s.totalsFormatCode = 15;
            s.withholding = true;
        },
        [](TotalsSettings& s) { s.totalsFormatCode = 1; },
    };
    WithholdingEnabled = false;
    const TotalsSettings today = TodaysTotalsSettings();
    // The rounding codes tried for totals and amounts, today's two first. A code listed twice only
    // repeats a trial.
    const std::vector<int> roundings = {today.amountFormatCode, today.totalsFormatCode, 12, 15, 18, 1, 22, 27, 31};
    // Returns a rounding code that leaves every value unchanged, preferring today's, then the
    // first such code in `roundings`, and falling back to today's when none fits.
    const auto keeping = [&roundings](int todays, const std::vector<double>& values) {
        const auto keeps = [&values](int code) {
            for (double v : values)
                if (std::fabs(core::RoundByTypeCode(code, true, v) - v) > 1e-9 * std::max(1.0, std::fabs(v)))
                    return false;
            return true;
        };
        if (keeps(todays)) return todays;
        for (int code : roundings)
            if (keeps(code)) return code;
        return todays;
    };
    const auto same = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    const auto agree = [&same](const Rec_TestFatt2v& a, const Rec_TestFatt2v& b) {
        return same(a.TOT_FATTURA, b.TOT_FATTURA) && same(a.TOT_IMPONIBILE, b.TOT_IMPONIBILE) &&
               same(a.TOT_IMPOSTA, b.TOT_IMPOSTA) && same(a.TOT_NON_SOGG, b.TOT_NON_SOGG);
    };
    bool TotalsSettings::*const flags[] = {&TotalsSettings::pricesIncludeVat, &TotalsSettings::truncateHiddenDecimals,
                                           &TotalsSettings::addHeaderDiscountsToLines, &TotalsSettings::giftVat,
                                           &TotalsSettings::withholding,
                                           &TotalsSettings::withholdingIncludesExemptLines};
    for (const Document& d : documents) {
        for (size_t under = 0; under < std::size(savedUnder); ++under) {
            std::vector<Rec_DettFatt2v> lines;
            for (const Line& in : d.lines) {
                Rec_DettFatt2v& l = lines.emplace_back();
                l.QTA1 = in.qta;
                l.PRZ = in.prz;
                l.IVA3 = in.vat;
                l.DSCR = in.description;
                ParseDiscountText(l.SC1, l.SC2, l.SC_3, "Riga", in.discount);
            }
            // Worked out whole on a copy of the lines; a save keeps the lines as the totals left them.
            const auto totalled = [&lines](Rec_TestFatt2v header, const TotalsSettings& s, bool* overflow = nullptr,
                                           bool save = false) {
                std::vector<ARTC> nodes(lines.size());
                for (size_t i = 0; i < lines.size(); ++i) {
                    nodes[i].REC = lines[i];
                    nodes[i].Pasucc = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
                }
                // RecalculateTotals returns false when the figures do not fit, reported here as an
                // overflow.
                const bool fits = RecalculateTotals(header, &nodes[0], s);
                if (overflow) *overflow = !fits;
                for (size_t i = 0; save && i < lines.size(); ++i) lines[i] = nodes[i].REC;
                return header;
            };
            Rec_TestFatt2v saved;
            saved.DAA = 2018;
            if (d.fill) d.fill(saved);
            TotalsSettings settings = today;
            savedUnder[under](settings);
            saved = totalled(saved, settings, nullptr, true);
            std::vector<double> prices, quantities;
            for (const Rec_DettFatt2v& l : lines) {
                prices.push_back(l.PRZ);
                quantities.push_back(l.QTA1);
            }
            // Prices and quantities as the save left them. The codes chosen keep them unchanged,
            // so trials that cut hidden decimals do not alter the lines again.
            const int priceCode = keeping(today.priceFormatCode, prices);
            const int quantityCode = keeping(today.quantityFormatCode, quantities);
            // The fund's answer only matters with a positive withholding, a positive contribution
            // and an empty sFattutaPa. Only then is the seventh bit of `flips` used, doubling the
            // trials to 128.
            const bool fund = saved.sFattutaPa.empty() && saved.PercRitAcc > 0 && saved.PercContrb3 > 0;
            for (const auto& [spoilt, by] : std::initializer_list<std::pair<double Rec_TestFatt2v::*, double>>{
                     {nullptr, 0},
                     {&Rec_TestFatt2v::TOT_FATTURA, 0.01},
                     {&Rec_TestFatt2v::TOT_IMPOSTA, 0.01},
                     {&Rec_TestFatt2v::TOT_NON_SOGG, 5}}) {
                // The first entry leaves the header as saved. A TOT_NON_SOGG spoil also raises
                // TOT_FATTURA by the same 5.
                Rec_TestFatt2v header = saved;
                if (spoilt) header.*spoilt += by;
                if (spoilt == &Rec_TestFatt2v::TOT_NON_SOGG) header.TOT_FATTURA += by;
                SCOPED_TRACE(std::string(d.what) + ", saved under settings " + std::to_string(under) +
                             (spoilt ? ", spoilt" : ""));
                bool full = false;
                for (int totalsCode : roundings) {
                    for (int amountCode : roundings) {
                        // Bits 0–5 of `flips` each turn one flag the other way from today's. Once
                        // any trial agrees, `!full` stops this loop at once and every later one on
                        // entry.
                        for (unsigned flips = 0; flips < (fund ? 128u : 64u) && !full; ++flips) {
                            TotalsSettings trial = today;
                            trial.totalsFormatCode = totalsCode;
                            trial.amountFormatCode = amountCode;
                            for (size_t i = 0; i < std::size(flags); ++i)
                                if ((flips >> i) & 1u) trial.*flags[i] = !(trial.*flags[i]);
                            if (fund) trial.defaultFundWithheld = (flips >> 6) & 1u;
                            // Hidden-decimal codes are set only when the trial truncates them,
                            // since that is when they act on the lines.
                            if (trial.truncateHiddenDecimals) {
                                trial.priceFormatCode = priceCode;
                                trial.quantityFormatCode = quantityCode;
                            }
                            bool overflow = false;
                            const Rec_TestFatt2v worked = totalled(header, trial, &overflow);
                            // A trial that overflows also counts as a match for the search.
                            full = overflow || agree(worked, header);
                        }
                    }
                }
                double stored = 0, fromLines = 0;
                std::optional<TotalsSettings> found;
                // The search must say "match" exactly when some combination in the full loop does.
                EXPECT_EQ(StoredTotalsMatchLines(header, lines, stored, fromLines, &found), full);
                // Whatever the search returns, worked out whole, must give the stored figures.
                if (found) EXPECT_TRUE(agree(totalled(header, *found), header)) << "a match the whole pass does not give";
            }
        }
    }
}
