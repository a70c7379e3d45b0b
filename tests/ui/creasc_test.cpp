/*
 * Tests the window that builds a due-date code, driving it through a lambda installed with
 * SetCreaScTestDriver. Each lambda receives the open TFormCreaSc, clicks its controls and returns
 * the dialog result. BuildDueDateCode then writes either the accepted code or the initial code
 * into result. The last test reaches the same builder from the "Pagamenti" table window, by way of
 * its BitBtn_Scadenze button.
 */
#include <QCheckBox>
#include <QDate>
#include "core/ui/date_fields.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <QApplication>
#include <QTableWidget>
#include <QTimer>

#include "core/paths.h"
#include "core/two_column_table.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "documents/ui/tform_creasc.h"
#include "platform/file_find.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "support/test_support.h"

using namespace documents;

class CreaScTest : public testing_support::BaseFolderTest {
protected:
    void TearDown() override {
        // The driver is a global hook, and one lambda here captures a test's locals by reference,
        // so it is cleared before the next test can call it.
        SetCreaScTestDriver(nullptr);
        BaseFolderTest::TearDown();
    }
};

TEST_F(CreaScTest, CalcolaComposesTheCodeAndRiportaReturnsIt) {
    SetCreaScTestDriver([](TFormCreaSc& w) {
        EXPECT_EQ(w.windowTitle(), "Crea codice scadenze");
        EXPECT_TRUE(w.GroupBox1->isHidden());
        EXPECT_TRUE(w.BitBtn2->isHidden());
        w.findChild<QSpinBox*>("SpinEdit1")->setValue(2);
        w.findChild<RadioGroupBox*>("RadioGroup_Mese")->Button(1)->click();
        w.findChild<RadioGroupBox*>("RadioGroup4")->Button(1)->click();
        w.findChild<QPushButton*>("BitBtn3")->click();
        // BitBtn3 composes the code from the spin box and the two radio groups; only then do
        // GroupBox1 and BitBtn2 appear.
        EXPECT_EQ(w.Edit1->text(), "10102");
        EXPECT_FALSE(w.GroupBox1->isHidden());
        EXPECT_FALSE(w.BitBtn2->isHidden());
        w.DateTimePicker1->setDate(QDate(2019, 1, 15));
        EXPECT_EQ(w.findChild<QLabel*>("Label5")->text(), "31/03/2019 30/04/2019");
        w.findChild<QPushButton*>("BitBtn2")->click();
        return w.result();
    });
    std::string result;
    // Passing true lets BitBtn2 show, and clicking it returns the composed code; the third test
    // passes false and BitBtn2 stays hidden.
    BuildDueDateCode("3", true, result);
    EXPECT_EQ(result, "10102");
}

TEST_F(CreaScTest, NoDueDatesAndFineKeepTheInitialCode) {
    SetCreaScTestDriver([](TFormCreaSc& w) {
        w.CheckBox1->setChecked(true);
        w.RadioGroup1->Button(1)->click();
        EXPECT_TRUE(w.Panel2->isHidden());
        w.BitBtn3->click();
        EXPECT_EQ(w.Edit1->text(), "300");
        EXPECT_EQ(w.Label5->text(), "");
        // BitBtn1 closes without returning, so result keeps the initial "3" although "300" was
        // composed.
        w.BitBtn1->click();
        return w.result();
    });
    std::string result;
    BuildDueDateCode("3", true, result);
    EXPECT_EQ(result, "3");
}

TEST_F(CreaScTest, WithoutReturnRiportaNeverShows) {
    SetCreaScTestDriver([](TFormCreaSc& w) {
        w.BitBtn3->click();
        EXPECT_TRUE(w.BitBtn2->isHidden());
        w.Edit1->clear();
        EXPECT_TRUE(w.GroupBox1->isHidden());
        return int(QDialog::Rejected);
    });
    std::string result;
    BuildDueDateCode("102", false, result);
    EXPECT_EQ(result, "102");
}

TEST_F(CreaScTest, DueDateTableComposesTheCodeOfTheCurrentRowInTheBuilder) {
    const std::string table = core::TableFilePath("Pagamenti");
    ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(table)));
    ASSERT_TRUE(platform::WriteTextLines(table, {"300", "Rimessa diretta", "1101", "30 gg fm"}));
    int opened = 0;
    std::string composed;
    SetCreaScTestDriver([&](TFormCreaSc& w) {
        ++opened;
        w.CheckBox1->setChecked(false);
        w.findChild<QSpinBox*>("SpinEdit1")->setValue(2);
        w.findChild<QPushButton*>("BitBtn3")->click();
        composed = platform::FromQt(w.Edit1->text());
        w.BitBtn2->click();
        return w.result();
    });
    // OpenTableWindow blocks in its own loop and returns no handle to its window, so a queued call
    // finds the visible table window among the top-level widgets and drives it.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* w = dynamic_cast<core::TFormTabell*>(top);
            if (!w || !w->isVisible()) continue;
            w->BitBtn_Modifica->click();
            // Row 2 holds "1101" from the file written above; the builder's code replaces it,
            // which the EXPECT_NE confirms.
            w->StringGrid1_Vis->setCurrentCell(2, 0);
            w->BitBtn_Scadenze->click();
            EXPECT_EQ(core::GridCell(w->StringGrid1_Vis, 2, 0), composed);
            EXPECT_NE(composed, "1101");
            w->BitBtn2->click();
            return;
        }
        ADD_FAILURE() << "table window not shown";
    });
    std::string result;
    core::OpenTableWindow("Pagamenti", "", "Pagamenti", "", true, true, true, -1, result);
    EXPECT_EQ(opened, 1);
}
