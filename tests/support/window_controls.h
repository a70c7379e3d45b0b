#pragma once
// Tests reach a window's controls by their object names, as help pages and information panes do: the
// windows keep their control pointers private.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTableWidget>
#include <QTest>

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

// A user's click on a grid cell (press and release of the left button at its centre).
inline void ClickCell(QTableWidget* grid, int row, int column) {
    const QPoint centre = grid->visualRect(grid->model()->index(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

// A user's double click on a grid cell: the second press, the double click and the release go to the widget
// under the pointer after the first click, as the windowing system sends them (an editor the first click
// opened).
inline void DoubleClickCell(QTableWidget* grid, int row, int column) {
    ClickCell(grid, row, column);
    const QPoint centre = grid->visualRect(grid->model()->index(row, column)).center();
    QWidget* under = grid->viewport()->childAt(centre);
    QPointer<QWidget> target(under ? under : grid->viewport());
    const QPoint at = target->mapFrom(grid->viewport(), centre);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    if (target) QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);  // the double click event alone
    if (target) QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
}

// Keys typed on the keyboard: each goes to the widget that has the keyboard when it is pressed, as a real
// keyboard's do (plain ASCII characters and the keys Qt names).
inline void TypeAtKeyboard(const QString& text) {
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no widget has the keyboard";
        QTest::keyClick(target, c.toLatin1());
    }
}
inline void PressAtKeyboard(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the keyboard";
    QTest::keyClick(target, key);
}

}  // namespace testing_support
