// The codes of a document's VAT summary (four slots at most, told when the lines want more), the discount
// texts of the lines ("10+5") read and written, and the lines' VAT codes checked against the VAT table.
// The totals themselves are in document_totals.cpp.
#include "documents/document_totals.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/required_hooks.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/document_types.h"
#include "documents/line_helpers.h"
#include "documents/printed_discounts.h"
#include "documents/type_parameters.h"

namespace documents {

// ---- the VAT summary's four codes ----

namespace {
// Codes 0 and 100 take no slot of the summary; every other code counts once.
bool TakesVatSlot(double vatCode) { return vatCode != 0 && vatCode != 100; }

// A code is added only when its row carries an amount and it takes a slot; a code already listed
// is not added again, so three lines with the same code fill one slot.
void AddSlotCode(std::vector<double>& codes, bool used, double vatCode) {
    if (!used || !TakesVatSlot(vatCode)) return;
    for (double c : codes)
        if (c == vatCode) return;
    codes.push_back(vatCode);
}

// Warns once when the distinct codes exceed VatSlotCount; a count equal to VatSlotCount passes.
bool ReportIfMoreThanSlots(const std::vector<double>& codes) {
    if (codes.size() <= size_t(VatSlotCount)) return false;
    core::ShowWarning(kTooManyVatCodes);
    return true;
}
}  // namespace

// A line uses its code only when quantity times price is not zero, so a description line or one
// with quantity 0 leaves the summary untouched.
void AddVatSummaryCode(std::vector<double>& codes, const VatSummaryUse& line) {
    AddSlotCode(codes, core::IsNonZero(line.quantity * line.price), line.vatCode);
}

// The contribution's code counts only when its percentage is positive and its total is not zero.
void AddHeaderVatSummaryCodes(std::vector<double>& codes, const Rec_TestFatt2v& header) {
    AddSlotCode(codes, core::IsNonZero(header.TrasportoDoc), header.IVATRASP);
    AddSlotCode(codes, core::IsNonZero(header.SPEVARIE), header.IVAVARIE);
    AddSlotCode(codes, header.PercContrb3 > 0 && core::IsNonZero(header.TotaleContrb), header.IvaContrb3);
}

// Line codes come first, then the header's, in the order met; the header's codes can push the
// count past the slots even when the lines fit.
std::vector<double> VatSummaryCodes(const std::vector<VatSummaryUse>& lines, const Rec_TestFatt2v& header) {
    std::vector<double> codes;
    for (const VatSummaryUse& l : lines) AddVatSummaryCode(codes, l);
    AddHeaderVatSummaryCodes(codes, header);
    return codes;
}

// Follows Pasucc until null, so a null list gives the header's codes alone.
std::vector<double> VatSummaryCodes(const ARTC* lines, const Rec_TestFatt2v& header) {
    std::vector<double> codes;
    for (const ARTC* node = lines; node; node = node->Pasucc)
        AddVatSummaryCode(codes, {node->REC.QTA1, node->REC.PRZ, node->REC.IVA3});
    AddHeaderVatSummaryCodes(codes, header);
    return codes;
}

// True after the warning has been shown.
bool ReportTooManyVatCodes(const std::vector<VatSummaryUse>& lines, const Rec_TestFatt2v& header) {
    return ReportIfMoreThanSlots(VatSummaryCodes(lines, header));
}

bool ReportTooManyVatCodes(const ARTC* lines, const Rec_TestFatt2v& header) {
    return ReportIfMoreThanSlots(VatSummaryCodes(lines, header));
}

// All three outputs are zeroed first, so blank text, or text of '%' signs only, gives 0, 0, 0. The
// second and third discounts are rounded to whole numbers: "10+5.4" gives 10, 5, 0.
void ParseDiscountText(double& first, int32_t& second, int32_t& third, const std::string& label,
                       const std::string& text) {
    first = 0;
    second = third = 0;
    std::string clean;
    for (char c : text)
        if (c != '%') clean += c;
    if (core::TrimBlanks(clean).empty()) return;
    size_t start = 0;
    // Each part between '+' signs is numbered k from 1, and the part after the last '+' ends the
    // loop.
    for (int k = 1;; ++k) {
        const size_t plus = clean.find('+', start);
        const std::string part = clean.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        double value = 0;
        // A part that does not parse is reported with the label and skipped, and the later parts
        // keep their places: "x+5" leaves the first discount 0 and the second 5.
        if (!core::ParseNumber(part, value, core::PositivePercentFormatCode)) {
            core::ReportError(label + " ha lo sconto errato");
        } else if (k == 1) {
            first = value;
        } else if (k == 2) {
            second = static_cast<int32_t>(std::nearbyint(value));
        } else if (k == 3) {
            third = static_cast<int32_t>(std::nearbyint(value));
        } else if (k == 4) {
            // A fourth part folds all four into the first as one compound discount and clears the
            // others: "10+5+0+2" gives (1 - 0.9 * 0.95 * 1 * 0.98) * 100 = 16.21, with second and
            // third 0.
            first = (1 - (1 - first / 100) * (1 - second / 100.0) * (1 - third / 100.0) * (1 - value / 100)) * 100;
            second = third = 0;
        } else {
            // Each part from the fifth on is compounded into the first in the same way.
            first = (1 - (1 - first / 100) * (1 - value / 100)) * 100;
        }
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
}

double LineDiscountFactor(const std::string& label, const std::string& text) {
    // Blank text gives factor 1 without parsing, so it reports no error.
    if (core::TrimBlanks(text).empty()) return 1;
    double first;
    int32_t second, third;
    ParseDiscountText(first, second, third, label, text);
    return DiscountFactor(first, second, third);
}

std::string FormatDiscountText(double first, int32_t second, int32_t third) {
    if (core::IsZero(first) && second == 0 && third == 0) return {};
    // A first discount of 0 is written out, so that "0+5" reads back with 5 as the second discount.
    std::string text = core::IsZero(first) ? "0" : core::FormatNumber(core::PositivePercentFormatCode, true, first);
    if (second != 0) {
        text += "+" + std::to_string(second);
        if (third != 0) text += "+" + std::to_string(third);
    } else if (third != 0) {
        // A third discount without a second is written after "+0" so that it reads back in third
        // place: 0, 0, 7 becomes "0+0+7".
        text += "+0+" + std::to_string(third);
    }
    return text;
}

// True only when every priced line, and every line whose code is not 0, finds its code among the
// table's values. When the table lists nothing the result is false and no warning is shown.
bool CheckLineVatCodes(const ARTC* lines) {
    std::string list;
    archives::ListArchiveFieldTableValues(archives::ArticlesArchive, 5, list);
    if (list.empty()) return false;
    // Bars around both the list and the code make the search match whole values only, so a code
    // never matches inside a longer value.
    const std::string haystack = "|" + list + "|";
    for (const ARTC* node = lines; node; node = node->Pasucc) {
        // Code 0 is what a priced line left without a VAT code holds: unless the table has a row "0" it is
        // no code at all, which the e-invoice refuses; a line of description only needs none.
        const Rec_DettFatt2v& r = node->REC;
        const bool priced = core::IsNonZero(r.PRZ) && core::IsNonZero(r.QTA1);
        if (core::IsZero(r.IVA3) && !priced) continue;
        const std::string code = core::FormatNumber(10, false, r.IVA3);
        if (haystack.find("|" + code + "|") != std::string::npos) continue;
        core::ShowWarning(MissingVatCodeText(r.IVA3) + "\r\nAggiornare la Tabella tramite l'opzione \"" +
                          VatTableMenuText() + "\"");
        // Stops at the first missing code, after warning about that code alone.
        return false;
    }
    return true;
}

}  // namespace documents
