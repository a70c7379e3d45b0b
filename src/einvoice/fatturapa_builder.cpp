#include "einvoice/fatturapa_builder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>

#include "archives/archive_model.h"
#include "archives/code_checks.h"
#include "archives/predefined_fields.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/command_failure.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/file_name.h"
#include "einvoice/fill_from_document.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/fatturapa_parties.h"
#include "einvoice/invoice_body.h"
#include "einvoice/linked_invoices.h"
#include "einvoice/outside_xml.h"
#include "einvoice/xml_schema.h"
#include "einvoice/xml_text_writer.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace einvoice {

using core::IsBlank;

std::string GetTransmissionFormatCode(bool publicAdministration) {
    if (core::EInvoiceFormatVersion == 1) return "SDI11";
    if (core::EInvoiceFormatVersion == 2) return publicAdministration ? "FPA12" : "FPR12";
    return "SDI10";
}

std::string GetFiscalRegimeCode() {
    const int r = core::SellerFiscalRegime;
    if (r < 1 || r > 18) return "RF01";
    return "RF" + core::TwoDigits(r + 1);
}

std::string GetLiquidationStateCode() { return core::SellerLiquidationState == 0 ? "LS" : "LN"; }

std::string GetSingleMemberCode() {
    if (core::SellerShareholders == 1) return "SM";
    if (core::SellerShareholders == 2) return "";
    return "SU";
}

bool IsFiscalIdWrong(const std::string& country, const std::string& code) {
    if (country != "IT" || IsBlank(code)) return false;
    return !archives::CheckFiscalCode(code) && !archives::CheckVatNumber(code);
}

namespace {
// The field, the value and the reason: "Codice 00300" alone does not tell the user what to mend.
void AddFiscalDataError(const std::string& exchangeCode, const std::string& field, const std::string& value,
                        const std::string& reason) {
    std::string text = exchangeCode + "Dati Fiscali errati nel campo \"" + field + "\" (\"" + value + "\")";
    if (!reason.empty()) text += ": " + reason;
    AddXmlError(text);
}
}  // namespace

void CheckFiscalIdInXml(const std::string& country, const std::string& code, const std::string& field,
                        const std::string& exchangeCode) {
    if (IsFiscalIdWrong(country, code))
        AddFiscalDataError(exchangeCode, field, core::TrimBlanks(code), archives::DescribeFiscalIdProblem(code));
}

void CheckVatIdInXml(const std::string& country, const std::string& vatNumber, const std::string& field,
                     const std::string& exchangeCode) {
    // An Italian `IdFiscaleIVA` is a VAT number: a fiscal code there, however valid, is refused.
    if (country != "IT" || IsBlank(vatNumber) || archives::CheckVatNumber(core::TrimBlanks(vatNumber))) return;
    AddFiscalDataError(exchangeCode, field, core::TrimBlanks(vatNumber), archives::DescribeVatNumberProblem(vatNumber));
}

void WriteVatIdBlock(int indent, std::string_view blockLabel, const std::string& country, const std::string& vatCode,
                     const std::string& field, const std::string& exchangeCode) {
    OpenXmlBlock(indent, "<IdFiscaleIVA>", blockLabel);
    WriteRequiredElement(indent + 2, "IdPaese", country, 2, 2);
    WriteRequiredElement(indent + 2, "IdCodice", vatCode, 1, 28);
    CheckVatIdInXml(country, vatCode, field, exchangeCode);
    WriteXmlLine(indent, "</IdFiscaleIVA>");
}

bool IsFiscalRegimeOfFormat(const std::string& code) {
    // The schemas' lists: RF19 appears with 1.1, RF03 is gone from 1.2.
    if (code.size() != 4 || code.compare(0, 2, "RF") != 0) return false;
    const int n = core::TextToIntDef(code.substr(2));
    if (n < 1) return false;
    if (core::EInvoiceFormatVersion <= 0) return n <= 18;
    if (core::EInvoiceFormatVersion == 1) return n <= 19;
    return n <= 19 && n != 3;
}

std::string NatureCodeOfItem(const std::string& item) {
    // The item without a nature ("        nessuna esenzione") starts with blanks.
    if (item.empty() || item[0] == ' ') return "";
    return item.substr(0, item.find(' '));
}

std::string VatNumberWithoutCountry(const std::string& country, const std::string& vatNumber) {
    // `IdPaese` already carries the country: "IT01234567890" in `IdCodice` would be refused.
    return archives::VatCodeWithinCountry(vatNumber, country);
}

namespace {

// The header's parties, written by their own file.
using parties::CheckPartyNameValues;
using parties::WriteAddress;
using parties::WriteIntermediary;
using parties::WriteNames;
using parties::WriteRecipient;
using parties::WriteRepresentative;
using parties::WriteRoot;
using parties::WriteSeller;
using parties::WriteTransmission;

// ---- body ----

// The tags of the blocks written for every line and every VAT rate, made once.
constexpr XmlFixedLine kDiscountStart(8, "<ScontoMaggiorazione>"), kDiscountEnd(8, "</ScontoMaggiorazione>");
constexpr XmlTag kDiscountKind(10, "Tipo"), kDiscountPercent(10, "Percentuale"), kDiscountAmount(10, "Importo");
constexpr XmlTag kNature(8, "Natura");
constexpr XmlFixedLine kLineStart(6, "<DettaglioLinee>"), kLineEnd(6, "</DettaglioLinee>");
constexpr XmlFixedLine kArticleStart(8, "<CodiceArticolo>"), kArticleEnd(8, "</CodiceArticolo>");
constexpr XmlTag kLineNumber(8, "NumeroLinea"), kLineKind(8, "TipoCessionePrestazione");
constexpr XmlTag kArticleCodeKind(10, "CodiceTipo"), kArticleCode(10, "CodiceValore");
constexpr XmlTag kDescription(8, "Descrizione"), kQuantity(8, "Quantita"), kUnit(8, "UnitaMisura");
constexpr XmlTag kUnitPrice(8, "PrezzoUnitario"), kLineTotal(8, "PrezzoTotale"), kVatRate(8, "AliquotaIVA");
constexpr XmlTag kWithholding(8, "Ritenuta"), kAdministrationReference(8, "RiferimentoAmministrazione");
constexpr XmlFixedLine kSummaryStart(6, "<DatiRiepilogo>"), kSummaryEnd(6, "</DatiRiepilogo>");
constexpr XmlTag kRounding(8, "Arrotondamento"), kTaxable(8, "ImponibileImporto");
constexpr XmlTag kVat(8, "Imposta"), kChargeability(8, "EsigibilitaIVA"), kReference(8, "RiferimentoNormativo");
constinit XmlLabel kDiscountLabel("2.1.1.8"), kLineLabel("2.2.1"), kArticleLabel("2.2.1.3"),
    kAfterArticleLabel("2.2.1 <DettaglioLinee>"), kSummaryLabel("2.2.2");

// Discount amounts: eight decimals in the 1.2 schema, two before.
int DiscountAmountTypeCode() { return core::EInvoiceFormatVersion >= 2 ? 32 : 12; }

void WriteScontoMaggiorazione(double value, bool percent) {
    if (std::fabs(value) <= 9e-7) return;
    OpenXmlBlock(kDiscountStart, kDiscountLabel);
    WriteRequiredElement(kDiscountKind, value < 0 ? "MG" : "SC", 2, 2);
    if (percent) {
        WriteOptionalElement(kDiscountPercent, XmlPercentOrEmpty(std::fabs(value)), 4, 6);
    } else {
        // Amounts with the decimals the schema allows (eight from 1.2 on), so that the line's price less
        // its discount times the quantity is its total within the exchange system's cent.
        WriteOptionalElement(kDiscountAmount, XmlAmountOrEmpty(DiscountAmountTypeCode(), std::fabs(value)), 4, 21);
    }
    WriteXmlLine(kDiscountEnd);
}

}  // namespace

EInvoiceBuildTimes LastEInvoiceBuildTimes;

namespace {
// The processor time this thread has used, in seconds.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
}  // namespace

void WriteScontoMaggiorazionePercent(double value) { WriteScontoMaggiorazione(value, true); }
void WriteScontoMaggiorazioneAmount(double value) { WriteScontoMaggiorazione(value, false); }

void WriteLineNumberRefs(const std::string& text) {
    std::string rest = text;
    for (char& c : rest)
        if (c == '\t') c = ' ';
    size_t pos = 0;
    while (pos < rest.size()) {
        const size_t end = std::min(rest.find(' ', pos), rest.size());
        const std::string piece = rest.substr(pos, end - pos);
        pos = end + 1;
        if (piece.empty()) continue;
        WriteOptionalElement(8, "RiferimentoNumeroLinea", piece, 1, 4);
        if (!core::IsAllDigits(piece))
            AddXmlError("Il dato \"Riferimento Numero Linea\" nella tabella non \xE8 numerico (" + piece + ")");
    }
}

namespace {

bool IsBlankGridRow(const StateGrid& grid, int row, int firstColumn, int lastColumn) {
    for (int c = firstColumn; c <= lastColumn; ++c)
        if (!IsBlank(grid.Cell(c, row))) return false;
    return true;
}

// Every row the window offers is read, wherever blank rows stand between them; a row with something typed
// but no document number is refused naming its section and row.
void WriteLinkedDocumentGrid(const StateGrid& grid, const std::string& element, const std::string& label, bool enabled,
                             const std::string& section) {
    if (!enabled) return;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (IsBlankGridRow(grid, r, 0, 6)) continue;
        if (IsBlank(grid.Cell(1, r))) {
            AddXmlErrorInBlock(label, "\"" + section + "\", riga " + std::to_string(r) +
                                          ": manca il numero del documento (\"N. documento\")");
            continue;
        }
        OpenXmlBlock(6, "<" + element + ">", label);
        WriteLineNumberRefs(grid.Cell(0, r));
        WriteRequiredElement(8, "IdDocumento", grid.Cell(1, r), 1, 20);
        WriteOptionalElement(8, "Data", FormatXmlDate(grid.Cell(2, r)), 10, 10);
        WriteOptionalElement(8, "NumItem", grid.Cell(3, r), 1, 20);
        WriteOptionalElement(8, "CodiceCommessaConvenzione", grid.Cell(4, r), 1, 100);
        WriteOptionalElement(8, "CodiceCUP", grid.Cell(5, r), 1, 15);
        WriteOptionalElement(8, "CodiceCIG", grid.Cell(6, r), 1, 15);
        WriteXmlLine(6, "</" + element + ">");
    }
}

void WriteSalGrid(const StateGrid& grid, bool enabled) {
    if (!enabled) return;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (IsBlank(grid.Cell(0, r))) continue;
        OpenXmlBlock(6, "<DatiSAL>", "2.1.7");
        WriteRequiredElement(8, "RiferimentoFase", grid.Cell(0, r), 1, 3);
        WriteXmlLine(6, "</DatiSAL>");
    }
}

void WriteDdtGrid(const StateGrid& grid, bool enabled) {
    if (!enabled) return;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (IsBlankGridRow(grid, r, 0, 2)) continue;
        OpenXmlBlock(6, "<DatiDDT>", "2.1.8");
        WriteRequiredElement(8, "NumeroDDT", grid.Cell(0, r), 1, 20);
        WriteRequiredElement(8, "DataDDT", FormatXmlDate(grid.Cell(1, r)), 10, 10);
        WriteLineNumberRefs(grid.Cell(2, r));
        WriteXmlLine(6, "</DatiDDT>");
    }
}

// The nature and reference of each VAT code met in one build: the VAT table is read once per build,
// with the other shared settings at its start (another workstation may have changed it), not once per
// code or per line.
std::vector<std::pair<double, std::pair<std::string, std::string>>> g_natures;
documents::VatTableRows g_vatTable;

const std::pair<std::string, std::string>& NatureOfCode(double vatCode) {
    for (const auto& [code, nature] : g_natures)
        if (code == vatCode) return nature;
    std::string tableCode, description;
    documents::GetVatTableEntry(g_vatTable, vatCode, tableCode, description);
    std::pair<std::string, std::string> nature;
    SplitNatureDescription(core::TrimBlanks(description), nature.first, nature.second);
    g_natures.emplace_back(vatCode, std::move(nature));
    return g_natures.back().second;
}

// Why a code of rate 0 gives no nature, for its message: the code has no row in the VAT table, in the words
// the document's save warns with, or its row names none. `lineNumber` names the invoice line (0: none).
std::string VatCodeWithoutNatureText(double vatCode, int lineNumber) {
    std::string text = " ";
    if (lineNumber > 0) text += "Riga " + std::to_string(lineNumber) + ": ";
    if (!documents::HasVatTableRow(g_vatTable, vatCode))
        return text + documents::MissingVatCodeText(vatCode) + " Aggiungerlo, con la Natura (N1 ... N7) all'inizio " +
               "della descrizione, tramite l'opzione \"" + documents::VatTableMenuText() + "\", o correggere il " +
               "codice IVA";
    return text + (lineNumber > 0 ? "il" : "Il") + " codice IVA " + core::FormatNumber(10, false, vatCode) +
           " della Tabella IVA non indica la Natura: scriverla (N1 ... N7) all'inizio della sua descrizione tramite "
           "l'opzione \"" + documents::VatTableMenuText() + "\"";
}

// Writes `Natura` from the VAT table and returns its normative reference; the checks follow. They
// look at the rate the file states, so a code of rate 0 above 100 (class 1, "100") needs its nature
// as much as code 0; a summary's messages carry the exchange system's codes for summaries.
const std::string& WriteNatura(double vatCode, bool summary, int lineNumber = 0) {
    const auto& [nature, reference] = NatureOfCode(vatCode);
    NaturaWritten = !nature.empty();
    if (NaturaWritten) WriteOptionalElement(kNature, nature, 2, 4);
    const bool zeroRate = core::IsZero(core::GetVatRateOfCode(vatCode));
    if (zeroRate && !NaturaWritten)
        AddXmlError(std::string(summary ? "Codice 00429 - Nel riepilogo IVA con aliquota pari a zero deve essere "
                                          "presente il campo Natura."
                                        : "Codice 00400 - Sulla riga di dettaglio con aliquota IVA pari a zero deve "
                                          "essere presente il campo Natura (non sono ammesse righe solo "
                                          "descrittive).") +
                    VatCodeWithoutNatureText(vatCode, lineNumber));
    if (!zeroRate && NaturaWritten)
        AddXmlError(summary ? "Codice 00430 - Nel riepilogo IVA con aliquota diversa da zero non deve essere "
                              "presente il campo Natura."
                            : "Codice 00401 \x96 Sulla riga di dettaglio con aliquota IVA diversa da zero non deve "
                              "essere presente il campo Natura.");
    if (NaturaWritten && reference.empty())
        AddXmlError("Nella tabella IVA va specificato oltre al codice (N1..N6) anche norma di riferimento della "
                    "Natura dell'esenzione (escluse ex art. 15 ... regime del margine)");
    return reference;
}

// Set when the build names the cause of amounts that cannot add up (a fifth VAT code, a deducted
// contribution): the sums the exchange checks then find are only its consequence.
bool g_amountsExplained = false;

// A contribution deducted from the total (negative percentage) is not part of the taxable amounts,
// while the fund block adds it to the taxable amount of its rate: the summary cannot add up.
void ReportDeductedContribution() {
    const auto& h = documents::CurrentDocumentHeader.REC;
    g_amountsExplained = true;
    AddXmlError("Codice 00422 - Il contributo cassa di " + FormatXmlAmount(12, h.TotaleContrb) + " (" +
                FormatXmlPercent(std::fabs(h.PercContrb3)) + "%) \xE8 detratto dal totale del documento "
                "(percentuale negativa): nel blocco DatiCassaPrevidenziale si somma all'imponibile con aliquota " +
                FormatXmlVatRate(h.IvaContrb3) + "%, che non lo comprende. Indicare il contributo con una percentuale "
                "positiva, oppure toglierlo");
}

// The fund's contribution is withheld on when its type says so (the INPS "rivalsa"); the document's
// withholding was worked out with the document's own fund type, so the two must agree, or the file
// would state a withholding its fund block contradicts.
void CheckFundWithholding(const EInvoiceFormData& form, const std::string& fundType) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const auto& h = documents::CurrentDocumentHeader.REC;
    const bool withheld =
        documents::IsContributionWithheld(h, IsContributionWithheldForFund(form.Cb_TpCas4), settings);
    WriteOptionalElement(10, "Ritenuta", withheld && core::IsNonZero(h.TotaleRitAcc) ? "SI" : "", 2, 2);
    const int documentFund = PensionFundTypeOfHeader(h);
    // The fund the totals took: the document's own, or the defaults' answer its settings keep.
    if (withheld == documents::IsContributionWithheld(h, settings)) return;
    const std::string documentFundType = LeadingCode4(ComboItemText(PensionFundTypeItems, documentFund));
    AddXmlError("Il contributo della cassa " + fundType + (withheld ? " \xE8" : " non \xE8") +
                " soggetto a ritenuta, ma la ritenuta del documento (" + FormatXmlAmount(12, h.TotaleRitAcc) +
                ") \xE8 calcolata con il tipo cassa " + documentFundType +
                ": uscire dalla finestra per registrare il tipo cassa nel documento, che ne ricalcola i totali, e "
                "creare di nuovo il file");
}

// The nature of the fund's contribution: the one the VAT table gives its VAT code, as the summary of that
// code states it (the exchange system adds the contribution to the summary of its rate and nature). The
// window's "Natura" counts only where the table gives none; one that disagrees with the table is told.
std::string FundNature(const EInvoiceFormData& form, double vatCode) {
    const std::string typed = NatureCodeOfItem(ComboItemText(ExemptionNatureItems, form.Cb_EsCas4));
    if (!documents::HasVatTableRow(g_vatTable, vatCode)) return typed;
    const std::string& table = NatureOfCode(vatCode).first;
    if (!typed.empty() && typed != table)
        AddXmlWarning("La Natura del contributo cassa scelta nella finestra (" + typed +
                      ") \xE8 diversa da quella del suo codice IVA " + core::FormatNumber(10, false, vatCode) +
                      " nella Tabella IVA (" + (table.empty() ? std::string("nessuna") : table) + "): il file " +
                      (table.empty() ? std::string("non riporta la Natura") : "riporta " + table) +
                      ", come il riepilogo IVA di quel codice");
    return table;
}

// RT01 is the withholding on a natural person's income, RT02 on a company's: a type that contradicts the
// seller is most likely a leftover of the defaults.
void CheckWithholdingType(const std::string& type) {
    const std::string fitting = LeadingCode4(ComboItemText(WithholdingTypeItems, DefaultWithholdingType()));
    if (type == fitting || (type != "RT01" && type != "RT02")) return;
    AddXmlWarning("Tipo ritenuta " + type + (type == "RT01" ? " (persone fisiche)" : " (persone giuridiche)") +
                  ", ma il Cedente / Prestatore \xE8 " +
                  (core::SellerIsPerson ? "una persona fisica" : "una societ\xE0 o un ente") + ": di solito " +
                  fitting + ". Controllare \"Tipo Ritenuta\"");
}

// On an e-invoice the stamp duty is paid virtually, and the file declares it (DatiBollo, BolloVirtuale SI):
// the stamp duty the document charges is declared with its amount, and a window that says otherwise is told;
// the box alone declares a stamp duty the document does not charge. The format 1.0 declares a stamp by its
// number, which only the user knows: there the box decides.
void WriteStampDutyData(const EInvoiceFormData& form) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const double charged = documents::RoundedCharge(documents::CurrentDocumentHeader.REC.SPEBOLLI, settings);
    const bool fromDocument = core::EInvoiceFormatVersion > 0 && core::IsNonZero(charged);
    if (!fromDocument && !form.CheckBox_BolVirt) return;
    OpenXmlBlock(8, "<DatiBollo>", "2.1.1.6");
    double amount = charged;
    if (fromDocument) {
        const std::string chargedText = core::FormatNumber(12, false, charged);
        const double typed = form.CheckBox_BolVirt && !IsBlank(form.Ed_21162) ? ParseXmlNumber(form.Ed_21162) : 0;
        if (!form.CheckBox_BolVirt)
            AddXmlWarning("Il documento addebita l'imposta di bollo di " + chargedText +
                          ": il file la dichiara assolta in modo virtuale (Bollo Virtuale), come vuole la fattura "
                          "elettronica, anche se la casella \"Bollo Virtuale\" non \xE8 spuntata");
        else if (!IsBlank(form.Ed_21162) && std::fabs(typed - charged) > 0.005)
            AddXmlWarning("\"Importo Bollo\" " + core::FormatNumber(12, false, typed) +
                          " diverso dall'imposta di bollo del documento (" + chargedText + "): il file riporta " +
                          chargedText);
    } else {
        amount = ParseXmlNumber(form.Ed_21162);
    }
    if (core::EInvoiceFormatVersion <= 0)
        WriteRequiredElement(10, "NumeroBollo", form.Ed_21161, 14, 14);
    else
        WriteRequiredElement(10, "BolloVirtuale", "SI", 2, 2);
    WriteRequiredElement(10, "ImportoBollo", XmlAmount(12, amount), 4, 15);
    WriteXmlLine(8, "</DatiBollo>");
}

void WriteGeneralData(EInvoiceFormData& form, const InvoiceBody& body) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const auto& h = documents::CurrentDocumentHeader.REC;
    WriteXmlLine(4, "<DatiGenerali>");
    OpenXmlBlock(6, "<DatiGeneraliDocumento>", "2.1.1");
    WriteRequiredElement(8, "TipoDocumento", LeadingCode4(ComboItemText(DocumentTypeItems, form.Cb_TipDoc4)), 4, 4);
    WriteRequiredElement(8, "Divisa", form.Cbt_Divisa4, 3, 3);
    WriteRequiredElement(8, "Data", core::FormatDateIso(h.DGG, h.DMM, h.DAA), 10, 10);
    WriteRequiredElement(8, "Numero", documents::GetDocumentNumberText(), 1, 20);
    if (core::IsNonZero(h.TotaleRitAcc)) {
        OpenXmlBlock(8, "<DatiRitenuta>", "2.1.1.5");
        const std::string withholdingType = LeadingCode4(ComboItemText(WithholdingTypeItems, form.Cb_TipRit4));
        WriteRequiredElement(10, "TipoRitenuta", withholdingType, 4, 4);
        CheckWithholdingType(withholdingType);
        WriteRequiredElement(10, "ImportoRitenuta", XmlAmount(12, h.TotaleRitAcc), 4, 15);
        WriteRequiredElement(10, "AliquotaRitenuta", XmlPercent(h.PercRitAcc), 4, 6);
        WriteRequiredElement(10, "CausalePagamento", LeadingCode2(ComboItemText(PaymentReasonItems, form.Cb_CasPag4)),
                             1, 2);
        WriteXmlLine(8, "</DatiRitenuta>");
    }
    WriteStampDutyData(form);
    if (core::IsNonZero(h.TotaleContrb)) {
        OpenXmlBlock(8, "<DatiCassaPrevidenziale>", "2.1.1.7");
        const std::string fundType = LeadingCode4(ComboItemText(PensionFundTypeItems, form.Cb_TpCas4));
        WriteRequiredElement(10, "TipoCassa", fundType, 4, 4);
        WriteRequiredElement(10, "AlCassa", XmlPercent(std::fabs(h.PercContrb3)), 4, 6);
        WriteRequiredElement(10, "ImportoContributoCassa", XmlAmount(12, h.TotaleContrb), 4, 15);
        WriteRequiredElement(10, "AliquotaIVA", XmlVatRate(h.IvaContrb3), 4, 6);
        CheckFundWithholding(form, fundType);
        if (h.PercContrb3 < 0) ReportDeductedContribution();
        const std::string natura = FundNature(form, h.IvaContrb3);
        WriteOptionalElement(10, "Natura", natura, 2, 4);
        if (h.IvaContrb3 <= 0 && natura.empty())
            AddXmlError("Codice 00413 - Nel blocco DatiCassaPrevidenziale con AliquotaIVA pari a zero, deve essere "
                        "presente il campo Natura." + VatCodeWithoutNatureText(h.IvaContrb3, 0));
        if (h.IvaContrb3 > 0 && !natura.empty())
            AddXmlError("Codice 00414 - Nel blocco DatiCassaPrevidenziale con AliquotaIVA diversa da zero, il campo "
                        "Natura non deve essere presente.");
        WriteOptionalElement(10, "RiferimentoAmministrazione", form.Ed_RifAmm4, 1, 20);
        WriteXmlLine(8, "</DatiCassaPrevidenziale>");
    }
    if (settings.addHeaderDiscountsToLines) {
        WriteScontoMaggiorazionePercent(h.ScontoPerc1);
        WriteScontoMaggiorazionePercent(h.SCONTO2PERC);
        WriteScontoMaggiorazionePercent(h.SCONTO3PERC);
    }
    // Gifts count in the VAT summary (their VAT is charged) but not in what the client pays.
    if (core::IsNonZero(body.giftTotal)) WriteScontoMaggiorazioneAmount(body.giftTotal);
    WriteOptionalElement(8, "ImportoTotaleDocumento", XmlAmountOrEmpty(12, documents::GrossDocumentTotal(h, settings)),
                         4, 15);
    WriteOptionalElement(8, "Arrotondamento", XmlAmountOrEmpty(12, h.ArrotTotDoc), 4, 15);
    if (core::EInvoiceFormatVersion <= 0) {
        WriteOptionalElement(8, "Causale", form.Ed_Causale, 1, 200);
    } else {
        for (int r = 1; r < form.StringGrid_Causale.RowCount(); ++r)
            WriteOptionalElement(8, "Causale", form.StringGrid_Causale.Cell(0, r), 1, 200);
    }
    WriteOptionalElement(8, "Art73", form.CheckBox_Art73 ? "SI" : "", 2, 2);
    WriteXmlLine(6, "</DatiGeneraliDocumento>");

    WriteLinkedDocumentGrid(form.StringGrid_212, "DatiOrdineAcquisto", "2.1.2", form.CheckBox_212,
                            "Dati Ordine di Acquisto");
    WriteLinkedDocumentGrid(form.StringGrid_213, "DatiContratto", "2.1.3", form.CheckBox_213, "Dati Contratto");
    WriteLinkedDocumentGrid(form.StringGrid_214, "DatiConvenzione", "2.1.4", form.CheckBox_214, "Dati Convenzione");
    WriteLinkedDocumentGrid(form.StringGrid_215, "DatiRicezione", "2.1.5", form.CheckBox_215, "Dati Ricezione");
    WriteLinkedDocumentGrid(form.StringGrid_216, "DatiFattureCollegate", "2.1.6", form.CheckBox_216,
                            "Dati Fatture Collegate");
    WarnOfUnknownLinkedInvoices(form);
    if (IsCreditNoteForm(form) && LinkedInvoicesOf(form).empty())
        AddXmlWarningInBlock("2.1.6",
                             "nota di credito che non indica la fattura a cui si riferisce (sezione \"Dati "
                             "Fatture Collegate\")");
    WriteSalGrid(form.StringGrid_217, form.CheckBox_217);
    WriteDdtGrid(form.StringGrid_218, form.CheckBox_218);

    if (form.CheckBox_219) {
        OpenXmlBlock(6, "<DatiTrasporto>", "2.1.9");
        if (form.CheckBox_2191) {
            form.Ed_ITV = core::ResolveCountryCode(form.Ed_ITV);
            OpenXmlBlock(8, "<DatiAnagraficiVettore>", "2.1.9.1");
            WriteVatIdBlock(10, "2.1.9.1.1", form.Ed_ITV, VatNumberWithoutCountry(form.Ed_ITV, form.Ed_PivaV),
                            "Partita IVA del Vettore");
            WriteOptionalElement(10, "CodiceFiscale", form.Ed_CodFiscV, 11, 16);
            CheckFiscalIdInXml(form.Ed_ITV, form.Ed_CodFiscV, "Codice Fiscale del Vettore");
            OpenXmlBlock(10, "<Anagrafica>", "2.1.9.1.3");
            CheckPartyNameValues(form.CheckBox_FisV, form.Ed_NomeV, form.Ed_CognV, "del Vettore", form.Ed_RagSocV);
            WriteNames(12, form.CheckBox_FisV, form.Ed_NomeV, form.Ed_CognV, form.Ed_RagSocV);
            WriteOptionalElement(12, "Titolo", form.Ed_TitV, 2, 10);
            WriteOptionalElement(12, "CodEORI", form.Ed_EoriV, 13, 17);
            WriteXmlLine(10, "</Anagrafica>");
            WriteOptionalElement(10, "NumeroLicenzaGuida", form.Ed_21914, 1, 20);
            WriteXmlLine(8, "</DatiAnagraficiVettore>");
        }
        WriteOptionalElement(8, "MezzoTrasporto", form.Ed_2192, 1, 80);
        WriteOptionalElement(8, "CausaleTrasporto", form.Ed_2193, 1, 100);
        WriteOptionalElement(8, "NumeroColli", XmlAmountOrEmpty(0, ParseXmlNumber(form.Ed_2194)), 1, 4);
        WriteOptionalElement(8, "Descrizione", form.Ed_2195, 1, 100);
        WriteOptionalElement(8, "UnitaMisuraPeso", form.Ed_2196, 1, 10);
        WriteOptionalElement(8, "PesoLordo", XmlAmountOrEmpty(12, ParseXmlNumber(form.Ed_2197)), 4, 7);
        WriteOptionalElement(8, "PesoNetto", XmlAmountOrEmpty(12, ParseXmlNumber(form.Ed_2198)), 4, 7);
        const int dtMin = PickByFormatVersion(16, 19), dtMax = PickByFormatVersion(20, 19);
        WriteOptionalElement(8, "DataOraRitiro", FormatXmlDateTime(form.Ed_2199d, form.Ed_2199o, form.Ed_2199m),
                             dtMin, dtMax);
        // Optional in every version of the schema: an empty start date writes nothing.
        WriteOptionalElement(8, "DataInizioTrasporto", FormatXmlDate(form.Ed_21910), 10, 10);
        if (form.CheckBox_21912) {
            WriteOptionalElement(8, "TipoResa", form.Ed_21911, 1, 10);
            OpenXmlBlock(8, "<IndirizzoResa>", "2.1.9.12");
            WriteAddress(10, form.Ed_219121, &form.Ed_219122, form.Ed_219123, form.Ed_219124, form.Ed_219125,
                         core::ResolveCountryCode(form.Ed_219126), "di resa");
            WriteXmlLine(8, "</IndirizzoResa>");
        }
        WriteOptionalElement(8, "DataOraConsegna", FormatXmlDateTime(form.Ed_21913d, form.Ed_21913o, form.Ed_21913m),
                             dtMin, dtMax);
        WriteXmlLine(6, "</DatiTrasporto>");
    }
    if (form.CheckBox_2110 && core::EInvoiceFormatVersion <= 0)
        WriteOptionalElement(6, "NormaDiRiferimento", form.Ed_2110, 1, 100);
    if (form.CheckBox_2111) {
        OpenXmlBlock(6, "<FatturaPrincipale>", "2.1.11");
        WriteRequiredElement(8, "NumeroFatturaPrincipale", form.Ed_21111, 1, 20);
        WriteRequiredElement(8, "DataFatturaPrincipale", FormatXmlDate(form.Ed_21112), 10, 10);
        WriteXmlLine(6, "</FatturaPrincipale>");
    }
    WriteXmlLine(4, "</DatiGenerali>");
}

void WriteLineDiscounts(const EInvoiceFormData& form, const InvoiceLine& line) {
    const double* sc = line.discounts;
    if (form.CheckBox5_Parm) {
        WriteScontoMaggiorazionePercent(sc[0]);
        WriteScontoMaggiorazionePercent(sc[1]);
        WriteScontoMaggiorazionePercent(sc[2]);
        return;
    }
    // One discount per unit: the price less the discounted price, as fine as the schema allows. A line
    // without discounts has none to write (its price less itself is 0).
    const double price = line.unitPrice;
    if (sc[0] == 0 && sc[1] == 0 && sc[2] == 0 && std::isfinite(price)) return;
    WriteScontoMaggiorazioneAmount(core::RoundByTypeCode(DiscountAmountTypeCode(), true,
                                                         price - documents::DiscountFactor(sc[0], sc[1], sc[2]) *
                                                                     price));
}

// A line the client pays for that says nothing of what it is: named by what it holds, since the merge of
// description lines may have given it another number than in the document.
void ReportLineWithoutDescription(const documents::ARTC& node, int number) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const auto& r = node.REC;
    std::string what = core::TrimBlanks(r.CODART);
    what = core::JoinWithSeparator(what, ", ",
                                   core::FormatNumber(settings.quantityFormatCode, true, r.QTA1) + " x " +
                                       core::FormatNumber(settings.priceFormatCode, true, r.PRZ));
    AddXmlError("Dato obbligatorio -> Descrizione della riga " + std::to_string(number) + " (" + what +
                "): scriverla nelle righe del documento");
    WriteXmlLine(8, "<Descrizione></Descrizione>");
}

void WriteLines(const EInvoiceFormData& form, const InvoiceBody& body) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const auto& h = documents::CurrentDocumentHeader.REC;
    const bool withholdingDocument = core::IsNonZero(h.TotaleRitAcc);
    const int descriptionLength = PickByFormatVersion(100, 1000);
    // The texts of the last few VAT rates written: an invoice has few, and a rate within 0..100 (no
    // error to report) always reads the same.
    struct RateText {
        double rate = -1;
        XmlNumber text;
    };
    RateText rates[4];
    size_t nextRate = 0;
    auto rateText = [&](double vatCode) -> const XmlNumber& {
        const double rate = core::GetVatRateOfCode(vatCode);
        const bool inRange = rate >= 0 && rate <= 100;
        for (const RateText& r : rates)
            if (inRange && r.rate == rate) return r.text;
        RateText& r = rates[nextRate++ % std::size(rates)];
        r.text = XmlVatRate(vatCode);
        r.rate = inRange ? rate : -1;
        return r.text;
    };
    int number = 0;
    for (const InvoiceLine& line : body.lines) {
        const bool documentLine = line.node != nullptr;
        OpenXmlBlock(kLineStart, kLineLabel);
        char numberText[16];
        const char* numberEnd = std::to_chars(numberText, numberText + sizeof numberText, ++number).ptr;
        WriteRequiredElement(kLineNumber, std::string_view(numberText, size_t(numberEnd - numberText)), 1, 4);
        WriteOptionalElement(kLineKind, documentLine ? std::string_view(line.gift ? "SC" : "") : line.kind, 2, 2);
        if (documentLine && form.CheckBox_CodArt5 && !IsBlank(line.articleCode)) {
            OpenXmlBlock(kArticleStart, kArticleLabel);
            WriteRequiredElement(kArticleCodeKind, form.Cbt_TipCod5, 1, 35);
            WriteRequiredElement(kArticleCode, line.articleCode, 1, 35);
            WriteXmlLine(kArticleEnd);
            SetXmlBlockLabel(kAfterArticleLabel);
        }
        if (documentLine && IsBlank(line.description))
            ReportLineWithoutDescription(*line.node, number);
        else
            WriteRequiredLineElement(kDescription, line.description, 1, descriptionLength, number);
        // A priced line without a quantity states its quantity 0, or its total would read as the price.
        const bool zeroQuantity = documentLine && core::IsZero(line.quantity) && core::IsNonZero(line.unitPrice);
        WriteOptionalElement(kQuantity, zeroQuantity ? XmlAmount(32, 0) : XmlAmountOrEmpty(32, line.quantity), 4,
                             21);
        if (documentLine) WriteOptionalLineElement(kUnit, line.unit, 1, 10, number);
        const double price = core::RoundByTypeCode(32, true, line.unitPrice);
        WriteRequiredElement(kUnitPrice, XmlAmount(32, price), 4, 21);
        if (documentLine) WriteLineDiscounts(form, line);
        WriteRequiredElement(kLineTotal, XmlUnitsNumber(line.total), 4, 21);
        WriteRequiredElement(kVatRate, rateText(line.vatCode), 4, 6);
        // Flagged are the lines whose amounts the withholding was taken on, so that a receiver finds the
        // amount withheld from them at the rate: never the stamp duty or another amount outside VAT, and
        // not a gift whose value the client does not pay.
        const bool withholding = withholdingDocument && documents::IsVatCodeWithheld(line.ownCode, settings) &&
                                 !(line.gift && settings.giftVat);
        WriteOptionalElement(kWithholding, withholding ? "SI" : "", 2, 2);
        WriteNatura(line.vatCode, false, number);
        WriteOptionalElement(kAdministrationReference, form.Ed_Rif_22115, 1, 20);
        WriteXmlLine(kLineEnd);
    }
}

// Split payment ("S") is the buyer paying the VAT of the taxed amounts: a summary without VAT (reverse
// charge, exempt, outside VAT) has none to split, and the exchange system refuses S beside a reverse
// charge's nature (00420). Such a summary states the VAT chargeable as usual ("I").
bool IsTaxedSummary(const InvoiceSummary& summary) { return core::GetVatRateOfCode(summary.vatCode) > 0; }

std::string_view SummaryChargeability(std::string_view chargeability, const InvoiceSummary& summary) {
    return chargeability == "S" && !IsTaxedSummary(summary) ? std::string_view("I") : chargeability;
}

void WriteVatSummary(std::string_view chargeability, const InvoiceSummary& summary) {
    OpenXmlBlock(kSummaryStart, kSummaryLabel);
    WriteRequiredElement(kVatRate, XmlVatRate(summary.vatCode), 4, 6);
    const std::string& reference = WriteNatura(summary.vatCode, true);
    WriteOptionalElement(kRounding, XmlUnitsNumber(summary.rounding), 4, 21);
    WriteRequiredElement(kTaxable, XmlUnitsNumber(summary.taxable), 4, 15);
    WriteRequiredElement(kVat, XmlAmount(12, summary.vat), 4, 15);
    WriteOptionalElement(kChargeability, SummaryChargeability(chargeability, summary), 1, 1);
    if (NaturaWritten)
        WriteRequiredElement(kReference, reference, 1, 100);
    else
        WriteOptionalElement(kReference, reference, 1, 100);
    WriteXmlLine(kSummaryEnd);
}

// The chargeability the file states must be the document's: split payment ("S") when the document
// is a split-payment one, whose total leaves the VAT out. A document with no VAT at all (all of it reverse
// charge, exempt or outside VAT) has nothing to split: the file states no S, and the user is told.
void CheckVatChargeability(const EInvoiceFormData& form, std::string_view chargeability, const InvoiceBody& body) {
    const bool split = documents::CurrentDocumentHeader.REC.SplitPaymentOk;
    const bool taxed = std::any_of(body.summaries.begin(), body.summaries.end(), IsTaxedSummary);
    if (!taxed) {
        if (split || chargeability == "S")
            AddXmlWarning("Scissione dei pagamenti non applicata: il documento non ha importi con IVA (solo "
                          "inversione contabile, esenti o fuori campo IVA), quindi non c'\xE8 IVA da versare "
                          "per il cliente. Il file indica l'esigibilit\xE0 IVA I");
        return;
    }
    if (split && chargeability != "S")
        AddXmlError("Il documento \xE8 in scissione dei pagamenti: l'esigibilit\xE0 IVA deve essere S "
                    "(scissione dei pagamenti)");
    // Split payment is also due from companies that the public administration controls and from listed
    // companies, which receive private invoices: a warning, not an error.
    if (chargeability == "S" && !form.RadioButton_UPA6)
        AddXmlWarning("Esigibilit\xE0 IVA S (scissione dei pagamenti) in una fattura verso privati: verificare "
                      "che il cliente sia tenuto alla scissione dei pagamenti");
}

void WritePaymentData(const EInvoiceFormData& form) {
    if (!form.CheckBox_24) return;
    const StateGrid& g = form.StringGrid_242;
    // The block holds at least one payment, or the schema refuses the file: a document with nothing to pay
    // leaves it out, and one whose rows state no amount is told why in words.
    if (const std::string why = NoPaymentReason(); !why.empty()) {
        AddXmlWarningInBlock("2.4", "\"Dati Pagamenti\" non riportati nel file: " + why);
        return;
    }
    bool anyAmount = false;
    for (int r = 1; r < g.RowCount() && !anyAmount; ++r) anyAmount = !IsBlank(g.Cell(5, r));
    if (!anyAmount) {
        AddXmlErrorInBlock("2.4", "\"Dati Pagamenti\" senza alcun pagamento: indicare almeno una riga con il suo "
                                  "importo, o togliere la spunta a \"Dati Pagamenti\"");
        return;
    }
    OpenXmlBlock(4, "<DatiPagamento>", "2.4");
    WriteRequiredElement(6, "CondizioniPagamento", LeadingCode4(ComboItemText(PaymentTermsItems, form.Cb_TipoPag6)),
                         4, 4);
    for (int r = 1; r < g.RowCount(); ++r) {
        // Every row is read, past blank ones; a row of bank data kept for the next documents is no payment.
        if (IsBlank(g.Cell(1, r)) && IsBlank(g.Cell(5, r))) continue;
        // A payment states what is paid: a due date without its amount is refused; a method alone (left by
        // an earlier import in a table kept for its bank data) would be a payment of 0.00, and is left out.
        if (IsBlank(g.Cell(5, r))) {
            const std::string row = "\"Dati Pagamenti\", riga " + std::to_string(r);
            if (!IsBlank(g.Cell(4, r)))
                AddXmlErrorInBlock("2.4.2", row + ": manca l'importo");
            else
                AddXmlWarningInBlock("2.4.2", row + ": modalit\xE0 di pagamento senza importo, non riportata nel file");
            continue;
        }
        OpenXmlBlock(6, "<DettaglioPagamento>", "2.4.2");
        WriteOptionalElement(8, "Beneficiario", g.Cell(11, r), 1, 200);
        WriteRequiredElement(8, "ModalitaPagamento", g.Cell(1, r), 4, 4);
        WriteOptionalElement(8, "DataRiferimentoTerminiPagamento", FormatXmlDate(g.Cell(2, r)), 10, 10);
        WriteOptionalElement(8, "GiorniTerminiPagamento", XmlAmountOrEmpty(0, ParseXmlNumber(g.Cell(3, r))), 1,
                             3);
        WriteOptionalElement(8, "DataScadenzaPagamento", FormatXmlDate(g.Cell(4, r)), 10, 10);
        WriteRequiredElement(8, "ImportoPagamento", XmlAmount(12, ParseXmlNumber(g.Cell(5, r))), 4, 15);
        WriteOptionalElement(8, "CodUfficioPostale", g.Cell(12, r), 1, 20);
        WriteOptionalElement(8, "CognomeQuietanzante", g.Cell(13, r), 1, 60);
        WriteOptionalElement(8, "NomeQuietanzante", g.Cell(14, r), 1, 60);
        WriteOptionalElement(8, "CFQuietanzante", g.Cell(15, r), 16, 16);
        WriteOptionalElement(8, "TitoloQuietanzante", g.Cell(16, r), 2, 10);
        WriteOptionalElement(8, "IstitutoFinanziario", g.Cell(6, r), 1, 80);
        WriteOptionalElement(8, "IBAN", core::RemoveSpaces(g.Cell(7, r)), 15, 34);
        WriteOptionalElement(8, "ABI", g.Cell(8, r), 5, 5);
        WriteOptionalElement(8, "CAB", g.Cell(9, r), 5, 5);
        WriteOptionalElement(8, "BIC", g.Cell(10, r), 8, 11);
        WriteOptionalElement(8, "ScontoPagamentoAnticipato", XmlPercentOrEmpty(ParseXmlNumber(g.Cell(17, r))), 4,
                             15);
        WriteOptionalElement(8, "DataLimitePagamentoAnticipato", FormatXmlDate(g.Cell(18, r)), 10, 10);
        WriteOptionalElement(8, "PenalitaPagamentiRitardati",
                             XmlAmountOrEmpty(12, ParseXmlNumber(g.Cell(19, r))), 4,
                             15);
        WriteOptionalElement(8, "DataDecorrenzaPenale", FormatXmlDate(g.Cell(20, r)), 10, 10);
        WriteOptionalElement(8, "CodicePagamento", g.Cell(21, r), 1, PickByFormatVersion(15, 60));
        WriteXmlLine(6, "</DettaglioPagamento>");
    }
    WriteXmlLine(4, "</DatiPagamento>");
}

void WriteAttachments(const EInvoiceFormData& form) {
    if (!form.CheckBox_25) return;
    const StateGrid& g = form.StringGrid_25;
    for (int r = 1; r < g.RowCount(); ++r) {
        if (IsBlankGridRow(g, r, 0, 4)) continue;
        // An attachment that cannot be read is named with the cause, and its block left out (the file is
        // refused, and a block without its attachment would only add the schema's complaint). One that would
        // take the file past what the exchange system takes is refused before it is read: its Base64 text
        // alone (a third larger) would make a file of megabytes that could never be sent.
        const size_t written = XmlOutputText().size();
        const size_t room = kExchangeMaxFileBytes - std::min(written, kExchangeMaxFileBytes);
        std::string attachment;
        if (const platform::FileResult read = AttachmentBase64(g.Cell(4, r), LargestEmbeddedAttachment(room), attachment);
            !read) {
            const long long bytes = read.Error() == EFBIG ? platform::FileSize(read.Path()) : -1;
            const std::string why = bytes >= 0 ? AttachmentSizeReason(bytes, written) : std::string();
            AddXmlErrorInBlock("2.5", (why.empty() ? "" : "Codice 00003 - ") + std::string("Allegato \"") +
                                          core::TrimBlanks(g.Cell(0, r)) + "\" non inserito: " +
                                          (why.empty() ? read.Text() : "il file " + read.Path() + " " + why));
            continue;
        }
        OpenXmlBlock(4, "<Allegati>", "2.5");
        WriteRequiredElement(6, "NomeAttachment", g.Cell(0, r), 1, 60);
        WriteOptionalElement(6, "AlgoritmoCompressione", g.Cell(1, r), 1, 10);
        WriteOptionalElement(6, "FormatoAttachment", g.Cell(2, r), 1, 10);
        WriteOptionalElement(6, "DescrizioneAttachment", g.Cell(3, r), 1, 100);
        WriteRequiredElement(6, "Attachment", attachment, 1, 30408704);
        WriteXmlLine(4, "</Allegati>");
    }
}

// A rebuild refused: the file accepted before for the document (under the name the build would have
// given it) stands for a document that has changed since. It is moved aside, beside the refused one, so that
// nothing in the e-invoice folder is sent in its place; its bytes are kept. Returns where it went.
std::string MoveSupersededEInvoice(const EInvoiceFormData& form) {
    const std::string accepted = BuildEInvoiceFileName(form);
    if (!core::FileExistsAt(accepted)) return "";
    const std::string aside =
        core::BuildPath(RefusedEInvoiceFolder(), core::FileBaseName(accepted) + "_precedente.xml");
    const platform::FailureWatch watch;
    if (!core::RenameFileReplacing(accepted, aside)) {
        core::ReportFileFailure(watch.Cause(), "Impossibile spostare il file non pi\xF9 valido " + accepted);
        return "";
    }
    return aside;
}

}  // namespace

void CheckWrittenEInvoice(std::string_view text, bool amountsExplained) {
    CheckWrittenEInvoice(text, amountsExplained, XmlBlockLabelOfLine);
}

void CheckWrittenEInvoice(std::string_view text, bool amountsExplained,
                          const std::function<std::string(int)>& blockOfLine) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    // The first limit the exchange system applies, before it reads a byte of the content.
    if (const std::string tooLarge = ExchangeFileSizeProblem(text.size()); !tooLarge.empty())
        AddXmlErrorInBlock("", tooLarge);
    XmlProblem problem;
    const XmlDocPtr doc = ParseXmlSafely(text, true, &problem);
    if (!doc) {
        AddXmlErrorInBlock(blockOfLine(problem.line),
                           "Codice 00200 - Il file non \xE8 un XML ben formato (riga " + std::to_string(problem.line) +
                               "): " + OutsideXmlReason(problem));
        LastEInvoiceBuildTimes.schema = std::chrono::duration<double>(Clock::now() - t0).count();
        LastEInvoiceBuildTimes.schemaCpu = CpuSeconds() - c0;
        return;
    }
    std::string schemaError;
    const std::vector<XmlProblem> invalid =
        ValidateAgainstEInvoiceSchema(doc.get(), core::EInvoiceFormatVersion, &schemaError);
    if (!schemaError.empty())
        AddXmlErrorInBlock("", "Impossibile verificare il file: " + schemaError);
    for (const XmlProblem& p : invalid) {
        // A value the writer already reported is not listed a second time in the schema's words.
        if (p.line > 0 && IsXmlErrorNearLine(p.line)) continue;
        AddXmlErrorInBlock(blockOfLine(p.line), "Codice 00200 - File non conforme allo schema FatturaPA (riga " +
                                                            std::to_string(p.line) + "): " + SchemaProblemReason(p));
    }
    const auto t1 = Clock::now();
    const double c1 = CpuSeconds();
    for (const ExchangeProblem& p : CheckExchangeRules(doc.get()))
        if (!(p.amounts && amountsExplained)) AddXmlErrorInBlock(p.block, p.message);
    LastEInvoiceBuildTimes.schema = std::chrono::duration<double>(t1 - t0).count();
    LastEInvoiceBuildTimes.checks = std::chrono::duration<double>(Clock::now() - t1).count();
    LastEInvoiceBuildTimes.schemaCpu = c1 - c0;
    LastEInvoiceBuildTimes.checksCpu = CpuSeconds() - c1;
}

platform::FileResult WriteFatturaPaText(EInvoiceFormData& form, documents::ARTC* lines) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    if (!lines) lines = documents::CurrentDocumentLines;
    StartXmlBuild();
    g_natures.clear();
    // Every rate's nature comes from the VAT table: a table that is there but cannot be read builds no file
    // (one built on an empty table would be refused, or state natures the table does not give).
    if (const platform::FileResult vatRead = documents::ReadVatTableRowsOrFail(g_vatTable); !vatRead) {
        AddXmlError("Tabella IVA non leggibile: " + vatRead.Text() + ". La fattura elettronica non \xE8 stata creata");
        return vatRead;
    }
    const auto& h = documents::CurrentDocumentHeader.REC;
    // The lines are walked once, for the amounts and the VAT codes; the messages keep their order.
    // The body is kept between builds so that its memory is reused; its texts are views into the
    // document's lines, read only during this build.
    static InvoiceBody body;
    const double stampDutyCode = documents::StampDutyVatCode(g_vatTable);
    ComputeInvoiceBody(form, lines, body, stampDutyCode);
    if (core::IsNonZero(documents::RoundedCharge(h.SPEBOLLI, settings)) && NatureOfCode(stampDutyCode).first.empty())
        AddXmlError("L'imposta di bollo di " + FormatXmlAmount(12, documents::RoundedCharge(h.SPEBOLLI, settings)) +
                    " \xE8 esclusa dall'IVA, ma la tabella IVA non ne indica la natura: aggiungere con \"Tabelle > "
                    "IVA\" il codice 100 con la descrizione \"N1 Escluse ex art. 15 DPR 633/72\"");
    if (RecipientNotFound) AddXmlError("Destinatario documento \"" + h.DestFattNom1 + "\" non trovato");
    // The summary below holds four VAT codes: the amounts of a fifth would be missing from the file.
    g_amountsExplained = body.slotCodes.size() > size_t(documents::VatSlotCount);
    if (g_amountsExplained) AddXmlError(documents::kTooManyVatCodes);
    form.Ed_ProgrFile1 = core::RemoveSpaces(form.Ed_ProgrFile1);
    const std::string progressiveProblem = CheckFileProgressive(form.Ed_ProgrFile1);
    if (!progressiveProblem.empty()) AddXmlError(progressiveProblem);

    WriteRoot(form);
    WriteXmlLine(2, "<FatturaElettronicaHeader>");
    WriteTransmission(form);
    WriteSeller(form);
    WriteRepresentative();
    WriteRecipient(form);
    WriteIntermediary(form);
    WriteXmlLine(2, "</FatturaElettronicaHeader>");

    WriteXmlLine(2, "<FatturaElettronicaBody>");
    WriteGeneralData(form, body);
    WriteXmlLine(4, "<DatiBeniServizi>");
    WriteLines(form, body);
    const std::string chargeability = LeadingCode1(ComboItemText(VatChargeabilityItems, form.Cb_EsigIva5));
    for (const InvoiceSummary& summary : body.summaries) WriteVatSummary(chargeability, summary);
    CheckVatChargeability(form, chargeability, body);
    WriteXmlLine(4, "</DatiBeniServizi>");
    WritePaymentData(form);
    WriteAttachments(form);
    WriteXmlLine(2, "</FatturaElettronicaBody>");
    WriteXmlLine(0, "</p:FatturaElettronica>");
    return {};
}

std::string BuildFatturaPaText(EInvoiceFormData& form, documents::ARTC* lines, platform::WholeFileBatch* batch) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    LastEInvoiceBuildTimes = {};
    LastEInvoiceWriteFailure = {};
    core::LoadSharedLastValues();
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    if (const platform::FileResult vatRead = WriteFatturaPaText(form, lines); !vatRead) {
        core::ReportFileFailure(vatRead, "Fattura elettronica non creata: tabella IVA non leggibile");
        LastEInvoiceFilePath.clear();
        LastSupersededEInvoicePath.clear();
        LastSupersededEInvoiceName.clear();
        return LastEInvoiceFilePath;
    }
    const std::string_view text = XmlOutputText();
    const auto t1 = Clock::now();
    const double c1 = CpuSeconds();
    CheckWrittenEInvoice(text, g_amountsExplained);
    // Only a file that the checks accept takes its name in the e-invoice folder, where files are signed
    // and sent from; a refused one is kept apart, under a name that says so, for the user to read.
    const bool refused = EInvoiceErrorCount > 0;
    // A build for a document not saved yet writes its accepted file into the staging folder: what the
    // e-invoice folder holds stays as the saved document has it until the save promotes the new one.
    const bool staged = !EInvoiceStagingFolder.empty();
    const std::string path =
        refused  ? RefusedEInvoiceFileName(form)
        : staged ? core::BuildPath(EInvoiceStagingFolder, core::GetFileNameOfPath(BuildEInvoiceFileName(form)))
                 : BuildEInvoiceFileName(form);
    const auto t2 = Clock::now();
    const double c2 = CpuSeconds();
    // A file that could not be written is no file built: its failure is counted among the build's errors,
    // listed with them and told once, by the command that built it.
    platform::FileResult written;
    std::string folderProblem;
    if (refused && !core::EnsureFolder(RefusedEInvoiceFolder()))
        folderProblem = "impossibile creare la cartella " + RefusedEInvoiceFolder();
    else if (batch)  // written now to its temporary file; the batch's commit syncs and renames it with the others
        written = batch->Add(path, text);
    else
        written = SaveXmlText(path, text);
    const bool saved = folderProblem.empty() && written.Ok();
    if (!saved) {
        // A staged file is named by the name it would take in the e-invoice folder: the one the user knows.
        if (!written.Ok() && staged)
            written = platform::FileResult::Failure(written.Step(), BuildEInvoiceFileName(form), written.Error());
        LastEInvoiceWriteFailure = written;
        const std::string why = folderProblem.empty() ? written.Text() : folderProblem;
        AddXmlErrorInBlock("", "Il file non \xE8 stato salvato: " + why);
        if (folderProblem.empty()) core::ReportFileFailure(written, "Fattura elettronica non creata");
        else core::ReportFailure("Fattura elettronica non creata: " + folderProblem);
    }
    LastEInvoiceFilePath = saved ? path : "";
    LastSupersededEInvoicePath = refused && saved && !staged ? MoveSupersededEInvoice(form) : "";
    LastSupersededEInvoiceName =
        LastSupersededEInvoicePath.empty() ? "" : core::GetFileNameOfPath(BuildEInvoiceFileName(form));
    LastEInvoiceBuildTimes.settings = std::chrono::duration<double>(t0 - start).count();
    LastEInvoiceBuildTimes.text = std::chrono::duration<double>(t1 - t0).count();
    LastEInvoiceBuildTimes.save = std::chrono::duration<double>(Clock::now() - t2).count();
    LastEInvoiceBuildTimes.settingsCpu = c0 - cpuStart;
    LastEInvoiceBuildTimes.textCpu = c1 - c0;
    LastEInvoiceBuildTimes.saveCpu = CpuSeconds() - c2;
    if (EInvoiceErrorCount < 1) {
        XmlErrorLines.push_back("");
        XmlErrorLines.push_back("Nessun errore riscontrato nella creazione del formato elettronico del documento");
    } else {
        if (saved) {
            XmlErrorLines.push_back("");
            XmlErrorLines.push_back("Il file non \xE8 da inviare: \xE8 stato salvato per la consultazione come " +
                                    path);
        }
        if (staged && core::FileExistsAt(BuildEInvoiceFileName(form)))
            XmlErrorLines.push_back(
                "Il file creato in precedenza per questo documento non vale pi\xF9 (il documento \xE8 cambiato): al "
                "salvataggio del documento sar\xE0 spostato in " +
                RefusedEInvoiceFolder() + ". Il documento non ha ora una fattura elettronica valida da inviare");
        if (!LastSupersededEInvoicePath.empty())
            XmlErrorLines.push_back(
                "Il file creato in precedenza per questo documento non vale pi\xF9 (il documento "
                "\xE8 cambiato): \xE8 stato spostato in " +
                LastSupersededEInvoicePath + ". Il documento non ha ora una fattura elettronica valida da inviare");
        // A file not written has been told with its cause: the same failure is not told again.
        if (saved) core::ShowWarningT("Vi sono degli errori nella creazione del documento in formato Xml");
    }
    return LastEInvoiceFilePath;
}

std::string BuildFatturaPaText(platform::WholeFileBatch* batch) { return BuildFatturaPaText(EInvoiceForm, nullptr, batch); }

}  // namespace einvoice
