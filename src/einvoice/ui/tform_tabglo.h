#pragma once
// The multi-column lookup table window "Tabella ...": the rows of a table whose columns mirror a range
// of the calling grid's columns plus a comment. The user filters, picks a row (copied into the
// caller's active row) or first edits the table; edits reach the file only when a row is chosen.
#include <functional>
#include <string>
#include <vector>

#include "core/ui/window_base.h"
#include "einvoice/lookup_tables.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace einvoice {

class TFormTabGlo : public core::WindowDialog {
public:
    explicit TFormTabGlo(QWidget* parent = nullptr);

    QTableWidget* StringGrid1;
    QTableWidget* StringGrid2_Letto;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *Button1, *BitBtn6, *Button_Ordina, *Button_azz, *Button_Canc,
        *JvXPButton_su, *JvXPButton_giu, *JvXPButton_Ric, *Button_ContRic;
    QComboBox* ComboBox_Ric;
    QLineEdit* Edit_Cerca;
    QCheckBox *CheckBox1, *CheckBox2;
    QLabel* Label_Lung;

    // Sets the columns (the caller's titles without "*", then "Commento") and reads the table.
    void Prepare(const std::vector<std::string>& titles, const std::string& tablePath, const std::string& title,
                 bool integrate);
    // Reads a table file into the grid and the hidden copy, replacing the rows.
    void ReadTable(const std::string& path);
    void ShowTableRows(const std::vector<LookupTableRow>& rows);
    // "Importa": a table file the user chose replaces the grid's rows.
    void ImportTable();
    [[nodiscard]] bool WriteTable() const;
    void EnterModifyMode();
    // The current cell of row 1 in the column (of the table) where the user's typing starts; in modify mode
    // the grid takes the focus.
    void StartAtColumn(int column);
    void ApplyFilter();
    int LastNonBlankRow() const;
    // Enter or Tab on a cell: "+" copies the cell above from row 2 on; anything else is cleaned.
    void CommitCell(bool enter);

    bool RowChosen() const { return m_chosen; }
    bool Modified() const { return m_modifyMode; }
    // The data cells of the chosen row (the comment left out).
    std::vector<std::string> ChosenRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetViewMode();
    void FitColumns();
    void UpdateMoveButtons();
    void ShowCellLength();
    void Choose();

    QStackedWidget* m_commandPages = nullptr;  // "Modifica" in view mode, "Importa" in modify mode
    QStackedWidget* m_toolPages = nullptr;     // the filter in view mode, the editing tools in modify mode
    std::string m_path;
    bool m_chosen = false;
    bool m_modifyMode = false;
    int m_lastFoundCol = 0;
};

// Tests receive the window where its modal loop would run.
void SetTabGloTestDriver(std::function<void(TFormTabGlo&)> driver);

}  // namespace einvoice
