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
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include "archives/archive_load.h"
#include "archives/categories.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/search_groups.h"
#include "archives/element_codes.h"
#include "archives/structure_files.h"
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
#include "core/ui/grid_text_item.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/whole_file.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

namespace {
using platform::Q;
std::function<void(TFormRicer&)> g_ricerDriver;
const char* const kMark = "###";
const char* const kRicerPlacement = "FormRicer";
const char* const kHelpTopic = "finestraricerca.html";
// The criteria panel's designed height, with row 3 shown; without it the panel is 107/130 of that.
constexpr int kCriteriaPanelHeight = 130;
constexpr int kNavy = 0x00800000;
constexpr int kRed = 0x000000FF;

// Paints the search grid in the rows' colours; the window decides every colour.
class SearchGridDelegate : public core::GridCellDelegate {
public:
    explicit SearchGridDelegate(TFormRicer* window) : core::GridCellDelegate(window), m_window(window) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        core::GridCellDelegate::initStyleOption(option, index);
        if (index.row() == 0) return;
        const int background = m_window->CellBackground(index.row(), index.column());
        if (background >= 0) option->backgroundBrush = QColor::fromRgb(core::DelphiColorToRgb(background));
        const int text = m_window->CellTextColour(index.column());
        if (text >= 0) option->palette.setColor(QPalette::Text, QColor::fromRgb(core::DelphiColorToRgb(text)));
    }

private:
    TFormRicer* m_window;
};
}  // namespace

void SetSearchWindowTestDriver(std::function<void(TFormRicer&)> driver) { g_ricerDriver = std::move(driver); }

namespace {
TFormRicer* g_searchWindow = nullptr;
}

TFormRicer* FormRicer() {
    if (!g_searchWindow) g_searchWindow = new TFormRicer;
    return g_searchWindow;
}

void FreeSearchWindow() {
    delete g_searchWindow;
    g_searchWindow = nullptr;
    g_ricerDriver = nullptr;
}

TFormRicer::TFormRicer(QWidget* parent) : QDialog(parent) {
    setObjectName("FormRicer");
    setWindowTitle("Ricerca");
    auto* layout = new QVBoxLayout(this);
    Label8 = new QLabel;
    Label8->setObjectName("Label8");
    Label8->setStyleSheet("color: red; font-size: 14pt;");
    layout->addWidget(Label8);

    GroupBox2 = new QGroupBox;
    GroupBox2->setObjectName("GroupBox2");
    auto* criteria = new QGridLayout(GroupBox2);
    criteria->setContentsMargins(6, 2, 6, 2);
    criteria->setVerticalSpacing(2);
    const auto label = [&](QLabel*& l, const char* name, const char* caption) {
        l = new QLabel(Q(caption));
        l->setObjectName(name);
    };
    label(LabelCampo, "LabelCampo", "campo");
    label(LabelCondizione, "LabelCondizione", "condizione");
    label(LabelValore, "LabelValore", "valore");
    label(LabelTuttiCampi, "LabelTuttiCampi", "T u t t i    i    c a m p i");
    LabelTuttiCampi->setCursor(Qt::PointingHandCursor);
    criteria->addWidget(LabelCampo, 0, 0);
    criteria->addWidget(LabelCondizione, 0, 1);
    criteria->addWidget(LabelValore, 0, 2);
    criteria->addWidget(LabelTuttiCampi, 0, 4);
    for (int r = 0; r < 3; ++r) {
        FieldBoxes[r] = new QComboBox;
        FieldBoxes[r]->setObjectName(QString("ComboBoxCampo%1").arg(r + 1));
        ConditionBoxes[r] = new QComboBox;
        ConditionBoxes[r]->setObjectName(QString("ComboBoxCond%1").arg(r + 1));
        for (const char* caption : SearchConditionCaptions) ConditionBoxes[r]->addItem(caption);
        ValueBoxes[r] = new QComboBox;
        ValueBoxes[r]->setObjectName(QString("ComboBoxValore%1").arg(r + 1));
        ValueBoxes[r]->setEditable(true);
        ValueBoxes[r]->setInsertPolicy(QComboBox::NoInsert);
        // The value box is upper-case, as every comparison is.
        connect(ValueBoxes[r]->lineEdit(), &QLineEdit::textEdited, this, [box = ValueBoxes[r]](const QString& t) {
            if (t != t.toUpper()) box->lineEdit()->setText(t.toUpper());
        });
        connect(ValueBoxes[r]->lineEdit(), &QLineEdit::returnPressed, this, [this] { SearchWholeArchive(); });
        TableButtons[r] = new QPushButton("...");
        TableButtons[r]->setObjectName(QString("BitBtnTab%1").arg(r + 1));
        TableButtons[r]->setToolTip("Visualizza tabella associata al campo");
        connect(TableButtons[r], &QPushButton::clicked, this, [this, r] { PickTableValue(r); });
        const auto refresh = [this] {
            if (m_events) RefreshRowControls();
        };
        connect(FieldBoxes[r], &QComboBox::currentIndexChanged, this, refresh);
        connect(ConditionBoxes[r], &QComboBox::currentIndexChanged, this, refresh);
        criteria->addWidget(FieldBoxes[r], r + 1, 0);
        criteria->addWidget(ConditionBoxes[r], r + 1, 1);
        criteria->addWidget(ValueBoxes[r], r + 1, 2);
        criteria->addWidget(TableButtons[r], r + 1, 3);
    }
    BitBtnPiu1 = new QPushButton("+");
    BitBtnPiu1->setObjectName("BitBtnPiu1");
    BitBtnPiu1->setToolTip("Consente di effettuare una seconda ricerca sui risultati della prima.");
    BitBtnPiu2 = new QPushButton("+");
    BitBtnPiu2->setObjectName("BitBtnPiu2");
    criteria->addWidget(BitBtnPiu1, 1, 4, Qt::AlignLeft);
    criteria->addWidget(BitBtnPiu2, 2, 4, Qt::AlignLeft);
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
    connect(MenuTabellaCampo, &QAction::triggered, this, [this] { PickTableValue(0); });
    connect(MenuCreaTabella, &QAction::triggered, this, [this] { CreateFieldTable(); });
    layout->setMenuBar(menuBar);

    // The command page: search commands, single choice, the "Attivi" group.
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    TabSheetComandi = new QWidget;
    TabSheetComandi->setObjectName("TabSheetComandi");
    auto* commandPage = new QVBoxLayout(TabSheetComandi);
    commandPage->setContentsMargins(2, 2, 2, 2);
    auto* commands = new QHBoxLayout;
    const auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(Q(caption));
        b->setObjectName(name);
        commands->addWidget(b);
    };
    button(BitBtnRicArchivio, "BitBtnRicArchivio", "Ricerca su archivio");
    button(BitBtnRicTabella, "BitBtnRicTabella", "Ricerca su tabella");
    button(BitBtnVisTutti, "BitBtnVisTutti", "Vis. tutti");
    button(BitBtnPrec, "BitBtnPrec", "Vis. Ric. precedente");
    button(BitBtnSucc, "BitBtnSucc", "Vis. Ric. successiva");
    button(BitBtnGruppi, "BitBtnGruppi", "Gruppi");
    button(BitBtnMemorizza, "BitBtnMemorizza", "Memorizza");
    BitBtnMemorizza->setToolTip("Memorizza la configurazione dei parametri utilizzati nella finestra");
    button(BitBtnCarica, "BitBtnCarica", "Carica");
    BitBtnCarica->setToolTip("Carica una configurazione precedentemente memorizzata");
    button(BitBtnTrova, "BitBtnTrova", "Trova");
    button(BitBtnTrova2, "BitBtnTrova2", "Trova successivo");
    button(BitBtnColonne, "BitBtnColonne", "Colonne");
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
    const auto box = [](QCheckBox*& b, const char* name, const char* caption, QBoxLayout* into) {
        b = new QCheckBox(Q(caption));
        b->setObjectName(name);
        into->addWidget(b);
    };
    box(CheckBox1, "CheckBox1", "Seleziona un solo elemento", options);
    box(CheckBox_RicA1, "CheckBox_RicA1", "Ricerca solo lettere e numeri", options);
    RadioGroup1_Attv = new QGroupBox(" Attivo ");
    RadioGroup1_Attv->setObjectName("RadioGroup1_Attv");
    auto* radios = new QHBoxLayout(RadioGroup1_Attv);
    const char* choices[] = {"si", "no", "tutti"};
    for (int i = 0; i < 3; ++i) {
        AttivoButtons[i] = new QRadioButton(choices[i]);
        radios->addWidget(AttivoButtons[i]);
    }
    options->addWidget(RadioGroup1_Attv);
    options->addStretch();
    const auto optionButton = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(Q(caption));
        b->setObjectName(name);
        options->addWidget(b);
    };
    optionButton(BitBtnFoto, "BitBtnFoto", "Inserisci Foto");
    optionButton(BitBtnParametri, "BitBtnParametri", "Parametri");
    optionButton(BitBtnHelp, "BitBtnHelp", "Help");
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
    GroupBoxParametri = new QGroupBox(" Parametri per la ricerca ");
    GroupBoxParametri->setObjectName("GroupBoxParametri");
    auto* parameters = new QGridLayout(GroupBoxParametri);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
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
    BitBtnOkParametri = new QPushButton("OK");
    BitBtnOkParametri->setObjectName("BitBtnOkParametri");
    parameterPage->addWidget(BitBtnOkParametri, 0, Qt::AlignBottom);
    PageControl1->addTab(TabSheetParametri, "Parametri");
    CheckBox_dpl->setChecked(true);
    connect(BitBtnParametri, &QPushButton::clicked, this,
            [this] { PageControl1->setCurrentWidget(TabSheetParametri); });
    connect(BitBtnOkParametri, &QPushButton::clicked, this,
            [this] { PageControl1->setCurrentWidget(TabSheetComandi); });
    connect(BitBtnFoto, &QPushButton::clicked, this, [this] { InsertPhoto(); });
    layout->addWidget(PageControl1);

    auto* counters = new QHBoxLayout;
    Label3 = new QLabel;
    Label3->setObjectName("Label3");
    Label5 = new QLabel;
    Label5->setObjectName("Label5");
    Label4 = new QLabel("Selezionati:");
    Label4->setObjectName("Label4");
    Label6 = new QLabel;
    Label6->setObjectName("Label6");
    Label_Tempo = new QLabel;
    Label_Tempo->setObjectName("Label_Tempo");
    for (QLabel* l : {Label3, Label5, Label4, Label6, Label_Tempo}) counters->addWidget(l);
    counters->addStretch();
    layout->addLayout(counters);

    DrawGrid1 = new QTableWidget;
    DrawGrid1->setObjectName("DrawGrid1");
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->horizontalHeader()->hide();
    // Row 0 holds the headings, columns 0 and 1 the numbers and the marks: the phrase search skips them.
    DrawGrid1->setProperty("fixedRows", 1);
    DrawGrid1->setProperty("fixedCols", 2);
    DrawGrid1->setItemDelegate(new SearchGridDelegate(this));
    DrawGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DrawGrid1->installEventFilter(this);
    DrawGrid1->viewport()->installEventFilter(this);
    // Only now: the filter looks at the grid.
    LabelTuttiCampi->installEventFilter(this);
    layout->addWidget(DrawGrid1, 1);

    auto* choose = new QHBoxLayout;
    const auto chooseButton = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(Q(caption));
        b->setObjectName(name);
        choose->addWidget(b);
    };
    chooseButton(BitBtnNuovo, "BitBtnNuovo", "Nuovo");
    chooseButton(BitBtnSeleziona, "BitBtnSeleziona", "Seleziona");
    choose->addStretch();
    chooseButton(BitBtn3, "BitBtn3", "Ok elemento attivo");
    chooseButton(BitBtn5, "BitBtn5", "Tutti i in tabella");
    chooseButton(BitBtnTutto, "BitBtnTutto", "Tutto l'archivio");
    chooseButton(BitBtnAnnulla, "BitBtnAnnulla", "Annulla");
    layout->addLayout(choose);

    connect(BitBtnRicArchivio, &QPushButton::clicked, this, [this] { SearchWholeArchive(); });
    connect(BitBtnRicTabella, &QPushButton::clicked, this, [this] { SearchAmongHits(); });
    connect(BitBtnVisTutti, &QPushButton::clicked, this, [this] { ShowAll(); });
    connect(BitBtnPrec, &QPushButton::clicked, this, [this] { HistoryBack(); });
    connect(BitBtnSucc, &QPushButton::clicked, this, [this] { HistoryForward(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ChooseMarked(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { ChooseAllInTable(); });
    connect(BitBtnTutto, &QPushButton::clicked, this, [this] { ChooseWholeArchive(); });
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
    connect(CheckBoxColori, &QCheckBox::toggled, this, [this] { DrawGrid1->viewport()->update(); });
    connect(CheckBox_Otmz, &QCheckBox::toggled, this, [this](bool on) {
        if (on && m_events) OptimiseColumnWidths();
    });
    connect(DrawGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = DrawGrid1->indexAt(pos);
        if (index.isValid()) RightClickCell(index.row(), index.column(), QApplication::keyboardModifiers());
    });
    connect(DrawGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ToggleRow(row); });

    // The menu bar's commands. An entry that stands for a button is enabled as the button is shown and
    // enabled, so its key does nothing the window does not offer (F4 chooses the whole archive only
    // where "Tutto l'archivio" is offered).
    const auto entry = [](QMenu* menu, const char* name, const char* caption, const QKeySequence& key = {}) {
        QAction* action = menu->addAction(Q(caption));
        action->setObjectName(name);
        if (!key.isEmpty()) action->setShortcut(key);
        return action;
    };
    const auto follow = [this](QAction* action, QPushButton* button) {
        core::FollowControl(action, button, false);
        connect(action, &QAction::triggered, button, &QPushButton::click);
    };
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
    core::FollowControl(MenuNuovo, BitBtnNuovo, true);
    connect(MenuNuovo, &QAction::triggered, BitBtnNuovo, &QPushButton::click);
    fieldMenu->addSeparator();
    fieldMenu->addAction(MenuOttimizzaColonne);
    fieldMenu->addAction(MenuColonneDefault);
    QMenu* helpBarMenu = menuBar->addMenu("&Help");
    helpBarMenu->addAction(MenuHelpVisualizza);
}

void TFormRicer::Prepare(RecArchivio& archive, const std::string& title, bool singleOnly, bool offerWhole,
                         bool offerNew, bool clearSelection) {
    m_confirmed = false;
    m_newRequested = false;
    m_archive = &archive;
    m_offerWhole = offerWhole;
    archive.PElemtr = nullptr;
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
    if (clearSelection) SetAllElementsSelected(archive.PE, false);

    const std::vector<std::string> items = SearchFieldItems(archive);
    DrawGrid1->clear();
    m_filledRows = 0;
    DrawGrid1->setColumnCount(static_cast<int>(items.size()) + 1);
    DrawGrid1->setRowCount(rows);
    {
        core::QuietGrid quiet(DrawGrid1);
        DrawGrid1->setItem(0, 0, new QTableWidgetItem("N."));
        DrawGrid1->setItem(0, 1, new QTableWidgetItem("Selez."));
        for (size_t i = 1; i < items.size(); ++i) DrawGrid1->setItem(0, int(i) + 1, new QTableWidgetItem(Q(items[i])));
        for (int r = 1; r < rows; ++r) DrawGrid1->setItem(r, 0, new QTableWidgetItem(QString::number(r)));
    }
    for (int r = 0; r < 3; ++r) {
        FieldBoxes[r]->clear();
        for (const std::string& item : items) FieldBoxes[r]->addItem(Q(item));
        ConditionBoxes[r]->setCurrentIndex(1);
        ValueBoxes[r]->setCurrentText(QString());
    }
    SetRowShown(1, false);
    m_kindColour = GetArchiveKindColour(archive.TipoArc7, false);
    if (archive.NUMARCH != LoadedSearchColumnWidthsArchive) {
        // A missing or unreadable file leaves the table empty: every column gets its default width.
        if (!LoadSearchColumnWidths(archive.NUMARCH)) SearchColumnWidths.fill(0);
        LoadedSearchColumnWidthsArchive = archive.NUMARCH;
    }
    ApplyColumnWidths();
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
    if (activeField > 0 && activeField <= archive.Arita) {
        const std::string name = archive.DatiCampi[activeField].NomeCampo;
        RadioGroup1_Attv->setTitle(core::UpperText(name).find("ATTIV") != std::string::npos
                                       ? QString(" Attivo ")
                                       : Q(" " + core::CapitalizeFirst(name.substr(0, 30)) + " "));
        SetActiveChoice(archive.DAT.TpRicAttivo);
    } else {
        SetActiveChoice(2);
    }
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
    CheckBoxFoto->setChecked(archive.DAT.VisFotoRicOk && archive.DAT.GestFotoOk);
    CheckBoxColori->setVisible(archive.DAT.GestColoreOk || archive.DAT.GestScadenzaOk);
    CheckBoxColori->setChecked(archive.DAT.VisColrRicOk);
    BitBtnFoto->setVisible(archive.DAT.GestFotoOk);
    PageControl1->setCurrentWidget(TabSheetComandi);

    const std::string singular = GetArchiveKindSingularName(archive.TipoArc7);
    setWindowTitle(Q(title));
    Label8->setText(Q("Seleziona " + title));
    GroupBox2->setTitle(Q(" " + title + " "));
    CheckBox1->setText(Q("Seleziona un solo " + singular));
    MenuSelezionaUnoSolo->setText(CheckBox1->text());
    BitBtnNuovo->setVisible(offerNew);
    BitBtnNuovo->setToolTip(Q("Inserisci un nuovo " + singular));
    BitBtnTutto->setVisible(offerWhole);
    CheckBox1->setChecked(core::SearchSelectSingle || singleOnly);
    CheckBox2->setChecked(core::SearchGoToTop);
    CheckBox_Otmz->setChecked(core::OptimiseSearchColumns);
    CheckBox_RicA1->setChecked(archive.DAT.RicSoloLettNumAttOk);
    RefreshRowControls();
    // Picking an element fills the grid itself, with the "Attivi" choice set to "tutti".
    if (clearSelection) FillGrid(true);
}

void TFormRicer::ApplyColumnWidths() {
    DrawGrid1->setColumnWidth(0, 40);
    DrawGrid1->setColumnWidth(1, 40);
    for (int p = 1; p < DrawGrid1->columnCount() - 1; ++p) {
        const int field = SearchFieldOfPosition(*m_archive, p);
        int width = DefaultSearchColumnWidth(field >= 1 ? m_archive->DatiCampi[field].LunghCampo : 0);
        if (field >= 1 && field < SearchColumnWidthCount && SearchColumnWidths[size_t(field)] > 0) {
            width = SearchColumnWidths[size_t(field)];
        }
        DrawGrid1->setColumnWidth(p + 1, width);
    }
}

std::vector<PuntElem> TFormRicer::HitList() const {
    std::vector<PuntElem> hits;
    for (PuntElem e = m_archive ? m_archive->PE : nullptr; e; e = e->Psucc) {
        if (e->ValidoGrd) hits.push_back(e);
    }
    if (m_archive && m_archive->DAT.RicercaInversaOk) std::reverse(hits.begin(), hits.end());
    return hits;
}

PuntElem TFormRicer::ElementOfRow(int row) const {
    const std::vector<PuntElem> hits = HitList();
    return row >= 1 && row <= int(hits.size()) ? hits[size_t(row - 1)] : nullptr;
}

void TFormRicer::FillGrid(bool withActiveFilter) {
    if (!m_archive) return;
    // isHidden, not isVisible: the grid is first filled before the window shows.
    if (withActiveFilter && !RadioGroup1_Attv->isHidden()) {
        ApplyActiveFilter(*m_archive, AttivoButtons[0]->isChecked() ? 0 : AttivoButtons[1]->isChecked() ? 1 : 2);
    }
    m_rowElements = HitList();
    const std::vector<PuntElem>& hits = m_rowElements;
    m_hits = static_cast<int>(hits.size());
    if (!CheckBoxRisultati->isChecked()) {
        DrawGrid1->setRowCount(31);
        DrawGrid1->clearContents();
        m_filledRows = 0;
        RefreshCounters();
        return;
    }
    if (DrawGrid1->rowCount() < m_hits + 1) DrawGrid1->setRowCount(m_hits + 1);
    const int rows = DrawGrid1->rowCount(), columns = DrawGrid1->columnCount();
    std::vector<int> fields(size_t(std::max(columns, 2)), 0);
    for (int c = 2; c < columns; ++c) fields[size_t(c)] = SearchFieldOfPosition(*m_archive, c - 1);
    DrawGrid1->setUpdatesEnabled(false);
    {
        core::QuietGrid quiet(DrawGrid1);
        // Every row keeps its number; only a row that has none yet gets it.
        for (int r = 1; r < rows; ++r) {
            if (!DrawGrid1->item(r, 0)) DrawGrid1->setItem(r, 0, new QTableWidgetItem(QString::number(r)));
        }
        // The rows listed before and not now are emptied.
        for (int r = m_hits + 1; r <= m_filledRows && r < rows; ++r) {
            for (int c = 1; c < columns; ++c) DrawGrid1->setItem(r, c, nullptr);
        }
        // A cell that already has an item takes the new text; an empty cell needs none.
        const auto set = [this](int r, int c, std::string_view text, bool rightAligned) {
            if (QTableWidgetItem* item = DrawGrid1->item(r, c)) {
                if (item->type() == core::GridTextItem::Type) static_cast<core::GridTextItem*>(item)->Set(text, rightAligned);
                else item->setText(Q(std::string(text)));
                return;
            }
            if (!text.empty()) DrawGrid1->setItem(r, c, new core::GridTextItem(text, rightAligned));
        };
        std::string text;
        for (int r = 1; r <= m_hits; ++r) {
            PuntElem e = hits[size_t(r - 1)];
            set(r, 1, e->ValidoSel ? kMark : "", false);
            for (int c = 2; c < columns; ++c) {
                const int field = fields[size_t(c)];
                GetElementFieldText(*m_archive, e, field, text);
                set(r, c, text, field >= 1 && m_archive->DatiCampi[field].NUMOK == 1);
            }
        }
        m_filledRows = m_hits;
    }
    DrawGrid1->setUpdatesEnabled(true);
    if (m_hits > 0) DrawGrid1->setCurrentCell(1, CheckBox2->isChecked() ? 0 : 1);
    if (CheckBox_Otmz->isChecked()) OptimiseColumnWidths();
    RefreshCounters();
}

int TFormRicer::MarkedCount() const {
    int n = 0;
    for (int r = 1; r < DrawGrid1->rowCount(); ++r) {
        const QTableWidgetItem* item = DrawGrid1->item(r, 1);
        if (item && !item->text().trimmed().isEmpty()) ++n;
    }
    return n;
}

void TFormRicer::RefreshCounters() {
    const std::string total = core::IntToText(m_total);
    Label5->setText(Q(core::IntToTextBlankZero(m_hits) + " / " + total));
    Label3->setVisible(m_hits > 0);
    Label3->setText(CheckBoxRisultati->isChecked() ? "Ricercati e visualizzati in tabella:" : "Trovati:");
    const int marked = MarkedCount();
    Label6->setText(marked > 0 ? QString::number(marked) : QString());
    Label4->setVisible(marked > 0);
    BitBtnVisTutti->setVisible(m_hits != m_total);
    const std::string hitsText = core::IntToText(m_hits);
    BitBtn5->setVisible(m_offerWhole && m_hits > 1);
    const std::string caption = "Tutti " + NumberArticle(hitsText) +
                                (CheckBoxRisultati->isChecked() ? std::string("in tabella") : std::string("trovati"));
    BitBtn5->setText(Q(caption));
    BitBtn5->setToolTip(Q("Seleziona e conferma " + caption));
    BitBtnRicTabella->setText(Q("Ricerca sui " + hitsText));
    BitBtnRicTabella->setVisible(m_hits > 0);
    BitBtn3->setVisible(marked > 0 || (m_hits > 0 && DrawGrid1->currentRow() <= m_hits));
    BitBtn3->setText(Q(SearchOkCaption(marked)));
    if (marked <= 0) BitBtn3->setToolTip("Conferma solo l'elemento attivo");
    else if (marked == 1) BitBtn3->setToolTip("Conferma solo l'elemento selezionato");
    else BitBtn3->setToolTip(Q("Conferma solo " + NumberArticle(std::to_string(marked)) + std::to_string(marked) +
                               " elementi selezionati"));
}

SearchConfiguration TFormRicer::CurrentConfiguration() const {
    SearchConfiguration c;
    c.showOriginalDuplicates = CheckBox_dpl->isChecked();
    c.singleChoice = CheckBox1->isChecked();
    for (size_t r = 0; r < 3; ++r) {
        c.conditions[r] = ConditionBoxes[r]->currentIndex();
        c.fieldTexts[r] = platform::FromQt(FieldBoxes[r]->currentText());
        c.values[r] = platform::FromQt(ValueBoxes[r]->currentText());
    }
    c.activeChoice = AttivoButtons[0]->isChecked() ? 0 : AttivoButtons[1]->isChecked() ? 1 : 2;
    c.row2Shown = !FieldBoxes[1]->isHidden();
    c.row3Shown = !FieldBoxes[2]->isHidden();
    c.lettersAndDigitsOnly = CheckBox_RicA1->isChecked();
    return c;
}

void TFormRicer::ApplyConfiguration(const SearchConfiguration& c) {
    // The boxes are set one by one: the all-fields rule runs once, on the finished rows.
    const bool events = m_events;
    m_events = false;
    CheckBox_dpl->setChecked(c.showOriginalDuplicates);
    CheckBox1->setChecked(c.singleChoice);
    SetRowShown(1, c.row2Shown);
    if (c.row2Shown) SetRowShown(2, c.row3Shown);
    for (size_t r = 0; r < 3; ++r) {
        ConditionBoxes[r]->setCurrentIndex(c.conditions[r]);
        FieldBoxes[r]->setCurrentIndex(FieldBoxes[r]->findText(Q(c.fieldTexts[r])));
        ValueBoxes[r]->setCurrentText(Q(c.values[r]));
    }
    SetActiveChoice(c.activeChoice);
    CheckBox_RicA1->setChecked(c.lettersAndDigitsOnly);
    m_events = events;
    RefreshRowControls();
}

void TFormRicer::RunSearch(bool wholeArchive) {
    if (!m_archive) return;
    QElapsedTimer clock;
    clock.start();
    m_options.lettersAndDigitsOnly = CheckBox_RicA1->isChecked();
    m_options.showOriginalDuplicates = CheckBox_dpl->isChecked();
    std::vector<SearchCriterion> rows;
    for (size_t r = 0; r < 3; ++r) {
        if (r > 0 && FieldBoxes[r]->isHidden()) break;
        const int position = std::max(0, FieldBoxes[r]->currentIndex());
        int condition = NormaliseCondition(position, ConditionBoxes[r]->currentIndex());
        if (r == 0) ConditionBoxes[0]->setCurrentIndex(condition);
        rows.push_back({position, condition, platform::FromQt(ValueBoxes[r]->currentText())});
    }
    RunSearchRows(*m_archive, rows, wholeArchive, m_options);
    CheckBox_dpl->setChecked(m_options.showOriginalDuplicates);
    FillGrid(true);
    if (m_hits > 0) {
        std::vector<std::string> values;
        for (int i = 0; i < ValueBoxes[0]->count(); ++i) values.push_back(platform::FromQt(ValueBoxes[0]->itemText(i)));
        const std::string value = rows[0].value;
        if (AddRecentSearchValue(values, value)) {
            ValueBoxes[0]->clear();
            for (const std::string& v : values) ValueBoxes[0]->addItem(Q(v));
            ValueBoxes[0]->setCurrentText(Q(value));
            // Kept in the kind's recent values when the window closes.
            m_recentChanged = true;
        }
    }
    m_historyPosition = RecordSearchHistory(*m_archive, CurrentConfiguration(), m_rowElements);
    RefreshHistoryButtons();
    if (m_hits > 0) BitBtnPrec->setEnabled(true);
    // Hundredths of a second shown in the seconds field of a time.
    Label_Tempo->setText(QTime(0, 0).addMSecs(int(clock.elapsed() * 100 / 1000) * 1000).toString("HH:mm:ss"));
}

void TFormRicer::SearchWholeArchive() { RunSearch(true); }
void TFormRicer::SearchAmongHits() { RunSearch(false); }

void TFormRicer::ShowAll() {
    if (!m_archive) return;
    SetAllElementsHit(m_archive->PE, true);
    FillGrid(false);
}

void TFormRicer::HistoryBack() {
    if (!m_archive || m_historyPosition <= 1) return;
    m_historyPosition /= 2;
    SearchConfiguration c = CurrentConfiguration();
    ShowHistoryPosition(*m_archive, m_historyPosition, c);
    ApplyConfiguration(c);
    FillGrid(false);
    RefreshHistoryButtons();
}

void TFormRicer::HistoryForward() {
    if (!m_archive || m_historyPosition >= m_archive->DAT.MaskNumPrecRic) return;
    m_historyPosition *= 2;
    SearchConfiguration c = CurrentConfiguration();
    ShowHistoryPosition(*m_archive, m_historyPosition, c);
    ApplyConfiguration(c);
    FillGrid(false);
    RefreshHistoryButtons();
}

void TFormRicer::ToggleRow(int row) {
    if (row < 1 || row > m_hits) return;
    QTableWidgetItem* item = DrawGrid1->item(row, 1);
    const bool marked = item && !item->text().isEmpty();
    DrawGrid1->setItem(row, 1, new QTableWidgetItem(marked ? "" : kMark));
    DrawGrid1->setCurrentCell(row, 1);
    if (!marked && CheckBox1->isChecked()) {
        Confirm();
        return;
    }
    RefreshCounters();
}

void TFormRicer::CollectSelection() {
    m_archive->PElemtr = nullptr;
    if (MarkedCount() == 0 && DrawGrid1->currentRow() > 0 && DrawGrid1->currentRow() <= m_hits) {
        DrawGrid1->setItem(DrawGrid1->currentRow(), 1, new QTableWidgetItem(kMark));
    }
    const std::vector<PuntElem> hits = HitList();
    for (PuntElem e = m_archive->PE; e; e = e->Psucc) {
        if (!e->ValidoGrd) e->ValidoSel = false;
    }
    for (size_t i = 0; i < hits.size(); ++i) {
        const QTableWidgetItem* item = DrawGrid1->item(int(i) + 1, 1);
        hits[i]->ValidoSel = item && !item->text().isEmpty();
    }
    for (PuntElem e = m_archive->PE; e; e = e->Psucc) {
        if (e->ValidoSel) {
            m_archive->PElemtr = e;
            break;
        }
    }
}

void TFormRicer::Confirm() {
    CollectSelection();
    m_confirmed = true;
    accept();
}

void TFormRicer::ChooseMarked() {
    if (m_hits == 1 && MarkedCount() == 0) {
        DrawGrid1->setCurrentCell(1, 1);
        ToggleRow(1);
        if (m_confirmed) return;
    }
    Confirm();
}

void TFormRicer::ChooseAllInTable() {
    if (!m_archive) return;
    m_archive->PElemtr = nullptr;
    for (PuntElem e = m_archive->PE; e; e = e->Psucc) {
        e->ValidoSel = m_hits > 0 ? e->ValidoGrd : true;
        if (e->ValidoSel && !m_archive->PElemtr) m_archive->PElemtr = e;
    }
    m_confirmed = true;
    accept();
}

void TFormRicer::ChooseWholeArchive() {
    if (!m_archive) return;
    SetAllElementsHitAndSelected(m_archive->PE, true);
    m_archive->PElemtr = m_archive->PE;
    m_confirmed = true;
    accept();
}

void TFormRicer::SetRowShown(int row, bool shown) {
    FieldBoxes[size_t(row)]->setVisible(shown);
    ConditionBoxes[size_t(row)]->setVisible(shown);
    ValueBoxes[size_t(row)]->setVisible(shown);
    TableButtons[size_t(row)]->setVisible(shown);
    if (row == 1) {
        // Hiding row 2 hides row 3 too; the second "+" belongs to row 2.
        if (!shown) SetRowShown(2, false);
        BitBtnPiu1->setText(shown ? "-" : "+");
        BitBtnPiu2->setVisible(shown);
    } else if (row == 2) {
        BitBtnPiu2->setText(shown ? "-" : "+");
    }
    RefreshRowControls();
}

void TFormRicer::RefreshHistoryButtons() {
    BitBtnPrec->setEnabled(m_historyPosition > 1);
    BitBtnSucc->setEnabled(m_archive && m_archive->DAT.MaskNumPrecRic >= 2 * m_historyPosition);
}

bool TFormRicer::GroupControlsShown() const { return !CheckBoxGruppi->isHidden(); }

int TFormRicer::ActiveChoice() const {
    return AttivoButtons[0]->isChecked() ? 0 : AttivoButtons[1]->isChecked() ? 1 : 2;
}

void TFormRicer::SetActiveChoice(int choice) { AttivoButtons[size_t(core::ClampInt(choice, 0, 2))]->setChecked(true); }

void TFormRicer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_shown = true;
    m_events = true;
    core::RestoreWindowPlacement(this, kRicerPlacement);
    core::ApplyColorScheme(this);
    core::ApplyGridStyle(DrawGrid1);
}

bool TFormRicer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LabelTuttiCampi && event->type() == QEvent::MouseButtonPress) {
        FieldBoxes[0]->setCurrentIndex(0);
        return true;
    }
    if (watched == DrawGrid1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int row = DrawGrid1->rowAt(int(mouse->position().y()));
            m_dragStartRow = mouse->button() == Qt::LeftButton ? row : -1;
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
            if (mouse->button() == Qt::LeftButton && start > 0 && row > 0 && row != start) ToggleRange(start, row);
        }
    } else if (watched == DrawGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int row = DrawGrid1->currentRow();
            ToggleRow(row);
            if (!m_confirmed && row + 1 < DrawGrid1->rowCount()) DrawGrid1->setCurrentCell(row + 1, 1);
            return true;
        }
        // Typing in the grid starts a new value in row 1.
        const QString text = key->text();
        if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 122 && !ValueBoxes[0]->isHidden() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ValueBoxes[0]->setCurrentText(text.toUpper());
            ValueBoxes[0]->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormRicer::ToggleRange(int fromRow, int toRow) {
    const bool single = CheckBox1->isChecked();
    CheckBox1->setChecked(false);
    for (int r = std::min(fromRow, toRow); r <= std::max(fromRow, toRow); ++r) ToggleRow(r);
    CheckBox1->setChecked(single);
    if (single) Confirm();
}

void TFormRicer::MarkOrUnmarkAll() {
    const QTableWidgetItem* first = DrawGrid1->item(1, 1);
    const bool mark = !first || first->text().trimmed().isEmpty();
    for (int r = 1; r <= m_hits && r < DrawGrid1->rowCount(); ++r) {
        DrawGrid1->setItem(r, 1, new QTableWidgetItem(mark ? kMark : ""));
    }
    if (!mark) {
        for (int r = m_hits + 1; r < DrawGrid1->rowCount(); ++r) DrawGrid1->setItem(r, 1, nullptr);
    }
    RefreshCounters();
    DrawGrid1->viewport()->update();
}

void TFormRicer::RightClickCell(int row, int column, Qt::KeyboardModifiers modifiers) {
    if (column < 2 || column - 1 >= FieldBoxes[0]->count()) return;
    FieldBoxes[0]->setCurrentIndex(column - 1);
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        // A listed row's empty cell has no item: its value is the empty text.
        const QTableWidgetItem* item = DrawGrid1->item(row, column);
        if (row > 0 && (item || row <= m_hits)) ValueBoxes[0]->setCurrentText(item ? item->text() : QString());
    }
}

int TFormRicer::RunGroupSearch() {
    if (!m_archive) return -3;
    const int code = ShowSearchGroups(m_archive->NUMARCH, false, true);
    if (code < 0) return code;
    MarkGroupHits(*m_archive, code);
    FillGrid(true);
    m_historyPosition = RecordSearchHistory(*m_archive, CurrentConfiguration(), m_rowElements);
    RefreshHistoryButtons();
    if (m_hits > 0) BitBtnPrec->setEnabled(true);
    return code;
}

void TFormRicer::StoreConfiguration() {
    if (!m_archive) return;
    if (!core::ChooseFileToLoadOrSave("Memorizza configurazione", "", "", "", SearchConfigurationExtension(*m_archive),
                                      "", "", "", true, true)) {
        return;
    }
    WriteSearchConfiguration(core::LastChosenFileName, CurrentConfiguration());
}

void TFormRicer::LoadConfiguration() {
    if (!m_archive) return;
    if (!core::ChooseFileToLoadOrSave("Carica configurazione", "", "", "", SearchConfigurationExtension(*m_archive),
                                      "", "", "", false, true)) {
        return;
    }
    SearchConfiguration c = CurrentConfiguration();
    if (!ReadSearchConfiguration(core::LastChosenFileName, c)) return;
    ApplyConfiguration(c);
}

bool TFormRicer::FindPhrase(bool ask) {
    if (m_hits < 1) return false;
    const bool found = core::FindPhraseInGrid(ask, DrawGrid1, 1, m_hits);
    if (found) DrawGrid1->scrollToItem(DrawGrid1->currentItem());
    return found;
}

void TFormRicer::OptimiseColumnWidths() {
    const int columns = DrawGrid1->columnCount();
    if (columns <= 0) return;
    const int lastRow = std::min(core::FindLastFilledGridRow(DrawGrid1, 2, 2), 300);
    core::TextWidths measure(DrawGrid1->font());
    const int client = DrawGrid1->viewport()->width();
    std::vector<int> widths(size_t(columns), 1);
    long sum = 0;
    for (int c = 0; c < columns; ++c) {
        int widest = 1;
        for (int r = 0; r <= lastRow && r < DrawGrid1->rowCount(); ++r) {
            if (const QTableWidgetItem* item = DrawGrid1->item(r, c)) widest = std::max(widest, measure.Of(item->text()));
        }
        widths[size_t(c)] = core::ClampInt(widest + 7, 9, std::max(9, client * 80 / 100));
        sum += widths[size_t(c)];
    }
    // Narrow columns are stretched so that together they fill the grid.
    if (columns + sum < client) {
        const double factor = double(client) / double(columns + sum);
        for (int& w : widths) w = int(std::lround(w * factor));
    }
    for (int c = 0; c < columns; ++c) DrawGrid1->setColumnWidth(c, widths[size_t(c)]);
}

void TFormRicer::DefaultColumnWidths() {
    if (!m_archive) return;
    for (int p = 1; p < DrawGrid1->columnCount() - 1; ++p) {
        const int field = SearchFieldOfPosition(*m_archive, p);
        DrawGrid1->setColumnWidth(p + 1,
                                  DefaultSearchColumnWidth(field >= 1 ? m_archive->DatiCampi[field].LunghCampo : 0));
    }
}

void TFormRicer::SaveColumnWidths() {
    if (!m_archive) return;
    long signature = 0;
    for (int c = 0; c < DrawGrid1->columnCount(); ++c) signature += long(DrawGrid1->columnWidth(c)) * (c + 1);
    if (!core::IsNonZero(double(signature - SearchColumnLayoutKey))) return;
    SearchColumnWidths.fill(0);
    for (int f = 1; f < SearchColumnWidthCount && f <= m_archive->Arita; ++f) {
        SearchColumnWidths[size_t(f)] = DefaultSearchColumnWidth(m_archive->DatiCampi[f].LunghCampo);
    }
    for (int p = 1; p < DrawGrid1->columnCount() - 1; ++p) {
        const int field = SearchFieldOfPosition(*m_archive, p);
        // Fields beyond the table always get their default width.
        if (field >= 1 && field < SearchColumnWidthCount) SearchColumnWidths[size_t(field)] = DrawGrid1->columnWidth(p + 1);
    }
    SearchColumnLayoutKey = int(signature);
    SaveSearchColumnWidths(m_archive->NUMARCH);
    LoadedSearchColumnWidthsArchive = m_archive->NUMARCH;
}

void TFormRicer::FinishShowing() {
    if (!m_archive) return;
    m_events = false;
    RecArchivio& a = *m_archive;
    bool changed = m_recentChanged;
    if (m_recentChanged) {
        std::vector<std::string> values;
        for (int i = 0; i < ValueBoxes[0]->count(); ++i) values.push_back(platform::FromQt(ValueBoxes[0]->itemText(i)));
        StoreRecentSearchValues(a, values);
        m_recentChanged = false;
    }
    const bool photo = CheckBoxFoto->isChecked(), groups = CheckBoxGruppi->isChecked(),
               colours = CheckBoxColori->isChecked();
    // A hidden "Attivi" group holds "tutti" only for the search: the stored choice stays.
    const int active = RadioGroup1_Attv->isHidden() ? a.DAT.TpRicAttivo : ActiveChoice();
    changed = changed || photo != a.DAT.VisFotoRicOk || groups != a.DAT.VisCatgRicOk ||
              colours != a.DAT.VisColrRicOk || active != a.DAT.TpRicAttivo;
    if (changed) {
        a.DAT.VisFotoRicOk = photo;
        a.DAT.VisCatgRicOk = groups;
        a.DAT.VisColrRicOk = colours;
        a.DAT.TpRicAttivo = active;
        SaveLocalArchiveOptions(a);
    }
    a.DAT.RicSoloLettNumAttOk = CheckBox_RicA1->isChecked();
    CheckBoxFoto->setChecked(false);
    if (m_shown) core::StoreWindowPlacement(this, kRicerPlacement);
    m_shown = false;
    SaveColumnWidths();
}

void TFormRicer::RefreshRowControls() {
    if (!m_archive) return;
    // Forcing a condition below must not run this again through the change handlers.
    const bool events = m_events;
    m_events = false;
    bool negated = false;
    for (size_t r = 0; r < 3; ++r) {
        const bool shown = r == 0 || !FieldBoxes[r]->isHidden();
        const int position = FieldBoxes[r]->currentIndex();
        ConditionBoxes[r]->setEnabled(position >= 0);
        if (position <= 0) {
            const int condition = ConditionBoxes[r]->currentIndex();
            const int allowed = NormaliseCondition(0, condition);
            if (allowed != condition) ConditionBoxes[r]->setCurrentIndex(allowed);
        }
        const int condition = ConditionBoxes[r]->currentIndex();
        negated = negated || IsNegatedCondition(condition);
        // Duplicates need no value.
        const bool needsValue = condition != 8 && condition != 12;
        ValueBoxes[r]->setVisible(shown && needsValue);
        TableButtons[r]->setVisible(shown && needsValue);
        const int field = position > 0 ? SearchFieldOfPosition(*m_archive, position) : 0;
        TableButtons[r]->setEnabled(field >= 1 && field <= m_archive->Arita &&
                                    m_archive->DatiCampi[field].EsisteTabOk);
    }
    LabelValore->setVisible(!ValueBoxes[0]->isHidden());
    const bool row2Shown = !FieldBoxes[1]->isHidden();
    const bool allFieldsLabel = ConditionBoxes[0]->isEnabled() && !row2Shown;
    LabelTuttiCampi->setVisible(allFieldsLabel);
    const bool tableMenus = !ValueBoxes[0]->isHidden() && allFieldsLabel;
    MenuTabellaCampo->setVisible(tableMenus);
    MenuTabellaCampo->setEnabled(TableButtons[0]->isEnabled());
    MenuCreaTabella->setVisible(tableMenus);
    // Red warns that a row keeps the elements failing its test.
    const QColor colour = QColor::fromRgb(core::DelphiColorToRgb(negated ? kRed : kNavy));
    for (QLabel* l : {LabelCampo, LabelCondizione, LabelValore}) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, colour);
        l->setPalette(palette);
    }
    GroupBox2->setFixedHeight(!FieldBoxes[2]->isHidden() ? kCriteriaPanelHeight
                                                          : int(std::lround(kCriteriaPanelHeight * 107.0 / 130.0)));
    m_events = events;
}

void TFormRicer::PickTableValue(int row) {
    if (!m_archive || row < 0 || row > 2) return;
    // Row 1 with all fields has no field, hence no table.
    const int position = FieldBoxes[size_t(row)]->currentIndex();
    const int field = position > 0 ? SearchFieldOfPosition(*m_archive, position) : 0;
    if (field < 1 || field > m_archive->Arita || !m_archive->DatiCampi[field].EsisteTabOk) return;
    const INF_CAMPI& f = m_archive->DatiCampi[field];
    std::string result;
    core::PickValueFromTable(f.NomeCampo, "", core::TrimBlanks(f.NFTAB) + ".tab",
                             platform::FromQt(ValueBoxes[size_t(row)]->currentText()),
                             IsDueDateCodeField(*m_archive, field), true, true,
                             GetCategoryKindOfField(*m_archive, field, true), result);
    ValueBoxes[size_t(row)]->setCurrentText(Q(result));
}

void TFormRicer::CreateFieldTable() {
    if (!m_archive) return;
    if (!core::AskYesNo("Confermi riscrittura tabella campo")) return;
    // The field shown in row 1: with all fields there is no column to read.
    const int position = FieldBoxes[0]->currentIndex();
    const int field = position > 0 ? SearchFieldOfPosition(*m_archive, position) : 0;
    if (field < 1 || field > m_archive->Arita) return;
    const std::string name = core::TrimBlanks(m_archive->DatiCampi[field].NFTAB);
    if (name.empty()) return;
    const int column = position + 1;
    const int last = core::FindLastFilledGridRow(DrawGrid1, column, column);
    std::vector<std::string> texts;
    for (int r = 1; r <= last; ++r) {
        const QTableWidgetItem* item = DrawGrid1->item(r, column);
        texts.push_back(item ? core::TrimBlanks(platform::FromQt(item->text())) : std::string());
    }
    // Each distinct value once, at the place of its last occurrence.
    std::vector<core::TableRow> rows;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty() || std::find(texts.begin() + long(i) + 1, texts.end(), texts[i]) != texts.end()) continue;
        rows.emplace_back(core::CleanText(texts[i]), std::string());
    }
    // Nothing listed would leave the user with an empty table: the old one is kept.
    if (rows.empty()) return;
    core::WriteTableFile(core::TableFilePath(name), rows);
}

bool TFormRicer::InsertPhoto() {
    if (!m_archive || !m_archive->DAT.GestFotoOk) return false;
    const int row = DrawGrid1->currentRow();
    if (row < 1 || row > int(m_rowElements.size())) {
        core::ShowWarning("Nessun elemento attivo a cui associare la foto");
        return false;
    }
    PuntElem element = m_rowElements[size_t(row - 1)];
    // Without a code the photo would land on the shared "Null.jpg".
    if (element->CodiceInt <= 0) {
        core::ShowWarning("Elemento senza codice: impossibile associare la foto");
        return false;
    }
    const std::string chosen =
        core::RunFileDialog(false, "Inserisci Foto", "", "Immagini|*.jpg *.jpeg *.png *.bmp *.gif");
    if (chosen.empty()) return false;
    const QString source = platform::ToQtPath(chosen);
    const QByteArray format = QImageReader(source).format();
    if (!QFileInfo(source).isFile() || format.isEmpty()) {
        core::ShowErrorWith("File immagine non valido: ", chosen);
        return false;
    }
    std::string target;
    GetElementPhotoPath(*m_archive, element, target);
    const QString targetPath = platform::ToQtPath(target);
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(targetPath).canonicalFilePath()) return true;
    if (!core::ConfirmOverwriteFile(target)) return false;
    if (!platform::MakeFolder(core::GetFolderOfPath(target))) {
        core::ShowErrorWith("Impossibile creare la cartella ", core::GetFolderOfPath(target));
        return false;
    }
    // The photo file is always a JPEG: other pictures are converted, JPEGs copied as they are.
    QByteArray bytes;
    bool written = false;
    if (format == "jpeg") {
        QFile in(source);
        written = in.open(QIODevice::ReadOnly);
        if (written) bytes = in.readAll();
        written = written && in.error() == QFile::NoError;
    } else {
        const QImage image(source);
        QBuffer buffer(&bytes);
        written = !image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPG");
    }
    if (!written || !platform::SaveWholeFile(target, std::string_view(bytes.constData(), size_t(bytes.size())))) {
        core::ShowErrorWith("Impossibile copiare la foto in ", target);
        return false;
    }
    return true;
}

void TFormRicer::ShowHelp() { core::ShowContextHelp(kHelpTopic); }

int TFormRicer::RowColour(int row) {
    if (!CheckBoxColori->isChecked() || CheckBoxColori->isHidden() || !m_archive) return m_kindColour;
    if (row < 1 || row > int(m_rowElements.size())) return m_kindColour;
    PuntElem e = m_rowElements[size_t(row - 1)];
    m_archive->PElemtr = e;
    const REC_DATILOC& d = m_archive->DAT;
    int colour = 0;
    std::string text;
    if (d.GestColoreOk && d.iNcColSfo >= 1 && d.iNcColSfo <= m_archive->Arita) {
        GetElementFieldText(*m_archive, e, d.iNcColSfo, text);
        colour = core::TextToIntDef(core::KeepDigits(text));
    }
    if (d.GestScadenzaOk && d.iNcScadenza >= 1 && d.iNcScadenza <= m_archive->Arita) {
        GetElementFieldText(*m_archive, e, d.iNcScadenza, text);
        // An empty or unreadable due date counts as due.
        const int due = core::DateTextToKey35(core::TrimBlanks(text));
        if (due > core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear) + d.ggAvvisoScadenza) colour = 0;
        else if (colour == 0) colour = 0x00CCCEFF;
    }
    return colour > 100 ? colour : m_kindColour;
}

int TFormRicer::CellBackground(int row, int column) {
    if (m_confirmed || row < 1 || row == DrawGrid1->currentRow()) return -1;
    int colour = RowColour(row);
    const QTableWidgetItem* mark = DrawGrid1->item(row, 1);
    const int position = FieldBoxes[0]->currentIndex();
    if (mark && !mark->text().trimmed().isEmpty()) {
        colour = CheckBoxColori->isChecked() && !CheckBoxColori->isHidden() ? 0x00A6D5FF : core::ShadeColor(colour, -90);
    } else if (position > 0 && column > 1 && column == position + 1) {
        colour = core::ShadeColor(colour, -14);
    }
    if (row % 2 == 0) colour = core::ShadeColor(colour, 15);
    return colour;
}

int TFormRicer::CellTextColour(int column) const {
    if (column == 1) return 0x000000FF;
    if (column > 1 && m_archive) {
        const int field = SearchFieldOfPosition(*m_archive, column - 1);
        if (field >= 1 && m_archive->DatiCampi[field].Colore > 0) return m_archive->DatiCampi[field].Colore;
    }
    return -1;
}

namespace {

int ShowSearchWindow(TFormRicer& window) {
    window.SetEventsOn(true);
    if (g_ricerDriver) {
        g_ricerDriver(window);
        return window.result();
    }
    return window.exec();
}

// After "Nuovo": the element editor inserts one; when the list grew, the new element is the choice.
void RunNewElementStep(TFormRicer& window, RecArchivio& archive) {
    PuntElem lastBefore = FindLastElement(archive.PE);
    InsertArchiveElement(&archive, false, false, false);
    PuntElem lastAfter = FindLastElement(archive.PE);
    if (lastAfter && lastAfter != lastBefore) {
        SetAllElementsSelected(archive.PE, false);
        lastAfter->ValidoSel = true;
        archive.PElemtr = lastAfter;
    }
    (void)window;
}

}  // namespace

bool SearchArchive(RecArchivio& archive, const std::string& title, bool singleOnly, bool offerWholeSelection,
                   bool offerNew) {
    if (!EnsureArchiveLoaded(archive.TipoArc7)) return false;
    TFormRicer& window = *FormRicer();
    window.Prepare(archive, title, singleOnly, offerWholeSelection, offerNew, true);
    window.setResult(QDialog::Rejected);
    // The automatic group search comes first; cancelling it cancels the whole search.
    if (window.GroupControlsShown() && window.CheckBoxGruppi->isChecked() && singleOnly &&
        window.RunGroupSearch() < -1) {
        return false;
    }
    ShowSearchWindow(window);
    window.FinishShowing();
    if (!singleOnly) core::SearchSelectSingle = window.CheckBox1->isChecked();
    core::SearchGoToTop = window.CheckBox2->isChecked();
    core::OptimiseSearchColumns = window.CheckBox_Otmz->isChecked();
    archive.DAT.RicSoloLettNumAttOk = window.CheckBox_RicA1->isChecked();
    if (window.NewRequested()) {
        RunNewElementStep(window, archive);
        return archive.PElemtr != nullptr;
    }
    return window.Confirmed() && CountSelectedElements(archive.PE) > 0;
}

void PickArchiveElement(int predefinedField, RecArchivio& archive, const std::string& preset, bool allowNew,
                        std::string& result) {
    result = preset;
    if (!EnsureArchiveLoaded(archive.TipoArc7)) return;
    TFormRicer& window = *FormRicer();
    SetAllElementsSelected(archive.PE, false);
    window.Prepare(archive, GetArchiveKindPluralName(archive.TipoArc7), true, false, allowNew, false);
    window.ValueBoxes[0]->setCurrentText(platform::ToQt(preset));
    window.CheckBox1->setChecked(true);
    const int field = MapPredefinedField(archive, predefinedField);
    const int position = field >= 1 && field <= archive.Arita ? archive.DatiCampi[field].CorrDaNumAAtt12_0Ana1Ric[1] : 0;
    window.FieldBoxes[0]->setCurrentIndex(std::max(0, position));
    window.ConditionBoxes[0]->setCurrentIndex(1);
    // The search looks at every element, active or not; the user's choice comes back afterwards.
    const int activeChoice = window.ActiveChoice();
    window.SetActiveChoice(2);
    if (core::IsNotBlank(preset) || CountElements(archive.PE) < 1000) {
        SearchOptions options;
        options.lettersAndDigitsOnly = window.CheckBox_RicA1->isChecked();
        RunSearchCriterion(archive, {std::max(0, position), 1, preset}, true, false, false, options);
    }
    window.FillGrid(true);
    window.SetActiveChoice(activeChoice);
    window.RefreshRowControls();
    window.setResult(QDialog::Rejected);
    ShowSearchWindow(window);
    window.FinishShowing();
    if (window.NewRequested()) RunNewElementStep(window, archive);
    window.ValueBoxes[0]->setCurrentText(QString());
    if ((window.Confirmed() || window.NewRequested()) && archive.PElemtr) {
        GetElementPredefinedFieldRawText(archive, archive.PElemtr, predefinedField, result);
    }
}

}  // namespace archives
