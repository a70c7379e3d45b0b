#pragma once
// Small constructors shared by the printing windows: named controls (tests find them by name) with
// Windows-1252 captions, and the modal run that a test driver may take over.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <functional>
#include <string>

#include "platform/cp1252.h"

namespace printing::ui {

inline QString Q(const std::string& s) { return platform::ToQt(s); }
inline std::string S(const QString& s) { return platform::FromQt(s); }

template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}
inline QPushButton* MakeButton(QWidget* parent, const char* name, const std::string& caption,
                               const std::string& hint = {}) {
    auto* b = Named(new QPushButton(Q(caption), parent), name);
    if (!hint.empty()) b->setToolTip(Q(hint));
    b->setAutoDefault(false);
    return b;
}
inline QCheckBox* MakeCheck(QWidget* parent, const char* name, const std::string& caption) {
    return Named(new QCheckBox(Q(caption), parent), name);
}
inline QLineEdit* MakeEdit(QWidget* parent, const char* name) { return Named(new QLineEdit(parent), name); }
inline QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& caption = {}) {
    return Named(new QLabel(Q(caption), parent), name);
}
inline QSpinBox* MakeSpin(QWidget* parent, const char* name, int lo, int hi) {
    auto* s = Named(new QSpinBox(parent), name);
    s->setRange(lo, hi);
    return s;
}
inline QGroupBox* MakeGroup(QWidget* parent, const char* name, const std::string& caption) {
    return Named(new QGroupBox(Q(caption), parent), name);
}

// A modal window run by the user, or by the test driver when one is installed (it returns the result).
template <typename W>
int RunModal(W& window, const std::function<int(W&)>& driver) {
    return driver ? driver(window) : window.exec();
}

}  // namespace printing::ui
