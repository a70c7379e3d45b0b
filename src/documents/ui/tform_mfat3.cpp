#include "documents/ui/tform_mfat3.h"

#include <set>
#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <functional>

#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/element_codes.h"
#include "archives/element_editor.h"
#include "archives/ui/tform_arnote.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/two_column_table.h"
#include "core/ui/grid_helpers.h"
#include "documents/editing_state.h"
#include "documents/line_articles.h"
#include "documents/line_helpers.h"
#include "documents/price_lists.h"
#include "documents/ui/question_answers.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat2.h"
#include "documents/ui/tform_sysfat_entry.h"
#include "archives/code_checks.h"
#include "archives/field_values.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "admin/ui/admin_entries.h"
#include "core/paths.h"
#include "documents/document_store.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_buffers.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/table_window.h"
#include "core/ui/text_viewer.h"
#include "core/required_hooks.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/ui/line_field_tables.h"
#include "archives/predefined_fields.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/due_date_codes.h"
#include "documents/line_editing.h"
#include "documents/lines_totals.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_ftdesc.h"
#include "documents/ui/tform_legtot.h"
#include "documents/ui/tform_stordett.h"
#include "platform/cp1252.h"
#include "printing/print_model.h"
#include "printing/ui/grid_print.h"

namespace documents {

namespace {

std::function<void(TFormMfat3&)> g_mfat3Driver;
bool g_windowOpen = false;  // the "IVA" box repaints the grid only while the window is open

Rec_TestFatt2v& H() { return CurrentDocumentHeader.REC; }

using core::MakeCheck;
using core::MakeEdit;
using core::MakeLabel;
using core::MakeNonDefaultButton;
std::string Fmt(int code, bool blankZero, double v) { return core::FormatNumber(code, blankZero, v); }
std::string Totals(double v) { return Fmt(core::DocumentTotalsFormatCode, false, v); }
std::string TotalsBlank(double v) { return Fmt(core::DocumentTotalsFormatCode, true, v); }

// Category kinds of the four category columns.
constexpr int CategoryKinds[4] = {6, 3, 4, 5};

bool IsClientSide() { return !IsPurchaseDocType(); }

// The name proposed for an item list: the document's own name (type prefix, year, series, number).
std::string ProposedItemListName() {
    return GetDocumentTypePrefix() + "_" + core::TwoDigits(CurrentDocumentYear % 100) + GetSeriesLetter() + "_" +
           std::to_string(CurrentDocumentNumber);
}

// The due-date codes table: the one of the counterpart archive's "Codice Scadenze" field, else the
// program's own.
std::string DueDateCodeTableName() {
    archives::RecArchivio* archive = IsClientSide() ? archives::ClientsArchive : archives::SuppliersArchive;
    if (archive) {
        const int field = archives::MapPredefinedField(*archive, 19);
        if (field >= 1 && field <= archive->Arita) {
            const std::string table = core::TrimBlanks(archive->DatiCampi[size_t(field)].NFTAB);
            if (!table.empty()) return table + ".tab";
        }
    }
    return "ScadFat1.tab";
}

}  // namespace

void SetMfat3TestDriver(std::function<void(TFormMfat3&)> driver) { g_mfat3Driver = std::move(driver); }

// ---------------------------------------------------------------- construction

TFormMfat3::TFormMfat3(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormMfat3");
    setWindowTitle("Dati dettaglio documento");
    resize(1000, 680);

    JvSg = new QTableWidget(this);
    JvSg->setObjectName("JvSg");
    core::InitStringGrid(JvSg, 2, LineGridColumns, 1, 1);
    JvSg->installEventFilter(this);
    JvSg->setContextMenuPolicy(Qt::CustomContextMenu);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    // ---- "Totali"
    auto* totali = new QWidget;
    totali->setObjectName("TabSheet_Totali");
    Label5 = MakeLabel(totali, "Label5");
    Label6 = MakeLabel(totali, "Label6");
    Label7 = MakeLabel(totali, "Label7");
    Label8 = MakeLabel(totali, "Label8");
    Label17 = MakeLabel(totali, "Label17", "Esente");
    Label18 = MakeLabel(totali, "Label18");
    Label53_RitAcc = MakeLabel(totali, "Label53_RitAcc");
    Label9 = MakeLabel(totali, "Label9");
    Label10 = MakeLabel(totali, "Label10");
    Label11 = MakeLabel(totali, "Label11");
    Label12 = MakeLabel(totali, "Label12");
    Label64 = MakeLabel(totali, "Label64");
    Label69 = MakeLabel(totali, "Label69");
    CheckBox_Iva = MakeCheck(totali, "CheckBox_Iva", "IVA");
    {
        auto* g = new QGridLayout(totali);
        g->addWidget(new QLabel("Imponibile"), 0, 0);
        g->addWidget(Label5, 1, 0);
        g->addWidget(new QLabel("Imposta"), 0, 1);
        g->addWidget(Label6, 1, 1);
        g->addWidget(Label17, 0, 2);
        g->addWidget(Label18, 1, 2);
        g->addWidget(new QLabel("Totale"), 0, 3);
        g->addWidget(Label7, 1, 3);
        g->addWidget(new QLabel("Sconti"), 0, 4);
        g->addWidget(Label8, 1, 4);
        g->addWidget(Label53_RitAcc, 1, 5);
        g->addWidget(CheckBox_Iva, 0, 6);
        g->addWidget(Label9, 2, 0);
        g->addWidget(Label11, 2, 1);
        g->addWidget(Label10, 2, 2);
        g->addWidget(Label12, 2, 3);
        g->addWidget(Label69, 2, 4, 1, 2);
        g->addWidget(Label64, 2, 6);
    }
    PageControl1->addTab(totali, "Totali");

    // ---- "Vari"
    auto* vari = new QWidget;
    vari->setObjectName("TabSheet_Vari");
    GroupBox_Tot = new QGroupBox(" Modifica Totali ", vari);
    GroupBox_Tot->setObjectName("GroupBox_Tot");
    CheckBox_blocca = MakeCheck(GroupBox_Tot, "CheckBox_blocca", "Blocca i Totali");
    CheckBox_1c = MakeCheck(GroupBox_Tot, "CheckBox_1c", "+0.01 su IVA");
    Edit5_imp = MakeEdit(GroupBox_Tot, "Edit5_imp");
    Edit6_iva = MakeEdit(GroupBox_Tot, "Edit6_iva");
    Edit7_tot = MakeEdit(GroupBox_Tot, "Edit7_tot");
    Label52_bloc = MakeLabel(GroupBox_Tot, "Label52_bloc");
    Label_ArrtoTot = MakeLabel(GroupBox_Tot, "Label_ArrtoTot", "sul totale documento");
    Edit_ArrtoTot = MakeEdit(GroupBox_Tot, "Edit_ArrtoTot");
    {
        auto* g = new QGridLayout(GroupBox_Tot);
        g->addWidget(CheckBox_blocca, 0, 0);
        g->addWidget(CheckBox_1c, 0, 1);
        g->addWidget(Label52_bloc, 0, 2, 1, 2);
        g->addWidget(new QLabel("Imp."), 1, 0);
        g->addWidget(Edit5_imp, 1, 1);
        g->addWidget(new QLabel("IVA"), 1, 2);
        g->addWidget(Edit6_iva, 1, 3);
        g->addWidget(new QLabel("Tot."), 1, 4);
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
    CheckBox_Crescente = MakeCheck(vari, "CheckBox_Crescente", "crescente");
    CheckBox_Crescente->setChecked(true);
    Button_Ordina = MakeNonDefaultButton(vari, "Button_Ordina", "Ordina");
    GroupBox5 = new QGroupBox(" Documenti collegati ", vari);
    GroupBox5->setObjectName("GroupBox5");
    Button_Vedi = MakeNonDefaultButton(GroupBox5, "Button_Vedi", "Visualizza");
    Button_DocPdf = MakeNonDefaultButton(GroupBox5, "Button_DocPdf", "Doc.PDF");
    Button_Allegato = MakeNonDefaultButton(GroupBox5, "Button_Allegato", "Inserisci allegato");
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
    PageControl1->addTab(vari, "Vari");

    // ---- "Scadenze"
    auto* scad = new QWidget;
    scad->setObjectName("TabSheet_Scadenze");
    Edit1 = MakeEdit(scad, "Edit1");
    Button_TabScad = MakeNonDefaultButton(scad, "Button_TabScad", "...");
    Label83_sc = MakeLabel(scad, "Label83_sc");
    Label78t2 = MakeLabel(scad, "Label78t2");
    RadioGroup_Rate = new RadioGroupBox("Calcolo rate", {"automatico", "manuale"}, 2, scad);
    RadioGroup_Rate->setObjectName("RadioGroup_Rate");
    RadioGroup_Rate->SetItemIndex(0);
    Button_Calcola = MakeNonDefaultButton(scad, "Button_Calcola", "Calcola");
    CheckBox_IvaPrimaRata = MakeCheck(scad, "CheckBox_IvaPrimaRata", "Inserire tutta l\x92imposta sulla prima rata");
    CheckBox_BloccaScad = MakeCheck(scad, "CheckBox_BloccaScad", "Blocca il ricalcolo delle scadenze");
    JvSg_scad = new QTableWidget(scad);
    JvSg_scad->setObjectName("JvSg_scad");
    core::InitStringGrid(JvSg_scad, 37, 4, 1, 1);
    core::SetGridCell(JvSg_scad, 0, 0, "Rata");
    core::SetGridCell(JvSg_scad, 0, 2, "Data");
    core::SetGridCell(JvSg_scad, 0, 3, "Importo");
    JvSg_scad->installEventFilter(this);
    {
        auto* g = new QGridLayout(scad);
        g->addWidget(new QLabel("Codice Scadenze"), 0, 0);
        g->addWidget(Edit1, 0, 1);
        g->addWidget(Button_TabScad, 0, 2);
        g->addWidget(Label83_sc, 0, 3);
        g->addWidget(RadioGroup_Rate, 1, 0, 1, 2);
        g->addWidget(Button_Calcola, 1, 2);
        g->addWidget(CheckBox_IvaPrimaRata, 2, 0, 1, 3);
        g->addWidget(CheckBox_BloccaScad, 3, 0, 1, 3);
        g->addWidget(Label78t2, 4, 0, 1, 3);
        g->addWidget(JvSg_scad, 0, 4, 5, 1);
    }
    PageControl1->addTab(scad, "Scadenze");

    // ---- "Testata 2"
    TabSheet_Test2 = new QWidget;
    TabSheet_Test2->setObjectName("TabSheet_Test2");
    JvSg_Dom = new QTableWidget(TabSheet_Test2);
    JvSg_Dom->setObjectName("JvSg_Dom");
    core::InitStringGrid(JvSg_Dom, 0, 2, 0, 0);
    JvSg_Dom->setHorizontalHeaderLabels({"Domanda", "Risposta"});
    Panel_Test2 = new QWidget(TabSheet_Test2);
    Panel_Test2->setObjectName("Panel_Test2");
    Button_ModDom = MakeNonDefaultButton(Panel_Test2, "Button_ModDom", "modifica domande");
    Button_DefDom = MakeNonDefaultButton(Panel_Test2, "Button_DefDom", "domande di default");
    Button_TabDom = MakeNonDefaultButton(Panel_Test2, "Button_TabDom", "Tabella");
    {
        auto* bar = new QHBoxLayout(Panel_Test2);
        for (QPushButton* b : {Button_TabDom, Button_ModDom, Button_DefDom}) bar->addWidget(b);
        bar->addStretch();
        auto* v = new QVBoxLayout(TabSheet_Test2);
        v->addWidget(Panel_Test2);
        v->addWidget(JvSg_Dom);
    }
    PageControl1->addTab(TabSheet_Test2, "Testata 2");

    // ---- "Parametri"
    auto* par = new QWidget;
    par->setObjectName("TabSheet_Parametri");
    CheckBox_ModImp = MakeCheck(par, "CheckBox_ModImp", "Quando si modifica l'importo ricalcolare ... ");
    RadioButton_ModImpPr = new QRadioButton("il Prezzo", par);
    RadioButton_ModImpPr->setObjectName("RadioButton_ModImpPr");
    RadioButton_ModImpSc = new QRadioButton("lo Sconto", par);
    RadioButton_ModImpSc->setObjectName("RadioButton_ModImpSc");
    CheckBox_Maiusc = MakeCheck(par, "CheckBox_Maiusc", "Trasforma in maiuscolo codice e descrizione digitata");
    CheckBox_CalTot = MakeCheck(par, "CheckBox_CalTot", "Calcola il totale complessivo che si avr\xE0 nella stampa");
    CheckBox_Nascondi = MakeCheck(par, "CheckBox_Nascondi", "Nascondi dati");
    {
        auto* g = new QGridLayout(par);
        g->addWidget(CheckBox_ModImp, 0, 0);
        g->addWidget(RadioButton_ModImpPr, 0, 1);
        g->addWidget(RadioButton_ModImpSc, 0, 2);
        g->addWidget(CheckBox_Maiusc, 1, 0, 1, 3);
        g->addWidget(CheckBox_CalTot, 2, 0, 1, 3);
        g->addWidget(CheckBox_Nascondi, 3, 0, 1, 3);
    }
    PageControl1->addTab(par, "Parametri");

    // ---- buttons
    BitBtn1 = MakeNonDefaultButton(this, "BitBtn1", "Chiudi");
    BitBtn5 = MakeNonDefaultButton(this, "BitBtn5", "Testata");
    BitBtn2 = MakeNonDefaultButton(this, "BitBtn2", "Testata 2");
    Button_Test2 = MakeNonDefaultButton(this, "Button_Test2", "Testata 2");
    Button_FtPa = MakeNonDefaultButton(this, "Button_FtPa", "Fattura PA");
    BitBtn3 = MakeNonDefaultButton(this, "BitBtn3", "Salva");
    BitBtn4 = MakeNonDefaultButton(this, "BitBtn4", "Stampa");
    BitBtn6 = MakeNonDefaultButton(this, "BitBtn6", "Help");
    Panel_Reso = MakeLabel(this, "Panel_Reso");
    Panel_Reso->setVisible(false);

    BuildMenus();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn5, BitBtn2, Button_Test2, Button_FtPa}) buttons->addWidget(b);
    buttons->addWidget(Panel_Reso);
    buttons->addStretch();
    for (QPushButton* b : {BitBtn6, BitBtn4, BitBtn3, BitBtn1}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(ToolBar1);
    layout->addWidget(JvSg, 3);
    layout->addWidget(PageControl1, 2);
    layout->addLayout(buttons);

    // ---- events
    connect(BitBtn1, &QPushButton::clicked, this, [this] { LeaveWith(-10); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { LeaveWith(-2); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { LeaveWith(-1); });
    connect(Button_FtPa, &QPushButton::clicked, this, [this] { LeaveWith(1); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { LeaveWith(10); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { LeaveWith(30); });
    connect(Button_Test2, &QPushButton::clicked, this, [this] {
        const int i = PageControl1->indexOf(TabSheet_Test2);
        if (PageControl1->isTabVisible(i)) PageControl1->setCurrentIndex(i);
    });
    connect(BitBtn6, &QPushButton::clicked, this, [] {
        switch (CurrentDocumentType) {
        case 1: case 30: core::ShowContextHelp("vendite\\test3_fatture.html"); break;
        case 2: core::ShowContextHelp("vendite\\test3_ddt.html"); break;
        case 3: core::ShowContextHelp("vendite\\test3_ordini.html"); break;
        case 4: core::ShowContextHelp("vendite\\test3_preventivi.html"); break;
        case 5: core::ShowContextHelp("acquisti\\test3_fat_ac.html"); break;
        case 6: core::ShowContextHelp("acquisti\\test3_ddt_ac.html"); break;
        default: core::ShowContextHelp("acquisti\\test3_ord_forn.html"); break;
        }
    });
    auto lockClicked = [this] {
        if (CheckBox_blocca->isChecked())
            H().TpBloccaTot = 1;
        else if (CheckBox_1c->isChecked())
            H().TpBloccaTot = VatCentAdjust ? 2 : 3;
        else
            H().TpBloccaTot = 0;
        ShowTotalsAndRowInfo(true);
        ApplyTotalsLockLabels();
    };
    connect(CheckBox_blocca, &QCheckBox::clicked, this, lockClicked);
    connect(CheckBox_1c, &QCheckBox::clicked, this, lockClicked);
    for (QLineEdit* e : {Edit5_imp, Edit6_iva, Edit7_tot}) {
        connect(e, &QLineEdit::editingFinished, this, [e] {
            e->setText(platform::ToQt(
                core::ReformatNumberText(platform::FromQt(e->text()), core::DocumentTotalsFormatCode, false)));
        });
    }
    connect(Edit_ArrtoTot, &QLineEdit::editingFinished, this, [this] { ApplyRounding(); });
    connect(Button_Ordina, &QPushButton::clicked, this, [this] { SortLines(RadioGroup_Ordina->ItemIndex()); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { ApplyVatFirstBox(); });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        ComputeInstalments(true, false);
        ApplyCalcButton();
        ApplyVatFirstBox();
    });
    connect(RadioGroup_Rate, &RadioGroupBox::Changed, this, [this] {
        ApplyCalcButton();
        ComputeInstalments(true, false);
    });
    connect(Button_Calcola, &QPushButton::clicked, this, [this] { ComputeInstalments(true, true); });
    connect(CheckBox_IvaPrimaRata, &QCheckBox::clicked, this, [this] { ComputeInstalments(false, false); });
    connect(CheckBox_BloccaScad, &QCheckBox::clicked, this, [this] { ComputeInstalments(true, false); });
    connect(Button_TabScad, &QPushButton::clicked, this, [this] {
        std::string picked;
        core::PickValueFromTable("Codice Scadenze", "Codice", DueDateCodeTableName(), platform::FromQt(Edit1->text()),
                                 true, true, true, 0, picked);
        if (core::TablePickConfirmed) {
            Edit1->setText(platform::ToQt(picked));
            Label83_sc->setText(platform::ToQt(core::TablePickValue));
        }
        ComputeInstalments(true, false);
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->tabText(index) == "Scadenze") ShowDueDateCodeName();
    });
    connect(Button_ModDom, &QPushButton::clicked, this, [this] {
        for (int r = 0; r < JvSg_Dom->rowCount(); ++r)
            if (QTableWidgetItem* item = JvSg_Dom->item(r, 0)) item->setFlags(item->flags() | Qt::ItemIsEditable);
        Button_ModDom->setEnabled(false);
    });
    connect(Button_DefDom, &QPushButton::clicked, this, [this] { SetDefaultLinesQuestions(); });
    connect(Button_TabDom, &QPushButton::clicked, this, [this] { PickLinesQuestionAnswer(); });
    connect(JvSg_Dom, &QTableWidget::cellDoubleClicked, this, [this] { PickLinesQuestionAnswer(); });
    JvSg_Dom->installEventFilter(this);
    auto optionClicked = [this] {
        RadioButton_ModImpPr->setVisible(CheckBox_ModImp->isChecked());
        RadioButton_ModImpSc->setVisible(CheckBox_ModImp->isChecked());
        ApplyTotalsLockLabels();
        ShowTotalsAndRowInfo(true);
    };
    connect(CheckBox_ModImp, &QCheckBox::clicked, this, optionClicked);
    connect(CheckBox_CalTot, &QCheckBox::clicked, this, optionClicked);
    connect(CheckBox_Iva, &QCheckBox::clicked, this, [this] {
        if (g_windowOpen) JvSg->viewport()->update();
    });
    connect(JvSg, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_updatingGrid) return;
        if (row != LineInfoRow) ShowRowInfo();
        ShowDescriptionLength();
    });
    connect(JvSg, &QTableWidget::cellChanged, this, [this](int, int column) {
        if (m_updatingGrid) return;
        if (LineColumnAt(column) == LcDescription) ShowDescriptionLength();
    });
    connect(JvSg, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        const int c = LineColumnAt(column);
        if (!DocumentIsEditable() || row < 1) return;
        int predefined = 0;
        if (c == LcVat) predefined = 5;
        else if (c == LcUnit) predefined = 4;
        else if (c >= LcCategory1 && c <= LcCategory4) predefined = 16 + (c - LcCategory1);
        else if (c >= LcExtra1 && c <= LcExtra6) predefined = 73 + (c - LcExtra1);
        if (predefined == 0) return;
        const std::string current = Cell(row, c);
        std::string title = core::GridCell(JvSg, 0, column);
        if (!title.empty() && title[0] == '*') title.erase(0, 1);  // the Enter-stop mark is not part of it
        const std::string picked = PickArticleFieldTableValue(title, current, predefined);
        if (!core::TablePickConfirmed || picked.empty()) return;
        SetCell(row, c, picked);
        CommitLineCell(row, column);
        if (c == LcVat) ShowTotalsAndRowInfo(true);
    });
}

void TFormMfat3::BuildMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    auto action = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> f,
                         const QKeySequence& key = {}) {
        auto* a = menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        // A command works on the grid with the text still in an open cell editor.
        connect(a, &QAction::triggered, this, [this, f] {
            core::FinishGridEdits(this);
            f();
        });
        return a;
    };
    auto tool = [this](const char* name, const QString& caption, std::function<void()> f) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setText(caption);
        ToolBar1->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, f] {
            core::FinishGridEdits(this);
            f();
        });
        return b;
    };
    QMenu* file = MainMenu1->addMenu("&File");
    action(file, "SalvaEsci1", "Salva ed &Esci", [this] { LeaveWith(10); });
    action(file, "SalvaStampa1", "Salva e &Stampa", [this] { LeaveWith(30); }, QKeySequence(Qt::Key_F4));
    SalvaNuovo1 = action(file, "SalvaNuovo1", "Salva come Nuovo Doc.", [this] {
        DocumentSaveVariant = 1;
        LeaveWith(10);
    });
    SalvaAltroBollettario1 = action(file, "SalvaAltroBollettario1", "Salva su altro Bollettario", [this] {
        DocumentSaveVariant = 2;
        LeaveWith(10);
    });
    action(file, "StampaBozza1", "Stampa Bozza", [this] { PrintDraft(); });
    action(file, "AnnullaEsci1", "&Annulla ed Esci", [this] { LeaveWith(-10); });

    QMenu* lines = MainMenu1->addMenu("&Righe");
    auto copy = [this] { CopyLinesToFile(false); };
    auto add = [this] { CopyLinesToFile(true); };
    auto paste = [this] { PasteLinesFromFile(); };
    auto del = [this] { DeleteLine(); };
    auto ins = [this] { InsertEmptyLine(); };
    auto clear = [this] {
        if (core::ConfirmDeleteAllLines()) ClearLineGrid();
    };
    auto assign = [this] { AssignDocumentTotal(); };
    auto longDesc = [this] {
        EditLongLineDescription(false, {});
        ShowDescriptionLength();
    };
    auto unlock = [this] { UnlockDocument(); };
    auto gift = [this] { ToggleGiftMark(); };
    auto table = [this] { PickDescriptionFromTable(); };
    auto calc = [this] { CalculatorForCell(); };
    auto anag = [this] {
        archives::RecArchivio* archive = IsClientSide() ? archives::ClientsArchive : archives::SuppliersArchive;
        if (archive)
            for (archives::ELEM* e = archive->PE; e; e = e->Psucc)
                if (e->CodiceInt == CurrentRecipientCode) {
                    archives::EditArchiveElement(archive, e, archives::EditorView);
                    break;
                }
        LoadCounterpartVatSetting();
    };
    action(lines, "CopiaRighe1", "Copia tutte le righe su", copy);
    action(lines, "AggiungiRighe1", "Aggiungi tutte le righe su", add);
    action(lines, "IncollaDa1", "Incolla da", paste);
    action(lines, "CancellaRiga1", "Cancella riga", del);
    action(lines, "InserisciRiga1", "Inserisci riga", ins);
    action(lines, "AzzeraTutto1", "Azzera tutto", clear);
    AssegnaTotale1 = action(lines, "AssegnaTotale1", "Assegna il totale uguale a ...", assign,
                            QKeySequence(Qt::CTRL | Qt::Key_U));
    action(lines, "DescrizioneLunga1", "Digita descrizione lunga", longDesc, QKeySequence(Qt::Key_F8));
    SbloccaDocumento1 = action(lines, "SbloccaDocumento1", "Sblocca il documento", unlock);
    action(lines, "InvertiQuantita1", "Inverti Quantità", [this] { InvertQuantities(); });
    N5 = lines->addSeparator();
    SegnaTogliOmaggio1 = action(lines, "SegnaTogliOmaggio1", "Segna/Togli Omaggio", gift,
                                QKeySequence(Qt::CTRL | Qt::Key_O));
    action(lines, "TabellaDescrizioni1", "Tabella delle Descrizioni", table, QKeySequence(Qt::CTRL | Qt::Key_T));
    action(lines, "Calcolatrice1", "&Calcolatrice", calc);

    QMenu* docs = MainMenu1->addMenu("&Documento");
    action(docs, "InserisciFile1", "Inserisci File Collegato al Documento", [this] { AttachFileToDocument(); });
    action(docs, "CancellaFile1", "Cancella File Collegato al Documento", [this] { DetachFileFromDocument(); });
    FileCollegato1 = action(docs, "FileCollegato1", "File Collegato al Documento",
                            [this] { core::OpenWithShell(AttachedFilePath()); });
    PdfPrecedente1 = action(docs, "PdfPrecedente1", "Pdf Creato in Precedenza",
                            [this] { core::OpenWithShell(EarlierPdfPath()); });
    AnagraficaCliente1 = action(docs, "Cliente1", "Anagrafica Cliente", anag);
    LogDocumenti1 = action(docs, "LogDocumenti1", "Log Documenti", [this] { ShowDocumentLogOrHistory(true); });
    StoricoDettaglio1 = action(docs, "StoricoDettaglio1", "Storico del Dettaglio Documento",
                               [this] { ShowDocumentLogOrHistory(false); });
    action(docs, "Parametri1", "&Parametri", [this] { EditLinesParameters(); });
    action(docs, "AggiornaDomande1", "Aggiorna &Domande Testata", [this] { RefreshQuestionsFromPrintModel(); });
    action(lines, "Trova1", "Trova", [this] { FindInLines(true); }, QKeySequence(Qt::CTRL | Qt::Key_F));
    action(lines, "TrovaSucc1", "Trova succ.", [this] { FindInLines(false); }, QKeySequence(Qt::Key_F3));
    action(PopupMenu1, "TrovaSuccessivo1", "Trova successivo", [this] { FindInLines(false); });
    action(lines, "CreaArticoli1", "Crea articoli nuovi", [this] { MarkNewArticles(true, true); });
    action(docs, "SalvaLarghezza1", "Salva Larghezza Colonne",
           [this] { core::SaveGridColumnWidths(JvSg, "Mfat3"); });
    action(docs, "DefaultLarghezza1", "Default Larghezza Colonne", [this] { SizeLineGridColumns(true); });

    tool("ToolButton_Copia", "Copia", copy);
    tool("ToolButton_Incolla", "Incolla", paste);
    tool("ToolButton_Cancella", "Cancella", del);
    tool("ToolButton_Riga", "Riga", ins);
    tool("ToolButton_Azzera", "Azzera", clear);
    ToolButton_Tot = tool("ToolButton_Tot", "Tot", assign);
    tool("ToolButton_Lunga", "Lunga", longDesc);
    ToolButton_Sblocca = tool("ToolButton_Sblocca", "Sblocca", unlock);
    ToolButton_Omg = tool("ToolButton_Omg", "Omg", gift);
    tool("ToolButton_Tab", "Tab", table);
    tool("ToolButton_Calc", "Calc", calc);
    ToolButton_Anag = tool("ToolButton_Anag", "Anag", anag);
    ToolButton_Stampa = tool("ToolButton_Stampa", "Stampa", [this] { LeaveWith(30); });

    action(PopupMenu1, "CopiaRighe2", "Copia tutte le righe su", copy);
    action(PopupMenu1, "AggiungiRighe2", "Aggiungi tutte le righe su", add);
    action(PopupMenu1, "IncollaDa2", "Incolla da", paste);
    DigitaFinoA1 = action(PopupMenu1, "DigitaFinoA1", "Digita fino a ...", [this] {
        TypeUpToColumn = CurrentGridColumn();
        SetupLineGridHeader();
    });
    connect(JvSg, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        DigitaFinoA1->setText(QString("Digita fino a \"%1\"")
                                  .arg(platform::ToQt(core::GridCell(JvSg, 0, CurrentGridColumn()))));
        PopupMenu1->popup(JvSg->viewport()->mapToGlobal(p));
    });
    connect(Button_Allegato, &QPushButton::clicked, this, [this] { AttachFileToDocument(); });
    connect(Button_Vedi, &QPushButton::clicked, this, [this] { core::OpenWithShell(AttachedFilePath()); });
    connect(Button_DocPdf, &QPushButton::clicked, this, [this] { core::OpenWithShell(EarlierPdfPath()); });
}

// ---------------------------------------------------------------- cells

int TFormMfat3::CurrentRow() const { return JvSg->currentRow(); }
int TFormMfat3::CurrentGridColumn() const { return JvSg->currentColumn(); }
void TFormMfat3::SetCurrentCell(int row, int gridColumn) { JvSg->setCurrentCell(row, gridColumn); }

std::string TFormMfat3::Cell(int row, int lineColumn) const { return core::GridCell(JvSg, row, LinePos(lineColumn)); }
void TFormMfat3::SetCell(int row, int lineColumn, const std::string& text) {
    const bool was = m_updatingGrid;
    m_updatingGrid = true;
    core::SetGridCell(JvSg, row, LinePos(lineColumn), text);
    m_updatingGrid = was;
}

int TFormMfat3::LineColumnAt(int gridColumn) const {
    for (int c = 1; c <= LineColumnMax; ++c)
        if (LinePos(c) == gridColumn) return c;
    return 0;
}

double TFormMfat3::Number(const std::string& text, int typeCode, bool& failed) const {
    bool bad = false;
    const double v = core::TextToFloatChecked(text, typeCode, bad);
    if (bad) failed = true;
    return v;
}

int TFormMfat3::LastUsedLineRow() const {
    for (int r = JvSg->rowCount() - 1; r >= 1; --r)
        if (!core::IsBlank(Cell(r, LcCode)) || !core::IsBlank(Cell(r, LcDescription))) return r;
    return 0;
}

bool TFormMfat3::ReportTooManyVatCodesInGrid() const {
    std::vector<VatSummaryUse> uses;
    bool failed = false;  // an unreadable number counts as 0, as when the lines are read back
    for (int r = 1; r <= LastUsedLineRow(); ++r)
        uses.push_back({Number(Cell(r, LcQuantity), core::QuantityFormatCode, failed),
                        Number(Cell(r, LcPrice), GetPriceFormatCode(), failed),
                        Number(Cell(r, LcVat), core::PositivePercentFormatCode, failed)});
    return ReportTooManyVatCodes(uses, H());
}

void TFormMfat3::PrepareLineGridRows(int lines) {
    const int wanted = lines + (MoreInitialLines ? 601 : 101);
    if (JvSg->rowCount() < wanted) JvSg->setRowCount(wanted);
    core::RefreshGridFixedCells(JvSg);
}

void TFormMfat3::RenumberRows() {
    const bool was = m_updatingGrid;
    m_updatingGrid = true;
    for (int r = 1; r < JvSg->rowCount(); ++r) core::SetGridCell(JvSg, r, 0, std::to_string(r));
    m_updatingGrid = was;
}

void TFormMfat3::SetupLineGridHeader() {
    const bool purchase = IsPurchaseDocType();
    std::array<std::string, LineColumnMax + 1> captions;
    captions[LcCode] = "Codice";
    captions[LcDescription] = "Descrizione";
    captions[LcQuantity] = "Quantit\xE0";
    captions[LcDiscount] = "%Sc";
    captions[LcPrice] = purchase ? "Costo acqu" : "Prezzo vend";
    captions[LcAmount] = ArePricesVatInclusive() ? "Importo iva c." : "Importo iva e.";
    captions[LcVat] = "IVA";
    captions[LcUnit] = "UM";
    captions[LcPackages] = "Colli";
    for (int i = 0; i < 4; ++i) captions[static_cast<size_t>(LcCategory1 + i)] = "Cat-" + std::to_string(i + 1);
    captions[LcCost] = "Costo";
    for (int i = 1; i <= 6; ++i) {
        std::string name;
        archives::GetExtraColumnName("C", i, name);
        captions[static_cast<size_t>(LcExtra1 + i - 1)] = name;
    }
    const bool was = m_updatingGrid;
    m_updatingGrid = true;
    core::SetGridCell(JvSg, 0, 0, "N.");
    for (int c = 1; c <= LineColumnMax; ++c) {
        std::string caption = captions[static_cast<size_t>(c)];
        if (LinePos(c) == TypeUpToColumn) caption = "*" + caption;
        core::SetGridCell(JvSg, 0, LinePos(c), caption);
    }
    core::SetGridCell(JvSg, 0, LineGridCopyColumn, "Copia");
    core::SetGridCell(JvSg, 0, LineGridColourColumn, "");
    core::SetGridCell(JvSg, 0, LineGridBillColumn, "");
    m_updatingGrid = was;
}

void TFormMfat3::SizeLineGridColumns(bool force) {
    if (!force && core::LoadGridColumnWidths(JvSg, "Mfat3")) return;
    const int w = std::max(JvSg->viewport()->width(), 600);
    auto pct = [w](double p) { return static_cast<int>(w * p / 100); };
    std::array<int, LineColumnMax + 1> widths{};
    widths[LcCode] = pct(12);
    widths[LcQuantity] = pct(8);
    widths[LcDiscount] = pct(5);
    widths[LcPrice] = pct(8);
    widths[LcAmount] = pct(9);
    widths[LcVat] = pct(4);
    widths[LcUnit] = widths[LcVat];
    widths[LcPackages] = widths[LcPrice];
    for (int i = 0; i < 4; ++i) widths[static_cast<size_t>(LcCategory1 + i)] = widths[LcCode];
    widths[LcCost] = widths[LcPrice];
    for (int i = 0; i < 6; ++i) widths[static_cast<size_t>(LcExtra1 + i)] = widths[LcPrice];
    int used = pct(6) + 2 * pct(8) / 1 + 6;  // column 0, the copy column and the two narrow ones
    for (int c = 1; c <= 9; ++c)
        if (c != LcDescription) used += widths[static_cast<size_t>(c)];
    widths[LcDescription] = std::max(w - used, 80);
    JvSg->setColumnWidth(0, pct(6));
    for (int c = 1; c <= LineColumnMax; ++c) JvSg->setColumnWidth(LinePos(c), widths[static_cast<size_t>(c)]);
    JvSg->setColumnWidth(LineGridCopyColumn, widths[LcPrice]);
    JvSg->setColumnWidth(LineGridColourColumn, 3);
    JvSg->setColumnWidth(LineGridBillColumn, 3);
}

// ---------------------------------------------------------------- grid <-> line list

void TFormMfat3::LineListToGrid(bool full) {
    m_updatingGrid = true;
    PrepareLineGridRows(CountDocumentLines());
    for (int r = 1; r < JvSg->rowCount(); ++r)
        for (int c = 1; c < LineGridColumns; ++c)
            if (auto* item = JvSg->item(r, c)) item->setText({});
    const bool upper = CheckBox_Maiusc->isChecked();
    int r = 1;
    for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, ++r) {
        const Rec_DettFatt2v& l = node->REC;
        ComputeLineAmount(*node);
        node->Importo3 = l.QTA1 * l.PRZ * DiscountFactor(l.SC1, l.SC2, l.SC_3);
        SetCell(r, LcCode, upper ? core::UpperText(l.CODART) : l.CODART);
        SetCell(r, LcDescription, upper ? core::UpperText(l.DSCR) : l.DSCR);
        SetCell(r, LcQuantity, Fmt(core::QuantityFormatCode, true, l.QTA1));
        SetCell(r, LcDiscount, FormatDiscountText(l.SC1, l.SC2, l.SC_3));
        SetCell(r, LcPrice, Fmt(GetPriceFormatCode(), true, l.PRZ));
        SetCell(r, LcAmount, IsGiftLine(l.DSCR) ? std::string() : Fmt(GetAmountFormatCode(), true, node->Importo3));
        SetCell(r, LcVat, Fmt(core::PositivePercentFormatCode, false, l.IVA3));
        SetCell(r, LcUnit, l.UM3);
        SetCell(r, LcPackages, Fmt(17, true, l.Ncolli));
        const int32_t cats[4] = {l.CodProd0, l.CodProd1, l.CodProd2, l.CodProd3};
        for (int i = 0; i < 4; ++i) SetCell(r, LcCategory1 + i, CategoryValueLabel(CategoryKinds[i], cats[i]));
        const std::string cost = Fmt(core::PurchasePriceFormatCode, true, l.CstUlt);
        SetCell(r, LcCost, CostColumnClear ? cost : core::ScrambleText(cost));
        for (int i = 0; i < 6; ++i) SetCell(r, LcExtra1 + i, l.ColAgg[static_cast<size_t>(i)]);
        std::string bill;
        if (l.nRecDbase != 0) archives::FormatCodeWithCheckLetter(l.nRecDbase, bill);
        core::SetGridCell(JvSg, r, LineGridBillColumn, bill);
    }
    RenumberRows();
    m_updatingGrid = false;
    SetCurrentCell(r, LinePos(LcCode));
    if (full) {
        RefreshLinesCaption();
        CheckBox_blocca->setChecked(H().TpBloccaTot == 1);
        CheckBox_BloccaScad->setChecked(H().BloccaScadOk);
        CheckBox_1c->setChecked(H().TpBloccaTot > 1);
        if (H().TpBloccaTot == 1) {
            Edit5_imp->setText(platform::ToQt(Totals(H().TOT_IMPONIBILE)));
            Edit6_iva->setText(platform::ToQt(Totals(H().TOT_IMPOSTA)));
            Edit7_tot->setText(platform::ToQt(Totals(H().TOT_FATTURA)));
        }
        FillRoundingGrid();
        Edit_ArrtoTot->setText(platform::ToQt(TotalsBlank(H().ArrotTotDoc)));
        Edit1->setText(H().COPASC9 != 0 ? QString::number(H().COPASC9) : QString());
        if (!H().sScadDoc.empty())
            LoadDueDates(H().sScadDoc);
        else
            ComputeInstalments(true, false);
        N5->setVisible(IsClientSide());
        SegnaTogliOmaggio1->setVisible(core::GiftVatEnabled);
        ToolButton_Omg->setVisible(core::GiftVatEnabled);
        ApplyTotalsLockLabels();
    }
    ShowTotalsAndRowInfo(true);
    LineInfoRow = 0;
    if (DocumentIsEditable()) MarkNewArticles(false, false);
}

void TFormMfat3::GridToLineList(bool onlyMarked) {
    FreeDocumentLines();
    const int n = LastUsedLineRow();
    bool anyMarked = false;
    if (onlyMarked)
        for (int r = 1; r <= n && !anyMarked; ++r)
            anyMarked = !core::IsBlank(core::GridCell(JvSg, r, LineGridCopyColumn));
    const bool upper = CheckBox_Maiusc->isChecked();
    bool failed = false;
    for (int r = 1; r <= n; ++r) {
        if (anyMarked && core::IsBlank(core::GridCell(JvSg, r, LineGridCopyColumn))) continue;
        auto* node = new ARTC;
        InitDocumentLine(*node);
        Rec_DettFatt2v& l = node->REC;
        l.CODART = core::CleanText(Cell(r, LcCode));
        l.DSCR = core::CleanText(Cell(r, LcDescription));
        if (upper) {
            l.CODART = core::UpperText(l.CODART);
            l.DSCR = core::UpperText(l.DSCR);
        }
        l.QTA1 = Number(Cell(r, LcQuantity), core::QuantityFormatCode, failed);
        ParseDiscountText(l.SC1, l.SC2, l.SC_3, "La riga " + std::to_string(r), Cell(r, LcDiscount));
        l.PRZ = Number(Cell(r, LcPrice), GetPriceFormatCode(), failed);
        l.IVA3 = Number(Cell(r, LcVat), core::PositivePercentFormatCode, failed);
        l.UM3 = core::CleanText(Cell(r, LcUnit));
        l.Ncolli = Number(Cell(r, LcPackages), 17, failed);
        int32_t* cats[4] = {&l.CodProd0, &l.CodProd1, &l.CodProd2, &l.CodProd3};
        for (int i = 0; i < 4; ++i)
            *cats[i] = core::TextToIntDef(core::TakeLeadingDigits(core::TrimBlanks(Cell(r, LcCategory1 + i))));
        const std::string cost = Cell(r, LcCost);
        l.CstUlt = Number(CostColumnClear ? cost : core::ScrambleText(cost), core::PurchasePriceFormatCode, failed);
        for (int i = 0; i < 6; ++i) l.ColAgg[static_cast<size_t>(i)] = core::CleanText(Cell(r, LcExtra1 + i));
        const std::string bill = core::TrimBlanks(core::GridCell(JvSg, r, LineGridBillColumn));
        bool billFailed = false;
        l.nRecDbase = bill.empty() ? 0 : static_cast<int32_t>(archives::ParseCodeWithCheckLetter(bill, billFailed));
        node->PArtc3 = nullptr;
        AppendDocumentLine(node);
    }
    // The header fields kept in this window.
    if (CheckBox_blocca->isChecked())
        H().TpBloccaTot = 1;
    else if (CheckBox_1c->isChecked())
        H().TpBloccaTot = VatCentAdjust ? 2 : 3;
    else
        H().TpBloccaTot = 0;
    if (H().TpBloccaTot == 1) {
        H().TOT_IMPONIBILE = Number(platform::FromQt(Edit5_imp->text()), core::DocumentTotalsFormatCode, failed);
        H().TOT_IMPOSTA = Number(platform::FromQt(Edit6_iva->text()), core::DocumentTotalsFormatCode, failed);
        H().TOT_FATTURA = Number(platform::FromQt(Edit7_tot->text()), core::DocumentTotalsFormatCode, failed);
    }
    H().BloccaScadOk = CheckBox_BloccaScad->isChecked();
    H().COPASC9 = core::TextToIntDef(core::TrimBlanks(platform::FromQt(Edit1->text())));
    H().sScadDoc = SerializeDueDateGrid();
    core::ReportNumberError(failed, "nel dettaglio doc");
}

void TFormMfat3::ReadLinesGrid() {
    GridToLineList(false);
    ReadRoundingGrid();
}

// ---------------------------------------------------------------- line editing

void TFormMfat3::CommitLineCell(int row, int gridColumn) {
    if (!DocumentIsEditable() || row < 1 || gridColumn < 1) return;
    SetDocumentModified(true);
    const int c = LineColumnAt(gridColumn);
    std::string text = core::GridCell(JvSg, row, gridColumn);
    if (row > 1 && text == "+")
        text = core::GridCell(JvSg, row - 1, gridColumn);
    else
        text = core::StripControlsAndTrim(text);
    m_updatingGrid = true;
    core::SetGridCell(JvSg, row, gridColumn, text);
    m_updatingGrid = false;
    bool failed = false;
    switch (c) {
    case LcQuantity:
        SetCell(row, c, Fmt(core::QuantityFormatCode, true, Number(text, core::QuantityFormatCode, failed)));
        if (LineDiscountSource == 5) QuantityDiscountBrackets(row);
        if (LineDiscountSource == 4) QuantityThresholdDiscount(row);
        if (core::LineEditorOption && IsClientSide()) PriceFromArticle(row);
        break;
    case LcPrice: SetCell(row, c, Fmt(GetPriceFormatCode(), true, Number(text, GetPriceFormatCode(), failed))); break;
    case LcDiscount: UpdateLineAmount(row); break;
    case LcAmount: AmountToPriceOrDiscount(row); break;
    case LcVat:
        SetCell(row, c, text.empty() ? text
                                     : Fmt(core::PositivePercentFormatCode, false,
                                           Number(text, core::PositivePercentFormatCode, failed)));
        break;
    case LcCost:
        if (CostColumnClear)
            SetCell(row, c, Fmt(core::PurchasePriceFormatCode, true, Number(text, core::PurchasePriceFormatCode, failed)));
        break;
    default:
        if (c >= LcCategory1 && c <= LcCategory4) {
            const int n = core::TextToIntDef(core::TakeLeadingDigits(text));
            SetCell(row, c, CategoryValueLabel(CategoryKinds[c - LcCategory1], n));
        }
        break;
    }
    core::ReportNumberError(failed, "");
    // Automatic VAT on a line that has a quantity and a description but no VAT yet.
    if (CheckBox_Iva->isChecked() && core::IsBlank(Cell(row, LcVat)) && !core::IsBlank(Cell(row, LcQuantity)) &&
        !core::IsBlank(Cell(row, LcDescription))) {
        const double vat = core::IsNonZero(CounterpartForcedVat) ? CounterpartForcedVat : core::DefaultVatRate;
        if (core::IsNonZero(vat)) SetCell(row, LcVat, Fmt(core::PositivePercentFormatCode, false, vat));
    }
    if (c == LcUnit) SetCell(row, c, core::UpperText(Cell(row, c)));
    // A code that is not in the articles archive is kept and marked "New" ("Crea articoli nuovi").
    if (c == LcCode) MarkNewArticles(false, false);
    if (c == LcQuantity || c == LcPrice || c == LcVat || (core::GiftVatEnabled && c == LcDescription))
        UpdateLineAmount(row);
    // A line that would need a fifth VAT code is refused at once; its text stays for the user to change.
    if (c == LcQuantity || c == LcPrice || c == LcVat) ReportTooManyVatCodesInGrid();
    RefreshLinesCaption();
}

void TFormMfat3::UpdateLineAmount(int row) {
    if (!DocumentIsEditable()) return;
    if (IsGiftLine(Cell(row, LcDescription))) {
        SetCell(row, LcAmount, {});
    } else {
        bool failed = false;
        const double q = Number(Cell(row, LcQuantity), core::QuantityFormatCode, failed);
        const double p = Number(Cell(row, LcPrice), GetPriceFormatCode(), failed);
        const double f = LineDiscountFactor("La riga " + std::to_string(row), Cell(row, LcDiscount));
        SetCell(row, LcAmount, Fmt(GetAmountFormatCode(), true, q * p * f));
        if (IsPurchaseDocType()) {
            const std::string cost = Fmt(core::PurchasePriceFormatCode, true, p * f);
            SetCell(row, LcCost, CostColumnClear ? cost : core::ScrambleText(cost));
        }
        core::ReportNumberError(failed, "");
    }
    LinesTotalsDirty = true;
}

void TFormMfat3::AmountToPriceOrDiscount(int row) {
    if (IsGiftLine(Cell(row, LcDescription))) {
        SetCell(row, LcAmount, {});
        return;
    }
    bool failed = false;
    const double amount = Number(Cell(row, LcAmount), GetAmountFormatCode(), failed);
    const double q = Number(Cell(row, LcQuantity), core::QuantityFormatCode, failed);
    const double p = Number(Cell(row, LcPrice), GetPriceFormatCode(), failed);
    if (CheckBox_ModImp->isChecked()) {
        if (RadioButton_ModImpSc->isChecked()) {
            const double d = DiscountReachingAmount(q, p, amount);
            SetCell(row, LcDiscount, Fmt(core::PositivePercentFormatCode, true, d));
        } else {
            const double f = LineDiscountFactor("La riga " + std::to_string(row), Cell(row, LcDiscount));
            SetCell(row, LcPrice, Fmt(GetPriceFormatCode(), true, core::SafeDiv(amount, q * f)));
        }
    }
    core::ReportNumberError(failed, "");
    UpdateLineAmount(row);
}

void TFormMfat3::QuantityDiscountBrackets(int row) {
    archives::ELEM* article = FindArticleForLine(Cell(row, LcCode), 1);
    if (!article) return;
    const double b = core::TextToFloatDef(ArticleFieldText(article, 42), 26);
    if (b <= 1) return;
    const double q = core::TextToFloatDef(Cell(row, LcQuantity), core::QuantityFormatCode);
    const double d = QuantityBracketDiscount(q, b, QuantityBracketCount, QuantityBrackets);
    SetCell(row, LcDiscount, Fmt(core::PositivePercentFormatCode, true, d));
}

void TFormMfat3::QuantityThresholdDiscount(int row) {
    archives::ELEM* article = FindArticleForLine(Cell(row, LcCode), 1);
    if (!article) return;
    const std::string discounts = ArticleFieldText(article, IsClientSide() ? 11 : 61);
    const std::string thresholds = ArticleFieldText(article, 42);
    const double q = core::TextToFloatDef(Cell(row, LcQuantity), core::QuantityFormatCode);
    SetCell(row, LcDiscount, ThresholdDiscount(discounts, thresholds, q));
}

double TFormMfat3::ArticlePriceForLine(archives::ELEM* article, bool asked) {
    if (!article) return 0;
    int list = LineDiscountSource == 3 ? 1 : H().Listino;
    if (LineDiscountSource == 3) {
        // Bracket discounts: the article's discount list holds one entry per price list of the
        // client; an entry -1..-5 names the price list to sell at instead of a discount.
        const std::string discounts = ArticleFieldText(article, IsClientSide() ? 11 : 61);
        std::istringstream words(discounts);
        std::vector<std::string> entries;
        for (std::string w; words >> w;) entries.push_back(w);
        const size_t index = (H().Listino >= 1 && size_t(H().Listino) <= entries.size()) ? size_t(H().Listino) - 1 : 0;
        if (index < entries.size()) {
            char* end = nullptr;
            const long v = std::strtol(entries[index].c_str(), &end, 10);
            if (end && *end == 0 && v >= -5 && v <= -1) list = int(-v);
        }
    }
    std::string text;
    if (list >= 2 && list <= 5) {
        text = ArticleFieldText(article, 5 + list);
    } else if (list == 6) {
        text.clear();
    } else if (list == 7) {
        text = ArticleFieldText(article, 28);
        const std::string factor = ArticleFieldText(article, 69);
        if (IsPurchaseDocType() && !factor.empty())
            text = Fmt(26, false, core::TextToFloatDef(text, 26) * core::TextToFloatDef(factor, 26));
    } else {
        text = ArticleFieldText(article, 6);
    }
    if (asked && (DocParam154 == 2 || DocParam154 == 4)) {
        std::string listed;
        GetClientListPrice(ArticleFieldText(article, 1), text, listed);
        text = listed;
    }
    if (asked && core::PromotionalPricesEnabled && IsClientSide())
        // Field 70 ("In promozione dal al") holds the period, field 10 (the fifth price) the price.
        text = GetPromotionalPrice(ArticleFieldText(article, 70), text, ArticleFieldText(article, 10));
    return core::TextToFloatDef(text, 26);
}

void TFormMfat3::PriceFromArticle(int row) {
    archives::ELEM* article = FindArticleForLine(Cell(row, LcCode), 1);
    if (!article) return;
    SetCell(row, LcPrice, Fmt(GetPriceFormatCode(), true, ArticlePriceForLine(article, true)));
    UpdateLineAmount(row);
}

void TFormMfat3::MoveAfterEnter(int row, int gridColumn) {
    const int codePos = LinePos(LcCode);
    if (TypeUpToColumn >= LinePos(LcQuantity) && !core::IsBlank(Cell(row, LcCode)) && gridColumn == codePos &&
        DocParam170) {
        SetCurrentCell(row, LinePos(LcDescription));
        return;
    }
    if (gridColumn == TypeUpToColumn || gridColumn >= LinePos(LcCost) || TypeUpToColumn == 1) {
        if (TypeUpToColumn == codePos) core::GetMessageBackend()->Beep();
        if (row + 1 >= JvSg->rowCount()) PrepareLineGridRows(LastUsedLineRow());
        SetCurrentCell(row + 1, 1);
        return;
    }
    if (gridColumn + 1 < LineGridColumns) SetCurrentCell(row, gridColumn + 1);
}

bool TFormMfat3::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool tab = key->key() == Qt::Key_Tab;
    if (watched == JvSg) {
        const int row = CurrentRow(), column = CurrentGridColumn();
        if (enter || tab) {
            CommitLineCell(row, column);
            if (enter)
                MoveAfterEnter(row, column);
            else if (column + 1 < LineGridColumns)
                SetCurrentCell(row, column + 1);
            if (LinesTotalsDirty) ShowTotalsAndRowInfo(true);
            return true;
        }
        if (LineColumnAt(column) == LcQuantity && (PackagesMode == 1 || PackagesMode == 2) && !key->text().isEmpty())
            SetCell(row, LcPackages, {});
        return false;
    }
    if (watched == JvSg_Dom && enter) {
        SetDocumentModified(true);
        RefreshLinesCaption();
        const int next = std::min(JvSg_Dom->currentRow() + 1, JvSg_Dom->rowCount() - 1);
        if (next >= 0) JvSg_Dom->setCurrentCell(next, JvSg_Dom->currentColumn());
        return true;
    }
    if (watched == JvSg_Arrot && (enter || tab)) {
        ApplyRounding();
        return true;
    }
    if (watched == JvSg_scad && (enter || tab)) {
        const int row = JvSg_scad->currentRow(), column = JvSg_scad->currentColumn();
        const std::string text = core::GridCell(JvSg_scad, row, column);
        if (column == 2) {
            // A day that does not exist is refused: the cell gets back the date it held.
            if (!core::CheckTypedDate("Data scadenza", text)) {
                core::SetGridCell(JvSg_scad, row, 2, core::TextBeforeEdit(JvSg_scad, row, 2));
                return true;
            }
            const std::string date = core::ReformatDateText(text);
            core::SetGridCell(JvSg_scad, row, 2, date);
            core::SetGridCell(JvSg_scad, row, 1, core::GetWeekdayShortName(date));
        } else if (column == 3) {
            core::SetGridCell(JvSg_scad, row, 3, core::ReformatNumberText(text, core::DueAmountFormatCode, true));
        }
        if (enter && column == 3 && row + 1 < JvSg_scad->rowCount())
            JvSg_scad->setCurrentCell(row + 1, 2);
        else if (column + 1 < 4)
            JvSg_scad->setCurrentCell(row, column + 1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- row operations

void TFormMfat3::InsertEmptyLine() {
    const int current = CurrentRow();
    if (current < 1 || !DocumentIsEditable()) return;
    m_updatingGrid = true;
    for (int r = JvSg->rowCount() - 2; r >= current; --r)
        for (int c = 1; c < LineGridColumns; ++c) core::SetGridCell(JvSg, r + 1, c, core::GridCell(JvSg, r, c));
    for (int c = 1; c < LineGridColumns; ++c) core::SetGridCell(JvSg, current, c, {});
    m_updatingGrid = false;
    RenumberRows();
    SetDocumentModified(true);
    RefreshLinesCaption();
}

void TFormMfat3::DeleteLine() {
    const int current = CurrentRow();
    if (current < 1 || !DocumentIsEditable()) return;
    m_updatingGrid = true;
    const int last = JvSg->rowCount() - 1;
    for (int r = current; r < last; ++r)
        for (int c = 1; c < LineGridColumns; ++c) core::SetGridCell(JvSg, r, c, core::GridCell(JvSg, r + 1, c));
    for (int c = 1; c < LineGridColumns; ++c) core::SetGridCell(JvSg, last, c, {});
    m_updatingGrid = false;
    RenumberRows();
    m_lastNotesArticle.clear();
    SetDocumentModified(true);
    RefreshLinesCaption();
    ShowTotalsAndRowInfo(true);
}

void TFormMfat3::ClearLineGrid() {
    m_updatingGrid = true;
    for (int r = 1; r < JvSg->rowCount(); ++r)
        for (int c = 1; c < LineGridColumns; ++c)
            if (auto* item = JvSg->item(r, c)) item->setText({});
    m_updatingGrid = false;
    SetDocumentModified(true);
    SetCurrentCell(1, LinePos(LcCode));
    RefreshLinesCaption();
    ShowTotalsAndRowInfo(true);
}

void TFormMfat3::SortLines(int column) {
    if (column < 1 || column > 2) return;
    const int n = LastUsedLineRow();
    if (n < 2) return;
    const int gridColumn = LinePos(column == 1 ? LcCode : LcDescription);
    const bool ascending = CheckBox_Crescente->isChecked();
    // Stable by whole rows: the same order an exchange sort from the bottom gives.
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r <= n; ++r) {
        std::vector<std::string> cells;
        for (int c = 1; c < LineGridColumns; ++c) cells.push_back(core::GridCell(JvSg, r, c));
        rows.push_back(cells);
    }
    const size_t key = static_cast<size_t>(gridColumn - 1);
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const std::string x = core::UpperText(a[key]), y = core::UpperText(b[key]);
        return ascending ? x < y : y < x;
    });
    m_updatingGrid = true;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c < LineGridColumns; ++c)
            core::SetGridCell(JvSg, r, c, rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)]);
    m_updatingGrid = false;
    SetDocumentModified(true);
    RefreshLinesCaption();
}

void TFormMfat3::WrapDescriptionIntoRows(const std::vector<std::string>& lines, int width, bool fromSingleRow) {
    int row = CurrentRow();
    int written = 0;
    auto writePiece = [&](const std::string& piece) {
        // From the second piece on, and for every piece of a text that did not come from the rows,
        // a row is made for it so that the lines below move down.
        if (written > 0 || !fromSingleRow) {
            if (written > 0) ++row;
            if (row >= JvSg->rowCount() - 1) JvSg->setRowCount(JvSg->rowCount() + 300);
            SetCurrentCell(row, LinePos(LcDescription));
            InsertEmptyLine();
        }
        SetCell(row, LcDescription, piece);
        ++written;
    };
    std::vector<std::string> texts;
    if (KeepLineBreaks) {
        texts = lines;
    } else {
        std::string joined;
        for (const std::string& l : lines) {
            const std::string t = core::TrimBlanks(l);
            if (t.empty()) continue;
            joined += joined.empty() ? t : " " + t;
        }
        texts.push_back(joined);
    }
    for (std::string text : texts) {
        if (text.empty()) {
            writePiece({});
            continue;
        }
        while (!text.empty()) writePiece(core::TakeWrappedLine(text, width));
    }
    SetDocumentModified(true);
    RenumberRows();
    RefreshLinesCaption();
}

void TFormMfat3::EditLongLineDescription(bool fromTable, const std::string& text) {
    const int current = CurrentRow();
    if (current < 1) return;
    int width = LineTextWidth;
    if (width < 15) {
        width = 60;
        if (archives::ArticlesArchive) {
            const int field = archives::MapPredefinedField(*archives::ArticlesArchive, 3);
            if (field > 0) width = archives::ArticlesArchive->DatiCampi[static_cast<size_t>(field)].LunghCampo;
        }
    }
    width = std::min(width, 160);
    std::vector<std::string> lines;
    bool fromSingleRow = true;
    if (!fromTable) {
        std::string list;
        int last = current;
        for (int r = current; r < JvSg->rowCount() && !core::IsBlank(Cell(r, LcDescription)); ++r) {
            list += core::EncodeBarField(Cell(r, LcDescription));
            last = r;
        }
        int32_t newWidth = width;
        if (!EditLongDescription(list, newWidth)) return;
        newWidth = core::ValueInRangeOrMax(newWidth, 15, 160);
        if (newWidth != width) {
            width = newWidth;
            LineTextWidth = width;
            (IsClientSide() ? core::LongDescriptionLineLengthSales : core::LongDescriptionLineLengthPurchase) = width;
        }
        lines = FormFtDesc()->Lines();
        // The rows the text came from are replaced by it.
        fromSingleRow = last == current;
        if (!fromSingleRow) {
            SetCurrentCell(current + 1, LinePos(LcDescription));
            for (int r = current + 1; r <= last; ++r) DeleteLine();
            SetCurrentCell(current, LinePos(LcDescription));
            fromSingleRow = true;
        }
    } else {
        FormFtDesc()->Memo1->setPlainText(platform::ToQt(text));
        lines = FormFtDesc()->Lines();
        fromSingleRow = false;
    }
    WrapDescriptionIntoRows(lines, width, fromSingleRow);
}

void TFormMfat3::ShowDescriptionLength() {
    if (LineColumnAt(CurrentGridColumn()) != LcDescription || CurrentRow() < 1) return;
    const int length = static_cast<int>(Cell(CurrentRow(), LcDescription).size());
    Label64->setText(QString("Lung. %1/%2").arg(length).arg(LineTextWidth));
    Label64->setStyleSheet(length > LineTextWidth ? "background-color: yellow;" : QString());
}

void TFormMfat3::PickDescriptionFromTable() {
    const int row = CurrentRow();
    if (row < 1) return;
    std::string picked;
    core::PickValueFromTable("delle descrizioni", "Descrizione", "DescDoc.tab", Cell(row, LcDescription), false,
                             true, true, 0, picked);
    if (picked.empty() || !DocumentIsEditable() || picked == Cell(row, LcDescription)) return;
    if (picked.size() > 160 || (LineTextWidth > 15 && static_cast<int>(picked.size()) > LineTextWidth)) {
        EditLongLineDescription(true, picked);
        return;
    }
    SetCell(row, LcDescription, picked);
    SetDocumentModified(true);
    RefreshLinesCaption();
}

void TFormMfat3::MarkNewArticles(bool /*fromCommand*/, bool create) {
    const int n = LastUsedLineRow();
    int count = 0;
    m_updatingGrid = true;
    for (int r = 1; r < JvSg->rowCount(); ++r) {
        const std::string code = core::TrimBlanks(Cell(r, LcCode));
        const bool isNew = r <= n && !code.empty() && !FindArticleForLine(code, 1);
        if (isNew) ++count;
        core::SetGridCell(JvSg, r, 0, isNew ? "New" : std::to_string(r));
    }
    m_updatingGrid = false;
    if (!create || count == 0) return;
    if (!core::AskYesNo("Confermi la creazione di " + std::to_string(count) + " art.")) return;
    std::vector<int> rows;
    for (int r = 1; r <= n; ++r)
        if (core::GridCell(JvSg, r, 0) == "New") rows.push_back(r);
    for (int r : rows) {
        m_updatingGrid = true;
        core::SetGridCell(JvSg, r, 0, std::to_string(r));
        m_updatingGrid = false;
        CreateArticleFromLine(r);
    }
}

void TFormMfat3::CreateArticleFromLine(int row) {
    archives::RecArchivio* articles = archives::ArticlesArchive;
    if (!articles || row < 1) return;
    const std::string code = core::TrimBlanks(Cell(row, LcCode));
    if (FindArticleForLine(code, 1) &&
        !core::AskYesNo("Codice articolo \"" + code + "\" esistente. Confermi creazione."))
        return;
    archives::ClearPresetFieldValues();
    archives::AddPresetField(code, 1);
    archives::AddPresetField(Cell(row, LcDescription), 3);
    // Further description lines: the text rows that follow, up to the archive's description lines.
    const int descriptionLines = std::max(1, articles->DAT.NumDescrDoc);
    for (int k = 1; k < descriptionLines && row + k <= LastUsedLineRow(); ++k) {
        if (!core::IsBlank(Cell(row + k, LcCode))) break;
        archives::AddPresetFieldValue(Cell(row + k, LcDescription), 3, k);
    }
    archives::AddPresetField(Cell(row, LcDiscount), IsClientSide() ? 11 : 61);
    const int list = LineDiscountSource == 3 ? 1 : H().Listino;
    const int priceField = (list >= 2 && list <= 5) ? 5 + list : list == 7 ? 28 : 6;
    archives::AddPresetField(Cell(row, LcPrice), priceField);
    archives::AddPresetField(Cell(row, LcVat), 5);
    archives::AddPresetField(Cell(row, LcUnit), 4);
    for (int i = 0; i < 4; ++i) {
        std::string digits;
        archives::ExtractLeadingDigits(Cell(row, LcCategory1 + i), digits);
        archives::AddPresetField(digits, 16 + i);
    }
    const std::string cost = Cell(row, LcCost);
    if (priceField != 28) archives::AddPresetField(CostColumnClear ? cost : core::ScrambleText(cost), 28);
    for (int i = 0; i < 6; ++i) archives::AddPresetField(Cell(row, LcExtra1 + i), 73 + i);
    archives::InsertArchiveElement(articles, true, false, false);
    MarkNewArticles(false, false);
}

bool TFormMfat3::FindInLines(bool fromStart) {
    const int last = std::max(1, LastUsedLineRow());
    const bool found = core::FindPhraseInGrid(fromStart, JvSg, 1, last);
    core::MarkGridSearchHit(JvSg, found, true);
    return found;
}

void TFormMfat3::LoadCounterpartVatSetting() {
    archives::RecArchivio* archive = IsClientSide() ? archives::ClientsArchive : archives::SuppliersArchive;
    const int field = IsClientSide() ? 46 : 36;
    archives::ELEM* element = nullptr;
    if (archive && CurrentRecipientCode >= 0)
        for (archives::ELEM* e = archive->PE; e; e = e->Psucc)
            if (e->CodiceInt == CurrentRecipientCode) {
                element = e;
                break;
            }
    const bool shown = archive && element && archives::IsPredefinedFieldPresent(*archive, field);
    CheckBox_Iva->setVisible(shown);
    CounterpartForcedVat = 0;
    if (!shown) {
        CheckBox_Iva->setChecked(true);
        return;
    }
    std::string text;
    archives::GetElementPredefinedFieldText(*archive, element, field, text);
    text = core::TrimUpper(text);
    CheckBox_Iva->setChecked(text != "N");
    if (CheckBox_Iva->isChecked() && !text.empty()) {
        bool failed = false;
        CounterpartForcedVat = core::TextToFloatChecked(text, core::PositivePercentFormatCode, failed);
        if (failed) core::ShowWarning("Valore numerico errato");
    }
}

// ---------------------------------------------------------------- totals

QuickTotals TFormMfat3::QuickTotalsFromGrid() {
    bool failed = false;
    const int n = LastUsedLineRow();
    std::vector<QuickTotalsLine> lines;
    lines.reserve(static_cast<size_t>(n));
    for (int r = 1; r <= n; ++r) {
        UpdateLineAmount(r);
        QuickTotalsLine line;
        line.quantity = Number(Cell(r, LcQuantity), core::QuantityFormatCode, failed);
        line.price = Number(Cell(r, LcPrice), GetPriceFormatCode(), failed);
        line.vatCode = Number(Cell(r, LcVat), core::PositivePercentFormatCode, failed);
        line.discountFactor = LineDiscountFactor("La riga " + std::to_string(r), Cell(r, LcDiscount));
        line.gift = IsGiftLine(Cell(r, LcDescription));
        lines.push_back(line);
    }
    const QuickTotals totals = ComputeQuickTotals(lines, H(), CurrentDocumentYear);
    StoreQuickTotals(totals, H());
    core::ReportNumberError(failed, "Quantit\xE0 / Prezzo / IVA");
    return totals;
}

void TFormMfat3::ShowTotalsAndRowInfo(bool recompute) {
    if (recompute && LinesWindowShown && CurrentRow() > 0) ShowTotalsNow();
    ShowRowInfo();
}

void TFormMfat3::ShowTotalsNow() {
    LinesTotalsDirty = false;
    double total = 0;
    auto setLabel = [](QLabel* l, const std::string& t) { l->setText(platform::ToQt(t)); };
    if (CheckBox_CalTot->isChecked()) {
        if (DocumentIsEditable()) ReadLinesGrid();
        RecalculateDocumentTotals();
        setLabel(Label5, Totals(H().TOT_IMPONIBILE));
        setLabel(Label6, Totals(H().TOT_IMPOSTA));
        Label17->setVisible(core::IsNonZero(H().TOT_NON_SOGG));
        setLabel(Label18, core::IsNonZero(H().TOT_NON_SOGG) ? Totals(H().TOT_NON_SOGG) : std::string());
        setLabel(Label7, Totals(H().TOT_FATTURA));
        setLabel(Label8, core::IsNonZero(H().TOT_SCONTOF) ? Totals(H().TOT_SCONTOF) : std::string());
        std::string withholding;
        if (WithholdingEnabled) {
            withholding = "Rit.Acc. " + Totals(H().TotaleRitAcc);
            if (core::IsNonZero(H().TotaleContrb)) withholding += " Contr. " + Totals(H().TotaleContrb);
        }
        setLabel(Label53_RitAcc, withholding);
        QuickTaxable = H().TOT_IMPONIBILE;
        QuickVat = H().TOT_IMPOSTA;
        QuickNotSubject = H().TOT_NON_SOGG;
        total = H().TOT_FATTURA;
        FillRoundingGrid();
    } else {
        const QuickTotals quick = QuickTotalsFromGrid();
        setLabel(Label5, Totals(QuickTaxable));
        setLabel(Label6, Totals(QuickVat));
        Label17->setVisible(core::IsNonZero(QuickNotSubject));
        setLabel(Label18, core::IsNonZero(QuickNotSubject) ? Totals(QuickNotSubject) : std::string());
        setLabel(Label53_RitAcc, WithholdingEnabled ? "Rit.Acc. " + Totals(QuickWithholding) : std::string());
        total = QuickDocumentTotal(quick, H());
        setLabel(Label7, Totals(total));
        setLabel(Label8, core::IsNonZero(QuickDiscounts) ? Totals(QuickDiscounts) : std::string());
    }
    UpdateInstalmentBase(total);
    setLabel(Label78t2, core::FormatSumText(platform::FromQt(Label5->text()), platform::FromQt(Label6->text()),
                                            platform::FromQt(Label7->text())));
    if (!CheckBox_blocca->isChecked()) {
        double taxable = QuickTaxable;
        if (core::AddExemptVatToTaxable) taxable += QuickNotSubject;
        Edit5_imp->setText(platform::ToQt(Totals(taxable)));
        Edit6_iva->setText(Label6->text());
        Edit7_tot->setText(Label7->text());
    }
}

void TFormMfat3::ShowRowInfo() {
    const int row = CurrentRow();
    LineInfoRow = row;
    Label9->clear();
    Label10->clear();
    Label11->clear();
    Label12->clear();
    Label69->clear();
    CurrentLineArticleKnown = false;
    CurrentLineArticleRecord.clear();
    if (row < 1 || CheckBox_Nascondi->isChecked()) return;
    archives::ELEM* article = FindArticleForLine(Cell(row, LcCode), 1);
    if (!article) return;
    CurrentLineArticleKnown = true;
    CurrentLineArticleRecord = article->STR_ELEM.s;
    ShowArticleNotesAndPackages(row, article);
    static const char* captions[] = {"Prezzo di Vendita", "Prezzo di Vendita", "Prezzo di Vend.2",
                                     "Prezzo di Vend.3",  "Prezzo di Vend.4",  "Prezzo di Vend.5",
                                     "",                  "Costo Ultimo"};
    const int list = LineDiscountSource == 3 ? 1 : std::clamp(H().Listino, 0, 7);
    Label9->setText(captions[list]);
    const double price = ArticlePriceForLine(article, true);
    Label11->setText(platform::ToQt(Fmt(GetPriceFormatCode(), false, price)));
    if (!core::IsBlank(Cell(row, LcDiscount))) {
        const double f = LineDiscountFactor("", Cell(row, LcDiscount));
        Label10->setText(IsClientSide() ? "Prezzo scontato" : "Costo scontato");
        Label12->setText(platform::ToQt(Fmt(GetPriceFormatCode(), false, price * f)));
    }
}

void TFormMfat3::ShowArticleNotesAndPackages(int row, archives::ELEM* article) {
    archives::RecArchivio* articles = archives::ArticlesArchive;
    if (!articles) return;
    // Notes marked for this kind of document warn once per article, not at every move of the caret.
    std::string notes;
    archives::GetElementPredefinedFieldText(*articles, article, articles->DAT.NcNote, notes);
    const std::string code = ArticleFieldText(article, 1);
    if (archives::HasNoteMarker(GetDocumentKindLetter(), notes) && code != m_lastNotesArticle) {
        m_lastNotesArticle = code;
        std::string result;
        archives::ShowRecordNotes(code + " " + ArticleFieldText(article, 3), notes, *articles, article->CodiceInt,
                                  true, result, true);
    }
    const std::string perPackage = ArticleFieldText(article, 42);
    if (PackagesMode != 0 && core::IsBlank(Cell(row, LcPackages)) && !core::IsBlank(Cell(row, LcQuantity))) {
        m_updatingGrid = true;
        SetCell(row, LcPackages, GetPackagesText(Cell(row, LcQuantity), perPackage));
        m_updatingGrid = false;
    }
    double packages = 0;
    for (int r = 1; r <= LastUsedLineRow(); ++r) packages += core::TextToFloatDef(Cell(r, LcPackages), 17);
    std::string text;
    if (!core::IsZero(packages)) text = "Colli " + Fmt(17, true, packages);
    if (!perPackage.empty()) {
        const int field = archives::MapPredefinedField(*articles, 42);
        const std::string name = field >= 1 && field <= articles->Arita
                                     ? core::TrimBlanks(articles->DatiCampi[size_t(field)].NomeCampo)
                                     : std::string();
        text += (text.empty() ? "" : "   ") + name + " " + perPackage;
    }
    Label69->setText(platform::ToQt(text));
}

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

void TFormMfat3::FillRoundingGrid() {
    core::SetGridCell(JvSg_Arrot, 0, 0, "IVA %");
    core::SetGridCell(JvSg_Arrot, 1, 0, "Imponibile");
    core::SetGridCell(JvSg_Arrot, 2, 0, "Arrotond.");
    for (int s = 0; s < VatSlotCount; ++s) {
        const double code = H().ALQ_IVA[static_cast<size_t>(s)];
        const bool used = core::IsNonZero(code) || core::IsNonZero(H().TOTALI_IMP[static_cast<size_t>(s)]);
        core::SetGridCell(JvSg_Arrot, 0, s + 1,
                          used ? Fmt(core::PositivePercentFormatCode, false, core::GetVatRateOfCode(code)) : "");
        core::SetGridCell(JvSg_Arrot, 1, s + 1, used ? Totals(H().TOTALI_IMP[static_cast<size_t>(s)]) : "");
        core::SetGridCell(JvSg_Arrot, 2, s + 1, Fmt(26, true, H().ArrotVentIva[static_cast<size_t>(s)]));
    }
}

void TFormMfat3::ReadRoundingGrid() {
    bool failed = false;
    for (int s = 0; s < VatSlotCount; ++s)
        H().ArrotVentIva[static_cast<size_t>(s)] =
            static_cast<float>(Number(core::GridCell(JvSg_Arrot, 2, s + 1), 26, failed));
    H().ArrotTotDoc =
        static_cast<float>(Number(platform::FromQt(Edit_ArrtoTot->text()), core::DocumentTotalsFormatCode, failed));
    core::ReportNumberError(failed, "Arrotondamenti");
}

void TFormMfat3::ApplyRounding() {
    ReadRoundingGrid();
    ShowTotalsAndRowInfo(true);
    FillRoundingGrid();
}

// ---------------------------------------------------------------- due dates

void TFormMfat3::UpdateInstalmentBase(double total) {
    if (core::IsZero(total - InstalmentBaseTotal)) return;
    InstalmentBaseTotal = total;
    ComputeInstalments(false, false);
}

void TFormMfat3::ComputeInstalments(bool refreshDates, bool force) {
    if (!force && (RadioGroup_Rate->ItemIndex() == 1 || CheckBox_BloccaScad->isChecked())) return;
    const bool vatFirst = !CheckBox_IvaPrimaRata->isHidden() && CheckBox_IvaPrimaRata->isChecked();
    double base = InstalmentBaseTotal;
    if (vatFirst) base -= QuickVat;
    int32_t count = 0;
    std::string amountText, datesText;
    const int32_t code = core::TextToIntDef(core::TrimBlanks(platform::FromQt(Edit1->text())));
    int year = H().DAA;
    if (year < 100) year = core::ExpandTwoDigitYear(year);
    ExpandDueDateCode(H().DGG, H().DMM, year, code, base, count, amountText, false, datesText);
    const double one = core::TextToFloatDef(amountText, core::DocumentTotalsFormatCode);
    std::istringstream dates(datesText);
    for (int r = 1; r < JvSg_scad->rowCount(); ++r) {
        core::SetGridCell(JvSg_scad, r, 0, std::to_string(r));
        std::string date;
        if (!(dates >> date)) {
            for (int c = 1; c <= 3; ++c) core::SetGridCell(JvSg_scad, r, c, {});
            continue;
        }
        if (refreshDates || core::IsBlank(core::GridCell(JvSg_scad, r, 2))) core::SetGridCell(JvSg_scad, r, 2, date);
        core::SetGridCell(JvSg_scad, r, 1, core::GetWeekdayShortName(core::GridCell(JvSg_scad, r, 2)));
        double amount = one;
        if (r == 1 && vatFirst) amount += QuickVat;
        if (r >= count) {
            amount = InstalmentBaseTotal - one * (r - 1);
            if (vatFirst) amount -= QuickVat;
            if (r == 1 && vatFirst) amount += QuickVat;
        }
        core::SetGridCell(JvSg_scad, r, 3, Totals(amount));
    }
}

void TFormMfat3::LoadDueDates(const std::string& text) {
    std::vector<InstalmentRow> rows;
    if (!ParseDueDates(text, rows)) core::ReportNumberError(true, "nella lettura della tabella scadenze");
    JvSg_scad->setRowCount(std::max(static_cast<int>(rows.size()) + 1, 37));
    core::RefreshGridFixedCells(JvSg_scad);
    for (int r = 1; r < JvSg_scad->rowCount(); ++r) {
        core::SetGridCell(JvSg_scad, r, 0, std::to_string(r));
        for (int c = 1; c <= 3; ++c) core::SetGridCell(JvSg_scad, r, c, {});
        if (r <= static_cast<int>(rows.size())) {
            const InstalmentRow& row = rows[static_cast<size_t>(r - 1)];
            core::SetGridCell(JvSg_scad, r, 2, row.date);
            core::SetGridCell(JvSg_scad, r, 3, row.amount);
            core::SetGridCell(JvSg_scad, r, 1, core::GetWeekdayShortName(row.date));
        }
    }
    JvSg_scad->setCurrentCell(1, 2);
}

std::string TFormMfat3::SerializeDueDateGrid() const {
    std::vector<InstalmentRow> rows;
    for (int r = 1; r < JvSg_scad->rowCount(); ++r)
        rows.push_back({core::GridCell(JvSg_scad, r, 2), core::GridCell(JvSg_scad, r, 3)});
    return SerializeDueDates(rows);
}

void TFormMfat3::ApplyVatFirstBox() {
    const std::string code = core::TrimBlanks(platform::FromQt(Edit1->text()));
    const int last = code.empty() ? 0 : code.back() - '0';
    CheckBox_IvaPrimaRata->setVisible(last > 1 && !H().SplitPaymentOk);
}

void TFormMfat3::ApplyCalcButton() {
    Button_Calcola->setVisible(RadioGroup_Rate->ItemIndex() == 1 &&
                               core::TrimBlanks(platform::FromQt(Edit1->text())) != "300");
}

// ---------------------------------------------------------------- total assignment

void TFormMfat3::AssignDocumentTotal() {
    const int n = LastUsedLineRow();
    for (int r = 1; r <= n; ++r) UpdateLineAmount(r);
    if (n == 0) return;
    VatCentAdjust = false;
    ReadLinesGrid();
    RecalculateDocumentTotals();
    // The grid's rows are the line list's lines, in order.
    bool currentAdjustable = false;
    int position = 1;
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, ++position)
        if (position == CurrentRow()) currentAdjustable = IsAdjustableLine(node->REC);
    TotalAssignment request;
    request.wanted = H().TOT_FATTURA;
    if (!AskDocumentTotal("Assegna Totale Documento", "Totale Documento", request.wanted, CheckBox_1c->isChecked(),
                          n > 1, currentAdjustable, request.adjustPrice, request.currentLineOnly))
        return;
    if (std::fabs(request.wanted - H().TOT_FATTURA) < 0.005) return;
    const bool savedModImp = CheckBox_ModImp->isChecked();
    const bool savedDiscount = RadioButton_ModImpSc->isChecked();
    const bool savedCalTot = CheckBox_CalTot->isChecked();
    CheckBox_CalTot->setChecked(true);
    CheckBox_ModImp->setChecked(true);
    (request.adjustPrice ? RadioButton_ModImpPr : RadioButton_ModImpSc)->setChecked(true);
    SetDocumentModified(true);
    request.currentLine = CurrentRow();
    request.vatCentOption = CheckBox_1c->isChecked();
    std::minstd_rand random(static_cast<unsigned>(n * 7919 + 17));
    request.pickLine = [&random](int lines) { return static_cast<int>(random() % static_cast<unsigned>(lines)); };
    const TotalAssignmentResult result = AssignTotalToLines(request);
    // The changed prices or discounts go back into their cells, with the amounts they give.
    position = 1;
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, ++position) {
        if (!result.changed[static_cast<size_t>(position - 1)]) continue;
        if (request.adjustPrice)
            SetCell(position, LcPrice, Fmt(GetPriceFormatCode(), true, node->REC.PRZ));
        else
            SetCell(position, LcDiscount, Fmt(core::PositivePercentFormatCode, true, node->REC.SC1));
        UpdateLineAmount(position);
    }
    CheckBox_ModImp->setChecked(savedModImp);
    (savedDiscount ? RadioButton_ModImpSc : RadioButton_ModImpPr)->setChecked(true);
    CheckBox_CalTot->setChecked(savedCalTot);
    RefreshLinesCaption();
    ShowTotalsAndRowInfo(true);
}

// ---------------------------------------------------------------- special lines

void TFormMfat3::ToggleGiftMark() {
    const int row = CurrentRow();
    if (row < 1 || !DocumentIsEditable()) return;
    const GiftToggleResult r = ToggleGiftDescription(Cell(row, LcDescription), Cell(row, LcVat));
    const bool upper = CheckBox_Maiusc->isChecked();
    SetCell(row, LcDescription, upper ? core::UpperText(r.description) : r.description);
    SetCell(row, LcVat, r.vatText);
    if (upper) SetCell(row, LcCode, core::UpperText(Cell(row, LcCode)));
    UpdateLineAmount(row);
    SetDocumentModified(true);
    RefreshLinesCaption();
    ShowTotalsAndRowInfo(true);
}

void TFormMfat3::InvertQuantities() {
    const int n = LastUsedLineRow();
    int k = 0;
    bool failed = false;
    for (int r = 1; r <= n; ++r) {
        const double q = Number(Cell(r, LcQuantity), core::QuantityFormatCode, failed);
        if (core::IsZero(q)) continue;
        SetCell(r, LcQuantity, Fmt(core::QuantityFormatCode, true, -q));
        UpdateLineAmount(r);
        ++k;
    }
    core::ReportNumberError(failed, "Quantit\xE0");
    if (k == 0)
        core::ShowErrorT("Non vi sono quantit\xE0 da invertire");
    else if (k == 1)
        core::ShowInfo("Una quantit\xE0 invertita");
    else
        core::ShowInfo(std::to_string(k) + " quantit\xE0 invertite");
    if (k > 0) SetDocumentModified(true);
    RefreshLinesCaption();
    ShowTotalsAndRowInfo(true);
}

// ---------------------------------------------------------------- window state

void TFormMfat3::PrepareWindow() {
    CostColumnClear = core::CanUnlockArchives();
    m_lastNotesArticle.clear();
    RadioGroup_Rate->SetItemIndex(0);
    JvSg->setColumnCount(LineGridColumns);
    LogDocumenti1->setVisible(core::ReservedCommandsEnabled);
    StoricoDettaglio1->setVisible(core::ReservedCommandsEnabled);
    const bool modify = DocumentModifyMode;
    SalvaNuovo1->setVisible(modify);
    SalvaAltroBollettario1->setVisible(modify);
    const bool sales = IsClientSide();
    const std::string word = sales ? "Cliente" : "Fornitore";
    Label9->setText(sales ? "Prezzo di vendita" : "Costo d'acquisto");
    ToolButton_Anag->setText(platform::ToQt(word));
    AnagraficaCliente1->setText(platform::ToQt("Anagrafica " + word));
    ToolButton_Anag->setToolTip(platform::ToQt("Visualizza l'anagrafica del " + word));
    Label10->setText(sales ? "Prezzo scontato" : "Costo scontato");
    SetupLineGridHeader();
    SetCurrentCell(1, LinePos(LcCode));
    GroupBox5->setTitle(sales || CurrentDocumentType == 7 ? " Documenti collegati "
                                                          : " Aggiornamenti e Documenti collegati ");
    BitBtn4->setVisible(!DocTypeInSet({5, 6}));
    CheckBox_Maiusc->setChecked(core::LinesWindowOption1);
    CheckBox_IvaPrimaRata->setChecked(sales ? core::VatOnFirstInstalmentSales : core::VatOnFirstInstalmentPurchase);
    CheckBox_ModImp->setChecked(core::LinesWindowOption3);
    (core::LinesWindowSetting == 1 ? RadioButton_ModImpSc : RadioButton_ModImpPr)->setChecked(true);
    RadioButton_ModImpPr->setVisible(CheckBox_ModImp->isChecked());
    RadioButton_ModImpSc->setVisible(CheckBox_ModImp->isChecked());
    CheckBox_CalTot->setChecked(core::LinesWindowOption2);
    CheckBox_Nascondi->setChecked(core::LinesWindowOption4);
    PageControl1->setCurrentIndex(0);
    ApplyVatFirstBox();
    ApplyCalcButton();
    RadioButton_ModImpPr->setText(sales ? "il Prezzo" : "il Costo");
}

void TFormMfat3::RefreshLinesCaption() {
    // The header window sets the caption before the lines page shows; the lines window shown on its own
    // names the type and number.
    const std::string head = !HeaderCaptionText.empty()
                                 ? HeaderCaptionText
                                 : GetDocumentTypeTitle() + " N. " + std::to_string(H().NUM_FATT);
    std::string caption = "Dati dettaglio " + head;
    const bool editable = DocumentIsEditable();
    if (!editable) caption += " <<<Doc. Protetto>>>";
    if (IsDocumentModified() && editable) caption += " [modific.]";
    setWindowTitle(platform::ToQt(caption));
    BitBtn1->setText(IsDocumentModified() ? "Annulla" : "Chiudi");
}

void TFormMfat3::ApplyLinesEditableState() {
    const bool editable = DocumentIsEditable();
    JvSg->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    JvSg_Dom->setEditTriggers(JvSg->editTriggers());
    for (auto* name : {"IncollaDa1", "DescrizioneLunga1", "CancellaRiga1", "AzzeraTutto1", "AssegnaTotale1"})
        if (auto* a = findChild<QAction*>(name)) a->setEnabled(editable);
    for (auto* name : {"ToolButton_Incolla", "ToolButton_Cancella", "ToolButton_Lunga", "ToolButton_Azzera"})
        if (auto* b = findChild<QToolButton*>(name)) b->setEnabled(editable);
    TabSheet_Test2->setEnabled(editable);
    GroupBox_Tot->setEnabled(editable);
    SbloccaDocumento1->setVisible(!editable);
    ToolButton_Sblocca->setVisible(!editable);
}

std::string TFormMfat3::AttachedFilePath() const {
    return core::DocPdfFolder + GetDocumentTypePrefix() + "_" + core::TwoDigits(CurrentDocumentYear % 100) +
           GetSeriesLetter() + GetPartyArchiveNumberText() + "-" + std::to_string(CurrentDocumentNumber) + ".pdf";
}

std::string TFormMfat3::EarlierPdfPath() const {
    return core::DocPdfFolder + GetDocumentTypePrefix() + "_" + std::to_string(CurrentDocumentNumber) + ".pdf";
}

void TFormMfat3::RefreshAttachmentButtons() {
    const bool attached = platform::FileExists(AttachedFilePath());
    Button_Vedi->setVisible(attached);
    FileCollegato1->setVisible(attached);
    const bool pdf = platform::FileExists(EarlierPdfPath());
    Button_DocPdf->setVisible(pdf);
    PdfPrecedente1->setVisible(pdf);
}

void TFormMfat3::LeaveWith(int delta) {
    core::FinishGridEdits(this);
    // Saving, printing and the electronic invoice need lines that the four-code VAT summary holds.
    if (delta > 0 && ReportTooManyVatCodesInGrid()) return;
    LinesPageAction = delta;
    accept();
}

void TFormMfat3::done(int result) {
    core::FinishGridEdits(this);
    if (LinesPageAction == 0) LinesPageAction = -10;
    core::StoreWindowPlacement(this, "TFormMfat3");
    QDialog::done(result);
}

void TFormMfat3::showEvent(QShowEvent* event) {
    core::RestoreWindowPlacement(this, "TFormMfat3");
    core::ApplyColorScheme(this);
    core::ApplyJvGridStyle(JvSg);
    JvSg->setFocus();
    SalvaAltroBollettario1->setVisible(SalvaAltroBollettario1->isVisible() && !HasSingleSeries());
    Button_FtPa->setVisible(CurrentDocumentType == 1 && H().FatturaPaOk);
    RefreshAttachmentButtons();
    QDialog::showEvent(event);
}

void TFormMfat3::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeLineGridColumns(false);
}

// ---------------------------------------------------------------- commands

void TFormMfat3::CopyLinesToFile(bool append) {
    if (!core::ChooseFileToLoadOrSave("Salvare su...", "Salva", ProposedItemListName(),
                                      core::GetItemListFolder(), "Laa", "Lista Articoli|*.Laa", "", "", true, false))
        return;
    GridToLineList(true);
    SetLineBillLinks(core::KeepArticleLinksOnCopy);
    SaveLinesToFile(core::LastChosenFileName, append);
}

void TFormMfat3::PasteLinesFromFile() {
    if (!core::ChooseFileToLoadOrSave("Incollare da...", "Apri", "", core::GetItemListFolder(), "Laa",
                                      "Lista Articoli|*.Laa", "", "", false, false))
        return;
    ReadLinesGrid();
    LoadLinesFromFile(core::LastChosenFileName);
    SetDocumentModified(true);
    LineListToGrid(false);
}

void TFormMfat3::PrintDraft() {
    const Rec_TestFatt2v& h = H();
    core::ClearTextBuffer();
    core::AppendTextBufferLine("");
    core::AppendTextBufferLine("                              Spett.le: " + h.DestFattNom1);
    const std::string pad(40, ' ');
    core::AppendTextBufferLine(pad + h.DestFattNom2);
    core::AppendTextBufferLine(pad + h.DestFattInd);
    core::AppendTextBufferLine(pad + h.Cap + " " + h.DestFattCit + " " + h.Prov);
    core::AppendTextBufferLine(" ");
    core::AppendTextBufferLine(" ");
    core::SaveTextBuffer(49);
    auto part = [](QLabel* l) { return l->isVisible() ? platform::FromQt(l->text()) : std::string(); };
    std::string total = "Totale: ";
    bool first = true;
    for (QLabel* l : {Label5, Label6, Label18}) {
        const std::string t = part(l);
        if (core::IsBlank(t)) continue;
        total += (first ? "" : " + ") + t;
        first = false;
    }
    total += " = " + platform::FromQt(Label7->text());
    core::ClearTextBuffer();
    core::AppendTextBufferLine("");
    core::AppendTextBufferLine(total);
    core::SaveTextBuffer(50);
    core::FinishGridEdit(JvSg);
    printing::CopyGridForPrint(JvSg);
    const int32_t number = CurrentDocumentHeader.NumDoc;
    const std::string title = h.NomeDoc + "  N. " + (number == 0 ? std::string() : std::to_string(number));
    std::set<int> textColumns;
    for (int c : {int(LcCode), int(LcDescription), int(LcUnit), int(LcCategory1), int(LcCategory2), int(LcCategory3),
                  int(LcCategory4)})
        textColumns.insert(LinePos(c));
    for (int c = LcExtra1; c <= LcExtra6; ++c) textColumns.insert(LinePos(c));
    static std::string printColumns;  // the columns chosen, for the run
    printing::PrintGridLoop(printing::TextPrintGrid(), 7, 0, JvSg->columnCount() - 1, 0,
                            core::FindLastFilledGridRow(JvSg, 0, -1), 0, textColumns, printColumns, title, 1, true);
}

void TFormMfat3::AttachFileToDocument() {
    if (!core::ChooseFileToOpenByExtension("File da collegare", "", core::ExchangeFolder, "Pdf")) return;
    core::BusyWaitSeconds(1);
    const std::string source = core::LastChosenFileName, target = AttachedFilePath();
    if (platform::FileExists(source) && source != target) core::CopyFileInBlocks(source, target);
    RefreshAttachmentButtons();
}

void TFormMfat3::DetachFileFromDocument() {
    if (core::AskYesNoT("Cancellare il collegamento con il File")) {
        // A file that stays (no rights, busy) is reported: the button would otherwise still offer it unexplained.
        const platform::FileResult removed = platform::RemoveFile(AttachedFilePath());
        if (!removed) core::ReportError(removed.Text());
    }
    RefreshAttachmentButtons();
}

void TFormMfat3::UnlockDocument() {
    HeaderWindow().CheckBox6->setChecked(true);  // "Sblocca il documento"
    UpdateDocEditable();
    ApplyLinesEditableState();
    ApplyTotalsLockLabels();
    ShowTotalsAndRowInfo(true);
}

void TFormMfat3::ShowDocumentLogOrHistory(bool log) {
    if (!core::ReservedCommandsEnabled || !core::RequireAdministratorOncePerRun()) return;
    if (log) {
        const std::string path = core::BuildPath(core::ArchivesFolder, core::GetActivityLogFileName(2));
        admin::ShowLogViewer("Log Documenti", path, FormatDocumentLogReference(), true);
        return;
    }
    if (!ShowLineHistory(JvSg, CurrentDocumentNumber, CostColumnClear)) return;
    RenumberRows();
    ShowTotalsAndRowInfo(true);
    SetDocumentModified(true);
    RefreshLinesCaption();
}

void TFormMfat3::CalculatorForCell() {
    const int row = CurrentRow(), column = CurrentGridColumn();
    if (row < 1) return;
    const int c = LineColumnAt(column);
    const bool numeric = c == LcQuantity || c == LcDiscount || c == LcPrice || c == LcAmount || c == LcVat ||
                         c == LcCost;
    const std::string cell = core::GridCell(JvSg, row, column);
    // The calculator hands a result back only through "Riporta".
    std::string result;
    if (!admin::RunCalculator(numeric ? cell : std::string(), true, result)) result.clear();
    if (numeric) {
        if (!result.empty()) core::SetGridCell(JvSg, row, column, result);
    } else {
        core::SetGridCell(JvSg, row, column, cell + " " + result);
    }
}

// ---------------------------------------------------------------- entry routines

namespace {
TFormMfat3* g_linesWindow = nullptr;
}

TFormMfat3* FormMfat3() {
    if (!g_linesWindow) g_linesWindow = new TFormMfat3;
    return g_linesWindow;
}

void FreeLinesWindow() {
    delete g_linesWindow;
    g_linesWindow = nullptr;
    g_mfat3Driver = nullptr;
    g_windowOpen = false;
}

void PrepareLinesWindow() { FormMfat3()->PrepareWindow(); }
void LineListToGrid(bool full) { FormMfat3()->LineListToGrid(full); }
void GridToLineList(bool onlyMarked) { FormMfat3()->GridToLineList(onlyMarked); }
void ReadLinesGrid() { FormMfat3()->ReadLinesGrid(); }
void LoadCounterpartVatSetting() { FormMfat3()->LoadCounterpartVatSetting(); }

void RecomputeDueDatesIfAllowed() {
    TFormMfat3& w = *FormMfat3();
    if (w.CheckBox_BloccaScad->isChecked()) return;
    if (!DocumentIsEditable()) return;
    InstalmentBaseTotal = H().TOT_FATTURA;
    w.ComputeInstalments(false, false);
}

void ShowLinesPage(int32_t& page, bool hasQuestions, bool questionsInLines) {
    TFormMfat3& w = *FormMfat3();
    const std::string savedAccountCode = core::ActiveAccountCode;
    LinesPageAction = 0;
    LineTextWidth = IsClientSide() ? core::LongDescriptionLineLengthSales : core::LongDescriptionLineLengthPurchase;
    if (ReadHeaderFormDateMoved()) w.ComputeInstalments(true, false);
    w.SizeLineGridColumns(false);
    ExtraHeaderDataVisible = !(CurrentDocumentType == 1 && !DocParamUser5 && H().FatturaPaOk);
    w.BitBtn2->setVisible(hasQuestions && !questionsInLines && ExtraHeaderDataVisible);
    w.Button_Test2->setVisible(hasQuestions && questionsInLines && ExtraHeaderDataVisible);
    w.PageControl1->setTabVisible(w.PageControl1->indexOf(w.TabSheet_Test2), w.Button_Test2->isVisible());
    w.ApplyTotalsLockLabels();
    LinesWindowShown = true;
    w.ShowTotalsAndRowInfo(true);
    w.RefreshLinesCaption();
    w.ApplyLinesEditableState();
    const bool credit = H().NotaCreditoOk;
    w.Panel_Reso->setVisible(credit && DocTypeInSet({1, 5}));
    w.Panel_Reso->setText(platform::ToQt("  >>> " + core::InsertAfterEachChar(GetReturnKindName(), " ")));
    w.Panel_Reso->setToolTip(DocTypeInSet({1, 5}) ? "Avvisa che si sta digitando una Nota di Credito"
                                                  : "Avvisa che si sta digitando un DdT di Reso");
    g_windowOpen = true;
    if (g_mfat3Driver) {
        w.show();
        g_mfat3Driver(w);
        if (w.isVisible()) w.reject();
    } else {
        w.exec();
    }
    g_windowOpen = false;
    LinesWindowShown = false;
    // The window's options are remembered in the last values.
    core::LinesWindowOption1 = w.CheckBox_Maiusc->isChecked();
    core::LinesWindowOption2 = w.CheckBox_CalTot->isChecked();
    core::LinesWindowOption3 = w.CheckBox_ModImp->isChecked();
    core::LinesWindowOption4 = w.CheckBox_Nascondi->isChecked();
    core::LinesWindowSetting = w.RadioButton_ModImpSc->isChecked() ? 1 : 0;
    (IsClientSide() ? core::VatOnFirstInstalmentSales : core::VatOnFirstInstalmentPurchase) =
        w.CheckBox_IvaPrimaRata->isChecked();
    if (LinesPageAction != 0) page += LinesPageAction;
    core::ActiveAccountCode = savedAccountCode;
}

// ---------------------------------------------------------------- "Testata 2" tab and parameters

void TFormMfat3::FillLinesQuestionGrid() {
    BuildQuestionMap(false);
    const int rows = std::max(CountActiveQuestions() - 3, 0);
    m_updatingGrid = true;
    JvSg_Dom->setRowCount(rows);
    const Rec_TestFatt2v& h = H();
    for (int r = 0; r < rows; ++r) {
        const size_t slot = size_t(QuestionSlotAtPosition(r + 4));
        core::SetGridCell(JvSg_Dom, r, 0, h.DOMANDE3[slot]);
        core::SetGridCell(JvSg_Dom, r, 1, h.RISPOSTE3[slot]);
        if (QTableWidgetItem* item = JvSg_Dom->item(r, 0)) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    Button_ModDom->setEnabled(true);
    const int width = JvSg_Dom->viewport()->width();
    JvSg_Dom->setColumnWidth(0, width * 40 / 100);
    JvSg_Dom->setColumnWidth(1, width - width * 40 / 100);
    m_updatingGrid = false;
}

void TFormMfat3::ReadLinesQuestionGrid() {
    if (CountActiveQuestions() <= 3) return;
    Rec_TestFatt2v& h = H();
    // The slots are taken before any question text changes, so an emptied question keeps its row's slot.
    std::vector<size_t> slotList;
    for (int r = 0; r < JvSg_Dom->rowCount(); ++r) slotList.push_back(size_t(QuestionSlotAtPosition(r + 4)));
    for (int r = 0; r < int(slotList.size()); ++r) {
        h.DOMANDE3[slotList[size_t(r)]] = core::TrimBlanks(core::CleanText(core::GridCell(JvSg_Dom, r, 0)));
        h.RISPOSTE3[slotList[size_t(r)]] =
            ExtraHeaderDataVisible ? core::TrimBlanks(core::CleanText(core::GridCell(JvSg_Dom, r, 1))) : std::string();
    }
}

void TFormMfat3::PickLinesQuestionAnswer() {
    const int r = JvSg_Dom->currentRow();
    if (!DocumentIsEditable() || r < 0) return;
    std::string answer = core::GridCell(JvSg_Dom, r, 1);
    if (!PickQuestionAnswer(r + 4, answer)) return;
    core::SetGridCell(JvSg_Dom, r, 1, answer);
    SetDocumentModified(true);
    RefreshLinesCaption();
}

void TFormMfat3::SetDefaultLinesQuestions() {
    for (int r = 0; r < JvSg_Dom->rowCount(); ++r)
        core::SetGridCell(JvSg_Dom, r, 0, AdditionalQuestionLabels[size_t(QuestionSlotAtPosition(r + 4))]);
}

void TFormMfat3::RefreshQuestionsFromPrintModel() {
    if (core::AskYesNo("Confermi aggiornamento domande testata")) {
        printing::LoadModelHeader2Names(GetSelectedPrintModuleName(), "Pdp");
        for (size_t q = 0; q < H().DOMANDE3.size() && q < AdditionalQuestionLabels.size(); ++q)
            H().DOMANDE3[q] = AdditionalQuestionLabels[q];
        FillLinesQuestionGrid();
    }
    FillHeader2Grid();
    TFormMfat1& header = HeaderWindow();
    QLineEdit* questions[] = {header.Edit24, header.Edit25, header.Edit26};
    for (int k = 1; k <= 3; ++k)
        questions[k - 1]->setText(
            k <= CountActiveQuestions() ? platform::ToQt(H().DOMANDE3[size_t(QuestionSlotAtPosition(k))]) : QString());
}

void TFormMfat3::EditLinesParameters() {
    if (EditDocumentParams(CurrentDocumentType) && H().ScaricatoMag == 0) {
        TypeUpToColumn = EntryStopColumn;
        SetupLineGridHeader();
        ApplyVatFirstBox();
        ApplyCalcButton();
        ShowTotalsAndRowInfo(false);
    }
    UpdateDocEditable();
    ApplyLinesEditableState();
}

void TFormMfat3::ShowDueDateCodeName() {
    const std::string code = core::TrimBlanks(platform::FromQt(Edit1->text()));
    std::string name;
    if (!code.empty()) {
        std::vector<core::TableRow> rows;
        if (core::ReadTableFile(core::TableFilePath(DueDateCodeTableName()), rows))
            for (const core::TableRow& row : rows)
                if (core::TrimBlanks(row.first) == code) {
                    name = core::TrimBlanks(row.second);
                    break;
                }
        if (name.empty()) {
            // A code missing from the table is still shown in words, so the user sees what it means.
            const int32_t value = int32_t(core::TextToIntDef(code));
            if (IsValidDueDateCode(value))
                DescribeDueDateCode(H().DGG, H().DMM, H().DAA, value, 120, InstalmentBaseTotal, name);
        }
    }
    Label83_sc->setText(platform::ToQt(name));
}

void FillLinesQuestionGrid() { FormMfat3()->FillLinesQuestionGrid(); }
void ReadLinesQuestionGrid() { FormMfat3()->ReadLinesQuestionGrid(); }

// ---------------------------------------------------------------- lines in an outside grid

int32_t LinesListHelper1(int column) {
    // Columns of the outside grid follow the line columns; the caller passes the line column.
    if (column == LcCode || column == LcDescription) return 0x800000;  // navy
    if (column == LcPrice) return 0x000080;                              // maroon
    if (column == LcDiscount) return 0x0000FF;                           // red
    return 0;
}

int32_t LinesListHelper2(int column, int row) {
    if (row % 2 == 1) return 0xFFFFFF;
    const int32_t base = core::ClientGridColor;
    return column == LcAmount ? core::ShadeColor(base, -6) : base;
}

bool LinesListHelper3(int column) {
    return column == LcQuantity || column == LcDiscount || column == LcAmount || column == LcVat ||
           column == LcPrice;
}

void ListDocumentLines(QTableWidget* grid, bool withDocumentColumns, bool sales, bool seriesAlways) {
    if (!grid) return;
    const int first = withDocumentColumns ? 2 : 1;
    int lines = 0;
    for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) ++lines;
    const int rows = std::clamp(lines + 1, 2, 9999);
    std::vector<std::string> captions = {"Codice", "Descrizione", "Quantit\xE0", "%Sc",
                                         sales ? "Prezzo vend" : "Costo acqu", "Importo", "IVA", "UM",
                                         "Colli", "Cat-1", "Cat-2", "Cat-3", "Cat-4"};
    for (int i = 1; i <= 6; ++i) {
        std::string name;
        archives::GetExtraColumnName("C", i, name);
        captions.push_back(name);
    }
    const int columns = first + int(captions.size());
    grid->clearContents();
    grid->setColumnCount(columns);
    grid->setRowCount(rows);
    if (withDocumentColumns) {
        core::SetGridCell(grid, 0, 0, "N.Doc");
        core::SetGridCell(grid, 0, 1, "Anno");
    } else {
        core::SetGridCell(grid, 0, 0, "");
    }
    for (int c = 0; c < int(captions.size()) && first + c < columns; ++c)
        core::SetGridCell(grid, 0, first + c, captions[size_t(c)]);
    const bool series = seriesAlways || !HasSingleSeries();
    int r = 1;
    for (ARTC* n = CurrentDocumentLines; n && r < rows; n = n->Pasucc, ++r) {
        const Rec_DettFatt2v& l = n->REC;
        if (withDocumentColumns) {
            core::SetGridCell(grid, r, 0, std::to_string(n->ecNdoc));
            std::string year = core::TwoDigits(n->ecAnno % 9999999 % 100);
            if (series) year += "/" + std::string(1, char('A' + n->ecAnno / 9999999));
            core::SetGridCell(grid, r, 1, year);
        } else {
            core::SetGridCell(grid, r, 0, std::to_string(r));
        }
        const double amount = l.QTA1 * l.PRZ * DiscountFactor(l.SC1, l.SC2, l.SC_3);
        std::vector<std::string> cells = {l.CODART,
                                          l.DSCR,
                                          Fmt(core::QuantityFormatCode, true, l.QTA1),
                                          FormatDiscountText(l.SC1, l.SC2, l.SC_3),
                                          Fmt(GetPriceFormatCode(), true, l.PRZ),
                                          IsGiftLine(l.DSCR) ? std::string() : Fmt(GetAmountFormatCode(), true, amount),
                                          Fmt(core::PositivePercentFormatCode, false, l.IVA3),
                                          l.UM3,
                                          Fmt(17, true, l.Ncolli)};
        const int32_t cats[4] = {l.CodProd0, l.CodProd1, l.CodProd2, l.CodProd3};
        for (int i = 0; i < 4; ++i) cells.push_back(CategoryValueLabel(CategoryKinds[i], cats[i]));
        for (int i = 0; i < 6; ++i) cells.push_back(l.ColAgg[size_t(i)]);
        for (int c = 0; c < int(cells.size()) && first + c < columns; ++c)
            core::SetGridCell(grid, r, first + c, cells[size_t(c)]);
    }
    // Each grid is sized to its contents the first time it is filled; later fillings keep the widths
    // the user may have set.
    if (!grid->property("linesColumnsSized").toBool()) {
        grid->setProperty("linesColumnsSized", true);
        grid->resizeColumnsToContents();
    }
}

}  // namespace documents
