#pragma once
// "Parametri di Stampa" of the tabular grid print: the grid as an editable table, the columns, fonts,
// margins, interline, orientation, copies, a heading and final notes, totals with a rounding per
// column; outputs to the preview, the printer or a PDF as often as wanted until closed. The settings of
// each calling screen live in its ".Dst" file; any set can be stored under a name ("~16").
#include <QDialog>
#include <QImage>
#include <string>

#include "printing/grid_data.h"
#include "printing/tabular_print.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace core {
class RadioGroup;
}

namespace printing {

class TFormAntStGrf : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormAntStGrf(QWidget* parent = nullptr);

    // The caller's grid into the visible grid (in the stored column order when asked) and the lists.
    void FillFromCaller(const QTableWidget* grid);
    // Settings and options into the controls, and back.
    void ShowSettings(const TabularPrintSettingsRecord& settings, const TabularPrintOptions& options);
    void TakeSettings(TabularPrintSettingsRecord& settings, TabularPrintOptions& options) const;
    // The " Dati da stampare " ticks as a mask by caller column.
    std::string PrintMask() const;

    // The outputs. Each takes the controls first; the visible grid receives the totals row.
    void Preview();
    void Print();
    void SavePdf();
    void Export();
    void InsertRow();
    void DeleteRow();
    void InsertCompanyHeading();
    void StoreNamedConfig();
    void LoadNamedConfig();
    void SaveDefaultConfig();

    // Call data.
    std::string configPath;
    int callerColumns = 0;
    TabularPrintJob job;
    QImage previewBitmap;

    QTabWidget* PageControl1;
    // "Parametri"
    QSpinBox* SpinEdit2;  // "Margine Sx"
    QSpinBox* SpinEdit3;  // "Margine Dx"
    QSpinBox* SpinEdit4;  // "Margine Superiore"
    QSpinBox* SpinEdit5;  // "Margine Inferiore"
    QSpinBox* SpinEdit1;  // "N. copie"
    QFrame* Panel6;       // "Colore delle linee"
    QComboBox* ComboBox2;  // "Interlinea"
    QSpinBox* SpinEdit6;  // "Spazio fra i blocchi"
    QSpinBox* SpinEdit8;  // "Aumento/riduzione carattere di stampa"
    core::RadioGroup* RadioGroup3;  // " Orientamento foglio Anteprima "
    QSlider* TrackBar1;   // "Ingrandimento anteprima"
    QCheckBox* CheckBox6;  // "Stampa griglia"
    QCheckBox* CheckBox7;  // "Media colonne"
    QSpinBox* SpinEdit_MaxCar;  // "Max car. colonna"
    QCheckBox* CheckBox_Tg;     // "Taglia"
    QCheckBox* CheckBox_tc;     // "Tronca dati"
    QCheckBox* CheckBox_mnc;    // "Modifica dati prima riga/colonna"
    QCheckBox* CheckBox_Rin;    // "Rinumera"
    QCheckBox* CheckBox_OrdCol;  // "Mantieni l'ordine delle colonne"
    QGroupBox* GroupDati;       // " Dati da stampare "
    QListWidget* CheckListBox1;
    QPushButton* Button1;  // "Seleziona tutti"
    QPushButton* Button2;  // "Deseleziona tutti"
    QLineEdit* Edit1;      // "Titolo"
    QPushButton* BitBtn6;  // data font
    core::RadioGroup* RadioGroup_TpSt;  // " Prossima stampa "
    QPushButton* BitBtn1;  // "Anteprima"
    QPushButton* BitBtn2;  // "Stampa"
    QPushButton* BitBtn_Pdf;  // "PDF ->"
    QPushButton* Button_ApriPdf;
    QPushButton* Button_exp;  // "Esporta"
    QPushButton* BitBtn_Chiudi;  // "Chiudi"
    QPushButton* Button4;  // "Salva in Default"
    QPushButton* JvXPButton5;  // store a named configuration
    QPushButton* JvXPButton6;  // load a named configuration
    QPushButton* Button3;  // "Come Stampante" (hidden)
    // " Dati "
    QTableWidget* StringGridVis;
    QPushButton* Button_InsRiga;
    QPushButton* Button_Canc;
    QPushButton* Button_Ordina;
    // "Intestazione"
    QCheckBox* CheckBox2;  // "Stampare "
    QCheckBox* CheckBox3;  // "su ogni inizio pag."
    QCheckBox* CheckBox4;  // "con bordo"
    QCheckBox* CheckBox8;  // "Salva Intestazione"
    QPlainTextEdit* MemoIniz1;
    QPlainTextEdit* MemoIniz2;
    QPushButton* BitBtn5;  // "Carattere"
    QPushButton* JvXPButton1;  // "Ins. Intestazione"
    QPushButton* JvXPButton2;  // "Cancella Int."
    QPushButton* JvXPButton4;  // "Cancella Dati"
    // "Note finali"
    QCheckBox* CheckBox1;  // "Stampare"
    QCheckBox* CheckBox5;  // "con bordo"
    QCheckBox* CheckBox9;  // "Salva Note finali"
    QPlainTextEdit* MemoFine1;
    QPlainTextEdit* MemoFine2;
    QPushButton* BitBtn4;  // "Carattere"
    QPushButton* JvXPButton3;  // "Cancella Int."
    QPushButton* JvXPButton7;  // "Cancella Dati"
    // "Totali"
    QCheckBox* CheckBox_StTot;  // "Stampare i Totali "
    QLineEdit* Edit_Tot;
    QSpinBox* SpinEdit_ColTot;  // "sulla colonna"
    QListWidget* CheckListBox2;  // " Colonne su cui calcolare i totali "
    QPushButton* Button5;
    QPushButton* Button6;
    QTableWidget* StringGrid_ArrTot;  // "Arrotondamento sui totali colonna"

private:
    // The controls into the job (settings, options, masks, visible grid), and the grid back afterwards.
    bool PrepareJob();
    void AfterOutput();
    void RefreshVisibility();
    void Renumber();
    // The grid row of the totals row an earlier output added; -1 when there is none.
    int TotalsGridRow() const;
    void SetFixedCells();
    void RefreshRoundingGrid();
    void ChooseFont(TabularFont& font);
    double m_interline = 1.5;
    int32_t m_lineColour = 32768;
    TabularFont m_dataFont, m_headingFont, m_notesFont;
    std::vector<int> m_roundingCodes;
    std::string m_columnOrder;
};

// The tabular print of the caller's grid (see TabularPrintJob for the numbering). headingMode and
// notesMode: 3 keeps "Stampare ", otherwise it is set exactly for 2; 1 and up load text buffer 49 (50).
// orientation 0 or 1 replaces the configured one. The mask returns with the columns chosen.
void PrintGridTabular(QTableWidget* grid, int lastRow, int lastBodyRow, int headingMode, int notesMode,
                      int orientation, const ColumnSet& leftAligned, std::string& mask, const std::string& configName,
                      const std::string& title, const std::string& pdfName, bool directPdf);

// Hands the rendered preview pages to the page preview window.
void ShowTabularPreview(const QImage& bitmap);

}  // namespace printing
