#pragma once
// The per-type document parameters that only printing gives a meaning to. The parameters file keeps
// them on lines that its own layout leaves unnamed (DocParam...); this is the one place that says
// which line means what, so the print window, the renderer and the editor read the same values.
#include <string>

#include "documents/type_parameters.h"

namespace printing {

// Price mask: lines whose unit equals the mask unit print the replacement instead of their prices.
inline bool PriceMaskEnabled() { return documents::DocParam151; }
inline const std::string& PriceMaskUnit() { return documents::DocParamText148; }  // default "**"
inline const std::string& PriceMaskText() { return documents::DocParamText149; }
// Subtotals: a zero-amount line whose code holds the marker prints the running sum of the amounts.
inline bool SubtotalEnabled() { return documents::DocParam152; }
inline const std::string& SubtotalMarker() { return documents::DocParamText150; }
// Equal consecutive descriptions print as ditto marks.
inline bool DittoEnabled() { return documents::OmitRepeatedDescriptions; }
// Invoices keep separate models for deferred (module 2) and immediate invoices.
inline bool SeparateDeferredInvoiceModels() { return documents::DocParam207; }
// The recipient's price list is brought up to date when a document is printed, not when it is saved.
inline bool UpdatesPriceListAtPrint() { return documents::DocParam157; }
// The type's question labels are not replaced by a model's "Testata 2" names.
inline bool KeepsQuestionLabels() { return documents::DocParam128; }

}  // namespace printing
