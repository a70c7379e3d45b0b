#pragma once
// Tests reach a window's controls by their object names, as help pages and information panes do: the
// windows keep their control pointers private.
#include <gtest/gtest.h>

#include <QObject>
#include <QString>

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

}  // namespace testing_support
