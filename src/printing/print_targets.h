#pragma once
// The output targets every print of the program shares: a job on the system printer (through the
// provider the window layer installs, see renderer.h), a PDF file drawn in memory and saved whole, and
// the width of the screen that the preview bitmaps follow.
#include <QPageLayout>
#include <functional>
#include <memory>
#include <string>

#include "printing/renderer.h"

class QPagedPaintDevice;

namespace printing {

// A new printer job (one per copy); nullptr when no printer can be used.
std::unique_ptr<PrinterDevice> NewPrinterJob();

// The sheet every target draws on: A4 (landscape for two forms side by side), the whole page, no margins.
QPageLayout TargetPageLayout(bool landscape);
// The unit of the fixed amounts of a drawing (pen widths, the room beside a text), in dots per inch: the
// PDF unit of 72 x PdfScaleFactor per inch (a factor too small to use becomes 1.332 first).
int PdfResolution();
// The resolution PDF pages are drawn at, as fine as a printer's.
inline constexpr int kPdfDrawingResolution = 1200;

// Draws pages on a PDF writer (the sheet of TargetPageLayout, kPdfDrawingResolution dots per inch, the
// program as its creator) and, when `draw` succeeded, saves the document whole at `path`: a temporary file renamed over
// the old one, so a failed drawing or write never leaves a broken PDF in place of an earlier one.
// A save that failed is reported with its file and cause (core::ReportFileFailure: told once by the command
// around it); a drawing that failed is its caller's to tell. False when anything failed.
bool WritePdfFile(const std::string& path, bool landscape, const std::function<bool(QPagedPaintDevice&)>& draw);

// The screen width the preview bitmaps are sized from: the primary screen's, between 200 and 1024.
int PreviewScreenWidth();

}  // namespace printing
