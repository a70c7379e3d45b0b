#include "core/ui/grid_cell_delegate.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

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
// a message window's event loop could close under Qt.
void CommitAndClose(QAbstractItemDelegate* delegate, QWidget* editor) {
    QPointer<QWidget> alive(editor);
    emit delegate->commitData(editor);
    if (alive) emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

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

void InstallGridCellDelegate(QAbstractItemView* grid) {
    if (!dynamic_cast<GridCellDelegate*>(grid->itemDelegate())) grid->setItemDelegate(new GridCellDelegate(grid));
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
}

}  // namespace core
