#pragma once
// When an invoice owes the stamp duty: amounts without VAT (exempt, not taxable, outside the field of VAT)
// above 77,47 euro owe 2,00 euro of stamp duty. The header's field tells it in its help, and building the
// electronic invoice warns when such an invoice carries no stamp duty.
#include <string>

#include "documents/current_document.h"

namespace documents {

inline constexpr double kStampDutyThreshold = 77.47;
inline constexpr double kStampDutyDue = 2.00;

// The help of the stamp-duty field: when it is due and how much.
std::string StampDutyHelpText();

// The amounts of the document without VAT, with its totals as last computed: the not-subject amounts
// (less the stamp duty itself) and the taxable amounts of the codes at 0 %, but not those the buyer pays
// the VAT of (reverse charge, nature N6 in the VAT table).
double AmountsWithoutVat(const Rec_TestFatt2v& header, const TotalsSettings& settings);

// The warning for a document whose amounts without VAT pass the threshold and that has no stamp duty;
// empty when there is nothing to say.
std::string MissingStampDutyWarning(const Rec_TestFatt2v& header, const TotalsSettings& settings);

}  // namespace documents
