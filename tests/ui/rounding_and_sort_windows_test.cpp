/*
 * Drives two modal windows offscreen through WhenShown, registering each callback before the
 * blocking call that opens the window. The first is the rounding-code editor TFormArroSc opened by
 * EditRoundingCode: the tests check that a code opens on the matching page and choices, that the
 * choices compose back into codes, and that OK, Annulla or closing returns the expected code. The
 * second is the grid sort dialog TFormTabOrd behind SortGridDialog and SortJvGridDialog. Its tests
 * fill a QTableWidget with a title row and three columns, then check the sort type proposed, the
 * order applied and which columns move with their rows.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "archives/ui/grid_sort_dialog.h"
#include "core/rounding_codes.h"
#include "core/system_settings.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/rounding_editor.h"
#include "core/ui/window_kit.h"
#include "support/modal_script.h"
#include "support/test_support.h"

using namespace core;

using testing_support::WhenShown;

namespace {
// Looks a RadioGroup up by object name, for tests that reach controls without using the window's
// members.
RadioGroup* Group(QWidget* w, const char* name) { return w->findChild<RadioGroup*>(name); }
}  // namespace

class RoundingEditorTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // Reset in every test so the example texts compared below, such as "1.263,426", start from
        // the same global setting.
        ThousandsSeparatorMode = 0;
    }
};

TEST_F(RoundingEditorTest, OkWithoutChangesReturnsTheCodeItOpenedOn) {
    // Negative codes such as -5 and -50 open on the step choice (see StepOfAltro), so both kinds
    // of code must come back unchanged when OK is pressed without edits.
    for (int code : {0, 1, 4, 5, 6, 8, 10, 11, 12, 13, 15, 16, 18, 21, 22, 23, 24, 25, 28, 29, 32, -5, -50}) {
        // Registered anew for every code, because each EditRoundingCode call blocks until its
        // window is closed.
        WhenShown<TFormArroSc>([](TFormArroSc* w) { w->findChild<QPushButton*>("BitBtn1")->click(); });
        EXPECT_EQ(EditRoundingCode("Prezzo", code), code) << code;
    }
}

TEST_F(RoundingEditorTest, OpeningShowsTheChoicesOfTheCode) {
    WhenShown<TFormArroSc>([](TFormArroSc* w) {
        EXPECT_EQ(w->windowTitle(), "Arrotondamento: Prezzo");
        // Code 12 opens on the decimals page with the box ticked, RadioGroup2 on item 1 and
        // RadioGroup3 on item 2, the same choices that ComposingFromTheChoices turns back into 12.
        EXPECT_EQ(w->findChild<QTabWidget*>("PageControl1")->currentIndex(), 1);
        EXPECT_TRUE(w->findChild<QCheckBox*>("CheckBox1")->isChecked());
        EXPECT_EQ(Group(w, "RadioGroup2")->ItemIndex(), 1);  // due
        EXPECT_EQ(Group(w, "RadioGroup3")->Items(),
                  QStringList({"se diverse da zero", "quante ne servono", "sempre"}));
        EXPECT_EQ(Group(w, "RadioGroup3")->ItemIndex(), 2);  // sempre
        EXPECT_EQ(w->findChild<QLineEdit*>("Edit2")->text(), "1263,4264");
        w->findChild<QPushButton*>("BitBtn2")->click();  // Annulla
    });
    // Annulla returns the code the window was opened on.
    EXPECT_EQ(EditRoundingCode("Prezzo", 12), 12);

    WhenShown<TFormArroSc>([](TFormArroSc* w) {
        EXPECT_EQ(w->PageControl1->currentIndex(), 0);
        EXPECT_FALSE(w->CheckBox1->isChecked());
        EXPECT_EQ(w->RadioGroup1->ItemIndex(), 2);  // Decine
        EXPECT_EQ(w->RadioGroup4->ItemIndex(), 1);  // Con due zeri
        EXPECT_FALSE(w->Edit1->isVisible());
        EXPECT_TRUE(w->RadioGroup4->isVisible());
        // Closing the window with no button also returns the opening code, here 6.
        w->close();
    });
    EXPECT_EQ(EditRoundingCode("Qta", 6), 6);
}

TEST_F(RoundingEditorTest, ComposingFromTheChoices) {
    struct Case {
        bool decimals;
        int first;   // integer item or digits item
        int second;  // "Con due zeri" (0/1) or display item
        int expected;
    };
    const Case cases[] = {
        {false, 0, 0, 0},  {false, 1, 0, 1},  {false, 4, 0, 4},  {false, 1, 1, 5},  {false, 4, 1, 8},
        {true, 0, 0, 21},  {true, 0, 1, 22},  {true, 1, 0, 10},  {true, 1, 2, 12},  {true, 2, 1, 14},
        {true, 2, 3, 23},  {true, 3, 0, 16},  {true, 3, 3, 24},  {true, 4, 1, 26},  {true, 4, 3, 28},
        {true, 5, 0, 29},  {true, 5, 3, 32},
    };
    // Worked case: {true, 1, 2, 12} selects the decimals page, RadioGroup2 item 1 and RadioGroup3
    // item 2, giving 12. The case {false, 1, 1, 5} selects integer item 1 with "Con due zeri" and
    // gives 5.
    for (const Case& c : cases) {
        WhenShown<TFormArroSc>([c](TFormArroSc* w) {
            w->PageControl1->setCurrentIndex(c.decimals ? 1 : 0);  // the box follows the page
            if (c.decimals) {
                w->RadioGroup2->SetItemIndex(c.first);
                // Picking the digits resets the display item to 0, so RadioGroup3 must be set
                // after RadioGroup2 or the choice would be lost.
                EXPECT_EQ(w->RadioGroup3->ItemIndex(), 0);  // changing the digits picks the first item
                w->RadioGroup3->SetItemIndex(c.second);
            } else {
                w->RadioGroup1->SetItemIndex(c.first);
                w->RadioGroup4->SetItemIndex(c.second);
            }
            w->BitBtn1->click();
        });
        // Open on the other page's code, so that the page switch is what picks the kind.
        EXPECT_EQ(EditRoundingCode("x", c.decimals ? 3 : 17), c.expected) << c.first << "/" << c.second;
    }
}

TEST_F(RoundingEditorTest, StepOfAltro) {
    WhenShown<TFormArroSc>([](TFormArroSc* w) {
        EXPECT_EQ(w->RadioGroup1->ItemIndex(), 5);
        EXPECT_EQ(w->Edit1->text(), "5");
        EXPECT_TRUE(w->Edit1->isVisible());
        EXPECT_TRUE(w->Label2->isVisible());
        EXPECT_FALSE(w->RadioGroup4->isVisible());
        w->Edit1->clear();
        w->BitBtn1->click();
    });
    EXPECT_EQ(EditRoundingCode("x", -5), 0);  // an empty step reads as 0

    WhenShown<TFormArroSc>([](TFormArroSc* w) {
        w->Edit1->setText("abc");
        w->BitBtn1->click();
    });
    // A non-numeric step also reads as 0, and a message names the rejected text.
    EXPECT_EQ(EditRoundingCode("x", -5), 0);
    EXPECT_TRUE(messages.Contains("Valore numerico errato (abc)"));
}

TEST_F(RoundingEditorTest, ExampleFollowsTheChoices) {
    WhenShown<TFormArroSc>([this](TFormArroSc* w) {
        w->RadioGroup2->SetItemIndex(2);  // tre
        w->RadioGroup3->SetItemIndex(3);  // minimo due
        // Three digits turn the sample 1263,4264 into "1.263,426", with a dot between the
        // thousands.
        EXPECT_EQ(w->Edit3->text(), "1.263,426");
        w->PageControl1->setCurrentIndex(0);
        // Moving to page 0 unticks the box, because the box follows the page.
        EXPECT_FALSE(w->CheckBox1->isChecked());
        w->RadioGroup1->SetItemIndex(3);  // Centinaia
        w->RadioGroup4->SetItemIndex(1);  // Con due zeri
        EXPECT_EQ(w->Edit3->text(), "1.300,00");
        // A sample that is not a number empties the result and says so.
        w->Edit2->setText("12x");
        // Called directly so the example is recomputed from the invalid sample in Edit2.
        w->UpdateExample();
        EXPECT_TRUE(w->Edit3->text().isEmpty());
        EXPECT_TRUE(messages.Contains("Il numero dell'esempio \xE8 errato"));
        w->BitBtn2->click();
    });
    EXPECT_EQ(EditRoundingCode("x", 13), 13);
}

TEST_F(RoundingEditorTest, HelpOpensTheRoundingPage) {
    WhenShown<TFormArroSc>([](TFormArroSc* w) {
        // Nested inside the editor's callback so it catches the help window that BitBtn3 opens
        // while the editor is showing.
        WhenShown<TFormHelpHtml>([](TFormHelpHtml* help) {
            EXPECT_NE(help->currentPage.find("utilita/arrotondamenti.html"), std::string::npos) << help->currentPage;
            help->close();
        });
        w->BitBtn3->click();
        w->BitBtn2->click();
    });
    EditRoundingCode("x", 1);
    EXPECT_FALSE(Exists("Dati/Sys/Arg_Help.dat"));  // the page exists: nothing logged
}

TEST(RoundingCodesDescribe, Texts) {
    // -50 reads as an integer step of 50; positive codes name the kind, the digits and the display
    // choice.
    EXPECT_EQ(DescribeRoundingCode(-50), "Intero/di 50");
    EXPECT_EQ(DescribeRoundingCode(26), "Decimale/sei cifre/quante ne servono");
    EXPECT_EQ(DescribeRoundingCode(21), "Decimale/una cifra/se serve");
}

// ---- Grid sort dialog

class GridSortDialogTest : public testing_support::BaseFolderTest {
protected:
    // Row 0 titles, column 0 row numbers, column 1 the values.
    void Fill(const std::vector<std::string>& values) {
        // One extra row holds the titles: three values give a 4-row, 3-column grid.
        InitStringGrid(&grid, static_cast<int>(values.size()) + 1, 3);
        SetGridCell(&grid, 0, 0, "N.");
        SetGridCell(&grid, 0, 1, "Valore");
        SetGridCell(&grid, 0, 2, "Nota");
        for (size_t i = 0; i < values.size(); ++i) {
            SetGridCell(&grid, static_cast<int>(i) + 1, 0, std::to_string(i + 1));
            SetGridCell(&grid, static_cast<int>(i) + 1, 1, values[i]);
            SetGridCell(&grid, static_cast<int>(i) + 1, 2, "n" + std::to_string(i + 1));
        }
    }
    std::vector<std::string> Column(int col) const {
        std::vector<std::string> out;
        // Starts at row 1 so the title row is never part of the result.
        for (int r = 1; r < grid.rowCount(); ++r) out.push_back(GridCell(&grid, r, col));
        return out;
    }
    QTableWidget grid;
};

TEST_F(GridSortDialogTest, DialogProposesTheCallersChoicesAndSortsAutoDatesNewestFirst) {
    Fill({"15/01/2024", "01/02/2024", "03/12/2023"});
    WhenShown<archives::TFormTabOrd>([](archives::TFormTabOrd* w) {
        EXPECT_EQ(w->windowTitle(), "Ordina fatture");
        EXPECT_EQ(w->ComboBox1->count(), 3);
        EXPECT_EQ(w->ComboBox1->currentText(), "Valore");
        EXPECT_EQ(w->RadioGroup1->ItemIndex(), 2);  // Auto
        EXPECT_EQ(w->RadioGroup2->ItemIndex(), 3);  // Auto
        EXPECT_EQ(w->Label_Num->text(), "3 elementi da ordinare");
        EXPECT_FALSE(w->ProgressBar1->isVisible());
        EXPECT_EQ(w->Label_Descr->text(), QString(60, QChar('d')) + "...");
        w->BitBtn1->click();  // Ordina
    });
    // The 80-character description is cut to 60 characters plus "..." by the dialog.
    archives::SortGridDialog(&grid, "Ordina fatture", std::string(80, 'd'), 1, 1, 1, 0, 2, 2, 2, false);
    // Auto type recognises dates and auto order puts the newest first. Column 2 moves with its
    // rows, giving n2, n1, n3.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"01/02/2024", "15/01/2024", "03/12/2023"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));  // before FirstCol: never moves
    EXPECT_EQ(Column(2), (std::vector<std::string>{"n2", "n1", "n3"}));
}

TEST_F(GridSortDialogTest, TypeChoiceFromTheModes) {
    struct Case {
        int numericMode, dateMode, expected;
    };
    // Worked cases: numeric mode 1 alone gives item 1; date mode 1 gives item 2 even with numeric
    // mode 1; mode 2 in either gives item 3 (Auto); both 0 give item 0.
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 0, 3}, Case{0, 2, 3}}) {
        Fill({"b", "a"});
        archives::TFormTabOrd dialog;
        // Prepare is called on a dialog that is never shown, so only the proposed choices are
        // checked.
        dialog.Prepare(&grid, "", 1, 0, 1, 0, 1, c.numericMode, c.dateMode);
        EXPECT_EQ(dialog.RadioGroup2->ItemIndex(), c.expected) << c.numericMode << c.dateMode;
    }
}

TEST_F(GridSortDialogTest, ChosenColumnAndOrderAndClosingWithoutSorting) {
    Fill({"10", "9", "", "100"});
    WhenShown<archives::TFormTabOrd>([](archives::TFormTabOrd* w) {
        w->RadioGroup1->SetItemIndex(1);  // Crescente
        w->RadioGroup2->SetItemIndex(1);  // Numerica
        w->BitBtn1->click();
    });
    archives::SortGridDialog(&grid, "", "", 1, 0, 1, 0, 0, 0, 0, false);
    // A numeric ascending sort puts the empty cell first and orders 9, 10, 100 by value, not as
    // text.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"", "9", "10", "100"}));

    WhenShown<archives::TFormTabOrd>([](archives::TFormTabOrd* w) {
        w->ComboBox1->setCurrentIndex(2);
        w->RadioGroup1->SetItemIndex(0);  // Decrescente: would move the rows
        w->BitBtn2->click();              // Chiudi
    });
    archives::SortGridDialog(&grid, "", "", 1, 0, 1, 0, 0, 0, 0, false);
    // Chiudi closes without sorting, so the changed column and order are not applied.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"", "9", "10", "100"}));
}

TEST_F(GridSortDialogTest, SilentSortShowsTheWaitWindowAndOneRowIsLeftAlone) {
    Fill({"pera", "Mela", "banana"});
    // With true as the last argument no dialog is shown; only the wait window is recorded in
    // messages.shown. The ascending order ignores case: banana, Mela, pera.
    archives::SortJvGridDialog(&grid, "", "", 1, 0, 1, 0, 2, 2, 2, true);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"banana", "Mela", "pera"}));
    // Nothing is still waiting once the call returns: the wait window was taken down.
    EXPECT_FALSE(messages.waitShown);
    bool waited = false;
    for (const auto& e : messages.shown) waited = waited || (e.kind == "wait" && e.text == "Ordino Tabella");
    EXPECT_TRUE(waited);

    // One data row: never sorted, never written back (an edit after the copy survives).
    Fill({"x"});
    archives::SortGridDialog(&grid, "", "", 1, 0, 1, 0, 2, 2, 2, true);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"x"}));
}

TEST_F(GridSortDialogTest, ForcedDateSortKeepsCellsThatAreNotDates) {
    Fill({"15/01/2024", "da definire", "01/02/2024", ""});
    archives::SortGridDialog(&grid, "", "", 1, 0, 1, 0, 1, 0, 1, true);
    // Cells that are not dates come first, in their original order, followed by the dates in
    // ascending order.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"da definire", "", "15/01/2024", "01/02/2024"}));
}
