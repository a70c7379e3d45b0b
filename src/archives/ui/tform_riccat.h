#pragma once
// "Gruppi per la Ricerca": the tree of search groups of one archive, for choosing a group in the
// search window, assigning one to an element in the element editor, and editing the tree. Created
// when opened and freed when it closes.
#include <functional>
#include <string>

#include "archives/search_groups.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace archives {

class TFormRicCat : public core::WindowDialog {
    Q_OBJECT
public:
    TFormRicCat(int archiveNumber, bool assign, bool offerSkip, QWidget* parent = nullptr);

    QLabel* Label1;              // the selected group's full name
    QTreeWidget* TreeView1;
    QCheckBox* CheckBoxModifica;  // "Modifica Gruppi"
    QCheckBox* CheckBoxEspandi;   // "Espandi"
    QGroupBox* PanelInserisci;    // editing panel "Inserisci"
    QLineEdit* Edit1;             // the name for new groups and renaming
    QLabel* LabelNome;            // the selected name shortened to 21 characters
    QPushButton* BitBtnGruppo;    // "Gruppo": a group at the same level
    QPushButton* BitBtnSottogr;   // "Sottogr.": a sub-group
    QPushButton* BitBtnCancella;
    QPushButton* BitBtnRinomina;
    QPushButton* BitBtnSeleziona;  // the main button: "Seleziona" / "Associa" / "Seleziona e Salva"
    QPushButton* BitBtnRicerca;    // "-> Ricerca"
    QPushButton* BitBtnSalva;      // "Salva ed Esci"
    QPushButton* BitBtnStampa;
    QPushButton* BitBtnAnnulla;

    // Editing: the tree's own in-memory form is the widget; these act on the selected group.
    QTreeWidgetItem* AddGroup();
    QTreeWidgetItem* AddSubGroup();
    void DeleteSelected();
    void RenameSelected();
    // A click on a group (what the mouse does): shows its name and, outside editing, chooses every
    // group but the first one of the tree.
    void ClickGroup(QTreeWidgetItem* item);
    void ChooseSelected();
    void SkipToSearch();
    bool SaveTree();
    void PrintTree();
    void ApplyEditState();
    void ExpandAll(bool expand);

    // The tree as the engine keeps it (for saving and tests).
    void BuildTree(SearchGroupTree& tree) const;
    static std::string PathOfItem(const QTreeWidgetItem* item);
    QTreeWidgetItem* FindItem(int code) const;
    int Result() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    int HighestCode() const;
    QTreeWidgetItem* NewItem(const std::string& name);
    void RefreshSelectionButtons();

    int m_archiveNumber;
    int m_highestCodeGiven = 0;  // see SearchGroupTree::highestCodeGiven
    bool m_assign;
    bool m_chosen = false;
    bool m_skip = false;
    bool m_closing = false;
};

// Opens the window on the archive's groups. Assign words the main button "Associa" (the element
// editor); offerSkip shows "-> Ricerca" (the search window). The chosen group's code (>= 0, its path
// text in ChosenSearchGroupPath), -1 after "-> Ricerca" or with no group selected, -3 when closed
// without choosing.
int ShowSearchGroups(int archiveNumber, bool assign, bool offerSkip);

// For the element editor's groups field: the path text of the group the user
// assigns, or false when none was chosen.
bool AssignSearchGroup(int archiveNumber, std::string& groupsText);

// Tests drive the modal window: the hook runs instead of the event loop and returns when done.
void SetSearchGroupsTestDriver(std::function<void(TFormRicCat&)> driver);
// The remembered placement of this run and the test driver cleared.
void ResetSearchGroupsWindow();

}  // namespace archives
