#pragma once
// The cell editor of the program's grids.
//
// Qt commits a cell editor from inside its own event handling: Enter queues a commit and close of the
// editor, Tab commits inside the key event, a click elsewhere commits while the current cell moves.
// A window that answers the committed value with a message window runs a nested event loop there, in
// which Qt may close and destroy the editor it is still holding: the program crashed after "Ok" on a
// refused value. So every grid confirms a typed cell one way: Enter, Return, Tab and Shift+Tab in the
// editor first put the typed text into the cell and close the editor, then reach the grid as keys on
// a cell at rest. The window's key handling (its event filter on the grid) sees the committed value
// with no editor left open, and any message it shows is safe. Commands that read the grid (save, print,
// close) call FinishGridEdit first, so the text still in an open editor is never lost. A double click
// in the editor is a double click on its cell, once the editor has closed. A grid that opens the editor
// of a selected cell on a click opens it on the click itself, not after the double-click time, so no key
// typed right after the click is lost.
//
// The document lists turn on SetQuickPaint; the layouts drawn are kept by font, text, area, wrapping, alignment and
// elide mode (about 1.5 KB each; all let go past 12,000, a font met after eight others taking the oldest's place),
// and tests/ui/grid_cell_paint_test.cpp compares the result with the style's pixel for pixel. SetTextColour reuses
// the palettes made for the grid's palette. A grid whose edit triggers hold SelectedClicked opens the editor on the
// click itself (a filter on the viewport of every table view): Qt would give the keys typed meanwhile to its
// keyboard search. Tests click and type as a user does with testing_support::ClickCell, DoubleClickCell and
// TypeAtKeyboard (tests/support/window_controls.h).
#include <QStyledItemDelegate>
#include <QPalette>
#include <QPersistentModelIndex>
#include <string>
#include <vector>

class QAbstractItemView;

namespace core {

class GridCellDelegate : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    // Typed text reaches the cell only as a record can hold it (core/typed_text.h): replaced letters are
    // told, a character without a Latin form or reserved by the record (ReserveCharacters on the grid or
    // its window) leaves the cell as it was; either message names the field.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The name of the field a cell holds, for messages: the title of its column in the title row, else the
    // text of the last fixed column of its row.
    virtual std::string FieldName(const QModelIndex& index) const;
    // The text the cell held before the last edit committed into it; the cell's text when the last edit
    // was in another cell.
    QString TextBeforeEdit(const QModelIndex& index) const;
    // With quick paint on, cells PaintPlainTextCell can paint are painted by it (the others as before):
    // for the grids of lists of thousands of rows.
    void SetQuickPaint(bool on) { m_quickPaint = on; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    // Gives the cell's text the colour (for initStyleOption). The palettes made are kept for the grid's
    // palette they came from, so painting a screen of cells copies no palette.
    void SetTextColour(QStyleOptionViewItem* option, const QColor& colour) const;

private:
    mutable QPersistentModelIndex m_lastEdited;
    mutable QString m_textBefore;
    struct ColouredPalette {
        qint64 base;
        QColor text;
        QPalette palette;
    };
    mutable std::vector<ColouredPalette> m_colouredPalettes;
    bool m_quickPaint = false;
};

// Paints a cell of one line of text (or of no text), with no check box, icon, focus frame or open editor,
// as the program's style paints it, pixel for pixel, but laying its text out once where the style lays it
// out three times (to place it, to see whether it must be cut short, to draw it); a text cut short is laid
// out once more. What is laid out is kept for the session, so a text met again in the same font and cell
// size is only drawn. Returns false, having painted nothing, for any other cell and under any other style:
// the style paints those.
bool PaintPlainTextCell(QPainter* painter, const QStyleOptionViewItem& option);

// Whether `widget` (the application, for none) is painted by the one style, on the one Qt, whose painting
// the quick ways of painting follow and were checked against, pixel for pixel; a style sheet or a proxy
// is another class. Elsewhere the style paints everything itself.
bool PaintsAsCheckedStyle(const QWidget* widget);

// Gives the grid the program's cell editor (grids with their own delegate derive it from GridCellDelegate),
// and a table view the opening of a selected cell's editor on the click.
void InstallGridCellDelegate(QAbstractItemView* grid);

// The text a cell held before the user's last edit of it (GridCellDelegate::TextBeforeEdit): what a
// refused value gives back.
std::string TextBeforeEdit(const QAbstractItemView* grid, int row, int col);

// Commits the text of the cell editor open in the grid, if any, and closes the editor.
void FinishGridEdit(QAbstractItemView* grid);
// The same for every grid of a window; the text of every watched edit of the window is checked as when
// the edit is left (CheckTypedText).
void FinishGridEdits(QWidget* window);

}  // namespace core
