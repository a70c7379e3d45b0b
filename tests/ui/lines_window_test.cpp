#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>
#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "archives/initial_archives.h"
#include "archives/predefined_fields.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/text_lists.h"
#include "documents/due_date_codes.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/line_editing.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_ftdesc.h"
#include "documents/ui/tform_legtot.h"
#include "documents/ui/tform_mfat3.h"
#include "core/dates.h"
#include "core/two_column_table.h"
#include "core/ui/table_window.h"
#include "documents/price_lists.h"
#include "platform/text_file.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "support/test_support.h"
#include "support/window_controls.h"
#include "support/info_pages.h"

using namespace documents;
using testing_support::Child;

namespace {

std::string Text(QLabel* l) { return platform::FromQt(l->text()); }

}  // namespace

class LinesWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        core::SetDefaultSystemSettings();
        core::DefaultVatRate = 22;
        ResetLineEditingState();
        ResetCurrentDocument();
        CurrentDocumentType = 1;
        CurrentDocumentYear = 2019;
        ResetDocTypeParameters();
        SetCurrentSeries(0);
        clients.NUMARCH = 1;
        archives::ClientsArchive = &clients;
        platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
        H().DGG = 15;
        H().DMM = 1;
        H().DAA = 2019;
        core::LinesWindowOption1 = false;  // no upper-casing unless a test asks
        core::LinesWindowOption2 = false;
        w = FormMfat3();
        PrepareLinesWindow();
        LineListToGrid(true);
        LoadCounterpartVatSetting();  // no client chosen: the box is hidden and counts as ticked
        LinesWindowShown = true;  // totals are shown as while the window is on screen
    }
    void TearDown() override {
        core::SetMessageClockForTests(nullptr);
        SetMfat3TestDriver(nullptr);
        SetFtDescTestDriver(nullptr);
        SetLegTotTestDriver(nullptr);
        core::SetFileDialogHook(nullptr);
        if (archives::ArticlesArchive) archives::ReleaseArchive(archives::ArticlesArchive);
        archives::ClientsArchive = nullptr;
        ResetLineEditingState();
        ResetCurrentDocument();
        BaseFolderTest::TearDown();
    }
    static Rec_TestFatt2v& H() { return CurrentDocumentHeader.REC; }

    // Types text into a cell and commits it with Enter, as the user does.
    void Type(int row, int lineColumn, const std::string& text) {
        w->SetCurrentCell(row, LinePos(lineColumn));
        core::SetGridCell(Child<QTableWidget>(w, "JvSg"), row, LinePos(lineColumn), text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Child<QTableWidget>(w, "JvSg"), &press);
    }
    void TypeLine(int row, const std::string& code, const std::string& description, const std::string& qty,
                  const std::string& price, const std::string& discount, const std::string& vat) {
        Type(row, LcCode, code);
        Type(row, LcDescription, description);
        Type(row, LcQuantity, qty);
        Type(row, LcPrice, price);
        Type(row, LcDiscount, discount);
        Type(row, LcVat, vat);
    }
    std::string Cell(int row, int lineColumn) { return w->Cell(row, lineColumn); }
    // Each reading of the messages' clock is later than the last: an error shown again by the next command
    // is not taken for a repetition.
    static void AdvanceMessageClock() {
        core::SetMessageClockForTests([] {
            static double now = 0;
            return now += 10;
        });
    }

    // An articles archive in the standard layout with one article per (code, package quantity).
    void AddArticle(const std::string& code, const std::string& packageQuantity,
                    const std::vector<std::pair<int, std::string>>& fields = {}) {
        if (!archives::ArticlesArchive) {
            archives::AllocateArchive(archives::ArticlesArchive, archives::AArticoli78, "ARTICOLI");
            archives::SetDefaultPredefinedFieldNames(*archives::ArticlesArchive);
            archives::BuildStandardArchiveLayout(*archives::ArticlesArchive);
            archives::RebuildPredefinedFieldMap(*archives::ArticlesArchive);
        }
        auto& a = *archives::ArticlesArchive;
        auto* e = new archives::ELEM;
        std::string record;
        archives::SetFieldText(a, record, code, archives::MapPredefinedField(a, 1));
        archives::SetFieldText(a, record, packageQuantity, archives::MapPredefinedField(a, 42));
        for (const auto& [role, value] : fields) archives::SetFieldText(a, record, value, archives::MapPredefinedField(a, role));
        e->STR_ELEM.s = record;
        e->Psucc = a.PE;
        if (a.PE) a.PE->Pprec = e;
        a.PE = e;
    }

    archives::RecArchivio clients;
    TFormMfat3* w = nullptr;
};

TEST_F(LinesWindowTest, TypedLinesGiveAmountsQuickTotalsAndTheFourSlotVatSummary) {
    TypeLine(1, "A1", "Prima riga", "2", "100", "10+5", "22");
    TypeLine(2, "", "Seconda riga", "1", "50", "", "10");
    EXPECT_EQ(Cell(1, LcAmount), "171,00");
    EXPECT_EQ(Cell(1, LcDiscount), "10+5");
    EXPECT_EQ(Cell(2, LcAmount), "50,00");
    EXPECT_EQ(Text(Child<QLabel>(w, "Label5")), "221,00");
    EXPECT_EQ(Text(Child<QLabel>(w, "Label6")), "42,62");
    EXPECT_EQ(Text(Child<QLabel>(w, "Label7")), "263,62");
    EXPECT_EQ(Text(Child<QLabel>(w, "Label8")), "29,00");  // discounts
    EXPECT_EQ(w->LastUsedLineRow(), 2);
    EXPECT_TRUE(IsDocumentModified());
    EXPECT_EQ(Child<QPushButton>(w, "BitBtn1")->text(), "Annulla");

    // The full computation reads the grid back into the lines and fills the VAT summary.
    Child<QCheckBox>(w, "CheckBox_CalTot")->setChecked(true);
    w->ShowTotalsAndRowInfo(true);
    EXPECT_DOUBLE_EQ(H().TOT_IMPONIBILE, 221.0);
    EXPECT_NEAR(H().TOT_IMPOSTA, 42.62, 1e-9);
    EXPECT_NEAR(H().TOT_FATTURA, 263.62, 1e-9);
    EXPECT_EQ(CountDocumentLines(), 2);
    EXPECT_EQ(CurrentDocumentLines->REC.SC1, 10);
    EXPECT_EQ(CurrentDocumentLines->REC.SC2, 5);
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg_Arrot"), 1, 1) + "/" +
                  core::GridCell(Child<QTableWidget>(w, "JvSg_Arrot"), 1, 2),
              "171,00/50,00");
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg_Arrot"), 0, 1) + "/" +
                  core::GridCell(Child<QTableWidget>(w, "JvSg_Arrot"), 0, 2),
              "22/10");
    EXPECT_EQ(Text(Child<QLabel>(w, "Label7")), "263,62");
}

// With "Trasforma in maiuscolo codice e descrizione digitata" ticked the cell shows, as soon as it is
// left, the upper case the line is stored in; ticked later, the lines already typed follow. Unticked,
// the text stays as typed.
TEST_F(LinesWindowTest, TypedCodeAndDescriptionShowTheCaseTheyAreStoredIn) {
    auto* upper = Child<QCheckBox>(w, "CheckBox_Maiusc");
    auto* grid = Child<QTableWidget>(w, "JvSg");
    Type(1, LcCode, "art-01");
    Type(1, LcDescription, "Consulenza tecnica");
    EXPECT_EQ(Cell(1, LcDescription), "Consulenza tecnica");  // not ticked: as typed
    upper->click();
    EXPECT_EQ(Cell(1, LcCode), "ART-01");
    EXPECT_EQ(Cell(1, LcDescription), "CONSULENZA TECNICA");
    Type(2, LcDescription, "Trasferta e\xE0");  // left with Enter
    EXPECT_EQ(Cell(2, LcDescription), "TRASFERTA E\xC0");
    // Left with a click elsewhere: the cell editor commits the text and the cell shows it upper-cased.
    w->SetCurrentCell(3, LinePos(LcDescription));
    core::SetGridCell(grid, 3, LinePos(LcDescription), "montaggio");
    w->SetCurrentCell(4, LinePos(LcCode));
    EXPECT_EQ(Cell(3, LcDescription), "MONTAGGIO");
    w->GridToLineList(false);
    std::vector<std::string> stored;
    for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) stored.push_back(n->REC.DSCR);
    EXPECT_EQ(stored, (std::vector<std::string>{"CONSULENZA TECNICA", "TRASFERTA E\xC0", "MONTAGGIO"}));
}

// Every column shows its whole caption at the default widths: "Importo iva e." cut to "Importo iva..."
// hid whether the prices include VAT.
TEST_F(LinesWindowTest, DefaultColumnWidthsShowWholeCaptions) {
    auto* grid = Child<QTableWidget>(w, "JvSg");
    for (bool inclusive : {false, true}) {
        core::SalesPricesIncludeVat = inclusive;
        w->SetupLineGridHeader();
        w->resize(1024, 768);
        w->SizeLineGridColumns(true);
        for (int c : {LcQuantity, LcPrice, LcAmount, LcVat, LcUnit, LcDiscount, LcCode}) {
            const QTableWidgetItem* caption = grid->item(0, LinePos(c));
            ASSERT_NE(caption, nullptr) << c;
            const QVariant font = caption->data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : grid->font());
            EXPECT_GT(grid->columnWidth(LinePos(c)), metrics.horizontalAdvance(caption->text()))
                << caption->text().toStdString();
        }
    }
    EXPECT_EQ(grid->item(0, LinePos(LcAmount))->text(), "Importo iva c.");
    core::SalesPricesIncludeVat = false;
}

// The switch for VAT-inclusive prices is program-wide and far away: the lines window says how this
// document's prices are read, and its hint says where the switch is and what it does to saved documents.
TEST_F(LinesWindowTest, TheWindowSaysHowThisDocumentsPricesAreRead) {
    const int type = CurrentDocumentType;
    const struct {
        int type;
        bool salesInclusive;
        bool purchaseInclusive;
        const char* shown;
    } cases[] = {{1, false, true, "Prezzi IVA esclusa"},
                 {1, true, false, "Prezzi IVA compresa"},
                 {5, true, false, "Prezzi IVA esclusa"},
                 {5, false, true, "Prezzi IVA compresa"}};
    auto* label = Child<QLabel>(w, "Label_PrezziIva");
    for (const auto& c : cases) {
        CurrentDocumentType = c.type;
        core::SalesPricesIncludeVat = c.salesInclusive;
        core::PurchasePricesIncludeVat = c.purchaseInclusive;
        w->SetupLineGridHeader();
        EXPECT_EQ(label->text().toStdString(), c.shown) << c.type << c.salesInclusive;
        EXPECT_FALSE(label->isHidden());
        EXPECT_NE(platform::FromQt(label->toolTip()).find("Dati Azienda, pagina \"Parametri Programma\""),
                  std::string::npos);
    }
    CurrentDocumentType = type;
    core::SalesPricesIncludeVat = core::PurchasePricesIncludeVat = false;
}

// The lines window serves one document after another: the next document does not show the length of a
// description of the last one (a new invoice read "Lung. 18/60" with no line written).
TEST_F(LinesWindowTest, TheNextDocumentShowsNoLengthOfTheLastOnesDescription) {
    Type(1, LcDescription, std::string(61, 'x'));
    w->SetCurrentCell(1, LinePos(LcDescription));
    ASSERT_EQ(Text(Child<QLabel>(w, "Label64")), "Lung. 61/60");
    ResetCurrentDocument();
    PrepareLinesWindow();
    LineListToGrid(true);
    EXPECT_EQ(Text(Child<QLabel>(w, "Label64")), "");
    EXPECT_TRUE(Child<QLabel>(w, "Label64")->styleSheet().isEmpty());
    // Back in a description, the label counts the new text.
    Type(1, LcDescription, "LAMPADA");
    w->SetCurrentCell(1, LinePos(LcDescription));
    EXPECT_EQ(Text(Child<QLabel>(w, "Label64")), "Lung. 7/60");
}

// A text longer than the line's record holds is said at once and kept as typed, never cut; the length
// label shows the room left.
TEST_F(LinesWindowTest, TextPastTheLinesRoomIsReportedAndKeptWhole) {
    testing_support::ShowEveryMessage();
    Type(1, LcCode, "ART-0001");
    Type(1, LcUnit, "KG");
    const std::string description(151, 'x');
    Type(1, LcDescription, description);
    EXPECT_EQ(Cell(1, LcDescription), description);
    EXPECT_TRUE(
        messages.Contains("Riga 1: codice, descrizione, unit\xE0 di misura e colonne aggiuntive insieme "
                          "occupano 163 caratteri, 1 pi\xF9 dei 162"));
    w->SetCurrentCell(1, LinePos(LcDescription));
    EXPECT_EQ(Text(Child<QLabel>(w, "Label64")), "Lung. 151/60 (max 150)");
    // "Salva" stays on the lines and points at the text to shorten.
    messages.Clear();
    w->SetCurrentCell(5, LinePos(LcPrice));
    Child<QPushButton>(w, "BitBtn3")->click();
    EXPECT_TRUE(messages.Contains("Riga 1: "));
    EXPECT_EQ(LinesPageAction, 0);
    EXPECT_EQ(w->CurrentRow(), 1);
    EXPECT_EQ(w->CurrentGridColumn(), LinePos(LcUnit));
}

TEST_F(LinesWindowTest, PlusCopiesTheCellAboveOnlyBelowTheFirstRow) {
    Type(1, LcUnit, "+");
    EXPECT_EQ(Cell(1, LcUnit), "+");
    Type(1, LcUnit, "pz");
    EXPECT_EQ(Cell(1, LcUnit), "PZ");  // the unit is upper-cased when committed
    Type(2, LcUnit, "+");
    EXPECT_EQ(Cell(2, LcUnit), "PZ");
    // Automatic VAT fills a blank VAT cell of a line with quantity and description.
    Type(3, LcDescription, "Senza IVA digitata");
    core::SetGridCell(Child<QTableWidget>(w, "JvSg"), 3, LinePos(LcVat), "");
    Type(3, LcQuantity, "1");
    EXPECT_EQ(Cell(3, LcVat), "22");
}

TEST_F(LinesWindowTest, InsertAndDeleteMoveWholeRowsAndKeepNumbering) {
    TypeLine(1, "A", "Uno", "1", "10", "", "22");
    TypeLine(2, "B", "Due", "1", "20", "", "22");
    TypeLine(3, "C", "Tre", "1", "30", "", "22");
    w->SetCurrentCell(2, 1);
    w->findChild<QToolButton*>("ToolButton_Riga")->click();
    EXPECT_EQ(Cell(2, LcCode), "");
    EXPECT_EQ(Cell(3, LcCode), "B");
    EXPECT_EQ(Cell(4, LcCode), "C");
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg"), 4, 0), "4");
    w->SetCurrentCell(1, 1);
    w->findChild<QToolButton*>("ToolButton_Cancella")->click();
    EXPECT_EQ(Cell(1, LcCode), "");
    EXPECT_EQ(Cell(2, LcCode), "B");
    EXPECT_EQ(Text(Child<QLabel>(w, "Label5")), "50,00");
    // An empty row inside the lines is a line too when the list is rebuilt.
    w->GridToLineList(false);
    EXPECT_EQ(CountDocumentLines(), 3);
}

TEST_F(LinesWindowTest, QuantityBracketsWithPackageQuantityTwelve) {
    AddArticle("SCAT", "12");
    LineDiscountSource = 5;
    QuantityBracketCount = 1;
    QuantityBrackets = {5, 10, 15, 20};
    struct Case {
        const char* quantity;
        const char* discount;
    };
    for (const Case& c : {Case{"6", "5"}, Case{"10", "10"}, Case{"13", "15"}}) {
        SCOPED_TRACE(c.quantity);
        Type(1, LcCode, "SCAT");
        Type(1, LcQuantity, c.quantity);
        EXPECT_EQ(Cell(1, LcDiscount), c.discount);
    }
    // A code not in the articles archive is accepted and marked "New".
    Type(2, LcCode, "NOPE");
    w->MarkNewArticles(false, false);
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg"), 2, 0), "New");
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg"), 1, 0), "1");
}

TEST_F(LinesWindowTest, GiftMarkTurnsVatIntoItsGiftClassAndBack) {
    core::GiftVatEnabled = true;
    TypeLine(1, "", "Campione", "1", "10", "", "22");
    w->SetCurrentCell(1, 1);
    w->findChild<QAction*>("SegnaTogliOmaggio1")->trigger();
    EXPECT_EQ(Cell(1, LcDescription), "Campione - Omaggio");
    EXPECT_EQ(Cell(1, LcVat), "122");
    EXPECT_EQ(Cell(1, LcAmount), "");
    EXPECT_EQ(Text(Child<QLabel>(w, "Label5")), "0,00");
    EXPECT_EQ(Text(Child<QLabel>(w, "Label6")), "2,20");  // a gift adds only its VAT
    w->findChild<QAction*>("SegnaTogliOmaggio1")->trigger();
    EXPECT_EQ(Cell(1, LcDescription), "Campione");
    EXPECT_EQ(Cell(1, LcVat), "22");
    EXPECT_EQ(Cell(1, LcAmount), "10,00");
}

TEST_F(LinesWindowTest, InstalmentsWithAllVatOnTheFirstAddUpToTheTotal) {
    const int32_t code = ComposeDueDateCode(false, 3, 100, 1, 0, 0, false);
    Child<QLineEdit>(w, "Edit1")->setText(QString::number(code));
    ASSERT_FALSE(Child<QCheckBox>(w, "CheckBox_IvaPrimaRata")->isHidden());  // the code's last digit is above 1
    Child<QCheckBox>(w, "CheckBox_IvaPrimaRata")->setChecked(true);
    TypeLine(1, "", "Servizio", "1", "100", "", "22");
    EXPECT_EQ(Text(Child<QLabel>(w, "Label7")), "122,00");
    std::vector<std::string> amounts;
    for (int r = 1; r <= 4; ++r) amounts.push_back(core::GridCell(Child<QTableWidget>(w, "JvSg_scad"), r, 3));
    EXPECT_EQ(amounts, (std::vector<std::string>{"55,33", "33,33", "33,34", ""}));
    EXPECT_FALSE(core::GridCell(Child<QTableWidget>(w, "JvSg_scad"), 1, 2).empty());
    EXPECT_FALSE(core::GridCell(Child<QTableWidget>(w, "JvSg_scad"), 1, 1).empty());  // weekday
    // Without the VAT on the first instalment the three are equal shares of the whole total.
    Child<QCheckBox>(w, "CheckBox_IvaPrimaRata")->setChecked(false);
    w->ComputeInstalments(false, false);
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg_scad"), 1, 3) + " " +
                  core::GridCell(Child<QTableWidget>(w, "JvSg_scad"), 3, 3),
              "40,67 40,66");

    // Stored in the header as a "|"-list and shown again from it.
    w->GridToLineList(false);
    EXPECT_EQ(H().COPASC9, code);
    std::vector<InstalmentRow> rows;
    ASSERT_TRUE(ParseDueDates(H().sScadDoc, rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].amount, "40,66");
    const std::string stored = H().sScadDoc;
    w->LoadDueDates("");
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg_scad"), 1, 2), "");
    w->LoadDueDates(stored);
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg_scad"), 3, 3), "40,66");
    // A stored list of 40 instalments makes the grid 41 rows long.
    std::vector<InstalmentRow> many(40, InstalmentRow{"01/02/2019", "1,00"});
    w->LoadDueDates(SerializeDueDates(many));
    EXPECT_EQ(Child<QTableWidget>(w, "JvSg_scad")->rowCount(), 41);
}

TEST_F(LinesWindowTest, LongDescriptionEditorRoundTrip) {
    // The editor alone: a "|"-list opens as lines; "Annulla" keeps the length but stores both boxes.
    SetFtDescTestDriver([](TFormFtDesc& d) {
        EXPECT_EQ(d.Memo1->toPlainText(), "ABC\nDEF");
        EXPECT_EQ(d.Label1->text(), "Linee 2   car. 8");
        d.SpinEdit1->setValue(99);
        d.CheckBox1->setChecked(false);
        d.CheckBox2->setChecked(true);
        d.BitBtn2->click();
        return d.result();
    });
    int32_t width = 40;
    core::LongDescriptionOption = true;
    EXPECT_FALSE(EditLongDescription("ABC|DEF|", width));
    EXPECT_EQ(width, 40);
    EXPECT_FALSE(core::LongDescriptionOption);
    EXPECT_TRUE(KeepLineBreaks);
    FormFtDesc()->CheckBox2->setChecked(false);

    // From the lines window: the text is cut into rows of the chosen width; the row the user typed under
    // the line is a line of its own and moves down.
    Type(1, LcDescription, "breve");
    Type(2, LcDescription, "seguito");
    Type(4, LcDescription, "dopo");
    SetFtDescTestDriver([](TFormFtDesc& d) {
        EXPECT_EQ(d.Memo1->toPlainText(), "breve");
        d.Memo1->setPlainText("uno due tre quattro cinque sei sette otto");
        d.SpinEdit1->setValue(16);
        d.BitBtn1->click();
        return d.result();
    });
    w->SetCurrentCell(1, LinePos(LcDescription));
    w->findChild<QToolButton*>("ToolButton_Lunga")->click();
    std::vector<std::string> rows;
    for (int r = 1; r <= 6; ++r) rows.push_back(core::TrimBlanks(Cell(r, LcDescription)));
    EXPECT_EQ(rows,
              (std::vector<std::string>{"uno due tre", "quattro cinque", "sei sette otto", "seguito", "", "dopo"}));
    EXPECT_EQ(LineTextWidth, 16);
    EXPECT_EQ(core::LongDescriptionLineLengthSales, 16);
}

TEST_F(LinesWindowTest, LongDescriptionTouchesOnlyTheCurrentLineAndTheRowsItMade) {
    TypeLine(1, "A1", "Consulenza tecnica", "2", "100", "", "22");
    TypeLine(2, "A2", "Vite M6 zincata", "10", "2", "", "22");
    TypeLine(3, "A3", "Dado M6", "5", "1", "", "22");
    const auto row = [this](int r) {
        std::vector<std::string> cells;
        for (int c = LcCode; c <= LineColumnMax; ++c) cells.push_back(Cell(r, c));
        return cells;
    };
    const auto rows = [&](int from, int to) {
        std::vector<std::vector<std::string>> all;
        for (int r = from; r <= to; ++r) all.push_back(row(r));
        return all;
    };
    const auto total = [this] { return Text(Child<QLabel>(w, "Label7")); };
    const auto articles = rows(1, 3);
    ASSERT_EQ(total(), "274,50");
    SetDocumentModified(false);
    const auto runLunga = [&](int r, const std::string& expectedMemo, const std::string& typed) {
        SetFtDescTestDriver([expectedMemo, typed](TFormFtDesc& d) {
            EXPECT_EQ(platform::FromQt(d.Memo1->toPlainText()), expectedMemo);
            if (!typed.empty()) d.Memo1->setPlainText(platform::ToQt(typed));
            d.SpinEdit1->setValue(20);
            d.BitBtn1->click();
            return d.result();
        });
        w->SetCurrentCell(r, LinePos(LcDescription));
        w->findChild<QToolButton*>("ToolButton_Lunga")->click();
    };

    // OK on the text as it stands: the editor shows the current line only, and nothing changes.
    runLunga(1, "Consulenza tecnica", "");
    EXPECT_EQ(rows(1, 4), (std::vector<std::vector<std::string>>{articles[0], articles[1], articles[2], row(4)}));
    EXPECT_TRUE(core::IsBlank(Cell(4, LcDescription)));
    EXPECT_EQ(total(), "274,50");
    EXPECT_FALSE(IsDocumentModified());

    // A longer text: the line keeps every column, its continuation goes to a row of its own and the
    // other articles move down whole.
    runLunga(1, "Consulenza tecnica", "Consulenza tecnica in sede del cliente");
    EXPECT_EQ(Cell(1, LcDescription), "Consulenza tecnica");
    EXPECT_EQ(Cell(2, LcDescription), "in sede del cliente");
    for (int c : {LcCode, LcQuantity, LcPrice, LcVat}) EXPECT_TRUE(core::IsBlank(Cell(2, c))) << c;
    auto first = row(1);
    first[LcDescription - 1] = articles[0][LcDescription - 1];
    EXPECT_EQ(first, articles[0]);
    EXPECT_EQ(row(3), articles[1]);
    EXPECT_EQ(row(4), articles[2]);
    EXPECT_EQ(total(), "274,50");
    EXPECT_TRUE(IsDocumentModified());

    // Again on the line: its own continuation row comes back into the editor, never the next article;
    // a shorter text removes the row it no longer needs.
    runLunga(1, "Consulenza tecnica\nin sede del cliente", "Consulenza");
    EXPECT_EQ(Cell(1, LcDescription), "Consulenza");
    EXPECT_EQ(row(2), articles[1]);
    EXPECT_EQ(row(3), articles[2]);
    EXPECT_TRUE(core::IsBlank(Cell(4, LcDescription)));
    EXPECT_EQ(total(), "274,50");

    // On the last article: the rows below it are empty, nothing else is joined.
    runLunga(3, "Dado M6", "");
    EXPECT_EQ(row(3), articles[2]);
}

// A note row the user typed under a line is never part of its long description: "OK" on the text as it
// opened changes nothing and leaves the document unmodified; a new text replaces only the rows the long
// description wrote, and the note stays where the user put it.
TEST_F(LinesWindowTest, LongDescriptionNeverTakesANoteRowTheUserTyped) {
    TypeLine(1, "A1", "Consulenza tecnica", "2", "100", "", "22");
    Type(2, LcDescription, "Consegna entro venerdi");
    TypeLine(3, "A2", "Dado M6", "5", "1", "", "22");
    const auto descriptions = [this] {
        std::vector<std::string> all;
        for (int r = 1; r <= 5; ++r) all.push_back(Cell(r, LcDescription));
        return all;
    };
    const auto runLunga = [&](int row, const std::string& expectedMemo, const std::string& typed, int width) {
        SetFtDescTestDriver([expectedMemo, typed, width](TFormFtDesc& d) {
            EXPECT_EQ(platform::FromQt(d.Memo1->toPlainText()), expectedMemo);
            if (!typed.empty()) d.Memo1->setPlainText(platform::ToQt(typed));
            if (width > 0) d.SpinEdit1->setValue(width);
            d.BitBtn1->click();
            return d.result();
        });
        w->SetCurrentCell(row, LinePos(LcDescription));
        w->findChild<QToolButton*>("ToolButton_Lunga")->click();
    };
    const std::vector<std::string> typed = descriptions();
    SetDocumentModified(false);

    runLunga(1, "Consulenza tecnica", "", 0);
    EXPECT_EQ(descriptions(), typed);
    EXPECT_FALSE(IsDocumentModified());

    runLunga(1, "Consulenza tecnica", "Consulenza tecnica in sede del cliente", 20);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Consulenza tecnica", "in sede del cliente",
                                                        "Consegna entro venerdi", "Dado M6", ""}));
    EXPECT_EQ(Cell(2, LcQuantity), "");
    EXPECT_TRUE(IsDocumentModified());

    // Its own continuation comes back into the editor, the note does not; "OK" as it opened changes nothing.
    SetDocumentModified(false);
    runLunga(1, "Consulenza tecnica\nin sede del cliente", "", 0);
    EXPECT_EQ(descriptions()[2], "Consegna entro venerdi");
    EXPECT_FALSE(IsDocumentModified());

    runLunga(1, "Consulenza tecnica\nin sede del cliente", "Consulenza", 0);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Consulenza", "Consegna entro venerdi", "Dado M6", "", ""}));

    // A line deleted leaves the rows its long description wrote as rows of their own: they never become
    // the text of the row above (here the note).
    runLunga(3, "Dado M6", "Dado M6 zincato esagonale", 20);
    EXPECT_EQ(descriptions(),
              (std::vector<std::string>{"Consulenza", "Consegna entro venerdi", "Dado M6 zincato", "esagonale", ""}));
    w->SetCurrentCell(3, LinePos(LcDescription));
    w->DeleteLine();
    runLunga(2, "Consegna entro venerdi", "", 0);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Consulenza", "Consegna entro venerdi", "esagonale", "", ""}));
}

// Text typed into the long-description window reaches the line as its record holds it: the letters it lacks
// as their Latin letters, told, naming the field; a character with no Latin form, or the "~" that separates
// the line's texts, refused naming the field, with the window still open on the text as typed. A UTF-8
// file read with "Leggi" comes in the same way.
TEST_F(LinesWindowTest, LongDescriptionWindowTakesTypedTextAsTheLineHoldsIt) {
    TypeLine(1, "A1", "Servizio", "1", "100", "", "22");
    WriteFile("descrizione.txt", "Trasferta a Krak\xC3\xB3w e Pozna\xC5\x84\n");
    core::FileDialogOption = true;
    core::SetFileDialogHook([this](bool, const std::string&, const std::string&, const std::string&) {
        return Base() + "descrizione.txt";
    });
    const QString chinese =
        QString::fromUtf8("Servizio a \xC5\x81\xC3\xB3\x64\xC5\xBA e Gy\xC5\x91r per \xE5\x8C\x97\xE4\xBA\xAC");
    const QString polish = QString::fromUtf8("Servizio a \xC5\x81\xC3\xB3\x64\xC5\xBA e Gy\xC5\x91r");
    std::vector<QString> shown;
    std::string savedAfterRefusal;
    testing_support::ShowEveryMessage();  // the refusal at "OK" repeats the one at "Salva"
    SetFtDescTestDriver([&](TFormFtDesc& d) {
        d.BitBtn3->click();  // "Leggi"
        shown.push_back(d.Memo1->toPlainText());
        // "Salva" writes what the record would hold: a character with no Latin form is refused before a
        // file is asked for, never written as "?".
        d.Memo1->setPlainText(chinese);
        d.BitBtn4->click();
        savedAfterRefusal = ReadFile("descrizione.txt");
        for (const QString& text : {chinese, QString("Profilo 40~60 mm")}) {
            d.Memo1->setPlainText(text);
            d.BitBtn1->click();
            EXPECT_NE(d.result(), QDialog::Accepted) << text.toStdString();
            shown.push_back(d.Memo1->toPlainText());
        }
        d.Memo1->setPlainText(polish);
        d.BitBtn1->click();
        shown.push_back(d.Memo1->toPlainText());
        return d.result();
    });
    w->SetCurrentCell(1, LinePos(LcDescription));
    w->findChild<QToolButton*>("ToolButton_Lunga")->click();
    core::FileDialogOption = false;

    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], QString::fromUtf8("Trasferta a Krak\xC3\xB3w e Poznan"));
    EXPECT_EQ(savedAfterRefusal, "Trasferta a Krak\xC3\xB3w e Pozna\xC5\x84\n");
    const std::string refusal =
        "Campo \"Descrizione\": l'archivio non pu\xF2 contenere i caratteri U+5317, U+4EAC, "
        "che non hanno una lettera latina corrispondente: il testo non \xE8 stato accettato, "
        "scriverlo senza";
    EXPECT_EQ(
        std::count_if(messages.shown.begin(), messages.shown.end(), [&](const auto& m) { return m.text.find(refusal) != std::string::npos; }),
        2)
        << "refused at \"Salva\" and at \"OK\"";
    EXPECT_TRUE(
        messages.Contains("File \"descrizione.txt\": l'archivio non pu\xF2 contenere alcune lettere, scritte "
                          "con la lettera latina semplice: n con accento acuto come \"n\""));
    EXPECT_EQ(shown[1], chinese) << "the text stays as typed";
    EXPECT_TRUE(
        messages.Contains("Campo \"Descrizione\": l'archivio non pu\xF2 contenere i caratteri U+5317, "
                          "U+4EAC, che non hanno una lettera latina corrispondente: il testo non \xE8 stato "
                          "accettato, scriverlo senza"));
    EXPECT_EQ(shown[2], "Profilo 40~60 mm");
    EXPECT_TRUE(
        messages.Contains("Campo \"Descrizione\": il carattere \"~\" separa i testi nell'archivio e non "
                          "pu\xF2 farne parte: il testo non \xE8 stato accettato, scriverlo senza"));
    EXPECT_EQ(shown[3], QString::fromUtf8("Servizio a L\xC3\xB3"
                                          "dz e Gyor"));
    EXPECT_TRUE(
        messages.Contains("Campo \"Descrizione\": l'archivio non pu\xF2 contenere alcune lettere, scritte "
                          "con la lettera latina semplice: L barrata come \"L\", z con accento acuto come "
                          "\"z\", o con doppio accento acuto come \"o\""));
    EXPECT_EQ(Cell(1, LcDescription),
              "Servizio a L\xF3"
              "dz e Gyor");
    w->GridToLineList(false);
    ASSERT_NE(CurrentDocumentLines, nullptr);
    EXPECT_EQ(CurrentDocumentLines->REC.DSCR,
              "Servizio a L\xF3"
              "dz e Gyor");
}

// "~" separates the texts of a line in its record: typed into a cell it is refused naming the column, and
// brought into a line another way the line is refused at once and at "Salva", naming the row and the text,
// as a text too long is; nothing is saved with a blank in its place.
TEST_F(LinesWindowTest, TildeInALineIsRefusedNamingTheField) {
    AdvanceMessageClock();
    w->show();
    auto* grid = Child<QTableWidget>(w, "JvSg");
    Type(1, LcDescription, "Profilo");
    testing_support::TypeInCellEditor(grid, 1, LinePos(LcDescription), "Profilo 40~60 mm");
    EXPECT_EQ(Cell(1, LcDescription), "Profilo");
    EXPECT_TRUE(
        messages.Contains("Campo \"Descrizione\": il carattere \"~\" separa i testi nell'archivio e non "
                          "pu\xF2 farne parte: il testo non \xE8 stato accettato, scriverlo senza"));
    w->hide();

    // Put into the cell without the cell editor, as an article's or a table's description is.
    messages.Clear();
    Type(2, LcDescription, "Profilo 40~60 mm");
    ASSERT_EQ(Cell(2, LcDescription), "Profilo 40~60 mm");
    const std::string refusal =
        "Riga 2: il campo \"Descrizione\" contiene il carattere \"~\", che nella riga separa "
        "i testi e non pu\xF2 farne parte.";
    EXPECT_TRUE(
        messages.Contains(refusal + " Togliere il carattere \"~\": la riga non pu\xF2 essere salvata cos\xEC."));
    messages.Clear();
    SetDocumentModified(true);
    w->findChild<QPushButton*>("BitBtn3")->click();  // "Salva"
    EXPECT_TRUE(messages.Contains(refusal));
    EXPECT_EQ(w->CurrentRow(), 2);
    EXPECT_EQ(w->CurrentGridColumn(), LinePos(LcDescription));
    // The document engine refuses it as well.
    w->GridToLineList(false);
    CurrentDocumentNumber = 1;
    EXPECT_FALSE(SaveDocument(true));
    EXPECT_FALSE(platform::FileExists(DocArchivePath("DTT", false)));
}

// "Copia" to an item list writes every line whole or none: a line whose texts its record cannot hold whole is
// refused as "Salva" refuses it, before a file is asked for, with the cursor on the text; the list on disk stays
// as it was. Rows marked for the copy are the ones checked.
TEST_F(LinesWindowTest, CopyToAnItemListRefusesALineItWouldCut) {
    AdvanceMessageClock();
    auto* grid = Child<QTableWidget>(w, "JvSg");
    TypeLine(1, "A1", "Vite", "1", "1", "", "22");
    TypeLine(2, "ART-0001", std::string(151, 'D'), "2", "100", "", "22");
    Type(2, LcUnit, "KG");
    WriteFile("lista.Laa", "prima");
    messages.Clear();
    core::FileDialogOption = true;
    int asked = 0;
    std::string chosen = Base() + "lista.Laa";
    core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) {
        ++asked;
        return chosen;
    });
    w->SetCurrentCell(1, LinePos(LcCode));
    w->findChild<QToolButton*>("ToolButton_Copia")->click();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(
        messages.Contains("Riga 2: codice, descrizione, unit\xE0 di misura e colonne aggiuntive insieme "
                          "occupano 163 caratteri, 1 pi\xF9 dei 162 che la riga pu\xF2 contenere: il campo "
                          "\"UM\" non entrerebbe per intero. Accorciare il testo"));
    EXPECT_EQ(w->CurrentRow(), 2);
    EXPECT_EQ(w->CurrentGridColumn(), LinePos(LcUnit));
    EXPECT_EQ(ReadFile("lista.Laa"), "prima");

    // The engine refuses the line too, whoever asks: nothing is written.
    w->GridToLineList(false);
    messages.Clear();
    EXPECT_FALSE(SaveLinesToFile(Base() + "altra.Laa", false));
    EXPECT_TRUE(messages.Contains("Nella scrittura della lista altra.Laa: Riga 2: codice, descrizione"));
    EXPECT_FALSE(platform::FileExists(Base() + "altra.Laa"));

    // Only the first row marked: it is copied, over the list of the same name once the user says so.
    core::SetGridCell(grid, 1, LineGridCopyColumn, "x");
    messages.answers = {core::AnswerYes};
    w->findChild<QToolButton*>("ToolButton_Copia")->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFile("lista.Laa").size(), LineRecordSize);

    // Shortened, the whole line goes to the list and "Incolla" brings it back whole.
    core::SetGridCell(grid, 1, LineGridCopyColumn, "");
    Type(2, LcDescription, std::string(150, 'D'));
    messages.answers = {core::AnswerYes};
    w->findChild<QToolButton*>("ToolButton_Copia")->click();
    EXPECT_EQ(asked, 2);
    w->ClearLineGrid();
    w->findChild<QToolButton*>("ToolButton_Incolla")->click();
    EXPECT_EQ(Cell(2, LcCode), "ART-0001");
    EXPECT_EQ(Cell(2, LcDescription), std::string(150, 'D'));
    EXPECT_EQ(Cell(2, LcUnit), "KG");
    core::FileDialogOption = false;
}

TEST_F(LinesWindowTest, TotalDialogQuickButtonsAndAnswers) {
    struct Case {
        double initial;
        const char* button;
        const char* shown;
    };
    const Case cases[] = {{1234.56, "JvXPButton1", "1.234"}, {1234.56, "JvXPButton2", "1.230"},
                          {1234.56, "JvXPButton4", "1.200"}, {1234.56, "JvXPButton6", "1.235"},
                          {1234.56, "JvXPButton5", "1.230"}, {1234.56, "JvXPButton7", "1.200"},
                          {1239, "JvXPButton2", "1.230"},    {1239, "JvXPButton5", "1.240"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.initial));
        SetLegTotTestDriver([&c](TFormLegTot& d) {
            d.Edit1->setText("999");  // typing never changes where the buttons start from
            d.findChild<QPushButton*>(c.button)->click();
            std::string shown = platform::FromQt(d.Edit1->text());
            // The thousands separator is a setting: compare the digits only.
            std::erase_if(shown, [](char ch) { return ch == '.' || ch == ' '; });
            std::string wanted = c.shown;
            std::erase_if(wanted, [](char ch) { return ch == '.'; });
            EXPECT_EQ(shown, wanted);
            return int(QDialog::Rejected);
        });
        double total = c.initial;
        bool price = false, current = false;
        EXPECT_FALSE(AskDocumentTotal("T", "Totale Documento", total, false, true, true, price, current));
        EXPECT_EQ(total, c.initial);
    }
    // A single row offers no row choice: the current row only when it can be adjusted.
    for (bool allowed : {true, false}) {
        SetLegTotTestDriver([](TFormLegTot& d) {
            EXPECT_TRUE(d.RadioGroup1->isHidden());
            d.BitBtn1->click();
            return d.result();
        });
        double total = 10;
        bool price = false, current = !allowed;
        EXPECT_TRUE(AskDocumentTotal("T", "Totale Documento", total, false, false, allowed, price, current));
        EXPECT_EQ(current, allowed);
        EXPECT_TRUE(price);
    }
}

TEST_F(LinesWindowTest, AssigningATotalChangesPricesUntilTheDocumentReachesIt) {
    TypeLine(1, "", "Uno", "2", "100", "", "22");
    TypeLine(2, "", "Due", "1", "50", "", "22");
    SetLegTotTestDriver([](TFormLegTot& d) {
        EXPECT_EQ(d.Edit1->text(), "305,00");
        d.Edit1->setText("300");
        d.RadioGroup1->SetItemIndex(1);  // all rows
        d.RadioGroup2->SetItemIndex(0);  // the price
        d.BitBtn1->click();
        return d.result();
    });
    w->SetCurrentCell(1, 1);
    w->findChild<QAction*>("AssegnaTotale1")->trigger();
    Child<QCheckBox>(w, "CheckBox_CalTot")->setChecked(true);
    w->ShowTotalsAndRowInfo(true);
    EXPECT_NEAR(H().TOT_FATTURA, 300.0, 0.005);
    EXPECT_EQ(Text(Child<QLabel>(w, "Label7")), "300,00");
    EXPECT_TRUE(core::TotalAdjustOption);
}

// The window serves one document after another. A 20-line invoice leaves its grid scrolled down (the current
// row after the last line) and off to the right where the user worked; the next invoice's lines open at the
// first column with the titles shown, the current cell in the code column in view, and what the user types
// goes there.
TEST_F(LinesWindowTest, EachDocumentsLinesOpenAtTheFirstColumnWithTheTitles) {
    QTableWidget* grid = Child<QTableWidget>(w, "JvSg");
    for (int i = 1; i <= 20; ++i) {
        Rec_DettFatt2v line;
        line.DSCR = "Riga " + std::to_string(i);
        line.QTA1 = 1;
        line.PRZ = i;
        line.IVA3 = 22;
        AppendNewDocumentLine(line);
    }
    PrepareLinesWindow();
    LineListToGrid(true);
    SetMfat3TestDriver([&](TFormMfat3& f) {
        f.resize(700, 500);
        QCoreApplication::processEvents();
        grid->setCurrentCell(21, grid->columnCount() - 1);
        ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        EXPECT_NE(grid->rowAt(0), 0);  // the titles scrolled out of view
        f.findChild<QPushButton*>("BitBtn3")->click();
    });
    int32_t page = 3;
    ShowLinesPage(page, false, false);

    // The next invoice.
    FreeDocumentLines();
    PrepareLinesWindow();
    LineListToGrid(true);
    SetMfat3TestDriver([&](TFormMfat3& f) {
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(grid->rowAt(0), 0);     // the titles row at the top
        EXPECT_EQ(grid->columnAt(0), 0);  // the first column at the left
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(grid->currentColumn(), LinePos(LcCode));
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClick(grid, 'V');
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "ITE");
        QTest::keyClick(editor, Qt::Key_Return);
        f.findChild<QPushButton*>("BitBtn3")->click();
    });
    page = 3;
    ShowLinesPage(page, false, false);
    EXPECT_EQ(Cell(1, LcCode), "VITE");
    EXPECT_EQ(Cell(1, LcDescription), "");
}

TEST_F(LinesWindowTest, PageDeltasOfTheButtonsAndOfClosing) {
    struct Case {
        const char* button;
        int delta;
    };
    for (const Case& c : {Case{"BitBtn3", 10}, Case{"BitBtn5", -2}, Case{"BitBtn4", 30}, Case{"", -10}}) {
        SCOPED_TRACE(c.button);
        SetMfat3TestDriver([&c](TFormMfat3& f) {
            EXPECT_EQ(LinesPageAction, 0);
            if (*c.button) f.findChild<QPushButton*>(c.button)->click();
            else f.close();
        });
        int32_t page = 3;
        ShowLinesPage(page, false, false);
        EXPECT_EQ(page, 3 + c.delta);
        EXPECT_EQ(LinesPageAction, c.delta);
    }
}

// The options of the "Parametri" tab show their information page in the tab's pane as the mouse enters
// them, each a page the program ships.
TEST_F(LinesWindowTest, TheParametersOptionsShowTheirPageInTheTabsPane) {
    core::ProgramFolder = testing_support::SourceDir() + "/share/";
    testing_support::HelpPageRecorder pages;
    std::vector<QString> shown;
    SetMfat3TestDriver([&](TFormMfat3& f) {
        f.show();
        using testing_support::Child;
        Child<QTabWidget>(f, "PageControl1")->setCurrentWidget(Child<QWidget>(f, "TabSheet_Parametri"));
        for (const char* option : {"CheckBox_ModImp", "CheckBox_Maiusc", "CheckBox_CalTot", "CheckBox_Nascondi"})
            shown.push_back(testing_support::PaneTextOnEntering(Child<QWidget>(f, option),
                                                                Child<QTextBrowser>(f, "RichEdit_Parametri")));
        f.close();
    });
    int32_t page = 3;
    ShowLinesPage(page, false, false);
    core::ProgramFolder.clear();
    ASSERT_EQ(shown.size(), 4u);
    const char* titles[] = {"Importo modificato", "Maiuscolo", "Totale completo", "Nascondi dati"};
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(shown[i].startsWith(titles[i])) << shown[i].toStdString();
    EXPECT_EQ(testing_support::CountPagesOf(pages, "FormMfat3_P"), 4);
    EXPECT_EQ(pages.Missing(), "");
}

TEST_F(LinesWindowTest, ItemListsCopyMarkedRowsAndPasteAfterTheLines) {
    for (int r = 1; r <= 5; ++r) TypeLine(r, "C" + std::to_string(r), "Riga " + std::to_string(r), "1", "1", "", "22");
    core::SetGridCell(Child<QTableWidget>(w, "JvSg"), 2, LineGridCopyColumn, "x");
    core::SetGridCell(Child<QTableWidget>(w, "JvSg"), 4, LineGridCopyColumn, "x");
    core::FileDialogOption = true;
    const std::string two = Base() + "due.Laa", three = Base() + "tre.Laa";
    core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) { return two; });
    w->findChild<QToolButton*>("ToolButton_Copia")->click();
    EXPECT_EQ(ReadFile("due.Laa").size(), 760u);
    // Appending adds after the records already there.
    w->findChild<QAction*>("AggiungiRighe1")->trigger();
    EXPECT_EQ(ReadFile("due.Laa").size(), 1520u);
    core::SetGridCell(Child<QTableWidget>(w, "JvSg"), 2, LineGridCopyColumn, "");
    core::SetGridCell(Child<QTableWidget>(w, "JvSg"), 4, LineGridCopyColumn, "");
    core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) { return three; });
    FreeDocumentLines();
    w->GridToLineList(false);
    for (ARTC* n = CurrentDocumentLines; n;) {  // keep the first three
        ARTC* next = n->Pasucc;
        if (n->REC.CODART > "C3") DeleteDocumentLine(n);
        n = next;
    }
    ASSERT_TRUE(SaveLinesToFile(three, false));
    EXPECT_EQ(ReadFile("tre.Laa").size(), 3 * LineRecordSize);
    LineListToGrid(false);
    for (int r = 4; r <= 5; ++r) TypeLine(r, "C" + std::to_string(r), "Riga " + std::to_string(r), "1", "1", "", "22");
    w->findChild<QToolButton*>("ToolButton_Incolla")->click();
    EXPECT_EQ(w->LastUsedLineRow(), 8);
    EXPECT_EQ(Cell(6, LcCode), "C1");
    EXPECT_EQ(Cell(8, LcDescription), "Riga 3");
}

TEST_F(LinesWindowTest, SavedDocumentKeepsItsLinesAndDueDates) {
    CurrentDocumentNumber = 1;
    H().NumDoc = 1;
    H().NUM_FATT = 1;
    Child<QLineEdit>(w, "Edit1")->setText(QString::number(ComposeDueDateCode(false, 2, 100, 1, 0, 0, false)));
    TypeLine(1, "A1", "Prima riga", "2", "100", "10+5", "22");
    TypeLine(2, "", "Seconda riga", "1", "50", "", "10");
    Child<QCheckBox>(w, "CheckBox_CalTot")->setChecked(true);
    w->ShowTotalsAndRowInfo(true);
    const std::string dueDates = H().sScadDoc;
    ASSERT_FALSE(dueDates.empty());
    ASSERT_TRUE(SaveDocument(true));

    FreeDocumentLines();
    CurrentDocumentHeader = FileRec_TestFatt2v{};
    w->ClearLineGrid();
    CurrentDocumentNumber = 1;
    ASSERT_TRUE(LoadDocument());
    LineListToGrid(true);
    EXPECT_EQ(Cell(1, LcCode), "A1");
    EXPECT_EQ(Cell(1, LcDiscount), "10+5");
    EXPECT_EQ(Cell(2, LcDescription), "Seconda riga");
    EXPECT_EQ(Cell(2, LcVat), "10");
    EXPECT_EQ(Text(Child<QLabel>(w, "Label7")), "263,62");
    EXPECT_NEAR(H().TOT_FATTURA, 263.62, 1e-9);
    EXPECT_EQ(H().sScadDoc, dueDates);
    EXPECT_FALSE(core::GridCell(Child<QTableWidget>(w, "JvSg_scad"), 2, 3).empty());
}

TEST_F(LinesWindowTest, CustomColumnOrderFromTheSettingsMovesTheGridColumns) {
    core::ApplyLineColumnOrderHook = &ApplyLineColumnOrder;  // as the program's wiring does
    core::CustomColumnOrderEnabled = true;
    core::CustomColumnOrder = "BACDEFGHIJKLMNOPQRST";
    core::ApplyLineColumnOrderHook();
    EXPECT_EQ(LinePos(LcCode), 2);
    EXPECT_EQ(LinePos(LcDescription), 1);
    EXPECT_EQ(LinePos(LcQuantity), 3);
    w->SetupLineGridHeader();
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg"), 0, 1), "Descrizione");
    TypeLine(1, "K", "Con ordine", "1", "5", "", "22");
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg"), 1, 2), "K");
    w->GridToLineList(false);
    EXPECT_EQ(CurrentDocumentLines->REC.CODART, "K");
    EXPECT_EQ(CurrentDocumentLines->REC.DSCR, "Con ordine");
    core::CustomColumnOrderEnabled = false;
    ApplyLineColumnOrder();
    EXPECT_EQ(LinePos(LcCode), 1);
}

TEST_F(LinesWindowTest, PriceComesFromTheClientListOrThePromotionWhenTheyApply) {
    core::TodayDay = 15;
    core::TodayMonth = 6;
    core::TodayYear = 2020;
    AddArticle("A1", "", {{6, "10"}, {7, "9"}, {10, "8"}, {70, "01/01/2020 31/12/2020"}});
    struct Case {
        const char* name;
        int param154;
        bool promotions;
        int list;
        std::string price;
    } cases[] = {
        {"list price", 0, false, 1, "10,00"},
        {"second list", 0, false, 2, "9,00"},
        {"client's own price", 2, false, 1, "7,50"},
        {"promotion below the price", 0, true, 1, "8,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocParam154 = c.param154;
        core::PromotionalPricesEnabled = c.promotions;
        H().Listino = c.list;
        LoadedClientPriceList.clear();
        PriceListEntry entry;
        entry.code = "A1";
        entry.price = 7.5;
        LoadedClientPriceList.push_back(entry);
        Type(1, LcCode, "A1");
        w->PriceFromArticle(1);
        EXPECT_EQ(Cell(1, LcPrice), c.price);
    }
    DocParam154 = 0;
    core::PromotionalPricesEnabled = false;
    LoadedClientPriceList.clear();
}

TEST_F(LinesWindowTest, FindAsksThePhraseAndThenGoesToTheNextHit) {
    TypeLine(1, "A1", "Vite lunga", "1", "1", "", "22");
    TypeLine(2, "B2", "Dado", "1", "1", "", "22");
    TypeLine(3, "C3", "Vite corta", "1", "1", "", "22");
    messages.inputs = {"vite"};
    ASSERT_TRUE(w->FindInLines(true));
    EXPECT_EQ(w->CurrentRow(), 1);
    ASSERT_TRUE(w->FindInLines(false));
    EXPECT_EQ(w->CurrentRow(), 3);
    EXPECT_FALSE(w->FindInLines(false));  // rows after the last line are not searched
}

TEST_F(LinesWindowTest, QuestionsTabShowsQuestionsFromTheFourthAndPicksAnswersFromTheirTable) {
    for (int s = 0; s < 6; ++s) H().DOMANDE3[size_t(s)] = "D" + std::to_string(s + 1);
    H().RISPOSTE3[3] = "vecchia";
    AdditionalQuestionLabels[4] = "Vettore";
    QuestionSourceFields[4] = 0;  // no archive field: the question's own answer table
    const std::string table = core::TableFilePath(GetQuestionTableName(5));
    ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(table)));
    ASSERT_TRUE(platform::WriteTextLines(table, {"Corriere", "espresso", "Posta", ""}));
    w->FillLinesQuestionGrid();
    ASSERT_EQ(Child<QTableWidget>(w, "JvSg_Dom")->rowCount(), 3);
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg_Dom"), 0, 0), "D4");
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg_Dom"), 0, 1), "vecchia");

    // The table window opens on question 5 and the user picks its first row.
    QTimer::singleShot(0, [] {
        core::TFormTabell* t = core::TableWindow();
        EXPECT_TRUE(t->isVisible());
        EXPECT_EQ(platform::FromQt(t->windowTitle()), "Tabella Vettore");
        t->StringGrid1_Vis->setCurrentCell(1, 0);
        t->BitBtn1->click();
    });
    Child<QTableWidget>(w, "JvSg_Dom")->setCurrentCell(1, 1);
    Child<QPushButton>(w, "Button_TabDom")->click();
    EXPECT_EQ(core::GridCell(Child<QTableWidget>(w, "JvSg_Dom"), 1, 1), "Corriere");
    EXPECT_TRUE(IsDocumentModified());

    core::SetGridCell(Child<QTableWidget>(w, "JvSg_Dom"), 0, 1, " nuova ");
    ExtraHeaderDataVisible = true;
    w->ReadLinesQuestionGrid();
    EXPECT_EQ(H().RISPOSTE3[3], "nuova");
    EXPECT_EQ(H().RISPOSTE3[4], "Corriere");
    ExtraHeaderDataVisible = false;  // an electronic invoice keeps no extra answers
    w->ReadLinesQuestionGrid();
    EXPECT_EQ(H().RISPOSTE3[3], "");
    ExtraHeaderDataVisible = true;
}

TEST_F(LinesWindowTest, DueDateCodeNameComesFromItsTableOrIsDescribed) {
    const std::string table = core::TableFilePath("ScadFat1.tab");
    ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(table)));
    ASSERT_TRUE(platform::WriteTextLines(table, {"300", "Rimessa diretta"}));
    Child<QLineEdit>(w, "Edit1")->setText("300");
    w->ShowDueDateCodeName();
    EXPECT_EQ(Text(Child<QLabel>(w, "Label83_sc")), "Rimessa diretta");
    Child<QLineEdit>(w, "Edit1")->setText("");
    w->ShowDueDateCodeName();
    EXPECT_EQ(Text(Child<QLabel>(w, "Label83_sc")), "");
}

// Choosing a due-date code leaves the "..." button and the instalments grid in their places, whatever the
// length of the code's name.
TEST_F(LinesWindowTest, DueDateCodeNameMovesNoControl) {
    const std::string table = core::TableFilePath("ScadFat1.tab");
    ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(table)));
    ASSERT_TRUE(
        platform::WriteTextLines(table, {"1", "30 gg", "300", "Nessuna scadenza", "7", "30/60/90/120 gg fine mese"}));
    w->resize(1024, 768);
    w->show();
    auto* tabs = Child<QTabWidget>(w, "PageControl1");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "Scadenze") tabs->setCurrentIndex(i);
    auto* pick = Child<QPushButton>(w, "Button_TabScad");
    auto* instalments = Child<QTableWidget>(w, "JvSg_scad");
    QPoint pickAt, gridAt;
    for (const char* code : {"300", "1", "7", ""}) {
        SCOPED_TRACE(code);
        Child<QLineEdit>(w, "Edit1")->setText(code);
        w->ShowDueDateCodeName();
        pick->parentWidget()->layout()->activate();
        if (pickAt.isNull()) {
            pickAt = pick->pos();
            gridAt = instalments->pos();
        }
        EXPECT_EQ(pick->pos(), pickAt);
        EXPECT_EQ(instalments->pos(), gridAt);
    }
    EXPECT_EQ(Text(Child<QLabel>(w, "Label83_sc")), "");
}

// A description typed with letters the records cannot hold reaches the line as its plain Latin letters, and
// the user is told once which, naming the column; a character with no Latin form is refused, naming the
// column, and the cell keeps what it held. Nothing becomes "?".
TEST_F(LinesWindowTest, LettersOutsideTheRecordsCodePageAreWrittenAsLatinLettersAndTold) {
    w->show();
    auto* grid = Child<QTableWidget>(w, "JvSg");
    const std::string column = core::TrimBlanks(core::GridCell(grid, 0, LinePos(LcDescription)));
    ASSERT_FALSE(column.empty());
    testing_support::TypeInCellEditor(grid, 1, LinePos(LcDescription),
                                      QString::fromUtf8("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 "
                                                        "ja\xC5\xBA\xC5\x84"));
    EXPECT_EQ(Cell(1, LcDescription), "Zaz\xF3lc gesla jazn");
    EXPECT_TRUE(messages.Contains("Campo \"" + column +
                                  "\": l'archivio non pu\xF2 contenere alcune lettere, scritte "
                                  "con la lettera latina semplice: z con punto come \"z\", l barrata come \"l\""));
    EXPECT_TRUE(messages.Contains("Il testo registrato \xE8 \"Zaz\xF3lc gesla jazn\""));
    messages.Clear();
    testing_support::TypeInCellEditor(grid, 1, LinePos(LcDescription), QString::fromUtf8("Pizza \xF0\x9F\x8D\x95"));
    EXPECT_EQ(Cell(1, LcDescription), "Zaz\xF3lc gesla jazn");
    EXPECT_TRUE(messages.Contains("Campo \"" + column + "\": l'archivio non pu\xF2 contenere il carattere U+1F355"));
    w->hide();
}

// The cell the window opens on is current and selected with no editor open; a click on it and the keys typed
// at once (before the double-click time has passed) all reach the line, as do those typed after a click on a
// cell left with Escape.
// A new invoice with the columns in the order the installation brings (the description first, the code
// further right): the first key typed goes to the description, Tab moves to the quantity, and the row keeps
// its number; no article code is made of the description.
TEST_F(LinesWindowTest, ADescriptionTypedAtOnceOnANewInvoiceIsTheLinesDescription) {
    core::CustomColumnOrderEnabled = true;
    core::CustomColumnOrder = "BCEFGHDAIJKLMNOPQRSTUVWXYZ";
    ApplyLineColumnOrder();
    ASSERT_EQ(LinePos(LcDescription), 1);
    ASSERT_GT(LinePos(LcCode), 1);
    DocumentEditable = true;
    PrepareLinesWindow();
    LineListToGrid(true);
    QTableWidget* grid = Child<QTableWidget>(w, "JvSg");
    SetMfat3TestDriver([&](TFormMfat3& f) {
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(grid->currentColumn(), LinePos(LcDescription));
        QTest::keyClick(grid, 'M');
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "anodopera");
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_EQ(grid->currentColumn(), LinePos(LcQuantity));
        // Tab may leave the next cell's editor open, as the grid does; otherwise the key opens it.
        editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        if (editor) {
            QTest::keyClicks(editor, "2");
        } else {
            QTest::keyClick(grid, '2');
            editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        }
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(core::GridCell(grid, 1, 0), "1");
        f.findChild<QPushButton*>("BitBtn3")->click();
    });
    int32_t page = 3;
    ShowLinesPage(page, false, false);
    EXPECT_EQ(Cell(1, LcDescription), "Manodopera");
    EXPECT_EQ(Cell(1, LcCode), "");
    EXPECT_EQ(Cell(1, LcQuantity), "2");
}

TEST_F(LinesWindowTest, KeysTypedRightAfterAClickOnTheCurrentCellReachTheLine) {
    DocumentEditable = true;
    w->ApplyLinesEditableState();
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* grid = Child<QTableWidget>(w, "JvSg");
    ASSERT_EQ(grid->currentRow(), 1);
    ASSERT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
    testing_support::ClickCell(grid, 1, LinePos(LcCode));
    testing_support::TypeAtKeyboard("VT6");
    testing_support::PressAtKeyboard(Qt::Key_Return);
    EXPECT_EQ(Cell(1, LcCode), "VT6");

    // Enter moved on and opened the next cell's editor; Escape leaves that cell current with no editor.
    testing_support::PressAtKeyboard(Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
    const int row = grid->currentRow(), column = grid->currentColumn();
    testing_support::ClickCell(grid, row, column);
    testing_support::TypeAtKeyboard("Vite M6");
    testing_support::PressAtKeyboard(Qt::Key_Return);
    EXPECT_EQ(core::GridCell(grid, row, column), "Vite M6");
    w->hide();
}
