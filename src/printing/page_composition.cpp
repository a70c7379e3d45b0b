// Page composition: what is drawn at the start of each page, the detail rows with their page breaks,
// annotation rows, split descriptions, multi-column details and separators, and what is drawn once
// after the last row.
#include "printing/page_composition.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/field_values.h"
#include "core/company_data.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/bills_of_materials.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/type_parameters.h"
#include "printing/drawing.h"
#include "printing/render_state.h"

namespace printing {

namespace {

using documents::ARTC;

// Second gift line; AddGiftLines compares the document's last line with it to detect lines already
// added.
const char* const kGiftLineText = "IVA esclusa art. 15 n. 2 D.P.R. 26/10/72 n. 633.";
// First gift line starts with this and continues with the formatted sum; the duplicate check
// matches it as a prefix.
const char* const kGiftLinePrefix = "Sconto merce per un valore di Euro ";

// Recipient fields come from the clients archive for sales document types and from the suppliers
// archive otherwise.
archives::RecArchivio* RecipientArchive() {
    return documents::IsSalesDocType() ? archives::ClientsArchive : archives::SuppliersArchive;
}

// A slot whose texts print or whose barcode prints: the only ones worth a value.
bool SlotDraws(const RecParDoc2& s) { return IsSlotActive(s) || (!s.DisCodBarOk && s.hCodBar > 0); }
// Only an active slot whose name allowance on either box is 100 or more gets the field name passed
// to DrawSlot.
bool SlotWantsName(const RecParDoc2& s) { return IsSlotActive(s) && (s.Alln1 >= 100 || s.Alln2 >= 100); }

// The header values that belong to the totals (discounts, charges and their labels, transport share):
// printed once, after the last row, not at the start of every page.
bool IsDocumentEndHeaderSlot(int n) { return (n >= 16 && n <= 26) || n == 31 || (n >= 37 && n <= 39); }

// Gift lines count as zero; other lines are price times first quantity times the combined factor
// of the three discounts, e.g. price 10, quantity 3, factor 0.9 gives 27.
double LineAmount(const documents::Rec_DettFatt2v& l) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    if (documents::IsGiftLine(l.DSCR, settings)) return 0;
    return documents::DiscountFactor(l.SC1, l.SC2, l.SC_3) * l.PRZ * l.QTA1;
}

// With onlyNonZeroAmounts, a separator placed after a row needs that row to have an amount; one
// placed before needs the next row to have one, and the last row always gets it.
bool SeparatorDue(size_t index, const std::vector<ARTC*>& rows) {
    const SeparatorOptions& s = CurrentPrintModel.Separator;
    if (!s.on) return false;
    if (!s.onlyNonZeroAmounts) return true;
    if (s.after) return !core::IsZero(LineAmount(rows[index]->REC));
    return index + 1 >= rows.size() || !core::IsZero(LineAmount(rows[index + 1]->REC));
}

// A kind 2 shape from X1 to X2 at height y, repeated at the second form's offsets; the pen colour
// goes back to 0 so later shapes do not inherit the separator colour.
void DrawSeparatorAt(double y) {
    const SeparatorOptions& s = CurrentPrintModel.Separator;
    ModelShape line;
    line.kind = 2;
    line.x1 = s.X1;
    line.x2 = s.X2;
    line.y1 = line.y2 = y;
    SetTargetPenColor(s.colour);
    SetTargetPenWidth(1);
    DrawShape(line, 0, 0);
    if (CurrentPrintModel.TwoFormsVertical) DrawShape(line, 0, HalfSheetHeight);
    if (CurrentPrintModel.TwoFormsHorizontal) DrawShape(line, HalfSheetWidth, 0);
    SetTargetPenColor(0);
}

// Draws fn at the row and again for the second form.
template <class F>
void WithSecondForms(F&& fn) {
    // Both two-form flags can be set, in which case fn runs three times.
    fn(0.0, 0.0);
    if (CurrentPrintModel.TwoFormsVertical) fn(0.0, double(HalfSheetHeight));
    if (CurrentPrintModel.TwoFormsHorizontal) fn(double(HalfSheetWidth), 0.0);
}

// "[DB" + k + "]" in a detail name: the description of component k of the line's bill of materials.
// False when the name must not print.
bool ExpandBillPlaceholder(std::string& text, const ARTC& line) {
    // Only the first "[DB" in the name is considered; a name without one prints unchanged.
    const size_t at = text.find("[DB");
    if (at == std::string::npos) return true;
    size_t end = at + 3;
    int k = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && k < 100000) k = k * 10 + (text[end++] - '0');
    // A malformed placeholder (no digits, zero, or no closing bracket) is left in the text and the
    // name still prints.
    if (end >= text.size() || text[end] != ']' || k <= 0) return true;
    if (!ArticleField48Enabled || !archives::ArticlesArchive) return false;
    documents::LoadLineBillOfMaterials(line);
    const documents::ArtcDbase* component = documents::BillOfMaterialsList;
    // Components are counted from 1 along Psucc; a list shorter than k leaves component null and
    // suppresses the name.
    for (int i = 1; component && i < k; ++i) component = component->Psucc;
    if (!component || !component->PArtc) return false;
    std::string description;
    // Predefined field 3 of the component's article, trimmed, replaces everything from "[DB" to
    // the closing bracket.
    archives::GetElementPredefinedFieldText(*archives::ArticlesArchive, component->PArtc, 3, description);
    text.replace(at, end + 1 - at, core::TrimBlanks(description));
    return true;
}

// The caller keeps code within 1 to CategoryValueCount. With no category name the code prints
// alone, prefixed "Cat. " unless field names print anyway; mode 2 prints "code-name", e.g.
// "5-Red", and other modes the name alone.
std::string ArticleCategoryText(int kind, int code) {
    const PrintModel& m = CurrentPrintModel;
    const std::string name = core::TrimBlanks(archives::CategoryValueNames[size_t(kind)][size_t(code)]);
    if (name.empty()) return (m.ArticleFieldsWithNames ? "" : "Cat. ") + core::IntToText(code);
    return m.CategoryPrintMode == 2 ? core::IntToText(code) + "-" + name : name;
}

void DrawArticleFields(archives::ELEM* article) {
    const PrintModel& m = CurrentPrintModel;
    const archives::RecArchivio& articles = *archives::ArticlesArchive;
    for (int n = 1; n <= ArticleFieldSlotCount; ++n) {
        const RecParDoc2& slot = m.ArticleFieldSlots[size_t(n - 1)];
        if (!SlotDraws(slot)) continue;
        std::string value;
        archives::GetElementFieldText(articles, article, n, value);
        value = core::TrimBlanks(value);
        if (m.CategoryPrintMode > 0 && !value.empty()) {
            const int kind = archives::GetCategoryKindOfField(articles, n, false);
            if (kind > 0) {
                bool failed = false;
                const int code = core::TextToIntChecked(value, failed);
                // A value that is not a number, or lies outside the category range, is printed as
                // read.
                if (!failed && code >= 1 && code <= archives::CategoryValueCount) value = ArticleCategoryText(kind, code);
            }
        }
        const std::string fieldName = ArchiveFieldName(&articles, n);
        // With field names on, the name is joined as "Name: value" and an empty value prints
        // nothing; otherwise the name goes to DrawSlot's name argument.
        if (m.ArticleFieldsWithNames) {
            const std::string text = value.empty() ? std::string() : fieldName + ": " + value;
            DrawSlot(slot, text, std::string(), SlotAlignment::Left, 0, RowY);
        } else {
            DrawSlot(slot, value, fieldName, SlotAlignment::Left, 0, RowY);
        }
    }
}

// The longest start of text within the limit, cut back to its last break character.
std::string TakePiece(std::string& rest, int limit) {
    // Binary search for the longest prefix that fits; mid rounds up so that lo always advances and
    // the loop ends when lo equals hi.
    size_t lo = 0, hi = rest.size();  // the first lo characters fit
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (TargetTextWidth(rest.substr(0, mid)) <= limit) lo = mid;
        else hi = mid - 1;
    }
    // When not even one character fits, the whole remainder becomes one piece, so the caller's
    // loop still ends.
    size_t length = lo == 0 ? rest.size() : lo;
    if (lo > 0 && lo < rest.size()) {
        // The break character at or before the last fitting position stays with the piece; with
        // none, the cut falls mid-word at lo.
        const size_t cut = rest.find_last_of(" !,-.:;?", lo - 1);
        if (cut != std::string::npos) length = cut + 1;
    }
    std::string piece = core::TrimBlanks(rest.substr(0, length));
    // The remainder is trimmed so its leading blanks do not count against the next piece's width.
    rest = core::TrimBlanks(rest.substr(length));
    return piece;
}

// The rows of this rendering: the document's lines, or copies whose long descriptions are cut into
// pieces that fit detail slot 2's first box, one row per piece.
std::vector<ARTC*> BuildRows(std::deque<ARTC>& copies) {
    const PrintModel& m = CurrentPrintModel;
    std::vector<ARTC*> rows;
    const RecParDoc2& description = m.DetailSlots[1];
    // Splitting needs the option and an active detail slot 2, whose first box sets the width
    // limit.
    const bool split = m.SplitLongDescriptions && IsSlotActive(description);
    int limit = 0;
    if (split) {
        // The target font is set to slot 2's first box before measuring, so widths match how the
        // description is drawn.
        SetTargetFontName(description.Cart1);
        SetTargetFontSize(description.Size1);
        SetTargetFontStyle(description.Styl1t);
        SetTargetFontColor(description.Colr1);
        // The product is clamped before rounding so the conversion to int cannot overflow.
        limit = int(std::nearbyint(std::clamp(description.Lung1 * ScaleX, -1e8, 1e8)));
    }
    for (ARTC* line = documents::CurrentDocumentLines; line; line = line->Pasucc) {
        // Lines that fit, or every line when not splitting, are used directly from the document
        // list.
        if (!split || TargetTextWidth(line->REC.DSCR) <= limit) {
            rows.push_back(line);
            continue;
        }
        std::string rest = core::TrimBlanks(line->REC.DSCR);
        // A deque never moves existing elements on emplace_back, so the pointers stored in rows
        // stay valid as long as the caller's deque lives; the first copy keeps every field of the
        // line but is unlinked from the list.
        ARTC& first = copies.emplace_back(*line);
        first.Pasucc = first.Paprec = nullptr;
        first.REC.DSCR = TakePiece(rest, limit);
        rows.push_back(&first);
        while (!rest.empty()) {
            // Continuation rows start from InitDocumentLine and get only the article link, the
            // sought flag, VAT code 0 and their piece of text.
            ARTC& more = copies.emplace_back();
            documents::InitDocumentLine(more);
            more.PArtc3 = line->PArtc3;
            more.ArticleSought = line->ArticleSought;
            more.REC.IVA3 = 0;
            more.REC.DSCR = TakePiece(rest, limit);
            rows.push_back(&more);
        }
    }
    return rows;
}

void DrawPreviewSheetOutline() {
    RenderCanvas& c = *ActiveCanvas();
    const PrintModel& m = CurrentPrintModel;
    // An unset height follows the A4 ratio, as in EffectiveSheetHeight; a grey frame is drawn,
    // then six offset black lines form a shadow on the right and bottom.
    const int height = m.SheetHeight < 2 ? int(std::nearbyint(m.SheetWidth * 297.0 / 210.0)) : m.SheetHeight;
    const QRect sheet(QPoint(ScaleLengthX(0), ScaleLengthY(0)), QPoint(ScaleLengthX(m.SheetWidth) - 1, ScaleLengthY(height) - 1));
    c.painter.setBrush(Qt::NoBrush);
    c.painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    c.painter.drawRect(sheet);
    c.painter.setPen(QPen(Qt::black, 1));
    for (int i = 1; i <= 6; ++i) {
        c.painter.drawLine(sheet.right() + i, sheet.top() + 6, sheet.right() + i, sheet.bottom() + i);
        c.painter.drawLine(sheet.left() + 6, sheet.bottom() + i, sheet.right() + i, sheet.bottom() + i);
    }
}

// The layout of a multi-column detail: LeftSpace moves for each row and comes back after it.
class LeftSpaceGuard {
public:
    // The constructor stores LeftSpace and the destructor restores it, so every return from
    // RenderDocumentPages leaves the model's LeftSpace unchanged.
    LeftSpaceGuard() : m_base(CurrentPrintModel.LeftSpace) {}
    ~LeftSpaceGuard() { CurrentPrintModel.LeftSpace = m_base; }
    int32_t Base() const { return m_base; }

private:
    int32_t m_base;
};

}  // namespace

std::string ExpandLetterheadPlaceholders(const std::string& text) {
    if (text.find("[RigaInd") == std::string::npos) return text;
    std::string out = text;
    const std::array<std::string, 9> letterhead = core::LetterheadLines();
    for (int i = 1; i <= 8; ++i) {
        const std::string placeholder = "[RigaInd" + std::to_string(i) + "]";
        const size_t at = out.find(placeholder);
        if (at != std::string::npos) out.replace(at, placeholder.size(), letterhead[size_t(i)]);
    }
    return out;
}

void DrawPageStart() {
    const PrintModel& m = CurrentPrintModel;
    // The remembered DittoCode and DittoDescription are emptied so nothing carries over from the
    // previous page's rows.
    DittoCode.clear();
    DittoDescription.clear();
    for (int n = 1; n <= ImageCount; ++n) {
        WithSecondForms([n](double dx, double dy) { DrawModelImage(dx, dy, n); });
    }
    DrawModelShapes();
    for (int n = 1; n <= HeaderSlotCount; ++n) {
        // Totals-related header slots are left to DrawDocumentEnd.
        if (IsDocumentEndHeaderSlot(n)) continue;
        const RecParDoc2& slot = m.HeaderSlots[size_t(n - 1)];
        if (!SlotDraws(slot)) continue;
        // At a page start header slot 14 is drawn as a barcode; at a page break the same slot is
        // drawn as text.
        if (n == 14) {
            DrawSlotBarcode(slot, HeaderSlotValue(14));
            continue;
        }
        DrawSlot(slot, HeaderSlotValue(n), SlotWantsName(slot) ? HeaderSlotName(n) : std::string(),
                 HeaderDefaultAlignment(n));
    }
    const auto& answers = documents::CurrentDocumentHeader.REC.RISPOSTE3;
    for (int n = 1; n <= Header2SlotCount; ++n) {
        const RecParDoc2& slot = m.Header2Slots[size_t(n - 1)];
        if (!SlotDraws(slot)) continue;
        // With slot frames shown, the model's question names print in place of the document's
        // answers.
        const std::string& value = core::ShowSlotFrames ? m.Header2Names[size_t(n - 1)] : answers[size_t(n - 1)];
        DrawSlot(slot, value, SlotWantsName(slot) ? Header2SlotName(n) : std::string(), SlotAlignment::Left);
    }
    for (int n = 1; n <= ConstantSlotCount; ++n) {
        // The split-payment constant row is printed only by DrawDocumentEnd, and only when it has
        // an amount.
        if (n == m.SplitPaymentConstantRow) continue;
        const RecParDoc2& slot = m.ConstantSlots[size_t(n - 1)];
        if (SlotDraws(slot)) DrawSlot(slot, ExpandLetterheadPlaceholders(m.ConstantTexts[size_t(n - 1)]), {}, SlotAlignment::Left);
    }
    archives::RecArchivio* recipients = RecipientArchive();
    for (int n = 1; n <= RecipientFieldSlotCount; ++n) {
        const RecParDoc2& slot = m.RecipientFieldSlots[size_t(n - 1)];
        if (!SlotDraws(slot)) continue;
        std::string value;
        // Without a recipient archive or current element the value stays empty, but the slot and
        // its name still draw.
        if (recipients && recipients->PElemtr) archives::GetElementFieldText(*recipients, recipients->PElemtr, n, value);
        DrawSlot(slot, core::TrimBlanks(value), SlotWantsName(slot) ? ArchiveFieldName(recipients, n) : std::string(),
                 SlotAlignment::Left);
    }
    // Rows start 3 below DetailStartY; photos, barcodes and separators subtract that 3 again to
    // reach the row's top or bottom.
    RowY = m.DetailStartY + 3;
}

void DrawDetailRow(ARTC& line, size_t index, const std::vector<ARTC*>& rows, bool anyArticleField) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const PrintModel& m = CurrentPrintModel;
    const bool hasValue = !documents::IsGiftLine(line.REC.DSCR, settings);
    // An annotation row is a line with a description whose code and every active detail slot from
    // 3 on (except 31) are blank; the probe stops at the first non-blank value.
    if (m.NotesDistinct && !m.SplitLongDescriptions && !core::IsBlank(line.REC.DSCR)) {
        std::string probe = line.REC.CODART;
        for (int n = 3; n <= DetailSlotCount && core::IsBlank(probe); ++n) {
            if (n != 31 && IsSlotActive(m.DetailSlots[size_t(n - 1)])) probe += DetailSlotValue(n, line, hasValue, false);
        }
        if (core::IsBlank(probe)) {
            const RecParDoc2& notes = m.DetailSlots[30];
            RecParDoc2 slot = notes;
            int number = 31;
            // When slot 31 has no box length, slot 2's geometry is used with its y offsets zeroed
            // and slot number 2 for value and alignment.
            if (notes.Lung1 <= 0 && notes.Lung2 <= 0) {
                slot = m.DetailSlots[1];
                slot.y1 = slot.y2 = 0;
                number = 2;
            }
            DrawSlot(slot, DetailSlotValue(number, line, hasValue), line.REC.DSCR, DetailDefaultAlignment(number), 0, RowY);
            // Makes the caller advance by NotesStep rather than DetailRowStep: with NotesStep 40
            // and a row step of 50 the extra is -10.
            RowExtraStep = m.NotesStep - m.DetailRowStep;
            // An annotation row does not draw its separator; it stores the y for the next regular
            // row to draw.
            if (SeparatorDue(index, rows)) PendingSeparatorY = RowY + m.NotesStep - 3 + m.Separator.spaceBelow + 0.5;
            return;
        }
    }
    for (int n = 1; n <= DetailSlotCount; ++n) {
        const RecParDoc2& slot = m.DetailSlots[size_t(n - 1)];
        if (n == 31 || !SlotDraws(slot)) continue;
        DrawSlot(slot, DetailSlotValue(n, line, hasValue), SlotWantsName(slot) ? DetailSlotName(n) : std::string(),
                 DetailDefaultAlignment(n), 0, RowY);
    }
    for (int n = 1; n <= DetailNameSlotCount; ++n) {
        const RecParDoc2& slot = m.DetailNameSlots[size_t(n - 1)];
        if (!SlotDraws(slot)) continue;
        std::string text = m.DetailNames[size_t(n - 1)];
        // The model's detail name is copied, so the placeholder is expanded afresh for each line.
        if (ExpandBillPlaceholder(text, line)) DrawSlot(slot, text, {}, SlotAlignment::Left, 0, RowY);
    }
    archives::ELEM* article = nullptr;
    // The article is looked up only when a field, photo or barcode needs it.
    const bool wantsArticle = anyArticleField || m.ArticlePhoto.on || m.DetailBarcode.on;
    if (wantsArticle && archives::ArticlesArchive) article = documents::ResolveLineArticle(line);
    if (anyArticleField && article) DrawArticleFields(article);
    if (m.ArticlePhoto.on && article) {
        WithSecondForms([&](double dx, double dy) { DrawArticlePhoto(article, dx, dy, RowY - 3); });
    }
    if (m.DetailBarcode.on && article) {
        WithSecondForms([&](double dx, double dy) { DrawArticleBarcode(article, dx, dy, RowY - 3); });
    }
    if (SeparatorDue(index, rows)) {
        const double y = RowY + m.DetailRowStep - 3 + m.Separator.spaceBelow;
        // A pending annotation separator is drawn only if it lies below the detail start and above
        // this row's one; it is cleared either way, but only when this row's separator is due.
        if (PendingSeparatorY > m.DetailStartY && PendingSeparatorY < y) DrawSeparatorAt(PendingSeparatorY);
        PendingSeparatorY = 0;
        DrawSeparatorAt(y);
    }
}

void DrawDocumentEnd() {
    const PrintModel& m = CurrentPrintModel;
    const documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;
    // The split-payment row is printed with its amount only: a split-payment document without VAT (reverse
    // charge, exempt) splits nothing, and its label alone would be an empty row.
    if (m.SplitPaymentConstantRow >= 1 && m.SplitPaymentConstantRow <= ConstantSlotCount &&
        !TotalsSlotValue(53).empty()) {
        // The index was range-checked just above, before the constant slots are indexed.
        const size_t i = size_t(m.SplitPaymentConstantRow - 1);
        DrawSlot(m.ConstantSlots[i], ExpandLetterheadPlaceholders(m.ConstantTexts[i]), {}, SlotAlignment::Left);
    }
    for (int n = 1; n <= HeaderSlotCount; ++n) {
        if (!IsDocumentEndHeaderSlot(n)) continue;
        const RecParDoc2& slot = m.HeaderSlots[size_t(n - 1)];
        if (SlotDraws(slot))
            DrawSlot(slot, HeaderSlotValue(n), SlotWantsName(slot) ? HeaderSlotName(n) : std::string(),
                     HeaderDefaultAlignment(n));
    }
    // The lire amounts are converted once, before any totals slot is valued.
    LireTaxable = core::ConvertEuroToLire(h.TOT_IMPONIBILE);
    LireTax = core::ConvertEuroToLire(h.TOT_IMPOSTA);
    // From the last slot down: 24 and 25 round the lire amounts that 20 adds up.
    for (int n = TotalsSlotCount; n >= 1; --n) {
        const RecParDoc2& slot = m.TotalsSlots[size_t(n - 1)];
        const std::string value = TotalsSlotValue(n);
        if (SlotDraws(slot))
            DrawSlot(slot, value, SlotWantsName(slot) ? TotalsSlotName(n) : std::string(), TotalsDefaultAlignment(n));
    }
}

void AddGiftLines() {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    // With goods-discount highlighting off nothing is appended.
    if (!documents::HighlightGoodsDiscount) return;
    // Lines added by an earlier rendering of the same loaded document are not added twice.
    const ARTC* tail = documents::CurrentDocumentLinesTail;
    if (tail && tail->REC.DSCR == kGiftLineText && tail->Paprec &&
        tail->Paprec->REC.DSCR.rfind(kGiftLinePrefix, 0) == 0)
        return;
    double sum = 0;
    for (const ARTC* line = documents::CurrentDocumentLines; line; line = line->Pasucc) {
        // Lines with a 100% first discount are the discounted goods; e.g. 5.00 x 2 plus 3.00 x 1
        // gives a sum of 13, formatted with the amount format code.
        if (line->REC.SC1 == 100) sum += PrintedUnitPrice(line->REC) * line->REC.QTA1;
    }
    // Without discounted goods no lines are added.
    if (core::IsZero(sum)) return;
    documents::Rec_DettFatt2v first;
    first.DSCR = kGiftLinePrefix + core::FormatNumber(settings.amountFormatCode, false, sum);
    // Appended to the document itself, so BuildRows picks them up as ordinary lines after the
    // others.
    documents::AppendNewDocumentLine(first);
    documents::Rec_DettFatt2v second;
    second.DSCR = kGiftLineText;
    documents::AppendNewDocumentLine(second);
}

bool RenderDocumentPages() {
    RenderCanvas& c = *ActiveCanvas();
    PrintModel& m = CurrentPrintModel;
    // Multi-column layout needs the option, at least two columns and a column width above 1.
    const bool multiColumn = m.MultiColumnDetail && m.DetailColumns >= 2 && m.DetailColumnWidth > 1;
    LeftSpaceGuard leftSpace;
    double columnX = leftSpace.Base();
    RowCount = 0;
    PreviewPageCount = 0;
    PendingSeparatorY = 0;
    // Computed once, since the model's article slots do not change during a rendering.
    const bool anyArticleField =
        std::any_of(m.ArticleFieldSlots.begin(), m.ArticleFieldSlots.end(), [](const RecParDoc2& s) { return SlotDraws(s); });
    PageNumber = 1;
    RenderedPageCount = 1;
    const bool preview = c.target == RenderTarget::Preview;

    c.font = QFont(QStringLiteral("Arial"));
    // Unhinted metrics scale with the device: a text takes the same share of its box on the preview
    // bitmap, the PDF page and the printer.
    c.font.setHintingPreference(QFont::PreferNoHinting);
    // The model's delta is added to the base size and kept within 1 to 400 points.
    c.font.setPointSize(std::clamp(core::PrintFontSize + m.FontSizeDelta, 1, 400));
    c.fontDirty = true;
    c.metrics.reset();
    c.painter.setBrush(Qt::NoBrush);
    c.painter.setBackgroundMode(Qt::TransparentMode);
    // The outline is drawn first so page content draws over it.
    if (preview) DrawPreviewSheetOutline();
    ClearFontCache();
    SubtotalUndiscounted = SubtotalDiscounted = 0;
    SetTargetFontColor(0);
    SetTargetPenColor(0);
    DrawPageStart();
    if (c.failed) return false;

    ComputeGiftVatDifference();
    ReadStatedNatures();

    // With no detail area, only the page start and the document end are drawn.
    if (m.DetailStartY < m.DetailEndY) {
        std::deque<ARTC> copies;
        const std::vector<ARTC*> rows = BuildRows(copies);
        int rowsOnPage = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            // A page break comes when less than 0.9 of a row step remains: with DetailEndY 2500,
            // step 50 and RowY 2460, 2460 + 45 exceeds 2500.
            if (RowY + 0.9 * m.DetailRowStep > m.DetailEndY) {
                // The preview skips this check because it stops after the first page anyway.
                if (rowsOnPage == 0 && !preview) {
                    // A row that does not fit on an empty page fits on no page.
                    if (c.showErrors)
                        core::ReportError("Il dettaglio non entra nella pagina: controllare \"Y inizio dettaglio\", "
                                          "\"Y fine dettaglio\" e \"Passo fra due righe del dettaglio\" del modello");
                    c.failureReported = true;
                    return false;
                }
                // The continuation text of header slot 14 is written on the page being left.
                DrawSlot(m.HeaderSlots[13], HeaderSlotValue(14), HeaderSlotName(14), SlotAlignment::Left);
                if (preview) {
                    // Only the first page is drawn; the count is estimated from the rows that fit
                    // on it, e.g. 45 rows at 20 per page gives 3.
                    const size_t perPage = size_t(std::max(RowCount, 1));
                    PreviewPageCount = RowCount == 0 ? 1 : int((rows.size() + perPage - 1) / perPage);
                    break;
                }
                if (!StartNewPage()) return false;
                ++PageNumber;
                DrawPageStart();
                if (c.failed) return false;
                c.fontStyle = -1;
                c.fontColour = -1;
                rowsOnPage = 0;
            }
            RowExtraStep = 0;
            // The row is shifted to its column by moving LeftSpace, clamped before rounding to 32
            // bits.
            if (multiColumn) m.LeftSpace = int32_t(std::lround(std::clamp(columnX, -1e8, 1e8)));
            DrawDetailRow(*rows[i], i, rows, anyArticleField);
            if (c.failed) return false;
            ++RowCount;
            ++rowsOnPage;
            if (multiColumn) {
                m.LeftSpace = leftSpace.Base();
                // RowCount is already incremented: with 3 columns the first two rows share one
                // RowY and the third resets x and advances; rows in earlier columns skip the RowY
                // step and any RowExtraStep.
                const int column = RowCount % m.DetailColumns;
                if (column != 0) {
                    columnX = std::nearbyint(leftSpace.Base() + column * m.DetailColumnWidth);
                    continue;
                }
                columnX = leftSpace.Base();
            }
            // The step includes any adjustment set by an annotation row.
            RowY += m.DetailRowStep + RowExtraStep;
        }
    }
    // Drawn once, after the last page's rows or after the preview's first page.
    DrawDocumentEnd();
    return !c.failed;
}

}  // namespace printing
