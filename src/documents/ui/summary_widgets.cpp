#include "documents/ui/summary_widgets.h"

#include <QMouseEvent>
#include <algorithm>
#include <QPushButton>
#include <QTableWidget>

#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/window_kit.h"
#include "documents/document_summary.h"

namespace documents {

namespace {

QColor Colour(int delphi) {
    const unsigned int rgb = core::DelphiColorToRgb(delphi);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

constexpr int kWhite = 0x00FFFFFF;

}  // namespace

SummaryRowsModel::SummaryRowsModel(const DocumentSummary& summary, int minimumRows)
    : core::TextGridModel(nullptr, 1, 1), m_summary(summary), m_minimumRows(minimumRows) {}

std::string SummaryRowsModel::Cp1252Cell(int row, int col) const {
    const SummaryColumns& c = m_summary.Columns();
    if (row == 0) return col >= 0 && col < c.count ? c.headers[size_t(col)] : std::string();
    if (col == 0) return core::IntToTextBlankZero(row);
    return m_summary.Cell(row, col);
}

std::string_view SummaryRowsModel::Cp1252CellView(int row, int col, std::string& scratch) const {
    // The rows' cells stand in the summary's block; the titles and row numbers are made.
    if (row == 0 || col == 0) return core::TextGridModel::Cp1252CellView(row, col, scratch);
    return m_summary.Cell(row, col);
}

void SummaryRowsModel::Show() {
    Reshape(std::max(m_summary.RowCount() + 1, m_minimumRows), m_summary.Columns().count);
}

void SummaryRowsModel::ShowColumns() { Reshape(rowCount(), m_summary.Columns().count); }

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

ListGridDelegate::ListGridDelegate(QTableView* grid, int firstDataColumn,
                                   std::function<ListCellStyle(int column)> style)
    : core::GridCellDelegate(grid), m_grid(grid), m_firstDataColumn(firstDataColumn), m_style(std::move(style)) {
    SetQuickPaint(true);
}

void ListGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    core::GridCellDelegate::initStyleOption(option, index);
    const int row = index.row(), column = index.column();
    const ListCellStyle style = m_style ? m_style(column) : ListCellStyle{};
    if (style.rightAligned) option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    if (row < 1 || column < m_firstDataColumn) return;
    if (style.textColour >= 0) SetTextColour(option, Colour(style.textColour));
    if (core::IsGridSearchHitRow(row)) {
        option->backgroundBrush = core::IsGridSearchHit(row, column) ? QColor(0, 242, 0) : QColor(166, 255, 166);
        option->state &= ~QStyle::State_Selected;
        return;
    }
    // The current row keeps the selection colour.
    if (row == m_grid->currentIndex().row() && core::HighlightActiveGridRow) return;
    int colour = row % 2 == 1 ? kWhite : core::ClientGridColor;
    if (style.shaded) colour = core::ShadeColor(colour, -6);
    option->backgroundBrush = Colour(colour);
}

}  // namespace documents
