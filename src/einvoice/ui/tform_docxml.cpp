/*
 * Builds the window that gathers an e-invoice's extra data and shows the results of producing its
 * Xml: four tabs (data, errors, Xml tree, text) above a bar of action buttons. The constructor
 * runs BuildPages, which makes every control, then SetUpGridFamily and ConnectEvents, which work
 * on the controls already made, and only then sets m_built. The data tab is one tall panel inside
 * a scroll box, and each Build...Block makes its outer widget as a child of Panel5_Test, so that
 * panel must exist before they run. The Data* helpers pair a control with a member of
 * EInvoiceFormData in m_texts, m_flags, m_indexes or m_comboTexts and send the control's events
 * through the window's eventFilter. Controls made directly with core::Make* join no such list
 * unless added by hand, as the linked-grid check boxes are.
 */
#include "einvoice/ui/tform_docxml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/ui/date_fields.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "einvoice/ui/einvoice_widgets.h"

namespace einvoice {

namespace {

// The characters a closed choice of the data page shows at least.
constexpr int kChoiceMinimumLength = 24;

// A label above its control, as the data page lays its fields out.
QWidget* Labelled(QWidget* parent, QLabel* label, QWidget* control) {
    // The label names the control in the messages about what was typed into it.
    if (!label->buddy()) label->setBuddy(control);
    // The box has no margins and one pixel between label and control, so the pair is only as tall
    // as a label plus its field. The rows align buttons and check boxes to the bottom, so they sit
    // level with the field rather than with the label.
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    v->addWidget(label);
    v->addWidget(control);
    return box;
}

// Every row of the data page is made here with 6 pixels between its widgets. addLayout hands the
// new row to `into`, and the caller fills it through the returned pointer.
QHBoxLayout* Row(QBoxLayout* into) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    into->addLayout(row);
    return row;
}

// Makes a styled frame with its object name set. The frame starts empty, and the caller gives it
// its layout and children.
QFrame* NewPanel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// The width is fixed at 26 pixels whatever the caption, so the one-letter grid buttons and the "P"
// and "..." buttons all keep one narrow size. The name, caption and hint go to
// core::MakeNonDefaultButton unchanged.
QPushButton* SmallButton(QWidget* parent, const std::string& name, const std::string& caption,
                         const std::string& hint) {
    QPushButton* b = core::MakeNonDefaultButton(parent, name.c_str(), caption, hint);
    b->setFixedWidth(26);
    return b;
}

// The companions of a row grid beside it: "+" adds a row, "a" clears the grid, "d" the active row, "t"
// opens the value table of the active column, "<>" fits the columns.
enum GridButtons { kAddRow = 1, kClearAll = 2, kClearRow = 4, kValueTable = 8, kFitColumns = 16 };

// A row grid with its companion buttons (named "Button_" + number + the button's letter) in a row of
// `into`; returns the buttons' column so that a caller may add its own.
QVBoxLayout* AddRowGrid(QWidget* parent, QBoxLayout* into, QTableWidget*& grid, const char* gridName, int rows,
                        int columns, int fixedCols, const std::string& number, int buttons) {
    // The grid takes stretch 1 both in `into` and in its own row, so it gets the spare room and
    // the buttons' column keeps only its natural width. Example: number "212" with kAddRow |
    // kClearAll | kClearRow | kValueTable gives Button_212, Button_212a, Button_212d and
    // Button_212t. The fit button's name ends in "b" although its caption is "<>", as in
    // Button_242b.
    auto* h = new QHBoxLayout;
    into->addLayout(h, 1);
    grid = new QTableWidget(parent);
    grid->setObjectName(gridName);
    core::InitStringGrid(grid, rows, columns, 1, fixedCols);
    h->addWidget(grid, 1);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    h->addLayout(column);
    const std::string base = "Button_" + number;
    const struct {
        int kind;
        const char *suffix, *caption, *hint;
    } all[] = {
        {kAddRow, "", "+", "Aggiunge una riga alla tabella sottostante"},
        {kClearAll, "a", "a", "Cancella tutte le righe della tabella sottostante"},
        {kClearRow, "d", "d", "Cancella il contenuto della riga attiva"},
        {kValueTable, "t", "t", "Apre la tabella dei valori della colonna attiva"},
        {kFitColumns, "b", "<>",
         "Adatta la larghezza delle colonne al contenuto delle stesse nella tabella sottostante"},
    };
    // Each bit is tested on its own and the loop follows the table. The chosen buttons therefore
    // stand top to bottom as +, a, d, t, <>, whatever order the caller wrote the flags in, and a
    // bit not in the table adds nothing.
    for (const auto& b : all)
        if (buttons & b.kind) column->addWidget(SmallButton(parent, base + b.suffix, b.caption, b.hint));
    // The column is returned without a stretch. A caller adds its own buttons first, then the
    // stretch that keeps the column at the top, as BuildAttachmentBlock does with its file button.
    return column;
}

}  // namespace

TFormDocXml::TFormDocXml(QWidget* parent)
    : core::WindowDialog(
          parent, core::WindowFrame::Placed("FormDocXml").FitScreenHeight().HelpPage("vendite\\fattura_pa.html")) {
    setObjectName("TFormDocXml");
    setWindowTitle("Documento Elettronico in formato Xml");
    // The window's data are kept with the document as one "~"-list.
    core::ReserveCharacters(this, "~");
    // The order matters. BuildPages makes every control, and SetUpGridFamily and ConnectEvents
    // come after it because they work on those controls. m_built turns true only once all three
    // have run and the first size is set.
    BuildPages();
    SetUpGridFamily();
    ConnectEvents();
    resize(980, 720);
    m_built = true;
}

// Creates the edit and, when a label text is given, a label named "Label_" plus the edit's name:
// Ed_IT6 gets Label_Ed_IT6, and LabelOf finds it again by that name. A null member leaves the edit
// out of m_texts. A tag of 0 or less sets no tag on either the edit or its label, as with
// Ed_ProgrFile1. labelOut is written only when a label is made, so for an empty label text the
// caller's pointer stays as it was.
QLineEdit* TFormDocXml::DataEdit(QWidget* parent, const char* name, std::string EInvoiceFormData::*member, int tag,
                                 const std::string& label, QLabel** labelOut) {
    QLineEdit* e = core::MakeEdit(parent, name);
    if (member) m_texts.push_back({e, member});
    if (tag > 0) SetTag(e, tag);
    if (!label.empty()) {
        QLabel* l = core::MakeLabel(parent, ("Label_" + std::string(name)).c_str(), label);
        l->setBuddy(e);
        if (tag > 0) SetTag(l, tag);
        if (labelOut) *labelOut = l;
    }
    // Every edit made here sends its events to this window's eventFilter before the edit handles
    // them, and the other Data* helpers do the same for their controls.
    e->installEventFilter(this);
    return e;
}

// Follows the same pattern as DataEdit for a check box: a non-null member puts the pair in
// m_flags, and a positive tag is set. No label is made, because the caption is the box's own text.
QCheckBox* TFormDocXml::DataCheck(QWidget* parent, const char* name, bool EInvoiceFormData::*member,
                                  const std::string& caption, int tag) {
    QCheckBox* c = core::MakeCheck(parent, name, caption);
    if (member) m_flags.push_back({c, member});
    if (tag > 0) SetTag(c, tag);
    c->installEventFilter(this);
    return c;
}

// A closed list (NewCombo with false) whose value is kept as an index. The pair goes to m_indexes
// without the null check on the member that DataEdit and DataCheck make. The items are added in
// the order given.
QComboBox* TFormDocXml::DataCombo(QWidget* parent, const char* name, int EInvoiceFormData::*member,
                                  const std::vector<std::string>& items, int tag) {
    QComboBox* c = NewCombo(parent, name, false);
    for (const std::string& item : items) c->addItem(Q(item));
    // The long descriptions of the codes are read in the list that opens; closed, a choice shows as much
    // of its item as its place allows, so that it does not set the page's width.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(kChoiceMinimumLength);
    m_indexes.push_back({c, member});
    if (tag > 0) SetTag(c, tag);
    c->installEventFilter(this);
    return c;
}

// An editable combo (NewCombo with true): the listed items are offered, but any text can be typed,
// so its value is kept as a string in m_comboTexts rather than as an index. WatchTypedText is set
// on the combo's line edit, where the typing happens.
QComboBox* TFormDocXml::DataTextCombo(QWidget* parent, const char* name, std::string EInvoiceFormData::*member,
                                      const std::vector<std::string>& items, int tag) {
    QComboBox* c = NewCombo(parent, name, true);
    for (const std::string& item : items) c->addItem(Q(item));
    core::WatchTypedText(c->lineEdit());
    m_comboTexts.push_back({c, member});
    if (tag > 0) SetTag(c, tag);
    c->installEventFilter(this);
    return c;
}

// A labelled edit's label, found again by the name DataEdit gave it.
static QLabel* LabelOf(QWidget* parent, QLineEdit* edit) {
    // findChild searches every descendant of parent, so the label is found even inside a nested
    // box. An edit made without a label has none to find, and the result is null.
    return parent->findChild<QLabel*>("Label_" + edit->objectName());
}

// The four sheets are made without a parent, and addTab hands them to PageControl1. The tabs
// follow the order Dati, Errori, Xml, Testo, while the fourth keeps the object name TabSheet5_Txt.
void TFormDocXml::BuildPages() {
    auto* top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    top->addWidget(PageControl1, 1);

    TabSheet1_Test = new QWidget;
    TabSheet1_Test->setObjectName("TabSheet1_Test");
    TabSheet2_Err = new QWidget;
    TabSheet2_Err->setObjectName("TabSheet2_Err");
    TabSheet3_Xml = new QWidget;
    TabSheet3_Xml->setObjectName("TabSheet3_Xml");
    TabSheet5_Txt = new QWidget;
    TabSheet5_Txt->setObjectName("TabSheet5_Txt");
    PageControl1->addTab(TabSheet1_Test, "Dati");
    PageControl1->addTab(TabSheet2_Err, "Errori");
    PageControl1->addTab(TabSheet3_Xml, "Xml");
    PageControl1->addTab(TabSheet5_Txt, "Testo");

    // Runs after the sheets exist, because it lays out TabSheet1_Test. The other three sheets are
    // filled below.
    BuildDataPage();

    // Errori.
    {
        auto* v = new QVBoxLayout(TabSheet2_Err);
        Memo_Err = new QPlainTextEdit(TabSheet2_Err);
        Memo_Err->setObjectName("Memo_Err");
        // The list is read-only and unwrapped, so each line of text stays on one row and the view
        // scrolls sideways for long lines.
        Memo_Err->setReadOnly(true);
        Memo_Err->setLineWrapMode(QPlainTextEdit::NoWrap);
        v->addWidget(Memo_Err, 1);
        QHBoxLayout* row = Row(v);
        Button3 = core::MakeNonDefaultButton(TabSheet2_Err, "Button3", "Visualizza Specifiche Tecniche");
        Button4 = core::MakeNonDefaultButton(TabSheet2_Err, "Button4", "Stampa");
        Button_Mitt = core::MakeNonDefaultButton(TabSheet2_Err, "Button_Mitt", "Visualizza Dati Mittente");
        CheckBox_VsPgStr = core::MakeCheck(TabSheet2_Err, "CheckBox_VsPgStr", "Vis. pagina Strumenti");
        // The casts give the braced list a single element type, because a list that mixes
        // QPushButton* and QCheckBox* cannot be deduced as a std::initializer_list.
        for (QWidget* w : {static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4),
                           static_cast<QWidget*>(Button_Mitt), static_cast<QWidget*>(CheckBox_VsPgStr)})
            row->addWidget(w);
        row->addStretch(1);
    }
    // Xml.
    {
        auto* v = new QVBoxLayout(TabSheet3_Xml);
        JvTreeView1 = new QTreeWidget(TabSheet3_Xml);
        JvTreeView1->setObjectName("JvTreeView1");
        JvTreeView1->setHeaderHidden(true);
        // Uniform row heights let the view take every row's height from one row instead of
        // measuring each row.
        JvTreeView1->setUniformRowHeights(true);
        FillXmlTreeOnExpanding(JvTreeView1);
        v->addWidget(JvTreeView1, 1);
        QHBoxLayout* row = Row(v);
        Label_Xml = core::MakeLabel(TabSheet3_Xml, "Label_Xml", "");
        Edit_nfXml1 = core::MakeEdit(TabSheet3_Xml, "Edit_nfXml1");
        Edit_nfXml1->setReadOnly(true);
        Button_copy = core::MakeNonDefaultButton(TabSheet3_Xml, "Button_copy", "Copia percorso file Xml");
        CheckBox5 = core::MakeCheck(TabSheet3_Xml, "CheckBox5", "Espandi");
        // Espandi starts ticked, while the Html-copy box below starts clear.
        CheckBox5->setChecked(true);
        CheckBox1 =
            core::MakeCheck(TabSheet3_Xml, "CheckBox1", "Creare una copia visualizzabile della Fattura Elettronica (...Html)");
        Button1x = core::MakeNonDefaultButton(TabSheet3_Xml, "Button1x", "Leggi ");
        Button1x->hide();
        row->addWidget(Label_Xml);
        row->addWidget(Edit_nfXml1, 1);
        row->addWidget(Button_copy);
        QHBoxLayout* row2 = Row(v);
        row2->addWidget(CheckBox5);
        row2->addWidget(CheckBox1);
        row2->addWidget(Button1x);
        row2->addStretch(1);
    }
    // Testo.
    {
        auto* v = new QVBoxLayout(TabSheet5_Txt);
        Memo1 = new QPlainTextEdit(TabSheet5_Txt);
        Memo1->setObjectName("Memo1");
        Memo1->setReadOnly(true);
        // Like the error list, the text view is read-only and does not wrap, so each line of the
        // file stays one row.
        Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        v->addWidget(Memo1, 1);
        QHBoxLayout* row = Row(v);
        Button5 = core::MakeNonDefaultButton(TabSheet5_Txt, "Button5", "Specifiche Tecniche");
        Button6 = core::MakeNonDefaultButton(TabSheet5_Txt, "Button6", "Stampa ");
        auto* group = core::MakeGroup(TabSheet5_Txt, "GroupBox_Riga", " Visualizza la riga ... ");
        auto* g = new QHBoxLayout(group);
        // The line to show starts at 1, within 0 to 99999999. Label2 beside it takes the rest of
        // the group's width through stretch 1.
        SpinEdit1 = core::MakeSpin(group, "SpinEdit1", 0, 99999999);
        SpinEdit1->setValue(1);
        Label2 = core::MakeLabel(group, "Label2", "");
        // A line of the file may be megabytes long (an attachment): the label shows what fits, and never
        // widens the window to hold it.
        Label2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        g->addWidget(SpinEdit1);
        g->addWidget(Label2, 1);
        row->addWidget(Button5);
        row->addWidget(Button6);
        row->addWidget(group, 1);
    }
    // Bottom bar.
    auto* bar = new QHBoxLayout;
    top->addLayout(bar);
    BitBtn1 = core::MakeNonDefaultButton(this, "BitBtn1", "Crea doc. Xml");
    Button_Dett = core::MakeNonDefaultButton(this, "Button_Dett", "&Dettaglio");
    Button_StXml = core::MakeNonDefaultButton(this, "Button_StXml", "Anteprima");
    Button_Salva = core::MakeNonDefaultButton(this, "Button_Salva", "Salva doc.");
    Button_ApriCart = core::MakeNonDefaultButton(this, "Button_ApriCart", "Cartella");
    Button_contr1 = core::MakeNonDefaultButton(this, "Button_contr1", "Controlla Xml");
    Button_Firma = core::MakeNonDefaultButton(this, "Button_Firma", "Firma digitale");
    JvXPButton4 = core::MakeNonDefaultButton(this, "JvXPButton4", "Calcolatrice", "Calcolatrice");
    BitBtn2 = core::MakeNonDefaultButton(this, "BitBtn2", "Chiudi");
    JvXPButton1 = core::MakeNonDefaultButton(this, "JvXPButton1", "Guida");
    for (QPushButton* b : {BitBtn1, Button_Dett, Button_StXml, Button_Salva, Button_ApriCart, Button_contr1,
                           Button_Firma, JvXPButton4})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(BitBtn2);
    bar->addWidget(JvXPButton1);
}

// The page is Label19, then the scroll box with stretch 1, then the fixed-height RichEdit_Test
// below it, outside the scrolling. Panel5_Test is made inside a holder widget shown by the scroll
// box, and with widgetResizable false the box does not resize the holder to its viewport. The
// blocks stack top to bottom in the order added, with 2 pixels between them and a final stretch.
void TFormDocXml::BuildDataPage() {
    auto* v = new QVBoxLayout(TabSheet1_Test);
    Label19 = core::MakeLabel(TabSheet1_Test, "Label19", "Dati aggiuntivi relativi al documento elettronico  ");
    v->addWidget(Label19);
    ScrollBox1 = new QScrollArea(TabSheet1_Test);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setWidgetResizable(false);
    v->addWidget(ScrollBox1, 1);
    auto* holder = new QWidget;
    holder->setObjectName("ScrollBox1Holder");
    Panel5_Test = NewPanel(holder, "Panel5_Test");
    auto* p = new QVBoxLayout(Panel5_Test);
    p->setSpacing(2);
    p->addWidget(BuildRecipientBlock());
    p->addWidget(BuildDocumentBlock());
    p->addWidget(BuildWithholdingBlock());
    p->addWidget(Build2110Block());

    // The five linked-document grids, work progress and delivery notes.
    struct Linked {
        const char *panel, *box, *grid;
        const char* caption;
        QFrame** frame;
        QCheckBox** check;
        bool EInvoiceFormData::*member;
        QTableWidget** table;
        int columns, number;
    };
    // Five grids have 7 columns, the 217 grid has 1 and the 218 grid has 3. All of them start with
    // 3 rows, set by BuildGridBlock.
    const Linked linked[] = {
        {"Panel_212", "CheckBox_212", "StringGrid_212", "Dati Ordine di Acquisto", &Panel_212, &CheckBox_212,
         &EInvoiceFormData::CheckBox_212, &StringGrid_212, 7, 212},
        {"Panel_213", "CheckBox_213", "StringGrid_213", "Dati Contratto", &Panel_213, &CheckBox_213,
         &EInvoiceFormData::CheckBox_213, &StringGrid_213, 7, 213},
        {"Panel_214", "CheckBox_214", "StringGrid_214", "Dati Convenzione", &Panel_214, &CheckBox_214,
         &EInvoiceFormData::CheckBox_214, &StringGrid_214, 7, 214},
        {"Panel_215", "CheckBox_215", "StringGrid_215", "Dati Ricezione", &Panel_215, &CheckBox_215,
         &EInvoiceFormData::CheckBox_215, &StringGrid_215, 7, 215},
        {"Panel_216", "CheckBox_216", "StringGrid_216",
         "Dati Fatture Collegate  (nei casi di Note di Credito o Fatture di conguaglio)", &Panel_216, &CheckBox_216,
         &EInvoiceFormData::CheckBox_216, &StringGrid_216, 7, 216},
        {"Panel_217", "CheckBox_217", "StringGrid_217", "Dati SAL", &Panel_217, &CheckBox_217,
         &EInvoiceFormData::CheckBox_217, &StringGrid_217, 1, 217},
        {"Panel_218", "CheckBox_218", "StringGrid_218", "Dati DdT", &Panel_218, &CheckBox_218,
         &EInvoiceFormData::CheckBox_218, &StringGrid_218, 3, 218},
    };
    // Only the 217 block gets an extra label above its grid. BuildGridBlock makes the check box
    // with core::MakeCheck, which joins no list, so the box is paired with its member in m_flags
    // here, after the block exists.
    for (const Linked& l : linked) {
        QWidget* extra = nullptr;
        if (l.number == 217) {
            Label_217 = core::MakeLabel(Panel5_Test, "Label_217", "Riferimento alla fase dello stato di avanzamento");
            extra = Label_217;
        }
        p->addWidget(BuildGridBlock(l.panel, *l.frame, *l.check, l.box, l.caption, *l.table, l.grid, l.columns, 0,
                                    l.number, extra));
        m_flags.push_back({*l.check, l.member});
    }
    p->addWidget(BuildTransportBlock());
    p->addWidget(BuildPaymentBlock());
    p->addWidget(BuildLineOptionsBlock());
    p->addWidget(BuildAttachmentBlock());
    p->addWidget(BuildIntermediaryBlock());
    p->addWidget(BuildParameterBlock());
    p->addStretch(1);
    // Every control is shown now: the page never gets narrower than all of them need, and the box
    // never narrower than the page (it scrolls the page up and down, never sideways).
    m_pageMinimumWidth = Panel5_Test->minimumSizeHint().width();
    // The width is measured after the last block is added, so every block counts. The box's
    // minimum is that width plus kPageSideSpace, and the holder goes into the box only after this.
    core::KeepScrolledPageWhole(ScrollBox1, m_pageMinimumWidth + kPageSideSpace);
    ScrollBox1->setWidget(holder);

    RichEdit_Test = new QTextEdit(TabSheet1_Test);
    RichEdit_Test->setObjectName("RichEdit_Test");
    RichEdit_Test->setReadOnly(true);
    RichEdit_Test->setFixedHeight(90);
    // The filter is on the viewport, not on the text edit itself, because in a scrolling widget
    // the viewport is what receives the mouse and paint events.
    RichEdit_Test->viewport()->installEventFilter(this);
    v->addWidget(RichEdit_Test);
}

// The client block is a bold label whose text starts empty, followed by two rows of fields. Only
// the controls made by DataEdit and DataCheck are bound to EInvoiceFormData. The "..." and "P"
// buttons, the send spin box, the two radios and CheckBox_Altre6x are not bound; the radios and
// CheckBox_Altre6x only pass their events to eventFilter.
QWidget* TFormDocXml::BuildRecipientBlock() {
    GroupBox4_Cess = core::MakeGroup(Panel5_Test, "GroupBox4_Cess", " Cliente/ Cessionario / Committente ");
    QWidget* g = GroupBox4_Cess;
    auto* v = new QVBoxLayout(g);
    v->setSpacing(2);
    Label_Cliente = core::MakeLabel(g, "Label_Cliente", "");
    QFont bold = Label_Cliente->font();
    bold.setBold(true);
    Label_Cliente->setFont(bold);
    v->addWidget(Label_Cliente);

    QHBoxLayout* r1 = Row(v);
    // Label_CodUf1 comes back through labelOut. The other labels are found again by LabelOf when
    // the row is laid out.
    Ed_CodUf1 = DataEdit(g, "Ed_CodUf1", &EInvoiceFormData::Ed_CodUf1, 114, "Codice Ufficio", &Label_CodUf1);
    Button_IndPA = core::MakeNonDefaultButton(g, "Button_IndPA", "...");
    Button_IndPA->setFixedWidth(30);
    Ed_ProgrFile1 = DataEdit(g, "Ed_ProgrFile1", &EInvoiceFormData::Ed_ProgrFile1, 0, "Progressivo file");
    Ed_ProgrFile1->setToolTip(Q("Indica il progressivo univoco del file, di tipo alfanumerico e di lunghezza "
                                "massima di 5 caratteri, valori ammessi [a-z], [A-Z], [0-9]. "));
    SpeedButton_PrFile = SmallButton(g, "SpeedButton_PrFile", "P", "Ricalcola il progressivo del file");
    Ed_NumInvio1 = DataEdit(g, "Ed_NumInvio1", &EInvoiceFormData::Ed_NumInvio1, 113, "Progressivo invio");
    // The field is read-only for typing, yet it is paired with its member in m_texts like the
    // editable fields.
    Ed_NumInvio1->setReadOnly(true);
    SpeedButton_Ninv = SmallButton(g, "SpeedButton_Ninv", "P", "Ricalcola il progressivo di invio");
    Label_Inv = core::MakeLabel(g, "Label_Inv", "Invio");
    // The send number ranges from 1 to 30.
    SpinEdit_Inv = core::MakeSpin(g, "SpinEdit_Inv", 1, 30);
    CheckBox_Altre6x = core::MakeCheck(g, "CheckBox_Altre6x", "Altri ...");
    CheckBox_Altre6x->installEventFilter(this);
    r1->addWidget(Labelled(g, Label_CodUf1, Ed_CodUf1));
    r1->addWidget(Button_IndPA, 0, Qt::AlignBottom);
    r1->addWidget(Labelled(g, LabelOf(g, Ed_ProgrFile1), Ed_ProgrFile1));
    r1->addWidget(SpeedButton_PrFile, 0, Qt::AlignBottom);
    r1->addWidget(Labelled(g, LabelOf(g, Ed_NumInvio1), Ed_NumInvio1));
    r1->addWidget(SpeedButton_Ninv, 0, Qt::AlignBottom);
    r1->addWidget(Labelled(g, Label_Inv, SpinEdit_Inv));
    r1->addWidget(CheckBox_Altre6x, 0, Qt::AlignBottom);
    r1->addStretch(1);

    QHBoxLayout* r2 = Row(v);
    RadioButton_UPA6 = NewRadio(g, "RadioButton_UPA6", "Fattura verso PA");
    RadioButton_Prv6 = NewRadio(g, "RadioButton_Prv6", "Fattura verso Privati");
    RadioButton_UPA6->installEventFilter(this);
    RadioButton_Prv6->installEventFilter(this);
    Ed_IT6 = DataEdit(g, "Ed_IT6", &EInvoiceFormData::Ed_IT6, 14111, "Paese");
    Ed_IT6->setMaximumWidth(50);
    CheckBox_Fis6 = DataCheck(g, "CheckBox_Fis6", &EInvoiceFormData::CheckBox_Fis6, "Persona Fisica", 14130);
    Ed_TitOnor6 = DataEdit(g, "Ed_TitOnor6", &EInvoiceFormData::Ed_TitOnor6, 14134, "Titolo Onorifico");
    Ed_NumEori6 = DataEdit(g, "Ed_NumEori6", &EInvoiceFormData::Ed_NumEori6, 14135, "Codice EORI");
    Ed_PecCl1 = DataEdit(g, "Ed_PecCl1", &EInvoiceFormData::Ed_PecCl1, 116, "pec");
    r2->addWidget(RadioButton_UPA6, 0, Qt::AlignBottom);
    r2->addWidget(RadioButton_Prv6, 0, Qt::AlignBottom);
    r2->addWidget(Labelled(g, LabelOf(g, Ed_IT6), Ed_IT6));
    r2->addWidget(CheckBox_Fis6, 0, Qt::AlignBottom);
    r2->addWidget(Labelled(g, LabelOf(g, Ed_TitOnor6), Ed_TitOnor6));
    r2->addWidget(Labelled(g, LabelOf(g, Ed_NumEori6), Ed_NumEori6));
    // The pec field takes stretch 1, so the row's spare width goes to it while the other fields
    // keep their natural widths.
    r2->addWidget(Labelled(g, LabelOf(g, Ed_PecCl1), Ed_PecCl1), 1);
    return g;
}

QWidget* TFormDocXml::BuildDocumentBlock() {
    GroupBox5_Doc = core::MakeGroup(Panel5_Test, "GroupBox5_Doc", " Documento ");
    QWidget* g = GroupBox5_Doc;
    auto* v = new QVBoxLayout(g);
    v->setSpacing(2);
    QHBoxLayout* r1 = Row(v);
    Cb_TipDoc4 = DataCombo(g, "Cb_TipDoc4", &EInvoiceFormData::Cb_TipDoc4, DocumentTypeItems, 2111);
    // The page grows with the system's fonts: the combo's width (32 average characters, 224 pixels with
    // the usual fonts) is what tells.
    Cb_TipDoc4->setFixedWidth(Cb_TipDoc4->fontMetrics().averageCharWidth() * 32);
    // Editable: the four listed codes are suggestions, and any other code can be typed.
    Cbt_Divisa4 = DataTextCombo(g, "Cbt_Divisa4", &EInvoiceFormData::Cbt_Divisa4, {"EUR", "USD", "GBP", "CZK"}, 2112);
    Label11 = core::MakeLabel(g, "Label11", "Divisa");
    CheckBox_Art73 = DataCheck(g, "CheckBox_Art73", &EInvoiceFormData::CheckBox_Art73, "Art. 73", 21112);
    CheckBox_BolVirt = DataCheck(g, "CheckBox_BolVirt", &EInvoiceFormData::CheckBox_BolVirt, "Bollo Virtuale", 2116);
    Ed_21161 = DataEdit(g, "Ed_21161", &EInvoiceFormData::Ed_21161, 21161, "N.Bollo");
    Ed_21162 = DataEdit(g, "Ed_21162", &EInvoiceFormData::Ed_21162, 21162, "Importo Bollo");
    // Not bound to EInvoiceFormData; only its events reach eventFilter.
    CheckBox_AltriDoc = core::MakeCheck(g, "CheckBox_AltriDoc", "Altri ...");
    CheckBox_AltriDoc->installEventFilter(this);
    r1->addWidget(Labelled(g, core::MakeLabel(g, "Label_TipDoc4", "Tipo Documento"), Cb_TipDoc4));
    r1->addWidget(Labelled(g, Label11, Cbt_Divisa4));
    r1->addWidget(CheckBox_Art73, 0, Qt::AlignBottom);
    r1->addWidget(CheckBox_BolVirt, 0, Qt::AlignBottom);
    r1->addWidget(Labelled(g, LabelOf(g, Ed_21161), Ed_21161));
    r1->addWidget(Labelled(g, LabelOf(g, Ed_21162), Ed_21162));
    r1->addWidget(CheckBox_AltriDoc, 0, Qt::AlignBottom);
    r1->addStretch(1);
    QHBoxLayout* r2 = Row(v);
    Ed_Causale = DataEdit(g, "Ed_Causale", &EInvoiceFormData::Ed_Causale, 21111, "Causale");
    // Built by hand rather than with AddRowGrid: 3 rows, 1 column, at least 70 pixels tall. Its
    // two buttons are therefore named Button_Causale and Button_CausaleA instead of following the
    // Button_<number> scheme.
    StringGrid_Causale = new QTableWidget(g);
    StringGrid_Causale->setObjectName("StringGrid_Causale");
    core::InitStringGrid(StringGrid_Causale, 3, 1, 1, 0);
    StringGrid_Causale->setMinimumHeight(70);
    // One column, the whole text of a reason: it fills the grid instead of a narrow column beside blank room.
    StringGrid_Causale->horizontalHeader()->setStretchLastSection(true);
    Button_Causale = SmallButton(g, "Button_Causale", "+", "Aggiunge una riga alla tabella sottostante");
    Button_CausaleA = SmallButton(g, "Button_CausaleA", "a", "Cancella tutte le righe della tabella sottostante");
    Ed_Rif_126 = DataEdit(g, "Ed_Rif_126", &EInvoiceFormData::Ed_Rif_126, 126, "Riferimento Amministrazione");
    auto* causale = new QVBoxLayout;
    causale->addWidget(LabelOf(g, Ed_Causale));
    causale->addWidget(Ed_Causale);
    causale->addWidget(StringGrid_Causale);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Button_Causale);
    buttons->addWidget(Button_CausaleA);
    buttons->addStretch(1);
    // The reason column gets stretch 3 against 1 for Riferimento Amministrazione. That field is
    // aligned to the top, so it sits level with the Causale label instead of being centered beside
    // the taller grid.
    r2->addLayout(causale, 3);
    r2->addLayout(buttons);
    r2->addWidget(Labelled(g, LabelOf(g, Ed_Rif_126), Ed_Rif_126), 1, Qt::AlignTop);
    return g;
}

// Both long code lists are capped at 380 pixels, and in each row the one with stretch 1 grows with
// the row only up to that cap.
QWidget* TFormDocXml::BuildWithholdingBlock() {
    Panel_RitAcc = NewPanel(Panel5_Test, "Panel_RitAcc");
    QWidget* g = Panel_RitAcc;
    auto* v = new QVBoxLayout(g);
    QHBoxLayout* r1 = Row(v);
    Label7 = core::MakeLabel(g, "Label7", "Tipo Ritenuta");
    Cb_TipRit4 = DataCombo(g, "Cb_TipRit4", &EInvoiceFormData::Cb_TipRit4, WithholdingTypeItems, 21151);
    Label8 = core::MakeLabel(g, "Label8", "Causale Pagamento");
    Cb_CasPag4 = DataCombo(g, "Cb_CasPag4", &EInvoiceFormData::Cb_CasPag4, PaymentReasonItems, 21154);
    Cb_CasPag4->setMaximumWidth(380);
    r1->addWidget(Labelled(g, Label7, Cb_TipRit4));
    r1->addWidget(Labelled(g, Label8, Cb_CasPag4), 1);
    QHBoxLayout* r2 = Row(v);
    Label9 = core::MakeLabel(g, "Label9", "Tipo Cassa");
    Cb_TpCas4 = DataCombo(g, "Cb_TpCas4", &EInvoiceFormData::Cb_TpCas4, PensionFundTypeItems, 21171);
    Cb_TpCas4->setMaximumWidth(380);
    Label10 = core::MakeLabel(g, "Label10", "Natura");
    Cb_EsCas4 = DataCombo(g, "Cb_EsCas4", &EInvoiceFormData::Cb_EsCas4, ExemptionNatureItems, 21176);
    Ed_RifAmm4 = DataEdit(g, "Ed_RifAmm4", &EInvoiceFormData::Ed_RifAmm4, 21177, "Riferimento Amministrazione");
    r2->addWidget(Labelled(g, Label9, Cb_TpCas4), 1);
    r2->addWidget(Labelled(g, Label10, Cb_EsCas4));
    r2->addWidget(Labelled(g, LabelOf(g, Ed_RifAmm4), Ed_RifAmm4));
    return g;
}

// Tags here repeat ones used elsewhere. CheckBox_2111 has 2111 like Cb_TipDoc4, Ed_21111 shares
// 21111 with Ed_Causale, Ed_21112 shares 21112 with CheckBox_Art73, and both controls here carry
// 2110. A tag alone therefore does not pick out one control.
QWidget* TFormDocXml::Build2110Block() {
    Panel_2110 = NewPanel(Panel5_Test, "Panel_2110");
    QWidget* g = Panel_2110;
    auto* v = new QVBoxLayout(g);
    v->setContentsMargins(4, 2, 4, 2);
    QHBoxLayout* r1 = Row(v);
    CheckBox_2110 = DataCheck(g, "CheckBox_2110", &EInvoiceFormData::CheckBox_2110, "Reverse charge", 2110);
    CheckBox_2111 = DataCheck(g, "CheckBox_2111", &EInvoiceFormData::CheckBox_2111,
                              "Fattura emessa da un autotrasportatore", 2111);
    r1->addWidget(CheckBox_2110);
    r1->addWidget(CheckBox_2111);
    r1->addStretch(1);
    QHBoxLayout* r2 = Row(v);
    Ed_2110 = DataEdit(g, "Ed_2110", &EInvoiceFormData::Ed_2110, 2110, "Norma di riferimento");
    Ed_21111 = DataEdit(g, "Ed_21111", &EInvoiceFormData::Ed_21111, 21111, "Numero Fattura");
    Ed_21112 = DataEdit(g, "Ed_21112", &EInvoiceFormData::Ed_21112, 21112, "Data Fattura");
    SpeedButton_21112 = SmallButton(g, "SpeedButton_21112", "...", "Consente l\x92inserimento facilitato della data");
    r2->addWidget(Labelled(g, LabelOf(g, Ed_2110), Ed_2110), 1);
    r2->addWidget(Labelled(g, LabelOf(g, Ed_21111), Ed_21111));
    r2->addWidget(Labelled(g, LabelOf(g, Ed_21112), Ed_21112));
    r2->addWidget(SpeedButton_21112, 0, Qt::AlignBottom);
    // Only the invoice date is watched as a date field; the rule and the number are plain text.
    core::WatchDateField(Ed_21112);
    return g;
}

// Each linked block is a frame holding a check box, an optional extra widget and a grid. The check
// box is made plain, routes its events to eventFilter, takes the grid number as its tag, and is
// not put in m_flags here. Every grid gets + and a, all but 217 get d, 212 to 216 also get t, and
// none gets <>. Example: 217 gives Button_217 and Button_217a, while 218 gives Button_218,
// Button_218a and Button_218d.
QFrame* TFormDocXml::BuildGridBlock(const char* panel, QFrame*& frame, QCheckBox*& box, const char* boxName,
                                    const std::string& caption, QTableWidget*& grid, const char* gridName, int columns,
                                    int fixedCols, int gridNumber, QWidget* extra) {
    frame = NewPanel(Panel5_Test, panel);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    box = core::MakeCheck(frame, boxName, caption);
    box->installEventFilter(this);
    SetTag(box, gridNumber);
    v->addWidget(box);
    if (extra) {
        // The extra widget was made with Panel5_Test as its parent, so it is moved into the frame
        // before being laid out there.
        extra->setParent(frame);
        v->addWidget(extra);
    }
    int buttons = kAddRow | kClearAll;
    if (gridNumber != 217) buttons |= kClearRow;
    if (gridNumber >= 212 && gridNumber <= 216) buttons |= kValueTable;
    // The stretch goes below the buttons, so they stay at the top of their column beside the grid.
    AddRowGrid(frame, v, grid, gridName, 3, columns, fixedCols, std::to_string(gridNumber), buttons)->addStretch(1);
    return frame;
}

// Three panels sit in one outer frame with no margins: transport, return and carrier. Each is a
// bound check box above a group box of fields. Several edits share a tag: the three pickup fields
// carry 2199 and the three delivery fields carry 21913.
QWidget* TFormDocXml::BuildTransportBlock() {
    Panel_219t = NewPanel(Panel5_Test, "Panel_219t");
    auto* outer = new QVBoxLayout(Panel_219t);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    Panel_219 = NewPanel(Panel_219t, "Panel_219");
    outer->addWidget(Panel_219);
    {
        auto* v = new QVBoxLayout(Panel_219);
        v->setContentsMargins(4, 2, 4, 2);
        CheckBox_219 = DataCheck(Panel_219, "CheckBox_219", &EInvoiceFormData::CheckBox_219, "Dati Trasporto", 219);
        v->addWidget(CheckBox_219);
        GroupBox_219 = core::MakeGroup(Panel_219, "GroupBox_219", "");
        v->addWidget(GroupBox_219);
        QWidget* g = GroupBox_219;
        auto* gv = new QVBoxLayout(g);
        QHBoxLayout* r1 = Row(gv);
        Ed_2192 = DataEdit(g, "Ed_2192", &EInvoiceFormData::Ed_2192, 2192, "Mezzo Trasporto");
        Ed_2193 = DataEdit(g, "Ed_2193", &EInvoiceFormData::Ed_2193, 2193, "Causale Trasporto");
        Ed_2194 = DataEdit(g, "Ed_2194", &EInvoiceFormData::Ed_2194, 2194, "Numero Colli");
        Ed_2195 = DataEdit(g, "Ed_2195", &EInvoiceFormData::Ed_2195, 2195, "Descrizione");
        for (QLineEdit* e : {Ed_2192, Ed_2193, Ed_2194, Ed_2195}) r1->addWidget(Labelled(g, LabelOf(g, e), e));
        QHBoxLayout* r2 = Row(gv);
        Ed_2196 = DataEdit(g, "Ed_2196", &EInvoiceFormData::Ed_2196, 2196, "Unit\xE0 Misura Peso");
        Ed_2197 = DataEdit(g, "Ed_2197", &EInvoiceFormData::Ed_2197, 2197, "Peso Lordo");
        Ed_2198 = DataEdit(g, "Ed_2198", &EInvoiceFormData::Ed_2198, 2198, "Peso Netto");
        Ed_21910 = DataEdit(g, "Ed_21910", &EInvoiceFormData::Ed_21910, 21910, "Data Inizio Trasporto");
        SpeedButton_21910 =
            SmallButton(g, "SpeedButton_21910", "...", "Consente l\x92inserimento facilitato della data");
        for (QLineEdit* e : {Ed_2196, Ed_2197, Ed_2198, Ed_21910}) r2->addWidget(Labelled(g, LabelOf(g, e), e));
        r2->addWidget(SpeedButton_21910, 0, Qt::AlignBottom);
        QHBoxLayout* r3 = Row(gv);
        Ed_2199d = DataEdit(g, "Ed_2199d", &EInvoiceFormData::Ed_2199d, 2199, "Data Ritiro");
        SpeedButton_2199 = SmallButton(g, "SpeedButton_2199", "...", "Consente l\x92inserimento facilitato della data");
        Ed_2199o = DataEdit(g, "Ed_2199o", &EInvoiceFormData::Ed_2199o, 2199, "Ora");
        Ed_2199m = DataEdit(g, "Ed_2199m", &EInvoiceFormData::Ed_2199m, 2199, "Min");
        Ed_21913d = DataEdit(g, "Ed_21913d", &EInvoiceFormData::Ed_21913d, 21913, "Data Consegna");
        SpeedButton_21913 =
            SmallButton(g, "SpeedButton_21913", "...", "Consente l\x92inserimento facilitato della data");
        Ed_21913o = DataEdit(g, "Ed_21913o", &EInvoiceFormData::Ed_21913o, 21913, "Ora");
        Ed_21913m = DataEdit(g, "Ed_21913m", &EInvoiceFormData::Ed_21913m, 21913, "Min");
        r3->addWidget(Labelled(g, LabelOf(g, Ed_2199d), Ed_2199d));
        r3->addWidget(SpeedButton_2199, 0, Qt::AlignBottom);
        r3->addWidget(Labelled(g, LabelOf(g, Ed_2199o), Ed_2199o));
        r3->addWidget(Labelled(g, LabelOf(g, Ed_2199m), Ed_2199m));
        r3->addWidget(Labelled(g, LabelOf(g, Ed_21913d), Ed_21913d));
        r3->addWidget(SpeedButton_21913, 0, Qt::AlignBottom);
        r3->addWidget(Labelled(g, LabelOf(g, Ed_21913o), Ed_21913o));
        r3->addWidget(Labelled(g, LabelOf(g, Ed_21913m), Ed_21913m));
        // The hour and minute fields are capped at 50 pixels, so the date fields beside them keep
        // their room.
        for (QLineEdit* e : {Ed_2199o, Ed_2199m, Ed_21913o, Ed_21913m}) e->setMaximumWidth(50);
    }

    Panel_21912 = NewPanel(Panel_219t, "Panel_21912");
    outer->addWidget(Panel_21912);
    {
        auto* v = new QVBoxLayout(Panel_21912);
        v->setContentsMargins(4, 2, 4, 2);
        CheckBox_21912 =
            DataCheck(Panel_21912, "CheckBox_21912", &EInvoiceFormData::CheckBox_21912, "Dati Reso", 21912);
        v->addWidget(CheckBox_21912);
        GroupBox_21912 = core::MakeGroup(Panel_21912, "GroupBox_21912", "");
        v->addWidget(GroupBox_21912);
        QWidget* g = GroupBox_21912;
        auto* gv = new QVBoxLayout(g);
        QHBoxLayout* r1 = Row(gv);
        Ed_21911 = DataEdit(g, "Ed_21911", &EInvoiceFormData::Ed_21911, 21911, "Tipo Resa");
        Ed_219121 = DataEdit(g, "Ed_219121", &EInvoiceFormData::Ed_219121, 219121, "Indirizzo");
        Ed_219122 = DataEdit(g, "Ed_219122", &EInvoiceFormData::Ed_219122, 219122, "N. Civico");
        r1->addWidget(Labelled(g, LabelOf(g, Ed_21911), Ed_21911));
        r1->addWidget(Labelled(g, LabelOf(g, Ed_219121), Ed_219121), 1);
        r1->addWidget(Labelled(g, LabelOf(g, Ed_219122), Ed_219122));
        QHBoxLayout* r2 = Row(gv);
        Ed_219123 = DataEdit(g, "Ed_219123", &EInvoiceFormData::Ed_219123, 219123, "CAP");
        Ed_219124 = DataEdit(g, "Ed_219124", &EInvoiceFormData::Ed_219124, 219124, "Comune");
        Ed_219125 = DataEdit(g, "Ed_219125", &EInvoiceFormData::Ed_219125, 219125, "Provincia");
        Ed_219126 = DataEdit(g, "Ed_219126", &EInvoiceFormData::Ed_219126, 219126, "Nazione");
        for (QLineEdit* e : {Ed_219123, Ed_219124, Ed_219125, Ed_219126}) r2->addWidget(Labelled(g, LabelOf(g, e), e));
    }

    Panel_2191 = NewPanel(Panel_219t, "Panel_2191");
    outer->addWidget(Panel_2191);
    {
        auto* v = new QVBoxLayout(Panel_2191);
        v->setContentsMargins(4, 2, 4, 2);
        CheckBox_2191 = DataCheck(Panel_2191, "CheckBox_2191", &EInvoiceFormData::CheckBox_2191, "Dati Vettore", 2191);
        v->addWidget(CheckBox_2191);
        GroupBox_2191 = core::MakeGroup(Panel_2191, "GroupBox_2191", "");
        v->addWidget(GroupBox_2191);
        QWidget* g = GroupBox_2191;
        auto* gv = new QVBoxLayout(g);
        QHBoxLayout* r1 = Row(gv);
        CheckBox_FisV = DataCheck(g, "CheckBox_FisV", &EInvoiceFormData::CheckBox_FisV, "Persona Fisica", 219113);
        Ed_RagSocV = DataEdit(g, "Ed_RagSocV", &EInvoiceFormData::Ed_RagSocV, 2191131, "Denominazione");
        Ed_NomeV = DataEdit(g, "Ed_NomeV", &EInvoiceFormData::Ed_NomeV, 2191132, "Nome");
        Ed_CognV = DataEdit(g, "Ed_CognV", &EInvoiceFormData::Ed_CognV, 2191133, "Cognome");
        Ed_TitV = DataEdit(g, "Ed_TitV", &EInvoiceFormData::Ed_TitV, 2191134, "Titolo");
        r1->addWidget(CheckBox_FisV, 0, Qt::AlignBottom);
        for (QLineEdit* e : {Ed_RagSocV, Ed_NomeV, Ed_CognV, Ed_TitV}) r1->addWidget(Labelled(g, LabelOf(g, e), e));
        QHBoxLayout* r2 = Row(gv);
        Ed_ITV = DataEdit(g, "Ed_ITV", &EInvoiceFormData::Ed_ITV, 2191111, "Paese");
        Ed_PivaV = DataEdit(g, "Ed_PivaV", &EInvoiceFormData::Ed_PivaV, 2191112, "Partita IVA");
        Ed_CodFiscV = DataEdit(g, "Ed_CodFiscV", &EInvoiceFormData::Ed_CodFiscV, 219112, "Codice Fiscale");
        Ed_EoriV = DataEdit(g, "Ed_EoriV", &EInvoiceFormData::Ed_EoriV, 2191135, "Codice EORI");
        Ed_21914 = DataEdit(g, "Ed_21914", &EInvoiceFormData::Ed_21914, 219114, "N. Licenza Guida");
        for (QLineEdit* e : {Ed_ITV, Ed_PivaV, Ed_CodFiscV, Ed_EoriV, Ed_21914})
            r2->addWidget(Labelled(g, LabelOf(g, e), e));
    }
    // These pairings go into m_exitFormats only after all the transport edits exist. The two
    // weights get 12, and the count, hours and minutes get 0.
    for (QLineEdit* e : {Ed_2197, Ed_2198}) m_exitFormats.push_back({e, 12});
    for (QLineEdit* e : {Ed_2194, Ed_2199o, Ed_2199m, Ed_21913o, Ed_21913m}) m_exitFormats.push_back({e, 0});
    // The three transport dates are watched as date fields, and each one has its own "..." button
    // beside it.
    for (QLineEdit* e : {Ed_21910, Ed_2199d, Ed_21913d}) core::WatchDateField(e);
    return Panel_219t;
}

// Label_24 is made without text and hidden, and GroupBox_24 takes the panel's spare height.
// CheckBox_Riporta and Button_242c join no binding list. This grid is the widest (4 rows by 22
// columns) and the only one with a fixed column, and it gets all five buttons: Button_242, 242a,
// 242d, 242t and 242b.
QWidget* TFormDocXml::BuildPaymentBlock() {
    Panel_24 = NewPanel(Panel5_Test, "Panel_24");
    auto* v = new QVBoxLayout(Panel_24);
    v->setContentsMargins(4, 2, 4, 2);
    CheckBox_24 = DataCheck(Panel_24, "CheckBox_24", &EInvoiceFormData::CheckBox_24, "Dati Pagamenti", 24);
    v->addWidget(CheckBox_24);
    Label_24 = core::MakeLabel(Panel_24, "Label_24");
    Label_24->setVisible(false);
    v->addWidget(Label_24);
    GroupBox_24 = core::MakeGroup(Panel_24, "GroupBox_24", "");
    v->addWidget(GroupBox_24, 1);
    QWidget* g = GroupBox_24;
    auto* gv = new QVBoxLayout(g);
    QHBoxLayout* r1 = Row(gv);
    Cb_TipoPag6 = DataCombo(g, "Cb_TipoPag6", &EInvoiceFormData::Cb_TipoPag6, PaymentTermsItems, 241);
    Cb_CondPag6 = DataCombo(g, "Cb_CondPag6", &EInvoiceFormData::Cb_CondPag6, PaymentMethodItems, 2422);
    CheckBox_Riporta = core::MakeCheck(g, "CheckBox_Riporta", "riporta");
    CheckBox_Riporta->setToolTip("Riporta la modalit\xE0 scelta nella riga attiva della tabella dei pagamenti");
    Button_242c = core::MakeNonDefaultButton(g, "Button_242c", "Importa scadenze",
                            "Importa le scadenze e i relativi importi presenti sul documento attivo");
    r1->addWidget(Labelled(g, core::MakeLabel(g, "Label_TipoPag6", "Condizioni di pagamento"), Cb_TipoPag6));
    r1->addWidget(Labelled(g, core::MakeLabel(g, "Label_CondPag6", "Modalit\xE0 di pagamento"), Cb_CondPag6));
    r1->addWidget(CheckBox_Riporta, 0, Qt::AlignBottom);
    r1->addWidget(Button_242c, 0, Qt::AlignBottom);
    r1->addStretch(1);
    AddRowGrid(g, gv, StringGrid_242, "StringGrid_242", 4, 22, 1, "242",
               kAddRow | kClearAll | kClearRow | kValueTable | kFitColumns)
        ->addStretch(1);
    return Panel_24;
}

// CheckBox_Dett is not bound and only passes its events to eventFilter. The other four controls in
// this block are bound.
QWidget* TFormDocXml::BuildLineOptionsBlock() {
    Panel_Dett = NewPanel(Panel5_Test, "Panel_Dett");
    QWidget* g = Panel_Dett;
    auto* v = new QVBoxLayout(g);
    v->setContentsMargins(4, 2, 4, 2);
    CheckBox_Dett = core::MakeCheck(g, "CheckBox_Dett", "Nel dettaglio documento ... ");
    CheckBox_Dett->installEventFilter(this);
    v->addWidget(CheckBox_Dett);
    QHBoxLayout* r1 = Row(v);
    Cb_EsigIva5 = DataCombo(g, "Cb_EsigIva5", &EInvoiceFormData::Cb_EsigIva5, VatChargeabilityItems, 22227);
    CheckBox_CodArt5 = DataCheck(g, "CheckBox_CodArt5", &EInvoiceFormData::CheckBox_CodArt5,
                                 "Riportare il codice articolo", 2213);
    Label_TipCod5 = core::MakeLabel(g, "Label_TipCod5", "Tipo codice");
    Cbt_TipCod5 =
        DataTextCombo(g, "Cbt_TipCod5", &EInvoiceFormData::Cbt_TipCod5, {"TARIC", "CPV", "EAN", "SSC"}, 22131);
    Ed_Rif_22115 = DataEdit(g, "Ed_Rif_22115", &EInvoiceFormData::Ed_Rif_22115, 22115, "Riferimento Amministrazione",
                            &Label35);
    // Renaming the label from Label_Ed_Rif_22115 to Label35 means LabelOf can no longer find it,
    // so the row uses the pointer returned through labelOut.
    Label35->setObjectName("Label35");
    r1->addWidget(Labelled(g, core::MakeLabel(g, "Label_EsigIva5", "Esigibilit\xE0 IVA"), Cb_EsigIva5));
    r1->addWidget(CheckBox_CodArt5, 0, Qt::AlignBottom);
    r1->addWidget(Labelled(g, Label_TipCod5, Cbt_TipCod5));
    r1->addWidget(Labelled(g, Label35, Ed_Rif_22115), 1);
    return g;
}

// The grid gets all five buttons, Button_25 through Button_25b. The file button then joins the
// same column before the stretch, so File... sits under <>.
QWidget* TFormDocXml::BuildAttachmentBlock() {
    Panel_25 = NewPanel(Panel5_Test, "Panel_25");
    auto* v = new QVBoxLayout(Panel_25);
    v->setContentsMargins(4, 2, 4, 2);
    CheckBox_25 = DataCheck(Panel_25, "CheckBox_25", &EInvoiceFormData::CheckBox_25, "Allegati", 25);
    v->addWidget(CheckBox_25);
    QVBoxLayout* buttons = AddRowGrid(Panel_25, v, StringGrid_25, "StringGrid_25", 3, 5, 0, "25",
                                      kAddRow | kClearAll | kClearRow | kValueTable | kFitColumns);
    Button_25_Sel = core::MakeNonDefaultButton(Panel_25, "Button_25_Sel", "File...", "Sceglie il file da allegare nella riga attiva");
    buttons->addWidget(Button_25_Sel);
    buttons->addStretch(1);
    return Panel_25;
}

QWidget* TFormDocXml::BuildIntermediaryBlock() {
    Panel_15_16 = NewPanel(Panel5_Test, "Panel_15_16");
    auto* v = new QVBoxLayout(Panel_15_16);
    v->setContentsMargins(4, 2, 4, 2);
    QHBoxLayout* top = Row(v);
    CheckBox_151 =
        DataCheck(Panel_15_16, "CheckBox_151", &EInvoiceFormData::CheckBox_151, "Dati Terzo Intermediario", 15);
    // The issuer choice is a three-item group laid out in three columns, tagged 16 and put in no
    // binding list. It sits beside CheckBox_151 and takes the row's spare width.
    RadioGroup_16 = new core::RadioGroup(" Soggetto Emittente ", Panel_15_16);
    RadioGroup_16->setObjectName("RadioGroup_16");
    RadioGroup_16->SetItems({"Cedente/Prestatore", "Committente", "Terzo Intermediario"});
    RadioGroup_16->SetColumns(3);
    SetTag(RadioGroup_16, 16);
    top->addWidget(CheckBox_151, 0, Qt::AlignTop);
    top->addWidget(RadioGroup_16, 1);
    GroupBox_15 = core::MakeGroup(Panel_15_16, "GroupBox_15", "");
    v->addWidget(GroupBox_15);
    QWidget* g = GroupBox_15;
    auto* gv = new QVBoxLayout(g);
    QHBoxLayout* r1 = Row(gv);
    CheckBox_15Fis = DataCheck(g, "CheckBox_15Fis", &EInvoiceFormData::CheckBox_15Fis, "Persona Fisica", 1513);
    Ed_15131_Den = DataEdit(g, "Ed_15131_Den", &EInvoiceFormData::Ed_15131_Den, 15131, "Denominazione");
    Ed_15132_Nome = DataEdit(g, "Ed_15132_Nome", &EInvoiceFormData::Ed_15132_Nome, 15132, "Nome");
    Ed_15133_Cogn = DataEdit(g, "Ed_15133_Cogn", &EInvoiceFormData::Ed_15133_Cogn, 15133, "Cognome");
    Ed_15134_Tit = DataEdit(g, "Ed_15134_Tit", &EInvoiceFormData::Ed_15134_Tit, 15134, "Titolo");
    r1->addWidget(CheckBox_15Fis, 0, Qt::AlignBottom);
    for (QLineEdit* e : {Ed_15131_Den, Ed_15132_Nome, Ed_15133_Cogn, Ed_15134_Tit})
        r1->addWidget(Labelled(g, LabelOf(g, e), e));
    QHBoxLayout* r2 = Row(gv);
    Ed_15111_IdP = DataEdit(g, "Ed_15111_IdP", &EInvoiceFormData::Ed_15111_IdP, 15111, "Paese");
    Ed_15112_Iva = DataEdit(g, "Ed_15112_Iva", &EInvoiceFormData::Ed_15112_Iva, 15112, "Partita IVA");
    Ed_1512_CodFisc = DataEdit(g, "Ed_1512_CodFisc", &EInvoiceFormData::Ed_1512_CodFisc, 1512, "Codice Fiscale");
    Ed_15135_Eori = DataEdit(g, "Ed_15135_Eori", &EInvoiceFormData::Ed_15135_Eori, 15135, "Codice EORI");
    for (QLineEdit* e : {Ed_15111_IdP, Ed_15112_Iva, Ed_1512_CodFisc, Ed_15135_Eori})
        r2->addWidget(Labelled(g, LabelOf(g, e), e));
    return Panel_15_16;
}

// None of these controls is made by a Data* helper, so none is paired with EInvoiceFormData, and
// only CheckBox_Parm passes its events to eventFilter. The save button is aligned left, so it
// keeps its natural width instead of spanning the panel.
QWidget* TFormDocXml::BuildParameterBlock() {
    Panel_Parm = NewPanel(Panel5_Test, "Panel_Parm");
    QWidget* g = Panel_Parm;
    auto* v = new QVBoxLayout(g);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(1);
    CheckBox_Parm = core::MakeCheck(g, "CheckBox_Parm", "Parametri ...");
    CheckBox_Parm->installEventFilter(this);
    CheckBox1_Parm = core::MakeCheck(g, "CheckBox1_Parm",
                              "Mantenere le attuali tabelle (Acquisti, Contratto, Convenzione) anche per i successivi "
                              "documenti inseriti");
    CheckBox2_Parm = core::MakeCheck(g, "CheckBox2_Parm",
                              "Mantenere l\x92"
                              "attuale tabella dei Pagamenti anche per i successivi documenti inseriti");
    CheckBox3_Parm = core::MakeCheck(g, "CheckBox3_Parm",
                              "Riporta nella fattura elettronica anche le righe dettaglio con la sola descrizione");
    CheckBox4_Parm = core::MakeCheck(g, "CheckBox4_Parm",
                              "Accorpa nella fattura elettronica le righe dettaglio con la sola descrizione");
    CheckBox5_Parm = core::MakeCheck(g, "CheckBox5_Parm",
                              "Per indicare lo sconto nel dettaglio del doc. XML utilizzare la percentuale invece "
                              "dell'importo");
    BitBtn_Parm = core::MakeNonDefaultButton(g, "BitBtn_Parm", "Salva Dati Fattura PA in Default");
    for (QWidget* w : {static_cast<QWidget*>(CheckBox_Parm), static_cast<QWidget*>(CheckBox1_Parm),
                       static_cast<QWidget*>(CheckBox2_Parm), static_cast<QWidget*>(CheckBox3_Parm),
                       static_cast<QWidget*>(CheckBox4_Parm), static_cast<QWidget*>(CheckBox5_Parm)})
        v->addWidget(w);
    v->addWidget(BitBtn_Parm, 0, Qt::AlignLeft);
    return g;
}

}  // namespace einvoice
