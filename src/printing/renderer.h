#pragma once
// The document renderer: draws the current document with a print model through one QPainter code path
// onto one of three targets: the preview page image (`PageBitmap`), the printer, or a PDF file. The
// engine knows no printer class: the window layer installs a provider of printer devices (QPrinter
// lives in Qt PrintSupport), and the engine draws on whatever paged device it is given.
//
// Three files over drawing.h: drawing.cpp (the canvas, fonts, device units, slots), page_composition.cpp (pages,
// rows, the document's end) and renderer.cpp (targets and the run); neither of the other two calls the renderer.
// Printer and PDF draw on the same sheet (TargetPageLayout: A4, full page, no margins), the PDF at
// kPdfDrawingResolution (1200 dpi, fonts take whole device pixels); every target uses the same font sizes (the
// model's FontSizeDelta included) and places in unrounded device units, the fixed amounts being units of the PDF
// page (DeviceUnits). A text's width is measured once per rendering, font and text (RenderCanvas::widths). Every
// print reaches the printer and writes PDFs through print_targets.h (a PDF drawn in memory and saved whole by
// platform::SaveWholeFile, so a failed print never replaces an earlier PDF). bench/print_bench.cpp; a test prints
// through the printer into a file and finds every word where the PDF has it.
#include <functional>
#include <memory>
#include <string>

class QPagedPaintDevice;

namespace printing {

// One print job on the system printer. Painting on Device() starts the job, ending the painter ends
// it, Abort() drops it.
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    virtual QPagedPaintDevice* Device() = 0;
    virtual void Abort() = 0;
};
// Returns a new job each call (one per copy); nullptr when no printer can be used.
using PrinterDeviceProvider = std::function<std::unique_ptr<PrinterDevice>()>;
void SetPrinterDeviceProvider(PrinterDeviceProvider provider);
bool HasPrinterDeviceProvider();

// Renders the current document with the model file of the shared data folder: to the preview page,
// else to the printer unless toPdf, else to `PdfOutputFileName`. Errors are shown only with showErrors
// (the model chooser renders its small previews silently). False when nothing or not everything was
// drawn.
// A model missing from the company's folder that the installation brings is offered from there first; a
// "No" holds until ForgetDeclinedModelCopies (the print window calls it as it opens).
bool PrintDocumentWithModel(const std::string& modelFile, bool toPreview, bool toPdf, bool showErrors);
void ForgetDeclinedModelCopies();

// A new `PageBitmap` for the loaded model, sized from the screen (at most 1024 pixels across for an A4
// width), never from the model's unit.
void CreatePreviewBitmap();

}  // namespace printing
