#include "core/ui/grid_text_item.h"

#include "platform/cp1252.h"

namespace core {

GridTextItem::GridTextItem(std::string_view text, bool rightAligned)
    : QTableWidgetItem(Type), m_text(text), m_rightAligned(rightAligned) {}

void GridTextItem::Set(std::string_view text, bool rightAligned) {
    // A text set through QTableWidgetItem would hide ours: it takes the new one instead.
    if (m_textSet) QTableWidgetItem::setData(Qt::DisplayRole, platform::ToQt(text));
    else m_text.assign(text);
    m_rightAligned = rightAligned;
}

QVariant GridTextItem::data(int role) const {
    if (!m_textSet && (role == Qt::DisplayRole || role == Qt::EditRole)) return platform::ToQt(m_text);
    QVariant set = QTableWidgetItem::data(role);
    if (set.isValid()) return set;
    if (role == Qt::TextAlignmentRole && m_rightAligned) return int(Qt::AlignRight | Qt::AlignVCenter);
    return set;
}

void GridTextItem::setData(int role, const QVariant& value) {
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        m_textSet = true;
        m_text.clear();
    }
    QTableWidgetItem::setData(role, value);
}

QTableWidgetItem* GridTextItem::clone() const { return new GridTextItem(*this); }

}  // namespace core
