#pragma once
// "Dati dettaglio documento": page 3 of the document editing session. The user types the document
// lines into a 24-column grid; below it the tabs "Totali", "Vari", "Scadenze", "Testata 2" and
// "Parametri" show the totals while typing, the totals lock and rounding, the instalments, the
// questions and the options. The grid is the working copy of the lines while the session runs; the
// line list is rebuilt from it whenever the totals are computed in full and when the session saves.
//
// The window's parts: this file (the window and its commands), tform_mfat3_grid.cpp (the line grid), one file a tab
// (_totals, _various, _due_dates, _questions for "Testata 2", _parameters), _list (the lines in the summary grid),
// shared pieces in tform_mfat3_parts.h.
//
// It serves one document after another: PrepareLinesWindow resets what the last one left (the grid opens at its
// first column, titles shown, scrolled only as far as its current row needs). Typing starts at the first column of
// the user's order (kFirstTypedColumn; the description in the installed order), never at the code column wherever it
// stands. The long description ("Lunga") takes back only the rows it wrote, marked in the hidden column
// LineGridContinuationColumn; a row the user typed under a line is a line of its own, and "OK" on the text as it
// opened changes nothing; a document read back has no marks. Ticking "Fattura Elettronica" names every answer the
// save will empty (the header's three, the second header's or "Testata 2"'s) before the tick is kept.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/window_base.h"
#include "documents/current_document.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QToolBar;
class QToolButton;

namespace archives {
struct ELEM;
}

namespace documents {

struct QuickTotals;

class RadioGroupBox;

// How a line's VAT code is chosen, said where it is typed: under the grid while the caret is in the VAT
// column, and on the column's title.
inline constexpr const char* kVatCellHint = "IVA: doppio clic sulla cella per la Tabella IVA";
inline constexpr const char* kVatColumnHint =
    "Codice IVA della riga: l'aliquota (22, 10, 5, 4) o il codice di un'operazione senza IVA, negativo "
    "(-4 esente art. 10, -1 esclusa art. 15, ...), con la sua natura. Doppio clic sulla cella: la Tabella IVA, "
    "da cui si sceglie con OK.";

class TFormMfat3 : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormMfat3(QWidget* parent = nullptr);

    // ---- Grid and lines
    std::string Cell(int row, int lineColumn) const;
    void SetCell(int row, int lineColumn, const std::string& text);
    int LastUsedLineRow() const;
    // Shows the four-code message and returns true when the grid's lines need a fifth VAT code.
    bool ReportTooManyVatCodesInGrid() const;
    // The texts of a row as its line will store them (code, description, unit, extra columns).
    Rec_DettFatt2v RowTexts(int row) const;
    // A row (every used row when 0; with onlyCopied the rows "Copia" takes) whose texts its record cannot
    // hold whole: the message naming the row and the text, the cursor on that text, and true.
    bool ReportLineTextExcessInGrid(int onlyRow = 0, bool onlyCopied = false);
    // Some row holds a mark in the "Copia" column: "Copia" takes only the marked rows.
    bool AnyRowMarkedForCopy() const;
    void PrepareLineGridRows(int lines);
    void SetupLineGridHeader();
    void RenumberRows();
    void LineListToGrid(bool full);
    void GridToLineList(bool onlyMarked);
    void ReadLinesGrid();
    void CommitLineCell(int row, int gridColumn);
    void UpdateLineAmount(int row);
    void AmountToPriceOrDiscount(int row);
    void QuantityDiscountBrackets(int row);
    void QuantityThresholdDiscount(int row);
    void PriceFromArticle(int row);
    // The article's price for a line from the header's price list; with `asked` the client's own
    // price list and the promotional price may replace it.
    double ArticlePriceForLine(archives::ELEM* article, bool asked = false);
    void CreateArticleFromLine(int row);
    // "Trova" (from the start, asking the phrase) and "Trova succ." (after the last hit).
    bool FindInLines(bool fromStart);
    // The "Testata 2" tab: questions 4..33 of the header.
    void FillLinesQuestionGrid();
    void ReadLinesQuestionGrid();
    // The tab's questions, each with the answer shown beside it.
    std::vector<std::pair<std::string, std::string>> LinesQuestionAnswers() const;
    void PickLinesQuestionAnswer();
    void SetDefaultLinesQuestions();
    void RefreshQuestionsFromPrintModel();
    void EditLinesParameters();
    // Label83_sc: the due-date code's comment in its table, else the code described in words.
    void ShowDueDateCodeName();
    void InsertEmptyLine();
    void DeleteLine();
    void ClearLineGrid();
    void SortLines(int column);
    void EditLongLineDescription(bool fromTable, const std::string& text);
    void ShowDescriptionLength();
    void MarkNewArticles(bool fromCommand, bool create);
    void SizeLineGridColumns(bool force);
    void LoadCounterpartVatSetting();

    // ---- Totals, due dates, special lines
    QuickTotals QuickTotalsFromGrid();
    void ShowTotalsAndRowInfo(bool recompute);
    void ShowRowInfo();
    // The current row's article: its notes (once per article) and the packages label.
    void ShowArticleNotesAndPackages(int row, archives::ELEM* article);
    void ApplyTotalsLockLabels();
    void FillRoundingGrid();
    void ReadRoundingGrid();
    void ApplyRounding();
    void ComputeInstalments(bool refreshDates, bool force);
    void LoadDueDates(const std::string& text);
    std::string SerializeDueDateGrid() const;
    void UpdateInstalmentBase(double total);
    void ApplyVatFirstBox();
    void ApplyCalcButton();
    void AssignDocumentTotal();
    void ToggleGiftMark();
    void InvertQuantities();

    // ---- Window state and commands
    void PrepareWindow();
    void RefreshLinesCaption();
    void ApplyLinesEditableState();
    void RefreshAttachmentButtons();
    void LeaveWith(int delta);
    void CopyLinesToFile(bool append);
    void PasteLinesFromFile();
    void PrintDraft();
    void AttachFileToDocument();
    void DetachFileFromDocument();
    void UnlockDocument();
    void CalculatorForCell();
    // "Log Documenti" (log) and "Storico del Dettaglio Documento": reserved commands, after the
    // administrator's password.
    void ShowDocumentLogOrHistory(bool log);
    void PickDescriptionFromTable();
    std::string AttachedFilePath() const;
    std::string EarlierPdfPath() const;

    int CurrentRow() const;
    int CurrentGridColumn() const;
    void SetCurrentCell(int row, int gridColumn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    friend void ShowLinesPage(int32_t& page, bool hasQuestions, bool questionsInLines);
    friend void RecomputeDueDatesIfAllowed();

    // The tabs below the grid, each built with its controls and their events.
    QWidget* BuildTotalsTab();
    QWidget* BuildVariousTab();
    QWidget* BuildDueDatesTab();
    QWidget* BuildQuestionsTab();
    QWidget* BuildParametersTab();
    double Number(const std::string& text, int typeCode, bool& failed) const;
    int LineColumnAt(int gridColumn) const;
    void MoveAfterEnter(int row, int gridColumn);
    void ShowTotalsNow();
    // The header's totals lock as the "Blocca i Totali" and "+0.01 su IVA" boxes choose it.
    void ReadTotalsLockBoxes();
    void BuildMenus();
    // A cell's text as the line will store it: code and description upper-cased when
    // "Trasforma in maiuscolo codice e descrizione digitata" is ticked.
    std::string AsStored(int lineColumn, const std::string& text) const;
    // Every used row's code and description shown as they will be stored.
    void ShowCodesAsStored();
    // The editor's lines cut into rows of at most `width` characters (one text, or one per line when
    // the lines are kept apart).
    std::vector<std::string> WrappedDescriptionPieces(const std::vector<std::string>& lines, int width) const;
    void WrapDescriptionIntoRows(const std::vector<std::string>& pieces, bool fromSingleRow);
    // A row the long description wrote under the line above it (LineGridContinuationColumn).
    bool IsContinuationRow(int row) const;

    // The controls stay the window's own: tests and help pages find them by their object names.
    // Line grid and its tabs.
    QTableWidget* JvSg;
    QTabWidget* PageControl1;
    // "Totali"
    QLabel *Label5, *Label6, *Label7, *Label8, *Label17, *Label18, *Label53_RitAcc;
    // The document's total as the page's "TOTALE DOCUMENTO"; Label7 is what is paid, shown with its own
    // caption only when something is kept from the total (withholding, split payment, a deducted fund).
    QLabel *Label_TotDoc, *Label_NettoCap;
    // The taxable amounts at no rate (exempt, not taxable), apart from "Imponibile" and under their natures
    // as the page's VAT summary gives them ("N4"); shown only when there are some.
    QLabel *Label_EsenteCap, *Label_Esente;
    QLabel *Label9, *Label10, *Label11, *Label12, *Label64, *Label69;
    QCheckBox* CheckBox_Iva;
    // "Vari"
    QGroupBox* GroupBox_Tot;
    QCheckBox* CheckBox_blocca;
    QCheckBox* CheckBox_1c;
    QLineEdit *Edit5_imp, *Edit6_iva, *Edit7_tot;
    QLabel* Label52_bloc;
    QTableWidget* JvSg_Arrot;
    QLabel* Label_ArrtoTot;
    QLineEdit* Edit_ArrtoTot;
    RadioGroupBox* RadioGroup_Ordina;
    QCheckBox* CheckBox_Crescente;
    QPushButton* Button_Ordina;
    QGroupBox* GroupBox5;
    // "Scadenze"
    QLineEdit* Edit1;
    QPushButton* Button_TabScad;
    QLabel* Label83_sc;
    QLabel* Label78t2;
    RadioGroupBox* RadioGroup_Rate;
    QPushButton* Button_Calcola;
    QCheckBox* CheckBox_IvaPrimaRata;
    QCheckBox* CheckBox_BloccaScad;
    QTableWidget* JvSg_scad;
    // "Testata 2"
    QWidget* TabSheet_Test2;
    QTableWidget* JvSg_Dom;
    QWidget* Panel_Test2;
    QPushButton *Button_ModDom, *Button_DefDom, *Button_TabDom;
    // "Parametri"
    QCheckBox* CheckBox_ModImp;
    QRadioButton* RadioButton_ModImpPr;
    QRadioButton* RadioButton_ModImpSc;
    QCheckBox* CheckBox_Maiusc;
    QCheckBox* CheckBox_CalTot;
    QCheckBox* CheckBox_Nascondi;
    QTextBrowser* RichEdit_Parametri;  // the information page of the option under the mouse
    // Buttons.
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6, *Button_Test2, *Button_FtPa;
    QLabel* Panel_Reso;
    QLabel* Label_PrezziIva;  // "Prezzi IVA esclusa" or "Prezzi IVA compresa": how the prices are read
    // Menus and tool bar.
    QMenuBar* MainMenu1;
    QToolBar* ToolBar1;
    QMenu* PopupMenu1;
    QAction *SalvaNuovo1, *SalvaAltroBollettario1, *LogDocumenti1, *StoricoDettaglio1, *SbloccaDocumento1;
    QAction *SegnaTogliOmaggio1, *AnagraficaCliente1, *DigitaFinoA1, *FileCollegato1, *PdfPrecedente1;
    QAction *AssegnaTotale1, *N5;
    QToolButton *ToolButton_Sblocca, *ToolButton_Omg, *ToolButton_Tot, *ToolButton_Anag, *ToolButton_Stampa;
    QPushButton *Button_Vedi, *Button_DocPdf, *Button_Allegato;

    std::string m_lastNotesArticle;
    bool m_updatingGrid = false;
    // A new document's lines: the grid is shown from its first column with the titles, whatever the last
    // document left it scrolled to.
    bool m_showGridFromStart = false;
};

// The one instance, created at the first use and kept for the whole run.
TFormMfat3* FormMfat3();
// The long-lived window deleted (the next use makes a new one) and its test driver removed.
void FreeLinesWindow();

// Once per editing session, before the page loop.
void PrepareLinesWindow();
// Shows the window modally; adds `LinesPageAction` to page when it is not 0.
void ShowLinesPage(int32_t& page, bool hasQuestions, bool questionsInLines);
// The session's uses of the grid (the window need not be on screen).
void LineListToGrid(bool full);
void GridToLineList(bool onlyMarked);
void ReadLinesGrid();
void RecomputeDueDatesIfAllowed();
void LoadCounterpartVatSetting();
// Questions 4..33 in the lines window's own "Testata 2" tab.
void FillLinesQuestionGrid();
void ReadLinesQuestionGrid();
// The lines of the current document in an outside grid (the document summary): with
// withDocumentColumns the document number and year of each line first, else the row number.
void ListDocumentLines(QTableWidget* grid, bool withDocumentColumns, bool sales, bool seriesAlways);
// The grid property that tells ListDocumentLines the grid's columns are sized already (it sizes them to
// their contents the first time it fills the grid, and sets the property).
inline constexpr const char* kLinesColumnsSized = "linesColumnsSized";
// Colours and alignment of that grid: font colour of a column, background of a cell, right-aligned.
int32_t LinesListHelper1(int column);
int32_t LinesListHelper2(int column, int row);
bool LinesListHelper3(int column);

// Tests drive the modal window: the driver runs instead of the user's session; a button it clicks
// leaves the window as the user's click would.
void SetMfat3TestDriver(std::function<void(TFormMfat3&)> driver);

}  // namespace documents
