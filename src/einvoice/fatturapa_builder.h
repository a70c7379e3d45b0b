#pragma once
// The FatturaPA file of the current document, written in one pass with the checked text writer:
// declaration and stylesheet lines, the root of the chosen format version, the header (transmission,
// seller, representative, recipient, intermediary) and the body (general data, linked documents,
// transport, lines, VAT summary, payments, attachments); then the file is saved, whatever errors
// were recorded.
#include <string>

#include "einvoice/form_state.h"

namespace documents {
struct ARTC;
}

namespace einvoice {

std::string GetTransmissionFormatCode(bool publicAdministration);
std::string GetFiscalRegimeCode();
std::string GetLiquidationStateCode();
std::string GetSingleMemberCode();
bool IsFiscalIdWrong(const std::string& country, const std::string& code);
void CheckFiscalIdInXml(const std::string& country, const std::string& code);
// A VAT number typed with its own country prefix ("IT01234567890") as `IdCodice` wants it.
std::string VatNumberWithoutCountry(const std::string& country, const std::string& vatNumber);

// Discount or surcharge blocks (negative values are surcharges, "MG"), and the line references of a grid.
void WriteScontoMaggiorazionePercent(double value);
void WriteScontoMaggiorazioneAmount(double value);
void WriteLineNumberRefs(const std::string& text);

// Builds from the current document, the company data and the form, writing the lines given (the
// current document's lines when none). Returns the path of the file written.
std::string BuildFatturaPaText(EInvoiceFormData& form, documents::ARTC* lines = nullptr);
std::string BuildFatturaPaText();

}  // namespace einvoice
