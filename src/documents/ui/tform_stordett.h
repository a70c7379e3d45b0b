#pragma once
// "Storico dettaglio documento": the saved versions of the current document's lines, one row per
// saved line grouped into sessions by save date; the user filters them, prints them and copies the
// shown rows back into the lines window's grid, in place of its lines or after them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/window_base.h"
#include "documents/line_history.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace documents {

class TFormStorDett : public core::WindowDialog {
    Q_OBJECT
public:
    TFormStorDett(int32_t internalNumber, bool costInClear, QWidget* parent = nullptr);

    QTableWidget* StringGrid1_Vis;    // the rows shown
    QTableWidget* StringGrid2_Letto;  // every row read (hidden)
    QLineEdit* Edit_Cerca1;           // "Cerca Sessione N."
    QLineEdit* Edit_Cerca2;           // "Cerca su tutto"
    QPushButton* JvXPButton_Ric;      // search
    QPushButton* JvXPButton1;         // "Visualizza tutti i dati"
    QPushButton* BitBtn3;             // "Stampa"
    QPushButton* Button_Sost;         // "Sostituisci"
    QPushButton* Button_Agg;          // "Aggiungi"
    QPushButton* BitBtn_Chiudi;       // "Chiudi"
    QPushButton* BitBtn_Help;

    HistoryAction Action() const { return m_action; }
    // The rows the grid shows now.
    std::vector<HistoryRow> ShownRows() const;
    void Search();
    void ShowAll();
    void Print();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowRowsOf(const std::vector<HistoryRow>& rows);
    void SizeColumns();
    int LastFilledRow() const;

    std::vector<HistoryRow> m_read;
    HistoryAction m_action = HistoryAction::None;
};

// Shows the window on the history of that document of the current archive; true when rows were
// copied into the line grid (the lines window's grid).
bool ShowLineHistory(QTableWidget* lineGrid, int32_t internalNumber, bool costInClear);

// Tests drive the modal window: the driver runs instead of the user's session.
void SetStorDettTestDriver(std::function<void(TFormStorDett&)> driver);

}  // namespace documents
