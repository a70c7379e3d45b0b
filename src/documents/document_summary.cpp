/*
 * Builds and maintains the grid behind the document summary, with one row of text cells per stored
 * document of the current type. LayoutSummaryColumns decides which optional columns exist and
 * where they stand. A DocumentSummary collects the key list, then reads each listed header through
 * ForEachListedHeader, filters it and writes its row into one flat cell vector of Width() cells
 * per row. The later steps (totals, the period analysis, sorting, grouping, hiding and rewriting
 * rows) all work on those text cells rather than on the headers. The free functions at the end
 * change one field of the loaded header behind the module access check, save it and log the
 * change.
 */
#include "documents/document_summary.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <unordered_map>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "core/required_hooks.h"
#include "documents/document_list.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/line_articles.h"
#include "documents/line_helpers.h"
#include "documents/lines_totals.h"
#include "documents/type_parameters.h"

namespace documents {

// Global hook table read by FillRow in e-invoice mode through core::CallRequiredHook.
SummaryServiceHooks SummaryServices;

namespace {

// Returned by Cell for any out-of-range request, so callers always get a reference that stays
// valid.
const std::string kEmpty;

// Formats with today's totals format code, not the code a document was saved under; TotalsLine,
// TotalsPrintLines and Analysis all format through it.
std::string Amount(double value) { return core::FormatNumber(core::DocumentTotalsFormatCode, true, value); }

// A blank cell counts as zero and leaves `failed` untouched, so empty optional amounts never make
// ComputeTotals report a failure.
double ReadAmount(const std::string& text, bool& failed) {
    if (core::IsBlank(text)) return 0;
    return core::TextToFloatChecked(text, core::DocumentTotalsFormatCode, failed);
}

// The internal number of a "Doc." cell: digits with the thousands separators of the number text.
int32_t DocumentNumberOfText(const std::string& text) {
    // Dots and spaces are skipped, so "12.345" gives 12345; any other character gives 0.
    std::string digits;
    for (char c : core::TrimBlanks(text)) {
        if (c == '.' || c == ' ') continue;
        // The length test runs before the digit is appended, so at most nine digits are kept and
        // std::stoi cannot overflow int32; a tenth digit gives 0.
        if (c < '0' || c > '9' || digits.size() > 8) return 0;
        digits += c;
    }
    return digits.empty() ? 0 : std::stoi(digits);
}

}  // namespace

// ---- columns

bool SummaryColumns::IsNumeric(int column) const {
    // Besides the four fixed numeric columns, only the optional amount columns laid out for this
    // summary count; absent ones are -1 and are skipped so they never match a real column.
    if (column == ScDocument || column == ScTaxable || column == ScTax || column == ScTotal) return true;
    for (int c : {paymentAmount, balance, withholdingAmount, contribution, conaiAmount})
        if (c >= 0 && c == column) return true;
    return false;
}

// Group sums these columns when it merges rows; ComputeTotals reads its own columns directly.
std::vector<int> SummaryColumns::AmountColumns() const {
    std::vector<int> columns = {ScTaxable, ScTax, ScTotal};
    for (int c : {paymentAmount, balance, withholdingAmount, contribution, conaiAmount})
        if (c >= 0) columns.push_back(c);
    return columns;
}

// The columns are appended in a fixed order after the 11 fixed ones: destination, tax ids, the
// three answer columns, document kind, payment, withholding, CONAI and due dates. Each add()
// stores the new index in its field, so a column that is not added stays -1. With no extras and no
// payment, count is 11 + 1 = 12.
SummaryColumns LayoutSummaryColumns(int mode, bool extraColumns, bool withholdingListed) {
    SummaryColumns c;
    c.extra = extraColumns;
    c.payment = DocTypeInSet({1, 5});
    // withholdingListed lets Fill force these columns when a listed document holds a withholding,
    // whatever the current setting says.
    c.withholding = c.payment && (WithholdingEnabled || withholdingListed);
    // CONAI is only laid out when the withholding columns are not, so the two never appear
    // together; ComputeTotals relies on this when it picks one contribution column.
    c.conai = !c.withholding && IsChargeModeTwo();
    c.destination = !DocTypeInSet({5, 6}) && mode != SummaryEInvoiceMode;
    c.headers = {"N.", "Doc.", "data", "Fatt", "St/Xml", "", "", "Nome", "Imponibile", "Imposta", kNetToPayCaption};
    auto add = [&](int& column, const std::string& header) {
        column = int(c.headers.size());
        c.headers.push_back(header);
    };
    if (c.extra && c.destination) {
        add(c.destName, "Nome Dest. Merce");
        add(c.destAddress, "Ind. Dest. Merce");
        add(c.destCity, "Citt\xE0 Dest. Merce");
    }
    if (c.extra) {
        add(c.vatNumber, "Partita IVA");
        add(c.fiscalCode, "Codice Fiscale");
        if (mode == SummaryEInvoiceMode) {
            const char* headers[3] = {"Fasi", "File Xml", "File Xml Firmato"};
            for (int i = 0; i < 3; ++i) add(c.answers[size_t(i)], headers[i]);
        } else {
            BuildQuestionMap(true);
            for (int i = 0; i < 3; ++i) {
                // Inactive positions still get a column, with an empty header and slot -1, so the
                // grid always has three answer columns when extras are on.
                const int question = GetQuestionAtPosition(i + 1);  // 1..33; 33 where none
                const bool active = i < ActiveQuestionCount;
                c.answerQuestions[size_t(i)] = active ? question - 1 : -1;
                add(c.answers[size_t(i)], active ? AdditionalQuestionLabels[size_t(question - 1)] : std::string());
            }
        }
        add(c.docKind, "Tipo Doc.");
    }
    if (c.payment) {
        const bool purchase = IsPurchaseDocType();
        add(c.paymentKind, purchase ? "Pagamento" : "Incasso");
        add(c.paymentDate, "data");
        add(c.paymentAmount, "Importo");
        add(c.balance, purchase ? "da Pagare" : "da Incassare");
    }
    if (c.withholding) {
        add(c.withholdingAmount, "Rit.Acc.");
        add(c.contribution, "Contrib.");
    }
    if (c.conai) add(c.conaiAmount, "CONAI");
    add(c.dueDates, "Scadenze");
    // count is taken after the last add, so Width() matches the size of headers.
    c.count = int(c.headers.size());
    return c;
}

// ---- titles

std::string SummaryTitle(int mode, int eInvoiceStep) {
    // Every mode other than e-invoice uses the type title; steps other than 1 and 2 fall to the
    // archiving title.
    if (mode != SummaryEInvoiceMode) return "Riepilogo " + GetDocumentTypeTitle();
    switch (eInvoiceStep) {
    case 1: return "Documenti in formato Elettronico da Firmare digitalmente";
    case 2: return "Documenti in formato Elettronico da inviare tramite PEC";
    default: return "Documenti in formato Elettronico da archiviare";
    }
}

std::string SummaryHelpTopic(int mode) {
    if (mode == SummaryEInvoiceMode) return "vendite\\archiviazione_fatture_pa.html";
    // Types 1 and 30 share one page; any type not listed falls to the supplier-order page.
    switch (CurrentDocumentType) {
    case 1:
    case 30: return "vendite\\riepilogo_fatture.html";
    case 2: return "vendite\\riepilogo_ddt.html";
    case 3: return "vendite\\riepilogo_ordine.html";
    case 4: return "vendite\\riepilogo_preventivi.html";
    case 5: return "acquisti\\riepilogo_fat_ac.html";
    case 6: return "acquisti\\riepilogo_ddt_ac.html";
    default: return "acquisti\\riepilogo_ordine_forn.html";
    }
}

// ---- state texts

std::string SummaryStateText() {
    // The text is built from the lowest three bits of StampatoDoc3, then an optional phase prefix,
    // then "Xml".
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    std::string text = GetOutputMarksText(h.StampatoDoc3 & 7);
    if (WorkPhasesEnabled) {
        std::string phase;
        // The concluded marker wins over any numbers; otherwise a work type gives "type-phase"
        // (type 2, phase 5 gives "2-5") and a phase alone gives just its number.
        if (h.FaseDocFineOk) phase = ConcludedPhasesMarker;
        else if (h.TipoLavDoc > 0) phase = std::to_string(h.TipoLavDoc) + "-" + std::to_string(h.NumFaseDoc);
        else if (h.NumFaseDoc > 0) phase = std::to_string(h.NumFaseDoc);
        if (!phase.empty()) text = text.empty() ? phase : phase + " " + text;
    }
    if (h.FatturaPaOk) text += text.empty() ? "Xml" : " Xml";
    return text;
}

// Parses the first word that SummaryStateText writes. "2-5" gives lookUp(GetPhaseTableName(-1), 2)
// + " - " + lookUp(GetPhaseTableName(2), 5). A word whose phase part is not all digits, such as an
// output mark, gives an empty caption.
std::string SummaryPhaseCaption(const std::string& stateText,
                                const std::function<std::string(const std::string&, int)>& lookUp) {
    const std::string word = core::GetFirstWord(core::TrimBlanks(stateText));
    if (word == ConcludedPhasesMarker) return "<<< Fasi di lavorazione concluse >>>";
    const size_t dash = word.find('-');
    int workType = 0;
    std::string phaseText = word;
    if (dash != std::string::npos) {
        workType = core::TextToIntDef(word.substr(0, dash));
        phaseText = word.substr(dash + 1);
    }
    // The emptiness test also covers a word ending in "-" and an empty state text.
    if (!core::IsAllDigits(phaseText) || phaseText.empty()) return {};
    std::string caption;
    if (dash != std::string::npos) caption = lookUp(GetPhaseTableName(-1), workType) + " - ";
    return caption + lookUp(GetPhaseTableName(workType), core::TextToIntDef(phaseText));
}

// ---- the summary

DocumentSummary::DocumentSummary(int type, int mode, SummaryParameters parameters)
    : m_type(type), m_mode(mode), m_parameters(std::move(parameters)) {}

// The summary owns m_list; copying is deleted so the list is freed only once.
DocumentSummary::~DocumentSummary() { FreeDocumentList(m_list); }

bool DocumentSummary::Collect() {
    const SummaryParameters& p = m_parameters;
    // The zero arguments and the true flag are passed as they stand.
    return CollectDocuments(m_list, p.firstNumber, p.lastNumber, p.firstDateKey, p.lastDateKey, p.printedFilter, 0,
                            0, p.firstYear, p.lastYear, p.detail, true, p.seriesLetters);
}

// Order matters: the range grows, the list is collected, the columns are laid out, the rows are
// filled and only then totalled.
bool DocumentSummary::Reload(bool extraColumns) {
    // NextDocumentId and GetProposedDocumentId can move CurrentDocumentNumber, so it is saved here
    // and restored before collecting.
    const int32_t current = CurrentDocumentNumber;
    if (NextDocumentId()) {
        const int32_t last = GetProposedDocumentId(CurrentDocumentNumber, true);
        // The last number only ever grows, so a range the user narrowed at the start is never cut
        // back.
        if (m_parameters.lastNumber < last) m_parameters.lastNumber = last;
    }
    CurrentDocumentNumber = current;
    if (!Collect()) return false;
    Layout(extraColumns);
    if (!Fill()) return false;
    // A totals failure does not make Reload return false.
    ComputeTotals();
    return true;
}

void DocumentSummary::AdoptList(DocumentListEntry* list) {
    // Any list held before is freed first, so adopting twice does not leak the earlier list.
    FreeDocumentList(m_list);
    m_list = list;
}

void DocumentSummary::Layout(bool extraColumns, bool withholdingListed) {
    // The old width and row count must be read before m_columns changes, because RowCount divides
    // the cell count by Width().
    const size_t old = Width();
    const size_t rows = size_t(RowCount());
    m_columns = LayoutSummaryColumns(m_mode, extraColumns, withholdingListed);
    const size_t width = Width();
    // With an unchanged width the cells already fit and are kept as they are.
    if (width == old) return;
    // Each row keeps its first cells and gets empty ones (or loses the last) to the new width.
    Cells cells(rows * width);
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < std::min(width, old); ++c) cells[r * width + c] = std::move(m_cells[r * old + c]);
    m_cells = std::move(cells);
}

const std::string& DocumentSummary::Cell(int gridRow, int column) const {
    // Grid rows are 1-based; row 0 is the header row of the grid.
    if (gridRow < 1 || gridRow > RowCount() || column < 0 || column >= m_columns.count) return kEmpty;
    return Row(gridRow - 1)[column];
}

// The result bounds how far each header's text stream is decoded during Fill.
int DocumentSummary::HeaderTextsRead() const {
    // The text filter looks at every text and answer, and the e-invoice state is read by another
    // subsystem from the whole header: both take it whole.
    if (!core::IsBlank(m_parameters.searchText) || m_mode == SummaryEInvoiceMode) return WholeListedHeader;
    // The header's own texts, and the stream as far as the last answer shown.
    int texts = HeaderOwnTexts;
    // Only answer columns that are laid out and map to a valid question slot extend the range. For
    // example, slot 4 raises it to HeaderAnswerText(4) + 1.
    for (size_t i = 0; i < m_columns.answers.size(); ++i) {
        const int slot = m_columns.answerQuestions[i];
        if (m_columns.answers[i] >= 0 && slot >= 0 && slot < HeaderQuestionCount)
            texts = std::max(texts, HeaderAnswerText(slot) + 1);
    }
    return texts;
}

// Filters run on the header already loaded by ForEachListedHeader. A zero filter value means "no
// filter", and the phase filters apply only while work phases are enabled.
bool DocumentSummary::PassesFilters() const {
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    const SummaryParameters& p = m_parameters;
    // Without a search text every header passes: the question labels are not counted for each row.
    if (!core::IsBlank(p.searchText) && !MatchHeaderText(p.searchText, CountQuestionLabels(), p.nameOnly ? 1 : 0))
        return false;
    if (p.eInvoiceFilter != 0 && !core::PassesFlagFilter(p.eInvoiceFilter, h.FatturaPaOk)) return false;
    if (WorkPhasesEnabled) {
        if (p.workType > 0 && p.workType != h.TipoLavDoc) return false;
        if (p.phase > 0 && p.phase != h.NumFaseDoc) return false;
        if (p.phaseEndFilter != 0 && !core::PassesFlagFilter(p.phaseEndFilter, h.FaseDocFineOk)) return false;
    }
    // With tax-only on, a document whose tax is zero is dropped, and this is checked last.
    return !m_taxOnly || core::IsNonZero(h.TOT_IMPOSTA);
}

// `row` must point at Width() cells. They are cleared first because RewriteRow reuses a row that
// already holds text.
void DocumentSummary::FillRow(std::string* row) const {
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    const SummaryColumns& c = m_columns;
    for (int i = 0; i < c.count; ++i) row[i].clear();
    // Credit notes negate every amount written below, so they subtract in the totals and in
    // grouping.
    const double sign = h.NotaCreditoOk ? -1 : 1;
    // Each text is copied once, into its cell; the amounts are written into one buffer first.
    auto set = [&](int column, std::string_view text) {
        // Absent optional columns are -1 and are skipped, so FillRow can set every column without
        // testing layout flags.
        if (column >= 0) row[size_t(column)].assign(text);
    };
    core::NumberText number;
    // The document's figures with the decimals its totals were worked out under (today's for one of an earlier
    // version, which keeps none): a setting changed after its save restates none of them.
    const std::optional<TotalsSettings>& kept = h.TotalsSettingsUsed;
    // A header with kept settings is formatted with its own code; others use today's code.
    const int32_t amountCode = kept ? kept->totalsFormatCode : core::DocumentTotalsFormatCode;
    const int separators = core::ThousandsSeparatorMode;
    auto setAmount = [&](int column, double value) {
        if (column < 0) return;
        core::FormatNumberText(number, amountCode, true, value, separators);
        row[size_t(column)].assign(number.View());
    };
    set(ScDocument, core::IntToTextBlankZero(CurrentDocumentNumber));
    set(ScDate, core::FormatDateDMY(h.DGG, h.DMM, h.DAA));
    set(ScPrintedNumber, GetDocumentNumberText());
    set(ScState, SummaryStateText());
    set(ScName, h.DestFattNom1);
    // Amounts go through one reused NumberText buffer and are then copied into the cell.
    setAmount(ScTaxable, ListedTaxable(h) * sign);
    setAmount(ScTax, h.TOT_IMPOSTA * sign);
    setAmount(ScTotal, h.TOT_FATTURA * sign);
    set(c.destName, h.DestMercNom);
    set(c.destAddress, h.DestMercInd);
    set(c.destCity, h.DestMercCit);
    set(c.vatNumber, h.PartitaIva);
    set(c.fiscalCode, h.CodiceFisc);
    // answers[0] stands for all three: they are laid out together or not at all.
    if (c.answers[0] >= 0) {
        if (m_mode == SummaryEInvoiceMode) {
            if (h.FatturaPaOk) {
                // The e-invoice status is asked for only for headers marked as XML; its first
                // three bar-separated fields fill the three columns.
                const std::string status = core::CallRequiredHook(SummaryServices.GetEInvoiceLifecycleStatus,
                                                                  "documents::SummaryServices.GetEInvoiceLifecycleStatus");
                for (int i = 0; i < 3; ++i) set(c.answers[size_t(i)], core::GetBarField(status, i));
            }
        } else {
            for (int i = 0; i < 3; ++i) {
                const int slot = c.answerQuestions[size_t(i)];
                // Slots out of the header's question range leave the cell empty.
                if (slot >= 0 && slot < HeaderQuestionCount) set(c.answers[size_t(i)], h.RISPOSTE3[size_t(slot)]);
            }
        }
    }
    if (c.docKind >= 0) {
        std::string& kind = row[size_t(c.docKind)];
        // The "D-" and "I-" prefixes are only added for types 1 and 5; NomeDoc is then appended to
        // whatever prefix was written.
        if (DocTypeInSet({1, 5})) {
            if (h.TipoDocForn2 == 10) kind = "D-";
            else if (h.TipoDocForn2 == 11) kind = "I-";
        }
        kind += h.NomeDoc;
    }
    if (c.payment) {
        set(c.paymentKind, h.TipoIncasso);
        // The payment date is shown only when a payment kind or amount exists, so a blank payment
        // does not show an empty date as a date.
        if (!core::IsBlank(h.TipoIncasso) || core::IsNonZero(h.ImpIncasso))
            set(c.paymentDate, core::FormatDateDMY(h.IncG, h.IncM, h.IncA));
        setAmount(c.paymentAmount, h.ImpIncasso * sign);
        // The balance uses absolute values and then the sign. A total of 100 with 40 paid gives
        // 60; for a credit note it gives -60.
        setAmount(c.balance, (std::abs(h.TOT_FATTURA) - std::abs(h.ImpIncasso)) * sign);
    }
    setAmount(c.withholdingAmount, h.TotaleRitAcc * sign);
    setAmount(c.contribution, h.TotaleContrb * sign);
    setAmount(c.conaiAmount, h.SPEVARIE * sign);
    set(c.dueDates, FormatDueDatesText(100));
}

// Every flag and the totals are reset, so a second Fill (through Reload or the relayout below)
// starts clean.
bool DocumentSummary::Fill() {
    m_cells.clear();
    m_listed = false;
    m_zeroTaxSeen = false;
    m_withholdingSeen = false;
    m_totals = SummaryTotals{};
    m_oneDocumentRows = true;
    size_t listed = 0;
    for (const DocumentListEntry* e = m_list; e; e = e->Next) ++listed;
    // The list is counted first so the cell block is reserved once; rows of filtered documents
    // leave the reserve unused.
    m_cells.reserve(listed * Width());
    // Only what the rows read is decoded of each header: every other field stays at its default.
    CurrentDocumentHeader = FileRec_TestFatt2v{};
    const bool whole = ForEachListedHeader(
        m_list, m_parameters.firstYear, m_parameters.lastYear, m_parameters.seriesLetters,
        [this](DocumentListEntry& e, int32_t, int) {
            // The zero-tax and withholding flags are only set for rows that pass the filters.
            if (!PassesFilters()) return;
            if (core::IsZero(CurrentDocumentHeader.REC.TOT_IMPOSTA)) m_zeroTaxSeen = true;
            if (core::IsNonZero(CurrentDocumentHeader.REC.TotaleRitAcc) ||
                core::IsNonZero(CurrentDocumentHeader.REC.TotaleContrb))
                m_withholdingSeen = true;
            // FillRow reads CurrentDocumentNumber for the "Doc." cell, so it is set before the row
            // is written.
            CurrentDocumentNumber = e.NumDoc;
            m_cells.resize(m_cells.size() + Width());
            // The new row is the last one, just added by the resize.
            FillRow(MutableRow(size_t(RowCount() - 1)));
            m_listed = true;
        },
        HeaderTextsRead());
    // The current document number is cleared so no later command acts on the last listed document
    // by accident.
    CurrentDocumentNumber = 0;
    // A document saved with a withholding shows it even where today's setting has none: the columns are laid
    // out again with it and the rows written afresh (once: they now have the columns).
    if (whole && m_withholdingSeen && m_columns.payment && !m_columns.withholding) {
        Layout(m_columns.extra, true);
        return Fill();
    }
    return whole;
}

bool DocumentSummary::RewriteRow(int gridRow) {
    // Grouped rows give number 0 and undated rows give year 0, so both are refused here.
    const int32_t number = RowDocumentNumber(gridRow);
    const int32_t year = RowYear(gridRow);
    if (number <= 0 || year <= 0) return false;
    CurrentDocumentNumber = number;
    CurrentDocumentYear = year;
    // A row that could not be read again stays as it was listed.
    if (!LoadDocumentHeader()) return false;
    // A document deleted meanwhile leaves the list; any other is shown as it is now.
    if (!IsLiveDocument() || CurrentDocumentHeader.REC.NumDoc != number) {
        // HideRow moves the rows below up, so the caller's later grid row numbers shift by one.
        HideRow(gridRow);
        return false;
    }
    // FillRow uses the current layout; the withholding relayout of Fill is not rechecked for a
    // single row.
    FillRow(MutableRow(size_t(gridRow - 1)));
    return true;
}

// ---- totals and analysis

bool DocumentSummary::ComputeTotals() {
    m_totals = SummaryTotals{};
    bool failed = false;
    // At most one of the CONAI and contribution columns exists, and its sum goes into the
    // contribution total.
    const int contribution = m_columns.conai ? m_columns.conaiAmount : m_columns.contribution;
    for (int r = 0; r < RowCount(); ++r) {
        const std::string* row = Row(r);
        // A row with blank total and taxable is skipped without counting as a failure.
        if (core::IsBlank(row[ScTotal]) && core::IsBlank(row[ScTaxable])) continue;
        const double taxable = ReadAmount(row[ScTaxable], failed);
        const double tax = ReadAmount(row[ScTax], failed);
        const double total = ReadAmount(row[ScTotal], failed);
        m_totals.taxable += taxable;
        m_totals.tax += tax;
        m_totals.total += total;
        if (m_columns.withholdingAmount >= 0)
            m_totals.withholding += ReadAmount(row[size_t(m_columns.withholdingAmount)], failed);
        if (contribution >= 0) m_totals.contribution += ReadAmount(row[size_t(contribution)], failed);
        // A grouped row has no date: it counts in the totals, not in a month.
        if (core::IsBlank(row[ScDate])) continue;
        int32_t day = 0, month = 0, year = 0;
        // A date that cannot be read still counts in the overall totals but in no month, and it
        // marks the result as failed.
        if (!core::ParseDateText(row[ScDate], day, month, year) || month < 1 || month > 12) {
            failed = true;
            continue;
        }
        // Months are 1-12 after the check, so indices 0-11 match the 12-slot arrays.
        m_totals.monthTaxable[size_t(month - 1)] += taxable;
        m_totals.monthTax[size_t(month - 1)] += tax;
        m_totals.monthTotal[size_t(month - 1)] += total;
    }
    return !failed;
}

std::string DocumentSummary::TotalsLine(const std::string& contributionCaption) const {
    const SummaryTotals& t = m_totals;
    // The last figure sums the column it is taken from, what each document leaves to pay: named as that column
    // and the page names it, never as the documents' totals.
    std::string line = "Totali:         Imp  " + Amount(t.taxable) + "         IVA  " + Amount(t.tax) + "         " +
                       kNetToPayCaption + "  " + Amount(t.total);
    const std::string withholding = Amount(t.withholding);
    // Each of the withholding and contribution parts is added only when its formatted amount text
    // is not empty.
    if (!withholding.empty()) line += "        " + core::PrefixWithSpaceIfNotBlank("Rit.d'Acc. ", withholding);
    const std::string contribution = Amount(t.contribution);
    if (!contribution.empty())
        line += "        " + core::PrefixWithSpaceIfNotBlank(contributionCaption + " ", contribution);
    return line;
}

std::vector<std::string> DocumentSummary::TotalsPrintLines(int lineLength) const {
    // Each field is a fifth of the line, at least one character; a length of 80 gives fields of
    // 16.
    const int width = std::max(lineLength / 5, 1);
    auto field = [width](const std::string& text) { return core::FitWidthRight(text, width); };
    std::vector<std::string> lines = {"", "Totali: "};
    // The captions row is dropped after grouping, while m_oneDocumentRows is false.
    if (m_oneDocumentRows) lines.push_back(field("") + field("Imponibile") + field("Imposta") + field(kNetToPayCaption));
    lines.push_back(field("") + field(Amount(m_totals.taxable)) + field(Amount(m_totals.tax)) +
                    field(Amount(m_totals.total)));
    return lines;
}

std::vector<std::vector<std::string>> DocumentSummary::Analysis(int values, int period) const {
    // Period 0 uses single months (12 columns), 1 uses quarters (4) and any other value uses
    // halves (2).
    const int months = period == 0 ? 1 : period == 1 ? 3 : 6;
    const int periods = 12 / months;
    std::vector<std::vector<std::string>> grid(4, std::vector<std::string>(size_t(periods + 1)));
    static const char* kQuarters[4] = {"I\xB0 Trim.", "II\xB0 Trim.", "III\xB0 Trim.", "IV\xB0 Trim."};
    static const char* kHalves[2] = {"I\xB0 Sem.", "II\xB0 Sem."};
    grid[1][0] = "Imponibile";
    grid[2][0] = "Imposta";
    grid[3][0] = kNetToPayCaption;
    const std::array<const std::array<double, 12>*, 3> sums = {&m_totals.monthTaxable, &m_totals.monthTax,
                                                               &m_totals.monthTotal};
    for (int k = 1; k <= periods; ++k) {
        grid[0][size_t(k)] = period == 0   ? core::GetMonthShortName(k)
                             : period == 1 ? kQuarters[k - 1]
                                           : kHalves[k - 1];
    }
    for (size_t r = 0; r < 3; ++r) {
        double running = 0;
        for (int k = 1; k <= periods; ++k) {
            double v = 0;
            for (int m = (k - 1) * months; m < k * months; ++m) v += (*sums[r])[size_t(m)];
            running += v;
            // Values 1 average the running sum over the periods so far and values 2 show it whole.
            // With quarters of 30 each, Q2 shows 30 with values 0, 30 with values 1 and 60 with
            // values 2.
            const double shown = values == 0 ? v : values == 1 ? running / k : running;
            grid[r + 1][size_t(k)] = Amount(shown);
        }
    }
    return grid;
}

// ---- rows

int32_t DocumentSummary::RowDocumentNumber(int gridRow) const {
    // After Group a row may stand for several documents, so no number is given.
    if (!m_oneDocumentRows) return 0;
    return DocumentNumberOfText(Cell(gridRow, ScDocument));
}

int32_t DocumentSummary::RowYear(int gridRow) const { return core::GetYearOfDateText(Cell(gridRow, ScDate)); }

int DocumentSummary::LastFilledRow() const {
    // The scan runs from the bottom up; trailing rows with all three cells blank are not counted.
    for (int r = RowCount(); r >= 1; --r) {
        const std::string* row = Row(r - 1);
        if (!core::IsBlank(row[ScDocument]) || !core::IsBlank(row[ScDate]) || !core::IsBlank(row[ScPrintedNumber]))
            return r;
    }
    return 0;
}

bool DocumentSummary::Sort(int column, const std::function<bool(int)>& skipLongSort) {
    const int last = LastFilledRow();
    // Column 0 (the row number) is refused, along with anything past the last column.
    if (last == 0 || column < 1 || column >= m_columns.count) return false;
    if (skipLongSort && skipLongSort(last)) return false;
    // Sorting the same column again flips the direction; a new column always starts ascending.
    m_descending = column == m_sortColumn ? !m_descending : false;
    m_sortColumn = column;
    const bool isDate = m_columns.IsDate(column);
    const bool numeric = isDate || m_columns.IsNumeric(column);
    std::vector<std::string> keys(static_cast<size_t>(last));
    for (int r = 0; r < last; ++r) {
        const std::string& cell = Row(r)[column];
        // Dates are turned into DateTextToKey35 keys and, like amounts, compared as numbers; all
        // other columns compare as text.
        keys[size_t(r)] = isDate ? std::to_string(core::DateTextToKey35(cell)) : cell;
    }
    std::vector<size_t> order(static_cast<size_t>(last));
    std::iota(order.begin(), order.end(), size_t(0));
    const bool ascending = !m_descending;
    // The stable sort keeps rows with equal keys in their current order, so sorting by a second
    // column leaves ties as the first sort put them.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return core::ShouldSortBefore(numeric, ascending, keys[a], keys[b]);
    });
    Cells sorted;
    sorted.reserve(m_cells.size());
    auto moveRow = [&](size_t i) { std::move(MutableRow(i), MutableRow(i) + Width(), std::back_inserter(sorted)); };
    for (size_t i : order) moveRow(i);
    // Rows after the last filled one stay at the end in their current order.
    for (size_t i = size_t(last); i < size_t(RowCount()); ++i) moveRow(i);
    m_cells = std::move(sorted);
    return true;
}

void DocumentSummary::HideRow(int gridRow) {
    if (gridRow < 1 || gridRow > RowCount()) return;
    // A row is Width() consecutive cells, so erasing that block moves the rows below up by one.
    const auto first = m_cells.begin() + std::ptrdiff_t(size_t(gridRow - 1) * Width());
    m_cells.erase(first, first + std::ptrdiff_t(Width()));
}

// Groups rows by recipient name. For rows A(1), B(2), A(3) the first row becomes "1+3" with summed
// amounts, row 3 is emptied and then removed, and two rows remain.
void DocumentSummary::Group() {
    const std::vector<int> amounts = m_columns.AmountColumns();
    std::unordered_map<std::string, size_t> firstOfName;
    bool failed = false;
    const size_t rows = size_t(RowCount());
    for (size_t j = 0; j < rows; ++j) {
        std::string* merged = MutableRow(j);
        // Rows with a blank name are never merged.
        if (core::IsBlank(merged[ScName])) continue;
        // emplace keeps the first row index seen for each name, and later rows of that name fold
        // into it.
        const auto [at, isFirst] = firstOfName.emplace(merged[ScName], j);
        if (isFirst) continue;
        std::string* into = MutableRow(at->second);
        for (int c : amounts)
            into[size_t(c)] = core::AddNumberTexts(into[size_t(c)], merged[size_t(c)], core::DocumentTotalsFormatCode, failed);
        into[ScDocument] += "+" + merged[ScDocument];
        // The date is cleared, so ComputeTotals counts the group in the totals but in no month.
        into[ScDate].clear();
        into[ScPrintedNumber] += "+" + merged[ScPrintedNumber];
        // Columns ScState to 6 get a "* " prefix only once, however many rows are merged.
        for (int c = ScState; c <= 6; ++c) {
            std::string& cell = into[size_t(c)];
            if (!cell.empty() && cell[0] != '*') cell = "* " + cell;
        }
        // Optional columns that are not amounts are cleared, because they no longer describe one
        // document.
        for (int c = ScFirstOptional; c < m_columns.count; ++c)
            if (std::find(amounts.begin(), amounts.end(), c) == amounts.end()) into[size_t(c)].clear();
        for (size_t c = 0; c < Width(); ++c) merged[c].clear();
    }
    // The rows left wholly empty go; the others move up in their order.
    size_t kept = 0;
    for (size_t j = 0; j < rows; ++j) {
        std::string* row = MutableRow(j);
        // Only the rows Group emptied are wholly blank, since every listed row holds at least its
        // number.
        if (std::all_of(row, row + Width(), [](const std::string& cell) { return cell.empty(); })) continue;
        if (kept != j) std::move(row, row + Width(), MutableRow(kept));
        ++kept;
    }
    m_cells.resize(kept * Width());
    // Clearing this flag makes RowDocumentNumber return 0 and drops the captions line from
    // TotalsPrintLines.
    m_oneDocumentRows = false;
}

// ---- header changes

namespace {

// With save false the change stores what it changed itself.
bool ChangeHeader(const std::function<bool(Rec_TestFatt2v&)>& change, const std::string& logText, bool save = true) {
    // The access check comes before loading, so a refused user leaves the loaded header untouched.
    if (!core::CheckModuleAccess(core::GetDocumentTypeAccessModule(CurrentDocumentType), true, true)) return false;
    LoadDocumentHeader();
    if (!IsLiveDocument()) return false;
    // A change that returns false stops everything: nothing is saved and nothing is logged.
    if (!change(CurrentDocumentHeader.REC)) return false;
    if (save && !SaveDocumentHeader()) return false;
    // The log line is written only after a successful change, and after the save when one is made.
    LogDocumentLine(logText);
    return true;
}

}  // namespace

bool ChangeSummaryWorkType(const std::function<bool(int&)>& pick) {
    int value = 0;
    return ChangeHeader(
        [&](Rec_TestFatt2v& h) {
            // The range check keeps the value inside the uint16 field it is stored in.
            if (!pick(value) || value < 0 || value > 65535) return false;
            h.TipoLavDoc = uint16_t(value);
            return true;
        },
        "Mod. Lav.");
}

bool ChangeSummaryPhase(const std::function<bool(int, int&)>& pick) {
    int value = 0;
    return ChangeHeader(
        [&](Rec_TestFatt2v& h) {
            // The picker receives the document's current work type, so it can offer that type's
            // phases.
            if (!pick(h.TipoLavDoc, value) || value < 0 || value > 65535) return false;
            h.NumFaseDoc = uint16_t(value);
            return true;
        },
        "Mod. Fase");
}

bool ConcludeSummaryPhases() {
    return ChangeHeader(
        [](Rec_TestFatt2v& h) {
            // A header already concluded is neither saved nor logged again, and the call returns
            // false.
            if (h.FaseDocFineOk) return false;
            h.FaseDocFineOk = true;
            return true;
        },
        "Mod. Fine");
}

bool EditSummaryLifecycle(const std::function<bool()>& edit) {
    // `edit` stores the life-cycle data itself, so the header is not saved here; only the access
    // check and the log surround it.
    return ChangeHeader([&](Rec_TestFatt2v&) { return edit(); }, "Mod. Archiviazione", false);
}

}  // namespace documents
