#pragma once
// The search window "Ricerca": finds and picks elements of any archive. One window for the whole
// run; SearchArchive and PickArchiveElement show it modally and leave their results in the elements
// (ValidoSel, ValidoGrd) and in the archive's PElemtr.
#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "archives/archive_model.h"
#include "archives/search.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTableWidget;

namespace archives {

class TFormRicer : public QDialog {
    Q_OBJECT
public:
    explicit TFormRicer(QWidget* parent = nullptr);

    QLabel* Label8;
    QGroupBox* GroupBox2;
    std::array<QComboBox*, 3> FieldBoxes;      // ComboBoxCampo1..3
    std::array<QComboBox*, 3> ConditionBoxes;  // ComboBoxCond1..3
    std::array<QComboBox*, 3> ValueBoxes;      // ComboBoxValore1..3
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
    QCheckBox* CheckBoxRisultati;    // "Zorurozazo Risultati"
    QGroupBox* RadioGroup1_Attv;
    std::array<QRadioButton*, 3> AttivoButtons;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label_Tempo;
    QTableWidget* DrawGrid1;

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

    bool Confirmed() const { return m_confirmed; }
    bool NewRequested() const { return m_newRequested; }
    int Hits() const { return m_hits; }
    RecArchivio* Archive() const { return m_archive; }
    int HistoryPosition() const { return m_historyPosition; }
    SearchOptions& Options() { return m_options; }

private:
    void CollectSelection();
    void Confirm();
    void RefreshCounters();
    void RunSearch(bool wholeArchive);
    void ApplyConfiguration(const SearchConfiguration& c);
    SearchConfiguration CurrentConfiguration() const;
    void ApplyColumnWidths();
    PuntElem ElementOfRow(int row) const;
    std::vector<PuntElem> HitList() const;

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
};

// The one search window of the run (created on first use).
TFormRicer* FormRicer();

bool SearchArchive(RecArchivio& archive, const std::string& title, bool singleOnly, bool offerWholeSelection,
                   bool offerNew);
void PickArchiveElement(int predefinedField, RecArchivio& archive, const std::string& preset, bool allowNew,
                        std::string& result);

// Tests drive the modal window: the hook runs instead of the event loop and returns when done.
void SetSearchWindowTestDriver(std::function<void(TFormRicer&)> driver);

}  // namespace archives
