// The element editor's grid: the rows of field and value, reading the element into them and back,
// confirming a row, the length and comment shown beside a value, the clipboard and the search in the grid.
#include "archives/ui/tform_inser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "archives/archive_load.h"
#include "archives/ui/tform_aggcap.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace archives {

namespace {

// Separates a value from its table comment in the text of column 2. A value that already contains
// it is treated as display text, so no comment is looked up or appended for it.
const char* const kCommentArrow = "    ---> ";

}  // namespace

// The field number comes from entry row + 1 of the archive's field data, so row 0 reads entry 1.
// Any number outside 1..Arita gives 0, as does a row outside the grid or a missing archive.
int TFormInser::FieldOfRow(int row) const {
    if (!archive || row < 0 || row >= StringGridk2->rowCount()) return 0;
    const int n = archive->DatiCampi[size_t(row + 1)].CorrDaAttANum21_0Ana1Ric[0];
    return n >= 1 && n <= archive->Arita ? n : 0;
}

// This is the inverse of FieldOfRow. The stored position is 1-based, so position 3 gives row 2. A
// position of 0, or one past the editor's row count, gives -1: that field lives only in the hidden
// grid.
int TFormInser::RowOfField(int field) const {
    if (!archive || field < 1 || field > archive->Arita) return -1;
    const int position = archive->DatiCampi[size_t(field)].CorrDaNumAAtt12_0Ana1Ric[0];
    return position >= 1 && position <= StringGridk2->rowCount() ? position - 1 : -1;
}

std::string TFormInser::RowValue(int row) const { return core::GridCell(StringGridk2, row, 2); }

std::string TFormInser::FieldNameOfRow(int row) const {
    const int field = FieldOfRow(row);
    return field > 0 ? core::TrimBlanks(archive->DatiCampi[size_t(field)].NomeCampo) : std::string();
}

// Writes the editor cell and the field's row in the hidden grid together. m_filling is raised only
// for the write and then restored, not cleared, so a nested call keeps an outer fill in effect.
void TFormInser::SetRowValue(int row, const std::string& value) {
    const bool was = m_filling;
    m_filling = true;
    core::SetGridCell(StringGridk2, row, 2, value);
    const int field = FieldOfRow(row);
    if (field > 0) core::SetGridCell(StringGridk1, field - 1, 0, value);
    m_filling = was;
}

// Only the editor cell is written here. The hidden grid keeps the previous value, which ConfirmRow
// reads as "before" to compare against.
void TFormInser::PutValueAsTyped(int row, const std::string& value) {
    const bool was = m_filling;
    m_filling = true;
    core::SetGridCell(StringGridk2, row, 2, value);
    m_filling = was;
    ConfirmRow(row, true, false);
}

// Copies every editor row into the hidden grid, then reads all Arita fields from it. Index 0 of
// the result stays empty. Fields with no editor row keep whatever the hidden grid last held.
FieldValues TFormInser::CurrentValues() {
    FieldValues values(size_t(archive->Arita + 1));
    for (int row = 0; row < StringGridk2->rowCount(); ++row) {
        const int field = FieldOfRow(row);
        if (field > 0) core::SetGridCell(StringGridk1, field - 1, 0, RowValue(row));
    }
    for (int n = 1; n <= archive->Arita; ++n) values[size_t(n)] = core::GridCell(StringGridk1, n - 1, 0);
    return values;
}

// Stops at the shorter of Arita and the size of values, so a short vector leaves the later fields
// untouched. Fields without an editor row are written only to the hidden grid.
void TFormInser::ShowValues(const FieldValues& values) {
    const bool was = m_filling;
    m_filling = true;
    for (int n = 1; n <= archive->Arita && size_t(n) < values.size(); ++n) {
        core::SetGridCell(StringGridk1, n - 1, 0, values[size_t(n)]);
        const int row = RowOfField(n);
        if (row >= 0) core::SetGridCell(StringGridk2, row, 2, values[size_t(n)]);
    }
    m_filling = was;
    RefreshLengthLabel();
}

// In insert mode the label shows the position after the last element: with 12 elements it reads
// "Ins.pos. 13". The comment cache is emptied so no comment from the previous element survives.
void TFormInser::LoadGridsFromRecord() {
    ShowValues(ValuesFromRecord(*archive, editRecord));
    if (mode == EditorInsert) Label1->setText(platform::ToQt("Ins.pos. " + core::IntToText(CountElements(archive->PE) + 1)));
    for (int row = 0; row < StringGrid_Tab->rowCount(); ++row) {
        core::SetGridCell(StringGrid_Tab, row, 0, "");
        core::SetGridCell(StringGrid_Tab, row, 1, "");
    }
    CheckBox_Commenti->setVisible(archive->DAT.VisCommTabAnaOk);
    ApplyElementColours();
}

// Presets count as a change only when ApplyPresetFieldValues reports that it wrote something. The
// first row is made current with m_filling raised, so the selection is set without going through
// the usual row handling.
void TFormInser::StartEditing(bool applyPresets) {
    if (applyPresets) {
        FieldValues values = CurrentValues();
        if (ApplyPresetFieldValues(*archive, values)) {
            ShowValues(values);
            changed = true;
        }
    }
    BitBtn_Chiudi->setEnabled(true);
    BitBtn_Esci->setEnabled(true);
    PageControl1->setCurrentWidget(StringGridk2);
    m_filling = true;
    if (StringGridk2->rowCount() > 0) StringGridk2->setCurrentCell(0, 2);
    m_filling = false;
    // The first keys typed go into the first value, with no click on the grid first.
    StringGridk2->setFocus();
    lastRow = StringGridk2->rowCount() > 0 ? 0 : -1;
    lastRowValue = lastRow >= 0 ? RowValue(0) : std::string();
    RefreshHelpPane();
    if (lastRow >= 0 && (mode == EditorInsert || mode == EditorModify)) {
        // What this confirmation normalises or fills by formula is no change of the user's: leaving a
        // client only looked at asks nothing (only the presets count as a change).
        const bool presets = changed;
        ConfirmRow(0, false, false);
        changed = presets;
        lastRowValue = RowValue(0);
    }
    BitBtn1->setEnabled(!CheckBox_Proteggi->isChecked());
    RefreshLengthLabel();
}

// Outside insert and modify, or on a row without a field, the value is accepted unchecked and the
// result is true.
bool TFormInser::ConfirmRow(int row, bool byUser, bool moveNext) {
    if (mode != EditorInsert && mode != EditorModify) return true;
    const int field = FieldOfRow(row);
    if (field <= 0) return true;
    // The hidden grid still holds the value as last shown or confirmed; the cell may hold a new one.
    const std::string before = core::GridCell(StringGridk1, field - 1, 0);
    FieldValues values = CurrentValues();
    // The value of the row above is passed only when there is one; row 0 passes a null pointer.
    const std::string above = row > 0 ? RowValue(row - 1) : std::string();
    const FieldConfirmation confirmed = ConfirmFieldValue(
        *archive, roles, mode, field, row > 0 ? &above : nullptr, values,
        [](const std::string& name, const std::string& code, const std::string& province, bool townChanged,
           bool townReplaced) { return LookUpTownOfAddress(name, code, province, townChanged, townReplaced); },
        &before);
    // A confirmation by the user marks the element changed even when the value is the same.
    // Otherwise only changes the rules make to other fields count.
    if (byUser || confirmed.othersChanged) changed = true;
    ShowValues(values);
    if (field == roles.articleColour) ApplyElementColours();
    if (confirmed.refused) {
        // The correction typed next goes where the wrong value is, not into the next field: a click that
        // committed the value on its way to another row is taken back.
        if (StringGridk2->currentRow() != row) StringGridk2->setCurrentCell(row, 2);
    } else if (moveNext && row + 1 < StringGridk2->rowCount()) {
        StringGridk2->setCurrentCell(row + 1, 2);
    }
    if (ComboBox_Vis->currentIndex() == 2) RefreshHelpPane();
    return !confirmed.refused;
}

// Runs the modification rule on the row being left, comparing the value it had on entry with its
// value now. When the rule answers true, the entry value is put back. The new row and its current
// value then become the reference for the next move.
void TFormInser::RunModificationRules(int newRow) {
    if (mode != EditorInsert && mode != EditorModify) return;
    if (lastRow >= 0 && lastRow < StringGridk2->rowCount()) {
        const int field = FieldOfRow(lastRow);
        if (CheckModificationRule(*archive, field, mode, CheckBox6->isChecked(), lastRowValue, RowValue(lastRow),
                                  lastRow == newRow)) {
            SetRowValue(lastRow, lastRowValue);
        }
    }
    lastRow = newRow;
    lastRowValue = newRow >= 0 ? RowValue(newRow) : std::string();
}

// Empties every field and the comment cache. It also resets changed, so a cleared element counts
// as unchanged.
void TFormInser::ClearValues() {
    FieldValues values(size_t(archive->Arita + 1));
    ShowValues(values);
    for (int row = 0; row < StringGrid_Tab->rowCount(); ++row) {
        core::SetGridCell(StringGrid_Tab, row, 0, "");
        core::SetGridCell(StringGrid_Tab, row, 1, "");
    }
    changed = false;
    lastRowValue = lastRow >= 0 ? RowValue(lastRow) : std::string();
}

// Example: a 12-character value in a field of width 10 reads "Lung. 12/10" with a coloured
// background. A row without a field clears the label.
void TFormInser::RefreshLengthLabel() {
    const int row = StringGridk2->currentRow();
    const int field = FieldOfRow(row);
    if (field <= 0) {
        Label3->clear();
        return;
    }
    const int length = int(RowValue(row).size());
    const int width = archive->DatiCampi[size_t(field)].LunghCampo;
    Label3->setText(platform::ToQt("Lung. " + core::IntToText(length) + "/" + core::IntToText(width)));
    Label3->setStyleSheet(length > width ? "background-color: #00FFFF" : "");
}

// StringGrid_Tab caches, per row, "=" + value in column 0 and the comment in column 1. The table
// file is read only when the cached value differs. Without a table name, with a blank value or
// with an unreadable file, an empty comment is cached.
std::string TFormInser::TableCommentOfRow(int row) {
    const int field = FieldOfRow(row);
    if (field <= 0 || !archive->DatiCampi[size_t(field)].EsisteTabOk) return {};
    const std::string value = RowValue(row);
    if (value.find(kCommentArrow) != std::string::npos) return {};
    // The cache holds "=" + value, so that an emptied cache never matches an empty value.
    if (core::GridCell(StringGrid_Tab, row, 0) != "=" + value) {
        std::string comment;
        const std::string table = core::TrimBlanks(archive->DatiCampi[size_t(field)].NFTAB);
        std::vector<core::TableRow> rows;
        if (!table.empty() && !core::TrimBlanks(value).empty() &&
            core::ReadTableFile(platform::FindPathCaseInsensitive(core::TableFilePath(table + ".tab")), rows)) {
            comment = core::FindTableComment(rows, value);
        }
        core::SetGridCell(StringGrid_Tab, row, 0, "=" + value);
        core::SetGridCell(StringGrid_Tab, row, 1, comment);
    }
    return core::GridCell(StringGrid_Tab, row, 1);
}

// Comments are added only while "Commenti" is both checked and shown; the archive's setting
// controls whether it is shown.
std::string TFormInser::CellDisplayText(int row) {
    const std::string value = RowValue(row);
    if (!CheckBox_Commenti->isChecked() || !CheckBox_Commenti->isVisibleTo(this)) return value;
    if (value.find(kCommentArrow) != std::string::npos) return value;
    const std::string comment = TableCommentOfRow(row);
    return comment.empty() ? value : value + kCommentArrow + comment;
}

void TFormInser::CopyToClipboard() {
    if (WriteElementClipboard(*archive, CurrentValues())) BitBtn_Incolla->setEnabled(true);
}

void TFormInser::PasteFromClipboard() {
    FieldValues values = CurrentValues();
    if (!ReadElementClipboard(*archive, values)) return;
    ShowValues(values);
    changed = true;
}

// A continued search starts on the row after the current one and first stores the combo's text. A
// search from the start begins at row 0. "Continua Ricerca" is enabled only after a match.
void TFormInser::FindInGrid(bool fromStart) {
    if (!fromStart) core::RememberComboText(ComboBox_Ric);
    BitBtn_Trova->setEnabled(!ComboBox_Ric->currentText().isEmpty());
    int foundCol = 0;
    const int start = fromStart ? 0 : StringGridk2->currentRow() + 1;
    const bool found = core::FindComboTextInGrid(0, 0, start, 0, foundCol, StringGridk2, ComboBox_Ric);
    BitBtn_Continua->setEnabled(found);
}

}  // namespace archives
