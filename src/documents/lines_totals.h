#pragma once
// The two computations of the lines window's totals tab, kept out of the window: the quick totals
// shown while the user types, and the assignment of a wanted document total ("Assegna il totale
// uguale a ..."), which changes the lines' prices or discounts until the document total reaches it.
// The window hands in what its grid holds and shows what these return.
//
// The window reads its grid into lines, calls these and shows or writes back what they return. Where a running
// figure keeps a rule of its own (the quick totals' withholding base, which never takes the stamp duty) the routine
// says why. With "Calcola il totale complessivo" ticked the window shows the full totals, whose discounts in money
// (TOT_SCONTOF) are the page's (printed_discounts.h). When the stamp duty is due (stamp_duty.h) is told by the
// header field's help and by a warning of "Crea doc. Xml", outside the file builder. A choice left to chance (the
// random line of the total assignment) is passed in, so tests fix it.
#include <functional>
#include <string>
#include <vector>

#include "documents/current_document.h"

namespace documents {

// ---- Quick totals

// A line as the quick totals read it from the grid.
struct QuickTotalsLine {
    double quantity = 0;
    double price = 0;
    double vatCode = 0;
    double discountFactor = 1;  // `LineDiscountFactor` of the discount text
    bool gift = false;          // `IsGiftLine` of the description
};

// The part of the taxable amounts that bears no VAT (codes of a nature at no rate: exempt, not taxable), which
// the page's VAT summary lists on rows of their own: its sum and its codes' labels as those rows give them
// ("N4"; several joined by ", "). The totals tab shows it apart, so that its "Imponibile" is what VAT is
// charged on.
struct ZeroRateShare {
    double amount = 0;
    std::string label;
    void Add(double vatCode, double taxable);
};
// That part of the VAT summary the full totals left in the header.
ZeroRateShare ZeroRateShareOfSummary(const Rec_TestFatt2v& header);
// A saved document's "Imponibile" in the lists of documents (the summary, its totals and analysis, the list of
// e-invoices): the same figure the totals tab and the page call so, what VAT is charged on; with the setting
// that sums the exempt amounts into the taxable amount, those at no rate and those not subject join it.
double ListedTaxable(const Rec_TestFatt2v& header);

struct QuickTotals {
    double taxable = 0;  // the zero-rate share included
    ZeroRateShare zeroRate;
    double vat = 0;
    double discounts = 0;
    double notSubject = 0;
    double withholding = 0;
    // With a positive contribution percentage: the contribution and its VAT code, which the header
    // takes (`TotaleContrb`, `IvaContrb3`).
    bool hasContribution = false;
    double contribution = 0;
    double contributionVatCode = 0;
};

// The totals of the typed lines and the header's charges, withholding and contribution, under the document's
// settings. The year is the document's, for the default VAT code of a contribution before 2015.
QuickTotals ComputeQuickTotals(const std::vector<QuickTotalsLine>& lines, const Rec_TestFatt2v& header, int year,
                               const TotalsSettings& settings);
// Stores them where the program keeps them: `QuickTaxable` and the other quick totals, and the
// contribution into the header.
void StoreQuickTotals(const QuickTotals& totals, Rec_TestFatt2v& header);
// The document total the quick totals give: taxable, not subject and VAT (unless split payment)
// less withholding and a deducted contribution.
double QuickDocumentTotal(const QuickTotals& totals, const Rec_TestFatt2v& header, const TotalsSettings& settings);

// ---- Total assignment

struct TotalAssignment {
    double wanted = 0;
    bool adjustPrice = true;      // else the discount
    bool currentLineOnly = false;
    int currentLine = 0;          // 1-based position in the line list
    bool vatCentOption = false;   // "+0.01 su IVA" ticked
    // The retries on all lines take a line at random: given the number of lines n, a number in
    // 0..n-1 (0 is taken as the first line). The window draws it; tests give their own.
    std::function<int(int lines)> pickLine;
};

struct TotalAssignmentResult {
    std::vector<bool> changed;  // per line of the list: its price or discount was changed
    double remaining = 0;       // what is left to reach the wanted total (0 when reached)
};

// The discount percentage that brings quantity x price down to the amount: (1 - amount / (quantity x
// price)) x 100, so 90 on 100 is a 10 % discount and 110 on 100 a 10 % surcharge (-10). The inverse
// ratio, quantity x price / amount, gave -11.1 % for 90 on 100: a surcharge where a discount was
// wanted, and the assignment by discount could never reach its total. 0 when quantity x price is 0
// (no discount can reach any amount).
double DiscountReachingAmount(double quantity, double price, double amount);

// A line whose amount the assignment may change: a quantity, a discount below 100, not a gift.
bool IsAdjustableLine(const Rec_DettFatt2v& line, const TotalsSettings& settings);

// Changes the current document's lines (`CurrentDocumentLines`) until `RecalculateDocumentTotals`
// gives the wanted total, in bounded attempts: a share of the difference on every adjustable line
// (unless only the current line), then the rest on the line with the highest price (or the current
// one), then on lines picked at random, then with the one-cent VAT adjustment (`VatCentAdjust`).
// Prices and discounts take the values the grid would show (rounded to their decimals). The totals
// are left recomputed in the header.
TotalAssignmentResult AssignTotalToLines(const TotalAssignment& request);

}  // namespace documents
