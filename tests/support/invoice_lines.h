#pragma once
// The lines of an invoice a test writes through the document engine, as the lines window would hand them in.
#include <string>
#include <vector>

#include "documents/current_document.h"

namespace testing_support {

struct InvoiceLine {
    double quantity, price, vat;
    std::string code = {};
    std::string description = "Riga";
};

// Appended to the current document's lines, in order.
inline void AppendInvoiceLines(const std::vector<InvoiceLine>& lines) {
    for (const InvoiceLine& l : lines) {
        documents::Rec_DettFatt2v line;
        line.CODART = l.code;
        line.DSCR = l.description;
        line.QTA1 = l.quantity;
        line.PRZ = l.price;
        line.IVA3 = l.vat;
        documents::AppendNewDocumentLine(line);
    }
}

}  // namespace testing_support
