#pragma once
// What an e-invoice file states of its document (the totals, the lines, the VAT summaries, the buyer), read
// from the file's tree; and the same for the text a build would write for the current document now. A built
// file is compared with its document through these two readings (built_einvoice.h), so that any change that
// would reach the file (a quantity, a price, a line added, the buyer's name or address, a nature the VAT table
// gives) is found, by the builder's own rules and never by a second copy of them.
//
// What a build would write is the builder's own text (WriteFatturaPaText) from the e-invoice data the document
// keeps, as the window opens them without asking anything (FillEInvoiceDataOfDocument), written into the
// writer's buffer while the last build's output is set aside (XmlWriterStateKeeper): nothing is saved, shown or
// asked, the document and its lines stay as they are (the text is written from a copy of them).
//
// The lines compared are the lines with figures: a line of description alone is carried by the file, or merged
// into the line before it, as options of the window choose that are not the document's, so such lines, and a
// description that only gained or lost the merged text at its end, are no difference.
#include <libxml/tree.h>

#include <string>
#include <utility>
#include <vector>

#include "einvoice/form_state.h"

namespace documents {
struct ARTC;
}

namespace einvoice {

struct StatedLine {
    std::string description, quantity, unitPrice, total, rate;
};
struct StatedSummary {
    std::string rate, nature, taxable, tax;
    std::string reference;  // RiferimentoNormativo: the page's text of a nature
};
struct StatedInvoice {
    bool read = false;
    std::string total;                     // ImportoTotaleDocumento (empty when the file states none)
    std::string withholding, fund, stamp;  // ImportoRitenuta, ImportoContributoCassa, ImportoBollo (summed)
    std::vector<StatedLine> lines;         // the lines with figures, in order
    std::vector<StatedSummary> summaries;
    // Every value of the buyer's block (CessionarioCommittente), as "<block>/<element>" and its text, in order.
    std::vector<std::pair<std::string, std::string>> buyer;
};

// What the tree of a FatturaPA file (its root) states; Windows-1252 texts.
StatedInvoice ReadStatedInvoice(const xmlNode* root);
// What a build would state now from `form` and `lines` (copies are written, the originals stay untouched);
// `read` false when no text could be written (a VAT table that is there but cannot be read).
StatedInvoice StateDocumentBuiltFrom(const EInvoiceFormData& form, const documents::ARTC* lines);
// The same from the data the current document keeps, as the window would open them.
StatedInvoice StateCurrentDocumentNow();

// What `now` states differently from `inFile`, one line each in the user's words ("Totale documento: nel
// file 382,60, nel documento 431,40"); the natures the VAT table gives apart, "Natura IVA: nel file N4, ora
// N3". Empty when either was not read.
std::vector<std::string> StatedInvoiceDifferences(const StatedInvoice& inFile, const StatedInvoice& now);
// The natures alone: "nel file N4, ora N3"; empty when every nature of the file is still stated (a nature
// added by a new line is none of the file's changed).
std::string NatureChangeText(const StatedInvoice& inFile, const StatedInvoice& now);

}  // namespace einvoice
