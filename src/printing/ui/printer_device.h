#pragma once
// The system printer behind the document renderer. QPrinter belongs to Qt PrintSupport, which the
// printing engine does not link: the engine draws on any paged device, and this adapter hands it the
// program's printer, the one the print dialogs set up.
#include <QPrinter>
#include <memory>

#include "printing/renderer.h"

namespace printing {

// The printer chosen in the last print dialog (the system's default until then).
QPrinter& ProgramPrinter();
// A job on ProgramPrinter: the renderer's printer (installed by `app::WireModules`), one job per copy.
std::unique_ptr<PrinterDevice> NewSystemPrinterJob();
// The one routine that brings the printing windows back to their state before start-up (the printer
// back to the system's default); a new global of a printing window is reset here.
void ResetPrintingWindows();

}  // namespace printing
