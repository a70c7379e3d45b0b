#include "printing/slot_values.h"

#include <algorithm>
#include <cmath>

#include "archives/categories.h"
#include "archives/code_checks.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/line_articles.h"
#include "documents/line_helpers.h"
#include "documents/printed_discounts.h"
#include "printing/print_model.h"
#include "printing/print_options.h"
#include "printing/printed_totals.h"
#include "printing/render_state.h"

namespace printing {

namespace {

const documents::Rec_TestFatt2v& H() { return documents::CurrentDocumentHeader.REC; }

std::string Num(int code, bool blankIfZero, double value) { return core::FormatNumber(code, blankIfZero, value); }
// The document's figures with the decimals its totals were worked out under (`s`, its settings).
std::string Totals(double value, const documents::TotalsSettings& s) { return Num(s.totalsFormatCode, true, value); }
std::string Percent(double value) { return Num(core::PositivePercentFormatCode, true, value); }
std::string Quantity(double value, const documents::TotalsSettings& s) {
    return Num(s.quantityFormatCode, true, value);
}
std::string Amount(double value, const documents::TotalsSettings& s) { return Num(s.amountFormatCode, true, value); }
std::string Price(double value, const documents::TotalsSettings& s) { return Num(s.priceFormatCode, true, value); }
std::string Lire(double value) { return Num(core::EuroAmountFormatCode, true, value); }

double LineDiscountFactor(const documents::Rec_DettFatt2v& l) { return documents::DiscountFactor(l.SC1, l.SC2, l.SC_3); }

bool PriceMasked(const documents::Rec_DettFatt2v& l) { return PriceMaskEnabled() && l.UM3 == PriceMaskUnit(); }

// The subtotal option on detail values 7 and 9: amounts add up, and a zero-amount line whose code holds
// the marker prints the sum so far and starts a new one.
double Subtotal(double amount, double& sum, const documents::Rec_DettFatt2v& l, bool accumulate) {
    if (!SubtotalEnabled()) return amount;
    const std::string marker = core::UpperText(SubtotalMarker());
    if (!core::IsBlank(marker) && core::IsZero(amount) && core::UpperText(l.CODART).find(marker) != std::string::npos) {
        const double total = sum;
        if (accumulate) sum = 0;
        return total;
    }
    if (accumulate) sum += amount;
    return amount;
}

// The natures the built file of the document being printed states, read once per rendering (ReadStatedNatures).
std::vector<documents::DocumentPayment::StatedNature> g_statedNatures;

// The weight the line took from its article when it was typed (its totals' weight), else the article's now.
double LineUnitWeight(documents::ARTC& line) {
    line.Peso3 = documents::LineArticleFigures(line).weight;
    return line.Peso3;
}

std::string CategoryValue(int kind, int32_t code) {
    std::string text;
    archives::GetCategoryValueText(kind, code, CurrentPrintModel.CategoryPrintMode, text);
    return text;
}

std::string DetailValue(int n, documents::ARTC& line, bool lineHasValue, bool accumulate) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const documents::Rec_DettFatt2v& l = line.REC;
    const PrintModel& m = CurrentPrintModel;
    if (PrintWithoutPrices) {
        switch (n) {
        case 5: case 7: case 8: case 9: case 11: case 12: case 13: case 14: case 17: case 19: case 20: return {};
        default: break;
        }
    }
    switch (n) {
    case 1: return l.CODART;
    case 2:
        if (DittoEnabled() && l.CODART == DittoCode && l.DSCR == DittoDescription)
            return " \"   \"   \"";
        if (accumulate) {
            DittoCode = l.CODART;
            DittoDescription = l.DSCR;
        }
        return l.DSCR;
    case 3: return Quantity(l.QTA1, settings);
    case 4: return l.UM3;
    case 5: return PriceMasked(l) ? PriceMaskText() : Price(PrintedUnitPrice(l), settings);
    case 6: return documents::PrintedVatCodeLabel(l.IVA3, g_statedNatures);
    case 7:
        if (!lineHasValue) return {};
        return Amount(Subtotal(documents::PrintedLineAmount(l, false, m.VatIncludedAmounts, settings),
                               SubtotalUndiscounted, l, accumulate),
                      settings);
    case 8: return PriceMasked(l) ? PriceMaskText() : Price(PrintedUnitPrice(l) * LineDiscountFactor(l), settings);
    case 9:
        if (!lineHasValue) return {};
        return Amount(Subtotal(documents::PrintedLineAmount(l, true, m.VatIncludedAmounts, settings),
                               SubtotalDiscounted, l, accumulate),
                      settings);
    case 10: return documents::EncodeQuantityAsLetters(l.QTA1);
    case 11: return Percent(l.SC1);
    case 12: return core::IntToTextBlankZero(l.SC2);
    case 13: return core::IntToTextBlankZero(l.SC_3);
    case 14: return Percent((1 - LineDiscountFactor(l)) * 100);
    case 15: return core::AmountInWords(settings.quantityFormatCode, 2, l.QTA1);
    case 16: return Num(17, true, l.Ncolli);
    case 17:
        return Lire(core::ConvertEuroToLire(documents::PrintedLineAmount(l, true, m.VatIncludedAmounts, settings)));
    case 19: return documents::FormatDiscountText(l.SC1, l.SC2, l.SC_3);
    case 20: return Amount(documents::PrintedLineAmount(l, true, true, settings), settings);
    case 27: return CategoryValue(6, l.CodProd0);
    case 28: return CategoryValue(3, l.CodProd1);
    case 29: return CategoryValue(4, l.CodProd2);
    case 30: return CategoryValue(5, l.CodProd3);
    case 31: return l.DSCR;
    case 38: return core::HideWeightsInPrint ? std::string() : Quantity(LineUnitWeight(line), settings);
    case 39: return core::HideWeightsInPrint ? std::string() : Quantity(LineUnitWeight(line) * l.QTA1, settings);
    default: break;
    }
    if (n >= 32 && n <= 37) return l.ColAgg[size_t(n - 32)];
    return {};
}

// The VAT of a charge as its label tells it: the rate, the nature the VAT table gives the code, or the kind
// of code when the table names no nature.
std::string ChargeVatText(double vatCode) {
    const std::string nature = documents::GetVatCodeBracketText(vatCode);
    if (!nature.empty()) return nature;
    const double rate = core::GetVatRateOfCode(vatCode);
    if (rate > 0) return "IVA " + Percent(rate) + "%";
    return vatCode < 0 ? "esente IVA" : "non soggetto IVA";
}

std::string ChargeLabel(int captionIndex, double vatCode) {
    return documents::ChargeCaption(captionIndex) + " (" + ChargeVatText(vatCode) + ")";
}

// A label prints only beside its amount, so that a page shows no heading without a figure.
std::string LabelOf(const std::string& amount, const std::string& label) { return amount.empty() ? "" : label; }

std::string ContributionLabel(const documents::Rec_TestFatt2v& h) {
    // The caption names a percentage ("Contributi %"): the label gives the figure.
    std::string caption = core::TrimBlanks(documents::ChargeCaption(4));
    while (!caption.empty() && (caption.back() == '%' || caption.back() == ' ')) caption.pop_back();
    return caption + " " + Percent(std::fabs(h.PercContrb3)) + "%";
}

std::string WithholdingLabel(const documents::Rec_TestFatt2v& h) {
    // The client reads the law's name; a negative percentage is a withholding given as an amount.
    const std::string name = "Ritenuta d'acconto";
    return h.PercRitAcc > 0 ? name + " " + Percent(h.PercRitAcc) + "%" : name;
}

// The rate or nature of a slot of the VAT summary (0..3). An unused slot (code 0: not-subject amounts never
// take one) prints nothing, whatever label the VAT table gives code 0.
std::string SlotVatLabel(int k) {
    const double code = H().ALQ_IVA[size_t(k)];
    return code == 0 ? std::string() : documents::PrintedVatCodeLabel(code, g_statedNatures);
}

double AddedContribution(const documents::Rec_TestFatt2v& h) { return h.PercContrb3 > 0 ? h.TotaleContrb : 0; }

std::string HeaderValue(int n) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const documents::Rec_TestFatt2v& h = H();
    switch (n) {
    case 1: return h.DestFattNom1;
    case 2: return h.DestFattNom2;
    case 3: return h.DestFattInd;
    case 4: {
        // An address abroad ends with its country, as a letter going there needs it.
        const std::string country = documents::CurrentRecipientCountry();
        const std::string place = h.Cap + " " + h.DestFattCit + " " + h.Prov;
        return country == "IT" ? place : core::TrimBlanks(place) + " - " + core::UpperText(core::ItalianCountryName(country));
    }
    case 5: return documents::HasGoodsDestination() ? h.DestMercNom : std::string();
    case 6: return documents::HasGoodsDestination() ? h.DestMercInd : std::string();
    case 7: return documents::HasGoodsDestination() ? h.DestMercCit : std::string();
    case 8: return h.NomeDoc;
    case 9: return PrintedDocumentNumber();
    case 10: return core::FormatDateDMY(h.DGG, h.DMM, h.DAA);
    case 11: return core::IntToTextBlankZero(h.NumDoc);
    case 12: return "1=A,2=E,3=G,4=H,5=M,6=P,7=S,8=T,9=K,0=Z Legge 413/91";
    case 13: return core::IntToTextBlankZero(PageNumber);
    case 14: return "* * * SEGUE * * *";
    // A built invoice's page states the due dates of its file, as it states the file's payment (35, 36).
    case 15: return documents::PrintedDueDatesText(1000);
    case 16: return Percent(h.ScontoPercAgg);
    case 17: return Percent(h.ScontoPerc1);
    case 18: return core::IntToTextBlankZero(h.SCONTO2PERC);
    case 19: return core::IntToTextBlankZero(h.SCONTO3PERC);
    case 20: return Totals(documents::RoundedCharge(h.TotTrasportoDoc, settings), settings);
    case 21: return Percent(h.IVATRASP);
    case 22: return Totals(documents::RoundedCharge(h.SPEVARIE, settings), settings);
    case 23: return Percent(h.IVAVARIE);
    case 24: return Totals(documents::RoundedCharge(h.SPEBOLLI, settings), settings);
    case 25: return Percent(std::fabs(h.PercContrb3));
    case 26: return h.PercRitAcc > 0 ? Percent(h.PercRitAcc) : std::string();
    // A client abroad is known by his number with his country's letters, as his invoices must name it.
    case 27: return archives::PrintedVatNumber(h.PartitaIva, documents::CurrentRecipientCountry());
    case 28: return h.CodiceFisc;
    case 29:
        return core::CashVatEnabled && h.TpIvaPerCassa != 0
                   ? "Operazione con imposta ad esigibilit\xE0 differita, ex art. 7, DL n. 185/2008"
                   : std::string();
    case 30: return core::GetUserDisplayName(h.NumUtenteIns5);
    case 31: {
        const double t = std::fabs(h.TrasportoDoc);
        return t < 0.5 && !core::IsZero(h.TrasportoDoc) ? Percent(h.TrasportoDoc * 100) : std::string();
    }
    case 32: return h.Cap;
    case 33: return h.DestFattCit;
    case 34: return h.Prov;
    // The payment the document's e-invoice carries: its method and the account to pay into.
    case 35: return documents::GetDocumentPayment().method;
    case 36: return documents::GetDocumentPayment().iban;
    // The labels of the charges, each printed with its amount (20, 22, 24) and telling its VAT.
    case 37: return LabelOf(HeaderValue(20), ChargeLabel(0, h.IVATRASP));
    case 38: return LabelOf(HeaderValue(22), ChargeLabel(1, h.IVAVARIE));
    case 39: return LabelOf(HeaderValue(24), ChargeLabel(2, documents::StampDutyVatCode()));
    // A credit note names the invoices it corrects.
    case 40: return documents::CorrectedInvoicesNote();
    default: return {};
    }
}

std::string TotalsValue(int n) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    if (PrintWithoutTotals) return {};
    const documents::Rec_TestFatt2v& h = H();
    const int totalsCode = settings.totalsFormatCode;
    if (n >= 1 && n <= 9) {
        const int k = (n - 1) / 3;
        switch ((n - 1) % 3) {
        case 0: return SlotVatLabel(k);
        case 1: return Totals(h.TOTALI_IMP[size_t(k)], settings);
        default: return Totals(documents::GetAdjustedSlotVat(H(), k + 1, settings), settings);
        }
    }
    if (n >= 30 && n <= 33) {
        const int k = n - 30;
        if (h.ALQ_IVA[size_t(k)] == 0) return {};
        if (CurrentPrintModel.VatTextOnlyExempt && !core::IsZero(documents::GetAdjustedSlotVat(H(), k + 1, settings)))
            return {};
        return documents::PrintedVatCodeDescription(h.ALQ_IVA[size_t(k)], g_statedNatures);
    }
    if (n >= 38 && n <= 41) return Num(26, true, h.ArrotVentIva[size_t(n - 38)]);
    switch (n) {
    case 10: return GiftVatDifferencePresent ? std::string() : SlotVatLabel(3);
    case 11: return GiftVatDifferencePresent ? std::string("Omaggio") : Totals(h.TOTALI_IMP[3], settings);
    case 12:
        return Totals(GiftVatDifferencePresent ? GiftVatDifference : documents::GetAdjustedSlotVat(H(), 4, settings),
                      settings);
    case 13: return Totals(h.TOT_IMPONIBILE, settings);
    case 14: return Totals(h.TOT_IMPOSTA, settings);
    case 15: return Num(totalsCode, false, h.TOT_FATTURA);
    case 16: return Totals(h.TOT_SCONTOF, settings);
    case 17: return Percent(core::SafeDiv(h.TOT_SCONTOF, h.TOT_IMPONIBILE + h.TOT_SCONTOF) * 100);
    case 18: return Totals(h.TOT_NON_SOGG, settings);
    case 19: return Num(1, true, documents::SumLinePackages(documents::CurrentDocumentLines));
    case 20: {
        const double notSubject = documents::RoundUnder(settings, totalsCode, h.TOT_NON_SOGG - h.TotaleRitAcc);
        return Lire(core::ConvertEuroToLire(notSubject) + LireTaxable + LireTax);
    }
    case 21:
        return Totals(h.TOT_IMPONIBILE + h.TOT_SCONTOF + h.TOT_NON_SOGG -
                          documents::RoundedCharge(h.SPEBOLLI, settings) + h.TotaleAcconti,
                      settings);
    case 22:
        return Totals(
            h.TOT_IMPONIBILE + h.TOT_NON_SOGG - documents::RoundedCharge(h.SPEBOLLI, settings) + h.TotaleAcconti,
            settings);
    case 23: return Totals(h.TotaleMerce, settings);
    case 24: return core::RoundAndFormatNumber(LireTaxable, core::EuroAmountFormatCode, true);
    case 25: return core::RoundAndFormatNumber(LireTax, core::EuroAmountFormatCode, true);
    case 26: return Totals(h.TotaleContrb, settings);
    case 27: return Totals(h.TotaleRitAcc, settings);
    case 28: return Totals(documents::GrossDocumentTotal(H(), settings), settings);
    case 29: return core::HideWeightsInPrint ? std::string() : Quantity(h.TotalePeso, settings);
    case 34: return Quantity(documents::SumLineQuantities(), settings);
    case 35: return Totals(h.TotaleAcconti, settings);
    case 36: return Totals(h.TotaleOmaggio, settings);
    case 37: return Num(totalsCode, false, h.TOT_FATTURA + (h.SplitPaymentOk ? h.TOT_IMPOSTA : 0));
    case 42: return Totals(h.ArrotTotDoc, settings);
    // Between the lines and the total, so that the page adds up (printing/printed_totals.h); each label
    // prints only beside its amount.
    case 43: return Totals(ComputePrintedTotals().goods, settings);
    case 44: return LabelOf(Totals(ComputePrintedTotals().discount, settings), "Sconto sul totale");
    case 45: return Totals(-ComputePrintedTotals().discount, settings);  // taken off: the column adds up as it reads
    case 46:
        return LabelOf(Totals(AddedContribution(h), settings),
                       ContributionLabel(h) + " (" + ChargeVatText(h.IvaContrb3) + ")");
    case 47: return Totals(AddedContribution(h), settings);
    case 48: return LabelOf(Totals(ComputePrintedTotals().rounding, settings), "Arrotondamento");
    case 49: return Totals(ComputePrintedTotals().rounding, settings);
    case 50: return Totals(h.TOT_NON_SOGG, settings).empty() ? std::string() : documents::NotSubjectLabel(h, settings);
    case 51: return Totals(h.TOT_IMPONIBILE + h.TOT_NON_SOGG, settings);
    case 52: return LabelOf(Totals(h.TotaleRitAcc, settings), WithholdingLabel(h));
    case 53: return Totals(h.SplitPaymentOk ? h.TOT_IMPOSTA : 0, settings);
    case 54:
        return LabelOf(Totals(documents::GetContributionDeduction(h, settings), settings),
                       ContributionLabel(h) + " detratto");
    case 55: return Totals(documents::GetContributionDeduction(h, settings), settings);
    // The total VAT's label, beside its amount (slot 14): a document without VAT prints no empty row.
    case 56: return LabelOf(Totals(h.TOT_IMPOSTA, settings), "Totale IVA");
    default: return {};
    }
}

}  // namespace

void ReadStatedNatures() { g_statedNatures = documents::GetDocumentPayment().builtNatures; }

void ComputeGiftVatDifference() {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    double slotTaxes = 0;
    for (int k = 1; k <= documents::VatSlotCount; ++k) slotTaxes += documents::GetAdjustedSlotVat(H(), k, settings);
    GiftVatDifference = H().TOT_IMPOSTA - slotTaxes;
    GiftVatDifferencePresent = std::fabs(GiftVatDifference) > 9e-7;
}

std::string PrintedDocumentNumber() {
    const PrintModel& m = CurrentPrintModel;
    std::string text = documents::GetDocumentNumberText();
    // The digit count comes from the model file: a damaged one must not ask for a huge text.
    if (m.NumberDigits > 1) text = core::PadLeftZeros(text, std::min<int32_t>(m.NumberDigits, 30));
    if (m.NumberWithYear) text += "/" + std::to_string(H().DAA);
    if (m.NumberWithSeries) text += "/" + std::string(1, documents::GetSeriesLetter());
    if (m.NumberWithPrefix) text = "N. " + text;
    return text;
}

double PrintedUnitPrice(const documents::Rec_DettFatt2v& l) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const double factor = 1 + core::GetVatRateOfCode(l.IVA3) / 100;
    const bool inclusive = settings.pricesIncludeVat;
    double price = l.PRZ;
    if (CurrentPrintModel.VatIncludedAmounts) {
        if (!inclusive) price *= factor;
    } else if (inclusive) {
        price /= factor;
    }
    return documents::RoundUnder(settings, settings.priceFormatCode, price);
}

std::string HeaderSlotValue(int n) { return core::TrimBlanks(HeaderValue(n)); }

std::string DetailSlotValue(int n, documents::ARTC& line, bool lineHasValue, bool accumulate) {
    return core::TrimBlanks(DetailValue(n, line, lineHasValue, accumulate));
}

std::string TotalsSlotValue(int n) { return core::TrimBlanks(TotalsValue(n)); }

SlotAlignment HeaderDefaultAlignment(int n) {
    const bool left = (n >= 1 && n <= 15) || (n >= 27 && n <= 30) || (n >= 32 && n <= 39);
    return left ? SlotAlignment::Left : SlotAlignment::Right;
}

SlotAlignment DetailDefaultAlignment(int n) {
    switch (n) {
    case 1: case 2: case 4: case 15: case 18: case 19: case 31: return SlotAlignment::Left;
    default: return SlotAlignment::Right;
    }
}

SlotAlignment TotalsDefaultAlignment(int n) {
    const bool label = n == 44 || n == 46 || n == 48 || n == 50 || n == 52 || n == 54;
    return (n >= 30 && n <= 33) || label ? SlotAlignment::Left : SlotAlignment::Right;
}

}  // namespace printing
