#include "documents/ui/tform_creasc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/ui/date_fields.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/window_kit.h"
#include "documents/due_date_codes.h"
#include "platform/cp1252.h"

namespace documents {

namespace {
CreaScTestDriver g_creascDriver;
}

void SetCreaScTestDriver(CreaScTestDriver driver) { g_creascDriver = std::move(driver); }

RadioGroupBox::RadioGroupBox(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(caption, this);
    outer->addWidget(box);
    auto* grid = new QGridLayout(box);
    auto* group = new QButtonGroup(this);
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        b->setObjectName(QString("Item%1").arg(i));
        group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
        m_buttons.append(b);
    }
    connect(group, &QButtonGroup::idClicked, this, &RadioGroupBox::Changed);
}

int RadioGroupBox::ItemIndex() const {
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked()) return i;
    return -1;
}

void RadioGroupBox::SetItemIndex(int index) {
    if (index >= 0 && index < m_buttons.size()) m_buttons[index]->setChecked(true);
}

QRadioButton* RadioGroupBox::Button(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

int RadioGroupBox::Count() const { return static_cast<int>(m_buttons.size()); }

TFormCreaSc::TFormCreaSc(bool allowReturn, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("utilita\\codici_scadenze.html")),
      m_allowReturn(allowReturn) {
    setObjectName("TFormCreaSc");
    setWindowTitle("Crea codice scadenze");
    auto* main = new QVBoxLayout(this);

    RadioGroup1 = new RadioGroupBox("", {"Con scadenza", "Nessuna scadenza"}, 2, this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->SetItemIndex(0);
    main->addWidget(RadioGroup1);

    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    auto* panel = new QGridLayout(Panel2);
    panel->addWidget(new QLabel("Numero di rate", Panel2), 0, 0);
    SpinEdit1 = core::MakeSpin(Panel2, "SpinEdit1", 0, 90);
    SpinEdit1->setValue(1);
    panel->addWidget(SpinEdit1, 0, 1);
    CheckBox1 = core::MakeCheck(Panel2, "CheckBox1", "Anticipate");
    panel->addWidget(CheckBox1, 0, 2);
    RadioGroup_Mese = new RadioGroupBox("", {"data fattura", "fine mese", "15 del mese"}, 3, Panel2);
    RadioGroup_Mese->setObjectName("RadioGroup_Mese");
    RadioGroup_Mese->SetItemIndex(0);
    panel->addWidget(RadioGroup_Mese, 1, 0, 1, 3);
    RadioGroup3 = new RadioGroupBox(" Rata di giorni: ", {"30", "45", "60", "75", "90", "105", "120", "135", "150"},
                                    9, Panel2);
    RadioGroup3->setObjectName("RadioGroup3");
    RadioGroup3->SetItemIndex(0);
    panel->addWidget(RadioGroup3, 2, 0, 1, 3);
    RadioGroup4 = new RadioGroupBox(" Saltare le rate ",
                                    {"nessuna", "1 (es. 60)", "1+2 (es. 90)", "1+2+3 (es. 120)", "1+...+4 (es. 150)",
                                     "1+...+5 (es. 180)", "1+...+6 (es. 210)", "1+...+7 (es. 240)"},
                                    4, Panel2);
    RadioGroup4->setObjectName("RadioGroup4");
    RadioGroup4->SetItemIndex(0);
    panel->addWidget(RadioGroup4, 3, 0, 1, 3);
    panel->addWidget(new QLabel("Giorni aggiuntivi su ogni rata ", Panel2), 4, 0);
    SpinEdit2 = core::MakeSpin(Panel2, "SpinEdit2", 0, 15);
    panel->addWidget(SpinEdit2, 4, 1);
    main->addWidget(Panel2);

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel("cod.", this));
    Edit1 = core::MakeEdit(this, "Edit1");
    Edit1->setToolTip("Codice Scadenza");
    codeRow->addWidget(Edit1);
    BitBtn3 = core::MakeButton(this, "BitBtn3", "Calcola");
    codeRow->addWidget(BitBtn3);
    main->addLayout(codeRow);

    GroupBox1 = core::MakeGroup(this, "GroupBox1", " Prova ");
    auto* test = new QGridLayout(GroupBox1);
    test->addWidget(new QLabel("dalla data", GroupBox1), 0, 0);
    DateTimePicker1 = core::MakeDateEdit(GroupBox1, "DateTimePicker1", "dalla data");
    DateTimePicker1->setDate(QDate::currentDate());
    test->addWidget(DateTimePicker1, 0, 1);
    test->addWidget(new QLabel("vengono generate le seguenti scadenze:", GroupBox1), 1, 0, 1, 2);
    Label5 = core::MakeLabel(GroupBox1, "Label5");
    Label5->setWordWrap(true);
    Label5->setStyleSheet("color: red;");
    test->addWidget(Label5, 2, 0, 1, 2);
    main->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Riporta");
    BitBtn4 = core::MakeButton(this, "BitBtn4", "Guida");
    BitBtn1 = core::MakeButton(this, "BitBtn1", "Fine");
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn1);
    main->addLayout(buttons);

    connect(RadioGroup1, &RadioGroupBox::Changed, this, [this](int) { Panel2->setVisible(RadioGroup1->ItemIndex() == 0); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { CalcolaClick(); });
    connect(DateTimePicker1, &core::DateEdit::dateChanged, this, [this] { RefreshPreview(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { RefreshVisibility(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        m_returned = true;
        accept();
    });
    connect(BitBtn4, &QPushButton::clicked, this, [] { core::ShowContextHelp("utilita\\codici_scadenze.html"); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });
    RefreshVisibility();
}

void TFormCreaSc::CalcolaClick() {
    int base = 0;
    if (RadioGroup_Mese->ItemIndex() == 1) base = 100;
    if (RadioGroup_Mese->ItemIndex() == 2) base = 200;
    m_code = ComposeDueDateCode(RadioGroup1->ItemIndex() == 1, SpinEdit1->value(), base,
                                std::max(0, RadioGroup3->ItemIndex()), std::max(0, RadioGroup4->ItemIndex()),
                                SpinEdit2->value(), CheckBox1->isChecked());
    Edit1->setText(platform::ToQt(core::FormatNumber(0, false, m_code)));
    RefreshPreview();
}

void TFormCreaSc::RefreshPreview() {
    const QDate d = DateTimePicker1->date();
    std::string text;
    // No total: no amount is written.
    DescribeDueDateCode(d.day(), d.month(), d.year(), m_code, 240, 0, text, core::DocumentTotalsFormatCode);
    Label5->setText(platform::ToQt(text));
}

void TFormCreaSc::RefreshVisibility() {
    const bool filled = !core::IsBlank(platform::FromQt(Edit1->text()));
    BitBtn2->setVisible(m_allowReturn && filled);
    GroupBox1->setVisible(filled);
}

void BuildDueDateCode(const std::string& initialCode, bool allowReturn, std::string& result) {
    result = initialCode;
    TFormCreaSc window(allowReturn);
    const int answer = g_creascDriver ? g_creascDriver(window) : window.exec();
    if (answer == QDialog::Accepted && allowReturn && window.Returned()) {
        result = core::FormatNumber(0, false, window.KeptCode());
    }
}

}  // namespace documents
