#pragma once
// "Corrispondenza fra i campi": every predefined role of the archive's kind next to the archive field
// that holds it; roles are given to fields by hand or by matching names, and saved as the archive's
// predefined names (".NCD").

#include "archives/archive_model.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace archives {

class TFormCorrCampi : public core::WindowDialog {
    Q_OBJECT
public:
    TFormCorrCampi(RecArchivio& archive, QWidget* parent = nullptr);

    QGroupBox* GroupBoxCorr;    // " Corrispondenza con i campi dell'anagrafica " and what is missing
    QTabWidget* PageControl1;
    QWidget* TabSheetElenco;    // "Elenco"
    QWidget* TabSheetCampi;     // "Campi"
    QTableWidget* StringGrid1;  // "N.", "Campo predefinito da assegnare", "Campo archivio"
    QGroupBox* GroupBoxScelta;  // " Scelta campo dell'archivio "
    QComboBox* ComboBoxCampo;
    QPushButton* BitBtnScelta;
    QPushButton* BitBtnTrova;     // phrase search
    QPushButton* BitBtnContinua;  // next hit of the phrase
    QComboBox* ComboBoxA;         // "A - Il campo dell'archivio"
    QComboBox* ComboBoxB;         // "B - Corrisponde al campo"
    QPushButton* BitBtnAssegna;   // "Assegna corrispondenza A-B"
    QGroupBox* GroupBoxSenza;     // " Campi senza corrispondenza "
    QListWidget* ListBoxSenza;
    QPushButton* BitBtnRicerca;   // "Ricerca": matching by name
    QCheckBox* CheckBoxTutti;     // "Ricerca su tutti i campi"
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAggiorna;
    QPushButton* BitBtnAnnulla;   // "Annulla", "Fine" after "Aggiorna"
    QPushButton* BitBtnHelp;

    void Fill();
    // Column 2 of the current row takes the field chosen (or none).
    void ChooseField(const QString& text);
    void AssignAtoB();
    // Matching by name; reports how many rows changed.
    void MatchByName();
    // Column 2 of every row becomes the role's name; false when the ".NCD" could not be written.
    bool SaveCorrespondences();

private:
    void PaintRows();

    RecArchivio& m_archive;
};

void EditFieldCorrespondence(RecArchivio* archive);

}  // namespace archives
