#include "einvoice/ui/einvoice_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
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

const char* const kDateButtonHint = "Consente l\x92inserimento facilitato della data";
const char* const kSelectFileHint = "Consente di selezionare il file";

QFrame* NewPhasePanel(QWidget* parent, const char* name, QCheckBox*& box, const char* boxName,
                      const std::string& caption, QGroupBox*& group, const char* groupName) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 2, 4, 2);
    box = core::MakeCheck(panel, boxName, caption);
    v->addWidget(box);
    group = new QGroupBox(panel);
    group->setObjectName(groupName);
    v->addWidget(group);
    return panel;
}

QLineEdit* AddGridField(QGridLayout* grid, QWidget* parent, int row, int col, const char* name,
                        const std::string& caption) {
    auto* label = core::MakeLabel(parent, (std::string("Label_") + name).c_str(), caption);
    auto* edit = core::MakeEdit(parent, name);
    label->setBuddy(edit);
    grid->addWidget(label, row, col);
    grid->addWidget(edit, row, col + 1);
    return edit;
}

void SetTag(QWidget* control, int tag) { control->setProperty("tag", tag); }

int Tag(const QWidget* control) {
    const QVariant v = control->property("tag");
    return v.isValid() ? v.toInt() : 0;
}

}  // namespace einvoice
