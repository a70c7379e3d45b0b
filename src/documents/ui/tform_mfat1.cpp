// The header window "Dati testata documento": its controls, their reactions and the window kept for the
// whole run. Filling and reading it: tform_mfat1_form.cpp; the counterpart and the pickers:
// tform_mfat1_counterpart.cpp.
#include "documents/ui/tform_mfat1.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "archives/code_checks.h"
#include "archives/field_values.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_tab_d_m.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/ui/date_fields.h"
#include "core/ui/help_window.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/stamp_duty.h"
#include "documents/type_parameters.h"
#include "documents/document_totals.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/tform_mfat1_parts.h"
#include "documents/ui/tform_mfat2.h"
#include "platform/cp1252.h"

namespace documents {

namespace {

using platform::Q;
using core::EditText;

// The single header window, created by HeaderWindow on first use and destroyed by
// FreeHeaderWindow.
TFormMfat1* g_headerWindow = nullptr;

}  // namespace

TFormMfat1& HeaderWindow() {
    if (!g_headerWindow) g_headerWindow = new TFormMfat1;
    return *g_headerWindow;
}

// Resetting the pointer makes the next HeaderWindow call build a fresh window instead of returning
// a deleted one.
void FreeHeaderWindow() {
    delete g_headerWindow;
    g_headerWindow = nullptr;
}

TFormMfat1::TFormMfat1(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().Help([this] { BitBtn5->click(); })) {
    setObjectName("TFormMfat1");
    setWindowTitle("Dati testata documento");
    // The header keeps its texts with "~" between them.
    core::ReserveCharacters(this, "~");
    // Makes the "..." tool buttons that open the pickers for the three answers.
    auto speed = [this](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText("...");
        return b;
    };
    Label1 = core::MakeLabel(this, "Label1", "N. prog.");
    Label8 = core::MakeLabel(this, "Label8", "");
    Label18 = core::MakeLabel(this, "Label18", "");
    Edit1 = core::MakeEdit(this, "Edit1");
    Edit1->setToolTip("Nome doc.");
    Edit2 = core::MakeEdit(this, "Edit2");
    DateTimePicker1 = core::MakeDateEdit(this, "DateTimePicker1", "Data documento");
    JvXPButton1 = core::MakeButton(this, "JvXPButton1", "N");
    JvXPButton1->setToolTip("Assegna il nome di default al documento");

    GroupBox1 = core::MakeGroup(this, "GroupBox1", "");
    auto* party = new QGridLayout(GroupBox1);
    Edit3 = core::MakeEdit(this, "Edit3");
    Edit4 = core::MakeEdit(this, "Edit4");
    Edit5 = core::MakeEdit(this, "Edit5");
    Edit6 = core::MakeEdit(this, "Edit6");
    Edit21 = core::MakeEdit(this, "Edit21");
    Edit22 = core::MakeEdit(this, "Edit22");
    Edit23 = core::MakeEdit(this, "Edit23");
    Edit_Piva = core::MakeEdit(this, "Edit_Piva");
    Edit_CF = core::MakeEdit(this, "Edit_CF");
    CheckBox_Mod = core::MakeCheck(this, "CheckBox_Mod", "");
    SpeedButton_CbDest = core::MakeButton(this, "SpeedButton_CbDest", "");
    Button_AggDest = core::MakeButton(this, "Button_AggDest", "Aggiorna");
    Button_Azz = core::MakeButton(this, "Button_Azz", "Azzera");
    Button1 = core::MakeButton(this, "Button1", "Visualizza Anagrafica");
    // Row counter shared by both grids: the last widget placed on a row uses r++, which moves the
    // next widgets to a new row.
    int r = 0;
    party->addWidget(Edit3, r, 0, 1, 3);
    party->addWidget(Edit4, r++, 3, 1, 3);
    party->addWidget(Edit5, r, 0, 1, 3);
    party->addWidget(Edit6, r++, 3);
    party->addWidget(Edit21, r, 0, 1, 2);
    party->addWidget(Edit22, r, 2);
    party->addWidget(Edit23, r++, 3);
    party->addWidget(new QLabel("P.IVA", GroupBox1), r, 0);
    party->addWidget(Edit_Piva, r, 1);
    party->addWidget(new QLabel("Cod.Fiscale", GroupBox1), r, 2);
    party->addWidget(Edit_CF, r++, 3);
    party->addWidget(CheckBox_Mod, r, 0);
    party->addWidget(SpeedButton_CbDest, r, 1);
    party->addWidget(Button_AggDest, r, 2);
    party->addWidget(Button_Azz, r, 3);
    party->addWidget(Button1, r, 4);

    Label5 = core::MakeLabel(this, "Label5", "Destinazione merce");
    Edit7 = core::MakeEdit(this, "Edit7");
    Edit8 = core::MakeEdit(this, "Edit8");
    Edit9 = core::MakeEdit(this, "Edit9");
    Button1_dm = core::MakeButton(this, "Button1_dm", "...");

    // The recipient's and the destination's fields have no caption of their own: the messages about what
    // was typed into them name them so.
    const std::pair<QLineEdit*, const char*> fieldNames[] = {{Edit3, "Ragione sociale"},
                                                             {Edit4, "Ragione sociale (seguito)"},
                                                             {Edit5, "Indirizzo"},
                                                             {Edit6, "CAP"},
                                                             {Edit21, "Citt\xE0"},
                                                             {Edit22, "Provincia"},
                                                             {Edit23, "Zona"},
                                                             {Edit_Piva, "P.IVA"},
                                                             {Edit_CF, "Cod.Fiscale"},
                                                             {Edit7, "Destinazione merce"},
                                                             {Edit8, "Indirizzo destinazione merce"},
                                                             {Edit9, "Citt\xE0 destinazione merce"}};
    for (const auto& [edit, name] : fieldNames) edit->setAccessibleName(Q(name));

    Edit24 = core::MakeEdit(this, "Edit24");
    Edit25 = core::MakeEdit(this, "Edit25");
    Edit26 = core::MakeEdit(this, "Edit26");
    // These show the three questions and are filled by the program only; the answers go into
    // Edit10..Edit12 beside them.
    for (QLineEdit* e : {Edit24, Edit25, Edit26}) e->setReadOnly(true);
    Edit10 = core::MakeEdit(this, "Edit10");
    Edit11 = core::MakeEdit(this, "Edit11");
    Edit12 = core::MakeEdit(this, "Edit12");
    SpeedButton2 = speed("SpeedButton2");
    SpeedButton3 = speed("SpeedButton3");
    SpeedButton4 = speed("SpeedButton4");

    Label9 = core::MakeLabel(this, "Label9", "Aggiuntivo");
    Edit30 = core::MakeEdit(this, "Edit30");
    Edit30->setToolTip("Sconto Aggiuntivo sul totale documento (Es. Pag. in Contanti)");
    Label22 = core::MakeLabel(this, "Label22", "Sconti");
    Label10 = core::MakeLabel(this, "Label10", "+");
    Label11 = core::MakeLabel(this, "Label11", "+ %");
    Label_sc = core::MakeLabel(this, "Label_sc", "");
    Edit13 = core::MakeEdit(this, "Edit13");
    Edit14 = core::MakeEdit(this, "Edit14");
    Edit15 = core::MakeEdit(this, "Edit15");
    Label12_Trasp = core::MakeLabel(this, "Label12_Trasp", "");
    Edit16 = core::MakeEdit(this, "Edit16");
    Edit16->setToolTip("Se minore di 0,50 si intende in %");
    Edit17 = core::MakeEdit(this, "Edit17");
    Edit17->setToolTip("Aliquota IVA in %");
    Label14_Spese = core::MakeLabel(this, "Label14_Spese", "");
    Edit18 = core::MakeEdit(this, "Edit18");
    Edit19 = core::MakeEdit(this, "Edit19");
    Edit19->setToolTip("Aliquota IVA in %");
    // The VAT of a charge sits beside its amount with no caption of its own: left empty it reads as the
    // rate to write, not as a second amount (an empty rate makes the charge an exempt line).
    for (QLineEdit* e : {Edit17, Edit19}) e->setPlaceholderText("IVA %");
    Label16_Bolli = core::MakeLabel(this, "Label16_Bolli", "");
    Edit20 = core::MakeEdit(this, "Edit20");
    Edit20->setToolTip(platform::ToQt(StampDutyHelpText()));
    Label16_Bolli->setToolTip(Edit20->toolTip());
    Label24_RitAc = core::MakeLabel(this, "Label24_RitAc", "");
    Edit28 = core::MakeEdit(this, "Edit28");
    Edit28->setToolTip(QString::fromUtf8("Inserire, se serve, la percentuale della Ritenuta d’acconto"));
    Label23_Contr = core::MakeLabel(this, "Label23_Contr", "");
    Edit29 = core::MakeEdit(this, "Edit29");
    Edit29->setToolTip("Inserire, se serve, la percentuale del Contributo cassa");
    Label31 = core::MakeLabel(this, "Label31", "iva");
    Edit31 = core::MakeEdit(this, "Edit31");

    Label_Pag_Trasf = core::MakeLabel(this, "Label_Pag_Trasf", "");
    Edit_TpPag = core::MakeEdit(this, "Edit_TpPag");
    Edit_ImPag = core::MakeEdit(this, "Edit_ImPag");
    Edit_DtPag = core::MakeEdit(this, "Edit_DtPag");
    core::WatchDateField(Edit_DtPag, "Data incasso");
    Edit32a = core::MakeEdit(this, "Edit32a");
    Edit32b = core::MakeEdit(this, "Edit32b");
    CheckBox_Fase = core::MakeCheck(this, "CheckBox_Fase", "");
    Label_Fasi = core::MakeLabel(this, "Label_Fasi", "");

    CheckBox_FtPa = core::MakeCheck(this, "CheckBox_FtPa", "Fattura Elettronica");
    CheckBox_SpPy = core::MakeCheck(this, "CheckBox_SpPy", "Split Payment");
    CheckBox5_NcReso = core::MakeCheck(this, "CheckBox5_NcReso", "Nota credito");
    CheckBox_Iva = core::MakeCheck(this, "CheckBox_Iva", "IVA \"per cassa\"");
    Label_FatturaPA = core::MakeLabel(this, "Label_FatturaPA", "Documento per la Pubblica Amministrazione");
    CheckBox1 = core::MakeCheck(this, "CheckBox1", "Stampato");
    CheckBox2 = core::MakeCheck(this, "CheckBox2", "");
    CheckBox3 = core::MakeCheck(this, "CheckBox3", "");
    CheckBox6 = core::MakeCheck(this, "CheckBox6", "Modifica");
    Label_c1 = core::MakeLabel(this, "Label_c1", "");
    Label_c2 = core::MakeLabel(this, "Label_c2", "");
    Label_c3 = core::MakeLabel(this, "Label_c3", "");
    Button_ctrl = core::MakeButton(this, "Button_ctrl", "Controlla");

    BitBtn2 = core::MakeButton(this, "BitBtn2", "Testata &2");
    BitBtn3 = core::MakeButton(this, "BitBtn3", "&Dettaglio");
    BitBtn4 = core::MakeButton(this, "BitBtn4", "Salva");
    BitBtn1 = core::MakeButton(this, "BitBtn1", "Chiudi");
    BitBtn5 = core::MakeButton(this, "BitBtn5", "Guida");

    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label8, Edit1, JvXPButton1, Edit2, DateTimePicker1})
        top->addWidget(w);
    main->addLayout(top);
    main->addWidget(GroupBox1);
    auto* grid = new QGridLayout;
    r = 0;
    grid->addWidget(Label5, r, 0);
    grid->addWidget(Edit7, r, 1);
    grid->addWidget(Edit8, r, 2);
    grid->addWidget(Edit9, r, 3);
    grid->addWidget(Button1_dm, r++, 4);
    // Each row places a question, its answer spanning three columns, and the answer's picker
    // button in the last column.
    const std::initializer_list<std::tuple<QLineEdit*, QLineEdit*, QToolButton*>> questions = {
        {Edit24, Edit10, SpeedButton2}, {Edit25, Edit11, SpeedButton3}, {Edit26, Edit12, SpeedButton4}};
    for (auto [q, a, b] : questions) {
        grid->addWidget(q, r, 0);
        grid->addWidget(a, r, 1, 1, 3);
        grid->addWidget(b, r++, 4);
    }
    grid->addWidget(Label9, r, 0);
    grid->addWidget(Edit30, r, 1);
    grid->addWidget(Label22, r, 2);
    grid->addWidget(Edit13, r, 3);
    grid->addWidget(Label10, r, 4);
    grid->addWidget(Edit14, r, 5);
    grid->addWidget(Label11, r, 6);
    grid->addWidget(Edit15, r, 7);
    grid->addWidget(Label_sc, r++, 8);
    grid->addWidget(Label12_Trasp, r, 0);
    grid->addWidget(Edit16, r, 1);
    grid->addWidget(Edit17, r, 2);
    grid->addWidget(Label14_Spese, r, 3);
    grid->addWidget(Edit18, r, 4);
    grid->addWidget(Edit19, r, 5);
    grid->addWidget(Label16_Bolli, r, 6);
    grid->addWidget(Edit20, r++, 7);
    grid->addWidget(Label24_RitAc, r, 0);
    grid->addWidget(Edit28, r, 1);
    grid->addWidget(Label23_Contr, r, 2);
    grid->addWidget(Edit29, r, 3);
    grid->addWidget(Label31, r, 4);
    grid->addWidget(Edit31, r++, 5);
    grid->addWidget(Label_Pag_Trasf, r, 0);
    grid->addWidget(Edit_TpPag, r, 1);
    grid->addWidget(Edit_ImPag, r, 2);
    grid->addWidget(Edit_DtPag, r, 3);
    grid->addWidget(Edit32a, r, 4);
    grid->addWidget(Edit32b, r, 5);
    grid->addWidget(CheckBox_Fase, r, 6);
    grid->addWidget(Label_Fasi, r++, 7);
    main->addLayout(grid);
    auto* flags = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox_FtPa, CheckBox_SpPy, CheckBox5_NcReso, CheckBox_Iva,
                                                      Label_FatturaPA, CheckBox1, Label_c1, CheckBox2, Label_c2,
                                                      CheckBox3, Label_c3, CheckBox6, Label18, Button_ctrl})
        flags->addWidget(w);
    main->addLayout(flags);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn4, BitBtn1, BitBtn5}) buttons->addWidget(b);
    main->addLayout(buttons);

    // Buttons.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { SetAction(1); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { SetAction(2); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { SetAction(10); });
    // "Chiudi" always stores -10, unlike the reject override, which stores it only when no action
    // was set. It calls the base reject so the override is skipped.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        HeaderPageAction = -10;
        core::WindowDialog::reject();
    });
    connect(BitBtn5, &QPushButton::clicked, this, [] {
        // Seven pages in the order of document types 1..6, with the last entry as the fallback.
        static const char* pages[] = {"vendite\\test1_fatture.html",    "vendite\\test1_ddt.html",
                                      "vendite\\test1_ordini.html",     "vendite\\test1_preventivi.html",
                                      "acquisti\\test1_fat_ac.html",    "acquisti\\test1_ddt_ac.html",
                                      "acquisti\\test1_ord_forn.html"};
        // Type 30 shares type 1's page. Any type outside 1..6, such as 0 or 7, gets pages[6].
        const int t = CurrentDocumentType == 30 ? 1 : CurrentDocumentType;
        core::ShowContextHelp(pages[(t >= 1 && t <= 6) ? t - 1 : 6]);
    });

    // Edits mark the document modified once the window is on screen. The date's own text is not one of
    // them: a date typed there counts when the field takes it (dateChanged), and a refused one changes nothing.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // A date picker may hold a line edit of its own; it is skipped here and handled by
        // dateChanged below.
        if (DateTimePicker1->isAncestorOf(e)) continue;
        connect(e, &QLineEdit::textEdited, this, [] { MarkHeaderModified(); });
    }
    connect(DateTimePicker1, &core::DateEdit::dateChanged, this, [this](const QDate& d) {
        // The holiday colour is applied even while the form is being filled, before the early
        // return below.
        DateTimePicker1->setStyleSheet(core::IsHoliday(d.day(), d.month(), d.year()) ? "color: red;" : "");
        // Dates set while the window is not active, as when the form is filled, do not mark the
        // document, refresh the caption or set HeaderDateChanged.
        if (!HeaderWindowActive) return;
        MarkHeaderModified();
        UpdateHeaderCaption();
        UpdateHeaderKindLabel();
        HeaderDateChanged = true;
    });
    // The typed printed number is checked before the caption and kind label are redrawn, so they
    // show the number after the check.
    connect(Edit2, &QLineEdit::editingFinished, this, [] {
        CheckTypedPrintedNumber();
        UpdateHeaderCaption();
        UpdateHeaderKindLabel();
    });
    connect(Edit16, &QLineEdit::editingFinished, this, [this] {
        double value = 0;
        // Text that does not parse as a positive percentage is left as typed. Otherwise the parsed
        // value is rewritten through TransportText with the current totals settings.
        if (core::ParseNumber(EditText(Edit16), value, core::PositivePercentFormatCode))
            Edit16->setText(Q(TransportText(value, CurrentTotalsSettings())));
    });
    // Discounts, VAT rates and the other percentage fields are rewritten in the positive-percent
    // format when the user leaves them.
    for (QLineEdit* e : {Edit13, Edit14, Edit15, Edit17, Edit19, Edit28, Edit29, Edit30, Edit31})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            e->setText(Q(core::ReformatNumberText(EditText(e), core::PositivePercentFormatCode, true)));
        });
    // Amounts are rewritten in the totals format code current at the moment of editing.
    for (QLineEdit* e : {Edit18, Edit20, Edit_ImPag})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            const int code = CurrentTotalsSettings().totalsFormatCode;
            e->setText(Q(core::ReformatNumberText(EditText(e), code, true)));
        });
    for (QLineEdit* e : {Edit10, Edit11, Edit12})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            // Answers are cut to 180 characters. The text is replaced only when the cut changed
            // it, so an answer within the limit keeps its cursor and modified state.
            std::string cut;
            archives::LimitTextLength(EditText(e), 180, cut);
            if (cut != EditText(e)) e->setText(Q(cut));
        });
    connect(Edit_Piva, &QLineEdit::editingFinished, this, [this] { CheckHeaderVatNumber(HeaderFieldText(Edit_Piva)); });
    // An empty field is accepted. A filled one passes if it is either a valid fiscal code or a
    // valid VAT number; otherwise the error text for it is reported.
    connect(Edit_CF, &QLineEdit::editingFinished, this, [this] {
        const std::string t = HeaderFieldText(Edit_CF);
        if (!t.empty() && !archives::CheckFiscalCode(t) && !archives::CheckVatNumber(t))
            core::ReportError(archives::FiscalCodeErrorText(t));
    });
    // textChanged also fires on texts the program sets, so filling this field updates the
    // extra-data visibility and calls MarkHeaderModified as well.
    connect(Edit30, &QLineEdit::textChanged, this, [] {
        ApplyExtraDataVisibility();
        MarkHeaderModified();
    });
    // While the form is being filled the toggle is ignored. Afterwards, ticking puts the return
    // kind's name into Edit1, and unticking restores the NomeDoc of the current header record.
    connect(CheckBox5_NcReso, &QCheckBox::toggled, this, [this](bool on) {
        if (!HeaderFormFilled) return;
        Edit1->setText(Q(on ? GetReturnKindName() : CurrentDocumentHeader.REC.NomeDoc));
        MarkHeaderModified();
        UpdateHeaderKindLabel();
    });
    connect(CheckBox_FtPa, &QCheckBox::toggled, this, [] {
        // After filling, a refused confirmation ends the handler before the visibility is
        // recomputed and before the document is marked.
        if (HeaderFormFilled && !ConfirmElectronicInvoiceTick()) return;
        ApplyExtraDataVisibility();
        if (HeaderFormFilled) MarkHeaderModified();
    });
    for (QCheckBox* c : {CheckBox_SpPy, CheckBox_Iva})
        connect(c, &QCheckBox::toggled, this, [] {
            if (HeaderFormFilled) MarkHeaderModified();
        });
    // Each of these three boxes recomputes the status marks on every toggle, whether set by the
    // user or the program.
    connect(CheckBox_Mod, &QCheckBox::toggled, this, [] { ApplyStatusMarks(); });
    connect(CheckBox6, &QCheckBox::toggled, this, [] { ApplyStatusMarks(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [] { ApplyStatusMarks(); });
    connect(SpeedButton_CbDest, &QPushButton::clicked, this, [] { ChangeRecipient(false); });
    connect(Button_AggDest, &QPushButton::clicked, this, [] { RefreshRecipientFromArchive(); });
    // Clears all twelve recipient and destination fields in one go and marks the document
    // modified.
    connect(Button_Azz, &QPushButton::clicked, this, [this] {
        for (QLineEdit* e : {Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit21, Edit22, Edit23, Edit_Piva, Edit_CF})
            e->clear();
        MarkHeaderModified();
    });
    // Puts the document kind's default name into the name field.
    connect(JvXPButton1, &QPushButton::clicked, this, [this] { Edit1->setText(Q(DocKindName)); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        // Outside an active window the click toggles the box normally; inside, the status flags
        // editor decides.
        if (!HeaderWindowActive) return;
        EditStatusFlags(HeaderPrintedMarks);
        // The box is set from HeaderPrintedMarks with its signals blocked, so what the user
        // clicked is overridden by the marks and no toggled handler runs again.
        const QSignalBlocker block(CheckBox1);
        CheckBox1->setChecked(HeaderPrintedMarks > 0);
        Label_c1->setText(CheckBox1->text());
        ApplyStatusMarks();
    });
    // Each pair lets a click on the label act on its box through eventFilter; m_labelBoxes keeps
    // the pairs for that lookup.
    for (auto [label, box] : {std::pair{Label_c1, CheckBox1}, std::pair{Label_c2, CheckBox2}, std::pair{Label_c3, CheckBox3}})
        label->installEventFilter(this), m_labelBoxes.push_back({label, box});

    // Answers 1..3: picked from the question's table by its button or a double click.
    SpeedButton2->setProperty("question", 1);
    SpeedButton3->setProperty("question", 2);
    SpeedButton4->setProperty("question", 3);
    for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4})
        connect(b, &QToolButton::clicked, this, [b] { PickHeaderAnswer(b->property("question").toInt()); });
    // Double clicks on the answers and VAT fields, and on the charge captions below, are caught in
    // eventFilter.
    for (QLineEdit* e : {Edit10, Edit11, Edit12, Edit17, Edit19, Edit31}) e->installEventFilter(this);
    for (QLabel* l : {Label12_Trasp, Label14_Spese, Label16_Bolli, Label24_RitAc, Label23_Contr})
        l->installEventFilter(this);
    connect(Edit21, &QLineEdit::editingFinished, this, [] { LookUpHeaderTown(); });
    // The town the program last put there (from the document or the counterpart): a typed town replaces it.
    connect(Edit21, &QLineEdit::textChanged, this, [this] {
        // setText clears isModified, so this records only town texts set by the program, not ones
        // being typed.
        if (!Edit21->isModified()) Edit21->setProperty("townShown", Edit21->text());
    });
    connect(Button1_dm, &QPushButton::clicked, this, [] {
        // The destination picker opens only while the document may be edited; otherwise the button
        // does nothing.
        if (DocumentEditable) ChooseGoodsDestinationForHeader();
    });
    connect(Button_ctrl, &QPushButton::clicked, this, [] { CheckDuplicateDocument(); });
    connect(Button1, &QPushButton::clicked, this, [] { ViewCounterpartElement(); });
}

bool TFormMfat1::eventFilter(QObject* watched, QEvent* event) {
    // Releasing the mouse on a paired label clicks its box only when the box is enabled. The event
    // still goes on to the base filter.
    if (event->type() == QEvent::MouseButtonRelease)
        for (auto [label, box] : m_labelBoxes)
            if (watched == label && box->isEnabled()) box->click();
    // Double clicks are consumed (true) once handled. Answers map to question q + 1, so Edit11
    // picks answer 2; charge captions are renamed and VAT fields open the VAT code picker.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QLineEdit* answers[] = {Edit10, Edit11, Edit12};
        for (int q = 0; q < 3; ++q)
            if (watched == answers[q]) {
                PickHeaderAnswer(q + 1);
                return true;
            }
        for (QLabel* l : {Label12_Trasp, Label14_Spese, Label16_Bolli, Label24_RitAc, Label23_Contr})
            if (watched == l) {
                RenameChargeLabel(l);
                return true;
            }
        for (QLineEdit* e : {Edit17, Edit19, Edit31})
            if (watched == e) {
                PickHeaderVatCode(e);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// The caption is refreshed before the action is stored and the dialog is accepted.
void TFormMfat1::SetAction(int delta) {
    UpdateHeaderCaption();
    HeaderPageAction = delta;
    accept();
}

void TFormMfat1::reject() {
    // Closed without a button: leave the session page.
    if (HeaderPageAction == 0) HeaderPageAction = -10;
    core::WindowDialog::reject();
}

void TFormMfat1::showEvent(QShowEvent* event) {
    const TotalsSettings settings = CurrentTotalsSettings();
    // The base showEvent runs first; the adjustments below act on the window as it appears.
    core::WindowDialog::showEvent(event);
    // A header whose NOMECLIFATT is 9999993 opens the recipient change at once, with
    // ChangeRecipient(true).
    if (CurrentDocumentHeader.REC.NOMECLIFATT == 9999993) ChangeRecipient(true);
    // A visible return box shows the return kind's name. A hidden one is unticked, so no hidden
    // return setting stays on.
    if (CheckBox5_NcReso->isVisibleTo(this)) CheckBox5_NcReso->setText(Q(GetReturnKindName()));
    else CheckBox5_NcReso->setChecked(false);
    // A disabled Edit18 is refilled from the header's SPEVARIE each time the window is shown,
    // formatted with the current totals settings.
    if (!Edit18->isEnabled()) Edit18->setText(Q(HeaderTotalText(CurrentDocumentHeader.REC.SPEVARIE, settings)));
    ApplyExtraDataVisibility();
}

}  // namespace documents
