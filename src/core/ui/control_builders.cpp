#include "core/ui/control_builders.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/ui/radio_group.h"
#include "platform/cp1252.h"

namespace core {

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const std::string& caption) {
    auto* c = new QCheckBox(platform::ToQt(caption), parent);
    c->setObjectName(name);
    return c;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint) {
    auto* b = new QPushButton(platform::ToQt(caption), parent);
    b->setObjectName(name);
    if (!hint.empty()) b->setToolTip(platform::ToQt(hint));
    return b;
}

QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    return s;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& caption) {
    auto* l = new QLabel(platform::ToQt(caption), parent);
    l->setObjectName(name);
    return l;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const std::string& title) {
    auto* g = new QGroupBox(platform::ToQt(title), parent);
    g->setObjectName(name);
    return g;
}

RadioGroup* MakeRadio(QWidget* parent, const char* name, const std::string& title, const QStringList& items) {
    auto* r = new RadioGroup(platform::ToQt(title), parent);
    r->setObjectName(name);
    r->SetItems(items);
    return r;
}

}  // namespace core
