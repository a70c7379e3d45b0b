#include "einvoice/invoice_body.h"

#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/line_helpers.h"
#include "einvoice/xml_text_writer.h"

namespace einvoice {

bool XmlTextToUnits(std::string_view text, XmlUnits& units) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    XmlUnits whole = 0;
    int digits = 0;
    // The largest whole part whose units, eight decimals included, still fit.
    constexpr XmlUnits kMaxWhole = (std::numeric_limits<XmlUnits>::max() - 99999999) / 100000000;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > kMaxWhole) return false;
    }
    XmlUnits fraction = 0;
    int decimals = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++decimals) {
            if (decimals >= 8) return false;  // finer than any amount of the schema
            fraction = fraction * 10 + (text[i] - '0');
        }
    }
    if (i != text.size() || digits + decimals == 0) return false;
    for (int d = decimals; d < 8; ++d) fraction *= 10;
    units = whole * 100000000 + fraction;
    if (negative) units = -units;
    return true;
}

std::string FormatXmlUnits(XmlUnits units) { return std::string(XmlUnitsNumber(units).View()); }

XmlUnits XmlAmountUnitsOfText(int typeCode, double value) {
    XmlUnits units = 0;
    // FormatXmlAmount writes at most eight decimals, so its text always reads back.
    XmlTextToUnits(XmlAmount(typeCode, value), units);
    return units;
}

XmlUnits XmlAmountUnits(int typeCode, double value) {
    // For the two codes of the amounts (eight and two decimals) and a value below a billion, the units
    // are worked out with the very operations that make the text's digits (core::RoundDecimal), not
    // by writing the text and reading it back; anything else takes the text's way.
    const int decimals = typeCode == 32 ? 8 : typeCode == 12 ? 2 : 0;
    const double magnitude = std::fabs(value);
    if (decimals == 0 || !(magnitude < 1e9)) return XmlAmountUnitsOfText(typeCode, value);
    const core::RoundedDecimal rounded = core::RoundDecimal(magnitude, decimals);
    const XmlUnits units = static_cast<XmlUnits>(rounded.whole) * 100000000 +
                           rounded.digits * (decimals == 8 ? 1 : 1000000);
    return value < 0 ? -units : units;
}

bool IsLineWrittenToXml(const EInvoiceFormData& form, const documents::ARTC& line,
                        const documents::TotalsSettings& settings) {
    // A line with an amount is always written, a description or not (the build then names the line that
    // lacks one): left out, its amount would be missing from its rate and the file could not add up.
    if (core::IsNonZero(line.Importo3)) return true;
    if (core::IsBlank(line.REC.DSCR)) return false;
    if (form.CheckBox4_Parm || !form.IsCheckBox3ParmVisible()) return true;
    // A gift's amount is 0 in the lines but its value is in the VAT summary: it is always written.
    return form.CheckBox3_Parm || core::IsNonZero(line.Importo3) || documents::IsGiftLine(line.REC.DSCR, settings);
}

namespace {

// Asks for the memory of a line record (a few cache lines) before it is read.
void PrefetchLineRecord(const documents::ARTC* node) {
    if (!node) return;
    const char* bytes = reinterpret_cast<const char*>(node);
    for (size_t offset = 0; offset < sizeof(documents::ARTC); offset += 64) __builtin_prefetch(bytes + offset);
}

bool IsNotSubjectCode(double code) { return code == 0 || code == 100; }

// The summary of a code, added at the end when it is not there yet.
InvoiceSummary& SummaryOf(InvoiceBody& body, double code) {
    for (InvoiceSummary& s : body.summaries)
        if (s.vatCode == code) return s;
    InvoiceSummary s;
    s.vatCode = code;
    body.summaries.push_back(s);
    return body.summaries.back();
}

// The VAT code that a description-only line carries: the first positive code of a described line
// (as the writer always chose), else the code of the first line with an amount, so that an invoice
// made only of exempt or not-subject lines does not send its notes to a rate it has no summary for.
double DescriptionLineVatCode(const documents::ARTC* lines) {
    for (const documents::ARTC* n = lines; n; n = n->Pasucc)
        if (!core::IsBlank(n->REC.DSCR) && n->REC.IVA3 > 0) return n->REC.IVA3;
    for (const documents::ARTC* n = lines; n; n = n->Pasucc)
        if (!core::IsBlank(n->REC.DSCR) && core::IsNonZero(n->REC.PRZ) && core::IsNonZero(n->REC.QTA1))
            return n->REC.IVA3;
    return 0;
}

// What the header's discount takes off the gifts of a code, to the cent (negative, as a discount line
// carries it): their amounts as the totals took them, less their amounts before that discount.
XmlUnits GiftsDiscount(const InvoiceBody& body, double vatCode, double headerFactor,
                       const documents::TotalsSettings& settings) {
    double discount = 0;
    for (const InvoiceLine& l : body.lines) {
        if (!l.gift || !l.node || l.vatCode != vatCode) continue;
        const documents::Rec_DettFatt2v& r = l.node->REC;
        const double netPrice = documents::LineNetPrice(r, settings);
        discount += documents::LineNetAmountOfPrice(r, netPrice, headerFactor, settings) -
                    documents::LineNetAmountOfPrice(r, netPrice, 1, settings);
    }
    return XmlAmountUnits(12, discount);
}

}  // namespace

void ComputeInvoiceBody(const EInvoiceFormData& form, documents::ARTC* lines, InvoiceBody& body, double stampDutyCode) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const auto& h = documents::CurrentDocumentHeader.REC;
    // Emptied, not freed: a long invoice built again reuses the memory of its lines.
    body.lines.clear();
    body.summaries.clear();
    body.slotCodes.clear();
    body.giftTotal = 0;
    const double descriptionCode = DescriptionLineVatCode(lines);
    // The file states the figures the document's totals were worked out under.
    const double headerFactor = documents::StoredHeaderDiscountFactor(h, settings);
    const bool headerDiscount = std::fabs(headerFactor - 1) > 1e-12;

    // Slots first, in the header's order, so that the summaries follow the document's VAT summary.
    for (int i = 0; i < documents::VatSlotCount; ++i) {
        if (core::IsZero(h.TOTALI_IMP[size_t(i)])) continue;
        InvoiceSummary& s = SummaryOf(body, h.ALQ_IVA[size_t(i)]);
        s.slot = i;
    }

    // Amounts that the totals put in the not-subject total, gathered per code, and the part of every
    // code that comes from its lines before the header discount.
    std::vector<std::pair<double, double>> notSubject;  // code, amount as the totals add it
    auto addNotSubject = [&](double code, double amount) {
        if (!IsNotSubjectCode(code) || core::IsZero(amount)) return;
        for (auto& [c, a] : notSubject)
            if (c == code) {
                a += amount;
                return;
            }
        notSubject.emplace_back(code, amount);
    };

    // The walk asks for the records two lines ahead and for the next line's text, so that their
    // memory arrives while this line is worked out instead of each line waiting for its own.
    if (lines) PrefetchLineRecord(lines->Pasucc);
    for (documents::ARTC* n = lines; n; n = n->Pasucc) {
        if (const documents::ARTC* next = n->Pasucc) {
            PrefetchLineRecord(next->Pasucc);
            __builtin_prefetch(next->REC.DSCR.data());
        }
        const auto& r = n->REC;
        documents::AddVatSummaryCode(body.slotCodes, {r.QTA1, r.PRZ, r.IVA3});
        documents::ComputeLineAmount(*n, settings);
        const double netPrice = documents::LineNetPrice(r, settings);
        // Only not-subject codes gather their amounts: the others need not work them out.
        if (IsNotSubjectCode(r.IVA3))
            addNotSubject(r.IVA3, documents::LineNetAmountOfPrice(r, netPrice, headerFactor, settings));
        if (!IsLineWrittenToXml(form, *n, settings)) continue;
        InvoiceLine& line = body.lines.emplace_back();
        line.node = n;
        line.description = r.DSCR;
        line.articleCode = r.CODART;
        line.unit = r.UM3;
        const bool descriptive = core::IsZero(r.PRZ) && core::IsZero(n->Importo3) && core::IsZero(r.IVA3);
        line.vatCode = descriptive ? descriptionCode : r.IVA3;
        line.ownCode = r.IVA3;
        line.gift = documents::IsGiftLine(r.DSCR, settings) && core::IsZero(n->Importo3);
        line.unitPrice = netPrice;
        line.quantity = r.QTA1;
        // The schema has no negative quantity: a returned quantity carries its sign in the price.
        if (line.quantity < 0) {
            line.quantity = -line.quantity;
            line.unitPrice = -line.unitPrice;
        }
        line.discounts[0] = r.SC1;
        line.discounts[1] = r.SC2;
        line.discounts[2] = r.SC_3;
        line.total = XmlAmountUnits(32, documents::LineNetAmountOfPrice(r, netPrice, 1, settings));
    }
    documents::AddHeaderVatSummaryCodes(body.slotCodes, h);

    // Charges that the totals add to the summary: each is a line of its own, of kind AC (accessory
    // charge), with its VAT code, as the exchange system adds the lines of a rate to its taxable amount.
    auto addCharge = [&](std::string_view description, double code, double amount) {
        if (core::IsZero(amount)) return;
        addNotSubject(code, amount);
        InvoiceLine& line = body.lines.emplace_back();
        line.description = description;
        line.kind = "AC";
        line.vatCode = code;
        line.ownCode = code;
        line.quantity = 0;
        line.unitPrice = amount;
        line.total = XmlAmountUnits(32, amount);
    };
    body.chargeDescriptions[0] = documents::ChargeCaption(0);
    body.chargeDescriptions[1] = documents::ChargeCaption(1);
    // Each charge is the one the totals added, rounded by the same routine.
    if (core::IsNonZero(h.TrasportoDoc))
        addCharge(body.chargeDescriptions[0], h.IVATRASP, documents::RoundedCharge(h.TotTrasportoDoc, settings));
    addCharge(body.chargeDescriptions[1], h.IVAVARIE, documents::RoundedCharge(h.SPEVARIE, settings));
    // Stamp duty is outside VAT: its code is a not-subject one, whose amounts the totals keep apart too.
    addCharge("Imposta di bollo", IsNotSubjectCode(stampDutyCode) ? stampDutyCode : 0,
              documents::RoundedCharge(h.SPEBOLLI, settings));
    const bool fundInSummary = h.PercContrb3 > 0 && core::IsNonZero(h.TotaleContrb);
    if (fundInSummary) addNotSubject(h.IvaContrb3, documents::NetOfAmount(h.TotaleContrb, 1, 1, settings));

    // Every code the lines or the charges use has its summary.
    for (const InvoiceLine& l : body.lines) SummaryOf(body, l.vatCode);
    for (const auto& [code, amount] : notSubject) SummaryOf(body, code);
    if (fundInSummary) SummaryOf(body, h.IvaContrb3);
    for (InvoiceSummary& s : body.summaries) {
        if (s.slot >= 0) continue;
        for (int i = 0; i < documents::VatSlotCount; ++i)
            if (h.ALQ_IVA[size_t(i)] == s.vatCode && !IsNotSubjectCode(s.vatCode)) s.slot = i;
    }

    std::vector<InvoiceLine> discounts;
    const bool withholding = core::IsNonZero(h.TotaleRitAcc) && settings.giftVat;
    for (InvoiceSummary& s : body.summaries) {
        XmlUnits slotRounding = 0;
        if (s.slot >= 0) {
            const size_t i = size_t(s.slot);
            s.taxable = XmlAmountUnits(12, h.TOTALI_IMP[i]);
            s.vat = documents::GetAdjustedSlotVat(h, s.slot + 1, settings);
            // The totals add a slot's rounding only to a slot that has an amount.
            if (core::IsNonZero(h.TOTALI_IMP[i])) slotRounding = XmlAmountUnits(32, h.ArrotVentIva[i]);
        } else if (IsNotSubjectCode(s.vatCode)) {
            for (const auto& [code, amount] : notSubject)
                if (code == s.vatCode) s.taxable = XmlAmountUnits(12, amount);
        }
        XmlUnits rest = s.taxable - slotRounding;
        for (const InvoiceLine& l : body.lines)
            if (l.vatCode == s.vatCode) rest -= l.total;
        if (fundInSummary && double(h.IvaContrb3) == s.vatCode) rest -= XmlAmountUnits(12, h.TotaleContrb);
        // What the lines do not explain is the header discount, carried by a line of its own; what is
        // left below the cent is rounding, as the summary's Arrotondamento says.
        XmlUnits discount = 0;
        if (headerDiscount) discount = (rest >= 0 ? rest + kXmlUnitsPerCent / 2 : rest - kXmlUnitsPerCent / 2) /
                                       kXmlUnitsPerCent * kXmlUnitsPerCent;
        const XmlUnits remainder = rest - discount;
        s.rounding = slotRounding;
        if (std::llabs(remainder) <= kXmlUnitsPerCent / 2) s.rounding += remainder;
        // The gifts' part of the discount, which the withholding was not taken on either, has a line of its
        // own where the file flags the lines withheld: the flagged lines then make the amount withheld.
        const XmlUnits giftDiscount = withholding && discount != 0 ? GiftsDiscount(body, s.vatCode, headerFactor, settings) : 0;
        const auto addDiscount = [&](std::string_view description, XmlUnits amount, bool gift) {
            if (amount == 0) return;
            InvoiceLine& line = discounts.emplace_back();
            line.description = description;
            line.kind = "SC";
            line.vatCode = s.vatCode;
            line.ownCode = s.vatCode;
            line.gift = gift;
            line.unitPrice = double(amount) / 1e8;
            line.total = amount;
        };
        addDiscount("Sconto sul totale del documento", discount - giftDiscount, false);
        addDiscount("Sconto sul totale del documento sugli omaggi", giftDiscount, true);
    }
    body.lines.insert(body.lines.end(), discounts.begin(), discounts.end());
    body.giftTotal = settings.giftVat ? h.TotaleOmaggio : 0;
}

}  // namespace einvoice
