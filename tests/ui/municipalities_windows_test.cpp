/*
 * Tests the municipality lookup and the two dialogs it can open: the list of municipalities
 * (TFormAggCap) and the fiscal-code calculator (TFormCodFis). Each test writes two municipality
 * files into a fresh base folder. It then installs a driver lambda that receives the window, works
 * its controls and returns the dialog result in place of a user. Afterwards it checks what
 * LookUpMunicipality or OpenFiscalCodeCalculator returned and the globals they set.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "archives/municipality_fixture.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_codfis.h"
#include "platform/cp1252.h"
#include "support/test_support.h"

using namespace archives;
using testing_support::BuildMunicipalityFile;

class MunicipalityWindowsTest : public testing_support::BaseFolderTest {
protected:
    // Rebuilds both files every test, so a record rewritten by the save test is back to its
    // fixture value in the next one.
    void SetUp() override {
        BaseFolderTest::SetUp();
        ResetMunicipalityState();
        // A lookup with its second argument true reads this file; with false it reads Capcf02.cap,
        // as the removal before the "Atlantide" lookup shows.
        WriteFile("Altri/Cap2014.cap", BuildMunicipalityFile(testing_support::PostalRows()));
        WriteFile("Altri/Capcf02.cap", BuildMunicipalityFile(testing_support::CadastralRows()));
    }
    // Drivers are cleared so a later window never runs a lambda that captured this destroyed
    // fixture.
    void TearDown() override {
        SetAggCapTestDriver(nullptr);
        SetCodFisTestDriver(nullptr);
        BaseFolderTest::TearDown();
    }
    // Counts how often a list driver ran; zero proves the lookup answered without showing the
    // list.
    int windowsShown = 0;
};

TEST_F(MunicipalityWindowsTest, FoundNameOpensNoWindowAndBlankOrMissingFileGiveFalse) {
    SetAggCapTestDriver([this](TFormAggCap&) {
        ++windowsShown;
        return int(QDialog::Rejected);
    });
    // An exact name is answered without the list, and the phrase is kept upper-cased.
    EXPECT_TRUE(LookUpMunicipality("Sant'Angelo Lodigiano", true, false));
    EXPECT_EQ(MunicipalityCode, "26866");
    EXPECT_EQ(MunicipalityRegion, "LOMBARDIA");
    EXPECT_EQ(LastSearchPhrase, "SANT'ANGELO LODIGIANO");
    EXPECT_FALSE(LookUpMunicipality("   ", true, false));
    EXPECT_EQ(windowsShown, 0);
    // No file for the mode: no window either.
    QFile::remove(QString::fromStdString(Base() + "Altri/Capcf02.cap"));
    EXPECT_FALSE(LookUpMunicipality("Atlantide", false, false));
    EXPECT_EQ(windowsShown, 0);
}

TEST_F(MunicipalityWindowsTest, UnknownNameShowsTheListAndAPickSetsTheResults) {
    // "Napo" matches no name exactly, so the list opens.
    SetAggCapTestDriver([this](TFormAggCap& w) {
        ++windowsShown;
        EXPECT_EQ(w.windowTitle(), platform::ToQt("Elenco Comuni d'Italia"));
        // The record marked "A" is not listed; every other one is, the last included.
        EXPECT_EQ(w.ListedRowCount(), 8);
        EXPECT_EQ(w.StringGrid1->rowCount(), 8);
        EXPECT_FALSE(w.BitBtn3->isVisible());
        // A name the list lacks: said so, no row chosen for the user, "OK" unavailable until one is.
        EXPECT_EQ(w.CurrentListRow(), 0);
        EXPECT_FALSE(w.Label_NonTrovato->isHidden());
        EXPECT_NE(w.Label_NonTrovato->text().indexOf("\"Napo\" non"), -1) << w.Label_NonTrovato->text().toStdString();
        EXPECT_FALSE(w.BitBtn1->isEnabled());
        // Pick "NAPOLI" with Enter-equivalent OK.
        for (int r = 1; r <= w.ListedRowCount(); ++r)
            if (w.StringGrid1->item(r - 1, 1)->text() == "NAPOLI") w.SetCurrentListRow(r);
        EXPECT_TRUE(w.BitBtn1->isEnabled());
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(LookUpMunicipality("Napo", true, false));
    EXPECT_EQ(windowsShown, 1);
    EXPECT_EQ(MunicipalityName, "NAPOLI");
    EXPECT_EQ(MunicipalityCode, "80121");
    EXPECT_EQ(MunicipalityProvince, "NA");
    EXPECT_EQ(MunicipalityRegion, "CAMPANIA");

    // The second button cancels: the lookup gives false and clears the code found for the earlier
    // pick.
    SetAggCapTestDriver([](TFormAggCap& w) {
        w.BitBtn2->click();
        return w.result();
    });
    EXPECT_FALSE(LookUpMunicipality("Napo", true, false));
    EXPECT_EQ(MunicipalityCode, "");
}

// Once the list shows, every column is as wide as its widest text, title included, and they all fit in
// the window beside each other, whatever size the window had when the list was filled.
TEST_F(MunicipalityWindowsTest, ListColumnsFitTheirTexts) {
    int checked = 0;
    // Shown and processed first, so the widths measured are those of the laid-out window rather
    // than its size when filled.
    SetAggCapTestDriver([&](TFormAggCap& w) {
        w.show();
        QApplication::processEvents();
        const QFontMetrics cells(w.StringGrid1->font());
        int total = 0;
        for (int c = 0; c < 5; ++c) {
            int widest = QFontMetrics(w.StringGrid1->horizontalHeader()->font())
                             .horizontalAdvance(w.StringGrid1->horizontalHeaderItem(c)->text());
            for (int r = 0; r < w.StringGrid1->rowCount(); ++r)
                widest = std::max(widest, cells.horizontalAdvance(w.StringGrid1->item(r, c)->text()));
            // Strictly greater, so every text has some margin and none is clipped.
            EXPECT_GT(w.StringGrid1->columnWidth(c), widest) << "column " << c;
            total += w.StringGrid1->columnWidth(c);
            ++checked;
        }
        EXPECT_LE(total, w.StringGrid1->viewport()->width());
        w.BitBtn2->click();
        return w.result();
    });
    EXPECT_FALSE(LookUpMunicipality("Paris", true, false));
    // Proves the driver ran and checked all five columns.
    EXPECT_EQ(checked, 5);
}

TEST_F(MunicipalityWindowsTest, AlwaysShowPositionsAfterTheProbeAndSearchFindsAPhrase) {
    // The third argument true shows the list even when the probe finds the name.
    SetAggCapTestDriver([this](TFormAggCap& w) {
        ++windowsShown;
        // Found at the probe: the cursor stands on the next row.
        const MunicipalityRecord* record = w.RecordOfRow(w.CurrentListRow() - 1);
        EXPECT_TRUE(record && record->NameField().substr(0, 4) == "ROMA");
        // Queued answer to the search phrase the find button asks for.
        messages.inputs = {"reggio"};
        w.Button_trov->click();
        EXPECT_TRUE(w.Button_succ->isEnabled());
        EXPECT_EQ(w.StringGrid1->item(w.HitRow() - 1, 1)->text(), "REGGIO EMILIA-REGGIO NELL'EMILIA");
        // The hit row is painted green.
        EXPECT_EQ(w.StringGrid1->item(w.HitRow() - 1, 1)->background().color(), QColor(0, 242, 0));
        w.Button_succ->click();
        // No further hit: "next" is disabled and the hit row resets to 0.
        EXPECT_FALSE(w.Button_succ->isEnabled());
        EXPECT_EQ(w.HitRow(), 0);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(LookUpMunicipality("Roma", true, true));
    EXPECT_EQ(windowsShown, 1);
    // The search had found it before the window: those results stay.
    EXPECT_EQ(MunicipalityCode, "00118");
}

TEST_F(MunicipalityWindowsTest, SaveRowRewritesTheRecordShownInTheRow) {
    SetAggCapTestDriver([](TFormAggCap& w) {
        // Ticking CheckBox1 reveals the save button BitBtn3.
        w.CheckBox1->setChecked(true);
        EXPECT_FALSE(w.BitBtn3->isHidden());
        // The last listed row: "VECCHIO+COMUNE" (marked "A") sorts after it in the file.
        int row = 0;
        for (int r = 1; r <= w.ListedRowCount(); ++r)
            if (w.StringGrid1->item(r - 1, 1)->text() == "TORINO") row = r;
        EXPECT_GT(row, 0);
        w.SetCurrentListRow(row);
        // Column 3 holds the postal code of the row.
        w.StringGrid1->item(row - 1, 3)->setText("10100");
        w.BitBtn3->click();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(LookUpMunicipality("Xyz", true, false));
    // Without a driver the next lookup must succeed without any window, which it does because
    // "Torino" is found directly.
    SetAggCapTestDriver(nullptr);
    EXPECT_TRUE(LookUpMunicipality("Torino", true, false));
    EXPECT_EQ(MunicipalityCode, "10100");
    const std::string file = ReadFile("Altri/Cap2014.cap");
    // Still nine 56-byte records, so the save rewrote the record in place rather than appending
    // one.
    EXPECT_EQ(file.size(), 9u * 56);
    // The name is padded to 40 characters (6 + 34), followed by the province and the new code.
    EXPECT_NE(file.find("TORINO" + std::string(34, ' ') + "TO10100N  "), std::string::npos);
}

TEST_F(MunicipalityWindowsTest, CalculatorComputesAndReturnsTheCode) {
    SetAggCapTestDriver([this](TFormAggCap&) {
        ++windowsShown;
        return int(QDialog::Rejected);
    });
    SetCodFisTestDriver([](TFormCodFis& w) {
        EXPECT_EQ(w.windowTitle(), "Calcolo Codice Fiscale");
        EXPECT_EQ(w.Edit1->text(), "DE LUCA");
        EXPECT_EQ(w.Edit2->text(), "MARIO");
        EXPECT_EQ(w.Edit3->text(), "ROMA");
        EXPECT_EQ(w.StaticText1->text(), "-");
        // The birth year defaults to 1960 and the sex to male.
        EXPECT_EQ(w.SpinEdit3->value(), 1960);
        EXPECT_TRUE(w.RadioMale->isChecked());
        w.SpinEdit1->setValue(5);
        w.SpinEdit2->setValue(3);
        w.SpinEdit3->setValue(1980);
        w.RadioFemale->setChecked(true);
        w.BitBtn1->click();
        EXPECT_FALSE(w.BitBtn3->isHidden());
        // Only the first 15 characters are compared.
        EXPECT_EQ(w.ShownCode().substr(0, 15), "DLCMRA80C45H501");
        w.BitBtn3->click();
        return w.result();
    });
    std::string result;
    // "Roma" is found directly, so the list driver never runs; the result replaces "VECCHIO".
    OpenFiscalCodeCalculator("De Luca Mario", "Roma", "VECCHIO", true, result);
    EXPECT_EQ(result.size(), 16u);
    EXPECT_EQ(result.substr(0, 15), "DLCMRA80C45H501");
    EXPECT_EQ(windowsShown, 0);
}

TEST_F(MunicipalityWindowsTest, CalculatorUnknownPlaceLeavesCodeShortAndCloseReturnsDefault) {
    SetAggCapTestDriver([this](TFormAggCap&) {
        ++windowsShown;
        return int(QDialog::Rejected);
    });
    SetCodFisTestDriver([](TFormCodFis& w) {
        // "ATLANTIDE" is not found, so the list opens and is rejected. The code stops at 11
        // characters with no place part, and the button that returns it stays hidden.
        w.BitBtn1->click();
        EXPECT_TRUE(w.BitBtn3->isHidden());
        EXPECT_EQ(w.ShownCode(), "RSSMRA60A01");
        w.BitBtn2->click();
        return w.result();
    });
    std::string result;
    OpenFiscalCodeCalculator("ROSSI MARIO", "ATLANTIDE", "VECCHIO", true, result);
    // Closing returns the default passed in unchanged.
    EXPECT_EQ(result, "VECCHIO");
    EXPECT_EQ(windowsShown, 1);
}

TEST_F(MunicipalityWindowsTest, BrowseStartsFromMaAndPutsThePickedName) {
    SetAggCapTestDriver([](TFormAggCap& w) {
        for (int r = 1; r <= w.ListedRowCount(); ++r)
            if (w.StringGrid1->item(r - 1, 1)->text() == "MILANO") w.SetCurrentListRow(r);
        w.BitBtn1->click();
        return w.result();
    });
    SetCodFisTestDriver([](TFormCodFis& w) {
        // With no place given, browsing opens the list searched from "MA"; the pick fills Edit3.
        w.Button1->click();
        EXPECT_EQ(w.Edit3->text(), "MILANO");
        EXPECT_EQ(archives::LastSearchPhrase, "MA");
        return int(QDialog::Rejected);
    });
    std::string result;
    OpenFiscalCodeCalculator("", "", "X", false, result);
    // Rejecting the calculator leaves the default "X".
    EXPECT_EQ(result, "X");
}
