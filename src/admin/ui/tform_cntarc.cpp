#include "admin/ui/tform_cntarc.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "admin/integrity.h"
#include "admin/record_viewer.h"
#include "admin/ui/admin_entries.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/radio_group.h"
#include "core/ui/text_viewer.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/type_parameters.h"
#include "platform/cp1252.h"

namespace admin {

namespace {

CntArcTestDriver g_cntarcDriver;

using platform::Q;

}  // namespace

void SetCntArcTestDriver(CntArcTestDriver driver) { g_cntarcDriver = std::move(driver); }

TFormCntArc::TFormCntArc(bool fromMenu, QWidget* parent)
    : AdminDialog("FormCntArc", "utilita\\controllo_archivi.html", parent) {
    setObjectName("TFormCntArc");
    setWindowTitle(Q("Controllo integrit\xE0 degli Archivi"));
    auto* main = new QVBoxLayout(this);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName("PageControl");
    main->addWidget(PageControl);

    auto* checkPage = new QWidget(PageControl);
    auto* layout = new QVBoxLayout(checkPage);
    LabelPeriodico = core::MakeLabel(checkPage, "LabelPeriodico", "Controllo periodico integrit\xE0 archivi");
    LabelPeriodico->setVisible(!fromMenu);
    layout->addWidget(LabelPeriodico);
    CheckBoxAnagrafica = core::MakeCheck(checkPage, "CheckBoxAnagrafica",
                                         "Controllare l\x92integrit\xE0 degli archivi dell\x92"
                                         "anagrafica");
    CheckBoxDocumenti =
        core::MakeCheck(checkPage, "CheckBoxDocumenti", "Controllare l\x92integrit\xE0 degli archivi dei documenti");
    layout->addWidget(CheckBoxAnagrafica);
    layout->addWidget(CheckBoxDocumenti);
    auto* years = new QHBoxLayout;
    LabelDal = new QLabel("dall'anno", checkPage);
    SpinEditDal = new QSpinBox(checkPage);
    SpinEditDal->setObjectName("SpinEditDal");
    LabelAl = new QLabel("all'anno", checkPage);
    SpinEditAl = new QSpinBox(checkPage);
    SpinEditAl->setObjectName("SpinEditAl");
    for (QSpinBox* s : {SpinEditDal, SpinEditAl}) {
        s->setRange(1, 9999);
        s->setValue(core::TodayYear);
    }
    years->addWidget(LabelDal);
    years->addWidget(SpinEditDal);
    years->addWidget(LabelAl);
    years->addWidget(SpinEditAl);
    years->addStretch(1);
    layout->addLayout(years);
    LabelAvviso = core::MakeLabel(checkPage, "LabelAvviso", BuildIntegrityWarningText());
    LabelAvviso->setStyleSheet("color: red");
    LabelAvviso->installEventFilter(this);
    layout->addWidget(LabelAvviso);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    BitBtnControlla = core::MakeButton(checkPage, "BitBtnControlla", "Controlla");
    BitBtnControlla->setToolTip(Q("Effettua il controllo sull\x92integrit\xE0 degli archivi"));
    BitBtnChiudi = core::MakeButton(checkPage, "BitBtnChiudi", "Chiudi");
    buttons->addWidget(BitBtnControlla);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnChiudi);
    layout->addLayout(buttons);
    PageControl->addWidget(checkPage);

    auto* viewer = new QWidget(PageControl);
    auto* viewerLayout = new QVBoxLayout(viewer);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Anno", viewer));
    SpinEditAnno = new QSpinBox(viewer);
    SpinEditAnno->setObjectName("SpinEditAnno");
    SpinEditAnno->setRange(1, 9999);
    SpinEditAnno->setValue(core::TodayYear);
    top->addWidget(SpinEditAnno);
    RadioGroupSerie = new core::RadioGroup(" Bollettario ", viewer);
    RadioGroupSerie->setObjectName("RadioGroupSerie");
    RadioGroupSerie->SetItems({"A", "B", "C", "D", "E", "F"});
    RadioGroupSerie->SetColumns(6);
    RadioGroupSerie->SetItemIndex(0);
    top->addWidget(RadioGroupSerie);
    RadioGroupDocumento = new core::RadioGroup(" Docmento ", viewer);
    RadioGroupDocumento->setObjectName("RadioGroupDocumento");
    RadioGroupDocumento->SetItems({" Fat-Clienti", " Ddt-Clienti", " Ord-Clienti", " Preventivi", " Fat-Fonit.",
                                   " Ddt-Fonit.", " Ord-Fonit."});
    RadioGroupDocumento->SetColumns(4);
    RadioGroupDocumento->SetItemIndex(0);
    top->addWidget(RadioGroupDocumento);
    BitBtnLeggi = core::MakeButton(viewer, "BitBtnLeggi", "Leggi");
    BitBtnTrova = core::MakeButton(viewer, "BitBtnTrova", "Trova");
    BitBtnTrovaAncora = core::MakeButton(viewer, "BitBtnTrovaAncora", "Trova ancora");
    BitBtnTrovaAncora->setEnabled(false);
    top->addWidget(BitBtnLeggi);
    top->addWidget(BitBtnTrova);
    top->addWidget(BitBtnTrovaAncora);
    viewerLayout->addLayout(top);
    StringGridRighe = new QTableWidget(viewer);
    StringGridRighe->setObjectName("StringGridRighe");
    core::InitStringGrid(StringGridRighe, 2, 9);
    core::ApplyGridStyle(StringGridRighe);
    StringGridRighe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewerLayout->addWidget(StringGridRighe, 1);
    PageControl->addWidget(viewer);

    CheckBoxAnagrafica->setChecked(true);
    CheckBoxDocumenti->setChecked(true);
    connect(CheckBoxAnagrafica, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(CheckBoxDocumenti, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(BitBtnControlla, &QPushButton::clicked, this, [this] {
        m_check = true;
        accept();
    });
    connect(BitBtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnLeggi, &QPushButton::clicked, this, &TFormCntArc::ReadLineFile);
    connect(BitBtnTrova, &QPushButton::clicked, this,
            [this] { BitBtnTrovaAncora->setEnabled(core::FindPhraseInGrid(true, StringGridRighe, 1, 0)); });
    connect(BitBtnTrovaAncora, &QPushButton::clicked, this,
            [this] { BitBtnTrovaAncora->setEnabled(core::FindPhraseInGrid(false, StringGridRighe, 1, 0)); });
    UpdateControls();
    resize(520, 300);
}

void TFormCntArc::UpdateControls() {
    const bool documents = CheckBoxDocumenti->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LabelDal, SpinEditDal, LabelAl, SpinEditAl}) w->setVisible(documents);
    const bool any = documents || CheckBoxAnagrafica->isChecked();
    LabelAvviso->setVisible(any);
    BitBtnControlla->setVisible(any);
}

bool TFormCntArc::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LabelAvviso && event->type() == QEvent::MouseButtonDblClick) {
        OpenLineViewer();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormCntArc::OpenLineViewer() {
    if (!core::ReservedCommandsEnabled) return;
    PageControl->setCurrentIndex(1);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left(), area.top(), area.width() * 3 / 4, area.height() * 4 / 5);
    }
}

void TFormCntArc::ReadLineFile() {
    documents::CurrentDocumentYear = SpinEditAnno->value();
    documents::CurrentDocumentType = RadioGroupDocumento->ItemIndex() + 1;
    documents::SetCurrentSeries(std::max(RadioGroupSerie->ItemIndex(), 0));
    const std::vector<ViewerRow> rows = ReadLineFileRows();
    StringGridRighe->clearContents();
    StringGridRighe->setRowCount(static_cast<int>(rows.size()) + 1);
    core::RefreshGridFixedCells(StringGridRighe);
    const ViewerRow titles = LineFileColumnTitles();
    for (int c = 0; c < static_cast<int>(titles.size()); ++c) core::SetGridCell(StringGridRighe, 0, c, titles[c]);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) core::SetGridCell(StringGridRighe, r + 1, c, rows[r][c]);
    const int unit = std::max(StringGridRighe->viewport()->width() / 13, 40);
    for (int c = 0; c < 9; ++c) StringGridRighe->setColumnWidth(c, c == 4 ? 2 * unit : c == 5 ? 4 * unit : unit);
    BitBtnTrovaAncora->setEnabled(false);
}

void ShowIntegrityCheck(bool fromMenu) {
    documents::DocumentContext context;
    documents::SaveDocumentContext(context);
    struct Restore {
        documents::DocumentContext& c;
        ~Restore() { documents::RestoreDocumentContext(c); }
    } restore{context};
    if (!MayRunIntegrityCheck()) return;
    if (!fromMenu && !IsIntegrityCheckDueAtStart()) return;
    IntegrityChoice choice;
    {
        TFormCntArc window(fromMenu);
        if (g_cntarcDriver)
            g_cntarcDriver(window);
        else
            window.exec();
        if (!window.CheckRequested()) return;
        choice.archives = window.CheckBoxAnagrafica->isChecked();
        choice.documents = window.CheckBoxDocumenti->isChecked();
        choice.fromYear = window.SpinEditDal->value();
        choice.toYear = window.SpinEditAl->value();
    }
    const IntegrityOutcome outcome = CheckArchiveIntegrity(choice);
    // Stopped at a busy archive: the user was told it was not done; nothing it read is a result.
    if (outcome.refused) return;
    if (outcome.Any()) {
        core::ShowTextFileDialog("Controllo archivi", core::GetArchiveErrorListPath(), true, true, false, true);
        if (outcome.clientsErr || outcome.suppliersErr || outcome.otherErr)
            core::ShowInfo("Uscire dal programma e rientrare per consentire la riattivazione degli archivi");
        if (outcome.clientsErr || outcome.suppliersErr)
            core::ShowInfo("Si consiglia di controllare successivamente gli Estratti Conto dei clienti e/o fornitori "
                           "duplicati");
    } else {
        const std::string detail =
            outcome.documents == 1 ? " (controllato 1 documento)"
            : outcome.documents > 1 ? " (controllati " + std::to_string(outcome.documents) + " documenti)"
                                    : "";
        core::ShowInfoFramed("Controllo Terminato", detail, ", non \xE8 stata trovata nessuna anomalia sugli archivi");
    }
}

}  // namespace admin
