// The print model editor driven as a user drives it, down to the ".Pdp" file on disk: a cell typed and
// saved changes only its own lines, a bad number is refused with its cell shown, "Importa" and
// "Annulla" leave the file as it was, the tools keep what was typed, the grid commands, and the right
// that editing needs.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <set>

#include "core/last_values.h"
#include "core/ui/radio_group.h"
#include "core/users.h"
#include "platform/text_file.h"
#include "printing/model_editing.h"
#include "printing/print_model.h"
#include "printing/print_model_file.h"
#include "ui/print_window_support.h"

using namespace printing;

namespace {

class ModelEditorTest : public PrintWindowTest {
protected:
    void TearDown() override {
        core::AccessControlEnabled = false;
        core::SessionUserName.clear();
        core::FileDialogOption = false;
        PrintWindowTest::TearDown();
    }
    std::string ModelBytes(const std::string& name = "Fattura Def") const {
        return ReadFile(ModelPath(name).substr(Base().size()));
    }
    static PrintModel Parsed(const std::string& bytes) {
        PrintModel m;
        EXPECT_TRUE(ParsePrintModelText(bytes, m, false).signatureOk);
        return m;
    }
    // 0-based numbers of the lines that differ between two model texts.
    static std::set<int> ChangedLines(const std::string& a, const std::string& b) {
        std::set<int> changed;
        size_t pa = 0, pb = 0;
        for (int line = 0; pa < a.size() || pb < b.size(); ++line) {
            const size_t ea = std::min(a.find("\r\n", pa), a.size()), eb = std::min(b.find("\r\n", pb), b.size());
            if (a.compare(pa, ea - pa, b, pb, eb - pb) != 0) changed.insert(line);
            pa = ea + 2;
            pb = eb + 2;
        }
        return changed;
    }
    // Types a text into a cell through its editor and confirms it with Enter, as the user does.
    static void TypeCell(TFormModPdP& w, int kind, int row, int column, const QString& text) {
        QTableWidget* grid = w.Grid(kind);
        w.PageControl1->setCurrentWidget(grid->parentWidget());
        grid->setCurrentCell(row, column);
        grid->editItem(grid->item(row, column));
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, column)));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt commits the editor from its event loop, and the cell is finished once the editor closed.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static std::string CellText(TFormModPdP& w, int kind, int row, int column) {
        return core::GridCell(w.Grid(kind), row, column);
    }
    static void SaveModel(const std::string& name, const PrintModel& m) { ASSERT_TRUE(WritePrintModel(ModelPath(name), m)); }
};

}  // namespace

TEST_F(ModelEditorTest, ACellTypedAndSavedChangesOnlyItsOwnLines) {
    const std::string before = ModelBytes();
    PrintModel expected = Parsed(before);
    ASSERT_TRUE(FormatPrintModelText(expected) == before);  // the shipped file is the writer's own output
    int constant = 0;
    while (expected.ConstantTexts[size_t(constant)].empty()) ++constant;
    SetModPdPTestDriver([&](TFormModPdP& w) {
        EXPECT_EQ(w.windowTitle(), "Modifica File Parametri Fattura Def");
        EXPECT_EQ(w.PageControl1->currentIndex(), 0);
        TypeCell(w, ConstantsGrid, constant + 1, 1, "Spett.le ditta");
        TypeCell(w, ConstantsGrid, constant + 1, 3, "12,5");
        EXPECT_EQ(CellText(w, ConstantsGrid, constant + 1, 3), "12,5");
        w.BitBtn_OK->click();
        return w.result();
    });
    EXPECT_TRUE(EditPrintModel("Fattura Def", "Pdp", 0, 0, 0));
    expected.ConstantTexts[size_t(constant)] = "Spett.le ditta";
    expected.ConstantSlots[size_t(constant)].x1 = 12.5;
    const std::string after = ModelBytes();
    EXPECT_TRUE(after == FormatPrintModelText(expected));
    const std::set<int> changed = ChangedLines(before, after);
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed, ChangedLines(before, FormatPrintModelText(expected)));
}

// Values the grid shows rounded, slots no grid shows, names taken from the type's questions: an editor
// closed with "OK" and nothing typed writes the model back byte for byte.
TEST_F(ModelEditorTest, NothingTypedRewritesTheModelByteForByte) {
    PrintModel m = Parsed(ModelBytes());
    m.HeaderSlots[0].x1 = 10.125;
    m.TotalsSlots[3].hCodBar = 7.3333;
    m.ArticleFieldSlots[5].x1 = 40;
    m.ArticleFieldSlots[5].Lung1 = 30;
    m.Header2Names = {};
    m.TwoFormsVertical = m.TwoFormsHorizontal = true;
    m.CategoryPrintMode = 7;
    m.Separator.X1 = 3.14159;
    SaveModel("Prova", m);
    const std::string before = ModelBytes("Prova");
    documents::AdditionalQuestionLabels[0] = "Pagamento";
    SetModPdPTestDriver([](TFormModPdP& w) {
        w.BitBtn_OK->click();
        return w.result();
    });
    EXPECT_TRUE(EditPrintModel("Prova", "Pdp", 0, 0, 0));
    EXPECT_TRUE(ModelBytes("Prova") == before);
}

TEST_F(ModelEditorTest, ABadNumberIsRefusedWithItsCellShownAndTheFileKept) {
    const std::string before = ModelBytes();
    int attempts = 0;
    SetModPdPTestDriver([&](TFormModPdP& w) {
        core::SetGridCell(w.Grid(DetailGrid), 2, 3, "1O,5");
        w.PageControl1->setCurrentIndex(0);
        w.BitBtn_OK->click();
        ++attempts;
        EXPECT_EQ(w.result(), 0);  // still open
        EXPECT_EQ(w.PageControl1->currentIndex(), 3);  // "Dettaglio"
        EXPECT_EQ(w.Grid(DetailGrid)->currentRow(), 2);
        EXPECT_EQ(w.Grid(DetailGrid)->currentColumn(), 3);
        EXPECT_TRUE(ModelBytes() == before);
        core::SetGridCell(w.Grid(DetailGrid), 2, 3, "12,5");
        w.BitBtn_OK->click();
        return w.result();
    });
    EXPECT_TRUE(EditPrintModel("Fattura Def", "Pdp", 0, 0, 0));
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(messages.Contains("Dati numerici errati -> " + ModelPath("Fattura Def")));
    EXPECT_DOUBLE_EQ(Parsed(ModelBytes()).DetailSlots[1].x1, 12.5);
}

TEST_F(ModelEditorTest, ImportThenCancelLeavesTheFileUnchanged) {
    InstallModel("DdT Def");
    const std::string before = ModelBytes();
    core::FileDialogOption = true;
    core::SetFileDialogHook([](bool, const std::string& title, const std::string&, const std::string&) {
        EXPECT_EQ(title, "Parametri da copiare");
        return ModelPath("DdT Def");
    });
    SetModPdPTestDriver([](TFormModPdP& w) {
        w.BitBtn_Importa->click();
        EXPECT_EQ(CellText(w, Header2Grid, 1, 1), "Causale del trasporto");  // the delivery note's values
        EXPECT_EQ(w.windowTitle(), "Modifica File Parametri Fattura Def");  // still the edited model
        w.BitBtn_Annulla->click();
        return w.result();
    });
    EXPECT_FALSE(EditPrintModel("Fattura Def", "Pdp", 0, 0, 0));
    EXPECT_TRUE(ModelBytes() == before);
}

TEST_F(ModelEditorTest, ToolsWorkOnWhatWasTypedAndScaleFontsByTheSquareRoot) {
    PrintModel m = Parsed(ModelBytes());
    m.HeaderSlots[20] = {};
    m.HeaderSlots[20].Size1 = 10;  // placed by the user below, not yet saved
    m.HeaderSlots[21] = {};        // unplaced: x1 stays 0
    m.HeaderSlots[21].Lung1 = 20;
    m.HeaderSlots[21].y1 = 50;
    SaveModel("Prova", m);
    SetModPdPTestDriver([](TFormModPdP& w) {
        TypeCell(w, HeaderGrid, 21, 3, "20");
        TypeCell(w, HeaderGrid, 21, 4, "40");
        TypeCell(w, HeaderGrid, 21, 2, "30");
        w.PageControl1->setCurrentIndex(0);
        w.RadioButton_Trasla->setChecked(true);
        w.CheckBox_X->setChecked(true);
        w.SpinEdit_xDi->setValue(10);
        w.Button_Trasla->click();
        EXPECT_EQ(CellText(w, HeaderGrid, 21, 3), "30");  // the typed 20, moved
        EXPECT_EQ(CellText(w, HeaderGrid, 22, 3), "");    // x1 = 0 stays 0
        w.RadioButton_Riduci->setChecked(true);
        EXPECT_EQ(w.Button_Trasla->text(), "Riduci");
        EXPECT_TRUE(w.SpinEdit_yDi->isHidden());
        w.Button_Trasla->click();
        EXPECT_EQ(CellText(w, HeaderGrid, 21, 3), "27");
        EXPECT_EQ(CellText(w, HeaderGrid, 21, 7), "9");  // size 10 by the square root of 0.9
        w.SpinEdit_xA->setValue(-1);
        w.Button_Trasla->click();  // refused
        w.BitBtn_OK->click();
        return w.result();
    });
    EXPECT_TRUE(EditPrintModel("Prova", "Pdp", 0, 0, 0));
    EXPECT_TRUE(messages.Contains("Operazione terminata"));
    EXPECT_TRUE(messages.Contains("Valori impostati non corretti"));
    const PrintModel saved = Parsed(ModelBytes("Prova"));
    EXPECT_DOUBLE_EQ(saved.HeaderSlots[20].x1, 27);
    EXPECT_EQ(saved.HeaderSlots[20].Size1, 9);
    EXPECT_EQ(saved.HeaderSlots[21].x1, 0);
}

// The placement tools, each on a model small enough to work the figures out by hand: the schema runs
// from X 5 (the "Segue" text) to X 190 (a box drawn from 10 to 190), on a sheet 210 wide.
TEST_F(ModelEditorTest, PlacementToolsCentreTheFormAndProposeDefaultPlaces) {
    PrintModel m;
    m.SheetWidth = 210;
    m.SheetHeight = 297;
    m.DetailStartY = 100;
    m.DetailEndY = 200;
    m.DetailRowStep = 6;
    auto placed = [](double x, double y, double length) {
        RecParDoc2 s;
        s.x1 = x, s.y1 = y, s.Lung1 = length, s.Size1 = 10, s.Cart1 = "Arial";
        return s;
    };
    m.HeaderSlots[8] = placed(40, 30, 20);      // the document number
    m.HeaderSlots[13] = placed(5, 250.3, 40);   // "* * * SEGUE * * *"
    m.HeaderSlots[20].Size1 = 9;                // no font: "Assegna" leaves it without one
    m.DetailSlots[1] = placed(25, 0, 100);      // the description
    m.ConstantTexts[0] = "N.";
    m.ConstantSlots[0] = placed(30, 30, 8);     // on the number's line, to its left
    m.Shapes[0].kind = 1;
    m.Shapes[0].x1 = 10, m.Shapes[0].y1 = 20, m.Shapes[0].x2 = 190, m.Shapes[0].y2 = 280;
    m.Separator.on = true;
    SaveModel("Prova", m);
    SetEditorFontDialogHook([](FontChoice& f) {
        f.name = "Courier New";
        return true;
    });
    SetModPdPTestDriver([](TFormModPdP& w) {
        EXPECT_TRUE(w.Button_AssCar->isHidden());  // no font named yet
        w.JvXPButton1->click();                     // "Centra"
        EXPECT_EQ(w.SpinEdit4->value(), 8);         // Trunc((210 - 190 - 5 + 1) / 2)
        w.JvXPButton2->click();                     // "Fine dettaglio"
        EXPECT_EQ(w.SpinEdit6->value(), 251);       // the "Segue" line + 1, rounded
        w.Button_Car->click();
        EXPECT_FALSE(w.Button_AssCar->isHidden());
        w.Button_AssCar->click();
        w.ButtonDefIm1sx->click();                  // the logo on the left half of the box
        w.JvXPButton3->click();                     // separator defaults
        w.Button1->click();                         // "Num. doc. = 01/2015"
        w.BitBtn_OK->click();
        return w.result();
    });
    EXPECT_TRUE(EditPrintModel("Prova", "Pdp", 0, 0, 0));
    EXPECT_TRUE(messages.Contains("Operazione (Assegna caratteri) terminata"));
    const PrintModel saved = Parsed(ModelBytes("Prova"));
    EXPECT_EQ(saved.LeftSpace, 8);
    EXPECT_EQ(saved.DetailEndY, 251);
    EXPECT_DOUBLE_EQ(saved.HeaderSlots[13].x1, 26);  // the description's X + 1
    for (const RecParDoc2* s : {&saved.HeaderSlots[8], &saved.DetailSlots[1], &saved.ConstantSlots[0]})
        EXPECT_EQ(s->Cart1, "Courier New");
    EXPECT_EQ(saved.HeaderSlots[20].Cart1, "");
    EXPECT_EQ(saved.Images[0].fileName, "Logo1.bmp");
    EXPECT_EQ(std::vector<int>({saved.Images[0].X1, saved.Images[0].X2, saved.Images[0].Y1, saved.Images[0].Y2}),
              std::vector<int>({10, 100, 1, 42}));
    EXPECT_TRUE(saved.Images[0].centreHorizontal);
    EXPECT_EQ(saved.Separator.colour, 0x808080);
    EXPECT_DOUBLE_EQ(saved.Separator.X1, 6);
    EXPECT_DOUBLE_EQ(saved.Separator.X2, 189);
    EXPECT_DOUBLE_EQ(saved.Separator.spaceBelow, 1.2);
    // The number takes the constant's place and prints "N. " itself, with the year and no padding.
    EXPECT_EQ(saved.ConstantSlots[0].Lung1, 0);
    EXPECT_DOUBLE_EQ(saved.HeaderSlots[8].x1, 30);
    EXPECT_DOUBLE_EQ(saved.HeaderSlots[8].Lung1, 30);
    EXPECT_TRUE(saved.NumberWithPrefix);
    EXPECT_TRUE(saved.NumberWithYear);
    EXPECT_EQ(saved.NumberDigits, 0);
}

TEST_F(ModelEditorTest, RowCommandsRepeatAndTheCellDialogs) {
    SaveModel("Prova", PrintModel{});
    SetEditorFontDialogHook([](FontChoice& f) {
        EXPECT_EQ(f.name, "Arial");
        EXPECT_EQ(f.size, 6);  // 0 starts the dialog at its smallest size
        f.name = "Courier New";
        f.style = 3;
        f.underline = f.strikeOut = true;
        f.size = 12;
        f.colour = -5;  // a system colour
        return true;
    });
    SetScAllineamTestDriver([](TFormScAllineam& w) {
        EXPECT_FALSE(w.CheckBox1->isHidden());
        w.RadioGroup1->SetItemIndex(3);
        w.CheckBox1->setChecked(true);
        w.BitBtn_OK->click();
        return w.result();
    });
    SetModPdPTestDriver([](TFormModPdP& w) {
        TypeCell(w, HeaderGrid, 1, 5, "Arial");
        TypeCell(w, HeaderGrid, 2, 5, "+");  // repeats the row above
        EXPECT_EQ(CellText(w, HeaderGrid, 2, 5), "Arial");
        TypeCell(w, HeaderGrid, 1, 4, " 7,456 ");
        EXPECT_EQ(CellText(w, HeaderGrid, 1, 4), "7,46");
        TypeCell(w, HeaderGrid, 1, 10, "si");
        EXPECT_EQ(CellText(w, HeaderGrid, 1, 10), "S");
        // Double click on the font cell: the font dialog; on the alignment cell: the alignment dialog.
        w.Grid(HeaderGrid)->setCurrentCell(1, 5);
        w.SelectEditorCell(1, 5, HeaderGrid);
        w.RunCellAction();
        EXPECT_EQ(CellText(w, HeaderGrid, 1, 5), "Courier New");
        EXPECT_EQ(CellText(w, HeaderGrid, 1, 6), "4");  // underline wins, strike-out is not kept
        EXPECT_EQ(CellText(w, HeaderGrid, 1, 7), "12");
        EXPECT_EQ(CellText(w, HeaderGrid, 1, 8), "");   // the system colour becomes black
        w.SelectEditorCell(1, 9, HeaderGrid);
        EXPECT_FALSE(w.BitBtn4_car->isEnabled());
        w.RunCellAction();
        EXPECT_EQ(CellText(w, HeaderGrid, 1, 9), "103");

        // Costanti: an insert grid. Row 2 duplicated moves the rows below down; deleting it moves them up.
        for (int r = 1; r <= 3; ++r) TypeCell(w, ConstantsGrid, r, 1, "C" + QString::number(r));
        w.SelectEditorCell(2, 1, ConstantsGrid);
        w.BitBtn5_dupl->click();
        EXPECT_EQ(CellText(w, ConstantsGrid, 3, 1), "C2");
        EXPECT_EQ(CellText(w, ConstantsGrid, 4, 1), "C3");
        w.BitBtn_Canc->click();
        EXPECT_EQ(CellText(w, ConstantsGrid, 2, 1), "C2");
        EXPECT_EQ(CellText(w, ConstantsGrid, 3, 1), "C3");
        EXPECT_EQ(CellText(w, ConstantsGrid, 240, 1), "");
        w.SelectEditorCell(240, 1, ConstantsGrid);
        TypeCell(w, ConstantsGrid, 240, 1, "ultima");
        w.SelectEditorCell(240, 1, ConstantsGrid);
        w.BitBtn5_dupl->click();  // the last row: nothing
        EXPECT_EQ(CellText(w, ConstantsGrid, 240, 1), "ultima");

        // A detail row copied and pasted on the totals: the totals row keeps its own name.
        TypeCell(w, DetailGrid, 2, 3, "33");
        w.SelectEditorCell(2, 3, DetailGrid);
        w.BitBtn_Copia->click();
        w.SelectEditorCell(5, 3, TotalsGrid);
        const std::string name = CellText(w, TotalsGrid, 5, 1);
        w.BitBtn_Incolla->click();
        EXPECT_EQ(CellText(w, TotalsGrid, 5, 1), name);
        EXPECT_EQ(CellText(w, TotalsGrid, 5, 3), "33");

        // Schema: a kind typed as a word is no shape.
        TypeCell(w, ShapesGrid, 1, 2, "Rettangolo");
        w.BitBtn_OK->click();
        return w.result();
    });
    EXPECT_TRUE(EditPrintModel("Prova", "Pdp", 0, 0, 0));
    const PrintModel saved = Parsed(ModelBytes("Prova"));
    EXPECT_EQ(saved.HeaderSlots[0].Cart1, "Courier New");
    EXPECT_EQ(saved.HeaderSlots[0].Styl1t, 4);
    EXPECT_EQ(saved.HeaderSlots[0].Alln1, 103);
    EXPECT_TRUE(saved.HeaderSlots[0].DisParamOk);
    EXPECT_DOUBLE_EQ(saved.HeaderSlots[0].y1, 7.46);
    EXPECT_EQ(saved.HeaderSlots[1].Cart1, "Arial");
    EXPECT_EQ(saved.ConstantTexts[239], "ultima");
    EXPECT_DOUBLE_EQ(saved.TotalsSlots[4].x1, 33);
    EXPECT_EQ(saved.Shapes[0].kind, 0);
    EXPECT_TRUE(Exists("Scambio/AppModPdp.tmp"));
}

TEST_F(ModelEditorTest, ThePdfVariantIsSavedBesideTheModel) {
    PrintModel m = Parsed(ModelBytes());
    m.Images[0].on = true;
    SaveModel("Prova", m);
    const std::string before = ModelBytes("Prova");
    SetModPdPTestDriver([](TFormModPdP& w) {
        EXPECT_FALSE(w.Button_Pdf->isHidden());
        w.Button_Pdf->click();
        EXPECT_TRUE(w.Button_Pdf->isHidden());
        EXPECT_EQ(w.windowTitle(), "Modifica File Parametri Prova_Pdf");
        w.BitBtn_OK->click();
        return w.result();
    });
    EXPECT_TRUE(EditPrintModel("Prova", "Pdp", 0, 0, 0));
    EXPECT_TRUE(ModelBytes("Prova") == before);
    EXPECT_TRUE(ModelBytes("Prova_Pdf") == before);
    // A model named _Pdf has no variant of its own.
    SetModPdPTestDriver([](TFormModPdP& w) {
        EXPECT_TRUE(w.Button_Pdf->isHidden());
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(EditPrintModel("Prova_PDF", "Pdp", 0, 0, 0));
}

TEST_F(ModelEditorTest, EditingNeedsTheRightToModifyTheParameters) {
    bool opened = false;
    SetModPdPTestDriver([&](TFormModPdP& w) {
        opened = true;
        return w.result();
    });
    core::AccessControlEnabled = true;
    core::UserNames[1] = "MARIO";
    core::UserRights[1] = "LLLNLL";  // "Parametri" only to view
    core::SessionUserName = "MARIO";
    EXPECT_FALSE(EditPrintModel("Fattura Def", "Pdp", 0, 0, 0));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(messages.Contains("Accesso \"Parametri\" non autorizzato"));
    core::UserRights[1] = "LLLLLL";
    EXPECT_FALSE(EditPrintModel("Fattura Def", "Pdp", 0, 0, 0));
    EXPECT_TRUE(opened);
    core::UserNames[1].clear();
    core::UserRights[1].clear();
}

TEST_F(ModelEditorTest, AClickedPointSelectsTheSlotThereAndNoPointShowsTheDimensions) {
    const PrintModel m = Parsed(ModelBytes());
    const RecParDoc2& number = m.HeaderSlots[8];
    ASSERT_GT(number.Lung1, 0);
    int tab = -1, row = -1;
    SetModPdPTestDriver([&](TFormModPdP& w) {
        tab = w.PageControl1->currentIndex();
        row = w.Grid(HeaderGrid)->currentRow();
        return int(QDialog::Rejected);
    });
    EditPrintModel("Fattura Def", "Pdp", 0, int(number.x1 + 1), int(number.y1));
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(row, 9);
    EditPrintModel("Fattura Def", "Pdp", 0, 0, int(number.y1));
    EXPECT_EQ(tab, 0);
}

TEST_F(ModelEditorTest, HeaderTwoNamesAndLinesNotedVerticalOrHorizontal) {
    SaveModel("Prova", PrintModel{});
    SetModPdPTestDriver([](TFormModPdP& w) {
        w.PageControl1->setCurrentIndex(2);  // "Testata 2"
        w.SelectEditorCell(1, 2, Header2Grid);
        EXPECT_FALSE(w.BitBtn_NomiDef->isHidden());
        w.BitBtn_NomiDef->click();
        EXPECT_EQ(CellText(w, Header2Grid, 4, 0), "04 - Codice Agente");
        EXPECT_EQ(CellText(w, Header2Grid, 18, 0), "18 - ");
        // A line noted "verticale" keeps X2 on X1, one noted "orizzontale" Y2 on Y1.
        TypeCell(w, ShapesGrid, 1, 1, "Linea verticale");
        TypeCell(w, ShapesGrid, 1, 3, "50");
        EXPECT_EQ(CellText(w, ShapesGrid, 1, 5), "50");
        TypeCell(w, ShapesGrid, 2, 1, "Orizzontale");
        TypeCell(w, ShapesGrid, 2, 4, "120,5");
        EXPECT_EQ(CellText(w, ShapesGrid, 2, 6), "120,5");
        TypeCell(w, Header2Grid, 3, 1, "Banca d'appoggio");
        w.BitBtn_OK->click();
        return w.result();
    });
    EXPECT_TRUE(EditPrintModel("Prova", "Pdp", 0, 0, 0));
    const PrintModel saved = Parsed(ModelBytes("Prova"));
    EXPECT_DOUBLE_EQ(saved.Shapes[0].x2, 50);
    EXPECT_DOUBLE_EQ(saved.Shapes[1].y2, 120.5);
    EXPECT_EQ(saved.Header2Names[2], "Banca d'appoggio");
    // The names became the type's question labels, stored with its parameters.
    documents::ResetDocParams();
    documents::ReadDocParamsFile(documents::GetDocParamsPath(1));
    EXPECT_EQ(documents::AdditionalQuestionLabels[2], "Banca d'appoggio");
}
