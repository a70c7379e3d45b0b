#include "printing/renderer.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QBuffer>
#include <QCursor>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <set>

#include "archives/archive_model.h"
#include "core/command_failure.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/installation.h"
#include "core/param_files.h"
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
#include "printing/page_composition.h"
#include "printing/print_model_file.h"
#include "printing/print_targets.h"
#include "printing/render_state.h"

namespace printing {

namespace {

PrinterDeviceProvider g_printerProvider;

}  // namespace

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

bool WritePdfFile(const std::string& path, bool landscape, const std::function<bool(QPagedPaintDevice&)>& draw) {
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
    if (!saved) core::ReportFileFailure(saved, "File PDF non salvato");
    return bool(saved);
}

int PreviewScreenWidth() {
    int screenWidth = 1024;
    if (QGuiApplication::primaryScreen()) screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    return std::clamp(screenWidth, 200, 1024);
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
    if (ActiveCanvas()->target == RenderTarget::Preview) {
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
    const RenderCanvas* canvas = ActiveCanvas();
    if (canvas && canvas->showErrors && !canvas->failureReported) core::ReportError("Durante la stampa");
}

// One rendering on a device already prepared: the painter begins, the pages are drawn, it ends.
bool RenderOn(RenderCanvas& canvas, QPaintDevice* device) {
    SetActiveCanvas(&canvas);
    canvas.unit = device->logicalDpiX() / double(PdfResolution());
    bool ok = canvas.painter.begin(device);
    if (ok) {
        ComputeModelScale(*device);
        ok = RenderDocumentPages();
        if (!canvas.painter.end()) ok = false;
    }
    SetActiveCanvas(nullptr);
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
        SetActiveCanvas(&canvas);
        ReportRenderFailure();
        SetActiveCanvas(nullptr);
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
            SetActiveCanvas(&canvas);
            ReportRenderFailure();
            SetActiveCanvas(nullptr);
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
    bool drawn = false;
    const bool ok = WritePdfFile(PdfOutputFileName, CurrentPrintModel.TwoFormsHorizontal, [&](QPagedPaintDevice& pdf) {
        canvas.paged = &pdf;
        drawn = RenderOn(canvas, &pdf);
        return drawn;
    });
    if (!ok) {
        PdfAborted = true;
        // A PDF drawn whole whose file could not be saved was told with its file and cause.
        if (!drawn) {
            SetActiveCanvas(&canvas);
            ReportRenderFailure();
            SetActiveCanvas(nullptr);
        }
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
            const std::string path = core::BuildPathWithExtension(folder, candidate, core::kPrintModelExtension);
            if (!platform::FileExists(platform::FindPathCaseInsensitive(path))) continue;
            LoadPrintModel(path);
            if (HasUsableSheet(CurrentPrintModel)) return true;
        }
    }
    LoadPrintModel(core::BuildPathWithExtension(folder, modelFile, core::kPrintModelExtension));
    return HasUsableSheet(CurrentPrintModel);
}

// The models whose copy from the installation the user declined in the print window open now: its other
// documents and copies are not asked again.
std::set<std::string>& DeclinedModelCopies() {
    static std::set<std::string> declined;
    return declined;
}

// A model that gives no sheet, told with what the user can do about it. A model missing from the company's
// folder that the installation brings is offered from there (a company made before new companies got the
// installation's models has none); true when it was copied in, so that the print can go on.
bool ReportUnusableModel(const std::string& modelFile) {
    const std::string path = core::BuildPathWithExtension(core::SharedDataFolder, modelFile, core::kPrintModelExtension);
    const std::string head = "Parametri foglio non definiti (" + modelFile + ")";
    if (platform::FileExists(platform::FindPathCaseInsensitive(path))) {
        core::ReportError(head + ": il modello di stampa non ha le misure del foglio e del dettaglio. Completarle "
                                 "con \"Modifica\" nella finestra di stampa, o scegliere un altro modello con "
                                 "\"Sfoglia ...\".");
        return false;
    }
    const std::string name = core::GetFileNameOfPath(path);
    const std::string where = "il modello di stampa manca nella cartella dell'azienda (" +
                              core::ResolveFolder(core::SharedDataFolder) + ").";
    const std::string shipped = core::ShippedCompanyFile(name);
    // "No" to the copy was the user's choice: the question already said what is missing.
    if (!shipped.empty()) {
        if (DeclinedModelCopies().count(path)) return false;
        if (!core::AskYesNo(head + ": " + where + " Con \"No\" si pu\xF2 scegliere un altro modello con "
                                                 "\"Sfoglia ...\" nella finestra di stampa.\r\nCopiarvi ora il "
                                                 "modello \"" + name + "\" che il programma installa")) {
            DeclinedModelCopies().insert(path);
            return false;
        }
        return core::CopyFileInBlocks(shipped, path);
    }
    core::ReportError(head + ": " + where + " Scegliere un altro modello con \"Sfoglia ...\" nella finestra di "
                                           "stampa, o crearlo con \"Modifica\".");
    return false;
}

}  // namespace


void ForgetDeclinedModelCopies() { DeclinedModelCopies().clear(); }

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
    if (!LoadUsableModel(modelFile, forPdf) &&
        (!showErrors || !ReportUnusableModel(modelFile) || !LoadUsableModel(modelFile, forPdf))) {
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
