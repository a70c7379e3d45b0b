#include "einvoice/ui/einvoice_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>

#include "platform/cp1252.h"

namespace einvoice {

QString Q(const std::string& cp1252) { return platform::ToQt(cp1252); }

QPushButton* NewButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint) {
    auto* b = new QPushButton(Q(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!hint.empty()) b->setToolTip(Q(hint));
    return b;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const std::string& caption) {
    auto* c = new QCheckBox(Q(caption), parent);
    c->setObjectName(name);
    return c;
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const std::string& caption) {
    auto* r = new QRadioButton(Q(caption), parent);
    r->setObjectName(name);
    return r;
}

QLineEdit* NewEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QLabel* NewLabel(QWidget* parent, const char* name, const std::string& caption) {
    auto* l = new QLabel(Q(caption), parent);
    l->setObjectName(name);
    return l;
}

QComboBox* NewCombo(QWidget* parent, const char* name, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    return c;
}

void SetTag(QWidget* control, int tag) { control->setProperty("tag", tag); }

int Tag(const QWidget* control) {
    const QVariant v = control->property("tag");
    return v.isValid() ? v.toInt() : 0;
}

}  // namespace einvoice
