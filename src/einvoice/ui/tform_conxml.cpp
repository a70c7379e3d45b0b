/*
 * Builds and runs the life-cycle window of an issued document, with five phase panels: emission,
 * signature, transmission, notifications and time validation. Phase 4 keeps its notifications in a
 * table whose row 0 is fixed. Rows from 1 hold number, date, outcome index, file name and notes,
 * and the fields above the table edit the row that m_row selects: ShowNotificationRow loads it and
 * StoreNotificationRow writes it back. Prepare loads CurrentLifecycle, clears and hides phases 3
 * and 4 for a document that is not an e-invoice, writes the controls and keeps a snapshot.
 * EditEInvoiceLifecycle runs the window and stores CurrentLifecycle and the record only after a
 * save.
 */
#include "einvoice/ui/tform_conxml.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

#include "admin/ui/admin_entries.h"
#include "core/ui/date_fields.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/info_windows.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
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

// Driver handed to RunWindow by EditEInvoiceLifecycle. It is process-wide and empty until
// SetConXmlTestDriver sets it.
std::function<void(TFormConXml&)> g_conxmlDriver;

// Help page of the whole phase-4 panel. The table's cells use pages 401 to 405 instead (see the
// cellClicked connection).
constexpr int kNotificationTag = 104;
// Both the notes field's help page and the number in the name of the table file PickNotes reads,
// "Tab405.tab".
constexpr int kNotesTag = 405;


}  // namespace

void SetConXmlTestDriver(std::function<void(TFormConXml&)> driver) { g_conxmlDriver = std::move(driver); }

TFormConXml::TFormConXml(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed("FormConXml")
                                     .OnlyFirstShow()
                                     .FitScreenHeight()
                                     .HelpPage("vendite\\archiviazione_fatture_pa.html")) {
    setObjectName("TFormConXml");
    setWindowTitle(Q("Dati relativi all\x92" "emissione e archiviazione del documento"));
    const LifecyclePage scrolled = NewLifecyclePage(this);
    QVBoxLayout* outer = scrolled.outer;
    QWidget* inner = scrolled.inner;
    QVBoxLayout* v = scrolled.page;

    // Phase 1
    Panel_Fs1 = NewPhasePanel(inner, "Panel_Fs1", CheckBox_Fs1, "CheckBox_Fs1",
                              "Fase 1 - Emissione del documento digitale", GroupBox_Fs1, "GroupBox_Fs1");
    {
        auto* g = new QGridLayout(GroupBox_Fs1);
        Ed_Fs1_Numr = AddGridField(g, GroupBox_Fs1, 0, 0, "Ed_Fs1_Numr", "Numero");
        Ed_Fs1_Data = AddGridField(g, GroupBox_Fs1, 0, 2, "Ed_Fs1_Data", "Data");
        SpeedButton_Fs1_Agg = core::MakeNonDefaultButton(GroupBox_Fs1, "SpeedButton_Fs1_Agg", "Aggiorna",
                                        "Aggiorna i dati relativi a numero e data documento se questi sono stati variati");
        g->addWidget(SpeedButton_Fs1_Agg, 0, 4);
        Ed_Fs1_File = AddGridField(g, GroupBox_Fs1, 1, 0, "Ed_Fs1_File", kEmissionFileCaption);
        // Adding the file edit again stretches it over columns 1 to 3 of row 1, leaving columns 4
        // and 5 to its two buttons.
        g->addWidget(Ed_Fs1_File, 1, 1, 1, 3);
        BitBtn_Fs1_Sel = core::MakeNonDefaultButton(GroupBox_Fs1, "BitBtn_Fs1_Sel", "...", kSelectFileHint);
        Button_Fs1_Vis = core::MakeNonDefaultButton(GroupBox_Fs1, "Button_Fs1_Vis", "Visualizza");
        g->addWidget(BitBtn_Fs1_Sel, 1, 4);
        g->addWidget(Button_Fs1_Vis, 1, 5);
    }
    v->addWidget(Panel_Fs1);

    // Phase 2
    Panel_Fs2 = NewPhasePanel(inner, "Panel_Fs2", CheckBox_Fs2, "CheckBox_Fs2",
                              "Fase 2 - Firma digitale del documento", GroupBox_Fs2, "GroupBox_Fs2");
    {
        auto* g = new QGridLayout(GroupBox_Fs2);
        Ed_Fs2_File = AddGridField(g, GroupBox_Fs2, 0, 0, "Ed_Fs2_File", kSignedFileCaption);
        g->addWidget(Ed_Fs2_File, 0, 1, 1, 3);
        BitBtn_Fs2_Sel = core::MakeNonDefaultButton(GroupBox_Fs2, "BitBtn_Fs2_Sel", "...", kSelectFileHint);
        Button_Fs2_Vis = core::MakeNonDefaultButton(GroupBox_Fs2, "Button_Fs2_Vis", "Visualizza");
        g->addWidget(BitBtn_Fs2_Sel, 0, 4);
        g->addWidget(Button_Fs2_Vis, 0, 5);
        Ed_Fs2_Data = AddGridField(g, GroupBox_Fs2, 1, 0, "Ed_Fs2_Data", "Firmato in data");
        SpeedButton_Fs2_Data = core::MakeNonDefaultButton(GroupBox_Fs2, "SpeedButton_Fs2_Data", "...", kDateButtonHint);
        SpeedButton_Fs2_Doc = core::MakeNonDefaultButton(GroupBox_Fs2, "SpeedButton_Fs2_Doc", "= data documento",
                                        "Assegna alla data della firma quella del documento");
        g->addWidget(SpeedButton_Fs2_Data, 1, 2);
        g->addWidget(SpeedButton_Fs2_Doc, 1, 3);
    }
    v->addWidget(Panel_Fs2);

    // Phase 3
    Panel_Fs3 = NewPhasePanel(inner, "Panel_Fs3", CheckBox_Fs3, "CheckBox_Fs3",
                              "Fase 3 - Trasmissione del documento al SdI (Sistema di Interscambio)", GroupBox_Fs3,
                              "GroupBox_Fs3");
    {
        auto* g = new QGridLayout(GroupBox_Fs3);
        Ed_Fs3_DataTra = AddGridField(g, GroupBox_Fs3, 0, 0, "Ed_Fs3_DataTra", "Trasmesso in data");
        SpeedButton_Fs3_Data = core::MakeNonDefaultButton(GroupBox_Fs3, "SpeedButton_Fs3_Data", "...", kDateButtonHint);
        SpeedButton_Fs3_Doc = core::MakeNonDefaultButton(GroupBox_Fs3, "SpeedButton_Fs3_Doc", "= data documento",
                                        "Assegna alla data della di trasmissione quella del documento");
        g->addWidget(SpeedButton_Fs3_Data, 0, 2);
        g->addWidget(SpeedButton_Fs3_Doc, 0, 3);
        // The list is filled in the order TransmissionChannelNames gives. The record stores the
        // index, so that order must stay stable for stored records to keep their channel.
        Cb_Fs3_CanTra = NewCombo(GroupBox_Fs3, "Cb_Fs3_CanTra", false);
        Cb_Fs3_CanTra->setToolTip(Q("Canale di trasmissione utilizzato per l\x92invio del file"));
        for (const std::string& name : TransmissionChannelNames()) Cb_Fs3_CanTra->addItem(Q(name));
        g->addWidget(core::MakeLabel(GroupBox_Fs3, "Label_Cb_Fs3_CanTra", "Canale"), 1, 0);
        g->addWidget(Cb_Fs3_CanTra, 1, 1, 1, 3);
    }
    v->addWidget(Panel_Fs3);

    // Phase 4
    Panel_Fs4 = NewPhasePanel(inner, "Panel_Fs4", CheckBox_Fs4, "CheckBox_Fs4",
                              "Fase 4 - Registrazione delle Notifiche ricevute", GroupBox_Fs4, "GroupBox_Fs4");
    {
        auto* g = new QGridLayout(GroupBox_Fs4);
        Ed_Fs4_Numr = AddGridField(g, GroupBox_Fs4, 0, 0, "Ed_Fs4_Numr", "N.");
        // The number is the row's number, written only by Button_Fs4_Add's renumbering.
        Ed_Fs4_Numr->setReadOnly(true);
        Ed_Fs4_DataNot = AddGridField(g, GroupBox_Fs4, 0, 2, "Ed_Fs4_DataNot", "Data Notifica");
        SpeedButton_Fs4_Data = core::MakeNonDefaultButton(GroupBox_Fs4, "SpeedButton_Fs4_Data", "...", kDateButtonHint);
        g->addWidget(SpeedButton_Fs4_Data, 0, 4);
        Cb_Fs4_EsitoNot = NewCombo(GroupBox_Fs4, "Cb_Fs4_EsitoNot", false);
        // Item i of the list is outcome i. StoreNotificationRow writes the index into column 2 and
        // ShowNotificationRow selects it again from there.
        for (int i = 0; i < kNotificationOutcomeCount; ++i) Cb_Fs4_EsitoNot->addItem(Q(NotificationOutcomeText(i)));
        // The outcome follows the file's name; the list is not shown.
        Cb_Fs4_EsitoNot->hide();
        Label_Fs4_FileNot = core::MakeLabel(GroupBox_Fs4, "Label_Ed_Fs4_FileNot", "File Notifica ...");
        Ed_Fs4_FileNot = core::MakeEdit(GroupBox_Fs4, "Ed_Fs4_FileNot");
        // The file name is set only by ChooseNotification, after its checks, or by loading a row.
        Ed_Fs4_FileNot->setReadOnly(true);
        g->addWidget(Label_Fs4_FileNot, 1, 0);
        g->addWidget(Ed_Fs4_FileNot, 1, 1, 1, 3);
        BitBtn_Fs4_Sel = core::MakeNonDefaultButton(GroupBox_Fs4, "BitBtn_Fs4_Sel", "...", kSelectFileHint);
        Button_Fs4_Vis = core::MakeNonDefaultButton(GroupBox_Fs4, "Button_Fs4_Vis", "Visualizza", "Visualizza il contenuto del file");
        g->addWidget(BitBtn_Fs4_Sel, 1, 4);
        g->addWidget(Button_Fs4_Vis, 1, 5);
        Ed_Fs4_Annot = AddGridField(g, GroupBox_Fs4, 2, 0, "Ed_Fs4_Annot", "Annotazioni");
        g->addWidget(Ed_Fs4_Annot, 2, 1, 1, 5);
        auto* buttons = new QHBoxLayout;
        Button_Fs4_Add = core::MakeNonDefaultButton(GroupBox_Fs4, "Button_Fs4_Add", "+", "Aggiunge nuove righe nella tabella sottostante");
        Button_Fs4_Canc = core::MakeNonDefaultButton(GroupBox_Fs4, "Button_Fs4_Canc", "Cancella riga",
                                    "Cancella il contenuto della riga attiva");
        Button_Fs4_Adatta = core::MakeNonDefaultButton(GroupBox_Fs4, "Button_Fs4_Adatta", "Adatta colonne",
                                      "Adatta la larghezza delle colonne al contenuto delle stesse nella tabella "
                                      "sottostante");
        buttons->addWidget(Button_Fs4_Add);
        buttons->addWidget(Button_Fs4_Canc);
        buttons->addWidget(Button_Fs4_Adatta);
        buttons->addStretch(1);
        g->addLayout(buttons, 3, 0, 1, 6);
        StringGrid_Fs4 = new QTableWidget(GroupBox_Fs4);
        StringGrid_Fs4->setObjectName("StringGrid_Fs4");
        core::InitStringGrid(StringGrid_Fs4, 6, 5, 1, 1);
        core::ApplyGridStyle(StringGrid_Fs4);
        // The cells are filled through the fields above the table.
        StringGrid_Fs4->setEditTriggers(QAbstractItemView::NoEditTriggers);
        StringGrid_Fs4->setSelectionBehavior(QAbstractItemView::SelectRows);
        StringGrid_Fs4->setMinimumHeight(120);
        g->addWidget(StringGrid_Fs4, 4, 0, 1, 6);
    }
    v->addWidget(Panel_Fs4);

    // Phase 5, the folder line, the information pane and the bottom buttons
    BuildLifecycleTail(this, inner, v, outer, "Fase 5 - Validazione temporale dei documenti",
                       {Panel_Fs5, CheckBox_Fs5, GroupBox_Fs5, Ed_Fs5_File, Ed_Fs5_Data, SpeedButton_Fs5_Data,
                        BitBtn_Fs5_Sel, Button_Fs5_Vis, BitBtn_Copy, BitBtn_Inc, GroupBox_Dir, Ed_Dir_Att, RichEdit1,
                        BitBtn_Salva, BitBtn_Cartella, BitBtn_Help, BitBtn_Chiudi});

    // Information pages by the control's tag: each phase's controls share their phase's page.
    const std::vector<std::pair<QWidget*, int>> tags = {
        {Panel_Fs1, 101}, {Panel_Fs2, 102}, {Panel_Fs3, 103}, {Panel_Fs4, kNotificationTag}, {Panel_Fs5, 105},
        {GroupBox_Dir, 110}, {Ed_Fs4_DataNot, 402}, {Ed_Fs4_FileNot, 404}, {Ed_Fs4_Annot, kNotesTag}};
    // An entry's own tag is always set. A field listed after its panel (402, 404, 405) therefore
    // ends with its own page, although the panel's loop gave it 104 first. A child takes the
    // panel's tag only when it has none yet.
    for (const auto& [panel, tag] : tags) {
        SetTag(panel, tag);
        panel->installEventFilter(this);
        for (QWidget* child : panel->findChildren<QWidget*>()) {
            if (Tag(child) == 0) SetTag(child, tag);
            child->installEventFilter(this);
        }
    }
    RichEdit1->viewport()->installEventFilter(this);
    StringGrid_Fs4->viewport()->installEventFilter(this);

    for (QCheckBox* box : {CheckBox_Fs1, CheckBox_Fs2, CheckBox_Fs3, CheckBox_Fs4, CheckBox_Fs5})
        connect(box, &QCheckBox::toggled, this, [this] { ArrangePanels(); });
    ConnectLifecycleButtons(this, BitBtn_Salva, BitBtn_Chiudi, BitBtn_Cartella, BitBtn_Help, m_saved,
                            [this] { return PhasesHaveTheirFiles(); });

    // Refills number and date from the document and also renames the phase-1 tick box with
    // LifecycleEmissionCaption, which the fill may have changed.
    connect(SpeedButton_Fs1_Agg, &QPushButton::clicked, this, [this] {
        FillEmissionFromDocument();
        Ed_Fs1_Numr->setText(Q(CurrentLifecycle.Ed_Fs1_Numr));
        Ed_Fs1_Data->setText(Q(CurrentLifecycle.Ed_Fs1_Data));
        CheckBox_Fs1->setText(Q(LifecycleEmissionCaption));
    });
    connect(BitBtn_Fs1_Sel, &QPushButton::clicked, this, [this] { ChooseEmission(); });
    // The viewer is told whether the document is an e-invoice, which selects the stylesheet or the
    // desktop's application.
    connect(Button_Fs1_Vis, &QPushButton::clicked, this,
            [this] { ViewEmissionFile(EditText(Ed_Fs1_File), documents::CurrentDocumentHeader.REC.FatturaPaOk); });
    // Copies the phase-1 date text as it stands. setText does not emit editingFinished, so no
    // reformat follows.
    connect(SpeedButton_Fs2_Doc, &QPushButton::clicked, this, [this] { Ed_Fs2_Data->setText(Ed_Fs1_Data->text()); });
    connect(BitBtn_Fs2_Sel, &QPushButton::clicked, this, [this] { ChooseSigned(); });
    connect(Button_Fs2_Vis, &QPushButton::clicked, this,
            [this] { ViewSignedFile(YearFolderFilePath(EditText(Ed_Fs2_File))); });
    connect(SpeedButton_Fs3_Doc, &QPushButton::clicked, this,
            [this] { Ed_Fs3_DataTra->setText(Ed_Fs1_Data->text()); });
    connect(BitBtn_Fs4_Sel, &QPushButton::clicked, this, [this] { ChooseNotification(); });
    connect(Button_Fs4_Vis, &QPushButton::clicked, this,
            [this] { ViewNotificationFile(Cb_Fs4_EsitoNot->currentIndex(), EditText(Ed_Fs4_FileNot)); });
    // Adds one empty row at the bottom and renumbers column 0 of every row from 1. After a
    // Cancella the cleared number comes back.
    connect(Button_Fs4_Add, &QPushButton::clicked, this, [this] {
        StringGrid_Fs4->setRowCount(StringGrid_Fs4->rowCount() + 1);
        core::RefreshGridFixedCells(StringGrid_Fs4);
        for (int r = 1; r < StringGrid_Fs4->rowCount(); ++r) core::SetGridCell(StringGrid_Fs4, r, 0, std::to_string(r));
    });
    // Empties all five cells of the selected row, its number included, but keeps the row, so later
    // rows are not shifted. Reloading the emptied row resets the fields, its outcome to 0. The
    // header row and an unselected window are refused.
    connect(Button_Fs4_Canc, &QPushButton::clicked, this, [this] {
        if (m_row <= 0 || m_row >= StringGrid_Fs4->rowCount()) return;
        for (int c = 0; c < 5; ++c) core::SetGridCell(StringGrid_Fs4, m_row, c, "");
        ShowNotificationRow(m_row);
    });
    connect(Button_Fs4_Adatta, &QPushButton::clicked, this, [this] { FitNotificationColumns(); });
    // A click selects the row for the fields above and shows the column's page: column 0 gives
    // 401, column 4 gives 405.
    connect(StringGrid_Fs4, &QTableWidget::cellClicked, this, [this](int row, int column) {
        ShowNotificationRow(row);
        ShowHelpPage(401 + column);
    });
    connect(BitBtn_Fs5_Sel, &QPushButton::clicked, this, [this] { ChooseTimeValidation(); });
    connect(Button_Fs5_Vis, &QPushButton::clicked, this, [this] { OpenYearFolderFile(EditText(Ed_Fs5_File)); });
    // The remembered date and file are program-wide, so "Inc" can paste this document's phase 5
    // into another document's window.
    connect(BitBtn_Copy, &QPushButton::clicked, this, [this] {
        RememberedTimeValidationDate = EditText(Ed_Fs5_Data);
        RememberedTimeValidationFile = EditText(Ed_Fs5_File);
        RefreshCopyButtons();
    });
    connect(BitBtn_Inc, &QPushButton::clicked, this, [this] {
        Ed_Fs5_Data->setText(Q(RememberedTimeValidationDate));
        Ed_Fs5_File->setText(Q(RememberedTimeValidationFile));
        RefreshCopyButtons();
    });
    for (QLineEdit* e : {Ed_Fs5_Data, Ed_Fs5_File})
        connect(e, &QLineEdit::textChanged, this, [this] { RefreshCopyButtons(); });

    // Dates are re-formatted when left; the notification fields go into their row when left. Done once
    // the focus has moved: a message about a bad date must not open in the middle of the focus change.
    for (QLineEdit* e : {Ed_Fs1_Data, Ed_Fs2_Data, Ed_Fs3_DataTra, Ed_Fs5_Data, Ed_Fs4_DataNot})
        core::WatchDateField(e);
    // For the notes field only the row is stored. The notification date is reformatted before it
    // is stored, so the table receives the reformatted text. The other dates are only reformatted.
    for (QLineEdit* e : {Ed_Fs2_Data, Ed_Fs3_DataTra, Ed_Fs5_Data, Ed_Fs4_DataNot, Ed_Fs4_Annot}) {
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            QMetaObject::invokeMethod(
                this,
                [this, e] {
                    if (e != Ed_Fs4_Annot) e->setText(Q(core::ReformatOptionalDateText(EditText(e))));
                    if (e == Ed_Fs4_DataNot || e == Ed_Fs4_Annot) StoreNotificationRow();
                },
                Qt::QueuedConnection);
        });
    }
    const std::vector<std::pair<QPushButton*, QLineEdit*>> dateButtons = {{SpeedButton_Fs2_Data, Ed_Fs2_Data},
                                                                          {SpeedButton_Fs3_Data, Ed_Fs3_DataTra},
                                                                          {SpeedButton_Fs4_Data, Ed_Fs4_DataNot},
                                                                          {SpeedButton_Fs5_Data, Ed_Fs5_Data}};
    for (const auto& [button, edit] : dateButtons) {
        // Before C++20 a lambda cannot capture a structured binding, hence the local copy.
        QLineEdit* target = edit;
        connect(button, &QPushButton::clicked, this, [this, target] { PickDate(target); });
    }
}

// The calculator's result replaces the edit. setText emits no editingFinished, so the notification
// date is put into its row here directly.
void TFormConXml::PickDate(QLineEdit* edit) {
    std::string result;
    admin::RunDateCalculator(EditText(edit), true, true, result);
    edit->setText(Q(result));
    if (edit == Ed_Fs4_DataNot) StoreNotificationRow();
}

void TFormConXml::ShowHelpPage(int page) { printing::LoadFormHelpPage(RichEdit1, true, "FormConXml", page); }

// While m_loading is set, StoreNotificationRow does nothing. No table row is overwritten from
// fields that still hold another row's values.
void TFormConXml::WriteRecord(const LifecycleRecord& r) {
    m_loading = true;
    CheckBox_Fs1->setChecked(r.CheckBox_Fs1);
    Ed_Fs1_Numr->setText(Q(r.Ed_Fs1_Numr));
    Ed_Fs1_Data->setText(Q(r.Ed_Fs1_Data));
    Ed_Fs1_File->setText(Q(r.Ed_Fs1_File));
    CheckBox_Fs2->setChecked(r.CheckBox_Fs2);
    Ed_Fs2_File->setText(Q(r.Ed_Fs2_File));
    Ed_Fs2_Data->setText(Q(r.Ed_Fs2_Data));
    CheckBox_Fs3->setChecked(r.CheckBox_Fs3);
    Ed_Fs3_DataTra->setText(Q(r.Ed_Fs3_DataTra));
    // An index outside the list falls back to the first channel, for example -1, or 7 with only 5
    // channels listed.
    Cb_Fs3_CanTra->setCurrentIndex(r.TransmissionChannel >= 0 && r.TransmissionChannel < Cb_Fs3_CanTra->count()
                                       ? r.TransmissionChannel
                                       : 0);
    CheckBox_Fs4->setChecked(r.CheckBox_Fs4);
    CheckBox_Fs5->setChecked(r.CheckBox_Fs5);
    Ed_Fs5_File->setText(Q(r.Ed_Fs5_File));
    Ed_Fs5_Data->setText(Q(r.Ed_Fs5_Data));
    // The record's rows include row 0 and are written from row 0 on, with five cells each. The
    // fixed cells are refreshed after the resize and before the cells are set.
    StringGrid_Fs4->setRowCount(int(r.StringGrid_Fs4.size()));
    core::RefreshGridFixedCells(StringGrid_Fs4);
    for (size_t row = 0; row < r.StringGrid_Fs4.size(); ++row)
        for (size_t c = 0; c < 5; ++c) core::SetGridCell(StringGrid_Fs4, int(row), int(c), r.StringGrid_Fs4[row][c]);
    m_loading = false;
}

LifecycleRecord TFormConXml::ReadRecord() const {
    LifecycleRecord r;
    r.CheckBox_Fs1 = CheckBox_Fs1->isChecked();
    r.Ed_Fs1_Numr = EditText(Ed_Fs1_Numr);
    r.Ed_Fs1_Data = EditText(Ed_Fs1_Data);
    r.Ed_Fs1_File = EditText(Ed_Fs1_File);
    r.CheckBox_Fs2 = CheckBox_Fs2->isChecked();
    r.Ed_Fs2_File = EditText(Ed_Fs2_File);
    r.Ed_Fs2_Data = EditText(Ed_Fs2_Data);
    r.CheckBox_Fs3 = CheckBox_Fs3->isChecked();
    r.Ed_Fs3_DataTra = EditText(Ed_Fs3_DataTra);
    // currentIndex is -1 when nothing is selected. The max turns that into 0, matching
    // WriteRecord's fallback.
    r.TransmissionChannel = std::max(0, Cb_Fs3_CanTra->currentIndex());
    r.CheckBox_Fs4 = CheckBox_Fs4->isChecked();
    r.CheckBox_Fs5 = CheckBox_Fs5->isChecked();
    r.Ed_Fs5_File = EditText(Ed_Fs5_File);
    r.Ed_Fs5_Data = EditText(Ed_Fs5_Data);
    // Every table row, the fixed row 0 included, goes into the record, as WriteRecord writes them
    // all back.
    r.StringGrid_Fs4.assign(size_t(StringGrid_Fs4->rowCount()), NotificationRow{});
    for (int row = 0; row < StringGrid_Fs4->rowCount(); ++row)
        for (int c = 0; c < 5; ++c) r.StringGrid_Fs4[size_t(row)][size_t(c)] = core::GridCell(StringGrid_Fs4, row, c);
    return r;
}

void TFormConXml::ArrangePanels() {
    // Larger fonts make the channel list wider: the panels grow with them.
    const double scale = Cb_Fs3_CanTra->width() > 250 ? 1.2 : 1.0;
    const std::vector<std::tuple<QFrame*, QCheckBox*, QGroupBox*, int>> phases = {
        {Panel_Fs1, CheckBox_Fs1, GroupBox_Fs1, 90}, {Panel_Fs2, CheckBox_Fs2, GroupBox_Fs2, 90},
        {Panel_Fs3, CheckBox_Fs3, GroupBox_Fs3, 90}, {Panel_Fs4, CheckBox_Fs4, GroupBox_Fs4, 219},
        {Panel_Fs5, CheckBox_Fs5, GroupBox_Fs5, 90}};
    for (const auto& [panel, box, group, open] : phases) {
        // A box hidden by Prepare (phases 3 and 4 of a document that is not an e-invoice) folds
        // its panel even when ticked. Phase 4 opens to 219 for its table; at scale 1.2 that is
        // lround(262.8) = 263.
        const bool ticked = box->isChecked() && !box->isHidden();
        group->setVisible(ticked);
        panel->setMinimumHeight(int(std::lround((ticked ? open : 30) * scale)));
    }
}

void TFormConXml::RefreshCopyButtons() {
    BitBtn_Copy->setVisible(core::IsNotBlank(EditText(Ed_Fs5_Data)) && core::IsNotBlank(EditText(Ed_Fs5_File)));
    BitBtn_Inc->setVisible(core::IsNotBlank(RememberedTimeValidationDate) &&
                           core::IsNotBlank(RememberedTimeValidationFile));
}

// Outcomes 1 to 10 name themselves in the label, as File "<outcome text>". Index 0 and any other
// index show the generic caption. The label also serves as the notification dialog's title.
void TFormConXml::RefreshFileLabel() {
    const int outcome = Cb_Fs4_EsitoNot->currentIndex();
    Label_Fs4_FileNot->setText(outcome >= 1 && outcome <= 10
                                   ? Q("File \"" + NotificationOutcomeText(outcome) + "\"")
                                   : QString("File Notifica ..."));
}

// m_row is taken even for an out-of-range row, such as 0 for the header. The fields are then left
// as they were, and StoreNotificationRow and Cancella refuse that row. A blank outcome is 0, a
// non-number is reported and read as 0, and a value outside the list is clamped: 99 becomes the
// last outcome.
void TFormConXml::ShowNotificationRow(int row) {
    m_row = row;
    if (row <= 0 || row >= StringGrid_Fs4->rowCount()) return;
    Ed_Fs4_Numr->setText(Q(core::GridCell(StringGrid_Fs4, row, 0)));
    Ed_Fs4_DataNot->setText(Q(core::GridCell(StringGrid_Fs4, row, 1)));
    const std::string outcomeText = core::GridCell(StringGrid_Fs4, row, 2);
    int outcome = 0;
    if (core::IsNotBlank(outcomeText)) {
        bool failed = false;
        outcome = core::TextToIntChecked(outcomeText, failed);
        if (failed) {
            core::ReportError("Valore numerico errato (" + outcomeText + ")");
            outcome = 0;
        }
    }
    Cb_Fs4_EsitoNot->setCurrentIndex(std::clamp(outcome, 0, kNotificationOutcomeCount - 1));
    RefreshFileLabel();
    Ed_Fs4_FileNot->setText(Q(core::GridCell(StringGrid_Fs4, row, 3)));
    Ed_Fs4_Annot->setText(Q(core::GridCell(StringGrid_Fs4, row, 4)));
}

// Writes columns 1 to 4 only; column 0 keeps the number Button_Fs4_Add gave. The outcome is stored
// as the list index, for example "3". The columns are refitted after every store.
void TFormConXml::StoreNotificationRow() {
    if (m_loading || m_row <= 0 || m_row >= StringGrid_Fs4->rowCount()) return;
    core::SetGridCell(StringGrid_Fs4, m_row, 1, EditText(Ed_Fs4_DataNot));
    core::SetGridCell(StringGrid_Fs4, m_row, 2, std::to_string(Cb_Fs4_EsitoNot->currentIndex()));
    core::SetGridCell(StringGrid_Fs4, m_row, 3, EditText(Ed_Fs4_FileNot));
    core::SetGridCell(StringGrid_Fs4, m_row, 4, EditText(Ed_Fs4_Annot));
    FitNotificationColumns();
}

void TFormConXml::FitNotificationColumns() {
    core::AutoSizeGridColumnsDefault(StringGrid_Fs4, 0, 4, 0, StringGrid_Fs4->rowCount() - 1, 4, false);
}

// The returned name is the current one when nothing was taken, so the field changes only for a
// taken file.
void TFormConXml::ChooseEmission() {
    bool chosen = false;
    Ed_Fs1_File->setText(Q(ChooseEmissionLifecycleFile(EditText(Ed_Fs1_File), chosen)));
}

// The dialog starts in the e-invoice folder or the PDF folder, by the document's kind, and its
// filter is built from phase 1's file name without folder and extension. A blank phase-1 name is
// passed as it is.
void TFormConXml::ChooseSigned() {
    const bool isEInvoice = documents::CurrentDocumentHeader.REC.FatturaPaOk;
    bool chosen = false;
    // The file must sign this document's own file, the one phase 1 names, which must be its own build.
    const std::string invoiceFile = EditText(Ed_Fs1_File);
    Ed_Fs2_File->setText(Q(ChooseSignedLifecycleFile(
        kSignedFileCaption, EditText(Ed_Fs2_File), isEInvoice ? core::EInvoiceFolder : core::DocPdfFolder,
        SignedFileFilter(core::FileBaseName(invoiceFile)), &invoiceFile, chosen)));
}

void TFormConXml::ChooseNotification() {
    // Only a notification about this document's file is taken in, once, with the outcome it states; any
    // other file is told and leaves the table as it was (and the year folder without a copy of it).
    std::vector<std::string> recorded;
    // recorded[i] is the file of row i+1. The selected row's slot is blank, so choosing again the
    // notification that row already holds is not treated as a duplicate.
    for (int row = 1; row < StringGrid_Fs4->rowCount(); ++row)
        recorded.push_back(row == m_row ? std::string() : core::GridCell(StringGrid_Fs4, row, 3));
    bool chosen = false;
    int outcome = 0;
    // The title is the label's text, which names the expected outcome. The invoice is described by
    // phase 1's file, its number and the document's year.
    const std::string name = ChooseNotificationLifecycleFile(
        platform::FromQt(Label_Fs4_FileNot->text()), EditText(Ed_Fs4_FileNot),
        NotificationFileFilter(core::FileBaseName(EditText(Ed_Fs1_File))),
        {EditText(Ed_Fs1_File), EditText(Ed_Fs1_Numr), documents::CurrentDocumentYear}, recorded, chosen, outcome);
    if (!chosen) return;
    // A second, case-insensitive check on the returned name against the other rows: "a.xml" and
    // "A.XML" match. On a match the warning is shown and the row and fields stay as they were.
    for (int row = 1; row < StringGrid_Fs4->rowCount(); ++row) {
        if (row == m_row || core::UpperText(core::GridCell(StringGrid_Fs4, row, 3)) != core::UpperText(name)) continue;
        core::ShowWarning("La notifica " + name + " \xE8 gi\xE0 registrata per questo documento (riga " +
                          std::to_string(row) + "): non \xE8 stata registrata di nuovo.");
        return;
    }
    // The outcome comes from the file, not from the user. StoreNotificationRow writes only when
    // m_row is a table row, so with no row selected the fields change but the table does not.
    Cb_Fs4_EsitoNot->setCurrentIndex(outcome);
    RefreshFileLabel();
    Ed_Fs4_FileNot->setText(Q(name));
    StoreNotificationRow();
}

// Phase 5's file may have any extension, is taken as a desktop file from the e-invoice folder, and
// uses the time-validation filter.
void TFormConXml::ChooseTimeValidation() {
    bool chosen = false;
    Ed_Fs5_File->setText(Q(ChooseLifecycleFile(kTimeValidationFileCaption, EditText(Ed_Fs5_File), core::EInvoiceFolder,
                                               "*", TimeValidationFileFilter(), TakenFile::Desktop, chosen)));
}

bool TFormConXml::PhasesHaveTheirFiles() const {
    return TickedPhasesHaveTheirFiles(
        {{CheckBox_Fs2, Ed_Fs2_File, kSignedFileCaption}, {CheckBox_Fs5, Ed_Fs5_File, kTimeValidationFileCaption}});
}

// The notes are picked from the table file named after kNotesTag. The result replaces the field
// and is stored into the selected row.
void TFormConXml::PickNotes() {
    std::string result;
    core::PickValueFromTable("Annotazioni", "", "Tab" + std::to_string(kNotesTag) + ".tab", EditText(Ed_Fs4_Annot),
                             false, true, true, -1, result);
    Ed_Fs4_Annot->setText(Q(result));
    StoreNotificationRow();
}

void TFormConXml::Prepare() {
    m_saved = false;
    m_recordPath = LoadCurrentLifecycleRecord();
    Ed_Dir_Att->setText(Q(ActiveYearFolderText(platform::FolderExists(ConservationYearFolder))));
    LifecycleRecord record = CurrentLifecycle;
    // Transmission and notifications belong to e-invoices only.
    const bool isEInvoice = documents::CurrentDocumentHeader.REC.FatturaPaOk;
    // Only the copy shown is changed. The snapshot is taken afterwards, so this clearing is not
    // seen as a change, and closing without edits asks nothing. A later save stores both phases as
    // unticked.
    if (!isEInvoice) record.CheckBox_Fs3 = record.CheckBox_Fs4 = false;
    WriteRecord(record);
    CheckBox_Fs1->setText(Q(LifecycleEmissionCaption));
    CheckBox_Fs3->setVisible(isEInvoice);
    CheckBox_Fs4->setVisible(isEInvoice);
    ArrangePanels();
    RefreshCopyButtons();
    // Row 1 is selected from the start. With no notification row, m_row is 1 but out of range, and
    // the fields stay empty.
    ShowNotificationRow(1);
    m_snapshot = LifecycleSnapshot(ReadRecord());
}

// The columns are fitted on the first show, once the table has its real width. Later shows leave
// the layout as the user left it.
void TFormConXml::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    if (m_placed) return;
    m_placed = true;
    ArrangePanels();
    FitNotificationColumns();
    ShowHelpPage(100);
}

void TFormConXml::closeEvent(QCloseEvent* event) {
    if (!MayCloseLifecycleWindow(event, LifecycleSnapshot(ReadRecord()) != m_snapshot, m_saved,
                                 [this] { return PhasesHaveTheirFiles(); }))
        return;
    QDialog::closeEvent(event);
}

// A double click on the notes field opens the notes table instead of selecting text, and is
// consumed.
bool TFormConXml::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RichEdit1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        core::EnlargeInfoPanelPage();
        ShowHelpPage(100);
        return true;
    }
    if (watched == Ed_Fs4_Annot && event->type() == QEvent::MouseButtonDblClick) {
        PickNotes();
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::Enter && Tag(widget) > 0) ShowHelpPage(Tag(widget));
    return QDialog::eventFilter(watched, event);
}

bool EditEInvoiceLifecycle(bool skip, QTableView* grid) {
    (void)grid;
    // With skip set, no window is opened and the call reports success without touching
    // CurrentLifecycle or the record.
    if (skip) return true;
    TFormConXml window;
    window.Prepare();
    RunWindow(window, g_conxmlDriver);
    if (!window.Saved()) return false;
    CurrentLifecycle = window.ReadRecord();
    // A record that could not be written is reported by the save; the caller must not take it as stored.
    return SaveLifecycleRecord(window.RecordPath());
}

}  // namespace einvoice
