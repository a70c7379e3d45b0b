#pragma once
// Documents written through the document store as the editing session writes them (totals computed,
// key, header and lines saved to both sets), for the tests of the summaries and the line history.
#include <string>
#include <vector>

#include "core/dates.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"

namespace summary_fixture {

struct TestLine {
    std::string code;
    double quantity = 1;
    double price = 0;
    std::string description = "Riga";
    double vat = 22;
};

struct TestDocument {
    int number = 0;
    int day = 1, month = 1, year = 0;  // year 0: the current document year
    std::string name = "Cliente";
    std::vector<TestLine> lines;
    bool creditNote = false;
    bool eInvoice = false;
    int party = 1;
    double headerDiscount = 0;  // the header's first discount (%)
    double withholding = 0;     // the header's withholding (%)
};

// Saves the document as new in the current archive (type, year, series); false when the save failed.
inline bool SaveTestDocument(const TestDocument& d) {
    using namespace documents;
    CurrentDocumentNumber = d.number;
    InitDocumentKeyRecord();
    ResetDocumentHeader();
    FreeDocumentLines();
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    CurrentDocumentKey.PartyCode = CurrentRecipientCode = d.party;
    h.NOMECLIFATT = d.party;
    h.NUM_FATT = d.number;
    h.DGG = uint16_t(d.day);
    h.DMM = uint16_t(d.month);
    h.DAA = uint16_t(d.year ? d.year : CurrentDocumentYear);
    h.DestFattNom1 = d.name;
    h.NotaCreditoOk = d.creditNote;
    h.FatturaPaOk = d.eInvoice;
    h.ScontoPerc1 = d.headerDiscount;
    h.PercRitAcc = d.withholding;
    for (const TestLine& in : d.lines) {
        Rec_DettFatt2v l;
        l.CODART = in.code;
        l.DSCR = in.description;
        l.QTA1 = in.quantity;
        l.PRZ = in.price;
        l.IVA3 = in.vat;
        AppendNewDocumentLine(l);
    }
    RecalculateDocumentTotals();
    if (!SaveDocument(true)) return false;
    UpdateDocumentIdCounter();
    return true;
}

// Seven invoices of the current year across the months (taxable 100, 200, 50, -30, 10, 400, 100):
// number 4 is a credit note, 6 and 7 go to the same client "Blu".
inline bool SaveSevenInvoices() {
    const struct {
        int month;
        const char* name;
        double price;
        bool credit;
    } docs[] = {{1, "Rossi", 100, false}, {2, "Bianchi", 200, false}, {4, "Verdi", 50, false},
                {5, "Neri", 30, true},    {7, "Gialli", 10, false},   {10, "Blu", 400, false},
                {11, "Blu", 100, false}};
    int n = 0;
    for (const auto& d : docs) {
        ++n;
        TestDocument doc{n, 15, d.month, 0, d.name, {{"A" + std::to_string(n), 1, d.price}}};
        doc.creditNote = d.credit;
        if (!SaveTestDocument(doc)) return false;
    }
    return true;
}

}  // namespace summary_fixture
