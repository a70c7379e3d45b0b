/*
 * Builds and runs the life-cycle window of a purchase document, with three phase panels
 * (registration, signed file, time validation) stacked on a scrolled page, each folded or opened
 * by its tick box. Prepare loads the current purchase record, copies it into the controls with
 * WriteRecord and keeps a snapshot of ReadRecord. closeEvent compares a fresh snapshot with that
 * one to tell whether anything changed. EditPurchaseLifecycle constructs, prepares and runs the
 * window, and only when it ends saved does it copy the controls back into CurrentPurchase and
 * write the record. Entering a tagged control loads that control's help page into the information
 * pane.
 */
#include "einvoice/ui/tform_acqxml.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

#include "admin/ui/admin_entries.h"
#include "core/ui/date_fields.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/info_windows.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/year_folder.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/einvoice_widgets.h"
#include "einvoice/ui/lifecycle_files.h"
#include "printing/ui/info_pane.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace einvoice {

namespace {

// Driver handed to RunWindow by EditPurchaseLifecycle. It is one value for the whole process,
// empty until SetAcqXmlTestDriver sets it, and every window run here shares it.
std::function<void(TFormAcqXml&)> g_acqxmlDriver;


}  // namespace

// Replaces any driver set before. The move leaves the caller's argument empty.
void SetAcqXmlTestDriver(std::function<void(TFormAcqXml&)> driver) { g_acqxmlDriver = std::move(driver); }

// The constructor only builds and wires the controls. Their values arrive through Prepare, so a
// window must be prepared before it is run.
TFormAcqXml::TFormAcqXml(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed("FormAcqXml")
                                     .OnlyFirstShow()
                                     .FitScreenHeight()
                                     .HelpPage("vendite\\archiviazione_fatture_pa.html")) {
    setObjectName("TFormAcqXml");
    setWindowTitle(Q("Dati relativi all\x92" "emissione e archiviazione del documento"));
    const LifecyclePage scrolled = NewLifecyclePage(this);
    QVBoxLayout* outer = scrolled.outer;
    QWidget* inner = scrolled.inner;
    QVBoxLayout* v = scrolled.page;

    // NewPhasePanel must fill CheckBox_Fs1 and GroupBox_Fs1, because the grid built right after it
    // is laid on GroupBox_Fs1.
    Panel_Fs1 = NewPhasePanel(inner, "Panel_Fs1", CheckBox_Fs1, "CheckBox_Fs1",
                              "Fase 1 - Registrazione documento di Acquisto Elettronico", GroupBox_Fs1, "GroupBox_Fs1");
    {
        auto* g = new QGridLayout(GroupBox_Fs1);
        Ed_Fs1_Progr = AddGridField(g, GroupBox_Fs1, 0, 0, "Ed_Fs1_Progr", "Protocollo");
        Ed_Fs1_Numr = AddGridField(g, GroupBox_Fs1, 0, 2, "Ed_Fs1_Numr", "Numero doc.");
        Ed_Fs1_Data = AddGridField(g, GroupBox_Fs1, 0, 4, "Ed_Fs1_Data", "Data");
        Ed_Fs1_RagSoc = AddGridField(g, GroupBox_Fs1, 1, 0, "Ed_Fs1_RagSoc", "Fornitore");
        // Adding the supplier edit again moves it within the same grid, so it spans columns 1 to 5
        // of row 1 instead of one cell.
        g->addWidget(Ed_Fs1_RagSoc, 1, 1, 1, 5);
        SpeedButton_Fs1_Agg = core::MakeNonDefaultButton(GroupBox_Fs1, "SpeedButton_Fs1_Agg", "Aggiorna",
                                        "Aggiorna i dati relativi al documento se questi sono stati variati");
        g->addWidget(SpeedButton_Fs1_Agg, 0, 6);
    }
    v->addWidget(Panel_Fs1);

    Panel_Fs2 = NewPhasePanel(inner, "Panel_Fs2", CheckBox_Fs2, "CheckBox_Fs2",
                              "Fase 2 - Acquisizione del documento Elettronico Firmato", GroupBox_Fs2, "GroupBox_Fs2");
    {
        auto* g = new QGridLayout(GroupBox_Fs2);
        Ed_Fs2_File = AddGridField(g, GroupBox_Fs2, 0, 0, "Ed_Fs2_File", "File documento di acquisto firmato digitalmente");
        BitBtn_Fs2_Sel = core::MakeNonDefaultButton(GroupBox_Fs2, "BitBtn_Fs2_Sel", "...", kSelectFileHint);
        Button_Fs2_Vis = core::MakeNonDefaultButton(GroupBox_Fs2, "Button_Fs2_Vis", "Visualizza");
        CheckBox_Xml = core::MakeCheck(GroupBox_Fs2, "CheckBox_Xml", "file XML");
        g->addWidget(BitBtn_Fs2_Sel, 0, 2);
        g->addWidget(Button_Fs2_Vis, 0, 3);
        g->addWidget(CheckBox_Xml, 1, 1);
    }
    v->addWidget(Panel_Fs2);

    // BuildLifecycleTail assigns every member listed in the braces. Phase 3 of this window lives
    // in the Fs5 members and the Fs5 fields of the record.
    BuildLifecycleTail(this, inner, v, outer, "Fase 3 - Validazione temporale dei documenti",
                       {Panel_Fs5, CheckBox_Fs5, GroupBox_Fs5, Ed_Fs5_File, Ed_Fs5_Data, SpeedButton_Fs5_Data,
                        BitBtn_Fs5_Sel, Button_Fs5_Vis, BitBtn_Copy, BitBtn_Inc, GroupBox_Dir, Ed_Dir_Att, RichEdit1,
                        BitBtn_Salva, BitBtn_Cartella, BitBtn_Help, BitBtn_Chiudi});

    // Each panel and every widget inside it get the panel's tag and this window as event filter.
    // Entering any of them therefore shows its phase's page (101, 102, 103, or 110 for the folder
    // line). Children are overwritten here, whatever tag they had.
    for (const auto& [panel, tag] : std::vector<std::pair<QWidget*, int>>{
             {Panel_Fs1, 101}, {Panel_Fs2, 102}, {Panel_Fs5, 103}, {GroupBox_Dir, 110}}) {
        SetTag(panel, tag);
        panel->installEventFilter(this);
        for (QWidget* child : panel->findChildren<QWidget*>()) {
            SetTag(child, tag);
            child->installEventFilter(this);
        }
    }
    // Mouse events of a text edit arrive at its viewport, so the double-click test in eventFilter
    // watches the viewport rather than RichEdit1.
    RichEdit1->viewport()->installEventFilter(this);

    for (QCheckBox* box : {CheckBox_Fs1, CheckBox_Fs2, CheckBox_Fs5})
        connect(box, &QCheckBox::toggled, this, [this] { ArrangePanels(); });
    // PhasesHaveTheirFiles is passed as a lambda so that it runs on each click, against the fields
    // as they are then.
    ConnectLifecycleButtons(this, BitBtn_Salva, BitBtn_Chiudi, BitBtn_Cartella, BitBtn_Help, m_saved,
                            [this] { return PhasesHaveTheirFiles(); });
    // Refills only the four phase-1 fields of CurrentPurchase from the current document and shows
    // them. All other edits in the window keep what the user typed.
    connect(SpeedButton_Fs1_Agg, &QPushButton::clicked, this, [this] {
        FillPurchaseFromDocument();
        Ed_Fs1_Progr->setText(Q(CurrentPurchase.Ed_Fs1_Progr));
        Ed_Fs1_Numr->setText(Q(CurrentPurchase.Ed_Fs1_Numr));
        Ed_Fs1_Data->setText(Q(CurrentPurchase.Ed_Fs1_Data));
        Ed_Fs1_RagSoc->setText(Q(CurrentPurchase.Ed_Fs1_RagSoc));
    });
    connect(BitBtn_Fs2_Sel, &QPushButton::clicked, this, [this] { ChooseSigned(); });
    connect(Button_Fs2_Vis, &QPushButton::clicked, this, [this] { ViewSigned(); });
    // Phase 3's file may have any extension ("*"), with no filter, and is taken as a desktop file
    // starting in the e-invoice folder. When nothing is chosen, ChooseLifecycleFile returns the
    // current name, so the edit is unchanged.
    connect(BitBtn_Fs5_Sel, &QPushButton::clicked, this, [this] {
        bool chosen = false;
        Ed_Fs5_File->setText(Q(ChooseLifecycleFile(kTimeValidationFileCaption, EditText(Ed_Fs5_File),
                                                   core::EInvoiceFolder, "*", "", TakenFile::Desktop, chosen)));
    });
    connect(Button_Fs5_Vis, &QPushButton::clicked, this, [this] { OpenYearFolderFile(EditText(Ed_Fs5_File)); });
    connect(SpeedButton_Fs5_Data, &QPushButton::clicked, this, [this] {
        std::string result;
        admin::RunDateCalculator(EditText(Ed_Fs5_Data), true, true, result);
        Ed_Fs5_Data->setText(Q(result));
    });
    for (QLineEdit* e : {Ed_Fs1_Data, Ed_Fs5_Data}) core::WatchDateField(e);
    // The reformat is queued so that it, and any message about a bad date, runs after
    // editingFinished has returned and the focus has settled.
    connect(Ed_Fs5_Data, &QLineEdit::editingFinished, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { Ed_Fs5_Data->setText(Q(core::ReformatOptionalDateText(EditText(Ed_Fs5_Data)))); },
            Qt::QueuedConnection);
    });
    // The remembered date and file are program-wide values that outlive this window. "Inc" can
    // then paste them into another purchase's phase 3.
    connect(BitBtn_Copy, &QPushButton::clicked, this, [this] {
        RememberedPurchaseValidationDate = EditText(Ed_Fs5_Data);
        RememberedPurchaseValidationFile = EditText(Ed_Fs5_File);
        RefreshCopyButtons();
    });
    connect(BitBtn_Inc, &QPushButton::clicked, this, [this] {
        Ed_Fs5_Data->setText(Q(RememberedPurchaseValidationDate));
        Ed_Fs5_File->setText(Q(RememberedPurchaseValidationFile));
        RefreshCopyButtons();
    });
    // "Copy" is shown only while both fields are not blank, so every edit of either one
    // re-evaluates the buttons.
    for (QLineEdit* e : {Ed_Fs5_Data, Ed_Fs5_File})
        connect(e, &QLineEdit::textChanged, this, [this] { RefreshCopyButtons(); });
}

// Page 100 is the window's general page. The tags set in the constructor select the other pages.
void TFormAcqXml::ShowHelpPage(int page) { printing::LoadFormHelpPage(RichEdit1, true, "FormAcqXml", page); }

// Setting the tick boxes fires their toggled connection, so ArrangePanels already runs while the
// record is being written.
void TFormAcqXml::WriteRecord(const PurchaseRecord& r) {
    CheckBox_Fs1->setChecked(r.CheckBox_Fs1);
    Ed_Fs1_Progr->setText(Q(r.Ed_Fs1_Progr));
    Ed_Fs1_Numr->setText(Q(r.Ed_Fs1_Numr));
    Ed_Fs1_Data->setText(Q(r.Ed_Fs1_Data));
    Ed_Fs1_RagSoc->setText(Q(r.Ed_Fs1_RagSoc));
    CheckBox_Fs2->setChecked(r.CheckBox_Fs2);
    Ed_Fs2_File->setText(Q(r.Ed_Fs2_File));
    CheckBox_Fs5->setChecked(r.CheckBox_Fs5);
    Ed_Fs5_File->setText(Q(r.Ed_Fs5_File));
    Ed_Fs5_Data->setText(Q(r.Ed_Fs5_Data));
    CheckBox_Xml->setChecked(r.CheckBox_Xml);
}

// Both the snapshot compared on close and the record saved by EditPurchaseLifecycle come from
// here. A control left out here would be neither saved nor seen as a change.
PurchaseRecord TFormAcqXml::ReadRecord() const {
    PurchaseRecord r;
    r.CheckBox_Fs1 = CheckBox_Fs1->isChecked();
    r.Ed_Fs1_Progr = EditText(Ed_Fs1_Progr);
    r.Ed_Fs1_Numr = EditText(Ed_Fs1_Numr);
    r.Ed_Fs1_Data = EditText(Ed_Fs1_Data);
    r.Ed_Fs1_RagSoc = EditText(Ed_Fs1_RagSoc);
    r.CheckBox_Fs2 = CheckBox_Fs2->isChecked();
    r.Ed_Fs2_File = EditText(Ed_Fs2_File);
    r.CheckBox_Fs5 = CheckBox_Fs5->isChecked();
    r.Ed_Fs5_File = EditText(Ed_Fs5_File);
    r.Ed_Fs5_Data = EditText(Ed_Fs5_Data);
    r.CheckBox_Xml = CheckBox_Xml->isChecked();
    return r;
}

// With larger fonts the date edit grows past 110 pixels and the scale becomes 1.2. A ticked panel
// then needs at least lround(90 × 1.2) = 108 pixels and a folded one lround(30 × 1.2) = 36.
void TFormAcqXml::ArrangePanels() {
    const double scale = Ed_Fs1_Data->width() > 110 ? 1.2 : 1.0;
    for (const auto& [panel, box, group] : std::vector<std::tuple<QFrame*, QCheckBox*, QGroupBox*>>{
             {Panel_Fs1, CheckBox_Fs1, GroupBox_Fs1}, {Panel_Fs2, CheckBox_Fs2, GroupBox_Fs2},
             {Panel_Fs5, CheckBox_Fs5, GroupBox_Fs5}}) {
        group->setVisible(box->isChecked());
        panel->setMinimumHeight(int(std::lround((box->isChecked() ? 90 : 30) * scale)));
    }
}

void TFormAcqXml::RefreshCopyButtons() {
    BitBtn_Copy->setVisible(core::IsNotBlank(EditText(Ed_Fs5_Data)) && core::IsNotBlank(EditText(Ed_Fs5_File)));
    BitBtn_Inc->setVisible(core::IsNotBlank(RememberedPurchaseValidationDate) &&
                           core::IsNotBlank(RememberedPurchaseValidationFile));
}

// The dialog starts in the e-invoice folder for an e-invoice document and in the PDF folder
// otherwise. nullptr marks a received invoice, with no file of ours to compare. CheckBox_Xml is
// reset from the returned name every time, even when nothing was chosen and the name is the old
// one.
void TFormAcqXml::ChooseSigned() {
    bool chosen = false;
    const std::string name = ChooseSignedLifecycleFile(
        "File documento di acquisto firmato digitalmente", EditText(Ed_Fs2_File),
        documents::CurrentDocumentHeader.REC.FatturaPaOk ? core::EInvoiceFolder : core::DocPdfFolder, "", nullptr,
        chosen);
    Ed_Fs2_File->setText(Q(name));
    CheckBox_Xml->setChecked(IsXmlSignedFileName(name));
}

bool TFormAcqXml::PhasesHaveTheirFiles() const {
    return TickedPhasesHaveTheirFiles({{CheckBox_Fs2, Ed_Fs2_File, "File documento di acquisto firmato digitalmente"},
                                       {CheckBox_Fs5, Ed_Fs5_File, kTimeValidationFileCaption}});
}

// Nothing happens for an empty path or when no file stands there. CheckBox_Xml chooses the viewer:
// the invoice viewer when it is ticked, the desktop's application otherwise.
void TFormAcqXml::ViewSigned() {
    const std::string path = YearFolderFilePath(EditText(Ed_Fs2_File));
    if (path.empty() || !core::FileExistsAt(path)) return;
    if (CheckBox_Xml->isChecked()) ShowInvoiceFile(path);
    else OpenLifecycleFileWithDesktop(path);
}

// The order matters. Loading fills CurrentPurchase and the record path; the controls are then
// written and arranged; the snapshot is taken last, from the controls. An untouched window
// therefore reads back exactly this snapshot on close.
void TFormAcqXml::Prepare() {
    m_saved = false;
    m_recordPath = LoadCurrentPurchaseRecord();
    Ed_Dir_Att->setText(Q(ActiveYearFolderText(platform::FolderExists(ConservationYearFolder))));
    WriteRecord(CurrentPurchase);
    ArrangePanels();
    RefreshCopyButtons();
    m_snapshot = PurchaseSnapshot(ReadRecord());
}

// m_placed limits the arrangement and the general help page to the first show.
void TFormAcqXml::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    if (m_placed) return;
    m_placed = true;
    ArrangePanels();
    ShowHelpPage(100);
}

// MayCloseLifecycleWindow weighs whether the snapshot changed and whether the window was saved.
// When it returns false, the base closeEvent is skipped and the event is left as that function set
// it.
void TFormAcqXml::closeEvent(QCloseEvent* event) {
    if (!MayCloseLifecycleWindow(event, PurchaseSnapshot(ReadRecord()) != m_snapshot, m_saved,
                                 [this] { return PhasesHaveTheirFiles(); }))
        return;
    QDialog::closeEvent(event);
}

// A double click on the pane enlarges it, returns to page 100 and is consumed. Entering a tagged
// widget shows its page, and the event still goes on to the base filter.
bool TFormAcqXml::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RichEdit1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        core::EnlargeInfoPanelPage();
        ShowHelpPage(100);
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::Enter && Tag(widget) > 0) ShowHelpPage(Tag(widget));
    return QDialog::eventFilter(watched, event);
}

// Returns false when the window closed unsaved or the record could not be written. CurrentPurchase
// receives the window's values only in the saved case.
bool EditPurchaseLifecycle() {
    TFormAcqXml window;
    window.Prepare();
    RunWindow(window, g_acqxmlDriver);
    if (!window.Saved()) return false;
    CurrentPurchase = window.ReadRecord();
    return SavePurchaseRecord(window.RecordPath());
}

}  // namespace einvoice
