#include <QProcess>
#include <QRegularExpression>
#include <map>

#include "core/company_data.h"
#include "core/number_text.h"
#include "printing/default_models.h"
#include "printing/print_model_file.h"
#include "printing/renderer.h"
#include "printing_test_support.h"

using namespace printing;

namespace {

struct WordBox {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // millimetres from the page's top-left corner
};

// Where pdftotext finds each word of the PDF (the first place a word appears).
std::map<std::string, WordBox> WordBoxes(const std::string& path) {
    QProcess process;
    process.start("pdftotext", {"-bbox", "-enc", "UTF-8", QString::fromStdString(path), "-"});
    EXPECT_TRUE(process.waitForFinished(60000)) << "pdftotext did not run: is poppler-utils installed?";
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    std::map<std::string, WordBox> boxes;
    const QRegularExpression word(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    constexpr double mm = 25.4 / 72;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        boxes.emplace(m.captured(5).toStdString(), WordBox{m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                                                           m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm});
    }
    return boxes;
}

double CentreY(const WordBox& b) { return (b.yMin + b.yMax) / 2; }

// A bare A4 model in millimetres: only the slots a test places print.
PrintModel BareModel() {
    PrintModel m;
    m.SheetWidth = 210;
    m.SheetHeight = 297;
    m.DetailStartY = 50;
    m.DetailEndY = 250;
    m.DetailRowStep = 10;
    m.SplitLongDescriptions = false;
    return m;
}

void Place(RecParDoc2& s, double x, double y, double length, int size = 10) {
    s.Cart1 = "Arial";
    s.x1 = x;
    s.y1 = y;
    s.Lung1 = length;
    s.Size1 = size;
}

}  // namespace

class PageCompositionTest : public PrintingTest {
protected:
    std::map<std::string, WordBox> Render(const PrintModel& m) {
        EXPECT_TRUE(WritePrintModel(core::SharedDataFolder + "Prova.Pdp", m));
        PdfOutputFileName = Base() + "prova.pdf";
        EXPECT_TRUE(PrintDocumentWithModel("Prova", false, true, true));
        EXPECT_TRUE(messages.shown.empty());
        return WordBoxes(PdfOutputFileName);
    }
};

TEST_F(PageCompositionTest, RowsFollowTheStepAndColumnsTheirWidth) {
    MakeInvoice({{"C1", "", 1, 1, 22, 0}, {"C2", "", 1, 1, 22, 0}, {"C3", "", 1, 1, 22, 0}, {"C4", "", 1, 1, 22, 0}});
    PrintModel m = BareModel();
    Place(m.DetailSlots[0], 0, 0, 20);
    auto rows = Render(m);
    EXPECT_NEAR(CentreY(rows["C1"]), 53, 1);
    EXPECT_NEAR(CentreY(rows["C2"]) - CentreY(rows["C1"]), 10, 0.3);
    EXPECT_NEAR(CentreY(rows["C4"]) - CentreY(rows["C3"]), 10, 0.3);

    // Three columns 60 apart from a left space of 10: three rows side by side, the fourth below the first.
    m.MultiColumnDetail = true;
    m.DetailColumns = 3;
    m.DetailColumnWidth = 60;
    m.LeftSpace = 10;
    auto columns = Render(m);
    EXPECT_NEAR(columns["C1"].xMin, 10, 1);
    EXPECT_NEAR(columns["C2"].xMin, 70, 1);
    EXPECT_NEAR(columns["C3"].xMin, 130, 1);
    EXPECT_NEAR(columns["C4"].xMin, 10, 1);
    EXPECT_NEAR(CentreY(columns["C3"]), CentreY(columns["C1"]), 0.3);
    EXPECT_NEAR(CentreY(columns["C4"]) - CentreY(columns["C1"]), 10, 0.3);
    EXPECT_EQ(CurrentPrintModel.LeftSpace, 10);
}

TEST_F(PageCompositionTest, AnnotationRowsTakeTheirOwnStep) {
    MakeInvoice({{"A", "Primo", 1, 1, 22, 0}, {"", "Annotazione", 0, 0, 0, 0}, {"B", "Secondo", 1, 1, 22, 0}});
    PrintModel m = BareModel();
    Place(m.DetailSlots[0], 0, 0, 15);
    Place(m.DetailSlots[1], 20, 0, 80);
    Place(m.DetailSlots[2], 110, 0, 20);
    m.NotesDistinct = true;
    m.NotesStep = 4;
    auto words = Render(m);
    EXPECT_NEAR(CentreY(words["Annotazione"]) - CentreY(words["Primo"]), 10, 0.3);
    EXPECT_NEAR(CentreY(words["Secondo"]) - CentreY(words["Annotazione"]), 4, 0.3);
    // Without the option the description-only line is an ordinary row.
    m.NotesDistinct = false;
    words = Render(m);
    EXPECT_NEAR(CentreY(words["Secondo"]) - CentreY(words["Annotazione"]), 10, 0.3);
}

TEST_F(PageCompositionTest, LongDescriptionsSplitAtABreak) {
    MakeInvoice({{"A", "Uno due tre quattro cinque sei sette otto nove dieci", 1, 1, 22, 0}, {"B", "Fine", 1, 1, 22, 0}});
    PrintModel m = BareModel();
    Place(m.DetailSlots[0], 0, 0, 15);
    Place(m.DetailSlots[1], 20, 0, 40);
    m.SplitLongDescriptions = true;
    auto words = Render(m);
    // The pieces are rows of their own; every word prints whole, and the next line comes after them.
    for (const char* w : {"Uno", "cinque", "dieci"}) EXPECT_TRUE(words.count(w)) << w;
    EXPECT_GT(CentreY(words["dieci"]), CentreY(words["Uno"]) + 5);
    EXPECT_GT(CentreY(words["Fine"]), CentreY(words["dieci"]) + 5);
    EXPECT_LE(words["quattro"].xMax, 20 + 40 + 0.5);
}

TEST_F(PageCompositionTest, TextsAlignAndShrinkInTheirBoxes) {
    MakeInvoice({});
    PrintModel m = BareModel();
    m.ConstantTexts[0] = "Destra";
    Place(m.ConstantSlots[0], 100, 20, 50);
    m.ConstantSlots[0].Alln1 = 3;
    m.ConstantTexts[1] = "Centro";
    Place(m.ConstantSlots[1], 100, 30, 50);
    m.ConstantSlots[1].Alln1 = 2;
    m.ConstantTexts[2] = "Stretto";
    Place(m.ConstantSlots[2], 20, 40, 8, 20);
    m.ConstantTexts[3] = "Normale";
    Place(m.ConstantSlots[3], 60, 40, 80, 20);
    auto words = Render(m);
    // Right: 3 device units (0.8 mm at 96 dpi) before the right edge; centred: equal room on both sides.
    EXPECT_NEAR(words["Destra"].xMax, 150 - 0.8, 0.5);
    EXPECT_NEAR(words["Centro"].xMin - 100, 150 - words["Centro"].xMax, 0.5);
    // A text wider than its box shrinks until it fits; at its own size it is taller.
    EXPECT_LE(words["Stretto"].xMax - words["Stretto"].xMin, 8.3);
    EXPECT_LT(words["Stretto"].yMax - words["Stretto"].yMin, words["Normale"].yMax - words["Normale"].yMin);
}

TEST_F(PageCompositionTest, PageTextsRepeatAndTotalsComeOnce) {
    std::vector<Line> lines;
    for (int i = 1; i <= 12; ++i) lines.push_back({"R" + std::to_string(i), "", 1, 1, 22, 0});
    MakeInvoice(lines);
    core::CompanyHeaderLines[1] = "Intestazione";
    PrintModel m = BareModel();
    m.DetailEndY = 100;  // five rows a page
    Place(m.DetailSlots[0], 0, 0, 15);
    m.ConstantTexts[0] = "[RigaInd1]";
    Place(m.ConstantSlots[0], 10, 20, 80);
    Place(m.HeaderSlots[12], 150, 280, 40);  // page number
    Place(m.TotalsSlots[14], 150, 270, 40);  // document total, once
    EXPECT_TRUE(WritePrintModel(core::SharedDataFolder + "Prova.Pdp", m));
    PdfOutputFileName = Base() + "prova.pdf";
    ASSERT_TRUE(PrintDocumentWithModel("Prova", false, true, true));
    EXPECT_EQ(RenderedPageCount, 3);
    const std::string total =
        core::FormatNumber(core::DocumentTotalsFormatCode, false, documents::CurrentDocumentHeader.REC.TOT_FATTURA);
    ASSERT_EQ(total, "14,64");
    for (int page = 1; page <= 3; ++page) {
        QProcess text;
        text.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-enc", "UTF-8",
                                 QString::fromStdString(PdfOutputFileName), "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        const std::string printed = text.readAllStandardOutput().toStdString();
        EXPECT_NE(printed.find("Intestazione"), std::string::npos) << page;
        EXPECT_NE(printed.find("\n" + std::to_string(page) + "\n"), std::string::npos) << page << printed;
        EXPECT_EQ(printed.find(total) != std::string::npos, page == 3) << page;
    }
}
