/*
 * Wraps a QButtonGroup of radio buttons in a framed box so the choice is read and set by index.
 * SetItems rebuilds the buttons with ids equal to their positions, Relayout places them in a grid,
 * and the group's idToggled signal passes each newly ticked id to onChanged.
 */
#include "core/ui/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace core {

RadioGroup::RadioGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setVerticalSpacing(2);
    // Only the ticked side of idToggled reaches onChanged, so a change of choice reports the new
    // index once, not also the button that lost its tick.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && onChanged) onChanged(id);
    });
}

void RadioGroup::SetItems(const QStringList& items) {
    // The exclusive group would keep one button ticked: lift it while the buttons are replaced.
    for (QRadioButton* b : m_buttons) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // Each button is named after the group plus its index, e.g. "RadioGroup1_0".
        b->setObjectName(objectName() + "_" + QString::number(i));
        m_group->addButton(b, i);
        m_buttons.push_back(b);
    }
    Relayout();
}

QStringList RadioGroup::Items() const {
    QStringList out;
    for (const QRadioButton* b : m_buttons) out << b->text();
    return out;
}

int RadioGroup::ItemIndex() const { return m_group->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
    if (index == ItemIndex()) return;
    if (index < 0 || index >= Count()) {
        // An exclusive group will not untick its ticked button, so exclusivity is lifted while
        // every button is cleared.
        m_group->setExclusive(false);
        for (QRadioButton* b : m_buttons) b->setChecked(false);
        m_group->setExclusive(true);
        return;
    }
    m_buttons[static_cast<size_t>(index)]->setChecked(true);
}

void RadioGroup::SetColumns(int columns) {
    m_columns = std::max(1, columns);
    Relayout();
}

QRadioButton* RadioGroup::Button(int index) const {
    return index >= 0 && index < Count() ? m_buttons[static_cast<size_t>(index)] : nullptr;
}

void RadioGroup::Relayout() {
    for (QRadioButton* b : m_buttons) m_layout->removeWidget(b);
    const int n = Count();
    // Fills down first: 6 items in 2 columns give 3 per column, items 0-2 in column 0 and 3-5 in
    // column 1; with no items the divisor stays 1.
    const int perColumn = std::max(1, (n + m_columns - 1) / m_columns);
    for (int i = 0; i < n; ++i) m_layout->addWidget(m_buttons[static_cast<size_t>(i)], i % perColumn, i / perColumn);
}

}  // namespace core
