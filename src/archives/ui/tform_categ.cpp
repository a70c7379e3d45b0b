/*
 * Edits the name of one category kind and the names of its numbered values in a two-column grid.
 * EditCategories checks the kind range, the module right and the archive load, then reads the
 * categories file. It puts the kind name in row 0, and the numbers and value names in rows
 * 1..CategoryValueCount, then runs the window or the test driver. OK collects column 1 of those
 * rows together with the name field and stores them through StoreCategoryKind. The window closes
 * only when that call succeeds. A key filter on the grid makes Enter settle the current cell and
 * step down.
 */
#include "archives/ui/tform_categ.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archives/archive_load.h"
#include "archives/categories.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "core/ui/table_window.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/cp1252.h"
#include "printing/ui/grid_print.h"

namespace archives {

namespace {
// When set, this driver runs instead of exec(); EditCategories ignores its return value.
CategTestDriver g_categDriver;
}

void SetCategTestDriver(CategTestDriver driver) { g_categDriver = std::move(driver); }

TFormCateg::TFormCateg(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("anagrafica\\categorie.html")) {
    setObjectName("TFormCateg");
    setWindowTitle("Personalizza Categorie");
    Edit1 = core::MakeEdit(this, "Edit1");
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    // One title row plus one row per value, in two columns: the number and the name.
    core::InitStringGrid(StringGrid1, CategoryValueCount + 1, 2, 1, 1);
    BitBtn1 = core::MakeNonDefaultButton(this, "BitBtn1", "OK");
    BitBtn2 = core::MakeNonDefaultButton(this, "BitBtn2", "Annulla");
    BitBtn3 = core::MakeNonDefaultButton(this, "BitBtn3", "Stampa");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(core::MakeLabel(this, "", "Nome"));
    top->addWidget(Edit1);
    layout->addLayout(top);
    layout->addWidget(StringGrid1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn3);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    layout->addLayout(bottom);
    resize(420, 520);
    StringGrid1->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormCateg::OkClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        core::FinishGridEdit(StringGrid1);
        // The cell being typed is finished first so the print includes it. Printing stops at the
        // last filled row, under the date prefix and the current name.
        printing::PrintGrid(StringGrid1, 6, 0, StringGrid1->columnCount() - 1, 0,
                            core::FindLastFilledGridRow(StringGrid1, 1, 1), 0, {1},
                            printColumnMask,
                            core::FormatPrintDatePrefix() + "Tabella: " + platform::FromQt(Edit1->text()), "");
    });
    // Keeps the grid's title cell in step with the name field each time editing of the field ends.
    connect(Edit1, &QLineEdit::editingFinished, this,
            [this] { core::SetGridCell(StringGrid1, 0, 1, platform::FromQt(Edit1->text())); });
}

void TFormCateg::OkClick() {
    // Commits any open cell editor, so the value being typed is read too.
    core::FinishGridEdit(StringGrid1);
    std::vector<std::string> values;
    // Only rows 1..CategoryValueCount are stored; the kind's name comes from Edit1, not from the
    // title cell.
    for (int r = 1; r <= CategoryValueCount; ++r) values.push_back(core::GridCell(StringGrid1, r, 1));
    // When storing fails, the window stays open with the edits still in place.
    if (StoreCategoryKind(kind, core::EditText(Edit1), values)) accept();
}

bool TFormCateg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter is consumed in every case, and it moves down one row unless the cursor is on the
        // last row.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int row = StringGrid1->currentRow();
            const std::string cell = core::GridCell(StringGrid1, row, 1);
            // A "+" copies the row above, but only from row 2 on, so the title is never copied:
            // "+" in row 5 takes the text of row 4. Any other text is stored with control
            // characters removed and blanks trimmed.
            if (row > 1 && cell == "+") core::SetGridCell(StringGrid1, row, 1, core::GridCell(StringGrid1, row - 1, 1));
            else core::SetGridCell(StringGrid1, row, 1, core::StripControlsAndTrim(cell));
            if (row + 1 < StringGrid1->rowCount()) StringGrid1->setCurrentCell(row + 1, 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void EditCategories(int kind) {
    // A kind out of range returns without a message.
    if (kind < 0 || kind >= CategoryKindCount) return;
    if (!core::CheckModuleAccess(5, true, true) || !EnsureArchiveLoaded(AArtCliFor7)) return;
    TFormCateg window;
    window.kind = kind;
    core::ApplyGridStyle(window.StringGrid1);
    // The file is read before the grid is filled, so the names shown are the ones in the file.
    ReadCategoriesFile(false);
    std::string name;
    GetCategoryKindName(kind, name);
    window.Edit1->setText(platform::ToQt(name));
    core::SetGridCell(window.StringGrid1, 0, 0, "N.");
    core::SetGridCell(window.StringGrid1, 0, 1, name);
    for (int n = 1; n <= CategoryValueCount; ++n) {
        core::SetGridCell(window.StringGrid1, n, 0, core::IntToTextLeadingSpace(n));
        // CategoryValueNames is indexed by kind and then by value number, starting from 1.
        core::SetGridCell(window.StringGrid1, n, 1, CategoryValueNames[size_t(kind)][size_t(n)]);
    }
    // The number column takes 16% of the viewport, with a minimum of 30 pixels: a viewport 400
    // wide gives 64.
    window.StringGrid1->setColumnWidth(0, std::max(30, window.StringGrid1->viewport()->width() * 16 / 100));
    // The cursor starts on the first value name, not on the title.
    window.StringGrid1->setCurrentCell(1, 1);
    if (g_categDriver) g_categDriver(window);
    else window.exec();
}

}  // namespace archives
