// The lines window's "Parametri" tab: how a changed amount is taken back, upper case, the full totals and
// the hidden article data; and the document type's parameters edited from the lines.
#include "documents/ui/tform_mfat3.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QRadioButton>
#include <QTextBrowser>

#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/line_editing.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat3_parts.h"
#include "documents/ui/tform_sysfat_entry.h"

namespace documents {

using mfat3_parts::H;

// Builds the "Parametri" page, places its widgets in a grid and wires its clicks. The page is
// created without a parent and returned for the caller to place.
QWidget* TFormMfat3::BuildParametersTab() {
    auto* par = new QWidget;
    par->setObjectName("TabSheet_Parametri");
    CheckBox_ModImp = core::MakeCheck(par, "CheckBox_ModImp", "Quando si modifica l'importo ricalcolare ... ");
    RadioButton_ModImpPr = new QRadioButton("il Prezzo", par);
    RadioButton_ModImpPr->setObjectName("RadioButton_ModImpPr");
    RadioButton_ModImpSc = new QRadioButton("lo Sconto", par);
    RadioButton_ModImpSc->setObjectName("RadioButton_ModImpSc");
    CheckBox_Maiusc = core::MakeCheck(par, "CheckBox_Maiusc", "Trasforma in maiuscolo codice e descrizione digitata");
    CheckBox_CalTot =
        core::MakeCheck(par, "CheckBox_CalTot", "Calcola il totale complessivo che si avr\xE0 nella stampa");
    CheckBox_Nascondi = core::MakeCheck(par, "CheckBox_Nascondi", "Nascondi dati");
    RichEdit_Parametri = new QTextBrowser(par);
    RichEdit_Parametri->setObjectName("RichEdit_Parametri");
    {
        // The options take columns 0 to 2, and the information pane spans rows 0 to 4 in column 3.
        // Column 3 takes all extra width and the empty row 4 takes extra height, so the options
        // stay packed at the top left.
        auto* g = new QGridLayout(par);
        g->addWidget(CheckBox_ModImp, 0, 0);
        g->addWidget(RadioButton_ModImpPr, 0, 1);
        g->addWidget(RadioButton_ModImpSc, 0, 2);
        g->addWidget(CheckBox_Maiusc, 1, 0, 1, 3);
        g->addWidget(CheckBox_CalTot, 2, 0, 1, 3);
        g->addWidget(CheckBox_Nascondi, 3, 0, 1, 3);
        g->addWidget(RichEdit_Parametri, 0, 3, 5, 1);
        g->setColumnStretch(3, 1);
        g->setRowStretch(4, 1);
    }
    // Each option's information page shows in the tab's pane as the mouse enters it.
    for (QWidget* option : std::initializer_list<QWidget*>{CheckBox_ModImp, RadioButton_ModImpPr, RadioButton_ModImpSc})
        option->setProperty("tag", 1);
    // The three controls of the amount rule share tag 1 and so one information page; each box
    // below has its own tag, 2 to 4.
    CheckBox_Maiusc->setProperty("tag", 2);
    CheckBox_CalTot->setProperty("tag", 3);
    CheckBox_Nascondi->setProperty("tag", 4);
    // The condition passed here returns true in every case, so no state of the tab decides whether
    // a page shows.
    core::WatchInfoPages(
        par, this, RichEdit_Parametri, [] { return true; }, "FormMfat3_P");
    // One handler serves both boxes. The two radio buttons are visible only while CheckBox_ModImp
    // is ticked. The totals are then recomputed, because ShowTotalsNow takes a different path
    // depending on CheckBox_CalTot.
    auto optionClicked = [this] {
        RadioButton_ModImpPr->setVisible(CheckBox_ModImp->isChecked());
        RadioButton_ModImpSc->setVisible(CheckBox_ModImp->isChecked());
        ApplyTotalsLockLabels();
        ShowTotalsAndRowInfo(true);
    };
    connect(CheckBox_ModImp, &QCheckBox::clicked, this, optionClicked);
    connect(CheckBox_CalTot, &QCheckBox::clicked, this, optionClicked);
    // Ticked, the lines already typed show the upper case they will be stored in.
    connect(CheckBox_Maiusc, &QCheckBox::clicked, this, [this] { ShowCodesAsStored(); });
    return par;
}

// The type's parameters are applied to the lines only when EditDocumentParams returns true and
// H().ScaricatoMag is 0. The editable state below is refreshed in either case.
void TFormMfat3::EditLinesParameters() {
    if (EditDocumentParams(CurrentDocumentType) && H().ScaricatoMag == 0) {
        // TypeUpToColumn is set before the header is rebuilt and before the boxes, button and
        // totals below are reapplied.
        TypeUpToColumn = EntryStopColumn;
        SetupLineGridHeader();
        ApplyVatFirstBox();
        ApplyCalcButton();
        ShowTotalsAndRowInfo(false);
    }
    // These two calls run even when nothing above was applied.
    UpdateDocEditable();
    ApplyLinesEditableState();
}

}  // namespace documents
