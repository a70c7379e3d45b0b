#pragma once
// Totals of a document: goods, discounts, the 4-slot VAT summary, not-subject amounts, withholding,
// contribution, stamp duty, weight, advances, gifts and the document total, all stored in its header, under
// the settings value its caller passes; and the discount texts ("10+5") of lines and headers.
//
// With prices that include VAT (ArePricesVatInclusive) the client pays what was typed: each line's gross amount is
// rounded, the rate's taxable amount is taken out of their sum once and its VAT is what is left; the cent by which
// that differs from the rate times the rounded taxable amount is kept per slot (InclusiveVatCents, bytes the header
// held reserved) and added by SlotVat. A header charge is one value everywhere: RoundedCharge rounds it once
// (transport as a share kept in TotTrasportoDoc, charges per weight, stamp duty per thousand), and the print and the
// file's AC line read that value. Whether the withholding takes the contribution is asked of the e-invoice's fund
// type (ContributionWithholdingHook; only TC22, the INPS rivalsa, is part of the fee), and the builder refuses a
// fund type that disagrees with the one the totals used.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "documents/current_document.h"

namespace documents {

// Set by a recalculation that met a fifth distinct VAT code: the stored summary has four slots, so
// such a document cannot be totalled (or saved) faithfully.
extern bool VatSummaryOverflow;

// The VAT summary holds four codes: a document that needs a fifth is refused with this message, when
// the line is typed, on saving and when its electronic invoice is built.
// What `TOT_FATTURA` holds, named as the printed page names it: the document's total less what is kept from it
// (withholding, split-payment VAT, a deducted fund), which the page's "TOTALE DOCUMENTO" is before.
inline constexpr const char* kNetToPayCaption = "Netto a pagare";
inline constexpr const char* kTooManyVatCodes = "Attenzione! Sono ammessi al massimo 4 codici IVA per documento";

// What a line brings to the VAT summary: a line takes a slot when quantity and price are not zero.
struct VatSummaryUse {
    double quantity = 0;
    double price = 0;
    double vatCode = 0;
};
// The distinct VAT codes that take a slot of the summary, in the order the summary takes them: those
// of the priced lines, then of the header's transport, other charges and contribution. Codes 0 and 100
// (not subject) take none.
std::vector<double> VatSummaryCodes(const std::vector<VatSummaryUse>& lines, const Rec_TestFatt2v& header);
std::vector<double> VatSummaryCodes(const ARTC* lines, const Rec_TestFatt2v& header);
// True, after showing kTooManyVatCodes, when the lines and the header need more than four codes.
bool ReportTooManyVatCodes(const std::vector<VatSummaryUse>& lines, const Rec_TestFatt2v& header);
bool ReportTooManyVatCodes(const ARTC* lines, const Rec_TestFatt2v& header);
// The two steps of VatSummaryCodes, for a caller that walks the lines itself: each line in order, then
// the header once.
void AddVatSummaryCode(std::vector<double>& codes, const VatSummaryUse& line);
void AddHeaderVatSummaryCodes(std::vector<double>& codes, const Rec_TestFatt2v& header);

// Whether a document's contribution is subject to withholding: a property of the pension fund type
// that the document's electronic-invoice data name (only the INPS "rivalsa" is part of the fee). The
// e-invoice engine answers it; `app::WireModules` installs it.
using ContributionWithholdingFunction = std::function<bool(const Rec_TestFatt2v& header)>;
extern ContributionWithholdingFunction ContributionWithholdingHook;
// The fund type the e-invoice defaults name now (its place in the e-invoice's list): what a document that names
// none takes, and keeps in its settings (`TotalsSettings::defaultFundType`). Answered by the e-invoice engine.
using DefaultFundTypeFunction = std::function<int()>;
extern DefaultFundTypeFunction DefaultFundTypeHook;

// ---- the settings the totals are worked out under
//
// Every routine below works under one settings value (`TotalsSettings`, current_document.h) that its caller
// passes: a document's own (the settings its header keeps: those its totals were worked out under, a stored
// document's or those the judge found its stored figures agree with), today's for a new one. A caller takes
// the value once for what it does, not again per figure. Nothing here reads a setting any other way, nor
// changes one.

// Today's settings, for the current document's side (the type's parameters loaded): what a new document
// takes.
TotalsSettings TodaysTotalsSettings();
// A document's: its header's `TotalsSettingsUsed`, else today's. A copy: a caller that works on under it is
// not changed by a later call or a change of the header.
TotalsSettings SettingsOfDocument(const Rec_TestFatt2v& header);
// The current document's (SettingsOfDocument of its header): what a window editing it takes once per action.
TotalsSettings CurrentTotalsSettings();

// Whether the contribution of a document's fund type is withheld: the fund its e-invoice data name, or for a
// document that names none the defaults' fund as its settings took it (unset: the defaults asked now).
bool FundContributionWithheld(const Rec_TestFatt2v& header, const TotalsSettings& settings);
// True when the withholding of the document is taken on its contribution too: a percentage withholding
// and a contribution added to the fee (a deducted one, of negative percentage, never is), of a fund
// type whose contribution is subject to withholding (`fundContributionWithheld`; without it, the
// document's own fund type, through the hook, or for a document that names none the defaults' as its
// settings took it).
bool IsContributionWithheld(const Rec_TestFatt2v& header, bool fundContributionWithheld,
                            const TotalsSettings& settings);
bool IsContributionWithheld(const Rec_TestFatt2v& header, const TotalsSettings& settings);
// Whether the amounts of a VAT code are part of what the withholding is taken on: not the codes outside
// VAT (0 and 100, stamp duty among them), not the classes 200-299 and 400-499, and exempt codes (below 0)
// only with `withholdingIncludesExemptLines`. The totals add the withholding up by it, and the e-invoice
// flags by it the lines withheld, so that those lines at the rate make the amount withheld.
bool IsVatCodeWithheld(double vatCode, const TotalsSettings& settings);

// Whether the automatic stamp duty of `settings` applies to a document whose first answer is `firstAnswer`:
// on, with a keyword and an amount or a rate per thousand, and the keyword in the answer.
bool StampDutyApplies(const std::string& firstAnswer, const TotalsSettings& settings);
// The totals routine: stamp duty, totals and flat discount of `header` and its `lines`, all stored in the
// header, under `settings`. False when the lines need a fifth VAT code (the summary's four slots cannot
// hold them).
bool RecalculateTotals(Rec_TestFatt2v& header, ARTC* lines, const TotalsSettings& settings);
// The other charge and the unit weight a line takes from its article: what it took when it was typed, kept with
// it, else (a line not worked out yet, or of an earlier version) what its article gives now. The page and the
// summaries read a line's weight here, so that they state what its totals took.
Rec_DettFatt2v::ArticleFigures LineArticleFigures(ARTC& node);
// The entry point of the windows: the current document's totals under its own settings (today's for a
// document whose header keeps none, which it then keeps), `VatSummaryOverflow` set by them.
void RecalculateDocumentTotals();
// Whether a stored header holds the totals its lines give, as the save worked them out (the current type's
// parameters loaded). A header that keeps its settings is compared under them alone. One of an earlier
// version is compared under today's, then under every combination of the settings that can change this
// document's totals (prices with VAT, hidden decimals cut and the roundings of amounts and totals, header
// discounts folded into the lines, gifts, withholding, withholding on exempt lines); the charges are taken
// as the header holds them (the stamp duty, the other charges worked out from the articles). Nothing of the
// current document or of the settings is read or changed but today's settings. `stored` and `fromLines`
// receive the stored document total and the one the editor will work out; `settings`, when given, the
// settings the figures agree under (a header's own, even when they do not agree), which the document is
// opened with. A document that needs a fifth VAT code cannot be totalled and is taken as it stands. The lines
// are worked out once per setting that acts on them, every other setting going on from their sums; what is
// found for a document of an earlier version is kept for the run of the program (StoredTotalsWork::fingerprint).
bool StoredTotalsMatchLines(Rec_TestFatt2v header, std::vector<Rec_DettFatt2v> lines, double& stored, double& fromLines,
                            std::optional<TotalsSettings>* settings = nullptr);
// The same for a caller that compares many stored documents: each is decoded into the same room, its
// strings and line nodes used again from one document to the next. `header` and the first `lineCount`
// nodes' `REC` are the stored document; each trial leaves them changed, and `refill` decodes the stored
// document into the work again for the next one.
struct StoredTotalsWork {
    Rec_TestFatt2v header;
    std::vector<ARTC> lines;
    size_t lineCount = 0;
    // The fingerprint of the stored bytes the work is decoded from (FingerprintOfBytes), 0 when not known.
    // What is found for a document of an earlier version is kept under it for the run of the program, so
    // that its search is made once, not at each opening and check.
    uint64_t fingerprint = 0;
    // Node `i` made ready, as a new line is, for a line decoded into its `REC` (whose strings keep their room).
    Rec_DettFatt2v& LineToFill(size_t i);
};
bool StoredTotalsMatchLines(StoredTotalsWork& work, const std::function<void(StoredTotalsWork&)>& refill,
                            double& stored, double& fromLines, std::optional<TotalsSettings>* settings = nullptr);
// A 64-bit fingerprint of bytes, chained from `seed`: for stored records, not for anything an adversary writes.
uint64_t FingerprintOfBytes(const void* data, size_t size, uint64_t seed = 0);

double SlotVat(const Rec_TestFatt2v& header, int slot, const TotalsSettings& settings);  // slot 1..4
// A slot's VAT as the page and the file state it: with the cent a locked total puts on its largest slot.
double GetAdjustedSlotVat(const Rec_TestFatt2v& header, int slot, const TotalsSettings& settings);
double LockedTotalCent(uint8_t mode, double vatTotal, double documentTotal);
double GetContributionDeduction(const Rec_TestFatt2v& header, const TotalsSettings& settings);
// The document's total as the electronic invoice states it: what the client owes before the withholding,
// the deducted contribution and, in split payment, the VAT he pays to the state instead.
double GrossDocumentTotal(const Rec_TestFatt2v& header, const TotalsSettings& settings);
bool IsGiftLine(const std::string& description, const TotalsSettings& settings);
// The amount the lines window shows for a line (`Importo3`): none for a gift.
void ComputeLineAmount(ARTC& node, const TotalsSettings& settings);
// A line's net unit price: rounded to the price decimals (when hidden decimals are cut), or, when prices
// include VAT, the price with its VAT taken out, every decimal kept.
double LineNetPrice(const Rec_DettFatt2v& line, const TotalsSettings& settings);
// What a line costs with its own discounts and the header's, rounded as amounts are: with prices that
// include VAT, the amount the client pays for the line.
double LineGrossAmount(const Rec_DettFatt2v& line, double headerFactor, const TotalsSettings& settings);
// An amount after a line's own discounts and the header's, rounded as the totals round it.
double NetOfAmount(double amount, double lineFactor, double headerFactor, const TotalsSettings& settings);
// A charge of the header (transport, other charges, stamp duty) rounded once, as amounts are: the value the
// header stores, the totals add, the print shows and the e-invoice writes as its own line. The header keeps
// the charges it works out (a transport given as a share of the taxable amount, the other charges per
// weight, the stamp duty per thousand) already rounded by it; a reader rounds the stored charge with it
// too, which leaves a rounded charge as it is.
double RoundedCharge(double amount, const TotalsSettings& settings);
// The amount a line adds to the VAT summary with the given header factor (1: the line's own amount).
double LineNetAmount(const Rec_DettFatt2v& line, double headerFactor, const TotalsSettings& settings);
// The same with the line's net price already worked out (LineNetPrice): for a caller that needs both. With
// prices that include VAT it is the line's gross amount with its VAT taken out, not rounded: the totals round
// the taxable amount of a rate once, so that taxable and VAT add up to what the client pays.
double LineNetAmountOfPrice(const Rec_DettFatt2v& line, double netPrice, double headerFactor,
                            const TotalsSettings& settings);
// The factor of the header discounts that the totals apply to every line (1 when there is none).
double HeaderDiscountFactor(const Rec_TestFatt2v& header, bool withFirstHeaderDiscount, const TotalsSettings& settings);
// The factor the last recalculation used (the flat discount is carried as the first header discount).
double StoredHeaderDiscountFactor(const Rec_TestFatt2v& header, const TotalsSettings& settings);
double DiscountFactor(double a, double b, double c);
void ParseDiscountText(double& first, int32_t& second, int32_t& third, const std::string& label,
                       const std::string& text);
double LineDiscountFactor(const std::string& label, const std::string& text);
std::string FormatDiscountText(double first, int32_t second, int32_t third);
// Whether every line's VAT code is in the VAT table (a warning naming the first that is not).
bool CheckLineVatCodes(const ARTC* lines);
// round(code, x) as the totals round under `settings`: x as it is where hidden decimals are kept.
inline double RoundUnder(const TotalsSettings& settings, int code, double x) {
    return settings.truncateHiddenDecimals ? core::RoundByTypeCode(code, true, x) : x;
}

}  // namespace documents
