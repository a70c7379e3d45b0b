/*
 * Serves a table view from cell texts the subclass keeps in the program's 8-bit form, converting a
 * cell to a QString only when the view asks for it. A cell is a heading when its row or its column
 * is fixed: it takes the fixed colour and is never editable. Reshape changes the size at the end
 * with begin/end notices, and TextGridView owns the model and publishes its fixed counts as
 * properties.
 */
#include "core/ui/text_grid.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "core/ui/kept_scroll_bars.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/cp1252.h"

namespace core {

TextGridModel::TextGridModel(QObject* parent, int fixedRows, int fixedCols)
    : QAbstractTableModel(parent), m_fixedRows(fixedRows), m_fixedCols(fixedCols) {}

TextGridModel::~TextGridModel() = default;

int TextGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int TextGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_cols) return {};
    // With one fixed row and no fixed column, cell (0,3) is a heading and cell (1,0) is not.
    const bool fixed = index.row() < m_fixedRows || index.column() < m_fixedCols;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const std::string text = Cp1252Cell(index.row(), index.column());
        // An empty heading cell still answers an empty string, so it is painted like the other
        // headings.
        if (text.empty() && !fixed) return {};
        return platform::ToQt(text);
    }
    if (role == Qt::BackgroundRole && fixed) return QBrush(QColor::fromRgb(DelphiColorToRgb(GridFixedColor)));
    return {};
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
                          Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.isValid() && index.row() >= m_fixedRows && index.column() >= m_fixedCols) flags |= Qt::ItemIsEditable;
    return flags;
}

void TextGridModel::Reshape(int rows, int cols) {
    // A negative size counts as zero.
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    if (cols > m_cols) {
        // From 3 columns to 5, columns 3 to 4 are inserted; the count changes only between begin
        // and end.
        beginInsertColumns({}, m_cols, cols - 1);
        m_cols = cols;
        endInsertColumns();
    } else if (cols < m_cols) {
        beginRemoveColumns({}, cols, m_cols - 1);
        m_cols = cols;
        endRemoveColumns();
    }
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    // Telling every cell it changed, rather than resetting the model, keeps the view's current
    // cell.
    if (m_rows > 0 && m_cols > 0) emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

TextGridView::TextGridView(TextGridModel* model, QWidget* parent) : QTableView(parent), m_model(model) {
    // Parenting the model to the view destroys it with the view.
    model->setParent(this);
    setModel(model);
    // The shared grid helpers read the heading rows and columns from the grid, as on a QTableWidget.
    setProperty("fixedRows", model->FixedRows());
    setProperty("fixedCols", model->FixedCols());
    // Thousands of rows make the vertical bar as tall as the window.
    KeepScrollBarPaintings(this);
}

}  // namespace core
