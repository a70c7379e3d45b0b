#pragma once
// The FatturaPA file of the current document, written in one pass with the checked text writer:
// declaration and stylesheet lines, the root of the chosen format version, the header (transmission,
// seller, representative, recipient, intermediary) and the body (general data, linked documents,
// transport, lines, VAT summary, payments, attachments); then the file is checked and saved, whatever
// errors were recorded: a refused file apart from the files to send.
//
// BuildFatturaPaText works the lines and summaries out first (invoice_body.h) and reads the shared settings and the VAT
// table again at the start of every build, before any text is written; the header parties are fatturapa_parties.cpp.
// Only a file the checks accept takes its name in the e-invoice folder (through the staged build, staged_build.h) and
// may be recorded as emitted (emission.h). bench/einvoice_bench.cpp times a session's first build against repeated ones
// at a user's pace, in e-invoice folders and registers of two sizes, and a shared folder's first build while another
// workstation builds.
#include <functional>
#include <string>
#include <string_view>

#include "documents/line_helpers.h"
#include "einvoice/form_state.h"
#include "platform/file_result.h"

namespace documents {
struct ARTC;
}
namespace platform {
class WholeFileBatch;
}

namespace einvoice {

// The refusal of an invoice to the public administration that names no office to deliver it to.
inline constexpr const char* kMissingOfficeCode =
    "Codice Destinatario mancante: una fattura verso la Pubblica Amministrazione va indirizzata al codice "
    "univoco (6 caratteri) dell'ufficio che la riceve. Inserirlo in \"Codice Ufficio\" o cercarlo con il "
    "pulsante accanto";

// The code a buyer abroad without a tax number of its own is written with (IdCodice), as the exchange system
// takes it: the refusal of such a buyer without any identifier says to type it.
inline constexpr const char* kNoForeignTaxId = "99999999999";

std::string GetTransmissionFormatCode(bool publicAdministration);
std::string GetFiscalRegimeCode();
std::string GetLiquidationStateCode();
std::string GetSingleMemberCode();
bool IsFiscalIdWrong(const std::string& country, const std::string& code);
// "Dati Fiscali errati" for a wrong Italian VAT number or fiscal code, naming the field (`field`, as the user
// knows it), the value written and why it cannot be one; `exchangeCode` ("Codice 00306 - ") heads the
// message where the exchange system has a code of its own for that element.
void CheckFiscalIdInXml(const std::string& country, const std::string& code, const std::string& field,
                        const std::string& exchangeCode = "");
// The same for the code of an `IdFiscaleIVA`, which for Italy must be a valid VAT number.
void CheckVatIdInXml(const std::string& country, const std::string& vatNumber, const std::string& field,
                     const std::string& exchangeCode = "");
// A party's `IdFiscaleIVA` block at `indent`: its country and `vatCode` (as `IdCodice` wants it, without the
// country's prefix), the code checked as CheckVatIdInXml checks it.
void WriteVatIdBlock(int indent, std::string_view blockLabel, const std::string& country, const std::string& vatCode,
                     const std::string& field, const std::string& exchangeCode = "");
// True when the schema of the chosen format version lists the fiscal regime code ("RF03" left 1.2).
bool IsFiscalRegimeOfFormat(const std::string& code);
// The nature code at the start of an item of the nature list ("N2.2   non soggette ..." gives N2.2).
std::string NatureCodeOfItem(const std::string& item);
// A VAT number typed with its own country prefix ("IT01234567890") as `IdCodice` wants it.
std::string VatNumberWithoutCountry(const std::string& country, const std::string& vatNumber);

// Discount or surcharge blocks (negative values are surcharges, "MG"), and the line references of a grid.
void WriteScontoMaggiorazionePercent(double value);
void WriteScontoMaggiorazioneAmount(double value);
void WriteLineNumberRefs(const std::string& text);

// The Natura of a VAT code read from its description in the VAT table (the documents' routine, which the
// print and the stamp duty's code share).
using documents::SplitNatureDescription;

// How long the parts of the last build took, in seconds: the shared settings read again, the text
// (the VAT table read, the invoice's amounts worked out and every line written), the saving, the schema validation (the
// schema already parsed) and the exchange system's checks; beside each, the processor time (user +
// system) of the same part.
struct EInvoiceBuildTimes {
    double settings = 0, text = 0, save = 0, schema = 0, checks = 0;
    double settingsCpu = 0, textCpu = 0, saveCpu = 0, schemaCpu = 0, checksCpu = 0;
};
extern EInvoiceBuildTimes LastEInvoiceBuildTimes;

// Validates a written FatturaPA text against the schema of the format version and runs the exchange
// system's checks on it; every problem becomes a numbered error of the build. With `amountsExplained`
// (the build already named why its amounts cannot add up) the checks' sums are not listed: they are
// only the consequence of that cause.
void CheckWrittenEInvoice(std::string_view text, bool amountsExplained = false);
// The same check on a text the build did not write (a file edited by hand, edited_einvoice.h): the block
// of each problem is the one `blockOfLine` gives for its 1-based line.
void CheckWrittenEInvoice(std::string_view text, bool amountsExplained,
                          const std::function<std::string(int)>& blockOfLine);

// Builds from the current document, the company data and the form, writing the lines given (the
// current document's lines when none). The text is validated against the schema of its version and
// checked as the exchange system checks it; each problem found is a numbered error. Only a build
// without errors is saved under the file's name in the e-invoice folder (and may be recorded as
// emitted), or in `EInvoiceStagingFolder` while a staged build runs (staged_build.h); a refused one is saved
// as RefusedEInvoiceFileName. A VAT table that is there but cannot be read builds no file (told, counted as
// an error). Returns the path of the file written; empty when none was.
// With a batch, the file goes to the batch (a temporary file next to it) and takes its name when the
// batch is committed: many e-invoices then cost one sync instead of one each.
std::string BuildFatturaPaText(EInvoiceFormData& form, documents::ARTC* lines = nullptr,
                               platform::WholeFileBatch* batch = nullptr);
// The text alone, as the build writes it (the VAT table read again, the settings as they stand), into the
// writer's buffer (XmlOutputText) with its errors: nothing saved, checked or shown. A VAT table that is
// there but cannot be read writes nothing: its failure is returned.
[[nodiscard]] platform::FileResult WriteFatturaPaText(EInvoiceFormData& form, documents::ARTC* lines);
std::string BuildFatturaPaText(platform::WholeFileBatch* batch = nullptr);

}  // namespace einvoice
