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
#include "documents/type_parameters.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/tform_mfat1_parts.h"
#include "documents/ui/tform_mfat2.h"
#include "platform/cp1252.h"

namespace documents {

namespace {

using platform::Q;
using core::EditText;

TFormMfat1* g_headerWindow = nullptr;

}  // namespace

TFormMfat1& HeaderWindow() {
    if (!g_headerWindow) g_headerWindow = new TFormMfat1;
    return *g_headerWindow;
}

void FreeHeaderWindow() {
    delete g_headerWindow;
    g_headerWindow = nullptr;
}

TFormMfat1::TFormMfat1(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormMfat1");
    setWindowTitle("Dati testata documento");
    auto make = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    auto box = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(name);
        return c;
    };
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    auto speed = [this](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText("...");
        return b;
    };
    Label1 = label("Label1", "N. prog.");
    Label8 = label("Label8", "");
    Label18 = label("Label18", "");
    Edit1 = make("Edit1");
    Edit1->setToolTip("Nome doc.");
    Edit2 = make("Edit2");
    DateTimePicker1 = core::MakeDateEdit(this, "DateTimePicker1", "Data documento");
    JvXPButton1 = button("JvXPButton1", "N");
    JvXPButton1->setToolTip("Assegna il nome di default al documento");

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    auto* party = new QGridLayout(GroupBox1);
    Edit3 = make("Edit3");
    Edit4 = make("Edit4");
    Edit5 = make("Edit5");
    Edit6 = make("Edit6");
    Edit21 = make("Edit21");
    Edit22 = make("Edit22");
    Edit23 = make("Edit23");
    Edit_Piva = make("Edit_Piva");
    Edit_CF = make("Edit_CF");
    CheckBox_Mod = box("CheckBox_Mod", "");
    SpeedButton_CbDest = button("SpeedButton_CbDest", "");
    Button_AggDest = button("Button_AggDest", "Aggiorna");
    Button_Azz = button("Button_Azz", "Azzera");
    Button1 = button("Button1", "Visualizza Anagrafica");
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

    Label5 = label("Label5", "Destinazione merce");
    Edit7 = make("Edit7");
    Edit8 = make("Edit8");
    Edit9 = make("Edit9");
    Button1_dm = button("Button1_dm", "...");

    Edit24 = make("Edit24");
    Edit25 = make("Edit25");
    Edit26 = make("Edit26");
    for (QLineEdit* e : {Edit24, Edit25, Edit26}) e->setReadOnly(true);
    Edit10 = make("Edit10");
    Edit11 = make("Edit11");
    Edit12 = make("Edit12");
    SpeedButton2 = speed("SpeedButton2");
    SpeedButton3 = speed("SpeedButton3");
    SpeedButton4 = speed("SpeedButton4");

    Label9 = label("Label9", "Aggiuntivo");
    Edit30 = make("Edit30");
    Edit30->setToolTip("Sconto Aggiuntivo sul totale documento (Es. Pag. in Contati)");
    Label22 = label("Label22", "Sconti");
    Label10 = label("Label10", "+");
    Label11 = label("Label11", "+ %");
    Label_sc = label("Label_sc", "");
    Edit13 = make("Edit13");
    Edit14 = make("Edit14");
    Edit15 = make("Edit15");
    Label12_Trasp = label("Label12_Trasp", "");
    Edit16 = make("Edit16");
    Edit16->setToolTip("Se minore di 0,50 si intende in %");
    Edit17 = make("Edit17");
    Edit17->setToolTip("Aliquota IVA in %");
    Label14_Spese = label("Label14_Spese", "");
    Edit18 = make("Edit18");
    Edit19 = make("Edit19");
    Label16_Bolli = label("Label16_Bolli", "");
    Edit20 = make("Edit20");
    Label24_RitAc = label("Label24_RitAc", "");
    Edit28 = make("Edit28");
    Edit28->setToolTip(QString::fromUtf8("Inserire, se serve, la percentuale della Ritenuta d’acconto"));
    Label23_Contr = label("Label23_Contr", "");
    Edit29 = make("Edit29");
    Edit29->setToolTip("Inserire, se serve, la percentuale del Contributo cassa");
    Label31 = label("Label31", "iva");
    Edit31 = make("Edit31");

    Label_Pag_Trasf = label("Label_Pag_Trasf", "");
    Edit_TpPag = make("Edit_TpPag");
    Edit_ImPag = make("Edit_ImPag");
    Edit_DtPag = make("Edit_DtPag");
    core::WatchDateField(Edit_DtPag, "Data incasso");
    Edit32a = make("Edit32a");
    Edit32b = make("Edit32b");
    CheckBox_Fase = box("CheckBox_Fase", "");
    Label_Fasi = label("Label_Fasi", "");

    CheckBox_FtPa = box("CheckBox_FtPa", "Fattura Elettronica");
    CheckBox_SpPy = box("CheckBox_SpPy", "Split Payment");
    CheckBox5_NcReso = box("CheckBox5_NcReso", "Nota credito");
    CheckBox_Iva = box("CheckBox_Iva", "IVA \"per cassa\"");
    Label_FatturaPA = label("Label_FatturaPA", "Documento per la Pubblica Amministrazione");
    CheckBox1 = box("CheckBox1", "Stampato");
    CheckBox2 = box("CheckBox2", "");
    CheckBox3 = box("CheckBox3", "");
    CheckBox6 = box("CheckBox6", "Modifica");
    Label_c1 = label("Label_c1", "");
    Label_c2 = label("Label_c2", "");
    Label_c3 = label("Label_c3", "");
    Button_ctrl = button("Button_ctrl", "Controlla");

    BitBtn2 = button("BitBtn2", "Testata &2");
    BitBtn3 = button("BitBtn3", "&Dettaglio");
    BitBtn4 = button("BitBtn4", "Salva");
    BitBtn1 = button("BitBtn1", "Chiudi");
    BitBtn5 = button("BitBtn5", "Help");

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
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        HeaderPageAction = -10;
        QDialog::reject();
    });
    connect(BitBtn5, &QPushButton::clicked, this, [] {
        static const char* pages[] = {"vendite\\test1_fatture.html",    "vendite\\test1_ddt.html",
                                      "vendite\\test1_ordini.html",     "vendite\\test1_preventivi.html",
                                      "acquisti\\test1_fat_ac.html",    "acquisti\\test1_ddt_ac.html",
                                      "acquisti\\test1_ord_forn.html"};
        const int t = CurrentDocumentType == 30 ? 1 : CurrentDocumentType;
        core::ShowContextHelp(pages[(t >= 1 && t <= 6) ? t - 1 : 6]);
    });

    // Edits mark the document modified once the window is on screen.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, [] { MarkHeaderModified(); });
    connect(DateTimePicker1, &core::DateEdit::dateChanged, this, [this](const QDate& d) {
        DateTimePicker1->setStyleSheet(core::IsHoliday(d.day(), d.month(), d.year()) ? "color: red;" : "");
        if (!HeaderWindowActive) return;
        MarkHeaderModified();
        UpdateHeaderCaption();
        UpdateHeaderKindLabel();
        HeaderDateChanged = true;
    });
    connect(Edit2, &QLineEdit::editingFinished, this, [] {
        UpdateHeaderCaption();
        UpdateHeaderKindLabel();
    });
    for (QLineEdit* e : {Edit13, Edit14, Edit15, Edit16, Edit17, Edit19, Edit28, Edit29, Edit30, Edit31})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            e->setText(Q(core::ReformatNumberText(EditText(e), core::PositivePercentFormatCode, true)));
        });
    for (QLineEdit* e : {Edit18, Edit20, Edit_ImPag})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            e->setText(Q(core::ReformatNumberText(EditText(e), core::DocumentTotalsFormatCode, true)));
        });
    for (QLineEdit* e : {Edit10, Edit11, Edit12})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            std::string cut;
            archives::LimitTextLength(EditText(e), 180, cut);
            if (cut != EditText(e)) e->setText(Q(cut));
        });
    connect(Edit_Piva, &QLineEdit::editingFinished, this, [this] {
        const std::string t = HeaderFieldText(Edit_Piva);
        if (!t.empty() && !archives::CheckVatNumber(t)) core::ReportError("Partita IVA errata");
    });
    connect(Edit_CF, &QLineEdit::editingFinished, this, [this] {
        const std::string t = HeaderFieldText(Edit_CF);
        if (!t.empty() && !archives::CheckFiscalCode(t) && !archives::CheckVatNumber(t))
            core::ReportError("Codice Fiscale errato");
    });
    connect(Edit30, &QLineEdit::textChanged, this, [] {
        ApplyExtraDataVisibility();
        MarkHeaderModified();
    });
    connect(CheckBox5_NcReso, &QCheckBox::toggled, this, [this](bool on) {
        if (!HeaderFormFilled) return;
        Edit1->setText(Q(on ? GetReturnKindName() : CurrentDocumentHeader.REC.NomeDoc));
        MarkHeaderModified();
        UpdateHeaderKindLabel();
    });
    connect(CheckBox_FtPa, &QCheckBox::toggled, this, [] {
        ApplyExtraDataVisibility();
        if (HeaderFormFilled) MarkHeaderModified();
    });
    for (QCheckBox* c : {CheckBox_SpPy, CheckBox_Iva})
        connect(c, &QCheckBox::toggled, this, [] {
            if (HeaderFormFilled) MarkHeaderModified();
        });
    connect(CheckBox_Mod, &QCheckBox::toggled, this, [] { ApplyStatusMarks(); });
    connect(CheckBox6, &QCheckBox::toggled, this, [] { ApplyStatusMarks(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [] { ApplyStatusMarks(); });
    connect(SpeedButton_CbDest, &QPushButton::clicked, this, [] { ChangeRecipient(false); });
    connect(Button_AggDest, &QPushButton::clicked, this, [] { RefreshRecipientFromArchive(); });
    connect(Button_Azz, &QPushButton::clicked, this, [this] {
        for (QLineEdit* e : {Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit21, Edit22, Edit23, Edit_Piva, Edit_CF})
            e->clear();
        MarkHeaderModified();
    });
    connect(JvXPButton1, &QPushButton::clicked, this, [this] { Edit1->setText(Q(DocKindName)); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        if (!HeaderWindowActive) return;
        EditStatusFlags(HeaderPrintedMarks);
        const QSignalBlocker block(CheckBox1);
        CheckBox1->setChecked(HeaderPrintedMarks > 0);
        Label_c1->setText(CheckBox1->text());
        ApplyStatusMarks();
    });
    for (auto [label, box] : {std::pair{Label_c1, CheckBox1}, std::pair{Label_c2, CheckBox2}, std::pair{Label_c3, CheckBox3}})
        label->installEventFilter(this), m_labelBoxes.push_back({label, box});

    // Answers 1..3: picked from the question's table by its button or a double click.
    SpeedButton2->setProperty("question", 1);
    SpeedButton3->setProperty("question", 2);
    SpeedButton4->setProperty("question", 3);
    for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4})
        connect(b, &QToolButton::clicked, this, [b] { PickHeaderAnswer(b->property("question").toInt()); });
    for (QLineEdit* e : {Edit10, Edit11, Edit12, Edit17, Edit19, Edit31}) e->installEventFilter(this);
    for (QLabel* l : {Label12_Trasp, Label14_Spese, Label16_Bolli, Label24_RitAc, Label23_Contr})
        l->installEventFilter(this);
    connect(Edit21, &QLineEdit::editingFinished, this, [] { LookUpHeaderTown(); });
    connect(Button1_dm, &QPushButton::clicked, this, [] {
        if (DocumentEditable) ChooseGoodsDestinationForHeader();
    });
    connect(Button_ctrl, &QPushButton::clicked, this, [] { CheckDuplicateDocument(); });
    connect(Button1, &QPushButton::clicked, this, [] { ViewCounterpartElement(); });
}

bool TFormMfat1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        for (auto [label, box] : m_labelBoxes)
            if (watched == label && box->isEnabled()) box->click();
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

void TFormMfat1::SetAction(int delta) {
    UpdateHeaderCaption();
    HeaderPageAction = delta;
    accept();
}

void TFormMfat1::reject() {
    // Closed without a button: leave the session page.
    if (HeaderPageAction == 0) HeaderPageAction = -10;
    QDialog::reject();
}

void TFormMfat1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    core::ApplyColorScheme(this);
    if (CurrentDocumentHeader.REC.NOMECLIFATT == 9999993) ChangeRecipient(true);
    if (CheckBox5_NcReso->isVisibleTo(this)) CheckBox5_NcReso->setText(Q(GetReturnKindName()));
    else CheckBox5_NcReso->setChecked(false);
    if (!Edit18->isEnabled()) Edit18->setText(Q(HeaderTotalText(CurrentDocumentHeader.REC.SPEVARIE)));
    ApplyExtraDataVisibility();
}

}  // namespace documents
