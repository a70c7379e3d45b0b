/*
 * Builds the widgets the e-invoice windows share and the behaviour wired to them: small
 * constructors that name each control, the lower part of the life-cycle windows with its save and
 * close rules, an XML element tree whose items are made only when opened, and a cutter of overlong
 * text lines. The life-cycle helpers work in order. NewLifecyclePage gives the scrolled page, and
 * BuildLifecycleTail fills its end through the caller's reference members. ConnectLifecycleButtons
 * and MayCloseLifecycleWindow share the caller's `saved` flag and the same `mayBeSaved` check.
 * Tree items keep a raw pointer to their XmlTreeNode, so the node tree must outlive the view.
 */
#include "einvoice/ui/einvoice_widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>

#include <deque>

#include "core/messages.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/ui/lifecycle_files.h"
#include "platform/cp1252.h"

namespace einvoice {

QRadioButton* NewRadio(QWidget* parent, const char* name, const std::string& caption) {
    auto* r = new QRadioButton(Q(caption), parent);
    r->setObjectName(name);
    return r;
}

QComboBox* NewCombo(QWidget* parent, const char* name, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    return c;
}

const char* const kDateButtonHint = "Consente l\x92inserimento facilitato della data";
const char* const kSelectFileHint = "Consente di selezionare il file";

// Box and group come back through the reference parameters, so the caller's members are set before
// the panel is placed anywhere; the group starts untitled, with the box's caption standing above
// it.
QFrame* NewPhasePanel(QWidget* parent, const char* name, QCheckBox*& box, const char* boxName,
                      const std::string& caption, QGroupBox*& group, const char* groupName) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 2, 4, 2);
    box = core::MakeCheck(panel, boxName, caption);
    v->addWidget(box);
    group = core::MakeGroup(panel, groupName, "");
    v->addWidget(group);
    return panel;
}

// The label is the edit's buddy, so its mnemonic focuses the edit; with col 0 the label sits in
// column 0 and the edit in column 1.
QLineEdit* AddGridField(QGridLayout* grid, QWidget* parent, int row, int col, const char* name,
                        const std::string& caption) {
    auto* label = core::MakeLabel(parent, (std::string("Label_") + name).c_str(), caption);
    auto* edit = core::MakeEdit(parent, name);
    label->setBuddy(edit);
    grid->addWidget(label, row, col);
    grid->addWidget(edit, row, col + 1);
    return edit;
}

// Only a Delete key press on an enabled, editable grid is taken; any other event returns false, so
// the caller's filter lets it through.
bool ClearCellOnDelete(QTableWidget* grid, const QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<const QKeyEvent*>(event)->key() != Qt::Key_Delete)
        return false;
    if (!grid->isEnabled() || grid->editTriggers() == QAbstractItemView::NoEditTriggers) return false;
    const int r = grid->currentRow(), c = grid->currentColumn();
    // Cells in the fixed title rows or fixed columns are never cleared: with one fixed row and one
    // fixed column, cells (0,3) and (2,0) are left as they are.
    if (r < core::GridFixedRows(grid) || c < core::GridFixedCols(grid)) return false;
    core::SetGridCell(grid, r, c, "");
    return true;
}

// The block number is kept as a dynamic Qt property named "tag".
void SetTag(QWidget* control, int tag) { control->setProperty("tag", tag); }

// A control that was never tagged reads as 0.
int Tag(const QWidget* control) {
    const QVariant v = control->property("tag");
    return v.isValid() ? v.toInt() : 0;
}

// The scroll area resizes its inner widget to its own width; its object name "ScrollBox1" is how
// BuildLifecycleTail finds it later.
LifecyclePage NewLifecyclePage(QWidget* window) {
    auto* outer = new QVBoxLayout(window);
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName("ScrollBox1");
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    inner->setObjectName("Panel_Inner");
    auto* page = new QVBoxLayout(inner);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
    return {outer, inner, page};
}

// Stops at the first ticked phase whose file is blank, so only one warning shows even when several
// phases lack a file; unticked phases are not checked.
bool TickedPhasesHaveTheirFiles(const std::vector<PhaseWithFile>& phases) {
    for (const PhaseWithFile& phase : phases) {
        if (!phase.box->isChecked() || core::IsNotBlank(EditText(phase.file))) continue;
        core::ShowWarning("\"" + platform::FromQt(phase.box->text()) + "\" \xE8 spuntata, ma manca il suo file (\"" +
                          phase.fileCaption +
                          "\"): sceglierlo con il pulsante \"...\", o togliere la spunta. I dati non sono stati "
                          "salvati.");
        return false;
    }
    return true;
}

void ConnectLifecycleButtons(QDialog* window, QPushButton* save, QPushButton* close, QPushButton* folder,
                             QPushButton* help, bool& saved, std::function<bool()> mayBeSaved) {
    // `mayBeSaved` is moved into the lambda, which keeps it for the window's life; `saved` is
    // captured by reference, so the caller's flag must live as long as the button can be clicked.
    QObject::connect(save, &QPushButton::clicked, window, [window, &saved, mayBeSaved = std::move(mayBeSaved)] {
        if (!mayBeSaved()) return;
        saved = true;
        // `saved` is set before closing, so MayCloseLifecycleWindow returns at once and does not
        // ask again.
        window->close();
    });
    QObject::connect(close, &QPushButton::clicked, window, [window] { window->close(); });
    QObject::connect(folder, &QPushButton::clicked, window, [] { core::ExploreFolder(ConservationYearFolder); });
    QObject::connect(help, &QPushButton::clicked, window,
                     [] { core::ShowContextHelp("vendite\\archiviazione_fatture_pa.html"); });
}

void BuildLifecycleTail(QWidget* window, QWidget* inner, QVBoxLayout* page, QVBoxLayout* outer,
                        const std::string& phaseTitle, const LifecycleTailControls& c) {
    // Each control is written through the reference members of `c`, so the window's own fields
    // receive it even though `c` is const.
    c.Panel_Fs5 = NewPhasePanel(inner, "Panel_Fs5", c.CheckBox_Fs5, "CheckBox_Fs5",
                              phaseTitle, c.GroupBox_Fs5, "GroupBox_Fs5");
    {
        auto* g = new QGridLayout(c.GroupBox_Fs5);
        c.Ed_Fs5_File = AddGridField(g, c.GroupBox_Fs5, 0, 0, "Ed_Fs5_File", kTimeValidationFileCaption);
        // The file edit is placed again to span columns 1 to 3, leaving columns 4 and 5 for the
        // choose and view buttons.
        g->addWidget(c.Ed_Fs5_File, 0, 1, 1, 3);
        c.BitBtn_Fs5_Sel = core::MakeNonDefaultButton(c.GroupBox_Fs5, "BitBtn_Fs5_Sel", "...", kSelectFileHint);
        c.Button_Fs5_Vis = core::MakeNonDefaultButton(c.GroupBox_Fs5, "Button_Fs5_Vis", "Visualizza");
        g->addWidget(c.BitBtn_Fs5_Sel, 0, 4);
        g->addWidget(c.Button_Fs5_Vis, 0, 5);
        c.Ed_Fs5_Data = AddGridField(g, c.GroupBox_Fs5, 1, 0, "Ed_Fs5_Data", "Validato in data");
        c.SpeedButton_Fs5_Data = core::MakeNonDefaultButton(c.GroupBox_Fs5, "SpeedButton_Fs5_Data", "...", kDateButtonHint);
        c.BitBtn_Copy = core::MakeNonDefaultButton(c.GroupBox_Fs5, "BitBtn_Copy", "Copia",
                                "Ricorda data e file della validazione temporale per altri documenti");
        c.BitBtn_Inc = core::MakeNonDefaultButton(c.GroupBox_Fs5, "BitBtn_Inc", "Incolla",
                               "Assegna la data e il file della validazione temporale ricordati");
        g->addWidget(c.SpeedButton_Fs5_Data, 1, 2);
        g->addWidget(c.BitBtn_Copy, 1, 3);
        g->addWidget(c.BitBtn_Inc, 1, 4);
    }
    page->addWidget(c.Panel_Fs5);

    c.GroupBox_Dir = core::MakeGroup(inner, "GroupBox_Dir",
                                     "Cartella attiva per l\x92" "archiviazione dei Dati relativi alla Conservazione "
                                     "dei Documenti");
    auto* dir = new QHBoxLayout(c.GroupBox_Dir);
    c.Ed_Dir_Att = core::MakeEdit(c.GroupBox_Dir, "Ed_Dir_Att");
    c.Ed_Dir_Att->setReadOnly(true);
    dir->addWidget(c.Ed_Dir_Att);
    page->addWidget(c.GroupBox_Dir);
    // The stretch keeps the phases at the top when the page is taller than they are.
    page->addStretch(1);
    // The width is measured only after every phase, including this one, is on the page; a window
    // without the "ScrollBox1" area gets no width kept.
    if (auto* area = window->findChild<QScrollArea*>("ScrollBox1"))
        core::KeepScrolledPageWhole(area, inner->minimumSizeHint().width());

    // The information pane and the bottom buttons go in the outer layout, outside the scroll area,
    // so they stay in view while the phases scroll.
    c.RichEdit1 = new QTextEdit(window);
    c.RichEdit1->setObjectName("RichEdit1");
    c.RichEdit1->setReadOnly(true);
    c.RichEdit1->setMaximumHeight(110);
    outer->addWidget(c.RichEdit1);
    auto* bottom = new QFrame(window);
    bottom->setObjectName("Panel_Bottom");
    auto* b = new QHBoxLayout(bottom);
    c.BitBtn_Salva = core::MakeNonDefaultButton(bottom, "BitBtn_Salva", "Salva");
    c.BitBtn_Cartella = core::MakeNonDefaultButton(bottom, "BitBtn_Cartella", "Cartella");
    c.BitBtn_Help = core::MakeNonDefaultButton(bottom, "BitBtn_Help", "Guida");
    c.BitBtn_Chiudi = core::MakeNonDefaultButton(bottom, "BitBtn_Chiudi", "Chiudi");
    b->addWidget(c.BitBtn_Salva);
    b->addWidget(c.BitBtn_Cartella);
    b->addStretch(1);
    b->addWidget(c.BitBtn_Help);
    b->addWidget(c.BitBtn_Chiudi);
    outer->addWidget(bottom);
}

// Traced case by case: if the window was already saved or nothing changed, it closes without
// asking. "Annulla" ignores the event. "Sì" with `mayBeSaved` false also ignores it, keeping what
// was typed. "Sì" with it true sets `saved` and closes. "No" closes and leaves `saved` false.
bool MayCloseLifecycleWindow(QCloseEvent* event, bool changed, bool& saved, const std::function<bool()>& mayBeSaved) {
    if (saved || !changed) return true;
    const int answer = core::AskSaveChanges();
    if (answer == core::AnswerCancel || (answer == core::AnswerYes && !mayBeSaved())) {
        event->ignore();
        return false;
    }
    saved = answer == core::AnswerYes;
    return true;
}

// ---- The element tree of a file, filled as it is opened

namespace {

// The role is past Qt::UserRole, so it clashes with no role Qt uses for the item's own data.
constexpr int kXmlNodeRole = Qt::UserRole + 1;

// An item made elsewhere has no value in this role and yields null, which the callers treat as
// having no children to make.
const XmlTreeNode* XmlNodeOf(const QTreeWidgetItem* item) {
    return reinterpret_cast<const XmlTreeNode*>(item->data(0, kXmlNodeRole).value<quintptr>());
}

QTreeWidgetItem* NewXmlTreeItem(const XmlTreeNode& node) {
    auto* item = new QTreeWidgetItem(QStringList(Q(node.text)));
    // The node's address is stored, not the node itself, so the node tree must live as long as the
    // items.
    item->setData(0, kXmlNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    // Its children are still to be made: the item shows that it has some.
    if (!node.children.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

}  // namespace

QTreeWidgetItem* AddXmlTreeItem(QTreeWidget* view, QTreeWidgetItem* parent, const XmlTreeNode& node) {
    QTreeWidgetItem* item = NewXmlTreeItem(node);
    if (parent)
        parent->addChild(item);
    else
        view->addTopLevelItem(item);
    return item;
}

void FillXmlTreeItem(QTreeWidgetItem* item) {
    const XmlTreeNode* node = XmlNodeOf(item);
    // Returns when the item has no node, has no children to make, or is already filled, so
    // expanding an item again never adds its children twice.
    if (!node || item->childCount() > 0 || node->children.empty()) return;
    // All at once: one insertion for the view, whatever their number.
    QList<QTreeWidgetItem*> children;
    children.reserve(qsizetype(node->children.size()));
    for (const XmlTreeNode& child : node->children) children.append(NewXmlTreeItem(child));
    item->addChildren(children);
    // Once the children are made, the indicator follows the real children instead of being forced
    // on.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void FillXmlTreeOnExpanding(QTreeWidget* view) {
    QObject::connect(view, &QTreeWidget::itemExpanded, view, [](QTreeWidgetItem* item) { FillXmlTreeItem(item); });
}

// Breadth first: a queue of items, each filled only while its children still fit within the
// `items` budget.
bool ExpandXmlTree(QTreeWidget* view, size_t items) {
    std::deque<QTreeWidgetItem*> pending;
    for (int i = 0; i < view->topLevelItemCount(); ++i) pending.push_back(view->topLevelItem(i));
    size_t made = 0;
    bool whole = true;
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.front();
        pending.pop_front();
        const XmlTreeNode* node = XmlNodeOf(item);
        // An item that is already filled costs nothing; an unfilled node with 30 children costs
        // 30.
        const size_t more = node && item->childCount() == 0 ? node->children.size() : 0;
        // With `items` 20000 and `made` 19990, a node of 30 children is skipped and the result
        // becomes false. Later nodes of 10 or fewer children are still filled, so the budget is
        // used as far as it goes.
        if (made + more > items) {
            whole = false;
            continue;
        }
        made += more;
        FillXmlTreeItem(item);
        // A leaf is not expanded; the children of a filled item are queued for the next level.
        if (item->childCount() == 0) continue;
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
    }
    return whole;
}

// ---- A file's text with long lines cut

QString ShownSourceText(const QString& text) {
    // A text no longer than the limit cannot hold a longer line, so it is returned as it is.
    if (text.size() <= kSourceLineLength) return text;
    QString shown;
    // `start <= size` makes the loop run once more after a final newline, adding an empty last
    // piece. So "…\n" still ends with its newline, and no line is lost.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        // A line of 150,000 characters keeps its first 100,000 followed by the note carrying
        // 150000; the newline after it is kept, so every line keeps its number.
        if (end - start > kSourceLineLength)
            shown += text.mid(start, kSourceLineLength) +
                     QString::fromUtf8(" \xE2\x80\xA6 [riga di %1 caratteri: qui i primi 100.000]").arg(end - start);
        else
            shown += text.mid(start, end - start);
        if (end < text.size()) shown += '\n';
        start = end + 1;
    }
    return shown;
}

}  // namespace einvoice
