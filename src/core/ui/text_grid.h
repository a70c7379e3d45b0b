#pragma once
// A string grid whose cells are not items but the answers of a model of its own: for lists of
// thousands of rows whose texts are already kept elsewhere, which the grid converts only for the cells
// it paints and the cells a command reads. It looks and behaves as the program's QTableWidget grids
// (window_kit.h): row 0 holds the column titles, the "fixedRows" and "fixedCols" properties tell the
// heading rows and columns, which take the fixed colour and are not editable; the shared grid helpers
// (sizing, saved widths, search, print copies, GridCell) take either kind of grid.
//
// Reshape changes the size (columns, then rows, added or removed at the end, every cell told it changed, so the
// current cell stays). The document summary's list (documents::SummaryRowsModel) is one: an item per cell cost 1.4
// us a row. The sizing reads views of the kept texts (Cp1252CellView), and an empty cell or one repeating the
// sampled cell above is not looked up.
#include <QAbstractTableModel>
#include <QTableView>
#include <string>
#include <string_view>

namespace core {

// The cells of such a grid. Texts are in the program's 8-bit form: the readers that want that form
// (GridCell, column sizing, search, print copies) take it without a round trip through QString.
// The model keeps the grid's shape itself (Reshape): a view must hear of every row and column added
// or removed, and it must never see a count that changed under it.
class TextGridModel : public QAbstractTableModel {
public:
    TextGridModel(QObject* parent, int fixedRows, int fixedCols);
    ~TextGridModel() override;

    // The text of a cell inside the grid, in the program's 8-bit form.
    virtual std::string Cp1252Cell(int row, int col) const = 0;
    // The same text for readers of many cells (column sizing), without a copy where the model keeps the
    // cell's text itself: a view of that text, or else of `scratch` holding it. Valid until the next call
    // or the next change of the cells.
    virtual std::string_view Cp1252CellView(int row, int col, std::string& scratch) const {
        scratch = Cp1252Cell(row, col);
        return scratch;
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The text (an empty cell below the headings has none, as a cell without an item), and the fixed
    // colour of the heading cells.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // As a QTableWidget's cells: selectable and enabled; editable outside the headings.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The grid's new size, columns first then rows, each added or removed at the end as a
    // QTableWidget's setColumnCount and setRowCount do; then every cell is told to have changed
    // (the current cell stays where it was, as in a grid whose items were written again).
    void Reshape(int rows, int cols);
    int FixedRows() const { return m_fixedRows; }
    int FixedCols() const { return m_fixedCols; }

private:
    int m_rows = 0, m_cols = 0;
    int m_fixedRows, m_fixedCols;
};

// The view of a TextGridModel, with the few calls of a QTableWidget the windows use.
class TextGridView : public QTableView {
public:
    // The view takes the model as its own (the model's parent becomes the view).
    TextGridView(TextGridModel* model, QWidget* parent);

    int rowCount() const { return m_model->rowCount(); }
    int columnCount() const { return m_model->columnCount(); }
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }
    void setCurrentCell(int row, int col) { setCurrentIndex(m_model->index(row, col)); }

private:
    TextGridModel* m_model;
};

}  // namespace core
