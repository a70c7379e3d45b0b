#pragma once
// "Modifica Struttura Archivio": changes the length of a field, deletes, adds or moves a field with
// every record converted (operations 1 to 4), or only lets the user choose a field (5).
#include <string>

#include "archives/archive_model.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace archives {

class TFormModStr : public core::WindowDialog {
    Q_OBJECT
public:
    TFormModStr(RecArchivio& archive, int mode, QWidget* parent = nullptr);

    QLabel* LabelTitolo;   // the operation
    QLabel* LabelArchivio; // "Archivio <plural name>"
    QWidget* PanelCampi;
    QTableWidget* StringGrid1;  // number, "Nome campo", "Lung"
    QWidget* PanelComandi;
    QLabel* LabelNumero1;
    QSpinBox* SpinEdit1;   // the field or the position
    QLabel* LabelNumero2;
    QSpinBox* SpinEdit2;   // the length or the final position
    QLabel* LabelNome;     // "Nome campo"
    QLineEdit* EditNome;   // the new field's name
    QLabel* LabelNomeCampo;  // the name of the field chosen
    QLabel* LabelTotale;   // total length of the fields
    QLabel* LabelMaxLung;  // "(Lunghezza max 999 caratteri)"
    QLabel* LabelMaxCampi; // "(Max 240 campi)"
    QGroupBox* GroupBoxPredef;  // " Campi gestiti dal programma non ancora definiti "
    QListWidget* ListBoxPredef;
    QPushButton* BitBtnRiporta;
    QLabel* LabelAvviso1;
    QLabel* LabelAvviso2;
    QLabel* LabelAvviso3;
    QCheckBox* CheckBoxSuccessione;  // "Modifica in successione dell'archivio"
    QLabel* LabelAttesa;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnChiudi;
    QPushButton* BitBtnHelp;

    // The grid and the boxes for the archive as it is now.
    void Refresh();
    // A click on a grid row, as the mouse does it.
    void ClickRow(int row);
    void OkClick();
    bool StructureChanged() const { return m_changed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshWarnings();
    // The field of grid row `row` shown as the chosen one, with its length or place.
    void ShowChosenField(int row);
    void TakePredefinedChoice();
    int FieldCountShown() const;

    RecArchivio& m_archive;
    int m_mode;
    bool m_changed = false;
    bool m_startClick = true;  // moving: the next click sets the starting position
    bool m_filling = false;
};

// Opens the window on the archive; operations 1 to 4 only on the server (or a single workstation).
void EditArchiveStructure(RecArchivio* archive, int operation);

}  // namespace archives
