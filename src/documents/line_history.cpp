/*
 * Reads back the line history of one document from the archive's ".DSV" file and turns each saved
 * line into a history-grid row. Rows come in file order. Sessions are numbered by save date, and
 * rows are numbered within each session. Each line field is stored one column to the right of its
 * line-grid position. The headers use the same mapping, and the filter and the copy back into a
 * line grid rely on it too. Both the headers and the reader apply the line column order first, so
 * LinePos answers for the present layout.
 */
#include "documents/line_history.h"

#include <algorithm>

#include "archives/categories.h"
#include "archives/code_checks.h"
#include "archives/field_values.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_totals.h"
#include "documents/line_editing.h"
#include "platform/byte_codec.h"

namespace documents {

namespace {

// Category kinds of the four category columns, in line-column order.
constexpr int CategoryKinds[4] = {6, 3, 4, 5};
// Records read from the history file at a time: the file holds every saved version of every
// document of the archive, so it is scanned in blocks rather than record by record.
constexpr int32_t kBlockRecords = 512;

// A history cell sits one column to the right of its line-grid position, and
// CopyHistoryRowsToLineGrid reads it back with the same +1.
int HistoryColumnOf(int lineColumn) { return LinePos(lineColumn) + 1; }

std::string Rounded(double value, int code) { return core::RoundAndFormatNumber(value, code, true); }

void FillLineCells(const Rec_DettFatt2v& l, bool costInClear, const TotalsSettings& settings, HistoryRow& row) {
    auto set = [&](int lineColumn, std::string text) { row[size_t(HistoryColumnOf(lineColumn))] = std::move(text); };
    set(LcCode, l.CODART);
    set(LcDescription, l.DSCR);
    set(LcQuantity, Rounded(l.QTA1, core::QuantityFormatCode));
    set(LcDiscount, FormatDiscountText(l.SC1, l.SC2, l.SC_3));
    set(LcPrice, Rounded(l.PRZ, settings.priceFormatCode));
    // A gift line leaves its amount cell empty rather than showing zero.
    if (!IsGiftLine(l.DSCR, settings))
        set(LcAmount, Rounded(l.PRZ * l.QTA1 * DiscountFactor(l.SC1, l.SC2, l.SC_3), settings.amountFormatCode));
    set(LcVat, Rounded(l.IVA3, core::PositivePercentFormatCode));
    set(LcUnit, l.UM3);
    set(LcPackages, Rounded(l.Ncolli, 17));
    const int32_t categories[4] = {l.CodProd0, l.CodProd1, l.CodProd2, l.CodProd3};
    // Each of the four category codes is shown as the label of its value under the kind in
    // CategoryKinds at the same index.
    for (int i = 0; i < 4; ++i) set(LcCategory1 + i, CategoryValueLabel(CategoryKinds[i], categories[i]));
    const std::string cost = Rounded(l.CstUlt, core::PurchasePriceFormatCode);
    set(LcCost, costInClear ? cost : core::ScrambleText(cost));
    for (int i = 0; i < 6; ++i) set(LcExtra1 + i, l.ColAgg[size_t(i)]);
    // The bill column gets the line's nRecDbase written with its check letter.
    archives::FormatCodeWithCheckLetter(l.nRecDbase, row[HistoryBillColumn]);
}

}  // namespace

HistoryRow LineHistoryHeaders() {
    // The column order must be applied before LinePos is read, or the titles would not sit over
    // the cells ReadLineHistory fills.
    ApplyLineColumnOrder();
    HistoryRow headers(HistoryColumnCount);
    headers[HistorySessionColumn] = "S-R";
    headers[HistoryDateColumn] = "del";
    const char* fixed[] = {"Codice", "Descrizione", "Q.t\xE0", "Sc %", "Prezzo", "Importo", "IVA", "UM", "N.colli"};
    for (int c = LcCode; c <= LcPackages; ++c) headers[size_t(HistoryColumnOf(c))] = fixed[c - LcCode];
    for (int i = 0; i < 4; ++i) archives::GetCategoryKindName(CategoryKinds[i], headers[size_t(HistoryColumnOf(LcCategory1 + i))]);
    headers[size_t(HistoryColumnOf(LcCost))] = "Costo";
    for (int i = 0; i < 6; ++i) archives::GetExtraColumnShortName(i + 1, headers[size_t(HistoryColumnOf(LcExtra1 + i))]);
    headers[HistoryBillColumn] = "D.Base";
    return headers;
}

std::vector<HistoryRow> ReadLineHistory(int32_t internalNumber, bool costInClear, const TotalsSettings& settings) {
    ApplyLineColumnOrder();
    std::vector<HistoryRow> rows;
    RecordFile file(LineRecordSize);
    // With no readable file, the result is an empty list rather than a failure.
    if (!file.OpenRead(DocArchivePath("DSV", false))) return rows;
    const int32_t count = file.Count();
    std::vector<uint8_t> block(size_t(kBlockRecords) * LineRecordSize);
    FileRec_DettFatt2v record;
    int session = 0, row = 0;
    int32_t lastDate = 0;
    bool first = true;
    for (int32_t at = 0; at < count; at += kBlockRecords) {
        const int32_t n = std::min(kBlockRecords, count - at);
        // A failed block read ends the scan, but the rows already gathered are still returned.
        if (!file.ReadMany(at, n, block.data())) break;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* bytes = block.data() + size_t(i) * LineRecordSize;
            // The internal number sits at offset 4: other documents' lines are not decoded.
            if (platform::GetI32(bytes + 4) != internalNumber) continue;
            DecodeLineRecord(bytes, record);
            // The first field of a history record is the save date.
            if (first || record.NREC_SUCC != lastDate) {
                // A new session starts whenever the date differs from the previous matching
                // record. For example, dates D1, D1, D2, D1 give "1-1", "1-2", "2-1", "3-1".
                ++session;
                row = 0;
                lastDate = record.NREC_SUCC;
                first = false;
            }
            ++row;
            HistoryRow cells(HistoryColumnCount);
            // Session and row are both at least 1 here, so neither part of the "S-R" text is ever
            // blank.
            cells[HistorySessionColumn] = core::IntToTextBlankZero(session) + "-" + core::IntToTextBlankZero(row);
            cells[HistoryDateColumn] = core::DateKey35ToText(record.NREC_SUCC);
            FillLineCells(record.REC_F, costInClear, settings, cells);
            rows.push_back(std::move(cells));
        }
    }
    return rows;
}

std::vector<HistoryRow> FilterLineHistory(const std::vector<HistoryRow>& rows, const std::string& sessionText,
                                          const std::string& anyText) {
    const std::string session = core::TrimUpper(sessionText);
    const std::string any = core::TrimUpper(anyText);
    // When both filters are empty, the result is a copy of every row.
    if (session.empty() && any.empty()) return rows;
    std::vector<HistoryRow> shown;
    for (const HistoryRow& row : rows) {
        // The session filter compares the whole cell, so "2" matches no row and only "2-1" matches
        // the first row of session 2.
        if (!session.empty() && row[HistorySessionColumn] != session) continue;
        // The free text may match any cell, including the date and the "D.Base" column.
        if (!any.empty() && std::none_of(row.begin(), row.end(), [&](const std::string& cell) {
                return core::UpperText(cell).find(any) != std::string::npos;
            }))
            continue;
        shown.push_back(row);
    }
    return shown;
}

bool CopyHistoryRowsToLineGrid(const std::vector<HistoryRow>& rows, HistoryAction action, LineGridAccess& grid) {
    // With None, the grid is left untouched.
    if (action == HistoryAction::None) return false;
    int start = 0;
    if (action == HistoryAction::Replace) {
        // Replace clears every row below the titles, except column 0, and copying starts just
        // after row 0.
        for (int r = 1; r < grid.RowCount(); ++r)
            for (int c = 1; c < LineGridColumns; ++c) grid.SetCell(r, c, {});
    } else {
        // Add appends after the lowest row whose code or description is filled. Row 0 is never
        // chosen, so an empty grid also starts at row 1.
        for (int r = grid.RowCount() - 1; r >= 1; --r) {
            if (!core::IsBlank(grid.Cell(r, LinePos(LcCode))) || !core::IsBlank(grid.Cell(r, LinePos(LcDescription)))) {
                start = r;
                break;
            }
        }
    }
    for (size_t k = 1; k <= rows.size(); ++k) {
        const int target = start + int(k);
        // When the target row is past the end, the grid grows to leave 100 spare rows.
        if (target >= grid.RowCount()) grid.SetRowCount(target + 100);
        const HistoryRow& row = rows[k - 1];
        // This is the reverse of HistoryColumnOf: history cell LinePos(c)+1 goes into grid column
        // LinePos(c).
        for (int c = LcCode; c <= LineColumnMax; ++c) grid.SetCell(target, LinePos(c), row[size_t(LinePos(c) + 1)]);
        grid.SetCell(target, LineGridBillColumn, row[HistoryBillColumn]);
        grid.SetCell(target, LineGridTakenColumn, {});  // a line of another document takes its article anew
    }
    return true;
}

}  // namespace documents
