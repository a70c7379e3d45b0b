/*
 * Shows and edits the text print settings held in core's TextPrint globals, plus the mask of
 * columns to print. EditTextPrintParameters builds the dialog, Fill copies the globals and the
 * mask into the controls, and exec runs it. Only "OK" lets TakeSettings write the controls back,
 * while the print kind in GridPrintTabular is written on every close. Refresh keeps visibility in
 * step with core::TextPrintLandscape and the two split boxes; it runs after Fill, after clicks on
 * those boxes and after the printer set-up.
 */
#include "printing/ui/tform_anstparametri.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/last_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "printing/text_print.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/printer_device.h"
#include "printing/ui/widget_factory.h"

namespace printing {

using namespace printing::ui;

namespace {
constexpr int kSpinLimit = 1000000;  // the spin edits have no limits of their own
}

TFormAnStParametri::TFormAnStParametri(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().NoColours().HelpPage("utilita\\stampa_elenchi.html")) {
    setObjectName("TFormAnStParametri");
    setWindowTitle("Parametri di Stampa");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // These bounds are wide on purpose; the stored values are bounded by ClampTextPrintSettings,
    // which runs before Fill shows them and after TakeSettings stores them.
    SpinEdit1 = MakeSpin(this, "SpinEdit1", -kSpinLimit, kSpinLimit);
    SpinEdit4 = MakeSpin(this, "SpinEdit4", -kSpinLimit, kSpinLimit);
    SpinEdit2 = MakeSpin(this, "SpinEdit2", -kSpinLimit, kSpinLimit);
    SpinEdit3 = MakeSpin(this, "SpinEdit3", -kSpinLimit, kSpinLimit);
    CheckBox4 = MakeCheck(this, "CheckBox4", "Riga separatrice verticale");
    CheckBox1 = MakeCheck(this, "CheckBox1", "Riga separatrice orizzontale");
    CheckBox5 = MakeCheck(this, "CheckBox5", "Stampare i dati su pi\xF9 righe");
    GroupDividi = MakeGroup(this, "GroupDividi", "");
    CheckBox2 = MakeCheck(GroupDividi, "CheckBox2", "Dividere i dati lunghi su pi\xF9 righe");
    SpinEdit5 = MakeSpin(GroupDividi, "SpinEdit5", 0, 99);
    LabelRighe = MakeLabel(GroupDividi, "LabelRighe", "Righe aggiuntive");
    CheckBox3 = MakeCheck(GroupDividi, "CheckBox3", "Troncare le parole");
    BitBtn4 = MakeNonDefaultButton(this, "BitBtn4", "Foglio Verticale");
    RadioGroup_TpSt = Named(new core::RadioGroup(Q(" Prossima stampa "), this), "RadioGroup_TpSt");
    RadioGroup_TpSt->SetItems({Q("Testo -> Word"), "Tabellare"});
    RadioGroup_TpSt->setToolTip(Q("Indica il tipo di stampa che si vuole ottenere"));
    GroupColonne = MakeGroup(this, "GroupColonne", " Scegliere i dati da stampare : ");
    CheckListBox1 = Named(new QListWidget(GroupColonne), "CheckListBox1");
    Button1 = MakeNonDefaultButton(GroupColonne, "Button1", "Seleziona tutti");
    Button2 = MakeNonDefaultButton(GroupColonne, "Button2", "Deseleziona tutti");
    BitBtn1 = MakeNonDefaultButton(this, "BitBtn1", "OK");
    BitBtn3 = MakeNonDefaultButton(this, "BitBtn3", "Imposta stampante");
    BitBtn_Chiudi = MakeNonDefaultButton(this, "BitBtn_Chiudi", "Annulla");

    auto* divide = new QGridLayout(GroupDividi);
    divide->addWidget(CheckBox2, 0, 0, 1, 2);
    divide->addWidget(LabelRighe, 1, 0);
    divide->addWidget(SpinEdit5, 1, 1);
    divide->addWidget(CheckBox3, 2, 0, 1, 2);
    auto* settings = new QGridLayout;
    settings->addWidget(new QLabel("Larghezza foglio mm", this), 0, 0);
    settings->addWidget(SpinEdit1, 0, 1);
    // SpinEdit1 and SpinEdit4 share cell (0,1), and Refresh shows only one of them, the landscape
    // width when core::TextPrintLandscape is set, so one label serves both.
    settings->addWidget(SpinEdit4, 0, 1);
    settings->addWidget(new QLabel("Dimensione carattere", this), 1, 0);
    settings->addWidget(SpinEdit2, 1, 1);
    settings->addWidget(new QLabel("Interlinea", this), 2, 0);
    settings->addWidget(SpinEdit3, 2, 1);
    settings->addWidget(CheckBox4, 3, 0, 1, 2);
    settings->addWidget(CheckBox1, 4, 0, 1, 2);
    settings->addWidget(CheckBox5, 5, 0, 1, 2);
    settings->addWidget(GroupDividi, 6, 0, 1, 2);
    settings->addWidget(BitBtn4, 7, 0, 1, 2);
    settings->addWidget(RadioGroup_TpSt, 8, 0, 1, 2);
    auto* columns = new QVBoxLayout(GroupColonne);
    columns->addWidget(CheckListBox1, 1);
    auto* columnButtons = new QHBoxLayout;
    columnButtons->addWidget(Button1);
    columnButtons->addWidget(Button2);
    columns->addLayout(columnButtons);
    auto* top = new QHBoxLayout;
    top->addLayout(settings);
    top->addWidget(GroupColonne, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn_Chiudi);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(CheckBox2, &QCheckBox::clicked, this, &TFormAnStParametri::Refresh);
    connect(CheckBox5, &QCheckBox::clicked, this, &TFormAnStParametri::Refresh);
    // Both buttons run the same printer set-up, and the orientation is read back from the printer
    // afterwards, so BitBtn4's text follows what was chosen there.
    connect(BitBtn3, &QPushButton::clicked, this, &TFormAnStParametri::PrinterSetup);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormAnStParametri::PrinterSetup);
    auto tickAll = [this](bool on) {
        for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(Button1, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(Button2, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    // confirmed is the only sign of "OK" that EditTextPrintParameters reads after exec; every
    // other way out rejects.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        confirmed = true;
        accept();
    });
    connect(BitBtn_Chiudi, &QPushButton::clicked, this, &QDialog::reject);
    // A click on " Prossima stampa " closes the dialog as "Annulla" does; the kind is taken on closing.
    for (int i = 0; i < RadioGroup_TpSt->Count(); ++i) {
        // Being a reject, this leaves confirmed false, so the other settings are dropped and only
        // the kind just clicked survives.
        connect(RadioGroup_TpSt->Button(i), &QAbstractButton::clicked, this, &QDialog::reject);
    }
}

void TFormAnStParametri::Fill(const QTableWidget* grid, int firstCol, int lastCol, bool offerKindSwitch,
                              const std::string& mask) {
    ClampTextPrintSettings();
    SpinEdit1->setValue(core::TextPrintSheetWidth);
    SpinEdit4->setValue(core::TextPrintLandscapeWidth);
    SpinEdit2->setValue(core::TextPrintFontSize);
    SpinEdit3->setValue(core::TextPrintInterline);
    CheckBox4->setChecked(core::TextPrintVerticalRules);
    CheckBox1->setChecked(core::TextPrintHorizontalRules);
    CheckBox5->setChecked(core::TextPrintMultiLine);
    // The split box has no stored flag of its own: it is ticked when extra lines are stored, and
    // TakeSettings stores 0 when it is unticked, so the two agree on the next Fill.
    CheckBox2->setChecked(core::TextPrintExtraLines > 0);
    SpinEdit5->setValue(std::clamp(core::TextPrintExtraLines, 0, 99));
    CheckBox3->setChecked(core::TextPrintTruncateWords);
    RadioGroup_TpSt->setVisible(offerKindSwitch);
    RadioGroup_TpSt->SetItemIndex(core::GridPrintTabular ? 1 : 0);
    CheckListBox1->clear();
    const int cols = grid ? grid->columnCount() : 0;
    for (int c = 0; c < cols; ++c) {
        // Titles come from row 0 of the grid with blanks trimmed; an empty one shows as "Colonna"
        // plus the index, e.g. "Colonna 3". With no grid the list stays empty.
        const std::string title = core::TrimBlanks(core::GridCell(grid, 0, c));
        auto* item = new QListWidgetItem(Q(title.empty() ? "Colonna " + std::to_string(c) : title), CheckListBox1);
        // A mask character ticks its column only when it is 'S', and columns past the mask's end
        // fall back to the range. Example: mask "SN", range 1..3, five columns gives 0 ticked, 1
        // unticked, 2 and 3 ticked, 4 unticked.
        const bool ticked =
            size_t(c) < mask.size() ? mask[size_t(c)] == 'S' : (c >= firstCol && c <= lastCol);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    Refresh();
}

void TFormAnStParametri::Refresh() {
    // Orientation comes from the stored global, not from a control; PrinterSetup updates it before
    // calling here.
    const bool landscape = core::TextPrintLandscape;
    SpinEdit1->setVisible(!landscape);
    SpinEdit4->setVisible(landscape);
    const bool divide = CheckBox2->isChecked();
    // A ticked split always offers at least one extra line, since 0 would be stored as "not
    // split".
    if (divide && SpinEdit5->value() <= 0) SpinEdit5->setValue(1);
    SpinEdit5->setVisible(divide);
    LabelRighe->setVisible(divide);
    CheckBox3->setVisible(divide);
    BitBtn4->setText(landscape ? "Foglio Orizzontale" : "Foglio Verticale");
    // Printing on several lines hides the whole split group, but its controls keep their values
    // and TakeSettings still stores them.
    GroupDividi->setVisible(!CheckBox5->isChecked());
}

void TFormAnStParametri::PrinterSetup() {
    RunGridPrinterSetup(this);
    // Landscape is taken from the program printer's page layout after the set-up returns, whatever
    // the user did in it.
    core::TextPrintLandscape = ProgramPrinter().pageLayout().orientation() == QPageLayout::Landscape;
    Refresh();
}

void TFormAnStParametri::TakeSettings(std::string& mask) {
    core::TextPrintSheetWidth = SpinEdit1->value();
    core::TextPrintLandscapeWidth = SpinEdit4->value();
    core::TextPrintFontSize = SpinEdit2->value();
    core::TextPrintInterline = SpinEdit3->value();
    // Unticking the split zeroes the extra lines, so the stored count alone says whether data are
    // split.
    if (!CheckBox2->isChecked()) SpinEdit5->setValue(0);
    core::TextPrintExtraLines = SpinEdit5->value();
    core::TextPrintVerticalRules = CheckBox4->isChecked();
    core::TextPrintHorizontalRules = CheckBox1->isChecked();
    core::TextPrintMultiLine = CheckBox5->isChecked();
    core::TextPrintTruncateWords = CheckBox3->isChecked();
    ClampTextPrintSettings();
    mask.clear();
    // One character per listed column, in list order: 'S' ticked, 'N' not.
    for (int i = 0; i < CheckListBox1->count(); ++i) mask += CheckListBox1->item(i)->checkState() == Qt::Checked ? 'S' : 'N';
}

bool EditTextPrintParameters(const QTableWidget* grid, int firstCol, int lastCol, bool offerKindSwitch,
                             std::string& mask) {
    TFormAnStParametri window(QApplication::activeModalWidget());
    window.Fill(grid, firstCol, lastCol, offerKindSwitch, mask);
    window.exec();
    // Read whichever way the dialog closed, including the reject caused by a click on " Prossima
    // stampa ".
    core::GridPrintTabular = window.RadioGroup_TpSt->ItemIndex() == 1;
    if (window.confirmed) window.TakeSettings(mask);
    return window.confirmed;
}

}  // namespace printing
