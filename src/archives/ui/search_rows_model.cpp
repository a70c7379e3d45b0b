/*
 * Computes each grid cell on demand from the hit pointers and the columns' field numbers, so no
 * row text is stored. m_marks runs parallel to the first Listed() hits, and m_marked is kept equal
 * to its count of 1s by SetHits, SetRowCount and SetMark. SetColumns must set m_archive before any
 * field cell is read.
 */
#include "archives/ui/search_rows_model.h"

#include <algorithm>

#include "archives/field_values.h"

namespace archives {

namespace {
const char* const kMark = "###";
}  // namespace

SearchRowsModel::SearchRowsModel() : core::TextGridModel(nullptr, 1, 2) {}

void SearchRowsModel::SetColumns(const RecArchivio* archive, std::vector<std::string> titles, std::vector<int> fields) {
    m_archive = archive;
    m_titles = std::move(titles);
    m_fields = std::move(fields);
    // Padded with 0 so every column index below the title count is a valid index.
    m_fields.resize(m_titles.size(), 0);
    Reshape(rowCount(), int(m_titles.size()));
}

void SearchRowsModel::SetHits(std::vector<PuntElem> hits, bool shown, int minimumRows) {
    m_hits = std::move(hits);
    // Hits that are not shown get no marks, so Listed() is 0 and no row maps to an element.
    m_marks.assign(shown ? m_hits.size() : 0, 0);
    m_marked = 0;
    for (size_t i = 0; i < m_marks.size(); ++i) {
        m_marks[i] = m_hits[i]->ValidoSel ? 1 : 0;
        m_marked += m_marks[i];
    }
    // The grid never shrinks while listing. For example, 50 rows, 1000 listed hits and a minimum
    // of 20 give 1001 rows.
    const int rows = shown ? std::max({rowCount(), Listed() + 1, minimumRows}) : minimumRows;
    Reshape(rows, columnCount());
}

void SearchRowsModel::SetRowCount(int rows) {
    if (rows - 1 < Listed()) {
        // Rows 1..rows-1 remain. For example, rows 6 keeps 5 marks, and marked ones beyond that
        // are subtracted from m_marked.
        const auto kept = m_marks.begin() + std::max(rows - 1, 0);
        m_marked -= int(std::count(kept, m_marks.end(), char(1)));
        m_marks.erase(kept, m_marks.end());
    }
    Reshape(rows, columnCount());
}

PuntElem SearchRowsModel::ElementOfRow(int row) const {
    return row >= 1 && row <= Listed() ? m_hits[size_t(row - 1)] : nullptr;
}

bool SearchRowsModel::IsMarked(int row) const { return row >= 1 && row <= Listed() && m_marks[size_t(row - 1)]; }

void SearchRowsModel::SetMark(int row, bool marked, bool tell) {
    // Does nothing when the mark would not change, so m_marked cannot drift.
    if (row < 1 || row > Listed() || IsMarked(row) == marked) return;
    m_marks[size_t(row - 1)] = marked ? 1 : 0;
    m_marked += marked ? 1 : -1;
    if (tell) RowsChanged(row, row);
}

void SearchRowsModel::RowsChanged(int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rowCount() - 1);
    if (firstRow > lastRow || columnCount() == 0) return;
    emit dataChanged(index(firstRow, 0), index(lastRow, columnCount() - 1));
}

bool SearchRowsModel::IsRightAligned(int col) const {
    // Columns 0 and 1 are never right-aligned, and neither are columns without a valid field
    // number.
    if (!m_archive || col < 2 || col >= int(m_fields.size())) return false;
    const int field = m_fields[size_t(col)];
    return field >= 1 && field <= m_archive->Arita && m_archive->DatiCampi[size_t(field)].NUMOK == 1;
}

std::string SearchRowsModel::Cp1252Cell(int row, int col) const {
    if (col < 0 || col >= columnCount()) return {};
    if (row == 0) return size_t(col) < m_titles.size() ? m_titles[size_t(col)] : std::string();
    if (col == 0) return std::to_string(row);
    const PuntElem element = ElementOfRow(row);
    if (!element) return {};
    // Column 1 shows only the mark; cells of unlisted rows are empty.
    if (col == 1) return IsMarked(row) ? kMark : "";
    std::string text;
    GetElementFieldText(*m_archive, element, m_fields[size_t(col)], text);
    return text;
}

QVariant SearchRowsModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole && index.isValid() && index.row() > 0 && IsRightAligned(index.column()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return core::TextGridModel::data(index, role);
}

}  // namespace archives
