#include "printing/default_models.h"

#include <algorithm>

#include "core/paths.h"
#include "core/sha256.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"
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
    // The number of the row that holds the text.
    int Add(const std::string& text, double x, double y, double length, int size, int style = 0, int align = kLeft) {
        m_model.ConstantTexts[m_next] = text;
        Place(m_model.ConstantSlots[m_next], x, y, length, size, style, align);
        return int(++m_next);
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
RecParDoc2& TotalsSlot(PrintModel& m, int n) { return m.TotalsSlots[size_t(n - 1)]; }

// Where the detail ends and what follows it: the kinds with prices need the room of their totals.
struct DetailBottom {
    int32_t endY;        // the last row's room ends here
    double frameBottom;  // of the detail's frame
    double continuedY;   // "* * * SEGUE * * *" under the last row of a full page
    double paymentY;     // the payment line under the totals
};
constexpr DetailBottom kPricedDetail{218, 220, 216.5, 274.5};
constexpr DetailBottom kUnpricedDetail{232, 235, 232.5, 272};

// What every kind shares: sheet, letterhead, recipient, document data, detail frame, page number.
void BuildCommon(PrintModel& m, Constants& text, Shapes& shapes, bool withPrices) {
    const DetailBottom& bottom = withPrices ? kPricedDetail : kUnpricedDetail;
    m.SheetWidth = 210;
    m.SheetHeight = 297;
    m.DetailStartY = 93;
    m.DetailEndY = bottom.endY;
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
    // Under the document's kind and number, a credit note's invoices.
    Place(Header(m, 40), 12, 78.7, 105, 7, 0, kLeft);
    Place(Header(m, 9), 62, 75.5, 28, 10, kBold);
    Place(Header(m, 10), 92, 75.5, 26, 10);
    Place(Header(m, 27), 120, 75.5, 38, 9);
    Place(Header(m, 28), 160, 75.5, 39, 9);

    // Detail: titles on a grey band, then the rows.
    shapes.Add(5, 10, 84, 200, 91, kGrey);
    shapes.Add(1, 10, 84, 200, bottom.frameBottom);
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

    Place(Header(m, 14), 120, bottom.continuedY, 78, 9, kBold, kRight);
    Header(m, 13).Prefisso = "Pagina";
    Place(Header(m, 13), 160, 291, 40, 8, 0, kRight);

    // Under the totals: the payment (its method, the account when there is one) and the due dates; each
    // line prints only when it has a value.
    Header(m, 35).Prefisso = "Pagamento:";
    Place(Header(m, 35), 10, bottom.paymentY, 90, 8);
    Header(m, 36).Prefisso = "IBAN:";
    Place(Header(m, 36), 102, bottom.paymentY, 98, 8);
    Header(m, 15).Prefisso = "Scadenze:";
    Place(Header(m, 15), 10, 291, 145, 8);
}

// The totals of the kinds with prices. On the left the VAT summary: each rate or nature with its taxable
// amount and VAT, the amounts not subject to VAT, and their totals. On the right every amount between
// the lines and the total, down to what the client pays: the lines' amounts, the discount on the total,
// the charges with their VAT, the contribution, the VAT, the rounding, the document's total, then what
// is kept from it (withholding, split-payment VAT, a deducted contribution). A label prints only with
// its amount, so that the right column adds up to the total as it reads.
void BuildTotals(PrintModel& m, Constants& text, Shapes& shapes) {
    constexpr double kTop = 222, kBottom = 272;
    // VAT summary.
    shapes.Add(5, 10, kTop, 94, kTop + 5, kGrey);
    shapes.Add(1, 10, kTop, 94, kBottom);
    text.Add("Aliquota", 12, kTop + 2.5, 20, 7, kBold);
    text.Add("Imponibile", 33, kTop + 2.5, 29, 7, kBold, kRight);
    text.Add("Imposta", 63, kTop + 2.5, 29, 7, kBold, kRight);
    for (int k = 0; k < 4; ++k) {
        const double y = kTop + 8.5 + 4.2 * k;
        Place(TotalsSlot(m, 1 + 3 * k), 12, y, 20, 9, 0, kLeft);
        Place(TotalsSlot(m, 2 + 3 * k), 33, y, 29, 9);
        Place(TotalsSlot(m, 3 + 3 * k), 63, y, 29, 9);
    }
    const double notSubjectY = kTop + 8.5 + 4.2 * 4;
    Place(TotalsSlot(m, 50), 12, notSubjectY, 21, 8, 0, kLeft);
    Place(TotalsSlot(m, 18), 33, notSubjectY, 29, 9);
    shapes.Add(2, 10, notSubjectY + 2.7, 94, notSubjectY + 2.7);
    const double summaryTotalY = notSubjectY + 6.2;
    text.Add("Totale", 12, summaryTotalY, 20, 9, kBold);
    Place(TotalsSlot(m, 51), 33, summaryTotalY, 29, 9, kBold);
    Place(TotalsSlot(m, 14), 63, summaryTotalY, 29, 9, kBold);

    // From the lines to what the client pays.
    shapes.Add(1, 96, kTop, 200, kBottom);
    constexpr double kLabelX = 98, kLabelLength = 62, kAmountX = 160, kAmountLength = 38, kStep = 3.4;
    double y = kTop + 3.4;
    auto row = [&](RecParDoc2& label, RecParDoc2& amount) {
        Place(label, kLabelX, y, kLabelLength, 8, 0, kLeft);
        Place(amount, kAmountX, y, kAmountLength, 9);
        y += kStep;
    };
    text.Add("Totale merce", kLabelX, y, kLabelLength, 8);
    Place(TotalsSlot(m, 43), kAmountX, y, kAmountLength, 9);
    y += kStep;
    row(TotalsSlot(m, 44), TotalsSlot(m, 45));  // discount on the total
    row(Header(m, 37), Header(m, 20));          // transport
    row(Header(m, 38), Header(m, 22));          // other charges
    row(TotalsSlot(m, 46), TotalsSlot(m, 47));  // contribution
    row(Header(m, 39), Header(m, 24));          // stamp duty
    // The total VAT prints twice: under the summary (the slot's first placement) and here (its second), its
    // label only beside it.
    Place(TotalsSlot(m, 56), kLabelX, y, kLabelLength, 8, 0, kLeft);
    RecParDoc2& vat = TotalsSlot(m, 14);
    vat.Cart2 = "Arial";
    vat.x2 = kAmountX;
    vat.y2 = y;
    vat.Lung2 = kAmountLength;
    vat.Size2 = 9;
    y += kStep;
    row(TotalsSlot(m, 48), TotalsSlot(m, 49));  // rounding
    // A rule under the items, then the document's total.
    const double rule = y - kStep + 2.7;
    shapes.Add(2, 96, rule, 200, rule);
    y = rule + 2.8;
    text.Add("TOTALE DOCUMENTO", kLabelX, y, kLabelLength, 9, kBold);
    Place(TotalsSlot(m, 28), kAmountX, y, kAmountLength, 10, kBold);
    y += 3.7;
    row(TotalsSlot(m, 52), TotalsSlot(m, 27));  // withholding
    m.SplitPaymentConstantRow = text.Add("IVA in scissione dei pagamenti", kLabelX, y, kLabelLength, 8);
    Place(TotalsSlot(m, 53), kAmountX, y, kAmountLength, 9);
    y += kStep;
    row(TotalsSlot(m, 54), TotalsSlot(m, 55));  // deducted contribution
    y += 0.4;
    text.Add("NETTO A PAGARE \x80", kLabelX, y, kLabelLength, 10, kBold);
    Place(TotalsSlot(m, 15), kAmountX, y, kAmountLength, 11, kBold);

    // The nature and law of each exempt VAT code of the summary, between the payment and the due dates.
    for (int k = 0; k < 4; ++k) Place(TotalsSlot(m, 30 + k), 10, 277.5 + 3.2 * k, 190, 7, 0, kLeft);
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
        TotalsSlot(m, 34).Prefisso = "Quantit\xE0 totale";
        Place(TotalsSlot(m, 34), 120, 266, 80, 9, 0, kRight);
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

const std::vector<std::string>& ShippedModelFingerprints(DefaultModelKind kind) {
    // Oldest first. A new version of a builder adds its file's fingerprint at the end and keeps the
    // others: an installation of any earlier version is brought up to date.
    static const std::vector<std::string> invoice = {
        "186ECCDB572A6171C899E203DEB7AE3658BA3D987E1EB21E736F6163405E1385",
        "EBC29B4012C4935E6647017E88075006A7150916FCED4601665EB9006D241005",
        "1568BD1F78D1E5D7B2E88C39C99B9D42FA39FB15B75F51557105A6A8C01A023C",
        "0A53D2913D6E97EF0A85A75B74770D8EE8F90C144578CAEC4600AD0EDA64C279",
        "55F3AE56BBDD9CD3B21ECB1E1925107745F61E43FF1EB54BFF43B758EBCC8C87",
        "DB14B4CB099525C8F8B0A5E475FA77846F1D000B5D2BE70EA2E7DB7F6D1F0015",
    };
    static const std::vector<std::string> deliveryNote = {
        "3B0B3D8DEAC06C9C9F1E7AE546D7FA59C9E925B9B703DAC703BDA9CD853ED345",
        "2868D295EBE1B8A078F10142FC69644D4FE1D07192A56BF2A01738D746618DB2",
        "8916F4186649849D32F635DF311E9E49885E058BF6B57DB7AFD7C33E876A9ABF",
    };
    static const std::vector<std::string> order = {
        "B9C478CDD23D6C62B7A000A2EFE8BDE2E20B405457973BC58A37FD796C0B6405",
        "7A9A6305E2BEDEDEFE07FC9B3AF353FF89C7F492831A827EA16559F77268EC0E",
        "128D6C1C22A8DD75BC1E4C21187AFF8D6F3475D5B24E4DABF01979BB3EBAE27E",
        "64A5DEAC0F3C73716EB4AE396B1D55AB820CF049A3B7C676918AAB88A1702B21",
        "03C84D7EDBA504F3E23B0B4C2E73296717BB1D26DB9B33BDCBC31BC6235F8D2E",
        "1B84EA7194CF31ACC857C09B5A4266E1A96B5A7D2F5E525ECDF6088BD8940975",
    };
    static const std::vector<std::string> quote = {
        "4251376BD9D39A4BD9D29CDD7BC889B183C257F5C19A82D7F15E1287D77973FF",
        "42CB9FB33E23593780ABF31B185DE473C8E7E535B5964AE5857227F35CC01F12",
        "55E292D0143E9F9262B110E05108558275CD6EFAE66914F4BB0083AADD5AA82F",
        "706F2297BEC813E3BCC6BEB476B48A44B46B1530494076C68DB87D6F2D1A1212",
        "42A688DA13BA1B38306877A7BED0194664D97227CA02BBE7C364413FDD50B135",
        "DB23920DF1CFA32B5EB4509A8DEDE35FD3A922874D5CD5C0DAF36AF341EDD7E6",
    };
    switch (kind) {
    case DefaultModelKind::Invoice: return invoice;
    case DefaultModelKind::DeliveryNote: return deliveryNote;
    case DefaultModelKind::Order: return order;
    case DefaultModelKind::Quote: return quote;
    }
    return invoice;
}

std::vector<std::string> UpdateInstalledDefaultModels(const std::string& folder) {
    // A model is a few tens of kilobytes: a larger file is none the program installed.
    constexpr size_t kLargestShippedModel = 1 << 20;
    std::vector<std::string> replaced;
    for (const DefaultModelKind kind : kDefaultModelKinds) {
        const std::string path =
            platform::FindPathCaseInsensitive(core::BuildPathWithExtension(folder, DefaultModelName(kind), "Pdp"));
        std::string bytes;
        if (!platform::FileExists(path) || !platform::ReadWholeFile(path, kLargestShippedModel, bytes).Ok()) continue;
        // Today's model is the list's last (a test holds it so): the file's fingerprint tells, and today's
        // model is built only to be written, not at every start to be compared.
        const std::vector<std::string>& shipped = ShippedModelFingerprints(kind);
        const std::string fingerprint = core::Sha256Hex(bytes);
        if (fingerprint == shipped.back() ||
            std::find(shipped.begin(), shipped.end(), fingerprint) == shipped.end())
            continue;
        // The file keeps the spelling it has; the write replaces it whole or leaves it as it was.
        if (WritePrintModel(path, BuildDefaultModel(kind))) replaced.push_back(DefaultModelName(kind));
    }
    return replaced;
}

}  // namespace printing
