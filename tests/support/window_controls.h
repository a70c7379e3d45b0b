#pragma once
// Tests reach a window's controls by their object names, as help pages and information panes do: the
// windows keep their control pointers private.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTableWidget>

namespace testing_support {

// The control of type T named `name` among the window's children; a name the window lacks fails the
// test here rather than crashing it on the null pointer.
template <class T>
T* Child(const QObject& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (!control) ADD_FAILURE() << "no control named " << name << " in " << window.objectName().toStdString();
    return control;
}

template <class T>
T* Child(const QObject* window, const char* name) {
    return Child<T>(*window, name);
}

// Types `text` into a grid cell through the grid's own cell editor, as a user does, and confirms it with
// Enter; then lets the messages the window queued come up.
inline void TypeInCellEditor(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setCurrentCell(row, column);
    const QModelIndex index = grid->model()->index(row, column);
    grid->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
    if (!editor) {
        ADD_FAILURE() << "no cell editor opened at row " << row << ", column " << column;
        return;
    }
    editor->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
}

}  // namespace testing_support
