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
    if (!name.empty())
        opened = platform::ReadTextLines(platform::FindPathCaseInsensitive(core::BuildPath(folder, name)), lines);
    if (!opened) {
        const std::string legacy = core::BuildPath(folder, BuildRecordFileName(CurrentRecordNameParts()));
        opened = platform::ReadTextLines(platform::FindPathCaseInsensitive(legacy), lines);
    }
    if (!opened) return false;
    bool wrongTag = false, badNumber = false;
    ParseLifecycleRecordLines(lines, true, record, wrongTag, badNumber);
    return !wrongTag;
}

std::string Text(const xmlNode* parent, const char* name) {
    return platform::Utf8ToCp1252(XmlElementText(XmlChildElement(parent, name)));
}

// "2018-04-30" as the document writes its dates, "30/04/2018"; the text as it is when it is no such date.
std::string DocumentDate(const std::string& xmlDate) {
    if (xmlDate.size() != 10 || xmlDate[4] != '-' || xmlDate[7] != '-') return xmlDate;
    return xmlDate.substr(8, 2) + "/" + xmlDate.substr(5, 2) + "/" + xmlDate.substr(0, 4);
}

std::string Amount(double value) { return core::FormatNumber(12, false, value); }

bool SameIban(const std::string& a, const std::string& b) {
    return core::UpperText(core::RemoveSpaces(a)) == core::UpperText(core::RemoveSpaces(b));
}

}  // namespace

BuiltEInvoice ReadBuiltEInvoiceOfCurrentDocument() {
    BuiltEInvoice built;
    const std::string folder = CurrentYearFolderPath();
    LifecycleRecord record;
    if (!ReadDocumentRecord(folder, record) || !record.CheckBox_Fs1 || core::IsBlank(record.Ed_Fs1_File)) return built;
    // Only the file's own name, inside the year folder: a record names no other place.
    const std::string name = core::GetFileNameOfPath(platform::NativePath(core::TrimBlanks(record.Ed_Fs1_File)));
    if (name.empty() || name == "." || name == "..") return built;
    built.path = platform::FindPathCaseInsensitive(core::BuildPath(folder, name));
    built.sent = record.CheckBox_Fs2 || record.CheckBox_Fs3;
    std::string bytes;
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
            p.amount = core::TextToFloatDef(core::ReplaceChar(Text(d, "ImportoPagamento"), '.', ','), 12);
            p.bank = Text(d, "IstitutoFinanziario");
            p.iban = Text(d, "IBAN");
        }
    }
    return built;
}

std::vector<std::string> BuiltEInvoiceSourceChanges(const BuiltEInvoice& built) {
    std::vector<std::string> changes;
    if (!built.Read()) return changes;
    const documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;

    // The seller's account: a payment row the document keeps blank stands for the company data's account, which
    // the build wrote; a row with its own bank data is the document's.
    EInvoiceFormData kept;
    if (!h.sFattutaPa.empty()) ParseEInvoiceFormState(kept, h.sFattutaPa, false);
    const std::string iban = core::TrimBlanks(core::SellerIban);
    for (size_t i = 0; i < built.payments.size(); ++i) {
        const BuiltPayment& p = built.payments[i];
        const int row = int(i) + 1;
        const bool sellerAccount = h.sFattutaPa.empty() || (core::IsBlank(kept.StringGrid_242.Cell(6, row)) &&
                                                            core::IsBlank(kept.StringGrid_242.Cell(7, row)));
        if (core::TrimBlanks(p.method) != "MP05" || !sellerAccount || p.iban.empty() || SameIban(p.iban, iban))
            continue;
        changes.push_back("IBAN: nel file " + p.iban + ", nei Dati Azienda " + (iban.empty() ? "nessuno" : iban));
        break;
    }

    // The recipient's code, where its archive element holds one.
    const std::vector<KeptCopy> recipient = [&] {
        EInvoiceFormData asBuilt;
        asBuilt.Ed_CodUf1 = built.recipientCode;
        std::vector<KeptCopy> all = RecipientCopiesChanged(asBuilt);
        std::erase_if(all, [](const KeptCopy& c) { return c.label != "Codice Destinatario"; });
        return all;
    }();
    for (const KeptCopy& c : recipient)
        if (!built.recipientCode.empty())
            changes.push_back("Codice Destinatario: nel file " + c.kept + ", in anagrafica " + c.source);

    // The document's due dates, where it has any and the file states payments.
    std::string list = h.sScadDoc;
    const int count = core::TextToIntDef(core::PopBarField(list));
    if (count >= 1 && !built.payments.empty()) {
        std::string inFile, inDocument;
        bool differ = int(built.payments.size()) != count;
        const int code = documents::GetTotalsFormatCode();
        for (int r = 0; r < count; ++r) {
            const std::string date = core::TrimBlanks(core::PopBarField(list));
            const double amount = core::TextToFloatDef(core::PopBarField(list), code);
            inDocument += (inDocument.empty() ? "" : "; ") + date + " " + Amount(amount);
            if (size_t(r) < built.payments.size()) {
                const BuiltPayment& p = built.payments[size_t(r)];
                differ = differ || DocumentDate(p.dueDate) != date || std::fabs(p.amount - amount) >= 0.005;
            }
        }
        for (const BuiltPayment& p : built.payments)
            inFile += (inFile.empty() ? "" : "; ") + DocumentDate(p.dueDate) + " " + Amount(p.amount);
        if (differ) changes.push_back("Scadenze: nel file " + inFile + ", nel documento " + inDocument);
    }
    return changes;
}

std::string BuiltEInvoiceChangesNotice(const BuiltEInvoice& built, const std::vector<std::string>& changes,
                                       bool forPrint) {
    std::string text = "La fattura elettronica del documento (file " + core::GetFileNameOfPath(built.path) +
                       ") riporta dati che ora sono diversi:";
    for (const std::string& c : changes) text += "\r\n- " + c;
    text += forPrint ? "\r\nLa stampa riporta il pagamento indicato nel file." : std::string();
    text += "\r\nPer riportare i dati attuali nella fattura elettronica: \"Crea doc. Xml\"";
    text += built.sent
                ? " (il file \xE8 gi\xE0 stato firmato o inviato e resta com'\xE8: sar\xE0 creato un nuovo invio)."
                : ".";
    return text;
}

}  // namespace einvoice
