/*
 * Builds and runs the interest calculator dialog. Compute reads the capital and the yearly rate
 * from text fields and the two dates from date pickers, passes them with the capitalisation check
 * box to ComputeInterest, and writes back days, years, total interest and capital plus interest.
 * RunInterestCalculator prepares the window from an amount and remembered values, runs it or hands
 * it to a test driver, then calls Finish. Finish keeps the dates in InterestFromDate and
 * InterestToDate and stores the option and rate in core settings. On "Riporta" the caller receives
 * the text of the total field.
 */
#include "admin/ui/tform_calcin.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/interest.h"
#include "admin/ui/admin_entries.h"
#include "core/ui/date_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace admin {

// These hold only for the rest of the run; a default QDate is invalid, so Prepare falls back to
// today until Finish has stored real dates.
QDate InterestFromDate;
QDate InterestToDate;

namespace {

// When set, RunInterestCalculator hands the prepared window to this callable instead of calling
// exec.
CalcInTestDriver g_calcinDriver;

using platform::Q;

// Format codes passed to core number formatting for the rate field and for the years figure.
constexpr int kRateFormat = 26;
constexpr int kYearsFormat = 10;

// Built from core's stored today values, so it matches the date the rest of the program treats as
// today.
QDate Today() { return QDate(core::TodayYear, core::TodayMonth, core::TodayDay); }

// An amount: right-aligned, read-only for the results.
QLineEdit* MakeAmountEdit(QWidget* parent, const char* name, bool readOnly) {
    auto* e = core::MakeEdit(parent, name);
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// The lambda captures the source field, so the button copies that field's text at click time. The
// connection's context is the parent, so the connection ends with it.
QPushButton* MakeCopyButton(QWidget* parent, const char* name, QLineEdit* source) {
    QPushButton* b = core::MakeNonDefaultButton(parent, name, "Copia", "Copia il risultato negli \"Appunti di windows\"");
    QObject::connect(b, &QPushButton::clicked, parent, [source] { QApplication::clipboard()->setText(source->text()); });
    return b;
}

}  // namespace

void SetCalcInTestDriver(CalcInTestDriver driver) { g_calcinDriver = std::move(driver); }

TFormCalcIn::TFormCalcIn(QWidget* parent) : AdminDialog("FormCalcIn", "utilita\\calcolo_interessi.html", parent) {
    setObjectName("TFormCalcIn");
    setWindowTitle("Calcolo degli interessi");
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Q("Calcolare la quota capitale pi\xF9 interessi per l\x92importo di"), this), 0, 0);
    Edit1_Cap = MakeAmountEdit(this, "Edit1_Cap", false);
    grid->addWidget(Edit1_Cap, 0, 1);
    grid->addWidget(new QLabel("dalla data", this), 1, 0);
    DateTimePicker1 = core::MakeDateEdit(this, "DateTimePicker1", "dalla data");
    grid->addWidget(DateTimePicker1, 1, 1);
    grid->addWidget(new QLabel("alla data", this), 2, 0);
    DateTimePicker2 = core::MakeDateEdit(this, "DateTimePicker2", "alla data");
    grid->addWidget(DateTimePicker2, 2, 1);
    grid->addWidget(new QLabel("applicando un interesse del", this), 3, 0);
    auto* rateRow = new QHBoxLayout;
    Edit2_Int = MakeAmountEdit(this, "Edit2_Int", false);
    rateRow->addWidget(Edit2_Int, 1);
    rateRow->addWidget(new QLabel(" %  ", this));
    grid->addLayout(rateRow, 3, 1);
    CheckBox1 = core::MakeCheck(this, "CheckBox1", "capitalizzando gli interessi");
    CheckBox1->setToolTip("Indica se nel calcolo del totale gli interessi vanno capitalizzati annualmente");
    grid->addWidget(CheckBox1, 4, 0, 1, 2);
    Label5_NumGG = core::MakeLabel(this, "Label5_NumGG");
    Label5_NumAA = core::MakeLabel(this, "Label5_NumAA");
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(Label5_NumGG);
    daysRow->addWidget(Label5_NumAA);
    daysRow->addStretch(1);
    grid->addLayout(daysRow, 5, 0);
    Button36 = core::MakeButton(this, "Button36", "C a l c o l a");
    grid->addWidget(Button36, 5, 1);
    grid->addWidget(new QLabel("Totale interessi", this), 6, 0);
    Edit3_TotInt = MakeAmountEdit(this, "Edit3_TotInt", true);
    auto* interestRow = new QHBoxLayout;
    interestRow->addWidget(Edit3_TotInt, 1);
    interestRow->addWidget(CopyInterest = MakeCopyButton(this, "JvXPButton3", Edit3_TotInt));
    grid->addLayout(interestRow, 6, 1);
    grid->addWidget(new QLabel(Q("Capitale pi\xF9 interessi"), this), 7, 0);
    Edit4_TotCap = MakeAmountEdit(this, "Edit4_TotCap", true);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(Edit4_TotCap, 1);
    totalRow->addWidget(CopyTotal = MakeCopyButton(this, "JvXPButton2", Edit4_TotCap));
    grid->addLayout(totalRow, 7, 1);
    main->addLayout(grid);

    QHBoxLayout* buttons = AddBottomPanel(this, main);
    QWidget* bottom = buttons->parentWidget();
    JvXPButton1 = core::MakeNonDefaultButton(bottom, "JvXPButton1", "Riporta",
                                  "Riporta il risultato nella finestra da dove \xE8 stata richiamata");
    BitBtn2 = core::MakeNonDefaultButton(bottom, "BitBtn2", "Chiudi");
    // Button36 comes from MakeButton, unlike the bottom buttons, so auto-default is switched off
    // here.
    Button36->setAutoDefault(false);
    buttons->addWidget(JvXPButton1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);

    connect(Button36, &QPushButton::clicked, this, [this] { Compute(); });
    // The capital is reformatted with the document totals format when the field is left, and
    // Compute parses it with that same code.
    connect(Edit1_Cap, &QLineEdit::editingFinished, this, [this] {
        Edit1_Cap->setText(
            Q(core::ReformatNumberText(platform::FromQt(Edit1_Cap->text()), core::DocumentTotalsFormatCode, false)));
    });
    connect(Edit2_Int, &QLineEdit::editingFinished, this, [this] {
        Edit2_Int->setText(Q(core::ReformatNumberTextBlankZero(platform::FromQt(Edit2_Int->text()), kRateFormat)));
    });
    // "Riporta" does not compute: the caller gets the total exactly as the last Compute left it.
    connect(JvXPButton1, &QPushButton::clicked, this, [this] {
        m_returned = true;
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 330);
}

void TFormCalcIn::Prepare(const std::string& amount) {
    m_returned = false;
    // Invalid stored dates, as on the first opening of a run, show today instead.
    DateTimePicker1->setDate(InterestFromDate.isValid() ? InterestFromDate : Today());
    DateTimePicker2->setDate(InterestToDate.isValid() ? InterestToDate : Today());
    CheckBox1->setChecked(core::DateCalculatorOption);
    Edit1_Cap->setText(Q(amount));
    // The rate field starts from the rate saved by the last Finish.
    Edit2_Int->setText(Q(core::FormatNumber(kRateFormat, false, core::DateCalculatorValue)));
}

// A single failed flag is shared by both conversions, so an error in either is reported once, at
// the end, after the result fields have already been written from whatever values the conversions
// returned.
void TFormCalcIn::Compute() {
    bool failed = false;
    const double amount =
        core::TextToFloatChecked(platform::FromQt(Edit1_Cap->text()), core::DocumentTotalsFormatCode, failed);
    const double rate = core::TextToFloatChecked(platform::FromQt(Edit2_Int->text()), kRateFormat, failed);
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    const InterestResult r = ComputeInterest(amount, rate, from.day(), from.month(), from.year(), to.day(),
                                             to.month(), to.year(), CheckBox1->isChecked());
    Label5_NumGG->setText(Q(std::to_string(r.days) + " giorni"));
    Label5_NumAA->setText(Q("(" + core::FormatNumber(kYearsFormat, false, r.years) + " anni)"));
    Edit4_TotCap->setText(Q(core::FormatNumber(core::DocumentTotalsFormatCode, false, r.total)));
    Edit3_TotInt->setText(Q(core::FormatNumber(core::DocumentTotalsFormatCode, false, r.interest)));
    core::ReportNumberError(failed, "");
}

// Runs after every close, "Chiudi" included, so the dates, option and rate are kept even when
// nothing is returned.
void TFormCalcIn::Finish() {
    InterestFromDate = DateTimePicker1->date();
    InterestToDate = DateTimePicker2->date();
    core::DateCalculatorOption = CheckBox1->isChecked();
    // The rate is read with TextToFloatDef, which reports no error here.
    core::DateCalculatorValue = core::TextToFloatDef(platform::FromQt(Edit2_Int->text()), kRateFormat);
}

// result starts as the given amount and is replaced only when the user chose "Riporta".
void RunInterestCalculator(bool& returned, const std::string& amount, std::string& result) {
    result = amount;
    TFormCalcIn window;
    window.Prepare(amount);
    if (g_calcinDriver) g_calcinDriver(window);
    else window.exec();
    window.Finish();
    returned = window.Returned();
    if (returned) result = platform::FromQt(window.Edit4_TotCap->text());
}

}  // namespace admin
