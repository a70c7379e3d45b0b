#pragma once
// The print models the installation brings, one per kind of document, so that a fresh data folder
// prints: A4 in millimetres, letterhead, recipient, document data, detail and totals. The files in
// share/initial are written from these builders (scripts/make_print_models.cpp); a test keeps the two
// equal.
#include <string>

#include "printing/print_model.h"

namespace printing {

enum class DefaultModelKind { Invoice, DeliveryNote, Order, Quote };

// "Fattura Def", "DdT Def", "Ordine Def", "Preventivo Def": the names the document parameters give
// module 1 of each type by default.
std::string DefaultModelName(DefaultModelKind kind);
PrintModel BuildDefaultModel(DefaultModelKind kind);

}  // namespace printing
