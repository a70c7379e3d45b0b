/*
 * Sorts a range of a QTableWidget's rows, either through the "Ordinamento Dati" dialog or
 * silently. Prepare snapshots the whole grid into m_cells and normalises the row range.
 * SortWithChoices turns the dialog's choices into a GridSortRequest, and RunSort sorts the
 * snapshot with core::SortGridCells, reporting progress. SortGridDialog drives the order Prepare,
 * then sort or exec, and copies the snapshot back into the grid only when SortDone is true.
 */
#include "archives/ui/grid_sort_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/messages.h"
#include "core/text_lists.h"
#include "core/ui/radio_group.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace archives {
namespace {

// Values equal RadioGroup2's item indexes, in the order of its items.
enum TypeItem { kSortText = 0, kSortNumeric = 1, kSortDate = 2, kSortAuto = 3 };

// Copies every cell, header rows included, so snapshot row r is grid row r.
core::GridCells CopyCells(const QTableWidget* grid) {
    core::GridCells cells(static_cast<size_t>(grid->rowCount()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        auto& row = cells[static_cast<size_t>(r)];
        row.resize(static_cast<size_t>(grid->columnCount()));
        for (int c = 0; c < grid->columnCount(); ++c) row[static_cast<size_t>(c)] = core::GridCell(grid, r, c);
    }
    return cells;
}

// Rewrites only cells whose text changed, within both the grid's and the snapshot's bounds.
void WriteBack(const core::GridCells& cells, QTableWidget* grid) {
    for (int r = 0; r < grid->rowCount() && r < static_cast<int>(cells.size()); ++r) {
        const auto& row = cells[static_cast<size_t>(r)];
        for (int c = 0; c < grid->columnCount() && c < static_cast<int>(row.size()); ++c) {
            if (core::GridCell(grid, r, c) != row[static_cast<size_t>(c)]) core::SetGridCell(grid, r, c, row[c]);
        }
    }
}

}  // namespace

TFormTabOrd::TFormTabOrd(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("utilita\\ordinamento.html")) {
    setObjectName("TFormTabOrd");
    setWindowTitle("Ordinamento Dati");
    // Help comes from the frame's help page, so the title bar's context help button is removed.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Label_Descr = core::MakeLabel(this, "Label_Descr");
    Label1 = core::MakeLabel(this, "Label1", "Colonna rispetto a cui ordinare:");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    RadioGroup1 = core::MakeRadio(this, "RadioGroup1", " Ordinamento della colonna ...",
                                  {"Decrescente  (9 - 1;   Z - A)", "Crescente  (1 - 9;   A - Z)", "Auto"});
    RadioGroup2 = core::MakeRadio(this, "RadioGroup2", " Tipo colonna ...",
                                  {"Alfanumerica", "Numerica", "Data (gg/mm/aaaa)", "Auto"});
    Label_Num = core::MakeLabel(this, "Label_Num");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setVisible(false);
    BitBtn1 = core::MakeButton(this, "BitBtn1", "Ordina");
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Chiudi");

    auto* groups = new QHBoxLayout;
    groups->addWidget(RadioGroup1);
    groups->addWidget(RadioGroup2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label_Num);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label_Descr);
    layout->addWidget(Label1);
    layout->addWidget(ComboBox1);
    layout->addLayout(groups);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);

    // Ordina always closes the dialog; whether the grid is changed depends only on SortDone.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        SortWithChoices();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormTabOrd::Prepare(const QTableWidget* grid, const std::string& description, int sortCol, int firstCol,
                          int firstRow, int lastRow, int order, int numericMode, int dateMode) {
    m_cells = CopyCells(grid);
    m_sortDone = false;
    m_firstCol = firstCol;
    // The first row is at least 1, because the row above it supplies the column titles for
    // ComboBox1.
    m_firstRow = std::max(1, firstRow);
    // A last row before the first means "up to the end". For example, with 10 grid rows, firstRow
    // 0 and lastRow -1 give rows 1..9.
    m_lastRow = lastRow < m_firstRow ? grid->rowCount() - 1 : lastRow;
    Label_Descr->setText(platform::ToQt(core::ShortenWithEllipsis(description, 60)));
    ComboBox1->clear();
    for (int c = 0; c < grid->columnCount(); ++c) {
        ComboBox1->addItem(platform::ToQt(core::GridCell(grid, m_firstRow - 1, c)));
    }
    // An out-of-range column leaves no item selected (-1).
    ComboBox1->setCurrentIndex(sortCol >= 0 && sortCol < ComboBox1->count() ? sortCol : -1);
    // Any order outside 0..2 is shown as Auto.
    RadioGroup1->SetItemIndex(order >= 0 && order <= 2 ? order : 2);
    int type = kSortText;
    // Date takes precedence over numeric. For example, numericMode 1 with dateMode 1 shows Data,
    // and numericMode 0 with dateMode 2 shows Auto.
    if (dateMode == 1) type = kSortDate;
    else if (numericMode == 1) type = kSortNumeric;
    else if (numericMode == 2 || dateMode == 2) type = kSortAuto;
    RadioGroup2->SetItemIndex(type);
    // Counts at least 1 even when the range is empty.
    const int count = std::max(m_lastRow - m_firstRow + 1, 1);
    Label_Num->setText(QString::number(count) + " elementi da ordinare");
    ProgressBar1->setVisible(false);
}

bool TFormTabOrd::SortWithChoices() {
    core::GridSortRequest q;
    q.column = ComboBox1->currentIndex();
    q.firstCol = m_firstCol;
    q.firstRow = m_firstRow;
    q.lastRow = m_lastRow;
    // A radio group with no selection (-1) is sent as order 0.
    q.order = std::max(0, RadioGroup1->ItemIndex());
    const int type = RadioGroup2->ItemIndex();
    // Auto sets both modes to 2 (detect); each of the other types sets at most one mode to 1.
    q.numericMode = type == kSortNumeric ? 1 : type == kSortAuto ? 2 : 0;
    q.dateMode = type == kSortDate ? 1 : type == kSortAuto ? 2 : 0;
    return RunSort(q, false);
}

bool TFormTabOrd::RunSort(const core::GridSortRequest& request, bool silent) {
    const int count = std::max(request.lastRow - request.firstRow + 1, 1);
    core::GridSortProgress progress;
    // A silent sort uses the shared wait window, because the dialog is never shown.
    if (silent) {
        core::ShowWait("Ordino Tabella");
        progress = [](int position, int total) { core::UpdateWait("Ordino Tabella", position, total); };
    } else {
        ProgressBar1->setMaximum(count);
        ProgressBar1->setValue(0);
        ProgressBar1->setVisible(true);
        progress = [this](int position, int) {
            ProgressBar1->setValue(position);
            // Lets the bar repaint during the sort while keeping clicks and keys from reaching any
            // window.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }
    m_sortDone = core::SortGridCells(m_cells, request, progress);
    if (silent) core::HideWait();
    else ProgressBar1->setValue(ProgressBar1->maximum());
    return m_sortDone;
}

// A silent call builds its request straight from the arguments, using the same row normalisation
// as Prepare. Prepare is still called so that the snapshot exists.
void SortGridDialog(QTableWidget* grid, const std::string& title, const std::string& description, int sortCol,
                    int firstCol, int firstRow, int lastRow, int order, int numericMode, int dateMode, bool silent) {
    TFormTabOrd dialog(QApplication::activeWindow());
    if (!title.empty()) dialog.setWindowTitle(platform::ToQt(title));
    dialog.Prepare(grid, description, sortCol, firstCol, firstRow, lastRow, order, numericMode, dateMode);
    if (silent) {
        core::GridSortRequest q;
        q.column = sortCol;
        q.firstCol = firstCol;
        q.firstRow = std::max(1, firstRow);
        q.lastRow = lastRow < q.firstRow ? grid->rowCount() - 1 : lastRow;
        q.order = order;
        q.numericMode = numericMode;
        q.dateMode = dateMode;
        dialog.RunSort(q, true);
    } else {
        // Controls are translated only when the dialog is actually shown.
        core::TranslateWindowControls(&dialog);
        dialog.exec();
    }
    // When the dialog is closed with Chiudi, or the sort reports failure, the grid stays as it
    // was.
    if (dialog.SortDone()) WriteBack(dialog.Cells(), grid);
}

void SortJvGridDialog(QTableWidget* grid, const std::string& title, const std::string& description, int sortCol,
                      int firstCol, int firstRow, int lastRow, int order, int numericMode, int dateMode,
                      bool silent) {
    // Extended grids are sorted exactly like plain ones.
    SortGridDialog(grid, title, description, sortCol, firstCol, firstRow, lastRow, order, numericMode, dateMode,
                   silent);
}

}  // namespace archives
