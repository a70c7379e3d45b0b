#pragma once
// The e-invoice data travel with the document as `sFattutaPa`, inside the header's text stream, which
// the header record holds up to a fixed size together with the recipient texts and the answers. The
// document engine refuses to save a header whose stream is too long; these routines let the
// e-invoice side see that before the document is saved and tell the user, rather than have the state
// cut or the whole document refused later.
#include <cstddef>
#include <string>

#include "einvoice/form_state.h"

namespace einvoice {

// Characters by which the current header's text stream would exceed the record if `state` were its
// `sFattutaPa`; 0 when it fits.
size_t EInvoiceStateExcess(const std::string& state);

// Packs the e-invoice data into the current header's `sFattutaPa` (the step that closes the e-invoice
// data of a document). When the state does not fit, the user is told by how much and what to shorten,
// the header keeps its previous state whole, and false is returned (the window stays open so nothing
// typed is lost). `changed` tells whether the stored text differs from the one before (the caller marks
// the document modified).
bool StoreEInvoiceFormState(const EInvoiceFormData& form, bool& changed);

}  // namespace einvoice
