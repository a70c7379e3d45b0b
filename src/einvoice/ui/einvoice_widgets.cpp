#include "einvoice/ui/einvoice_widgets.h"

#include <QComboBox>
#include <QRadioButton>
#include <QVariant>

#include "platform/cp1252.h"

namespace einvoice {

QString Q(const std::string& cp1252) { return platform::ToQt(cp1252); }

QRadioButton* NewRadio(QWidget* parent, const char* name, const std::string& caption) {
    auto* r = new QRadioButton(Q(caption), parent);
    r->setObjectName(name);
    return r;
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
