#include "documents/ui/editing_windows.h"

#include <QDialog>

namespace documents {

namespace {
EditingWindowDriver g_driver;
}

void SetEditingWindowDriver(EditingWindowDriver driver) { g_driver = std::move(driver); }

int RunEditingWindow(QDialog& window) {
    if (!g_driver) return window.exec();
    window.show();
    const int result = g_driver(window);
    window.hide();
    return result;
}

}  // namespace documents
