#pragma once
// What a document summary lists: the range by internal number or by date, the years, the series,
// the printed, e-invoice and work-phase filters, the search text and whether the detail lines are
// wanted. The parameters window only shows these; the rules that turn its state into the choice,
// the proposed range and the named configuration files ("~17") are here.
#include <cstdint>
#include <string>

namespace documents {

struct SummaryParameters {
    int32_t firstNumber = 1;
    int32_t lastNumber = 99999999;
    int32_t firstDateKey = 1;  // DateKey values (day + 31 x month + 372 x year)
    int32_t lastDateKey = 99999999;
    int printedFilter = 0;  // tri-state filters: 0 all, 1 only marked, 2 only unmarked
    int transferredFilter = 0;
    int unloadedFilter = 0;
    int32_t firstYear = 0;
    int32_t lastYear = 0;
    int eInvoiceFilter = 0;
    int workType = 0;
    int phase = 0;
    int phaseEndFilter = 0;
    std::string searchText;  // trimmed and upper-cased; empty: no text filter
    std::string seriesLetters;
    bool detail = false;
    bool nameOnly = false;  // the text filter compares only the recipient name
    bool spare = false;
};

enum class SummaryRange { All, ByNumber, ByDate };

// The state of the parameters window when "OK" is pressed.
struct SummaryParameterChoice {
    SummaryRange range = SummaryRange::All;
    int seriesIndex = 0;
    int32_t year = 0;  // the year field (`CurrentDocumentYear`)
    int32_t fromNumber = 1, toNumber = 1;
    int32_t fromDay = 1, fromMonth = 1, fromYear = 0;
    int32_t toDay = 1, toMonth = 1, toYear = 0;
    int printedItem = 0;
    bool eInvoiceVisible = false;
    int eInvoiceItem = 0;
    bool phaseBoxVisibleAndTicked = false;
    std::string workTypeText, phaseText;
    int phaseEndItem = 0;
    bool containsTicked = false;
    std::string searchText;
    bool detailVisibleAndTicked = false;
    // "su qualsiasi dato": ticked, the search text is looked for in every header text; unticked, in
    // the recipient's name only.
    bool anyDataVisible = false;
    bool anyDataTicked = false;
};

// The choice as the summary uses it. False for an inverted range ("Intervallo errato" is for the
// caller to show; the summary then lists nothing).
bool BuildSummaryParameters(const SummaryParameterChoice& choice, SummaryParameters& out);

// "da N." proposed for an archive whose last document is lastNumber: 1, or in the plain summary
// without a search text the last `proposedCount` documents (a negative count -c: from number c).
int32_t ProposeSummaryFirstNumber(int mode, bool searchTicked, int32_t lastNumber, int proposedCount);
// The quick ranges " 1 ", " 10 ", " 30 ", " 100 ", " 300 ": the last n documents.
int32_t LastDocumentsFirstNumber(int32_t lastNumber, int n);
// Quarter k (1..4) of a year: first and last day and month.
void QuarterRange(int k, int32_t& fromDay, int32_t& fromMonth, int32_t& toDay, int32_t& toMonth);

// ---- Named configurations ("~17"): 86 lines, the marker on the last.
inline constexpr const char* SummaryConfigurationExtension = "~17";
inline constexpr const char* SummaryConfigurationMarker = "ScNfilVx9Ukj";
constexpr int SummaryConfigurationLines = 86;

struct SummaryConfiguration {
    bool anyData = false;   // "su qualsiasi dato"
    bool contains = false;  // "che contengono:"
    bool detail = false;    // "Elenca anche il dettaglio dei documenti"
    std::string text;
    int32_t fromDate = 0, toDate = 0;  // day numbers of the date values
    bool all = true, byNumber = false, byDate = false;
    int eInvoiceItem = 0;
    int printedItem = 0;
    int seriesItem = 0;
    int32_t fromNumber = 1;
    int32_t toNumber = 1;  // written, never read back: the "to" number keeps the archive's proposal
    int32_t year = 0;
    std::string workType, phase;
    int phaseEndItem = 0;
};

// Whole file through a temporary file. False after a failure, told naming the file and the cause.
[[nodiscard]] bool WriteSummaryConfiguration(const std::string& path, const SummaryConfiguration& configuration);
// False when the file cannot be opened (logged, "CaricaDa"; nothing read). A short file keeps what it
// holds; unreadable numbers are read as 0 and reported once with the file name.
bool ReadSummaryConfiguration(const std::string& path, SummaryConfiguration& configuration);

}  // namespace documents
