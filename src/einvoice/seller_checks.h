#pragma once
// Who issues an e-invoice and where its client pays are the company data as they stand at the build. A company
// an earlier version made as a copy of another keeps that one's seller until its own is typed, and the
// documents it saved meanwhile keep that one's account in their payment rows: before a file is named, the user
// is asked about either.
#include "einvoice/form_state.h"

namespace einvoice {

// False when nothing is to be built: the seller is another company's of the list (core::OtherCompanyOfCurrentSeller)
// and the user answered "No", the question's default, to building all the same. Then the payment rows that hold
// another company's account are offered this company's, or none when it has none typed; "No" keeps them.
bool ConfirmSellerOfBuild(EInvoiceFormData& form);

}  // namespace einvoice
