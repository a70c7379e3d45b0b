#pragma once
// What the files of the lines window share: the header being edited, the number texts of its cells and
// totals, the category kinds of the four category columns and whether the window is on screen.
#include <string>

#include "core/number_format.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"

namespace documents::mfat3_parts {

inline Rec_TestFatt2v& H() { return CurrentDocumentHeader.REC; }

inline std::string Fmt(int code, bool blankZero, double v) { return core::FormatNumber(code, blankZero, v); }
// A total with the decimals of the document's settings (its own, or today's for a new one).
inline std::string Totals(double v, const TotalsSettings& s) { return Fmt(s.totalsFormatCode, false, v); }
inline std::string TotalsBlank(double v, const TotalsSettings& s) { return Fmt(s.totalsFormatCode, true, v); }

// Category kinds of the four category columns.
inline constexpr int CategoryKinds[4] = {6, 3, 4, 5};

inline bool IsClientSide() { return !IsPurchaseDocType(); }

// The "IVA" box repaints the grid only while the window is open.
inline bool g_windowOpen = false;

}  // namespace documents::mfat3_parts
