#pragma once
// The document summary: one row per stored document of a type (numbers, date, recipient, amounts,
// payment, due dates, e-invoice state), filtered by the summary parameters, totalled and analysed by
// month, quarter or half-year, sorted, grouped by recipient and thinned row by row. The window shows
// the rows of a `DocumentSummary` and calls these routines for every command.
//
// The rules of the summaries live in the documents engine and the windows only show rows and call them:
// summary_parameters.h (the parameters' choice, the proposed range, the "~17" configuration files), this file (collect,
// filter, write one row per document, totals, the analysis by period, sort, group, hide, rewrite a row; the header
// changes made from the list, each behind the right to modify documents and logged), detail_summary.h, line_history.h.
// Unless a text filter or the e-invoice list needs the whole header, each listed header is decoded only as far as its
// rows read it (DecodeSummaryHeaderFields); a stream held by its first chunk is read in place, the rows' amounts are
// written through one number buffer into their cells, and the collection reads each key without its filler text
// (DecodeKeyRecordForList). Windows: TFormRiepDt (AskSummaryParameters), TFormRiepil (RunSummaryGrid), TFormRpDettRic
// and TFormRiepDett (ShowDetailSummary), TFormStorDett (ShowLineHistory); RunDocumentSummary is the main menu's entry.
// bench/summary_bench.cpp times the computation and the window's first opening against the reading of the same keys and
// headers.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "documents/current_document.h"
#include "documents/summary_parameters.h"
#include "platform/large_pages.h"

namespace documents {

// Summary modes.
constexpr int SummaryPlainMode = 1;
constexpr int SummaryEInvoiceMode = 3;

// Fixed columns of the summary grid.
enum SummaryColumn {
    ScRowNumber = 0,
    ScDocument = 1,  // internal number
    ScDate = 2,
    ScPrintedNumber = 3,
    ScState = 4,  // "St/Xml"
    ScName = 7,
    ScTaxable = 8,
    ScTax = 9,
    ScTotal = 10,
    ScFirstOptional = 11,
};

// The marker of concluded work phases in the state column.
inline constexpr const char* ConcludedPhasesMarker = "FC";

// Where each optional column stands (-1 when absent) and the headers of all columns.
struct SummaryColumns {
    bool extra = false;
    bool payment = false;
    bool withholding = false;
    bool conai = false;
    bool destination = false;
    int destName = -1, destAddress = -1, destCity = -1;
    int vatNumber = -1, fiscalCode = -1;
    std::array<int, 3> answers{-1, -1, -1};           // the three question (or e-invoice) columns
    std::array<int, 3> answerQuestions{-1, -1, -1};   // slot (0-based) of each column's question
    int docKind = -1;
    int paymentKind = -1, paymentDate = -1, paymentAmount = -1, balance = -1;
    int withholdingAmount = -1, contribution = -1;
    int conaiAmount = -1;
    int dueDates = -1;
    int count = ScFirstOptional;
    std::vector<std::string> headers;

    bool IsNumeric(int column) const;
    bool IsDate(int column) const { return column == ScDate || (column >= 0 && column == paymentDate); }
    // Columns summed by the totals and when rows are grouped.
    std::vector<int> AmountColumns() const;
};

// Lays out the columns for the current type and mode (the type's parameters loaded). The withholding and
// contribution columns stand where today's setting has them, or where a listed document holds such amounts
// (`withholdingListed`): a document saved with a withholding shows it whatever the setting says now.
SummaryColumns LayoutSummaryColumns(int mode, bool extraColumns, bool withholdingListed = false);

struct SummaryTotals {
    double taxable = 0, tax = 0, total = 0, withholding = 0, contribution = 0;
    std::array<double, 12> monthTaxable{}, monthTax{}, monthTotal{};
};

// Services of the e-invoicing subsystem that the summary reads; left empty, the columns stay empty.
struct SummaryServiceHooks {
    // For the header currently loaded: phases done, XML file name, signed XML file name ("|"-list).
    std::function<std::string()> GetEInvoiceLifecycleStatus;
};
extern SummaryServiceHooks SummaryServices;

class DocumentSummary {
public:
    DocumentSummary(int type, int mode, SummaryParameters parameters);
    ~DocumentSummary();
    DocumentSummary(const DocumentSummary&) = delete;
    DocumentSummary& operator=(const DocumentSummary&) = delete;

    int Type() const { return m_type; }
    int Mode() const { return m_mode; }
    const SummaryParameters& Parameters() const { return m_parameters; }

    // Collects the documents of the parameters' ranges (the key files only). False when an archive could not
    // be locked (the user gave up waiting for it): the list is not whole, and nothing may be shown of it.
    [[nodiscard]] bool Collect();
    // "Rivisualizza": the range's last number grows to the last existing document when it was lower
    // (documents added meanwhile), then the documents are collected and listed again. False as Collect and
    // Fill are.
    [[nodiscard]] bool Reload(bool extraColumns);
    // Takes over a list collected by the caller (freed with the summary).
    void AdoptList(DocumentListEntry* list);
    DocumentListEntry*& List() { return m_list; }

    void Layout(bool extraColumns, bool withholdingListed = false);
    const SummaryColumns& Columns() const { return m_columns; }

    // Reads the header of every listed document and writes the rows of those that pass the filters. False
    // when an archive could not be locked: the rows are not whole.
    [[nodiscard]] bool Fill();
    // The cells of a row as the grid shows them, data rows only (grid row r is Row(r - 1)): Columns().count
    // cells, the row-number cell left empty.
    const std::string* Row(int index) const { return m_cells.data() + size_t(index) * Width(); }
    int RowCount() const { return Width() ? int(m_cells.size() / Width()) : 0; }
    const std::string& Cell(int gridRow, int column) const;
    // Set when Fill wrote at least one row.
    bool Listed() const { return m_listed; }
    // A listed document had no tax: "Riepiloga solo doc. con imposta <> 0" is worth offering.
    bool ZeroTaxSeen() const { return m_zeroTaxSeen; }
    void SetTaxOnly(bool on) { m_taxOnly = on; }
    bool TaxOnly() const { return m_taxOnly; }
    // Rows stand for one document each (false after grouping).
    bool OneDocumentRows() const { return m_oneDocumentRows; }

    // Totals of the rows and the monthly sums; false when an amount or a date could not be read.
    bool ComputeTotals();
    const SummaryTotals& Totals() const { return m_totals; }
    // "Totali:  Imp ... IVA ... Tot ..." with withholding and contribution when not blank.
    std::string TotalsLine(const std::string& contributionCaption) const;
    // The lines that follow the printed list: an empty line, "Totali: ", the captions (while rows are
    // one document each) and the three totals, each right-aligned in a fifth of the line after an
    // empty fifth.
    std::vector<std::string> TotalsPrintLines(int lineLength) const;
    // The analysis grid: a header row and the rows "Imponibile", "Imposta", "Netto a pagare";
    // values 0 "parziali", 1 "medi", 2 "cumulativi"; period 0 month, 1 quarter, 2 half-year.
    std::vector<std::vector<std::string>> Analysis(int values, int period) const;

    // The internal number and year of a row that stands for one document; 0 otherwise.
    int32_t RowDocumentNumber(int gridRow) const;
    int32_t RowYear(int gridRow) const;
    // The last row whose "Doc.", "data" or "Fatt" cell is not blank.
    int LastFilledRow() const;

    // Sorts the rows by a column; the column sorted last sorts the other way. False when nothing
    // happened (no rows, a column outside the grid, or declined through the callback).
    bool Sort(int column, const std::function<bool(int rowCount)>& skipLongSort);
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_descending; }

    // Removes a row; the rows below move up.
    void HideRow(int gridRow);
    // Merges the rows of the same recipient name into the first one.
    void Group();
    // Reads the document of the row again (the document's number and year) and rewrites its row;
    // false when it was deleted meanwhile (its row is then removed).
    bool RewriteRow(int gridRow);

private:
    void FillRow(std::string* row) const;
    std::string* MutableRow(size_t index) { return m_cells.data() + index * Width(); }
    // The cells of a row: one for each column laid out.
    size_t Width() const { return size_t(m_columns.count); }
    bool PassesFilters() const;
    // How many texts of each header's stream the rows read (WholeListedHeader: the whole header).
    int HeaderTextsRead() const;

    int m_type;
    int m_mode;
    SummaryParameters m_parameters;
    DocumentListEntry* m_list = nullptr;
    SummaryColumns m_columns;
    // The rows' cells one row after the other, Width() to a row: one block for thousands of rows
    // rather than a block per row.
    // On large pages filled at once: a year of fifty thousand documents takes some 40 MB of cells, fresh at
    // every computation. On 4 KB pages, even filled in one call, writing the rows took three times as long
    // on a virtual machine (some 3.5 against 1.2 us a document, a fault per page met); a large page is one
    // fault for 512 of them.
    using Cells = std::vector<std::string, platform::LargeFilledTableAllocator<std::string>>;
    Cells m_cells;
    bool m_listed = false;
    bool m_zeroTaxSeen = false;
    bool m_withholdingSeen = false;  // a listed row holds a withholding or a contribution
    bool m_taxOnly = false;
    bool m_oneDocumentRows = true;
    SummaryTotals m_totals;
    int m_sortColumn = -1;
    bool m_descending = false;
};

// The window title by mode (and e-invoice step) for the current type, without the series suffix.
std::string SummaryTitle(int mode, int eInvoiceStep);
// The help page of the summary (and of its parameters window) by mode for the current type.
std::string SummaryHelpTopic(int mode);

// The state-column text of the header currently loaded.
std::string SummaryStateText();
// The work-phase caption of a state text: the concluded-phases notice, or the work type's and the
// phase's names looked up by the caller (lookUp(table, code) gives the table comment).
std::string SummaryPhaseCaption(const std::string& stateText,
                                const std::function<std::string(const std::string& table, int code)>& lookUp);

// Header changes made from the summary on the document of `CurrentDocumentNumber` and
// `CurrentDocumentYear` of the current archive. Each needs the right to modify documents of the type
// (asked first), loads the header, lets `pick` choose the new value (false: nothing changes), saves
// the header and logs the change. True when the header was saved.
bool ChangeSummaryWorkType(const std::function<bool(int& workType)>& pick);
bool ChangeSummaryPhase(const std::function<bool(int workType, int& phase)>& pick);
bool ConcludeSummaryPhases();
// The e-invoice life-cycle step of the archiving list, which stores the document's life-cycle data:
// the same right and log around `edit` (true when it stored).
bool EditSummaryLifecycle(const std::function<bool()>& edit);

}  // namespace documents
