// The editor's rules without the window: slot rows and back, the coordinate tools, the slot under a
// point, the picture defaults, the chooser's names and filters, the preview's point mapping, the page
// image files, and the print window's choice of model file.
#include <QImage>

#include <cmath>

#include "core/folders.h"
#include "documents/current_document.h"
#include "documents/type_parameters.h"
#include "platform/byte_codec.h"
#include "printing/bitmap_file.h"
#include "printing/document_print.h"
#include "printing/model_editing.h"
#include "printing_test_support.h"

using namespace printing;

namespace {

RecParDoc2 Placed(double x, double y, double length, int size) {
    RecParDoc2 s;
    s.x1 = x;
    s.y1 = y;
    s.Lung1 = length;
    s.Size1 = size;
    return s;
}

}  // namespace

class ModelEditingTest : public PrintingTest {};

TEST_F(ModelEditingTest, UntouchedRowKeepsExactValuesAndAnEditedCellIsParsed) {
    RecParDoc2 slot = Placed(10.125, 33.3333, 40.5, 10);
    slot.Colr1 = 16777215;
    slot.Cart1 = "Arial";
    slot.Prefisso = "N. ";
    slot.DisCodBarOk = true;
    SlotRowTexts texts = SlotToRowTexts(slot);
    EXPECT_EQ(texts[3], "10,13");  // two decimals shown
    EXPECT_EQ(texts[10], " ");
    EXPECT_EQ(texts[23], "S");
    RecParDoc2 back;
    EXPECT_EQ(RowTextsToSlot(texts, slot, back), -1);
    EXPECT_EQ(back, slot);  // the 10.125 and 33.3333 the grid rounds come back exact

    texts[4] = "50,5";
    texts[24] = "Nr.";
    EXPECT_EQ(RowTextsToSlot(texts, slot, back), -1);
    EXPECT_DOUBLE_EQ(back.y1, 50.5);
    EXPECT_DOUBLE_EQ(back.x1, 10.125);
    EXPECT_EQ(back.Prefisso, "Nr.");

    texts[7] = "1O";  // a letter O in a size
    texts[12] = "x";
    EXPECT_EQ(RowTextsToSlot(texts, slot, back), 7);  // the first bad column
}

TEST_F(ModelEditingTest, ShapeKindTypedAsAWordIsNoShape) {
    ModelShape shape;
    shape.kind = 1;
    shape.x1 = 5;
    ShapeRowTexts texts = ShapeToRowTexts(shape);
    EXPECT_EQ(texts[2], "1-Rettangolo");
    ModelShape back;
    texts[2] = "Rettangolo";
    EXPECT_EQ(RowTextsToShape(texts, shape, back), -1);
    EXPECT_EQ(back.kind, 0);
    texts[2] = "4";
    RowTextsToShape(texts, shape, back);
    EXPECT_EQ(back.kind, 4);
}

TEST_F(ModelEditingTest, TransformationsMoveScaleAndClearInsideTheRange) {
    struct Case {
        const char* name;
        TransformRequest request;
        // the slot placed at (20, 30) with length 40 and size 10, an unplaced one at x 0, a shape
        double x1, y1, length;
        int size;
        double unplacedX;
        double shapeX2;
        int sheetWidth;
    };
    auto request = [](TransformMode mode, bool x, bool y, int xBy, int yBy) {
        TransformRequest r;
        r.mode = mode;
        r.onX = x;
        r.onY = y;
        r.xBy = xBy;
        r.yBy = yBy;
        return r;
    };
    const Case cases[] = {
        {"move X", request(TransformMode::Move, true, false, 10, 0), 30, 30, 40, 10, 0, 110, 210},
        {"move Y", request(TransformMode::Move, false, true, 0, -5), 20, 25, 40, 10, 0, 100, 210},
        {"scale 10%", request(TransformMode::Scale, true, true, 10, 0), 18, 27, 36, 9, 0, 90, 189},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintModel m;
        m.SheetWidth = 210;
        m.HeaderSlots[0] = Placed(20, 30, 40, 10);
        m.HeaderSlots[1] = Placed(0, 50, 40, 10);
        m.Shapes[0].kind = 1;
        m.Shapes[0].x1 = 10;
        m.Shapes[0].x2 = 100;
        m.Shapes[0].y1 = 10;
        m.Shapes[0].y2 = 200;
        ASSERT_TRUE(TransformPrintModel(m, c.request));
        EXPECT_NEAR(m.HeaderSlots[0].x1, c.x1, 1e-9);
        EXPECT_NEAR(m.HeaderSlots[0].y1, c.y1, 1e-9);
        EXPECT_NEAR(m.HeaderSlots[0].Lung1, c.length, 1e-9);
        EXPECT_EQ(m.HeaderSlots[0].Size1, c.size);
        EXPECT_EQ(m.HeaderSlots[1].x1, c.unplacedX);  // an unplaced slot stays unplaced
        EXPECT_NEAR(m.Shapes[0].x2, c.shapeX2, 1e-9);
        EXPECT_EQ(m.SheetWidth, c.sheetWidth);  // scaling over 0..999 scales the sheet too
    }
}

TEST_F(ModelEditingTest, ScalingOverTheWholeSheetScalesTheSheetAndPictures) {
    PrintModel m;
    m.SheetWidth = 200;
    m.LeftSpace = 10;
    m.Images[2].X1 = 50;
    m.Images[2].X2 = 100;
    TransformRequest r;
    r.mode = TransformMode::Scale;
    r.onX = true;
    r.xFrom = 0;
    r.xTo = 200;
    r.xBy = 10;
    ASSERT_TRUE(TransformPrintModel(m, r));
    EXPECT_EQ(m.SheetWidth, 180);
    EXPECT_EQ(m.LeftSpace, 9);
    EXPECT_EQ(m.Images[2].X1, 45);
    EXPECT_EQ(m.Images[2].X2, 90);
    r.xFrom = 2;  // the range no longer starts at the sheet's edge: the sheet stays
    ASSERT_TRUE(TransformPrintModel(m, r));
    EXPECT_EQ(m.SheetWidth, 180);
}

TEST_F(ModelEditingTest, ClearingOneSecondPlacementEmptiesTheWholeSlotAndBadRangesChangeNothing) {
    PrintModel m;
    m.TotalsSlots[4] = Placed(150, 260, 30, 9);
    m.TotalsSlots[4].x2 = 20;
    m.TotalsSlots[4].y2 = 20;
    m.DetailNameSlots[0] = Placed(20, 20, 10, 9);  // detail names are not touched by the tools
    TransformRequest r;
    r.mode = TransformMode::Clear;
    r.xFrom = 10;
    r.xTo = 30;
    r.yFrom = 10;
    r.yTo = 30;
    ASSERT_TRUE(TransformPrintModel(m, r));
    EXPECT_EQ(m.TotalsSlots[4], RecParDoc2{});
    EXPECT_DOUBLE_EQ(m.DetailNameSlots[0].x1, 20);

    const PrintModel before = m;
    TransformRequest bad[4];
    bad[0].xFrom = 50, bad[0].xTo = 40, bad[0].onX = true, bad[0].xBy = 5;  // "a X" below "da X"
    bad[1].yTo = 0, bad[1].onX = true, bad[1].xBy = 5;                      // "a Y" not above 0
    bad[2].onX = true;                                                      // nothing to move by
    bad[3].mode = TransformMode::Scale, bad[3].onX = true;                  // scaling by 0 %
    for (const TransformRequest& b : bad) EXPECT_FALSE(TransformPrintModel(m, b));
    EXPECT_EQ(m, before);
}

TEST_F(ModelEditingTest, SlotUnderAPointHeaderFirstShapesLast) {
    PrintModel m;
    m.DetailStartY = 100;
    m.DetailRowStep = 6;
    m.Shapes[3].kind = 1;  // a box whose top side runs through (50, 40)
    m.Shapes[3].x1 = 10;
    m.Shapes[3].y1 = 40;
    m.Shapes[3].x2 = 190;
    m.Shapes[3].y2 = 80;
    m.Shapes[4].kind = 2;  // a vertical line
    m.Shapes[4].x1 = m.Shapes[4].x2 = 120;
    m.Shapes[4].y1 = 150;
    m.Shapes[4].y2 = 250;
    m.HeaderSlots[8] = Placed(45, 40, 20, 10);    // the number, on the box's side
    m.DetailSlots[1] = Placed(30, 0, 80, 10);     // the description: Y relative to its row
    m.ConstantSlots[6] = Placed(150, 60, 20, 10);
    m.ConstantSlots[6].DisParamOk = true;          // switched off: not there

    struct Case {
        double x, y;
        int kind, row;
    } cases[] = {
        {50, 40, HeaderGrid, 9},       // the header slot wins over the box
        {50, 103, DetailGrid, 2},      // the first detail row's centre
        {100, 40.5, ShapesGrid, 4},    // on the box's side, away from any slot
        {100, 60, NoEditorGrid, 0},    // inside the box, off its sides
        {160, 60, NoEditorGrid, 0},    // the disabled constant
        {120, 200, ShapesGrid, 5},     // on the line
        {0, 40, NoEditorGrid, 0},      // no point given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const EditorCell hit = FindSlotAtPoint(m, c.x, c.y);
        EXPECT_EQ(hit.kind, c.kind);
        EXPECT_EQ(hit.row, c.row);
    }
}

TEST_F(ModelEditingTest, PictureDefaultsFollowTheShapesOrTheSheet) {
    PrintModel m;
    const PictureBox left = PictureDefaultBox(m, PictureDefault::LogoLeft, 210, 297, 100, 240);
    EXPECT_EQ(left.fileName, "Logo1.bmp");
    EXPECT_EQ(left.X1, 3);
    EXPECT_EQ(left.X2, int(std::lround(3 + (210 - 9) / 2.0)));
    EXPECT_EQ(left.Y1, 1);
    EXPECT_EQ(left.Y2, 42);
    EXPECT_TRUE(left.setHorizontal && left.horizontal);
    EXPECT_FALSE(left.setVertical);

    m.Shapes[0].kind = 1;
    m.Shapes[0].x1 = 10;
    m.Shapes[0].x2 = 200;
    m.Shapes[0].y1 = 8;
    m.Shapes[0].y2 = 280;
    const PictureBox watermark = PictureDefaultBox(m, PictureDefault::Watermark, 210, 297, 100, 240);
    EXPECT_EQ(watermark.picture, 2);
    EXPECT_EQ(watermark.X1, 13);
    EXPECT_EQ(watermark.X2, 200);
    EXPECT_EQ(watermark.Y1, 103);
    EXPECT_EQ(watermark.Y2, 252);
    const PictureBox page = PictureDefaultBox(m, PictureDefault::WholePage, 210, 297, 100, 240);
    EXPECT_TRUE(page.fileName.empty());  // the name stays
    EXPECT_EQ(page.X1, 10);
    EXPECT_EQ(page.X2, 200);
    EXPECT_EQ(page.Y1, 6);    // clamped to 1..6
    EXPECT_EQ(page.Y2, 285);  // clamped to H-12..H-3
}

TEST_F(ModelEditingTest, ChooserNamesAndFeatureFilter) {
    for (const char* file : {"FATTURA.PDP", "Fattura-im.Pdp", "Fattura-im-ca.Pdp", "Bolla   -cl-.Pdp", "note.txt"})
        WriteFile(std::string("Dati/Archivi/") + file, "x");
    const std::vector<std::string> names = ListPrintModelNames(core::SharedDataFolder);
    EXPECT_EQ(names, (std::vector<std::string>{"Bolla   -cl-", "Fattura", "Fattura-im", "Fattura-im-ca"}));
    EXPECT_EQ(ModelDisplayName("Bolla   -cl-"), "Bolla");
    EXPECT_EQ(ModelDisplayName("Fattura-im"), "Fattura-im");
    const std::vector<std::string> invoices = {"Fattura-im", "Fattura-im-ca"};
    EXPECT_EQ(FeatureLabelsOf(invoices), (std::vector<std::string>{"Codice Articolo", "Fattura Immediata"}));
    EXPECT_FALSE(ModelPassesFilter("Fattura-im", {"Codice Articolo"}, false));
    EXPECT_TRUE(ModelPassesFilter("Fattura-im-ca", {"Codice Articolo"}, false));
    EXPECT_TRUE(ModelPassesFilter("Fattura-im", {"Codice Articolo"}, true));
    EXPECT_FALSE(ModelPassesFilter("Fattura-im-ca", {"Codice Articolo"}, true));
    EXPECT_TRUE(ModelPassesFilter("Fattura-im-ca", {"Codice Articolo", "Fattura Immediata"}, false));
}

TEST_F(ModelEditingTest, PreviewPixelToModelPoint) {
    EXPECT_EQ(PreviewCoordinate(100, 2.5, 10, 1), 29);
    EXPECT_EQ(PreviewCoordinate(100, 2.5, 10, 0.5), 30);  // 29.5 rounds away from zero
    EXPECT_EQ(PreviewCoordinate(100, 0, 10, 1), -11);     // a zero scale divides to 0
}

TEST_F(ModelEditingTest, PageImagesAreWindowsBitmapsOfTheChosenDepth) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(2, 1, qRgb(255, 0, 0));
    struct Case {
        int bits;
        size_t rowBytes, colours;
    } cases[] = {{1, 4, 2}, {8, 4, 256}, {16, 8, 0}, {32, 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::string bytes = EncodeBitmapFile(image, c.bits);
        const size_t offset = 14 + 40 + c.colours * 4;
        ASSERT_EQ(bytes.size(), offset + 2 * c.rowBytes);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(platform::GetU32(bytes.data() + 2), bytes.size());
        EXPECT_EQ(platform::GetU32(bytes.data() + 10), offset);
        EXPECT_EQ(platform::GetU32(bytes.data() + 14), 40u);
        EXPECT_EQ(platform::GetI32(bytes.data() + 18), 3);
        EXPECT_EQ(platform::GetI32(bytes.data() + 22), 2);  // bottom-up
        EXPECT_EQ(platform::GetU16(bytes.data() + 28), c.bits);
        EXPECT_EQ(platform::GetU32(bytes.data() + 30), 0u);
        EXPECT_EQ(platform::GetU32(bytes.data() + 46), c.colours);
        // Read back by Qt, the black corner is the first pixel of the top row.
        QImage back;
        ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "BMP"));
        EXPECT_EQ(back.size(), image.size());
        EXPECT_EQ(qGray(back.pixel(0, 0)), 0);
        EXPECT_GT(qGray(back.pixel(1, 0)), 200);
    }
    // The 16-bit red pixel (bottom row, so the first row of the file) is 0x7C00.
    const std::string rgb16 = EncodeBitmapFile(image, 16);
    EXPECT_EQ(platform::GetU16(rgb16.data() + 54 + 4), 0x7C00);
    EXPECT_TRUE(EncodeBitmapFile(image, 24).empty());
}

// A page image saved over an earlier one: a failing write or sync leaves the earlier file whole and says
// which file; the retry writes the new one.
TEST_F(ModelEditingTest, APageImageThatCannotBeSavedKeepsTheOldFileAndSaysWhy) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    const std::string path = Base() + "pagina.bmp";
    ASSERT_TRUE(WriteBitmapFile(image, 8, path));
    const std::string before = ReadFile("pagina.bmp");
    image.fill(Qt::black);
    for (const platform::FileStep step : {platform::FileStep::Write, platform::FileStep::Sync}) {
        platform::SetFileFaultHook([step](const platform::FileFaultPoint& p) {
            return p.step == step ? platform::FileFault::NoSpace : platform::FileFault::None;
        });
        const platform::FileResult saved = WriteBitmapFile(image, 8, path);
        platform::SetFileFaultHook({});
        EXPECT_FALSE(saved);
        EXPECT_NE(saved.Text().find("pagina.bmp"), std::string::npos) << saved.Text();
        EXPECT_EQ(ReadFile("pagina.bmp"), before);
    }
    ASSERT_TRUE(WriteBitmapFile(image, 8, path));
    EXPECT_EQ(ReadFile("pagina.bmp"), EncodeBitmapFile(image, 8));
    EXPECT_FALSE(WriteBitmapFile(image, 24, path));  // a depth no bitmap has: nothing written
    EXPECT_EQ(ReadFile("pagina.bmp"), EncodeBitmapFile(image, 8));
}

TEST_F(ModelEditingTest, ModelFileOfTheSelectedSlot) {
    documents::PrintModelFile1 = "Fattura Def";
    documents::PrintModelFile2 = "Fattura Differita";
    documents::PrintModelFile3 = "";
    PrintWindowModule = 1;
    EXPECT_EQ(ModelFileOfSlot(0, false), "Fattura Def.Pdp");
    EXPECT_EQ(ModelFileOfSlot(0, true), "Fattura Def_Pdf.Pdp");
    EXPECT_EQ(ModelFileOfSlot(3, false), "Vuoto.Pdp");
    // With deferred and immediate invoices apart, a deferred invoice takes slot 2.
    documents::CurrentDocumentHeader.REC.TipoDocForn2 = 10;
    EXPECT_EQ(ModelFileOfSlot(0, false), "Fattura Def.Pdp");
    documents::DocParam207 = true;
    EXPECT_EQ(ModelFileOfSlot(0, false), "Fattura Differita.Pdp");
    EXPECT_EQ(ModelFileOfSlot(1, false), "Fattura Def.Pdp");  // a slot asked by number is that slot
    EXPECT_EQ(ModelSlotCaption(2, ""), "Modulo Fattura Differita");
    EXPECT_EQ(ModelSlotCaption(1, "A4"), "F.Immediata - A4");
    documents::CurrentDocumentHeader.REC.TipoDocForn2 = 11;
    EXPECT_EQ(ModelFileOfSlot(0, false), "Fattura Def.Pdp");
    ResetDocumentPrintState();
}
