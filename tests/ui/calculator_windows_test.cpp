// The calculator, the date calculator and the interest calculator driven as the user works them:
// keypad, expression line, tape, memory, the values they hand back, and what they keep for next time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include "core/ui/date_fields.h"
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "admin/calculator.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_calc.h"
#include "admin/ui/tform_calcdate.h"
#include "admin/ui/tform_calcin.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "support/test_support.h"

namespace {

using namespace admin;

using platform::S;

// The fixture adds a pinned date, calculator settings and message capture to BaseFolderTest. Each
// test installs a driver that acts on the window in place of the user, then calls the Run function
// and checks what came back and what was saved.
class CalculatorWindowsTest : public testing_support::BaseFolderTest {
protected:
    // The base setup runs first. Today becomes 15/03/2018, which the date calculator later shows
    // as the starting end date in difference mode.
    void SetUp() override {
        BaseFolderTest::SetUp();
        core::SetTodayAndFormatVersion(15, 3, 2018);
        // With this set, the scientific keys are visible; the second test clears it and sees
        // Buttons[38] hidden.
        core::CalculatorOption = true;
        // Two decimals, which is why 12,5*3 shows as "37,50".
        core::CalculatorDecimalsChoice = 2;
        // Total() formats with this code, so expected totals follow whatever format a test sets.
        core::DocumentTotalsFormatCode = 12;
        // Messages are recorded in messages.shown rather than blocking, and answers are taken from
        // messages.answers.
        testing_support::ShowEveryMessage();
    }
    // Returns the recorded message texts in the order they were shown.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& m : messages.shown) out.push_back(m.text);
        return out;
    }
    // For each character, scans buttons 1 to 37 and clicks the first whose KeyText is that
    // character. A character with no matching key is skipped silently, and keys above 37 are never
    // pressed this way.
    static void Press(TFormCalc& w, const std::string& keys) {
        for (char k : keys) {
            for (int b = 1; b <= 37; ++b) {
                if (TFormCalc::KeyText(b) == std::string(1, k)) {
                    w.Buttons[size_t(b)]->click();
                    break;
                }
            }
        }
    }
    // Return in the expression line evaluates it, as a press of "=" does.
    static void Enter(TFormCalc& w, const QString& expression) {
        w.ComboBox1->setEditText(expression);
        QTest::keyClick(w.ComboBox1, Qt::Key_Return);
    }
    // Reads DocumentTotalsFormatCode at call time, not at fixture setup.
    static std::string Total(double value) { return core::FormatNumber(core::DocumentTotalsFormatCode, false, value); }
};

TEST_F(CalculatorWindowsTest, ComputationsGoOnTheTapeThatSurvivesTheRun) {
    // The driver's return value stands for how the dialog closed. Rejected here means nothing is
    // handed back.
    SetCalcTestDriver([&](TFormCalc& w) {
        EXPECT_EQ(S(w.windowTitle()), "Calcolatrice");
        EXPECT_TRUE(w.BitBtn2->isHidden());  // nothing to hand back
        EXPECT_TRUE(w.Memo1->isHidden());    // no tape yet
        // The comma is the decimal separator, and each character goes through its own keypad
        // button.
        Press(w, "12,5*3");
        EXPECT_EQ(S(w.ComboBox1->currentText()), "12,5*3");
        w.Buttons[17]->click();  // "="
        EXPECT_EQ(S(w.Edit2->text()), "37,50");
        EXPECT_FALSE(w.Memo1->isHidden());
        // The unbalanced parenthesis is an error: the result shows 0, the message is recorded, and
        // the tape gets an extra error line.
        Enter(w, "(1+2");
        EXPECT_EQ(S(w.Edit2->text()), "0");  // two decimals, none for a whole number
        Enter(w, "12,5*3");  // computed twice, listed once
        // The two distinct expressions are "12,5*3" and "(1+2".
        EXPECT_EQ(w.ComboBox1->count(), 2);
        return int(QDialog::Rejected);
    });
    // Seeded with "start" to prove a run opened without the return flag clears the result rather
    // than leaving it alone.
    std::string result = "start";
    EXPECT_FALSE(RunCalculator("", false, result));
    EXPECT_EQ(result, "");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Errore: Formula.\nmanca \")\""});
    // Every evaluation made with "=" or Return is appended, even a repeated one. A failed formula
    // is followed by its own error line.
    const std::vector<std::string> tape = {"12,5*3=37,50", "(1+2=0", ">>> Errore >>> manca \")\"", "12,5*3=37,50"};
    std::vector<std::string> lines;
    // ASSERT so that a missing tape file stops the test before the comparison.
    ASSERT_TRUE(platform::ReadTextLines(CalculatorTapePath(), lines));
    EXPECT_EQ(lines, tape);

    // The next opening shows it; "Cancella" empties it, and the empty tape is written at closing.
    SetCalcTestDriver([&](TFormCalc& w) {
        EXPECT_FALSE(w.Memo1->isHidden());
        EXPECT_EQ(S(w.Memo1->toPlainText()), "12,5*3=37,50\n(1+2=0\n>>> Errore >>> manca \")\"\n12,5*3=37,50");
        // Label3 acts as the "Cancella" link; once the tape is empty it is hidden again.
        w.Label3->click();
        EXPECT_TRUE(w.Memo1->isHidden());
        return int(QDialog::Rejected);
    });
    RunCalculator("", false, result);
    // The file is kept but written with zero bytes.
    EXPECT_TRUE(platform::FileExists(CalculatorTapePath()));
    EXPECT_EQ(platform::FileSize(CalculatorTapePath()), 0);
}

TEST_F(CalculatorWindowsTest, DecimalsMemoryAndValuesPutIntoTheExpression) {
    // Both settings are changed before the run so the window opens from them; they are saved back
    // at closing.
    core::CalculatorOption = false;
    core::CalculatorDecimalsChoice = 1;
    SetCalcTestDriver([&](TFormCalc& w) {
        // The keypad without the scientific keys; one decimal as remembered.
        EXPECT_TRUE(w.Buttons[38]->isHidden());
        EXPECT_TRUE(w.ComboBox_fa->isHidden());
        // A nonzero remembered decimals choice opens with the box ticked.
        EXPECT_TRUE(w.CheckBox2->isChecked());
        EXPECT_EQ(S(w.ComboBox_dec->currentText()), " 1 cifra");
        // Ticking reveals the scientific keys at once, and at closing sets CalculatorOption back
        // to true.
        w.CheckBox1->setChecked(true);
        EXPECT_FALSE(w.Buttons[38]->isHidden());
        w.ComboBox_fa->setCurrentIndex(13);  // SQRT
        // Button_Rip inserts the chosen function with its opening parenthesis; "2)" completes it
        // to "SQRT(2)".
        w.Button_Rip->click();
        Press(w, "2)");
        EXPECT_EQ(S(w.ComboBox1->currentText()), "SQRT(2)");

        // With one decimal chosen, 1234,5 shows in format 21.
        Enter(w, "1234,5");
        EXPECT_EQ(S(w.Edit2->text()), core::FormatNumber(21, false, 1234.5));
        w.ComboBox1->setEditText("2+");
        // After an expression ending in an operator, the last result is appended. After "2+3",
        // which ends in an operand, it replaces the text.
        w.SpeedButton1->click();
        EXPECT_EQ(S(w.ComboBox1->currentText()), "2+1234,5");
        w.ComboBox1->setEditText("2+3");
        w.SpeedButton1->click();
        EXPECT_EQ(S(w.ComboBox1->currentText()), "1234,5");

        // Memory: "Mc" and "Rm" only while it holds a value.
        EXPECT_FALSE(w.SpeedButton5->isEnabled());
        // Two presses of SpeedButton2 and one of SpeedButton3 leave the memory at 1234.5, the last
        // result.
        w.SpeedButton2->click();
        w.SpeedButton2->click();
        w.SpeedButton3->click();
        EXPECT_DOUBLE_EQ(w.Memory(), 1234.5);
        EXPECT_TRUE(w.SpeedButton5->isEnabled());
        w.ComboBox1->setEditText("2*");
        // The memory value is inserted after the trailing operator.
        w.SpeedButton5->click();
        EXPECT_EQ(S(w.ComboBox1->currentText()), "2*1234,5");
        // Clearing the memory disables the button that cleared it.
        w.SpeedButton4->click();
        EXPECT_FALSE(w.SpeedButton4->isEnabled());

        // Not ticked: an integer; two decimals: 10/4 is 2,50.
        Enter(w, "10/4");
        // Unticking hides the decimals list, and the result is redrawn in format 1 without a new
        // evaluation.
        w.CheckBox2->setChecked(false);
        EXPECT_TRUE(w.ComboBox_dec->isHidden());
        EXPECT_EQ(S(w.Edit2->text()), core::FormatNumber(1, false, 2.5));
        w.CheckBox2->setChecked(true);
        // Index 2 selects two decimals, so 2.5 becomes "2,50".
        w.ComboBox_dec->setCurrentIndex(2);
        EXPECT_EQ(S(w.Edit2->text()), "2,50");
        // The box is left unticked so that closing saves a choice of 0.
        w.CheckBox2->setChecked(false);
        // SpeedButton6 empties the expression line.
        w.SpeedButton6->click();
        EXPECT_EQ(S(w.ComboBox1->currentText()), "");
        return int(QDialog::Rejected);
    });
    std::string result;
    RunCalculator("", false, result);
    EXPECT_TRUE(core::CalculatorOption);
    EXPECT_EQ(core::CalculatorDecimalsChoice, 0);  // not ticked at closing
}

TEST_F(CalculatorWindowsTest, RiportaHandsTheResultBackAndAsksOnAnError) {
    SetCalcTestDriver([&](TFormCalc& w) {
        // "Riporta" is shown only when the run was asked to hand a value back.
        EXPECT_FALSE(w.BitBtn2->isHidden());
        EXPECT_EQ(S(w.ComboBox1->currentText()), "10+5,25");
        EXPECT_EQ(S(w.Edit2->text()), "15,25");  // evaluated at once, not written on the tape
        EXPECT_TRUE(w.Memo1->isHidden());
        w.ComboBox1->setEditText("(1+");
        // The invalid formula triggers the "Confermi uscita?" question; answering No keeps the
        // window open.
        messages.answers = {core::AnswerNo};
        w.BitBtn2->click();
        EXPECT_FALSE(w.Returned());
        w.ComboBox1->setEditText("3*3");
        // A valid formula returns without asking, and 3*3 hands back "9" with no decimals.
        w.BitBtn2->click();
        EXPECT_TRUE(w.Returned());
        return int(QDialog::Accepted);
    });
    std::string result;
    EXPECT_TRUE(RunCalculator("10+5,25", true, result));
    EXPECT_EQ(result, "9");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Errore formula: manca \")\" Confermi uscita?"});
    // Neither the first evaluation nor the ones made by "Riporta" are written, so no tape file
    // exists.
    EXPECT_FALSE(platform::FileExists(CalculatorTapePath()));

    // Closed without "Riporta": the caller's text comes back.
    SetCalcTestDriver([](TFormCalc& w) {
        w.ComboBox1->setEditText("7*7");
        // BitBtn3 closes without returning, so the caller's "12" is left in place.
        w.BitBtn3->click();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(RunCalculator("12", true, result));
    EXPECT_EQ(result, "12");
}

TEST_F(CalculatorWindowsTest, InterestTotalComesBackThroughTheCalculator) {
    core::DocumentTotalsFormatCode = 12;
    int dateCalculators = 0;
    SetCalcDateTestDriver([&](TFormCalcDate& w) {
        ++dateCalculators;
        // The date window opened through the calculator's "Date" button has no return button.
        EXPECT_TRUE(w.BitBtn2->isHidden());  // opened from the calculator, nothing returns
        return int(QDialog::Rejected);
    });
    SetCalcInTestDriver([&](TFormCalcIn& w) {
        EXPECT_EQ(S(w.windowTitle()), "Calcolo degli interessi");
        // The capital comes from the calculator's text "1000", shown in format 10; the tick and
        // the rate of 5 are defaults.
        EXPECT_EQ(S(w.Edit1_Cap->text()), core::FormatNumber(10, false, 1000));
        EXPECT_TRUE(w.CheckBox1->isChecked());
        EXPECT_EQ(S(w.Edit2_Int->text()), "5");
        // 2020 is a leap year: 366 + 365 = 731 days, which makes 2 years.
        w.DateTimePicker1->setDate(QDate(2020, 1, 1));
        w.DateTimePicker2->setDate(QDate(2022, 1, 1));
        w.Edit2_Int->setText("10");
        // Ticked: 1000 × 1.1 × 1.1 = 1210, so 210 of interest. Unticked: 1000 × 0.10 × 2 = 200, so
        // 1200.
        w.Button36->click();
        EXPECT_EQ(S(w.Label5_NumGG->text()), "731 giorni");
        EXPECT_EQ(S(w.Label5_NumAA->text()), "(2 anni)");
        EXPECT_EQ(S(w.Edit4_TotCap->text()), Total(1210));
        EXPECT_EQ(S(w.Edit3_TotInt->text()), Total(210));
        w.CheckBox1->setChecked(false);
        w.Button36->click();
        EXPECT_EQ(S(w.Edit4_TotCap->text()), Total(1200));
        // The interest window's "Riporta" passes 1200 through to the calculator, which returns it
        // to RunCalculator's caller.
        w.JvXPButton1->click();  // "Riporta"
        return int(QDialog::Accepted);
    });
    SetCalcTestDriver([&](TFormCalc& w) {
        // The date window is opened first and closed; then the interest window is opened from the
        // same calculator.
        w.JvXPButton1->click();  // "Date"
        w.JvXPButton4->click();  // "Interessi"
        return int(QDialog::Accepted);
    });
    std::string result;
    EXPECT_TRUE(RunCalculator("1000", true, result));
    EXPECT_EQ(result, Total(1200));
    EXPECT_EQ(dateCalculators, 1);
    // The check box and the rate are kept; the dates for this run.
    EXPECT_FALSE(core::DateCalculatorOption);
    EXPECT_DOUBLE_EQ(core::DateCalculatorValue, 10);
    // A later run in the same test reopens with the dates just used.
    SetCalcInTestDriver([&](TFormCalcIn& w) {
        EXPECT_EQ(w.DateTimePicker1->date(), QDate(2020, 1, 1));
        EXPECT_EQ(w.DateTimePicker2->date(), QDate(2022, 1, 1));
        EXPECT_FALSE(w.CheckBox1->isChecked());
        // Capital that is not a number raises "Dati numerici errati" and zeroes the totals.
        w.Edit1_Cap->setText("mille");
        w.Button36->click();
        EXPECT_EQ(S(w.Edit4_TotCap->text()), Total(0));
        return int(QDialog::Rejected);
    });
    bool returned = true;
    // A rejected close reports nothing returned and leaves the caller's "500".
    RunInterestCalculator(returned, "500", result);
    EXPECT_FALSE(returned);
    EXPECT_EQ(result, "500");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Errore: Dati numerici errati"});
}

TEST_F(CalculatorWindowsTest, DateCalculatorAddsAndReturnsTheDate) {
    SetCalcDateTestDriver([&](TFormCalcDate& w) {
        EXPECT_EQ(S(w.windowTitle()), "Calcola date");
        // "Data" mode with the remembered unit (months) and quick amount (6).
        EXPECT_EQ(S(w.Label3->text()), "+ Mesi");
        EXPECT_EQ(S(w.Label5->text()), "Data finale");
        EXPECT_EQ(S(w.Button1n->text()), "Calcola data finale");
        EXPECT_EQ(S(w.RadioGroup3->title()), " Somma Mesi ");
        EXPECT_EQ(S(w.Edit2->text()), "6");
        EXPECT_EQ(S(w.BitBtn2->text()), "Calcola e riporta");
        EXPECT_TRUE(w.Button_Canc->isHidden());
        // Choosing index 0 in RadioGroup3 puts 1 in the amount.
        w.RadioGroup3->SetItemIndex(0);
        EXPECT_EQ(S(w.Edit2->text()), "1");
        w.Button1n->click();
        // 31/01/2019 plus one month runs past February's 28 days by 3, giving 03/03/2019. Panel3
        // keeps the start date.
        EXPECT_EQ(S(w.Edit3->text()), "03/03/2019");
        EXPECT_EQ(S(w.Panel3->text()), "31/01/2019");
        // A start that is no date: the message, no result, the window stays.
        w.Edit1->setText("12/ab/2019");
        // An unreadable start raises the error, clears the result and does not return.
        w.BitBtn2->click();
        EXPECT_FALSE(w.Returned());
        EXPECT_EQ(S(w.Edit3->text()), "");
        w.Edit1->setText("10/01/2019");
        w.Edit2->setText("1,5");
        // 10/01/2019 with 1,5 gives 26/02/2019, the value RunDateCalculator hands back.
        w.BitBtn2->click();  // computes, then returns
        EXPECT_TRUE(w.Returned());
        return int(QDialog::Accepted);
    });
    std::string result;
    EXPECT_TRUE(RunDateCalculator("31/01/2019", true, false, result));
    EXPECT_EQ(result, "26/02/2019");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Errore: Data \"12/ab/2019\" errata", "Errore: Data errata"}));
    // Both settings are read after closing, so they reflect what the window saved.
    EXPECT_EQ(core::DateCalculatorSetting1, 2);
    EXPECT_EQ(core::DateCalculatorSetting2, 0);
}

TEST_F(CalculatorWindowsTest, DifferencesAndTheCalendar) {
    SetCalcDateTestDriver([&](TFormCalcDate& w) {
        // June 2014 begins on a Sunday: the 1st in the first week's "Dom" row, Monday 30 in the sixth week.
        EXPECT_EQ(S(w.Panel1->text()), "Giugno");
        EXPECT_EQ(S(w.Panel2->text()), "2014");
        // GridCell takes the column and then the row. Row 0 holds the day names and column 6 is
        // Sunday.
        EXPECT_EQ(core::GridCell(w.StringGrid1, 6, 0), "Dom");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 6, 1), "1");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 0, 6), "30");
        // The Monday before 1 June belongs to May and is left blank.
        EXPECT_EQ(core::GridCell(w.StringGrid1, 0, 1), "");
        // ClickDay takes the row and then the column. With no end field in use, the click fills
        // the start date.
        w.ClickDay(1, 6);
        EXPECT_EQ(S(w.Edit1->text()), "01/06/2014");
        EXPECT_EQ(S(w.Panel3->text()), "01/06/2014");

        // Difference mode: the end date starts as today; days between in the chosen unit.
        w.RadioGroup2->SetItemIndex(0);
        // RadioGroup1 index 1 switches to difference mode; RadioGroup2 index 0 gives the days
        // unit.
        w.RadioGroup1->SetItemIndex(1);
        EXPECT_EQ(S(w.Label3->text()), "alla Data");
        EXPECT_EQ(S(w.Label5->text()), "Giorni");
        EXPECT_EQ(S(w.Button1n->text()), "Calcola N\xB0 Giorni");
        EXPECT_EQ(S(w.Edit2->text()), "15/03/2018");
        EXPECT_TRUE(w.RadioGroup3->isHidden());
        // After leaving the end date, a click on the calendar fills it.
        w.Edit2->setText("1/7/14");
        // Leaving the field expands "1/7/14" to the full "01/07/2014" form.
        emit w.Edit2->editingFinished();
        EXPECT_EQ(S(w.Edit2->text()), "01/07/2014");
        w.ClickDay(2, 0);  // Monday 2 June
        EXPECT_EQ(S(w.Edit2->text()), "02/06/2014");
        w.Button1n->click();
        // 1 June to 2 June is 1 day.
        EXPECT_EQ(S(w.Edit3->text()), "1");
        w.Edit1->setText("15/01/2020");
        w.Edit2->setText("10/03/2020");
        w.RadioGroup2->SetItemIndex(2);
        // 15/01/2020 to 10/03/2020 is 16 + 29 + 10 = 55 days, shown as 1,84 in the unit at index
        // 2.
        w.Button1n->click();
        EXPECT_EQ(S(w.Edit3->text()), "1,84");

        // The month arrows: December, then the next year's January.
        w.UpDown2->setValue(12);
        // Going past 12 wraps to January, and the year moves from 2020 to 2021.
        w.UpDown2->setValue(13);
        EXPECT_EQ(S(w.Panel1->text()), "Gennaio");
        EXPECT_EQ(S(w.Panel2->text()), "2021");
        // October 1582 has no weekdays: the calendar stays where it was.
        w.Edit1->setText("15/11/1582");
        emit w.Edit1->editingFinished();
        EXPECT_EQ(S(w.Panel1->text()), "Novembre");
        // The move to October is refused, the message is recorded, and the arrow is set back to
        // 11.
        w.UpDown2->setValue(10);
        EXPECT_EQ(S(w.Panel1->text()), "Novembre");
        EXPECT_EQ(w.UpDown2->value(), 11);
        return int(QDialog::Rejected);
    });
    std::string result;
    // The third argument false opens the computing mode. The rejected close returns false and
    // leaves the start text.
    EXPECT_FALSE(RunDateCalculator("05/06/2014", false, false, result));
    EXPECT_EQ(result, "05/06/2014");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Errore: Periodo indefinito"});
    EXPECT_EQ(core::DateCalculatorSetting1, 2);
}

TEST_F(CalculatorWindowsTest, PickerReturnsTheChosenDateOrNone) {
    // Each case pairs a driver action with the return flag and the result text it must produce.
    struct Case {
        const char* what;
        std::function<int(TFormCalcDate&)> act;
        bool returned;
        std::string result;
    } cases[] = {
        {"a day picked",
         [](TFormCalcDate& w) {
             w.ClickDay(1, 2);  // Wednesday 1 May 2019
             w.BitBtn2->click();
             return int(QDialog::Accepted);
         },
         true, "01/05/2019"},
        {"a double click on a day",
         [](TFormCalcDate& w) {
             // The expected result for this case is the date the picker opened with.
             emit w.StringGrid1->cellDoubleClicked(3, 1);
             return int(QDialog::Accepted);
         },
         true, "05/05/2019"},
        {"the close box", [](TFormCalcDate& w) { return w.reject(), int(QDialog::Rejected); }, false, "05/05/2019"},
        {"Cancella data",
         [](TFormCalcDate& w) {
             // "Cancella data" returns true with an empty date.
             w.Button_Canc->click();
             return int(QDialog::Accepted);
         },
         true, ""},
    };
    for (const Case& c : cases) {
        // Opened as a picker, the window hides its computing panel and offers "Riporta data" and
        // "Cancella data".
        SetCalcDateTestDriver([&](TFormCalcDate& w) {
            EXPECT_TRUE(w.findChild<QWidget*>("PanelCalcolo")->isHidden()) << c.what;
            EXPECT_EQ(S(w.BitBtn2->text()), "Riporta data");
            EXPECT_FALSE(w.Button_Canc->isHidden());
            return c.act(w);
        });
        std::string result;
        EXPECT_EQ(RunDateCalculator("05/05/2019", false, true, result), c.returned) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

}  // namespace
