#include "admin/ui/settings_controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/last_values.h"
#include "core/ui/info_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace admin {

QString Q(const std::string& text) { return platform::ToQt(text); }
std::string S(const QString& text) { return platform::FromQt(text); }

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const std::string& caption) {
    auto* c = new QCheckBox(Q(caption), parent);
    c->setObjectName(name);
    return c;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint) {
    auto* b = new QPushButton(Q(caption), parent);
    b->setObjectName(name);
    if (!hint.empty()) b->setToolTip(Q(hint));
    return b;
}

QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    return s;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& caption) {
    auto* l = new QLabel(Q(caption), parent);
    l->setObjectName(name);
    return l;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const std::string& title) {
    auto* g = new QGroupBox(Q(title), parent);
    g->setObjectName(name);
    return g;
}

core::RadioGroup* MakeRadio(QWidget* parent, const char* name, const std::string& title, const QStringList& items) {
    auto* r = new core::RadioGroup(Q(title), parent);
    r->setObjectName(name);
    r->SetItems(items);
    return r;
}



QTextBrowser* MakeInfoPane(QDialog* window) {
    auto* pane = new QTextBrowser(window);
    pane->setObjectName("RichEdit1");
    pane->setToolTip("Fare doppio clic per ingrandire l'Help");
    pane->viewport()->installEventFilter(window);
    return pane;
}

void LayOutPagesAndPane(QDialog* window, QTabWidget* pages, QTextBrowser* pane, QHBoxLayout* buttons) {
    auto* split = new QSplitter(Qt::Horizontal, window);
    split->addWidget(pages);
    split->addWidget(pane);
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
    if (auto* button = qobject_cast<QAbstractButton*>(enlarge))
        QObject::connect(button, &QAbstractButton::clicked, pane, [] { core::EnlargeInfoPanelPage(); });
}

int RunSettingsWindow(QDialog& window, const std::string& placementName, const std::function<int()>& driver) {
    core::RestoreWindowPlacement(&window, placementName);
    const int answer = driver ? driver() : window.exec();
    core::StoreWindowPlacement(&window, placementName);
    return answer;
}

}  // namespace admin
