#pragma once
// Pieces shared by the list windows of the documents (document summary, detail-line summary, line
// history): the cell colours and alignment of their grids, labels that act on a click, and how their
// modal windows run.
#include <QLabel>
#include <functional>

#include "core/ui/grid_cell_delegate.h"

class QPushButton;
class QTableWidget;

namespace documents {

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
    ListGridDelegate(QTableWidget* grid, int firstDataColumn, std::function<ListCellStyle(int column)> style);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QTableWidget* m_grid;
    int m_firstDataColumn;
    std::function<ListCellStyle(int column)> m_style;
};

}  // namespace documents
