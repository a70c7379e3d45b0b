/*
 * Builds and runs the calculator dialog: a 38-key pad made from one table, an editable expression
 * line, a result field, a memory, a function list and a paper tape. Keys either append their table
 * text to the expression or call Compute, which evaluates the line, reports any error, appends
 * tape lines and adds the expression to the line's history. RunCalculator needs this order:
 * Prepare resets the state and loads the saved options and tape, then the dialog runs (or a test
 * driver works it), then Finish saves the tape if it changed and keeps the options. The result
 * text goes back only when the dialog closed as returned.
 */
#include "admin/ui/tform_calc.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "admin/calculator.h"
#include "admin/ui/admin_entries.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace admin {

namespace {

// When set, RunCalculator hands it the prepared window instead of calling exec().
CalcTestDriver g_calcDriver;

using platform::Q;

// Keys are numbered from 1. Keys 1 to 17 form the basic pad, 18 to 37 are the scientific keys, and
// 38 computes. Key 17 computes as well.
constexpr int kKeyCount = 38;
constexpr int kEqualsKey = 17;
constexpr int kFirstScientificKey = 18;
constexpr int kComputeKey = 38;

// One pad key: the text it appends (or shows) and its tooltip.
struct KeyInfo {
    const char* text;
    const char* hint;
};

// Button1..Button38: digits and operators, then the scientific keys, then "C a l c o l a".
const KeyInfo kKeys[kKeyCount + 1] = {
    {"", ""},
    {"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""}, {"7", ""}, {"8", ""}, {"9", ""},
    {"0", ""}, {",", ""}, {"/", "Divide"}, {"*", "Moltiplica"}, {"-", "Sottrae"}, {"+", "Somma"},
    {"%", "Percentuale"}, {"=", ""},
    {"(", ""}, {")", ""}, {"[", ""}, {"]", ""}, {"{", ""}, {"}", ""}, {"^", "Elevazione"}, {"PI", "PI greco"},
    {"SIN(", "Seno in radianti"}, {"COS(", "Coseno in radianti"}, {"SSIN(", "Seno in gradi sessagesimali"},
    {"SCOS(", "Coseno in gradi sessagesimali"}, {"ARCTAN(", "Arcotangente in radianti"},
    {"ABS(", "Valore assoluto"}, {"SQR(", "Elevazione al quadrato"}, {"SQRT(", "Radice quadrata"},
    {"LOG(", "Logaritmo in base dieci"}, {"LN(", "Logaritmo neperiano"}, {"EXP(", "Esponenziale"},
    {"FATT(", "Fattoriale"}, {"C a l c o l a", ""},
};

// Makes a small tool button with an object name, a caption and a tooltip. The tooltip may be
// empty.
QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}


}  // namespace

// Replaces any earlier driver; an empty function brings back the normal modal run.
void SetCalcTestDriver(CalcTestDriver driver) { g_calcDriver = std::move(driver); }

// Any key outside 1..38 gives an empty string. For example, KeyText(26) is "SIN(" and KeyText(0)
// is "".
std::string TFormCalc::KeyText(int key) { return key >= 1 && key <= kKeyCount ? kKeys[key].text : ""; }

TFormCalc::TFormCalc(QWidget* parent) : AdminDialog("FormCalc", "vendite\\calcolatrice.html", parent) {
    setObjectName("TFormCalc");
    setWindowTitle("Calcolatrice");
    auto* main = new QVBoxLayout(this);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    // Typed expressions are not added to the list by the combo box itself; Compute adds each one
    // once, after it is evaluated.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setToolTip("Calcolo da effettuare (inserire espressione)");
    auto* expressionRow = new QHBoxLayout;
    expressionRow->addWidget(ComboBox1, 1);
    SpeedButton6 = MakeSpeedButton(this, "SpeedButton6", "C", "Cancella l'espressione");
    expressionRow->addWidget(SpeedButton6);
    main->addLayout(expressionRow);

    auto* resultRow = new QHBoxLayout;
    Edit2 = core::MakeEdit(this, "Edit2");
    Edit2->setReadOnly(true);
    Edit2->setToolTip("Risultato");
    Edit2->setAlignment(Qt::AlignRight);
    Edit2->setStyleSheet("QLineEdit { color: red; }");
    SpeedButton1 = MakeSpeedButton(this, "SpeedButton1", Q("\xAB"), "Riporta il risultato nell'espressione");
    JvXPButton3 = core::MakeNonDefaultButton(this, "JvXPButton3", "Copia", "Copia il risultato negli \"Appunti di windows\"");
    resultRow->addWidget(Edit2, 1);
    resultRow->addWidget(SpeedButton1);
    resultRow->addWidget(JvXPButton3);
    main->addLayout(resultRow);

    auto* optionsRow = new QHBoxLayout;
    CheckBox2 = core::MakeCheck(this, "CheckBox2", "decimali ");
    ComboBox_dec = new QComboBox(this);
    ComboBox_dec->setObjectName("ComboBox_dec");
    for (const std::string& entry : CalculatorDecimalsEntries()) ComboBox_dec->addItem(Q(entry));
    CheckBox1 = core::MakeCheck(this, "CheckBox1", "scientifica");
    SpeedButton2 = MakeSpeedButton(this, "SpeedButton2", "M+", "");
    SpeedButton3 = MakeSpeedButton(this, "SpeedButton3", "M-", "");
    SpeedButton4 = MakeSpeedButton(this, "SpeedButton4", "Mc", "");
    SpeedButton5 = MakeSpeedButton(this, "SpeedButton5", "Rm", "");
    optionsRow->addWidget(CheckBox2);
    optionsRow->addWidget(ComboBox_dec);
    optionsRow->addWidget(CheckBox1);
    optionsRow->addStretch(1);
    for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5}) optionsRow->addWidget(b);
    main->addLayout(optionsRow);

    // The keypad: digits on the left, the scientific keys on the right.
    Buttons.assign(kKeyCount + 1, nullptr);
    auto* keypad = new QGridLayout;
    for (int k = 1; k <= kKeyCount; ++k) {
        const std::string name = "Button" + std::to_string(k);
        Buttons[size_t(k)] = core::MakeNonDefaultButton(this, name.c_str(), kKeys[k].text, kKeys[k].hint);
    }
    // Each pad row holds three digit keys and an operator; the last row is 0 , % +. Key 17 ("=")
    // then spans the four columns of row 4.
    static constexpr int kDigitPad[4][4] = {{7, 8, 9, 12}, {4, 5, 6, 13}, {1, 2, 3, 14}, {10, 11, 16, 15}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) keypad->addWidget(Buttons[size_t(kDigitPad[r][c])], r, c);
    keypad->addWidget(Buttons[kEqualsKey], 4, 0, 1, 4);
    // The scientific keys 18..37 fill columns 4 to 7 four at a time. For example, key 26 has i = 8
    // and goes to row 2, column 4. Key 38 is left out here and spans all eight columns of row 5.
    for (int k = kFirstScientificKey; k < kComputeKey; ++k) {
        const int i = k - kFirstScientificKey;
        keypad->addWidget(Buttons[size_t(k)], i / 4, 4 + i % 4);
    }
    keypad->addWidget(Buttons[kComputeKey], 5, 0, 1, 8);
    main->addLayout(keypad);

    auto* functionRow = new QHBoxLayout;
    auto* functionLabel = core::MakeLabel(this, "LabelFunzioni", "Funzioni");
    ComboBox_fa = new QComboBox(this);
    ComboBox_fa->setObjectName("ComboBox_fa");
    Button_Rip = core::MakeNonDefaultButton(this, "Button_Rip", "Riporta", "Riporta nell'espressione la funzione");
    functionRow->addWidget(functionLabel);
    functionRow->addWidget(ComboBox_fa, 1);
    functionRow->addWidget(Button_Rip);
    main->addLayout(functionRow);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setMinimumHeight(90);
    Label3 = core::MakeNonDefaultButton(this, "Label3", "Cancella", "Cancella lo storico delle operazioni effettuate");
    Label3->setFlat(true);
    auto* tapeRow = new QHBoxLayout;
    tapeRow->addWidget(Memo1, 1);
    tapeRow->addWidget(Label3, 0, Qt::AlignTop);
    main->addLayout(tapeRow, 1);

    QHBoxLayout* buttons = AddBottomPanel(this, main);
    // The bottom buttons are parented to the panel widget that holds the layout.
    QWidget* bottom = buttons->parentWidget();
    BitBtn2 = core::MakeNonDefaultButton(bottom, "BitBtn2", "Riporta",
                              "Riporta il risultato nella finestra da dove \xE8 stata richiamata");
    JvXPButton2 = core::MakeNonDefaultButton(bottom, "JvXPButton2", "Copia ed esci", "Copia il risultato ed esce");
    JvXPButton1 = core::MakeNonDefaultButton(bottom, "JvXPButton1", "Date", "Calcolo delle date");
    JvXPButton4 = core::MakeNonDefaultButton(bottom, "JvXPButton4", "Interessi", "Calcolo degli interessi");
    BitBtn1 = core::MakeNonDefaultButton(bottom, "BitBtn1", "Guida");
    BitBtn3 = core::MakeNonDefaultButton(bottom, "BitBtn3", "Chiudi");
    for (QPushButton* b : {BitBtn2, JvXPButton2, JvXPButton1, JvXPButton4, BitBtn1, BitBtn3}) buttons->addWidget(b);

    // k is captured by value so each key appends its own text.
    for (int k = 1; k <= kKeyCount; ++k) {
        if (k == kEqualsKey || k == kComputeKey) {
            connect(Buttons[size_t(k)], &QPushButton::clicked, this, [this] { Compute(); });
        } else {
            connect(Buttons[size_t(k)], &QPushButton::clicked, this, [this, k] { AppendToExpression(KeyText(k)); });
        }
    }
    // Enter in the expression line computes (the combo box sees the key before its line and before the
    // dialog's buttons).
    ComboBox1->installEventFilter(this);
    connect(SpeedButton6, &QToolButton::clicked, this, [this] {
        ComboBox1->setEditText({});
        ComboBox1->setFocus();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { PutIntoExpression(platform::FromQt(Edit2->text())); });
    // M+ and M- use the last evaluated value, not the text shown in the result field. After every
    // memory change, Mc and Rm are enabled only while the memory is non-zero.
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        m_memory += m_lastResult;
        UpdateMemoryButtons();
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        m_memory -= m_lastResult;
        UpdateMemoryButtons();
    });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        m_memory = 0;
        UpdateMemoryButtons();
    });
    connect(SpeedButton5, &QToolButton::clicked, this,
            [this] { PutIntoExpression(core::FormatNumber(ResultFormat(), false, m_memory)); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] {
        ComboBox_dec->setVisible(CheckBox2->isChecked());
        ShowResult();
    });
    connect(ComboBox_dec, &QComboBox::currentIndexChanged, this, [this] { ShowResult(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { ApplyKeypadMode(); });
    // The selected entry's first word plus "(" is appended, as a function key would do.
    connect(Button_Rip, &QPushButton::clicked, this, [this] {
        AppendToExpression(core::GetFirstWord(platform::FromQt(ComboBox_fa->currentText())) + "(");
    });
    connect(Label3, &QPushButton::clicked, this, [this] {
        Memo1->clear();
        ShowTape();
    });
    connect(JvXPButton3, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Edit2->text()); });
    // This closes through reject, so Returned() stays false and the result leaves only through the
    // clipboard.
    connect(JvXPButton2, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(Edit2->text());
        reject();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ReturnResult(); });
    // The date calculator runs on its own here; its result is discarded.
    connect(JvXPButton1, &QPushButton::clicked, this, [] {
        std::string ignored;
        RunDateCalculator("", false, false, ignored);
    });
    connect(JvXPButton4, &QPushButton::clicked, this, [this] { OpenInterest(); });
    connect(BitBtn1, &QPushButton::clicked, this, [] { core::ShowContextHelp("vendite\\calcolatrice.html"); });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 520);
}

// Return or Enter pressed in the expression line computes and is consumed, so it never reaches the
// line edit or a default button that would close the dialog. Every other event goes to the base
// filter.
bool TFormCalc::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Compute();
            return true;
        }
    }
    return AdminDialog::eventFilter(watched, event);
}

// Clears the memory, the result and the error, then shows "Riporta" only when the caller wants a
// result back. In that case the start text is evaluated without any message.
void TFormCalc::Prepare(const std::string& start, bool returning) {
    m_memory = 0;
    m_lastResult = 0;
    m_errorCode = 0;
    m_errorText.clear();
    m_returned = m_tapeChanged = false;
    UpdateMemoryButtons();
    Edit2->clear();
    BitBtn2->setVisible(returning);
    ComboBox1->setEditText(returning ? Q(start) : QString());
    if (returning) Evaluate();
    CheckBox1->setChecked(core::CalculatorOption);
    const int decimals = core::CalculatorDecimalsChoice;
    // The stored index is clamped to the list. For example, a stored 9 with five entries selects
    // 4.
    ComboBox_dec->setCurrentIndex(std::clamp(decimals, 0, ComboBox_dec->count() - 1));
    // A stored 0 means "no decimals". Finish stores 0 whenever the box is unchecked, so the two
    // stay consistent.
    CheckBox2->setChecked(decimals > 0);
    ComboBox_dec->setVisible(CheckBox2->isChecked());
    ApplyKeypadMode();
    const std::vector<std::string> tape = LoadCalculatorTape();
    QStringList lines;
    for (const std::string& line : tape) lines << Q(line);
    Memo1->setPlainText(lines.join('\n'));
    // The unmodified flag and the loaded line count are the baseline Finish compares against when
    // it decides whether to save.
    Memo1->document()->setModified(false);
    m_loadedTapeLines = tape.size();
    ShowTape();
    ComboBox_fa->clear();
    for (const std::string& entry : CalculatorFunctionEntries()) ComboBox_fa->addItem(Q(entry));
    ComboBox_fa->setCurrentIndex(0);
    // The result is formatted again because the evaluation above ran before the decimals options
    // were restored.
    if (returning) ShowResult();
    ComboBox1->setFocus();
}

// The format depends on both the box and the selected index; ShowResult and Rm use it.
int TFormCalc::ResultFormat() const {
    return CalculatorResultFormat(CheckBox2->isChecked(), ComboBox_dec->currentIndex());
}

void TFormCalc::ShowResult() { Edit2->setText(Q(core::FormatNumber(ResultFormat(), false, m_lastResult))); }

// Stores the value and the error but shows no message; Compute and ReturnResult decide how to
// report errors.
void TFormCalc::Evaluate() {
    const CalculatorEvaluation e = EvaluateCalculatorExpression(platform::FromQt(ComboBox1->currentText()));
    m_lastResult = e.value;
    m_errorCode = e.errorCode;
    m_errorText = e.errorText;
    ShowResult();
}

void TFormCalc::Compute() {
    Evaluate();
    // An error is reported, but the expression still goes on the tape, with the error passed to
    // the tape lines.
    if (m_errorCode != 0) core::ShowErrorWith("Formula.\n", m_errorText);
    const std::string expression = platform::FromQt(ComboBox1->currentText());
    if (!core::IsBlank(expression)) {
        // Only the error fields are filled; the result is passed as the text the field now shows.
        CalculatorEvaluation e;
        e.errorCode = m_errorCode;
        e.errorText = m_errorText;
        for (const std::string& line : CalculatorTapeLines(expression, platform::FromQt(Edit2->text()), e))
            Memo1->appendPlainText(Q(line));
        ShowTape();
        // Only an exact match counts as already present, so each distinct expression is added
        // once.
        if (ComboBox1->findText(Q(expression), Qt::MatchExactly) < 0) ComboBox1->addItem(Q(expression));
        ComboBox1->setEditText(Q(expression));
        m_tapeChanged = true;
    }
    ComboBox1->setFocus();
}

// Appends at the end of the line, wherever the cursor is.
void TFormCalc::AppendToExpression(const std::string& text) {
    ComboBox1->setEditText(ComboBox1->currentText() + Q(text));
    ComboBox1->setFocus();
}

void TFormCalc::PutIntoExpression(const std::string& value) {
    ComboBox1->setEditText(Q(PutValueIntoExpression(platform::FromQt(ComboBox1->currentText()), value)));
    ComboBox1->setFocus();
}

// The loop runs through key 38, so "C a l c o l a" is hidden in basic mode and "=" is then the key
// that computes.
void TFormCalc::ApplyKeypadMode() {
    const bool scientific = CheckBox1->isChecked();
    for (int k = kFirstScientificKey; k <= kComputeKey; ++k) Buttons[size_t(k)]->setVisible(scientific);
    ComboBox_fa->setVisible(scientific);
    Button_Rip->setVisible(scientific);
    if (QWidget* label = findChild<QWidget*>("LabelFunzioni")) label->setVisible(scientific);
    // The digit keys take the room the scientific keys leave.
    for (int k = 1; k < kFirstScientificKey; ++k) Buttons[size_t(k)]->setMinimumWidth(scientific ? 40 : 90);
}

void TFormCalc::UpdateMemoryButtons() {
    const bool any = core::IsNonZero(m_memory);
    SpeedButton4->setEnabled(any);
    SpeedButton5->setEnabled(any);
}

// An empty tape hides both the tape and its "Cancella" button; this runs after every change to the
// tape.
void TFormCalc::ShowTape() {
    const bool empty = Memo1->document()->isEmpty();
    Memo1->setVisible(!empty);
    Label3->setVisible(!empty);
}

std::vector<std::string> TFormCalc::TapeLines() const {
    std::vector<std::string> lines;
    // An empty document still has one empty block, so it returns no lines instead of one blank
    // line.
    if (Memo1->document()->isEmpty()) return lines;
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) lines.push_back(platform::FromQt(b.text()));
    return lines;
}

// Evaluates the line again. On an error the user must confirm before the window closes as
// returned.
void TFormCalc::ReturnResult() {
    Evaluate();
    if (m_errorCode != 0 && !core::AskYesNoFramed("Errore formula: ", m_errorText, " Confermi uscita")) return;
    m_returned = true;
    accept();
}

// The result field always takes whatever the interest calculator gives back. The window closes as
// returned only when that calculator returned a value and this window was opened to return one.
void TFormCalc::OpenInterest() {
    bool returned = false;
    std::string result;
    RunInterestCalculator(returned, platform::FromQt(Edit2->text()), result);
    Edit2->setText(Q(result));
    if (returned && !BitBtn2->isHidden()) {
        m_returned = true;
        accept();
    }
}

void TFormCalc::Finish() {
    const std::vector<std::string> tape = TapeLines();
    // The tape is saved when Compute added lines, when it was edited by hand, or when its line
    // count changed (for example 12 loaded lines cleared to 0). If saving fails, the flags stay
    // set.
    if (m_tapeChanged || Memo1->document()->isModified() || tape.size() != m_loadedTapeLines) {
        if (SaveCalculatorTape(tape)) {
            m_tapeChanged = false;
            m_loadedTapeLines = tape.size();
            Memo1->document()->setModified(false);
        }
    }
    core::CalculatorOption = CheckBox1->isChecked();
    core::CalculatorDecimalsChoice = CheckBox2->isChecked() ? ComboBox_dec->currentIndex() : 0;
}

// The start text is the result until the window closes as returned; after that, the result is the
// final text of the result field.
bool RunCalculator(const std::string& start, bool returning, std::string& result) {
    result = start;
    TFormCalc window;
    window.Prepare(start, returning);
    if (g_calcDriver) g_calcDriver(window);
    else window.exec();
    window.Finish();
    if (!window.Returned()) return false;
    result = platform::FromQt(window.Edit2->text());
    return true;
}

}  // namespace admin
