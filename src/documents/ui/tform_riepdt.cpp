/*
 * Builds and runs the window that chooses which documents a summary covers: the series, every
 * document or a range by number or by date, the printed and e-invoice filters, the detail box, and
 * a search text with an optional work-type and phase filter. AskSummaryParameters builds a
 * TFormRiepDt, runs it modally (through the test driver when one is set) and, only on "OK", has
 * ReadChoice turn the widget states into SummaryParameters. The constructor fills every widget
 * first and connects the handlers afterwards. It sets m_events true only at its end, and
 * RefreshRange clears it while it rewrites the spins, so the handlers ignore changes made by code.
 * Two file-level values outlive each window for the whole program run: the "su qualsiasi dato"
 * tick and the list of past search texts. The window can also save its state to a named file and
 * load it back through SummaryConfiguration.
 */
#include "documents/ui/tform_riepdt.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <algorithm>

#include "archives/archive_model.h"
#include "archives/ui/tform_ricer.h"
#include "core/ui/date_fields.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/named_file_chooser.h"
#include "core/ui/radio_group.h"
#include "core/ui/series_lists.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/document_summary.h"
#include "documents/document_types.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "documents/ui/document_summary_entry.h"
#include "documents/ui/summary_widgets.h"
#include "platform/cp1252.h"

namespace documents {

namespace {

// Upper bound of both number spins; RefreshRange and ApplyConfiguration also clamp numbers to
// 1..kNoLimit so they always fit those spins.
constexpr int kNoLimit = 99999999;

// Set through SetRiepDtTestDriver and handed to RunModalWindow by AskSummaryParameters.
std::function<void(TFormRiepDt&)> g_riepdtDriver;
// Kept for the program run.
bool g_anyDataTicked = false;
// The past search texts joined into one string: FillComboFromList loads them into ComboBox1 on
// each opening, and ReadChoice writes them back only when "che contengono:" is ticked.
// g_anyDataTicked is put into CheckBox_Tutti on opening and read back on every closing, even a
// cancelled one.
std::string g_searchTexts;

using platform::Q;

// Returns the comment held for value in the named table; the lookup gets no table name of its own
// and runs right after OpenTableWindow, whose output string is dropped here.
std::string TableComment(const std::string& table, const std::string& value) {
    std::string ignored, comment;
    core::OpenTableWindow("", "", table, "", false, false, false, -1, ignored);
    core::LookUpTableComment("", value, "", comment);
    return comment;
}

// A link-looking label (navy, underlined) whose clicked signal the constructor connects to fill
// the number or date range.
ClickLabel* NewClickLabel(const char* text, const char* name, QWidget* parent) {
    auto* label = new ClickLabel(QString::fromLatin1(text), parent);
    label->setObjectName(name);
    label->setStyleSheet("color: navy; text-decoration: underline;");
    return label;
}

}  // namespace

// Clears both program-run values, so the next window opens with "su qualsiasi dato" unticked and
// no past search texts.
void ResetSummaryParametersState() {
    g_anyDataTicked = false;
    g_searchTexts.clear();
}

void SetRiepDtTestDriver(std::function<void(TFormRiepDt&)> driver) { g_riepdtDriver = std::move(driver); }

// The frame's help action clicks BitBtn3, so it opens the same help topic as the "Guida" button.
TFormRiepDt::TFormRiepDt(int mode, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().Help([this] { BitBtn3->click(); })), m_mode(mode) {
    setObjectName("TFormRiepDt");
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    main->addLayout(top);

    // Filled with the series names further down, and hidden when there is only one series.
    RadioGroup3 = new core::RadioGroup(" Bollettario ", this);
    RadioGroup3->setObjectName("RadioGroup3");
    top->addWidget(RadioGroup3);

    auto* range = new QGroupBox(this);
    auto* grid = new QGridLayout(range);
    Label4 = core::MakeLabel(range, "Label4", "Documenti:");
    RadioButton_tutti = new QRadioButton("tutti", range);
    RadioButton_tutti->setObjectName("RadioButton_tutti");
    RadioButton1 = new QRadioButton("da N.", range);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton("da data", range);
    RadioButton2->setObjectName("RadioButton2");
    // Both number spins go from 1 to kNoLimit; SpinEdit2 receives the proposed last number and
    // SpinEdit1 the first.
    SpinEdit1 = core::MakeSpin(range, "SpinEdit1", 1, kNoLimit);
    Label_aN = core::MakeLabel(range, "Label_aN", "a N.");
    SpinEdit2 = core::MakeSpin(range, "SpinEdit2", 1, kNoLimit);
    Button_ins1 = core::MakeButton(range, "Button_ins1", "1");
    Button_ins1->setToolTip(QString::fromLatin1("Parte dal documento N. 1"));
    Label_anno = core::MakeLabel(range, "Label_anno", "anno");
    SpinEdit3_Anno = core::MakeSpin(range, "SpinEdit3_Anno", 0, 9999);
    DateTimePicker1 = core::MakeDateEdit(range, "DateTimePicker1", "dalla data");
    Label_adata = core::MakeLabel(range, "Label_adata", "a data");
    DateTimePicker2 = core::MakeDateEdit(range, "DateTimePicker2", "a data");
    // Quick choices for "the last n documents"; their handlers compute SpinEdit1 from SpinEdit2.
    Label_1 = NewClickLabel(" 1 ", "Label_1", range);
    Label_10 = NewClickLabel(" 10 ", "Label_10", range);
    Label_30 = NewClickLabel(" 30 ", "Label_30", range);
    Label_100 = NewClickLabel(" 100 ", "Label_100", range);
    Label_300 = NewClickLabel(" 300 ", "Label_300", range);
    // Quarter labels and, below, today, this month and this year; each sets both date pickers.
    Label_t1 = NewClickLabel(" 1 tr", "Label_t1", range);
    Label_t2 = NewClickLabel(" 2 tr", "Label_t2", range);
    Label_t3 = NewClickLabel(" 3 tr", "Label_t3", range);
    Label_t4 = NewClickLabel(" 4 tr", "Label_t4", range);
    Label7_gg = NewClickLabel("", "Label7_gg", range);
    Label7_mm = NewClickLabel("", "Label7_mm", range);
    Label7_aa = NewClickLabel("", "Label7_aa", range);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(RadioButton_tutti, 0, 1);
    grid->addWidget(Label_anno, 0, 2);
    grid->addWidget(SpinEdit3_Anno, 0, 3);
    grid->addWidget(RadioButton1, 1, 0);
    grid->addWidget(SpinEdit1, 1, 1);
    grid->addWidget(Button_ins1, 1, 2);
    grid->addWidget(Label_aN, 1, 3);
    grid->addWidget(SpinEdit2, 1, 4);
    auto* quick = new QHBoxLayout;
    for (QLabel* l : {Label_1, Label_10, Label_30, Label_100, Label_300}) quick->addWidget(l);
    quick->addStretch();
    grid->addLayout(quick, 2, 1, 1, 4);
    grid->addWidget(RadioButton2, 3, 0);
    grid->addWidget(DateTimePicker1, 3, 1);
    grid->addWidget(Label_adata, 3, 3);
    grid->addWidget(DateTimePicker2, 3, 4);
    auto* dates = new QHBoxLayout;
    for (QLabel* l : {Label_t1, Label_t2, Label_t3, Label_t4, Label7_gg, Label7_mm, Label7_aa}) dates->addWidget(l);
    dates->addStretch();
    grid->addLayout(dates, 4, 1, 1, 4);
    top->addWidget(range, 1);

    auto* filters = new QHBoxLayout;
    RadioGroup1 = new core::RadioGroup(" Stampati ", this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup_FtPa = new core::RadioGroup(" Elettroniche (Fatture PA) ", this);
    RadioGroup_FtPa->setObjectName("RadioGroup_FtPa");
    RadioGroup_FtPa->SetItems({"tutte", "Si", "No"});
    filters->addWidget(RadioGroup1);
    filters->addWidget(RadioGroup_FtPa);
    main->addLayout(filters);

    CheckBox2 = core::MakeCheck(this, "CheckBox2", "Elenca anche il dettaglio dei documenti");
    main->addWidget(CheckBox2);

    GroupBox1 = core::MakeGroup(this, "GroupBox1", "Seleziona i documenti ... ");
    auto* search = new QGridLayout(GroupBox1);
    CheckBox1 = core::MakeCheck(GroupBox1, "CheckBox1", "che contengono:");
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName("ComboBox1");
    // NoInsert keeps typed text out of the list; a text joins the remembered ones only through
    // RememberComboText in ReadChoice.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    CheckBox_Tutti = core::MakeCheck(GroupBox1, "CheckBox_Tutti", "su qualsiasi dato");
    CheckBox_Tutti->setToolTip(
        QString::fromLatin1("Cerca il testo in tutti i dati della testata; altrimenti solo nel nome del destinatario"));
    Button_Ric = core::MakeButton(GroupBox1, "Button_Ric", "Ricerca Cliente");
    search->addWidget(CheckBox1, 0, 0);
    search->addWidget(ComboBox1, 0, 1);
    search->addWidget(Button_Ric, 0, 2);
    search->addWidget(CheckBox_Tutti, 1, 1);
    CheckBox_Fasi = core::MakeCheck(GroupBox1, "CheckBox_Fasi", "Fase");
    Edit_Fasia = core::MakeEdit(GroupBox1, "Edit_Fasia");
    Button_Fasia = core::MakeButton(GroupBox1, "Button_Fasia", "...");
    Label_Fasia = core::MakeLabel(GroupBox1, "Label_Fasia");
    Edit_Fasib = core::MakeEdit(GroupBox1, "Edit_Fasib");
    Button_Fasib = core::MakeButton(GroupBox1, "Button_Fasib", "...");
    Label_Fasib = core::MakeLabel(GroupBox1, "Label_Fasib");
    RadioGroup_Fasi = new core::RadioGroup(" Fasi concluse ", GroupBox1);
    RadioGroup_Fasi->setObjectName("RadioGroup_Fasi");
    RadioGroup_Fasi->SetItems({"tutte", "Si", "No"});
    RadioGroup_Fasi->SetItemIndex(0);
    search->addWidget(CheckBox_Fasi, 2, 0);
    search->addWidget(Edit_Fasia, 2, 1);
    search->addWidget(Button_Fasia, 2, 2);
    search->addWidget(Label_Fasia, 2, 3);
    search->addWidget(Edit_Fasib, 3, 1);
    search->addWidget(Button_Fasib, 3, 2);
    search->addWidget(Label_Fasib, 3, 3);
    search->addWidget(RadioGroup_Fasi, 2, 4, 2, 1);
    main->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    JvXPButton5 = core::MakeButton(this, "JvXPButton5", "Memorizza");
    JvXPButton5->setToolTip("Memorizza le impostazioni come configurazione");
    JvXPButton6 = core::MakeButton(this, "JvXPButton6", "Carica");
    JvXPButton6->setToolTip("Carica una configurazione memorizzata");
    // Kept ticked and hidden by the code below; UpdateVisibility offers the phase filter only
    // while this box is hidden.
    CheckBox_Mod = core::MakeCheck(this, "CheckBox_Mod", "Consenti Modifica");
    Button_def = core::MakeButton(this, "Button_def", "Salva in default");
    BitBtn1 = core::MakeButton(this, "BitBtn1", "OK");
    BitBtn1->setDefault(true);
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Annulla");
    BitBtn3 = core::MakeButton(this, "BitBtn3", "Guida");
    for (QWidget* w : std::initializer_list<QWidget*>{JvXPButton5, JvXPButton6, CheckBox_Mod, Button_def})
        buttons->addWidget(w);
    buttons->addStretch();
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);
    main->addLayout(buttons);

    // Opening, as the summary asks for it.
    NextDocumentId();
    // Fills the series group before the default series is chosen from it.
    core::FillSeriesRadioGroup(RadioGroup3, 233, true);
    // For document types in the set {1, 5}, the printed filter uses the feminine forms "Stampate"
    // and "tutte".
    const bool invoices = DocTypeInSet({1, 5});
    RadioGroup1->setTitle(invoices ? " Stampate " : " Stampati ");
    RadioGroup1->SetItems({invoices ? "tutte" : "tutti", "Si", "No"});
    // In e-invoice mode, for type 1 with an e-invoice series set, that 1-based series wins:
    // EInvoiceSeriesIndex 3 selects item 2; an index outside the group falls back to item 0.
    int series = GetDefaultSeries();
    if (mode == SummaryEInvoiceMode && CurrentDocumentType == 1 && core::EInvoiceSeriesIndex > 0)
        series = core::EInvoiceSeriesIndex - 1;
    if (series < 0 || series >= RadioGroup3->Count()) series = 0;
    RadioGroup3->SetItemIndex(series);
    RadioGroup3->setVisible(!HasSingleSeries());
    SetCurrentSeries(series);
    Label4->setText(Q(GetDocumentKindPluralName()));
    RadioButton_tutti->setChecked(true);
    setWindowTitle(Q(SummaryTitle(mode, EInvoiceStepForSummary)));
    RadioGroup1->SetItemIndex(0);
    // E-invoice mode preselects "Si" (item 1); other modes start on "tutte".
    RadioGroup_FtPa->SetItemIndex(mode == SummaryEInvoiceMode ? 1 : 0);
    // The detail box is offered only in plain mode.
    CheckBox2->setVisible(mode == SummaryPlainMode);
    RadioGroup_FtPa->setVisible(CurrentDocumentType == 1);
    CheckBox_Mod->setChecked(true);
    CheckBox_Mod->setVisible(false);
    Button_def->setVisible(false);
    // Restores the tick kept from the previous window.
    CheckBox_Tutti->setChecked(g_anyDataTicked);
    m_helpTopic = SummaryHelpTopic(mode);
    Label7_gg->setText(Q(" " + core::TwoDigits(core::TodayDay) + " "));
    Label7_mm->setText(Q(core::GetMonthName(core::TodayMonth)));
    Label7_aa->setText(QString::number(core::TodayYear));
    core::FillComboFromList(ComboBox1, g_searchTexts);
    // The combo lists the past texts but starts with an empty edit; the edit-text handler is not
    // connected yet, so CheckBox1 stays unticked.
    ComboBox1->setCurrentText({});
    // Forced, so the number and date range are proposed even when the remembered year, type and
    // series already match.
    RefreshRange(true);

    // Ignored until the constructor ends and while RefreshRange runs, and for index -1 (no
    // selection); otherwise the series becomes current and its range is proposed again.
    RadioGroup3->onChanged = [this](int index) {
        if (!m_events || index < 0) return;
        SetCurrentSeries(index);
        RefreshRange(false);
        UpdateVisibility();
    };
    // Only a positive year becomes the current document year, but the range is refreshed in either
    // case; RefreshRange then skips its work when the year did not change.
    connect(SpinEdit3_Anno, qOverload<int>(&QSpinBox::valueChanged), this, [this](int year) {
        if (!m_events) return;
        if (year > 0) CurrentDocumentYear = year;
        RefreshRange(false);
    });
    for (QRadioButton* b : {RadioButton_tutti, RadioButton1, RadioButton2})
        connect(b, &QRadioButton::toggled, this, [this] { UpdateVisibility(); });
    for (QSpinBox* s : {SpinEdit1, SpinEdit2})
        connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this] { UpdateVisibility(); });
    connect(Button_ins1, &QPushButton::clicked, this, [this] { SpinEdit1->setValue(1); });
    const std::pair<ClickLabel*, int> lasts[] = {{Label_1, 1}, {Label_10, 10}, {Label_30, 30}, {Label_100, 100},
                                                 {Label_300, 300}};
    for (const auto& [label, n] : lasts) {
        // Copied into a plain variable because a lambda cannot capture a structured binding under
        // C++17.
        const int count = n;
        connect(label, &ClickLabel::clicked, this,
                [this, count] { SpinEdit1->setValue(LastDocumentsFirstNumber(SpinEdit2->value(), count)); });
    }
    const std::pair<ClickLabel*, int> quarters[] = {{Label_t1, 1}, {Label_t2, 2}, {Label_t3, 3}, {Label_t4, 4}};
    for (const auto& [label, k] : quarters) {
        const int quarter = k;
        // Both ends of the quarter take the year shown in the "from" picker.
        connect(label, &ClickLabel::clicked, this, [this, quarter] {
            int32_t fd, fm, td, tm;
            QuarterRange(quarter, fd, fm, td, tm);
            const int year = DateTimePicker1->date().year();
            SetDateRange(fd, fm, year, td, tm, year);
        });
    }
    connect(Label7_gg, &ClickLabel::clicked, this, [this] {
        SetDateRange(core::TodayDay, core::TodayMonth, core::TodayYear, core::TodayDay, core::TodayMonth,
                     core::TodayYear);
    });
    connect(Label7_mm, &ClickLabel::clicked, this, [this] {
        SetDateRange(1, core::TodayMonth, core::TodayYear, core::GetDaysInMonth(core::TodayMonth, core::TodayYear),
                     core::TodayMonth, core::TodayYear);
    });
    connect(Label7_aa, &ClickLabel::clicked, this,
            [this] { SetDateRange(1, 1, core::TodayYear, 31, 12, core::TodayYear); });
    // Typing ticks or unticks "che contengono:" through SearchTextChanged.
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { SearchTextChanged(); });
    // Enter in the search field confirms the window like "OK".
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { BitBtn1->click(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    connect(CheckBox_Fasi, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    // Suppliers for purchase documents, clients otherwise; nothing happens when that archive is
    // null, and a blank pick leaves the typed text.
    connect(Button_Ric, &QPushButton::clicked, this, [this] {
        archives::RecArchivio* archive = IsPurchaseDocType() ? archives::SuppliersArchive : archives::ClientsArchive;
        if (!archive) return;
        std::string chosen;
        archives::PickArchiveElement(1, *archive, platform::FromQt(ComboBox1->currentText()), false, chosen);
        if (!core::IsBlank(chosen)) ComboBox1->setCurrentText(Q(core::TrimBlanks(chosen)));
    });
    connect(Button_Fasia, &QPushButton::clicked, this, [this] { PickWorkType(); });
    connect(Button_Fasib, &QPushButton::clicked, this, [this] { PickPhase(); });
    // On leaving a field its text is rewritten as an integer in 0..65025, then the names beside
    // both fields are looked up again.
    for (QLineEdit* e : {Edit_Fasia, Edit_Fasib}) {
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            e->setText(Q(core::ReformatIntTextInRange(platform::FromQt(e->text()), 0, 65025)));
            ShowPhaseNames();
        });
    }
    connect(JvXPButton5, &QPushButton::clicked, this, [this] { StoreConfiguration(); });
    connect(JvXPButton6, &QPushButton::clicked, this, [this] { LoadConfiguration(); });
    // m_ok is set before accept so that Confirmed reports true after the modal run.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        m_ok = true;
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { core::ShowContextHelp(m_helpTopic); });

    // Handlers act only from here on, after all the values above are in place.
    m_events = true;
    UpdateVisibility();
    // isVisible is false before the window is shown, so the isHidden test is what lets the focus
    // go to the search field at construction.
    if (GroupBox1->isVisible() || !GroupBox1->isHidden()) ComboBox1->setFocus();
}

// Recomputes the proposed range only when forced or when the year, document type or series changed
// since the last call. The proposed last number comes from NextDocumentId and
// GetProposedDocumentId with the current document number saved and restored around them; m_events
// stays off meanwhile, so the spins' setValue does not re-enter the handlers.
void TFormRiepDt::RefreshRange(bool force) {
    const int series = GetCurrentSeries();
    if (!force && m_lastYear == CurrentDocumentYear && m_lastType == CurrentDocumentType && m_lastSeries == series)
        return;
    m_lastYear = CurrentDocumentYear;
    m_lastType = CurrentDocumentType;
    m_lastSeries = series;
    const bool was = m_events;
    m_events = false;
    const int32_t kept = CurrentDocumentNumber;
    NextDocumentId();
    // Clamped to the spins' range.
    const int last = std::clamp(GetProposedDocumentId(CurrentDocumentNumber, true), 1, kNoLimit);
    CurrentDocumentNumber = kept;
    LoadCurrentDocParams();
    SpinEdit2->setValue(last);
    // The first number depends on the mode, the "contains" tick, the last number and
    // SummaryProposedCount.
    SpinEdit1->setValue(ProposeSummaryFirstNumber(m_mode, CheckBox1->isChecked(), last, SummaryProposedCount));
    SpinEdit3_Anno->setValue(CurrentDocumentYear);
    // Only a year in 1900..2400 sets the dates: from day 1 of today's month in that year to 31
    // December.
    if (CurrentDocumentYear >= 1900 && CurrentDocumentYear <= 2400)
        SetDateRange(1, core::TodayMonth, CurrentDocumentYear, 31, 12, CurrentDocumentYear);
    m_events = was;
}

void TFormRiepDt::SetDateRange(int fromDay, int fromMonth, int fromYear, int toDay, int toMonth, int toYear) {
    DateTimePicker1->setDate(QDate(fromYear, fromMonth, fromDay));
    DateTimePicker2->setDate(QDate(toYear, toMonth, toDay));
}

// Derives every dependent widget from the range choice, the two numbers and the ticks; it uses
// isHidden, so it works before the window is shown.
void TFormRiepDt::UpdateVisibility() {
    const bool byNumber = RadioButton1->isChecked();
    const bool byDate = RadioButton2->isChecked();
    SpinEdit3_Anno->setVisible(!byDate);
    Label_anno->setVisible(!byDate);
    SpinEdit1->setVisible(byNumber);
    SpinEdit2->setVisible(byNumber);
    Label_aN->setVisible(byNumber);
    // The "1" button appears only when the from number isn't already 1.
    Button_ins1->setVisible(byNumber && SpinEdit1->value() != 1);
    for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker1, DateTimePicker2, Label_adata, Label_t1,
                                                       Label_t2, Label_t3, Label_t4, Label7_gg, Label7_mm, Label7_aa})
        w->setVisible(byDate);
    // The quick labels follow the last number: with 25, "1" and "10" are shown and "30", "100" and
    // "300" are hidden.
    const int last = SpinEdit2->value();
    Label_1->setVisible(byNumber && last > 1);
    Label_10->setVisible(byNumber && last > 9);
    Label_30->setVisible(byNumber && last >= 30);
    Label_100->setVisible(byNumber && last >= 100);
    Label_300->setVisible(byNumber && last >= 300);
    CheckBox_Tutti->setVisible(!CheckBox1->isHidden() && CheckBox1->isChecked());
    // The phase filter needs work phases enabled, "Consenti Modifica" hidden and the search group
    // shown; otherwise its box is also unticked, so ReadChoice never passes a hidden phase filter.
    const bool phases = WorkPhasesEnabled && CheckBox_Mod->isHidden() && !GroupBox1->isHidden();
    CheckBox_Fasi->setVisible(phases);
    if (!phases) CheckBox_Fasi->setChecked(false);
    const bool phaseControls = phases && CheckBox_Fasi->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Fasia, Button_Fasia, Label_Fasia, Edit_Fasib,
                                                       Button_Fasib, Label_Fasib, RadioGroup_Fasi})
        w->setVisible(phaseControls);
}

// A blank text unticks "che contengono:"; any other text ticks it and sets the from number to 1.
void TFormRiepDt::SearchTextChanged() {
    const bool text = !core::IsBlank(platform::FromQt(ComboBox1->currentText()));
    CheckBox1->setChecked(text);
    // A text is looked for in the whole year.
    if (text) SpinEdit1->setValue(1);
    UpdateVisibility();
}

// Picks from the work-type table (GetPhaseTableName(-1)); a cancelled pick leaves the field
// unchanged.
void TFormRiepDt::PickWorkType() {
    std::string picked;
    core::PickValueFromTable("Tipo di lavorazione del documento", "Tipo di Lavorazione", GetPhaseTableName(-1),
                             platform::FromQt(Edit_Fasia->text()), false, true, true, -1, picked);
    if (!core::TablePickConfirmed) return;
    Edit_Fasia->setText(Q(picked));
    ShowPhaseNames();
}

// The phase table depends on the work type typed in Edit_Fasia, and the pick title carries the
// work-type name shown in Label_Fasia.
void TFormRiepDt::PickPhase() {
    const int workType = core::TextToIntDef(platform::FromQt(Edit_Fasia->text()));
    std::string picked;
    core::PickValueFromTable("Fasi di lavorazione del documento(" + platform::FromQt(Label_Fasia->text()) + ")",
                             "NumeroFase", GetPhaseTableName(workType), platform::FromQt(Edit_Fasib->text()), false,
                             true, true, -1, picked);
    if (!core::TablePickConfirmed) return;
    Edit_Fasib->setText(Q(picked));
    ShowPhaseNames();
}

// Both names are cleared first, so they stay empty whenever phases are disabled or the phase
// controls are hidden.
void TFormRiepDt::ShowPhaseNames() {
    Label_Fasia->clear();
    Label_Fasib->clear();
    if (!WorkPhasesEnabled || Label_Fasia->isHidden()) return;
    const std::string workType = core::TrimBlanks(platform::FromQt(Edit_Fasia->text()));
    Label_Fasia->setText(Q(TableComment(GetPhaseTableName(-1), workType)));
    Label_Fasib->setText(Q(TableComment(GetPhaseTableName(core::TextToIntDef(workType)),
                                        core::TrimBlanks(platform::FromQt(Edit_Fasib->text())))));
}

// Collects the widget states into a SummaryParameterChoice, counting the phase and detail boxes
// only when they are both shown and ticked, and lets BuildSummaryParameters fill out. A failed
// build is reported as "Intervallo errato"; ReadChoice returns in either case.
void TFormRiepDt::ReadChoice(SummaryParameters& out) {
    SummaryParameterChoice c;
    c.range = RadioButton1->isChecked()   ? SummaryRange::ByNumber
              : RadioButton2->isChecked() ? SummaryRange::ByDate
                                          : SummaryRange::All;
    // A missing selection (-1) counts as the first item, here and for the other groups.
    c.seriesIndex = std::max(RadioGroup3->ItemIndex(), 0);
    // The year comes from CurrentDocumentYear, which the year spin updates only with positive
    // values.
    c.year = CurrentDocumentYear;
    c.fromNumber = SpinEdit1->value();
    c.toNumber = SpinEdit2->value();
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    c.fromDay = from.day(), c.fromMonth = from.month(), c.fromYear = from.year();
    c.toDay = to.day(), c.toMonth = to.month(), c.toYear = to.year();
    c.printedItem = std::max(RadioGroup1->ItemIndex(), 0);
    c.eInvoiceVisible = !RadioGroup_FtPa->isHidden();
    c.eInvoiceItem = std::max(RadioGroup_FtPa->ItemIndex(), 0);
    c.phaseBoxVisibleAndTicked = !CheckBox_Fasi->isHidden() && CheckBox_Fasi->isChecked();
    c.workTypeText = platform::FromQt(Edit_Fasia->text());
    c.phaseText = platform::FromQt(Edit_Fasib->text());
    c.phaseEndItem = std::max(RadioGroup_Fasi->ItemIndex(), 0);
    c.containsTicked = CheckBox1->isChecked();
    c.searchText = platform::FromQt(ComboBox1->currentText());
    c.detailVisibleAndTicked = !CheckBox2->isHidden() && CheckBox2->isChecked();
    c.anyDataVisible = !CheckBox_Tutti->isHidden();
    c.anyDataTicked = CheckBox_Tutti->isChecked();
    if (c.containsTicked) {
        core::RememberComboText(ComboBox1);
        core::JoinComboItems(ComboBox1, g_searchTexts);
    }
    if (!BuildSummaryParameters(c, out)) core::ReportError("Intervallo errato");
}

// Unlike ReadChoice, it records raw ticks regardless of visibility, takes the year from the spin,
// and stores the dates in the form EncodeDateSafe gives them.
SummaryConfiguration TFormRiepDt::CurrentConfiguration() const {
    SummaryConfiguration c;
    c.anyData = CheckBox_Tutti->isChecked();
    c.contains = CheckBox1->isChecked();
    c.detail = CheckBox2->isChecked();
    c.text = platform::FromQt(ComboBox1->currentText());
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    c.fromDate = int32_t(core::EncodeDateSafe(from.day(), from.month(), from.year()));
    c.toDate = int32_t(core::EncodeDateSafe(to.day(), to.month(), to.year()));
    c.all = RadioButton_tutti->isChecked();
    c.byNumber = RadioButton1->isChecked();
    c.byDate = RadioButton2->isChecked();
    c.eInvoiceItem = std::max(RadioGroup_FtPa->ItemIndex(), 0);
    c.printedItem = std::max(RadioGroup1->ItemIndex(), 0);
    c.seriesItem = std::max(RadioGroup3->ItemIndex(), 0);
    c.fromNumber = SpinEdit1->value();
    c.toNumber = SpinEdit2->value();
    c.year = SpinEdit3_Anno->value();
    c.workType = platform::FromQt(Edit_Fasia->text());
    c.phase = platform::FromQt(Edit_Fasib->text());
    c.phaseEndItem = std::max(RadioGroup_Fasi->ItemIndex(), 0);
    return c;
}

void TFormRiepDt::ApplyConfiguration(const SummaryConfiguration& c) {
    // The series and the year first: each proposes a range of its own, which the stored values then
    // replace (all but the "to" number, which stays the archive's).
    if (c.seriesItem >= 0 && c.seriesItem < RadioGroup3->Count()) RadioGroup3->SetItemIndex(c.seriesItem);
    if (c.year > 0) SpinEdit3_Anno->setValue(c.year);
    ComboBox1->setCurrentText(Q(c.text));
    CheckBox1->setChecked(c.contains);
    CheckBox_Tutti->setChecked(c.anyData);
    CheckBox2->setChecked(c.detail);
    int32_t d, m, y;
    // A stored date of 0, or one that fails to decode, leaves the picker as it is.
    if (c.fromDate != 0 && core::DecodeDateValue(c.fromDate, d, m, y)) DateTimePicker1->setDate(QDate(y, m, d));
    if (c.toDate != 0 && core::DecodeDateValue(c.toDate, d, m, y)) DateTimePicker2->setDate(QDate(y, m, d));
    // The date range wins over the number range; with neither set, "tutti" is chosen.
    if (c.byDate) RadioButton2->setChecked(true);
    else if (c.byNumber) RadioButton1->setChecked(true);
    else RadioButton_tutti->setChecked(true);
    // Stored item indexes are clamped to the groups' item counts, so a file saved with another
    // group size still selects an item.
    RadioGroup_FtPa->SetItemIndex(core::ClampIndex(c.eInvoiceItem, RadioGroup_FtPa->Count()));
    RadioGroup1->SetItemIndex(core::ClampIndex(c.printedItem, RadioGroup1->Count()));
    SpinEdit1->setValue(std::clamp(c.fromNumber, 1, kNoLimit));
    Edit_Fasia->setText(Q(c.workType));
    Edit_Fasib->setText(Q(c.phase));
    RadioGroup_Fasi->SetItemIndex(core::ClampIndex(c.phaseEndItem, RadioGroup_Fasi->Count()));
    UpdateVisibility();
    ShowPhaseNames();
}

// A blank path means no file was chosen; WriteSummaryConfiguration reports its own failures.
void TFormRiepDt::StoreConfiguration() {
    std::string path;
    core::ChooseNamedFileSimple("Memorizza configurazione", "", core::DataFolder, SummaryConfigurationExtension, "",
                                "", "", true, false, true, path);
    if (core::IsBlank(path)) return;
    (void)WriteSummaryConfiguration(path, CurrentConfiguration());  // a failure is told
}

void TFormRiepDt::LoadConfiguration() {
    std::string path;
    core::ChooseNamedFileSimple("Carica configurazione", "", core::DataFolder, SummaryConfigurationExtension, "", "",
                                "", false, false, true, path);
    if (core::IsBlank(path)) return;
    // Starts from the current settings, so any field the read leaves as it was keeps the window's
    // present value; nothing is applied when the read fails.
    SummaryConfiguration c = CurrentConfiguration();
    if (ReadSummaryConfiguration(path, c)) ApplyConfiguration(c);
}

// Sets both years to the current document year and clears the detail, name-only and spare flags
// before the window runs. The "su qualsiasi dato" tick is kept even on cancel, and parameters
// receive the choice only when the window was confirmed.
bool AskSummaryParameters(SummaryParameters& parameters, int mode) {
    parameters.firstYear = parameters.lastYear = CurrentDocumentYear;
    parameters.detail = parameters.nameOnly = parameters.spare = false;
    TFormRiepDt window(mode);
    RunModalWindow(window, g_riepdtDriver);
    g_anyDataTicked = window.CheckBox_Tutti->isChecked();
    if (!window.Confirmed()) return false;
    window.ReadChoice(parameters);
    return true;
}

}  // namespace documents
