#pragma once
// The e-invoice file built for the current document, as the file itself states it: the page of a document
// whose e-invoice was built prints the payment and the due dates the file states, and the file is compared as a
// whole with the document and the sources it took: the document's totals, lines and buyer (as a build would
// state them now, stated_invoice.h), its payments and due dates, the seller's bank in the company data, the
// recipient's code and way of paying in its archive. A difference is told at the document's save, at its print
// and as the e-invoice window opens (one routine, BuiltEInvoiceNoticeOfCurrentDocument, which the documents
// reach through a hook), with what to do as the file's sending stands: build again; for a file signed or sent a
// new sending; for one the exchange system took, a credit note. A new "Crea doc. Xml" takes the sources (under
// a new sending's name when the file was signed or sent).
//
// The file is the one the document's life-cycle record names as emitted, in its year folder. Reading it
// writes nothing: no folder is made, no record taken over, no message shown.
#include <string>
#include <vector>

#include "documents/line_helpers.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/stated_invoice.h"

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
    SendingStanding sending;
    std::string recipientCode;
    std::vector<BuiltPayment> payments;
    StatedInvoice stated;  // the totals, lines and buyer the file states

    bool Read() const { return !path.empty() && error.empty(); }
};

// The current document's built e-invoice (its key, header and year set: the document loaded).
BuiltEInvoice ReadBuiltEInvoiceOfCurrentDocument();

// The due dates of the file's payments in the form the document's header keeps its own ("2|30/04/2026|61,00|
// 31/05/2026|61,00|"); empty when it states no payment.
std::string BuiltDueDatesList(const BuiltEInvoice& built);

// What the file states differently from the document and its sources as they stand now, one line each
// ("IBAN: nel file ..., nei Dati Azienda ...", "Totale documento: nel file ..., nel documento ..."); empty when
// they agree or nothing was built. The document is compared with what a build would state now
// (stated_invoice.h); a payment row the document keeps blank stands for the company data's account
// (FillSellerAccounts): only such a row's bank and IBAN in the file are copies of the company data's.
std::vector<std::string> BuiltEInvoiceSourceChanges(const BuiltEInvoice& built);

// The words of a notice of those changes, for the e-invoice window, the document's page or its save: what
// changed, what the page prints, and what to do as the sending of the file stands (build again; for a file
// signed or sent, a new sending, or a credit note once the exchange system took it).
std::string BuiltEInvoiceChangesNotice(const BuiltEInvoice& built, const std::vector<std::string>& changes,
                                       documents::BuiltEInvoiceNoticeAt at);
// The notice for the current document (the one routine of the save, the print and the window); empty when its
// built file states it and its sources. At the window, what the window asks about at each build (the
// recipient's codes and way of paying, the due dates) is left out.
std::string BuiltEInvoiceNoticeOfCurrentDocument(documents::BuiltEInvoiceNoticeAt at);

// What "Crea doc. Xml" says of the file it did not overwrite (`kept`, signed or sent) and of the new one: which
// to send, as the kept file's sending stands. A file the exchange system took is corrected by a credit note: a
// new file of its number would be refused as a duplicate (00404), and is no file to send.
std::string RebuiltSendingText(const std::string& kept, const SendingStanding& standing, const std::string& newFile);
// The question "Crea doc. Xml" asks first for a document whose file the exchange system took (default "No").
std::string RebuildOfTakenFileQuestion(const std::string& kept, const SendingStanding& standing);

}  // namespace einvoice
