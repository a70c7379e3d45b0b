/*
 * Builds the detail-line summary rows, totals them back from their text and saves them as a line
 * file. BuildDetailSummaryRows walks the listed document headers twice through
 * ForEachListedHeader. The first walk marks refused documents. After the lines are loaded into the
 * current line list, it drops filtered lines, optionally merges equal ones and groups the rest by
 * document. The second walk emits a row per line, each as its header is read. The current line
 * list is the shared work list: building and saving free it at the end, and DetailSummaryFilter
 * keeps its choices until ResetDetailSummaryState.
 */
#include "documents/detail_summary.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "archives/archive_model.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "documents/document_list.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"

namespace documents {

DetailFilter DetailSummaryFilter;

void ResetDetailSummaryState() { DetailSummaryFilter = DetailFilter{}; }

namespace {

// The key of a line's document: internal number, year and series.
uint64_t DocumentKeyOf(int32_t number, int32_t year, int series) {
    // The number fills the top 32 bits, the low 24 bits of the year bits 8 to 31, and the low 8
    // bits of the series bits 0 to 7. For example, number 5, year 24, series 1 gives
    // (5<<32)|(24<<8)|1 = 21474842625. Years beyond 24 bits or series beyond 255 would share keys.
    return (uint64_t(uint32_t(number)) << 32) | (uint64_t(uint32_t(year) & 0xFFFFFF) << 8) | uint64_t(series & 0xFF);
}

// A blank text yields empty, so a mark never stands alone; "*" with "12/A" gives "* 12/A", and an
// empty mark leaves the text as it is.
std::string Marked(const std::string& mark, const std::string& text) {
    if (core::IsBlank(text)) return {};
    return mark.empty() ? text : mark + " " + text;
}

bool KeepsDocument(const DetailSummaryRequest& request, const DetailFilter& filter) {
    // Reads CurrentDocumentHeader, so it holds only inside a ForEachListedHeader callback, after
    // that entry's header was read; a work type or phase of 0 or less filters nothing.
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    return MatchHeaderText(request.searchText, CountQuestionLabels(), request.nameOnly) &&
           (!filter.recipient ||
            MatchDetailText(filter.recipientText, h.DestFattNom1, filter.recipientStarts, filter.recipientContains)) &&
           (request.workType <= 0 || request.workType == h.TipoLavDoc) &&
           (request.phase <= 0 || request.phase == h.NumFaseDoc) &&
           core::PassesFlagFilter(request.phaseEndFilter, h.FaseDocFineOk) &&
           core::PassesFlagFilter(request.eInvoiceFilter, h.FatturaPaOk) && core::IsDocumentAccessAllowed();
}

bool KeepsLine(const Rec_DettFatt2v& l, const DetailFilter& filter, int amountFilter) {
    if (filter.code && !MatchDetailText(filter.codeText, l.CODART, filter.codeStarts, filter.codeContains)) return false;
    if (filter.description &&
        !MatchDetailText(filter.descriptionText, l.DSCR, filter.descriptionStarts, filter.descriptionContains))
        return false;
    // The amount uses the raw price, before any line or header discount; amountFilter 1 keeps
    // non-zero amounts, 2 keeps zero ones, any other value keeps all.
    const double amount = l.QTA1 * l.PRZ;
    if (amountFilter == 1) return core::IsNonZero(amount);
    if (amountFilter == 2) return core::IsZero(amount);
    return true;
}

// With article field 48, SetWeightFormatCode runs before WeightFormatCode is read (comma
// operator); otherwise the code is 17.
int WeightCode() { return ArticlesHaveField(48) ? (SetWeightFormatCode(), WeightFormatCode) : 17; }

}  // namespace

bool MatchDetailText(const std::string& filter, const std::string& value, bool startsWith, bool contains) {
    // The cut comes before upper-casing, and the filter is compared as given, so only an
    // upper-case filter can match: "AB" against "abc" with startsWith gives "ab", then "AB", which
    // is equal.
    std::string v = startsWith ? value.substr(0, std::min(value.size(), filter.size())) : value;
    v = core::UpperText(v);
    if (contains) return !filter.empty() && v.find(filter) != std::string::npos;
    return v == filter;
}

std::vector<std::string> DetailSummaryHeaders(bool extraFields) {
    // The order follows DetailColumn, entries 0 to 9, with the weights at 10 and 11.
    std::vector<std::string> headers = {"Progr", "N.",   "Doc.",   "Data",   "Cod.Artc.",
                                        "Descrizione", "Q.t\xE0", "Nome", "Prezzo", "Importo"};
    if (extraFields) {
        headers.push_back("Peso Unit.");
        headers.push_back("Peso Tot.");
    }
    return headers;
}

std::vector<DetailRow> BuildDetailSummaryRows(DetailSummaryRequest& request, const DetailFilter& filter,
                                              int amountFilter) {
    // Documents the filters refuse are marked so that no later step reads them. An archive that could not be
    // read (the user gave up waiting for it) leaves nothing to list: no row is shown without it.
    const bool marked = ForEachListedHeader(
        request.list, request.firstYear, request.lastYear, request.seriesLetters, [&](DocumentListEntry& e, int32_t, int) {
            if (KeepsDocument(request, filter)) return;
            // Both records are set to NoRecord, so neither the header nor the lines of a refused
            // document are read again.
            e.HeaderRecord = NoRecord;
            e.FirstLineRecord = NoRecord;
        });
    // On either failure the partly loaded work list is freed before returning nothing.
    if (!marked || !LoadLinesOfDocumentList(request.list, request.firstYear, request.lastYear, request.seriesLetters)) {
        FreeDocumentLines();
        return {};
    }
    if (filter.code || filter.description || amountFilter != 0) {
        for (ARTC* node = CurrentDocumentLines; node;) {
            // The successor is taken before DeleteDocumentLine, so the walk never follows the
            // removed node.
            ARTC* next = node->Pasucc;
            if (!KeepsLine(node->REC, filter, amountFilter)) DeleteDocumentLine(node);
            node = next;
        }
    }
    if (filter.grouping) {
        // LineMergeKeyLength is shared; it is set to the partial length, or 0, just for this merge
        // and then restored.
        const int kept = LineMergeKeyLength;
        LineMergeKeyLength = filter.partial ? filter.partialLength : 0;
        MergeEqualDocumentLines(false, false);
        LineMergeKeyLength = kept;
    } else {
        // Clears the merge marks on the lines when no merge runs.
        ClearLineMergeMarks();
    }

    // Lines of each document, in list order: a document's rows are written when its header is read.
    std::unordered_map<uint64_t, std::vector<ARTC*>> linesOf;
    for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc)
        linesOf[DocumentKeyOf(node->ecNdoc, node->ecAnno, int(node->Peso3))].push_back(node);

    // Codes are cut only when grouping by a positive partial length.
    const bool shortenCodes = filter.grouping && filter.partial && filter.partialLength > 0;
    const int columns = filter.extraFields ? DetailColumnCountWithWeights : DetailColumnCount;
    // Worked out once, before the walk, and not per row.
    const int weightCode = filter.extraFields ? WeightCode() : 17;
    std::vector<DetailRow> rows;
    const bool whole = ForEachListedHeader(request.list, request.firstYear, request.lastYear, request.seriesLetters, [&](DocumentListEntry& e, int32_t year, int series) {
        // The second walk also skips documents that are not live or whose access is refused; a
        // document with no kept lines gives no row.
        if (!IsLiveDocument() || !core::IsDocumentAccessAllowed()) return;
        const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        const auto found = linesOf.find(DocumentKeyOf(e.NumDoc, year, series));
        if (found == linesOf.end()) return;
        // A saved line as its document worked it out: the header discounts its settings put in the lines,
        // its decimals (the settings it keeps; today's for a document of an earlier version).
        const TotalsSettings settings = CurrentTotalsSettings();
        // The price takes the line discounts, then the header factor: with PRZ 10, a line factor
        // of 0.9 and f of 0.95, the price is 8.55.
        const double f = HeaderDiscountFactor(h, false, settings);
        const std::string numberText = GetDocumentNumberText() + "/" + std::string(1, GetSeriesLetterOf(series));
        const std::string date = core::FormatDateDMY(h.DGG, h.DMM, h.DAA);
        for (ARTC* node : found->second) {
            const Rec_DettFatt2v& l = node->REC;
            // Rows of merged lines carry "*" in the document, date, name, price and total-weight
            // cells.
            const std::string mark = filter.grouping && node->ArtcRaggrOk ? "*" : "";
            const double price = l.PRZ * DiscountFactor(l.SC1, l.SC2, l.SC_3) * f;
            DetailRow row(static_cast<size_t>(columns));
            // The number cell starts with "N." when grouping and with "*" otherwise.
            row[DcNumber] = (filter.grouping ? "N." : "*") + core::IntToTextBlankZero(node->ecNdoc);
            row[DcDocument] = Marked(mark, numberText);
            row[DcDate] = Marked(mark, date);
            row[DcCode] = shortenCodes ? core::ShortenWithEllipsis(l.CODART, filter.partialLength) : l.CODART;
            row[DcDescription] = l.DSCR;
            row[DcQuantity] = core::FormatNumber(settings.quantityFormatCode, true, l.QTA1);
            row[DcName] = Marked(mark, h.DestFattNom1);
            row[DcPrice] = Marked(mark, core::FormatNumber(settings.priceFormatCode, true, price));
            // When grouping, the amount cell stays empty; ComputeDetailTotals then writes its
            // notice instead of a sum.
            if (!filter.grouping) row[DcAmount] = core::FormatNumber(settings.amountFormatCode, true, l.QTA1 * price);
            if (filter.extraFields) {
                // The weight the line's totals took (its article's when it was typed), not the archive's now.
                const double weight = LineArticleFigures(*node).weight;
                row[DcUnitWeight] = core::FormatNumber(weightCode, true, weight);
                // A "*" here is later stripped by ComputeDetailTotals, which then marks the weight
                // total approximate.
                row[DcTotalWeight] = Marked(mark, core::FormatNumber(weightCode, true, weight * l.QTA1));
            }
            rows.push_back(std::move(row));
        }
    });
    FreeDocumentLines();
    // A walk that did not finish gives no rows at all, rather than a partial list.
    if (!whole) rows.clear();
    return rows;
}

int LastFilledDetailRow(const std::vector<DetailRow>& rows) {
    // Scans backwards and returns a count, not an index: with 5 rows whose last two are blank in
    // these columns, the result is 3.
    for (int r = int(rows.size()); r >= 1; --r) {
        const DetailRow& row = rows[size_t(r - 1)];
        if (!core::IsBlank(row[DcNumber]) || !core::IsBlank(row[DcDocument]) || !core::IsBlank(row[DcDate])) return r;
    }
    return 0;
}

DetailTotalsText ComputeDetailTotals(const std::vector<DetailRow>& rows, bool grouping, bool extraFields) {
    double quantity = 0, amount = 0, weight = 0;
    bool failed = false, approximate = false;
    const int last = LastFilledDetailRow(rows);
    for (int r = 0; r < last; ++r) {
        const DetailRow& row = rows[size_t(r)];
        quantity += core::TextToFloatChecked(row[DcQuantity], core::QuantityFormatCode, failed);
        amount += core::TextToFloatChecked(row[DcAmount], core::DocumentTotalsFormatCode, failed);
        if (extraFields && row.size() > DcTotalWeight) {
            // The cell is copied so its leading "*" can be dropped before parsing.
            std::string cell = row[DcTotalWeight];
            if (!cell.empty() && cell[0] == '*') {
                approximate = true;
                cell = cell.substr(1);
            }
            weight += core::TextToFloatChecked(cell, 17, failed);
        }
    }
    DetailTotalsText text;
    text.quantity = "Totale quantit\xE0 " + core::FormatNumber(core::QuantityFormatCode, false, quantity);
    text.amount = grouping ? "* Dati raggruppati, risultano approssimativi"
                           : "Totale Importo  " + core::FormatNumber(core::DocumentTotalsFormatCode, false, amount);
    if (extraFields)
        text.weight = "Peso totale   " + std::string(approximate ? "*" : "") +
                      core::FormatNumber(ArticlesHaveField(48) ? WeightCode() : 17, false, weight);
    return text;
}

bool SaveDetailRowsAsItemList(const std::vector<DetailRow>& rows, const std::string& path) {
    // The current line list becomes the work list for the file, so whatever it held is freed
    // first.
    FreeDocumentLines();
    bool failed = false;
    const int last = LastFilledDetailRow(rows);
    for (int r = 0; r < last; ++r) {
        const DetailRow& row = rows[size_t(r)];
        // Rows without an article code give no line.
        if (core::IsBlank(row[DcCode])) continue;
        ARTC* node = new ARTC;
        InitDocumentLine(*node);
        Rec_DettFatt2v& l = node->REC;
        l.CODART = row[DcCode];
        l.DSCR = row[DcDescription];
        l.QTA1 = core::TextToFloatChecked(row[DcQuantity], core::QuantityFormatCode, failed);
        // The "*" of merged rows becomes a space so that a price like "* 8,55" can still be
        // parsed.
        l.PRZ = core::TextToFloatChecked(core::ReplaceChar(row[DcPrice], '*', ' '), core::SalePriceFormatCode, failed);
        node->Importo3 = l.PRZ * l.QTA1;
        // Tax rate, cost, product codes, unit and the six extra columns come from the article
        // found by the code; otherwise they take the default VAT rate, zeros and an empty unit.
        if (SelectArticleByAnyCode(l.CODART)) {
            archives::ELEM* article = archives::ArticlesArchive->PElemtr;
            l.IVA3 = GetArticleFieldValue(article, 5);
            l.CstUlt = GetArticleFieldValue(article, 28);
            l.CodProd0 = int32_t(std::lround(GetArticleFieldValue(article, 16)));
            l.CodProd1 = int32_t(std::lround(GetArticleFieldValue(article, 17)));
            l.CodProd2 = int32_t(std::lround(GetArticleFieldValue(article, 18)));
            l.CodProd3 = int32_t(std::lround(GetArticleFieldValue(article, 19)));
            l.UM3 = ArticleFieldText(article, 4);
            for (int i = 0; i < 6; ++i) l.ColAgg[size_t(i)] = ArticleFieldText(article, 73 + i);
        } else {
            l.IVA3 = core::DefaultVatRate;
            l.CstUlt = 0;
            l.CodProd0 = l.CodProd1 = l.CodProd2 = l.CodProd3 = 0;
            l.UM3.clear();
        }
        AppendDocumentLine(node);
    }
    // Any unreadable cell is reported once, after all rows.
    core::ReportNumberError(failed, "");
    const bool written = SaveLinesToFile(path, false);
    // The work list is freed whether or not the write succeeded.
    FreeDocumentLines();
    return written;
}

}  // namespace documents
