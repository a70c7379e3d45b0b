/*
 * Builds and runs the date calculator dialog. In one mode it adds days, weeks, months or years to
 * a start date; in the other it counts those units between two dates, and a month calendar beside
 * it follows the start date. RunDateCalculator creates the window and calls Prepare to reset the
 * controls from the start date and the remembered settings. It then runs the window modally or
 * hands it to a test driver, and calls Finish to store the unit and quick amount before reading
 * ReturnValue. The m_updating flag mutes the radio-group and spin-box handlers while code sets
 * those controls itself, and m_lastDrawn keeps DrawFromStart from redrawing, or re-reporting, a
 * start date it has already handled.
 */
#include "admin/ui/tform_calcdate.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "admin/date_calc.h"
#include "admin/ui/admin_entries.h"
#include "core/ui/date_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace admin {

namespace {

// When set, RunDateCalculator passes the prepared window to this callable instead of calling exec,
// so a test can drive the dialog.
CalcDateTestDriver g_calcdateDriver;

using platform::Q;
using platform::S;

// Upper limit of the year spin box; StepCalendar also caps the year here when stepping forward
// past December.
constexpr int kLastCalendarYear = 2899;
// Labels for column 0 of the calendar, Monday first, so rows 5 and 6 are the two days DrawMonth
// colours differently.
const char* const kWeekdays[7] = {"Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom"};
// The amounts RadioGroup3 offers. Choosing one copies its text into Edit2, and Finish stores only
// the index, so reordering this list changes what a remembered setting means.
const QStringList kQuickAmounts = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "12",
                                   "15", "18", "20", "24", "30", "36", "40", "48", "50", "60"};

// A sunken, centred read-only display, used for the month name, the year and the chosen date.
QLabel* MakePanel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    return l;
}


}  // namespace

void SetCalcDateTestDriver(CalcDateTestDriver driver) { g_calcdateDriver = std::move(driver); }

TFormCalcDate::TFormCalcDate(QWidget* parent) : AdminDialog("FormCalcDate", "utilita\\calcola_date.html", parent) {
    setObjectName("TFormCalcDate");
    setWindowTitle("Calcola date");
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    // The computation, on the left.
    auto* computation = new QWidget(this);
    // Prepare finds this panel through findChild by exactly this name to hide it in picker mode,
    // so the two must stay equal.
    computation->setObjectName("PanelCalcolo");
    auto* left = new QGridLayout(computation);
    left->setContentsMargins(0, 0, 0, 0);
    RadioGroup1 = new core::RadioGroup(" Calcolo ", computation);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->SetItems({"Data", "Giorni/Sett./Mesi"});
    RadioGroup1->SetColumns(2);
    left->addWidget(RadioGroup1, 0, 0, 1, 2);
    Label2 = core::MakeLabel(computation, "Label2", "dalla Data");
    Edit1 = core::MakeEdit(computation, "Edit1");
    left->addWidget(Label2, 1, 0);
    left->addWidget(Edit1, 1, 1);
    Label3 = core::MakeLabel(computation, "Label3");
    Edit2 = core::MakeEdit(computation, "Edit2");
    left->addWidget(Label3, 2, 0);
    left->addWidget(Edit2, 2, 1);
    RadioGroup2 = new core::RadioGroup("", computation);
    RadioGroup2->setObjectName("RadioGroup2");
    RadioGroup2->SetItems({"Giorni", "Settimane", "Mesi", "Anni"});
    RadioGroup2->SetColumns(4);
    left->addWidget(RadioGroup2, 3, 0, 1, 2);
    RadioGroup3 = new core::RadioGroup("", computation);
    RadioGroup3->setObjectName("RadioGroup3");
    RadioGroup3->SetItems(kQuickAmounts);
    RadioGroup3->SetColumns(3);
    left->addWidget(RadioGroup3, 4, 0, 1, 2);
    Label5 = core::MakeLabel(computation, "Label5");
    Edit3 = core::MakeEdit(computation, "Edit3");
    Edit3->setReadOnly(true);
    // The field is read-only; the event filter turns a mouse press on it into a Compute call.
    Edit3->installEventFilter(this);
    JvXPButton3 = core::MakeNonDefaultButton(computation, "JvXPButton3", "Copia");
    JvXPButton3->setToolTip(Q("Copia il risultato negli \"Appunti di windows\""));
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(Edit3, 1);
    resultRow->addWidget(JvXPButton3);
    left->addWidget(Label5, 5, 0);
    left->addLayout(resultRow, 5, 1);
    Button1n = core::MakeNonDefaultButton(computation, "Button1n", "Calcola data finale");
    left->addWidget(Button1n, 6, 0, 1, 2);
    top->addWidget(computation);

    // The calendar, on the right.
    auto* right = new QVBoxLayout;
    auto* monthRow = new QHBoxLayout;
    Panel1 = MakePanel(this, "Panel1");
    UpDown2 = new QSpinBox(this);
    UpDown2->setObjectName("UpDown2");
    // The range reaches one past each end on purpose: StepCalendar turns 0 into December of the
    // year before and 13 into January of the year after.
    UpDown2->setRange(0, 13);
    Panel2 = MakePanel(this, "Panel2");
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName("UpDown1");
    UpDown1->setRange(0, kLastCalendarYear);
    monthRow->addWidget(Panel1, 1);
    monthRow->addWidget(UpDown2);
    monthRow->addWidget(Panel2, 1);
    monthRow->addWidget(UpDown1);
    right->addLayout(monthRow);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setToolTip("clic aggiorna data");
    // The grid is 7 rows by 7 columns. Column 0 holds the weekday names and columns 1 to 6 hold
    // the weeks, which is the split DrawMonth and ClickDay rely on.
    core::InitStringGrid(StringGrid1, 7, 7, 0, 1);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    StringGrid1->setMinimumSize(300, 190);
    // Column 0 is written once here; DrawMonth never clears it, and ClickDay ignores clicks on it.
    for (int r = 0; r < 7; ++r) core::SetGridCell(StringGrid1, r, 0, kWeekdays[r]);
    right->addWidget(StringGrid1, 1);
    auto* dateRow = new QHBoxLayout;
    JvXPButton1 = core::MakeNonDefaultButton(this, "JvXPButton1", "Oggi");
    Panel3 = MakePanel(this, "Panel3");
    dateRow->addWidget(JvXPButton1);
    dateRow->addWidget(Panel3, 1);
    right->addLayout(dateRow);
    top->addLayout(right, 1);
    main->addLayout(top, 1);

    // The bottom row's parent widget becomes the parent of the four buttons placed in it.
    QHBoxLayout* buttons = AddBottomPanel(this, main);
    QWidget* bottom = buttons->parentWidget();
    BitBtn2 = core::MakeNonDefaultButton(bottom, "BitBtn2", "Calcola e riporta");
    Button_Canc = core::MakeNonDefaultButton(bottom, "Button_Canc", "Cancella data");
    BitBtn2n = core::MakeNonDefaultButton(bottom, "BitBtn2n", "&Guida");
    BitBtn1n = core::MakeNonDefaultButton(bottom, "BitBtn1n", "&Chiudi");
    buttons->addWidget(BitBtn2);
    buttons->addWidget(Button_Canc);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2n);
    buttons->addWidget(BitBtn1n);

    // The m_updating checks keep the SetItemIndex calls in Prepare from running FollowMode, or
    // overwriting Edit2, before the fields hold their values.
    RadioGroup1->onChanged = [this](int) {
        if (!m_updating) FollowMode(true);
    };
    RadioGroup2->onChanged = [this](int) {
        if (!m_updating) FollowMode(false);
    };
    // Only in add mode does a quick amount go into Edit2; an index below 0 means no item is
    // chosen.
    RadioGroup3->onChanged = [this](int index) {
        if (!m_updating && !DifferenceMode() && index >= 0) Edit2->setText(kQuickAmounts[index]);
    };
    // Watched first: the handlers below see a date that exists, or the one the field held.
    core::WatchDateField(Edit1, "dalla Data");
    core::WatchDateField(Edit2, "alla Data", {}, [this] { return DifferenceMode(); });
    // After Edit1 is edited, the text is normalised, copied to Panel3 and the calendar redrawn,
    // and later calendar clicks fill the start date again.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        Edit1->setText(Q(core::ReformatDateText(S(Edit1->text()))));
        Panel3->setText(Edit1->text());
        DrawFromStart();
        m_clicksToEnd = false;
    });
    // Edit2 holds a date in difference mode, and editing it sends later calendar clicks to the end
    // date; in add mode it is reformatted as a number.
    connect(Edit2, &QLineEdit::editingFinished, this, [this] {
        if (DifferenceMode()) {
            Edit2->setText(Q(core::ReformatDateText(S(Edit2->text()))));
            m_clicksToEnd = true;
        } else {
            Edit2->setText(Q(core::ReformatNumberTextBlankZero(S(Edit2->text()), 17)));
        }
    });
    // cellClicked delivers row before column, while ClickDay takes column first.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) { ClickDay(column, row); });
    // A double click returns only while BitBtn2 is visible, which Prepare allows in picker mode or
    // when a result is wanted.
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!BitBtn2->isHidden()) ReturnAndClose();
    });
    // Values set by DrawMonth or StepCalendar under m_updating do not re-enter StepCalendar.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this] {
        if (!m_updating) StepCalendar();
    });
    connect(UpDown2, &QSpinBox::valueChanged, this, [this] {
        if (!m_updating) StepCalendar();
    });
    // "Oggi" uses the date captured in Prepare, not the clock at the moment of the click.
    connect(JvXPButton1, &QPushButton::clicked, this, [this] {
        Edit1->setText(Q(m_today));
        Panel3->setText(Q(m_today));
        DrawFromStart();
    });
    connect(JvXPButton3, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Edit3->text()); });
    connect(Button1n, &QPushButton::clicked, this, [this] { Compute(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ReturnAndClose(); });
    // "Cancella data" empties Panel3 and still counts as returned, so in picker mode ReturnValue
    // gives an empty string.
    connect(Button_Canc, &QPushButton::clicked, this, [this] {
        Panel3->clear();
        m_returned = true;
        accept();
    });
    // Rejecting leaves m_returned false, so RunDateCalculator returns false and the caller keeps
    // its start date.
    connect(BitBtn1n, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2n, &QPushButton::clicked, this, [] { core::ShowContextHelp("utilita\\calcola_date.html"); });
    resize(760, 380);
}

// Item 1 ("Giorni/Sett./Mesi") counts the distance between two dates; item 0 adds an amount to the
// start date.
bool TFormCalcDate::DifferenceMode() const { return RadioGroup1->ItemIndex() == 1; }

// A press on the result field recomputes but is not consumed, because the event still goes on to
// the base filter.
bool TFormCalcDate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit3 && event->type() == QEvent::MouseButtonPress) Compute();
    return AdminDialog::eventFilter(watched, event);
}

// Must run before the dialog is shown: it sets the mode flags, captures today's date once, and
// uses it as the start when the given date is blank.
void TFormCalcDate::Prepare(const std::string& date, bool returnResult, bool pickerMode) {
    m_returned = false;
    m_picker = pickerMode;
    m_today = core::FormatTodayDate();
    const std::string start = core::IsBlank(date) ? m_today : date;
    // The radio indices are restored with handlers muted; FollowMode is called explicitly below
    // once the edits are filled.
    m_updating = true;
    RadioGroup1->SetItemIndex(0);
    // Remembered indices are clamped to the items present; for example, a stored 7 with the four
    // unit items becomes 3, "Anni".
    RadioGroup2->SetItemIndex(std::clamp(core::DateCalculatorSetting1, 0, RadioGroup2->Count() - 1));
    RadioGroup3->SetItemIndex(std::clamp(core::DateCalculatorSetting2, 0, RadioGroup3->Count() - 1));
    m_updating = false;
    Edit1->setText(Q(start));
    Panel3->setText(Q(start));
    Edit2->setText(Q(m_today));
    Edit3->clear();
    Panel1->clear();
    // With false, FollowMode sets labels and titles but leaves Edit2 alone, so the next line puts
    // the quick amount over today's date.
    FollowMode(false);
    // The remembered quick amount is the amount to add.
    if (RadioGroup3->ItemIndex() >= 0) Edit2->setText(kQuickAmounts[RadioGroup3->ItemIndex()]);
    DrawFromStart();
    // Picker mode leaves only the calendar and Panel3, which is then what ReturnValue reads.
    findChild<QWidget*>("PanelCalcolo")->setVisible(!pickerMode);
    BitBtn2->setText(pickerMode ? "Riporta data" : "Calcola e riporta");
    // The return button appears only when something can be returned; adjustSize shrinks the window
    // once the computation panel is hidden.
    BitBtn2->setVisible(pickerMode || returnResult);
    Button_Canc->setVisible(pickerMode);
    if (pickerMode) adjustSize();
}

// Relabels the fields for the current mode and unit, with an unselected unit read as item 0. When
// modeChanged is true it also resets Edit2 (today in difference mode, otherwise the quick amount,
// or "0" if none is chosen) and sends calendar clicks back to the start date.
void TFormCalcDate::FollowMode(bool modeChanged) {
    const std::string unit = DateUnitName(std::max(0, RadioGroup2->ItemIndex()));
    Edit3->clear();
    if (DifferenceMode()) {
        Label5->setText(Q(unit));
        Label3->setText("alla Data");
        Button1n->setText(Q("Calcola N\xB0 " + unit));
        if (modeChanged) Edit2->setText(Q(m_today));
    } else {
        Label3->setText(Q("+ " + unit));
        Label5->setText("Data finale");
        Button1n->setText("Calcola data finale");
        if (modeChanged) {
            Edit2->setText("0");
            if (RadioGroup3->ItemIndex() >= 0) Edit2->setText(kQuickAmounts[RadioGroup3->ItemIndex()]);
        }
    }
    if (modeChanged) m_clicksToEnd = false;
    RadioGroup3->setTitle(Q(" Somma " + unit + " "));
    // Quick amounts make sense only when Edit2 holds a number, so they are hidden in difference
    // mode.
    RadioGroup3->setVisible(!DifferenceMode());
}

// Difference mode reformats both dates only after DateDifference succeeds. Add mode reformats the
// start date first, because AddDatePeriod reads the reformatted text. Edit3 receives whatever the
// helper left in result even on failure, and the return value lets ReturnAndClose keep the window
// open.
bool TFormCalcDate::Compute() {
    std::string result;
    bool ok = false;
    const int unit = std::max(0, RadioGroup2->ItemIndex());
    if (DifferenceMode()) {
        ok = DateDifference(S(Edit1->text()), S(Edit2->text()), unit, result);
        if (ok) {
            Edit1->setText(Q(core::ReformatDateText(S(Edit1->text()))));
            Edit2->setText(Q(core::ReformatDateText(S(Edit2->text()))));
        }
    } else {
        Edit1->setText(Q(core::ReformatDateText(S(Edit1->text()))));
        ok = AddDatePeriod(S(Edit1->text()), S(Edit2->text()), unit, result);
    }
    Edit3->setText(Q(result));
    if (!ok) return false;  // the date was reported once: the calendar stays
    // On success the chosen date and the calendar follow the start date; DrawFromStart does
    // nothing if that text was already drawn.
    Panel3->setText(Edit1->text());
    DrawFromStart();
    return true;
}

// Compares the raw text with m_lastDrawn, so an unchanged start date is neither redrawn nor
// reported again. m_lastDrawn is updated only after a successful parse, so the same invalid text
// is reported again on the next call.
void TFormCalcDate::DrawFromStart() {
    const std::string text = S(Edit1->text());
    if (text == m_lastDrawn) return;
    int day = 0, month = 0, year = 0;
    if (!ReadCalcDate(text, day, month, year)) {
        core::ShowErrorT("Data errata");
        return;
    }
    m_lastDrawn = text;
    DrawMonth(month, year);
}

// A first weekday of 0 counts as failure: the month is refused and m_month and m_year keep the
// month still shown, which StepCalendar relies on to reset its spin boxes.
void TFormCalcDate::DrawMonth(int month, int year) {
    const int first = FirstWeekdayOfMonth(month, year);
    if (first == 0) {
        core::ShowErrorT("Periodo indefinito");
        return;
    }
    m_month = month;
    m_year = year;
    // Without the flag, these setValue calls would fire valueChanged and run StepCalendar from
    // inside DrawMonth.
    m_updating = true;
    UpDown2->setValue(month);
    UpDown1->setValue(year);  // beyond the calendar's last year the control stops at it
    m_updating = false;
    // All day cells are blanked first so numbers from a longer month do not linger; for example,
    // drawing February after January leaves no 29 to 31.
    for (int c = 1; c < 7; ++c)
        for (int r = 0; r < 7; ++r) core::SetGridCell(StringGrid1, r, c, "");
    const int days = CalcDaysInMonth(month, year);
    for (int d = 1; d <= days; ++d) {
        int column = 0, row = 0;
        CalendarCellOfDay(first, d, column, row);
        core::SetGridCell(StringGrid1, row, column, std::to_string(d));
    }
    // Every day cell is restyled on each draw: row 5 ("Sab") and row 6 ("Dom") get their own
    // colours, and the other rows get black on white.
    for (int c = 1; c < 7; ++c) {
        for (int r = 0; r < 7; ++r) {
            QTableWidgetItem* item = StringGrid1->item(r, c);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (r == 5) {
                item->setForeground(QColor(128, 0, 0));
                item->setBackground(QColor(255, 241, 234));
            } else if (r == 6) {
                item->setForeground(QColor(255, 0, 0));
                item->setBackground(QColor(255, 196, 196));
            } else {
                item->setForeground(Qt::black);
                item->setBackground(Qt::white);
            }
        }
    }
    Panel1->setText(Q(core::GetMonthName(month)));
    Panel2->setText(QString::number(year));
}

// Turns the out-of-range spin values into a real month. For example, stepping down from January
// 2024 gives 0/2024, which becomes December 2023, and stepping up from December 2899 gives
// 13/2899, which becomes January 2899 because the year is capped. The year never drops below 1.
void TFormCalcDate::StepCalendar() {
    int month = UpDown2->value(), year = UpDown1->value();
    if (month == 0) {
        month = 12;
        year = std::max(1, year - 1);
    } else if (month == 13) {
        month = 1;
        year = std::min(kLastCalendarYear, year + 1);
    }
    DrawMonth(month, year);
    if (m_month != month || m_year != year) {
        // A month without weekdays was refused: the controls go back to the month shown.
        m_updating = true;
        UpDown2->setValue(m_month);
        UpDown1->setValue(m_year);
        m_updating = false;
    }
}

// Ignores the weekday column, blank or non-numeric cells and day numbers outside 1 to 31, then
// builds the date from the month shown. It sets m_lastDrawn so the next DrawFromStart skips a
// redraw of that same month.
void TFormCalcDate::ClickDay(int column, int row) {
    if (column < 1) return;
    const std::string cell = core::TrimBlanks(core::GridCell(StringGrid1, row, column));
    if (cell.empty() || !core::IsAllDigits(cell)) return;
    const int day = std::stoi(cell);
    if (day < 1 || day > 31) return;
    const QString date = Q(core::FormatDateDMY(day, m_month, m_year));
    // The end date is filled only in difference mode after Edit2 was edited by hand; otherwise the
    // click sets the start date and Panel3.
    if (DifferenceMode() && m_clicksToEnd) {
        Edit2->setText(date);
    } else {
        Edit1->setText(date);
        Panel3->setText(date);
        m_lastDrawn = S(date);
    }
}

// In picker mode the chosen date is returned as it stands; otherwise a failed Compute keeps the
// dialog open.
void TFormCalcDate::ReturnAndClose() {
    if (!m_picker && !Compute()) return;
    m_returned = true;
    accept();
}

// Picker mode returns the calendar choice, which may be empty after "Cancella data"; otherwise it
// returns the computed result text.
std::string TFormCalcDate::ReturnValue() const { return S(m_picker ? Panel3->text() : Edit3->text()); }

// Called after every close, whatever the outcome; an unselected index is stored as 0.
void TFormCalcDate::Finish() {
    core::DateCalculatorSetting1 = std::max(0, RadioGroup2->ItemIndex());
    core::DateCalculatorSetting2 = std::max(0, RadioGroup3->ItemIndex());
}

// result starts as the start date, so a false return leaves the caller's value unchanged; the
// driver's return value is ignored.
bool RunDateCalculator(const std::string& start, bool returning, bool pickerMode, std::string& result) {
    result = start;
    TFormCalcDate window;
    window.Prepare(start, returning, pickerMode);
    if (g_calcdateDriver) g_calcdateDriver(window);
    else window.exec();
    window.Finish();
    if (!window.Returned()) return false;
    result = window.ReturnValue();
    return true;
}

}  // namespace admin
