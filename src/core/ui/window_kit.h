#pragma once
// The shared window kit: named controls, placement, grid sizing and style, colour scheme, grid and combo
// helpers, file dialogs and shell requests. Every window of the program is built with these.
//
// Grids are QTableWidget used like the program's string grids: cells are addressed exactly as the
// program counts them, row 0 holding the column titles. Qt's own headers are hidden; the first
// `fixedRows` rows and `fixedCols` columns (dynamic properties, 1 and 0 unless set with SetGridFixed)
// are drawn in the fixed colour and are not editable. A list of thousands of rows whose texts are kept
// elsewhere is a TextGridView (text_grid.h) instead: the helpers that take a QTableView read the cells
// of either kind through its model.
//
// A caption outside the code page (an arrow) is set with setText after the kit made the control. TabPages (used by
// the summary window) paints its frame through PaintInRowBands, 16 rows at a time (tests/ui/tab_pages_test.cpp;
// 23-row bands measured slower). A window's menu entry that stands for one of its buttons follows it
// (FollowControl), so its shortcut works exactly when the button would; commands run from a menu first commit an
// open cell editor (CommitOpenCellEditor). Lists of thousands of rows are written with GridFiller (the view
// refreshes once) and take their style first; windows that write cells themselves do it inside a QuietGrid, adding
// rows and columns outside it.
#include <QBrush>
#include <QFontMetrics>
#include <QHash>
#include <QStringList>
#include <QTabWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages.h"
#include "core/ui/text_widths.h"

class QAbstractItemView;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTextEdit;
class QTableView;
class QTableWidget;
class QWidget;

namespace core {

class RadioGroup;

// ---- Named controls
// Each control gets its name as objectName (tests, help pages and information panes find controls by
// it) and its caption in the program's text encoding (Windows-1252). Windows build their controls with
// these rather than with builders of their own.
// Text typed into the edit reaches the program as a record can hold it (core/typed_text.h): when the
// edit is left, a replaced letter is written as its Latin letter and told, a character without a Latin
// form taken out and told, one reserved by the record (ReserveCharacters) written as a blank and told,
// each message naming the field.
QLineEdit* MakeEdit(QWidget* parent, const char* name);
// The same watch for an edit not made by MakeEdit, or for the edit of an editable combo (named by the
// combo's label).
void WatchTypedText(QLineEdit* edit);
// The watch run at once, for a watched edit whose text a command reads before the edit was left (a menu
// key does not take the focus); nothing for any other edit.
void CheckTypedText(QLineEdit* edit);
// The characters the record behind a window's fields keeps for itself (the "~" between the texts of a
// document line or header, or of the e-invoice data): set on the window or on a control, they are refused
// in every watched edit, grid cell and long text under it, as a character without a Latin form is.
void ReserveCharacters(QWidget* scope, const char* characters);
// The reserved characters of a control: its own, else its nearest ancestor's.
std::string ReservedCharacters(const QWidget* control);
// The lines typed into a multi-line text box, as the record holds them (core::TypedLinesForRecord, with the
// characters reserved for `box`): letters written as Latin letters are told in a warning; a character the
// record cannot hold is refused in an error naming the field, and false leaves the box as typed for the
// user to mend (the window stays open).
bool TypedLinesOf(const QWidget* box, const QString& typed, const std::string& fieldName,
                  std::vector<std::string>& lines);
// A warning shown once the event loop is back (the caller may be inside Qt's own handling of a focus
// change or of a cell editor, where a message window must not run); nothing for an empty text.
void ShowWarningLater(const std::string& text);
// An edit's text in the program's text encoding; a watched edit's text checked first (CheckTypedText).
std::string EditText(const QLineEdit* edit);
// An edit whose text shows in capitals whatever is typed (codes, fiscal codes, filters on codes).
QLineEdit* MakeUpperEdit(QWidget* parent, const char* name);
// Turns an existing edit into one that shows in capitals whatever is typed.
void MakeUpperCase(QLineEdit* edit);
QCheckBox* MakeCheck(QWidget* parent, const char* name, const std::string& caption);
QPushButton* MakeButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint = {});
// A button that Enter never presses as the dialog's default: for the windows whose Enter belongs to
// their grids and edits.
QPushButton* MakeNonDefaultButton(QWidget* parent, const char* name, const std::string& caption,
                                  const std::string& hint = {});
QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum);
QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& caption = {});
QGroupBox* MakeGroup(QWidget* parent, const char* name, const std::string& title);
RadioGroup* MakeRadio(QWidget* parent, const char* name, const std::string& title, const QStringList& items);
// A radio group whose items are laid out in `columns` columns, filled top to bottom.
RadioGroup* MakeRadio(QWidget* parent, const char* name, const std::string& title, const QStringList& items,
                      int columns);
// The name a user reads next to a field: the text of its label (the one kept in its "companion" property,
// or a label whose buddy it is), else its accessible name; without "&" and a closing ":".
std::string FieldCaption(const QWidget* field);

// ---- Grid conventions
void SetGridFixed(QTableWidget* grid, int fixedRows, int fixedCols);
int GridFixedRows(const QTableView* grid);
int GridFixedCols(const QTableView* grid);
// Prepares a grid the program's way (headers hidden, fixed cells styled, the program's cell editor of
// grid_cell_delegate.h); sets its size.
void InitStringGrid(QTableWidget* grid, int rows, int cols, int fixedRows = 1, int fixedCols = 0);
// The same for a grid whose model keeps its size and headings (a TextGridView).
void InitStringGridView(QTableView* grid);
// Cell text in Windows-1252; empty for a missing cell. Read through the grid's model; the texts a grid
// keeps in that form are taken as they are.
std::string GridCell(const QTableView* grid, int row, int col);
// Creates the item when missing; rows and columns outside the grid are ignored.
void SetGridCell(QTableWidget* grid, int row, int col, const std::string& text);
// Restyles the fixed rows and columns (after the row or column count changed).
void RefreshGridFixedCells(QTableWidget* grid);
// While it lives, the grid's model stays quiet: no signal for each cell written, which in a shown grid
// costs more than the cell itself. When it goes, the view is told once that every cell may have
// changed and repaints. Rows and columns are added or removed outside it (the view must hear of those).
class QuietGrid {
public:
    explicit QuietGrid(QTableWidget* grid);
    ~QuietGrid();
    QuietGrid(const QuietGrid&) = delete;
    QuietGrid& operator=(const QuietGrid&) = delete;

private:
    QTableWidget* m_grid;
    bool m_wasBlocked;
};

// Writes many cells at once, as lists of thousands of rows are filled: the grid stays quiet while the
// cells are set (as SetGridCell sets them) and the view refreshes once when the filler goes.
class GridFiller {
public:
    explicit GridFiller(QTableWidget* grid);
    GridFiller(const GridFiller&) = delete;
    GridFiller& operator=(const GridFiller&) = delete;
    void Set(int row, int col, const std::string& text);

private:
    QTableWidget* m_grid;
    int m_fixedRows, m_fixedCols;
    int m_rows, m_cols;  // the grid's size cannot change while the filler lives
    QBrush m_fixedBrush;
    QuietGrid m_quiet;
};

// ---- Window placement
// The main window, whose size and position the placement modes refer to.
void SetPlacementMainWindow(QWidget* mainWindow);
bool LoadFormPlacement(const std::string& name, int& width, int& height, int& top, int& left);
bool TryLoadFormPlacement(const std::string& name, int& width, int& height, int& top, int& left);
bool LoadFormPlacementWithExtra(const std::string& name, int& width, int& height, int& top, int& left, int& extra);
// Convenience for windows: restore in the show handler, store in the close handler (the loaded values
// are kept on the window between the two).
void RestoreWindowPlacement(QWidget* window, const std::string& name);
void StoreWindowPlacement(QWidget* window, const std::string& name);

// ---- Grid columns
void AutoSizeGridColumns(QTableView* grid, int firstCol, int lastCol, int firstRow, int lastRow, int fillToCol,
                         int cutChars, bool forceFill);
void AutoSizeGridColumnsDefault(QTableView* grid, int firstCol, int lastCol, int firstRow, int lastRow,
                                int fillToCol, bool forceFill);
// The extended grid variant also shrinks the widest column when the columns are too wide.
void AutoSizeJvGridColumns(QTableView* grid, int firstCol, int lastCol, int firstRow, int lastRow, int fillToCol,
                           int cutChars, bool forceFill);
void AutoSizeJvGridColumnsDefault(QTableView* grid, int firstCol, int lastCol, int firstRow, int lastRow,
                                  int fillToCol, bool forceFill);
bool LoadGridColumnWidths(QTableView* grid, const std::string& name);
void SaveGridColumnWidths(const QTableView* grid, const std::string& name);

// A scroll area that holds a page of controls scrolls it up and down, never sideways: the area is never
// narrower than `pageWidth` (what the page's controls need side by side), its scroll bar and frame.
void KeepScrolledPageWhole(QScrollArea* area, int pageWidth);

// ---- Style and colours
// The window takes FormBackColor, its panels (frames named "Panel...") FormPanelColor, and the panels
// marked with SetGradientPanel a vertical gradient from FormGradientStartColor to FormGradientEndColor.
void ApplyColorScheme(QWidget* window);
void SetGradientPanel(QWidget* panel);
void ApplyGradient(QWidget* panel);
void ApplyGridStyle(QTableView* grid);
void ApplyJvGridStyle(QTableView* grid);
bool HasCustomGridRowHeight();
int GetGridFontSize();
void GetGridFontName(const std::string& defaultName, std::string& result);

// Tab pages whose frame is painted in bands of a few rows. Qt's raster engine hands any blend of 96
// rows or more to its thread pool, 64 rows to a thread, and a tab frame's thin see-through lines run
// the height of the window: waking the pool's threads for them costs several times the lines
// themselves, each time the frame is painted. Painted a band at a time, each blend stays in the
// painting thread; every pixel is the one the style paints.
class TabPages : public QTabWidget {
public:
    using QTabWidget::QTabWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// ---- Grid helpers
void SelectRowOrColumnOfFixedCell(QTableWidget* grid, int col, int row);
void MoveCurrentGridRow(QTableWidget* grid, bool down);
bool IsGridRowBlank(const QTableWidget* grid, int row, int fromCol, int toCol);
bool IsJvGridRowBlank(const QTableWidget* grid, int row, int fromCol, int toCol);
int FindLastFilledGridRow(const QTableWidget* grid, int fromCol, int toCol);
int FindLastFilledJvGridRow(const QTableWidget* grid, int fromCol, int toCol);
bool FindComboTextInGrid(int minRow, int minCol, int startRow, int startCol, int& foundCol, QTableWidget* grid,
                         QComboBox* combo);

// ---- Menus
// A menu entry that stands for a control of the window follows it from now on: with followVisibility
// it is shown while the control is not hidden and enabled while the control is; otherwise it stays
// shown and is enabled while the control is both shown and enabled. Its shortcut works only then.
void FollowControl(QAction* action, QWidget* control, bool followVisibility);
// The text typed into an open cell editor goes into its cell, as leaving the cell would do: a menu
// command or shortcut that runs meanwhile sees the value the user sees.
void CommitOpenCellEditor(QAbstractItemView* view);

// ---- Combo boxes
void RememberComboText(QComboBox* combo);
void JoinComboItems(const QComboBox* combo, std::string& result);
void FillComboFromList(QComboBox* combo, const std::string& list);

// ---- Files, folders and the shell
// In save mode the name chosen is the name written, with `ext` in place of its own, and a file of that name is
// replaced only when the user agrees (ConfirmFileNameToWrite) - unless the caller `appends` to the file.
bool ChooseFileToLoadOrSave(const std::string& title, const std::string& buttonCaption, const std::string& fileName,
                            const std::string& folder, const std::string& ext, const std::string& filter,
                            const std::string& prefix, const std::string& extraExts, bool save, bool allowDelete,
                            bool appends = false);
bool ChooseFileToOpen(const std::string& title, const std::string& fileName, const std::string& folder,
                      const std::string& ext, const std::string& filter);
bool ChooseFileToOpenByExtension(const std::string& title, const std::string& fileName, const std::string& folder,
                                 const std::string& ext);
void ChooseFolder(const std::string& defaultFolder, const std::string& title, std::string& result);
// The save dialog of every file the user names: the name chosen is settled as the save will write it
// (`extension` put on as `rule` says) and that name is asked about when a file has it (ConfirmFileNameToWrite:
// the dialog's own question would be about the name as typed); a refusal shows the dialog again on that
// name. Returns the path to write, empty when cancelled; `chosenName` receives the name as chosen.
std::string AskFileNameToWrite(const std::string& title, const std::string& proposed, const std::string& filter,
                               const std::string& extension, SavedExtension rule = SavedExtension::Replaced,
                               std::string* chosenName = nullptr);
// A folder proposed to the platform's dialogs, with no name in it.
std::string FolderToPropose(const std::string& folder);
void AskPdfFileName(const std::string& proposedName, std::string& result);
void OpenOrReportCreatedPdf(const std::string& message);
// Opens a document (a name without folder is taken from the program folder) or an http, https or mailto
// link with the desktop's default application. A missing file, a refused link and a desktop that opens
// nothing (no browser, no viewer) are told in an error message; false then.
bool OpenWithShell(const std::string& fileName);
// Shows a folder (a "."-relative text is resolved) in the desktop's file manager; a missing folder or a
// desktop that shows nothing is told, as OpenWithShell does.
bool ExploreFolder(const std::string& folder);

// ---- Information panes
// A window's information pane shows the numbered page (prefix + number, "Help" folder) of the control under
// the mouse: the page number is the "tag" of the control or of the nearest of its parents inside the
// window that has one (a tab page gives its controls its own page). Nothing for a control without one.
int InfoPageTagOf(const QObject* control, const QWidget* window);
void ShowInfoPageOf(const QObject* control, const QWidget* window, QTextEdit* pane, bool paneWanted,
                    const std::string& prefix);
// Shows the page of every control of `scope` (and of `scope` itself) that the mouse enters, while
// `paneWanted` says the window's switch for its pane is on.
void WatchInfoPages(QWidget* scope, const QWidget* window, QTextEdit* pane, std::function<bool()> paneWanted,
                    const std::string& prefix);

// ---- Pick lists through the table window
void PickEmailSubject(const std::string& defaultValue, std::string& result);
void PickAddressBookEntry(const std::string& defaultValue, std::string& result);

// The platform's open and save dialogs. Tests install a hook that answers instead: it receives
// whether the dialog saves, the title, the proposed path and the filter, and returns the chosen
// path (empty = cancelled).
using FileDialogHook = std::function<std::string(bool save, const std::string& title, const std::string& proposed,
                                                 const std::string& filter)>;
void SetFileDialogHook(FileDialogHook hook);
// The program's text of a path the desktop handed over (a file dialog, a folder dialog, a dropped file).
// Paths are held in Windows-1252, and a letter it lacks cannot stand for itself in a name: written as its
// Latin letter the path would name no file, or another one. Such a path is refused with a message naming
// the characters and asking to rename the file or folder; empty then.
std::string ChosenPath(const QString& path);
// The platform dialog (or the hook): the chosen path in Windows-1252, empty when cancelled. A caller that
// asks itself before replacing a file (in Italian, on the name it will really write) turns the dialog's own
// question off.
std::string RunFileDialog(bool save, const std::string& title, const std::string& proposed,
                          const std::string& filter, bool dialogConfirmsOverwrite = true);

// The platform's open dialog with multiple choice: every path chosen (Windows-1252), none when
// cancelled. The file-dialog hook answers here too, one chosen path per line.
std::vector<std::string> RunOpenFilesDialog(const std::string& title, const std::string& proposed,
                                            const std::string& filter);

// A $00BBGGRR colour number as the colour it names.
unsigned int DelphiColorToRgb(int color);

}  // namespace core
