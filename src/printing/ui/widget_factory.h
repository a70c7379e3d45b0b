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

using platform::Q;
using platform::S;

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

// The access module every export window checks ("Esporta Archivi").
inline constexpr int kExportModule = 6;
// The file filter of the exports' data files.
inline constexpr const char* kDataFilter = "File Dati|*.txt;*.csv|File testo|*.txt|File csv|*.csv|Tutti i file|*.*";

// A list of captions in the program's text encoding, as a combo or radio group takes it.
inline QStringList Items(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* i : items) list << Q(i);
    return list;
}

// A modal window run by the user, or by the test driver when one is installed (it returns the result).
template <typename W>
int RunModal(W& window, const std::function<int(W&)>& driver) {
    return driver ? driver(window) : window.exec();
}

}  // namespace printing::ui
