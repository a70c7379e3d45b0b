#pragma once
// How the windows of the editing session run modally. Tests install a driver that receives each
// window instead of its event loop (the window is filled and shown as for the user) and returns the
// dialog result; without a driver the window runs its own loop.
#include <functional>

class QDialog;

namespace documents {

using EditingWindowDriver = std::function<int(QDialog& window)>;
void SetEditingWindowDriver(EditingWindowDriver driver);
int RunEditingWindow(QDialog& window);

}  // namespace documents
