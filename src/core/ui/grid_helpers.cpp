#include "core/ui/grid_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QTableWidget>
#include <algorithm>
#include <vector>

#include "core/messages.h"
#include "core/text_buffers.h"
#include "core/text_lists.h"
#include "core/translation.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace core {
namespace {
void SetCurrentCell(QTableView* grid, int row, int column) {
    grid->setCurrentIndex(grid->model()->index(row, column));
}
void Remember(QTableView* grid, int row, int column, bool repaint) {
    const bool changed = row != PhraseHitRow || column != PhraseHitColumn;
    PhraseHitRow = row;
    PhraseHitColumn = column;
    if (changed && repaint) grid->viewport()->update();
}
}  // namespace

bool FindPhraseInGrid(bool ask, QTableView* grid, int startRow, int lastRow) {
    const int rows = grid->model()->rowCount();
    const int columns = grid->model()->columnCount();
    const int fixedRows = std::min(GridFixedRows(grid), std::max(rows - 1, 0));
    const int firstColumn = GridFixedCols(grid);
    if (lastRow < 1) lastRow = rows - 1;

    int row, column;
    if (ask || PhraseSearchText.empty()) {
        const std::string phrase = AskTextInput(TranslateText("Ricerca frase"), TranslateText("Frase da ricercare"),
                                                PhraseSearchText, false);
        // An empty answer (or the hidden-field mark) is not a phrase to look for.
        if (TrimBlanks(phrase).empty() || phrase == "[...]") return false;
        PhraseSearchText = UpperCase(phrase);
        row = startRow;
        column = firstColumn;
    } else {
        const int currentRow = std::max(grid->currentIndex().row(), 0);
        const int currentColumn = std::max(grid->currentIndex().column(), 0);
        if (grid->selectionBehavior() == QAbstractItemView::SelectRows || currentColumn >= columns - 1) {
            column = firstColumn;
            row = PhraseHitInRow0 ? 1 : currentRow + 1;
        } else {
            column = currentColumn + 1;
            row = PhraseHitInRow0 ? 0 : currentRow;
        }
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    int hitRow = -1, hitColumn = -1;
    for (int r = std::max(row, 0); r <= lastRow && r < rows && hitRow < 0; ++r) {
        for (int c = (r == row ? column : firstColumn); c < columns; ++c) {
            if (UpperCase(GridCell(grid, r, c)).find(PhraseSearchText) != std::string::npos) {
                hitRow = r;
                hitColumn = c;
                break;
            }
        }
    }
    QApplication::restoreOverrideCursor();

    const bool found = hitRow >= 0;
    if (found) {
        // A heading row cannot be the current row: the flag keeps the search going from row 0.
        SetCurrentCell(grid, std::clamp(hitRow, fixedRows, std::max(rows - 1, fixedRows)), hitColumn);
        PhraseHitInRow0 = hitRow == 0;
    } else {
        PhraseHitInRow0 = false;
        SetCurrentCell(grid, lastRow + 1 < rows ? lastRow + 1 : std::max(lastRow, 1), firstColumn);
    }
    // The highlighted cell is the real hit, also when it lies in the heading row.
    if (found) Remember(grid, hitRow, hitColumn, true);
    else MarkGridSearchHit(grid, false, true);
    return found;
}

bool FindPhraseInJvGrid(bool ask, QTableView* grid, int startRow, int lastRow) {
    return FindPhraseInGrid(ask, grid, startRow, lastRow);
}

void MarkGridSearchHit(QTableView* grid, bool found, bool repaint) {
    if (found) Remember(grid, grid->currentIndex().row(), grid->currentIndex().column(), repaint);
    else Remember(grid, -1, -1, repaint);
}
void MarkJvGridSearchHit(QTableView* grid, bool found, bool repaint) { MarkGridSearchHit(grid, found, repaint); }

bool IsGridSearchHit(int row, int column) { return row == PhraseHitRow && column == PhraseHitColumn && row >= 0; }
bool IsGridSearchHitRow(int row) { return row == PhraseHitRow && row >= 0; }

void CopyGridToClipboard(QTableWidget* grid, QListWidget* columnChecks, int numberMode) {
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(grid->rowCount()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) rows[r].push_back(GridCell(grid, r, c));
    }
    std::vector<bool> checks;
    for (int i = 0; columnChecks && i < columnChecks->count(); ++i) {
        checks.push_back(columnChecks->item(i)->checkState() == Qt::Checked);
    }
    QString text;
    for (const std::string& line : BuildGridClipboardLines(rows, checks, numberMode)) {
        text += platform::ToQt(line) + QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(text);
    ShowInfoT("Tabella copiata negli appunti di Windows");
}

}  // namespace core
