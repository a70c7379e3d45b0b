#pragma once
// What the e-invoice windows add to the window kit (core/ui/window_kit.h, whose builders they use for
// buttons, checks, edits and labels): radio buttons and combos built the same way (named for the tests
// and the help pages, Windows-1252 captions) and the block number a data control carries.
#include <QString>
#include <QTreeWidgetItem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

class QCheckBox;
class QCloseEvent;
class QDialog;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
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
// "Salva" (marks `saved` and closes), "Chiudi", the year folder and the help page.
void ConnectLifecycleButtons(QDialog* window, QPushButton* save, QPushButton* close, QPushButton* folder,
                             QPushButton* help, bool& saved);

// `page` is the scrolled phases' layout (inside `inner`), `outer` the window's own.
void BuildLifecycleTail(QWidget* window, QWidget* inner, QVBoxLayout* page, QVBoxLayout* outer,
                        const std::string& phaseTitle, const LifecycleTailControls& c);

// Closing a life-cycle window: changes not saved ask first. False when "Annulla" keeps it open (the
// event is ignored); `saved` becomes true on "Sì", for the caller to save them.
bool MayCloseLifecycleWindow(QCloseEvent* event, bool changed, bool& saved);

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

// Adds below `parent` an item for each child of `node` (a tree of `text` and `children`, Windows-1252)
// and so on down, without recursion.
template <typename Node>
void AddChildTreeItems(QTreeWidgetItem* parent, const Node& node) {
    std::vector<std::pair<QTreeWidgetItem*, const Node*>> pending{{parent, &node}};
    while (!pending.empty()) {
        const auto [item, n] = pending.back();
        pending.pop_back();
        for (const Node& child : n->children)
            pending.emplace_back(new QTreeWidgetItem(item, QStringList(Q(child.text))), &child);
    }
}

// The hints of the date and file buttons of the life-cycle windows.
extern const char* const kDateButtonHint;
extern const char* const kSelectFileHint;

// The FatturaPA block number of a data control (its tag: 2111 for 2.1.1.1) selects its help page and
// its value table.
void SetTag(QWidget* control, int tag);
int Tag(const QWidget* control);

}  // namespace einvoice
