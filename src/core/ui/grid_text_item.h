#pragma once
// A grid cell for lists of thousands of rows. Its text stays in the program's 8-bit form and becomes a
// QString only when the grid asks for it (painting the visible cells, a reader of item->text()), so a
// filled cell costs the item alone: a QTableWidgetItem holding a QString costs four allocations and
// a conversion for every cell, most of which is never shown.
// Whatever is later set through QTableWidgetItem itself (setText, an edit, setTextAlignment) comes
// first, as it would on a plain item.
#include <QTableWidgetItem>
#include <string>
#include <string_view>

namespace core {

class GridTextItem : public QTableWidgetItem {
public:
    static constexpr int Type = QTableWidgetItem::UserType + 1;

    explicit GridTextItem(std::string_view text, bool rightAligned = false);
    // The new text and alignment; the model is not told (write inside a QuietGrid, which tells the
    // view once, or update the view).
    void Set(std::string_view text, bool rightAligned = false);

    // The cell's text in the program's 8-bit form; null when a text set through QTableWidgetItem is the
    // cell's text.
    const std::string* Cp1252Text() const { return m_textSet ? nullptr : &m_text; }

    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;
    QTableWidgetItem* clone() const override;

private:
    std::string m_text;
    bool m_rightAligned;
    bool m_textSet = false;  // a text was set through QTableWidgetItem: it is the cell's text
};

}  // namespace core
