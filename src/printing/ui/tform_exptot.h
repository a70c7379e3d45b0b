#pragma once
// "Esporta dati: ...": chosen rows and columns of a grid written to a text file, delimited or in
// fixed-width columns, or copied to the clipboard. The choices are remembered among the last values
// and can be stored under a name ("~23").
#include <QDialog>
#include <string>
#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace core {
class RadioGroup;
}

namespace printing {

class TFormExpTot : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormExpTot(QWidget* parent = nullptr);

    void ShowSettings();
    void TakeSettings();
    // "Esporta" enabled with a file name and a ticked column; the options the standard export hides.
    void Refresh();
    // "Esporta": the file written (the window stays open). False when nothing was written.
    bool WriteGridExport();

    QTabWidget* PageControl1;
    core::RadioGroup* RadioGroup1_Tp;   // "Riga testo dell'archivio su disco"
    core::RadioGroup* RadioGroup3_Del;  // " Delimitatore di campo "
    core::RadioGroup* RadioGroup2_Qu;   // " Qualificatore di testo "
    core::RadioGroup* RadioGroup5_Nm;   // " Trasformare i campi Numerici "
    QCheckBox* CheckBox2;        // "Esportare anche i nomi dei campi"
    QCheckBox* CheckBox_ExpStd;  // "Esportazione Standard (excel)"
    QCheckBox* CheckBox1;        // "Utilizza sempre lo stesso nome file"
    QLineEdit* Edit1;            // file name
    QLineEdit* Edit2;            // folder
    QGroupBox* GroupColonne;     // "Dati da esportare"
    QListWidget* CheckListBox1;
    QPushButton* Button3;        // "Seleziona tutti"
    QPushButton* Button4;        // "Deseleziona"
    QPushButton* Button1;        // "Sfoglia ..."
    QPushButton* Button2;        // folder choice
    QPushButton* Button_CopyExcel;  // "Copia"
    QPushButton* Button_ApriPdf;
    QPushButton* BitBtn_Esporta;  // "Esporta"
    QPushButton* BitBtn1;        // "Chiudi"
    QPushButton* JvXPButton5;    // store a named configuration
    QPushButton* JvXPButton6;    // load a named configuration
    QTableWidget* StringGrid1;   // tab "Dati"

    bool chooseColumns = false;

    // The column ticks as "S"/"N" per column.
    std::string ColumnTicks() const;
    void SetColumnTicks(const std::string& mask);

};

// The export window on rows firstRow..lastRow (firstRow the names) and the first columnCount columns of
// the grid; with chooseColumns the remembered columns are offered, else the mask decides.
void ExportGrid(QTableWidget* grid, int columnCount, int lastRow, int firstRow, const std::string& title,
                const std::string& mask, bool chooseColumns);

}  // namespace printing
