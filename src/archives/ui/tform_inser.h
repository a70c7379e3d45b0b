#pragma once
// The element editor "Inserisci" / "Modifica" / "Visualizza" / "Cancella": one element of an archive
// shown as rows of field number, name and value, edited in place. The rules of confirming, checking
// and saving live in archives/element_editor.h; this window reads the element into its grids and
// writes it back through them.
//
// Parts: tform_inser_grid.cpp (rows of field and value), tform_inser_lookups.cpp (help pane, colours, value tables,
// notes, folder, fiscal code), tform_inser_save.cpp (save and delete), tform_inser_entries.cpp (entry routines),
// tform_inser_menu.cpp (menu bar). The help text of a field (archives/field_help.h) shows above its pane as the
// field is chosen, in the pane itself when the field has no information file; a value brought back from a calculator
// goes through the field's own rules, as a typed one.
#include <array>
#include <functional>
#include <string>

#include "archives/archive_model.h"
#include "archives/element_editor.h"
#include "core/ui/window_base.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QFrame;
class QSplitter;

namespace archives {

class TFormInser : public core::WindowDialog {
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
    QComboBox* ComboBox_Vis;      // "  Visualizza: " dato / help / info / note
    QLabel* Label_Vis;            // its caption, shown with it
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
    QPushButton* BitBtn_Stampa;   // "Stampa": the data of the page shown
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
    QPushButton* BitBtn_Help;     // "Guida" (F1): the window's help topic
    QPushButton* BitBtn_InfoCampo;// "Informazioni sul Campo": the field's help file
    QSplitter* Splitter1;         // help panel on the left, pages on the right
    QWidget* Panel_Sx;            // the help panel
    // The menu bar: each entry follows the control it stands for, and its key works in the whole window.
    QMenuBar* MainMenu1;
    QAction* MenuSalva;           // "Salva" F2 (captioned as BitBtn1)
    QAction* MenuCopia;           // "Copia in appunti" F5
    QAction* MenuIncolla;         // "Incolla da appunti" F6
    QAction* MenuNote;            // "Visualizza Note"
    QAction* MenuCartella;        // "Apri Cartella"
    QAction* MenuStampa;          // "Stampa"
    QAction* MenuTabella;         // "Visualizza Tabella Associata" F8
    QAction* MenuGruppi;          // "Assegna Gruppo per la Ricerca"
    QAction* MenuCodFis;          // "Calcolo Codice Fiscale" / "Crea Nuovo Codice a Barre"
    QAction* MenuColoreSfondo;    // "Definisci Colore Sfondo"
    QAction* MenuColoreArt;       // "Definisci Colore Articolo"
    QAction* MenuCalcolatrice;    // "Calcolatrice in linea"
    QAction* MenuCalcolatriceDate;// "Calcolatrice relativa alle date"
    QAction* MenuRicercaParola;   // "Ricerca Parola" Ctrl+F
    QAction* MenuContinuaRicerca; // "Continua Ricerca" F3
    QAction* MenuHelp;            // "Visualizza Guida" F1
    QAction* MenuInfoCampo;       // "Informazioni sul Campo"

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
    int backColour = 0;          // background colour of the element (0 = none)

    // Set up for the mode, load the grids from editRecord and start editing.
    void SetUpForMode(int newMode);
    void LoadGridsFromRecord();
    void StartEditing(bool applyPresets);
    // Field of an editor row (0 when none) and row of a field (-1 when not in the editor).
    int FieldOfRow(int row) const;
    int RowOfField(int field) const;
    std::string RowValue(int row) const;
    // The name of the field a row shows (empty for a row without one).
    std::string FieldNameOfRow(int row) const;
    void SetRowValue(int row, const std::string& value);
    // A value a helper brings into a row (table, calculator) is confirmed as a typed one: the hidden grid
    // keeps the value before it, which the confirmation compares it with.
    void PutValueAsTyped(int row, const std::string& value);
    // The values of every field: editor rows copied into the hidden grid first.
    FieldValues CurrentValues();
    void ShowValues(const FieldValues& values);
    // Confirms the row's value (Enter/Tab when byUser; moveNext also goes to the next row). A value told as
    // wrong keeps the cursor on its row (brought back there when the cursor had moved): false.
    bool ConfirmRow(int row, bool byUser, bool moveNext);
    void RunModificationRules(int newRow);
    bool SaveElement();
    // A save refused because another workstation changed the element since it was shown: asks, and
    // shows the element as it is now saved.
    void OfferReloadOfChangedElement();
    void DeleteElement();
    // Save button: true when the window may close.
    bool SaveButton();
    void ClearValues();
    void RefreshHelpPane();
    void RefreshLengthLabel();
    void RefreshPages();
    void ApplyElementColours();
    // Colour dialogs of "Colore sfondo" and "Colore articolo": the colour goes into the field as its
    // "#" suffix.
    void ChooseBackgroundColour();
    void ChooseArticleColour();
    void StoreChosenColour(int field, int current);
    // The table comment of the row's value (cached per row); empty without a table or a comment.
    std::string TableCommentOfRow(int row);
    // What column 2 shows: the value, followed by "    ---> " and its comment while "Commenti" is on.
    std::string CellDisplayText(int row);
    // The field's help file (".rtf" of the help folder) in the text editor; a missing one is created.
    void OpenFieldHelp();
    // Columns 0 and 1 to their longest text, column 2 the rest; the page grids copy the widths.
    void SizeColumns();
    void OpenTable();
    // "Gruppi di Ric.": the search-groups window on the element's groups field, whatever row is current.
    void AssignSearchGroup();
    // The path of the group chosen into the groups field n: whole, or not at all (the user told).
    void PutSearchGroup(int field, const std::string& groups);
    // "Stampa": the data of the page shown, through the grid print.
    void PrintElement();
    // The calculators on the current value (its result goes back into the cell) or on their own.
    void RunCellCalculator(bool dates);
    void RefreshMenuCaptions();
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
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    // The value cell of the row opened for typing, emptied or with its text selected; false when the row
    // takes no typing.
    bool OpenValueEditor(int row, bool empty);
    bool m_filling = false;
    // The row whose typed value was confirmed when its editor put it into the cell: the Enter or Tab
    // that closed the editor reaches the grid next and only moves on (-1: none), unless the value was
    // refused: then the cursor stays for the correction.
    int m_committedRow = -1;
    bool m_committedRefused = false;
    bool m_placementLoaded = false;
    int m_loadedW = 0, m_loadedH = 0, m_loadedT = 0, m_loadedL = 0, m_loadedExtra = 0;
    void RestorePlacement();
    void StorePlacement();
    // True when closing may go on (asks to save a changed element).
    bool MayClose();
};

// The editor window, created at its first use and kept for the whole run.
TFormInser* FormInser();
// The long-lived window deleted (the next use makes a new one); its hooks and test driver removed.
void FreeElementEditorWindow();

// Tests replace the modal showing: the driver works the window and returns the dialog result.
using InserTestDriver = std::function<int(TFormInser& window)>;
void SetInserTestDriver(InserTestDriver driver);
// The colour dialog (tests answer instead): start and chosen are $00BBGGRR; false when cancelled.
using ColourDialogHook = std::function<bool(int start, int& chosen)>;
void SetColourDialogHook(ColourDialogHook hook);
// The text editor that shows the field's help file (the printing windows' editor registers itself
// here; without it a small rich-text editor of this window opens).
using FieldHelpEditorHook = std::function<void(const std::string& caption, const std::string& fileName, bool editable)>;
void SetFieldHelpEditorHook(FieldHelpEditorHook hook);

}  // namespace archives
