#include "admin/ui/settings_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/ui/radio_group.h"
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

}  // namespace admin
