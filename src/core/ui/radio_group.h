#pragma once
// A group of exclusive choices shown as radio buttons inside a framed box, chosen by index like the
// program's radio groups: items are replaced as a whole, -1 means nothing chosen, and one callback
// tells the window that the user (or the code) changed the choice.
#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace core {

class RadioGroup : public QGroupBox {
public:
    explicit RadioGroup(const QString& title, QWidget* parent = nullptr);

    // Replaces the items; nothing is chosen afterwards.
    void SetItems(const QStringList& items);
    QStringList Items() const;
    int Count() const { return static_cast<int>(m_buttons.size()); }
    int ItemIndex() const;
    // Chooses an item (-1 or out of range: none) and runs the change callback when the choice changed.
    void SetItemIndex(int index);
    // Lays the items out in `columns` columns, filled down first.
    void SetColumns(int columns);
    int Columns() const { return m_columns; }
    QRadioButton* Button(int index) const;

    std::function<void(int)> onChanged;

private:
    void Relayout();

    QButtonGroup* m_group;
    QGridLayout* m_layout;
    std::vector<QRadioButton*> m_buttons;
    int m_columns = 1;
};

}  // namespace core
