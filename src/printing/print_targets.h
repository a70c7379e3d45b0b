#pragma once
// The output targets every print of the program shares: a job on the system printer (through the
// provider the window layer installs, see renderer.h), a PDF file drawn in memory and saved whole, and
// the width of the screen that the preview bitmaps follow.
#include <functional>
#include <memory>
#include <string>

#include "printing/renderer.h"

class QPagedPaintDevice;

namespace printing {

// A new printer job (one per copy); nullptr when no printer can be used.
std::unique_ptr<PrinterDevice> NewPrinterJob();

// Draws pages on a PDF writer (A4, no margins, 72 x PdfScaleFactor dots per inch, the program as its
// creator) and, when `draw` succeeded, saves the document whole at `path`: a temporary file renamed over
// the old one, so a failed drawing or write never leaves a broken PDF in place of an earlier one.
// `saveError` receives the message of a failed save (empty otherwise). False when anything failed.
bool WritePdfFile(const std::string& path, bool landscape, const std::function<bool(QPagedPaintDevice&)>& draw,
                  std::string* saveError = nullptr);

// The screen width the preview bitmaps are sized from: the primary screen's, between 200 and 1024.
int PreviewScreenWidth();

}  // namespace printing
