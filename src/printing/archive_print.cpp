#include "printing/archive_print.h"

#include <algorithm>

#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "printing/grid_export.h"

namespace printing {

ArchiveExportOptions ArchiveExportSettings;
ArchiveSortState ArchivePrintSort;

namespace {
constexpr int kMaxWidthColumns = 242;  // columns 0..241
}

int ArchivePrintField(const archives::RecArchivio& archive, int position) {
    if (position < 0 || position > archives::MaxArchiveFields) return 0;
    return archive.DatiCampi[size_t(position)].CorrDaAttANum21_0Ana1Ric[0];
}

StringGridData BuildArchivePrintGrid(const archives::RecArchivio& archive) {
    const int fields = std::clamp(archive.Arita, 0, archives::MaxArchiveFields);
    const int count = archives::CountSelectedElements(archive.PElemtr);
    StringGridData grid(count + 1, fields + 1);
    grid.Set(0, 0, "N.");
    for (int i = 1; i <= fields; ++i) {
        const int field = ArchivePrintField(archive, i);
        if (field > 0) grid.Set(0, i, archive.DatiCampi[size_t(field)].NomeCampo);
    }
    int row = 0;
    std::string record, text;
    for (archives::PuntElem e = archive.PElemtr; e && row < count; e = e->Psucc) {
        if (!e->ValidoSel) continue;
        ++row;
        grid.Set(row, 0, std::to_string(row));
        archives::GetElementRecordText(e, record);
        for (int i = 1; i <= fields; ++i) {
            archives::GetFieldText(archive, record, ArchivePrintField(archive, i), text);
            grid.Set(row, i, core::TrimBlanks(text));
        }
    }
    return grid;
}

ColumnSet ArchivePrintTextColumns(const archives::RecArchivio& archive) {
    ColumnSet set;
    const int fields = std::clamp(archive.Arita, 0, archives::MaxArchiveFields);
    for (int i = 0; i <= fields; ++i) {
        const int field = ArchivePrintField(archive, i);
        if (archive.DatiCampi[size_t(field)].NUMOK == 0) set.set(size_t(i));
    }
    return set;
}

std::string& ArchivePrintMaskOf(const archives::RecArchivio& archive) {
    switch (archive.TipoArc7) {
    case archives::AArticoli78: return core::ArticlesPrintColumns;
    case archives::AClienti7: return core::ClientsPrintColumns;
    case archives::AFornitori7: return core::SuppliersPrintColumns;
    default: return core::ElementsPrintColumns;
    }
}

int ComputeArchivePrintWidths(const StringGridData& grid, const std::vector<bool>& ticked,
                              const archives::RecArchivio& archive, bool addSeparator, bool fromContent,
                              bool wholeTitles, std::vector<int>& widths, int& tickedCount) {
    const int columns = std::min(grid.cols - 1, kMaxWidthColumns - 1);
    auto isTicked = [&](int c) { return size_t(c) < ticked.size() && ticked[size_t(c)]; };
    widths.assign(size_t(kMaxWidthColumns), 0);
    tickedCount = 0;
    for (int c = 0; c <= columns; ++c) tickedCount += isTicked(c) ? 1 : 0;
    for (int c = 0; c <= columns; ++c) {
        if (!isTicked(c)) continue;
        int& w = widths[size_t(c)];
        if (fromContent) {
            w = 3;
            for (int r = wholeTitles ? 0 : 1; r < grid.rows; ++r) w = std::max(w, int(grid.At(r, c).size()));
        } else if (c == 0) {
            w = 5;
        } else if (c <= archive.Arita) {
            const int field = ArchivePrintField(archive, c);
            w = field > 0 ? archive.DatiCampi[size_t(field)].LunghCampo : 0;
        }
        if (addSeparator) ++w;
    }
    int total = 0;
    for (int c = 0; c <= columns; ++c) total += isTicked(c) ? widths[size_t(c)] : 0;
    return total;
}

std::string ArchiveExportDelimiter(int index, const std::string& other) {
    // The first ten are the grid export's separators; 10 ends the line, 11 is the user's own text.
    if (index == kArchiveDelimiterOther) return other;
    return index >= 1 && index <= 9 ? GridExportSeparator(index) : std::string();
}

std::string BuildArchiveExportText(const StringGridData& grid, const std::vector<bool>& ticked,
                                   const std::vector<int>& widths, const ArchiveExportOptions& o, int interline) {
    const std::string delimiter = ArchiveExportDelimiter(o.delimiter, o.otherDelimiter);
    const bool lineEnds = o.delimiter == kArchiveDelimiterLineEnd;
    const std::string qualifier = o.qualifier == 1 ? "'" : o.qualifier == 2 ? "\"" : "";
    const bool replace = !delimiter.empty() && delimiter != " ";
    auto withoutDelimiter = [&](const std::string& text) {
        if (!replace) return text;
        std::string result;
        size_t from = 0;
        for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, from)) {
            result.append(text, from, at - from);
            result += ' ';
            from = at + delimiter.size();
        }
        result.append(text, from, std::string::npos);
        return result;
    };
    std::string out;
    for (int r = o.namesRow ? 0 : 1; r < grid.rows; ++r) {
        for (int i = 1; i < interline; ++i) out += "\r\n";
        for (int c = 0; c < grid.cols; ++c) {
            if (size_t(c) >= ticked.size() || !ticked[size_t(c)]) continue;
            std::string text;
            if (o.format == 1) {
                const int width = size_t(c) < widths.size() ? widths[size_t(c)] : 0;
                text = core::FitWidthLeft(withoutDelimiter(grid.At(r, c)), width);
            } else {
                text = withoutDelimiter(qualifier + grid.At(r, c) + qualifier);
            }
            out += text;
            out += lineEnds ? std::string("\r\n") : delimiter;
        }
        if (!o.oneLine && !lineEnds) out += "\r\n";
    }
    return out;
}

int ArchivePrintLastRow(const StringGridData& grid) {
    for (int r = grid.rows - 1; r >= 1; --r) {
        if (!core::IsBlank(grid.At(r, 1)) || !core::IsBlank(grid.At(r, 2))) return r;
    }
    return 0;
}

void SortArchivePrintRows(StringGridData& grid, int column, int lastRow, int fieldType) {
    if (column == ArchivePrintSort.column) ArchivePrintSort.ascending = !ArchivePrintSort.ascending;
    ArchivePrintSort.column = column;
    const bool ascending = ArchivePrintSort.ascending;
    const bool numeric = fieldType == 1 || fieldType == 2;
    const bool dates = fieldType == 2;
    lastRow = std::min(lastRow, grid.rows - 1);
    if (dates) {
        for (int r = 1; r <= lastRow; ++r) grid.Set(r, column, core::DateTextToKey35Text(grid.At(r, column)));
    }
    // A bubble sort from the bottom whose passes stop where the last pass swapped: stable, as the rows
    // the user sorted before keep their order among equals.
    for (int lower = 1;;) {
        int lastSwap = 0;
        for (int e = lastRow; e >= lower + 1; --e) {
            if (!core::ShouldSortBefore(numeric, ascending, grid.At(e, column), grid.At(e - 1, column))) continue;
            for (int c = 1; c < grid.cols; ++c) std::swap(grid.cells[size_t(e)][size_t(c)], grid.cells[size_t(e - 1)][size_t(c)]);
            lastSwap = e;
        }
        if (lastSwap == 0) break;
        lower = lastSwap;
    }
    if (dates) {
        for (int r = 1; r <= lastRow; ++r) grid.Set(r, column, core::Key35TextToDateText(grid.At(r, column)));
    }
}

void ResetArchivePrintState() {
    ArchiveExportSettings = ArchiveExportOptions{};
    ArchivePrintSort = ArchiveSortState{};
}

}  // namespace printing
