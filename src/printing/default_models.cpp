#include "printing/default_models.h"

#include "printing/print_model_file.h"

namespace printing {

namespace {

constexpr int32_t kGrey = 0xE6E6E6;  // $00BBGGRR
constexpr int kBold = 1;

enum Align { kDefault = 0, kLeft = 1, kCentre = 2, kRight = 3 };

void Place(RecParDoc2& slot, double x, double y, double length, int size, int style = 0, int align = kDefault) {
    slot.Cart1 = "Arial";
    slot.Lung1 = length;
    slot.x1 = x;
    slot.y1 = y;
    slot.Size1 = size;
    slot.Styl1t = style;
    slot.Alln1 = align;
}

// The next free constant row holds a fixed text.
class Constants {
public:
    explicit Constants(PrintModel& m) : m_model(m) {}
    void Add(const std::string& text, double x, double y, double length, int size, int style = 0, int align = kLeft) {
        m_model.ConstantTexts[m_next] = text;
        Place(m_model.ConstantSlots[m_next], x, y, length, size, style, align);
        ++m_next;
    }

private:
    PrintModel& m_model;
    size_t m_next = 0;
};

class Shapes {
public:
    explicit Shapes(PrintModel& m) : m_model(m) {}
    void Add(int kind, double x1, double y1, double x2, double y2, int32_t fill = 0) {
        ModelShape& s = m_model.Shapes[m_next++];
        s.kind = kind;
        s.thickness = 1;
        s.x1 = x1;
        s.y1 = y1;
        s.x2 = x2;
        s.y2 = y2;
        s.fillColour = fill;
    }

private:
    PrintModel& m_model;
    size_t m_next = 0;
};

RecParDoc2& Header(PrintModel& m, int n) { return m.HeaderSlots[size_t(n - 1)]; }
RecParDoc2& Detail(PrintModel& m, int n) { return m.DetailSlots[size_t(n - 1)]; }
RecParDoc2& Totals(PrintModel& m, int n) { return m.TotalsSlots[size_t(n - 1)]; }

// What every kind shares: sheet, letterhead, recipient, document data, detail frame, page number.
void BuildCommon(PrintModel& m, Constants& text, Shapes& shapes, bool withPrices) {
    m.SheetWidth = 210;
    m.SheetHeight = 297;
    m.DetailStartY = 93;
    m.DetailEndY = 232;
    m.DetailRowStep = 5;
    m.NumberWithYear = true;

    // Letterhead: the company's own lines.
    text.Add("[RigaInd1]", 10, 12, 95, 12, kBold);
    for (int i = 2; i <= 5; ++i) text.Add("[RigaInd" + std::to_string(i) + "]", 10, 13 + 4.5 * i, 95, 8);

    // Goods destination and recipient.
    shapes.Add(1, 10, 38, 100, 62);
    text.Add("Destinazione merce", 12, 41, 60, 7);
    Place(Header(m, 5), 12, 47, 86, 9);
    Place(Header(m, 6), 12, 52, 86, 9);
    Place(Header(m, 7), 12, 57, 86, 9);
    shapes.Add(1, 110, 38, 200, 62);
    text.Add("Spett.le", 112, 41, 60, 7);
    Place(Header(m, 1), 112, 46, 86, 10, kBold);
    Place(Header(m, 2), 112, 50.5, 86, 9);
    Place(Header(m, 3), 112, 55, 86, 9);
    Place(Header(m, 4), 112, 59.5, 86, 9);

    // Document data.
    shapes.Add(1, 10, 66, 200, 80);
    text.Add("Documento", 12, 69.5, 45, 7);
    text.Add("Numero", 62, 69.5, 28, 7);
    text.Add("Data", 92, 69.5, 25, 7);
    text.Add("Partita IVA", 120, 69.5, 38, 7);
    text.Add("Codice Fiscale", 160, 69.5, 38, 7);
    Place(Header(m, 8), 12, 75.5, 48, 10, kBold);
    Place(Header(m, 9), 62, 75.5, 28, 10, kBold);
    Place(Header(m, 10), 92, 75.5, 26, 10);
    Place(Header(m, 27), 120, 75.5, 38, 9);
    Place(Header(m, 28), 160, 75.5, 39, 9);

    // Detail: titles on a grey band, then the rows.
    shapes.Add(5, 10, 84, 200, 91, kGrey);
    shapes.Add(1, 10, 84, 200, 235);
    text.Add("Codice", 12, 87.5, 24, 8, kBold);
    text.Add("Descrizione", 38, 87.5, 60, 8, kBold);
    text.Add("Q.t\xE0", 116, 87.5, 15, 8, kBold, kRight);
    text.Add("U.M.", 133, 87.5, 9, 8, kBold);
    Place(Detail(m, 1), 12, 0, 25, 9);
    Place(Detail(m, 2), 38, 0, withPrices ? 77 : 94, 9);
    Place(Detail(m, 3), 116, 0, 16, 9);
    Place(Detail(m, 4), 133, 0, 9, 9);
    if (withPrices) {
        text.Add("Prezzo", 142, 87.5, 19, 8, kBold, kRight);
        text.Add("Sconto", 162, 87.5, 10, 8, kBold);
        text.Add("Importo", 172, 87.5, 19, 8, kBold, kRight);
        text.Add("IVA", 192, 87.5, 8, 8, kBold);
        Place(Detail(m, 5), 142, 0, 20, 9);
        Place(Detail(m, 19), 162, 0, 10, 8);
        Place(Detail(m, 9), 172, 0, 20, 9);
        Place(Detail(m, 6), 192, 0, 8, 8);
    }
    // Annotations print like descriptions.
    m.DetailSlots[30] = Detail(m, 2);

    Place(Header(m, 14), 120, 232.5, 78, 9, kBold, kRight);
    Header(m, 13).Prefisso = "Pagina";
    Place(Header(m, 13), 160, 291, 40, 8, 0, kRight);

    // Under the totals: the payment (its method, the account when there is one) and the due dates; each
    // line prints only when it has a value.
    Header(m, 35).Prefisso = "Pagamento:";
    Place(Header(m, 35), 10, 272, 90, 8);
    Header(m, 36).Prefisso = "IBAN:";
    Place(Header(m, 36), 102, 272, 98, 8);
    Header(m, 15).Prefisso = "Scadenze:";
    Place(Header(m, 15), 10, 291, 145, 8);
}

void BuildTotals(PrintModel& m, Constants& text, Shapes& shapes) {
    shapes.Add(1, 10, 238, 200, 268);
    shapes.Add(2, 112, 238, 112, 268);
    text.Add("Aliquota", 12, 241.5, 20, 7);
    text.Add("Imponibile", 34, 241.5, 30, 7, 0, kRight);
    text.Add("Imposta", 70, 241.5, 30, 7, 0, kRight);
    for (int k = 0; k < 4; ++k) {
        const double y = 246.5 + 5 * k;
        Place(Totals(m, 1 + 3 * k), 12, y, 20, 9, 0, kLeft);
        Place(Totals(m, 2 + 3 * k), 34, y, 30, 9);
        Place(Totals(m, 3 + 3 * k), 70, y, 30, 9);
    }
    text.Add("Totale imponibile", 114, 243, 45, 9);
    Place(Totals(m, 13), 160, 243, 38, 9);
    text.Add("Totale IVA", 114, 249, 45, 9);
    Place(Totals(m, 14), 160, 249, 38, 9);
    Totals(m, 27).Prefisso = "Ritenuta d'acconto";
    Place(Totals(m, 27), 114, 255, 84, 8, 0, kRight);
    text.Add("TOTALE DOCUMENTO \x80", 114, 263, 45, 10, kBold);
    Place(Totals(m, 15), 150, 263, 48, 12, kBold);
    // The nature and law of each exempt VAT code of the summary, between the payment and the due dates.
    for (int k = 0; k < 4; ++k) Place(Totals(m, 30 + k), 10, 276.5 + 3.5 * k, 190, 7, 0, kLeft);
}

}  // namespace

std::string DefaultModelName(DefaultModelKind kind) {
    switch (kind) {
    case DefaultModelKind::Invoice: return "Fattura Def";
    case DefaultModelKind::DeliveryNote: return "DdT Def";
    case DefaultModelKind::Order: return "Ordine Def";
    case DefaultModelKind::Quote: return "Preventivo Def";
    }
    return {};
}

PrintModel BuildDefaultModel(DefaultModelKind kind) {
    PrintModel m;
    Constants text(m);
    Shapes shapes(m);
    const bool withPrices = kind != DefaultModelKind::DeliveryNote;
    BuildCommon(m, text, shapes, withPrices);
    if (withPrices) {
        BuildTotals(m, text, shapes);
    } else {
        // Transport data of a delivery note: the first four additional questions.
        static const char* const names[] = {"Causale del trasporto", "Aspetto esteriore dei beni", "Porto", "Vettore"};
        shapes.Add(1, 10, 238, 200, 262);
        for (int i = 0; i < 4; ++i) {
            const double x = 12 + 47 * i;
            m.Header2Names[size_t(i)] = names[i];
            text.Add(names[i], x, 241.5, 45, 7);
            Place(m.Header2Slots[size_t(i)], x, 247, 45, 9);
        }
        text.Add("Firma del conducente", 12, 255, 60, 7);
        text.Add("Firma del destinatario", 110, 255, 60, 7);
        Totals(m, 34).Prefisso = "Quantit\xE0 totale";
        Place(Totals(m, 34), 120, 266, 80, 9, 0, kRight);
    }
    // The notes a reader would give the lines, so the file reads and writes back unchanged.
    for (size_t i = 0; i < m.Shapes.size(); ++i) DefaultShapeNote(m.ShapeNotes[i], m.Shapes[i]);
    switch (kind) {
    case DefaultModelKind::Invoice: m.ModelDescription = "Fattura A4 (modello predefinito)"; break;
    case DefaultModelKind::DeliveryNote: m.ModelDescription = "Documento di trasporto A4 (modello predefinito)"; break;
    case DefaultModelKind::Order: m.ModelDescription = "Ordine A4 (modello predefinito)"; break;
    case DefaultModelKind::Quote: m.ModelDescription = "Preventivo A4 (modello predefinito)"; break;
    }
    return m;
}

}  // namespace printing
