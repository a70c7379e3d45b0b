#include "documents/summary_parameters.h"

#include <algorithm>
#include <vector>

#include "core/param_files.h"
#include "core/settings_save.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace documents {

namespace {

// Upper bound of an open range, the same as the defaults in SummaryParameters.
constexpr int32_t kNoLimit = 99999999;

// Written as "1" or "0"; on reading, any text other than "0" counts as true.
std::string Flag(bool value) { return value ? "1" : "0"; }

}  // namespace

bool BuildSummaryParameters(const SummaryParameterChoice& choice, SummaryParameters& out) {
    // The series index becomes one letter, e.g. 2 gives "C"; an out-of-range index picks the first
    // or the last series.
    out.seriesLetters = std::string(1, char('A' + std::clamp(choice.seriesIndex, 0, SeriesMax - 1)));
    out.firstNumber = 1;
    out.lastNumber = kNoLimit;
    out.firstDateKey = 1;
    out.lastDateKey = kNoLimit;
    out.firstYear = out.lastYear = choice.year;
    switch (choice.range) {
    case SummaryRange::All: break;
    case SummaryRange::ByNumber:
        out.firstNumber = choice.fromNumber;
        out.lastNumber = choice.toNumber;
        break;
    case SummaryRange::ByDate:
        // A date range may span several years.
        out.firstDateKey = core::DateKey(choice.fromDay, choice.fromMonth, choice.fromYear);
        out.lastDateKey = core::DateKey(choice.toDay, choice.toMonth, choice.toYear);
        out.firstYear = choice.fromYear;
        out.lastYear = choice.toYear;
        // Side effect: a date range makes its first year the shared current document year.
        CurrentDocumentYear = choice.fromYear;
        break;
    }
    out.printedFilter = choice.printedItem;
    out.transferredFilter = out.unloadedFilter = 0;
    // A hidden e-invoice control gives 0, the "all" value of the tri-state filters.
    out.eInvoiceFilter = choice.eInvoiceVisible ? choice.eInvoiceItem : 0;
    if (choice.phaseBoxVisibleAndTicked) {
        out.workType = core::TextToIntOrWarn(choice.workTypeText);
        out.phase = core::TextToIntOrWarn(choice.phaseText);
        out.phaseEndFilter = choice.phaseEndItem;
    } else {
        out.workType = out.phase = out.phaseEndFilter = 0;
    }
    out.searchText = choice.containsTicked ? core::TrimUpper(choice.searchText) : std::string();
    out.detail = choice.detailVisibleAndTicked;
    out.spare = false;
    // Only a shown but unticked box limits the search to the name; a hidden box searches every
    // header text.
    out.nameOnly = choice.anyDataVisible && !choice.anyDataTicked;
    // Out is filled either way; false only for an inverted range, e.g. numbers 10 to 5.
    return out.lastNumber >= out.firstNumber && out.lastDateKey >= out.firstDateKey;
}

int32_t ProposeSummaryFirstNumber(int mode, bool searchTicked, int32_t lastNumber, int proposedCount) {
    // Only mode 1 without a search text and with a nonzero count proposes anything other than 1.
    if (mode != 1 || searchTicked || proposedCount == 0) return 1;
    const int32_t last = std::max(lastNumber, 1);
    // A negative count -c starts at number c, e.g. -5 with last 20 gives 5, kept within 1..last.
    if (proposedCount < 0) return std::clamp<int32_t>(-proposedCount, 1, last);
    // The last proposedCount documents, e.g. last 20 and count 10 give 11; count 30 gives -9,
    // clamped to 1. A lastNumber of 0 acts as 1.
    return std::clamp<int32_t>(last - proposedCount + 1, 1, last);
}

// E.g. last 50 and n 10 give 41; never below 1.
int32_t LastDocumentsFirstNumber(int32_t lastNumber, int n) { return std::max(lastNumber - n + 1, 1); }

void QuarterRange(int k, int32_t& fromDay, int32_t& fromMonth, int32_t& toDay, int32_t& toMonth) {
    k = std::clamp(k, 1, 4);
    fromDay = 1;
    // k=2 gives months 4 to 6 ending on day 30; quarters 1 and 4 end on day 31 (March, December).
    fromMonth = 3 * (k - 1) + 1;
    toMonth = 3 * k;
    toDay = (k == 1 || k == 4) ? 31 : 30;
}

bool WriteSummaryConfiguration(const std::string& path, const SummaryConfiguration& c) {
    std::vector<std::string> lines = {
        Flag(c.anyData),                                        // 1
        Flag(c.contains),                                       // 2
        Flag(c.detail),                                         // 3
        "0",                                                    // 4
        core::CleanText(c.text),                                // 5
        std::to_string(c.fromDate),                             // 6
        std::to_string(c.toDate),                               // 7
        "0", "0",                                               // 8, 9
        Flag(c.all), Flag(c.byNumber), Flag(c.byDate),          // 10..12
        "0", "0",                                               // 13, 14
        std::to_string(c.eInvoiceItem),                         // 15
        std::to_string(c.printedItem),                          // 16
        "0",                                                    // 17
        std::to_string(c.seriesItem),                           // 18
        "0",                                                    // 19
        std::to_string(c.fromNumber),                           // 20
        std::to_string(c.toNumber),                             // 21
        std::to_string(c.year),                                 // 22
        core::CleanText(c.workType),                            // 23
        core::CleanText(c.phase),                               // 24
        std::to_string(c.phaseEndItem),                         // 25
    };
    lines.resize(SummaryConfigurationLines - 1);  // 26..85 empty
    lines.push_back(SummaryConfigurationMarker);   // 86
    return core::SaveSettingsText(path, core::JoinSettingsLines(lines), "Configurazione non salvata");
}

bool ReadSummaryConfiguration(const std::string& path, SummaryConfiguration& c) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(platform::FindPathCaseInsensitive(path), lines)) {
        core::CheckReadResult(core::IoFileNotFound, "CaricaDa");
        return false;
    }
    bool failed = false;
    // n is 1-based; a line past the end of a short file leaves its field unchanged.
    auto line = [&](int n, auto&& apply) {
        if (n <= int(lines.size())) apply(core::TrimBlanks(lines[size_t(n - 1)]));
    };
    auto flag = [&](int n, bool& value) { line(n, [&](const std::string& t) { value = t != "0"; }); };
    auto number = [&](int n, auto& value) {
        // Any unreadable number sets the shared flag, reported once after all fields are read.
        line(n, [&](const std::string& t) { value = core::TextToIntChecked(t, failed); });
    };
    auto text = [&](int n, std::string& value) { line(n, [&](const std::string& t) { value = core::CleanText(t); }); };
    flag(1, c.anyData);
    flag(2, c.contains);
    flag(3, c.detail);
    text(5, c.text);
    number(6, c.fromDate);
    number(7, c.toDate);
    flag(10, c.all);
    flag(11, c.byNumber);
    flag(12, c.byDate);
    number(15, c.eInvoiceItem);
    number(16, c.printedItem);
    number(18, c.seriesItem);
    number(20, c.fromNumber);
    number(22, c.year);
    text(23, c.workType);
    text(24, c.phase);
    number(25, c.phaseEndItem);
    core::ReportNumberError(failed, path);
    // True even after number errors; only a file that cannot be opened gives false.
    return true;
}

}  // namespace documents
