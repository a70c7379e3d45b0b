#include "documents/line_editing.h"

#include "platform/file_find.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/field_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "documents/line_articles.h"
#include "documents/document_types.h"
#include "platform/whole_file.h"

namespace documents {

std::array<int, LineColumnMax + 1> LineColumnPositions{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                       11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
int& LineColumnCode = LineColumnPositions[1];
int LineColumnTotal = LineColumnMax;

int TypeUpToColumn = 5;
bool LinesTotalsDirty = false;
int LineInfoRow = 0;
bool CurrentLineArticleKnown = false;
std::string CurrentLineArticleRecord;
double CounterpartForcedVat = 0;
bool CostColumnClear = false;
int LineTextWidth = 60;
double QuickTaxable = 0, QuickVat = 0, QuickDiscounts = 0, QuickNotSubject = 0, QuickWithholding = 0;
double InstalmentBaseTotal = 0;
bool VatCentAdjust = false;
bool KeepLineBreaks = false;


void ApplyLineColumnOrder() {
    for (int i = 1; i <= LineColumnMax; ++i) {
        LineColumnPositions[static_cast<size_t>(i)] = core::GetLineColumnPosition(
            static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(LineColumnMax));
    }
    LineColumnTotal = LineColumnMax;
}


void ResetLineEditingState() {
    for (int i = 0; i <= LineColumnMax; ++i) LineColumnPositions[static_cast<size_t>(i)] = i;
    LineColumnTotal = LineColumnMax;
    TypeUpToColumn = 5;
    LinesTotalsDirty = false;
    LineInfoRow = 0;
    CurrentLineArticleKnown = false;
    CurrentLineArticleRecord.clear();
    CounterpartForcedVat = 0;
    CostColumnClear = false;
    LineTextWidth = 60;
    LinesWindowShown = false;
    LinesPageAction = 0;
    ExtraHeaderDataVisible = true;
    QuickTaxable = QuickVat = QuickDiscounts = QuickNotSubject = QuickWithholding = 0;
    InstalmentBaseTotal = 0;
    VatCentAdjust = false;
    KeepLineBreaks = false;
}

bool DocumentIsEditable() { return DocumentEditable; }
bool IsDocumentModified() { return DocumentModified; }
void SetDocumentModified(bool modified) {
    DocumentModified = modified;
    OnlyEInvoiceDataModified = false;
}

archives::ELEM* FindArticleForLine(const std::string& text, int mode) {
    if (core::TrimBlanks(text).empty()) return nullptr;
    return FindArticle(text, mode);
}

std::string ArticleFieldText(archives::ELEM* article, int predefined) {
    if (!article || !archives::ArticlesArchive) return {};
    std::string text;
    archives::GetElementPredefinedFieldText(*archives::ArticlesArchive, article, predefined, text);
    return core::TrimBlanks(text);
}

namespace {
// The article a line names, as the totals look it up: by its code, or by its description when it has none.
std::string TakenFor(const Rec_DettFatt2v& line) {
    const std::string code = core::TrimBlanks(line.CODART);
    return code.empty() ? "D" + core::TrimBlanks(line.DSCR) : "C" + code;
}
}  // namespace

std::string ArticleTakenCellText(const Rec_DettFatt2v& line) {
    if (!line.ArticleTaken) return {};
    // Written and read back exactly, whatever the locale.
    char text[80];
    char* end = std::to_chars(text, text + 39, line.ArticleTaken->charge).ptr;
    *end++ = ';';
    end = std::to_chars(end, text + sizeof(text) - 1, line.ArticleTaken->weight).ptr;
    *end++ = ';';
    return std::string(text, end) + TakenFor(line);
}

void TakeArticleTakenCell(const std::string& cell, Rec_DettFatt2v& line) {
    line.ArticleTaken.reset();
    const size_t first = cell.find(';');
    const size_t second = first == std::string::npos ? first : cell.find(';', first + 1);
    if (second == std::string::npos || cell.compare(second + 1, std::string::npos, TakenFor(line)) != 0) return;
    Rec_DettFatt2v::ArticleFigures taken;
    const char* text = cell.data();
    if (std::from_chars(text, text + first, taken.charge).ec != std::errc() ||
        std::from_chars(text + first + 1, text + second, taken.weight).ec != std::errc())
        return;
    line.ArticleTaken = taken;
}

std::string CategoryValueLabel(int kind, int number) {
    std::string label;
    archives::GetCategoryValueLabel(kind, number, label);
    return label;
}

double QuantityBracketDiscount(double q, double b, int mode, const std::array<double, 4>& d) {
    if (mode == 1) {
        if (q <= b / 2) return d[0];
        if (q > b) return d[2];
        return d[1];
    }
    if (mode == 2) {
        if (q <= b / 3) return d[0];
        if (q <= 2 * b / 3) return d[1];
        if (q > b) return d[3];
        return d[2];
    }
    return q > b ? d[1] : d[0];
}

std::string ThresholdDiscount(const std::string& discounts, const std::string& thresholds, double quantity) {
    std::istringstream ds(discounts), ts(thresholds);
    std::string discount, threshold, taken;
    while (ts >> threshold) {
        if (!(ds >> discount)) break;
        taken = discount;
        double t = 0;
        core::ParseNumber(threshold, t, 26);
        if (t >= quantity) break;
    }
    return taken;
}

GiftToggleResult ToggleGiftDescription(const std::string& description, const std::string& vatText) {
    GiftToggleResult r;
    if (description.find(" - Omaggio") != std::string::npos) {
        r.description = core::ReplaceAllText(description, " - Omaggio", "");
        r.gift = false;
    } else if (description.find(" - OMAGGIO") == std::string::npos) {
        r.description = description + " - Omaggio";
        r.gift = true;
    } else {
        r.description = core::ReplaceAllText(description, " - OMAGGIO", "");
        r.gift = false;
    }
    r.vatText = vatText;
    const double v = core::TextToFloatOrWarn(vatText, core::PositivePercentFormatCode);
    if (r.gift && v > 0.1 && v < 100)
        r.vatText = core::FormatNumber(core::PositivePercentFormatCode, true, v + 100);
    else if (!r.gift && v > 100)
        r.vatText = core::FormatNumber(core::PositivePercentFormatCode, true, v - 100);
    return r;
}

std::function<void()> DueDatesFollowTotalsHook;
void DueDatesFollowTotals() {
    if (DueDatesFollowTotalsHook) DueDatesFollowTotalsHook();
}

std::string SerializeDueDates(const std::vector<InstalmentRow>& rows) {
    int n = 0;
    std::string body;
    for (const InstalmentRow& row : rows) {
        if (core::IsBlank(row.date)) continue;
        ++n;
        body += core::EncodeBarField(row.date) + core::EncodeBarField(row.amount);
    }
    if (n == 0) return {};
    return core::EncodeBarField(std::to_string(n)) + body;
}

bool ParseDueDates(const std::string& text, std::vector<InstalmentRow>& rows) {
    rows.clear();
    std::string list = text;
    bool failed = false;
    const int n = core::TextToIntChecked(core::TrimBlanks(core::PopBarField(list)), failed);
    if (failed || n < 0) return false;
    for (int i = 0; i < n; ++i) {
        InstalmentRow row;
        row.date = core::PopBarField(list);
        row.amount = core::PopBarField(list);
        rows.push_back(row);
    }
    return true;
}

std::vector<double> SpreadInstalments(int n, double one, double base, double vat, bool vatFirst, int totalsFormatCode) {
    std::vector<double> amounts;
    for (int r = 1; r <= n; ++r) {
        double amount = one;
        if (r == n) {
            amount = base - one * (r - 1);
            if (vatFirst) amount -= vat;
        }
        if (r == 1 && vatFirst) amount += vat;
        amounts.push_back(core::RoundByTypeCode(totalsFormatCode, true, amount));
    }
    return amounts;
}

bool SaveLinesToFile(const std::string& path, bool append) {
    if (path.empty() || !CurrentDocumentLines) return false;
    if (CurrentDocumentLines == CurrentDocumentLinesTail && core::IsBlank(CurrentDocumentLines->REC.DSCR)) return false;
    // A line its record cannot hold whole is refused, as the document's save refuses it: the list would
    // keep it cut, and paste it back so.
    if (ReportLineTextExcess(CurrentDocumentLines,
                             "Nella scrittura della lista " + core::GetFileNameOfPath(path) + ": ",
                             " La lista non \xE8 stata scritta."))
        return false;
    std::string block(static_cast<size_t>(CountDocumentLines()) * LineRecordSize, '\0');
    size_t offset = 0;
    for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, offset += LineRecordSize) {
        FileRec_DettFatt2v record;
        record.NREC_SUCC = 0;
        record.NumDoc = 0;
        record.Stato3 = 0;
        record.REC_F = node->REC;
        EncodeLineRecord(record, reinterpret_cast<uint8_t*>(block.data()) + offset);
    }
    const std::string found = platform::FindPathCaseInsensitive(path);
    bool ok = false;
    // Only a file known to be missing is written whole: one whose presence the system could not tell keeps
    // its lines (its opening fails, told).
    if (append && platform::FileStatus(found).Error() != ENOENT) {
        // Appended after the last whole record (a torn tail is overwritten, so the records stay
        // aligned); an existing file that cannot be opened keeps its lines.
        RecordFile file(LineRecordSize);
        int32_t first = 0;
        ok = file.OpenWrite(found, 1, false) &&
             file.Append(block.data(), static_cast<int32_t>(block.size() / LineRecordSize), first) && file.Finish();
    } else {
        ok = platform::SaveWholeFile(found, block).Ok();
    }
    if (!ok) core::ReportError("ERRORE nella scrittura del file: " + path);
    return ok;
}

bool LoadLinesFromFile(const std::string& path) {
    if (core::IsBlank(path)) return false;
    RecordFile file(LineRecordSize);
    if (!file.OpenRead(path)) return false;
    const int32_t count = file.Count();
    uint8_t buffer[LineRecordSize];
    for (int32_t r = 0; r < count && file.Read(r, buffer); ++r) {
        FileRec_DettFatt2v record;
        DecodeLineRecord(buffer, record);
        auto* node = new ARTC;
        InitDocumentLine(*node);
        node->REC = record.REC_F;
        if (!core::KeepArticleLinksOnCopy) node->REC.nRecDbase = 0;
        AppendDocumentLine(node);
    }
    return true;
}

}  // namespace documents
