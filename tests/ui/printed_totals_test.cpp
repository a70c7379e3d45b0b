// The printed document adds up. Each model the installation brings is printed to PDF, for each kind of
// document it serves, for a table of documents (charges at their own rates and natures, stamp duty,
// discounts on the total, fund and withholding, split payment, prices with VAT included, several pages);
// the PDF's words are read back and the amounts found on the page must add up: the lines to the goods'
// total, the goods, discount, charges, VAT and rounding to the document's total, that total less what is
// kept from it to the amount to pay, and the VAT summary to its totals. The printed figures must be those
// the document's totals hold and, for an invoice, those its FatturaPA file states, both worked out at run
// time.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "documents/document_totals.h"
#include "documents/line_editing.h"
#include "documents/line_articles.h"
#include "documents/line_helpers.h"
#include "einvoice/exchange_ready_fixture.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/form_state.h"
#include "platform/file_find.h"
#include "printing/default_models.h"
#include "printing/pdf_tools.h"
#include "printing/print_model.h"
#include "printing/render_state.h"
#include "printing/renderer.h"
#include "printing/slot_values.h"
#include "documents/ui/tform_mfat3.h"
#include "platform/cp1252.h"

using exchange_ready::ExchangeReadyTest;
using testing_support::PdfLayout;
using testing_support::PdfWord;

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

struct TypedLine {
    std::string description;
    double quantity;
    double price;
    double vatCode;
    const char* discounts = "";
};

struct PrintCase {
    const char* name;
    std::vector<TypedLine> lines;
    double transport = 0, transportVat = 22, otherCharges = 0, otherChargesVat = 22, stampDuty = 0;
    double documentDiscount = 0;  // the header's extra discount, in percent
    double flatDiscount = 0;      // an amount taken off the document's total
    double contribution = 0, withholding = 0;
    bool splitPayment = false;
    bool vatInclusive = false;
    bool creditNote = false;
    double totalRounding = 0;    // typed on the document's total
    bool roundingShown = false;  // the page shows a rounding between its items and its total
};

std::vector<TypedLine> ManyLines(int count) {
    std::vector<TypedLine> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back({"Articolo di magazzino " + std::to_string(i), double(i % 4 + 1), 3.5 * i + 0.99, 22});
    return lines;
}

const PrintCase kCases[] = {
    {.name = "transport on the invoice of the lines",
     .lines = {{"Staffa zincata", 2, 150, 22}, {"Tassello", 5, 20, 22}},
     .transport = 10},
    {.name = "transport as a share of the goods", .lines = {{"Piastrelle", 12.5, 18.43, 22}}, .transport = 0.1},
    {.name = "charges at their own rates and natures",
     .lines = {{"Libro tecnico", 3, 19.90, 4}, {"Cancelleria", 10, 2.35, 22}, {"Visita fisioterapica", 1, 80, -4}},
     .transport = 7.5,
     .transportVat = 10,
     .otherCharges = 3.2,
     .otherChargesVat = 100,
     .stampDuty = 2},
    // Worked-out charges (a share, a charge per weight) may carry fractions of a cent: the page shows each
    // rounded once, as the totals add it and the file writes it.
    {.name = "charges with fractions of a cent",
     .lines = {{"Cavo elettrico", 7, 3.33, 22}, {"Guaina", 3, 1.11, 10}},
     .transport = 10.375,
     .transportVat = 10,
     .otherCharges = 2.125},
    {.name = "discount on the total over two rates and a not-subject line",
     .lines = {{"Trapano", 2, 89.90, 22, "10"}, {"Manuale", 1, 12.5, 10}, {"Diritti anticipati", 1, 40, 100}},
     .transport = 15,
     .documentDiscount = 3},
    // Taken line by line the discount would be 3 cents (0,0175 each, rounded up); the page takes it per rate.
    {.name = "discount on the total over lines whose discounts round apart",
     .lines = {{"Vite", 1, 0.35, 22}, {"Dado", 1, 0.35, 22}, {"Rondella", 1, 0.35, 22}},
     .documentDiscount = 5},
    {.name = "flat discount on the total", .lines = {{"Consulenza tecnica", 1, 100, 22}}, .flatDiscount = 10},
    {.name = "fund, withholding and stamp duty",
     .lines = {{"Progettazione impianto", 1, 1000, 22}},
     .stampDuty = 2,
     .contribution = 4,
     .withholding = 20},
    {.name = "split payment with transport",
     .lines = {{"Manutenzione impianto", 10, 45, 22}, {"Materiale di consumo", 1, 120, 10}},
     .transport = 20,
     .splitPayment = true},
    {.name = "prices with VAT included and transport",
     .lines = {{"Lampada da tavolo", 1, 35.19, 22}, {"Lampadina LED", 3, 12.20, 22}, {"Libro", 100, 15, 4}},
     .transport = 9.90,
     .vatInclusive = true},
    {.name = "prices with VAT included whose amounts round apart",
     .lines = {{"Caramella", 1, 0.10, 22}, {"Gomma", 1, 0.10, 22}, {"Liquirizia", 1, 0.10, 22}},
     .vatInclusive = true,
     .roundingShown = true},
    {.name = "rounding typed on the total",
     .lines = {{"Riparazione", 1, 99.99, 22}},
     .totalRounding = 0.01,
     .roundingShown = true},
    {.name = "credit note", .lines = {{"Reso viti M6", 10, 0.12, 22}, {"Reso manuale", 1, 15, 4}}, .creditNote = true},
    {.name = "lines over two pages", .lines = ManyLines(34), .transport = 12, .stampDuty = 2},
};

struct DocumentKind {
    const char* name;
    printing::DefaultModelKind model;
    int type;
    bool eInvoice;
};

const DocumentKind kPricedKinds[] = {
    {"Fattura", printing::DefaultModelKind::Invoice, 1, true},
    {"Ordine", printing::DefaultModelKind::Order, 3, false},
    {"Preventivo", printing::DefaultModelKind::Quote, 4, false},
};

// An Italian amount as printed ("1.234,56", "-0,01") in cents; false for any other word.
bool ParseCents(const std::string& word, long long& cents) {
    std::string plain;
    for (char c : word) {
        if (c == '.') continue;
        plain += c == ',' ? '.' : c;
    }
    if (plain.empty() || plain.find('.') != plain.size() - 3) return false;
    for (size_t i = 0; i < plain.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(plain[i])) || plain[i] == '.' || (i == 0 && plain[i] == '-')))
            return false;
    cents = std::llround(std::stod(plain) * 100);
    return true;
}

long long Cents(double euros) { return std::llround(euros * 100); }

// The words of one page inside a box (millimetres), gathered in lines from the top: a line is the words
// whose tops lie within a point of each other.
struct WordLine {
    double top = 0;
    std::vector<PdfWord> words;  // left to right
};
std::vector<WordLine> LinesIn(const PdfLayout& pdf, int page, double left, double right, double top, double bottom) {
    std::vector<WordLine> lines;
    for (const PdfWord& w : pdf.words) {
        const double x = (w.xMin + w.xMax) / 2 / kPointsPerMm, y = (w.yMin + w.yMax) / 2 / kPointsPerMm;
        if (w.page != page || x < left || x > right || y < top || y > bottom) continue;
        auto line =
            std::find_if(lines.begin(), lines.end(), [&](const WordLine& l) { return std::fabs(l.top - w.yMin) < 1; });
        if (line == lines.end()) line = lines.insert(lines.end(), WordLine{w.yMin, {}});
        line->words.push_back(w);
    }
    for (WordLine& l : lines)
        std::sort(l.words.begin(), l.words.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    std::sort(lines.begin(), lines.end(), [](const WordLine& a, const WordLine& b) { return a.top < b.top; });
    return lines;
}

std::string JoinWords(const std::vector<PdfWord>& words, double fromMm, double toMm) {
    std::string text;
    for (const PdfWord& w : words) {
        const double x = w.xMin / kPointsPerMm;
        if (x < fromMm || x >= toMm) continue;
        text += (text.empty() ? "" : " ") + w.text;
    }
    return text;
}

// What one printed page of totals shows, read from the PDF where the model places it.
struct PrintedPage {
    std::vector<long long> lineAmounts;                     // the detail's amounts, every page
    std::vector<std::pair<std::string, long long>> column;  // label and amount, top to bottom
    struct SummaryRow {
        std::string label;
        long long taxable = 0, vat = 0;
        bool hasVat = false;
    };
    std::vector<SummaryRow> summary;  // the VAT summary's rows, its total last
    std::string allText;

    // The amount of the first row whose label starts with `start`; -1 (and `found` false) when none.
    long long Amount(const std::string& start, bool* found = nullptr) const {
        for (const auto& [label, cents] : column)
            if (label.rfind(start, 0) == 0) {
                if (found) *found = true;
                return cents;
            }
        if (found) *found = false;
        return 0;
    }
    bool Has(const std::string& start) const {
        bool found = false;
        Amount(start, &found);
        return found;
    }
    std::string Label(const std::string& start) const {
        for (const auto& [label, cents] : column)
            if (label.rfind(start, 0) == 0) return label;
        return {};
    }
};

PrintedPage ReadPrintedPage(const std::string& pdfPath, const printing::PrintModel& m) {
    const PdfLayout pdf = testing_support::PdfWords(pdfPath);
    PrintedPage page;
    for (const PdfWord& w : pdf.words) page.allText += w.text + " ";
    const int pages = int(pdf.pages.size());
    // The detail's amount column (slot 9), on every page.
    const printing::RecParDoc2& amount = m.DetailSlots[8];
    for (int p = 1; p <= pages; ++p) {
        // Rows are centred above the end of the detail by most of a step ("* * * SEGUE * * *" lies below).
        const double lastRow = m.DetailEndY - 0.9 * m.DetailRowStep + 0.5;
        for (const WordLine& l : LinesIn(pdf, p, amount.x1, amount.x1 + amount.Lung1, m.DetailStartY, lastRow)) {
            long long cents = 0;
            EXPECT_EQ(l.words.size(), 1u) << l.words.front().text;
            if (ParseCents(l.words.back().text, cents))
                page.lineAmounts.push_back(cents);
            else
                ADD_FAILURE() << "not an amount in the detail: " << l.words.back().text;
        }
    }
    // The column from the lines to the amount to pay: its labels (slot 44's box) and amounts (slot 43's).
    const printing::RecParDoc2& labels = m.TotalsSlots[43];
    const printing::RecParDoc2& amounts = m.TotalsSlots[42];
    const printing::RecParDoc2& toPay = m.TotalsSlots[14];
    for (const WordLine& l : LinesIn(pdf, pages, labels.x1, amounts.x1 + amounts.Lung1, amounts.y1 - 3, toPay.y1 + 3)) {
        long long cents = 0;
        const std::string label = JoinWords(l.words, 0, amounts.x1);
        const std::string figure = JoinWords(l.words, amounts.x1, 1000);
        if (figure.empty()) {
            ADD_FAILURE() << "a label without its amount: " << label;
            continue;
        }
        EXPECT_TRUE(ParseCents(figure, cents)) << label << ": " << figure;
        page.column.emplace_back(label, cents);
    }
    // The VAT summary: label, taxable amount and VAT of each row (slots 1, 2 and 3 give the columns).
    const printing::RecParDoc2& code = m.TotalsSlots[0];
    const printing::RecParDoc2& taxable = m.TotalsSlots[1];
    const printing::RecParDoc2& vat = m.TotalsSlots[2];
    const printing::RecParDoc2& total = m.TotalsSlots[50];
    for (const WordLine& l : LinesIn(pdf, pages, code.x1, vat.x1 + vat.Lung1, code.y1 - 2, total.y1 + 2)) {
        PrintedPage::SummaryRow row;
        row.label = JoinWords(l.words, 0, taxable.x1);
        EXPECT_TRUE(ParseCents(JoinWords(l.words, taxable.x1, vat.x1), row.taxable)) << row.label;
        const std::string vatText = JoinWords(l.words, vat.x1, 1000);
        row.hasVat = !vatText.empty();
        if (row.hasVat) {
            EXPECT_TRUE(ParseCents(vatText, row.vat)) << row.label;
        }
        page.summary.push_back(row);
    }
    return page;
}

// The XML of the e-invoice, its elements by name.
struct EInvoiceFile {
    einvoice::XmlDocPtr doc;
    const xmlNode* root = nullptr;
    std::vector<const xmlNode*> All(const char* name) const {
        std::vector<const xmlNode*> nodes;
        CollectXmlElements(root, name, nodes);
        return nodes;
    }
    long long Cents(const xmlNode* parent, const char* name) const {
        return std::llround(double(XmlChildUnits(parent, name)) / einvoice::kXmlUnitsPerCent);
    }
};

// What the lines window's "Totali" tab shows, in cents.
struct WindowTotals {
    long long taxable = 0, vat = 0, total = 0, discounts = 0, withholding = 0, documentTotal = 0;
    long long zeroRate = 0, notSubject = 0;      // the taxable amounts at no rate, and those outside VAT
    std::string zeroRateLabel, notSubjectLabel;  // their captions, shown with them
    bool withholdingShown = false;
    bool netShown = false;  // "Netto a pagare" shown beside "Totale documento"
};

class PrintedTotalsTest : public ExchangeReadyTest {
protected:
    void SetUp() override {
        // The installation's VAT table, with the nature of each exempt and not-subject code in its brackets
        // (the print labels a rate or nature by them), and its models, as the first start left them.
        ExchangeReadyTest::SetUp();
        core::ExchangeFolder = Base() + "Dati/Scambio/";
        for (const printing::DefaultModelKind kind : printing::kDefaultModelKinds)
            ASSERT_TRUE(QFile::exists(QString::fromStdString(
                core::BuildPath(core::SharedDataFolder, printing::DefaultModelName(kind) + ".Pdp"))));
    }

    void Type(const DocumentKind& kind, const PrintCase& c) {
        documents::CurrentDocumentType = kind.type;
        documents::ResetDocTypeParameters();
        core::SalesPricesIncludeVat = c.vatInclusive;
        auto& h = header();
        h.NomeDoc = c.creditNote ? "Nota di Credito" : kind.name;
        Charges(c.transport, c.transportVat, c.otherCharges, c.otherChargesVat, c.stampDuty);
        h.ScontoPercAgg = c.documentDiscount;
        h.ScontoForf3 = c.flatDiscount;
        h.ArrotTotDoc = c.totalRounding;
        if (c.contribution > 0 || c.withholding > 0) Professional(c.contribution, c.withholding, 3);
        if (c.splitPayment) {
            SplitPayment();
            PublicAdministration("UFX123");
        }
        if (c.creditNote) CreditNote();
        for (const TypedLine& l : c.lines) AddLine(l.description, l.quantity, l.price, l.vatCode, l.discounts);
        documents::RecalculateDocumentTotals();
    }

    // The document's lines in the lines window, its totals tab as shown with "Calcola il totale complessivo
    // che si avrà nella stampa" ticked (`full`) or not.
    static WindowTotals LinesWindowTotals(bool full) {
        documents::TFormMfat3* w = documents::FormMfat3();
        documents::DocumentEditable = true;
        documents::PrepareLinesWindow();
        documents::LineListToGrid(true);
        documents::LoadCounterpartVatSetting();
        documents::LinesWindowShown = true;
        w->findChild<QCheckBox*>("CheckBox_CalTot")->setChecked(full);
        w->ShowTotalsAndRowInfo(true);
        const auto cents = [w](const char* name, const std::string& prefix = "") {
            const std::string text = platform::FromQt(w->findChild<QLabel*>(name)->text());
            long long value = 0;
            if (text.empty()) return value;
            EXPECT_EQ(text.rfind(prefix, 0), 0u) << name << ": " << text;
            std::string amount = text.substr(prefix.size());
            amount = amount.substr(0, amount.find(' '));
            EXPECT_TRUE(ParseCents(amount, value)) << name << ": " << text;
            return value;
        };
        WindowTotals t;
        t.taxable = cents("Label5");
        t.vat = cents("Label6");
        t.total = cents("Label7");
        t.documentTotal = cents("Label_TotDoc");
        t.netShown = !w->findChild<QLabel*>("Label_NettoCap")->isHidden() && !w->findChild<QLabel*>("Label7")->isHidden();
        t.discounts = cents("Label8");
        t.withholdingShown = !w->findChild<QLabel*>("Label53_RitAcc")->text().isEmpty();
        t.withholding = cents("Label53_RitAcc", "Rit.Acc. ");
        const auto shownText = [w](const char* name) {
            const QLabel* label = w->findChild<QLabel*>(name);
            return label->isHidden() ? std::string() : platform::FromQt(label->text());
        };
        t.zeroRate = cents("Label_Esente");
        t.zeroRateLabel = shownText("Label_EsenteCap");
        t.notSubject = cents("Label18");
        t.notSubjectLabel = shownText("Label17");
        documents::LinesWindowShown = false;
        return t;
    }

    // The ticked totals tab gives the page's figures; the withholding, ticked or not, is the printed one,
    // never taken on the stamp duty.
    void ExpectLinesWindowGivesThePrint(const PrintCase& c, const PrintedPage& page) {
        long long lineDiscounts = 0;
        for (const TypedLine& l : c.lines) {
            const double factor = documents::LineDiscountFactor("", l.discounts);
            lineDiscounts += Cents(l.quantity * l.price) - Cents(l.quantity * l.price * factor);
        }
        const WindowTotals full = LinesWindowTotals(true);
        EXPECT_EQ(full.total, page.Amount("NETTO A PAGARE"));
        // Each figure under the caption the page gives it: the document's total, and what is paid beside it
        // only when something is kept from the total.
        EXPECT_EQ(full.documentTotal, page.Amount("TOTALE DOCUMENTO"));
        EXPECT_EQ(full.netShown, page.Amount("TOTALE DOCUMENTO") != page.Amount("NETTO A PAGARE"));
        EXPECT_EQ(full.vat, page.Amount("Totale IVA"));
        EXPECT_EQ(full.discounts, lineDiscounts - page.Amount("Sconto sul totale"));  // printed as taken off
        EXPECT_EQ(full.withholding, page.Amount("Ritenuta d'acconto"));
        // "Imponibile" is the summary's rows at a rate; the rows of a nature are apart under their labels, and
        // the amounts outside VAT under the label of their row.
        long long rated = 0, zeroRate = 0;
        std::string zeroRateLabels;
        std::vector<PrintedPage::SummaryRow> rows(page.summary.begin(), page.summary.end() - 1);
        if (core::IsNonZero(header().TOT_NON_SOGG)) {
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(full.notSubjectLabel, rows.back().label);
            EXPECT_EQ(full.notSubject, rows.back().taxable);
            rows.pop_back();
        } else {
            EXPECT_EQ(full.notSubjectLabel, "");
        }
        for (const PrintedPage::SummaryRow& r : rows) {
            long long rate = 0;
            if (ParseCents(r.label + ",00", rate)) {
                rated += r.taxable;
            } else {
                zeroRate += r.taxable;
                zeroRateLabels += (zeroRateLabels.empty() ? "" : ", ") + r.label;
            }
        }
        EXPECT_EQ(full.taxable, rated);
        EXPECT_EQ(full.zeroRate, zeroRate);
        EXPECT_EQ(full.zeroRateLabel, zeroRateLabels);
        if (c.withholding > 0) {
            const WindowTotals quick = LinesWindowTotals(false);
            EXPECT_TRUE(quick.withholdingShown);
            EXPECT_EQ(quick.documentTotal, page.Amount("TOTALE DOCUMENTO"));
            EXPECT_TRUE(quick.netShown);
            EXPECT_EQ(quick.withholding, page.Amount("Ritenuta d'acconto"));
        }
    }

    std::string PrintPdf(const DocumentKind& kind) {
        printing::PdfOutputFileName = Base() + "stampa.pdf";
        EXPECT_TRUE(printing::PrintDocumentWithModel(printing::DefaultModelName(kind.model), false, true, true));
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
        return printing::PdfOutputFileName;
    }

    // The page adds up, down the column and across the VAT summary.
    static void ExpectPageAddsUp(const PrintCase& c, const PrintedPage& page) {
        long long lines = 0;
        for (long long a : page.lineAmounts) lines += a;
        ASSERT_TRUE(page.Has("Totale merce")) << page.allText;
        EXPECT_EQ(page.Amount("Totale merce"), lines) << "the lines' amounts";
        // From the goods down to the document's total, then to what the client pays.
        long long sum = 0;
        bool afterTotal = false, totalSeen = false, toPaySeen = false;
        for (const auto& [label, cents] : page.column) {
            if (label == "TOTALE DOCUMENTO") {
                EXPECT_EQ(sum, cents) << "the items of the column against the document's total";
                totalSeen = afterTotal = true;
                sum = cents;
            } else if (label.rfind("NETTO A PAGARE", 0) == 0) {
                EXPECT_EQ(sum, cents) << "the document's total less what is kept from it";
                toPaySeen = true;
            } else if (afterTotal) {
                sum -= cents;
            } else {
                sum += cents;
            }
        }
        EXPECT_TRUE(totalSeen && toPaySeen) << page.allText;
        EXPECT_EQ(page.Has("Arrotondamento"), c.roundingShown) << page.Amount("Arrotondamento");
        // The summary's rows add up to its total row, whose VAT is the column's.
        ASSERT_GE(page.summary.size(), 2u);
        const PrintedPage::SummaryRow& total = page.summary.back();
        EXPECT_EQ(total.label, "Totale");
        long long taxable = 0, vat = 0;
        for (size_t i = 0; i + 1 < page.summary.size(); ++i) {
            taxable += page.summary[i].taxable;
            vat += page.summary[i].vat;
        }
        EXPECT_EQ(taxable, total.taxable);
        EXPECT_EQ(vat, total.vat);
        EXPECT_EQ(page.Amount("Totale IVA"), total.vat);
    }

    // The printed figures are the document's totals as its engine holds them.
    void ExpectDocumentTotals(const PrintedPage& page) {
        const auto& h = header();
        const documents::TotalsSettings settings = documents::SettingsOfDocument(h);
        EXPECT_EQ(page.Amount("TOTALE DOCUMENTO"), Cents(documents::GrossDocumentTotal(h, settings)));
        EXPECT_EQ(page.Amount("NETTO A PAGARE"), Cents(h.TOT_FATTURA));
        EXPECT_EQ(page.Amount("Totale IVA"), Cents(h.TOT_IMPOSTA));
        EXPECT_EQ(page.summary.back().taxable, Cents(h.TOT_IMPONIBILE + h.TOT_NON_SOGG));
        const struct {
            std::string label;
            double amount;
        } items[] = {{documents::ChargeCaption(0), documents::RoundedCharge(h.TotTrasportoDoc, settings)},
                     {documents::ChargeCaption(1), documents::RoundedCharge(h.SPEVARIE, settings)},
                     {documents::ChargeCaption(2), documents::RoundedCharge(h.SPEBOLLI, settings)},
                     {"Contributi", h.TotaleContrb},
                     {"Ritenuta d'acconto", h.TotaleRitAcc},
                     {"IVA in scissione", h.SplitPaymentOk ? h.TOT_IMPOSTA : 0}};
        for (const auto& item : items) {
            SCOPED_TRACE(item.label);
            EXPECT_EQ(page.Has(item.label), core::IsNonZero(item.amount));
            EXPECT_EQ(page.Amount(item.label), Cents(item.amount));
        }
        // Each rate or nature of the summary with its taxable amount and VAT, then the not-subject amounts.
        size_t row = 0;
        for (int slot = 0; slot < documents::VatSlotCount; ++slot) {
            if (core::IsZero(h.TOTALI_IMP[size_t(slot)])) continue;
            ASSERT_LT(row, page.summary.size());
            EXPECT_EQ(page.summary[row].label, documents::GetVatCodeLabel(h.ALQ_IVA[size_t(slot)]));
            EXPECT_EQ(page.summary[row].taxable, Cents(h.TOTALI_IMP[size_t(slot)]));
            EXPECT_EQ(page.summary[row].vat, Cents(documents::GetAdjustedSlotVat(h, slot + 1, settings)));
            ++row;
        }
        if (core::IsNonZero(h.TOT_NON_SOGG)) {
            // The cases' amounts outside VAT are at code 100 or the stamp duty: nature N1 in the installed
            // table, as the stamp duty's label says "(N1)", which names the row when it is all the row holds.
            ASSERT_LT(row, page.summary.size());
            EXPECT_EQ(page.summary[row].label, documents::NotSubjectLabel(h, settings));
            EXPECT_TRUE(page.summary[row].label == "N1" ||
                        page.summary[row].label == documents::ChargeCaption(2) + " (N1)")
                << page.summary[row].label;
            if (core::IsNonZero(h.SPEBOLLI)) {
                EXPECT_NE(page.Label(documents::ChargeCaption(2)).find("(N1)"), std::string::npos);
            }
            EXPECT_EQ(page.summary[row].taxable, Cents(h.TOT_NON_SOGG));
            ++row;
        }
        EXPECT_EQ(row + 1, page.summary.size());
    }

    // The printed figures are those the FatturaPA file of the invoice states.
    void ExpectEInvoice(const PrintedPage& page) {
        const std::string path = einvoice::BuildFatturaPaText();
        ExpectAccepted(path);
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EInvoiceFile xml;
        xml.doc = einvoice::ParseXmlSafely(std::string_view(bytes.constData(), size_t(bytes.size())), true, nullptr);
        ASSERT_TRUE(xml.doc);
        xml.root = xmlDocGetRootElement(xml.doc.get());

        const std::vector<const xmlNode*> general = xml.All("DatiGeneraliDocumento");
        ASSERT_EQ(general.size(), 1u);
        EXPECT_EQ(page.Amount("TOTALE DOCUMENTO"), xml.Cents(general[0], "ImportoTotaleDocumento"));
        for (const xmlNode* w : xml.All("DatiRitenuta"))
            EXPECT_EQ(page.Amount("Ritenuta d'acconto"), xml.Cents(w, "ImportoRitenuta"));
        for (const xmlNode* f : xml.All("DatiCassaPrevidenziale"))
            EXPECT_EQ(page.Amount("Contributi"), xml.Cents(f, "ImportoContributoCassa"));

        // The summaries: a rate or nature the page shows has its own row; the others are not subject.
        long long notSubject = 0, vat = 0;
        for (const xmlNode* s : xml.All("DatiRiepilogo")) {
            const std::string nature = XmlChildText(s, "Natura");
            const std::string rate = XmlChildText(s, "AliquotaIVA");
            SCOPED_TRACE(rate + " " + nature);
            vat += xml.Cents(s, "Imposta");
            auto shown =
                std::find_if(page.summary.begin(), page.summary.end() - 1, [&](const PrintedPage::SummaryRow& r) {
                    long long printedRate = 0;
                    if (!nature.empty()) return r.label == nature || r.label.ends_with("(" + nature + ")");
                    return ParseCents(r.label + ",00", printedRate) &&
                           printedRate == std::llround(std::stod(rate) * 100);
                });
            if (shown == page.summary.end() - 1) {
                notSubject += xml.Cents(s, "ImponibileImporto");
                continue;
            }
            EXPECT_EQ(shown->taxable, xml.Cents(s, "ImponibileImporto"));
            EXPECT_EQ(shown->vat, xml.Cents(s, "Imposta"));
        }
        EXPECT_EQ(vat, page.Amount("Totale IVA"));
        bool notSubjectShown = false;
        for (const auto& r : page.summary)
            if (r.label == "Non soggetto") {
                EXPECT_EQ(r.taxable, notSubject);
                notSubjectShown = true;
            }
        EXPECT_EQ(notSubjectShown, notSubject != 0);

        // The charges are lines of their own in the file: the same amount, and the VAT the label tells.
        const std::map<std::string, std::string> printedLabel = {
            {documents::ChargeCaption(0), documents::ChargeCaption(0)},
            {documents::ChargeCaption(1), documents::ChargeCaption(1)},
            {"Imposta di bollo", documents::ChargeCaption(2)}};
        long long discount = 0;
        size_t charges = 0;
        for (const xmlNode* l : xml.All("DettaglioLinee")) {
            const std::string kind = XmlChildText(l, "TipoCessionePrestazione");
            const std::string description = XmlChildText(l, "Descrizione");
            if (kind == "SC" && description == "Sconto sul totale del documento")
                discount += xml.Cents(l, "PrezzoTotale");
            if (kind != "AC") continue;
            ++charges;
            SCOPED_TRACE(description);
            ASSERT_EQ(printedLabel.count(description), 1u);
            const std::string label = page.Label(printedLabel.at(description));
            EXPECT_EQ(page.Amount(printedLabel.at(description)), xml.Cents(l, "PrezzoTotale"));
            const std::string nature = XmlChildText(l, "Natura");
            const double rate = std::stod(XmlChildText(l, "AliquotaIVA"));
            if (rate > 0) {
                EXPECT_NE(label.find("(IVA " + core::FormatNumber(core::PositivePercentFormatCode, true, rate) + "%)"),
                          std::string::npos)
                    << label;
            } else if (!nature.empty()) {
                EXPECT_NE(label.find("(" + nature + ")"), std::string::npos) << label;
            }
        }
        EXPECT_EQ(charges, size_t(page.Has(documents::ChargeCaption(0))) +
                               size_t(page.Has(documents::ChargeCaption(1))) +
                               size_t(page.Has(documents::ChargeCaption(2))));
        EXPECT_EQ(page.Amount("Sconto sul totale"), discount);
    }
};

}  // namespace

TEST_F(PrintedTotalsTest, EveryDefaultModelPrintsADocumentThatAddsUp) {
    for (const DocumentKind& kind : kPricedKinds) {
        const printing::PrintModel model = printing::BuildDefaultModel(kind.model);
        for (const PrintCase& c : kCases) {
            if (c.creditNote && !kind.eInvoice) continue;
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            TearDown();
            SetUp();
            Type(kind, c);
            const PrintedPage page = ReadPrintedPage(PrintPdf(kind), model);
            ASSERT_FALSE(page.lineAmounts.empty()) << page.allText;
            ExpectPageAddsUp(c, page);
            ExpectDocumentTotals(page);
            if (kind.eInvoice) ExpectEInvoice(page);
            ExpectLinesWindowGivesThePrint(c, page);
        }
    }
}

// A delivery note prints goods and their quantities, no price and no amount: none of its figures but the
// quantities appear, so nothing on it can fail to add up.
TEST_F(PrintedTotalsTest, DeliveryNotePrintsQuantitiesAndNoAmount) {
    const DocumentKind note{"DdT", printing::DefaultModelKind::DeliveryNote, 2, false};
    const PrintCase& charges = *std::find_if(std::begin(kCases), std::end(kCases), [](const PrintCase& c) {
        return std::string(c.name) == "charges at their own rates and natures";
    });
    Type(note, charges);
    const std::string text = testing_support::PdfText(PrintPdf(note));
    EXPECT_NE(text.find("Visita fisioterapica"), std::string::npos) << text;
    const auto& h = header();
    for (const double amount : {h.TOT_FATTURA, h.TOT_IMPONIBILE, h.TOT_IMPOSTA, double(h.TotTrasportoDoc), 19.90, 2.35})
        EXPECT_EQ(text.find(core::FormatNumber(core::DocumentTotalsFormatCode, true, amount)), std::string::npos)
            << amount;
    EXPECT_NE(text.find(core::FormatNumber(core::QuantityFormatCode, true, documents::SumLineQuantities())),
              std::string::npos);
}

// The summary's row of the amounts outside VAT is labelled by the nature their codes have in the VAT table,
// as the stamp duty's label tells it: "N1", or the stamp duty's own "Bolli (N1)" when it is all the row holds;
// "Non soggetto" only when the codes name no nature, or different ones.
TEST_F(PrintedTotalsTest, TheAmountsOutsideVatAreLabelledByTheirNature) {
    struct Case {
        const char* name;
        std::vector<double> codes;  // the codes of the lines beside one at 22%
        double stampDuty;
        const char* rowZero;  // the description of a row "0" a user added, or none
        const char* label;
    };
    const char* notSubject = "N2.2 Non soggette - altri casi [N2.2]";
    const Case cases[] = {
        {"stamp duty", {}, 2, nullptr, "Bolli (N1)"},
        {"an advance at code 100 and stamp duty", {100}, 2, nullptr, "N1"},
        {"a line of code 0, which the table lacks, and stamp duty", {0}, 2, nullptr, "Non soggetto"},
        {"code 0 of a nature of its own", {0}, 0, notSubject, "N2.2"},
        {"code 0 and code 100 of different natures", {0, 100}, 0, notSubject, "Non soggetto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.rowZero) SetVatTableRow("0", c.rowZero);
        AddLine("Consulenza", 1, 100, 22);
        for (const double code : c.codes) AddLine("Diritti anticipati", 1, 30, code);
        Charges(0, 22, 0, 22, c.stampDuty);
        documents::RecalculateDocumentTotals();
        EXPECT_EQ(printing::TotalsSlotValue(50), c.label);
        if (c.stampDuty > 0) {
            EXPECT_EQ(printing::HeaderSlotValue(39), documents::ChargeCaption(2) + " (N1)");
        }
    }
}

// The VAT rows of the totals column print only beside their amounts: a document without VAT (exempt lines),
// marked for split payment or not, shows neither "Totale IVA" nor "IVA in scissione dei pagamenti" as an empty
// row; a taxed one shows the VAT, and the split VAT when it is split.
TEST_F(PrintedTotalsTest, TheVatRowsPrintOnlyBesideTheirAmounts) {
    const struct {
        const char* name;
        double vatCode;
        bool split, vatShown, splitShown;
    } cases[] = {{"exempt", -4, false, false, false},
                 {"exempt, marked for split payment", -4, true, false, false},
                 {"taxed", 22, false, true, false},
                 {"taxed in split payment", 22, true, true, true}};
    const DocumentKind& invoice = kPricedKinds[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Type(invoice, {.name = c.name, .lines = {{"Visita fisioterapica", 1, 80, c.vatCode}}, .splitPayment = c.split});
        const std::string text = testing_support::PdfText(PrintPdf(invoice));
        ASSERT_NE(text.find("NETTO A PAGARE"), std::string::npos) << text;
        EXPECT_EQ(text.find("Totale IVA") != std::string::npos, c.vatShown) << text;
        EXPECT_EQ(text.find("IVA in scissione dei pagamenti") != std::string::npos, c.splitShown) << text;
    }
}
