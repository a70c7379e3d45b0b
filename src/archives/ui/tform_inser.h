#pragma once
// The element editor "Inserisci" / "Modifica" / "Zorurozazo" / "Cancella": one element of an archive
// shown as rows of field number, name and value, edited in place. The rules of confirming, checking
// and saving live in archives/element_editor.h; this window reads the element into its grids and
// writes it back through them.
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "archives/archive_model.h"
#include "archives/element_editor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QFrame;

namespace archives {

class TFormInser : public QDialog {
    Q_OBJECT
public:
    explicit TFormInser(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QTableWidget* StringGridk2;   // editor rows: number, name, value
    QTableWidget* StringGridk1;   // hidden: every field's value (field n at row n - 1)
    std::array<QTableWidget*, 6> StringGrid_pg{};  // pages 1..5 (index 0 unused)
    QTableWidget* StringGrid_Tab; // hidden: per editor row, the value whose comment was looked up and it
    QTabWidget* PageControl_help;
    QTextEdit* RichEdit_help;
    QComboBox* ComboBox_Vis;      // "  Zorurozazo: " dato / help / info / note
    QLabel* Label1;
    QLabel* Label2_help;
    QLabel* Label2_Tab;
    QLabel* Label3;
    QPushButton* BitBtn1;         // "&Salva" / "Ok" / "Cancella"
    QPushButton* BitBtn_SalvaCont;// "Salva e continua"
    QPushButton* BitBtn_Chiudi;   // "Chiudi"
    QPushButton* BitBtn_Esci;     // "Esci"
    QPushButton* Button_tab;      // table of the current row
    QPushButton* BitBtn_Tabella;  // toolbar: table, groups, destinations
    QPushButton* BitBtn_Note;     // "Note"
    QPushButton* BitBtn_Cartella; // element folder
    QPushButton* BitBtn_CodFis;   // fiscal code / barcode
    QPushButton* BitBtn_AzzeraDati;
    QPushButton* BitBtn_Copia;    // "Copia in appunti"
    QPushButton* BitBtn_Incolla;  // "Incolla da appunti"
    QPushButton* BitBtn_Gruppi;   // "Gruppi di Ric."
    QPushButton* BitBtn_ColoreSfondo;
    QFrame* Panel_ColoreArt;      // "Colore articolo"
    QCheckBox* CheckBox_Segnala;  // "Segnala salvataggio"
    QCheckBox* CheckBox_Azzera;   // "Azzera dopo l'inserimento"
    QCheckBox* CheckBox_Succ;     // "Inserisci in successione"
    QCheckBox* CheckBox6;         // "Controlla"
    QCheckBox* CheckBox_Proteggi; // "Proteggi"
    QCheckBox* CheckBox_CancTutti;// "Cancella tutti (n)"
    QCheckBox* CheckBox_Commenti; // "Commenti"
    QComboBox* ComboBox_Ric;      // "Trova"
    QPushButton* BitBtn_Trova;
    QPushButton* BitBtn_Continua; // "Continua Ricerca"

    // Window state, one set for the program.
    RecArchivio* archive = nullptr;
    PuntElem element = nullptr;
    int mode = EditorInsert;
    std::string editRecord;
    bool confirmed = false;
    bool changed = false;
    bool batchMode = false;
    bool allowSuccession = false;
    int remaining = 0;           // chosen elements from the current one on (the current included)
    bool skipElementLogs = false;
    int lastRow = -1;
    std::string lastRowValue;
    EditorCheckRoles roles;
    std::string helpTopic;

    // Set up for the mode, load the grids from editRecord and start editing.
    void SetUpForMode(int newMode);
    void LoadGridsFromRecord();
    void StartEditing(bool applyPresets);
    // Field of an editor row (0 when none) and row of a field (-1 when not in the editor).
    int FieldOfRow(int row) const;
    int RowOfField(int field) const;
    std::string RowValue(int row) const;
    void SetRowValue(int row, const std::string& value);
    // The values of every field: editor rows copied into the hidden grid first.
    FieldValues CurrentValues();
    void ShowValues(const FieldValues& values);
    // Confirms the row's value (Enter/Tab when byUser; moveNext also goes to the next row).
    void ConfirmRow(int row, bool byUser, bool moveNext);
    void RunModificationRules(int newRow);
    bool SaveElement();
    void DeleteElement();
    // Save button: true when the window may close.
    bool SaveButton();
    void ClearValues();
    void RefreshHelpPane();
    void RefreshLengthLabel();
    void RefreshPages();
    void ApplyElementColours();
    void OpenTable();
    void OpenNotes(bool warning);
    void OpenFolder();
    void FiscalCodeButton();
    void CopyToClipboard();
    void PasteFromClipboard();
    void FindInGrid(bool fromStart);
    void StoreOptions();
    std::string Caption() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_filling = false;
    // True when closing may go on (asks to save a changed element).
    bool MayClose();
};

// The editor window, created at its first use and kept for the whole run.
TFormInser* FormInser();

// Tests replace the modal showing: the driver works the window and returns the dialog result.
using InserTestDriver = std::function<int(TFormInser& window)>;
void SetInserTestDriver(InserTestDriver driver);

}  // namespace archives
