#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

#include "core/company_data.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "platform/cp1252.h"
#include "printing/default_models.h"
#include "printing/drawing.h"
#include "printing/page_composition.h"
#include "printing/print_model_file.h"
#include "printing/renderer.h"
#include "printing/pdf_tools.h"
#include "printing_test_support.h"
#include "archives/element_codes.h"
#include "archives/element_list_fixture.h"
#include "platform/file_find.h"
#include <algorithm>

using namespace printing;
using testing_support::PdfPages;
using testing_support::PdfText;
using testing_support::PdfWriterJob;
using testing_support::RunTool;

namespace {

}  // namespace

class RendererTest : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        core::CompanyHeaderLines[1] = "Ditta Prova di Rossi S.n.c.";
        core::CompanyHeaderLines[2] = "Via Garibaldi 3 - 40100 Bologna";
    }
    void TearDown() override {
        SetPrinterDeviceProvider(nullptr);
        PrintingTest::TearDown();
    }
    // The invoice model the installation brings, as shipped.
    void InstallDefaultInvoiceModel() {
        const std::string shipped =
            testing_support::SourceDir() + "/share/initial/Dati/Archivi/Fattura Def.Pdp";
        ASSERT_TRUE(QFile::copy(QString::fromStdString(shipped),
                                QString::fromStdString(core::SharedDataFolder + "Fattura Def.Pdp")));
    }
    void SaveModel(const std::string& name, const PrintModel& m) {
        ASSERT_TRUE(WritePrintModel(core::SharedDataFolder + name + ".Pdp", m));
    }
    std::vector<Line> TenLines() {
        return {{"CAF", "Caff\xE8 in grani", 2, 12.5, 22, 0},   {"TE", "T\xE8 verde del Per\xF9", 3, 4.2, 10, 0},
                {"ZUC", "Zucchero di canna", 5, 1.1, 4, 0},     {"BIS", "Biscotti all'avena", 4, 2.35, 10, 5},
                {"CIO", "Cioccolato fondente", 1, 3.9, 22, 0},  {"MIE", "Miele di citt\xE0", 2, 6.75, 4, 0},
                {"LAT", "Latte intero", 6, 1.29, 4, 0},         {"PAN", "Pane integrale", 1, 2.5, 4, 0},
                {"OLI", "Olio extravergine", 1, 9.8, 4, 0},     {"BUO", "Buono sconto da 5 \x80", 1, 0, 22, 0}};
    }
    std::string PdfPath() { return Base() + "Dati/fattura.pdf"; }
};

TEST_F(RendererTest, InvoiceThroughTheDefaultModelToPdf) {
    InstallDefaultInvoiceModel();
    MakeInvoice(TenLines());
    PdfOutputFileName = PdfPath();
    ASSERT_TRUE(PrintDocumentWithModel("Fattura Def", false, true, true));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    EXPECT_FALSE(PdfAborted);
    const std::string text = PdfText(PdfPath());
    EXPECT_NE(text.find("07/2018"), std::string::npos) << text;
    EXPECT_NE(text.find("Rossi Mario S.r.l."), std::string::npos);
    EXPECT_NE(text.find("20100 Milano MI"), std::string::npos);
    EXPECT_NE(text.find("Ditta Prova di Rossi S.n.c."), std::string::npos);
    for (const Line& line : TenLines()) {
        EXPECT_NE(text.find(platform::Cp1252ToUtf8(line.description)), std::string::npos) << line.description;
        EXPECT_NE(text.find(line.code), std::string::npos) << line.code;
    }
    EXPECT_NE(text.find("Caffè in grani"), std::string::npos);
    EXPECT_NE(text.find("Tè verde del Perù"), std::string::npos);
    EXPECT_NE(text.find("5 €"), std::string::npos);
    EXPECT_NE(text.find("NETTO A PAGARE €"), std::string::npos);
    const documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;
    for (double amount : {h.TOT_IMPONIBILE, h.TOT_IMPOSTA, h.TOT_FATTURA})
        EXPECT_NE(text.find(core::FormatNumber(core::DocumentTotalsFormatCode, false, amount)), std::string::npos)
            << amount;
    EXPECT_EQ(PdfPages(PdfPath()), 1);

    // Every font is embedded.
    const std::string fonts = RunTool("pdffonts", {QString::fromStdString(PdfPath())});
    int fontRows = 0;
    for (const QString& row : QString::fromStdString(fonts).split('\n').mid(2)) {
        const QStringList cells = row.simplified().split(' ');
        if (cells.size() < 6) continue;
        ++fontRows;
        EXPECT_EQ(cells[cells.size() - 5], "yes") << row.toStdString();
    }
    EXPECT_GT(fontRows, 0) << fonts;
}

TEST_F(RendererTest, PreviewCountsThePagesThePdfHas) {
    PrintModel m = BuildDefaultModel(DefaultModelKind::Invoice);
    m.DetailEndY = 113;  // rows at 96, 101 and 106: three to a page
    SaveModel("Corto", m);
    struct Case {
        int lines;
        int pages;
    };
    for (const Case c : {Case{3, 1}, Case{10, 4}, Case{9, 3}}) {
        documents::FreeDocumentLines();
        std::vector<Line> lines;
        for (int i = 1; i <= c.lines; ++i) lines.push_back({"R" + std::to_string(i), "Riga " + std::to_string(i), 1, 1, 22, 0});
        MakeInvoice(lines);
        ASSERT_TRUE(PrintDocumentWithModel("Corto", true, false, true));
        const int preview = PreviewPageCount == 0 ? 1 : PreviewPageCount;
        PdfOutputFileName = PdfPath();
        ASSERT_TRUE(PrintDocumentWithModel("Corto", false, true, true));
        EXPECT_EQ(PdfPages(PdfPath()), c.pages) << c.lines;
        EXPECT_EQ(RenderedPageCount, c.pages) << c.lines;
        EXPECT_EQ(preview, c.pages) << c.lines;
    }
    // The last page holds the rows left and the totals; earlier pages end with the continuation text.
    const std::string total =
        core::FormatNumber(core::DocumentTotalsFormatCode, false, documents::CurrentDocumentHeader.REC.TOT_FATTURA);
    const std::string first = PdfText(PdfPath(), 1);
    EXPECT_NE(first.find("* * * SEGUE * * *"), std::string::npos);
    EXPECT_NE(first.find("Riga 3"), std::string::npos);
    EXPECT_EQ(first.find("Riga 4"), std::string::npos);
    EXPECT_EQ(first.find(total), std::string::npos);
    const std::string last = PdfText(PdfPath(), 3);
    EXPECT_NE(last.find("Riga 9"), std::string::npos);
    EXPECT_NE(last.find("Pagina 3"), std::string::npos);
    EXPECT_NE(last.find(total), std::string::npos);
    EXPECT_EQ(last.find("SEGUE"), std::string::npos);
}

TEST_F(RendererTest, PreviewBitmapFollowsTheScreenNotTheUnit) {
    MakeInvoice({{"A", "Riga", 1, 1, 22, 0}});
    PrintModel mm = BuildDefaultModel(DefaultModelKind::Invoice);
    SaveModel("Millimetri", mm);
    PrintModel tenths = mm;
    tenths.SheetWidth = 2100;
    tenths.SheetHeight = 2970;
    tenths.DetailStartY = 930;
    tenths.DetailEndY = 2320;
    tenths.DetailRowStep = 50;
    SaveModel("Decimi", tenths);
    ASSERT_TRUE(PrintDocumentWithModel("Millimetri", true, false, true));
    const QSize mmSize = PageBitmap.size();
    ASSERT_TRUE(PrintDocumentWithModel("Decimi", true, false, true));
    EXPECT_EQ(PageBitmap.size(), mmSize);
    EXPECT_LE(PageBitmap.width(), 1100);
    EXPECT_NEAR(double(PageBitmap.height()) / PageBitmap.width(), 297.0 / 210.0, 0.01);
    EXPECT_DOUBLE_EQ(ScaleX, PageBitmap.width() * 0.98 / 2100);
    EXPECT_EQ(DeviceOffset, 3);
}

TEST_F(RendererTest, SlopingLinesKeepTheirDirection) {
    MakeInvoice({});
    PrintModel m = BuildDefaultModel(DefaultModelKind::Invoice);
    m.Shapes = {};
    m.Shapes[0] = {2, 0, 0, 3, 10, 100, 50, 20};  // from (10, 50) up to (100, 20)
    SaveModel("Linea", m);
    ASSERT_TRUE(PrintDocumentWithModel("Linea", true, false, true));
    auto darkNear = [](double x, double y) {
        const int cx = ModelToDeviceX(x), cy = ModelToDeviceY(y);
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (qGray(PageBitmap.pixel(cx + dx, cy + dy)) < 128) return true;
        return false;
    };
    EXPECT_TRUE(darkNear(32.5, 42.5));
    EXPECT_TRUE(darkNear(77.5, 27.5));
    EXPECT_FALSE(darkNear(32.5, 27.5));
    EXPECT_FALSE(darkNear(77.5, 42.5));
}

TEST_F(RendererTest, ModelsThatCannotPrintAreReported) {
    MakeInvoice({{"A", "Riga", 1, 1, 22, 0}});
    EXPECT_FALSE(PrintDocumentWithModel("", true, false, true));
    EXPECT_TRUE(messages.Contains("File parametri documento non definito"));
    messages.Clear();
    EXPECT_FALSE(PrintDocumentWithModel("Assente", true, false, true));
    EXPECT_TRUE(messages.Contains("Parametri foglio non definiti (Assente)"));
    // Without errors asked for, nothing is shown.
    messages.Clear();
    EXPECT_FALSE(PrintDocumentWithModel("Assente", true, false, false));
    EXPECT_TRUE(messages.shown.empty());

    // A detail that fits no page ends the print with an error and writes no PDF.
    PrintModel m = BuildDefaultModel(DefaultModelKind::Invoice);
    m.DetailStartY = 100;
    m.DetailEndY = 102;
    m.DetailRowStep = 10;
    SaveModel("Stretto", m);
    messages.Clear();
    WriteFile("Dati/fattura.pdf", "vecchio");
    PdfOutputFileName = PdfPath();
    EXPECT_FALSE(PrintDocumentWithModel("Stretto", false, true, true));
    EXPECT_TRUE(PdfAborted);
    EXPECT_TRUE(messages.Contains("Il dettaglio non entra nella pagina"));
    EXPECT_FALSE(messages.Contains("Durante la stampa"));
    EXPECT_EQ(ReadFile("Dati/fattura.pdf"), "vecchio");
    // The preview shows its one page.
    messages.Clear();
    EXPECT_TRUE(PrintDocumentWithModel("Stretto", true, false, true));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RendererTest, PdfTakesThePdfVariantThatCanPrint) {
    MakeInvoice({{"A", "Riga", 1, 1, 22, 0}});
    PrintModel m = BuildDefaultModel(DefaultModelKind::Invoice);
    m.ModelDescription = "base";
    SaveModel("Fattura", m);
    PrintModel unusable = m;
    unusable.SheetWidth = 0;
    unusable.ModelDescription = "variante vuota";
    SaveModel("Fattura_PDF", unusable);
    PrintModel variant = m;
    variant.ModelDescription = "variante PDF";
    SaveModel("FatturaPDF", variant);
    PdfOutputFileName = PdfPath();
    ASSERT_TRUE(PrintDocumentWithModel("Fattura.Pdp", false, true, true));
    EXPECT_EQ(CurrentPrintModel.ModelDescription, "variante PDF");
    // The preview uses the model itself.
    ASSERT_TRUE(PrintDocumentWithModel("Fattura.Pdp", true, false, true));
    EXPECT_EQ(CurrentPrintModel.ModelDescription, "base");
    // A scale factor too small to use is replaced, and stays replaced.
    core::PdfScaleFactor = 0;
    ASSERT_TRUE(PrintDocumentWithModel("Fattura.Pdp", false, true, true));
    EXPECT_DOUBLE_EQ(core::PdfScaleFactor, 1.332);
}

TEST_F(RendererTest, PrinterCopiesAreSeparateJobs) {
    InstallDefaultInvoiceModel();
    MakeInvoice(TenLines());
    std::vector<std::string> jobs;
    SetPrinterDeviceProvider([&]() -> std::unique_ptr<PrinterDevice> {
        jobs.push_back(Base() + "Dati/copia" + std::to_string(jobs.size() + 1) + ".pdf");
        return std::make_unique<PdfWriterJob>(QString::fromStdString(jobs.back()));
    });
    documents::PrintCopies = 2;
    ASSERT_TRUE(PrintDocumentWithModel("Fattura Def", false, false, true));
    ASSERT_EQ(jobs.size(), 2u);
    for (const std::string& job : jobs) EXPECT_NE(PdfText(job).find("Rossi Mario S.r.l."), std::string::npos);
    // No printer can be used: the print fails with the print error.
    SetPrinterDeviceProvider([]() -> std::unique_ptr<PrinterDevice> { return nullptr; });
    EXPECT_FALSE(PrintDocumentWithModel("Fattura Def", false, false, true));
    EXPECT_TRUE(messages.Contains("Durante la stampa"));
}

TEST_F(RendererTest, PicturesAreFoundOrReported) {
    MakeInvoice({{"A", "Riga", 1, 1, 22, 0}});
    PrintModel m = BuildDefaultModel(DefaultModelKind::Invoice);
    m.Images[0] = {true, "logo.png", 10, 0, 10, 0, false, false};
    SaveModel("Logo", m);
    ASSERT_TRUE(PrintDocumentWithModel("Logo", true, false, true));
    EXPECT_TRUE(messages.Contains("File immagine \"logo.png\" non trovato"));

    // A 200 x 100 red picture: box from Y 10 to 25 and X 10 to 40.
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(core::SharedDataFolder + "logo.png")));
    messages.Clear();
    ASSERT_TRUE(PrintDocumentWithModel("Logo", true, false, true));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(PageBitmap.pixelColor(ModelToDeviceX(25), ModelToDeviceY(17)), QColor(Qt::red));
    EXPECT_NE(PageBitmap.pixelColor(ModelToDeviceX(42), ModelToDeviceY(17)), QColor(Qt::red));
    EXPECT_NE(PageBitmap.pixelColor(ModelToDeviceX(25), ModelToDeviceY(27)), QColor(Qt::red));

    // A file that is no picture stops the print.
    WriteFile("Dati/Archivi/logo.png", "non un'immagine");
    messages.Clear();
    EXPECT_FALSE(PrintDocumentWithModel("Logo", true, false, true));
    EXPECT_TRUE(messages.Contains("Durante la stampa"));
}

TEST_F(RendererTest, SlotBarcodesDrawBars) {
    MakeInvoice({{"A", "Riga", 1, 1, 22, 0}});
    PrintModel m = BuildDefaultModel(DefaultModelKind::Invoice);
    RecParDoc2& number = m.HeaderSlots[8];
    number.xCodBar = 20;
    number.yCodBar = 270;
    number.hCodBar = 10;
    number.sCodBar = 0.5;
    SaveModel("Codice", m);
    ASSERT_TRUE(PrintDocumentWithModel("Codice", true, false, true));
    // Start B begins with a bar two modules wide, then one module of space.
    EXPECT_LT(qGray(PageBitmap.pixel(ModelToDeviceX(20.5), ModelToDeviceY(275))), 128);
    EXPECT_GT(qGray(PageBitmap.pixel(ModelToDeviceX(21.25), ModelToDeviceY(275))), 128);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RendererTest, GiftLinesAreAddedOnce) {
    MakeInvoice({{"A", "Riga", 2, 10, 22, 100}, {"B", "Altra", 1, 5, 22, 0}});
    documents::HighlightGoodsDiscount = true;
    SaveModel("Fattura", BuildDefaultModel(DefaultModelKind::Invoice));
    ASSERT_TRUE(PrintDocumentWithModel("Fattura", true, false, true));
    ASSERT_TRUE(PrintDocumentWithModel("Fattura", true, false, true));
    EXPECT_EQ(documents::CountDocumentLines(), 4);
    EXPECT_EQ(documents::CurrentDocumentLinesTail->Paprec->REC.DSCR, "Sconto merce per un valore di Euro 20,00");
}

TEST(LetterheadTest, PlaceholdersTakeTheCompanyLines) {
    testing_support::ResetProgramState();
    core::CompanyHeaderLines[3] = "Tel. 051 123456";
    EXPECT_EQ(ExpandLetterheadPlaceholders("[RigaInd3] - [RigaInd3] [RigaInd9]"), "Tel. 051 123456 - [RigaInd3] [RigaInd9]");
    EXPECT_EQ(ExpandLetterheadPlaceholders("senza"), "senza");
}

namespace {

// The barcodes a reader finds in page 1 of a PDF, rasterised at 300 dpi: "KIND:data" lines, sorted.
std::vector<std::string> DecodedBarcodes(const std::string& pdf) {
    const QString image = QString::fromStdString(pdf + "-pagina");
    RunTool("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", "-f", "1", "-l", "1",
                         QString::fromStdString(pdf), image});
    QProcess reader;
    reader.start("zbarimg", {"--quiet", image + ".png"});
    EXPECT_TRUE(reader.waitForFinished(60000)) << "zbarimg did not run: is zbar-tools installed?";
    std::vector<std::string> codes;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        codes.push_back(line.toStdString());
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace

// The symbols the page carries are the ones a barcode reader reads back: a slot's Code 128 (with its
// leading FNC1) and the EAN-13 of a line's article, with its digits under the bars; the article's photo
// sits in its box, kept in proportion and centred.
TEST_F(RendererTest, PrintedBarcodesReadBackAndThePhotoSitsInItsBox) {
    archives::RecArchivio articles;
    articles.TipoArc7 = archives::AArticoli78;
    articles.NUMARCH = 3;
    testing_support::DefineFields(articles, {testing_support::FieldSpec("Codice Articolo", 10),
                                             testing_support::FieldSpec("Codice a Barre", 13),
                                             testing_support::FieldSpec("Descrizione", 30)});
    archives::PuntElem coffee = testing_support::AddElement(
        articles, 5, testing_support::MakeRecord(articles, {"CAF", "4006381333931", "Caff\xE8"}));
    archives::ArticlesArchive = &articles;
    MakeInvoice({{"CAF", "Caff\xE8 in grani", 2, 12.5, 22, 0}});
    documents::CurrentDocumentLinesTail->PArtc3 = coffee;
    // A 100 x 200 blue photo: 20 wide and 40 high, centred in a box 60 wide from X 150.
    std::string photo;
    archives::GetElementPhotoPath(articles, coffee, photo);
    platform::MakeFolder(core::GetFolderOfPath(photo));
    QImage blue(100, 200, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(platform::ToQtPath(photo), "JPG", 100));

    PrintModel m = BuildDefaultModel(DefaultModelKind::Invoice);
    for (ModelShape& shape : m.Shapes) shape = ModelShape{};  // no frame line crosses the symbols
    m.ConstantTexts[0] = "ART2018/7";
    RecParDoc2& code = m.ConstantSlots[0];
    code.xCodBar = 20;
    code.yCodBar = m.DetailStartY + 30;  // below the only row
    code.hCodBar = 15;
    code.sCodBar = 0.4;
    m.DetailBarcode = {true, true, 110, 0, 14, 0.4};
    m.ArticlePhoto.on = true;
    m.ArticlePhoto.X1 = 150;
    m.ArticlePhoto.X2 = 210;
    m.ArticlePhoto.spaceAbove = 0;
    m.ArticlePhoto.height = 40;
    SaveModel("Codici", m);
    PdfOutputFileName = PdfPath();
    ASSERT_TRUE(PrintDocumentWithModel("Codici", false, true, true));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(DecodedBarcodes(PdfPath()), (std::vector<std::string>{"CODE-128:ART2018/7", "EAN-13:4006381333931"}));
    // The digits under the bars, in the groups of the symbol.
    EXPECT_NE(PdfText(PdfPath()).find("4 006381 333931"), std::string::npos) << PdfText(PdfPath());

    ASSERT_TRUE(PrintDocumentWithModel("Codici", true, false, true));
    const double rowTop = m.DetailStartY + 3 - 3;  // the first row's reference
    const auto isBlue = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    EXPECT_TRUE(isBlue(PageBitmap.pixelColor(ModelToDeviceX(180), ModelToDeviceY(rowTop + 20))));
    for (const auto& [x, y] : {std::pair{168.0, rowTop + 20}, {192.0, rowTop + 20}, {180.0, rowTop - 2},
                               {180.0, rowTop + 42}})
        EXPECT_FALSE(isBlue(PageBitmap.pixelColor(ModelToDeviceX(x), ModelToDeviceY(y)))) << x << " " << y;
    EXPECT_TRUE(isBlue(PageBitmap.pixelColor(ModelToDeviceX(171), ModelToDeviceY(rowTop + 1))));
    EXPECT_TRUE(isBlue(PageBitmap.pixelColor(ModelToDeviceX(189), ModelToDeviceY(rowTop + 39))));
    archives::ArticlesArchive = nullptr;
}
