#pragma once
// The print models the installation brings, one per kind of document, so that a fresh data folder
// prints: A4 in millimetres, letterhead, recipient, document data, detail and totals. The files in
// share/initial are written from these builders (scripts/make_print_models.cpp); a test keeps the two
// equal.
//
// The models print under the totals the payment (header slots 35 and 36: method and IBAN from the document's
// e-invoice data, through documents::GetDocumentPayment, a hook the e-invoice engine answers), the nature and law of
// exempt VAT codes and the due dates; the letterhead placeholders take core::LetterheadLines (the typed lines, or
// the seller's e-invoice data while they are all empty). The print tests read PDFs with poppler-utils and barcodes
// with zbar-tools, installed by scripts/setup with the fonts (DejaVu, Liberation).
#include <string>
#include <vector>

#include "printing/print_model.h"

namespace printing {

enum class DefaultModelKind { Invoice, DeliveryNote, Order, Quote };

// "Fattura Def", "DdT Def", "Ordine Def", "Preventivo Def": the names the document parameters give
// module 1 of each type by default.
std::string DefaultModelName(DefaultModelKind kind);
PrintModel BuildDefaultModel(DefaultModelKind kind);

inline constexpr DefaultModelKind kDefaultModelKinds[] = {DefaultModelKind::Invoice, DefaultModelKind::DeliveryNote,
                                                          DefaultModelKind::Order, DefaultModelKind::Quote};

// The SHA-256 (upper-case hex, as core::Sha256Hex writes it) of the file of every version of the kind's model that the
// program ever installed, today's last: a model file with one of them is one the user never changed.
const std::vector<std::string>& ShippedModelFingerprints(DefaultModelKind kind);

// Brings the default models installed in a shared data folder up to this version's: a model whose file is
// one the program installed and the user never changed is replaced, whole, by today's; a model the user
// changed, or removed, is left as it is. Returns the names of the models replaced.
std::vector<std::string> UpdateInstalledDefaultModels(const std::string& folder);

}  // namespace printing
