#pragma once
// The e-invoice file built for the current document, as the file itself states it: the page of a document
// whose e-invoice was built prints the payment the file states, and what the file took from a source that
// has changed since (the seller's account in the company data, the recipient's code in its archive, the
// document's own due dates) is told at the print and in the e-invoice window; a new "Crea doc. Xml" takes
// the sources (under a new sending's name when the file was signed or sent).
//
// The file is the one the document's life-cycle record names as emitted, in its year folder. Reading it
// writes nothing: no folder is made, no record taken over, no message shown.
#include <string>
#include <vector>

namespace einvoice {

struct BuiltPayment {
    std::string method;   // "MP05"
    std::string dueDate;  // as the file writes it, "2018-04-30"
    double amount = 0;
    std::string bank;  // Windows-1252
    std::string iban;
};

struct BuiltEInvoice {
    // The year folder's copy of the file the record names; empty when the document has no e-invoice built.
    std::string path;
    // A file named but not read (missing, refused, not well formed): why, naming it. Nothing else is known.
    std::string error;
    bool sent = false;  // the record says it was signed or sent
    std::string recipientCode;
    std::vector<BuiltPayment> payments;

    bool Read() const { return !path.empty() && error.empty(); }
};

// The current document's built e-invoice (its key, header and year set: the document loaded).
BuiltEInvoice ReadBuiltEInvoiceOfCurrentDocument();

// What the file states differently from its sources as they stand now, one line each ("IBAN: nel file
// ..., nei Dati Azienda ..."); empty when they agree or nothing was built. A payment row the document keeps
// blank stands for the company data's account (FillSellerAccounts): only such a row's account in the file is
// a copy of the company data's.
std::vector<std::string> BuiltEInvoiceSourceChanges(const BuiltEInvoice& built);

// The words of a notice of those changes for the document's page or window: what changed, what the page
// prints, and what a new build does.
std::string BuiltEInvoiceChangesNotice(const BuiltEInvoice& built, const std::vector<std::string>& changes,
                                       bool forPrint);

}  // namespace einvoice
