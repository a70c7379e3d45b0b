// The e-invoice window's row grids (reasons, linked documents, delivery notes, payments, attachments):
// their titles, required columns, rows added and cleared, values picked from tables and cells checked
// as they are left; and the binding that copies the window's controls into `EInvoiceForm` and back.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/radio_group.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/einvoice_widgets.h"
#include "einvoice/ui/tform_docxml.h"
#include "platform/cp1252.h"

namespace einvoice {

namespace {

// Row 0 of each of the five reference grids (212 to 216) holds these seven titles, and column 1
// ("N. documento") is the one drawn as required.
const std::vector<std::string> kReferenceTitles = {"N. linea dett.", "N. documento", "Data",       "Id. voce doc.",
                                                   "Codice Comm.",   "Codice CUP",   "Codice CIG"};
// Column 0 ("N.") holds no data: SetGridTitles writes each row's number there. Columns 1 and 5 are
// the required ones.
const std::vector<std::string> kPaymentTitles = {
    "N.",           "Modalit\xE0",   "Data Rif.",       "Giorni",
    "Data Scadenza", "Importo",      "Banca (Istituto Finanziario)", "IBAN (codice internazionale del conto)",
    "ABI",          "CAB",           "BIC",             "Beneficiario",
    "Uf.Postale",   "Cognome",       "Nome",            "Cod.Fiscale",
    "Titolo",       "Sconto Pag. Ant.", "Data Pag. Ant.", "Penalit\xE0",
    "Data Pen.",    "Codice Pag."};
// Column 4 ("Nome file") is the cell that PickAttachmentFile fills with the chosen file.
const std::vector<std::string> kAttachmentTitles = {"Nome allegato", "Algoritmo ", "Formattazione",
                                                    "Descrizione del documento", "Nome file"};

constexpr unsigned kWhite = 0xFFFFFF;

// Only even rows are darkened, by 12 on each channel and never below 0, so white (255) becomes
// 243. Row 0 (the titles) counts as even.
QColor Shaded(const QColor& c, bool evenRow) {
    if (!evenRow) return c;
    return QColor(std::max(0, c.red() - 12), std::max(0, c.green() - 12), std::max(0, c.blue() - 12));
}

}  // namespace

// ---- The grids' family

void TFormDocXml::SetUpGridFamily() {
    using D = EInvoiceFormData;
    // The aggregate's fields in order are: grid, data, box, titles, required, classes, helpBase,
    // rowTable, rowTableFirst, rowTableLast, valueTable, addWidth, fitAfterPick. The reasons grid
    // has no box, no help and no row table. Its value tables are "Tab_211_<column>", and its
    // addWidth of -1 stretches the last column to the grid width minus 24.
    m_grids.push_back({StringGrid_Causale, &D::StringGrid_Causale, nullptr, {"Causale del documento"}, {},
                       &PlainGridClasses(), 0, 0, 0, 0, 211, -1, false});
    QTableWidget* refs[] = {StringGrid_212, StringGrid_213, StringGrid_214, StringGrid_215, StringGrid_216};
    StateGrid D::*refData[] = {&D::StringGrid_212, &D::StringGrid_213, &D::StringGrid_214, &D::StringGrid_215,
                               &D::StringGrid_216};
    QCheckBox* refBoxes[] = {CheckBox_212, CheckBox_213, CheckBox_214, CheckBox_215, CheckBox_216};
    // The five reference grids differ only in widget, data member, box and row table. Entry i
    // reads "Tab_Int_" + (212 + i) and shares help base 2121, value tables 212 and a last-column
    // width of 81.
    for (int i = 0; i < 5; ++i)
        m_grids.push_back({refs[i], refData[i], refBoxes[i], kReferenceTitles, {1}, &ReferenceGridClasses(), 2121,
                           212 + i, 0, 0, 212, 81, false});
    m_grids.push_back({StringGrid_217, &D::StringGrid_217, CheckBox_217, {"Riferimento Fase"}, {0},
                       &PlainGridClasses(), 0, 0, 0, 0, 217, -1, false});
    m_grids.push_back({StringGrid_218, &D::StringGrid_218, CheckBox_218, {"Numero DdT", "Data DdT", "Numero Linea"},
                       {0, 1}, &DdtGridClasses(), 2181, 0, 0, 0, 218, 99, false});
    // The payment grid picks whole rows from "Tab_Int_243" with rowTableFirst 6. Its addWidth of 0
    // leaves the last column's width unchanged when a row is added.
    m_grids.push_back({StringGrid_242, &D::StringGrid_242, CheckBox_24, kPaymentTitles, {1, 5}, &PaymentGridClasses(),
                       2420, 243, 6, 0, 242, 0, false});
    // Only the attachment grid has fitAfterPick set, so its columns are refitted after a row is
    // picked from "Tab_Int_25".
    m_grids.push_back({StringGrid_25, &D::StringGrid_25, CheckBox_25, kAttachmentTitles, {0, 4}, &PlainGridClasses(),
                       251, 25, 0, 0, 25, 0, true});
    // Keys and focus reach the grid itself, but mouse clicks reach its viewport, so the filter is
    // installed on both. ConnectEvents keeps pointers into m_grids, so the vector must not grow
    // after it runs.
    for (RowGrid& g : m_grids) {
        g.grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
        g.grid->installEventFilter(this);
        g.grid->viewport()->installEventFilter(this);
        SetGridTitles(g);
        DrawRequiredColumns(g);
    }
}

// A grid outside the family gives nullptr, and the event filter then leaves the grid's events
// alone.
RowGrid* TFormDocXml::GridFamilyOf(const QTableWidget* grid) {
    for (RowGrid& g : m_grids)
        if (g.grid == grid) return &g;
    return nullptr;
}

void TFormDocXml::SetGridTitles(RowGrid& g) {
    for (size_t c = 0; c < g.titles.size(); ++c) core::SetGridCell(g.grid, 0, int(c), g.titles[c]);
    // The row numbers depend on the row count, so this runs again after every change to the rows:
    // with 3 rows, rows 1 and 2 get "1" and "2".
    if (g.grid == StringGrid_242)
        for (int r = 1; r < g.grid->rowCount(); ++r) core::SetGridCell(g.grid, r, 0, std::to_string(r));
}

void TFormDocXml::FitGridColumns(RowGrid& g) {
    const int last = g.grid->columnCount() - 1;
    // All rows, titles included, are measured. The attachment grid is sized with its own limits,
    // every other grid with the defaults.
    if (g.grid == StringGrid_25)
        core::AutoSizeGridColumns(g.grid, 0, last, 0, g.grid->rowCount() - 1, 3, 30, false);
    else
        core::AutoSizeGridColumnsDefault(g.grid, 0, last, 0, g.grid->rowCount() - 1, -1, false);
}

void TFormDocXml::DrawRequiredColumns(RowGrid& g) {
    const QColor tooltip = QApplication::palette().color(QPalette::ToolTipBase);
    const QColor white = QColor::fromRgb(kWhite);
    const int fixedCols = core::GridFixedCols(g.grid);
    // Signals are blocked so that recolouring, and the empty items created below, do not reach the
    // grid's cell-change handlers.
    const QSignalBlocker block(g.grid);
    for (int r = 0; r < g.grid->rowCount(); ++r) {
        for (int c = fixedCols; c < g.grid->columnCount(); ++c) {
            QTableWidgetItem* item = g.grid->item(r, c);
            // A cell with no item is given an empty one, so that every non-fixed cell can take a
            // colour.
            if (!item) {
                core::SetGridCell(g.grid, r, c, "");
                item = g.grid->item(r, c);
            }
            const bool required = std::find(g.required.begin(), g.required.end(), c) != g.required.end();
            // Required columns take the tooltip colour and the others white, with even rows
            // shaded. Only the title cell of a required column is drawn in red.
            item->setBackground(Shaded(required ? tooltip : white, r % 2 == 0));
            item->setForeground(r == 0 && required ? QColor(Qt::red) : QColor(Qt::black));
            item->setTextAlignment(Qt::AlignCenter);
        }
    }
}

void TFormDocXml::AddGridRow(RowGrid& g) {
    g.grid->setRowCount(g.grid->rowCount() + 1);
    const int last = g.grid->columnCount() - 1;
    // A negative addWidth means the grid width minus 24. A width of 0 or less left after that
    // leaves the column as it was.
    const int width = g.addWidth < 0 ? g.grid->width() - 24 : g.addWidth;
    if (width > 0) g.grid->setColumnWidth(last, width);
    // The new row needs its fixed cells, its title numbering (for payments) and its colours, just
    // like the existing ones.
    core::RefreshGridFixedCells(g.grid);
    SetGridTitles(g);
    DrawRequiredColumns(g);
}

void TFormDocXml::AskClearGridRows(RowGrid& g) {
    // The question defaults to "no". Titles, fixed columns and the row count are kept, and only
    // the data cells of rows 1 and below are blanked.
    if (!core::AskYesNoDefaultNo("Confermi l\x92" "azzeramento della tabella")) return;
    core::FinishGridEdit(g.grid);
    for (int r = 1; r < g.grid->rowCount(); ++r)
        for (int c = core::GridFixedCols(g.grid); c < g.grid->columnCount(); ++c) core::SetGridCell(g.grid, r, c, "");
}

void TFormDocXml::ClearGridRow(RowGrid& g) {
    core::FinishGridEdit(g.grid);
    const int r = g.grid->currentRow();
    // Nothing is cleared for the title row (0) or when there is no current row (-1).
    if (r < 1) return;
    for (int c = core::GridFixedCols(g.grid); c < g.grid->columnCount(); ++c) core::SetGridCell(g.grid, r, c, "");
}

void TFormDocXml::PickFromColumnTable(RowGrid& g) {
    const int r = g.grid->currentRow(), c = g.grid->currentColumn();
    if (g.valueTable <= 0 || r < 1 || c < 0) return;
    core::FinishGridEdit(g.grid);
    std::string result;
    // For example, valueTable 212 at column 3 reads "Tab_212_3.tab". The column title is the
    // caption and the cell's text is the starting value.
    const std::string table = "Tab_" + std::to_string(g.valueTable) + "_" + std::to_string(c) + ".tab";
    core::PickValueFromTable(core::GridCell(g.grid, 0, c), "", table, core::GridCell(g.grid, r, c), false, true, true,
                             -1, result);
    core::SetGridCell(g.grid, r, c, result);
}

void TFormDocXml::PickGridRowFromTable(RowGrid& g) {
    if (g.rowTable <= 0 || g.grid->currentRow() < 1) return;
    core::FinishGridEdit(g.grid);
    const std::string title = g.box ? platform::FromQt(g.box->text()) : std::string();
    // The title of the pick window is the block's box caption, or empty for a grid with no box.
    PickFromLookupTable(g.grid, EInvoiceLookupIntegrate, title, "Tab_Int_" + std::to_string(g.rowTable),
                        g.rowTableFirst, g.rowTableLast);
    if (g.fitAfterPick) FitGridColumns(g);
}

void TFormDocXml::CommitGridCell(RowGrid& g, bool enter) {
    const int r = g.grid->currentRow(), c = g.grid->currentColumn();
    const int fixedCols = core::GridFixedCols(g.grid);
    // The title row and the fixed columns are never committed.
    if (r < 1 || c < fixedCols) return;
    // A date cell refuses a day that does not exist, and gets back the date it held.
    const std::vector<int>& dates = g.classes->dates;
    if (std::find(dates.begin(), dates.end(), c) != dates.end() &&
        !core::CheckTypedDate(core::GridCell(g.grid, 0, c), core::GridCell(g.grid, r, c))) {
        core::SetGridCell(g.grid, r, c, core::TextBeforeEdit(g.grid, r, c));
        return;
    }
    // CommittedCellText also receives the cell above. For row 1, that cell is the column's title.
    core::SetGridCell(g.grid, r, c,
                      CommittedCellText(core::GridCell(g.grid, r, c), core::GridCell(g.grid, r - 1, c), r, c,
                                        *g.classes));
    if (!enter) return;
    // Enter moves right. From the last column it moves to the next row's first editable column,
    // and on the last row it stays on that row.
    if (c + 1 < g.grid->columnCount())
        g.grid->setCurrentCell(r, c + 1);
    else
        g.grid->setCurrentCell(std::min(r + 1, g.grid->rowCount() - 1), fixedCols);
}

void TFormDocXml::PickAttachmentFile() {
    const int r = StringGrid_25->currentRow();
    if (r < 1) return;
    // EInvoiceForm is brought up to date first, because the size limit depends on the bytes of the
    // other rows' attachments (OtherAttachmentsBytes).
    ReadData();
    std::string chosenName;
    bool copied = false;
    const std::string result =
        ChooseAttachmentFile(EInvoiceForm, "File da allegare", core::GridCell(StringGrid_25, r, 4),
                             core::EInvoiceFolder, true, "", "*", OtherAttachmentsBytes(EInvoiceForm, r), chosenName,
                             copied);
    core::SetGridCell(StringGrid_25, r, 4, result);
    // A copied file fills in the name and format cells only when both are blank: for example,
    // "scan.pdf" gives "scan" and "PDF".
    if (copied && core::IsBlank(core::GridCell(StringGrid_25, r, 0)) &&
        core::IsBlank(core::GridCell(StringGrid_25, r, 2))) {
        core::SetGridCell(StringGrid_25, r, 0, core::FileBaseName(chosenName));
        core::SetGridCell(StringGrid_25, r, 2, core::UpperText(core::GetFileExtension(chosenName)));
    }
    if (RowGrid* g = GridFamilyOf(StringGrid_25)) FitGridColumns(*g);
}

// ---- Binding

void TFormDocXml::WriteData() {
    const EInvoiceFormData& f = EInvoiceForm;
    // The previous value is restored at the end, so a WriteData nested inside an arrangement does
    // not clear the flag early. While the flag is set, the toggle handlers do not rearrange the
    // page for every control written.
    const bool arranging = m_arranging;
    m_arranging = true;
    for (const TextBinding& b : m_texts) b.edit->setText(Q(f.*(b.member)));
    for (const FlagBinding& b : m_flags) {
        const QSignalBlocker block(b.box);
        b.box->setChecked(f.*(b.member));
    }
    for (const IndexBinding& b : m_indexes) {
        const QSignalBlocker block(b.combo);
        const int i = f.*(b.member);
        // An index outside the combo's items shows no selection (-1) instead of a wrong item.
        b.combo->setCurrentIndex(i >= 0 && i < b.combo->count() ? i : -1);
    }
    for (const ComboTextBinding& b : m_comboTexts) {
        const QSignalBlocker block(b.combo);
        b.combo->setEditText(Q(f.*(b.member)));
    }
    {
        const QSignalBlocker a(RadioButton_UPA6), b(RadioButton_Prv6);
        RadioButton_UPA6->setChecked(f.RadioButton_UPA6);
        RadioButton_Prv6->setChecked(!f.RadioButton_UPA6);
    }
    {
        const QSignalBlocker block(SpinEdit_Inv);
        // A stored value outside 1 to 30 is clamped, so 0 shows as 1. The signal is blocked so the
        // file progressive is not picked again.
        SpinEdit_Inv->setValue(std::clamp(f.SpinEdit_Inv, 1, 30));
    }
    RadioGroup_16->SetItemIndex(f.RadioGroup_16);
    for (RowGrid& g : m_grids) {
        const StateGrid& data = f.*(g.data);
        const QSignalBlocker block(g.grid);
        // Each grid keeps at least the title row plus one empty row. Row 0 is never overwritten
        // from the data, so the titles stay.
        g.grid->setRowCount(std::max(2, data.RowCount()));
        core::RefreshGridFixedCells(g.grid);
        for (int r = 1; r < g.grid->rowCount(); ++r)
            for (int c = 0; c < g.grid->columnCount(); ++c) core::SetGridCell(g.grid, r, c, data.Cell(c, r));
        SetGridTitles(g);
        DrawRequiredColumns(g);
    }
    m_arranging = arranging;
}

void TFormDocXml::ReadData() {
    EInvoiceFormData& f = EInvoiceForm;
    for (const TextBinding& b : m_texts) f.*(b.member) = core::EditText(b.edit);
    for (const FlagBinding& b : m_flags) f.*(b.member) = b.box->isChecked();
    for (const IndexBinding& b : m_indexes) f.*(b.member) = b.combo->currentIndex();
    for (const ComboTextBinding& b : m_comboTexts) f.*(b.member) = core::EditText(b.combo->lineEdit());
    f.RadioButton_UPA6 = RadioButton_UPA6->isChecked();
    // Only the first radio is read, and the second is stored as its opposite.
    f.RadioButton_Prv6 = !f.RadioButton_UPA6;
    f.SpinEdit_Inv = SpinEdit_Inv->value();
    // A radio group with nothing chosen (-1) is stored as 0.
    f.RadioGroup_16 = std::max(0, RadioGroup_16->ItemIndex());
    for (RowGrid& g : m_grids) {
        // Any edit still open is finished first, so text being typed in a cell is included. The
        // stored row count includes the title row, whose cells are not copied.
        core::FinishGridEdit(g.grid);
        StateGrid& data = f.*(g.data);
        data.SetRowCount(g.grid->rowCount());
        for (int r = 1; r < g.grid->rowCount(); ++r)
            for (int c = 0; c < g.grid->columnCount(); ++c) data.SetCell(c, r, core::GridCell(g.grid, r, c));
    }
}

}  // namespace einvoice
