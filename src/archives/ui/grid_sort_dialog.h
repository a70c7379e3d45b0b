#pragma once
// The grid sort dialog "Ordinamento Dati": the user picks the column, the direction and the kind of data
// of a grid, and the rows are sorted. The dialog works on a copy of the caller's grid and writes it
// back only when a sort ran; callers may also sort at once without showing it.
#include <string>

#include "core/grid_sort.h"
#include "core/ui/window_base.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace core {
class RadioGroup;
}

namespace archives {

class TFormTabOrd : public core::WindowDialog {
public:
    explicit TFormTabOrd(QWidget* parent = nullptr);

    // Copies the caller's grid and sets the proposed choices.
    void Prepare(const QTableWidget* grid, const std::string& description, int sortCol, int firstCol, int firstRow,
                 int lastRow, int order, int numericMode, int dateMode);
    // Sorts the copy with the dialog's choices; true when the sort ran.
    bool SortWithChoices();
    // Sorts the copy by `request`; `silent` shows the wait window instead of the progress bar.
    bool RunSort(const core::GridSortRequest& request, bool silent);

    bool SortDone() const { return m_sortDone; }
    const core::GridCells& Cells() const { return m_cells; }

    QLabel* Label_Descr;
    QLabel* Label1;          // "Colonna rispetto a cui ordinare:"
    QComboBox* ComboBox1;    // the columns
    core::RadioGroup* RadioGroup1;  // " Ordinamento della colonna ..."
    core::RadioGroup* RadioGroup2;  // " Tipo colonna ..."
    QLabel* Label_Num;       // count + " elementi da ordinare"
    QProgressBar* ProgressBar1;
    QPushButton* BitBtn1;    // "Ordina"
    QPushButton* BitBtn2;    // "Chiudi"

private:
    core::GridCells m_cells;
    int m_firstCol = 0;
    int m_firstRow = 1;
    int m_lastRow = 0;
    bool m_sortDone = false;
};

// Sorts rows firstRow..lastRow of `grid` by a column. Order 0 descending, 1 ascending, 2 automatic;
// numericMode and dateMode 0 no, 1 yes, 2 detect. Silent sorts at once without the dialog.
void SortGridDialog(QTableWidget* grid, const std::string& title, const std::string& description, int sortCol,
                    int firstCol, int firstRow, int lastRow, int order, int numericMode, int dateMode, bool silent);
// The same for the extended grids.
void SortJvGridDialog(QTableWidget* grid, const std::string& title, const std::string& description, int sortCol,
                      int firstCol, int firstRow, int lastRow, int order, int numericMode, int dateMode,
                      bool silent);

}  // namespace archives
