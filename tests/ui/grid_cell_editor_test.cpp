// The program's cell editor under the mouse and the keyboard as a user works them: a click on a cell and
// the keys typed at once, a double click, Enter.
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "support/test_support.h"
#include "support/window_controls.h"

namespace {

// A window holding one grid made with the window kit (a fixed title row and number column), shown and
// active as a window the user works in.
class GridWindow {
public:
    explicit GridWindow(QAbstractItemView::EditTriggers triggers) {
        auto* layout = new QVBoxLayout(&m_window);
        grid = new QTableWidget(&m_window);
        layout->addWidget(grid);
        core::InitStringGrid(grid, 4, 3, 1, 1);
        core::SetGridCell(grid, 0, 1, "Codice");
        core::SetGridCell(grid, 0, 2, "Descrizione");
        core::SetGridCell(grid, 1, 2, "Dado");
        grid->setEditTriggers(triggers);
        m_window.resize(400, 200);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
        grid->setFocus();
    }
    // The cell made current and selected by a click, with no editor left open on it.
    void SelectCellAtRest(int row, int col) {
        testing_support::ClickCell(grid, row, col);
        if (grid->indexWidget(grid->model()->index(row, col))) testing_support::PressAtKeyboard(Qt::Key_Escape);
        // The user's next click comes later than Qt's own follow-ups of this one.
        QApplication::processEvents();
        ASSERT_EQ(grid->currentRow(), row);
        ASSERT_EQ(grid->currentColumn(), col);
        ASSERT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
        ASSERT_TRUE(grid->selectionModel()->isSelected(grid->currentIndex()));
    }
    QLineEdit* OpenEditor() const { return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex())); }

    QTableWidget* grid = nullptr;

private:
    QWidget m_window;
};

struct TriggerCase {
    const char* name;
    QAbstractItemView::EditTriggers triggers;
};

// The edit triggers of the program's grids where a click on a selected cell opens its editor: every
// trigger (the lines window, the header's grid, the added fields) and typing, editing keys and the click
// (the e-invoice tables).
const TriggerCase kClickEditing[] = {
    {"tutti", QAbstractItemView::AllEditTriggers},
    {"tasti e clic",
     QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked},
};

}  // namespace

class GridCellEditorTest : public testing_support::BaseFolderTest {};

// Qt opens the editor of a selected cell clicked only once the double-click time has passed, and the keys
// typed meanwhile went to the grid's keyboard search: the first letters were lost. The click still counts
// as Qt's click on the cell.
TEST_F(GridCellEditorTest, KeysTypedRightAfterAClickOnTheSelectedCellReachTheCell) {
    for (const TriggerCase& c : kClickEditing) {
        SCOPED_TRACE(c.name);
        GridWindow w(c.triggers);
        w.SelectCellAtRest(1, 2);
        QSignalSpy clicked(w.grid, &QTableWidget::cellClicked);
        testing_support::ClickCell(w.grid, 1, 2);
        testing_support::TypeAtKeyboard("Vite M6");
        testing_support::PressAtKeyboard(Qt::Key_Return);
        EXPECT_EQ(core::GridCell(w.grid, 1, 2), "Vite M6");
        EXPECT_EQ(clicked.count(), 1);
    }
}

// A double click on the selected cell is one double click on it, its editor closed with the text as it was;
// a click on a fixed cell or on a grid that opens no editor on a click opens none.
TEST_F(GridCellEditorTest, DoubleClicksAndCellsThatAreNotEditedByAClick) {
    for (const TriggerCase& c : kClickEditing) {
        SCOPED_TRACE(c.name);
        GridWindow w(c.triggers);
        w.SelectCellAtRest(1, 2);
        QSignalSpy doubleClicked(w.grid, &QTableWidget::cellDoubleClicked);
        testing_support::DoubleClickCell(w.grid, 1, 2);
        QApplication::processEvents();
        EXPECT_EQ(doubleClicked.count(), 1);
        EXPECT_EQ(w.OpenEditor(), nullptr);
        EXPECT_EQ(core::GridCell(w.grid, 1, 2), "Dado");
    }
    GridWindow byDoubleClick(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    byDoubleClick.SelectCellAtRest(1, 2);
    testing_support::ClickCell(byDoubleClick.grid, 1, 2);
    EXPECT_EQ(byDoubleClick.OpenEditor(), nullptr);

    GridWindow fixed(QAbstractItemView::AllEditTriggers);
    fixed.grid->setCurrentCell(1, 0);
    testing_support::ClickCell(fixed.grid, 1, 0);
    QApplication::processEvents();
    testing_support::ClickCell(fixed.grid, 1, 0);
    EXPECT_EQ(fixed.OpenEditor(), nullptr);
    EXPECT_EQ(fixed.grid->currentColumn(), 0);
}
