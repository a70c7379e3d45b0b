// The search window TFormRicer (tform_ricer.h): its controls, preparing it for an archive, showing it and
// its events. The criteria rows, the result list and the entry routines are in the tform_ricer_*.cpp files.
#include "archives/ui/tform_ricer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

#include "archives/archive_load.h"
#include "archives/categories.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/search_groups.h"
#include "archives/element_codes.h"
#include "archives/structure_files.h"
#include "archives/ui/search_rows_model.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/last_values.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "core/paths.h"
#include "core/messages.h"
#include "core/ui/help_window.h"
#include "core/ui/table_window.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/text_grid.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/whole_file.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

namespace {
using platform::Q;
// Passed to WindowFrame::Placed in the constructor: the name under which the window's placement is
// kept, stored while the window is visible.
const char* const kRicerPlacement = "FormRicer";
// The help page that ShowHelp opens; the Guida menu, F1 and the frame's help all reach it.
const char* const kHelpTopic = "finestraricerca.html";
// Paints the search grid in the rows' colours; the window decides every colour.
class SearchGridDelegate : public core::GridCellDelegate {
public:
    // The window serves both as the source of every colour and as the argument the base delegate
    // receives.
    explicit SearchGridDelegate(TFormRicer* window) : core::GridCellDelegate(window), m_window(window) {}

protected:
    // Row 0 holds the headings and keeps the base style. A negative value from the window means no
    // colour of its own, so the base style's colour stays. Background is asked per cell, but text
    // colour only per column. Both values go through DelphiColorToRgb before they reach the style
    // option.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        core::GridCellDelegate::initStyleOption(option, index);
        if (index.row() == 0) return;
        const int background = m_window->CellBackground(index.row(), index.column());
        if (background >= 0) option->backgroundBrush = QColor::fromRgb(core::DelphiColorToRgb(background));
        const int text = m_window->CellTextColour(index.column());
        if (text >= 0) SetTextColour(option, QColor::fromRgb(core::DelphiColorToRgb(text)));
    }

private:
    // Not owned here. It is asked on each paint, so a repaint (such as the one "Visualizza Colori"
    // triggers) picks up new colours.
    TFormRicer* m_window;
};
}  // namespace

namespace {
// The one search window, made on first use by FormRicer and destroyed by FreeSearchWindow.
TFormRicer* g_searchWindow = nullptr;
}

// Made without a parent on the first call. Every later call returns the same window until
// FreeSearchWindow runs, so its controls and state carry over between showings.
TFormRicer* FormRicer() {
    if (!g_searchWindow) g_searchWindow = new TFormRicer;
    return g_searchWindow;
}

// Resetting the pointer lets the next FormRicer build a fresh window. The test driver is cleared
// too, so a later window does not run a stale hook.
void FreeSearchWindow() {
    delete g_searchWindow;
    g_searchWindow = nullptr;
    SetSearchWindowTestDriver(nullptr);
}

// Builds the window from top to bottom: title label, criteria rows, menu bar, command and
// parameter pages, counters, result grid, choice buttons. Then it wires the signals. Help from the
// frame and F1 both end in ShowHelp.
TFormRicer::TFormRicer(QWidget* parent)
    : core::WindowDialog(parent,
                         core::WindowFrame::Placed(kRicerPlacement).StoreWhenVisible().Help([this] { ShowHelp(); })) {
    setObjectName("FormRicer");
    setWindowTitle("Ricerca");
    auto* layout = new QVBoxLayout(this);
    Label8 = core::MakeLabel(nullptr, "Label8");
    // The red heading; Prepare fills it with "Seleziona" plus the caller's title.
    Label8->setStyleSheet("color: red; font-size: 14pt;");
    layout->addWidget(Label8);

    GroupBox2 = core::MakeGroup(nullptr, "GroupBox2", {});
    // Row 0 holds the headings, and rows 1 to 3 hold the three criteria rows. Columns: 0 field, 1
    // condition, 2 value, 3 table button, 4 the "Tutti i campi" label and the two "+" buttons.
    auto* criteria = new QGridLayout(GroupBox2);
    criteria->setContentsMargins(6, 2, 6, 2);
    criteria->setVerticalSpacing(2);
    LabelCampo = core::MakeLabel(nullptr, "LabelCampo", "campo");
    LabelCondizione = core::MakeLabel(nullptr, "LabelCondizione", "condizione");
    LabelValore = core::MakeLabel(nullptr, "LabelValore", "valore");
    LabelTuttiCampi = core::MakeLabel(nullptr, "LabelTuttiCampi", "T u t t i    i    c a m p i");
    // A click here is caught in eventFilter and sets row 1's field to position 0, the first search
    // item.
    LabelTuttiCampi->setCursor(Qt::PointingHandCursor);
    criteria->addWidget(LabelCampo, 0, 0);
    criteria->addWidget(LabelCondizione, 0, 1);
    criteria->addWidget(LabelValore, 0, 2);
    criteria->addWidget(LabelTuttiCampi, 0, 4);
    // Three criteria rows with indices 0 to 2; their object names count from 1, for example
    // ComboBoxCampo1 for r = 0.
    for (int r = 0; r < 3; ++r) {
        FieldBoxes[r] = new QComboBox;
        FieldBoxes[r]->setObjectName(QString("ComboBoxCampo%1").arg(r + 1));
        ConditionBoxes[r] = new QComboBox;
        ConditionBoxes[r]->setObjectName(QString("ComboBoxCond%1").arg(r + 1));
        // Prepare later sets each row's condition to index 1 of these captions.
        for (const char* caption : SearchConditionCaptions) ConditionBoxes[r]->addItem(caption);
        ValueBoxes[r] = new QComboBox;
        ValueBoxes[r]->setObjectName(QString("ComboBoxValore%1").arg(r + 1));
        ValueBoxes[r]->setEditable(true);
        // Editable, but the typed text is never added to the list; the list holds the recent
        // values Prepare loads.
        ValueBoxes[r]->setInsertPolicy(QComboBox::NoInsert);
        // The value box is upper-case, as every comparison is.
        connect(ValueBoxes[r]->lineEdit(), &QLineEdit::textEdited, this, [box = ValueBoxes[r]](const QString& t) {
            // setText does not emit textEdited, so this does not run again on its own change. Text
            // that is already upper-case is left untouched.
            if (t != t.toUpper()) box->lineEdit()->setText(t.toUpper());
        });
        // Return in any row's value box searches the whole archive, the same as "Ricerca su
        // archivio".
        connect(ValueBoxes[r]->lineEdit(), &QLineEdit::returnPressed, this, [this] { SearchWholeArchive(); });
        TableButtons[r] = core::MakeButton(nullptr, ("BitBtnTab" + std::to_string(r + 1)).c_str(), "...",
                                           "Visualizza tabella associata al campo");
        // r is captured by value, so each "..." button opens the table of its own row's field.
        connect(TableButtons[r], &QPushButton::clicked, this, [this, r] { PickTableValue(r); });
        const auto refresh = [this] {
            // m_events is set only between showEvent and FinishShowing. This keeps Prepare's
            // clearing and refilling of the boxes from refreshing once per change; Prepare calls
            // RefreshRowControls itself at the end.
            if (m_events) RefreshRowControls();
        };
        connect(FieldBoxes[r], &QComboBox::currentIndexChanged, this, refresh);
        // A field chosen in a row that lacked one: the row searches it from now on.
        connect(FieldBoxes[r], &QComboBox::currentIndexChanged, this, [this, r](int index) {
            // index >= 0 skips the -1 that clear() produces. The refresh connected just above runs
            // first, because slots run in connection order.
            if (index >= 0 && !m_missingFields[size_t(r)].empty()) SetMissingField(size_t(r), {});
        });
        connect(ConditionBoxes[r], &QComboBox::currentIndexChanged, this, refresh);
        criteria->addWidget(FieldBoxes[r], r + 1, 0);
        criteria->addWidget(ConditionBoxes[r], r + 1, 1);
        criteria->addWidget(ValueBoxes[r], r + 1, 2);
        criteria->addWidget(TableButtons[r], r + 1, 3);
    }
    // The two "+" buttons show or hide rows 2 and 3 (indices 1 and 2). Each click flips the row's
    // current visibility.
    BitBtnPiu1 = core::MakeButton(nullptr, "BitBtnPiu1", "+",
                                  "Consente di effettuare una seconda ricerca sui risultati della prima.");
    BitBtnPiu2 = core::MakeButton(nullptr, "BitBtnPiu2", "+");
    criteria->addWidget(BitBtnPiu1, 1, 4, Qt::AlignLeft);
    criteria->addWidget(BitBtnPiu2, 2, 4, Qt::AlignLeft);
    // Only the value column takes extra width.
    criteria->setColumnStretch(2, 1);
    connect(BitBtnPiu1, &QPushButton::clicked, this, [this] { SetRowShown(1, FieldBoxes[1]->isHidden()); });
    connect(BitBtnPiu2, &QPushButton::clicked, this, [this] { SetRowShown(2, FieldBoxes[2]->isHidden()); });
    layout->addWidget(GroupBox2);

    // The menu bar; the entries on row 1's field table, the other commands further below.
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("MainMenu1");
    QMenu* searchMenu = menuBar->addMenu("&Ricerca");
    QMenu* chooseMenu = menuBar->addMenu("&Selezione");
    QMenu* fieldMenu = menuBar->addMenu("&Campo");
    MenuTabellaCampo = fieldMenu->addAction("Tabella associata al campo");
    MenuTabellaCampo->setObjectName("MenuTabellaCampo");
    MenuCreaTabella = fieldMenu->addAction("Crea tabella ass. al campo");
    MenuCreaTabella->setObjectName("MenuCreaTabella");
    // The Campo menu's table entry always works on row 1, while the "..." buttons each use their
    // own row.
    connect(MenuTabellaCampo, &QAction::triggered, this, [this] { PickTableValue(0); });
    connect(MenuCreaTabella, &QAction::triggered, this, [this] { CreateFieldTable(); });
    // Set on the layout, so the bar sits above every other control of the window.
    layout->setMenuBar(menuBar);

    // The command page: search commands, single choice, the "Attivi" group.
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    TabSheetComandi = new QWidget;
    TabSheetComandi->setObjectName("TabSheetComandi");
    auto* commandPage = new QVBoxLayout(TabSheetComandi);
    commandPage->setContentsMargins(2, 2, 2, 2);
    auto* commands = new QHBoxLayout;
    // Controls are made without a parent: the layouts they join give them theirs.
    const auto button = [](QPushButton*& b, const char* name, const char* caption, QBoxLayout* into,
                           const char* hint = "") {
        b = core::MakeButton(nullptr, name, caption, hint);
        into->addWidget(b);
    };
    button(BitBtnRicArchivio, "BitBtnRicArchivio", "Ricerca su archivio", commands);
    button(BitBtnRicTabella, "BitBtnRicTabella", "Ricerca su tabella", commands);
    button(BitBtnVisTutti, "BitBtnVisTutti", "Vis. tutti", commands);
    button(BitBtnPrec, "BitBtnPrec", "Vis. Ric. precedente", commands);
    button(BitBtnSucc, "BitBtnSucc", "Vis. Ric. successiva", commands);
    button(BitBtnGruppi, "BitBtnGruppi", "Gruppi", commands);
    button(BitBtnMemorizza, "BitBtnMemorizza", "Memorizza", commands,
           "Memorizza la configurazione dei parametri utilizzati nella finestra");
    button(BitBtnCarica, "BitBtnCarica", "Carica", commands, "Carica una configurazione precedentemente memorizzata");
    button(BitBtnTrova, "BitBtnTrova", "Trova", commands);
    button(BitBtnTrova2, "BitBtnTrova2", "Trova successivo", commands);
    button(BitBtnColonne, "BitBtnColonne", "Colonne", commands);
    // "Colonne" opens this menu instead of acting itself; the same two actions also appear in the
    // Campo menu further below.
    auto* columnsMenu = new QMenu(BitBtnColonne);
    MenuOttimizzaColonne = columnsMenu->addAction("Ottimizza larghezza colonne");
    MenuOttimizzaColonne->setObjectName("MenuOttimizzaColonne");
    connect(MenuOttimizzaColonne, &QAction::triggered, this, [this] { OptimiseColumnWidths(); });
    MenuColonneDefault = columnsMenu->addAction("Larghezza colonne di default");
    MenuColonneDefault->setObjectName("MenuColonneDefault");
    connect(MenuColonneDefault, &QAction::triggered, this, [this] { DefaultColumnWidths(); });
    BitBtnColonne->setMenu(columnsMenu);
    commandPage->addLayout(commands);

    auto* options = new QHBoxLayout;
    // The check-box counterpart of the button helper: it sets the member and adds the box to the
    // layout.
    const auto box = [](QCheckBox*& b, const char* name, const char* caption, QBoxLayout* into) {
        b = core::MakeCheck(nullptr, name, caption);
        into->addWidget(b);
    };
    box(CheckBox1, "CheckBox1", "Seleziona un solo elemento", options);
    box(CheckBox_RicA1, "CheckBox_RicA1", "Ricerca solo lettere e numeri", options);
    RadioGroup1_Attv = core::MakeGroup(nullptr, "RadioGroup1_Attv", " Attivo ");
    auto* radios = new QHBoxLayout(RadioGroup1_Attv);
    // The choice indices are 0 "si", 1 "no", 2 "tutti"; SetActiveChoice(2) in Prepare means
    // "tutti".
    const char* choices[] = {"si", "no", "tutti"};
    for (int i = 0; i < 3; ++i) {
        AttivoButtons[i] = new QRadioButton(choices[i]);
        radios->addWidget(AttivoButtons[i]);
    }
    options->addWidget(RadioGroup1_Attv);
    options->addStretch();
    button(BitBtnFoto, "BitBtnFoto", "Inserisci Foto", options);
    button(BitBtnParametri, "BitBtnParametri", "Parametri", options);
    button(BitBtnHelp, "BitBtnHelp", "Guida", options);
    auto* helpMenu = new QMenu(BitBtnHelp);
    MenuHelpVisualizza = helpMenu->addAction("Visualizza");
    MenuHelpVisualizza->setObjectName("MenuHelpVisualizza");
    MenuHelpVisualizza->setShortcut(QKeySequence(Qt::Key_F1));
    connect(MenuHelpVisualizza, &QAction::triggered, this, [this] { ShowHelp(); });
    BitBtnHelp->setMenu(helpMenu);
    commandPage->addLayout(options);
    PageControl1->addTab(TabSheetComandi, "Comandi");

    // The parameter page: options of the search kept between showings.
    TabSheetParametri = new QWidget;
    TabSheetParametri->setObjectName("TabSheetParametri");
    auto* parameterPage = new QHBoxLayout(TabSheetParametri);
    parameterPage->setContentsMargins(2, 2, 2, 2);
    GroupBoxParametri = core::MakeGroup(nullptr, "GroupBoxParametri", " Parametri per la ricerca ");
    auto* parameters = new QGridLayout(GroupBoxParametri);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // These options are read back in FinishShowing and, if changed, saved with the archive's local
    // options.
    box(CheckBoxFoto, "CheckBoxFoto", "Visualizza Foto", left);
    box(CheckBoxColori, "CheckBoxColori", "Visualizza Colori", left);
    box(CheckBoxRisultati, "CheckBoxRisultati", "Visualizza Risultati", left);
    box(CheckBoxGruppi, "CheckBoxGruppi", "Attiva Ricerca per Gruppi", left);
    box(CheckBox_dpl, "CheckBox_dpl", "Nella ricerca dei duplicati visualizza anche l'originale", right);
    box(CheckBox2, "CheckBox2", "Vai all'inizio dopo ogni ricerca", right);
    box(CheckBox_Otmz, "CheckBox_Otmz", "Ottimizza la larghezza delle colonne ad ogni ricerca", right);
    parameters->addLayout(left, 0, 0);
    parameters->addLayout(right, 0, 1);
    parameterPage->addWidget(GroupBoxParametri, 1);
    BitBtnOkParametri = core::MakeButton(nullptr, "BitBtnOkParametri", "OK");
    parameterPage->addWidget(BitBtnOkParametri, 0, Qt::AlignBottom);
    PageControl1->addTab(TabSheetParametri, "Parametri");
    // Prepare never sets this box, so its state carries over from one showing to the next.
    CheckBox_dpl->setChecked(true);
    // "Parametri" and "OK" only switch between the two pages; the options apply as they are
    // ticked.
    connect(BitBtnParametri, &QPushButton::clicked, this,
            [this] { PageControl1->setCurrentWidget(TabSheetParametri); });
    connect(BitBtnOkParametri, &QPushButton::clicked, this,
            [this] { PageControl1->setCurrentWidget(TabSheetComandi); });
    connect(BitBtnFoto, &QPushButton::clicked, this, [this] { InsertPhoto(); });
    layout->addWidget(PageControl1);

    auto* counters = new QHBoxLayout;
    Label3 = core::MakeLabel(nullptr, "Label3");
    Label5 = core::MakeLabel(nullptr, "Label5");
    Label4 = core::MakeLabel(nullptr, "Label4", "Selezionati:");
    Label6 = core::MakeLabel(nullptr, "Label6");
    Label_Tempo = core::MakeLabel(nullptr, "Label_Tempo");
    for (QLabel* l : {Label3, Label5, Label4, Label6, Label_Tempo}) counters->addWidget(l);
    counters->addStretch();
    layout->addLayout(counters);

    // Row 0 holds the headings, columns 0 and 1 the numbers and the marks (the model's fixed rows and
    // columns): the phrase search skips them.
    m_rows = new SearchRowsModel;
    DrawGrid1 = new core::TextGridView(m_rows, nullptr);
    DrawGrid1->setObjectName("DrawGrid1");
    // Cells are never edited, and a click selects a whole row. Marking rows is done through
    // ToggleRow and ToggleRange, not through the view's selection.
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->horizontalHeader()->hide();
    DrawGrid1->setItemDelegate(new SearchGridDelegate(this));
    DrawGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid itself is watched for keys and its viewport for mouse presses and releases;
    // eventFilter handles both.
    DrawGrid1->installEventFilter(this);
    DrawGrid1->viewport()->installEventFilter(this);
    // Only now: the filter looks at the grid.
    LabelTuttiCampi->installEventFilter(this);
    // Stretch factor 1: the grid takes any extra height of the window.
    layout->addWidget(DrawGrid1, 1);

    auto* choose = new QHBoxLayout;
    button(BitBtnNuovo, "BitBtnNuovo", "Nuovo", choose);
    button(BitBtnSeleziona, "BitBtnSeleziona", "Seleziona", choose);
    choose->addStretch();
    button(BitBtn3, "BitBtn3", "Ok elemento attivo", choose);
    button(BitBtn5, "BitBtn5", "Tutti i in tabella", choose);
    button(BitBtnTutto, "BitBtnTutto", "Tutto l'archivio", choose);
    button(BitBtnAnnulla, "BitBtnAnnulla", "Annulla", choose);
    layout->addLayout(choose);

    connect(BitBtnRicArchivio, &QPushButton::clicked, this, [this] { SearchWholeArchive(); });
    connect(BitBtnRicTabella, &QPushButton::clicked, this, [this] { SearchAmongHits(); });
    connect(BitBtnVisTutti, &QPushButton::clicked, this, [this] { ShowAll(); });
    connect(BitBtnPrec, &QPushButton::clicked, this, [this] { HistoryBack(); });
    connect(BitBtnSucc, &QPushButton::clicked, this, [this] { HistoryForward(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ChooseMarked(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { ChooseAllInTable(); });
    connect(BitBtnTutto, &QPushButton::clicked, this, [this] { ChooseWholeArchive(); });
    // m_newRequested lets the caller tell "Nuovo" apart from "Annulla" after the dialog closes,
    // since both reject. Prepare resets the flag on each showing.
    connect(BitBtnNuovo, &QPushButton::clicked, this, [this] {
        m_newRequested = true;
        reject();
    });
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnGruppi, &QPushButton::clicked, this, [this] { RunGroupSearch(); });
    connect(BitBtnMemorizza, &QPushButton::clicked, this, [this] { StoreConfiguration(); });
    connect(BitBtnCarica, &QPushButton::clicked, this, [this] { LoadConfiguration(); });
    connect(BitBtnTrova, &QPushButton::clicked, this, [this] { FindPhrase(true); });
    connect(BitBtnTrova2, &QPushButton::clicked, this, [this] { FindPhrase(false); });
    connect(BitBtnSeleziona, &QPushButton::clicked, this, [this] { MarkOrUnmarkAll(); });
    // The delegate reads colours at paint time, so repainting the viewport is enough to apply the
    // toggled option.
    connect(CheckBoxColori, &QCheckBox::toggled, this, [this] { DrawGrid1->viewport()->update(); });
    // Only turning the option on while the window is live optimises the columns at once. Turning
    // it off keeps the current widths.
    connect(CheckBox_Otmz, &QCheckBox::toggled, this, [this](bool on) {
        if (on && m_events) OptimiseColumnWidths();
    });
    // A right click outside any cell does nothing. The keyboard modifiers held at that moment go
    // to RightClickCell.
    connect(DrawGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = DrawGrid1->indexAt(pos);
        if (index.isValid()) RightClickCell(index.row(), index.column(), QApplication::keyboardModifiers());
    });
    connect(DrawGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ToggleRow(index.row()); });

    // The menu bar's commands. An entry that stands for a button is enabled as the button is shown and
    // enabled, so its key does nothing the window does not offer (F4 chooses the whole archive only
    // where "Tutto l'archivio" is offered).
    const auto entry = [](QMenu* menu, const char* name, const char* caption, const QKeySequence& key = {}) {
        QAction* action = menu->addAction(Q(caption));
        action->setObjectName(name);
        if (!key.isEmpty()) action->setShortcut(key);
        return action;
    };
    // The entry follows the button's state through FollowControl. Triggering it clicks the button,
    // so the button's own handler does the work.
    const auto follow = [this](QAction* action, QPushButton* button) {
        core::FollowControl(action, button, false);
        connect(action, &QAction::triggered, button, &QPushButton::click);
    };
    // F12 calls the search directly rather than following a button, so it is not tied to any
    // button's state.
    MenuCercaArchivio = entry(searchMenu, "MenuCercaArchivio", "Cerca su tutto l'archivio", QKeySequence(Qt::Key_F12));
    MenuCercaTabella = entry(searchMenu, "MenuCercaTabella", "Cerca sugli elementi in tabella", QKeySequence(Qt::Key_F9));
    MenuVisTutto = entry(searchMenu, "MenuVisTutto", "Vis. tutto l'archivio");
    searchMenu->addSeparator();
    MenuRicPrecedente = entry(searchMenu, "MenuRicPrecedente", "Vis. Ric. precedente", QKeySequence(Qt::Key_F6));
    MenuRicSuccessiva = entry(searchMenu, "MenuRicSuccessiva", "Vis. Ric. successiva", QKeySequence(Qt::Key_F7));
    MenuGruppi = entry(searchMenu, "MenuGruppi", "Ricerca per Gruppi", QKeySequence(Qt::Key_F5));
    connect(MenuCercaArchivio, &QAction::triggered, this, [this] { SearchWholeArchive(); });
    follow(MenuCercaTabella, BitBtnRicTabella);
    // "Vis. tutti" shows while some element is not listed; the menu entry is always there.
    connect(MenuVisTutto, &QAction::triggered, this, [this] { ShowAll(); });
    follow(MenuRicPrecedente, BitBtnPrec);
    follow(MenuRicSuccessiva, BitBtnSucc);
    follow(MenuGruppi, BitBtnGruppi);
    MenuSelezionaUnoSolo = entry(chooseMenu, "MenuSelezionaUnoSolo", "Seleziona uno solo", QKeySequence(Qt::Key_F8));
    MenuSelezionaUnoSolo->setCheckable(true);
    // Two-way link between the menu entry and the check box. QAction::setChecked emits toggled,
    // not triggered, and a check box set to its current state emits nothing, so the pair does not
    // loop.
    connect(MenuSelezionaUnoSolo, &QAction::triggered, CheckBox1, &QCheckBox::setChecked);
    connect(CheckBox1, &QCheckBox::toggled, MenuSelezionaUnoSolo, &QAction::setChecked);
    MenuSelezionaTutti = entry(chooseMenu, "MenuSelezionaTutti", "Seleziona / deseleziona");
    follow(MenuSelezionaTutti, BitBtnSeleziona);
    chooseMenu->addSeparator();
    MenuScegliSelezionati = entry(chooseMenu, "MenuScegliSelezionati", "Scegli gli elementi selezionati",
                                  QKeySequence(Qt::Key_F2));
    MenuScegliTabella = entry(chooseMenu, "MenuScegliTabella", "Scegli tutti gli elementi in tabella",
                              QKeySequence(Qt::Key_F3));
    MenuScegliArchivio = entry(chooseMenu, "MenuScegliArchivio", "Scegli tutto l'archivio", QKeySequence(Qt::Key_F4));
    follow(MenuScegliSelezionati, BitBtn3);
    follow(MenuScegliTabella, BitBtn5);
    follow(MenuScegliArchivio, BitBtnTutto);
    chooseMenu->addSeparator();
    MenuNuovo = entry(chooseMenu, "MenuNuovo", "Inserisci nuovo elemento");
    // Unlike the other entries, this one passes true to FollowControl.
    core::FollowControl(MenuNuovo, BitBtnNuovo, true);
    connect(MenuNuovo, &QAction::triggered, BitBtnNuovo, &QPushButton::click);
    fieldMenu->addSeparator();
    // A QAction may sit in several menus; these are the same actions as under the "Colonne"
    // button.
    fieldMenu->addAction(MenuOttimizzaColonne);
    fieldMenu->addAction(MenuColonneDefault);
    QMenu* helpBarMenu = menuBar->addMenu("&Guida");
    // The same action as the help button's menu, so F1 works once the window holds it.
    helpBarMenu->addAction(MenuHelpVisualizza);
}

// Readies the window for one showing on the given archive. It resets the confirmation flags, marks
// which elements start as hits, sets the grid's columns and rows, refills the criteria rows, and
// shows or hides the controls the archive supports.
void TFormRicer::Prepare(RecArchivio& archive, const std::string& title, bool singleOnly, bool offerWhole,
                         bool offerNew, bool clearSelection) {
    m_confirmed = false;
    m_newRequested = false;
    m_archive = &archive;
    m_offerWhole = offerWhole;
    archive.PElemtr = nullptr;
    // When the archive has a limit and reaches it, only that many elements start as hits. For
    // example, a limit of 500 with 2000 elements gives 501 rows, and the last 500 or the first 500
    // are marked depending on RicercaInversaOk. With no limit, or fewer elements than it, every
    // element is a hit. Then 40 elements give 101 rows and 250 elements give 251 rows; row 0 is
    // the heading row.
    m_total = CountElements(archive.PE);
    const int limit = archive.DAT.NumElemRicerca;
    int rows;
    if (limit <= 0 || m_total < limit) {
        rows = m_total < 100 ? 101 : m_total + 1;
        SetAllElementsHit(archive.PE, true);
    } else {
        rows = limit + 1;
        if (archive.DAT.RicercaInversaOk) MarkLastElementsHit(archive.PE, limit);
        else MarkFirstElementsHit(archive.PE, limit);
    }
    CheckBoxRisultati->setChecked(true);
    // Only when asked; otherwise the marks from the previous showing stay.
    if (clearSelection) SetAllElementsSelected(archive.PE, false);

    // items[0] stays in the field boxes but gets no column; the loop starts at p = 1. With four
    // items the grid has five columns: "N.", "Selez." and items 1 to 3.
    const std::vector<std::string> items = SearchFieldItems(archive);
    // Column p + 1 shows the field of search position p (items[p]).
    std::vector<std::string> titles = {"N.", "Selez."};
    std::vector<int> fields = {0, 0};
    for (size_t p = 1; p < items.size(); ++p) {
        titles.push_back(items[p]);
        fields.push_back(SearchFieldOfPosition(archive, int(p)));
    }
    m_rows->SetHits({}, true, 0);
    m_rows->SetColumns(&archive, std::move(titles), std::move(fields));
    m_rows->SetRowCount(rows);
    // Every row gets the archive's field list again, condition index 1 and an empty value.
    for (int r = 0; r < 3; ++r) {
        FieldBoxes[r]->clear();
        for (const std::string& item : items) FieldBoxes[r]->addItem(Q(item));
        ConditionBoxes[r]->setCurrentIndex(1);
        ValueBoxes[r]->setCurrentText(QString());
    }
    // Row 2 starts hidden; its "+" button shows it again.
    SetRowShown(1, false);
    m_kindColour = GetArchiveKindColour(archive.TipoArc7, false);
    // Widths are read only when the archive differs from the one last loaded, so switching back
    // and forth rereads the file each time.
    if (archive.NUMARCH != LoadedSearchColumnWidthsArchive) {
        // A missing or unreadable file leaves the table empty: every column gets its default width.
        if (!LoadSearchColumnWidths(archive.NUMARCH)) SearchColumnWidths.fill(0);
        LoadedSearchColumnWidthsArchive = archive.NUMARCH;
    }
    ApplyColumnWidths();
    // Recent values are loaded only with clearSelection and for an archive other than the last one
    // loaded. Reopening the same archive keeps the lists as they were left. Index -1 leaves each
    // value box empty.
    if (clearSelection && archive.NUMARCH != m_loadedRecentArchive) {
        m_loadedRecentArchive = archive.NUMARCH;
        const std::vector<std::string> recent = LoadRecentSearchValues(archive);
        for (QComboBox* valueBox : ValueBoxes) {
            valueBox->clear();
            for (const std::string& v : recent) valueBox->addItem(Q(v));
            valueBox->setCurrentIndex(-1);
        }
    }
    // The "Attivi" group shows only when the archive names its active field.
    const int activeField = archive.DAT.iNcAttivo;
    RadioGroup1_Attv->setVisible(activeField > 0);
    // Index 0 or below hides the group. An index above Arita still shows it, but keeps the old
    // title and sets "tutti".
    if (activeField > 0 && activeField <= archive.Arita) {
        const std::string name = archive.DatiCampi[activeField].NomeCampo;
        // A field name containing "ATTIV" in any case keeps " Attivo ". Any other name shows its
        // first 30 characters, passed through CapitalizeFirst, between spaces.
        RadioGroup1_Attv->setTitle(core::UpperText(name).find("ATTIV") != std::string::npos
                                       ? QString(" Attivo ")
                                       : Q(" " + core::CapitalizeFirst(name.substr(0, 30)) + " "));
        SetActiveChoice(archive.DAT.TpRicAttivo);
    } else {
        SetActiveChoice(2);
    }
    // Forward is never available at the start. Back is available only if the archive has any
    // stored search.
    m_historyPosition = InitialHistoryPosition(archive);
    BitBtnSucc->setEnabled(false);
    BitBtnPrec->setEnabled(HasAnyHistory(archive));
    // Group search only for an archive with a groups field and a groups file.
    const bool groups = archive.DAT.iNcCatRic >= 1 && archive.DAT.iNcCatRic <= archive.Arita &&
                        SearchGroupsFileExists(archive.NUMARCH);
    BitBtnGruppi->setVisible(groups);
    CheckBoxGruppi->setVisible(groups);
    CheckBoxGruppi->setChecked(archive.DAT.VisCatgRicOk);
    CheckBoxFoto->setVisible(archive.DAT.GestFotoOk);
    // Never ticked for an archive that does not manage photos, whatever VisFotoRicOk says.
    CheckBoxFoto->setChecked(archive.DAT.VisFotoRicOk && archive.DAT.GestFotoOk);
    CheckBoxColori->setVisible(archive.DAT.GestColoreOk || archive.DAT.GestScadenzaOk);
    CheckBoxColori->setChecked(archive.DAT.VisColrRicOk);
    BitBtnFoto->setVisible(archive.DAT.GestFotoOk);
    PageControl1->setCurrentWidget(TabSheetComandi);

    // The kind's singular name goes into the single-choice caption and the "Nuovo" hint. The menu
    // entry copies the check box's caption.
    const std::string singular = GetArchiveKindSingularName(archive.TipoArc7);
    setWindowTitle(Q(title));
    Label8->setText(Q("Seleziona " + title));
    GroupBox2->setTitle(Q(" " + title + " "));
    CheckBox1->setText(Q("Seleziona un solo " + singular));
    MenuSelezionaUnoSolo->setText(CheckBox1->text());
    BitBtnNuovo->setVisible(offerNew);
    BitBtnNuovo->setToolTip(Q("Inserisci un nuovo " + singular));
    BitBtnTutto->setVisible(offerWhole);
    // Either the global setting or the caller can force single choice; neither can turn it off.
    CheckBox1->setChecked(core::SearchSelectSingle || singleOnly);
    CheckBox2->setChecked(core::SearchGoToTop);
    CheckBox_Otmz->setChecked(core::OptimiseSearchColumns);
    CheckBox_RicA1->setChecked(archive.DAT.RicSoloLettNumAttOk);
    // The change handlers above refresh the row controls only while m_events is set, so this call
    // brings them up to date.
    RefreshRowControls();
    // Picking an element fills the grid itself, with the "Attivi" choice set to "tutti".
    if (clearSelection) FillGrid(true);
}

// m_events is turned on only after the base class has shown the window. From then on the field,
// condition and optimise handlers react.
void TFormRicer::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    m_events = true;
    core::ApplyGridStyle(DrawGrid1);
}

// The label check comes first. Every other event dereferences DrawGrid1, which is why the filter
// goes on the label only after the grid exists.
bool TFormRicer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LabelTuttiCampi && event->type() == QEvent::MouseButtonPress) {
        FieldBoxes[0]->setCurrentIndex(0);
        return true;
    }
    if (watched == DrawGrid1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // rowAt gives -1 outside the rows, and row 0 is the headings. Only a left press starts
            // a possible drag.
            const int row = DrawGrid1->rowAt(int(mouse->position().y()));
            m_dragStartRow = mouse->button() == Qt::LeftButton ? row : -1;
            // Ctrl with a left press on a data row toggles that row alone. The event is consumed,
            // so the view's own selection does not change, and the drag is cancelled.
            if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier) && row > 0) {
                ToggleRow(row);
                m_dragStartRow = -1;
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int row = DrawGrid1->rowAt(int(mouse->position().y()));
            const int start = m_dragStartRow;
            m_dragStartRow = -1;
            // A release on a different data row toggles the whole range, for example press on row
            // 3 and release on row 7 gives ToggleRange(3, 7). A release on the same row, or
            // outside the rows, toggles nothing here.
            if (mouse->button() == Qt::LeftButton && start > 0 && row > 0 && row != start) ToggleRange(start, row);
        }
    } else if (watched == DrawGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return or Enter toggles the current row. The cursor then moves down one row in column 1,
        // for example from row 5 to row 6, unless m_confirmed is set or the row is the last.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int row = DrawGrid1->currentRow();
            ToggleRow(row);
            if (!m_confirmed && row + 1 < DrawGrid1->rowCount()) DrawGrid1->setCurrentCell(row + 1, 1);
            return true;
        }
        // Typing in the grid starts a new value in row 1.
        const QString text = key->text();
        // A single character from space through 'z', typed without Ctrl or Alt while row 1's value
        // box is visible, replaces that box's text with its upper-case form and moves the focus
        // there, so further typing continues the value.
        if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 122 && !ValueBoxes[0]->isHidden() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ValueBoxes[0]->setCurrentText(text.toUpper());
            ValueBoxes[0]->setFocus();
            return true;
        }
    }
    // Any event not handled above goes to the base filter.
    return QDialog::eventFilter(watched, event);
}

// Closes a showing: saves what changed and resets state for the next one. Without a prepared
// archive it does nothing. m_events goes off first, so the control changes below do not run the
// refresh handlers.
void TFormRicer::FinishShowing() {
    if (!m_archive) return;
    m_events = false;
    RecArchivio& a = *m_archive;
    bool changed = m_recentChanged;
    if (m_recentChanged) {
        std::vector<std::string> values;
        // Only row 1's list is stored, even though all three value boxes were filled from the same
        // recent values.
        for (int i = 0; i < ValueBoxes[0]->count(); ++i) values.push_back(platform::FromQt(ValueBoxes[0]->itemText(i)));
        StoreRecentSearchValues(a, values);
        m_recentChanged = false;
    }
    const bool photo = CheckBoxFoto->isChecked(), groups = CheckBoxGruppi->isChecked(),
               colours = CheckBoxColori->isChecked();
    // A hidden "Attivi" group holds "tutti" only for the search: the stored choice stays.
    const int active = RadioGroup1_Attv->isHidden() ? a.DAT.TpRicAttivo : ActiveChoice();
    // Archive options are saved only when a recent value or one of the four choices differs from
    // what the archive holds. For example, toggling "Visualizza Foto" on and back off saves
    // nothing.
    changed = changed || photo != a.DAT.VisFotoRicOk || groups != a.DAT.VisCatgRicOk ||
              colours != a.DAT.VisColrRicOk || active != a.DAT.TpRicAttivo;
    if (changed) {
        a.DAT.VisFotoRicOk = photo;
        a.DAT.VisCatgRicOk = groups;
        a.DAT.VisColrRicOk = colours;
        a.DAT.TpRicAttivo = active;
        SaveLocalArchiveOptions(a);
    }
    // Copied back on every close, but it does not count towards "changed", so it does not by
    // itself cause SaveLocalArchiveOptions.
    a.DAT.RicSoloLettNumAttOk = CheckBox_RicA1->isChecked();
    // Unticked on close. Prepare sets it again from the archive on the next showing.
    CheckBoxFoto->setChecked(false);
    SaveColumnWidths();
}

// Reached from the frame's help, the F1 entry and the Guida menus.
void TFormRicer::ShowHelp() { core::ShowContextHelp(kHelpTopic); }

}  // namespace archives
