#pragma once
// "Parametri di Stampa" of the text print: sheet width, font size, interline, separators, how long
// data are split, the columns to print, and the kind of the next print (text or tabular).
#include <QDialog>
#include <string>

#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace core {
class RadioGroup;
}

namespace printing {

class TFormAnStParametri : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormAnStParametri(QWidget* parent = nullptr);

    // Shows the settings, the kind and the columns (ticked from the mask, beyond it from the range).
    void Fill(const QTableWidget* grid, int firstCol, int lastCol, bool offerKindSwitch, const std::string& mask);
    // The visibility rules after a click (splitting, several lines, printer set-up).
    void Refresh();
    // "OK": the settings and the mask taken from the controls.
    void TakeSettings(std::string& mask);

    QSpinBox* SpinEdit1;   // "Larghezza foglio mm" (portrait)
    QSpinBox* SpinEdit4;   // the same place (landscape)
    QSpinBox* SpinEdit2;   // "Dimensione carattere"
    QSpinBox* SpinEdit3;   // "Interlinea"
    QCheckBox* CheckBox4;  // "Riga separatrice verticale"
    QCheckBox* CheckBox1;  // "Riga separatrice orizzontale"
    QCheckBox* CheckBox5;  // "Stampare i dati su più righe"
    QCheckBox* CheckBox2;  // "Dividere i dati lunghi su più righe"
    QSpinBox* SpinEdit5;   // "Righe aggiuntive"
    QLabel* LabelRighe;
    QCheckBox* CheckBox3;  // "Troncare le parole"
    QGroupBox* GroupDividi;
    QPushButton* BitBtn4;  // "Foglio Verticale" / "Foglio Orizzontale"
    core::RadioGroup* RadioGroup_TpSt;  // " Prossima stampa "
    QGroupBox* GroupColonne;  // " Scegliere i dati da stampare : "
    QListWidget* CheckListBox1;
    QPushButton* Button1;  // "Seleziona tutti"
    QPushButton* Button2;  // "Deseleziona tutti"
    QPushButton* BitBtn1;  // "OK"
    QPushButton* BitBtn3;  // "Imposta stampante"
    QPushButton* BitBtn_Chiudi;  // "Annulla"

    bool confirmed = false;

private:
    void PrinterSetup();
};

// The dialog; true when confirmed with "OK". The kind (GridPrintTabular) is taken however it closes.
bool EditTextPrintParameters(const QTableWidget* grid, int firstCol, int lastCol, bool offerKindSwitch,
                             std::string& mask);

}  // namespace printing
