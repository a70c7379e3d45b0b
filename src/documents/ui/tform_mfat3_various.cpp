// The lines window's "Vari" tab: the totals lock, the VAT and document roundings, sorting the lines and
// the buttons of the linked documents.
#include "documents/ui/tform_mfat3.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/line_editing.h"
#include "documents/document_totals.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_mfat3_parts.h"
#include "platform/cp1252.h"

namespace documents {

using mfat3_parts::Fmt;
using mfat3_parts::H;
using mfat3_parts::Totals;

// Builds the "Vari" tab. The totals group takes two grid rows on the left, the rounding grid sits
// top right with the sort controls under it, and the linked-documents buttons run across the
// bottom. The tab is wired so that each of the two lock boxes reads and redraws, the three totals
// edits reformat themselves, the document-rounding edit applies the rounding, and "Ordina" sorts
// by the chosen radio index (0 "Nessuno", 1 "Codice", 2 "Descrizione"). The returned widget has no
// parent until the caller places it.
QWidget* TFormMfat3::BuildVariousTab() {
    auto* vari = new QWidget;
    vari->setObjectName("TabSheet_Vari");
    GroupBox_Tot = core::MakeGroup(vari, "GroupBox_Tot", " Modifica Totali ");
    CheckBox_blocca = core::MakeCheck(GroupBox_Tot, "CheckBox_blocca", "Blocca i Totali");
    CheckBox_1c = core::MakeCheck(GroupBox_Tot, "CheckBox_1c", "+0.01 su IVA");
    Edit5_imp = core::MakeEdit(GroupBox_Tot, "Edit5_imp");
    Edit6_iva = core::MakeEdit(GroupBox_Tot, "Edit6_iva");
    Edit7_tot = core::MakeEdit(GroupBox_Tot, "Edit7_tot");
    Label52_bloc = core::MakeLabel(GroupBox_Tot, "Label52_bloc");
    Label_ArrtoTot = core::MakeLabel(GroupBox_Tot, "Label_ArrtoTot", "sul totale documento");
    Edit_ArrtoTot = core::MakeEdit(GroupBox_Tot, "Edit_ArrtoTot");
    {
        auto* g = new QGridLayout(GroupBox_Tot);
        g->addWidget(CheckBox_blocca, 0, 0);
        g->addWidget(CheckBox_1c, 0, 1);
        g->addWidget(Label52_bloc, 0, 2, 1, 2);
        g->addWidget(core::MakeLabel(GroupBox_Tot, "", "Imp."), 1, 0);
        g->addWidget(Edit5_imp, 1, 1);
        g->addWidget(core::MakeLabel(GroupBox_Tot, "", "IVA"), 1, 2);
        g->addWidget(Edit6_iva, 1, 3);
        g->addWidget(core::MakeLabel(GroupBox_Tot, "", "Tot."), 1, 4);
        g->addWidget(Edit7_tot, 1, 5);
        g->addWidget(Label_ArrtoTot, 2, 0);
        g->addWidget(Edit_ArrtoTot, 2, 1);
    }
    JvSg_Arrot = new QTableWidget(vari);
    JvSg_Arrot->setObjectName("JvSg_Arrot");
    core::InitStringGrid(JvSg_Arrot, 3, 5, 0, 1);
    JvSg_Arrot->installEventFilter(this);
    RadioGroup_Ordina = new RadioGroupBox("Ordina per", {"Nessuno", "Codice", "Descrizione"}, 3, vari);
    RadioGroup_Ordina->setObjectName("RadioGroup_Ordina");
    RadioGroup_Ordina->SetItemIndex(0);
    CheckBox_Crescente = core::MakeCheck(vari, "CheckBox_Crescente", "crescente");
    CheckBox_Crescente->setChecked(true);
    Button_Ordina = core::MakeNonDefaultButton(vari, "Button_Ordina", "Ordina");
    GroupBox5 = core::MakeGroup(vari, "GroupBox5", " Documenti collegati ");
    Button_Vedi = core::MakeNonDefaultButton(GroupBox5, "Button_Vedi", "Visualizza");
    Button_DocPdf = core::MakeNonDefaultButton(GroupBox5, "Button_DocPdf", "Doc.PDF");
    Button_Allegato = core::MakeNonDefaultButton(GroupBox5, "Button_Allegato", "Inserisci allegato");
    {
        auto* h = new QHBoxLayout(GroupBox5);
        h->addWidget(Button_Allegato);
        h->addWidget(Button_Vedi);
        h->addWidget(Button_DocPdf);
        auto* g = new QGridLayout(vari);
        g->addWidget(GroupBox_Tot, 0, 0, 2, 1);
        g->addWidget(JvSg_Arrot, 0, 1);
        g->addWidget(RadioGroup_Ordina, 1, 1);
        g->addWidget(CheckBox_Crescente, 1, 2);
        g->addWidget(Button_Ordina, 1, 3);
        g->addWidget(GroupBox5, 2, 0, 1, 2);
    }
    // The order matters: the boxes go into the header first, so that ShowTotalsAndRowInfo
    // recomputes under the new lock and ApplyTotalsLockLabels reads that same lock value.
    auto lockClicked = [this] {
        ReadTotalsLockBoxes();
        ShowTotalsAndRowInfo(true);
        ApplyTotalsLockLabels();
    };
    connect(CheckBox_blocca, &QCheckBox::clicked, this, lockClicked);
    connect(CheckBox_1c, &QCheckBox::clicked, this, lockClicked);
    // Each totals edit is reformatted in place when its editing ends. The format code is read at
    // that moment, so a change to the totals settings takes effect on the next edit. The lambda
    // captures the edit pointer, not the form.
    for (QLineEdit* e : {Edit5_imp, Edit6_iva, Edit7_tot}) {
        connect(e, &QLineEdit::editingFinished, this, [e] {
            const int code = CurrentTotalsSettings().totalsFormatCode;
            e->setText(platform::ToQt(core::ReformatNumberText(platform::FromQt(e->text()), code, false)));
        });
    }
    connect(Edit_ArrtoTot, &QLineEdit::editingFinished, this, [this] { ApplyRounding(); });
    connect(Button_Ordina, &QPushButton::clicked, this, [this] { SortLines(RadioGroup_Ordina->ItemIndex()); });
    return vari;
}

// "Blocca" wins over "+0.01": with both boxes ticked the lock is 1. The cent box alone gives 2 or
// 3, depending on VatCentAdjust. No box gives 0.
void TFormMfat3::ReadTotalsLockBoxes() {
    if (CheckBox_blocca->isChecked())
        H().TpBloccaTot = 1;
    else if (CheckBox_1c->isChecked())
        H().TpBloccaTot = VatCentAdjust ? 2 : 3;
    else
        H().TpBloccaTot = 0;
}

// Label52_bloc shows when the totals are locked or the document cannot be edited. It reads
// "bloccato" only for lock 1, so a locked, protected document shows "bloccato". The assign
// controls need CheckBox_CalTot and no full lock. The document-rounding edit shows only for lock
// 0, so it is also hidden for the cent locks 2 and 3.
void TFormMfat3::ApplyTotalsLockLabels() {
    const bool editable = DocumentIsEditable();
    const int lock = H().TpBloccaTot;
    Label52_bloc->setVisible(lock == 1 || !editable);
    Label52_bloc->setText(lock == 1 ? "--------->  bloccato  <---------" : "<<<Doc. Protetto>>>");
    CheckBox_1c->setVisible(lock != 1);
    const bool assign = CheckBox_CalTot->isChecked() && lock != 1;
    AssegnaTotale1->setVisible(assign);
    ToolButton_Tot->setVisible(assign);
    if (lock == 1)
        GroupBox_Tot->setTitle(" Totali BLOCCATI ");
    else if (DocTypeInSet({5, 6}) && H().ScaricatoMag != 0)
        GroupBox_Tot->setTitle(" Importi ");
    else
        GroupBox_Tot->setTitle(" Modifica Totali ");
    Edit_ArrtoTot->setVisible(lock == 0);
    Label_ArrtoTot->setVisible(lock == 0);
}

// One grid column per VAT slot, after the label column. A slot's rate and taxable amount are shown
// only when its VAT code or its taxable total is nonzero. Its rounding is written for every slot,
// blank or not, in format 26.
void TFormMfat3::FillRoundingGrid() {
    const TotalsSettings settings = CurrentTotalsSettings();
    core::SetGridCell(JvSg_Arrot, 0, 0, "IVA %");
    core::SetGridCell(JvSg_Arrot, 1, 0, "Imponibile");
    core::SetGridCell(JvSg_Arrot, 2, 0, "Arrotond.");
    for (int s = 0; s < VatSlotCount; ++s) {
        const double code = H().ALQ_IVA[static_cast<size_t>(s)];
        const bool used = core::IsNonZero(code) || core::IsNonZero(H().TOTALI_IMP[static_cast<size_t>(s)]);
        core::SetGridCell(JvSg_Arrot, 0, s + 1,
                          used ? Fmt(core::PositivePercentFormatCode, false, core::GetVatRateOfCode(code)) : "");
        core::SetGridCell(JvSg_Arrot, 1, s + 1, used ? Totals(H().TOTALI_IMP[static_cast<size_t>(s)], settings) : "");
        core::SetGridCell(JvSg_Arrot, 2, s + 1, Fmt(26, true, H().ArrotVentIva[static_cast<size_t>(s)]));
    }
}

// One shared `failed` flag collects errors from every slot and from the document rounding, so a
// single message covers them all. Slot roundings are read with format 26; the document rounding is
// read with the totals format.
void TFormMfat3::ReadRoundingGrid() {
    const TotalsSettings settings = CurrentTotalsSettings();
    bool failed = false;
    for (int s = 0; s < VatSlotCount; ++s)
        H().ArrotVentIva[static_cast<size_t>(s)] = Number(core::GridCell(JvSg_Arrot, 2, s + 1), 26, failed);
    H().ArrotTotDoc = Number(platform::FromQt(Edit_ArrtoTot->text()), settings.totalsFormatCode, failed);
    core::ReportNumberError(failed, "Arrotondamenti");
}

// Reads the roundings, recomputes the totals with them, then refills the grid, so that the
// rounding cells show their reformatted values next to the recomputed taxable amounts.
void TFormMfat3::ApplyRounding() {
    ReadRoundingGrid();
    ShowTotalsAndRowInfo(true);
    FillRoundingGrid();
}

}  // namespace documents
