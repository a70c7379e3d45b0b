#pragma once
// The table window "Tabella": shows a two-column table, lets the user filter, search, edit, sort,
// import and pick a row. One window serves the whole program.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "core/two_column_table.h"
#include "core/ui/window_base.h"

namespace archives {
struct RecArchivio;
}

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace core {

class TFormTabell : public WindowDialog {
public:
    explicit TFormTabell(QWidget* parent = nullptr);

    QTableWidget* StringGrid1_Vis;
    QTableWidget* StringGrid2_Letto;
    QPushButton* BitBtn1;          // OK
    QPushButton* BitBtn_Modifica;  // "Modifica"
    QPushButton* BitBtn2;          // "Annulla"
    QPushButton* BitBtn_Stampa;
    QPushButton* BitBtn_Ordina;
    QPushButton* BitBtn_Importa;
    QPushButton* BitBtn_Scadenze;
    QPushButton* BitBtn_Help;
    QPushButton* Button_2col;
    QPushButton* Button_Su;
    QPushButton* Button_Giu;
    QPushButton* Button_Azzera;
    QPushButton* Button_Scambia;
    QPushButton* Button_Copia;
    QPushButton* Button_Incolla;
    QPushButton* Button_Colore;
    QPushButton* JvXPButton_Ric;
    QLineEdit* Edit_Cerca;
    QComboBox* ComboBox_Ric;
    QCheckBox* CheckBox_RipComm;

    // Window state, one set for the program.
    std::string currentFile;
    int tableRowCount = 1;
    bool tableHasComments = false;
    bool valueColumnShown = true;
    bool editMode = false;
    bool showing = false;
    bool okPressed = false;
    int categoryKind = -1;
    bool dueDateMode = false;
    int lastFoundCol = 0;
    std::string lastSizedTable;
    std::string printColumnMask;

    void LoadTable(const std::string& path, bool upper);
    void ShowTableRows(const std::vector<TableRow>& rows, bool upper);
    // "Importa": a table file the user chose replaces the grid's rows.
    void ImportTable();
    // False after a failure, told naming the file and the cause.
    [[nodiscard]] bool SaveTable();
    // "OK" (and its keys): a table being edited is saved first; one that cannot be is told and stays on
    // screen with the edits.
    void Confirm();
    void ApplyFilter();
    void EnterEditMode();
    void SetViewMode();
    void SizeColumns();
    void SortByCurrentColumn();
    // Enter or Tab in a cell: "+" copies the cell above; anything else is cleaned.
    void CommitCell(int row, int col);
    int LastFilledRow() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CopyGrid(const QTableWidget* from, QTableWidget* to);
    void UpdateMoveButtons();
    // The help button as the mode has it: "Guida" as wide as "Annulla" to view, a small button without a
    // caption among the tools of edit mode. Each mode sets it whole, so neither leaves its size to the other.
    void ArrangeHelpButton();

    // The window lives for the whole run: the width it had before edit mode's tools widened it, which the
    // next view mode gives back (0: not widened).
    int m_widthBeforeEdit = 0;
};

// The window, created at the first use and kept for the whole run.
TFormTabell* TableWindow();
// The long-lived window deleted (the next use makes a new one) and the category editor hook removed.
void FreeTableWindow();

void OpenTableWindow(const std::string& title, const std::string& prompt, const std::string& tableName,
                     const std::string& defaultValue, bool dueDateMode, bool okVisible, bool show, int categoryKind,
                     std::string& result);
void PickValueFromTable(const std::string& title, const std::string& prompt, const std::string& tableName,
                        const std::string& defaultValue, bool dueDateMode, bool okVisible, bool show,
                        int categoryKind, std::string& result);
// The category editor of the archives, which sit above core: "Modifica" on a category table calls it
// with the zero-based kind (0..6) and then reloads the table file it rewrote. Installed by
// `app::WireModules`.
using CategoryEditorHook = std::function<void(int kind)>;
void SetCategoryEditorHook(CategoryEditorHook hook);
bool HasCategoryEditorHook();

void LookUpTableComment(const std::string& prefix, const std::string& value, const std::string& suffix,
                        std::string& result);

// result is cleared; when the archive's field of the predefined role has a table, the window opens on
// it, titled with the field's name and proposing defaultValue, and result takes the value picked (the
// default back when the window is cancelled).
void PickArchiveFieldTableValue(archives::RecArchivio* archive, const std::string& defaultValue, bool okVisible,
                                int predefinedField, std::string& result);
// The table of the archive's field for viewing and editing only ("Tabelle > IVA").
void ShowArchiveFieldTable(archives::RecArchivio* archive, int predefinedField);

}  // namespace core
