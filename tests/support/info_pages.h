#pragma once
// The information pages a window's panes ask for, found by walking the window as a user does (the mouse
// over every control, every page of every tab control, every column of every grid clicked) rather than
// from a list kept by hand; and which of them the program does not ship. The text a pane shows when the
// mouse enters a control.
#include <QApplication>
#include <QEnterEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/program_values.h"
#include "printing/ui/info_pane.h"
#include "support/test_support.h"

namespace testing_support {

// Records, while it lives, the file name of every page a pane asks for ("FormDatSys601.rtf").
class HelpPageRecorder {
public:
    HelpPageRecorder() {
        printing::SetHelpPageRequestHook([this](const std::string& prefix, int page) {
            names.insert(core::GetFileNameOfPath(core::BuildHelpRtfPath(prefix, page)));
        });
    }
    ~HelpPageRecorder() { printing::SetHelpPageRequestHook(nullptr); }
    HelpPageRecorder(const HelpPageRecorder&) = delete;
    HelpPageRecorder& operator=(const HelpPageRecorder&) = delete;

    // The pages asked for that the program's "Help" folder does not hold, one per line.
    std::string Missing() const {
        std::string missing;
        for (const std::string& name : names) {
            if (!QFileInfo::exists(QString::fromStdString(SourceDir() + "/share/Help/" + name))) missing += name + "\n";
        }
        return missing;
    }
    std::set<std::string> names;
};

// The mouse enters a control; the text its window's pane shows then.
inline QString PaneTextOnEntering(QWidget* control, const QTextEdit* pane) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(control, &enter);
    return pane->toPlainText();
}

// How many of the pages asked for begin with the prefix.
inline int CountPagesOf(const HelpPageRecorder& pages, const std::string& prefix) {
    return int(std::count_if(pages.names.begin(), pages.names.end(),
                             [&prefix](const std::string& n) { return n.rfind(prefix, 0) == 0; }));
}

inline void WalkInfoPanes(QWidget& window) {
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) tabs->setCurrentIndex(i);
    }
    for (QWidget* control : window.findChildren<QWidget*>()) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(control, &enter);
    }
    for (QTableWidget* grid : window.findChildren<QTableWidget*>()) {
        const int row = std::min(1, grid->rowCount() - 1);
        if (row < 0) continue;
        for (int c = 0; c < grid->columnCount(); ++c) {
            grid->setCurrentCell(row, c);
            emit grid->cellClicked(row, c);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &release);
        }
    }
}

}  // namespace testing_support
