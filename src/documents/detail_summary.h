#pragma once
// The detail-line summary: the lines of many documents, one row per line with the document's number,
// date and recipient, narrowed by article code, description, recipient and amount, optionally with
// equal articles merged, totalled, and saved as an item list (".Laa") that a document can paste.
#include <cstdint>
#include <string>
#include <vector>

#include "documents/current_document.h"

namespace documents {

// Columns of the detail grid; with the extra fields two weight columns follow.
enum DetailColumn {
    DcRowNumber = 0,
    DcNumber = 1,
    DcDocument = 2,
    DcDate = 3,
    DcCode = 4,
    DcDescription = 5,
    DcQuantity = 6,
    DcName = 7,
    DcPrice = 8,
    DcAmount = 9,
    DcUnitWeight = 10,
    DcTotalWeight = 11,
};
constexpr int DetailColumnCount = 10;
constexpr int DetailColumnCountWithWeights = 12;

// The filter window's choices, kept for the program run.
struct DetailFilter {
    bool code = false;
    std::string codeText;
    bool codeStarts = false, codeContains = false;
    bool description = false;
    std::string descriptionText;
    bool descriptionStarts = false, descriptionContains = false;
    bool recipient = false;
    std::string recipientText;
    bool recipientStarts = false, recipientContains = false;
    bool grouping = false;
    bool partial = false;
    int partialLength = 0;
    bool partialStored = false;  // a partial length was chosen once in this run
    bool extraFields = false;
};
extern DetailFilter DetailSummaryFilter;
void ResetDetailSummaryState();

// With startsWith the value is first cut to the filter's length; the value is upper-cased; with
// contains: whether the filter occurs in it (an empty filter occurs nowhere), else whether they are
// equal.
bool MatchDetailText(const std::string& filter, const std::string& value, bool startsWith, bool contains);

// What the document summary hands over.
struct DetailSummaryRequest {
    std::string searchText;
    DocumentListEntry* list = nullptr;  // entries of refused documents are marked so nothing reads them
    int32_t firstYear = 0, lastYear = 0;
    int eInvoiceFilter = 0, workType = 0, phase = 0, phaseEndFilter = 0;
    int nameOnly = 0;  // 1: the text filter compares only the recipient name
    std::string seriesLetters;
};

using DetailRow = std::vector<std::string>;

std::vector<std::string> DetailSummaryHeaders(bool extraFields);
// The rows of every line of the listed documents that pass the filters (amountFilter 0 any, 1 amount
// not zero, 2 amount zero). Uses the current line list as its work list and frees it. None when an archive
// could not be locked (the user gave up waiting for it).
std::vector<DetailRow> BuildDetailSummaryRows(DetailSummaryRequest& request, const DetailFilter& filter,
                                              int amountFilter);

struct DetailTotalsText {
    std::string quantity;  // "Totale quantità " + sum
    std::string amount;    // "Totale Importo  " + sum, or the grouping notice
    std::string weight;    // "Peso totale   " + sum with the extra fields, else empty
};
// The last row with text in the number, document or date column.
int LastFilledDetailRow(const std::vector<DetailRow>& rows);
DetailTotalsText ComputeDetailTotals(const std::vector<DetailRow>& rows, bool grouping, bool extraFields);

// "Copia su": the coded rows as item-list lines written to path (380 bytes each); cells that do not
// read as numbers count as 0 and are reported once. True when a line was written.
bool SaveDetailRowsAsItemList(const std::vector<DetailRow>& rows, const std::string& path);

}  // namespace documents
