// The grids of the print model editor: filling them from the model and reading them back, the cell
// dialogs, the "+" repeat and re-formatting of a confirmed cell, and the row operations with the row
// files that serve as the editor's clipboard.
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

#include "archives/archive_model.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/text_file.h"
#include "printing/ui/tform_leggipdp.h"
#include "printing/ui/tform_modpdp.h"
#include "printing/ui/widget_factory.h"

namespace printing {

using namespace printing::ui;

namespace {

// When set, RunEditorFontDialog returns this function's answer instead of opening the Qt font
// dialog; an empty function brings the real dialog back.
FontDialogHook g_fontDialog;
// When set, PickColour asks this function for the colour instead of opening the Qt colour dialog;
// its answer still goes through the range check.
ColourDialogHook g_colourDialog;

// Data rows of each grid, indexed by kind 1..9 (index 0 is unused); InitGrids adds one for the
// title row, so kind 5 gets 241 rows: titles in row 0 and slots in rows 1..240.
constexpr int kRowCounts[10] = {0, 60, 33, 60, 60, 240, 240, 180, 90, 90};

// Row 0 of every grid holds the titles and row n holds slot or shape n, so a data index is always
// the row number minus one.
std::string Cell(const QTableWidget* grid, int row, int column) { return core::GridCell(grid, row, column); }
void SetCell(QTableWidget* grid, int row, int column, const std::string& text) {
    core::SetGridCell(grid, row, column, text);
}

// The letter heads the position columns 4 and 13, giving "S1"/"S2" on the two detail grids and
// "Y1"/"Y2" elsewhere; PaintRow then picks the ink from that letter.
char TitleLetter(int kind) { return kind == DetailGrid || kind == DetailNamesGrid ? 'S' : 'Y'; }
// Kinds 1, 3, 4, 5 and 9 freeze both the number and name columns while scrolling; the other grids
// freeze only the number column.
int FixedColumns(int kind) { return kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 9 ? 2 : 1; }

// The check is case-sensitive, so the lowercase letters in "Allinea-1" do not match 'L', while
// "L1" and "Col.Linee" do.
bool TitleHasCapital(const std::string& title, char letter) { return title.find(letter) != std::string::npos; }

}  // namespace

// Tests install answers here; the real dialogs run whenever the stored function is empty.
void SetEditorFontDialogHook(FontDialogHook hook) { g_fontDialog = std::move(hook); }
void SetEditorColourDialogHook(ColourDialogHook hook) { g_colourDialog = std::move(hook); }

bool RunEditorFontDialog(FontChoice& font) {
    if (g_fontDialog) return g_fontDialog(font);
    QFont start;
    if (!core::IsBlank(font.name)) {
        start.setFamily(Q(font.name));
        start.setBold(font.style == 1 || font.style == 3);
        start.setItalic(font.style == 2 || font.style == 3);
        start.setUnderline(font.style == 4);
        // A size outside 6..72 is pulled into range before the dialog opens, e.g. 100 starts the
        // dialog at 72.
        start.setPointSize(core::ClampInt(font.size, 6, 72));
    }
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, nullptr, "Carattere");
    if (!ok) return false;
    font.name = S(chosen.family());
    font.underline = chosen.underline();
    font.strikeOut = chosen.strikeOut();
    // Only the bold and italic bits are built here, so bold plus italic gives 3; EditSlotFont
    // decides how underline combines with them.
    font.style = (chosen.bold() ? 1 : 0) + (chosen.italic() ? 2 : 0);
    font.size = chosen.pointSize();
    return true;
}

// A negative colour starts the dialog on 0. A cancelled dialog, or an answer outside 0..0xFFFFFF,
// leaves the caller's colour unchanged and returns false.
bool PickColour(int& colour) {
    const int start = colour < 0 ? 0 : colour;
    int chosen = start;
    if (g_colourDialog) {
        if (!g_colourDialog(start, chosen)) return false;
    } else {
        const QColor c = QColorDialog::getColor(QColor::fromRgb(core::DelphiColorToRgb(start)));
        if (!c.isValid()) return false;
        // The Qt colour is packed with red in the low byte and blue in the high byte; pure red
        // (255, 0, 0) becomes 255 and pure blue becomes 0xFF0000.
        chosen = c.red() | (c.green() << 8) | (c.blue() << 16);
    }
    // The Qt dialog cannot return a colour out of this range, so in practice only a hook's answer
    // can fail here.
    if (chosen < 0 || chosen > 0xFFFFFF) {
        core::ReportError("Colore selezionato errato");
        return false;
    }
    colour = chosen;
    return true;
}

// ---- Filling and reading back

void TFormModPdP::InitGrids() {
    // Each of the nine grids gets one title row, its fixed columns and signal connections that
    // keep the active cell and its buttons in step with the user.
    for (int kind = 1; kind <= 9; ++kind) {
        QTableWidget* grid = Grid(kind);
        core::InitStringGrid(grid, kRowCounts[kind] + 1, kind == ShapesGrid ? ShapeColumnCount : SlotColumnCount, 1,
                             FixedColumns(kind));
        // While m_filling is set, a current-cell change caused by filling does not move the active
        // cell or repaint rows.
        connect(grid, &QTableWidget::currentCellChanged, this, [this, kind](int row, int column) {
            if (!m_filling) SelectEditorCell(row, column, kind);
        });
        connect(grid, &QTableWidget::cellClicked, this, [this, kind, grid](int row, int column) {
            // A click on a title or frozen cell selects that whole row or column first, and the
            // cell still becomes the active one.
            if (row < core::GridFixedRows(grid) || column < core::GridFixedCols(grid))
                core::SelectRowOrColumnOfFixedCell(grid, column, row);
            SelectEditorCell(row, column, kind);
        });
        // A double-click first makes the cell active, so RunCellAction picks its action from the
        // buttons just enabled for that cell.
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, kind](int row, int column) {
            SelectEditorCell(row, column, kind);
            RunCellAction();
        });
        // A cell confirmed in its editor (the program's cell editor, core::GridCellDelegate, commits and
        // closes it before the key reaches the grid) is finished from the event loop: a message about
        // its number then opens with no editor left to destroy.
        connect(grid->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this, kind, grid](QWidget* editor) {
            // commitData gives only the editor widget, so its centre locates the cell; an editor
            // lying over no cell finishes nothing.
            const QModelIndex index = grid->indexAt(editor->geometry().center());
            if (!index.isValid()) return;
            // The pending cell tells GridKeyPressed not to finish the same cell again. FinishEdits
            // clears m_pendingKind, which makes this queued call do nothing.
            m_pendingKind = kind;
            m_pendingRow = index.row();
            m_pendingColumn = index.column();
            QMetaObject::invokeMethod(
                this,
                [this, kind, row = index.row(), column = index.column()] {
                    // The pending mark is cleared before finishing, so a cell committed twice is
                    // finished only once, by the first queued call that still matches it.
                    if (m_pendingKind == kind && m_pendingRow == row && m_pendingColumn == column) {
                        m_pendingKind = 0;
                        FinishCellEditAt(kind, row, column);
                    }
                },
                Qt::QueuedConnection);
        });
    }
}

void TFormModPdP::SetSlotGridColumns(QTableWidget* grid, char letter) {
    static const char* const titles[SlotColumnCount] = {
        "N.",     "Campo",   "L1",       "X1",   "",     "Carattere-1", "Stile-1", "Dim-1",   "Colore-1",
        "Allinea-1", "Disattiva", "L2",  "X2",   "",     "Carattere-2", "Stile-2", "Dim-2",   "Colore-2",
        "Allinea-2", "H cb",  "X cb",    "Y cb", "S cb", "Dis cb",      "Prefisso", "Suffisso"};
    // Each slot grid has two groups of columns: font name, style, size and colour in columns 5..8
    // and 14..17, alignment in 9 and 18, and the disable flag in 10. The cell dialogs depend on
    // these positions.
    for (int c = 0; c < SlotColumnCount; ++c) SetCell(grid, 0, c, titles[c]);
    // Columns 4 and 13 are blank in the table and take their titles here from the grid's letter.
    SetCell(grid, 0, 4, std::string(1, letter) + "1");
    SetCell(grid, 0, 13, std::string(1, letter) + "2");
}

// Each row is filled from CurrentPrintModel. Column 0 gets the row number and column 1 the name;
// for the first four kinds the name is fixed, for the recipient grid it comes from the archive
// field, and for constants and detail names from the model's own texts. Columns 2 onward come from
// SlotToRowTexts.
void TFormModPdP::FillSlotGrid(int kind, const RecParDoc2* group, int count) {
    QTableWidget* grid = Grid(kind);
    SetSlotGridColumns(grid, TitleLetter(kind));
    const PrintModel& m = CurrentPrintModel;
    for (int n = 1; n <= count; ++n) {
        std::string name;
        switch (kind) {
        case HeaderGrid: name = HeaderSlotName(n); break;
        case Header2Grid: name = Header2SlotName(n); break;
        case DetailGrid: name = DetailSlotName(n); break;
        case TotalsGrid: name = TotalsSlotName(n); break;
        case RecipientGrid: name = ArchiveFieldName(m_recipients, n); break;
        case ConstantsGrid: name = m.ConstantTexts[size_t(n - 1)]; break;
        case DetailNamesGrid: name = m.DetailNames[size_t(n - 1)]; break;
        default: break;
        }
        SetCell(grid, n, 0, core::IntToTextBlankZero(n));
        SetCell(grid, n, 1, name);
        const SlotRowTexts texts = SlotToRowTexts(group[n - 1]);
        for (int c = 2; c < SlotColumnCount; ++c) SetCell(grid, n, c, texts[size_t(c)]);
    }
}

// Updates stay off while all grids are written, so each grid repaints once after its rows are
// coloured.
void TFormModPdP::FillGrids() {
    const PrintModel& m = CurrentPrintModel;
    for (int kind = 1; kind <= 9; ++kind) Grid(kind)->setUpdatesEnabled(false);
    FillSlotGrid(HeaderGrid, m.HeaderSlots.data(), HeaderSlotCount);
    FillSlotGrid(Header2Grid, m.Header2Slots.data(), Header2SlotCount);
    // The Header2 names are recorded exactly as shown, so that ReadGridsIntoModel can tell whether
    // the user renamed any of them.
    for (int n = 1; n <= Header2SlotCount; ++n) m_shownHeader2Names[size_t(n - 1)] = Cell(Grid(Header2Grid), n, 1);
    FillSlotGrid(DetailGrid, m.DetailSlots.data(), DetailSlotCount);
    FillSlotGrid(TotalsGrid, m.TotalsSlots.data(), TotalsSlotCount);
    FillSlotGrid(RecipientGrid, m.RecipientFieldSlots.data(), RecipientFieldSlotCount);
    FillSlotGrid(ConstantsGrid, m.ConstantSlots.data(), ConstantSlotCount);
    FillSlotGrid(DetailNamesGrid, m.DetailNameSlots.data(), DetailNameSlotCount);
    QTableWidget* shapes = Grid(ShapesGrid);
    static const char* const titles[ShapeColumnCount] = {"N.", "Note", "Disegno", "X1", "Y1",
                                                         "X2", "Y2", "Col.Linee", "Spessore", "Col.Sfondo."};
    for (int c = 0; c < ShapeColumnCount; ++c) SetCell(shapes, 0, c, titles[c]);
    // Shape rows keep their note in column 1; the columns from "Disegno" onward come from
    // ShapeToRowTexts.
    for (int n = 1; n <= ShapeCount; ++n) {
        const ShapeRowTexts texts = ShapeToRowTexts(m.Shapes[size_t(n - 1)]);
        SetCell(shapes, n, 0, core::IntToTextBlankZero(n));
        SetCell(shapes, n, 1, m.ShapeNotes[size_t(n - 1)]);
        for (int c = 2; c < ShapeColumnCount; ++c) SetCell(shapes, n, c, texts[size_t(c)]);
    }
    for (int kind = 1; kind <= 9; ++kind) {
        PaintGrid(kind);
        Grid(kind)->setUpdatesEnabled(true);
    }
}

// Every grid is read even after a bad cell, so the model receives every value that did parse. The
// conversions get the matching m_shown slot, so a cell whose text is unchanged gives back the
// exact value it was filled from.
bool TFormModPdP::ReadGridsIntoModel(PrintModel& m) {
    const PrintModel& shown = m_shown;
    int badKind = 0, badRow = 0, badColumn = -1;
    // A column of 0 or more returned by a conversion marks a cell that did not parse; only the
    // first one, in grid order, is kept for focusing.
    auto note = [&](int kind, int row, int column) {
        if (column >= 0 && badColumn < 0) {
            badKind = kind;
            badRow = row;
            badColumn = column;
        }
    };
    // Pairs each grid with the model array it writes and the array it was shown from, both indexed
    // by row number minus one.
    struct Group {
        int kind;
        RecParDoc2* out;
        const RecParDoc2* shown;
        int count;
    };
    const Group groups[] = {
        {HeaderGrid, m.HeaderSlots.data(), shown.HeaderSlots.data(), HeaderSlotCount},
        {Header2Grid, m.Header2Slots.data(), shown.Header2Slots.data(), Header2SlotCount},
        {DetailGrid, m.DetailSlots.data(), shown.DetailSlots.data(), DetailSlotCount},
        {TotalsGrid, m.TotalsSlots.data(), shown.TotalsSlots.data(), TotalsSlotCount},
        {RecipientGrid, m.RecipientFieldSlots.data(), shown.RecipientFieldSlots.data(), RecipientFieldSlotCount},
        {ConstantsGrid, m.ConstantSlots.data(), shown.ConstantSlots.data(), ConstantSlotCount},
        {DetailNamesGrid, m.DetailNameSlots.data(), shown.DetailNameSlots.data(), DetailNameSlotCount},
    };
    for (const Group& g : groups) {
        const QTableWidget* grid = Grid(g.kind);
        for (int n = 1; n <= g.count; ++n) {
            SlotRowTexts texts;
            for (int c = 2; c < SlotColumnCount; ++c) texts[size_t(c)] = Cell(grid, n, c);
            note(g.kind, n, RowTextsToSlot(texts, g.shown[n - 1], g.out[n - 1]));
            // Only the constants and detail-name grids write their names back; the other grids'
            // names are fixed or come from the archive.
            if (g.kind == ConstantsGrid) m.ConstantTexts[size_t(n - 1)] = Cell(grid, n, 1);
            if (g.kind == DetailNamesGrid) m.DetailNames[size_t(n - 1)] = Cell(grid, n, 1);
        }
    }
    // The "Testata 2" names: a model that takes its names from the type's questions keeps doing so
    // until the user changes one; then the grid's names are the model's own.
    const QTableWidget* names = Grid(Header2Grid);
    bool renamed = false;
    // One changed name is enough to take all of them: if only row 3 was renamed, every Header2
    // name is still copied from the grid. Otherwise m.Header2Names stays as the caller's model had
    // it.
    for (int n = 1; n <= Header2SlotCount; ++n) renamed |= Cell(names, n, 1) != m_shownHeader2Names[size_t(n - 1)];
    if (renamed)
        for (int n = 1; n <= Header2SlotCount; ++n) m.Header2Names[size_t(n - 1)] = Cell(names, n, 1);
    const QTableWidget* shapes = Grid(ShapesGrid);
    for (int n = 1; n <= ShapeCount; ++n) {
        ShapeRowTexts texts;
        for (int c = 2; c < ShapeColumnCount; ++c) texts[size_t(c)] = Cell(shapes, n, c);
        // Notes are copied as typed; only the shape columns go through conversion and can be
        // refused.
        m.ShapeNotes[size_t(n - 1)] = Cell(shapes, n, 1);
        note(ShapesGrid, n, RowTextsToShape(texts, shown.Shapes[size_t(n - 1)], m.Shapes[size_t(n - 1)]));
    }
    // The article-field slots have no grid the user sees: they keep what the file held.
    if (badColumn >= 0) {
        FocusBadCell(nullptr, badKind, badRow, badColumn);
        return false;
    }
    return true;
}

// The active row is highlighted, and in the constants grid the row numbered by SpinEdit11 is
// marked. Other rows alternate: odd rows white and even rows ClientGridColor. Column 0 is left
// unpainted.
void TFormModPdP::PaintRow(int kind, int row) {
    QTableWidget* grid = Grid(kind);
    // SelectEditorCell repaints the previous active cell, which before any selection is kind 0,
    // row 0; this guard skips such a call.
    if (!grid || row < 1 || row >= grid->rowCount()) return;
    int32_t background;
    if (kind == m_activeKind && row == m_activeRow) background = core::ActiveGridRowColor;
    else if (kind == ConstantsGrid && row == SpinEdit11->value()) background = core::MarkedRowColor;
    else background = row % 2 == 1 ? 0xFFFFFF : core::ClientGridColor;
    for (int c = 1; c < grid->columnCount(); ++c) {
        QTableWidgetItem* item = grid->item(row, c);
        if (!item) continue;
        int32_t colour = background;
        // In slot grids the first column of each group (font names 5 and 14, disable 10, "H cb"
        // 19, "Prefisso" 24) is shaded 12 darker. The name column is shaded 6 darker.
        if (kind != ShapesGrid && (c == 5 || c == 10 || c == 14 || c == 19 || c == 24))
            colour = core::ShadeColor(background, -12);
        else if (c == 1)
            colour = core::ShadeColor(background, -6);
        const std::string title = Cell(grid, 0, c);
        // The ink follows the title letter, tested in the order X, Y, L. "X cb" takes the X ink,
        // "Y1" the Y ink and "L2" or "Col.Linee" the L ink.
        const int32_t ink = TitleHasCapital(title, 'X')   ? 0x000080
                            : TitleHasCapital(title, 'Y') ? 0x800000
                            : TitleHasCapital(title, 'L') ? 0x0000FF
                                                          : 0;
        // Text columns (names, fonts, notes, shape kind, prefix, suffix) align left; numeric
        // columns align right.
        bool left = false;
        for (const char* word : {"Campo", "Carat", "Note", "Disegno", "Prefisso", "Suffisso"})
            left |= title.find(word) != std::string::npos;
        item->setBackground(QColor::fromRgb(core::DelphiColorToRgb(colour)));
        item->setForeground(QColor::fromRgb(core::DelphiColorToRgb(ink)));
        item->setTextAlignment((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
}

void TFormModPdP::PaintGrid(int kind) {
    QTableWidget* grid = Grid(kind);
    if (!grid) return;
    for (int r = 1; r < grid->rowCount(); ++r) PaintRow(kind, r);
}

// ---- The active cell and its buttons

void TFormModPdP::SelectEditorCell(int row, int column, int kind) {
    // The old active cell is kept so its row can be repainted without the highlight once the new
    // one is set.
    const int oldKind = m_activeKind, oldRow = m_activeRow;
    m_activeKind = kind;
    m_activeRow = row;
    m_activeColumn = column;
    const bool slot = IsSlotKind(kind);
    // The font button serves every slot column except the alignment columns 9 and 18.
    // RunCellAction also uses it to reach the disable toggle in column 10.
    const bool font = slot && column != 9 && column != 18;
    const bool align = slot;
    const bool rows = kind >= 1 && kind <= 9 && row >= 1;
    BitBtn4_car->setEnabled(font);
    // In the shapes grid, columns below 7 open the shape-kind dialog. Columns 7 and 9
    // ("Col.Linee", "Col.Sfondo.") open the colour dialog. "Spessore" in column 8 has no dialog.
    BitBtn6_dis->setEnabled(kind == ShapesGrid && column < 7);
    BitBtn7_Col->setEnabled(kind == ShapesGrid && (column == 7 || column == 9));
    BitBtn7_All->setEnabled(align);
    for (QPushButton* b : {BitBtn5_dupl, BitBtn_Canc, BitBtn_Copia, BitBtn_Aggiungi, BitBtn_Incolla, BitBtn_Adatta})
        b->setEnabled(rows);
    CheckBox_Taglia->setVisible(rows);
    BitBtn_Agenti->setEnabled(kind == Header2Grid);
    BitBtn_NomiDef->setVisible(kind == Header2Grid);
    CheckBox_Sposta->setVisible(kind == Header2Grid);
    // Exactly one of "Attiva" and "Disattiva" is shown on a slot row, depending on whether column
    // 10 reads as yes. On other grids neither is shown.
    const bool off = align && row >= 1 && core::IsYesText(Cell(Grid(kind), row, 10));
    BitBtn_Attiva->setVisible(align && off);
    BitBtn_Disattiva->setVisible(align && !off);
    PaintRow(oldKind, oldRow);
    PaintRow(kind, row);
}

// The first matching rule wins: a Header2 name, then a shape note, then the dialog whose button
// SelectEditorCell enabled. Font is tried before shape kind, then colour, then alignment.
void TFormModPdP::RunCellAction() {
    const int kind = m_activeKind, row = m_activeRow, column = m_activeColumn;
    QTableWidget* grid = Grid(kind);
    if (!grid) return;
    if (kind == Header2Grid && column == 1) {
        PickHeader2Name();
        return;
    }
    if (kind == ShapesGrid && column == 1 && row >= 1) {
        std::string note;
        // The note is chosen from the "TpFigura.tab" table, and only a confirmed pick replaces it.
        core::PickValueFromTable("Tipo Figura", "Descrizione", "TpFigura.tab", Cell(grid, row, 1), false, true, true,
                                 -1, note);
        if (core::TablePickConfirmed) SetCell(grid, row, 1, note);
        return;
    }
    if (BitBtn4_car->isEnabled()) {
        // Column 10 toggles the disable flag. Any other enabled column, even a position, opens the
        // font dialog of its group.
        if (column == 10) ToggleSlotDisabled();
        else EditSlotFont();
    } else if (BitBtn6_dis->isEnabled()) {
        EditShapeKind();
    } else if (BitBtn7_Col->isEnabled()) {
        EditGridColour();
    } else if (BitBtn7_All->isEnabled()) {
        EditSlotAlignment();
    }
}

void TFormModPdP::FinishCellEdit(int kind) {
    QTableWidget* grid = Grid(kind);
    if (!grid) return;
    FinishCellEditAt(kind, grid->currentRow(), grid->currentColumn());
}

// Title rows and fixed columns are never finished. A "+" from row 2 down copies the raw text of
// the cell above, e.g. "+" in row 5 repeats row 4; other text loses control characters and outer
// spaces.
void TFormModPdP::FinishCellEditAt(int kind, int row, int column) {
    QTableWidget* grid = Grid(kind);
    if (!grid || row < 1 || column < core::GridFixedCols(grid)) return;
    std::string text = Cell(grid, row, column);
    if (row >= 2 && text == "+") text = Cell(grid, row - 1, column);
    else text = core::StripControlsAndTrim(text);
    const bool shapes = kind == ShapesGrid;
    // Numeric columns are re-formatted with a width of 11, blank for zero. Slot flag columns are
    // normalised as yes/no text.
    if (shapes ? IsShapeNumericColumn(column) : IsSlotNumericColumn(column))
        text = core::ReformatNumberTextBlankZero(text, 11);
    else if (!shapes && IsSlotFlagColumn(column))
        text = core::NormalizeSN(text);
    SetCell(grid, row, column, text);
    if (!shapes) return;
    // A line noted as vertical or horizontal keeps its second point on the first one's axis.
    const std::string note = core::UpperText(Cell(grid, row, 1));
    // The note is matched in upper case, so "verticale" also counts. Editing X1 (column 3) copies
    // it to X2 (column 5), and editing Y1 (column 4) copies it to Y2 (column 6).
    if (column == 3 && note.find("VERTICALE") != std::string::npos) SetCell(grid, row, 5, Cell(grid, row, 3));
    else if (column == 4 && note.find("ORIZZONTALE") != std::string::npos) SetCell(grid, row, 6, Cell(grid, row, 4));
}

bool TFormModPdP::GridKeyPressed(int kind, QEvent* event) {
    // Only Return, Enter and Tab finish a cell; every other key goes on to the grid unchanged.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab) return false;
    QTableWidget* grid = Grid(kind);
    // A key the open editor let through: the editor commits the cell itself, and finishing it now would
    // work on the text from before the typing.
    if (grid->indexWidget(grid->currentIndex())) return false;
    // A cell just committed from its editor is finished by the queued call, once.
    const bool pending = m_pendingKind == kind && m_pendingRow == grid->currentRow() &&
                         m_pendingColumn == grid->currentColumn();
    if (!pending) FinishCellEdit(kind);
    // Returning true consumes Return and Enter, so the current cell stays put. Tab is passed on
    // and moves to the next cell.
    return key != Qt::Key_Tab;  // Tab goes on to the next cell
}

void TFormModPdP::FinishEdits() {
    // A command reads the grids with the text still in an open editor; that cell is not finished
    // afterwards as a confirmed one would be (the command has read it as it stands).
    core::FinishGridEdits(this);
    // Clearing the pending kind makes any queued finish of a committed cell do nothing.
    m_pendingKind = 0;
}

// ---- Row operations

bool TFormModPdP::IsInsertGrid(int kind) const {
    // On these grids, duplicating or deleting a row shifts the rows below. Header2 joins them only
    // while CheckBox_Sposta is checked.
    return kind == ConstantsGrid || kind == ShapesGrid || kind == DetailNamesGrid ||
           (kind == Header2Grid && CheckBox_Sposta->isChecked());
}

// A missing grid gives 0, so the column loops run only over column 0.
int TFormModPdP::LastColumn(int kind) const { return Grid(kind) ? Grid(kind)->columnCount() - 1 : 0; }

// The row below is overwritten from firstColumn onward; the caller must make sure that row exists.
void TFormModPdP::CopyRowDown(int kind, int row, int firstColumn) {
    QTableWidget* grid = Grid(kind);
    for (int c = firstColumn; c <= LastColumn(kind); ++c) SetCell(grid, row + 1, c, Cell(grid, row, c));
}

// Column 0 (the numbers) never moves. Shifting down from row 10 copies 59→60, …, 10→11, leaving
// rows 10 and 11 equal and losing the old last row. Shifting up drops fromRow and blanks the last
// row.
void TFormModPdP::ShiftRows(int kind, int fromRow, bool down) {
    QTableWidget* grid = Grid(kind);
    const int last = grid->rowCount() - 1;
    if (down) {
        for (int r = last - 1; r >= fromRow; --r) CopyRowDown(kind, r, 1);
    } else {
        for (int r = fromRow; r < last; ++r)
            for (int c = 1; c <= LastColumn(kind); ++c) SetCell(grid, r, c, Cell(grid, r + 1, c));
        for (int c = 1; c <= LastColumn(kind); ++c) SetCell(grid, last, c, "");
    }
}

void TFormModPdP::DuplicateEditorRow() {
    QTableWidget* grid = Grid(m_activeKind);
    // The last row has no row below it, so it cannot be duplicated.
    if (!grid || m_activeRow < 1 || m_activeRow >= grid->rowCount() - 1) return;
    if (IsInsertGrid(m_activeKind)) ShiftRows(m_activeKind, m_activeRow, true);
    else CopyRowDown(m_activeKind, m_activeRow, 2);
    PaintGrid(m_activeKind);
    grid->setFocus();
}

void TFormModPdP::DeleteEditorRow() {
    QTableWidget* grid = Grid(m_activeKind);
    if (!grid || m_activeRow < 1) return;
    if (IsInsertGrid(m_activeKind)) {
        ShiftRows(m_activeKind, m_activeRow, false);
    } else {
        // Header2 names are editable, so they are cleared as well; other grids keep their fixed or
        // archive name in column 1.
        const int first = m_activeKind == Header2Grid ? 1 : 2;
        for (int c = first; c <= LastColumn(m_activeKind); ++c) SetCell(grid, m_activeRow, c, "");
    }
    PaintGrid(m_activeKind);
    grid->setFocus();
}

std::string TFormModPdP::RowFilePath(int kind) const {
    // All slot grids share one row file, so a row copied from one can be pasted into another.
    // Shapes have different columns and use their own file.
    return core::ResolveFolderOrData(
        core::BuildExchangeFolderPath(kind == ShapesGrid ? "AppModPdpSch.tmp" : "AppModPdp.tmp"));
}

void TFormModPdP::CopyEditorRowToFile(bool append) {
    QTableWidget* grid = Grid(m_activeKind);
    if (!grid) return;
    std::string line;
    if (m_activeRow >= 1)
        for (int c = 1; c <= LastColumn(m_activeKind); ++c) line += core::EncodeBarField(Cell(grid, m_activeRow, c));
    const std::string path = RowFilePath(m_activeKind);
    const bool written = append ? platform::AppendTextLine(path, line) : platform::WriteTextLines(path, {line});
    // A failed write leaves the row in place even when "Taglia" is checked.
    if (!written) return;
    if (CheckBox_Taglia->isChecked()) DeleteEditorRow();
    grid->setFocus();
}

void TFormModPdP::PasteLine(int kind, int row, int targetColumn, std::string line) {
    QTableWidget* grid = Grid(kind);
    if (row < 1 || row >= grid->rowCount()) return;
    if (targetColumn == 2) {
        // A non-blank row at target column 1 is first duplicated through DuplicateEditorRow. On an
        // insert grid this pushes the rows below down, so the pasted line goes in front of the old
        // one.
        core::PopBarField(line);  // the copied row's name stays behind: each row keeps its own
    } else if (!core::IsGridRowBlank(grid, row, 1, LastColumn(kind))) {
        m_activeRow = row;
        DuplicateEditorRow();
    }
    // Fields are taken in the order they were copied, so the source's column order must match the
    // target grid's.
    for (int c = targetColumn; c <= LastColumn(kind); ++c) SetCell(grid, row, c, core::PopBarField(line));
}

void TFormModPdP::PasteEditorRows() {
    const int kind = m_activeKind;
    QTableWidget* grid = Grid(kind);
    if (!grid) return;
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(RowFilePath(kind), lines)) return;
    // Grids whose names are editable, and Header2 while CheckBox5 is checked, receive the name
    // field too; the rest start at column 2.
    const int target = kind == ConstantsGrid || kind == ShapesGrid || kind == DetailNamesGrid ||
                               (kind == Header2Grid && CheckBox5->isChecked())
                           ? 1
                           : 2;
    const int start = m_activeRow;
    int row = start;
    for (const std::string& line : lines) {
        // Blank lines take no row: three non-blank lines pasted from row 10 fill rows 10, 11 and
        // 12. Lines that run past the last row are ignored.
        if (core::IsBlank(line)) continue;
        PasteLine(kind, row, target, line);
        ++row;
    }
    // PasteLine moves m_activeRow as it duplicates, so the row the paste started on is restored.
    m_activeRow = start;
    PaintGrid(kind);
    grid->setFocus();
}

void TFormModPdP::UpdateTaglia() {
    // Only the captions follow the checkbox; CopyEditorRowToFile reads it again when the row is
    // copied.
    const bool cut = CheckBox_Taglia->isChecked();
    BitBtn_Copia->setText(cut ? "Taglia riga" : "Copia riga in appunti");
    BitBtn_Copia->setToolTip(cut ? "Taglia e copia i dati della riga attiva negli appunti cancellandone il precedente "
                                   "contenuto"
                                 : "Copia i dati della riga attiva negli appunti cancellandone il precedente contenuto");
    BitBtn_Aggiungi->setText(cut ? "Taglia e aggiungi riga" : "Aggiungi riga in appunti");
    BitBtn_Aggiungi->setToolTip(cut ? "Taglia e aggiunge i dati della riga attiva agli altri dati contenuti negli "
                                      "appunti"
                                    : "Aggiunge i dati della riga attiva agli altri dati contenuti negli appunti");
}

// ---- Cell dialogs

void TFormModPdP::EditSlotFont() {
    QTableWidget* grid = Grid(m_activeKind);
    if (!grid || m_activeRow < 1 || !IsSlotKind(m_activeKind)) return;
    // Columns up to 9 edit the first font group (5..8); later columns edit the second (14..17).
    const int base = m_activeColumn <= 9 ? 5 : 14;
    FontChoice font;
    font.name = Cell(grid, m_activeRow, base);
    font.style = core::TextToIntOrWarn(Cell(grid, m_activeRow, base + 1));
    font.size = core::ClampInt(core::TextToIntOrWarn(Cell(grid, m_activeRow, base + 2)), 6, 72);
    font.colour = core::TextToIntOrWarn(Cell(grid, m_activeRow, base + 3));
    if (!RunEditorFontDialog(font)) return;
    // Underline wins over the other styles; strike-out is not kept.
    const int style = font.underline ? 4 : font.style & 3;
    SetCell(grid, m_activeRow, base, font.name);
    SetCell(grid, m_activeRow, base + 1, core::IntToTextBlankZero(style));
    SetCell(grid, m_activeRow, base + 2, core::IntToTextBlankZero(font.size));
    // The real font dialog never changes font.colour, so the cell's colour comes back as it was
    // read, within the clamp.
    SetCell(grid, m_activeRow, base + 3, core::IntToTextBlankZero(core::ClampInt(font.colour, 0, 16777216)));
}

void TFormModPdP::EditSlotAlignment() {
    QTableWidget* grid = Grid(m_activeKind);
    if (!grid || m_activeRow < 1 || !IsSlotKind(m_activeKind)) return;
    // The code is read from, and written back to, the alignment column of the active group; it
    // changes only when ChooseAlignment confirms.
    const int column = m_activeColumn <= 9 ? 9 : 18;
    int code = core::TextToIntDef(Cell(grid, m_activeRow, column));
    const bool fieldName = (m_activeKind >= 1 && m_activeKind <= 5) || m_activeKind == ArticleFieldsGrid;
    if (ChooseAlignment(code, fieldName)) SetCell(grid, m_activeRow, column, core::IntToTextBlankZero(code));
}

void TFormModPdP::ToggleSlotDisabled() {
    QTableWidget* grid = Grid(m_activeKind);
    if (!grid || m_activeRow < 1) return;
    // A row that reads as yes becomes " "; any other text, blank included, becomes "S".
    SetCell(grid, m_activeRow, 10, core::IsYesText(Cell(grid, m_activeRow, 10)) ? " " : "S");
}

void TFormModPdP::EditShapeKind() {
    QTableWidget* grid = Grid(ShapesGrid);
    if (m_activeKind != ShapesGrid || m_activeRow < 1) return;
    // Only the leading digit of the "Disegno" text is read as the kind; ShapeKindName then
    // rewrites the whole cell.
    int kind = core::TextToIntDef(Cell(grid, m_activeRow, 2).substr(0, 1));
    if (ChooseShapeKind(kind)) SetCell(grid, m_activeRow, 2, ShapeKindName(kind));
}

void TFormModPdP::EditGridColour() {
    QTableWidget* grid = Grid(m_activeKind);
    if (!grid || m_activeRow < 1) return;
    // Works on whatever cell is active; SelectEditorCell enables it only for the two shape colour
    // columns.
    int colour = core::TextToIntOrWarn(Cell(grid, m_activeRow, m_activeColumn));
    if (PickColour(colour)) SetCell(grid, m_activeRow, m_activeColumn, core::IntToTextBlankZero(colour));
}

void TFormModPdP::PickHeader2Name() {
    QTableWidget* grid = Grid(Header2Grid);
    if (m_activeKind != Header2Grid || m_activeRow < 1) return;
    std::string name;
    core::PickValueFromTable("Nome dato aggiuntivo Testata 2", "", "TabPdpTestata2.tab", Cell(grid, m_activeRow, 1),
                             false, true, true, -1, name);
    if (core::TablePickConfirmed) SetCell(grid, m_activeRow, 1, name);
}

void TFormModPdP::NumberHeader2Rows() {
    QTableWidget* grid = Grid(Header2Grid);
    // Only column 0 changes, and ReadGridsIntoModel never reads it. The columns are fitted again
    // because the labels are wider than plain numbers.
    for (int n = 1; n <= Header2SlotCount; ++n)
        SetCell(grid, n, 0, core::IntToTextLeadingZero(n) + " - " + DefaultHeader2Name(n));
    FitEditorColumns();
}

void TFormModPdP::SetAgentHeader2Names() {
    QTableWidget* grid = Grid(Header2Grid);
    // A row whose name differs is first duplicated, so its data moves one row down (shifted or
    // copied, depending on CheckBox_Sposta) before it is renamed. This leaves row 5 as the active
    // row; a row already carrying the name is only rewritten.
    for (const auto& [row, name] : {std::pair<int, const char*>{4, "Agente"}, {5, "Sub-Agente"}}) {
        if (Cell(grid, row, 1) != name) {
            m_activeKind = Header2Grid;
            m_activeRow = row;
            DuplicateEditorRow();
        }
        SetCell(grid, row, 1, name);
    }
    FitEditorColumns();
}

}  // namespace printing
