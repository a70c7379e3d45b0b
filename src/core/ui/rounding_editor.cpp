/*
 * Builds the rounding code dialog: the "Interi" page picks a whole-number rounding, with a free
 * step under "Altro" and a choice of two decimal zeros, and the "Decimali" page picks a digit
 * count and when decimals show. CheckBox1 says which page the code comes from. Every change
 * re-runs UpdateExample, which formats the sample in Edit2 with ComposedCode into Edit3. ShowCode
 * loads a code into the controls while m_loading holds back the examples its signals would
 * trigger, and EditRoundingCode runs the dialog modally.
 */
#include "core/ui/rounding_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/number_text.h"
#include "core/rounding_codes.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace core {
namespace {

// Index of "Altro" in RadioGroup1: only this choice shows Edit1 and reads the step from it.
constexpr int kAltro = 5;
constexpr const char* kSample = "1263,4264";

// Display choices depend on RadioGroup2's index: "uno" (0) gets two items, "due" (1) three, and
// more digits four.
QStringList DisplayItemsFor(int digitsItem) {
    if (digitsItem == 0) return {"se serve", "sempre"};
    if (digitsItem == 1) return {"se diverse da zero", "quante ne servono", "sempre"};
    return {"se diverse da zero", "quante ne servono", "sempre", "minimo due"};
}

}  // namespace

TFormArroSc::TFormArroSc(QWidget* parent)
    : WindowDialog(parent, WindowFrame().HelpPage("utilita\\arrotondamenti.html")) {
    setObjectName("TFormArroSc");
    setWindowTitle("Arrotondamento: ");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setDocumentMode(true);  // tabs drawn as buttons
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    PageControl1->addTab(TabSheet1, "Interi");
    PageControl1->addTab(TabSheet2, "Decimali");

    RadioGroup1 = new RadioGroup("", TabSheet1);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->SetItems({"Senza punti migliaia", QString::fromUtf8("Unità"), "Decine", "Centinaia", "Migliaia",
                           "Altro"});
    Label2 = MakeLabel(TabSheet1, "Label2", "Arrotondare esattamente di");
    Edit1 = MakeEdit(TabSheet1, "Edit1");
    RadioGroup4 = new RadioGroup("", TabSheet1);
    RadioGroup4->setObjectName("RadioGroup4");
    RadioGroup4->SetItems({"Senza cifre decimali", "Con due zeri (...,00)"});
    auto* step = new QHBoxLayout;
    step->addWidget(Label2);
    step->addWidget(Edit1);
    step->addStretch(1);
    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->addWidget(RadioGroup1);
    page1->addLayout(step);
    page1->addWidget(RadioGroup4);
    page1->addStretch(1);

    RadioGroup2 = new RadioGroup(" Cifre ", TabSheet2);
    RadioGroup2->setObjectName("RadioGroup2");
    RadioGroup2->SetItems({"uno", "due", "tre", "quattro", "sei", "otto"});
    RadioGroup3 = new RadioGroup(" Visualizzare le cifre decimali ", TabSheet2);
    RadioGroup3->setObjectName("RadioGroup3");
    auto* page2 = new QHBoxLayout(TabSheet2);
    page2->addWidget(RadioGroup2);
    page2->addWidget(RadioGroup3, 1);

    GroupBox1 = MakeGroup(this, "GroupBox1", {});
    Label1 = MakeLabel(GroupBox1, "Label1", "Esempio: il numero");
    Edit2 = MakeEdit(GroupBox1, "Edit2");
    Edit2->setText(kSample);
    Label3 = MakeLabel(GroupBox1, "Label3", "risulter\xE0");
    Edit3 = MakeEdit(GroupBox1, "Edit3");
    Edit3->setReadOnly(true);
    CheckBox1 = MakeCheck(GroupBox1, "CheckBox1", "Utilizza i decimali");
    auto* example = new QHBoxLayout(GroupBox1);
    example->addWidget(Label1);
    example->addWidget(Edit2);
    example->addWidget(Label3);
    example->addWidget(Edit3);
    example->addWidget(CheckBox1);

    BitBtn1 = MakeButton(this, "BitBtn1", "&OK");
    BitBtn2 = MakeButton(this, "BitBtn2", "&Annulla");
    BitBtn3 = MakeButton(this, "BitBtn3", "Guida");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    resize(560, 380);

    // RadioGroup3 stays empty until RadioGroup2 has a choice, since SetDisplayItems fills it on
    // each change of digits.
    RadioGroup1->onChanged = [this](int) {
        UpdateVisibility();
        UpdateExample();
    };
    RadioGroup4->onChanged = [this](int) { UpdateExample(); };
    RadioGroup2->onChanged = [this](int digits) {
        SetDisplayItems(digits);
        UpdateExample();
    };
    RadioGroup3->onChanged = [this](int) { UpdateExample(); };
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { UpdateExample(); });
    // Switching page sets CheckBox1, whose toggled signal already refreshes the example, so the
    // example may be computed twice.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        // The box tells which page is in use: the one just shown.
        CheckBox1->setChecked(page == 1);
        UpdateExample();
    });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { UpdateExample(); });
    connect(Edit1, &QLineEdit::textEdited, this, [this] { UpdateExample(); });
    // Enter reformats the step text, then refreshes the example.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        Edit1->setText(platform::ToQt(ReformatNumberText(platform::FromQt(Edit1->text()), 1, true)));
        UpdateExample();
    });
    // editingFinished fires on Enter and on focus loss; the focus test leaves Enter to the handler
    // above, so only leaving the field reformats with this other setting.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        if (Edit1->hasFocus()) return;  // Enter, handled above
        Edit1->setText(platform::ToQt(ReformatNumberText(platform::FromQt(Edit1->text()), 17, true)));
    });
    // The filters refresh the example when Return, Enter, Space or Tab is pressed in Edit2 or when
    // Edit3 is clicked.
    Edit2->installEventFilter(this);
    Edit3->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [] { ShowContextHelp("utilita\\arrotondamenti.html"); });
}

void TFormArroSc::SetDisplayItems(int digitsItem) {
    RadioGroup3->SetItems(DisplayItemsFor(digitsItem));
    // Choosing the first display item runs RadioGroup3's callback, refreshing the example.
    RadioGroup3->SetItemIndex(0);
}

void TFormArroSc::UpdateVisibility() {
    const int item = RadioGroup1->ItemIndex();
    Edit1->setVisible(item == kAltro);
    Label2->setVisible(item == kAltro);
    // RadioGroup4 is shown only for "Unità" to "Migliaia", items 1 to 4.
    RadioGroup4->setVisible(item >= 1 && item <= 4);
}

void TFormArroSc::ShowCode(int code) {
    m_loading = true;
    const RoundingChoices c = ChoicesForCode(code);
    CheckBox1->setChecked(c.decimals);
    PageControl1->setCurrentIndex(c.decimals ? 1 : 0);
    // The page change handler rewrites the box, so it is set again after the switch.
    CheckBox1->setChecked(c.decimals);
    Edit2->setText(kSample);
    // A negative code holds a custom step, e.g. -50 shows "50" in Edit1; other codes show 1.
    Edit1->setText(code < 0 ? platform::ToQt(IntToTextBlankZero(-code)) : QString("1"));
    RadioGroup1->SetItemIndex(c.integerItem);
    RadioGroup4->SetItemIndex(c.withZeros ? 1 : 0);
    RadioGroup2->SetItemIndex(-1);  // so that choosing the digits refills the display items
    RadioGroup2->SetItemIndex(c.digitsItem);
    // Clamped to the items the chosen digits offer: with "uno" there are two, so a display item of
    // 3 becomes 1.
    RadioGroup3->SetItemIndex(std::min(c.displayItem, RadioGroup3->Count() - 1));
    m_loading = false;
    UpdateVisibility();
    UpdateExample();
}

// CheckBox1, not the visible tab, decides which page composes the code; a missing display or
// integer choice counts as item 0, while the digits index is passed as it is.
int TFormArroSc::ComposedCode() const {
    if (CheckBox1->isChecked()) {
        return ComposeDecimalCode(RadioGroup2->ItemIndex(), std::max(0, RadioGroup3->ItemIndex()));
    }
    const int item = std::max(0, RadioGroup1->ItemIndex());
    const int step = item == kAltro ? TextToIntOrWarn(platform::FromQt(Edit1->text())) : 1;
    return ComposeIntegerCode(item, RadioGroup4->ItemIndex() == 1, step);
}

// Skipped while ShowCode loads, as the controls are half set; a sample that does not parse shows
// an error and clears the result.
void TFormArroSc::UpdateExample() {
    if (m_loading) return;
    bool failed = false;
    const double sample = TextToFloatChecked(platform::FromQt(Edit2->text()), 16, failed);
    if (failed) {
        ShowErrorT("Il numero dell'esempio \xE8 errato");
        Edit3->clear();
        return;
    }
    Edit3->setText(platform::ToQt(FormatNumber(ComposedCode(), false, sample)));
}

// Every event is handed on to QDialog::eventFilter after the refresh.
bool TFormArroSc::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Tab) {
            UpdateExample();
        }
    } else if (watched == Edit3 && event->type() == QEvent::MouseButtonPress) {
        UpdateExample();
    }
    return QDialog::eventFilter(watched, event);
}

// ShowCode runs before translation and exec; "&Annulla" or closing returns the code unchanged.
int EditRoundingCode(const std::string& name, int code) {
    TFormArroSc window(QApplication::activeWindow());
    window.setWindowTitle(platform::ToQt("Arrotondamento: " + name));
    window.ShowCode(code);
    TranslateWindowControls(&window);
    if (window.exec() != QDialog::Accepted) return code;
    return window.ComposedCode();
}

}  // namespace core
