#pragma once
// What a test of the totals' settings needs on both sides of the program: the current document's total worked
// out under a settings value without touching the document, and the program's settings put back as a value
// states them.
#include <vector>

#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"

namespace testing_support {

// The total of `header` with the current document's lines worked out under `settings`, on a copy: the document
// is left as it is.
inline double TotalUnder(documents::Rec_TestFatt2v header, const documents::TotalsSettings& settings) {
    std::vector<documents::ARTC> nodes;
    for (const documents::ARTC* n = documents::CurrentDocumentLines; n; n = n->Pasucc) nodes.push_back(*n);
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i].Pasucc = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    (void)documents::RecalculateTotals(header, nodes.empty() ? nullptr : &nodes[0], settings);
    return header.TOT_FATTURA;
}

// The program's settings of the sales side as `settings` states them (the type's parameters are the caller's).
inline void PutBackProgramSettings(const documents::TotalsSettings& settings) {
    core::SalesPricesIncludeVat = settings.pricesIncludeVat;
    core::TruncateHiddenDecimals = settings.truncateHiddenDecimals;
    core::AddHeaderDiscountsToLines = settings.addHeaderDiscountsToLines;
    core::GiftVatEnabled = settings.giftVat;
    core::SalePriceFormatCode = settings.priceFormatCode;
    core::AmountFormatCode = settings.amountFormatCode;
    core::DocumentTotalsFormatCode = settings.totalsFormatCode;
    core::QuantityFormatCode = settings.quantityFormatCode;
}

}  // namespace testing_support
