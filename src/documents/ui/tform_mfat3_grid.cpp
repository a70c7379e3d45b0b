// The lines window's grid: cells, the line list read from and written to it, typing a line (amounts,
// prices, discounts, moving on Enter), row operations, long descriptions, new articles and the special
// lines (gifts, inverted quantities).
#include "documents/ui/tform_mfat3.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <sstream>

#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/code_checks.h"
#include "archives/element_editor.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/lines_totals.h"
#include "documents/price_lists.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_ftdesc.h"
#include "documents/ui/tform_mfat3_parts.h"
#include "platform/cp1252.h"

namespace documents {

using mfat3_parts::CategoryKinds;
using mfat3_parts::Fmt;
using mfat3_parts::H;
using mfat3_parts::IsClientSide;
using mfat3_parts::Totals;
using mfat3_parts::TotalsBlank;

// ---------------------------------------------------------------- cells

int TFormMfat3::CurrentRow() const { return JvSg->currentRow(); }
int TFormMfat3::CurrentGridColumn() const { return JvSg->currentColumn(); }
void TFormMfat3::SetCurrentCell(int row, int gridColumn) { JvSg->setCurrentCell(row, gridColumn); }

// lineColumn is the logical column. LinePos maps it to the grid column, so the grid's column order
// can differ from the line's fields.
std::string TFormMfat3::Cell(int row, int lineColumn) const { return core::GridCell(JvSg, row, LinePos(lineColumn)); }
void TFormMfat3::SetCell(int row, int lineColumn, const std::string& text) {
    // The flag is raised while writing and put back to its previous value. A call made inside a
    // larger update therefore does not lower it early.
    const bool was = m_updatingGrid;
    m_updatingGrid = true;
    core::SetGridCell(JvSg, row, LinePos(lineColumn), AsStored(lineColumn, text));
    m_updatingGrid = was;
}

std::string TFormMfat3::AsStored(int lineColumn, const std::string& text) const {
    // Only code and description are upper-cased, and only while CheckBox_Maiusc is checked. Other
    // columns are stored as given.
    const bool upper = (lineColumn == LcCode || lineColumn == LcDescription) && CheckBox_Maiusc->isChecked();
    return upper ? core::UpperText(text) : text;
}

void TFormMfat3::ShowCodesAsStored() {
    for (int r = 1; r <= LastUsedLineRow(); ++r)
        for (const int c : {int(LcCode), int(LcDescription)}) {
            const std::string text = Cell(r, c);
            // Only cells whose stored form differs are rewritten, e.g. lower-case codes after the
            // upper-case box is checked.
            if (AsStored(c, text) != text) SetCell(r, c, text);
        }
}

int TFormMfat3::LineColumnAt(int gridColumn) const {
    // A linear search over the logical columns. A grid column that none maps to (row number, copy,
    // continuation, bill) gives 0.
    for (int c = 1; c <= LineColumnMax; ++c)
        if (LinePos(c) == gridColumn) return c;
    return 0;
}

double TFormMfat3::Number(const std::string& text, int typeCode, bool& failed) const {
    bool bad = false;
    const double v = core::TextToFloatChecked(text, typeCode, bad);
    // failed is only ever set, never cleared. One flag can collect the failures of many calls and
    // be reported once.
    if (bad) failed = true;
    return v;
}

int TFormMfat3::LastUsedLineRow() const {
    // A row counts as used only when it has a code or a description. A row holding just a quantity
    // or price below the last such row is ignored. An empty grid gives 0.
    for (int r = JvSg->rowCount() - 1; r >= 1; --r)
        if (!core::IsBlank(Cell(r, LcCode)) || !core::IsBlank(Cell(r, LcDescription))) return r;
    return 0;
}

bool TFormMfat3::ReportTooManyVatCodesInGrid() const {
    const TotalsSettings settings = CurrentTotalsSettings();
    std::vector<VatSummaryUse> uses;
    bool failed = false;  // an unreadable number counts as 0, as when the lines are read back
    for (int r = 1; r <= LastUsedLineRow(); ++r)
        uses.push_back({Number(Cell(r, LcQuantity), settings.quantityFormatCode, failed),
                        Number(Cell(r, LcPrice), settings.priceFormatCode, failed),
                        Number(Cell(r, LcVat), core::PositivePercentFormatCode, failed)});
    return ReportTooManyVatCodes(uses, H());
}

Rec_DettFatt2v TFormMfat3::RowTexts(int row) const {
    Rec_DettFatt2v l;
    // Texts are cleaned and stored exactly as GridToLineList saves them, so the length checks
    // judge what would be written.
    l.CODART = AsStored(LcCode, core::CleanText(Cell(row, LcCode)));
    l.DSCR = AsStored(LcDescription, core::CleanText(Cell(row, LcDescription)));
    l.UM3 = core::CleanText(Cell(row, LcUnit));
    for (int i = 0; i < 6; ++i) l.ColAgg[static_cast<size_t>(i)] = core::CleanText(Cell(row, LcExtra1 + i));
    return l;
}

bool TFormMfat3::AnyRowMarkedForCopy() const {
    const int n = LastUsedLineRow();
    for (int r = 1; r <= n; ++r)
        if (!core::IsBlank(core::GridCell(JvSg, r, LineGridCopyColumn))) return true;
    return false;
}

bool TFormMfat3::ReportLineTextExcessInGrid(int onlyRow, bool onlyCopied) {
    // onlyRow > 0 checks that row alone. Otherwise every row up to the last used one is checked.
    const int first = onlyRow > 0 ? onlyRow : 1, last = onlyRow > 0 ? onlyRow : LastUsedLineRow();
    // Restricting to copy-marked rows applies only when at least one row is marked; with none
    // marked, all rows are checked.
    const bool onlyMarked = onlyCopied && AnyRowMarkedForCopy();
    for (int r = first; r <= last; ++r) {
        if (onlyMarked && core::IsBlank(core::GridCell(JvSg, r, LineGridCopyColumn))) continue;
        const Rec_DettFatt2v texts = RowTexts(r);
        const std::string message = LineTextExcessMessage(r, texts);
        if (message.empty()) continue;
        // The record field that overflows is mapped back to its grid column: code, description,
        // unit, or one of the six extra columns in order.
        const int field = FindLineTextExcess(texts).field;
        const int column = field == LineTextCode          ? LcCode
                           : field == LineTextDescription ? LcDescription
                           : field == LineTextUnit        ? LcUnit
                                                          : LcExtra1 + (field - LineTextExtra1);
        // The text stays as typed: nothing is cut, the user shortens it. Leaving the lines, the cursor goes
        // to it; while typing, it follows the user's key.
        if (onlyRow == 0) SetCurrentCell(r, LinePos(column));
        core::ReportError(message + LineTextAdvice(texts));
        return true;
    }
    return false;
}

void TFormMfat3::PrepareLineGridRows(int lines) {
    // The grid always leaves spare rows for typing: 101 after the lines, or 601 with
    // MoreInitialLines. It only grows here, never shrinks.
    const int wanted = lines + (MoreInitialLines ? 601 : 101);
    if (JvSg->rowCount() < wanted) JvSg->setRowCount(wanted);
    core::RefreshGridFixedCells(JvSg);
}

void TFormMfat3::RenumberRows() {
    const bool was = m_updatingGrid;
    m_updatingGrid = true;
    // Column 0 is overwritten on every row, which also removes any "New" markers MarkNewArticles
    // put there.
    for (int r = 1; r < JvSg->rowCount(); ++r) core::SetGridCell(JvSg, r, 0, std::to_string(r));
    m_updatingGrid = was;
}

void TFormMfat3::SetupLineGridHeader() {
    const TotalsSettings settings = CurrentTotalsSettings();
    const bool purchase = IsPurchaseDocType();
    std::array<std::string, LineColumnMax + 1> captions;
    captions[LcCode] = "Codice";
    captions[LcDescription] = "Descrizione";
    captions[LcQuantity] = "Quantit\xE0";
    captions[LcDiscount] = "%Sc";
    captions[LcPrice] = purchase ? "Costo acqu" : "Prezzo vend";
    captions[LcAmount] = VatAmountCaption(settings.pricesIncludeVat);
    captions[LcVat] = "IVA";
    captions[LcUnit] = "UM";
    captions[LcPackages] = "Colli";
    for (int i = 0; i < 4; ++i) captions[static_cast<size_t>(LcCategory1 + i)] = "Cat-" + std::to_string(i + 1);
    captions[LcCost] = "Costo";
    for (int i = 1; i <= 6; ++i) {
        std::string name;
        archives::GetExtraColumnName("C", i, name);
        captions[static_cast<size_t>(LcExtra1 + i - 1)] = name;
    }
    const bool was = m_updatingGrid;
    m_updatingGrid = true;
    core::SetGridCell(JvSg, 0, 0, "N.");
    for (int c = 1; c <= LineColumnMax; ++c) {
        std::string caption = captions[static_cast<size_t>(c)];
        // The last column typing reaches before Enter moves to the next row is marked with a
        // leading "*".
        if (LinePos(c) == TypeUpToColumn) caption = "*" + caption;
        core::SetGridCell(JvSg, 0, LinePos(c), caption);
    }
    if (QTableWidgetItem* vat = JvSg->item(0, LinePos(LcVat))) vat->setToolTip(platform::ToQt(kVatColumnHint));
    core::SetGridCell(JvSg, 0, LineGridCopyColumn, "Copia");
    core::SetGridCell(JvSg, 0, LineGridContinuationColumn, "");
    core::SetGridCell(JvSg, 0, LineGridBillColumn, "");
    m_updatingGrid = was;
    // The switch is program-wide and far from here: the window says how this document's prices are read.
    Label_PrezziIva->setText(platform::ToQt(PriceVatBasisText(settings.pricesIncludeVat)));
    Label_PrezziIva->setToolTip(platform::ToQt(PriceVatBasisHint()));
}

void TFormMfat3::SizeLineGridColumns(bool force) {
    // What the lines took from their articles is kept in a column nobody sees, whatever widths were saved.
    JvSg->setColumnHidden(LineGridTakenColumn, true);
    if (!force && core::LoadGridColumnWidths(JvSg, "Mfat3")) {
        JvSg->setColumnHidden(LineGridTakenColumn, true);
        return;
    }
    // Widths are percentages of the viewport, never less than 600 pixels. At 1000 pixels, pct(12)
    // gives the code 120 and pct(8) gives the quantity 80.
    const int w = std::max(JvSg->viewport()->width(), 600);
    auto pct = [w](double p) { return static_cast<int>(w * p / 100); };
    std::array<int, LineColumnMax + 1> widths{};
    widths[LcCode] = pct(12);
    widths[LcQuantity] = pct(8);
    widths[LcDiscount] = pct(5);
    widths[LcPrice] = pct(8);
    widths[LcAmount] = pct(9);
    widths[LcVat] = pct(4);
    // Unit, packages, categories, cost and extra columns copy the widths of the VAT, price and
    // code columns rather than having percentages of their own.
    widths[LcUnit] = widths[LcVat];
    widths[LcPackages] = widths[LcPrice];
    for (int i = 0; i < 4; ++i) widths[static_cast<size_t>(LcCategory1 + i)] = widths[LcCode];
    widths[LcCost] = widths[LcPrice];
    for (int i = 0; i < 6; ++i) widths[static_cast<size_t>(LcExtra1 + i)] = widths[LcPrice];
    // A column is never narrower than its caption: cut to "Importo iva..." the amount's caption hid
    // whether the prices include VAT ("c.") or not ("e.").
    for (int c = 1; c <= LineColumnMax; ++c) {
        if (c == LcDescription) continue;
        const QTableWidgetItem* caption = JvSg->item(0, LinePos(c));
        if (!caption || caption->text().isEmpty()) continue;
        const QVariant font = caption->data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : JvSg->font());
        widths[static_cast<size_t>(c)] =
            std::max(widths[static_cast<size_t>(c)], metrics.horizontalAdvance(caption->text()) + 12);
    }
    int used = pct(6) + 2 * pct(8) / 1 + 6;  // column 0, the copy column and the two narrow ones
    // The description takes whatever the logical columns 1 to 9 and the fixed columns leave, but
    // at least 80 pixels.
    for (int c = 1; c <= 9; ++c)
        if (c != LcDescription) used += widths[static_cast<size_t>(c)];
    widths[LcDescription] = std::max(w - used, 80);
    JvSg->setColumnWidth(0, pct(6));
    for (int c = 1; c <= LineColumnMax; ++c) JvSg->setColumnWidth(LinePos(c), widths[static_cast<size_t>(c)]);
    // The copy column is as wide as the price. The continuation and bill columns are 3 pixels,
    // kept but practically hidden.
    JvSg->setColumnWidth(LineGridCopyColumn, widths[LcPrice]);
    JvSg->setColumnWidth(LineGridContinuationColumn, 3);
    JvSg->setColumnWidth(LineGridBillColumn, 3);
}

// ---------------------------------------------------------------- grid <-> line list

void TFormMfat3::LineListToGrid(bool full) {
    const TotalsSettings settings = CurrentTotalsSettings();
    m_updatingGrid = true;
    PrepareLineGridRows(CountDocumentLines());
    // Columns from 1 on are emptied. Column 0 keeps its text until RenumberRows below.
    for (int r = 1; r < JvSg->rowCount(); ++r)
        for (int c = 1; c < LineGridColumns; ++c)
            if (auto* item = JvSg->item(r, c)) item->setText({});
    int r = 1;
    for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, ++r) {
        const Rec_DettFatt2v& l = node->REC;
        ComputeLineAmount(*node, settings);
        // The grid's amount is recomputed as quantity × price × discount factor. Example: 3 × 10
        // with a 10% discount gives 27.
        node->Importo3 = l.QTA1 * l.PRZ * DiscountFactor(l.SC1, l.SC2, l.SC_3);
        SetCell(r, LcCode, l.CODART);
        SetCell(r, LcDescription, l.DSCR);
        SetCell(r, LcQuantity, Fmt(settings.quantityFormatCode, true, l.QTA1));
        SetCell(r, LcDiscount, FormatDiscountText(l.SC1, l.SC2, l.SC_3));
        SetCell(r, LcPrice, Fmt(settings.priceFormatCode, true, l.PRZ));
        SetCell(r, LcAmount,
                IsGiftLine(l.DSCR, settings) ? std::string() : Fmt(settings.amountFormatCode, true, node->Importo3));
        SetCell(r, LcVat, Fmt(core::PositivePercentFormatCode, false, l.IVA3));
        SetCell(r, LcUnit, l.UM3);
        SetCell(r, LcPackages, Fmt(17, true, l.Ncolli));
        const int32_t cats[4] = {l.CodProd0, l.CodProd1, l.CodProd2, l.CodProd3};
        for (int i = 0; i < 4; ++i) SetCell(r, LcCategory1 + i, CategoryValueLabel(CategoryKinds[i], cats[i]));
        const std::string cost = Fmt(core::PurchasePriceFormatCode, true, l.CstUlt);
        // Unless CostColumnClear, the cost is shown scrambled. GridToLineList applies the same
        // ScrambleText call to read it back.
        SetCell(r, LcCost, CostColumnClear ? cost : core::ScrambleText(cost));
        for (int i = 0; i < 6; ++i) SetCell(r, LcExtra1 + i, l.ColAgg[static_cast<size_t>(i)]);
        std::string bill;
        // A line with no linked record (nRecDbase 0) gets an empty bill cell. Otherwise the number
        // is written with its check letter.
        if (l.nRecDbase != 0) archives::FormatCodeWithCheckLetter(l.nRecDbase, bill);
        core::SetGridCell(JvSg, r, LineGridBillColumn, bill);
        core::SetGridCell(JvSg, r, LineGridTakenColumn, ArticleTakenCellText(l));
    }
    RenumberRows();
    m_updatingGrid = false;
    // After the loop, r is the first row past the last line, so the cursor lands where the next
    // line is typed.
    SetCurrentCell(r, kFirstTypedColumn);
    if (full) {
        RefreshLinesCaption();
        CheckBox_blocca->setChecked(H().TpBloccaTot == 1);
        CheckBox_BloccaScad->setChecked(H().BloccaScadOk);
        CheckBox_1c->setChecked(H().TpBloccaTot > 1);
        // Header totals are shown only when locked (TpBloccaTot 1); otherwise they are left to the
        // totals display.
        if (H().TpBloccaTot == 1) {
            Edit5_imp->setText(platform::ToQt(Totals(H().TOT_IMPONIBILE, settings)));
            Edit6_iva->setText(platform::ToQt(Totals(H().TOT_IMPOSTA, settings)));
            Edit7_tot->setText(platform::ToQt(Totals(H().TOT_FATTURA, settings)));
        }
        FillRoundingGrid();
        Edit_ArrtoTot->setText(platform::ToQt(TotalsBlank(H().ArrotTotDoc, settings)));
        Edit1->setText(H().COPASC9 != 0 ? QString::number(H().COPASC9) : QString());
        // Saved instalments are shown as they were saved. Only a document without them gets
        // computed ones.
        if (!H().sScadDoc.empty())
            LoadDueDates(H().sScadDoc);
        else
            ComputeInstalments(true, false);
        N5->setVisible(IsClientSide());
        SegnaTogliOmaggio1->setVisible(settings.giftVat);
        ToolButton_Omg->setVisible(settings.giftVat);
        ApplyTotalsLockLabels();
    }
    ShowTotalsAndRowInfo(true);
    LineInfoRow = 0;
    // New-code markers are refreshed only for an editable document.
    if (DocumentIsEditable()) MarkNewArticles(false, false);
}

void TFormMfat3::GridToLineList(bool onlyMarked) {
    const TotalsSettings settings = CurrentTotalsSettings();
    // The line list is rebuilt from nothing. Every row from 1 to the last used one becomes a line,
    // blank rows between lines included, unless skipped by copy marking.
    FreeDocumentLines();
    const int n = LastUsedLineRow();
    // As in ReportLineTextExcessInGrid, marking restricts the rows only when some row is marked.
    const bool anyMarked = onlyMarked && AnyRowMarkedForCopy();
    bool failed = false;
    for (int r = 1; r <= n; ++r) {
        if (anyMarked && core::IsBlank(core::GridCell(JvSg, r, LineGridCopyColumn))) continue;
        auto* node = new ARTC;
        InitDocumentLine(*node);
        Rec_DettFatt2v& l = node->REC;
        const Rec_DettFatt2v texts = RowTexts(r);
        l.CODART = texts.CODART;
        l.DSCR = texts.DSCR;
        l.UM3 = texts.UM3;
        l.ColAgg = texts.ColAgg;
        l.QTA1 = Number(Cell(r, LcQuantity), settings.quantityFormatCode, failed);
        ParseDiscountText(l.SC1, l.SC2, l.SC_3, "La riga " + std::to_string(r), Cell(r, LcDiscount));
        l.PRZ = Number(Cell(r, LcPrice), settings.priceFormatCode, failed);
        l.IVA3 = Number(Cell(r, LcVat), core::PositivePercentFormatCode, failed);
        l.Ncolli = Number(Cell(r, LcPackages), 17, failed);
        int32_t* cats[4] = {&l.CodProd0, &l.CodProd1, &l.CodProd2, &l.CodProd3};
        for (int i = 0; i < 4; ++i)
            *cats[i] = core::TextToIntDef(core::TakeLeadingDigits(core::TrimBlanks(Cell(r, LcCategory1 + i))));
        const std::string cost = Cell(r, LcCost);
        l.CstUlt = Number(CostColumnClear ? cost : core::ScrambleText(cost), core::PurchasePriceFormatCode, failed);
        const std::string bill = core::TrimBlanks(core::GridCell(JvSg, r, LineGridBillColumn));
        bool billFailed = false;
        l.nRecDbase = bill.empty() ? 0 : static_cast<int32_t>(archives::ParseCodeWithCheckLetter(bill, billFailed));
        TakeArticleTakenCell(core::GridCell(JvSg, r, LineGridTakenColumn), l);
        node->PArtc3 = nullptr;
        AppendDocumentLine(node);
    }
    // The header fields kept in this window.
    ReadTotalsLockBoxes();
    // The typed totals are read only while locked, matching LineListToGrid, which shows them only
    // then.
    if (H().TpBloccaTot == 1) {
        H().TOT_IMPONIBILE = Number(platform::FromQt(Edit5_imp->text()), settings.totalsFormatCode, failed);
        H().TOT_IMPOSTA = Number(platform::FromQt(Edit6_iva->text()), settings.totalsFormatCode, failed);
        H().TOT_FATTURA = Number(platform::FromQt(Edit7_tot->text()), settings.totalsFormatCode, failed);
    }
    H().BloccaScadOk = CheckBox_BloccaScad->isChecked();
    H().COPASC9 = core::TextToIntDef(core::TrimBlanks(platform::FromQt(Edit1->text())));
    H().sScadDoc = SerializeDueDateGrid();
    // All unreadable numbers of the lines and totals are reported together once, after every row
    // is read.
    core::ReportNumberError(failed, "nel dettaglio doc");
}

void TFormMfat3::ReadLinesGrid() {
    GridToLineList(false);
    ReadRoundingGrid();
}

// ---------------------------------------------------------------- line editing

void TFormMfat3::CommitLineCell(int row, int gridColumn) {
    const TotalsSettings settings = CurrentTotalsSettings();
    if (!DocumentIsEditable() || row < 1 || gridColumn < 1) return;
    SetDocumentModified(true);
    const int c = LineColumnAt(gridColumn);
    std::string text = core::GridCell(JvSg, row, gridColumn);
    // A lone "+" repeats the cell above, e.g. "+" under a VAT of 22 becomes 22. The first row has
    // nothing above it, so its "+" is only trimmed.
    if (row > 1 && text == "+")
        text = core::GridCell(JvSg, row - 1, gridColumn);
    else
        text = core::StripControlsAndTrim(text);
    m_updatingGrid = true;
    // The cleaned text is written back before the per-column handling below, which reads it from
    // the grid.
    core::SetGridCell(JvSg, row, gridColumn, text);
    m_updatingGrid = false;
    bool failed = false;
    switch (c) {
    case LcQuantity:
        SetCell(row, c, Fmt(settings.quantityFormatCode, true, Number(text, settings.quantityFormatCode, failed)));
        // The line's discount follows the quantity: source 5 uses brackets, source 4 thresholds.
        if (LineDiscountSource == 5) QuantityDiscountBrackets(row);
        if (LineDiscountSource == 4) QuantityThresholdDiscount(row);
        // Here a new quantity also fetches the article's price, on the client side with
        // LineEditorOption set.
        if (core::LineEditorOption && IsClientSide()) PriceFromArticle(row);
        break;
    case LcPrice:
        SetCell(row, c, Fmt(settings.priceFormatCode, true, Number(text, settings.priceFormatCode, failed)));
        break;
    case LcDiscount: UpdateLineAmount(row); break;
    case LcAmount: AmountToPriceOrDiscount(row); break;
    case LcVat:
        // An emptied VAT cell stays empty, so the automatic VAT below can fill it.
        SetCell(row, c, text.empty() ? text
                                     : Fmt(core::PositivePercentFormatCode, false,
                                           Number(text, core::PositivePercentFormatCode, failed)));
        break;
    case LcCost:
        if (CostColumnClear)
            SetCell(row, c,
                    Fmt(core::PurchasePriceFormatCode, true, Number(text, core::PurchasePriceFormatCode, failed)));
        break;
    default:
        if (c >= LcCategory1 && c <= LcCategory4) {
            const int n = core::TextToIntDef(core::TakeLeadingDigits(text));
            SetCell(row, c, CategoryValueLabel(CategoryKinds[c - LcCategory1], n));
        }
        break;
    }
    core::ReportNumberError(failed, "");
    // Automatic VAT on a line that has a quantity and a description but no VAT yet.
    if (CheckBox_Iva->isChecked() && core::IsBlank(Cell(row, LcVat)) && !core::IsBlank(Cell(row, LcQuantity)) &&
        !core::IsBlank(Cell(row, LcDescription))) {
        // The counterpart's forced rate, read by LoadCounterpartVatSetting, wins over the
        // program's default. A zero rate writes nothing.
        const double vat = core::IsNonZero(CounterpartForcedVat) ? CounterpartForcedVat : core::DefaultVatRate;
        if (core::IsNonZero(vat)) SetCell(row, LcVat, Fmt(core::PositivePercentFormatCode, false, vat));
    }
    if (c == LcUnit) SetCell(row, c, core::UpperText(Cell(row, c)));
    // A code that is not in the articles archive is kept and marked "New" ("Crea articoli nuovi").
    if (c == LcCode) MarkNewArticles(false, false);
    // With giftVat, editing the description can add or remove the gift mark, so the amount is
    // recomputed.
    if (c == LcQuantity || c == LcPrice || c == LcVat || (settings.giftVat && c == LcDescription))
        UpdateLineAmount(row);
    // A line that would need a fifth VAT code is refused at once; its text stays for the user to change.
    if (c == LcQuantity || c == LcPrice || c == LcVat) ReportTooManyVatCodesInGrid();
    // So is a text the line's record cannot hold whole: said at once, kept as typed, never cut.
    if (c == LcCode || c == LcDescription || c == LcUnit || (c >= LcExtra1 && c <= LcExtra6))
        ReportLineTextExcessInGrid(row);
    RefreshLinesCaption();
}

void TFormMfat3::UpdateLineAmount(int row) {
    const TotalsSettings settings = CurrentTotalsSettings();
    if (!DocumentIsEditable()) return;
    if (IsGiftLine(Cell(row, LcDescription), settings)) {
        SetCell(row, LcAmount, {});
    } else {
        bool failed = false;
        // Unreadable numbers count as the parser returns them and are reported after the amount is
        // written.
        const double q = Number(Cell(row, LcQuantity), settings.quantityFormatCode, failed);
        const double p = Number(Cell(row, LcPrice), settings.priceFormatCode, failed);
        const double f = LineDiscountFactor("La riga " + std::to_string(row), Cell(row, LcDiscount));
        SetCell(row, LcAmount, Fmt(settings.amountFormatCode, true, q * p * f));
        if (IsPurchaseDocType()) {
            // On purchase documents, the cost becomes the unit price net of discount. With price
            // 10 and a 10% discount, it is 9.
            const std::string cost = Fmt(core::PurchasePriceFormatCode, true, p * f);
            SetCell(row, LcCost, CostColumnClear ? cost : core::ScrambleText(cost));
        }
        core::ReportNumberError(failed, "");
    }
    // The totals are not recomputed here. eventFilter refreshes them after the key when this flag
    // is set.
    LinesTotalsDirty = true;
}

void TFormMfat3::AmountToPriceOrDiscount(int row) {
    const TotalsSettings settings = CurrentTotalsSettings();
    if (IsGiftLine(Cell(row, LcDescription), settings)) {
        SetCell(row, LcAmount, {});
        return;
    }
    bool failed = false;
    const double amount = Number(Cell(row, LcAmount), settings.amountFormatCode, failed);
    const double q = Number(Cell(row, LcQuantity), settings.quantityFormatCode, failed);
    const double p = Number(Cell(row, LcPrice), settings.priceFormatCode, failed);
    // With the box unchecked nothing is derived, and UpdateLineAmount below rewrites the typed
    // amount from quantity, price and discount.
    if (CheckBox_ModImp->isChecked()) {
        if (RadioButton_ModImpSc->isChecked()) {
            const double d = DiscountReachingAmount(q, p, amount);
            SetCell(row, LcDiscount, Fmt(core::PositivePercentFormatCode, true, d));
        } else {
            const double f = LineDiscountFactor("La riga " + std::to_string(row), Cell(row, LcDiscount));
            // The price is solved from the amount. An amount of 27 on quantity 3 with factor 0.9
            // gives 27 / 2.7 = 10.
            SetCell(row, LcPrice, Fmt(settings.priceFormatCode, true, core::SafeDiv(amount, q * f)));
        }
    }
    core::ReportNumberError(failed, "");
    UpdateLineAmount(row);
}

void TFormMfat3::QuantityDiscountBrackets(int row) {
    const TotalsSettings settings = CurrentTotalsSettings();
    archives::ELEM* article = FindArticleForLine(Cell(row, LcCode), 1);
    if (!article) return;
    const double b = core::TextToFloatDef(ArticleFieldText(article, 42), 26);
    // A field 42 value of 1 or less leaves the discount unchanged.
    if (b <= 1) return;
    const double q = core::TextToFloatDef(Cell(row, LcQuantity), settings.quantityFormatCode);
    const double d = QuantityBracketDiscount(q, b, QuantityBracketCount, QuantityBrackets);
    SetCell(row, LcDiscount, Fmt(core::PositivePercentFormatCode, true, d));
}

void TFormMfat3::QuantityThresholdDiscount(int row) {
    const TotalsSettings settings = CurrentTotalsSettings();
    archives::ELEM* article = FindArticleForLine(Cell(row, LcCode), 1);
    if (!article) return;
    // The article's discount list is field 11 on the client side and field 61 on the supplier
    // side. Field 42 holds the thresholds.
    const std::string discounts = ArticleFieldText(article, IsClientSide() ? 11 : 61);
    const std::string thresholds = ArticleFieldText(article, 42);
    const double q = core::TextToFloatDef(Cell(row, LcQuantity), settings.quantityFormatCode);
    SetCell(row, LcDiscount, ThresholdDiscount(discounts, thresholds, q));
}

double TFormMfat3::ArticlePriceForLine(archives::ELEM* article, bool asked) {
    if (!article) return 0;
    // Bracket discounts (source 3) start from the first price list. Any other source uses the
    // document's price list.
    int list = LineDiscountSource == 3 ? 1 : H().Listino;
    if (LineDiscountSource == 3) {
        // Bracket discounts: the article's discount list holds one entry per price list of the
        // client; an entry -1..-5 names the price list to sell at instead of a discount.
        const std::string discounts = ArticleFieldText(article, IsClientSide() ? 11 : 61);
        std::istringstream words(discounts);
        std::vector<std::string> entries;
        for (std::string w; words >> w;) entries.push_back(w);
        // The entry is taken at the document's price-list position; a position out of range takes
        // the first entry. With price list 2 and entries "10 -3 5", the entry "-3" selects price
        // list 3.
        const size_t index = (H().Listino >= 1 && size_t(H().Listino) <= entries.size()) ? size_t(H().Listino) - 1 : 0;
        if (index < entries.size()) {
            char* end = nullptr;
            const long v = std::strtol(entries[index].c_str(), &end, 10);
            // Only a whole entry from -5 to -1 changes the list. A plain discount such as "10"
            // leaves it.
            if (end && *end == 0 && v >= -5 && v <= -1) list = int(-v);
        }
    }
    std::string text;
    // Price lists 2..5 read fields 7..10. Price list 6 has no price (the text stays empty). Price
    // list 7 reads field 28. Any other list reads field 6.
    if (list >= 2 && list <= 5) {
        text = ArticleFieldText(article, 5 + list);
    } else if (list == 6) {
        text.clear();
    } else if (list == 7) {
        text = ArticleFieldText(article, 28);
        const std::string factor = ArticleFieldText(article, 69);
        // On purchase documents, a non-empty field 69 multiplies the field 28 price.
        if (IsPurchaseDocType() && !factor.empty())
            text = Fmt(26, false, core::TextToFloatDef(text, 26) * core::TextToFloatDef(factor, 26));
    } else {
        text = ArticleFieldText(article, 6);
    }
    if (asked && (DocParam154 == 2 || DocParam154 == 4)) {
        std::string listed;
        GetClientListPrice(ArticleFieldText(article, 1), text, listed, CurrentTotalsSettings().priceFormatCode);
        text = listed;
    }
    if (asked && core::PromotionalPricesEnabled && IsClientSide())
        // Field 70 ("In promozione dal al") holds the period, field 10 (the fifth price) the price.
        text = GetPromotionalPrice(ArticleFieldText(article, 70), text, ArticleFieldText(article, 10));
    // The chosen text is parsed with format 26 whatever the price list, so an empty text gives the
    // parser's default.
    return core::TextToFloatDef(text, 26);
}

void TFormMfat3::PriceFromArticle(int row) {
    const TotalsSettings settings = CurrentTotalsSettings();
    archives::ELEM* article = FindArticleForLine(Cell(row, LcCode), 1);
    if (!article) return;
    SetCell(row, LcPrice, Fmt(settings.priceFormatCode, true, ArticlePriceForLine(article, true)));
    UpdateLineAmount(row);
}

void TFormMfat3::MoveAfterEnter(int row, int gridColumn) {
    const int codePos = LinePos(LcCode);
    // With DocParam170, a code typed while typing runs at least to the quantity jumps straight to
    // the description.
    if (TypeUpToColumn >= LinePos(LcQuantity) && !core::IsBlank(Cell(row, LcCode)) && gridColumn == codePos &&
        DocParam170) {
        SetCurrentCell(row, LinePos(LcDescription));
        return;
    }
    // At the end of the typed range, at or past the cost column, or when typing stops at column 1,
    // Enter moves to the next row's first typed column.
    if (gridColumn == TypeUpToColumn || gridColumn >= LinePos(LcCost) || TypeUpToColumn == 1) {
        if (TypeUpToColumn == codePos) core::GetMessageBackend()->Beep();
        // On the grid's last row, spare rows are added first so the next row exists.
        if (row + 1 >= JvSg->rowCount()) PrepareLineGridRows(LastUsedLineRow());
        SetCurrentCell(row + 1, kFirstTypedColumn);
        return;
    }
    if (gridColumn + 1 < LineGridColumns) SetCurrentCell(row, gridColumn + 1);
}

bool TFormMfat3::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return core::WindowDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool tab = key->key() == Qt::Key_Tab;
    if (watched == JvSg) {
        const int row = CurrentRow(), column = CurrentGridColumn();
        if (enter || tab) {
            // The cell is committed before the cursor moves, so the move reads the committed code.
            CommitLineCell(row, column);
            if (enter)
                MoveAfterEnter(row, column);
            else if (column + 1 < LineGridColumns)
                SetCurrentCell(row, column + 1);
            if (LinesTotalsDirty) ShowTotalsAndRowInfo(true);
            return true;
        }
        // Typing in the quantity clears the packages in packages modes 1 and 2. Returning false
        // lets the grid still take the key.
        if (LineColumnAt(column) == LcQuantity && (PackagesMode == 1 || PackagesMode == 2) && !key->text().isEmpty())
            SetCell(row, LcPackages, {});
        return false;
    }
    if (watched == JvSg_Dom && enter) {
        SetDocumentModified(true);
        RefreshLinesCaption();
        // Enter moves down one row in this grid, stopping at its last row.
        const int next = std::min(JvSg_Dom->currentRow() + 1, JvSg_Dom->rowCount() - 1);
        if (next >= 0) JvSg_Dom->setCurrentCell(next, JvSg_Dom->currentColumn());
        return true;
    }
    if (watched == JvSg_Arrot && (enter || tab)) {
        ApplyRounding();
        return true;
    }
    if (watched == JvSg_scad && (enter || tab)) {
        const int row = JvSg_scad->currentRow(), column = JvSg_scad->currentColumn();
        const std::string text = core::GridCell(JvSg_scad, row, column);
        if (column == 2) {
            // A day that does not exist is refused: the cell gets back the date it held.
            if (!core::CheckTypedDate("Data scadenza", text)) {
                core::SetGridCell(JvSg_scad, row, 2, core::TextBeforeEdit(JvSg_scad, row, 2));
                return true;
            }
            const std::string date = core::ReformatDateText(text);
            core::SetGridCell(JvSg_scad, row, 2, date);
            core::SetGridCell(JvSg_scad, row, 1, core::GetWeekdayShortName(date));
        } else if (column == 3) {
            core::SetGridCell(JvSg_scad, row, 3, core::ReformatNumberText(text, core::DueAmountFormatCode, true));
        }
        // Enter on an amount goes to the next row's date. Otherwise the cursor moves right, at
        // most to column 3, so Tab on an amount stays put.
        if (enter && column == 3 && row + 1 < JvSg_scad->rowCount())
            JvSg_scad->setCurrentCell(row + 1, 2);
        else if (column + 1 < 4)
            JvSg_scad->setCurrentCell(row, column + 1);
        return true;
    }
    return core::WindowDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- row operations

void TFormMfat3::InsertEmptyLine() {
    const int current = CurrentRow();
    if (current < 1 || !DocumentIsEditable()) return;
    m_updatingGrid = true;
    // Rows are copied from the bottom up, so each is moved before the one above overwrites it.
    for (int r = JvSg->rowCount() - 2; r >= current; --r)
        for (int c = 1; c < LineGridColumns; ++c) core::SetGridCell(JvSg, r + 1, c, core::GridCell(JvSg, r, c));
    for (int c = 1; c < LineGridColumns; ++c) core::SetGridCell(JvSg, current, c, {});
    m_updatingGrid = false;
    RenumberRows();
    SetDocumentModified(true);
    RefreshLinesCaption();
}

void TFormMfat3::DeleteLine() {
    const int current = CurrentRow();
    if (current < 1 || !DocumentIsEditable()) return;
    m_updatingGrid = true;
    // Read before the shift, while the row under the cursor is still the deleted one.
    const bool continuation = IsContinuationRow(current);
    const int last = JvSg->rowCount() - 1;
    for (int r = current; r < last; ++r)
        for (int c = 1; c < LineGridColumns; ++c) core::SetGridCell(JvSg, r, c, core::GridCell(JvSg, r + 1, c));
    for (int c = 1; c < LineGridColumns; ++c) core::SetGridCell(JvSg, last, c, {});
    // The rows the long description wrote under a deleted line stay as rows of their own: they would
    // otherwise be taken for the continuation of the line above.
    if (!continuation)
        for (int r = current; r < last && IsContinuationRow(r); ++r)
            core::SetGridCell(JvSg, r, LineGridContinuationColumn, {});
    m_updatingGrid = false;
    RenumberRows();
    // The remembered notes article is forgotten, since the rows it referred to have moved.
    m_lastNotesArticle.clear();
    SetDocumentModified(true);
    RefreshLinesCaption();
    ShowTotalsAndRowInfo(true);
}

void TFormMfat3::ClearLineGrid() {
    m_updatingGrid = true;
    for (int r = 1; r < JvSg->rowCount(); ++r)
        for (int c = 1; c < LineGridColumns; ++c)
            if (auto* item = JvSg->item(r, c)) item->setText({});
    m_updatingGrid = false;
    // No line is left, so no line's code is new: the rows are numbered again ("New" named a cleared code).
    RenumberRows();
    SetDocumentModified(true);
    SetCurrentCell(1, kFirstTypedColumn);
    RefreshLinesCaption();
    ShowTotalsAndRowInfo(true);
}

void TFormMfat3::SortLines(int column) {
    if (column < 1 || column > 2) return;
    const int n = LastUsedLineRow();
    if (n < 2) return;
    // Column 1 sorts by code and 2 by description. A grid with fewer than two used rows is left as
    // is.
    const int gridColumn = LinePos(column == 1 ? LcCode : LcDescription);
    const bool ascending = CheckBox_Crescente->isChecked();
    // Stable by whole rows: the same order an exchange sort from the bottom gives.
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r <= n; ++r) {
        std::vector<std::string> cells;
        for (int c = 1; c < LineGridColumns; ++c) cells.push_back(core::GridCell(JvSg, r, c));
        rows.push_back(cells);
    }
    // The copied cells start at grid column 1, so grid column k sits at index k-1.
    const size_t key = static_cast<size_t>(gridColumn - 1);
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        // The comparison is on upper-cased text, so "abc" and "ABC" sort together in their
        // original order.
        const std::string x = core::UpperText(a[key]), y = core::UpperText(b[key]);
        return ascending ? x < y : y < x;
    });
    m_updatingGrid = true;
    // Sorted rows no longer follow their lines: none continues the one above.
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c < LineGridColumns; ++c)
            core::SetGridCell(JvSg, r, c,
                              c == LineGridContinuationColumn
                                  ? std::string()
                                  : rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)]);
    m_updatingGrid = false;
    SetDocumentModified(true);
    RefreshLinesCaption();
}

std::vector<std::string> TFormMfat3::WrappedDescriptionPieces(const std::vector<std::string>& lines, int width) const {
    std::vector<std::string> texts;
    if (KeepLineBreaks) {
        // KeepLineBreaks keeps each typed line as a text of its own, and its blank lines become
        // empty pieces.
        texts = lines;
    } else {
        std::string joined;
        for (const std::string& l : lines) {
            const std::string t = core::TrimBlanks(l);
            if (t.empty()) continue;
            // Otherwise non-blank lines are trimmed and joined by single spaces: "abc", "", " def
            // " give "abc def".
            joined += joined.empty() ? t : " " + t;
        }
        texts.push_back(joined);
    }
    std::vector<std::string> pieces;
    for (std::string text : texts) {
        if (text.empty()) {
            pieces.emplace_back();
            continue;
        }
        // A piece is cut after a blank: the cell takes it without that blank.
        while (!text.empty()) pieces.push_back(core::TrimBlanks(core::TakeWrappedLine(text, width)));
    }
    return pieces;
}

void TFormMfat3::WrapDescriptionIntoRows(const std::vector<std::string>& pieces, bool fromSingleRow) {
    int row = CurrentRow();
    int written = 0;
    for (const std::string& piece : pieces) {
        // From the second piece on, and for every piece of a text that did not come from the rows,
        // a row is made for it so that the lines below move down.
        if (written > 0 || !fromSingleRow) {
            if (written > 0) ++row;
            // Near the grid's end, 300 rows are added before inserting, so no text is pushed off
            // the bottom.
            if (row >= JvSg->rowCount() - 1) JvSg->setRowCount(JvSg->rowCount() + 300);
            SetCurrentCell(row, LinePos(LcDescription));
            InsertEmptyLine();
        }
        SetCell(row, LcDescription, piece);
        const bool was = m_updatingGrid;
        m_updatingGrid = true;
        // Every piece after the first is marked "+" as a continuation. That mark is how the rows
        // are later found again and kept apart from lines the user typed.
        core::SetGridCell(JvSg, row, LineGridContinuationColumn, written > 0 ? "+" : "");
        m_updatingGrid = was;
        ++written;
    }
    SetDocumentModified(true);
    RenumberRows();
    RefreshLinesCaption();
}

bool TFormMfat3::IsContinuationRow(int row) const {
    return !core::IsBlank(core::GridCell(JvSg, row, LineGridContinuationColumn));
}

void TFormMfat3::EditLongLineDescription(bool fromTable, const std::string& text) {
    const int current = CurrentRow();
    if (current < 1) return;
    int width = LineTextWidth;
    // A saved width under 15 is replaced by the article description field's length, or by 60
    // without an articles archive. Any width is capped at 160.
    if (width < 15) {
        width = 60;
        if (archives::ArticlesArchive) {
            const int field = archives::MapPredefinedField(*archives::ArticlesArchive, 3);
            if (field > 0) width = archives::ArticlesArchive->DatiCampi[static_cast<size_t>(field)].LunghCampo;
        }
    }
    width = std::min(width, 160);
    if (fromTable) {
        FormFtDesc()->Memo1->setPlainText(platform::ToQt(text));
        WrapDescriptionIntoRows(WrappedDescriptionPieces(FormFtDesc()->Lines(), width), false);
        return;
    }
    // The text is the current line's description and the rows an earlier long description wrote under
    // it; a row the user typed there (a note, another article) is a line of its own and stays as it is.
    std::vector<std::string> before{Cell(current, LcDescription)};
    for (int r = current + 1; r < JvSg->rowCount() && IsContinuationRow(r); ++r)
        before.push_back(Cell(r, LcDescription));
    int32_t newWidth = width;
    std::vector<std::string> typed;
    // A cancelled editor or unreadable typed lines leave the grid untouched.
    if (!EditLongDescription(before, newWidth) || !FormFtDesc()->TypedLines(typed)) return;
    newWidth = core::ValueInRangeOrMax(newWidth, 15, 160);
    // OK on the text as it opened, at the width it had, changes nothing and leaves the document unmodified.
    if (typed == before && newWidth == width) return;
    if (newWidth != width) {
        width = newWidth;
        LineTextWidth = width;
        (IsClientSide() ? core::LongDescriptionLineLengthSales : core::LongDescriptionLineLengthPurchase) = width;
    }
    const std::vector<std::string> pieces = WrappedDescriptionPieces(typed, width);
    // Nor does a new width at which the text falls into the rows as it stands.
    if (pieces.size() == before.size() &&
        std::equal(pieces.begin(), pieces.end(), before.begin(),
                   [](const std::string& a, const std::string& b) { return a == core::TrimBlanks(b); })) {
        return;
    }
    // The rows the text came from are replaced by it: the current line keeps every other column.
    const int last = current + static_cast<int>(before.size()) - 1;
    if (last > current) {
        SetCurrentCell(current + 1, LinePos(LcDescription));
        // Each DeleteLine removes row current+1 and moves the rows below up, so the same row index
        // is deleted again. Deleting continuation rows does not clear the marks of those below.
        for (int r = current + 1; r <= last; ++r) DeleteLine();
        SetCurrentCell(current, LinePos(LcDescription));
    }
    // fromSingleRow true: the first piece replaces the current line's description, and the rest
    // get new continuation rows.
    WrapDescriptionIntoRows(pieces, true);
}

void TFormMfat3::ShowDescriptionLength() {
    // On the VAT column the label says how a code is chosen: nothing else on the screen does.
    const bool onVat = LineColumnAt(CurrentGridColumn()) == LcVat && CurrentRow() >= 1;
    // Leaving the VAT column clears the hint only if the label still shows it, so a length shown
    // there is kept.
    if (onVat || Label64->text() == QLatin1String(kVatCellHint)) {
        Label64->setText(onVat ? QString::fromLatin1(kVatCellHint) : QString());
        Label64->setStyleSheet(QString());
    }
    if (LineColumnAt(CurrentGridColumn()) != LcDescription || CurrentRow() < 1) return;
    const int length = static_cast<int>(Cell(CurrentRow(), LcDescription).size());
    // Past the room the line's record leaves it, the description could not be saved: the label says so.
    const int room = static_cast<int>(LineTextRoom(RowTexts(CurrentRow()), LineTextDescription));
    QString text = QString("Lung. %1/%2").arg(length).arg(LineTextWidth);
    // Example: 70 characters with width 60 and room 80 show "Lung. 70/60" on yellow. With room 65
    // the label adds " (max 65)" in bold red.
    if (length > room) text += QString(" (max %1)").arg(room);
    Label64->setText(text);
    Label64->setStyleSheet(length > room            ? "color: red; font-weight: bold;"
                           : length > LineTextWidth ? "background-color: yellow;"
                                                    : QString());
}

void TFormMfat3::PickDescriptionFromTable() {
    const int row = CurrentRow();
    if (row < 1) return;
    std::string picked;
    core::PickValueFromTable("delle descrizioni", "Descrizione", "DescDoc.tab", Cell(row, LcDescription), false,
                             true, true, 0, picked);
    if (picked.empty() || !DocumentIsEditable() || picked == Cell(row, LcDescription)) return;
    // A description over 160 characters, or over a set width above 15, is wrapped into new rows
    // instead of filling one cell.
    if (picked.size() > 160 || (LineTextWidth > 15 && static_cast<int>(picked.size()) > LineTextWidth)) {
        EditLongLineDescription(true, picked);
        return;
    }
    SetCell(row, LcDescription, picked);
    SetDocumentModified(true);
    RefreshLinesCaption();
}

void TFormMfat3::MarkNewArticles(bool /*fromCommand*/, bool create) {
    const int n = LastUsedLineRow();
    int count = 0;
    m_updatingGrid = true;
    for (int r = 1; r < JvSg->rowCount(); ++r) {
        const std::string code = core::TrimBlanks(Cell(r, LcCode));
        // Only used rows can be new. Rows below the last used one get their number back.
        const bool isNew = r <= n && !code.empty() && !FindArticleForLine(code, 1);
        if (isNew) ++count;
        core::SetGridCell(JvSg, r, 0, isNew ? "New" : std::to_string(r));
    }
    m_updatingGrid = false;
    if (!create || count == 0) return;
    if (!core::AskYesNo("Confermi la creazione di " + std::to_string(count) + (count == 1 ? " articolo" : " articoli")))
        return;
    std::vector<int> rows;
    // The rows are collected first because CreateArticleFromLine calls MarkNewArticles, which
    // rewrites column 0.
    for (int r = 1; r <= n; ++r)
        if (core::GridCell(JvSg, r, 0) == "New") rows.push_back(r);
    for (int r : rows) {
        m_updatingGrid = true;
        core::SetGridCell(JvSg, r, 0, std::to_string(r));
        m_updatingGrid = false;
        CreateArticleFromLine(r);
    }
}

void TFormMfat3::CreateArticleFromLine(int row) {
    archives::RecArchivio* articles = archives::ArticlesArchive;
    if (!articles || row < 1) return;
    const std::string code = core::TrimBlanks(Cell(row, LcCode));
    if (FindArticleForLine(code, 1) &&
        !core::AskYesNo("Codice articolo \"" + code + "\" esistente. Confermi creazione."))
        return;
    archives::ClearPresetFieldValues();
    archives::AddPresetField(code, 1);
    archives::AddPresetField(Cell(row, LcDescription), 3);
    // Further description lines: the text rows that follow, up to the archive's description lines.
    const int descriptionLines = std::max(1, articles->DAT.NumDescrDoc);
    for (int k = 1; k < descriptionLines && row + k <= LastUsedLineRow(); ++k) {
        if (!core::IsBlank(Cell(row + k, LcCode))) break;
        archives::AddPresetFieldValue(Cell(row + k, LcDescription), 3, k);
    }
    archives::AddPresetField(Cell(row, LcDiscount), IsClientSide() ? 11 : 61);
    const int list = LineDiscountSource == 3 ? 1 : H().Listino;
    // The price goes to the field that ArticlePriceForLine reads for the same price list, without
    // the bracket entries' override.
    const int priceField = (list >= 2 && list <= 5) ? 5 + list : list == 7 ? 28 : 6;
    archives::AddPresetField(Cell(row, LcPrice), priceField);
    archives::AddPresetField(Cell(row, LcVat), 5);
    archives::AddPresetField(Cell(row, LcUnit), 4);
    for (int i = 0; i < 4; ++i) {
        std::string digits;
        archives::ExtractLeadingDigits(Cell(row, LcCategory1 + i), digits);
        archives::AddPresetField(digits, 16 + i);
    }
    const std::string cost = Cell(row, LcCost);
    // The cost fills field 28 only when the price has not already been written there (price list
    // 7).
    if (priceField != 28) archives::AddPresetField(CostColumnClear ? cost : core::ScrambleText(cost), 28);
    for (int i = 0; i < 6; ++i) archives::AddPresetField(Cell(row, LcExtra1 + i), 73 + i);
    archives::InsertArchiveElement(articles, true, false, false);
    MarkNewArticles(false, false);
}

bool TFormMfat3::FindInLines(bool fromStart) {
    const int last = std::max(1, LastUsedLineRow());
    // The search stops at the last used row, and covers at least row 1 on an empty grid.
    const bool found = core::FindPhraseInGrid(fromStart, JvSg, 1, last);
    core::MarkGridSearchHit(JvSg, found, true);
    return found;
}

void TFormMfat3::LoadCounterpartVatSetting() {
    archives::RecArchivio* archive = IsClientSide() ? archives::ClientsArchive : archives::SuppliersArchive;
    // Field 46 on the client side and field 36 on the supplier side. Without the archive, the
    // element or the field, automatic VAT is on with no forced rate.
    const int field = IsClientSide() ? 46 : 36;
    archives::ELEM* element = FindCurrentRecipientElement(archive);
    const bool shown = archive && element && archives::IsPredefinedFieldPresent(*archive, field);
    CheckBox_Iva->setVisible(shown);
    CounterpartForcedVat = 0;
    if (!shown) {
        CheckBox_Iva->setChecked(true);
        return;
    }
    std::string text;
    archives::GetElementPredefinedFieldText(*archive, element, field, text);
    text = core::TrimUpper(text);
    // "N" turns automatic VAT off. Any other non-empty text, e.g. "10", is read as the rate
    // CommitLineCell writes into lines.
    CheckBox_Iva->setChecked(text != "N");
    if (CheckBox_Iva->isChecked() && !text.empty()) {
        bool failed = false;
        CounterpartForcedVat = core::TextToFloatChecked(text, core::PositivePercentFormatCode, failed);
        if (failed) core::ShowWarning("Valore numerico errato");
    }
}

// ---------------------------------------------------------------- special lines

void TFormMfat3::ToggleGiftMark() {
    const int row = CurrentRow();
    if (row < 1 || !DocumentIsEditable()) return;
    const GiftToggleResult r = ToggleGiftDescription(Cell(row, LcDescription), Cell(row, LcVat));
    SetCell(row, LcDescription, r.description);
    SetCell(row, LcVat, r.vatText);
    // Writing the code back through SetCell stores it upper-cased when CheckBox_Maiusc is checked.
    SetCell(row, LcCode, Cell(row, LcCode));
    // A gift line's amount becomes empty, and an unmarked line's amount is recomputed.
    UpdateLineAmount(row);
    SetDocumentModified(true);
    RefreshLinesCaption();
    ShowTotalsAndRowInfo(true);
}

void TFormMfat3::InvertQuantities() {
    const TotalsSettings settings = CurrentTotalsSettings();
    const int n = LastUsedLineRow();
    int k = 0;
    bool failed = false;
    for (int r = 1; r <= n; ++r) {
        const double q = Number(Cell(r, LcQuantity), settings.quantityFormatCode, failed);
        // Zero quantities are skipped and not counted. A quantity of 5 becomes -5 and -5 becomes
        // 5.
        if (core::IsZero(q)) continue;
        SetCell(r, LcQuantity, Fmt(settings.quantityFormatCode, true, -q));
        UpdateLineAmount(r);
        ++k;
    }
    core::ReportNumberError(failed, "Quantit\xE0");
    if (k == 0)
        core::ShowErrorT("Non vi sono quantit\xE0 da invertire");
    else if (k == 1)
        core::ShowInfo("Una quantit\xE0 invertita");
    else
        core::ShowInfo(std::to_string(k) + " quantit\xE0 invertite");
    // The document is marked modified only when some quantity changed.
    if (k > 0) SetDocumentModified(true);
    RefreshLinesCaption();
    ShowTotalsAndRowInfo(true);
}

}  // namespace documents
