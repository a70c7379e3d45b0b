#include "core/ui/grid_cell_delegate.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTableWidget>
#include <utility>

#include "core/text_lists.h"
#include "core/typed_text.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace core {
namespace {

bool IsConfirmingKey(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

// The editor's view: editors live in the viewport of the view that opened them.
QAbstractItemView* ViewOfEditor(const QWidget* editor) {
    QWidget* viewport = editor->parentWidget();
    return viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
}

// The text reaches the cell (the window's reaction to the changed cell runs here, with Qt's own
// event filter taken off the editor), then the editor is closed: from here on no editor exists that
// a message window's event loop could close under Qt. An editor that held its window's keyboard hands it
// to the grid: Qt does so only while the window is active, and a message shown by the reaction leaves it
// inactive until the desktop gives it back, which would then find no widget to take the keys.
void CommitAndClose(QAbstractItemDelegate* delegate, QWidget* editor) {
    QPointer<QWidget> alive(editor);
    QPointer<QAbstractItemView> view(ViewOfEditor(editor));
    emit delegate->commitData(editor);
    if (!alive) return;
    const bool heldKeyboard = editor->window()->focusWidget() == editor;
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (heldKeyboard && view && view->isVisible()) view->setFocus(Qt::OtherFocusReason);
}

// Qt opens the editor of a cell clicked while selected only once the double-click time has passed (to
// tell the click from the first half of a double click), and gives the keys typed meanwhile to the grid's
// keyboard search: the first letters a user typed after the click were lost. The program's grids open that
// editor on the click itself, as they open it when a cell becomes current; the second click of a double
// click then lands in the editor, which counts it as a double click on the cell.
class SelectedCellClickEditor : public QObject {
public:
    explicit SelectedCellClickEditor(QAbstractItemView* view) : QObject(view), m_view(view) {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (m_replaying || object != m_view->viewport()) return false;
        if (event->type() == QEvent::MouseButtonRelease)
            return OpenOnRelease(object, *static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed = ClickedSelectedCell(*static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseButtonDblClick)
            m_pressed = QPersistentModelIndex();
        return false;
    }

private:
    // The cell a plain left press lands on when it is the current, selected cell and has no editor open.
    QPersistentModelIndex ClickedSelectedCell(const QMouseEvent& press) const {
        if (press.button() != Qt::LeftButton || press.modifiers() != Qt::NoModifier) return {};
        const QModelIndex index = m_view->indexAt(press.position().toPoint());
        const QItemSelectionModel* selection = m_view->selectionModel();
        if (!index.isValid() || index != m_view->currentIndex() || !selection || !selection->isSelected(index) ||
            m_view->indexWidget(index))
            return {};
        return index;
    }

    // Qt handles the release (its clicked signal, the selection) without its delayed opening; the editor
    // opens right after, before any key typed since reaches the grid.
    bool OpenOnRelease(QObject* viewport, QMouseEvent& release) {
        const QPersistentModelIndex index = std::exchange(m_pressed, QPersistentModelIndex());
        const QAbstractItemView::EditTriggers triggers = m_view->editTriggers();
        if (!index.isValid() || release.button() != Qt::LeftButton ||
            !(triggers & QAbstractItemView::SelectedClicked) || m_view->indexAt(release.position().toPoint()) != index)
            return false;
        QPointer<QAbstractItemView> view(m_view);
        view->setEditTriggers(triggers & ~QAbstractItemView::SelectedClicked);
        m_replaying = true;
        QCoreApplication::sendEvent(viewport, &release);
        if (!view) return true;
        m_replaying = false;
        view->setEditTriggers(triggers);
        // Qt's edit refuses a cell that is not editable and any cell while an editor is open.
        if (index.isValid() && view->currentIndex() == index && !view->indexWidget(index)) view->edit(index);
        return true;
    }

    QAbstractItemView* m_view;
    QPersistentModelIndex m_pressed;
    bool m_replaying = false;
};

}  // namespace

bool GridCellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::MouseButtonDblClick) {
        // Grids open their editor as soon as a cell becomes current, so the second click of a double click
        // lands in the editor: it counts as a double click on the cell (the table of a column is offered),
        // after the typed text reached the cell and the editor closed.
        QAbstractItemView* view = ViewOfEditor(editor);
        if (!view || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return QStyledItemDelegate::eventFilter(object, event);
        const QPersistentModelIndex index = view->currentIndex();
        QPointer<QAbstractItemView> guard(view);
        CommitAndClose(this, editor);
        if (guard && index.isValid()) emit guard->doubleClicked(index);
        return true;
    }
    if (!editor || event->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(object, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    QAbstractItemView* view = ViewOfEditor(editor);
    if (!view || !IsConfirmingKey(*key)) return QStyledItemDelegate::eventFilter(object, event);
    // A line edit whose validator refuses the text keeps the editor open, as Qt does.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->hasAcceptableInput()) return true;
    QPointer<QAbstractItemView> guard(view);
    CommitAndClose(this, editor);
    if (!guard) return true;
    QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                    ushort(key->count()));
    QCoreApplication::sendEvent(view, &again);
    return true;
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const std::string reserved = ReservedCharacters(editor);
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && TypedTextNeedsCheck(line->text(), reserved)) {
        std::string text, notice;
        const bool accepted =
            TypedTextForRecord(line->text(), FieldName(index), RefusedCharacters::RefuseText, text, notice, reserved);
        ShowWarningLater(notice);
        if (!accepted) return;
        line->setText(platform::ToQt(text));
    }
    m_lastEdited = index;
    m_textBefore = index.data(Qt::EditRole).toString();
    QStyledItemDelegate::setModelData(editor, model, index);
}

std::string GridCellDelegate::FieldName(const QModelIndex& index) const {
    // A table widget's model belongs to the widget.
    const auto* grid = index.model() ? qobject_cast<const QTableWidget*>(index.model()->parent()) : nullptr;
    if (grid && GridFixedRows(grid) > 0) return TrimBlanks(GridCell(grid, 0, index.column()));
    if (grid && GridFixedCols(grid) > 0) return TrimBlanks(GridCell(grid, index.row(), GridFixedCols(grid) - 1));
    return {};
}

QString GridCellDelegate::TextBeforeEdit(const QModelIndex& index) const {
    return index == m_lastEdited ? m_textBefore : index.data(Qt::EditRole).toString();
}

std::string TextBeforeEdit(const QAbstractItemView* grid, int row, int col) {
    const QModelIndex index = grid->model()->index(row, col);
    if (const auto* delegate = dynamic_cast<const GridCellDelegate*>(grid->itemDelegateForIndex(index)))
        return platform::FromQt(delegate->TextBeforeEdit(index));
    return platform::FromQt(index.data(Qt::EditRole).toString());
}

void InstallGridCellDelegate(QAbstractItemView* grid) {
    if (!dynamic_cast<GridCellDelegate*>(grid->itemDelegate())) grid->setItemDelegate(new GridCellDelegate(grid));
    // Grids only: a tree's double click on a selected item must still reach the tree, which opens and
    // closes the item with it.
    if (!qobject_cast<QTableView*>(grid)) return;
    for (QObject* child : grid->children())
        if (dynamic_cast<SelectedCellClickEditor*>(child)) return;
    new SelectedCellClickEditor(grid);
}

void FinishGridEdit(QAbstractItemView* grid) {
    const QModelIndex index = grid->currentIndex();
    if (!index.isValid()) return;
    QWidget* editor = grid->indexWidget(index);
    QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
    // Every open editor counts: the program opens no persistent editors, and Qt's isPersistentEditorOpen
    // answers true for any editor open on the cell, so asking it would never commit anything.
    if (editor && delegate) CommitAndClose(delegate, editor);
}

void FinishGridEdits(QWidget* window) {
    for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>()) FinishGridEdit(grid);
    // A command that reads the grids reads the edits too, maybe before the one being typed in was left.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) CheckTypedText(edit);
}

}  // namespace core
