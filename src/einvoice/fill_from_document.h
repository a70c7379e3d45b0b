#pragma once
// The e-invoice data filled from the document rather than typed: the payment rows from the due
// dates, the recipient's kind and codes from its archive element, the progressives; the checks of
// the payment rows before a build; attachments in Base64.
#include <optional>
#include <string>
#include <vector>

#include "documents/line_helpers.h"
#include "einvoice/form_state.h"

#include "platform/file_result.h"

namespace einvoice {

// The payment rows from the document's due dates (its total alone without any); the rows after them keep only
// their bank data, never a method, date or amount of an earlier import.
void ImportPaymentSchedule(EInvoiceFormData& form, bool showMessages, bool clearFirst);
void ReportPaymentImport(EInvoiceFormData& form, int count, bool showMessages);
// With "Dati Pagamenti" ticked, payment rows that do not add up to the document's "Netto a pagare" (the total
// less withholding, deducted contribution and split VAT) are asked about, with or without a withholding: "Sì"
// imports the due dates again, and due dates that do not add up either are told. Rows that add up but do not
// state the document's due dates (a date moved, one due date split in two) are asked about too, both lists
// shown. Called as the window opens (the rows it keeps from an earlier build) and by every "Crea doc. Xml".
void CheckPaymentTotal(EInvoiceFormData& form);
// Why the document can state no payment ("Dati Pagamenti"): a document of total zero has nothing to pay, and the
// schema takes the block only with a payment in it. Empty when it can state one.
std::string NoPaymentReason();
void CheckPaymentData(const EInvoiceFormData& form);
bool IsBankPaymentMethod(const std::string& code);
// A payment row paid by bank transfer (MP05) whose bank and IBAN are both empty takes the seller's account
// as the business data hold it; true when it did. Rows of other methods, and rows where either was typed,
// are left as they are. ImportPaymentSchedule fills its rows so, and then the file states the payment
// ("Dati Pagamenti" ticked) also for a document without due dates.
bool FillSellerAccount(const std::string& method, std::string& bank, std::string& iban);
// Such a row stands for the seller's account as it is at each build, never for a copy of it: a document keeps
// it empty (LeaveSellerAccountBlank, on the copy its data are packed from), and every reading of the
// document's e-invoice data for a build, the window or the page fills it again (FillSellerAccounts) from the
// company data as they stand then. A changed bank or IBAN so reaches every later build and page.
void FillSellerAccounts(EInvoiceFormData& form);
void LeaveSellerAccountBlank(EInvoiceFormData& form);

// Standard Base64 in lines of 76 characters separated by CR LF.
std::string EncodeBase64Text(const std::string& bytes);
// The bytes a file of `bytes` takes as the value of `Attachment`: its Base64 text, whose line breaks the
// writer turns into two blanks each.
size_t EmbeddedAttachmentBytes(long long bytes);
// The largest file whose embedded form takes at most `room` bytes.
long long LargestEmbeddedAttachment(size_t room);
// Why a file of `bytes` cannot go into an e-invoice that takes at least `beside` bytes without it (the rest of
// the file, the other attachments): the e-invoice would be larger than the exchange system takes
// (kExchangeMaxFileBytes). Says the file's size, what it takes embedded and the size the e-invoice would
// reach, after the file's name ("... \xE8 di 4,0 MB, che in Base64 ..."); empty when it fits.
std::string AttachmentSizeReason(long long bytes, size_t beside);
// The year-folder file of an attachment named in the grid: only the base name counts, so a name holding
// folders ("../") never reaches outside the year folder. Empty for a blank name.
std::string AttachmentFilePath(const std::string& fileName);
// What the attachments of the grid's rows other than `row` take embedded (those whose file is there).
size_t OtherAttachmentsBytes(const EInvoiceFormData& form, int row);
// The Base64 text of a file of the year folder (`base64` empty for an empty name); the failure names the
// file and why it cannot be read (not there, a folder, a pipe, no rights), or holds more than `maxBytes`
// when it is opened (EFBIG: nothing of it read).
[[nodiscard]] platform::FileResult AttachmentBase64(const std::string& fileName, long long maxBytes,
                                                    std::string& base64);

// The recipient's kind and codes from its archive element; with `pickNames` the file's progressive and the
// sending's too (a build's, not a comparison's: they look in the name registers).
void FillRecipientFromArchive(EInvoiceFormData& form, bool pickNames = true);
// A value the e-invoice data keep that is a copy of a source (the recipient's archive element, the document)
// and that differs from the source as it stands: what it is, in the window's words, and both values.
struct KeptCopy {
    std::string label;
    std::string kept;
    std::string source;
};
// The recipient's kind and codes the data keep (as the window opens them from the document, or as typed)
// that differ from a value the recipient's archive element holds now: a copy kept from an earlier opening
// of a recipient changed since. A field the element lacks or leaves blank is no source.
// The recipient's way of paying is one of them: the method its "Tipo Incasso" names, against the one the
// file's payments take (kPaymentMethodLabel).
inline constexpr const char* kPaymentMethodLabel = "Modalit\xE0 di pagamento";
std::vector<KeptCopy> RecipientCopiesChanged(const EInvoiceFormData& form);
// Asks about them, naming each with both values: "Sì" takes the element's; true when the data changed.
// Asked as the window opens a document's kept data and at every "Crea doc. Xml": a difference is never kept
// silently.
bool AskAboutRecipientCopies(EInvoiceFormData& form);
// The kept e-invoice data `state` of a document saved as new, with the recipient's copies that differ taken from its
// archive element as it is now (a new document takes today's sources); the state itself when none differs.
std::string RecipientCopiesRetaken(const std::string& state);
bool IsEnteText(const std::string& text);
// The kind of recipient its codes tell when "Privato o Ente" is blank: a 6-character code is an office of
// the public administration, a 7-character code or a PEC address a private recipient; empty when they
// tell nothing.
std::optional<bool> PublicAdministrationFromCodes(const std::string& recipientCode, const std::string& pec);
// Whether the current document's e-invoice goes to the public administration (FPA12) or to a private
// recipient (FPR12), as the e-invoice window would open it: the choice kept with the document, else the
// recipient's data. Shows no message.
bool CurrentDocumentIsForPublicAdministration();
// The country of the current document's recipient as its archive gives it ("Prefisso fiscale paese");
// "IT" when the archive has no such field or it is blank.
std::string CurrentRecipientCountry();
// The recipient's "Tipo Incasso" that begins with a payment method code ("MP12 RIBA") chooses that method
// for the document's payment rows.
void ApplyRecipientPaymentMethod(EInvoiceFormData& form);
// The payment of the current document as its e-invoice carries it (or would, as the window opens): the
// method named in words ("Bonifico") and the IBAN of the payment rows. Shows no message.
documents::DocumentPayment DescribeDocumentPayment();
// The invoices the current document's e-invoice data link it to ("Dati Fatture Collegate", when that
// block is on): "N. " + number + " del " + date (the date left out when blank), joined by ", ".
std::string DescribeCorrectedInvoices();
void SplitPersonName(const std::string& text, std::string& surname, std::string& firstName);
void GetRecipientPersonName(std::string& surname, std::string& firstName);

}  // namespace einvoice
