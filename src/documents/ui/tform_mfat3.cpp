// The lines window: its construction, menus and tool bar, its state from one session to the next, the
// commands of its menus and the entry routines the editing session calls. The line grid and the tabs
// below it are in the tform_mfat3_*.cpp files beside this one.
#include "documents/document_totals.h"
#include "documents/ui/tform_mfat3.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <set>

#include "admin/ui/admin_entries.h"
#include "archives/archive_model.h"
#include "archives/element_editor.h"
#include "archives/ui/tform_arnote.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/chosen_file.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/command_failure.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_buffers.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/help_window.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"
#include "documents/ui/line_field_tables.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_ftdesc.h"
#include "documents/ui/tform_legtot.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat2.h"
#include "documents/ui/tform_mfat3_parts.h"
#include "documents/ui/tform_stordett.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"
#include "printing/ui/grid_print.h"

namespace documents {

using mfat3_parts::H;
using mfat3_parts::IsClientSide;
using mfat3_parts::g_windowOpen;

namespace {

// When set, ShowLinesPage shows the window without a modal loop and hands it to this function
// instead. FreeLinesWindow clears it.
std::function<void(TFormMfat3&)> g_mfat3Driver;

// The name proposed for an item list: the document's own name (type prefix, year, series, number).
std::string ProposedItemListName() {
    // With a year ending in 07, series S and number 15, this gives the type prefix followed by
    // "_07S_15".
    return GetDocumentTypePrefix() + "_" + core::TwoDigits(CurrentDocumentYear % 100) + GetSeriesLetter() + "_" +
           std::to_string(CurrentDocumentNumber);
}

}  // namespace

void SetMfat3TestDriver(std::function<void(TFormMfat3&)> driver) { g_mfat3Driver = std::move(driver); }

// ---------------------------------------------------------------- construction

TFormMfat3::TFormMfat3(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed("TFormMfat3").Help([this] { BitBtn6->click(); })) {
    setObjectName("TFormMfat3");
    setWindowTitle("Dati dettaglio documento");
    // The starting size comes before the saved placement named "TFormMfat3" in the frame.
    resize(1000, 680);
    // Lines and header questions keep their texts with "~" between them.
    core::ReserveCharacters(this, "~");

    JvSg = new QTableWidget(this);
    JvSg->setObjectName("JvSg");
    // Row 0 of the line grid holds the column titles: the handlers below skip rows below 1 and
    // read titles from row 0.
    core::InitStringGrid(JvSg, 2, LineGridColumns, 1, 1);
    JvSg->installEventFilter(this);
    JvSg->setContextMenuPolicy(Qt::CustomContextMenu);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    // Every tab is built before BuildMenus runs, which connects buttons that sit in them
    // (Button_Allegato, Button_Vedi, Button_DocPdf).
    PageControl1->addTab(BuildTotalsTab(), "Totali");
    PageControl1->addTab(BuildVariousTab(), "Vari");
    PageControl1->addTab(BuildDueDatesTab(), "Scadenze");
    PageControl1->addTab(BuildQuestionsTab(), "Testata 2");
    PageControl1->addTab(BuildParametersTab(), "Parametri");

    // ---- buttons
    BitBtn1 = core::MakeNonDefaultButton(this, "BitBtn1", "Chiudi");
    BitBtn5 = core::MakeNonDefaultButton(this, "BitBtn5", "Testata");
    BitBtn2 = core::MakeNonDefaultButton(this, "BitBtn2", "Testata 2");
    Button_Test2 = core::MakeNonDefaultButton(this, "Button_Test2", "Testata 2");
    Button_FtPa = core::MakeNonDefaultButton(this, "Button_FtPa", "Fattura PA");
    BitBtn3 = core::MakeNonDefaultButton(this, "BitBtn3", "Salva");
    BitBtn4 = core::MakeNonDefaultButton(this, "BitBtn4", "Stampa");
    BitBtn6 = core::MakeNonDefaultButton(this, "BitBtn6", "Guida");
    Panel_Reso = core::MakeLabel(this, "Panel_Reso");
    Panel_Reso->setVisible(false);
    Label_PrezziIva = core::MakeLabel(this, "Label_PrezziIva");

    BuildMenus();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn5, BitBtn2, Button_Test2, Button_FtPa}) buttons->addWidget(b);
    buttons->addWidget(Panel_Reso);
    buttons->addStretch();
    buttons->addWidget(Label_PrezziIva);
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
    // Each leave button gives LinesPageAction a page step: -10 close, -2 header, -1 second header,
    // 1 electronic invoice page, 10 save, 30 save and print.
    connect(BitBtn5, &QPushButton::clicked, this, [this] { LeaveWith(-2); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { LeaveWith(-1); });
    connect(Button_FtPa, &QPushButton::clicked, this, [this] { LeaveWith(1); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { LeaveWith(10); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { LeaveWith(30); });
    connect(Button_Test2, &QPushButton::clicked, this, [this] {
        // The questions tab is reached only while ShowLinesPage keeps it visible.
        const int i = PageControl1->indexOf(TabSheet_Test2);
        if (PageControl1->isTabVisible(i)) PageControl1->setCurrentIndex(i);
    });
    connect(BitBtn6, &QPushButton::clicked, this, [] {
        switch (CurrentDocumentType) {
        // Types 1 and 30 share the invoice page, and any type not listed gets the supplier order
        // page.
        case 1: case 30: core::ShowContextHelp("vendite\\test3_fatture.html"); break;
        case 2: core::ShowContextHelp("vendite\\test3_ddt.html"); break;
        case 3: core::ShowContextHelp("vendite\\test3_ordini.html"); break;
        case 4: core::ShowContextHelp("vendite\\test3_preventivi.html"); break;
        case 5: core::ShowContextHelp("acquisti\\test3_fat_ac.html"); break;
        case 6: core::ShowContextHelp("acquisti\\test3_ddt_ac.html"); break;
        default: core::ShowContextHelp("acquisti\\test3_ord_forn.html"); break;
        }
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // The due-dates tab is found by its caption, so renaming the tab would stop the code name
        // from showing.
        if (PageControl1->tabText(index) == "Scadenze") ShowDueDateCodeName();
    });
    connect(JvSg, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Changes made while the grid is being filled by code do nothing. The row information is
        // redrawn only when the row differs from the one it already shows.
        if (m_updatingGrid) return;
        if (row != LineInfoRow) ShowRowInfo();
        ShowDescriptionLength();
    });
    connect(JvSg, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_updatingGrid) return;
        // A typed code or description shows at once what the line will store (upper case when asked).
        const int c = LineColumnAt(column);
        if (c == LcCode || c == LcDescription) {
            const std::string text = Cell(row, c);
            // The rewrite fires this handler again, but then the stored form equals the text, so
            // it stops after one round.
            if (AsStored(c, text) != text) SetCell(row, c, text);
        }
        if (c == LcDescription) ShowDescriptionLength();
    });
    connect(JvSg, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        const int c = LineColumnAt(column);
        // Title row 0 and a locked document take no picks.
        if (!DocumentIsEditable() || row < 1) return;
        int predefined = 0;
        // Each column opens its own predefined table: VAT 5, unit 4, categories 16..19 and extras
        // 73..78, so LcCategory3 opens 18.
        if (c == LcVat) predefined = 5;
        else if (c == LcUnit) predefined = 4;
        else if (c >= LcCategory1 && c <= LcCategory4) predefined = 16 + (c - LcCategory1);
        else if (c >= LcExtra1 && c <= LcExtra6) predefined = 73 + (c - LcExtra1);
        if (predefined == 0) return;
        const std::string current = Cell(row, c);
        std::string title = core::GridCell(JvSg, 0, column);
        if (!title.empty() && title[0] == '*') title.erase(0, 1);  // the Enter-stop mark is not part of it
        const std::string picked = PickArticleFieldTableValue(title, current, predefined);
        // A cancelled pick or an empty value leaves the cell as it was.
        if (!core::TablePickConfirmed || picked.empty()) return;
        SetCell(row, c, picked);
        CommitLineCell(row, column);
        // Only a VAT change redoes the totals, because the totals depend on the line's rate.
        if (c == LcVat) ShowTotalsAndRowInfo(true);
    });
}

// Builds the menu bar, the tool bar and the grid's pop-up menu. Every command made here first
// commits any open cell editor through the two helpers.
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
    // Both variants save through the normal save step. DocumentSaveVariant tells the save to write
    // a new document (1) or to another book (2).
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
        // Clearing every line asks first, from the menu and from the tool button alike.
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
        // Sales documents edit the client, others the supplier. The counterpart's VAT setting is
        // reloaded even when no element was found or nothing changed.
        archives::RecArchivio* archive = IsClientSide() ? archives::ClientsArchive : archives::SuppliersArchive;
        if (archives::ELEM* e = FindCurrentRecipientElement(archive))
            archives::EditArchiveElement(archive, e, archives::EditorView);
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
    // The two find commands go to the end of the "&Righe" menu, after the commands above, even
    // though they are built after the document menu.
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
        // The current column becomes where typing stops, and the header is rebuilt to show it. Row
        // 0's "*" mark is skipped when a title is read back for a table pick.
        TypeUpToColumn = CurrentGridColumn();
        SetupLineGridHeader();
    });
    connect(JvSg, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The pop-up names the current column's title, so the user sees which column typing will
        // stop at.
        DigitaFinoA1->setText(QString("Digita fino a \"%1\"")
                                  .arg(platform::ToQt(core::GridCell(JvSg, 0, CurrentGridColumn()))));
        PopupMenu1->popup(JvSg->viewport()->mapToGlobal(p));
    });
    connect(Button_Allegato, &QPushButton::clicked, this, [this] { AttachFileToDocument(); });
    connect(Button_Vedi, &QPushButton::clicked, this, [this] { core::OpenWithShell(AttachedFilePath()); });
    connect(Button_DocPdf, &QPushButton::clicked, this, [this] { core::OpenWithShell(EarlierPdfPath()); });
}

// ---------------------------------------------------------------- window state

void TFormMfat3::PrepareWindow() {
    // Cost columns are cleared for users who cannot unlock archives.
    CostColumnClear = core::CanUnlockArchives();
    m_lastNotesArticle.clear();
    // The window serves one document after another: the length of a description of the last one is not
    // shown beside the lines of the next.
    Label64->clear();
    Label64->setStyleSheet(QString());
    // Every new document starts with the first choice of the rate group.
    RadioGroup_Rate->SetItemIndex(0);
    JvSg->setColumnCount(LineGridColumns);
    LogDocumenti1->setVisible(core::ReservedCommandsEnabled);
    StoricoDettaglio1->setVisible(core::ReservedCommandsEnabled);
    const bool modify = DocumentModifyMode;
    // Saving as a new document or to another book is offered only when an existing document is
    // being changed.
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
    // The cursor starts on the first line row (row 1), in the first column typed.
    SetCurrentCell(1, kFirstTypedColumn);
    // The next show scrolls the grid back to its start, then clears this flag.
    m_showGridFromStart = true;
    // Sales documents and type 7 show only linked documents. Other purchase types also mention
    // updates.
    GroupBox5->setTitle(sales || CurrentDocumentType == 7 ? " Documenti collegati "
                                                          : " Aggiornamenti e Documenti collegati ");
    // Types 5 and 6 get no print button.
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
    // The modified mark appears only on an editable document. A protected one shows its lock
    // notice instead.
    if (!editable) caption += " <<<Doc. Protetto>>>";
    if (IsDocumentModified() && editable) caption += " [modific.]";
    setWindowTitle(platform::ToQt(caption));
    BitBtn1->setText(IsDocumentModified() ? "Annulla" : "Chiudi");
}

void TFormMfat3::ApplyLinesEditableState() {
    const bool editable = DocumentIsEditable();
    JvSg->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // The questions grid follows the lines grid, so a protected document locks both.
    JvSg_Dom->setEditTriggers(JvSg->editTriggers());
    // Commands are found by object name, and a name not found is skipped.
    for (auto* name : {"IncollaDa1", "DescrizioneLunga1", "CancellaRiga1", "AzzeraTutto1", "AssegnaTotale1"})
        if (auto* a = findChild<QAction*>(name)) a->setEnabled(editable);
    for (auto* name : {"ToolButton_Incolla", "ToolButton_Cancella", "ToolButton_Lunga", "ToolButton_Azzera"})
        if (auto* b = findChild<QToolButton*>(name)) b->setEnabled(editable);
    TabSheet_Test2->setEnabled(editable);
    GroupBox_Tot->setEnabled(editable);
    // The unlock commands appear only on a locked document.
    SbloccaDocumento1->setVisible(!editable);
    ToolButton_Sblocca->setVisible(!editable);
}

std::string TFormMfat3::AttachedFilePath() const { return DocumentAttachedFilePath(); }

std::string TFormMfat3::EarlierPdfPath() const { return DocumentPdfCopyPath(); }

// Each pair of button and menu command shows only while its file exists on disk.
void TFormMfat3::RefreshAttachmentButtons() {
    const bool attached = core::FileExistsAt(AttachedFilePath());
    Button_Vedi->setVisible(attached);
    FileCollegato1->setVisible(attached);
    const bool pdf = core::FileExistsAt(EarlierPdfPath());
    Button_DocPdf->setVisible(pdf);
    PdfPrecedente1->setVisible(pdf);
}

void TFormMfat3::LeaveWith(int delta) {
    core::FinishGridEdits(this);
    // Saving, printing and the electronic invoice need lines that the four-code VAT summary holds.
    if (delta > 0 && ReportTooManyVatCodesInGrid()) return;
    // ... and lines whose texts their records hold whole.
    if (delta > 0 && ReportLineTextExcessInGrid()) return;
    LinesPageAction = delta;
    accept();
}

// This covers accept, reject, Esc and closing the window. A step set by LeaveWith is kept,
// otherwise -10.
void TFormMfat3::done(int result) {
    core::FinishGridEdits(this);
    if (LinesPageAction == 0) LinesPageAction = -10;
    core::WindowDialog::done(result);
}

void TFormMfat3::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    if (m_showGridFromStart) {
        // The window serves one document after another: the last one's scrolling would hide the titles and
        // put other columns where the user expects the first ones. Back to the first column and the titles,
        // then down only as far as the current row needs.
        m_showGridFromStart = false;
        JvSg->horizontalScrollBar()->setValue(0);
        JvSg->verticalScrollBar()->setValue(0);
        JvSg->scrollTo(JvSg->currentIndex());
    }
    core::ApplyJvGridStyle(JvSg);
    JvSg->setFocus();
    // The command stays shown only if PrepareWindow showed it and there is more than one series.
    // Once hidden here, it stays hidden until the next PrepareWindow.
    SalvaAltroBollettario1->setVisible(SalvaAltroBollettario1->isVisible() && !HasSingleSeries());
    // The electronic invoice button is only for invoices (type 1) marked as such.
    Button_FtPa->setVisible(CurrentDocumentType == 1 && H().FatturaPaOk);
    RefreshAttachmentButtons();
}

void TFormMfat3::resizeEvent(QResizeEvent* event) {
    core::WindowDialog::resizeEvent(event);
    SizeLineGridColumns(false);
}

// ---------------------------------------------------------------- commands

void TFormMfat3::CopyLinesToFile(bool append) {
    // A line its record cannot hold whole is not copied cut: the cursor goes to the text to mend first.
    core::FinishGridEdits(this);
    // The arguments given select the check's whole-grid mode, which moves the cursor to the
    // offending text.
    if (ReportLineTextExcessInGrid(0, true)) return;
    // Adding to a list replaces nothing of it: only a copy asks before replacing the list.
    if (!core::ChooseFileToLoadOrSave("Salvare su...", "Salva", ProposedItemListName(), core::GetItemListFolder(),
                                      "Laa", "Lista Articoli|*.Laa", "", "", true, false, append))
        return;
    // The grid becomes the line list, whose article links follow the copy setting, and is then
    // written to the chosen file, or added to it when appending.
    GridToLineList(true);
    SetLineBillLinks(core::KeepArticleLinksOnCopy);
    SaveLinesToFile(core::LastChosenFileName, append);
}

void TFormMfat3::PasteLinesFromFile() {
    if (!core::ChooseFileToLoadOrSave("Incollare da...", "Apri", "", core::GetItemListFolder(), "Laa",
                                      "Lista Articoli|*.Laa", "", "", false, false))
        return;
    // The grid is read into the list first, so lines typed since the last read are kept before the
    // file's lines are loaded. The document is marked modified even when the file adds nothing.
    ReadLinesGrid();
    LoadLinesFromFile(core::LastChosenFileName);
    SetDocumentModified(true);
    LineListToGrid(false);
}

void TFormMfat3::PrintDraft() {
    const Rec_TestFatt2v& h = H();
    core::ClearTextBuffer();
    core::AppendTextBufferLine("");
    // The leading text is 30 blanks plus "Spett.le: ", 40 characters in all, so the 40-blank pad
    // puts the following address lines under the first name.
    core::AppendTextBufferLine("                              Spett.le: " + h.DestFattNom1);
    const std::string pad(40, ' ');
    core::AppendTextBufferLine(pad + h.DestFattNom2);
    core::AppendTextBufferLine(pad + h.DestFattInd);
    core::AppendTextBufferLine(pad + h.Cap + " " + h.DestFattCit + " " + h.Prov);
    core::AppendTextBufferLine(" ");
    core::AppendTextBufferLine(" ");
    // Buffer 49 takes the recipient block and buffer 50 the totals line, both for the draft print.
    core::SaveTextBuffer(49);
    auto part = [](QLabel* l) { return l->isVisible() ? platform::FromQt(l->text()) : std::string(); };
    std::string total = "Totale: ";
    bool first = true;
    for (QLabel* l : {Label5, Label6, Label18}) {
        const std::string t = part(l);
        if (core::IsBlank(t)) continue;
        // Visible, non-blank amounts are joined with " + " and then the document total, e.g.
        // "Totale: 100,00 + 22,00 = 122,00".
        total += (first ? "" : " + ") + t;
        first = false;
    }
    total += " = " + platform::FromQt(Label_TotDoc->text());
    if (!Label7->isHidden()) total += std::string("   ") + kNetToPayCaption + " " + platform::FromQt(Label7->text());
    core::ClearTextBuffer();
    core::AppendTextBufferLine("");
    core::AppendTextBufferLine(total);
    core::SaveTextBuffer(50);
    core::FinishGridEdit(JvSg);
    printing::CopyGridForPrint(JvSg);
    const int32_t number = CurrentDocumentHeader.NumDoc;
    // A document with number 0 prints "N. " with no number after it.
    const std::string title = h.NomeDoc + "  N. " + (number == 0 ? std::string() : std::to_string(number));
    std::set<int> textColumns;
    for (int c : {int(LcCode), int(LcDescription), int(LcUnit), int(LcCategory1), int(LcCategory2), int(LcCategory3),
                  int(LcCategory4)})
        textColumns.insert(LinePos(c));
    for (int c = LcExtra1; c <= LcExtra6; ++c) textColumns.insert(LinePos(c));
    // The printed columns chosen stay for the rest of the run and are offered again on the next
    // draft.
    static std::string printColumns;  // the columns chosen, for the run
    // Rows from the title row through the last filled row are printed. The text columns are the
    // ones listed above.
    printing::PrintGridLoop(printing::TextPrintGrid(), 7, 0, JvSg->columnCount() - 1, 0,
                            core::FindLastFilledGridRow(JvSg, 0, -1), 0, textColumns, printColumns, title, 1, true);
}

void TFormMfat3::AttachFileToDocument() {
    if (!core::ChooseFileToOpenByExtension("File da collegare", "", core::ExchangeFolder, "Pdf")) return;
    core::BusyWaitSeconds(1);
    const std::string source = core::LastChosenFileName, target = AttachedFilePath();
    // What is no plain readable file (missing, a folder, a pipe, a device, no rights), a file of a kind the
    // backups leave out and one larger than a PDF to show is told for what it is, and nothing is copied.
    if (const std::string refused = core::ChosenFileRefusal(source, core::kDesktopFileMaxBytes); !refused.empty()) {
        core::ShowWarning(refused);
    } else if (core::EnsureFolder(core::GetFolderOfPath(target))) {
        // Checked before copying: only a file this copy newly creates for a new document is
        // remembered.
        const bool made = DocumentIsNew && !core::FileExistsAt(target);
        // No more than was measured: a file grown since the check is refused, nothing copied.
        if (core::CopyFileInBlocks(source, target, core::kDesktopFileMaxBytes) && made)
            AttachedFileOfNewDocument = target;
    }
    RefreshAttachmentButtons();
}

void TFormMfat3::DetachFileFromDocument() {
    // Answering no removes nothing, and the buttons are refreshed in either case.
    if (core::AskYesNoDefaultNoT("Cancellare il collegamento con il File")) {
        // A file that stays (no rights, busy) is reported: the button would otherwise still offer it unexplained.
        const platform::FileResult removed = platform::RemoveFile(AttachedFilePath());
        if (!removed) core::ReportError(removed.Text());
    }
    RefreshAttachmentButtons();
}

void TFormMfat3::UnlockDocument() {
    // Ticking the header window's unlock box is what makes UpdateDocEditable find the document
    // editable again, so the order of the steps matters.
    HeaderWindow().CheckBox6->setChecked(true);  // "Sblocca il documento"
    UpdateDocEditable();
    ApplyLinesEditableState();
    ApplyTotalsLockLabels();
    ShowTotalsAndRowInfo(true);
}

void TFormMfat3::ShowDocumentLogOrHistory(bool log) {
    // Both views need reserved commands and an administrator check asked at most once per run.
    if (!core::ReservedCommandsEnabled || !core::RequireAdministratorOncePerRun()) return;
    if (log) {
        const std::string path = core::BuildPath(core::ArchivesFolder, core::GetActivityLogFileName(2));
        admin::ShowLogViewer("Log Documenti", path, FormatDocumentLogReference(), true);
        return;
    }
    // Only a history entry that was taken back changes the grid. Then the rows are renumbered, the
    // totals redone and the document marked modified.
    if (!ShowLineHistory(JvSg, CurrentDocumentNumber, CostColumnClear)) return;
    RenumberRows();
    ShowTotalsAndRowInfo(true);
    SetDocumentModified(true);
    RefreshLinesCaption();
}

void TFormMfat3::CalculatorForCell() {
    const int row = CurrentRow(), column = CurrentGridColumn();
    // Title row 0 takes no calculation.
    if (row < 1) return;
    const int c = LineColumnAt(column);
    const bool numeric = c == LcQuantity || c == LcDiscount || c == LcPrice || c == LcAmount || c == LcVat ||
                         c == LcCost;
    const std::string cell = core::GridCell(JvSg, row, column);
    // The calculator hands a result back only through "Riporta".
    std::string result;
    // A numeric cell seeds the calculator with its value. Text cells start it empty.
    if (!admin::RunCalculator(numeric ? cell : std::string(), true, result)) result.clear();
    if (numeric) {
        // A numeric cell is replaced only by a returned result. A text cell gets a space and the
        // result appended.
        if (!result.empty()) core::SetGridCell(JvSg, row, column, result);
    } else {
        core::SetGridCell(JvSg, row, column, cell + " " + result);
    }
}

// ---------------------------------------------------------------- entry routines

namespace {
// The one lines window, made on first use by FormMfat3 and deleted by FreeLinesWindow.
TFormMfat3* g_linesWindow = nullptr;
}

TFormMfat3* FormMfat3() {
    if (!g_linesWindow) g_linesWindow = new TFormMfat3;
    return g_linesWindow;
}

void FreeLinesWindow() {
    delete g_linesWindow;
    g_linesWindow = nullptr;
    // The test driver and the open flag are reset with the window, so a new window starts without
    // them.
    g_mfat3Driver = nullptr;
    g_windowOpen = false;
}

// These wrappers create the window if it does not exist yet, so they can run before the lines page
// is first shown.
void PrepareLinesWindow() { FormMfat3()->PrepareWindow(); }
void LineListToGrid(bool full) { FormMfat3()->LineListToGrid(full); }
void GridToLineList(bool onlyMarked) { FormMfat3()->GridToLineList(onlyMarked); }
void ReadLinesGrid() { FormMfat3()->ReadLinesGrid(); }
void LoadCounterpartVatSetting() { FormMfat3()->LoadCounterpartVatSetting(); }

void RecomputeDueDatesIfAllowed() {
    TFormMfat3& w = *FormMfat3();
    // Locked due dates and a protected document keep the due dates as they are.
    if (w.CheckBox_BloccaScad->isChecked()) return;
    if (!DocumentIsEditable()) return;
    // Instalments are spread over the document total as it stands now.
    InstalmentBaseTotal = H().TOT_FATTURA;
    w.ComputeInstalments(false, false);
    // The document keeps the due dates just worked out: a save, a print or an e-invoice made before the lines
    // page is left again reads them there.
    H().sScadDoc = w.SerializeDueDateGrid();
}

void ShowLinesPage(int32_t& page, bool hasQuestions, bool questionsInLines) {
    TFormMfat3& w = *FormMfat3();
    // The active account code is restored on the way out, whatever the window changed it to.
    const std::string savedAccountCode = core::ActiveAccountCode;
    LinesPageAction = 0;
    LineTextWidth = IsClientSide() ? core::LongDescriptionLineLengthSales : core::LongDescriptionLineLengthPurchase;
    // A document date changed in the header redoes the instalments before the lines show.
    if (ReadHeaderFormDateMoved()) w.ComputeInstalments(true, false);
    w.SizeLineGridColumns(false);
    // The extra header data is hidden for an invoice marked as electronic (type 1), unless
    // DocParamUser5 is set.
    ExtraHeaderDataVisible = !(CurrentDocumentType == 1 && !DocParamUser5 && H().FatturaPaOk);
    // Questions show either as their own page (BitBtn2) or as a tab in this window (Button_Test2),
    // and the tab is visible exactly when its button is.
    w.BitBtn2->setVisible(hasQuestions && !questionsInLines && ExtraHeaderDataVisible);
    w.Button_Test2->setVisible(hasQuestions && questionsInLines && ExtraHeaderDataVisible);
    w.PageControl1->setTabVisible(w.PageControl1->indexOf(w.TabSheet_Test2), w.Button_Test2->isVisible());
    w.ApplyTotalsLockLabels();
    LinesWindowShown = true;
    w.ShowTotalsAndRowInfo(true);
    w.RefreshLinesCaption();
    w.ApplyLinesEditableState();
    const bool credit = H().NotaCreditoOk;
    // The warning panel shows only for credit notes of types 1 and 5. Its text is the return kind
    // name with a space after each letter.
    w.Panel_Reso->setVisible(credit && DocTypeInSet({1, 5}));
    w.Panel_Reso->setText(platform::ToQt("  >>> " + core::InsertAfterEachChar(GetReturnKindName(), " ")));
    w.Panel_Reso->setToolTip(DocTypeInSet({1, 5}) ? "Avvisa che si sta digitando una Nota di Credito"
                                                  : "Avvisa che si sta digitando un DdT di Reso");
    g_windowOpen = true;
    if (g_mfat3Driver) {
        w.show();
        g_mfat3Driver(w);
        // A driver that leaves the window open has it rejected, so done still sets a step (-10
        // when none was chosen).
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
    // The caller's page moves by the step, e.g. page 3 with "Testata" (-2) becomes 1.
    if (LinesPageAction != 0) page += LinesPageAction;
    core::ActiveAccountCode = savedAccountCode;
}

}  // namespace documents
