/*
 * Shows one archive's search groups as a tree, lets the user pick one and, with "Modifica Gruppi"
 * on, add, rename and delete groups. The constructor fills the tree from the groups file, and
 * every item keeps its group code under kCodeRole. New items draw their codes from
 * TakeNewGroupCode, given both the highest code in the tree and the highest code recorded in the
 * file. ShowSearchGroups runs the window, or the test driver in its place, then reads Result(): -3
 * when nothing was chosen, -1 for "-> Ricerca", otherwise the chosen code, whose path of codes it
 * stores in ChosenSearchGroupPath. Saving always goes widget tree → BuildTree → SaveSearchGroups.
 */
#include "archives/ui/tform_riccat.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/translation_ui.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/info_windows.h"
#include "core/ui/window_kit.h"
#include "core/window_placement.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace archives {

namespace {
using platform::Q;
// When set, ShowSearchGroups calls this with the built window instead of exec().
// ResetSearchGroupsWindow empties it again.
std::function<void(TFormRicCat&)> g_riccatDriver;
constexpr int kCodeRole = Qt::UserRole;
// Key under which the window's size and position are stored and loaded.
constexpr const char* kRiccatPlacement = "FormRicCatS";
// Name given to a group added while the edit box yields empty text, so the new item stays visible
// and clickable.
constexpr const char* kEmptyName = "  ...  ";
// Where the window stood at its previous showing in this run, for when no placement is stored.
QRect g_lastGeometry;


// A null item gives -1, which Result() then returns when no group is current.
int CodeOf(const QTreeWidgetItem* item) { return item ? item->data(0, kCodeRole).toInt() : -1; }
std::string NameOf(const QTreeWidgetItem* item) { return item ? platform::FromQt(item->text(0)) : std::string(); }
}  // namespace

void SetSearchGroupsTestDriver(std::function<void(TFormRicCat&)> driver) { g_riccatDriver = std::move(driver); }

void ResetSearchGroupsWindow() {
    g_riccatDriver = nullptr;
    g_lastGeometry = QRect();
}

// With `assign` the select button reads "Associa" instead of "Seleziona". `offerSkip` alone
// decides whether "-> Ricerca" is shown.
TFormRicCat::TFormRicCat(int archiveNumber, bool assign, bool offerSkip, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("anagrafica\\categorie.html")),
      m_archiveNumber(archiveNumber),
      m_assign(assign) {
    setObjectName("FormRicCat");
    setWindowTitle("Gruppi per la Ricerca");
    auto* layout = new QVBoxLayout(this);
    Label1 = core::MakeLabel(nullptr, "Label1");
    layout->addWidget(Label1);
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName("TreeView1");
    core::InstallGridCellDelegate(TreeView1);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    layout->addWidget(TreeView1, 1);

    auto* options = new QHBoxLayout;
    CheckBoxModifica = core::MakeCheck(nullptr, "CheckBoxModifica", "Modifica Gruppi");
    CheckBoxModifica->setToolTip("Consente la modifica della lista dei gruppi");
    CheckBoxEspandi = core::MakeCheck(nullptr, "CheckBoxEspandi", "Espandi");
    BitBtnStampa = core::MakeNonDefaultButton(nullptr, "BitBtnStampa", "Stampa");
    options->addWidget(CheckBoxModifica);
    options->addWidget(CheckBoxEspandi);
    options->addStretch();
    options->addWidget(BitBtnStampa);
    layout->addLayout(options);

    PanelInserisci = core::MakeGroup(nullptr, "PanelInserisci", "Inserisci");
    auto* edit = new QGridLayout(PanelInserisci);
    Edit1 = core::MakeEdit(nullptr, "Edit1");
    Edit1->setText("  . . .   ");
    LabelNome = core::MakeLabel(nullptr, "LabelNome");
    // Lets eventFilter catch a double click on the shortened name.
    LabelNome->installEventFilter(this);
    BitBtnGruppo = core::MakeNonDefaultButton(nullptr, "BitBtnGruppo", "Gruppo", "Inserisce un nuovo gruppo allo stesso livello di quello attivo");
    BitBtnSottogr = core::MakeNonDefaultButton(nullptr, "BitBtnSottogr", "Sottogr.", "Inserisce un sottogruppo al gruppo attivo");
    BitBtnCancella = core::MakeNonDefaultButton(nullptr, "BitBtnCancella", "Cancella");
    BitBtnRinomina = core::MakeNonDefaultButton(nullptr, "BitBtnRinomina", "Rinomina");
    edit->addWidget(Edit1, 0, 0, 1, 2);
    edit->addWidget(LabelNome, 0, 2, 1, 2);
    edit->addWidget(BitBtnGruppo, 1, 0);
    edit->addWidget(BitBtnSottogr, 1, 1);
    edit->addWidget(BitBtnCancella, 1, 2);
    edit->addWidget(BitBtnRinomina, 1, 3);
    layout->addWidget(PanelInserisci);

    auto* buttons = new QHBoxLayout;
    BitBtnSeleziona = core::MakeNonDefaultButton(nullptr, "BitBtnSeleziona", "Seleziona");
    BitBtnRicerca = core::MakeNonDefaultButton(nullptr, "BitBtnRicerca", "-> Ricerca", "Passa alla finestra di ricerca senza fare nessuna selezione");
    BitBtnSalva = core::MakeNonDefaultButton(nullptr, "BitBtnSalva", "Salva ed Esci",
                             "Salva le variazioni effettuate ed esce senza selezionare alcun gruppo");
    BitBtnAnnulla = core::MakeNonDefaultButton(nullptr, "BitBtnAnnulla", "Annulla");
    for (QPushButton* b : {BitBtnSeleziona, BitBtnRicerca, BitBtnSalva, BitBtnAnnulla}) buttons->addWidget(b);
    layout->addLayout(buttons);

    // A single click goes through ClickGroup, which may choose the group at once; see there.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ClickGroup(item); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { RefreshSelectionButtons(); });
    // Outside edit mode a double click chooses the group. In edit mode it is left to the tree's
    // own handling.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (CheckBoxModifica->isChecked() || !item) return;
        TreeView1->setCurrentItem(item);
        ChooseSelected();
    });
    connect(CheckBoxModifica, &QCheckBox::toggled, this, [this] { ApplyEditState(); });
    connect(CheckBoxEspandi, &QCheckBox::toggled, this, [this](bool on) { ExpandAll(on); });
    connect(BitBtnGruppo, &QPushButton::clicked, this, [this] { AddGroup(); });
    connect(BitBtnSottogr, &QPushButton::clicked, this, [this] { AddSubGroup(); });
    connect(BitBtnCancella, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(BitBtnRinomina, &QPushButton::clicked, this, [this] { RenameSelected(); });
    connect(BitBtnSeleziona, &QPushButton::clicked, this, [this] { ChooseSelected(); });
    connect(BitBtnRicerca, &QPushButton::clicked, this, [this] { SkipToSearch(); });
    // Leaving through reject() keeps m_chosen false, so Result() gives -3, and ShowSearchGroups
    // does not save a second time.
    connect(BitBtnSalva, &QPushButton::clicked, this, [this] {
        // Groups that cannot be saved are told; the window stays on them.
        if (SaveTree()) reject();
    });
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnStampa, &QPushButton::clicked, this, [this] { PrintTree(); });

    // The tree from the groups file; a missing file gives an empty tree.
    SearchGroupTree tree;
    LoadSearchGroups(m_archiveNumber, tree);
    // Kept so codes given out earlier are taken into account by NewItem, not just the codes still
    // in the tree.
    m_highestCodeGiven = tree.highestCodeGiven;
    // Depth-first copy of the loaded groups. Children keep their file order, each item carries its
    // code and can be edited in place.
    std::function<void(const SearchGroup&, QTreeWidgetItem*)> fill = [&](const SearchGroup& g, QTreeWidgetItem* parent) {
        for (const auto& child : g.children) {
            auto* item = new QTreeWidgetItem;
            item->setText(0, Q(child->name));
            item->setData(0, kCodeRole, child->code);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            if (parent) parent->addChild(item);
            else TreeView1->addTopLevelItem(item);
            fill(*child, item);
        }
    };
    fill(tree.root, nullptr);

    BitBtnRicerca->setVisible(offerSkip);
    // Signals are blocked so setting the stored choice does not fire ExpandAll through the toggle.
    // The next line applies it once.
    CheckBoxEspandi->blockSignals(true);
    CheckBoxEspandi->setChecked(core::SearchGroupsExpanded);
    CheckBoxEspandi->blockSignals(false);
    ExpandAll(core::SearchGroupsExpanded);
    ApplyEditState();
    // The window opens with no current group. Every button needing one starts disabled, except
    // "Gruppo" on an empty tree.
    TreeView1->setCurrentItem(nullptr);
    TreeView1->clearSelection();
    RefreshSelectionButtons();
}

void TFormRicCat::showEvent(QShowEvent* event) {
    // The frame brings the colours; the placement is the window's own: a least width, and the last
    // geometry of this run when none is stored.
    core::WindowDialog::showEvent(event);
    // The stored expand choice is applied again each time the window is shown.
    ExpandAll(CheckBoxEspandi->isChecked());
    core::TranslateWindowControls(this);
    int w = 0, h = 0, t = 0, l = 0;
    // A stored placement wins, with its width raised to at least 465. The loaded rectangle is kept
    // as a property so done() can hand it to SaveFormPlacement.
    if (core::TryLoadFormPlacement(kRiccatPlacement, w, h, t, l)) {
        w = std::max(w, 465);
        setGeometry(l, t, w, h);
        setProperty("loadedPlacement", QRect(l, t, w, h));
    } else if (g_lastGeometry.isValid()) {
        const QRect r = g_lastGeometry;
        setGeometry(std::max(1, r.left()), std::max(1, r.top()), std::max(1, r.width()), std::max(1, r.height()));
    }
}

void TFormRicCat::done(int r) {
    // done() runs its body once. Further calls, such as a second close, return here.
    if (m_closing) return;
    m_closing = true;
    // The "Espandi" choice and the placement are kept for the next time.
    core::SearchGroupsExpanded = CheckBoxEspandi->isChecked();
    g_lastGeometry = geometry();
    // The placement is saved only when the window is visible, so a run handled by the driver
    // without showing the window stores nothing.
    if (isVisible()) {
        const QRect loaded = property("loadedPlacement").toRect();
        const QRect now = geometry();
        core::SaveFormPlacement(kRiccatPlacement, now.width(), now.height(), now.top(), now.left(), loaded.width(),
                                loaded.height(), loaded.top(), loaded.left());
    }
    core::WindowDialog::done(r);
}

void TFormRicCat::ApplyEditState() {
    const bool editing = CheckBoxModifica->isChecked();
    PanelInserisci->setVisible(editing);
    BitBtnSalva->setVisible(editing);
    // In edit mode a group is renamed in place with the edit key or a click on the selected item.
    // Otherwise the tree cannot be edited.
    TreeView1->setEditTriggers(editing ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                       : QAbstractItemView::NoEditTriggers);
    // Enter chooses the current group only outside edit mode.
    BitBtnSeleziona->setDefault(!editing);
    if (editing) {
        BitBtnSeleziona->setText("Seleziona e Salva");
        BitBtnSeleziona->setToolTip("Seleziona il gruppo attivo e salva");
    } else if (m_assign) {
        BitBtnSeleziona->setText("Associa");
        BitBtnSeleziona->setToolTip("Associa il gruppo attivo");
    } else {
        BitBtnSeleziona->setText("Seleziona");
        BitBtnSeleziona->setToolTip("Seleziona il gruppo attivo");
    }
}

void TFormRicCat::ExpandAll(bool expand) {
    if (expand) TreeView1->expandAll();
    else TreeView1->collapseAll();
}

void TFormRicCat::RefreshSelectionButtons() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    const bool any = item != nullptr;
    // Each of these buttons acts on the current group, so all are disabled while there is none.
    for (QPushButton* b : {BitBtnGruppo, BitBtnSottogr, BitBtnCancella, BitBtnRinomina, BitBtnSeleziona}) {
        b->setEnabled(any);
    }
    // An empty tree still needs its first group.
    if (TreeView1->topLevelItemCount() == 0) BitBtnGruppo->setEnabled(true);
    const std::string name = NameOf(item);
    Label1->setText(Q(name));
    // The short label keeps at most 21 characters of the name. A double click on it brings the
    // full name into the edit box.
    LabelNome->setText(Q(core::ShortenWithEllipsis(name, 21)));
}

void TFormRicCat::ClickGroup(QTreeWidgetItem* item) {
    if (!item) return;
    TreeView1->setCurrentItem(item);
    RefreshSelectionButtons();
    // The first group is where the focus lands, so a click there only selects it.
    if (!CheckBoxModifica->isChecked() && item != TreeView1->topLevelItem(0)) ChooseSelected();
}

// Depth-first maximum over all items. An empty tree gives 0.
int TFormRicCat::HighestCode() const {
    int highest = 0;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        highest = std::max(highest, CodeOf(item));
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) walk(TreeView1->topLevelItem(i));
    return highest;
}

QTreeWidgetItem* TFormRicCat::NewItem(const std::string& name) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, Q(name.empty() ? std::string(kEmptyName) : name));
    // The code depends on both the tree's highest code and m_highestCodeGiven, so a code is drawn
    // afresh for each new item.
    item->setData(0, kCodeRole, TakeNewGroupCode(HighestCode(), m_highestCodeGiven));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

// The new group goes right after the current one at the same level. For example, with the second
// child of P current, it becomes P's third child. With no current group it is appended at the top
// level.
QTreeWidgetItem* TFormRicCat::AddGroup() {
    QTreeWidgetItem* current = TreeView1->currentItem();
    QTreeWidgetItem* item = NewItem(core::EditText(Edit1));
    if (!current) {
        TreeView1->addTopLevelItem(item);
    } else if (QTreeWidgetItem* parent = current->parent()) {
        parent->insertChild(parent->indexOfChild(current) + 1, item);
    } else {
        TreeView1->insertTopLevelItem(TreeView1->indexOfTopLevelItem(current) + 1, item);
    }
    TreeView1->setCurrentItem(item);
    return item;
}

// A sub-group goes last under the current group, and that group is expanded so the new item shows.
QTreeWidgetItem* TFormRicCat::AddSubGroup() {
    QTreeWidgetItem* current = TreeView1->currentItem();
    if (!current) return nullptr;
    QTreeWidgetItem* item = NewItem(core::EditText(Edit1));
    current->addChild(item);
    current->setExpanded(true);
    TreeView1->setCurrentItem(item);
    return item;
}

void TFormRicCat::DeleteSelected() {
    QTreeWidgetItem* current = TreeView1->currentItem();
    if (!current) return;
    // Nothing is deleted unless the user answers yes. The default answer is no.
    if (!core::AskYesNoDefaultNoWith("Confermi cancellazione \"", NameOf(current) + "\"")) return;
    delete current;  // its sub-groups go with it
    RefreshSelectionButtons();
}

void TFormRicCat::RenameSelected() {
    if (QTreeWidgetItem* current = TreeView1->currentItem()) {
        // The edit box text is used as it stands, unlike NewItem, which goes through
        // core::EditText and substitutes kEmptyName for an empty name.
        current->setText(0, Edit1->text());
        RefreshSelectionButtons();
    }
}

bool TFormRicCat::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the shortened name hands the full name to the edit box.
    if (watched == LabelNome && event->type() == QEvent::MouseButtonDblClick) {
        Edit1->setText(Label1->text());
        // Returning true consumes the double click, so the label does nothing else with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// accept() reaches done(), which stores the expand choice and the placement. Result() then reports
// the current group.
void TFormRicCat::ChooseSelected() {
    m_chosen = true;
    accept();
}

// Both flags end up set, and Result() checks m_skip first, so it gives -1 whatever group is
// current.
void TFormRicCat::SkipToSearch() {
    m_skip = true;
    ChooseSelected();
}

// Rebuilds the group tree from the widget, not from the loaded file, so renames, additions and
// deletions all reach the save and the print. Each group points back to its parent group. The
// reference `raw` is taken before the unique_ptr moves into the vector, and the group it owns
// keeps its address.
void TFormRicCat::BuildTree(SearchGroupTree& tree) const {
    tree.root.children.clear();
    std::function<void(QTreeWidgetItem*, SearchGroup&)> walk = [&](QTreeWidgetItem* item, SearchGroup& parent) {
        auto group = std::make_unique<SearchGroup>();
        group->code = CodeOf(item);
        group->name = NameOf(item);
        group->parent = &parent;
        SearchGroup& raw = *group;
        parent.children.push_back(std::move(group));
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), raw);
    };
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) walk(TreeView1->topLevelItem(i), tree.root);
}

bool TFormRicCat::SaveTree() {
    SearchGroupTree tree;
    BuildTree(tree);
    return SaveSearchGroups(m_archiveNumber, tree);
}

void TFormRicCat::PrintTree() {
    SearchGroupTree tree;
    BuildTree(tree);
    // Three blank lines, the tab-indented title and two more blank lines come before the group
    // lines, each also tab-indented.
    std::vector<std::string> lines = {"", "", "", "\t" + platform::FromQt(windowTitle()), "", ""};
    for (const std::string& line : SearchGroupLines(tree)) lines.push_back("\t" + line);
    const std::string file = core::BuildTempFolderPath("memo.tmp");
    // When the temporary file cannot be written, nothing is shown.
    if (!platform::WriteTextLines(file, lines)) return;
    core::ShowRtfDocument(platform::FromQt(windowTitle()), file, true, false, true);
}

// Codes run from the item up to its top-level group. For example, item 12 under 5 under 3 gives
// "|12|5|3|". A null item gives "|".
std::string TFormRicCat::PathOfItem(const QTreeWidgetItem* item) {
    std::string text = "|";
    for (const QTreeWidgetItem* i = item; i; i = i->parent()) text += std::to_string(CodeOf(i)) + "|";
    return text;
}

// Returns the first item met depth-first whose code matches, or null when no item has it.
QTreeWidgetItem* TFormRicCat::FindItem(int code) const {
    QTreeWidgetItem* found = nullptr;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        if (found) return;
        if (CodeOf(item) == code) found = item;
        for (int i = 0; i < item->childCount() && !found; ++i) walk(item->child(i));
    };
    for (int i = 0; i < TreeView1->topLevelItemCount() && !found; ++i) walk(TreeView1->topLevelItem(i));
    return found;
}

// -1 can also come from choosing with no current group, since CodeOf(nullptr) is -1.
int TFormRicCat::Result() const {
    if (!m_chosen) return -3;
    if (m_skip) return -1;
    return CodeOf(TreeView1->currentItem());
}

int ShowSearchGroups(int archiveNumber, bool assign, bool offerSkip) {
    // Cleared first, so a cancelled or skipped run never leaves an earlier path behind.
    ChosenSearchGroupPath.clear();
    TFormRicCat window(archiveNumber, assign, offerSkip);
    if (g_riccatDriver) g_riccatDriver(window);
    else window.exec();
    // The expand choice is kept even when the window was cancelled.
    core::SearchGroupsExpanded = window.CheckBoxEspandi->isChecked();
    const int result = window.Result();
    if (result >= 0) ChosenSearchGroupPath = TFormRicCat::PathOfItem(window.TreeView1->currentItem());
    // Choosing while editing also keeps the edits.
    if (result != -3 && window.CheckBoxModifica->isChecked()) (void)window.SaveTree();  // a failure is told
    return result;
}

// Any negative result (cancel or skip) returns false and leaves groupsText untouched. Otherwise it
// receives the chosen group's path of codes.
bool AssignSearchGroup(int archiveNumber, std::string& groupsText) {
    if (ShowSearchGroups(archiveNumber, true, false) < 0) return false;
    groupsText = ChosenSearchGroupPath;
    return true;
}

}  // namespace archives
