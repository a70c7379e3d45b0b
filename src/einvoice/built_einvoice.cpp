/*
 * Reads the e-invoice file that the current document's life-cycle record names in its year folder,
 * keeping the recipient code, each payment detail and the invoice as the file states it. It then
 * compares that with the document as it stands now and lists what differs.
 * ReadBuiltEInvoiceOfCurrentDocument must run first: nothing is compared for a file that was not
 * read, and an empty path means the document has no built file. The lists of changes become
 * Italian notices whose advice depends on the file's sending state and on whether the notice is
 * shown at the save, the print or the e-invoice window.
 */
#include "einvoice/built_einvoice.h"

#include <cmath>

#include "core/company_data.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/line_helpers.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/form_state.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/outside_xml.h"
#include "einvoice/year_folder.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace einvoice {

namespace {

// The document's life-cycle record in its year folder, read as it is (an earlier version's name too).
bool ReadDocumentRecord(const std::string& folder, LifecycleRecord& record) {
    std::vector<std::string> lines;
    bool opened = false;
    const std::string name = DocumentRecordFileName();
    // The current name is tried first; the earlier version's name is read only when the current
    // name is empty or its file does not open.
    if (!name.empty())
        opened = platform::ReadTextLines(platform::FindPathCaseInsensitive(core::BuildPath(folder, name)), lines);
    if (!opened) {
        const std::string legacy = core::BuildPath(folder, BuildRecordFileName(CurrentRecordNameParts()));
        opened = platform::ReadTextLines(platform::FindPathCaseInsensitive(legacy), lines);
    }
    if (!opened) return false;
    bool wrongTag = false, badNumber = false;
    // A number that does not parse still leaves the record usable; only a wrong tag rejects it.
    ParseLifecycleRecordLines(lines, true, record, wrongTag, badNumber);
    return !wrongTag;
}

std::string Text(const xmlNode* parent, const char* name) {
    // The element's text is turned from UTF-8 into CP1252, the byte form the texts in this file
    // are written in.
    return platform::Utf8ToCp1252(XmlElementText(XmlChildElement(parent, name)));
}

// "2018-04-30" as the document writes its dates, "30/04/2018"; the text as it is when it is no such date.
std::string DocumentDate(const std::string& xmlDate) {
    // Only the length and the two dashes are checked, so any ten-character text of that shape is
    // rearranged.
    if (xmlDate.size() != 10 || xmlDate[4] != '-' || xmlDate[7] != '-') return xmlDate;
    return xmlDate.substr(8, 2) + "/" + xmlDate.substr(5, 2) + "/" + xmlDate.substr(0, 4);
}

// Amounts in the change texts use format code 12, the same code the file's amounts are parsed
// with.
std::string Amount(double value) { return core::FormatNumber(12, false, value); }

// Spaces and letter case do not count: "it60 x" and "IT60X" are the same account.
bool SameIban(const std::string& a, const std::string& b) {
    return core::UpperText(core::RemoveSpaces(a)) == core::UpperText(core::RemoveSpaces(b));
}

}  // namespace

BuiltEInvoice ReadBuiltEInvoiceOfCurrentDocument() {
    BuiltEInvoice built;
    const std::string folder = CurrentYearFolderPath();
    LifecycleRecord record;
    // A missing record, an unchecked first box or a blank file name each return an empty path,
    // which callers take as no built file.
    if (!ReadDocumentRecord(folder, record) || !record.CheckBox_Fs1 || core::IsBlank(record.Ed_Fs1_File)) return built;
    // Only the file's own name, inside the year folder: a record names no other place.
    const std::string name = core::GetFileNameOfPath(platform::NativePath(core::TrimBlanks(record.Ed_Fs1_File)));
    // A name reduced to nothing, or to "." or "..", names no file in the folder.
    if (name.empty() || name == "." || name == "..") return built;
    built.path = platform::FindPathCaseInsensitive(core::BuildPath(folder, name));
    // The file counts as sent when either the second or the third box of the record is checked.
    built.sent = record.CheckBox_Fs2 || record.CheckBox_Fs3;
    built.sending = SendingStandingOf(record);
    std::string bytes;
    // From here on, a failure returns with the path set and the reason in `error`.
    if (!ReadOutsideFile(built.path, bytes, built.error)) return built;
    XmlProblem problem;
    const XmlDocPtr doc = ReadOutsideXml(bytes, name, &problem);
    if (!doc) {
        built.error = problem.message;
        return built;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    const xmlNode* header = XmlChildElement(root, "FatturaElettronicaHeader");
    built.recipientCode = Text(XmlChildElement(header, "DatiTrasmissione"), "CodiceDestinatario");
    const xmlNode* body = XmlChildElement(root, "FatturaElettronicaBody");
    // Payment details are gathered from every DatiPagamento child of the body, in file order, so a
    // file with two payment blocks gives all their rows in one list.
    for (const xmlNode* n = body ? body->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || std::string_view(reinterpret_cast<const char*>(n->name)) != "DatiPagamento")
            continue;
        for (const xmlNode* d = n->children; d; d = d->next) {
            if (d->type != XML_ELEMENT_NODE ||
                std::string_view(reinterpret_cast<const char*>(d->name)) != "DettaglioPagamento")
                continue;
            BuiltPayment& p = built.payments.emplace_back();
            p.method = Text(d, "ModalitaPagamento");
            p.dueDate = Text(d, "DataScadenzaPagamento");
            // The file writes decimals with a point, which is turned into a comma before parsing
            // with code 12: "150.50" becomes "150,50".
            p.amount = core::TextToFloatDef(core::ReplaceChar(Text(d, "ImportoPagamento"), '.', ','), 12);
            p.bank = Text(d, "IstitutoFinanziario");
            p.iban = Text(d, "IBAN");
        }
    }
    built.stated = ReadStatedInvoice(root);
    return built;
}

// Writes the payments in the document's due-date list form: the count, then a date and an amount
// for each payment, each followed by a bar, as in "2|30/04/2018|…|31/05/2018|…|". No payments give
// an empty text.
std::string BuiltDueDatesList(const BuiltEInvoice& built) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    if (built.payments.empty()) return {};
    std::string list = std::to_string(built.payments.size()) + "|";
    for (const BuiltPayment& p : built.payments)
        list += DocumentDate(p.dueDate) + "|" + core::FormatNumber(settings.totalsFormatCode, false, p.amount) + "|";
    return list;
}

std::vector<std::string> BuiltEInvoiceSourceChanges(const BuiltEInvoice& built) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    std::vector<std::string> changes;
    if (!built.Read()) return changes;
    const documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;

    // The seller's account: a payment row the document keeps blank stands for the company data's account, which
    // the build wrote; a row with its own bank data is the document's.
    EInvoiceFormData kept;
    // The form state saved in the document is parsed only when there is one; without it, every row
    // stands for the seller's account.
    if (!h.sFattutaPa.empty()) ParseEInvoiceFormState(kept, h.sFattutaPa, false);
    const std::string iban = core::TrimBlanks(core::SellerIban);
    for (size_t i = 0; i < built.payments.size(); ++i) {
        const BuiltPayment& p = built.payments[i];
        const int row = int(i) + 1;
        const bool sellerAccount = h.sFattutaPa.empty() || (core::IsBlank(kept.StringGrid_242.Cell(6, row)) &&
                                                            core::IsBlank(kept.StringGrid_242.Cell(7, row)));
        // Only rows with method MP05, on the seller's account and naming an IBAN, are compared.
        if (core::TrimBlanks(p.method) != "MP05" || !sellerAccount || p.iban.empty()) continue;
        // The rebuild takes the bank's name with its IBAN: a name changed is told beside the account.
        const std::string bank = core::TrimBlanks(core::SellerBankName);
        const bool otherBank = !p.bank.empty() && core::CollapseSpaces(p.bank) != core::CollapseSpaces(bank);
        // A row whose IBAN and bank name both match is passed over, and the next row is tried.
        if (SameIban(p.iban, iban) && !otherBank) continue;
        if (!SameIban(p.iban, iban))
            changes.push_back("IBAN: nel file " + p.iban + ", nei Dati Azienda " + (iban.empty() ? "nessuno" : iban));
        if (otherBank)
            changes.push_back("Banca: nel file " + p.bank + ", nei Dati Azienda " + (bank.empty() ? "nessuna" : bank));
        // The first row that differs is reported and ends the search, so at most one IBAN change
        // and one bank change are listed.
        break;
    }

    // The recipient's code, where its archive element holds one, and its way of paying, where it names a method.
    const std::vector<KeptCopy> recipient = [&] {
        EInvoiceFormData asBuilt;
        asBuilt.Ed_CodUf1 = built.recipientCode;
        asBuilt.CheckBox_24 = !built.payments.empty();
        asBuilt.StringGrid_242.SetRowCount(2);
        if (!built.payments.empty()) {
            asBuilt.StringGrid_242.SetCell(1, 1, built.payments.front().method);
            asBuilt.StringGrid_242.SetCell(5, 1, Amount(built.payments.front().amount));
        }
        std::vector<KeptCopy> all = RecipientCopiesChanged(asBuilt);
        std::erase_if(all, [&](const KeptCopy& c) {
            return !(c.label == std::string("Codice Destinatario") && !built.recipientCode.empty()) &&
                   c.label != std::string(kPaymentMethodLabel);
        });
        return all;
    }();
    for (const KeptCopy& c : recipient)
        changes.push_back(c.label + ": nel file " + c.kept + ", in anagrafica " + c.source);

    // The document itself: its totals, lines and buyer as a build would state them now.
    for (std::string& c : StatedInvoiceDifferences(built.stated, StateCurrentDocumentNow()))
        changes.push_back(std::move(c));

    // The document's due dates, where it has any and the file states payments.
    std::string list = h.sScadDoc;
    // sScadDoc holds the count first, then date and amount pairs, all separated by bars; a count
    // below 1 leads to the other branch.
    const int count = core::TextToIntDef(core::PopBarField(list));
    if (count >= 1 && !built.payments.empty()) {
        std::string inFile, inDocument;
        // A different number of due dates is a difference in itself; the pairs are then compared
        // only as far as both lists go.
        bool differ = int(built.payments.size()) != count;
        const int code = settings.totalsFormatCode;
        for (int r = 0; r < count; ++r) {
            const std::string date = core::TrimBlanks(core::PopBarField(list));
            const double amount = core::TextToFloatDef(core::PopBarField(list), code);
            inDocument += (inDocument.empty() ? "" : "; ") + date + " " + Amount(amount);
            if (size_t(r) < built.payments.size()) {
                const BuiltPayment& p = built.payments[size_t(r)];
                // Amounts differ when they are half a cent or more apart: 100.004 and 100.00
                // match, 100.01 and 100.00 do not.
                differ = differ || DocumentDate(p.dueDate) != date || std::fabs(p.amount - amount) >= 0.005;
            }
        }
        for (const BuiltPayment& p : built.payments)
            inFile += (inFile.empty() ? "" : "; ") + DocumentDate(p.dueDate) + " " + Amount(p.amount);
        if (differ) changes.push_back("Scadenze: nel file " + inFile + ", nel documento " + inDocument);
    } else if (count < 1 && !built.payments.empty()) {
        // Without due dates the file's payments are the document's amount to pay.
        double paid = 0;
        for (const BuiltPayment& p : built.payments) paid += p.amount;
        if (std::fabs(paid - h.TOT_FATTURA) >= 0.005)
            changes.push_back("Pagamento: nel file " + Amount(paid) + ", nel documento " + Amount(h.TOT_FATTURA));
    }

    return changes;
}

namespace {

// What to do about a built file that no longer states its document, as its sending stands.
std::string WhatToDo(const SendingStanding& sending, documents::BuiltEInvoiceNoticeAt at) {
    // From the save or the print the user reaches the build through the document; in the window it is there.
    const std::string build = at == documents::BuiltEInvoiceNoticeAt::Window
                                  ? "\"Crea doc. Xml\""
                                  : "\"Crea doc. Xml\" (\"Modifica\" del documento, pulsante \"Fattura PA\")";
    switch (sending.state) {
    case SendingState::NotSent: return "Per riportare i dati attuali nella fattura elettronica: " + build + ".";
    case SendingState::Signed:
        return "Il file \xE8 gi\xE0 stato firmato e resta com'\xE8: non inviarlo. Per riportare i dati attuali: " +
               build + ", che crea un nuovo invio da firmare e inviare al suo posto.";
    case SendingState::Sent:
        return "Il file \xE8 gi\xE0 stato trasmesso al Sistema di Interscambio e resta com'\xE8; il suo esito non "
               "\xE8 registrato. Se il Sistema di Interscambio lo scarta: " +
               build +
               " e inviare il nuovo file. Se lo consegna: la fattura si corregge con una nota di credito (un nuovo "
               "file con lo stesso numero sarebbe scartato come duplicato).";
    case SendingState::Refused:
        return "Il file \xE8 stato scartato dal Sistema di Interscambio (" + sending.outcome +
               ") e resta com'\xE8: " + build +
               " crea un nuovo invio, con lo stesso numero e la stessa data, da inviare al suo posto.";
    case SendingState::Delivered:
        return "La fattura risulta consegnata o messa a disposizione del destinatario (" + sending.outcome +
               "): il file resta com'\xE8 e non va inviato di nuovo (un nuovo file con lo stesso numero sarebbe "
               "scartato come duplicato). Le modifiche si riportano al cliente con una nota di credito e, se serve, "
               "una nuova fattura.";
    }
    // A state that none of the cases names gives no advice text.
    return {};
}

// The changes the window asks about itself, as it opens the document's data and at each build.
bool AskedByTheWindow(const std::string& change) {
    // A change belongs to the window when it starts with one of these labels; rfind at position 0
    // tests only the start.
    for (const std::string& label : {std::string("Codice Destinatario:"), std::string("Scadenze:"),
                                     std::string("Pagamento:"), std::string(kPaymentMethodLabel) + ":"})
        if (change.rfind(label, 0) == 0) return true;
    return false;
}

}  // namespace

// The notice gives the file's name, then each change on its own line, then for the print a line
// saying the printed payment is the file's, and last the advice for the sending state.
std::string BuiltEInvoiceChangesNotice(const BuiltEInvoice& built, const std::vector<std::string>& changes,
                                       documents::BuiltEInvoiceNoticeAt at) {
    std::string text = "La fattura elettronica del documento (file " + core::GetFileNameOfPath(built.path) +
                       ") riporta dati che ora sono diversi:";
    for (const std::string& c : changes) text += "\r\n- " + c;
    if (at == documents::BuiltEInvoiceNoticeAt::Print) text += "\r\nLa stampa riporta il pagamento indicato nel file.";
    return text + "\r\n" + WhatToDo(built.sending, at);
}

std::string BuiltEInvoiceNoticeOfCurrentDocument(documents::BuiltEInvoiceNoticeAt at) {
    const BuiltEInvoice built = ReadBuiltEInvoiceOfCurrentDocument();
    if (built.path.empty()) return {};
    // An unreadable file gets a notice of its own; at the print it says that the current data's
    // payment is printed.
    if (!built.Read())
        return "Il file della fattura elettronica del documento non si legge (" + built.error + "): " +
               (at == documents::BuiltEInvoiceNoticeAt::Print
                    ? "la stampa riporta il pagamento dei dati attuali."
                    : "non \xE8 possibile dire se riporta il documento com'\xE8 ora.");
    std::vector<std::string> changes = BuiltEInvoiceSourceChanges(built);
    // In the window, the changes it asks about itself are dropped so they are not told twice; if
    // no change is left, there is no notice.
    if (at == documents::BuiltEInvoiceNoticeAt::Window) std::erase_if(changes, AskedByTheWindow);
    return changes.empty() ? std::string() : BuiltEInvoiceChangesNotice(built, changes, at);
}

// Tells, after a rebuild, what became of the kept file and which file, if any, is to be sent;
// NotSent and Signed share the text for a signed file.
std::string RebuiltSendingText(const std::string& kept, const SendingStanding& standing, const std::string& newFile) {
    const std::string file = "Il file " + kept;
    switch (standing.state) {
    case SendingState::NotSent:
    case SendingState::Signed:
        return file + " \xE8 gi\xE0 stato firmato e resta com'\xE8: quello da firmare e inviare \xE8 il nuovo file " +
               newFile + ".";
    case SendingState::Sent:
        return file +
               " \xE8 gi\xE0 stato trasmesso e resta com'\xE8; il suo esito non \xE8 registrato. Se il "
               "Sistema di Interscambio lo scarta, quello da inviare \xE8 il nuovo file " +
               newFile +
               ". Se lo consegna, il nuovo file non va inviato (sarebbe scartato come duplicato, codice 00404): la "
               "fattura si corregge con una nota di credito.";
    case SendingState::Refused:
        return file + " \xE8 stato scartato dal Sistema di Interscambio (" + standing.outcome +
               ") e resta com'\xE8: quello da firmare e inviare \xE8 il nuovo file " + newFile +
               ", con lo stesso numero e la stessa data della fattura scartata.";
    case SendingState::Delivered:
        return file + " risulta consegnato o messo a disposizione del destinatario (" + standing.outcome +
               ") e resta com'\xE8. Il nuovo file " + newFile +
               " NON \xE8 da inviare: il Sistema di Interscambio "
               "lo scarterebbe come duplicato (codice 00404). Una fattura consegnata si corregge con una nota di "
               "credito e, se serve, una nuova fattura.";
    }
    return {};
}

// The question asked before rebuilding a file already delivered; a new file made anyway is not to
// be sent.
std::string RebuildOfTakenFileQuestion(const std::string& kept, const SendingStanding& standing) {
    return "La fattura elettronica di questo documento (file " + kept +
           ") risulta consegnata o messa a disposizione del destinatario (" + standing.outcome +
           "). Un nuovo file con lo stesso numero sarebbe scartato dal Sistema di Interscambio come duplicato (codice "
           "00404): una fattura consegnata si corregge con una nota di credito.\r\nCreare comunque un nuovo file, "
           "da non inviare?";
}

}  // namespace einvoice
