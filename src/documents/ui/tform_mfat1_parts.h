#pragma once
// What the header window's files share: a field's text as the header keeps it and the totals' format.
#include <QLineEdit>
#include <cmath>
#include <string>

#include "core/number_format.h"
#include "core/system_settings.h"
#include "documents/document_totals.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"

namespace documents {

// A header field's text as the document keeps it: control characters dropped, blanks trimmed.
inline std::string HeaderFieldText(const QLineEdit* edit) {
    return core::TrimBlanks(core::CleanText(core::EditText(edit)));
}

// Reports a VAT number typed in the header that cannot be one: an Italian one by the Italian rules, another
// country's (its prefix, or the recipient's country) only as that country's format allows.
void CheckHeaderVatNumber(const std::string& vatNumber);

// "Fattura Elettronica" just ticked on an invoice: the answers the file cannot carry are named and the user
// asked before they are emptied; false (the box unticked again) when the user keeps them.
bool ConfirmElectronicInvoiceTick();

// An amount in the format of the document totals (its settings').
inline std::string HeaderTotalText(double v, const TotalsSettings& s) {
    return core::FormatNumber(s.totalsFormatCode, true, v);
}
// The transport is an amount from 0,50 up, shown with its cents as the other charges are; below, a share of
// the taxable amount, shown as the fraction typed.
inline std::string TransportText(double v, const TotalsSettings& s) {
    return std::fabs(v) >= 0.5 ? HeaderTotalText(v, s) : core::FormatNumber(core::PositivePercentFormatCode, true, v);
}

}  // namespace documents
