// Dates that do not exist typed as a user types them into the program's date fields, reached from the main
// menu: the invoice's date in its header, a date field of a client, the due date of an invoice and the
// range of the invoice summary. Each refuses "31/02/2026" with the error that names the field and keeps
// the date it held; none turns it into another day. A day picked from a field's calendar is taken.
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "archives/ui/tform_inser.h"
#include "core/ui/window_kit.h"
#include "documents/ui/tform_mfat3.h"
#include "program_fixture.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::TypeAndConfirm;

namespace {

constexpr char kImpossible[] = "31/02/2026";
const std::string kWhy = "\" errata nel campo \"";

class DateFieldsTest : public testing_support::ProgramTest {
protected:
    // The date field of the window on top, its text typed over with the keyboard and Return pressed; the
    // date it holds before and after, and the text it shows after.
    static void TypeOverDate(const char* name, QDate& before, QDate& after, QString& shown,
                             const char* typed = kImpossible) {
        QWidget* field = ActiveModalWindow()->findChild<QWidget*>(name);
        ASSERT_NE(field, nullptr) << name;
        before = field->property("date").toDate();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        after = field->property("date").toDate();
        shown = field->property("text").toString();
    }
    // "Fatture > Nuova" for the first client: `inHeader` runs in the header window and, once `until`
    // holds, its title is kept in `title`; the lines window is left without saving.
    void InNewInvoiceHeader(const std::function<void()>& inHeader, QString& title,
                            const std::function<bool()>& until = [] { return true; }) {
        AddClient({{1, "Rossi Mario Srl"}});
        script.WaitForWindow("TFormNumFat")
            .Do([] { ClickButton("BitBtn1"); })
            .WaitForWindow("FormRicer")
            .Do([] { ClickButton("BitBtn3"); })
            .WaitForWindow("TFormMfat1")
            .Do(inHeader)
            .Then(until)
            .Do([&title] {
                title = ActiveModalWindow()->windowTitle();
                ClickButton("BitBtn3");  // "Dettaglio"
            })
            .WaitForWindow("TFormMfat3")
            .Do([this] {
                script.Answers().push_back(core::AnswerNo);  // "Vuoi salvare le modifiche"
                Child<QPushButton>(ActiveModalWindowOf<TFormMfat3>(), "BitBtn1")->click();
            });
        RunMenuCommand("&Fatture > Nuova");
        EXPECT_TRUE(script.Finished());
    }
    static std::string Refusal(const std::string& field) {
        return std::string("Data \"") + kImpossible + kWhy + field + "\": febbraio 2026 ha 28 giorni";
    }
};

}  // namespace

// The invoice's date in its header window: refused, and the header keeps the date proposed; the document
// is not marked changed.
TEST_F(DateFieldsTest, TheInvoiceDateRefusesADayThatDoesNotExist) {
    QDate before, after;
    QString shown, title;
    InNewInvoiceHeader([&] { TypeOverDate("DateTimePicker1", before, after, shown); }, title,
                       [this] { return script.SawMessage(Refusal("Data documento")); });
    EXPECT_TRUE(before.isValid());
    EXPECT_EQ(after, before);
    EXPECT_EQ(shown, before.toString("dd/MM/yyyy"));
    EXPECT_FALSE(title.contains("[modific.]")) << "a refused date changes nothing: " << title.toStdString();
}

// A date the header takes is a change of the document, told in the title.
TEST_F(DateFieldsTest, AnInvoiceDateTakenMarksTheHeaderModified) {
    QDate before, taken;
    QString shown, title;
    InNewInvoiceHeader([&] { TypeOverDate("DateTimePicker1", before, taken, shown, "15/03/2026"); }, title);
    EXPECT_EQ(taken, QDate(2026, 3, 15));
    EXPECT_TRUE(title.contains("15/03/2026 di Rossi Mario Srl [modific.]")) << title.toStdString();
}

// A date field of a client ("Data Ultima Fornitura") keeps the date typed before.
TEST_F(DateFieldsTest, AClientsDateKeepsItsDate) {
    std::string clientDate;
    script.WaitForWindow("TFormInser").Do([&] {
        auto* inser = ActiveModalWindowOf<archives::TFormInser>();
        int row = -1;
        for (int r = 0; r < inser->StringGridk2->rowCount(); ++r)
            if (core::GridCell(inser->StringGridk2, r, 1) == "Data Ultima Fornitura") row = r;
        ASSERT_GE(row, 0);
        EXPECT_TRUE(TypeAndConfirm(inser->StringGridk2, row, 2, "15/01/2026"));
        EXPECT_TRUE(TypeAndConfirm(inser->StringGridk2, row, 2, kImpossible));
        clientDate = core::GridCell(inser->StringGridk2, row, 2);
        script.Answers().push_back(core::AnswerNo);  // "Salvare le modifiche"
        inser->BitBtn_Esci->click();
    });
    RunMenuCommand("&Clienti > Nuovo");
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(script.SawMessage(Refusal("Data Ultima Fornitura")));
    EXPECT_EQ(clientDate.substr(0, 6), "15/01/");
}

// A due date typed in the lines window of a new invoice keeps its date.
TEST_F(DateFieldsTest, ADueDateKeepsItsDate) {
    AddClient({{1, "Rossi Mario Srl"}});
    std::string dueDate;
    ToNewInvoiceLines(script);
    script.Do([&] {
        QTableWidget* due = Child<QTableWidget>(ActiveModalWindowOf<TFormMfat3>(), "JvSg_scad");
        EXPECT_TRUE(TypeAndConfirm(due, 1, 2, "15/03/2026"));
        EXPECT_TRUE(TypeAndConfirm(due, 1, 2, kImpossible));
        dueDate = core::GridCell(due, 1, 2);
        script.Answers().push_back(core::AnswerNo);  // "Vuoi salvare le modifiche"
        Child<QPushButton>(ActiveModalWindowOf<TFormMfat3>(), "BitBtn1")->click();
    });
    RunMenuCommand("&Fatture > Nuova");
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(script.SawMessage(Refusal("Data scadenza")));
    EXPECT_EQ(dueDate, "15/03/2026");
}

// The range of "Fatture > Riepilogo": the first date refuses the day and keeps the one proposed.
TEST_F(DateFieldsTest, TheSummaryRangeRefusesADayThatDoesNotExist) {
    QDate before, after;
    QString shown;
    script.WaitForWindow("TFormRiepDt")
        .Do([&] { TypeOverDate("DateTimePicker1", before, after, shown); })
        .Then([&] { return script.SawMessage(Refusal("dalla data")); })
        .Do([] { ClickButton("BitBtn2"); });  // "Annulla"
    RunMenuCommand("&Fatture > &Riepilogo");
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(before.isValid());
    EXPECT_EQ(after, before);
    EXPECT_EQ(shown, before.toString("dd/MM/yyyy"));
}

// The calendar button of a date field: the month is shown in Italian, and the day clicked becomes the
// field's date.
TEST_F(DateFieldsTest, TheCalendarButtonPicksADay) {
    QDate picked;
    QString month;
    script.WaitForWindow("TFormRiepDt").Do([&] {
        QWidget* field = ActiveModalWindow()->findChild<QWidget*>("DateTimePicker1");
        ASSERT_NE(field, nullptr);
        auto* button = field->findChild<QAction*>("ScegliData");
        ASSERT_NE(button, nullptr);
        button->trigger();
        QCalendarWidget* calendar = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!calendar && w->isVisible()) calendar = w->findChild<QCalendarWidget*>("Calendario");
        ASSERT_NE(calendar, nullptr);
        month = calendar->locale().standaloneMonthName(2);
        emit calendar->clicked(QDate(2026, 2, 27));
        picked = field->property("date").toDate();
        ClickButton("BitBtn2");  // "Annulla"
    });
    RunMenuCommand("&Fatture > &Riepilogo");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(month, "febbraio");
    EXPECT_EQ(picked, QDate(2026, 2, 27));
}
