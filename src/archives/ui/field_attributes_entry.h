#pragma once
// "Modifica Dati Campi Archivio": every field's name, type, rounding or case rule, modification rule,
// help, formula, information and table files, information-panel flags, colour and editor page, in one
// grid (row n = field n) written back on OK. The rename mode ("Rinomina campi") edits names only and
// can give fields the default names of their predefined roles.

#include "archives/archive_model.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace core {
class RadioGroup;
}

namespace archives {

class TFormDatiCampi : public core::WindowDialog {
    Q_OBJECT
public:
    // The grid's columns.
    enum Column {
        ColNumber, ColName, ColType, ColRounding, ColCase, ColModify, ColHelp, ColFormula, ColInfoFile,
        ColTableFile, ColInfoFlags, ColColour, ColPage, ColumnCount
    };

    TFormDatiCampi(RecArchivio& archive, bool fullMode, QWidget* parent = nullptr);

    QTableWidget* StringGrid1;
    QLabel* LabelCampo;        // the current field's name
    QLabel* LabelDescrizione;  // what the current column holds
    core::RadioGroup* RadioGroupTipo;
    core::RadioGroup* RadioGroupArr;    // " Arrotondamento "
    core::RadioGroup* RadioGroupDec;    // " Vis. le cifre decimali " (decimal roundings)
    core::RadioGroup* RadioGroupZeri;   // " Vis. le cifre decimali " (whole roundings)
    core::RadioGroup* RadioGroupTras;   // " Trasforma (via Pio IX) in "
    core::RadioGroup* RadioGroupMod;
    core::RadioGroup* RadioGroupPag;    // " Vis. nella scheda "
    QCheckBox* CheckBoxInfo;       // "Ins. in info"
    QCheckBox* CheckBoxDueRighe;   // "su 2 righe"
    QCheckBox* CheckBoxInterlinea; // "Interlinea 2"
    QPushButton* PanelColore;      // the colour; a click chooses another
    QPushButton* BitBtnColoreDefault;
    QPushButton* BitBtnPagDefault;
    QPushButton* BitBtnInfo;       // "Mod. Informazioni"
    QPushButton* BitBtnTabella;    // "Mod. Tabella"
    QGroupBox* GroupBoxPredef;     // " Campi gestiti dal programma " (rename mode)
    QListWidget* ListBoxPredef;
    QPushButton* BitBtnRiporta;
    QPushButton* BitBtnNomiDefault;
    QCheckBox* CheckBoxConferma;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAnnulla;
    QPushButton* BitBtnHelp;

    // The controls for the row and column of the current cell.
    void ShowCurrentRow();
    // A confirmed cell (Enter or Tab): "+" repeats the cell above, else the text is cleaned; the name
    // column checks the formulas and fills the default file names, the formula column normalises.
    void ConfirmCell(int row, int col);
    void PickCellValue(int row, int col);
    void SetDefaultColours();
    void SetDefaultPages();
    void SetDefaultNames();
    // OK: false (the window stays open) when a formula is wrong or the structure could not be saved.
    bool SaveFields();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FillGrid();
    void PaintRow(int row);
    void WriteCell(int row, int col, const std::string& text);
    void WriteRounding();
    void WriteInfoFlags();
    void NormalizeFormulas();
    std::vector<std::string> GridNames() const;
    std::vector<std::string> GridFormulas() const;
    int CellInt(int row, int col) const;

    RecArchivio& m_archive;
    bool m_fullMode;
    bool m_showing = false;  // the controls are being set from the row: their changes write nothing
};

// Opens the window on the archive: mode 1 every attribute, 0 names only.
void EditFieldAttributes(RecArchivio* archive, int mode);

}  // namespace archives
