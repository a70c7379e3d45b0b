#include "printing/ui/printer_device.h"

#include <memory>

#include "printing/renderer.h"

namespace printing {

namespace {

class SystemPrinterJob : public PrinterDevice {
public:
    QPagedPaintDevice* Device() override { return &ProgramPrinter(); }
    void Abort() override { ProgramPrinter().abort(); }
};

}  // namespace

QPrinter& ProgramPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void InstallPrinterDevice() {
    SetPrinterDeviceProvider([]() -> std::unique_ptr<PrinterDevice> {
        // The renderer makes one job per copy; the printer must not multiply them again.
        ProgramPrinter().setCopyCount(1);
        return std::make_unique<SystemPrinterJob>();
    });
}

}  // namespace printing
