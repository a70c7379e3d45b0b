// The lines window's quick totals and the assignment of a wanted document total, without the window.
#include <cmath>
#include <vector>

#include "core/system_settings.h"
#include "document_test_support.h"
#include "documents/document_totals.h"
#include "documents/line_editing.h"
#include "documents/lines_totals.h"
#include "documents/type_parameters.h"

using namespace documents;

namespace {

// One row of the quick-totals table: the lines typed, a setup that fills only the header fields
// the row needs, then the five figures expected from ComputeQuickTotals and the total expected
// from QuickDocumentTotal.
struct QuickCase {
    const char* name;
    std::vector<QuickTotalsLine> lines;
    // Each row's setup gets a fresh header. It is a plain function pointer, so only lambdas that
    // capture nothing can fill it.
    void (*setup)(Rec_TestFatt2v&);
    double taxable, vat, discounts, notSubject, withholding, total;
};

// The arguments fill the QuickTotalsLine in field order. The row "line discount" shows the factor
// at work: 1 x 200 with factor 0.9 gives a taxable of 180 and discounts of 20.
QuickTotalsLine L(double q, double p, double code, double factor = 1, bool gift = false) {
    return {q, p, code, factor, gift};
}

class LinesTotalsTest : public DocumentTest {
protected:
    // The base setup comes first. VatCentAdjust is then cleared, so no test starts with the VAT
    // cent already applied.
    void SetUp() override {
        DocumentTest::SetUp();
        PrepareTotalsHeader();
        VatCentAdjust = false;
    }
};

}  // namespace

TEST_F(LinesTotalsTest, QuickTotalsOfTypedLinesAndHeaderCharges) {
    // Each expected total is taxable + vat + notSubject - withholding, except with split payment,
    // where the VAT stays in t.vat but leaves the total. For example: 100 + 22 + 30 = 152, and 200
    // + 22 + 100 - 60 = 262, where 60 is 20% of 300. In the gift row, the 50 at code 122 adds only
    // its 22%, 11, to the VAT: 22 + 11 = 33.
    const QuickCase cases[] = {
        {"vat and not subject", {L(2, 50, 22), L(1, 30, 0)}, [](Rec_TestFatt2v&) {}, 100, 22, 0, 30, 0, 152},
        {"line discount", {L(1, 200, 10, 0.9)}, [](Rec_TestFatt2v&) {}, 180, 18, 20, 0, 0, 198},
        {"gift adds its vat only", {L(1, 100, 22), L(1, 50, 122, 1, true)}, [](Rec_TestFatt2v&) {}, 100, 33, 0, 0, 0,
         133},
        {"transport below 0.5 is a share of the taxable", {L(1, 100, 22)},
         [](Rec_TestFatt2v& h) {
             // A value below 0.5 is read as a share of the taxable: 10% of 100 is 10, taxed at
             // IVATRASP 22 for 2.2. That makes the taxable 110 and the VAT 24.2.
             h.TrasportoDoc = 0.1;
             h.IVATRASP = 22;
         },
         110, 24.2, 0, 0, 0, 134.2},
        {"transport 12 is an amount; stamp duty not subject", {L(1, 100, 22)},
         [](Rec_TestFatt2v& h) {
             // A value of 12 is an amount: taxable 112, VAT 22 + 2.64. SPEBOLLI 2 lands in not
             // subject, so the total is 112 + 24.64 + 2 = 138.64.
             h.TrasportoDoc = 12;
             h.IVATRASP = 22;
             h.SPEBOLLI = 2;
         },
         112, 24.64, 0, 2, 0, 138.64},
        {"fixed withholding", {L(1, 100, 22)}, [](Rec_TestFatt2v& h) { h.PercRitAcc = -50; }, 100, 22, 0, 0, 50, 72},
        // The quick estimate withholds on everything typed, the exempt line (code -1) and the not
        // subject line included.
        {"withholding on all typed amounts", {L(1, 100, 22), L(1, 100, -1), L(1, 100, 0)},
         [](Rec_TestFatt2v& h) { h.PercRitAcc = 20; }, 200, 22, 0, 100, 60, 262},
        {"split payment leaves the vat out", {L(1, 100, 22)}, [](Rec_TestFatt2v& h) { h.SplitPaymentOk = true; }, 100,
         22, 0, 0, 0, 100},
        // As the saved totals round: the line's amount 3,705 to 3,71, the rate's VAT on that to 0,82.
        {"each line's amount and each rate's vat rounded", {L(1.5, 2.47, 22)}, [](Rec_TestFatt2v&) {}, 3.71, 0.82, 0,
         0, 0, 4.53},
        {"the vat of a rate taken once on its lines' sum", {L(1, 0.05, 22), L(1, 0.05, 22), L(1, 0.05, 22)},
         [](Rec_TestFatt2v&) {}, 0.15, 0.03, 0, 0, 0, 0.18},
    };
    // Every row starts from a default header and is computed for the year 2018.
    for (const QuickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rec_TestFatt2v h;
        c.setup(h);
        const QuickTotals t = ComputeQuickTotals(c.lines, h, 2018, TodaysTotalsSettings());
        // A tolerance of 1e-9 means every rounded figure must match to the cent exactly.
        EXPECT_NEAR(t.taxable, c.taxable, 1e-9);
        EXPECT_NEAR(t.vat, c.vat, 1e-9);
        EXPECT_NEAR(t.discounts, c.discounts, 1e-9);
        EXPECT_NEAR(t.notSubject, c.notSubject, 1e-9);
        EXPECT_NEAR(t.withholding, c.withholding, 1e-9);
        EXPECT_NEAR(QuickDocumentTotal(t, h, TodaysTotalsSettings()), c.total, 1e-9);
    }
}

// A contribution of 4% on 100 gives 4. Before 2015 the header's IvaContrb3 takes
// ContributionVatCode and the 4 joins the taxable, making 104. From 2015 the code stays 0 and the
// 4 goes to not subject.
TEST_F(LinesTotalsTest, QuickContributionGoesIntoTheHeaderWithItsDefaultVatBefore2015) {
    const int years[] = {2014, 2018};
    for (int year : years) {
        SCOPED_TRACE(year);
        Rec_TestFatt2v h;
        h.PercContrb3 = 4;
        const QuickTotals t = ComputeQuickTotals({L(1, 100, 22)}, h, year, TodaysTotalsSettings());
        EXPECT_NEAR(t.contribution, 4, 1e-9);
        // QuickTaxable, QuickVat and QuickNotSubject are read only after StoreQuickTotals has run.
        StoreQuickTotals(t, h);
        EXPECT_NEAR(h.TotaleContrb, 4, 1e-9);
        if (year < 2015) {
            EXPECT_EQ(h.IvaContrb3, static_cast<float>(ContributionVatCode));
            EXPECT_NEAR(QuickTaxable, 104, 1e-9);
            // The VAT is 22 on the line plus ContributionVatCode percent of the 4 of contribution.
            EXPECT_NEAR(QuickVat, 22 + 4 * ContributionVatCode / 100, 1e-9);
        } else {
            EXPECT_EQ(h.IvaContrb3, 0);
            EXPECT_NEAR(QuickTaxable, 100, 1e-9);
            EXPECT_NEAR(QuickNotSubject, 4, 1e-9);  // code 0: the contribution is not subject
        }
    }
}

// The running estimate withholds on the contribution when the document's fund type makes it part of the
// fee (the INPS "rivalsa"), as the stored totals do: 20% of 1,000.00 and its 40.00.
TEST_F(LinesTotalsTest, QuickWithholdingTakesTheContributionOfAFundWhoseContributionIsWithheld) {
    // The flag is static so the hook, a lambda that captures nothing, can read it. Setting it
    // before each pass switches the hook's answer.
    static bool withheld = false;
    ContributionWithholdingHook = [](const Rec_TestFatt2v&) { return withheld; };
    WithholdingEnabled = true;
    // Without the fund's contribution, 20% of 1000 gives 200. With it, 20% of 1040 gives 208.
    // Either way the total is 1040 plus 228.80 of VAT (22% of 1040) minus the withholding.
    for (const auto& [fundWithheld, withholding] : {std::pair{false, 200.0}, std::pair{true, 208.0}}) {
        SCOPED_TRACE(fundWithheld);
        withheld = fundWithheld;
        Rec_TestFatt2v h;
        h.PercRitAcc = 20;
        h.PercContrb3 = 4;
        h.IvaContrb3 = 22;
        const QuickTotals t = ComputeQuickTotals({L(1, 1000, 22)}, h, 2018, TodaysTotalsSettings());
        EXPECT_NEAR(t.contribution, 40, 1e-9);
        EXPECT_NEAR(t.withholding, withholding, 1e-9);
        EXPECT_NEAR(QuickDocumentTotal(t, h, TodaysTotalsSettings()), 1040 + 228.80 - withholding, 1e-9);
    }
}

TEST_F(LinesTotalsTest, QuickTotalsTakeVatOutOfInclusivePrices) {
    // With inclusive prices, 122 at code 22 splits into 100 taxable and 22 VAT.
    core::SalesPricesIncludeVat = true;
    const QuickTotals t = ComputeQuickTotals({L(1, 122, 22)}, Rec_TestFatt2v{}, 2018, TodaysTotalsSettings());
    EXPECT_NEAR(t.taxable, 100, 1e-9);
    EXPECT_NEAR(t.vat, 22, 1e-9);
}

namespace {

// Each entry is one document line: quantity, price, VAT code, discount percent and description.
struct AssignLine {
    double q, p, vat, discount;
    const char* description;
};

// The request's inputs come first, then the outcome expected after AssignTotalToLines.
struct AssignCase {
    const char* name;
    std::vector<AssignLine> lines;
    double wanted;
    bool currentLineOnly;
    int currentLine;
    bool vatCentOption;
    int pick;  // what the random pick answers
    // Expected.
    std::vector<double> prices;
    std::vector<bool> changed;
    double total;
    double remaining;
    bool vatCentAdjust;
    // This is the number of times pickLine is expected to be called.
    int picks;
};

}  // namespace

TEST_F(LinesTotalsTest, AssignTotalChangesPricesUntilTheTotalIsReached) {
    // currentLine counts from 1. With "current line only", the first line goes to 22.5, so 4 x
    // 22.5 + 10 = 100. In the gift row, A becomes 21.2 and the gift's 22% of 40, 8.8, makes up the
    // 30. In the 99-cent row, 3 x 27.32 x 1.22 = 99.99 rounds up to 100 without setting
    // VatCentAdjust. The remaining figure is wanted minus the total reached, for example 10 - 40 =
    // -30.
    const AssignCase cases[] = {
        {"current line only", {{4, 25, 0, 0, "A"}, {1, 10, 0, 0, "B"}}, 100, true, 1, false, 0,
         {22.5, 10}, {true, false}, 100, 0, false, 0},
        {"shares on every line", {{1, 60, 0, 0, "A"}, {1, 40, 0, 0, "B"}}, 80, false, 0, false, 0,
         {48, 32}, {true, true}, 80, 0, false, 0},
        {"gift and fully discounted lines keep their price",
         {{1, 60, 0, 0, "A"}, {1, 40, 122, 0, "X - OMAGGIO"}, {1, 40, 0, 100, "C"}}, 30, false, 0, false, 0,
         {21.2, 40, 40}, {true, false, false}, 30, 0, false, 0},
        // 3 x price with VAT 22 gives 95.01 or 95.04, never 95.02; the random retries cannot help.
        {"unreachable without the vat cent", {{3, 30, 22, 0, "A"}, {1, 10, 22, 100, "B"}}, 95.02, false, 0, false, 0,
         {25.96, 10}, {true, false}, 95.01, 0.01, false, 3},
        {"the vat cent closes the last cent", {{3, 30, 22, 0, "A"}, {1, 10, 22, 100, "B"}}, 95.02, false, 0, true, 0,
         {25.96, 10}, {true, false}, 95.02, 0, true, 3},
        // The cent is tried on the line picked last: a line that cannot change leaves the cent off.
        {"the vat cent on a line that cannot change",
         {{3, 30, 22, 0, "A"}, {1, 10, 22, 100, "B"}, {1, 10, 22, 100, "C"}}, 95.02, false, 0, true, 2,
         {25.96, 10, 10}, {true, false, false}, 95.01, 0.01, false, 3},
        // The pick is a number in 0..n-1 with 0 taken as the first line: with two lines both answers
        // retry the first.
        {"the pick of 1 of 2 is the first line", {{3, 30, 22, 0, "A"}, {1, 10, 22, 100, "B"}}, 95.02, false, 0,
         true, 1, {25.96, 10}, {true, false}, 95.02, 0, true, 3},
        // A total ending in 99 cents takes the cent by itself when the box is ticked.
        {"a total of 99 cents rounds up", {{3, 30, 22, 0, "A"}, {1, 10, 22, 100, "B"}}, 100, false, 0, true, 0,
         {27.32, 10}, {true, false}, 100, 0, false, 0},
        {"not adjustable current line", {{1, 60, 0, 100, "A"}, {1, 40, 0, 0, "B"}}, 10, true, 1, false, 0,
         {60, 40}, {false, false}, 40, -30, false, 0},
    };
    // Lines, header and VatCentAdjust are reset on every pass, since an earlier case may have set
    // the cent.
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreeDocumentLines();
        ResetDocumentHeader();
        CurrentDocumentHeader.REC.DAA = 2018;
        VatCentAdjust = false;
        for (const AssignLine& in : c.lines) {
            Rec_DettFatt2v l;
            l.QTA1 = in.q;
            l.PRZ = in.p;
            l.IVA3 = in.vat;
            l.SC1 = in.discount;
            l.DSCR = in.description;
            AppendNewDocumentLine(l);
        }
        // GiftVatEnabled is turned on so the gift line's VAT counts toward the total.
        core::GiftVatEnabled = true;
        TotalAssignment request;
        request.wanted = c.wanted;
        request.adjustPrice = true;
        request.currentLineOnly = c.currentLineOnly;
        request.currentLine = c.currentLine;
        request.vatCentOption = c.vatCentOption;
        int picks = 0;
        // pickLine must be asked with the line count. Each call is counted and answered with the
        // row's pick.
        request.pickLine = [&](int n) {
            EXPECT_EQ(n, static_cast<int>(c.lines.size()));
            ++picks;
            return c.pick;
        };
        const TotalAssignmentResult result = AssignTotalToLines(request);
        std::vector<double> prices;
        // The lines are read in document order by following Pasucc until null.
        for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) prices.push_back(n->REC.PRZ);
        // ASSERT stops the case before indexing if the line counts differ.
        ASSERT_EQ(prices.size(), c.prices.size());
        for (size_t i = 0; i < prices.size(); ++i) EXPECT_NEAR(prices[i], c.prices[i], 1e-9) << "line " << i + 1;
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, c.total, 1e-9);
        EXPECT_NEAR(result.remaining, c.remaining, 1e-9);
        EXPECT_EQ(VatCentAdjust, c.vatCentAdjust);
        // TpBloccaTot is 0 without the option, 2 when the cent was applied, and 3 when the option
        // was ticked but the cent was not used.
        EXPECT_EQ(CurrentDocumentHeader.REC.TpBloccaTot, c.vatCentOption ? (c.vatCentAdjust ? 2 : 3) : 0);
        EXPECT_EQ(picks, c.picks);
    }
}

// Editing an amount with "lo Sconto" chosen: the discount that brings quantity x price down to it.
TEST_F(LinesTotalsTest, DiscountReachingAnAmount) {
    // The discount comes out as (1 - amount / (q x p)) x 100. For example, 75 of 100 gives 25, and
    // 110 gives -10. With a zero quantity or price the answer is 0.
    struct Case {
        double q, p, amount, discount;
    } const cases[] = {
        {1, 100, 90, 10},     // a discount, never the -11.1 % of the inverse ratio
        {2, 50, 75, 25},
        {1, 100, 110, -10},   // above the gross amount: a surcharge
        {1, 100, 0, 100},
        {1, 100, 100, 0},
        {0, 100, 50, 0},      // no quantity: no discount can reach it
        {3, 0, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.q << " x " << c.p << " -> " << c.amount);
        EXPECT_NEAR(DiscountReachingAmount(c.q, c.p, c.amount), c.discount, 1e-9);
    }
}

// The assignment by discount reaches its total and leaves the prices alone.
TEST_F(LinesTotalsTest, AssignTotalByDiscountLowersTheLinesToTheTotal) {
    // Setting adjustPrice to false assigns by discount. Bringing 100 down to 90 puts 10% on each
    // line. The first line alone must lose 10 of its 60, which is 16.666…%.
    struct Case {
        const char* name;
        double wanted;
        bool currentLineOnly;
        std::vector<double> discounts;
    } const cases[] = {
        {"shares on every line", 90, false, {10, 10}},
        {"current line only", 90, true, {16.67, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeDocumentLines();
        ResetDocumentHeader();
        CurrentDocumentHeader.REC.DAA = 2018;
        for (const double price : {60.0, 40.0}) {
            Rec_DettFatt2v l;
            l.QTA1 = 1;
            l.PRZ = price;
            l.IVA3 = 0;
            l.DSCR = "A";
            AppendNewDocumentLine(l);
        }
        TotalAssignment request;
        request.wanted = c.wanted;
        request.adjustPrice = false;
        request.currentLineOnly = c.currentLineOnly;
        request.currentLine = 1;
        // The pick answers 0 every time; the checks here do not depend on it.
        request.pickLine = [](int) { return 0; };
        const TotalAssignmentResult result = AssignTotalToLines(request);
        std::vector<double> prices, discounts;
        for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) {
            prices.push_back(n->REC.PRZ);
            discounts.push_back(n->REC.SC1);
        }
        EXPECT_EQ(prices, (std::vector<double>{60, 40}));
        ASSERT_EQ(discounts.size(), c.discounts.size());
        for (size_t i = 0; i < discounts.size(); ++i)
            EXPECT_NEAR(discounts[i], c.discounts[i], 0.006) << "line " << i + 1;
        // The total must land within half a cent of the wanted figure.
        EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, c.wanted, 0.005);
        EXPECT_NEAR(result.remaining, 0, 0.005);
    }
}
