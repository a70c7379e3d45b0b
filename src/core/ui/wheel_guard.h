#pragma once
// The mouse wheel over a choice list or a number field: it changes the value only of the control that has
// the keyboard. Over any other such control it scrolls what holds the control (the page of a window),
// as it does over a label, so a value is never changed by scrolling past it.

namespace core {

// Installs the guard on the application, once for every window; a second call does nothing.
void InstallWheelGuard();

}  // namespace core
