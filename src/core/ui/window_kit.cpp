/*
 * Builds and drives the Qt controls of the core windows. Edits made here are watched: leaving one
 * runs CheckTypedText, which looks up the reserved characters on the nearest ancestor that has
 * them, cleans the text, and posts any notice to the event loop. Grids keep their fixed row and
 * column counts as widget properties; SetGridFixed, GridCell, SetGridCell, GridFiller and
 * RefreshGridFixedCells all read those properties. Other functions auto-size columns, restore and
 * store window geometry, apply colours, paint the tab frame in bands and keep menu entries in step
 * with controls. RestoreWindowPlacement must run before StoreWindowPlacement, because the geometry
 * it loaded is saved as a property and read back on store.
 */
#include "core/ui/window_kit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemDelegate>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/desktop_open.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/required_hooks.h"
#include "core/text_lists.h"
#include "core/typed_text.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/grid_text_item.h"
#include "core/ui/named_file_chooser.h"
#include "core/ui/radio_group.h"
#include "core/ui/table_window.h"
#include "core/ui/text_grid.h"
#include "core/ui/window_entries.h"
#include "core/window_globals.h"
#include "core/window_placement.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace core {

// Every edit built here is watched, so its text is checked once the user leaves it.
QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    WatchTypedText(e);
    return e;
}

namespace {
// Dynamic property that marks an edit as watched. CheckTypedText also requires it, so edits made
// without WatchTypedText are never checked.
constexpr const char* kWatchedProperty = "typedTextWatched";
// Set on any widget to cover that widget and all its descendants. ReservedCharacters reads it from
// the nearest ancestor that has it.
constexpr const char* kReservedProperty = "reservedCharacters";
}  // namespace

// The property makes this idempotent: a second call returns early, so editingFinished is connected
// once and the check cannot run, or warn, twice per exit. The edit is the connection's context, so
// the connection ends with the edit.
void WatchTypedText(QLineEdit* edit) {
    if (edit->property(kWatchedProperty).toBool()) return;
    edit->setProperty(kWatchedProperty, true);
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] { CheckTypedText(edit); });
}

// Leaves the text untouched when the edit is null, unwatched or read-only, or when
// TypedTextNeedsCheck finds nothing to change. Otherwise it rewrites the text without the refused
// characters and posts the notice.
void CheckTypedText(QLineEdit* edit) {
    // A read-only edit shows what the program put there: nothing typed to check.
    if (!edit || !edit->property(kWatchedProperty).toBool() || edit->isReadOnly()) return;
    const std::string reserved = ReservedCharacters(edit);
    if (!TypedTextNeedsCheck(edit->text(), reserved)) return;
    // An editable combo's edit is known by the combo's label.
    const QWidget* field = edit;
    // The line edit of an editable combo is the combo's child. Labels and companions point at the
    // combo, so its caption is found through the combo.
    if (auto* combo = qobject_cast<const QComboBox*>(edit->parentWidget()); combo && combo->lineEdit() == edit)
        field = combo;
    std::string text, notice;
    // DropThem removes the refused characters instead of rejecting the whole text. The notice may
    // come back empty, and ShowWarningLater then shows nothing.
    TypedTextForRecord(edit->text(), FieldCaption(field), RefusedCharacters::DropThem, text, notice, reserved);
    edit->setText(platform::ToQt(text));
    ShowWarningLater(notice);
}

// Stored as Latin-1 text on the scope. A nearer scope further down the tree overrides this one for
// the controls inside it.
void ReserveCharacters(QWidget* scope, const char* characters) {
    scope->setProperty(kReservedProperty, QString::fromLatin1(characters));
}

// Walks from the control up through its parents; the first widget that has the property wins.
// Returns an empty string when no ancestor reserves anything.
std::string ReservedCharacters(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const QVariant reserved = w->property(kReservedProperty);
        if (reserved.isValid()) return reserved.toString().toStdString();
    }
    return {};
}

// Uses RefuseText: a text that cannot be kept is reported as an error and the function returns
// false. An accepted text whose notice is not empty shows the warning right away and returns true.
bool TypedLinesOf(const QWidget* box, const QString& typed, const std::string& fieldName,
                  std::vector<std::string>& lines) {
    std::string notice;
    if (!TypedLinesForRecord(typed, fieldName, RefusedCharacters::RefuseText, ReservedCharacters(box), lines, notice)) {
        ReportError(notice);
        return false;
    }
    if (!notice.empty()) ShowWarning(notice);
    return true;
}

// The text is captured by value, so the caller's string need not outlive the call. The warning
// opens only after the current event has been handled.
void ShowWarningLater(const std::string& text) {
    if (text.empty()) return;
    QMetaObject::invokeMethod(
        qApp, [text] { ShowWarning(text); }, Qt::QueuedConnection);
}

std::string EditText(const QLineEdit* edit) {
    // The window reads the edit before the edit was left: the text goes through the watch now. The watch
    // changes only what the record could not hold, which the edit then shows as read.
    CheckTypedText(const_cast<QLineEdit*>(edit));
    return platform::FromQt(edit->text());
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const std::string& caption) {
    auto* c = new QCheckBox(platform::ToQt(caption), parent);
    c->setObjectName(name);
    return c;
}

// textEdited fires only on user edits, not on setText, so the setText below does not re-enter the
// handler. An unchanged text returns early, and the cursor stays where the user left it.
void MakeUpperCase(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

QLineEdit* MakeUpperEdit(QWidget* parent, const char* name) {
    auto* edit = MakeEdit(parent, name);
    MakeUpperCase(edit);
    return edit;
}

// An empty hint leaves the button without a tooltip.
QPushButton* MakeButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint) {
    auto* b = new QPushButton(platform::ToQt(caption), parent);
    b->setObjectName(name);
    if (!hint.empty()) b->setToolTip(platform::ToQt(hint));
    return b;
}

// With autoDefault off, the button does not become the dialog's default button when it takes
// focus.
QPushButton* MakeNonDefaultButton(QWidget* parent, const char* name, const std::string& caption,
                                  const std::string& hint) {
    auto* b = MakeButton(parent, name, caption, hint);
    b->setAutoDefault(false);
    return b;
}

QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    return s;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& caption) {
    auto* l = new QLabel(platform::ToQt(caption), parent);
    l->setObjectName(name);
    return l;
}

// Looks for the caption in this order: the label stored in the "companion" property, then any
// label in the window whose buddy is the field, then the accessible name. Ampersands are removed,
// the text is trimmed and trailing colons are stripped. For example, "&Codice cliente :" becomes
// "Codice cliente".
std::string FieldCaption(const QWidget* field) {
    QString text;
    if (auto* companion = qobject_cast<QLabel*>(field->property("companion").value<QObject*>())) {
        text = companion->text();
    } else {
        for (const QLabel* label : field->window()->findChildren<QLabel*>()) {
            if (label->buddy() == field) {
                text = label->text();
                break;
            }
        }
    }
    if (text.isEmpty()) text = field->accessibleName();
    text.remove('&');
    text = text.trimmed();
    while (text.endsWith(':')) text = text.chopped(1).trimmed();
    return platform::FromQt(text);
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const std::string& title) {
    auto* g = new QGroupBox(platform::ToQt(title), parent);
    g->setObjectName(name);
    return g;
}

RadioGroup* MakeRadio(QWidget* parent, const char* name, const std::string& title, const QStringList& items) {
    auto* r = new RadioGroup(platform::ToQt(title), parent);
    r->setObjectName(name);
    r->SetItems(items);
    return r;
}

// The same radio group, with its items laid out in the given number of columns.
RadioGroup* MakeRadio(QWidget* parent, const char* name, const std::string& title, const QStringList& items,
                      int columns) {
    auto* r = MakeRadio(parent, name, title, items);
    r->SetColumns(columns);
    return r;
}

namespace {

// Set by SetPlacementMainWindow. Being a QPointer, it turns null when that window is destroyed,
// and MainWindow then searches again.
QPointer<QWidget> g_mainWindow;

// Unpacks the 0xRRGGBB value that DelphiColorToRgb returns into red, green and blue.
QColor ToQColor(int delphi) {
    const unsigned int rgb = DelphiColorToRgb(delphi);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A window set explicitly wins. Otherwise the first top-level QMainWindow is used, or nullptr when
// there is none.
QWidget* MainWindow() {
    if (g_mainWindow) return g_mainWindow;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w)) return w;
    }
    return nullptr;
}

// Screen size comes from the primary screen's available area and desktop extent from its virtual
// area; without a screen those fields keep their defaults. With no main window, the main rectangle
// is taken to be the whole screen at 0,0.
PlacementContext CurrentContext(bool isMain) {
    PlacementContext c;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        c.screenWidth = g.width();
        c.screenHeight = g.height();
        const QRect desk = screen->availableVirtualGeometry();
        c.desktopLeft = desk.left();
        c.desktopTop = desk.top();
        c.desktopWidth = desk.width();
        c.desktopHeight = desk.height();
    }
    if (QWidget* main = MainWindow()) {
        const QRect g = main->geometry();
        c.main = {g.width(), g.height(), g.top(), g.left()};
    } else {
        c.main = {c.screenWidth, c.screenHeight, 0, 0};
    }
    c.isMainWindow = isMain;
    return c;
}

// ReadPlacementFile fills the rectangle and `extra`. FitPlacement then adjusts the rectangle to
// the current mode and screen, and it knows whether the read succeeded. The four outputs are
// written whatever the result.
bool LoadPlacement(const std::string& name, int& width, int& height, int& top, int& left, int& extra, bool isMain) {
    PlacementRect r;
    const bool read = ReadPlacementFile(name, r, extra);
    const bool result = FitPlacement(WindowPlacementMode, CurrentContext(isMain), r, read);
    width = r.width;
    height = r.height;
    top = r.top;
    left = r.left;
    return result;
}

// Example: a hidden grid 400 wide with a 1-pixel frame gives 398.
int ClientWidth(const QTableView* grid) {
    // A grid not yet shown has no laid-out viewport: its frame tells the width it will have.
    if (grid->isVisible()) return grid->viewport()->width();
    return std::max(0, grid->width() - 2 * grid->frameWidth());
}

// Out-of-range bounds are normalised. With 5 columns, lastCol -1 becomes 4 and a firstCol of 7
// becomes 0; rows and fillToCol are handled the same way.
void AutoSize(QTableView* grid, int firstCol, int lastCol, int firstRow, int lastRow, int fillToCol, int cutChars,
              bool forceFill, bool shrinkWidest) {
    const QAbstractItemModel* model = grid->model();
    if (!model) return;
    const int cols = model->columnCount(), rows = model->rowCount();
    if (cols <= 0 || rows <= 0) return;
    if (lastCol < 0 || lastCol >= cols) lastCol = cols - 1;
    if (firstCol < 0 || firstCol > lastCol) firstCol = 0;
    if (lastRow < 0 || lastRow >= rows) lastRow = rows - 1;
    if (firstRow < 0 || firstRow > lastRow) firstRow = 0;
    if (fillToCol < 0 || fillToCol >= cols) fillToCol = cols - 1;
    // Only the rows SampledGridRows returns are measured, not every row of the list.
    const std::vector<int> sampled = SampledGridRows(firstRow, lastRow);
    const int client = ClientWidth(grid);
    // No column grows past 80% of the visible width before filling. A client width of 500 gives a
    // cap of 400.
    const int cap = static_cast<int>(std::lround(client * 0.8));
    TextWidths measure(grid->font());
    const auto* items = qobject_cast<const QTableWidget*>(grid);
    const auto* texts = dynamic_cast<const TextGridModel*>(model);
    std::vector<int> widths(cols, 0);
    long long sum = 0;
    std::string scratch, previous;
    for (int c = firstCol; c <= lastCol; ++c) {
        int widest = 0;
        previous.clear();
        for (int r : sampled) {
            if (r >= rows) continue;
            // A cell kept in the program's form reads back as the same text: measured without converting.
            // An empty cell, or one that repeats the text above it, cannot make the column wider: a list's
            // columns are often empty or repeat a value, and each text looked up costs more than comparing.
            if (texts && cutChars <= 0) {
                // The view may point into `scratch`. `previous` compares each cell only with the
                // last non-empty sampled cell of the same column.
                const std::string_view text = texts->Cp1252CellView(r, c, scratch);
                if (text.empty() || text == previous) continue;
                widest = std::max(widest, measure.OfCp1252(text));
                previous.assign(text);
                continue;
            }
            // The cell's text as the grid's readers see it: a text the code page holds whole reads back
            // unchanged, so it is measured as it stands.
            const QTableWidgetItem* item = items ? items->item(r, c) : nullptr;
            // A GridTextItem already keeps its Cp1252 text. When cutChars is set, the QString path
            // below is taken so the text can be cut first.
            const std::string* filled = item && item->type() == GridTextItem::Type && cutChars <= 0
                                            ? static_cast<const GridTextItem*>(item)->Cp1252Text()
                                            : nullptr;
            if (filled) {
                widest = std::max(widest, measure.OfCp1252(*filled));
                continue;
            }
            QString text = items ? (item ? item->text() : QString()) : model->index(r, c).data().toString();
            // A text the code page cannot hold is measured in the form it will read back after the
            // round trip.
            if (!platform::IsCp1252Text(text)) text = platform::ToQt(platform::FromQt(text));
            if (cutChars > 0) text = text.left(cutChars);
            widest = std::max(widest, measure.Of(text));
        }
        // An all-empty column gets 9 pixels. Otherwise it gets its text width plus 10, kept
        // between 1 and the cap; a widest text of 120 gives 130.
        widths[c] = widest == 0 ? 9 : ClampInt(widest + 10, 1, cap);
        sum += widths[c];
    }
    const int count = lastCol - firstCol + 1;
    // Filling scales columns by client/(sum+count). With a client width of 600 and widths 100,
    // 150, 100, the factor is 600/353 and the widths become 170, 255, 170. Only columns up to
    // fillToCol are scaled when it lies past firstCol. A forced fill with sum over client shrinks
    // the columns instead.
    if (forceFill || sum + count < client) {
        const double factor = static_cast<double>(client) / static_cast<double>(sum + count);
        const int to = fillToCol > firstCol ? fillToCol : lastCol;
        for (int c = firstCol; c <= to && c <= lastCol; ++c) widths[c] = static_cast<int>(std::lround(widths[c] * factor));
    } else if (shrinkWidest && fillToCol > firstCol + 1) {
        const int to = std::min(fillToCol, lastCol);
        long long total = 0;
        int widestCol = firstCol;
        for (int c = firstCol; c <= to; ++c) {
            total += widths[c];
            if (widths[c] > widths[widestCol]) widestCol = c;
        }
        if (total > client) {
            // When the client is under about half the total, the widest column is halved and all
            // columns are scaled by client/rest. Example: total 1000, client 400, widest 500: the
            // widest becomes 250, rest is 750, and the factor is 0.533.
            if (client < total - total / 2) {
                widths[widestCol] /= 2;
                const long long rest = total - widths[widestCol];
                if (rest > 0) {
                    const double factor = static_cast<double>(client) / static_cast<double>(rest);
                    for (int c = firstCol; c <= to; ++c) widths[c] = static_cast<int>(std::lround(widths[c] * factor));
                }
            } else {
                // Never past half of it: a column (a client's name) is not squeezed out of sight, the grid
                // scrolls to what is left over.
                widths[widestCol] = std::max(widths[widestCol] - static_cast<int>(total - client + 1),
                                             widths[widestCol] / 2);
            }
        }
    }
    // Columns outside firstCol..lastCol keep their widths.
    for (int c = firstCol; c <= lastCol; ++c) grid->setColumnWidth(c, std::max(0, widths[c]));
}

// Example: with no filter and ext "txt", the result is "File  |*.txt".
std::string DefaultFilter(const std::string& filter, const std::string& ext) {
    return filter.empty() ? "File  |*." + ext : filter;
}

// "Name|*.ext|Other|*.x" as Qt wants it: "Name (*.ext);;Other (*.x)".
QString ToQtFilter(const std::string& filter) {
    // Parts are taken in pairs, and an unpaired last part is ignored. An empty filter, or one
    // without a pair, gives "Tutti i file (*)".
    const QStringList parts = platform::ToQt(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i].trimmed() + " (" + parts[i + 1].trimmed() + ")";
    if (out.isEmpty()) out << "Tutti i file (*)";
    return out.join(";;");
}

}  // namespace

// Swaps the lowest and third bytes, keeps the middle one and drops the highest. Example:
// 0x00336699 becomes 0x996633.
unsigned int DelphiColorToRgb(int color) {
    const auto c = static_cast<unsigned int>(color);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// ---- Grid conventions

void SetGridFixed(QTableWidget* grid, int fixedRows, int fixedCols) {
    // The counts are kept as properties that GridFixedRows and GridFixedCols read.
    // RefreshGridFixedCells then rewrites every cell, so the row and column counts must already be
    // set.
    grid->setProperty("fixedRows", fixedRows);
    grid->setProperty("fixedCols", fixedCols);
    RefreshGridFixedCells(grid);
}

// A grid that never had its counts set counts as having one fixed row; GridFixedCols returns 0 for
// such a grid.
int GridFixedRows(const QTableView* grid) {
    const QVariant v = grid->property("fixedRows");
    return v.isValid() ? v.toInt() : 1;
}

int GridFixedCols(const QTableView* grid) {
    const QVariant v = grid->property("fixedCols");
    return v.isValid() ? v.toInt() : 0;
}

void InitStringGrid(QTableWidget* grid, int rows, int cols, int fixedRows, int fixedCols) {
    // The headers hidden and the row height set before the cells come, so that no section is measured
    // or sized for nothing.
    InitStringGridView(grid);
    // Row and column counts are set before SetGridFixed, so its refresh reaches every cell.
    grid->setRowCount(rows);
    grid->setColumnCount(cols);
    SetGridFixed(grid, fixedRows, fixedCols);
}

// A minimum section size of 0 lets AutoSize set widths as small as 9. Row height is at least 18,
// otherwise the font height plus 4; a font 16 pixels high gives 20.
void InitStringGridView(QTableView* grid) {
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setMinimumSectionSize(0);
    grid->verticalHeader()->setDefaultSectionSize(std::max(18, grid->fontMetrics().height() + 4));
    InstallGridCellDelegate(grid);
}

// A missing model, a cell out of range or a cell without an item all read as an empty string.
std::string GridCell(const QTableView* grid, int row, int col) {
    const QAbstractItemModel* model = grid->model();
    if (!model || row < 0 || col < 0 || row >= model->rowCount() || col >= model->columnCount()) return {};
    // Most grids hold items: they are told apart first, at the cost of one comparison.
    if (const auto* items = qobject_cast<const QTableWidget*>(grid)) {
        const QTableWidgetItem* item = items->item(row, col);
        return item ? platform::FromQt(item->text()) : std::string();
    }
    if (const auto* texts = dynamic_cast<const TextGridModel*>(model)) return texts->Cp1252Cell(row, col);
    return platform::FromQt(model->index(row, col).data().toString());
}

// Out-of-range cells are ignored. A new item in the fixed area is made read-only and given the
// fixed colour; an existing item only gets its text, and its flags stay as they are.
void SetGridCell(QTableWidget* grid, int row, int col, const std::string& text) {
    if (row < 0 || col < 0 || row >= grid->rowCount() || col >= grid->columnCount()) return;
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        if (row < GridFixedRows(grid) || col < GridFixedCols(grid)) {
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setBackground(ToQColor(GridFixedColor));
        }
        grid->setItem(row, col, item);
    }
    item->setText(platform::ToQt(text));
}

// Saves the model's previous blocked state, so nested guards restore it correctly.
QuietGrid::QuietGrid(QTableWidget* grid) : m_grid(grid), m_wasBlocked(grid->model()->blockSignals(true)) {}

// Only a guard that found signals unblocked sends one dataChanged over the whole grid; an empty
// grid sends none. The viewport is repainted in every case.
QuietGrid::~QuietGrid() {
    QAbstractItemModel* model = m_grid->model();
    model->blockSignals(m_wasBlocked);
    if (!m_wasBlocked && m_grid->rowCount() > 0 && m_grid->columnCount() > 0)
        emit model->dataChanged(model->index(0, 0), model->index(m_grid->rowCount() - 1, m_grid->columnCount() - 1));
    m_grid->viewport()->update();
}

// Sizes and fixed counts are read once here, so rows or columns added later are refused by Set.
// The guard keeps model signals blocked for the filler's life.
GridFiller::GridFiller(QTableWidget* grid)
    : m_grid(grid),
      m_fixedRows(GridFixedRows(grid)),
      m_fixedCols(GridFixedCols(grid)),
      m_rows(grid->rowCount()),
      m_cols(grid->columnCount()),
      m_fixedBrush(ToQColor(GridFixedColor)),
      m_quiet(grid) {}

// An existing GridTextItem keeps its text through Set, and other items through setText. An empty
// body cell without an item gets no item, since GridCell reads it as empty anyway. New items are
// GridTextItems.
void GridFiller::Set(int row, int col, const std::string& text) {
    if (row < 0 || col < 0 || row >= m_rows || col >= m_cols) return;
    if (QTableWidgetItem* item = m_grid->item(row, col)) {
        if (item->type() == GridTextItem::Type) static_cast<GridTextItem*>(item)->Set(text);
        else item->setText(platform::ToQt(text));
        return;
    }
    if (text.empty() && row >= m_fixedRows && col >= m_fixedCols) return;  // an empty cell needs no item
    auto* item = new GridTextItem(text);
    if (row < m_fixedRows || col < m_fixedCols) {
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setBackground(m_fixedBrush);
    }
    m_grid->setItem(row, col, item);
}

// Gives every fixed cell an item, even an empty one. Body items are made editable and lose their
// background, so cells that left a shrunken fixed area become editable again. Body cells without
// items are skipped.
void RefreshGridFixedCells(QTableWidget* grid) {
    const int fr = GridFixedRows(grid), fc = GridFixedCols(grid);
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            const bool fixed = r < fr || c < fc;
            if (!fixed && !grid->item(r, c)) continue;
            QTableWidgetItem* item = grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                grid->setItem(r, c, item);
            }
            if (fixed) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                item->setBackground(ToQColor(GridFixedColor));
            } else {
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                item->setBackground(QBrush());
            }
        }
    }
}

// ---- Placement

void SetPlacementMainWindow(QWidget* mainWindow) { g_mainWindow = mainWindow; }

// Loads as a window other than the main window; the extra value is discarded.
bool LoadFormPlacement(const std::string& name, int& width, int& height, int& top, int& left) {
    int extra = 0;
    return LoadPlacement(name, width, height, top, left, extra, false);
}

// Same call as LoadFormPlacement.
bool TryLoadFormPlacement(const std::string& name, int& width, int& height, int& top, int& left) {
    return LoadFormPlacement(name, width, height, top, left);
}

bool LoadFormPlacementWithExtra(const std::string& name, int& width, int& height, int& top, int& left, int& extra) {
    return LoadPlacement(name, width, height, top, left, extra, false);
}

// The fitted geometry is applied whatever LoadPlacement returns. It is also kept in
// "loadedPlacement" for StoreWindowPlacement.
void RestoreWindowPlacement(QWidget* window, const std::string& name) {
    int w = 0, h = 0, t = 0, l = 0, extra = 0;
    LoadPlacement(name, w, h, t, l, extra, window == MainWindow());
    window->setGeometry(l, t, w, h);
    window->setProperty("loadedPlacement", QRect(l, t, w, h));
}

// Without an earlier RestoreWindowPlacement the property is missing, and the loaded rectangle is
// passed as zeros.
void StoreWindowPlacement(QWidget* window, const std::string& name) {
    const QRect loaded = window->property("loadedPlacement").toRect();
    const QRect now = window->geometry();
    SaveFormPlacement(name, now.width(), now.height(), now.top(), now.left(), loaded.width(), loaded.height(),
                      loaded.top(), loaded.left());
}

// Leaves room for the vertical scroll bar and both frame sides. Example: a 600-pixel page, a
// 17-pixel bar and a 1-pixel frame give 619.
void KeepScrolledPageWhole(QScrollArea* area, int pageWidth) {
    area->setMinimumWidth(pageWidth + area->verticalScrollBar()->sizeHint().width() + 2 * area->frameWidth());
}

// ---- Grid columns

void AutoSizeGridColumns(QTableView* grid, int firstCol, int lastCol, int firstRow, int lastRow, int fillToCol,
                         int cutChars, bool forceFill) {
    // Sizes columns without shrinking the widest one; the Default variants pass cutChars 0.
    AutoSize(grid, firstCol, lastCol, firstRow, lastRow, fillToCol, cutChars, forceFill, false);
}

void AutoSizeGridColumnsDefault(QTableView* grid, int firstCol, int lastCol, int firstRow, int lastRow,
                                int fillToCol, bool forceFill) {
    AutoSize(grid, firstCol, lastCol, firstRow, lastRow, fillToCol, 0, forceFill, false);
}

// These variants also shrink the widest column when the columns overflow the client width.
void AutoSizeJvGridColumns(QTableView* grid, int firstCol, int lastCol, int firstRow, int lastRow, int fillToCol,
                           int cutChars, bool forceFill) {
    AutoSize(grid, firstCol, lastCol, firstRow, lastRow, fillToCol, cutChars, forceFill, true);
}

void AutoSizeJvGridColumnsDefault(QTableView* grid, int firstCol, int lastCol, int firstRow, int lastRow,
                                  int fillToCol, bool forceFill) {
    AutoSize(grid, firstCol, lastCol, firstRow, lastRow, fillToCol, 0, forceFill, true);
}

// The current widths are passed in as defaults for ReadGridColumnWidths, and the result is applied
// back whether or not it succeeded.
bool LoadGridColumnWidths(QTableView* grid, const std::string& name) {
    const int cols = grid->model() ? grid->model()->columnCount() : 0;
    std::vector<int> widths;
    for (int c = 0; c < cols; ++c) widths.push_back(grid->columnWidth(c));
    const bool ok = ReadGridColumnWidths(name, ClientWidth(grid), widths);
    for (int c = 0; c < cols; ++c) grid->setColumnWidth(c, widths[c]);
    return ok;
}

void SaveGridColumnWidths(const QTableView* grid, const std::string& name) {
    const int cols = grid->model() ? grid->model()->columnCount() : 0;
    std::vector<int> widths;
    for (int c = 0; c < cols; ++c) widths.push_back(grid->columnWidth(c));
    WriteGridColumnWidths(name, widths);
}

// ---- Style and colours

void ApplyColorScheme(QWidget* window) {
    // Panels with the gradient property get the gradient. Frames named with a "Panel" prefix get
    // the panel colour, and all other frames keep their look.
    QPalette p = window->palette();
    p.setColor(QPalette::Window, ToQColor(FormBackColor));
    window->setPalette(p);
    window->setAutoFillBackground(true);
    for (QFrame* panel : window->findChildren<QFrame*>()) {
        if (panel->property("gradientPanel").toBool()) {
            ApplyGradient(panel);
            continue;
        }
        if (!panel->objectName().startsWith("Panel")) continue;
        QPalette pp = panel->palette();
        pp.setColor(QPalette::Window, ToQColor(FormPanelColor));
        panel->setPalette(pp);
        panel->setAutoFillBackground(true);
    }
}

void SetGradientPanel(QWidget* panel) { panel->setProperty("gradientPanel", true); }

// ObjectMode stretches 0..1 over the panel's own rectangle, so the gradient runs top to bottom at
// any panel height.
void ApplyGradient(QWidget* panel) {
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, ToQColor(FormGradientStartColor));
    gradient.setColorAt(1, ToQColor(FormGradientEndColor));
    QPalette p = panel->palette();
    p.setBrush(QPalette::Window, QBrush(gradient));
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
}

// Only a row height between 15 and 50 counts; any other value keeps the default height.
bool HasCustomGridRowHeight() { return GridRowHeight >= 15 && GridRowHeight <= 50; }

// An increase from 1 to 19 is added to the base size: base 8 with increase 2 gives 10. Other
// values give the base size.
int GetGridFontSize() {
    if (GridFontSizeIncrease >= 1 && GridFontSizeIncrease <= 19) return GridBaseFontSize + GridFontSizeIncrease;
    return GridBaseFontSize;
}

void GetGridFontName(const std::string& defaultName, std::string& result) {
    result = GridFontSizeIncrease >= 1 && GridFontSizeIncrease <= 19 ? "Arial" : defaultName;
}

// Font changes apply only for an increase from 1 to 19, the same range GetGridFontSize uses, with
// Arial as the family.
void ApplyGridStyle(QTableView* grid) {
    // The cells of a grid of items take the fixed colour from their items; a model answers it itself.
    if (auto* items = qobject_cast<QTableWidget*>(grid)) RefreshGridFixedCells(items);
    if (HasCustomGridRowHeight()) grid->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    if (GridFontSizeIncrease >= 1 && GridFontSizeIncrease <= 19) {
        QFont f = grid->font();
        f.setPointSize(GridBaseFontSize + GridFontSizeIncrease);
        f.setFamily("Arial");
        grid->setFont(f);
    }
}

void ApplyJvGridStyle(QTableView* grid) { ApplyGridStyle(grid); }

namespace {

// A band's height: a frame's two outlines blend their four sides in one go, so a band of this height
// hands the engine four times as many rows, still under the 96 it starts sharing out from.
constexpr int kPaintBandRows = 16;

// Calls `paint` once for each band of rows of `area`, with the painter clipped to the band: a blend
// within one band stays under the size the raster engine shares out among threads.
void PaintInRowBands(QPainter& painter, const QRect& area, const std::function<void()>& paint) {
    // Example: an area from row 0 to row 39 is painted as bands 0–15, 16–31 and 32–39, the last
    // only 8 rows high.
    for (int top = area.top(); top <= area.bottom(); top += kPaintBandRows) {
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(kPaintBandRows, area.bottom() - top + 1)));
        paint();
    }
}

}  // namespace

// Draws only the frame primitive, clipped band by band to the area the event asks for.
void TabPages::paintEvent(QPaintEvent* event) {
    // In document mode the widget paints a base of its own: left to it.
    if (documentMode()) {
        QTabWidget::paintEvent(event);
        return;
    }
    // The frame as the widget paints it: on the pane its layout gave the pages, in its style.
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    QPainter painter(this);
    PaintInRowBands(painter, event->rect(),
                    [&] { style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this); });
}

// ---- Grid helpers

void SelectRowOrColumnOfFixedCell(QTableWidget* grid, int col, int row) {
    // In a body row, a cell of the fixed columns selects that row; in a body column, a cell of the
    // fixed rows selects that column. Corner and body cells select nothing.
    const int fr = GridFixedRows(grid), fc = GridFixedCols(grid);
    if (col < fc && row >= fr) grid->selectRow(row);
    else if (col >= fc && row < fr) grid->selectColumn(col);
}

// Swaps the whole row with its neighbour cell by cell through GridCell and SetGridCell. Row 1 and
// row 0 cannot move up, and the last row cannot move down. The current cell follows the row, with
// column -1 taken as 0.
void MoveCurrentGridRow(QTableWidget* grid, bool down) {
    const int r = grid->currentRow();
    const int col = std::max(0, grid->currentColumn());
    int other = -1;
    if (down && r >= 0 && r < grid->rowCount() - 1) other = r + 1;
    if (!down && r >= 2) other = r - 1;
    if (other < 0) return;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const std::string a = GridCell(grid, r, c);
        SetGridCell(grid, r, c, GridCell(grid, other, c));
        SetGridCell(grid, other, c, a);
    }
    grid->setCurrentCell(other, col);
}

// A negative toCol means the last column; a toCol before fromCol checks only toCol, so from 3 to 1
// checks column 1. Cells holding only blanks count as blank.
bool IsGridRowBlank(const QTableWidget* grid, int row, int fromCol, int toCol) {
    if (toCol < 0) toCol = grid->columnCount() - 1;
    if (toCol < fromCol) fromCol = toCol;
    for (int c = fromCol; c <= toCol && c < grid->columnCount(); ++c) {
        if (!TrimBlanks(GridCell(grid, row, c)).empty()) return false;
    }
    return true;
}

bool IsJvGridRowBlank(const QTableWidget* grid, int row, int fromCol, int toCol) {
    return IsGridRowBlank(grid, row, fromCol, toCol);
}

// Scans upward and stops at row 1, so row 0 is never checked. Returns 0 when every row below it is
// blank.
int FindLastFilledGridRow(const QTableWidget* grid, int fromCol, int toCol) {
    for (int r = grid->rowCount() - 1; r >= 1; --r) {
        if (!IsGridRowBlank(grid, r, fromCol, toCol)) return r;
    }
    return 0;
}

int FindLastFilledJvGridRow(const QTableWidget* grid, int fromCol, int toCol) {
    return FindLastFilledGridRow(grid, fromCol, toCol);
}

// Clears any earlier red mark. Search is by trimmed, upper-cased substring, column by column. The
// first column starts at max(startRow, minRow) and later columns at minRow. An empty combo text
// returns false without the mark.
bool FindComboTextInGrid(int minRow, int minCol, int startRow, int startCol, int& foundCol, QTableWidget* grid,
                         QComboBox* combo) {
    combo->setStyleSheet(QString());
    const std::string text = TrimUpper(platform::FromQt(combo->currentText()));
    if (platform::FromQt(combo->currentText()).empty()) return false;
    int row = std::max(startRow, minRow);
    for (int c = std::max(startCol, minCol); c < grid->columnCount(); ++c) {
        for (int r = row; r < grid->rowCount(); ++r) {
            if (UpperCase(GridCell(grid, r, c)).find(text) == std::string::npos) continue;
            foundCol = c;
            const int cr = ClampInt(r, GridFixedRows(grid), grid->rowCount() - 1);
            const int cc = ClampInt(c, GridFixedCols(grid), grid->columnCount() - 1);
            // The current cell is kept inside the body, even when the match lies in a fixed row or
            // column.
            grid->setCurrentCell(cr, cc);
            return true;
        }
        row = minRow;
    }
    combo->setStyleSheet("QComboBox { background-color: rgb(255, 128, 128); }");
    return false;
}

// ---- Combo boxes

void RememberComboText(QComboBox* combo) {
    // Blank text is ignored, and an exactly equal item (case counts) is not added twice.
    const QString text = combo->currentText();
    if (TrimBlanks(platform::FromQt(text)).empty()) return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) return;
    }
    combo->addItem(text);
}

// Every item, the last included, is followed by '|', and bars inside an item turn into spaces so
// the list splits back the same. Items "A" and "B|C" give "A|B C|".
void JoinComboItems(const QComboBox* combo, std::string& result) {
    result.clear();
    for (int i = 0; i < combo->count(); ++i) {
        std::string item = platform::FromQt(combo->itemText(i));
        std::replace(item.begin(), item.end(), '|', ' ');
        result += item + "|";
    }
}

// Splits at '|', trims each part and keeps at most 100 items. A trailing bar adds no empty item:
// "A||B|" gives "A", "", "B". An empty list leaves the combo empty.
void FillComboFromList(QComboBox* combo, const std::string& list) {
    combo->clear();
    size_t start = 0;
    int added = 0;
    while (start < list.size() && added < 100) {
        size_t bar = list.find('|', start);
        if (bar == std::string::npos) bar = list.size();
        combo->addItem(platform::ToQt(TrimBlanks(list.substr(start, bar - start))));
        ++added;
        start = bar + 1;
    }
}

// ---- Menus

namespace {

// Watches a control and mirrors its state on a menu entry; it lives as long as the control.
class ControlFollower : public QObject {
public:
    // The control is the follower's parent, so the follower is deleted with the control. Sync runs
    // once here so the action starts in step.
    ControlFollower(QAction* action, QWidget* control, bool followVisibility)
        : QObject(control), m_action(action), m_control(control), m_followVisibility(followVisibility) {
        control->installEventFilter(this);
        Sync();
    }

protected:
    // Always returns false, so the control still receives every event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_control && (event->type() == QEvent::EnabledChange || event->type() == QEvent::ShowToParent ||
                                     event->type() == QEvent::HideToParent)) {
            Sync();
        }
        return false;
    }

private:
    // Following visibility shows or hides the action and copies the enabled state. Otherwise a
    // hidden control only disables the action.
    void Sync() {
        if (!m_action) return;
        // isHidden, not isVisible: the state counts before the window itself is shown.
        const bool shown = !m_control->isHidden();
        if (m_followVisibility) {
            m_action->setVisible(shown);
            m_action->setEnabled(m_control->isEnabled());
        } else {
            m_action->setEnabled(shown && m_control->isEnabled());
        }
    }

    QPointer<QAction> m_action;
    QWidget* m_control;
    bool m_followVisibility;
};

}  // namespace

// Does nothing when either pointer is null. The control owns the follower.
void FollowControl(QAction* action, QWidget* control, bool followVisibility) {
    if (action && control) new ControlFollower(action, control, followVisibility);
}

// Acts only when the current index has an open editor. commitData and closeEditor are called
// through the meta-object system so they run right now, before the caller reads the model.
void CommitOpenCellEditor(QAbstractItemView* view) {
    if (!view) return;
    const QModelIndex current = view->currentIndex();
    QWidget* editor = current.isValid() ? view->indexWidget(current) : nullptr;
    if (!editor) return;
    // The view's own slots, as the delegate calls them when the user leaves the cell (an editor the view
    // keeps open for good stays open).
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

}  // namespace core
