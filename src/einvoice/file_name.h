#pragma once
// The e-invoice file is named after the transmitter and a five-character progressive derived from
// the document (year, series, number), so the same document always gets the same name and a new
// sending of it can get another one: country + code + "_" + progressive + ".xml".
//
// Every routine that fills the file progressive takes it from PickFileProgressive. The companies come from the list as
// the process last read or wrote it (core::KnownCompanyList, renewed by SaveCompanyList), so a build reads no system
// folder for them; with one company no other register is read. RegisterEInvoiceFileName refuses a name another company
// holds, naming it (CompanyHoldingEInvoiceName).
#include <cstdint>
#include <string>

#include "einvoice/form_state.h"

namespace einvoice {

std::string TextOrDefault(const std::string& text, const std::string& defaultText);
// A file name is unique for its transmitter across every company of the installation that sends with it
// (one transmitter for all with "Mantenere la stessa intestazione", or the same one typed): the exchange
// system refuses a name it has received. The progressive a document gets when none was typed: the one
// derived from the document (sending `sending`, documents::BuildXmlFileProgressive), unless that name is
// in another company's register or this company gave it to another document (one that had this number
// before, or one deleted); then the first free one among the values no derived progressive takes, free in
// every register. Every routine that fills the progressive takes it from here.
std::string PickFileProgressive(int sending);
// The company of the list, other than the current one, whose register of file names holds the base name
// (no folder, no extension); empty when none does.
std::string CompanyHoldingEInvoiceName(const std::string& baseName);
// Full path in the e-invoice folder.
std::string BuildEInvoiceFileName(const EInvoiceFormData& form);
// Where a file that the checks refused is kept for the user to read: never among the files to sign and
// send, and under a name that says so (the folder "Scartati" of the e-invoice folder, the file's name
// followed by "_scartato").
std::string RefusedEInvoiceFolder();
std::string RefusedEInvoiceFileName(const EInvoiceFormData& form);
// Base name of the e-invoice file, "_", and the file name (with extension) of the given path.
std::string AttachmentCopyName(const EInvoiceFormData& form, const std::string& path);
// "Fat_" + alphanumeric number + "_" + year, file-name safe: the tag of the HTML copy and life cycle.
std::string BuildDocumentTag();
// The same for a document whose header holds that number text and date year.
std::string BuildDocumentTagOf(const std::string& alphanumericNumber, int32_t year);

// Empty when the file progressive is acceptable (1 to 5 ASCII letters or digits), else the error
// text the build records for it.
std::string CheckFileProgressive(const std::string& progressive);
// Removes the blanks of the progressive edit, and fills it from the document when it is empty.
void NormalizeFileProgressive(EInvoiceFormData& form);
// Records the file name of the current document in the register before a build. The progressive is
// normalised first, so the name registered is the name the build then writes. False (after an error
// box) for a progressive that is not 1 to 5 letters or digits, or when the user refused a name
// already registered for another document.
bool RegisterEInvoiceFileName(EInvoiceFormData& form);
// The same checks without registering (a build staged for a document not saved yet: its name is registered
// by the save that promotes it). A name the document holds under `formerNumber`, the printed number it was
// saved with before the edit, is its own: the save takes its names along. False (told) when the name would be
// refused.
bool CheckEInvoiceFileName(EInvoiceFormData& form, int32_t formerNumber = 0);

}  // namespace einvoice
