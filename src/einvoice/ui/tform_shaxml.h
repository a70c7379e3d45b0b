#pragma once
// The conservation package window: four steps, one page each. "Documenti" finds the documents of a
// year and lets the user tick those of the batch; "Rapporto di Versamento" writes the submission
// report; "Indice Pacchetto di Archiviazione" writes the index, hands it to the user's signing and
// time-stamp tools and records the time validation in every ticked document's life-cycle record;
// "Manuale di Conservazione" keeps the year's conservation manual.
//
// Its search uses documents::CollectDocuments and ForEachListedHeader (the archive's read lock per series) and asks
// each listed document's record through the life-cycle engine (GetConservationInfo, GetPurchaseConservationInfo);
// "Archivia Indice" records phase 5 with RecordTimeValidation / RecordPurchaseTimeValidation, and a record that
// cannot be saved is named among the rows not updated. The index goes to the launcher in modes 4 and 5 with its full
// path in LauncherIndexFileName; "Help/Info_Manuale_Cons.rtf" is shown while the year has no manual.
#include <functional>
#include <string>
#include <vector>

#include "core/ui/window_base.h"
#include "documents/current_document.h"
#include "einvoice/conservation.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTextEdit;

namespace einvoice {

class TFormShaXml : public core::WindowDialog {
public:
    explicit TFormShaXml(QWidget* parent = nullptr);
    ~TFormShaXml() override;

    // Documents page.
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;
    QLineEdit *Edit_Anno, *Edit_DaN, *Edit_AN;
    QCheckBox *CheckBox_Tutti, *CheckBox_Lotto, *CheckBox_SoloEl;
    QRadioButton *RadioButton_PiuBoll, *RadioButton_Boll;
    QComboBox* ComboBox_Serie;
    QGroupBox* GroupBox_Boll;
    QListWidget* CheckListBox_Boll;
    QSpinBox* SpinEdit_Lotto;
    QPushButton* Button_Ricerca;
    QLabel* Label_Avviso;
    QGroupBox *GroupBox_Doc, *GroupBox_Lista;
    QTableWidget* StringGrid1;
    QListWidget* CheckListBox1;
    // Report page.
    QPlainTextEdit* Memo_Rapporto;
    QLineEdit *Edit_Produttore, *Edit_DataCreaz, *Edit_NomeRapporto;
    QSpinBox *SpinEdit_Ora, *SpinEdit_Min;
    QPushButton *Button_DataCreaz, *Button_OraAttuale, *Button_SelRapporto, *Button_VisRapporto, *Button_CreaRapporto;
    // Index page.
    QPlainTextEdit* Memo_Indice;
    QLineEdit *Edit_NomeIndice, *Edit_DataChiusura, *Edit_Ente, *Edit_Nome, *Edit_Cognome, *Edit_FileValidazione;
    QCheckBox *CheckBox_IndiceXml, *CheckBox_Persona;
    QGroupBox* GroupBox_Agent;
    QPushButton *Button_SelIndice, *Button_VisIndice, *Button_CreaIndice, *Button_FirmaIndice, *Button_MarcaIndice,
        *Button_ArchiviaIndice;
    // Manual page.
    QGroupBox* GroupBox_Manuale;
    QTextEdit* RichEdit_Manuale;
    QPushButton *Button_ApriManuale, *Button_SalvaManuale, *Button_StampaManuale;
    QCheckBox* CheckBox_ModAnteprima;
    // Bottom bar.
    QPushButton *Button_Chiudi, *Button_Cartella, *Button_Help, *Button_Avanti;

    // The opening steps up to the showing.
    void Initialise();
    void Search();
    void WriteSubmissionReport();
    void WriteIndex();
    void ArchiveConservationIndex();
    void RefreshButtons();
    int Step() const { return m_step; }
    void GoToStep(int step);
    // Grid rows of the ticked entries, in list order.
    std::vector<int> TickedRows() const;
    int DocumentsFound() const { return m_found; }
    const std::string& CurrentManual() const { return m_manualPath; }
    // The year's manual file in the year folder.
    std::string YearManualPath() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Edits of the manual not yet saved are asked about: saved, left, or the window stays open.
    void closeEvent(QCloseEvent* event) override;

private:
    void NumberRangeAndNames(bool force = false);
    void UpdateBatchNames();
    // The batch number of a new batch: the year's next free one.
    void ProposeFreeBatch();
    void YearChanged();
    void SeriesModeChanged();
    void FillGridRow(int row, const documents::DocumentListEntry& entry);
    void ShowSearchResult();
    void FitColumns();
    std::string SearchedSeriesLetters() const;
    ConservationBatch BatchFromWindow() const;
    // Shows the lines in the page and saves them; false when the writer stopped.
    void RunWriter(bool report);
    void LoadFileIntoPage(QPlainTextEdit* page, const std::string& path, bool utf8);
    void ChooseName(QLineEdit* field, const std::string& title, const std::string& ext);
    void OpenLauncherOnIndex(int mode);
    std::string IndexPath() const;
    std::string ReportPath() const;
    void ShowManualPage();
    void LoadManual();
    void OpenManual();
    bool SaveManual();
    // The manual in the editor was changed since it was loaded or saved.
    bool ManualEdited() const;
    void PrintManual();
    void RefreshManualButtons();

    int m_step = 1;
    // The index of that name could not be written last time: the file there is an older one, which is not
    // offered for signing until an index is written or another name is given.
    bool m_indexNotWritten = false;
    documents::DocumentListEntry* m_list = nullptr;
    int m_found = 0, m_unsigned = 0, m_toConserve = 0;
    int m_gridRows = 0;
    int m_lastYear = -1, m_lastSeries = -1;
    bool m_rangeRunning = false;
    std::string m_manualPath;
    ConservationBatchNames m_names;
};

void SetShaXmlTestDriver(std::function<void(TFormShaXml&)> driver);

}  // namespace einvoice
