#pragma once
// The document summary window: the listed documents of one type, one row per document, with the
// lines of the current row below; the totals page with the analysis by period; the commands that
// open, print, sort, group and thin the list. The rows are those of a `DocumentSummary`; every
// command calls its routine and shows the rows again.
//
// Beyond the computation the window's time hardly grows with the rows: its grid answers from the summary's cells
// (SummaryRowsModel), the grids take their widths within the show itself (doItemsLayout, then the scroll bars'
// queued show-or-hide delivered) so the first frame is the settled one, its pages are core::TabPages, its controls
// stand on a core::SchemeBody, it fills its own background in bands of 64 rows (paintEvent), and the current row's
// lines go into a quiet grid (ListDocumentLines). bench/summary_bench.cpp times the computation and the window until
// painted against the reading of the same keys and headers. The e-invoice state comes through
// documents::SummaryServices.GetEInvoiceLifecycleStatus; "Archiviazione" opens einvoice::EditEInvoiceLifecycle and
// the signature launcher comes through EditorOutputs.OpenSignSendLauncher. The windows print by copying their grid
// into the print grid (printing::CopyGridForPrint, TextPrintGrid).
#include <functional>
#include <string>

#include "core/ui/text_grid.h"
#include "core/ui/window_base.h"
#include "documents/document_summary.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;

namespace core {
class RadioGroup;
class TextGridView;
}

namespace documents {

class ClickLabel;
class SummaryRowsModel;

class TFormRiepil : public core::WindowDialog {
    Q_OBJECT
public:
    TFormRiepil(DocumentSummary& summary, QWidget* parent = nullptr);

    QTabWidget* PageControl1;  // "Documenti", "Totali"
    QWidget* TabSheet_Doc;
    QWidget* TabSheet_Tot;
    QSplitter* Splitter1;
    core::TextGridView* JvSg;  // the documents: the summary's rows through SummaryRowsModel
    QTableWidget* JvSg2;  // "Dettaglio": the lines of the current row
    QTableWidget* JvSg3;  // the analysis
    ClickLabel* Label26a;  // the totals line below the grid
    QLabel* Label_Fase;    // the work phase of the current row
    // Page "Totali".
    QLabel *Label_Imp, *Label_Iva, *Label_Tot, *Label_RitCap, *Label_Rit, *Label_ContrCap, *Label_Contr;
    QListWidget* CheckListBox1_st;  // "Stampare:"
    QCheckBox* CheckBox_StTot;      // "Stampa Totali"
    core::RadioGroup* RadioGroup_Val;   // " valori "
    core::RadioGroup* RadioGroup_Per;   // " divisi per ... "
    QPushButton* Button_StAn;          // "Stampa Analisi"
    // Options.
    QCheckBox* CheckBox_Nasc;  // "Nascondi righe aggiuntive"
    QCheckBox* CheckBox_Auto;  // "Modifica larghezza colonne in modo automatico"
    // Commands.
    QPushButton *Button_Vis, *Button_StDoc, *Button_Riv, *Button_Nasc, *Button_cl;
    QPushButton *Button_Pec, *Button_Firma, *Button_Arch;
    QPushButton *Button_StRiep, *Button_Nuovo, *Button_Lav, *Button_Fase, *Button_Fine;
    QPushButton *Button_Ordina, *Button_Ragg, *Button_Imposta, *Button_trov, *Button_succ;
    QPushButton *Button_Calc, *Button_Larg, *Button_Ev, *SpeedButton5, *BitBtn_Chiudi;

    DocumentSummary& Summary() { return m_summary; }
    // The documents read again into the rows, and the rows into the grid.
    bool FillRows();
    // The rows of the summary into the grid (after every change of the rows).
    void ShowRows();
    // Totals into the labels, the totals line and the analysis grid.
    void ShowTotals();
    void RefreshSelection();
    // The commands.
    void RunRowAction(QPushButton* command);
    void Reload();
    void SortRows();
    void HideCurrentRow();
    void GroupRows();
    void ListTaxOnly();
    void PrintSummary();
    void PrintAnalysis();
    void NewDocument();
    void SizeColumns();
    int CurrentRow() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

private:
    void Build();
    void LayoutColumns();
    void FillPrintChecks(const std::string& columns);
    void UpdateButtons();
    void OfferTaxOnly();
    bool OneDocumentRow(int row) const;
    bool SelectRowDocument(int row);
    void AfterRowChanged(int row, bool refill);
    std::string ColumnsPlacementName() const;

    DocumentSummary& m_summary;
    SummaryRowsModel* m_rows = nullptr;  // JvSg's cells
    int32_t m_listedNumber = 0, m_listedYear = 0;
    bool m_hideExtraShown = false;
    bool m_shownOnce = false;
    std::string m_helpTopic;
};

// The summary window on the documents the summary collected; returns when the window closes.
void RunSummaryGrid(DocumentSummary& summary);

// Tests drive the modal window: the driver runs instead of the user's session.
void SetRiepilTestDriver(std::function<void(TFormRiepil&)> driver);

// The window opened and filled on the documents of the parameters (and closed at once), as the user
// opens it: the documents collected, the window made, filled, shown and painted. `painted`, when
// given, is called as soon as the window was painted, before it closes. Returns the number of rows.
// For the benchmark of the summary's opening.
int MeasureSummaryWindowOpening(int type, const SummaryParameters& parameters,
                                const std::function<void()>& painted = {});

}  // namespace documents
