#include "documents/ui/tform_mfat1.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "archives/archive_model.h"
#include "archives/element_editor.h"
#include "archives/goods_destinations.h"
#include "archives/municipalities.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/ui/tform_tab_d_m.h"
#include "archives/code_checks.h"
#include "archives/field_values.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "core/ui/table_window.h"
#include "documents/ui/question_answers.h"
#include "einvoice/fill_from_document.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/tform_mfat2.h"
#include "platform/cp1252.h"

namespace documents {

namespace {

QString Q(const std::string& text) { return platform::ToQt(text); }
std::string S(const QLineEdit* edit) { return platform::FromQt(edit->text()); }
std::string Clean(const QLineEdit* edit) { return core::TrimBlanks(core::CleanText(S(edit))); }
std::string Pct(double v) { return core::FormatNumber(core::PositivePercentFormatCode, true, v); }
std::string Tot(double v) { return core::FormatNumber(core::DocumentTotalsFormatCode, true, v); }
std::string IntBlank(int v) { return v == 0 ? std::string() : std::to_string(v); }

// Reads one number of the window; a bad one counts as 0 and is reported once per read.
double ReadNumber(const QLineEdit* edit, int code, bool& failed) {
    double value = 0;
    if (!core::ParseNumber(S(edit), value, code)) {
        failed = true;
        value = 0;
    }
    return value;
}

QDate DateOf(int day, int month, int year) {
    QDate d(year, month, day);
    return d.isValid() ? d : QDate(2001, 1, 1);
}

bool IsSalesSide() { return IsSalesDocType(); }

TFormMfat1* g_window = nullptr;

}  // namespace

TFormMfat1& HeaderWindow() {
    if (!g_window) g_window = new TFormMfat1;
    return *g_window;
}

void FreeHeaderWindow() {
    delete g_window;
    g_window = nullptr;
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
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->setDisplayFormat("dd/MM/yyyy");
    DateTimePicker1->setCalendarPopup(true);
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
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate& d) {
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
            e->setText(Q(core::ReformatNumberText(S(e), core::PositivePercentFormatCode, true)));
        });
    for (QLineEdit* e : {Edit18, Edit20, Edit_ImPag})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            e->setText(Q(core::ReformatNumberText(S(e), core::DocumentTotalsFormatCode, true)));
        });
    for (QLineEdit* e : {Edit10, Edit11, Edit12})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            std::string cut;
            archives::LimitTextLength(S(e), 180, cut);
            if (cut != S(e)) e->setText(Q(cut));
        });
    connect(Edit_Piva, &QLineEdit::editingFinished, this, [this] {
        const std::string t = Clean(Edit_Piva);
        if (!t.empty() && !archives::CheckVatNumber(t)) core::ReportError("Partita IVA errata");
    });
    connect(Edit_CF, &QLineEdit::editingFinished, this, [this] {
        const std::string t = Clean(Edit_CF);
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
    if (!Edit18->isEnabled()) Edit18->setText(Q(Tot(CurrentDocumentHeader.REC.SPEVARIE)));
    ApplyExtraDataVisibility();
}

// ---- routines ----

void MarkHeaderModified() {
    if (!HeaderWindowActive) return;
    DocumentModified = true;
    UpdateHeaderKindLabel();
}

void UpdateDocEditable() {
    TFormMfat1& w = HeaderWindow();
    DocumentEditable = DocumentChangeAllowed &&
                       ComputeDocEditable(ModificationLock, DocumentModifyMode, w.CheckBox6->isChecked(),
                                          w.CheckBox2->isChecked(), w.CheckBox3->isChecked(), CurrentDocumentType);
}

void UpdateHeaderCaption() {
    TFormMfat1& w = HeaderWindow();
    HeaderNumberCaption = S(w.Edit2) + GetSeriesNumberSuffix() + " del " +
                          platform::FromQt(w.DateTimePicker1->date().toString("dd/MM/yyyy"));
}

void UpdateHeaderKindLabel() {
    TFormMfat1& w = HeaderWindow();
    const bool electronic = CurrentDocumentType == 1 && w.CheckBox_FtPa->isVisibleTo(&w) && w.CheckBox_FtPa->isChecked();
    w.CheckBox_FtPa->setText("Fattura Elettronica");
    if (w.CheckBox5_NcReso->isChecked()) {
        w.Label8->setText(electronic ? "> > > Nota di Credito El. < < <" : Q(GetReturnKindName()));
        w.CheckBox_FtPa->setText("Nota credito Elettronica");
    } else {
        w.Label8->setText(electronic ? "> > > Fattura El. < < <"
                                     : Q(GetDocumentKindName(CurrentDocumentHeader.REC.TipoDocForn2)));
    }
    HeaderCaptionText = platform::FromQt(w.Label8->text()) + " " + HeaderNumberCaption + " di " +
                        CurrentDocumentHeader.REC.DestFattNom1;
    w.setWindowTitle(Q("Dati testata " + HeaderCaptionText + (DocumentModified ? " [modific.]" : "")));
    w.BitBtn1->setText(DocumentModified ? "Annulla" : "Chiudi");
}

void ApplyExtraDataVisibility() {
    TFormMfat1& w = HeaderWindow();
    const bool electronic =
        CurrentDocumentType == 1 && w.CheckBox_FtPa->isVisibleTo(&w) && w.CheckBox_FtPa->isChecked();
    ExtraHeaderDataVisible = !(!DocParamUser5 && electronic);
    const int active = CountActiveQuestions();
    const bool x = ExtraHeaderDataVisible;
    w.Edit24->setVisible(x && active > 0);
    w.Edit10->setVisible(x && active > 0);
    w.SpeedButton2->setVisible(x && active > 0);
    w.Edit25->setVisible(x && active > 1);
    w.Edit11->setVisible(x && active > 1);
    w.SpeedButton3->setVisible(x && active > 1);
    w.Edit26->setVisible(x && active > 2);
    w.Edit12->setVisible(x && active > 2);
    w.SpeedButton4->setVisible(x && active > 2);
    w.Label_sc->setVisible(core::AddHeaderDiscountsToLines);
    w.Label9->setVisible(x);
    w.Edit30->setVisible(x);
    const int source = (LineDiscountSource == 3 && CurrentDocumentHeader.REC.Listino == -1) ? 1 : LineDiscountSource;
    const bool discounts = source == 1 || core::AddHeaderDiscountsToLines;
    for (QWidget* c : std::initializer_list<QWidget*>{w.Label22, w.Edit13, w.Label10, w.Edit14, w.Label11, w.Edit15})
        c->setVisible(discounts);
    for (QWidget* c : std::initializer_list<QWidget*>{w.Edit16, w.Edit17, w.Edit18, w.Edit19, w.Edit20,
                                                      w.Label12_Trasp, w.Label14_Spese, w.Label16_Bolli})
        c->setVisible(x);
    w.BitBtn2->setVisible(Header2ButtonAllowed && x);
    // An electronic invoice says to whom its file goes: the public administration (FPA12) or a private
    // recipient (FPR12), as the e-invoice window will build it.
    if (!x)
        w.Label_FatturaPA->setText(einvoice::CurrentDocumentIsForPublicAdministration()
                                       ? "Documento per la Pubblica Amministrazione"
                                       : "Documento per Privati (aziende e persone fisiche)");
    w.Label_FatturaPA->setVisible(!x);
    UpdateHeaderKindLabel();
}

namespace {

void ApplyRecipientEditMode() {
    TFormMfat1& w = HeaderWindow();
    const bool mod = w.CheckBox_Mod->isChecked();
    w.SpeedButton_CbDest->setVisible(mod && DocumentEditable);
    w.Button_AggDest->setVisible(mod && DocumentEditable);
    w.Button_Azz->setVisible(mod);
    for (QLineEdit* e : {w.Edit3, w.Edit4, w.Edit5, w.Edit6, w.Edit21, w.Edit22, w.Edit23, w.Edit_Piva, w.Edit_CF})
        e->setReadOnly(!(mod && DocumentEditable));
}

void ApplyEditableState() {
    TFormMfat1& w = HeaderWindow();
    const bool e = DocumentEditable;
    for (QWidget* c : std::initializer_list<QWidget*>{w.CheckBox_SpPy, w.CheckBox5_NcReso, w.CheckBox_FtPa,
                                                      w.DateTimePicker1, w.SpeedButton_CbDest, w.Button_Azz,
                                                      w.SpeedButton2, w.SpeedButton3, w.SpeedButton4, w.Button1_dm,
                                                      w.JvXPButton1})
        c->setEnabled(e);
    w.CheckBox_Iva->setEnabled(e && CurrentDocumentHeader.REC.TpIvaPerCassa < 2);
    w.CheckBox_Mod->setVisible(e);
    for (QLineEdit* c : {w.Edit1, w.Edit2, w.Edit7, w.Edit8, w.Edit9, w.Edit10, w.Edit11, w.Edit12, w.Edit14, w.Edit15,
                         w.Edit16, w.Edit17, w.Edit18, w.Edit19, w.Edit20, w.Edit24, w.Edit25, w.Edit26, w.Edit28,
                         w.Edit29, w.Edit30, w.Edit31, w.Edit_TpPag, w.Edit_ImPag, w.Edit_DtPag})
        c->setReadOnly(!e);
    // The question texts never take typing.
    for (QLineEdit* c : {w.Edit24, w.Edit25, w.Edit26}) c->setReadOnly(true);
    ApplyExtraDataVisibility();
    ApplyRecipientEditMode();
}

void SetLabelColour(QLabel* label, bool ticked) { label->setStyleSheet(ticked ? "color: red;" : ""); }

}  // namespace

void ApplyStatusMarks() {
    TFormMfat1& w = HeaderWindow();
    w.CheckBox2->setVisible(false);
    w.Label_c2->setVisible(false);
    const bool mod = w.CheckBox6->isChecked();
    for (QCheckBox* c : {w.CheckBox1, w.CheckBox2, w.CheckBox3}) c->setEnabled(mod);
    SetLabelColour(w.Label_c1, w.CheckBox1->isChecked());
    SetLabelColour(w.Label_c2, w.CheckBox2->isChecked());
    SetLabelColour(w.Label_c3, w.CheckBox3->isChecked());
    UpdateDocEditable();
    ApplyEditableState();
    w.CheckBox_Iva->setStyleSheet(w.CheckBox_Iva->isChecked() ? "color: red;" : "");
    const int t = CurrentDocumentType;
    if (t == 1 || t == 5) {
        const bool shown = w.CheckBox3->isChecked() || !core::TrimBlanks(S(w.Edit_ImPag)).empty();
        for (QLineEdit* e : {w.Edit_TpPag, w.Edit_ImPag, w.Edit_DtPag}) e->setVisible(shown);
        w.Label_Pag_Trasf->setVisible(w.CheckBox3->isChecked() || shown);
        w.Label_Pag_Trasf->setText(w.CheckBox3->isChecked() ? "Pagamento:" : "Acconto:");
    } else {
        for (QLineEdit* e : {w.Edit_TpPag, w.Edit_ImPag, w.Edit_DtPag}) e->setVisible(false);
        w.Label_Pag_Trasf->setVisible(w.CheckBox2->isChecked());
    }
}

void FillHeaderForm() {
    TFormMfat1& w = HeaderWindow();
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    const int t = CurrentDocumentType;
    HeaderFormFilled = false;
    // 1. Discount hints.
    if (core::AddHeaderDiscountsToLines) {
        w.Edit13->setStyleSheet("background-color: yellow;");
        w.Edit13->setToolTip("Attenzione. Lo sconto in % viene aggiunto a quello del dettaglio");
    } else {
        w.Edit13->setStyleSheet("");
        static const char* hints[] = {"", "Sconto della testata", "Sconto degli articoli", "Sconto a fasce",
                                      "Sconto sulle quantit\xC3\xA0", "Sconto sulle quantit\xC3\xA0"};
        w.Edit13->setToolTip(LineDiscountSource >= 1 && LineDiscountSource <= 5
                                 ? QString::fromUtf8(hints[LineDiscountSource])
                                 : QString());
    }
    for (QWidget* c : std::initializer_list<QWidget*>{w.Edit14, w.Edit15, w.Label22, w.Label10, w.Label11})
        c->setToolTip(w.Edit13->toolTip());
    w.Edit14->setStyleSheet(w.Edit13->styleSheet());
    w.Edit15->setStyleSheet(w.Edit13->styleSheet());
    // 2.
    w.Label1->setText(Q("N. prog. " + IntBlank(h.NumDoc)));
    w.CheckBox_FtPa->setVisible(t == 1);
    // 3. The controls.
    const QSignalBlocker block(w.DateTimePicker1);
    w.Edit1->setText(Q(h.NomeDoc));
    w.Edit2->setText(Q(GetDocumentNumberText()));
    w.DateTimePicker1->setDate(DateOf(h.DGG, h.DMM, h.DAA));
    w.Edit3->setText(Q(h.DestFattNom1));
    w.Edit4->setText(Q(h.DestFattNom2));
    w.Edit5->setText(Q(h.DestFattInd));
    w.Edit6->setText(Q(h.Cap));
    w.Edit21->setText(Q(h.DestFattCit));
    w.Edit22->setText(Q(h.Prov));
    w.Edit23->setText(Q(h.Zona));
    w.Edit_Piva->setText(Q(h.PartitaIva));
    w.Edit_CF->setText(Q(h.CodiceFisc));
    const bool listDestination = t == 6 || t == 7;
    w.Edit7->setText(Q(listDestination ? BlankIfDestinationList(h.DestMercNom) : h.DestMercNom));
    w.Edit8->setText(Q(listDestination ? BlankIfDestinationList(h.DestMercInd) : h.DestMercInd));
    w.Edit9->setText(Q(h.DestMercCit));
    QLineEdit* questions[] = {w.Edit24, w.Edit25, w.Edit26};
    QLineEdit* answers[] = {w.Edit10, w.Edit11, w.Edit12};
    const int active = CountActiveQuestions();
    for (int k = 1; k <= 3; ++k) {
        const int s = QuestionSlotAtPosition(k);
        questions[k - 1]->setText(k <= active ? Q(h.DOMANDE3[size_t(s)]) : QString());
        answers[k - 1]->setText(k <= active ? Q(h.RISPOSTE3[size_t(s)]) : QString());
    }
    w.Edit30->setText(Q(Pct(h.ScontoPercAgg)));
    w.Edit13->setText(Q(Pct(h.ScontoPerc1)));
    w.Edit14->setText(Q(IntBlank(h.SCONTO2PERC)));
    w.Edit15->setText(Q(IntBlank(h.SCONTO3PERC)));
    w.Edit16->setText(Q(Pct(h.TrasportoDoc)));
    w.Edit17->setText(Q(Pct(h.IVATRASP)));
    w.Edit18->setText(Q(Tot(h.SPEVARIE)));
    w.Edit19->setText(Q(Pct(h.IVAVARIE)));
    w.Edit20->setText(Q(Tot(h.SPEBOLLI)));
    w.Edit28->setText(Q(Pct(h.PercRitAcc)));
    w.Edit29->setText(Q(Pct(h.PercContrb3)));
    w.Edit31->setText(Q(Pct(h.IvaContrb3)));
    w.Edit_TpPag->setText(Q(h.TipoIncasso));
    w.Edit_ImPag->setText(Q(Tot(h.ImpIncasso)));
    w.Edit_DtPag->setText(h.IncG == 0 ? QString() : Q(core::FormatDateDMY(h.IncG, h.IncM, h.IncA)));
    w.Edit32a->setText(Q(IntBlank(h.TipoLavDoc)));
    w.Edit32b->setText(Q(IntBlank(h.NumFaseDoc)));
    w.CheckBox_Fase->setChecked(h.FaseDocFineOk);
    {
        const QSignalBlocker b1(w.CheckBox_FtPa), b2(w.CheckBox_SpPy), b3(w.CheckBox5_NcReso), b4(w.CheckBox_Iva);
        w.CheckBox_FtPa->setChecked(h.FatturaPaOk);
        w.CheckBox_SpPy->setChecked(h.SplitPaymentOk);
        w.CheckBox5_NcReso->setChecked(h.NotaCreditoOk);
        w.CheckBox_Iva->setChecked(h.TpIvaPerCassa != 0);
    }
    HeaderPrintedMarks = h.StampatoDoc3;
    HeaderUnloadMarks = h.ScaricatoMag;
    {
        const QSignalBlocker b1(w.CheckBox1), b2(w.CheckBox2), b3(w.CheckBox3);
        w.CheckBox1->setChecked(h.StampatoDoc3 > 0);
        w.CheckBox2->setChecked(h.ScaricatoMag > 0);
        w.CheckBox3->setChecked(h.TrasfIncass);
    }
    const std::string user = core::GetUserDisplayName(h.NumUtenteIns5);
    w.Label18->setText(user.empty() ? QString() : Q("Ins. da " + user));
    if (t == 1 && CurrentDocumentYear > 2008 && core::TrimBlanks(h.PartitaIva).empty() &&
        core::TrimBlanks(h.CodiceFisc).empty())
        core::ShowWarning("Cliente (" + h.DestFattNom1 + ") senza Partita IVA e/o Codice Fiscale");
    // 4. Stamp duty decided by answer 1.
    const bool stampRule = StampDutyEnabled &&
                           (!core::IsZero(StampDutyAmount) || (StampDutyPerMille > 0.01 && StampDutyPerMille < 1000)) &&
                           !core::TrimBlanks(StampDutyKeyword).empty() &&
                           core::UpperCase(S(w.Edit10)).find(core::UpperCase(StampDutyKeyword)) != std::string::npos;
    w.Edit20->setEnabled(!stampRule);
    w.Edit20->setStyleSheet(stampRule ? "background-color: yellow;" : "");
    w.Edit18->setEnabled(ChargeMode == 0);
    // 5. Work phases.
    for (QWidget* c : std::initializer_list<QWidget*>{w.Edit32a, w.Edit32b, w.CheckBox_Fase, w.Label_Fasi})
        c->setVisible(WorkPhasesEnabled);
    // 6. Counterpart captions.
    const std::string W = IsSalesSide() ? "Cliente" : "Fornitore";
    const std::string& L = RecipientLabel;
    w.SpeedButton_CbDest->setText(Q("Cambio " + W));
    w.SpeedButton_CbDest->setToolTip(Q("Consente di cambiare il " + W + " " + L + " del documento"));
    w.Button_AggDest->setToolTip(Q("Aggiornata i dati del " + L + " del documento prelevandoli dall\x92" "anagrafica " + W));
    w.Button_Azz->setToolTip(Q("Azzera i dati relati relativi al " + W + " " + L + " del documento"));
    w.GroupBox1->setTitle(Q(" " + W + " "));
    w.Button1->setToolTip(Q("Visualizza l'anagrafica del " + W));
    w.CheckBox_Mod->setText(Q("Modifica dati " + W));
    w.CheckBox_Mod->setToolTip(Q("Consente di modificare i dati relativi al " + W));
    // 7. Withholding and contribution.
    const bool withholding = DocTypeInSet({1, 3, 4, 5}) && WithholdingEnabled;
    w.Label24_RitAc->setVisible(withholding);
    w.Edit28->setVisible(withholding);
    const bool contribution = withholding || (archives::ArticlesArchive &&
                                              archives::IsPredefinedFieldPresent(*archives::ArticlesArchive, 47) &&
                                              archives::IsPredefinedFieldPresent(*archives::ArticlesArchive, 53) &&
                                              ChargeMode == 2);
    w.Label23_Contr->setVisible(contribution);
    w.Edit29->setVisible(contribution);
    w.Edit31->setVisible(withholding);
    w.Label31->setVisible(withholding);
    // 8. Status boxes.
    w.CheckBox1->setVisible(DocumentModifyMode);
    w.Label_c1->setVisible(DocumentModifyMode);
    w.CheckBox6->setVisible(DocumentModifyMode);
    for (QWidget* c : std::initializer_list<QWidget*>{w.CheckBox2, w.CheckBox3, w.Label_c2, w.Label_c3}) c->hide();
    static const char* captions2[] = {"Scaricata", "Scaricato", "Trasferito", "Trasferito", "Contabilizzata", "Caricato",
                                      "Trasferito"};
    static const char* captions3[] = {"Incassata", "Trasferito", "Evaso", "Confermato", "Pagata", "Trasferito",
                                      "Evaso"};
    const int ti = (t == 30 ? 1 : t) - 1;
    if (ti >= 0 && ti < 7) {
        w.CheckBox2->setText(captions2[ti]);
        w.CheckBox3->setText(captions3[ti]);
    }
    w.CheckBox1->setText(t == 1 || t == 5 ? " Stampata " : "Stampato");
    w.Label_c1->setText(w.CheckBox1->text());
    w.Label_c2->setText(w.CheckBox2->text());
    w.Label_c3->setText(w.CheckBox3->text());
    // 9.
    w.CheckBox5_NcReso->setVisible(DocTypeInSet({1, 2, 5, 6}));
    w.CheckBox_Iva->setVisible(DocTypeInSet({1, 5}) && core::CashVatEnabled);
    // 10.
    for (QWidget* c : std::initializer_list<QWidget*>{w.Label5, w.Edit7, w.Edit8, w.Edit9, w.Button1_dm})
        c->setVisible(HasGoodsDestination());
    // 11.
    HeaderFormFilled = true;
    ApplyExtraDataVisibility();
    ApplyRecipientEditMode();
    ApplyStatusMarks();
}

bool ReadHeaderFormDateMoved() {
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    const int32_t before[3] = {h.DGG, h.DMM, h.DAA};
    ReadHeaderForm(false, true);
    return before[0] != h.DGG || before[1] != h.DMM || before[2] != h.DAA;
}

void ReadHeaderForm(bool full, bool warnYear) {
    TFormMfat1& w = HeaderWindow();
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    // 1. Data the window hides are stored empty.
    ApplyExtraDataVisibility();
    if (!ExtraHeaderDataVisible) {
        for (QLineEdit* e : {w.Edit10, w.Edit11, w.Edit12, w.Edit16, w.Edit17, w.Edit18, w.Edit19, w.Edit20}) e->clear();
        for (QLineEdit* e : {w.Edit30, w.Edit13, w.Edit14, w.Edit15})
            if (!e->isVisibleTo(&w)) e->clear();
    }
    // 2.
    if (full) {
        h.NomeDoc = S(w.Edit1);
        h.ALFN_FATT2 = S(w.Edit2);
        h.NUM_FATT = PrintedNumberFromText(h.ALFN_FATT2);
        h.NumDoc = CurrentDocumentNumber;
        h.DestFattNom1 = Clean(w.Edit3);
        h.DestFattNom2 = Clean(w.Edit4);
        h.DestFattInd = Clean(w.Edit5);
        h.Cap = Clean(w.Edit6);
        h.DestFattCit = Clean(w.Edit21);
        h.Prov = Clean(w.Edit22);
        h.Zona = Clean(w.Edit23);
        h.PartitaIva = Clean(w.Edit_Piva);
        h.CodiceFisc = Clean(w.Edit_CF);
        const bool listDestination = CurrentDocumentType == 6 || CurrentDocumentType == 7;
        // A destination list ("|") shown empty is kept as it was.
        if (!(listDestination && w.Edit7->text().isEmpty() && h.DestMercNom.find('|') != std::string::npos))
            h.DestMercNom = Clean(w.Edit7);
        if (!(listDestination && w.Edit8->text().isEmpty() && h.DestMercInd.find('|') != std::string::npos))
            h.DestMercInd = Clean(w.Edit8);
        h.DestMercCit = Clean(w.Edit9);
        QLineEdit* questions[] = {w.Edit24, w.Edit25, w.Edit26};
        QLineEdit* answers[] = {w.Edit10, w.Edit11, w.Edit12};
        const int active = CountActiveQuestions();
        for (int k = 1; k <= std::min(active, 3); ++k) {
            const int s = QuestionSlotAtPosition(k);
            h.DOMANDE3[size_t(s)] = Clean(questions[k - 1]);
            h.RISPOSTE3[size_t(s)] = Clean(answers[k - 1]);
        }
        h.NuovoCli = true;
        h.CodCli1 = h.CodCli2 = h.CodCli3 = 1;
    }
    // 3. Payment.
    bool failed = false;
    h.TipoIncasso = Clean(w.Edit_TpPag);
    h.ImpIncasso = ReadNumber(w.Edit_ImPag, core::DocumentTotalsFormatCode, failed);
    int16_t d = 0, m = 0, y = 0;
    if (core::ParseDateText(S(w.Edit_DtPag), d, m, y)) {
        h.IncG = uint16_t(d);
        h.IncM = uint16_t(m);
        h.IncA = uint16_t(y);
    }
    // 4. Date and the year rule.
    const QDate date = w.DateTimePicker1->date();
    int32_t day = date.day(), month = date.month(), year = date.year();
    if (year != CurrentDocumentYear) {
        if (warnYear)
            core::ShowWarning("Attenzione! Anno diverso (Anno contabile " + std::to_string(CurrentDocumentYear) +
                              " data doc. " + core::FormatDateDMY(day, month, year) +
                              ") la data del documento viene modificata.");
        ForceDateIntoYear(day, month, year, CurrentDocumentYear);
        const QSignalBlocker block(w.DateTimePicker1);
        w.DateTimePicker1->setDate(QDate(year, month, day));
        UpdateHeaderCaption();
    }
    h.DGG = uint16_t(day);
    h.DMM = uint16_t(month);
    h.DAA = uint16_t(year);
    // 5. Marks and flags.
    h.ScaricatoMag = HeaderUnloadMarks;
    h.StampatoDoc3 = HeaderPrintedMarks;
    h.TrasfIncass = w.CheckBox3->isChecked();
    h.FatturaPaOk = w.CheckBox_FtPa->isVisibleTo(&w) && w.CheckBox_FtPa->isChecked();
    h.SplitPaymentOk = w.CheckBox_SpPy->isVisibleTo(&w) && w.CheckBox_SpPy->isChecked();
    h.NotaCreditoOk = w.CheckBox5_NcReso->isVisibleTo(&w) && w.CheckBox5_NcReso->isChecked();
    if (w.CheckBox_Iva->isVisibleTo(&w) && h.TpIvaPerCassa < 2) h.TpIvaPerCassa = w.CheckBox_Iva->isChecked() ? 1 : 0;
    // 6. Numbers.
    const int pct = core::PositivePercentFormatCode, tot = core::DocumentTotalsFormatCode;
    h.ScontoPercAgg = ReadNumber(w.Edit30, pct, failed);
    h.ScontoPerc1 = ReadNumber(w.Edit13, pct, failed);
    h.SCONTO2PERC = int32_t(ReadNumber(w.Edit14, 0, failed));
    h.SCONTO3PERC = int32_t(ReadNumber(w.Edit15, 0, failed));
    h.TrasportoDoc = ReadNumber(w.Edit16, pct, failed);
    h.IVATRASP = float(ReadNumber(w.Edit17, pct, failed));
    if (w.Edit18->isEnabled()) h.SPEVARIE = ReadNumber(w.Edit18, tot, failed);
    h.IVAVARIE = float(ReadNumber(w.Edit19, pct, failed));
    h.SPEBOLLI = ReadNumber(w.Edit20, tot, failed);
    h.PercRitAcc = float(ReadNumber(w.Edit28, pct, failed));
    h.PercContrb3 = float(ReadNumber(w.Edit29, pct, failed));
    h.IvaContrb3 = float(ReadNumber(w.Edit31, pct, failed));
    h.TipoLavDoc = uint16_t(ReadNumber(w.Edit32a, 0, failed));
    h.NumFaseDoc = uint16_t(ReadNumber(w.Edit32b, 0, failed));
    h.FaseDocFineOk = w.CheckBox_Fase->isChecked();
    core::ReportNumberError(failed, "nella testata doc");
}

void ShowHeaderPage(int& page, bool header2Allowed) {
    TFormMfat1& w = HeaderWindow();
    HeaderPageAction = 0;
    Header2ButtonAllowed = header2Allowed;
    UpdateHeaderCaption();
    UpdateHeaderKindLabel();
    // 2. Charge captions of the side.
    core::LoadSharedLastValues();
    const bool sales = IsSalesSide();
    const std::string stored = sales ? core::SalesChargeLabels : core::PurchaseChargeLabels;
    static const char* defaults[] = {"Spese Trasporto", "Spese varie", "Bolli", "Ritenuta Acc.", "Contributi %"};
    QLabel* labels[] = {w.Label12_Trasp, w.Label14_Spese, w.Label16_Bolli, w.Label24_RitAc, w.Label23_Contr};
    for (int i = 0; i < 5; ++i) {
        std::string caption = core::TrimBlanks(core::GetBarField(stored, i));
        if (caption.empty()) caption = defaults[i];
        labels[i]->setText(Q(caption));
    }
    std::string before;
    for (QLabel* l : labels) before += platform::FromQt(l->text()) + "|";
    // 3.
    ChargeLabelsChanged = false;
    w.Button1->setVisible(ShowArchiveButton);
    HeaderWindowActive = true;
    HeaderDateChanged = false;
    ApplyExtraDataVisibility();
    RunEditingWindow(w);
    // 4.
    std::string after;
    for (QLabel* l : labels) after += platform::FromQt(l->text()) + "|";
    if (ChargeLabelsChanged && after != before) {
        core::LoadSharedLastValues();
        (sales ? core::SalesChargeLabels : core::PurchaseChargeLabels) = after;
        core::SaveSharedLastValues();
    }
    // 5.
    HeaderWindowActive = false;
    UpdateDocEditable();
    if (HeaderPageAction == 0 && !w.isVisible() && w.result() == QDialog::Rejected) HeaderPageAction = -10;
    if (HeaderPageAction != 0) page += HeaderPageAction;
}

void ChangeRecipient(bool confirmed) {
    if (!confirmed && !core::AskYesNo("Confermi cambio " + RecipientLabel + " documento")) return;
    const int32_t previous = CurrentRecipientCode;
    CurrentRecipientCode = -1;
    bool dummy = false;
    if (ChooseRecipient(CounterpartArchive, dummy, false, false)) {
        FillHeaderForm();
        MarkHeaderModified();
    } else {
        CurrentRecipientCode = previous;
        CurrentDocumentHeader.REC.NOMECLIFATT = previous;
    }
}

void RefreshRecipientFromArchive() {
    if (!CounterpartArchive) return;
    archives::RecArchivio& a = *CounterpartArchive;
    archives::ELEM* e = LocateDocumentRecipient(a, CurrentRecipientCode);
    if (!e) return;
    TFormMfat1& w = HeaderWindow();
    auto field = [&](int p) {
        std::string text;
        archives::GetElementPredefinedFieldText(a, e, p, text);
        return Q(core::TrimBlanks(text));
    };
    w.Edit3->setText(field(1));
    w.Edit4->setText(field(2));
    w.Edit5->setText(field(3));
    w.Edit6->setText(field(6));
    w.Edit21->setText(field(4));
    w.Edit22->setText(field(5));
    w.Edit23->setText(field(7));
    w.Edit_Piva->setText(field(9));
    w.Edit_CF->setText(field(10));
    if (CurrentDocumentType == 1 && CurrentDocumentYear > 2008 && w.Edit_Piva->text().isEmpty() &&
        w.Edit_CF->text().isEmpty())
        core::ShowWarning("Cliente (" + platform::FromQt(w.Edit3->text()) + ") senza Partita IVA e/o Codice Fiscale");
    if (HasGoodsDestination() && CurrentDocumentType != 7) {
        w.Edit7->setText(Q(BlankIfDestinationList(platform::FromQt(field(25)))));
        w.Edit8->setText(Q(BlankIfDestinationList(platform::FromQt(field(26)))));
        w.Edit9->setText(field(27));
    }
    MarkHeaderModified();
}

void PickHeaderAnswer(int q) {
    if (!DocumentEditable || q < 1 || q > 3) return;
    TFormMfat1& w = HeaderWindow();
    QLineEdit* answers[] = {w.Edit10, w.Edit11, w.Edit12};
    std::string answer = S(answers[q - 1]);
    if (!PickQuestionAnswer(q, answer)) return;
    answers[q - 1]->setText(Q(answer));
    MarkHeaderModified();
}

void ChooseGoodsDestinationForHeader() {
    TFormMfat1& w = HeaderWindow();
    std::string table;
    if (IsSalesSide()) {
        const int archiveNumber = CounterpartArchive ? CounterpartArchive->NUMARCH : 0;
        table = core::SafeNameChars("Dm_" + std::to_string(CurrentDocumentHeader.REC.NOMECLIFATT) + "_" +
                                    std::to_string(archiveNumber)) +
                ".tab";
    } else {
        table = "DestMerceUtente.tab";
    }
    const std::string current = S(w.Edit7) + "|" + S(w.Edit8) + "|" + S(w.Edit9);
    std::string result;
    archives::DestinationPickConfirmed = false;
    archives::ChooseDestination("Tabella delle Destinazioni Merce di " + S(w.Edit3), table, current, result);
    if (!archives::DestinationPickConfirmed) return;
    w.Edit7->setText(Q(core::TrimBlanks(core::GetBarField(result, 0))));
    w.Edit8->setText(Q(core::TrimBlanks(core::GetBarField(result, 1))));
    w.Edit9->setText(Q(core::TrimBlanks(core::GetBarField(result, 2))));
    MarkHeaderModified();
}

void CheckDuplicateDocument() {
    TFormMfat1& w = HeaderWindow();
    const QDate d = w.DateTimePicker1->date();
    core::ShowWait("Controllo i documenti precedentemente inseriti");
    const int32_t found = FindDuplicateDocument(CurrentDocumentHeader.REC.NOMECLIFATT, CurrentDocumentNumber,
                                                d.day(), d.month(), d.year(), S(w.Edit2));
    core::HideWait();
    if (found <= 0) core::ShowInfo("Documento non duplicato");
    else core::ReportError("Documento gi\xE0 inserito con il N. progressivo " + std::to_string(found));
}

void LookUpHeaderTown() {
    TFormMfat1& w = HeaderWindow();
    if (!w.CheckBox_Mod->isChecked()) return;
    const std::string town = Clean(w.Edit21);
    if (town.empty() || !archives::LookUpMunicipality(town, true, false)) return;
    w.Edit21->setText(Q(archives::MunicipalityName));
    w.Edit6->setText(Q(archives::MunicipalityCode));
    w.Edit22->setText(Q(archives::MunicipalityProvince));
    w.Edit23->setText(Q(archives::MunicipalityRegion));
    MarkHeaderModified();
}

void PickHeaderVatCode(QLineEdit* edit) {
    // A read-only field (document not editable) keeps its code: the table is not even offered.
    if (!edit || edit->isReadOnly()) return;
    std::string picked;
    core::PickArchiveFieldTableValue(archives::ArticlesArchive, S(edit), true, 5, picked);
    if (!core::TablePickConfirmed || picked.empty() || picked == S(edit)) return;
    edit->setText(Q(picked));
    emit edit->editingFinished();  // re-formatted as a percentage, as when the user types it
    MarkHeaderModified();
}

void RenameChargeLabel(QLabel* label) {
    const std::string current = platform::FromQt(label->text());
    const std::string typed = core::AskTextInput("Definizione Nome Campo", "Nome da dare al campo", current, true);
    if (typed == current) return;  // left as it was, or the window was cancelled
    label->setText(Q(typed));
    ChargeLabelsChanged = true;
}

void ViewCounterpartElement() {
    if (!CounterpartArchive) return;
    archives::ELEM* e = LocateDocumentRecipient(*CounterpartArchive, CurrentRecipientCode);
    if (!e) return;
    archives::EditArchiveElement(CounterpartArchive, e, archives::EditorView);
}

}  // namespace documents
