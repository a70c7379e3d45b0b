// The lines window's "Scadenze" tab: the due-date code, its name, and the instalments computed from it
// or typed by hand.
#include "documents/ui/tform_mfat3.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <sstream>

#include "archives/archive_model.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "documents/due_date_codes.h"
#include "documents/line_editing.h"
#include "documents/document_totals.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_mfat3_parts.h"
#include "platform/cp1252.h"

namespace documents {

using mfat3_parts::H;
using mfat3_parts::IsClientSide;
using mfat3_parts::Totals;

namespace {

// The due-date codes table: the one of the counterpart archive's "Codice Scadenze" field, else the
// program's own.
std::string DueDateCodeTableName() {
    // The counterpart archive follows the document's side: clients for a client-side document,
    // suppliers otherwise. With that archive not loaded, the program's own table is used.
    archives::RecArchivio* archive = IsClientSide() ? archives::ClientsArchive : archives::SuppliersArchive;
    if (archive) {
        // Predefined field 19 is mapped to this archive's own field number. Only a number within
        // 1..Arita is used to look up the field's table.
        const int field = archives::MapPredefinedField(*archive, 19);
        if (field >= 1 && field <= archive->Arita) {
            // A blank table name falls through to the default, just as a missing field does.
            const std::string table = core::TrimBlanks(archive->DatiCampi[size_t(field)].NFTAB);
            if (!table.empty()) return table + ".tab";
        }
    }
    return "ScadFat1.tab";
}

}  // namespace

QWidget* TFormMfat3::BuildDueDatesTab() {
    auto* scad = new QWidget;
    scad->setObjectName("TabSheet_Scadenze");
    Edit1 = core::MakeEdit(scad, "Edit1");
    // A code of a few digits: the room it does not need goes to the instalments grid.
    Edit1->setMaximumWidth(Edit1->fontMetrics().horizontalAdvance("0000000000") + 12);
    Button_TabScad = core::MakeNonDefaultButton(scad, "Button_TabScad", "...");
    Label83_sc = core::MakeLabel(scad, "Label83_sc");
    // The name of the code has a width of its own, wrapping when longer: sized by its text it moved the
    // "..." button and the instalments beside it at every code chosen.
    Label83_sc->setWordWrap(true);
    Label83_sc->setFixedWidth(Label83_sc->fontMetrics().horizontalAdvance("Rimessa diretta fine mese") + 8);
    Label78t2 = core::MakeLabel(scad, "Label78t2");
    RadioGroup_Rate = new RadioGroupBox("Calcolo rate", {"automatico", "manuale"}, 2, scad);
    RadioGroup_Rate->setObjectName("RadioGroup_Rate");
    RadioGroup_Rate->SetItemIndex(0);
    Button_Calcola = core::MakeNonDefaultButton(scad, "Button_Calcola", "Calcola");
    CheckBox_IvaPrimaRata =
        core::MakeCheck(scad, "CheckBox_IvaPrimaRata", "Inserire tutta l\x92imposta sulla prima rata");
    CheckBox_BloccaScad = core::MakeCheck(scad, "CheckBox_BloccaScad", "Blocca il ricalcolo delle scadenze");
    JvSg_scad = new QTableWidget(scad);
    JvSg_scad->setObjectName("JvSg_scad");
    // Row 0 holds the captions. Rows 1..36 hold the instalments: the weekday in column 1, the date
    // in 2, the amount in 3.
    core::InitStringGrid(JvSg_scad, 37, 4, 1, 1);
    core::SetGridCell(JvSg_scad, 0, 0, "Rata");
    core::SetGridCell(JvSg_scad, 0, 2, "Data");
    core::SetGridCell(JvSg_scad, 0, 3, "Importo");
    // Enter and Tab in this grid go through eventFilter. It checks typed dates and reformats
    // amounts before moving the cursor.
    JvSg_scad->installEventFilter(this);
    {
        auto* g = new QGridLayout(scad);
        g->addWidget(core::MakeLabel(scad, "", "Codice Scadenze"), 0, 0);
        g->addWidget(Edit1, 0, 1);
        g->addWidget(Button_TabScad, 0, 2);
        g->addWidget(Label83_sc, 0, 3);
        g->addWidget(RadioGroup_Rate, 1, 0, 1, 2);
        g->addWidget(Button_Calcola, 1, 2);
        g->addWidget(CheckBox_IvaPrimaRata, 2, 0, 1, 3);
        g->addWidget(CheckBox_BloccaScad, 3, 0, 1, 3);
        g->addWidget(Label78t2, 4, 0, 1, 3);
        g->addWidget(JvSg_scad, 0, 4, 5, 1);
    }
    // Each keystroke only updates the VAT-first box. The instalments wait for editingFinished, so
    // a half-typed code is never expanded.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { ApplyVatFirstBox(); });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        // By now textChanged has already set the box's visibility for the new code, so the
        // computation knows whether VAT goes on the first instalment.
        ComputeInstalments(true, false);
        ApplyCalcButton();
        ApplyVatFirstBox();
    });
    // Switching to manual makes ComputeInstalments return at once, so typed rows stay. Switching
    // back to automatic recomputes them.
    connect(RadioGroup_Rate, &RadioGroupBox::Changed, this, [this] {
        ApplyCalcButton();
        ComputeInstalments(true, false);
    });
    connect(Button_Calcola, &QPushButton::clicked, this, [this] { ComputeInstalments(true, true); });
    // refreshDates false: the amounts change with the VAT choice, while dates the user typed stay.
    connect(CheckBox_IvaPrimaRata, &QCheckBox::clicked, this, [this] { ComputeInstalments(false, false); });
    // Unchecking the lock recomputes at once. Checking it makes the call return without touching
    // the grid.
    connect(CheckBox_BloccaScad, &QCheckBox::clicked, this, [this] { ComputeInstalments(true, false); });
    connect(Button_TabScad, &QPushButton::clicked, this, [this] {
        std::string picked;
        core::PickValueFromTable("Codice Scadenze", "Codice", DueDateCodeTableName(), platform::FromQt(Edit1->text()),
                                 true, true, true, 0, picked);
        // A cancelled pick leaves the code and its name as they were. The instalments are
        // recomputed from the current code either way.
        if (core::TablePickConfirmed) {
            Edit1->setText(platform::ToQt(picked));
            Label83_sc->setText(platform::ToQt(core::TablePickValue));
        }
        ComputeInstalments(true, false);
    });
    return scad;
}

// ---------------------------------------------------------------- due dates

void TFormMfat3::UpdateInstalmentBase(double total) {
    // A total equal to the last one (within IsZero) changes nothing, so a repeated totals refresh
    // does not rewrite the grid. A new total recomputes only the amounts: with refreshDates false,
    // dates the user typed stay.
    if (core::IsZero(total - InstalmentBaseTotal)) return;
    InstalmentBaseTotal = total;
    ComputeInstalments(false, false);
}

void TFormMfat3::ComputeInstalments(bool refreshDates, bool force) {
    const TotalsSettings settings = CurrentTotalsSettings();
    // In manual mode, or with the lock checked, only a forced call rewrites the grid. The Calcola
    // button is the only caller that forces.
    if (!force && (RadioGroup_Rate->ItemIndex() == 1 || CheckBox_BloccaScad->isChecked())) return;
    // A hidden box counts as unchecked even if it is still ticked from an earlier code.
    // ApplyVatFirstBox hides it for single-instalment-like codes and for split payment.
    const bool vatFirst = !CheckBox_IvaPrimaRata->isHidden() && CheckBox_IvaPrimaRata->isChecked();
    double base = InstalmentBaseTotal;
    // With VAT on the first instalment, the code spreads only the rest of the total. QuickVat is
    // added back to row 1 below.
    if (vatFirst) base -= QuickVat;
    int32_t count = 0;
    std::string amountText, datesText;
    const int32_t code = core::TextToIntDef(core::TrimBlanks(platform::FromQt(Edit1->text())));
    int year = H().DAA;
    if (year < 100) year = core::ExpandTwoDigitYear(year);
    // The expansion returns the instalment count, one instalment's amount as text, and the dates
    // as a blank-separated list. The loop below reads that list one date per row.
    ExpandDueDateCode(H().DGG, H().DMM, year, code, base, count, amountText, false, datesText,
                      settings.totalsFormatCode);
    // The instalment is read back from its formatted text, so it carries the rounding that the
    // last instalment absorbs.
    const double one = core::TextToFloatDef(amountText, settings.totalsFormatCode);
    std::istringstream dates(datesText);
    for (int r = 1; r < JvSg_scad->rowCount(); ++r) {
        core::SetGridCell(JvSg_scad, r, 0, std::to_string(r));
        std::string date;
        // Rows past the last date are emptied, so a code with fewer instalments than the previous
        // one leaves no stale rows.
        if (!(dates >> date)) {
            for (int c = 1; c <= 3; ++c) core::SetGridCell(JvSg_scad, r, c, {});
            continue;
        }
        // refreshDates false keeps a typed date and fills only blank date cells. The weekday is
        // then taken from whatever date the cell ends with.
        if (refreshDates || core::IsBlank(core::GridCell(JvSg_scad, r, 2))) core::SetGridCell(JvSg_scad, r, 2, date);
        core::SetGridCell(JvSg_scad, r, 1, core::GetWeekdayShortName(core::GridCell(JvSg_scad, r, 2)));
        double amount = one;
        if (r == 1 && vatFirst) amount += QuickVat;
        // The last instalment takes what is left. Example: a total of 1000 in 3 instalments, one =
        // 333.33, gives 333.33, 333.33 and 1000 - 666.66 = 333.34. With VAT first and QuickVat
        // 180, one = 273.33 and row 1 = 453.33, and row 3 = 1000 - 546.66 - 180 = 273.34. For a
        // single instalment the subtraction and the add-back of QuickVat cancel, giving the whole
        // total.
        if (r >= count) {
            amount = InstalmentBaseTotal - one * (r - 1);
            if (vatFirst) amount -= QuickVat;
            if (r == 1 && vatFirst) amount += QuickVat;
        }
        core::SetGridCell(JvSg_scad, r, 3, Totals(amount, settings));
    }
}

void TFormMfat3::LoadDueDates(const std::string& text) {
    std::vector<InstalmentRow> rows;
    // On a read error the message is shown, and the grid is still filled from rows as the parser
    // left them.
    if (!ParseDueDates(text, rows)) core::ReportNumberError(true, "nella lettura della tabella scadenze");
    // The grid keeps at least 37 rows (header and 36 instalments). A longer saved list grows it,
    // e.g. 40 instalments give 41 rows.
    JvSg_scad->setRowCount(std::max(static_cast<int>(rows.size()) + 1, 37));
    core::RefreshGridFixedCells(JvSg_scad);
    for (int r = 1; r < JvSg_scad->rowCount(); ++r) {
        core::SetGridCell(JvSg_scad, r, 0, std::to_string(r));
        // Every row is cleared first, so nothing from the previous document stays below the loaded
        // instalments.
        for (int c = 1; c <= 3; ++c) core::SetGridCell(JvSg_scad, r, c, {});
        if (r <= static_cast<int>(rows.size())) {
            const InstalmentRow& row = rows[static_cast<size_t>(r - 1)];
            core::SetGridCell(JvSg_scad, r, 2, row.date);
            core::SetGridCell(JvSg_scad, r, 3, row.amount);
            core::SetGridCell(JvSg_scad, r, 1, core::GetWeekdayShortName(row.date));
        }
    }
    // The cursor starts on the first instalment's date column, the first column eventFilter
    // validates.
    JvSg_scad->setCurrentCell(1, 2);
}

std::string TFormMfat3::SerializeDueDateGrid() const {
    std::vector<InstalmentRow> rows;
    // Every instalment row is passed, blank ones included. SerializeDueDates receives the grid as
    // it stands.
    for (int r = 1; r < JvSg_scad->rowCount(); ++r)
        rows.push_back({core::GridCell(JvSg_scad, r, 2), core::GridCell(JvSg_scad, r, 3)});
    return SerializeDueDates(rows);
}

void TFormMfat3::ApplyVatFirstBox() {
    const std::string code = core::TrimBlanks(platform::FromQt(Edit1->text()));
    // The code's last character is read as a digit. "302" gives 2 and shows the box, "301" gives 1
    // and hides it, and an empty code hides it.
    const int last = code.empty() ? 0 : code.back() - '0';
    CheckBox_IvaPrimaRata->setVisible(last > 1 && !H().SplitPaymentOk);
}

void TFormMfat3::ApplyCalcButton() {
    // The button only appears in manual mode, and never for the code "300". Automatic mode already
    // recomputes on every change.
    Button_Calcola->setVisible(RadioGroup_Rate->ItemIndex() == 1 &&
                               core::TrimBlanks(platform::FromQt(Edit1->text())) != "300");
}

void TFormMfat3::ShowDueDateCodeName() {
    const std::string code = core::TrimBlanks(platform::FromQt(Edit1->text()));
    std::string name;
    if (!code.empty()) {
        std::vector<core::TableRow> rows;
        // The table file is read on each call. The first row whose trimmed code equals the typed
        // one gives the name.
        if (core::ReadTableFile(core::TableFilePath(DueDateCodeTableName()), rows))
            for (const core::TableRow& row : rows)
                if (core::TrimBlanks(row.first) == code) {
                    name = core::TrimBlanks(row.second);
                    break;
                }
        if (name.empty()) {
            // A code missing from the table is still shown in words, so the user sees what it means.
            const int32_t value = int32_t(core::TextToIntDef(code));
            // A code that is neither in the table nor valid leaves the label empty.
            if (IsValidDueDateCode(value))
                DescribeDueDateCode(H().DGG, H().DMM, H().DAA, value, 120, InstalmentBaseTotal, name,
                                    CurrentTotalsSettings().totalsFormatCode);
        }
    }
    Label83_sc->setText(platform::ToQt(name));
}

}  // namespace documents
