#pragma once
// The header's parts of the e-invoice file, written into the document being built; the body's writer
// (fatturapa_builder.cpp) calls them in the schema's order.
#include <string>

#include "einvoice/form_state.h"

namespace einvoice::parties {

// Empties, in memory, the names that do not apply to the party, and reports the missing ones.
void CheckPartyNameValues(bool isPerson, std::string& firstName, std::string& surname, const std::string& party,
                          std::string& companyName);
void WriteNames(int indent, bool isPerson, const std::string& firstName, const std::string& surname,
                const std::string& companyName);
void WriteAddress(int indent, const std::string& address, const std::string* number, const std::string& postcode,
                  const std::string& town, const std::string& province, const std::string& nation,
                  const std::string& party);

void WriteRoot(const EInvoiceFormData& form);
void WriteTransmission(const EInvoiceFormData& form);
void WriteSeller(const EInvoiceFormData& form);
void WriteRepresentative();
void WriteRecipient(EInvoiceFormData& form);
void WriteIntermediary(EInvoiceFormData& form);

}  // namespace einvoice::parties
