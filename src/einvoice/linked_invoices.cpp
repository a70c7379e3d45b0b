/*
 * Turns the "Dati Fatture Collegate" grid into the links it names, tells a credit-note type apart,
 * and checks each link against the archive of issued documents. A link whose invoice is missing,
 * stands under another date, or could not be looked up gets a warning in block 2.1.6. Warnings are
 * only added: the links themselves are neither changed nor dropped.
 */
#include "einvoice/linked_invoices.h"

#include "core/dates.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/issued_documents.h"
#include "einvoice/xml_text_writer.h"

namespace einvoice {

std::vector<LinkedInvoice> LinkedInvoicesOf(const EInvoiceFormData& form) {
    std::vector<LinkedInvoice> links;
    if (!form.CheckBox_216) return links;
    const StateGrid& grid = form.StringGrid_216;
    // Row 0 is skipped and rows with a blank number are left out wherever they stand. Each link
    // keeps its grid row so the warning can point at it.
    for (int r = 1; r < grid.RowCount(); ++r) {
        const std::string number = core::TrimBlanks(grid.Cell(1, r));
        if (!number.empty()) links.push_back({r, number, core::TrimBlanks(grid.Cell(2, r))});
    }
    return links;
}

bool IsCreditNoteForm(const EInvoiceFormData& form) { return form.Cb_TipDoc4 == kCreditNoteTypeItem; }

void WarnOfUnknownLinkedInvoices(const EInvoiceFormData& form) {
    for (const LinkedInvoice& link : LinkedInvoicesOf(form)) {
        const std::string where =
            "\"Dati Fatture Collegate\", riga " + std::to_string(link.row) + ": la fattura N. " + link.number;
        int32_t day = 0, month = 0, year = 0;
        const bool dated = !link.date.empty() && core::ParseDateText(link.date, day, month, year);
        // The expanded year serves both as the search year and in the date comparison below.
        if (dated) year = core::ExpandTwoDigitYear(year);
        // Without a date the invoice is looked for in this document's year, then in the year before (a credit
        // note of January for an invoice of December).
        std::vector<int32_t> years;
        if (dated)
            years = {year};
        else
            years = {documents::CurrentDocumentYear, documents::CurrentDocumentYear - 1};
        documents::IssuedDocumentSearch found;
        for (const int32_t y : years) {
            found = documents::FindIssuedDocuments(link.number, y);
            // The search stops at the first year with a match, or when the archive could not be
            // read completely, so an unreadable year is never looked past. Undated in 2026: 2026
            // is tried, then 2025 only if 2026 had nothing.
            if (!found.found.empty() || !found.complete) break;
        }
        if (found.found.empty()) {
            // An incomplete search with no match cannot prove absence, so it gets the "could not
            // verify" warning instead of "does not exist".
            if (!found.complete)
                AddXmlWarningInBlock("2.1.6",
                                     where +
                                         ": non \xE8 stato possibile verificare che esista (archivio dei documenti non "
                                         "leggibile in questo momento)");
            else
                AddXmlWarningInBlock(
                    "2.1.6", where + (dated ? " del " + link.date : std::string()) + " non esiste fra i documenti " +
                                 (dated ? "del " + std::to_string(year)
                                        : "del " + std::to_string(years[0]) + " e del " + std::to_string(years[1])) +
                                 ": controllare il numero e la data della fattura collegata");
            continue;
        }
        // An undated link found in either year needs no date check.
        if (!dated) continue;
        bool sameDate = false;
        std::string dates;
        // One match on the same day, month and year is enough. Otherwise the warning lists every
        // date found, comma-separated: matches of 10 and 12 January against a typed 11 January
        // list both.
        for (const documents::IssuedDocumentMatch& m : found.found) {
            sameDate = sameDate || (m.day == day && m.month == month && m.year == year);
            dates += (dates.empty() ? "" : ", ") + core::FormatDateDMY(m.day, m.month, m.year);
        }
        if (!sameDate)
            AddXmlWarningInBlock("2.1.6", where + " \xE8 del " + dates + ", non del " + link.date +
                                              ": controllare il numero e la data della fattura collegata");
    }
}

}  // namespace einvoice
