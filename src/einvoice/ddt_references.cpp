/*
 * Copies a document's line list and turns its delivery-note references into grid rows.
 * ImportDdtReferences marks each line with the reference it follows, fills the grid from
 * ParseDdtReference, optionally merges description-only lines into their neighbours, then lists
 * each reference's line positions. Unlink is the only step that removes nodes, and it frees each
 * one.
 */
#include "einvoice/ddt_references.h"

#include "core/number_text.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "einvoice/einvoice_globals.h"

namespace einvoice {

using documents::ARTC;

// Each node is rebuilt with fresh Pasucc/Paprec links in the same order; an empty list gives
// nullptr.
ARTC* CopyDocumentLines(const ARTC* head) {
    ARTC* first = nullptr;
    ARTC* last = nullptr;
    for (const ARTC* n = head; n; n = n->Pasucc) {
        ARTC* copy = new ARTC(*n);
        copy->Pasucc = nullptr;
        copy->Paprec = last;
        if (last)
            last->Pasucc = copy;
        else
            first = copy;
        last = copy;
    }
    return first;
}

// Leaves `head` null, so a later free or fresh copy starts from an empty list.
void FreeLineCopy(ARTC*& head) {
    while (head) {
        ARTC* next = head->Pasucc;
        delete head;
        head = next;
    }
}

namespace {

// Deletes `node`, so callers read its Pasucc before the call; removing the first node moves
// `head`.
void Unlink(ARTC*& head, ARTC* node) {
    if (node->Paprec)
        node->Paprec->Pasucc = node->Pasucc;
    else
        head = node->Pasucc;
    if (node->Pasucc) node->Pasucc->Paprec = node->Paprec;
    delete node;
}

bool IsDescriptionOnly(const ARTC& line) { return !core::IsBlank(line.REC.DSCR) && core::IsZero(line.REC.QTA1); }

// A line the client is charged for: whatever its description, it is never merged away.
bool IsPriced(const ARTC& line) { return core::IsNonZero(line.REC.PRZ) && core::IsNonZero(line.REC.QTA1); }

}  // namespace

bool IsDdtReferenceLine(const ARTC& line) {
    if (!core::IsBlank(line.REC.CODART) || line.REC.IVA3 != 0) return false;
    const std::string text = core::CollapseSpaces(core::UpperText(line.REC.DSCR)).substr(0, 6);
    return text == "DDT N." || text == "DOC N.";
}

// The number runs up to the first blank after the six-character prefix, and the date is ten
// characters starting five past that blank. For example, "DDT N. 125 del 12/03/2018" gives "125"
// and "12/03/2018". With no blank, both come back empty.
void ParseDdtReference(const std::string& description, std::string& number, std::string& date) {
    const std::string rest = core::TrimBlanks(description.size() > 6 ? description.substr(6, 300) : "");
    const size_t blank = rest.find(' ');
    if (blank == std::string::npos) {
        number.clear();
        date.clear();
        return;
    }
    number = core::TrimBlanks(rest.substr(0, blank));
    date = core::TrimBlanks(blank + 5 < rest.size() ? rest.substr(blank + 5, 10) : "");
}

void ImportDdtReferences(EInvoiceFormData& form, ARTC*& head) {
    EInvoiceLinesChanged = false;
    StateGrid& grid = form.StringGrid_218;
    const bool merge = form.CheckBox4_Parm;
    int n = 0;
    // Only an empty grid is filled, so data already in the grid is kept and n stays 0.
    if (core::IsBlank(grid.Cell(0, 1))) {
        for (ARTC* line = head; line;) {
            ARTC* next = line->Pasucc;
            // Each line gets the index of the last reference before it: 0 before any reference,
            // and a reference line gets the previous one's index.
            line->ecNdoc = n;
            if (IsDdtReferenceLine(*line)) {
                ++n;
                // The grid grows five rows beyond need, so it is not resized at every reference.
                if (grid.RowCount() <= n) grid.SetRowCount(n + 5);
                std::string number, date;
                ParseDdtReference(line->REC.DSCR, number, date);
                grid.SetCell(0, n, number);
                grid.SetCell(1, n, date);
                grid.SetCell(2, n, "");
                if (!merge) {
                    Unlink(head, line);
                    EInvoiceLinesChanged = true;
                }
            }
            line = next;
        }
    }
    if (!form.CheckBox_218 && n > 0) form.CheckBox_218 = true;

    bool anyDescriptionOnly = false;
    for (ARTC* line = head; line; line = line->Pasucc) anyDescriptionOnly |= IsDescriptionOnly(*line);
    // Text gathers in `text` and is written into `pending` by flush. Lines A "Vite" (priced), B
    // "zincata" (description only) and C "Dado" (priced) become A "Vite zincata " and C "Dado ",
    // and B is removed.
    if (merge && anyDescriptionOnly) {
        ARTC* pending = nullptr;
        std::string text;
        auto flush = [&] {
            if (!pending) return;
            pending->REC.DSCR = text;
            pending = nullptr;
            text.clear();
        };
        const bool hasReferences = !core::IsBlank(grid.Cell(0, 1));
        for (ARTC* line = head; line;) {
            bool remove = false;
            if (IsDescriptionOnly(*line)) {
                text += line->REC.DSCR + " ";
                remove = true;
            } else {
                flush();
                if (core::IsBlank(line->REC.DSCR) && !IsPriced(*line)) {
                    remove = true;
                } else {
                    pending = line;
                    if (!core::IsBlank(line->REC.DSCR)) text += line->REC.DSCR + " ";
                    // With references, each line is closed at once, so the description-only lines
                    // that follow go to the next line.
                    if (hasReferences) flush();
                }
            }
            // The list's end flushes what is left, so no gathered text is lost.
            if (!line->Pasucc) {
                if (pending) {
                    flush();
                } else if (!core::IsBlank(text)) {
                    // The last line takes in the trailing text and stays in the list.
                    pending = line;
                    flush();
                    remove = false;
                }
            }
            ARTC* next = line->Pasucc;
            if (remove) {
                Unlink(head, line);
                EInvoiceLinesChanged = true;
            }
            line = next;
        }
    }

    // Row k of column 2 lists the final positions of the lines marked k, such as "1 2"; this step
    // is skipped when the grid was already filled.
    if (n > 0) {
        int position = 0;
        for (ARTC* line = head; line; line = line->Pasucc) line->ecAnno = ++position;
        for (ARTC* line = head; line; line = line->Pasucc)
            if (line->ecNdoc >= 1 && line->ecNdoc <= n)
                grid.SetCell(2, line->ecNdoc, grid.Cell(2, line->ecNdoc) + std::to_string(line->ecAnno) + " ");
        for (int r = 1; r <= n; ++r) grid.SetCell(2, r, core::TrimBlanks(grid.Cell(2, r)));
    }
}

}  // namespace einvoice
