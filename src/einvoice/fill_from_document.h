#pragma once
// The e-invoice data filled from the document rather than typed: the payment rows from the due
// dates, the recipient's kind and codes from its archive element, the progressives; the checks of
// the payment rows before a build; attachments in Base64.
#include <string>

#include "einvoice/form_state.h"

namespace einvoice {

void ImportPaymentSchedule(EInvoiceFormData& form, bool showMessages, bool clearFirst);
void ReportPaymentImport(EInvoiceFormData& form, int count, bool showMessages);
void CheckPaymentTotal(EInvoiceFormData& form);
void CheckPaymentData(const EInvoiceFormData& form);
bool IsBankPaymentMethod(const std::string& code);

// Standard Base64 in lines of 76 characters separated by CR LF.
std::string EncodeBase64Text(const std::string& bytes);
// Empty when the file cannot be read.
std::string FileToBase64Text(const std::string& path);
// The Base64 text of a file of the year folder; empty for an empty name or a missing file. Only the
// base name counts, so a name holding folders ("../") never reaches outside the year folder.
std::string AttachmentBase64(const std::string& fileName);

void FillRecipientFromArchive(EInvoiceFormData& form);
bool IsEnteText(const std::string& text);
void SplitPersonName(const std::string& text, std::string& surname, std::string& firstName);
void GetRecipientPersonName(std::string& surname, std::string& firstName);

}  // namespace einvoice
