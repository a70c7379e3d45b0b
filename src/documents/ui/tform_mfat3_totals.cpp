// The lines window's "Totali" tab: the totals shown while typing, the current row's article prices,
// notes and packages, and the assignment of a wanted document total to the lines.
#include "documents/ui/tform_mfat3.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <random>

#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/ui/tform_arnote.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/lines_totals.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_legtot.h"
#include "documents/ui/tform_mfat3_parts.h"
#include "platform/cp1252.h"

namespace documents {

using mfat3_parts::Fmt;
using mfat3_parts::H;
using mfat3_parts::IsClientSide;
using mfat3_parts::Totals;
using mfat3_parts::g_windowOpen;

// Builds the totals page as a three-row grid. Row 0 holds the captions and row 1 the amounts, both
// written by ShowTotalsNow. Row 2 holds the current row's prices and packages, written by
// ShowRowInfo and ShowArticleNotesAndPackages.
QWidget* TFormMfat3::BuildTotalsTab() {
    auto* totali = new QWidget;
    totali->setObjectName("TabSheet_Totali");
    Label5 = core::MakeLabel(totali, "Label5");
    Label6 = core::MakeLabel(totali, "Label6");
    Label7 = core::MakeLabel(totali, "Label7");
    Label8 = core::MakeLabel(totali, "Label8");
    // Codes 0 and 100 (stamp duty, expenses paid in the client's name): labelled as the page labels them
    // (NotSubjectLabel); the exempt lines apart, under their natures, as the page's VAT summary lists them.
    Label_EsenteCap = core::MakeLabel(totali, "Label_EsenteCap");
    Label_Esente = core::MakeLabel(totali, "Label_Esente");
    // The starting caption is replaced by NotSubjectLabel whenever a not-subject amount is shown.
    Label17 = core::MakeLabel(totali, "Label17", "Non soggetto");
    Label18 = core::MakeLabel(totali, "Label18");
    Label53_RitAcc = core::MakeLabel(totali, "Label53_RitAcc");
    Label_TotDoc = core::MakeLabel(totali, "Label_TotDoc");
    Label_NettoCap = core::MakeLabel(totali, "Label_NettoCap", kNetToPayCaption);
    Label9 = core::MakeLabel(totali, "Label9");
    Label10 = core::MakeLabel(totali, "Label10");
    Label11 = core::MakeLabel(totali, "Label11");
    Label12 = core::MakeLabel(totali, "Label12");
    Label64 = core::MakeLabel(totali, "Label64");
    Label69 = core::MakeLabel(totali, "Label69");
    CheckBox_Iva = core::MakeCheck(totali, "CheckBox_Iva", "IVA");
    {
        auto* g = new QGridLayout(totali);
        g->addWidget(core::MakeLabel(totali, "", "Imponibile"), 0, 0);
        g->addWidget(Label5, 1, 0);
        g->addWidget(core::MakeLabel(totali, "", "Imposta"), 0, 1);
        g->addWidget(Label6, 1, 1);
        g->addWidget(Label_EsenteCap, 0, 2);
        g->addWidget(Label_Esente, 1, 2);
        g->addWidget(Label17, 0, 3);
        g->addWidget(Label18, 1, 3);
        g->addWidget(core::MakeLabel(totali, "Label_TotCap", "Totale documento"), 0, 4);
        g->addWidget(Label_TotDoc, 1, 4);
        g->addWidget(core::MakeLabel(totali, "", "Sconti"), 0, 5);
        g->addWidget(Label8, 1, 5);
        g->addWidget(Label_NettoCap, 0, 6);
        g->addWidget(Label7, 1, 6);
        g->addWidget(CheckBox_Iva, 0, 7);
        g->addWidget(Label53_RitAcc, 1, 7);
        g->addWidget(Label9, 2, 0);
        g->addWidget(Label11, 2, 1);
        g->addWidget(Label10, 2, 2);
        g->addWidget(Label12, 2, 3);
        g->addWidget(Label69, 2, 4, 1, 3);
        g->addWidget(Label64, 2, 7);
    }
    // The box only asks for a repaint. While g_windowOpen is false, a click changes the box and
    // nothing else.
    connect(CheckBox_Iva, &QCheckBox::clicked, this, [this] {
        if (g_windowOpen) JvSg->viewport()->update();
    });
    return totali;
}

// ---------------------------------------------------------------- totals

QuickTotals TFormMfat3::QuickTotalsFromGrid() {
    // Works from the grid text alone, without reading it into the line list. Each used row's
    // amount cell is refreshed first. Then its quantity, price, VAT code, discount factor and gift
    // mark are parsed into one QuickTotalsLine.
    const TotalsSettings settings = CurrentTotalsSettings();
    // One flag is shared by every parse, so a single message at the end names the three columns
    // instead of one message per cell.
    bool failed = false;
    const int n = LastUsedLineRow();
    std::vector<QuickTotalsLine> lines;
    lines.reserve(static_cast<size_t>(n));
    for (int r = 1; r <= n; ++r) {
        UpdateLineAmount(r);
        QuickTotalsLine line;
        line.quantity = Number(Cell(r, LcQuantity), settings.quantityFormatCode, failed);
        line.price = Number(Cell(r, LcPrice), settings.priceFormatCode, failed);
        line.vatCode = Number(Cell(r, LcVat), core::PositivePercentFormatCode, failed);
        // The row number goes into the text passed with the discount, e.g. "La riga 3" for row 3.
        line.discountFactor = LineDiscountFactor("La riga " + std::to_string(r), Cell(r, LcDiscount));
        line.gift = IsGiftLine(Cell(r, LcDescription), settings);
        lines.push_back(line);
    }
    const QuickTotals totals = ComputeQuickTotals(lines, H(), CurrentDocumentYear, settings);
    // The totals are stored into the header whether or not a number failed to parse; the error is
    // only reported afterwards.
    StoreQuickTotals(totals, H());
    core::ReportNumberError(failed, "Quantit\xE0 / Prezzo / IVA");
    return totals;
}

// Totals are recomputed only on request, and only while the lines window is shown with a current
// row. The row information is refreshed every time.
void TFormMfat3::ShowTotalsAndRowInfo(bool recompute) {
    if (recompute && LinesWindowShown && CurrentRow() > 0) ShowTotalsNow();
    ShowRowInfo();
}

// Two paths fill the same labels. With CheckBox_CalTot ticked, the grid is read into the line list
// (only when the document is editable) and the full document totals are computed. Otherwise the
// quick totals from the grid are used. Both paths leave taxable, VAT and not-subject amounts in
// the Quick fields that the shared code after the branch reads.
void TFormMfat3::ShowTotalsNow() {
    const TotalsSettings settings = CurrentTotalsSettings();
    // Cleared first, so the totals count as current from this call on.
    LinesTotalsDirty = false;
    double total = 0, documentTotal = 0;
    auto setLabel = [](QLabel* l, const std::string& t) { l->setText(platform::ToQt(t)); };
    ZeroRateShare zeroRate;
    if (CheckBox_CalTot->isChecked()) {
        if (DocumentIsEditable()) ReadLinesGrid();
        RecalculateDocumentTotals();
        zeroRate = ZeroRateShareOfSummary(H());
        setLabel(Label6, Totals(H().TOT_IMPOSTA, settings));
        Label17->setVisible(core::IsNonZero(H().TOT_NON_SOGG));
        if (core::IsNonZero(H().TOT_NON_SOGG)) setLabel(Label17, NotSubjectLabel(H(), settings));
        setLabel(Label18, core::IsNonZero(H().TOT_NON_SOGG) ? Totals(H().TOT_NON_SOGG, settings) : std::string());
        setLabel(Label7, Totals(H().TOT_FATTURA, settings));
        documentTotal = GrossDocumentTotal(H(), settings);
        setLabel(Label8, core::IsNonZero(H().TOT_SCONTOF) ? Totals(H().TOT_SCONTOF, settings) : std::string());
        std::string withholding;
        if (settings.withholding) {
            withholding = "Rit.Acc. " + Totals(H().TotaleRitAcc, settings);
            if (core::IsNonZero(H().TotaleContrb)) withholding += " Contr. " + Totals(H().TotaleContrb, settings);
        }
        setLabel(Label53_RitAcc, withholding);
        QuickTaxable = H().TOT_IMPONIBILE;
        QuickVat = H().TOT_IMPOSTA;
        QuickNotSubject = H().TOT_NON_SOGG;
        total = H().TOT_FATTURA;
        FillRoundingGrid();
    } else {
        const QuickTotals quick = QuickTotalsFromGrid();
        zeroRate = quick.zeroRate;
        setLabel(Label6, Totals(QuickVat, settings));
        Label17->setVisible(core::IsNonZero(QuickNotSubject));
        if (core::IsNonZero(QuickNotSubject)) setLabel(Label17, NotSubjectLabel(H(), settings));
        setLabel(Label18, core::IsNonZero(QuickNotSubject) ? Totals(QuickNotSubject, settings) : std::string());
        setLabel(Label53_RitAcc,
                 settings.withholding ? "Rit.Acc. " + Totals(QuickWithholding, settings) : std::string());
        // total is the net amount. documentTotal adds back the withholding and the contribution
        // deduction. Under split payment it also adds the VAT.
        total = QuickDocumentTotal(quick, H(), settings);
        setLabel(Label7, Totals(total, settings));
        documentTotal =
            total + QuickWithholding + GetContributionDeduction(H(), settings) + (H().SplitPaymentOk ? QuickVat : 0);
        setLabel(Label8, core::IsNonZero(QuickDiscounts) ? Totals(QuickDiscounts, settings) : std::string());
    }
    // "Imponibile" is what VAT is charged on; the taxable amounts at no rate show apart, as the page lists them.
    setLabel(Label5, Totals(QuickTaxable - zeroRate.amount, settings));
    // The zero-rate caption and amount appear only when that amount is non-zero.
    const bool zeroRateShown = core::IsNonZero(zeroRate.amount);
    Label_EsenteCap->setVisible(zeroRateShown);
    Label_Esente->setVisible(zeroRateShown);
    setLabel(Label_EsenteCap, zeroRate.label);
    setLabel(Label_Esente, zeroRateShown ? Totals(zeroRate.amount, settings) : std::string());
    setLabel(Label_TotDoc, Totals(documentTotal, settings));
    // The two totals are compared as formatted text, so values that print the same count as equal.
    // With two decimals, 100.004 and 100.001 both read 100.00, and the net caption and amount stay
    // hidden.
    const bool kept = Totals(documentTotal, settings) != Totals(total, settings);
    Label_NettoCap->setVisible(kept);
    Label7->setVisible(kept);
    UpdateInstalmentBase(total);
    // Built from the label texts just written, so it must come after Label6 and Label7 are set.
    setLabel(Label78t2, core::FormatSumText(Totals(QuickTaxable, settings), platform::FromQt(Label6->text()),
                                            platform::FromQt(Label7->text())));
    // While CheckBox_blocca is ticked the three edit boxes keep what they hold. Otherwise they
    // take the taxable amount, the VAT and the net total. The taxable amount includes the
    // not-subject amount when AddExemptVatToTaxable is set.
    if (!CheckBox_blocca->isChecked()) {
        double taxable = QuickTaxable;
        if (core::AddExemptVatToTaxable) taxable += QuickNotSubject;
        Edit5_imp->setText(platform::ToQt(Totals(taxable, settings)));
        Edit6_iva->setText(Label6->text());
        Edit7_tot->setText(Label7->text());
    }
}

// Every row label and the current article data are cleared first. A header row, a ticked
// CheckBox_Nascondi or an unknown code therefore leaves them empty. LineInfoRow records which row
// the labels describe.
void TFormMfat3::ShowRowInfo() {
    const TotalsSettings settings = CurrentTotalsSettings();
    const int row = CurrentRow();
    LineInfoRow = row;
    Label9->clear();
    Label10->clear();
    Label11->clear();
    Label12->clear();
    Label69->clear();
    CurrentLineArticleKnown = false;
    CurrentLineArticleRecord.clear();
    if (row < 1 || CheckBox_Nascondi->isChecked()) return;
    // The article is looked up by the row's code cell. An unknown code stops here with everything
    // already cleared.
    archives::ELEM* article = FindArticleForLine(Cell(row, LcCode), 1);
    if (!article) return;
    CurrentLineArticleKnown = true;
    CurrentLineArticleRecord = article->STR_ELEM.s;
    ShowArticleNotesAndPackages(row, article);
    static const char* captions[] = {"Prezzo di Vendita", "Prezzo di Vendita", "Prezzo di Vend.2",
                                     "Prezzo di Vend.3",  "Prezzo di Vend.4",  "Prezzo di Vend.5",
                                     "",                  "Costo Ultimo"};
    // The caption index is 1 when LineDiscountSource is 3. Otherwise it is the header's Listino
    // clamped to 0..7: Listino 9 gives 7, "Costo Ultimo", and Listino 6 gives an empty caption.
    const int list = LineDiscountSource == 3 ? 1 : std::clamp(H().Listino, 0, 7);
    Label9->setText(captions[list]);
    const double price = ArticlePriceForLine(article, true);
    Label11->setText(platform::ToQt(Fmt(settings.priceFormatCode, false, price)));
    // The discounted price shows only when the discount cell is not blank. It is the article price
    // times the row's discount factor: 10.00 with a factor of 0.9 shows 9.00.
    if (!core::IsBlank(Cell(row, LcDiscount))) {
        const double f = LineDiscountFactor("", Cell(row, LcDiscount));
        Label10->setText(IsClientSide() ? "Prezzo scontato" : "Costo scontato");
        Label12->setText(platform::ToQt(Fmt(settings.priceFormatCode, false, price * f)));
    }
}

// Shows the article's marked notes, fills a blank packages cell from the quantity, and builds the
// packages line in Label69.
void TFormMfat3::ShowArticleNotesAndPackages(int row, archives::ELEM* article) {
    archives::RecArchivio* articles = archives::ArticlesArchive;
    if (!articles) return;
    // Notes marked for this kind of document warn once per article, not at every move of the caret.
    std::string notes;
    archives::GetElementPredefinedFieldText(*articles, article, articles->DAT.NcNote, notes);
    const std::string code = ArticleFieldText(article, 1);
    // Only the last code is remembered, so returning to an article after visiting another shows
    // its notes again.
    if (archives::HasNoteMarker(GetDocumentKindLetter(), notes) && code != m_lastNotesArticle) {
        m_lastNotesArticle = code;
        std::string result;
        archives::ShowRecordNotes(code + " " + ArticleFieldText(article, 3), notes, *articles, article->CodiceInt,
                                  true, result, true);
    }
    const std::string perPackage = ArticleFieldText(article, 42);
    // The cell is filled only when packages are in use, the cell is blank and a quantity is typed.
    // m_updatingGrid is held while the cell is written.
    if (PackagesMode != 0 && core::IsBlank(Cell(row, LcPackages)) && !core::IsBlank(Cell(row, LcQuantity))) {
        m_updatingGrid = true;
        SetCell(row, LcPackages, GetPackagesText(Cell(row, LcQuantity), perPackage));
        m_updatingGrid = false;
    }
    double packages = 0;
    // The count sums the packages cell of every used row, not just the current one.
    for (int r = 1; r <= LastUsedLineRow(); ++r) packages += core::TextToFloatDef(Cell(r, LcPackages), 17);
    std::string text;
    if (!core::IsZero(packages)) text = "Colli " + Fmt(17, true, packages);
    if (!perPackage.empty()) {
        // The field's name is shown only when the mapped field is within 1..Arita; otherwise the
        // per-package value shows without a name.
        const int field = archives::MapPredefinedField(*articles, 42);
        const std::string name = field >= 1 && field <= articles->Arita
                                     ? core::TrimBlanks(articles->DatiCampi[size_t(field)].NomeCampo)
                                     : std::string();
        text += (text.empty() ? "" : "   ") + name + " " + perPackage;
    }
    Label69->setText(platform::ToQt(text));
}

// ---------------------------------------------------------------- total assignment

void TFormMfat3::AssignDocumentTotal() {
    // Asks for a wanted document total and spreads the difference over the lines by changing
    // prices or discounts. First the amounts are refreshed, the grid is read into the line list
    // and the full totals are computed, so the dialog starts from the current TOT_FATTURA.
    const TotalsSettings settings = CurrentTotalsSettings();
    const int n = LastUsedLineRow();
    for (int r = 1; r <= n; ++r) UpdateLineAmount(r);
    // With no used rows nothing is asked. VatCentAdjust is cleared before the totals are
    // recomputed.
    if (n == 0) return;
    VatCentAdjust = false;
    ReadLinesGrid();
    RecalculateDocumentTotals();
    // The grid's rows are the line list's lines, in order.
    bool currentAdjustable = false;
    // position counts from 1 to match grid rows. The current row's line decides whether the dialog
    // offers adjusting that line alone.
    int position = 1;
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, ++position)
        if (position == CurrentRow()) currentAdjustable = IsAdjustableLine(node->REC, settings);
    TotalAssignment request;
    request.wanted = H().TOT_FATTURA;
    if (!AskDocumentTotal("Assegna Totale Documento", "Totale Documento", request.wanted, CheckBox_1c->isChecked(),
                          n > 1, currentAdjustable, request.adjustPrice, request.currentLineOnly))
        return;
    // A wanted total within half a cent of the current one changes nothing; 100.004 against 100.00
    // returns here. Both returns come before any option is changed, so nothing needs restoring.
    if (std::fabs(request.wanted - H().TOT_FATTURA) < 0.005) return;
    // The user's amount options are saved here and restored after the assignment. Meanwhile the
    // full totals and amount recalculation are forced on, with the price or discount button chosen
    // in the dialog.
    const bool savedModImp = CheckBox_ModImp->isChecked();
    const bool savedDiscount = RadioButton_ModImpSc->isChecked();
    const bool savedCalTot = CheckBox_CalTot->isChecked();
    CheckBox_CalTot->setChecked(true);
    CheckBox_ModImp->setChecked(true);
    (request.adjustPrice ? RadioButton_ModImpPr : RadioButton_ModImpSc)->setChecked(true);
    SetDocumentModified(true);
    request.currentLine = CurrentRow();
    request.vatCentOption = CheckBox_1c->isChecked();
    // pickLine returns 0 to lines-1. The generator is seeded from the row count, so the same count
    // always gives the same sequence; 5 rows seed 39612.
    std::minstd_rand random(static_cast<unsigned>(n * 7919 + 17));
    request.pickLine = [&random](int lines) { return static_cast<int>(random() % static_cast<unsigned>(lines)); };
    const TotalAssignmentResult result = AssignTotalToLines(request);
    // The changed prices or discounts go back into their cells, with the amounts they give.
    position = 1;
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, ++position) {
        // result.changed is indexed from 0 by line position. Only changed lines are written back:
        // the price in the price format, or the first discount in the percent format. Each written
        // line's amount is then refreshed.
        if (!result.changed[static_cast<size_t>(position - 1)]) continue;
        if (request.adjustPrice)
            SetCell(position, LcPrice, Fmt(settings.priceFormatCode, true, node->REC.PRZ));
        else
            SetCell(position, LcDiscount, Fmt(core::PositivePercentFormatCode, true, node->REC.SC1));
        UpdateLineAmount(position);
    }
    // The saved options come back before the totals are shown again, so the final display follows
    // the user's own CheckBox_CalTot setting.
    CheckBox_ModImp->setChecked(savedModImp);
    (savedDiscount ? RadioButton_ModImpSc : RadioButton_ModImpPr)->setChecked(true);
    CheckBox_CalTot->setChecked(savedCalTot);
    RefreshLinesCaption();
    ShowTotalsAndRowInfo(true);
}

}  // namespace documents
