/*
 * Builds the pieces both settings windows share: an information pane whose double-clicks reach the
 * window's own event filter, a layout that sets the tab pages beside the pane above the button
 * row, the wiring of the help-pane box and the enlarge button, and a modal run that restores the
 * window's placement before showing it and stores it afterwards.
 */
#include "admin/ui/settings_controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/last_values.h"
#include "core/ui/info_windows.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace admin {

QTextBrowser* MakeInfoPane(QDialog* window) {
    auto* pane = new QTextBrowser(window);
    pane->setObjectName("RichEdit1");
    pane->setToolTip("Fare doppio clic per ingrandire l'aiuto");
    // The filter goes on the viewport, not the browser, because a scroll area's viewport is the
    // widget that receives the mouse events, double-clicks included.
    pane->viewport()->installEventFilter(window);
    return pane;
}

void LayOutPagesAndPane(QDialog* window, QTabWidget* pages, QTextBrowser* pane, QHBoxLayout* buttons) {
    auto* split = new QSplitter(Qt::Horizontal, window);
    split->addWidget(pages);
    split->addWidget(pane);
    // With stretch factors 3 and 1, extra width is shared so the pages get three parts for every
    // one the pane gets.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
}

void ConnectInfoPaneControls(QCheckBox* box, QWidget* enlarge, QTextBrowser* pane) {
    QObject::connect(box, &QCheckBox::toggled, pane, [pane](bool on) {
        core::ShowHelpPane = on;
        pane->setVisible(on);
    });
    // The enlarge control may be any widget; it gets a click connection only when it is a button.
    if (auto* button = qobject_cast<QAbstractButton*>(enlarge))
        QObject::connect(button, &QAbstractButton::clicked, pane, [] { core::EnlargeInfoPanelPage(); });
}

int RunSettingsWindow(QDialog& window, const std::string& placementName, const std::function<int()>& driver) {
    core::RestoreWindowPlacement(&window, placementName);
    // When a driver is given it runs instead of exec(); the placement is stored after either one
    // returns.
    const int answer = driver ? driver() : window.exec();
    core::StoreWindowPlacement(&window, placementName);
    return answer;
}

}  // namespace admin
