#pragma once
// The end of a desktop session (log-out, shutdown, kill): SIGTERM, SIGHUP and SIGINT close the open
// modal windows as "Annulla"/"No" would, then the main window as its close button does, so the data
// are saved. A second signal ends the program at once.
//
// The modal windows are closed first and the main window only once the code that opened them is back in the main
// loop. A main window that never showed runs nothing of its closing; the program's run ends with the main window
// (also when it closed during its first showing).

class QObject;
class QWidget;

namespace app {

// Installs the signal handlers and the watcher that reacts to them in the event loop.
void InstallSessionEnd(QObject* owner);
// True once a signal asked the program to end.
bool SessionEndRequested();
// What the first signal does, callable directly (the watcher runs it when the signal arrives).
void RequestSessionEnd();
// Called by main() just before the main event loop starts: the main window may be closed from then on.
void MarkMainLoopStarted();
// Closes one modal window as its "Annulla" (or, for a question without it, "No") button would.
void CloseModalWindowAsCancelled(QWidget* window);

// For programs watched from outside (BREVORIA_WINDOW_LOG): every modal window that opens is noted in
// the file, one line each: its object name and, for a message window, its text.
void InstallWindowLog(QObject* owner);

// Back to the state before start-up; tests call it.
void ResetSessionEnd();

}  // namespace app
