// The search window's result list: filling the grid with the hits, marking and choosing rows, the
// counters, the column widths, the rows' colours and a photo attached to the current element.
#include "archives/ui/tform_ricer.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

#include "archives/archive_load.h"
#include "archives/element_codes.h"
#include "archives/field_values.h"
#include "archives/structure_files.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "archives/ui/search_rows_model.h"
#include "core/ui/text_grid.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace archives {

namespace {
using platform::Q;
}  // namespace

// Columns 0 and 1 are fixed at 40. Search position p is drawn in grid column p+1, so a grid of 5
// columns sets columns 2 to 4 from positions 1 to 3. Each width starts as the default for the
// field's length and is replaced by the stored width when the field fits the stored table and its
// stored width is above zero.
void TFormRicer::ApplyColumnWidths() {
    DrawGrid1->setColumnWidth(0, 40);
    DrawGrid1->setColumnWidth(1, 40);
    for (int p = 1; p < DrawGrid1->columnCount() - 1; ++p) {
        const int field = SearchFieldOfPosition(*m_archive, p);
        int width = DefaultSearchColumnWidth(field >= 1 ? m_archive->DatiCampi[field].LunghCampo : 0);
        if (field >= 1 && field < SearchColumnWidthCount && SearchColumnWidths[size_t(field)] > 0) {
            width = SearchColumnWidths[size_t(field)];
        }
        DrawGrid1->setColumnWidth(p + 1, width);
    }
}

// Hits are the elements flagged ValidoGrd, in archive-list order, or reversed when the archive's
// reverse search is on. With no archive the list is empty.
std::vector<PuntElem> TFormRicer::HitList() const {
    std::vector<PuntElem> hits;
    for (PuntElem e = m_archive ? m_archive->PE : nullptr; e; e = e->Psucc) {
        if (e->ValidoGrd) hits.push_back(e);
    }
    if (m_archive && m_archive->DAT.RicercaInversaOk) std::reverse(hits.begin(), hits.end());
    return hits;
}

int TFormRicer::MarkedCount() const { return m_rows->MarkedCount(); }

// The active filter takes 0, 1 or 2 from the first, second or neither radio button. m_hits is read
// back from the model, so it counts all hits even when they are not listed.
void TFormRicer::FillGrid(bool withActiveFilter) {
    if (!m_archive) return;
    // isHidden, not isVisible: the grid is first filled before the window shows.
    if (withActiveFilter && !RadioGroup1_Attv->isHidden()) {
        ApplyActiveFilter(*m_archive, AttivoButtons[0]->isChecked() ? 0 : AttivoButtons[1]->isChecked() ? 1 : 2);
    }
    // The rows are drawn from the hits as they come into view: listing costs a pointer a row.
    const bool listed = CheckBoxRisultati->isChecked();
    m_rows->SetHits(HitList(), listed, listed ? 0 : 31);
    m_hits = int(m_rows->Hits().size());
    if (!listed) {
        RefreshCounters();
        return;
    }
    // With at least one hit, row 1 becomes current, at column 0 or 1 depending on CheckBox2.
    if (m_hits > 0) DrawGrid1->setCurrentCell(1, CheckBox2->isChecked() ? 0 : 1);
    if (CheckBox_Otmz->isChecked()) OptimiseColumnWidths();
    RefreshCounters();
}

bool TFormRicer::IsRowMarked(int row) const { return m_rows->IsMarked(row); }

// A mark goes through the model's SetMark (here, or quietly for a range told once), which keeps the count:
// counting the grid's rows at each mark made a drag over a long list cost the square of its length.
void TFormRicer::SetRowMark(int row, bool marked) { m_rows->SetMark(row, marked); }

// Label5 reads "hits / total", with a zero hit count shown blank. For example, 0 hits of 120 gives
// " / 120". Each button's visibility follows the counts, so this runs after every change to hits
// or marks.
void TFormRicer::RefreshCounters() {
    const std::string total = core::IntToText(m_total);
    Label5->setText(Q(core::IntToTextBlankZero(m_hits) + " / " + total));
    Label3->setVisible(m_hits > 0);
    Label3->setText(CheckBoxRisultati->isChecked() ? "Ricercati e visualizzati in tabella:" : "Trovati:");
    const int marked = MarkedCount();
    Label6->setText(marked > 0 ? QString::number(marked) : QString());
    Label4->setVisible(marked > 0);
    BitBtnVisTutti->setVisible(m_hits != m_total);
    const std::string hitsText = core::IntToText(m_hits);
    BitBtn5->setVisible(m_offerWhole && m_hits > 1);
    const std::string caption = "Tutti " + NumberArticle(hitsText) +
                                (CheckBoxRisultati->isChecked() ? std::string("in tabella") : std::string("trovati"));
    BitBtn5->setText(Q(caption));
    BitBtn5->setToolTip(Q("Seleziona e conferma " + caption));
    BitBtnRicTabella->setText(Q("Ricerca sui " + hitsText));
    BitBtnRicTabella->setVisible(m_hits > 0);
    // The confirm button also shows with no marks while the current row is within the hits,
    // because confirming then takes the current row.
    BitBtn3->setVisible(marked > 0 || (m_hits > 0 && DrawGrid1->currentRow() <= m_hits));
    BitBtn3->setText(Q(SearchOkCaption(marked)));
    if (marked <= 0) BitBtn3->setToolTip("Conferma solo l'elemento attivo");
    else if (marked == 1) BitBtn3->setToolTip("Conferma solo l'elemento selezionato");
    else BitBtn3->setToolTip(Q("Conferma solo " + NumberArticle(std::to_string(marked)) + std::to_string(marked) +
                               " elementi selezionati"));
}

// Rows outside 1 to m_hits are ignored. Marking a row while CheckBox1 is on confirms at once and
// closes the window. Unmarking only refreshes.
void TFormRicer::ToggleRow(int row) {
    if (row < 1 || row > m_hits) return;
    const bool marked = IsRowMarked(row);
    SetRowMark(row, !marked);
    DrawGrid1->setCurrentCell(row, 1);
    if (!marked && CheckBox1->isChecked()) {
        Confirm();
        return;
    }
    RefreshCounters();
}

// PElemtr is cleared first, so it stays null when nothing ends up selected. With no marks, the
// current row is marked, so a plain confirm chooses the active element.
void TFormRicer::CollectSelection() {
    m_archive->PElemtr = nullptr;
    if (MarkedCount() == 0 && DrawGrid1->currentRow() > 0 && DrawGrid1->currentRow() <= m_hits) {
        SetRowMark(DrawGrid1->currentRow(), true);
    }
    const std::vector<PuntElem>& hits = m_rows->Hits();
    // Elements outside the grid lose any earlier selection. Hit i then takes the mark of row i+1.
    for (PuntElem e = m_archive->PE; e; e = e->Psucc) {
        if (!e->ValidoGrd) e->ValidoSel = false;
    }
    for (size_t i = 0; i < hits.size(); ++i) {
        hits[i]->ValidoSel = IsRowMarked(int(i) + 1);
    }
    // The chosen element is the first selected one in archive-list order. This is not hit order,
    // which may be reversed.
    for (PuntElem e = m_archive->PE; e; e = e->Psucc) {
        if (e->ValidoSel) {
            m_archive->PElemtr = e;
            break;
        }
    }
}

// The selection is collected before accept(), so the caller sees ValidoSel and PElemtr already
// set.
void TFormRicer::Confirm() {
    CollectSelection();
    m_confirmed = true;
    accept();
}

// A lone unmarked hit is marked first. If that mark already confirmed the window through
// CheckBox1, returning here avoids a second Confirm.
void TFormRicer::ChooseMarked() {
    if (m_hits == 1 && MarkedCount() == 0) {
        DrawGrid1->setCurrentCell(1, 1);
        ToggleRow(1);
        if (m_confirmed) return;
    }
    Confirm();
}

// With hits, the selection is exactly the grid's membership. With zero hits, every element of the
// archive is selected. PElemtr is the first selected element.
void TFormRicer::ChooseAllInTable() {
    if (!m_archive) return;
    m_archive->PElemtr = nullptr;
    for (PuntElem e = m_archive->PE; e; e = e->Psucc) {
        e->ValidoSel = m_hits > 0 ? e->ValidoGrd : true;
        if (e->ValidoSel && !m_archive->PElemtr) m_archive->PElemtr = e;
    }
    m_confirmed = true;
    accept();
}

// Every element becomes both a hit and selected. PElemtr is the list head, which is null for an
// empty archive.
void TFormRicer::ChooseWholeArchive() {
    if (!m_archive) return;
    SetAllElementsHitAndSelected(m_archive->PE, true);
    m_archive->PElemtr = m_archive->PE;
    m_confirmed = true;
    accept();
}

void TFormRicer::ToggleRange(int fromRow, int toRow) {
    // Each row of the range flips as a click flips it; the current row, the counters and the picture
    // follow once, at the end.
    const int first = std::max(std::min(fromRow, toRow), 1);
    // The range is put in order and clamped to the hits. For example, from row 7 to row 3 with 5
    // hits flips rows 3 to 5. A range wholly beyond the hits does nothing.
    const int last = std::min(std::max(fromRow, toRow), m_hits);
    if (first > last) return;
    for (int r = first; r <= last; ++r) m_rows->SetMark(r, !IsRowMarked(r), false);
    m_rows->RowsChanged(first, last);
    DrawGrid1->setCurrentCell(last, 1);
    if (CheckBox1->isChecked()) {
        Confirm();
        return;
    }
    RefreshCounters();
}

void TFormRicer::MarkOrUnmarkAll() {
    // Only listed rows hold marks.
    const bool mark = !IsRowMarked(1);
    // Row 1 decides the direction: if it is marked, every listed row is unmarked, otherwise every
    // listed row is marked. Marks are set quietly and the view is told once.
    for (int r = 1; r <= m_rows->Listed(); ++r) m_rows->SetMark(r, mark, false);
    m_rows->RowsChanged(1, m_rows->Listed());
    RefreshCounters();
}

void TFormRicer::RightClickCell(int row, int column, Qt::KeyboardModifiers modifiers) {
    // Grid column c shows search position c-1. Columns 0 and 1, and columns past the field list,
    // leave the field box alone.
    if (column < 2 || column - 1 >= FieldBoxes[0]->count()) return;
    FieldBoxes[0]->setCurrentIndex(column - 1);
    // A listed row's empty cell gives the empty text.
    if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) && m_rows->ElementOfRow(row))
        ValueBoxes[0]->setCurrentText(Q(m_rows->Cp1252Cell(row, column)));
}

void TFormRicer::OptimiseColumnWidths() {
    const int columns = DrawGrid1->columnCount();
    if (columns <= 0) return;
    // The listed rows down to the last one whose first field column holds a text, at most 300.
    int lastRow = std::min(m_rows->Listed(), 300);
    while (lastRow > 0 && m_rows->Cp1252Cell(lastRow, 2).empty()) --lastRow;
    // Row 0, the header row, is measured too.
    core::TextWidths measure(DrawGrid1->font());
    const int client = DrawGrid1->viewport()->width();
    std::vector<int> widths(size_t(columns), 1);
    long sum = 0;
    for (int c = 0; c < columns; ++c) {
        int widest = 1;
        for (int r = 0; r <= lastRow && r < DrawGrid1->rowCount(); ++r) {
            const std::string text = m_rows->Cp1252Cell(r, c);
            if (!text.empty()) widest = std::max(widest, measure.OfCp1252(text));
        }
        // Each column gets its widest text plus 7, kept between 9 and 80% of the viewport. For
        // example, a 1000-pixel viewport caps a column at 800.
        widths[size_t(c)] = core::ClampInt(widest + 7, 9, std::max(9, client * 80 / 100));
        sum += widths[size_t(c)];
    }
    // Narrow columns are stretched so that together they fill the grid.
    if (columns + sum < client) {
        // For example, 4 columns summing 496 in a 1000-pixel viewport give a factor of 1000/500 =
        // 2, so every width doubles.
        const double factor = double(client) / double(columns + sum);
        for (int& w : widths) w = int(std::lround(w * factor));
    }
    for (int c = 0; c < columns; ++c) DrawGrid1->setColumnWidth(c, widths[size_t(c)]);
}

// This does the same as ApplyColumnWidths but ignores stored widths and leaves columns 0 and 1 as
// they are.
void TFormRicer::DefaultColumnWidths() {
    if (!m_archive) return;
    for (int p = 1; p < DrawGrid1->columnCount() - 1; ++p) {
        const int field = SearchFieldOfPosition(*m_archive, p);
        DrawGrid1->setColumnWidth(p + 1,
                                  DefaultSearchColumnWidth(field >= 1 ? m_archive->DatiCampi[field].LunghCampo : 0));
    }
}

void TFormRicer::SaveColumnWidths() {
    if (!m_archive) return;
    long signature = 0;
    // The signature weights each width by its column number plus one. For example, widths 40, 40
    // and 100 give 40+80+300 = 420. When it equals the stored key, the layout counts as unchanged
    // and nothing is written.
    for (int c = 0; c < DrawGrid1->columnCount(); ++c) signature += long(DrawGrid1->columnWidth(c)) * (c + 1);
    if (!core::IsNonZero(double(signature - SearchColumnLayoutKey))) return;
    // The table is rebuilt from scratch. Fields that are not shown get their default width, and
    // shown fields get their current width.
    SearchColumnWidths.fill(0);
    for (int f = 1; f < SearchColumnWidthCount && f <= m_archive->Arita; ++f) {
        SearchColumnWidths[size_t(f)] = DefaultSearchColumnWidth(m_archive->DatiCampi[f].LunghCampo);
    }
    for (int p = 1; p < DrawGrid1->columnCount() - 1; ++p) {
        const int field = SearchFieldOfPosition(*m_archive, p);
        // Fields beyond the table always get their default width.
        if (field >= 1 && field < SearchColumnWidthCount) SearchColumnWidths[size_t(field)] = DrawGrid1->columnWidth(p + 1);
    }
    // The key, the file for this archive's number and the record of which archive the table
    // belongs to are updated together.
    SearchColumnLayoutKey = int(signature);
    SaveSearchColumnWidths(m_archive->NUMARCH);
    LoadedSearchColumnWidthsArchive = m_archive->NUMARCH;
}

bool TFormRicer::InsertPhoto() {
    if (!m_archive || !m_archive->DAT.GestFotoOk) return false;
    // The photo goes with the element of the current row. A row with no element stops here.
    PuntElem element = m_rows->ElementOfRow(DrawGrid1->currentRow());
    if (!element) {
        core::ShowWarning("Nessun elemento attivo a cui associare la foto");
        return false;
    }
    // Without a code the photo would land on the shared "Null.jpg".
    if (element->CodiceInt <= 0) {
        core::ShowWarning("Elemento senza codice: impossibile associare la foto");
        return false;
    }
    const std::string chosen =
        core::RunFileDialog(false, "Inserisci Foto", "", "Immagini|*.jpg *.jpeg *.png *.bmp *.gif");
    if (chosen.empty()) return false;
    const QString source = platform::ToQtPath(chosen);
    // Read as every file from outside is (a pipe or a device under the name refused at once), its kind
    // then told from its bytes.
    std::string data;
    if (const platform::FileResult read = platform::ReadWholeFile(chosen, std::numeric_limits<size_t>::max(), data);
        !read) {
        core::ReportError(read.Text());
        return false;
    }
    QByteArray bytes(data.data(), qsizetype(data.size()));
    // The kind is taken from the bytes, not the extension. An empty result means Qt recognised no
    // image format.
    const QByteArray format = [&bytes] {
        QBuffer picture(&bytes);
        return picture.open(QIODevice::ReadOnly) ? QImageReader(&picture).format() : QByteArray();
    }();
    if (format.isEmpty()) {
        core::ShowErrorWith("File immagine non valido: ", chosen);
        return false;
    }
    std::string target;
    GetElementPhotoPath(*m_archive, element, target);
    const QString targetPath = platform::ToQtPath(target);
    // Choosing the very file that is already the element's photo succeeds without writing
    // anything.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(targetPath).canonicalFilePath()) return true;
    if (!core::ConfirmOverwriteFile(target)) return false;
    if (!platform::MakeFolder(core::GetFolderOfPath(target))) {
        core::ShowErrorWith("Impossibile creare la cartella ", core::GetFolderOfPath(target));
        return false;
    }
    // The photo file is always a JPEG: other pictures are converted, JPEGs copied as they are.
    bool written = format == "jpeg";
    if (!written) {
        QImage image;
        image.loadFromData(bytes, format.constData());
        bytes.clear();
        QBuffer buffer(&bytes);
        // The picture is decoded and re-encoded as JPEG into the same byte array, which is then
        // what gets saved.
        written = !image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPG");
    }
    if (!written || !platform::SaveWholeFile(target, std::string_view(bytes.constData(), size_t(bytes.size())))) {
        core::ShowErrorWith("Impossibile copiare la foto in ", target);
        return false;
    }
    return true;
}

// Rows fall back to the archive kind's colour when colours are off or hidden, or when the row has
// no element. Reading a row also makes its element the archive's PElemtr.
int TFormRicer::RowColour(int row) {
    if (!CheckBoxColori->isChecked() || CheckBoxColori->isHidden() || !m_archive) return m_kindColour;
    PuntElem e = m_rows->ElementOfRow(row);
    if (!e) return m_kindColour;
    m_archive->PElemtr = e;
    const REC_DATILOC& d = m_archive->DAT;
    int colour = 0;
    std::string text;
    if (d.GestColoreOk && d.iNcColSfo >= 1 && d.iNcColSfo <= m_archive->Arita) {
        GetElementFieldText(*m_archive, e, d.iNcColSfo, text);
        // The colour comes from the digits of the colour field, for example "12" gives 12.
        colour = core::TextToIntDef(core::KeepDigits(text));
    }
    if (d.GestScadenzaOk && d.iNcScadenza >= 1 && d.iNcScadenza <= m_archive->Arita) {
        GetElementFieldText(*m_archive, e, d.iNcScadenza, text);
        // An empty or unreadable due date counts as due.
        const int due = core::DateTextToKey35(core::TrimBlanks(text));
        // A due date later than today plus the warning days clears the colour. A row that is due
        // keeps its own colour, or takes the fixed due colour if it has none.
        if (due > core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear) + d.ggAvvisoScadenza) colour = 0;
        else if (colour == 0) colour = 0x00CCCEFF;
    }
    // Values of 100 or less, including the 12 above, give the kind's colour.
    return colour > 100 ? colour : m_kindColour;
}

int TFormRicer::CellBackground(int row, int column) {
    // The value -1 is returned once the window is confirmed, for row 0 and for the current row.
    if (m_confirmed || row < 1 || row == DrawGrid1->currentRow()) return -1;
    int colour = RowColour(row);
    const int position = FieldBoxes[0]->currentIndex();
    if (IsRowMarked(row)) {
        // Marked rows take a fixed colour when row colours are on; otherwise their row colour is
        // shaded by -90. An unmarked cell in the searched field's column, which is grid column
        // position+1, is shaded by -14.
        colour = CheckBoxColori->isChecked() && !CheckBoxColori->isHidden() ? 0x00A6D5FF : core::ShadeColor(colour, -90);
    } else if (position > 0 && column > 1 && column == position + 1) {
        colour = core::ShadeColor(colour, -14);
    }
    // Even rows are shaded by 15 on top of the above, so marked and unmarked rows both alternate.
    if (row % 2 == 0) colour = core::ShadeColor(colour, 15);
    return colour;
}

int TFormRicer::CellTextColour(int column) const {
    // Column 1 has a fixed text colour. Field columns use the field's own Colore when it is above
    // zero. Anything else gives -1.
    if (column == 1) return 0x000000FF;
    if (column > 1 && m_archive) {
        const int field = SearchFieldOfPosition(*m_archive, column - 1);
        if (field >= 1 && m_archive->DatiCampi[field].Colore > 0) return m_archive->DatiCampi[field].Colore;
    }
    return -1;
}

}  // namespace archives
