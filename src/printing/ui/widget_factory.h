#pragma once
// What the printing windows share: text conversion, named widgets of other kinds than the window kit's, and
// the modal run that a test driver may take over.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <functional>
#include <string>

#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace printing::ui {

inline QString Q(const std::string& s) { return platform::ToQt(s); }
inline std::string S(const QString& s) { return platform::FromQt(s); }

template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}
// The printing windows build their controls with the window kit; their buttons never take Enter as the
// dialog's default.
using core::MakeCheck;
using core::MakeEdit;
using core::MakeGroup;
using core::MakeLabel;
using core::MakeNonDefaultButton;
using core::MakeSpin;

// A modal window run by the user, or by the test driver when one is installed (it returns the result).
template <typename W>
int RunModal(W& window, const std::function<int(W&)>& driver) {
    return driver ? driver(window) : window.exec();
}

}  // namespace printing::ui
