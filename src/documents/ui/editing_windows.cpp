#include "documents/ui/editing_windows.h"

#include <QDialog>

namespace documents {

namespace {
EditingWindowDriver g_editingWindowsDriver;
}

void SetEditingWindowDriver(EditingWindowDriver driver) { g_editingWindowsDriver = std::move(driver); }

int RunEditingWindow(QDialog& window) {
    if (!g_editingWindowsDriver) return window.exec();
    window.show();
    const int result = g_editingWindowsDriver(window);
    window.hide();
    return result;
}

}  // namespace documents
