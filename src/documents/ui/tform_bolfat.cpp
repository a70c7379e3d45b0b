#include "documents/ui/tform_bolfat.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/last_values.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/numbering.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/tform_creasc.h"
#include "platform/cp1252.h"

namespace documents {

namespace {
using platform::Q;
QStringList Letters() {
    QStringList l;
    for (int i = 0; i < SeriesMax; ++i) l << QString(QChar('A' + i));
    return l;
}
}  // namespace

TFormBolFat::TFormBolFat(int type, bool allowConfigure, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("utilita\\bollettari.html")),
      m_type(type),
      m_allowConfigure(allowConfigure) {
    setObjectName("TFormBolFat");
    CurrentDocumentType = type;
    // Names changed on another workstation are shown.
    core::LoadSharedLastValues();
    auto* main = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName("PageControl1");
    main->addWidget(PageControl1);

    // Choice page.
    auto* choice = new QWidget(PageControl1);
    auto* choiceLayout = new QGridLayout(choice);
    QStringList names;
    for (int i = 0; i < SeriesMax; ++i) names << Q(GetSeriesName(i));
    RadioGroup2_Sel = new RadioGroupBox("", names.mid(0, GetSeriesCount()), 1, choice);
    RadioGroup2_Sel->setObjectName("RadioGroup2_Sel");
    RadioGroup2_Sel->hide();
    for (int i = 0; i < SeriesMax; ++i) {
        Buttons[size_t(i)] = core::MakeButton(choice, ("Button" + std::to_string(i + 1)).c_str(), GetSeriesName(i));
        choiceLayout->addWidget(Buttons[size_t(i)], i, 0);
    }
    Label2_BolUnSel = core::MakeLabel(choice, "Label2_BolUnSel", "Bollettario   unico");
    Label2_BolUnSel->setStyleSheet("color: red; font-size: 18pt;");
    choiceLayout->addWidget(Label2_BolUnSel, SeriesMax, 0);
    PageControl1->addWidget(choice);

    // Editing page.
    auto* edit = new QWidget(PageControl1);
    auto* editLayout = new QGridLayout(edit);
    SpinEdit1 = core::MakeSpin(edit, "SpinEdit1", 1, 12);
    SpinEdit1->setValue(GetSeriesCount());
    editLayout->addWidget(new QLabel("Numero bollettari da gestire ", edit), 0, 0);
    editLayout->addWidget(SpinEdit1, 0, 1);
    RadioGroup1_Mod = new RadioGroupBox(Q("  Nomi Bollettari  " + GetDocumentKindPluralName() + " "), Letters(), 1, edit);
    RadioGroup1_Mod->setObjectName("RadioGroup1_Mod");
    RadioGroup1_Mod->SetItemIndex(GetDefaultSeries());
    editLayout->addWidget(RadioGroup1_Mod, 1, 0, SeriesMax, 1);
    for (int i = 0; i < SeriesMax; ++i) {
        Edits[size_t(i)] = core::MakeEdit(edit, ("Edit" + std::to_string(i + 1)).c_str());
        Edits[size_t(i)]->setText(Q(GetSeriesName(i)));
        editLayout->addWidget(Edits[size_t(i)], i + 1, 1);
        connect(Edits[size_t(i)], &QLineEdit::textEdited, this, [this, i] { RadioGroup1_Mod->SetItemIndex(i); });
    }
    Label2_BolUnMod = core::MakeLabel(edit, "Label2_BolUnMod", "Bollettario   unico");
    Label2_BolUnMod->setStyleSheet("color: red; font-size: 18pt;");
    editLayout->addWidget(Label2_BolUnMod, SeriesMax + 1, 0);
    Label_FattPA = new QLabel("Bollettario per le Fatture Elettroniche", edit);
    Combo_FattPA = new QComboBox(edit);
    Combo_FattPA->setObjectName("Combo_FattPA");
    Combo_FattPA->addItem("Nessuno");
    Combo_FattPA->addItems(Letters());
    Combo_FattPA->setCurrentIndex(core::ClampIndex(core::EInvoiceSeriesIndex, Combo_FattPA->count()));
    editLayout->addWidget(Label_FattPA, SeriesMax + 2, 0);
    editLayout->addWidget(Combo_FattPA, SeriesMax + 2, 1);
    Label_FattPA->setVisible(type == 1);
    Combo_FattPA->setVisible(type == 1);
    PageControl1->addWidget(edit);

    auto* buttons = new QHBoxLayout;
    Button1_Mod = core::MakeButton(this, "Button1_Mod", "Modifica elenco Bollettari");
    Button_def = core::MakeButton(this, "Button_def", "Default");
    BitBtn1 = core::MakeButton(this, "BitBtn1", "OK");
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Annulla");
    for (QPushButton* b : {Button1_Mod, Button_def, BitBtn1, BitBtn2}) buttons->addWidget(b);
    main->addLayout(buttons);
    setWindowTitle(Q("Scelta Bollettario " + GetDocumentKindPluralName()));

    for (int i = 0; i < SeriesMax; ++i)
        connect(Buttons[size_t(i)], &QPushButton::clicked, this, [this, i] {
            RadioGroup2_Sel->SetItemIndex(i);
            m_marked = i;
            // With several series one click on a name chooses it.
            if (BitBtn1->isHidden()) accept();
        });
    connect(SpinEdit1, qOverload<int>(&QSpinBox::valueChanged), this, [this] { LayOut(); });
    connect(Button1_Mod, &QPushButton::clicked, this, [this] {
        m_configuring = true;
        LayOut();
    });
    connect(Button_def, &QPushButton::clicked, this, [this] {
        SpinEdit1->setValue(3);
        Edits[0]->setText("Fatture");
        Edits[1]->setText("Note di Credito");
        Edits[2]->setText("Fatture Elettroniche");
        Combo_FattPA->setCurrentIndex(3);
    });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    LayOut();
}

void TFormBolFat::LayOut() {
    const int n = SpinEdit1->value();
    Button1_Mod->setVisible(!m_configuring && m_allowConfigure);
    Button_def->setVisible(m_configuring && m_allowConfigure && m_type == 1);
    const bool several = n > 1;
    RadioGroup1_Mod->setVisible(several);
    Label2_BolUnMod->setVisible(!several);
    Label2_BolUnSel->setVisible(!several);
    for (int k = 1; k <= SeriesMax; ++k) {
        const bool shown = k <= 2 ? several : n > k - 1;
        Buttons[size_t(k - 1)]->setVisible(shown);
        Edits[size_t(k - 1)]->setVisible(shown);
    }
    BitBtn1->setVisible(m_configuring || !several);
    BitBtn1->setText(m_configuring ? "Salva" : "OK");
    PageControl1->setCurrentIndex(m_configuring ? 1 : 0);
}

bool TFormBolFat::FinishClose(int dialogResult) {
    if (dialogResult != QDialog::Accepted) return false;
    const size_t slot = size_t(GetTypeSlot());
    const int n = SpinEdit1->value();
    if (m_configuring) {
        // A save that failed is told, and the series stay as the file holds them.
        (void)core::ChangeSharedLastValues([&] {
            SeriesCountByType[slot] = n;
            if (n <= 1) DefaultSeriesByType[slot] = 0;
            if (Combo_FattPA->isVisibleTo(this)) core::EInvoiceSeriesIndex = Combo_FattPA->currentIndex();
            for (int i = 0; i < SeriesMax; ++i) {
                const std::string name = platform::FromQt(Edits[size_t(i)]->text());
                SeriesNamesByType[slot][size_t(i) + 1] = name;
            }
        });
        if (n <= 1) RadioGroup1_Mod->SetItemIndex(0);
        SetCurrentSeries(std::max(RadioGroup1_Mod->ItemIndex(), 0));
        return false;
    }
    if (n <= 1) m_marked = 0;
    SetCurrentSeries(m_marked);
    return true;
}

bool ChooseSeries(int type, bool alwaysShow, bool allowConfigure) {
    CurrentDocumentType = type;
    if (HasSingleSeries() && !alwaysShow) {
        SetCurrentSeries(0);
        return true;
    }
    TFormBolFat window(type, allowConfigure);
    const int result = RunEditingWindow(window);
    return window.FinishClose(result);
}

}  // namespace documents
