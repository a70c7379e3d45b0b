#pragma once
// Pieces shared by the list windows of the documents (document summary, detail-line summary, line
// history): the cell colours and alignment of their grids, labels that act on a click, and how their
// modal windows run.
#include <QLabel>
#include <functional>

#include "core/ui/grid_cell_delegate.h"
#include "core/ui/text_grid.h"

class QPushButton;
class QTableView;
class QTableWidget;

namespace documents {

class DocumentSummary;

// The rows of a document summary as its grid shows them: row 0 the column titles, column 0 the row
// numbers, the other cells read from the summary's own block only when asked for (the painted cells,
// those a command reads); at least `minimumRows` rows, those past the listed ones numbered and empty.
class SummaryRowsModel : public core::TextGridModel {
public:
    SummaryRowsModel(const DocumentSummary& summary, int minimumRows);
    std::string Cp1252Cell(int row, int col) const override;
    std::string_view Cp1252CellView(int row, int col, std::string& scratch) const override;
    // The grid takes the summary's rows and columns as they are now (after every change of the rows).
    void Show();
    // The grid takes the summary's columns, keeping its rows (after the columns were laid out again).
    void ShowColumns();

private:
    const DocumentSummary& m_summary;
    int m_minimumRows;
};

// A label the user clicks (quick ranges, the totals line).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// Runs a modal window: the test driver when one is installed (the window shown, the driver works its
// controls as the user would), else the window's own event loop.
template <typename Window>
void RunModalWindow(Window& window, const std::function<void(Window&)>& driver) {
    if (!driver) {
        window.exec();
        return;
    }
    window.show();
    driver(window);
    window.hide();
}

// How one data cell of a list grid looks.
struct ListCellStyle {
    int textColour = -1;  // $00BBGGRR; -1 the grid's own
    bool shaded = false;  // a little darker than its row
    bool rightAligned = false;
};

// Data cells (rows from 1 and columns from firstDataColumn): the found cell green and the rest of its
// row light green, the current row in the selection colour, odd rows white and even rows the client
// grid colour; the style function adds the text colour, the darker columns and the alignment.
class ListGridDelegate : public core::GridCellDelegate {
public:
    ListGridDelegate(QTableView* grid, int firstDataColumn, std::function<ListCellStyle(int column)> style);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QTableView* m_grid;
    int m_firstDataColumn;
    std::function<ListCellStyle(int column)> m_style;
};

}  // namespace documents
