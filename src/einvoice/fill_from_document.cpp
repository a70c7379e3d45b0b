#include "einvoice/fill_from_document.h"

#include <cerrno>
#include <QByteArray>
#include <algorithm>
#include <limits>
#include <optional>

#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/chosen_file.h"
#include "core/company_data.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/line_articles.h"
#include "einvoice/built_einvoice.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/exchange_checks.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "einvoice/file_name.h"
#include "einvoice/invoice_body.h"
#include "einvoice/linked_invoices.h"
#include "einvoice/xml_text_writer.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

void NumberGridRows(StateGrid& grid) {
    for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(0, r, std::to_string(r));
}

std::string TotalText() {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    return core::FormatNumber(settings.totalsFormatCode, false, documents::CurrentDocumentHeader.REC.TOT_FATTURA);
}

}  // namespace

void ImportPaymentSchedule(EInvoiceFormData& form, bool showMessages, bool clearFirst) {
    StateGrid& grid = form.StringGrid_242;
    std::string list = documents::CurrentDocumentHeader.REC.sScadDoc;
    const int n = std::max(0, core::TextToIntDef(core::PopBarField(list)));
    grid.SetRowCount(std::max(n + 1, 4));
    if (clearFirst && !core::KeepEInvoicePaymentTable) grid.ClearRows();
    for (int r = 1; r <= n; ++r) {
        grid.SetCell(4, r, core::PopBarField(list));
        grid.SetCell(5, r, core::PopBarField(list));
    }
    // The rows after the document's due dates keep no date, amount or method of an earlier import (a method
    // alone would be a payment of nothing): a table kept for its bank data, or one imported again to follow
    // the document's total, adds up to what the document says.
    for (int r = n + 1; r < grid.RowCount(); ++r)
        for (const int c : {1, 4, 5}) grid.SetCell(c, r, "");
    ReportPaymentImport(form, n, showMessages);
    const std::string method = LeadingCode4(ComboItemText(PaymentMethodItems, form.Cb_CondPag6));
    for (int r = 1; r < grid.RowCount() && !core::IsBlank(grid.Cell(5, r)); ++r) {
        grid.SetCell(1, r, method);
        std::string bank = grid.Cell(6, r), iban = grid.Cell(7, r);
        if (!FillSellerAccount(method, bank, iban)) continue;
        grid.SetCell(6, r, bank);
        grid.SetCell(7, r, iban);
        // A row paid by bank transfer into the seller's account is a payment the file states, also for a
        // document without due dates (its total alone).
        form.CheckBox_24 = true;
    }
}

bool FillSellerAccount(const std::string& method, std::string& bank, std::string& iban) {
    if (core::TrimBlanks(method) != "MP05" || !core::IsBlank(bank) || !core::IsBlank(iban)) return false;
    if (core::IsBlank(core::SellerBankName) && core::IsBlank(core::SellerIban)) return false;
    bank = core::TrimBlanks(core::SellerBankName);
    iban = core::TrimBlanks(core::SellerIban);
    return true;
}

void FillSellerAccounts(EInvoiceFormData& form) {
    StateGrid& grid = form.StringGrid_242;
    for (int r = 1; r < grid.RowCount() && !core::IsBlank(grid.Cell(5, r)); ++r) {
        std::string bank = grid.Cell(6, r), iban = grid.Cell(7, r);
        if (!FillSellerAccount(grid.Cell(1, r), bank, iban)) continue;
        grid.SetCell(6, r, bank);
        grid.SetCell(7, r, iban);
    }
}

void LeaveSellerAccountBlank(EInvoiceFormData& form) {
    if (core::IsBlank(core::SellerBankName) && core::IsBlank(core::SellerIban)) return;
    const std::string bank = core::TrimBlanks(core::SellerBankName);
    const std::string iban = core::UpperText(core::RemoveSpaces(core::SellerIban));
    StateGrid& grid = form.StringGrid_242;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (core::TrimBlanks(grid.Cell(1, r)) != "MP05" || core::TrimBlanks(grid.Cell(6, r)) != bank ||
            core::UpperText(core::RemoveSpaces(grid.Cell(7, r))) != iban)
            continue;
        grid.SetCell(6, r, "");
        grid.SetCell(7, r, "");
    }
}

void ReportPaymentImport(EInvoiceFormData& form, int count, bool showMessages) {
    StateGrid& grid = form.StringGrid_242;
    const bool hasTotal = core::IsNonZero(documents::CurrentDocumentHeader.REC.TOT_FATTURA);
    if (showMessages) {
        if (count == 1) {
            core::ShowInfo("E\x92 stata importata una sola scadenza");
        } else if (count > 1) {
            core::ShowInfo("Sono state importare " + std::to_string(count) + " scadenze");
        } else if (hasTotal) {
            core::ShowInfo("E' stato importato il solo importo");
            grid.SetCell(5, 1, TotalText());
        } else {
            core::ShowInfo("Non esistono scadenze nel documento attivo");
        }
    } else {
        if (count < 1 && hasTotal) grid.SetCell(5, 1, TotalText());
        if (count >= 1) form.CheckBox_24 = true;
    }
    NumberGridRows(grid);
}

namespace {

double PaymentRowsTotal(const StateGrid& grid) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    double sum = 0;
    for (int r = 1; r < grid.RowCount(); ++r) sum += core::TextToFloatDef(grid.Cell(5, r), settings.amountFormatCode);
    return core::RoundByTypeCode(settings.amountFormatCode, true, sum);
}

}  // namespace

namespace {

// The due dates and amounts of payment rows, as a list for a message: "30/04/2018 610,00; 31/05/2018 610,00".
std::string DueDatesText(const StateGrid& grid, int rows) {
    std::string text;
    for (int r = 1; r <= rows; ++r) {
        const std::string date = core::TrimBlanks(grid.Cell(4, r)), amount = core::TrimBlanks(grid.Cell(5, r));
        if (date.empty() && amount.empty()) continue;
        text += (text.empty() ? "" : "; ") + core::JoinWithSeparator(date, " ", amount);
    }
    return text.empty() ? "nessuna" : text;
}

// The rows holding a date or an amount, counted from the first.
int PaymentRowsUsed(const StateGrid& grid) {
    int used = 0;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (!core::IsBlank(grid.Cell(4, r)) || !core::IsBlank(grid.Cell(5, r))) used = r;
    return used;
}

// The payments of the rows, in order: each row that holds a date or an amount (a row kept for its bank data
// alone is no payment).
std::vector<std::pair<std::string, double>> PaymentsOfRows(const StateGrid& grid) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    std::vector<std::pair<std::string, double>> payments;
    const int code = settings.amountFormatCode;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (!core::IsBlank(grid.Cell(4, r)) || !core::IsBlank(grid.Cell(5, r)))
            payments.emplace_back(core::TrimBlanks(grid.Cell(4, r)),
                                  core::RoundByTypeCode(code, true, core::TextToFloatDef(grid.Cell(5, r), code)));
    return payments;
}

// Whether the rows state each of the document's due dates, date and amount, and no other payment.
bool RowsStateDueDates(const StateGrid& rows, const StateGrid& dueDates) {
    const auto a = PaymentsOfRows(rows), b = PaymentsOfRows(dueDates);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || !core::IsZero(a[i].second - b[i].second)) return false;
    return true;
}

}  // namespace

std::string NoPaymentReason() {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const double due =
        core::RoundByTypeCode(settings.amountFormatCode, true, documents::CurrentDocumentHeader.REC.TOT_FATTURA);
    if (!core::IsZero(due)) return {};
    return "il documento ha totale zero, non c'\xE8 un pagamento da indicare";
}

void CheckPaymentTotal(EInvoiceFormData& form) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    if (!form.CheckBox_24) return;
    // What the client (or the public office) pays is the document's "Netto a pagare": its total less the
    // withholding, a deducted contribution and, in split payment, the VAT. The due dates are worked out on it.
    const double due =
        core::RoundByTypeCode(settings.amountFormatCode, true, documents::CurrentDocumentHeader.REC.TOT_FATTURA);
    const double paid = PaymentRowsTotal(form.StringGrid_242);
    // Rows kept from an earlier build that add up but no longer state the document's due dates (one moved, or
    // split in two) are copies of what the document no longer says: asked about, as a total that differs is.
    if (core::IsZero(paid) || core::IsZero(due - paid)) {
        std::string list = documents::CurrentDocumentHeader.REC.sScadDoc;
        if (core::IsZero(paid) || core::TextToIntDef(core::PopBarField(list)) < 1) return;
        EInvoiceFormData fresh = form;
        ImportPaymentSchedule(fresh, false, false);
        const StateGrid& kept = form.StringGrid_242;
        const StateGrid& dueDates = fresh.StringGrid_242;
        if (RowsStateDueDates(kept, dueDates)) return;
        if (!core::AskYesNo("Le scadenze dei pagamenti della fattura elettronica non sono quelle del documento:\r\n"
                            "nella fattura elettronica: " +
                            DueDatesText(kept, PaymentRowsUsed(kept)) +
                            "\r\nnel documento: " + DueDatesText(dueDates, PaymentRowsUsed(dueDates)) +
                            "\r\nRiportare nella fattura elettronica le scadenze del documento?"))
            return;
        ImportPaymentSchedule(form, false, false);
        return;
    }
    if (!core::AskYesNo("Il totale da pagare non corrisponde con il totale documento, lo modifico")) return;
    ImportPaymentSchedule(form, false, false);
    const double imported = PaymentRowsTotal(form.StringGrid_242);
    if (core::IsZero(due - imported)) return;
    // Due dates locked or typed by hand for another total: the rows take them, and the user is told.
    core::ShowWarningT("Le scadenze del documento (totale " +
                       core::FormatNumber(settings.amountFormatCode, true, imported) + ") non corrispondono al " +
                       documents::kNetToPayCaption + " (" + core::FormatNumber(settings.amountFormatCode, true, due) +
                       "): i pagamenti della fattura elettronica riportano le scadenze. Ricalcolarle nella pagina "
                       "\"Scadenze\" del Dettaglio, o correggere gli importi nella sezione \"Dati Pagamenti\".");
}

bool IsBankPaymentMethod(const std::string& code) {
    return code == "MP05" || code == "MP12" || code == "MP19" || code == "MP20" || code == "MP21";
}

void CheckPaymentData(const EInvoiceFormData& form) {
    // A document with nothing to pay states no payment: the build says so.
    if (!form.CheckBox_24 || !NoPaymentReason().empty()) return;
    const StateGrid& g = form.StringGrid_242;
    const std::string method = core::TrimBlanks(g.Cell(1, 1));
    bool warn = method.empty() || core::IsBlank(g.Cell(5, 1));
    if (!warn && IsBankPaymentMethod(method)) {
        warn = true;
        for (int c : {12, 6, 7, 8, 9})
            if (!core::IsBlank(g.Cell(c, 1))) warn = false;
    }
    if (warn) core::ShowWarningT("Controllare i dati relativi ai Pagamenti");
}

std::string EncodeBase64Text(const std::string& bytes) {
    const QByteArray encoded = QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64();
    std::string out;
    out.reserve(size_t(encoded.size()) + size_t(encoded.size()) / 76 * 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        if (i > 0) out += "\r\n";
        out.append(encoded.constData() + i, size_t(std::min<qsizetype>(76, encoded.size() - i)));
    }
    return out;
}

size_t EmbeddedAttachmentBytes(long long bytes) {
    if (bytes <= 0) return 0;
    const size_t base64 = (size_t(bytes) + 2) / 3 * 4;
    return base64 + (base64 - 1) / 76 * 2;
}

long long LargestEmbeddedAttachment(size_t room) {
    // Each 57 bytes take 76 characters and, but for the last run, two blanks: 78 bytes of room.
    long long most = static_cast<long long>(room / 78 * 57 + 57);
    while (most > 0 && EmbeddedAttachmentBytes(most) > room) --most;
    return most;
}

std::string AttachmentSizeReason(long long bytes, size_t beside) {
    const size_t embedded = EmbeddedAttachmentBytes(bytes);
    if (beside + embedded <= kExchangeMaxFileBytes) return {};
    const core::ComparedSizes sizes = core::ComparedSizesText(static_cast<long long>(beside + embedded),
                                                              static_cast<long long>(kExchangeMaxFileBytes));
    return "\xE8 di " + core::MegabytesText(bytes) + ", che in Base64 diventano " +
           core::MegabytesText(static_cast<long long>(embedded)) + ": il file della fattura elettronica sarebbe di "
           "almeno " + sizes.size + ", oltre i " + sizes.limit + " che il Sistema di Interscambio accetta";
}

std::string AttachmentFilePath(const std::string& fileName) {
    const std::string trimmed = core::TrimBlanks(fileName);
    if (trimmed.empty()) return {};
    return core::BuildPath(ConservationYearFolder, core::GetFileNameOfPath(platform::NativePath(trimmed)));
}

size_t OtherAttachmentsBytes(const EInvoiceFormData& form, int row) {
    size_t bytes = 0;
    for (int r = 1; r < form.StringGrid_25.RowCount(); ++r) {
        const std::string path = r == row ? std::string() : AttachmentFilePath(form.StringGrid_25.Cell(4, r));
        if (!path.empty()) bytes += EmbeddedAttachmentBytes(platform::FileSize(path));
    }
    return bytes;
}

platform::FileResult AttachmentBase64(const std::string& fileName, long long maxBytes, std::string& base64) {
    base64.clear();
    const std::string path = AttachmentFilePath(fileName);
    if (path.empty()) return {};
    const std::string name = core::GetFileNameOfPath(path);
    if (name.empty() || name == "." || name == "..")
        return platform::FileResult::Failure(platform::FileStep::Open, path, ENOENT);
    std::string bytes;
    if (platform::FileResult read = platform::ReadWholeFile(path, size_t(std::max(maxBytes, 0LL)), bytes); !read)
        return read;
    base64 = EncodeBase64Text(bytes);
    return {};
}

bool IsEnteText(const std::string& text) { return !(!text.empty() && (text[0] == 'P' || text[0] == 'p')); }

void SplitPersonName(const std::string& text, std::string& surname, std::string& firstName) {
    std::string rest = text;
    const size_t colon = rest.find(':');
    if (colon != std::string::npos) rest = rest.substr(colon + 1);
    rest = core::TrimBlanks(rest);
    size_t cut = rest.find('-');
    if (cut == std::string::npos) cut = rest.find(' ');
    if (cut == std::string::npos) {
        surname = rest;
        firstName.clear();
        return;
    }
    surname = core::TrimBlanks(rest.substr(0, cut));
    firstName = core::TrimBlanks(rest.substr(cut + 1));
}

void GetRecipientPersonName(std::string& surname, std::string& firstName) {
    const auto& h = documents::CurrentDocumentHeader.REC;
    std::string text = h.DestFattNom1;
    if (h.DestFattNom1.find(':') == std::string::npos &&
        (h.DestFattNom2.find(':') != std::string::npos ||
         (!core::IsBlank(h.DestFattNom1) && !core::IsBlank(h.DestFattNom2))))
        text = h.DestFattNom2;
    SplitPersonName(text, surname, firstName);
}

namespace {

// The recipient's archive element of the current document and its record text, read once for the
// predefined fields the e-invoice takes from it.
struct RecipientRecord {
    archives::RecArchivio* archive = nullptr;
    archives::ELEM* element = nullptr;
    std::string record;

    bool Has(int p) const { return archive && element && archives::HasPredefinedField(*archive, p); }
    std::string Field(int p, const std::string& fallback) const {
        if (!Has(p)) return fallback;
        std::string text;
        archives::GetPredefinedFieldText(*archive, record, p, text);
        return core::TrimBlanks(text);
    }
};

RecipientRecord FindRecipientRecord() {
    RecipientRecord r;
    r.archive = documents::IsSalesDocType() ? archives::ClientsArchive : archives::SuppliersArchive;
    r.element = documents::FindCurrentRecipientElement(r.archive);
    if (r.element) archives::GetElementRecordText(r.element, r.record);
    return r;
}

// "Fattura verso PA" or "verso Privati": a purchase is never addressed to the administration; an explicit
// "Privato o Ente" stands; a blank one is decided by the recipient's codes, and a recipient whose codes say
// nothing is a private one (every public office has its code). Without the field in the archive and without
// codes the window's own choice stays.
void SetRecipientKind(EInvoiceFormData& form, const RecipientRecord& r) {
    if (!documents::IsSalesDocType()) {
        form.RadioButton_UPA6 = false;
    } else if (const std::string kind = r.Field(57, ""); !kind.empty()) {
        form.RadioButton_UPA6 = IsEnteText(kind);
    } else if (const std::optional<bool> pa = PublicAdministrationFromCodes(r.Field(53, ""), r.Field(58, ""))) {
        form.RadioButton_UPA6 = *pa;
    } else if (r.Has(57)) {
        form.RadioButton_UPA6 = false;
    }
    form.RadioButton_Prv6 = !form.RadioButton_UPA6;
}

}  // namespace

std::optional<bool> PublicAdministrationFromCodes(const std::string& recipientCode, const std::string& pec) {
    const size_t length = core::TrimBlanks(recipientCode).size();
    if (length == 6) return true;
    if (length == 7 || !core::IsBlank(pec)) return false;
    return std::nullopt;
}

namespace {

// The recipient's kind and codes as its archive element gives them.
void FillRecipientFields(EInvoiceFormData& form, const RecipientRecord& r) {
    if (r.Has(49)) form.CheckBox_Fis6 = core::IsYesText(r.Field(49, ""));
    SetRecipientKind(form, r);
    form.Ed_IT6 = core::ResolveCountryCode(r.Field(50, form.Ed_IT6));
    form.Ed_PecCl1 = r.Field(58, form.Ed_PecCl1);
    form.Ed_TitOnor6 = r.Field(51, form.Ed_TitOnor6);
    form.Ed_NumEori6 = r.Field(52, form.Ed_NumEori6);
    form.Ed_CodUf1 = r.Field(53, form.Ed_CodUf1);
}

}  // namespace

void FillRecipientFromArchive(EInvoiceFormData& form, bool pickNames) {
    const bool sales = documents::IsSalesDocType();
    if (!pickNames) {
    } else if (sales) {
        form.Ed_ProgrFile1 = PickFileProgressive(0);
        form.Ed_NumInvio1 = documents::BuildXmlTransmissionProgressive(core::SellerVatNumber);
    } else {
        form.Ed_ProgrFile1.clear();
        form.Ed_NumInvio1.clear();
    }
    const RecipientRecord r = FindRecipientRecord();
    RecipientNotFound = r.element == nullptr;
    FillRecipientFields(form, r);
    form.Ed_Rif_126 = core::SellerAdministrationReference;
}

namespace {

int PaymentMethodIndex(const std::string& code);
std::string PaymentMethodName(const std::string& code);

// "MP05 Bonifico": a method's code and words, for a message.
std::string PaymentMethodText(const std::string& code) {
    const std::string name = PaymentMethodName(code);
    return name.empty() ? code : code + " " + name;
}

// The method the data keep for the payments the file states: the first payment row's, else the window's
// choice; none when the file states no payment.
std::string KeptPaymentMethod(const EInvoiceFormData& form) {
    if (!form.CheckBox_24) return {};
    const StateGrid& grid = form.StringGrid_242;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (!core::IsBlank(grid.Cell(5, r))) return LeadingCode4(grid.Cell(1, r));
    return LeadingCode4(ComboItemText(PaymentMethodItems, form.Cb_CondPag6));
}

// The method the recipient's "Tipo Incasso" names ("MP12 RIBA"); empty when it names none.
std::string RecipientPaymentMethod(const RecipientRecord& r) {
    const int index = documents::IsSalesDocType() ? PaymentMethodIndex(r.Field(40, "")) : -1;
    return index < 0 ? std::string() : LeadingCode4(PaymentMethodItems[size_t(index)]);
}

// The payments take the recipient's method: rows that stood for the seller's account under the old one stand
// for it under the new one only where that is a bank transfer.
void TakeRecipientPaymentMethod(EInvoiceFormData& form, const std::string& code) {
    LeaveSellerAccountBlank(form);
    form.Cb_CondPag6 = PaymentMethodIndex(code);
    StateGrid& grid = form.StringGrid_242;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (!core::IsBlank(grid.Cell(5, r))) grid.SetCell(1, r, code);
    FillSellerAccounts(form);
}

// The recipient's codes and way of paying taken from its archive element as it is now.
void TakeRecipientCopies(EInvoiceFormData& form) {
    const RecipientRecord r = FindRecipientRecord();
    FillRecipientFields(form, r);
    if (const std::string method = RecipientPaymentMethod(r); !method.empty() && method != KeptPaymentMethod(form))
        TakeRecipientPaymentMethod(form, method);
}

}  // namespace

std::vector<KeptCopy> RecipientCopiesChanged(const EInvoiceFormData& form) {
    std::vector<KeptCopy> changed;
    const RecipientRecord r = FindRecipientRecord();
    if (!r.element) return changed;
    EInvoiceFormData fresh = form;
    FillRecipientFields(fresh, r);
    // A copy is of a value the element holds: a field it lacks, or leaves blank, gave the data nothing, and
    // what the user typed there is the data's own.
    const auto text = [&](int role, const char* label, const std::string& kept, const std::string& source) {
        if (!r.Has(role) || core::IsBlank(r.Field(role, "")) || core::TrimBlanks(kept) == core::TrimBlanks(source))
            return;
        changed.push_back({label, core::TrimBlanks(kept), core::TrimBlanks(source)});
    };
    text(53, "Codice Destinatario", form.Ed_CodUf1, fresh.Ed_CodUf1);
    text(58, "PEC Destinatario", form.Ed_PecCl1, fresh.Ed_PecCl1);
    text(50, "Paese", form.Ed_IT6, fresh.Ed_IT6);
    text(51, "Titolo", form.Ed_TitOnor6, fresh.Ed_TitOnor6);
    text(52, "Codice EORI", form.Ed_NumEori6, fresh.Ed_NumEori6);
    const auto yesNo = [](bool b) { return std::string(b ? "s\xEC" : "no"); };
    if (r.Has(49) && !core::IsBlank(r.Field(49, "")) && form.CheckBox_Fis6 != fresh.CheckBox_Fis6)
        changed.push_back({"Persona fisica", yesNo(form.CheckBox_Fis6), yesNo(fresh.CheckBox_Fis6)});
    // The kind of recipient, where the element says it (its "Privato o Ente", or codes that tell).
    const bool kindTold =
        !core::IsBlank(r.Field(57, "")) || PublicAdministrationFromCodes(r.Field(53, ""), r.Field(58, "")).has_value();
    const auto kind = [](bool pa) { return std::string(pa ? "Pubblica Amministrazione" : "Privato"); };
    if (documents::IsSalesDocType() && kindTold && form.RadioButton_UPA6 != fresh.RadioButton_UPA6)
        changed.push_back({"Fattura verso", kind(form.RadioButton_UPA6), kind(fresh.RadioButton_UPA6)});
    // The way of paying, where the element's "Tipo Incasso" names a method and the file states payments.
    const std::string method = RecipientPaymentMethod(r), kept = KeptPaymentMethod(form);
    if (!method.empty() && !kept.empty() && method != kept)
        changed.push_back({kPaymentMethodLabel, PaymentMethodText(kept), PaymentMethodText(method)});
    return changed;
}

bool AskAboutRecipientCopies(EInvoiceFormData& form) {
    const std::vector<KeptCopy> changed = RecipientCopiesChanged(form);
    if (changed.empty()) return false;
    std::string list;
    for (const KeptCopy& c : changed)
        list +=
            "\r\n- " + c.label + ": " + (c.kept.empty() ? "(vuoto)" : c.kept) + " (in anagrafica: " + c.source + ")";
    const std::string who = documents::IsSalesDocType() ? "del cliente" : "del fornitore";
    if (!core::AskYesNo("I dati del destinatario della fattura elettronica sono diversi da quelli dell'anagrafica " +
                        who + ":" + list + "\r\nRiportare nella fattura elettronica i dati dell'anagrafica?"))
        return false;
    TakeRecipientCopies(form);
    return true;
}

std::string RecipientCopiesRetaken(const std::string& state) {
    EInvoiceFormData form;
    ParseEInvoiceFormState(form, state, false);
    if (RecipientCopiesChanged(form).empty()) return state;
    TakeRecipientCopies(form);
    LeaveSellerAccountBlank(form);
    return BuildEInvoiceFormState(form);
}

namespace {

// The item of the payment method list with the code ("MP05"), or -1.
int PaymentMethodIndex(const std::string& code) {
    const std::string wanted = core::UpperText(LeadingCode4(code));
    for (size_t i = 0; i < PaymentMethodItems.size(); ++i)
        if (!wanted.empty() && LeadingCode4(PaymentMethodItems[i]) == wanted) return int(i);
    return -1;
}

// "Bonifico" for "MP05": the words of the method's item, first letter in capitals; empty for another code.
std::string PaymentMethodName(const std::string& code) {
    const int index = PaymentMethodIndex(code);
    if (index < 0) return {};
    std::string name = core::TrimBlanks(PaymentMethodItems[size_t(index)].substr(4));
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = char(name[0] - 'a' + 'A');
    return name;
}

// The method whose code begins the recipient's "Tipo Incasso" chooses the payment rows' method.
void ApplyPaymentMethodOf(EInvoiceFormData& form, const std::string& recipientPaymentKind) {
    const int index = PaymentMethodIndex(recipientPaymentKind);
    if (index >= 0) form.Cb_CondPag6 = index;
}

}  // namespace

void ApplyRecipientPaymentMethod(EInvoiceFormData& form) {
    if (documents::IsSalesDocType()) ApplyPaymentMethodOf(form, FindRecipientRecord().Field(40, ""));
}

namespace {

// The recipient's way of paying as typed ("Tipo Incasso"), in words when it names a method.
std::string RecipientPaymentKindInWords() {
    const std::string kind = FindRecipientRecord().Field(40, "");
    const std::string name = PaymentMethodName(kind);
    return name.empty() ? kind : name;
}

// The payment as the document's e-invoice data state it (the window would open with it).
documents::DocumentPayment DescribePaymentOfData(bool sales) {
    // The data the e-invoice window opens with, without its messages: the saved defaults, the recipient's
    // method, the document's due dates, then what the document keeps.
    EInvoiceFormData form;
    ParseEInvoiceFormState(form, ReadEInvoiceDefaultsLine(), false);
    ClearEInvoiceGrids(form);
    // The recipient's way of paying as typed ("Tipo Incasso"), read once for the method and the fallback.
    const std::string kind = sales ? FindRecipientRecord().Field(40, "") : std::string();
    if (sales) ApplyPaymentMethodOf(form, kind);
    ImportPaymentSchedule(form, false, true);
    const std::string& state = documents::CurrentDocumentHeader.REC.sFattutaPa;
    if (!state.empty()) ParseEInvoiceFormState(form, state, false);
    FillSellerAccounts(form);

    documents::DocumentPayment payment;
    // Payment rows the file does not carry ("Dati Pagamenti" off) state nothing.
    if (form.CheckBox_24) {
        const StateGrid& grid = form.StringGrid_242;
        payment.method = PaymentMethodName(grid.Cell(1, 1));
        for (int r = 1; r < grid.RowCount() && payment.iban.empty(); ++r)
            payment.iban = core::RemoveSpaces(grid.Cell(7, r));
    }
    if (payment.method.empty() && sales) {
        // The recipient's way of paying as typed, in words when it names a method.
        payment.method = PaymentMethodName(kind);
        if (payment.method.empty()) payment.method = kind;
    }
    return payment;
}

}  // namespace

documents::DocumentPayment DescribeDocumentPayment() {
    const bool sales = documents::IsSalesDocType();
    // A document whose e-invoice was built states the payment its file states (a file that cannot be read,
    // told at the print, states nothing: the data's as they stand).
    const BuiltEInvoice built = ReadBuiltEInvoiceOfCurrentDocument();
    if (!built.Read()) return DescribePaymentOfData(sales);
    documents::DocumentPayment payment;
    if (!built.payments.empty()) {
        payment.method = PaymentMethodName(built.payments.front().method);
        for (const BuiltPayment& p : built.payments)
            if (payment.iban.empty()) payment.iban = core::RemoveSpaces(p.iban);
        payment.builtDueDates = BuiltDueDatesList(built);
    }
    // The natures the file states, which the page prints whatever the VAT table says now.
    for (const StatedSummary& s : built.stated.summaries) {
        XmlUnits rate = 0;
        if (s.nature.empty() || !XmlTextToUnits(s.rate, rate)) continue;
        payment.builtNatures.push_back({double(rate) / kXmlUnitsPerCent / 100, s.nature, s.reference});
    }
    if (payment.method.empty() && sales) payment.method = RecipientPaymentKindInWords();
    return payment;
}

std::string DescribeCorrectedInvoices() {
    // Only what the document keeps: the defaults of the window name no invoice of this document.
    const std::string& state = documents::CurrentDocumentHeader.REC.sFattutaPa;
    if (state.empty()) return {};
    EInvoiceFormData form;
    ParseEInvoiceFormState(form, state, false);
    std::string text;
    for (const LinkedInvoice& link : LinkedInvoicesOf(form))
        text += (text.empty() ? "" : ", ") + std::string("N. ") + link.number +
                (link.date.empty() ? "" : " del " + link.date);
    return text;
}

bool CurrentDocumentIsForPublicAdministration() {
    EInvoiceFormData form;
    SetRecipientKind(form, FindRecipientRecord());
    // The choice kept with the document (the e-invoice window's, once it was left) is the one its file takes.
    const std::string& state = documents::CurrentDocumentHeader.REC.sFattutaPa;
    if (!state.empty()) ParseEInvoiceFormState(form, state, false);
    return form.RadioButton_UPA6;
}

std::string CurrentRecipientCountry() { return documents::CurrentRecipientCountry(); }

}  // namespace einvoice
