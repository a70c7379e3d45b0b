#pragma once
// The rows of the search window's grid (TFormRicer::DrawGrid1) as a model over the elements found: row 0
// the column titles, column 0 the row number, column 1 the mark "###", the other columns the trimmed
// texts of the active search fields, each read from the element's record only when the grid paints the
// cell or a command reads it. A listed row costs an element pointer and a mark byte, whatever the number
// of columns: hundreds of thousands of hits list at the cost of finding them, and the memory is that of
// the rows shown. The rows past the listed ones are numbered and empty (the grid keeps the size it grew to).
//
// The marks belong to the rows, not to the elements (the elements' ValidoSel are set from them when the
// user confirms); the model keeps their count as each mark changes, so no command counts them.
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_model.h"
#include "core/ui/text_grid.h"

namespace archives {

class SearchRowsModel : public core::TextGridModel {
public:
    SearchRowsModel();

    // The columns of an archive: `titles` from column 0 ("N.", "Selez.", then the field names), `fields`
    // the field number of each column (below 1 where a column has none). Every cell is told it changed.
    void SetColumns(const RecArchivio* archive, std::vector<std::string> titles, std::vector<int> fields);
    // The hits, in their rows' order. `shown`: listed from row 1, each marked as its element is chosen
    // (ValidoSel), in a grid of at least `minimumRows` rows; otherwise only counted, in a grid of
    // exactly `minimumRows` empty rows.
    void SetHits(std::vector<PuntElem> hits, bool shown, int minimumRows);
    // The grid's row count, the hits kept (rows cut off take their listing and marks with them).
    void SetRowCount(int rows);

    const std::vector<PuntElem>& Hits() const { return m_hits; }
    int Listed() const { return int(m_marks.size()); }
    // The element of a listed row (from 1), else null.
    PuntElem ElementOfRow(int row) const;
    bool IsMarked(int row) const;
    // A listed row's mark (other rows have none); `tell` false leaves the view to be told once for many
    // rows (RowsChanged).
    void SetMark(int row, bool marked, bool tell = true);
    int MarkedCount() const { return m_marked; }
    void RowsChanged(int firstRow, int lastRow);
    // Numeric fields are right-aligned.
    bool IsRightAligned(int col) const;

    std::string Cp1252Cell(int row, int col) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const RecArchivio* m_archive = nullptr;
    std::vector<std::string> m_titles;
    std::vector<int> m_fields;  // by column
    std::vector<PuntElem> m_hits;
    std::vector<char> m_marks;  // by listed row, from row 1
    int m_marked = 0;
};

}  // namespace archives
