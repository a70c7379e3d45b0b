#pragma once
// "Tabella Destinazione Merce": the four-column table of a client's delivery places (name,
// address, city, comment), picked by the element editor and the document header.
#include <functional>
#include <string>
#include <vector>

#include "archives/goods_destinations.h"
#include "core/ui/window_base.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace archives {

class TFormTab_D_M : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormTab_D_M(QWidget* parent = nullptr);
    QTableWidget* StringGrid1;
    QTableWidget* StringGrid2_Letto;  // hidden: the table as read, for the filter
    QPushButton* BitBtn1;             // "OK"
    QPushButton* BitBtn2;             // "Annulla"
    QPushButton* Button1;             // "Modifica"
    QPushButton* BitBtn7;             // "Ordina"
    QPushButton* Button_azz;          // "Azzera"
    QPushButton* Button_Canc;         // "Riga"
    QPushButton* BitBtn6;             // "Importa"
    QPushButton* BitBtn3;             // "Stampa"
    QPushButton* JvXPButton_su;       // move the current row up
    QPushButton* JvXPButton_giu;      // move the current row down
    QPushButton* JvXPButton_Ric;      // continue the search
    QLineEdit* Edit_Cerca;            // filter
    QComboBox* ComboBox_Ric;

    bool editMode = false;
    bool picked = false;
    int lastFoundCol = 0;
    std::string tablePath;
    std::string printColumnMask;      // the columns printed last
    void LoadTable(const std::string& path);
    void ShowTableRows(const std::vector<DestinationRow>& rows);
    bool SaveTable();
    int LastFilledRow() const;
    void EnterEditMode();
    void ApplyFilter();
    void SortByColumn(int col);
    // Enter or Tab in a cell: "+" copies the cell above, anything else is cleaned.
    void CommitCell(int row, int col);
    // "Importa": another table file chosen by the user is loaded into the grid.
    void ImportTable();
    void UpdateMoveButtons();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Result starts as defaultValue; after a pick it is "name|address|city|" of the chosen row and
// DestinationPickConfirmed is set. A blank table name or one beginning with "." returns at once.
void ChooseDestination(const std::string& title, const std::string& tableName, const std::string& defaultValue,
                       std::string& result);

using TabDMTestDriver = std::function<int(TFormTab_D_M& window)>;
void SetTabDMTestDriver(TabDMTestDriver driver);

}  // namespace archives
