/*
 * Draws print-model slots on the active canvas (preview image, printer or PDF) and turns model
 * coordinates into device units. The file-level globals hold the state of one rendering, and
 * ResetRenderState returns them all to their starting values. SetActiveCanvas must be called
 * first: the drawing functions read g_canvas, and most of them return early while it is null. The
 * canvas caches the font's name, size, style and colour, its metrics and its measured widths.
 * DrawSlot turns a slot's two lines into text and alignment, and DrawSlotText compares each
 * request with the cache before changing the font. StartNewPage advances paged devices and forces
 * the font to be set again.
 */
#include "printing/drawing.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <algorithm>
#include <cmath>

#include "core/system_settings.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "printing/barcodes.h"
#include "printing/render_state.h"

namespace printing {

// State shared with the code that lays out rows and pages during one rendering. Each value here
// matches what ResetRenderState sets.
bool RenderToPreview = false;
bool RenderToPrinter = false;
QImage PageBitmap;
std::string PdfOutputFileName;
bool PdfAborted = false;
double ScaleX = 0;
double ScaleY = 0;
int DeviceOffset = 0;
int EffectiveHeight = 0;
int HalfSheetHeight = 0;
int HalfSheetWidth = 0;
bool ThumbnailMode = false;
bool PrintWithoutPrices = false;
bool PrintWithoutTotals = false;
int PageNumber = 0;
double RowY = 0;
int RowCount = 0;
double RowExtraStep = 0;
double PendingSeparatorY = 0;
int PreviewPageCount = 0;
int RenderedPageCount = 0;
double GiftVatDifference = 0;
bool GiftVatDifferencePresent = false;
double LireTaxable = 0;
double LireTax = 0;
std::string DittoCode;
std::string DittoDescription;
double SubtotalUndiscounted = 0;
double SubtotalDiscounted = 0;

void ResetRenderState() {
    RenderToPreview = RenderToPrinter = false;
    PageBitmap = QImage();
    PdfOutputFileName.clear();
    PdfAborted = false;
    ScaleX = ScaleY = 0;
    DeviceOffset = EffectiveHeight = HalfSheetHeight = HalfSheetWidth = 0;
    ThumbnailMode = PrintWithoutPrices = PrintWithoutTotals = false;
    PageNumber = RowCount = PreviewPageCount = RenderedPageCount = 0;
    RowY = RowExtraStep = PendingSeparatorY = 0;
    GiftVatDifference = LireTaxable = LireTax = 0;
    GiftVatDifferencePresent = false;
    DittoCode.clear();
    DittoDescription.clear();
    SubtotalUndiscounted = SubtotalDiscounted = 0;
    // Barcode error marks belong to one rendering and are cleared with the rest.
    ClearBarcodeErrorMarks();
}

namespace {

RenderCanvas* g_canvas = nullptr;
// A size no slot asks for: storing it makes the next DrawSlotText call SetTargetFontSize again.
constexpr int kUnknownFontSize = -1000000;

int ClampFontSize(int size) {
    // A size of zero or less falls back to core::PrintFontSize, or to 10 when that is unset, and
    // the result is kept within 1..400. For example, 0 with no setting gives 10, and 500 gives
    // 400.
    if (size <= 0) size = core::PrintFontSize > 0 ? core::PrintFontSize : 10;
    return std::clamp(size, 1, 400);
}

const QFontMetricsF& Metrics() {
    RenderCanvas& c = *g_canvas;
    // Metrics are built lazily for the current font on the painter's device and are dropped by
    // FontChanged.
    if (!c.metrics) c.metrics.emplace(c.font, c.painter.device());
    return *c.metrics;
}

void FontChanged() {
    g_canvas->fontDirty = true;
    g_canvas->metrics.reset();
    // Dropping the width table pointer makes the next measurement look up the table of the new
    // font's key.
    g_canvas->widthsOfFont = nullptr;
}

// The width of a text in the present font on this device, measured once per rendering.
double MeasuredWidth(const QString& text) {
    RenderCanvas& c = *g_canvas;
    // Widths are cached per font key and then per text, so repeating a text in the same font
    // measures it once.
    if (!c.widthsOfFont) c.widthsOfFont = &c.widths[c.font.key()];
    const auto known = c.widthsOfFont->find(text);
    if (known != c.widthsOfFont->end()) return known->second;
    const double width = Metrics().horizontalAdvance(text);
    c.widthsOfFont->emplace(text, width);
    return width;
}

void ApplyFont() {
    RenderCanvas& c = *g_canvas;
    // The painter's font is set only after a change, which saves resetting it for every text drawn
    // in the same font.
    if (!c.fontDirty) return;
    c.painter.setFont(c.font);
    c.fontDirty = false;
}

}  // namespace

// Device coordinates stay far inside the integer range whatever a damaged model holds.
int RoundToDevice(double v) {
    // NaN and infinities become 0. Finite values are clamped to ±1e8 and then rounded in the
    // current rounding mode, which by default sends 2.5 to 2.
    if (!std::isfinite(v)) return 0;
    return int(std::nearbyint(std::clamp(v, -1e8, 1e8)));
}

RenderCanvas* ActiveCanvas() { return g_canvas; }
RenderTarget ActiveTarget() { return g_canvas ? g_canvas->target : RenderTarget::Preview; }
void SetActiveCanvas(RenderCanvas* canvas) { g_canvas = canvas; }

// The model's left and top spaces are added before scaling, so slot coordinates are measured from
// the model's margins. DeviceOffset is added after rounding.
int ModelToDeviceX(double x) { return RoundToDevice((CurrentPrintModel.LeftSpace + x) * ScaleX) + DeviceOffset; }
int ModelToDeviceY(double y) { return RoundToDevice((CurrentPrintModel.TopSpace + y) * ScaleY) + DeviceOffset; }
int ScaleLengthX(double v) { return RoundToDevice(v * ScaleX) + DeviceOffset; }
int ScaleLengthY(double v) { return RoundToDevice(v * ScaleY) + DeviceOffset; }
// Unrounded versions of the two conversions above, used to place text.
double DeviceXF(double x) { return (CurrentPrintModel.LeftSpace + x) * ScaleX + DeviceOffset; }
double DeviceYF(double y) { return (CurrentPrintModel.TopSpace + y) * ScaleY + DeviceOffset; }
// Without a canvas the value is returned unchanged.
double DeviceUnits(double pdfUnits) { return g_canvas ? pdfUnits * g_canvas->unit : pdfUnits; }

QColor ToQColor(int32_t colour) {
    // A negative colour gives black. Otherwise the low byte is red, the next green and the next
    // blue, so 0xFF gives pure red.
    if (colour < 0) return Qt::black;
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void SetTargetFontName(const std::string& name) {
    if (!g_canvas || core::IsBlank(name)) return;  // a blank name keeps the font in use
    g_canvas->fontName = name;
    g_canvas->font.setFamily(platform::ToQt(name));
    FontChanged();
}

void SetTargetFontSize(int size) {
    if (!g_canvas) return;
    // The size is stored as the model gives it, before FontSizeDelta is added, so DrawSlotText can
    // compare model sizes. For example, size 9 with a delta of −2 sets 7 points.
    g_canvas->fontSize = size;
    // One font scale on every target: the preview shows the sizes the paper and the PDF get.
    g_canvas->font.setPointSize(ClampFontSize(size + CurrentPrintModel.FontSizeDelta));
    FontChanged();
}

void SetTargetFontStyle(int style) {
    if (!g_canvas) return;
    // Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out. For example, 5 gives bold
    // underlined text.
    style = std::clamp(style, 0, 15);
    g_canvas->fontStyle = style;
    g_canvas->font.setBold(style & 1);
    g_canvas->font.setItalic(style & 2);
    g_canvas->font.setUnderline(style & 4);
    g_canvas->font.setStrikeOut(style & 8);
    FontChanged();
}

void SetTargetFontColor(int32_t colour) {
    if (g_canvas) g_canvas->fontColour = colour < 0 ? 0 : colour;
}

void SetTargetPenColor(int32_t colour) {
    if (g_canvas) g_canvas->penColour = colour < 0 ? 0 : colour;
}

void SetTargetPenWidth(int width) {
    if (!g_canvas) return;
    width = std::clamp(width, 1, 1000);
    // Thumbnail previews thicken lines by 2 unless slot frames are shown.
    if (g_canvas->target == RenderTarget::Preview && ThumbnailMode && !core::ShowSlotFrames) width += 2;
    g_canvas->penWidth = width;
}

void ApplyShapePen() {
    QPen pen(ToQColor(g_canvas->penColour));
    // A width in PDF units, never below as many device pixels (the model chooser's small previews keep
    // lines that can be seen).
    pen.setWidthF(g_canvas->penWidth * std::max(1.0, g_canvas->unit));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    g_canvas->painter.setPen(pen);
}

int TargetTextWidth(const std::string& text) {
    if (!g_canvas) return 0;
    // The width drawn is the width measured on every target (no allowance for a PDF library that drew
    // wider than it measured), so the preview breaks lines and pages where the PDF and the printer do.
    return RoundToDevice(MeasuredWidth(platform::ToQt(text)));
}

// The height depends only on the font, so the text argument is not read.
int TargetTextHeight(const std::string&) { return g_canvas ? RoundToDevice(Metrics().height()) : 0; }

void ClearFontCache() {
    if (!g_canvas) return;
    g_canvas->fontName.clear();
    // After these values, the next DrawSlotText sets style and size again, and also any non-blank
    // font name.
    g_canvas->fontSize = kUnknownFontSize;
    g_canvas->fontStyle = -1;
    g_canvas->fontColour = 0;
}

void DrawSlotText(const std::string& rawText, SlotAlignment alignment, const std::string& fontName, double x, double y,
                  double length, int style, int size, int32_t colour) {
    if (!g_canvas) return;
    std::string text = core::TrimBlanks(rawText);
    // With frames shown, an empty slot draws "..." so its box can still be seen and placed.
    if (core::ShowSlotFrames && text.empty()) text = "...";
    if (text.empty() || length < 1 || y < 1) return;
    RenderCanvas& c = *g_canvas;
    // The style is clamped before the comparison because SetTargetFontStyle stores the clamped
    // value.
    if (std::clamp(style, 0, 15) != c.fontStyle) SetTargetFontStyle(style);
    if (size != c.fontSize) SetTargetFontSize(size);
    if (colour != c.fontColour) SetTargetFontColor(colour);
    if (fontName != c.fontName) SetTargetFontName(fontName);

    // Unrounded device units: a word lands on the same spot of the sheet on a coarse device (the PDF,
    // the preview) as on a fine one (the printer). The room kept beside a text is in PDF units.
    const double left = DeviceXF(x);
    const double centre = DeviceYF(y);
    const double w = length * ScaleX;
    const double right = left + w;
    const QString qtext = platform::ToQt(text);
    double tw = MeasuredWidth(qtext);
    if (CurrentPrintModel.AutoShrinkText && w < tw) {
        int points = c.font.pointSize();
        // The font shrinks one point at a time and stops at 3 points, even if the text still
        // overflows then.
        while (tw > w && points > 3) {
            c.font.setPointSize(--points);
            FontChanged();
            tw = MeasuredWidth(qtext);
        }
        // The cached size no longer says what the canvas holds: the next text sets its own again.
        c.fontSize = kUnknownFontSize;
    }
    const double th = Metrics().height();
    const double top = centre - th / 2;
    double start;
    // Right alignment leaves up to 3 PDF units of gap, and the default leaves up to 2 on the left
    // when there is room. For example, with w = 100, tw = 90 and a unit of 1, right-aligned text
    // starts at right − 93. Text wider than the slot starts flush left.
    if (w > tw && alignment == SlotAlignment::Right) start = right - tw - std::min(DeviceUnits(3), w - tw);
    else if (w > tw && alignment == SlotAlignment::Centre) start = left + (w - tw) / 2;
    else start = left + std::min(DeviceUnits(2), std::max(0.0, w - tw));

    ApplyFont();
    c.painter.setPen(ToQColor(c.fontColour));
    const QPointF origin(start, top + Metrics().ascent());
    const QRectF box(left, top, w, th);
    // Only text that overflows is clipped to the slot's box, which spares a save and restore for
    // every text that fits.
    if (start + tw > right) {
        c.painter.save();
        c.painter.setClipRect(box);
        c.painter.drawText(origin, qtext);
        c.painter.restore();
    } else {
        c.painter.drawText(origin, qtext);
    }
    if (core::ShowSlotFrames) {
        // The frame is drawn in black with width 1, then the canvas's pen colour and width are
        // restored. The painter's pen is reset at the next ApplyShapePen.
        const int32_t keepColour = c.penColour;
        const int keepWidth = c.penWidth;
        c.penColour = 0;
        c.penWidth = 1;
        ApplyShapePen();
        c.painter.setBrush(Qt::NoBrush);
        c.painter.drawRect(box);
        c.penColour = keepColour;
        c.penWidth = keepWidth;
    }
}

namespace {

std::string PlacedText(const std::string& value, const std::string& fieldName, int alignmentCode,
                       const RecParDoc2& slot) {
    if (core::IsBlank(value)) return {};
    std::string text = value;
    // An alignment code of 100 or more puts the field name before the value. For example, value
    // "10" with field "Qta" and code 101 gives "Qta 10", and the prefix and suffix are added
    // around that.
    if (alignmentCode >= 100 && !core::IsBlank(fieldName)) text = fieldName + " " + value;
    if (!core::IsBlank(slot.Prefisso)) text = slot.Prefisso + " " + text;
    if (!core::IsBlank(slot.Suffisso)) text += " " + slot.Suffisso;
    return text;
}

SlotAlignment AlignmentOf(int code, SlotAlignment fallback) {
    // Only the last two digits choose the alignment, so 101 and 1 both give Left, and any other
    // value gives the fallback.
    switch (code % 100) {
    case 1: return SlotAlignment::Left;
    case 2: return SlotAlignment::Centre;
    case 3: return SlotAlignment::Right;
    default: return fallback;
    }
}

}  // namespace

void DrawSlot(const RecParDoc2& s, const std::string& value, const std::string& fieldName, SlotAlignment fallback,
              double dx, double dy) {
    if (IsSlotActive(s)) {
        const std::string text1 = PlacedText(value, fieldName, s.Alln1, s);
        const std::string text2 = PlacedText(value, fieldName, s.Alln2, s);
        const SlotAlignment a1 = AlignmentOf(s.Alln1, fallback);
        const SlotAlignment a2 = AlignmentOf(s.Alln2, fallback);
        // Each of the slot's two lines has its own text, alignment, font, position and length.
        auto both = [&](double mx, double my) {
            DrawSlotText(text1, a1, s.Cart1, s.x1 + dx + mx, s.y1 + dy + my, s.Lung1, s.Styl1t, s.Size1, s.Colr1);
            DrawSlotText(text2, a2, s.Cart2, s.x2 + dx + mx, s.y2 + dy + my, s.Lung2, s.Styl2t, s.Size2, s.Colr2);
        };
        both(0, 0);
        // A two-form model repeats both lines offset by half the sheet, downward or to the right.
        if (CurrentPrintModel.TwoFormsVertical) both(0, HalfSheetHeight);
        else if (CurrentPrintModel.TwoFormsHorizontal) both(HalfSheetWidth, 0);
    }
    // The barcode call is made whether or not the slot is active.
    DrawSlotBarcode(s, value);
}

bool StartNewPage() {
    if (!g_canvas || !g_canvas->paged) return false;
    if (g_canvas->target == RenderTarget::Pdf) {
        // The orientation is set before newPage so the page about to start takes it.
        g_canvas->paged->setPageOrientation(CurrentPrintModel.TwoFormsHorizontal ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
    }
    if (!g_canvas->paged->newPage()) return false;
    // Only pages that newPage actually started are counted.
    ++RenderedPageCount;
    // A new page of a QPainter keeps its state, but the font is set again as on a fresh canvas.
    g_canvas->fontDirty = true;
    return true;
}

}  // namespace printing
