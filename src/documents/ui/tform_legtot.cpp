/*
 * Builds the total-assignment dialog and runs it. AskDocumentTotal fills a TFormLegTot from the
 * caller's total and options, shows it modally or hands it to a test driver, and on OK reads back
 * the typed total and the two radio choices. The dialog keeps two numbers: m_initialTotal, the
 * caller's total, and m_workingTotal, the base for the quick buttons. After opening, only the
 * calculator and "Ripristina" change the working total. Text typed into Edit1 is reformatted when
 * the box is left but never feeds the working total.
 */
#include "documents/ui/tform_legtot.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "admin/ui/admin_entries.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/ui/window_kit.h"
#include "documents/line_editing.h"
#include "documents/document_totals.h"
#include "documents/ui/tform_creasc.h"
#include "platform/cp1252.h"

namespace documents {

namespace {
// When set, AskDocumentTotal calls this instead of exec() and takes its return value as the dialog
// result.
std::function<int(TFormLegTot&)> g_legtotDriver;
}  // namespace

void SetLegTotTestDriver(std::function<int(TFormLegTot&)> driver) { g_legtotDriver = std::move(driver); }

TFormLegTot::TFormLegTot(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("vendite\\test3_fatture.html")) {
    setObjectName("TFormLegTot");
    Label1 = core::MakeLabel(this, "Label1");
    Edit1 = core::MakeEdit(this, "Edit1");
    RadioGroup1 = new RadioGroupBox(" Modifica solo ... ", {"la riga attuale", "tutte le righe"}, 1, this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup2 = new RadioGroupBox(" Modifica ... ", {"il prezzo", "lo sconto"}, 1, this);
    RadioGroup2->setObjectName("RadioGroup2");
    Label3 = core::MakeLabel(this, "Label3", "E' attivo l'arrotondamento di un centesimo sull'imposta");
    Label2 = core::MakeLabel(this, "Label2", "Togli:");
    JvXPButton1 = core::MakeButton(this, "JvXPButton1", "decimali  ,00", "Elimina dal totale i decimali");
    JvXPButton2 = core::MakeButton(this, "JvXPButton2", "Unit\xE0  0,00", "Elimina dal totale le unit\xE0");
    JvXPButton4 = core::MakeButton(this, "JvXPButton4", "Decine 00,00", "Elimina dal totale le decine");
    Label4 = core::MakeLabel(this, "Label4", "Arrotonda:");
    JvXPButton6 = core::MakeButton(this, "JvXPButton6", "decimali  ,00", "Arrotonda dal totale i decimali");
    JvXPButton5 = core::MakeButton(this, "JvXPButton5", "Unit\xE0  0,00", "Arrotonda dal totale le unit\xE0");
    JvXPButton7 = core::MakeButton(this, "JvXPButton7", "Decine 00,00", "Arrotonda dal totale le decine");
    JvXPButton3 = core::MakeButton(this, "JvXPButton3", "Ripristina", "Ripristina il totale iniziale");
    Button_calc = core::MakeButton(this, "Button_calc", "Calc", "Visualizza la calcolatrice");
    BitBtn1 = core::MakeButton(this, "BitBtn1", "OK");
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Annulla");

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    grid->addWidget(Button_calc, 0, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(JvXPButton1, 1, 1);
    grid->addWidget(JvXPButton2, 1, 2);
    grid->addWidget(JvXPButton4, 1, 3);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(JvXPButton6, 2, 1);
    grid->addWidget(JvXPButton5, 2, 2);
    grid->addWidget(JvXPButton7, 2, 3);
    grid->addWidget(JvXPButton3, 3, 1);
    auto* radios = new QHBoxLayout;
    radios->addWidget(RadioGroup1);
    radios->addWidget(RadioGroup2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(radios);
    layout->addWidget(Label3);
    layout->addLayout(buttons);

    // The quick buttons always start from the working total, never from what was typed in the box.
    auto trunc = [this] { return std::trunc(m_workingTotal); };
    connect(JvXPButton1, &QPushButton::clicked, this, [this, trunc] { SetEditValue(1, trunc()); });
    // Example: a working total of 1234.56 truncates to 1234, so 1229.1 is handed to FormatNumber
    // with type code 2. The "Decine" button does the same with 49.9 and code 3, giving 1184.1.
    connect(JvXPButton2, &QPushButton::clicked, this, [this, trunc] { SetEditValue(2, trunc() - 4.9); });
    connect(JvXPButton4, &QPushButton::clicked, this, [this, trunc] { SetEditValue(3, trunc() - 49.9); });
    connect(JvXPButton6, &QPushButton::clicked, this, [this] { SetEditValue(1, m_workingTotal); });
    connect(JvXPButton5, &QPushButton::clicked, this, [this] { SetEditValue(2, m_workingTotal); });
    connect(JvXPButton7, &QPushButton::clicked, this, [this] { SetEditValue(3, m_workingTotal); });
    // Restores the caller's original total both as the base for later quick buttons and in the
    // box, formatted with the totals format code.
    connect(JvXPButton3, &QPushButton::clicked, this, [this] {
        m_workingTotal = m_initialTotal;
        SetEditValue(CurrentTotalsSettings().totalsFormatCode, m_workingTotal);
    });
    connect(Button_calc, &QPushButton::clicked, this, [this] {
        std::string result;
        // A cancelled calculator or an empty result leaves both the box and the working total as
        // they were.
        if (!admin::RunCalculator(platform::FromQt(Edit1->text()), true, result) || result.empty()) return;
        const int code = CurrentTotalsSettings().totalsFormatCode;
        Edit1->setText(platform::ToQt(core::ReformatNumberText(result, code, true)));
        // The result is parsed back from the reformatted text, so later quick buttons start from
        // the calculator's value and not from the total the dialog opened with.
        m_workingTotal = core::TextToFloatDef(platform::FromQt(Edit1->text()), code);
    });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { ReformatEdit(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Only writes the box; m_workingTotal is untouched, so pressing a quick button twice gives the
// same value.
void TFormLegTot::SetEditValue(int typeCode, double value) {
    Edit1->setText(platform::ToQt(core::FormatNumber(typeCode, true, value)));
}

void TFormLegTot::ReformatEdit() {
    const TotalsSettings settings = CurrentTotalsSettings();
    const std::string text = platform::FromQt(Edit1->text());
    double value = 0;
    // On unparsable text the error is shown and the text stays as typed; at OK it still goes
    // through TextToFloatOrWarn.
    if (!core::ParseNumber(text, value, settings.totalsFormatCode)) {
        core::ShowErrorT("dati numerici errati");
        return;
    }
    Edit1->setText(platform::ToQt(core::ReformatNumberText(text, settings.totalsFormatCode, true)));
}

bool AskDocumentTotal(const std::string& title, const std::string& label, double& total, bool showVatCentNote,
                      bool offerRowChoice, bool currentRowAllowed, bool& adjustPrice, bool& currentRowOnly) {
    const TotalsSettings settings = CurrentTotalsSettings();
    TFormLegTot w;
    // Both totals start from the caller's value, so "Ripristina" before any calculator use leaves
    // the base unchanged.
    w.m_initialTotal = w.m_workingTotal = total;
    w.setWindowTitle(platform::ToQt(title));
    w.Label1->setText(platform::ToQt(label));
    w.RadioGroup1->setVisible(offerRowChoice);
    // When the current row may not be chosen, the group is disabled and forced to "tutte le
    // righe", whatever the stored option says.
    w.RadioGroup1->setEnabled(currentRowAllowed);
    if (currentRowAllowed)
        w.RadioGroup1->SetItemIndex(core::TotalAdjustOption ? 1 : 0);
    else
        w.RadioGroup1->SetItemIndex(1);
    // The second group opens on "lo sconto" only when LinesWindowSetting is 1, and on "il prezzo"
    // otherwise.
    w.RadioGroup2->SetItemIndex(core::LinesWindowSetting == 1 ? 1 : 0);
    w.SetEditValue(settings.totalsFormatCode, total);
    w.Label3->setVisible(showVatCentNote);
    w.Edit1->setFocus();
    // A test driver replaces the modal session entirely; its return value is compared with
    // QDialog::Accepted like exec()'s.
    const int answer = g_legtotDriver ? g_legtotDriver(w) : w.exec();
    const bool ok = answer == QDialog::Accepted;
    const bool rowChoiceUsed = offerRowChoice && currentRowAllowed;
    // On cancel, total, adjustPrice and currentRowOnly keep whatever values the caller passed in.
    if (ok) {
        total = core::TextToFloatOrWarn(platform::FromQt(w.Edit1->text()), settings.totalsFormatCode);
        // Without the row choice, the answer is simply currentRowAllowed. With it, only an allowed
        // current row plus the first radio item gives true.
        currentRowOnly = offerRowChoice ? (currentRowAllowed && w.RadioGroup1->ItemIndex() == 0) : currentRowAllowed;
        adjustPrice = w.RadioGroup2->ItemIndex() == 0;
    }
    // The row choice is remembered whether the dialog ended with OK or not, but only when the user
    // could actually change it.
    if (rowChoiceUsed) core::TotalAdjustOption = w.RadioGroup1->ItemIndex() == 1;
    return ok;
}

}  // namespace documents
