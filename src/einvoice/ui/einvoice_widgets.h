#pragma once
// What the e-invoice windows add to the window kit (core/ui/window_kit.h, whose builders they use for
// buttons, checks, edits and labels): radio buttons and combos built the same way (named for the tests
// and the help pages, Windows-1252 captions), the block number a data control carries, and what the
// windows that show an XML file share: its element tree filled as it is opened, its text with long lines cut.
//
// The source page shows a line longer than 100,000 characters cut, each line keeping its number (ShownSourceText);
// the tree's items and values are cut as the page's texts are, and "Espandi" opens the tree level by level as far as
// 20,000 items allow.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/window_kit.h"
#include "einvoice/xml_tree.h"
#include "platform/cp1252.h"

class QCheckBox;
class QCloseEvent;
class QDialog;
class QComboBox;
class QFrame;
class QGridLayout;
class QEvent;
class QGroupBox;
class QTableWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;

namespace einvoice {

using platform::Q;
using core::EditText;
QRadioButton* NewRadio(QWidget* parent, const char* name, const std::string& caption);
QComboBox* NewCombo(QWidget* parent, const char* name, bool editable);

// A phase panel of the life-cycle windows: its box on top, its group below (shown while ticked).
QFrame* NewPhasePanel(QWidget* parent, const char* name, QCheckBox*& box, const char* boxName,
                      const std::string& caption, QGroupBox*& group, const char* groupName);
// A labelled edit in a grid layout: the label ("Label_" + name) at the column, the edit after it.
QLineEdit* AddGridField(QGridLayout* grid, QWidget* parent, int row, int col, const char* name,
                        const std::string& caption);
// What the issued and received life-cycle windows share below their own phases: the time-validation
// phase (its title differs), the line of the active year folder, the information pane and the bottom
// buttons. The window's own members receive the controls.
struct LifecycleTailControls {
    QFrame*& Panel_Fs5;
    QCheckBox*& CheckBox_Fs5;
    QGroupBox*& GroupBox_Fs5;
    QLineEdit*& Ed_Fs5_File;
    QLineEdit*& Ed_Fs5_Data;
    QPushButton*& SpeedButton_Fs5_Data;
    QPushButton*& BitBtn_Fs5_Sel;
    QPushButton*& Button_Fs5_Vis;
    QPushButton*& BitBtn_Copy;
    QPushButton*& BitBtn_Inc;
    QGroupBox*& GroupBox_Dir;
    QLineEdit*& Ed_Dir_Att;
    QTextEdit*& RichEdit1;
    QPushButton*& BitBtn_Salva;
    QPushButton*& BitBtn_Cartella;
    QPushButton*& BitBtn_Help;
    QPushButton*& BitBtn_Chiudi;
};
// The life-cycle windows' scrolled page: `outer` is the window's own layout, `inner` the scrolled widget
// and `page` its layout, where the phases go one under the other.
struct LifecyclePage {
    QVBoxLayout* outer;
    QWidget* inner;
    QVBoxLayout* page;
};
LifecyclePage NewLifecyclePage(QWidget* window);
// A phase of a life-cycle window whose tick says that its file was taken: the signed file of phase 2, the
// time validation of phase 5.
struct PhaseWithFile {
    QCheckBox* box;
    QLineEdit* file;
    const char* fileCaption;
};
// Whether every ticked phase among `phases` names its file: a phase is ticked only with its file (a chooser
// that refused the file leaves the tick and no file). The first that does not is told, naming the phase and
// its file; the window is then not saved.
bool TickedPhasesHaveTheirFiles(const std::vector<PhaseWithFile>& phases);
// "Salva" (marks `saved` and closes, once `mayBeSaved` agrees), "Chiudi", the year folder and the help page.
void ConnectLifecycleButtons(QDialog* window, QPushButton* save, QPushButton* close, QPushButton* folder,
                             QPushButton* help, bool& saved, std::function<bool()> mayBeSaved);

// `page` is the scrolled phases' layout (inside `inner`), `outer` the window's own.
void BuildLifecycleTail(QWidget* window, QWidget* inner, QVBoxLayout* page, QVBoxLayout* outer,
                        const std::string& phaseTitle, const LifecycleTailControls& c);

// Closing a life-cycle window: changes not saved ask first. False when "Annulla" keeps it open (the
// event is ignored); `saved` becomes true on "Sì", for the caller to save them, once `mayBeSaved` agrees
// (otherwise the window stays open with what was typed).
bool MayCloseLifecycleWindow(QCloseEvent* event, bool changed, bool& saved, const std::function<bool()>& mayBeSaved);

// Runs an e-invoice window modally; when a test drives it, shows it, hands it to the driver and closes
// it if the driver left it open.
template <typename Window>
void RunWindow(Window& window, const std::function<void(Window&)>& driver) {
    if (driver) {
        window.show();
        driver(window);
        if (window.isVisible()) window.close();
    } else {
        window.exec();
    }
}

// The element tree of a file in a tree view, its items made as the user opens them: an item's children
// are made when it is first expanded (`FillXmlTreeOnExpanding`), so that a file of a quarter of a million
// elements costs the items seen, not one each. The nodes are the window's own tree of the file, kept as
// long as the items.
// A new item for `node` (its text, and its children to come), below `parent` or at the top of `view`.
QTreeWidgetItem* AddXmlTreeItem(QTreeWidget* view, QTreeWidgetItem* parent, const XmlTreeNode& node);
// The children of each item are made when it is first expanded.
void FillXmlTreeOnExpanding(QTreeWidget* view);
// Makes the children of `item` now, when they are still to be made.
void FillXmlTreeItem(QTreeWidgetItem* item);
// Expands the tree level by level as far as `items` more items allow: the whole tree of any invoice; of
// a larger file, its first levels, the rest opened by the user. True when the whole tree is expanded.
bool ExpandXmlTree(QTreeWidget* view, size_t items);
// The items `ExpandXmlTree` makes at most when a window's tree is expanded whole.
constexpr size_t kExpandedXmlTreeItems = 20000;

// The longest line a text page shows whole. A text view takes seconds to lay out a line of megabytes
// (an attachment, a whole file written on one line); a longer line is shown cut, saying its length, and
// every line keeps its number for the line inspector.
constexpr qsizetype kSourceLineLength = 100000;
// The most lines one paste may bring into the file's text editor: the view takes some microseconds and a few
// hundred bytes a line, so these are laid out within a second (an invoice of thousands of lines writes some
// tens of thousands).
constexpr qsizetype kPastedSourceLines = 50000;
// `text` with each line longer than kSourceLineLength cut so, saying its length.
QString ShownSourceText(const QString& text);

// The hints of the date and file buttons of the life-cycle windows.
extern const char* const kDateButtonHint;
extern const char* const kSelectFileHint;

// Delete on a row grid's current cell (below the title, past the fixed columns) empties it, as the user
// expects of a grid: true when the key was taken. The keys typed in an open cell editor never reach it.
bool ClearCellOnDelete(QTableWidget* grid, const QEvent* event);

// The FatturaPA block number of a data control (its tag: 2111 for 2.1.1.1) selects its help page and
// its value table.
void SetTag(QWidget* control, int tag);
int Tag(const QWidget* control);

}  // namespace einvoice
