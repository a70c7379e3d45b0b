#pragma once
// The search window "Ricerca": finds and picks elements of any archive. One window for the whole
// run; SearchArchive and PickArchiveElement show it modally and leave their results in the elements
// (ValidoSel, ValidoGrd) and in the archive's PElemtr.
//
// The grid draws its rows from the elements found as they come into view (SearchRowsModel,
// search_rows_model.h): a search costs the finding and the first screen, not an item per cell
// (bench/search_bench.cpp). The count of marked rows changes with each mark (SearchRowsModel::SetMark, the one
// way a row is marked), so a drag over a long list costs the same per row as a short one
// (bench/search_marking_bench.cpp). A stored search or history step naming a field the field box lacks leaves
// the box at no item with the name as its placeholder and the condition kept; "Carica" tells which field is
// missing (UnknownSearchFieldText), and the searches run nothing until a field is chosen (MissingFieldTexts).
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "archives/archive_model.h"
#include "archives/search.h"
#include "core/ui/window_base.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTabWidget;

namespace core {
class TextGridView;
}

namespace archives {

class SearchRowsModel;

class TFormRicer : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormRicer(QWidget* parent = nullptr);

    QLabel* Label8;
    QGroupBox* GroupBox2;
    std::array<QComboBox*, 3> FieldBoxes;      // ComboBoxCampo1..3
    std::array<QComboBox*, 3> ConditionBoxes;  // ComboBoxCond1..3
    std::array<QComboBox*, 3> ValueBoxes;      // ComboBoxValore1..3
    std::array<QPushButton*, 3> TableButtons;  // BitBtnTab1..3: pick the value from the field's table
    QLabel* LabelCampo;
    QLabel* LabelCondizione;
    QLabel* LabelValore;
    QLabel* LabelTuttiCampi;  // "T u t t i    i    c a m p i": click for all fields
    QAction* MenuTabellaCampo;  // "Tabella associata al campo"
    QAction* MenuCreaTabella;   // "Crea tabella ass. al campo"
    // The menu bar's commands; each follows the button or box it stands for, and so does its key.
    QAction* MenuCercaArchivio;     // "Cerca su tutto l'archivio" F12
    QAction* MenuCercaTabella;      // "Cerca sugli elementi in tabella" F9
    QAction* MenuVisTutto;          // "Vis. tutto l'archivio"
    QAction* MenuRicPrecedente;     // "Vis. Ric. precedente" F6
    QAction* MenuRicSuccessiva;     // "Vis. Ric. successiva" F7
    QAction* MenuGruppi;            // "Ricerca per Gruppi" F5
    QAction* MenuSelezionaUnoSolo;  // "Seleziona un solo ..." F8, ticked like CheckBox1
    QAction* MenuSelezionaTutti;    // "Seleziona / deseleziona"
    QAction* MenuScegliSelezionati; // "Scegli gli elementi selezionati" F2
    QAction* MenuScegliTabella;     // "Scegli tutti gli elementi in tabella" F3
    QAction* MenuScegliArchivio;    // "Scegli tutto l'archivio" F4
    QAction* MenuNuovo;             // "Inserisci nuovo elemento"
    QAction* MenuOttimizzaColonne;  // "Ottimizza larghezza colonne"
    QAction* MenuColonneDefault;    // "Larghezza colonne di default"
    // The command page and the parameter page ("Parametri", back with "OK").
    QTabWidget* PageControl1;
    QWidget* TabSheetComandi;
    QWidget* TabSheetParametri;
    QGroupBox* GroupBoxParametri;
    QPushButton* BitBtnParametri;
    QPushButton* BitBtnOkParametri;
    QPushButton* BitBtnHelp;        // "Guida": its menu entry "Visualizza" opens the help topic
    QAction* MenuHelpVisualizza;    // "Visualizza" F1
    QPushButton* BitBtnFoto;        // "Inserisci Foto" (archives that manage photos)
    QPushButton* BitBtnPiu1;
    QPushButton* BitBtnPiu2;
    QPushButton* BitBtnRicArchivio;  // "Ricerca su archivio" (F12)
    QPushButton* BitBtnRicTabella;   // "Ricerca sui " + hits (F9)
    QPushButton* BitBtnVisTutti;     // "Vis. tutti"
    QPushButton* BitBtnPrec;         // "Vis. Ric. precedente" (F6)
    QPushButton* BitBtnSucc;         // "Vis. Ric. successiva" (F7)
    QPushButton* BitBtn3;            // OK (F2)
    QPushButton* BitBtn5;            // all in the table (F3)
    QPushButton* BitBtnTutto;        // "Tutto l'archivio" (F4)
    QPushButton* BitBtnNuovo;
    QPushButton* BitBtnAnnulla;
    QCheckBox* CheckBox1;            // single choice
    QCheckBox* CheckBox2;            // go to the top after every search
    QCheckBox* CheckBox_Otmz;
    QCheckBox* CheckBox_RicA1;       // letters and digits only
    QCheckBox* CheckBox_dpl;         // duplicates with the original
    QCheckBox* CheckBoxRisultati;    // "Visualizza Risultati"
    QCheckBox* CheckBoxFoto;         // "Visualizza Foto" (archives that manage photos)
    QCheckBox* CheckBoxColori;       // "Visualizza Colori": rows in the elements' colours
    QCheckBox* CheckBoxGruppi;       // "Attiva Ricerca per Gruppi"
    QPushButton* BitBtnGruppi;       // "Gruppi" (F5)
    QPushButton* BitBtnMemorizza;    // store the configuration
    QPushButton* BitBtnCarica;       // load a configuration
    QPushButton* BitBtnTrova;        // "Trova": asks the phrase
    QPushButton* BitBtnTrova2;       // "Trova" again: continues
    QPushButton* BitBtnSeleziona;    // "Seleziona": mark or unmark every listed row
    QPushButton* BitBtnColonne;      // menu: optimise / default column widths
    QGroupBox* RadioGroup1_Attv;
    std::array<QRadioButton*, 3> AttivoButtons;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label_Tempo;
    core::TextGridView* DrawGrid1;  // its cells: SearchRowsModel over the hits

    // Set-up common to both entries, then the entry's own steps; the window is not shown.
    void Prepare(RecArchivio& archive, const std::string& title, bool singleOnly, bool offerWhole, bool offerNew,
                 bool clearSelection);
    // The search commands.
    void SearchWholeArchive();
    void SearchAmongHits();
    void ShowAll();
    void HistoryBack();
    void HistoryForward();
    // Marking and choosing.
    void ToggleRow(int row);
    void ChooseMarked();      // BitBtn3
    void ChooseAllInTable();  // BitBtn5
    void ChooseWholeArchive();
    int MarkedCount() const;
    void FillGrid(bool withActiveFilter);
    void ToggleRange(int fromRow, int toRow);  // a drag over several rows
    void MarkOrUnmarkAll();
    // Right click: the column's field becomes row 1's field; with Shift or Ctrl the text its value.
    void RightClickCell(int row, int column, Qt::KeyboardModifiers modifiers);
    // The group search: the chosen group's code, or the window's negative result.
    int RunGroupSearch();
    // Row controls: condition boxes, value boxes, table buttons, labels, menu entries, panel height.
    void RefreshRowControls();
    // The row's (0..2) value from the field's table; the table of row 1's field from the listed values.
    void PickTableValue(int row);
    void CreateFieldTable();
    // Copies a chosen picture to the photo of the current row's element.
    bool InsertPhoto();
    void ShowHelp();
    void StoreConfiguration();
    void LoadConfiguration();
    bool FindPhrase(bool ask);
    void OptimiseColumnWidths();
    void DefaultColumnWidths();
    // Change handlers of the criteria work only while the window shows (or a test drives it).
    void SetEventsOn(bool on) { m_events = on; }
    // After the modal showing: remembered options, recent values, placement and column widths.
    void FinishShowing();
    void SaveColumnWidths();
    // Painting: the background ($00BBGGRR) of a data cell, or -1 for the current row and after a
    // confirmation; the text colour, or -1 to keep the grid's.
    int CellBackground(int row, int column);
    int CellTextColour(int column) const;
    int ActiveChoice() const;
    void SetActiveChoice(int choice);
    bool GroupControlsShown() const;
    bool Confirmed() const { return m_confirmed; }
    bool NewRequested() const { return m_newRequested; }
    int Hits() const { return m_hits; }
    RecArchivio* Archive() const { return m_archive; }
    SearchOptions& Options() { return m_options; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int RowColour(int row);
    void SetRowShown(int row, bool shown);
    void RefreshHistoryButtons();
    void CollectSelection();
    void Confirm();
    void RefreshCounters();
    void RunSearch(bool wholeArchive);
    void ApplyConfiguration(const SearchConfiguration& c);
    SearchConfiguration CurrentConfiguration() const;
    void ApplyColumnWidths();
    bool IsRowMarked(int row) const;
    void SetRowMark(int row, bool marked);
    std::vector<PuntElem> HitList() const;
    // Rows of a stored search (or of the history) whose field is none of the box: the field box shows no
    // item, and the search runs nothing until the user chooses one.
    void SetMissingField(size_t row, const std::string& name);
    std::vector<std::string> MissingFieldTexts(bool shownRowsOnly) const;

    RecArchivio* m_archive = nullptr;
    SearchOptions m_options;
    int m_total = 0;
    int m_hits = 0;
    int m_historyPosition = 0;
    bool m_confirmed = false;
    bool m_newRequested = false;
    bool m_offerWhole = false;
    bool m_events = false;
    int m_loadedRecentArchive = -1;
    bool m_recentChanged = false;
    int m_kindColour = 0;
    int m_dragStartRow = -1;
    SearchRowsModel* m_rows = nullptr;           // DrawGrid1's cells: the hits, their marks and their count
    std::array<std::string, 3> m_missingFields;  // the stored name of a row whose field box is at none
};

// The one search window of the run (created on first use).
TFormRicer* FormRicer();
// The long-lived window deleted (the next use makes a new one) and its test driver removed.
void FreeSearchWindow();

bool SearchArchive(RecArchivio& archive, const std::string& title, bool singleOnly, bool offerWholeSelection,
                   bool offerNew);
void PickArchiveElement(int predefinedField, RecArchivio& archive, const std::string& preset, bool allowNew,
                        std::string& result);

// Tests drive the modal window: the hook runs instead of the event loop and returns when done.
void SetSearchWindowTestDriver(std::function<void(TFormRicer&)> driver);

}  // namespace archives
