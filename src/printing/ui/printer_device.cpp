#include "printing/ui/printer_device.h"

#include <memory>

#include "printing/renderer.h"
#include "printing/ui/email_composer_entry.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/info_pane.h"
#include "printing/ui/tform_anteprimast.h"
#include "printing/ui/tform_email.h"
#include "printing/ui/tform_antpst.h"
#include "printing/ui/tform_fattst.h"
#include "printing/ui/tform_leggipdp.h"
#include "printing/ui/tform_modpdp.h"

namespace printing {

namespace {

// A job draws on the whole sheet (the renderer sets the page it shares with the PDF); the printer keeps
// the page the user chose for the other prints of the program, so the job gives it back when it ends.
class SystemPrinterJob : public PrinterDevice {
public:
    SystemPrinterJob() : m_layout(ProgramPrinter().pageLayout()), m_fullPage(ProgramPrinter().fullPage()) {}
    ~SystemPrinterJob() override {
        ProgramPrinter().setFullPage(m_fullPage);
        ProgramPrinter().setPageLayout(m_layout);
    }
    SystemPrinterJob(const SystemPrinterJob&) = delete;
    SystemPrinterJob& operator=(const SystemPrinterJob&) = delete;
    QPagedPaintDevice* Device() override {
        ProgramPrinter().setFullPage(true);
        return &ProgramPrinter();
    }
    void Abort() override { ProgramPrinter().abort(); }

private:
    QPageLayout m_layout;
    bool m_fullPage;
};

}  // namespace

namespace {
std::unique_ptr<QPrinter> g_printer;
}

QPrinter& ProgramPrinter() {
    if (!g_printer) g_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *g_printer;
}

void ResetPrintingWindows() {
    g_printer.reset();
    LastEmailHandedOver = false;
    DeleteAnteprimaStWindow();
    SetGridPrintDialogHook(nullptr);
    ForgetHelpPanePages();
    SetHelpPageRequestHook(nullptr);
    SetEmailTestDriver(nullptr);
    ResetPreviewState();
    ChooserPreviewEnlarged = false;
    SetPrintDialogHook(nullptr);
    SetFattStTestDriver(nullptr);
    SetPreviewTestDriver(nullptr);
    SetModPdPTestDriver(nullptr);
    SetLeggiPdpTestDriver(nullptr);
    SetScTipoTestDriver(nullptr);
    SetScAllineamTestDriver(nullptr);
    SetEditorFontDialogHook(nullptr);
    SetEditorColourDialogHook(nullptr);
}

std::unique_ptr<PrinterDevice> NewSystemPrinterJob() {
    // The renderer makes one job per copy; the printer must not multiply them again.
    ProgramPrinter().setCopyCount(1);
    return std::make_unique<SystemPrinterJob>();
}

}  // namespace printing
