#include "printing/renderer.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QBuffer>
#include <QCursor>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "archives/archive_model.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/document_types.h"
#include "documents/type_parameters.h"
#include "core/program_values.h"
#include "core/required_hooks.h"
#include "platform/whole_file.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "printing/barcodes.h"
#include "printing/drawing.h"
#include "printing/print_model_file.h"
#include "printing/print_targets.h"
#include "printing/render_state.h"

namespace printing {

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
    ClearBarcodeErrorMarks();
}

namespace {

RenderCanvas* g_canvas = nullptr;
constexpr int kUnknownFontSize = -1000000;
PrinterDeviceProvider g_printerProvider;

// Device coordinates stay far inside the integer range whatever a damaged model holds.
int RoundToDevice(double v) {
    if (!std::isfinite(v)) return 0;
    return int(std::nearbyint(std::clamp(v, -1e8, 1e8)));
}

int ClampFontSize(int size) {
    if (size <= 0) size = core::PrintFontSize > 0 ? core::PrintFontSize : 10;
    return std::clamp(size, 1, 400);
}

const QFontMetricsF& Metrics() {
    RenderCanvas& c = *g_canvas;
    if (!c.metrics) c.metrics.emplace(c.font, c.painter.device());
    return *c.metrics;
}

void FontChanged() {
    g_canvas->fontDirty = true;
    g_canvas->metrics.reset();
}

void ApplyFont() {
    RenderCanvas& c = *g_canvas;
    if (!c.fontDirty) return;
    c.painter.setFont(c.font);
    c.fontDirty = false;
}

}  // namespace

RenderCanvas* ActiveCanvas() { return g_canvas; }
RenderTarget ActiveTarget() { return g_canvas ? g_canvas->target : RenderTarget::Preview; }

void SetPrinterDeviceProvider(PrinterDeviceProvider provider) { g_printerProvider = std::move(provider); }

bool HasPrinterDeviceProvider() { return bool(g_printerProvider); }

std::unique_ptr<PrinterDevice> NewPrinterJob() {
    return core::CallRequiredHook(g_printerProvider, "printing::PrinterDeviceProvider");
}

QPageLayout TargetPageLayout(bool landscape) {
    // Full-page mode: no printer's minimum margins are added, the sheet's corner is the origin.
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point, QMarginsF(0, 0, 0, 0));
}

int PdfResolution() {
    if (core::PdfScaleFactor < 0.01) core::PdfScaleFactor = 1.332;
    return std::clamp(int(std::lround(72.0 * core::PdfScaleFactor)), 1, 9600);
}

bool WritePdfFile(const std::string& path, bool landscape, const std::function<bool(QPagedPaintDevice&)>& draw,
                  std::string* saveError) {
    if (saveError) saveError->clear();
    (void)PdfResolution();  // a factor too small to use is replaced before anything is drawn
    QByteArray pdf;
    QBuffer file(&pdf);
    bool ok = !core::IsBlank(path) && file.open(QIODevice::WriteOnly);
    if (ok) {
        QPdfWriter writer(&file);
        writer.setCreator(platform::ToQt(core::ProgramName));
        writer.setPageLayout(TargetPageLayout(landscape));
        // Drawn as finely as a printer draws: fonts take whole device pixels, and at a coarse resolution
        // that shrinks a 10-point text by a few hundredths against the paper.
        writer.setResolution(kPdfDrawingResolution);
        ok = draw(writer);
    }
    file.close();
    if (!ok) return false;
    const platform::FileResult saved = platform::SaveWholeFile(
        platform::NativePath(path), std::string_view(pdf.constData(), static_cast<size_t>(pdf.size())));
    if (!saved && saveError) *saveError = saved.Text();
    return bool(saved);
}

int PreviewScreenWidth() {
    int screenWidth = 1024;
    if (QGuiApplication::primaryScreen()) screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    return std::clamp(screenWidth, 200, 1024);
}

int ModelToDeviceX(double x) { return RoundToDevice((CurrentPrintModel.LeftSpace + x) * ScaleX) + DeviceOffset; }
int ModelToDeviceY(double y) { return RoundToDevice((CurrentPrintModel.TopSpace + y) * ScaleY) + DeviceOffset; }
int ScaleLengthX(double v) { return RoundToDevice(v * ScaleX) + DeviceOffset; }
int ScaleLengthY(double v) { return RoundToDevice(v * ScaleY) + DeviceOffset; }
double DeviceXF(double x) { return (CurrentPrintModel.LeftSpace + x) * ScaleX + DeviceOffset; }
double DeviceYF(double y) { return (CurrentPrintModel.TopSpace + y) * ScaleY + DeviceOffset; }
double DeviceUnits(double pdfUnits) { return g_canvas ? pdfUnits * g_canvas->unit : pdfUnits; }

QColor ToQColor(int32_t colour) {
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
    g_canvas->fontSize = size;
    // One font scale on every target: the preview shows the sizes the paper and the PDF get.
    g_canvas->font.setPointSize(ClampFontSize(size + CurrentPrintModel.FontSizeDelta));
    FontChanged();
}

void SetTargetFontStyle(int style) {
    if (!g_canvas) return;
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
    return RoundToDevice(Metrics().horizontalAdvance(platform::ToQt(text)));
}

int TargetTextHeight(const std::string&) { return g_canvas ? RoundToDevice(Metrics().height()) : 0; }

void ClearFontCache() {
    if (!g_canvas) return;
    g_canvas->fontName.clear();
    g_canvas->fontSize = kUnknownFontSize;
    g_canvas->fontStyle = -1;
    g_canvas->fontColour = 0;
}

void DrawSlotText(const std::string& rawText, SlotAlignment alignment, const std::string& fontName, double x, double y,
                  double length, int style, int size, int32_t colour) {
    if (!g_canvas) return;
    std::string text = core::TrimBlanks(rawText);
    if (core::ShowSlotFrames && text.empty()) text = "...";
    if (text.empty() || length < 1 || y < 1) return;
    RenderCanvas& c = *g_canvas;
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
    double tw = Metrics().horizontalAdvance(qtext);
    if (CurrentPrintModel.AutoShrinkText && w < tw) {
        int points = c.font.pointSize();
        while (tw > w && points > 3) {
            c.font.setPointSize(--points);
            FontChanged();
            tw = Metrics().horizontalAdvance(qtext);
        }
        // The cached size no longer says what the canvas holds: the next text sets its own again.
        c.fontSize = kUnknownFontSize;
    }
    const double th = Metrics().height();
    const double top = centre - th / 2;
    double start;
    if (w > tw && alignment == SlotAlignment::Right) start = right - tw - std::min(DeviceUnits(3), w - tw);
    else if (w > tw && alignment == SlotAlignment::Centre) start = left + (w - tw) / 2;
    else start = left + std::min(DeviceUnits(2), std::max(0.0, w - tw));

    ApplyFont();
    c.painter.setPen(ToQColor(c.fontColour));
    const QPointF origin(start, top + Metrics().ascent());
    const QRectF box(left, top, w, th);
    if (start + tw > right) {
        c.painter.save();
        c.painter.setClipRect(box);
        c.painter.drawText(origin, qtext);
        c.painter.restore();
    } else {
        c.painter.drawText(origin, qtext);
    }
    if (core::ShowSlotFrames) {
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
    if (alignmentCode >= 100 && !core::IsBlank(fieldName)) text = fieldName + " " + value;
    if (!core::IsBlank(slot.Prefisso)) text = slot.Prefisso + " " + text;
    if (!core::IsBlank(slot.Suffisso)) text += " " + slot.Suffisso;
    return text;
}

SlotAlignment AlignmentOf(int code, SlotAlignment fallback) {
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
        auto both = [&](double mx, double my) {
            DrawSlotText(text1, a1, s.Cart1, s.x1 + dx + mx, s.y1 + dy + my, s.Lung1, s.Styl1t, s.Size1, s.Colr1);
            DrawSlotText(text2, a2, s.Cart2, s.x2 + dx + mx, s.y2 + dy + my, s.Lung2, s.Styl2t, s.Size2, s.Colr2);
        };
        both(0, 0);
        if (CurrentPrintModel.TwoFormsVertical) both(0, HalfSheetHeight);
        else if (CurrentPrintModel.TwoFormsHorizontal) both(HalfSheetWidth, 0);
    }
    DrawSlotBarcode(s, value);
}

void CreatePreviewBitmap() {
    const PrintModel& m = CurrentPrintModel;
    const int screenWidth = PreviewScreenWidth();
    // The sheet's width relative to A4, whatever unit the model uses (tenths of a millimetre give
    // widths above 1000): the bitmap follows the screen, never the unit.
    double widthMm = m.SheetWidth > 1000 ? m.SheetWidth / 10.0 : double(m.SheetWidth);
    const double ratio = std::clamp(widthMm / 210.0, 0.25, 2.0);
    const int w = std::max(1, int(std::lround(screenWidth * 0.92 * ratio)));
    int h = m.SheetHeight > 1 && m.SheetWidth > 0 ? int(std::lround(w * double(m.SheetHeight) / m.SheetWidth))
                                                  : int(std::lround(w * 297.0 / 210.0));
    if (h <= 0) h = w;
    h = std::min(h, 4 * w);
    PageBitmap = QImage(int(std::lround(w * 1.02)), int(std::lround(h * 1.02)), QImage::Format_RGB32);
    PageBitmap.fill(Qt::white);
}

namespace {

void ComputeModelScale(const QPaintDevice& device) {
    const PrintModel& m = CurrentPrintModel;
    auto safeDiv = [](double a, double b) { return b == 0 ? 0.0 : a / b; };
    if (g_canvas->target == RenderTarget::Preview) {
        ScaleX = safeDiv(device.width() * 0.98, m.SheetWidth);
        ScaleY = ScaleX;
        DeviceOffset = 3;
    } else {
        // Printer: the printable page; PDF: the page of a device whose resolution follows the PDF
        // scale factor, so the page width in device units is the page width times the factor.
        ScaleX = safeDiv(device.width(), m.SheetWidth);
        ScaleY = m.SheetHeight > 1 ? safeDiv(device.height(), m.SheetHeight) : ScaleX;
        DeviceOffset = 0;
    }
    EffectiveHeight = EffectiveSheetHeight(m);
    HalfSheetHeight = EffectiveHeight / 2;
    HalfSheetWidth = m.SheetWidth / 2;
}

// The preview page stands for an A4 sheet: its resolution makes a point as large, relative to the
// sheet, as on the PDF page, so what fits in the preview fits on paper.
void SetPreviewResolution() {
    const double pageWidthPoints = CurrentPrintModel.TwoFormsHorizontal ? 841.89 : 595.28;
    const double dpi = std::max(10.0, 72.0 * CurrentPrintModel.SheetWidth * ScaleX / pageWidthPoints);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    PageBitmap.setDotsPerMeterX(dotsPerMeter);
    PageBitmap.setDotsPerMeterY(dotsPerMeter);
}

void ReportRenderFailure() {
    if (g_canvas && g_canvas->showErrors && !g_canvas->failureReported) core::ReportError("Durante la stampa");
}

// One rendering on a device already prepared: the painter begins, the pages are drawn, it ends.
bool RenderOn(RenderCanvas& canvas, QPaintDevice* device) {
    g_canvas = &canvas;
    canvas.unit = device->logicalDpiX() / double(PdfResolution());
    bool ok = canvas.painter.begin(device);
    if (ok) {
        ComputeModelScale(*device);
        ok = RenderDocumentPages();
        if (!canvas.painter.end()) ok = false;
    }
    g_canvas = nullptr;
    return ok;
}

bool RenderPreview(bool showErrors) {
    CreatePreviewBitmap();
    RenderCanvas canvas;
    canvas.target = RenderTarget::Preview;
    canvas.showErrors = showErrors;
    // The resolution follows the scale, which needs the bitmap's size only.
    ScaleX = CurrentPrintModel.SheetWidth ? PageBitmap.width() * 0.98 / CurrentPrintModel.SheetWidth : 0;
    SetPreviewResolution();
    const bool ok = RenderOn(canvas, &PageBitmap);
    if (!ok) {
        g_canvas = &canvas;
        ReportRenderFailure();
        g_canvas = nullptr;
    }
    return ok;
}

bool RenderPrinter(bool showErrors) {
    const int copies = std::max(1, documents::PrintCopies);
    for (int copy = 0; copy < copies; ++copy) {
        std::unique_ptr<PrinterDevice> job = NewPrinterJob();
        RenderCanvas canvas;
        canvas.target = RenderTarget::Printer;
        canvas.showErrors = showErrors;
        if (!job || !job->Device()) {
            if (showErrors) core::ReportError("Durante la stampa");
            return false;
        }
        canvas.paged = job->Device();
        // The sheet of the PDF: the printer adds no margins of its own and draws the whole page.
        canvas.paged->setPageLayout(TargetPageLayout(CurrentPrintModel.TwoFormsHorizontal));
        if (!RenderOn(canvas, job->Device())) {
            job->Abort();
            g_canvas = &canvas;
            ReportRenderFailure();
            g_canvas = nullptr;
            return false;
        }
    }
    return true;
}

bool RenderPdf(bool showErrors) {
    PdfAborted = false;
    // The PDF is drawn in memory and saved whole (a temporary file renamed over the final name): a
    // failed rendering never replaces an earlier PDF with a broken one.
    RenderCanvas canvas;
    canvas.target = RenderTarget::Pdf;
    canvas.showErrors = showErrors;
    const bool ok = WritePdfFile(PdfOutputFileName, CurrentPrintModel.TwoFormsHorizontal, [&](QPagedPaintDevice& pdf) {
        canvas.paged = &pdf;
        return RenderOn(canvas, &pdf);
    });
    if (!ok) {
        PdfAborted = true;
        g_canvas = &canvas;
        ReportRenderFailure();
        g_canvas = nullptr;
    }
    return ok;
}

class WaitCursor {
public:
    WaitCursor() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_set = true;
        }
    }
    ~WaitCursor() {
        if (m_set) QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

bool LoadUsableModel(const std::string& modelFile, bool forPdf) {
    const std::string folder = core::SharedDataFolder;
    if (forPdf) {
        const std::string base = core::FileBaseName(modelFile);
        for (const std::string& candidate : {base + "_PDF", base + "PDF"}) {
            const std::string path = core::BuildPathWithExtension(folder, candidate, "Pdp");
            if (!platform::FileExists(platform::FindPathCaseInsensitive(path))) continue;
            LoadPrintModel(path);
            if (HasUsableSheet(CurrentPrintModel)) return true;
        }
    }
    LoadPrintModel(core::BuildPathWithExtension(folder, modelFile, "Pdp"));
    return HasUsableSheet(CurrentPrintModel);
}

}  // namespace

bool StartNewPage() {
    if (!g_canvas || !g_canvas->paged) return false;
    if (g_canvas->target == RenderTarget::Pdf) {
        g_canvas->paged->setPageOrientation(CurrentPrintModel.TwoFormsHorizontal ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
    }
    if (!g_canvas->paged->newPage()) return false;
    ++RenderedPageCount;
    // A new page of a QPainter keeps its state, but the font is set again as on a fresh canvas.
    g_canvas->fontDirty = true;
    return true;
}

bool PrintDocumentWithModel(const std::string& modelFile, bool toPreview, bool toPdf, bool showErrors) {
    ClearBarcodeErrorMarks();
    if (core::IsBlank(modelFile)) {
        if (showErrors) core::ReportError("File parametri documento non definito");
        return false;
    }
    LoadChargeCaptions();
    RenderToPreview = toPreview;
    RenderToPrinter = !toPreview && !toPdf;
    AddGiftLines();
    const bool forPdf = !toPreview && toPdf;
    if (!LoadUsableModel(modelFile, forPdf)) {
        if (showErrors) core::ReportError("Parametri foglio non definiti (" + modelFile + ")");
        return false;
    }
    bool ok;
    {
        WaitCursor wait;
        if (toPreview) ok = RenderPreview(showErrors);
        else if (RenderToPrinter) ok = RenderPrinter(showErrors);
        else ok = RenderPdf(showErrors);
    }
    if (showErrors) {
        if (BarcodeNumberMark) core::ReportError("Nella stampa del codice a barre (num)");
        else if (BarcodeCodeMark) core::ReportError("Nella stampa del codice a barre (Code)");
    }
    return ok;
}

}  // namespace printing
