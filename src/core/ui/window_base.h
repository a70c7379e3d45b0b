#pragma once
// The one frame of the program's windows: a dialog (WindowDialog) and a resident window
// (ResidentWindow) that restore their stored placement and take the colour scheme when they show, keep
// the placement when they close, stay no taller than the screen and answer the help key, Return and
// Escape. A window states what it wants in a WindowFrame given to the constructor; what a window does
// on top (sizing its grids, focusing a field) stays in its own showEvent, after the base's.
//
// Every window names there what F1 opens: its manual page (HelpPage) or what its "Guida"
// button runs; the survey's EveryWindowAnswersTheHelpKeyWithItsOwnPage presses F1 in every window and tab.
// CentreWhenUnplaced keeps a window's own size, centred, until the user placed it. The main window (a QMainWindow)
// calls ShowFrame. Windows that keep a placement of their own because no option says what they do: the element
// editor (its panel split), the search groups (a least width and this run's geometry), the model chooser (a size
// from the page when nothing is stored), the look-up table (a placement named after the table), and the settings
// windows, which take their colours before their fields are filled.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>

class QAbstractButton;
class QKeyEvent;
class QShowEvent;

namespace core {

struct WindowFrame {
    // Named placement ("<name>.pos"), restored when the window shows and stored when it closes; empty:
    // the window places itself.
    std::string placement;
    // The placement is kept only when the window is visible as it closes (windows closed before they
    // showed leave the file alone).
    bool storeOnlyWhenVisible = false;
    // The placement is only restored, never stored (windows whose size the user does not keep).
    bool restoreOnly = false;
    // Restored and coloured only on the first show after the window was made or last closed; otherwise
    // on every show, as most windows do.
    bool onlyFirstShow = false;
    // The colour scheme of the settings (ApplyColorScheme).
    bool colours = true;
    // A window taller than the screen's free area is moved to its top and shortened to it.
    bool fitScreenHeight = false;
    // With no stored placement the window keeps its own size (no larger than the screen) and is centred
    // on the screen, instead of taking the default placement.
    bool centreWhenUnplaced = false;
    // The help key (F1) runs this; none: the key does nothing of the window's. Every window of the program
    // gives one: its page of the manual (HelpPage) or, where the page follows what the window shows, the
    // routine its "Guida" button runs.
    std::function<void()> help;

    // The frame as one expression: WindowFrame::Placed("TFormX").OnlyFirstShow().
    static WindowFrame Placed(std::string name) {
        WindowFrame frame;
        frame.placement = std::move(name);
        return frame;
    }
    WindowFrame& StoreWhenVisible() { storeOnlyWhenVisible = true; return *this; }
    WindowFrame& RestoreOnly() { restoreOnly = true; return *this; }
    WindowFrame& OnlyFirstShow() { onlyFirstShow = true; return *this; }
    WindowFrame& NoColours() { colours = false; return *this; }
    WindowFrame& FitScreenHeight() { fitScreenHeight = true; return *this; }
    WindowFrame& CentreWhenUnplaced() { centreWhenUnplaced = true; return *this; }
    WindowFrame& Help(std::function<void()> run) { help = std::move(run); return *this; }
    // The help key opens this page of the manual, given as ShowContextHelp takes it (vendite\fattura_pa.html).
    WindowFrame& HelpPage(std::string page);
};

// The steps both bases take, for windows that cannot derive from them (a QMainWindow, or a window
// whose show order is its own).
void ShowFrame(QWidget* window, const WindowFrame& frame);
void CloseFrame(QWidget* window, const WindowFrame& frame);
// A window taller than its screen's free area moves to the top and takes that height.
void KeepWithinScreenHeight(QWidget* window);
// Answers the help key with frame.help; true when the key was it.
bool AnswerHelpKey(const WindowFrame& frame, const QKeyEvent* event);

class WindowDialog : public QDialog {
public:
    explicit WindowDialog(QWidget* parent, WindowFrame frame = {});
    // Return presses `ok` (the dialog's default button) and Escape presses `cancel` rather than rejecting:
    // the buttons' own handlers decide what the keys do. Either may be null.
    void SetKeyButtons(QAbstractButton* ok, QAbstractButton* cancel);
    // Does not open, and answers Rejected as "Annulla" does, while the action under way is over because
    // the user gave up waiting for a busy archive (core::WaitGivenUp): what it would show was not read.
    int exec() override;
    void done(int result) override;
    const WindowFrame& Frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    WindowFrame m_frame;

private:
    QAbstractButton* m_cancel = nullptr;
    bool m_shown = false;
};

class ResidentWindow : public QWidget {
public:
    explicit ResidentWindow(QWidget* parent, WindowFrame frame = {});
    const WindowFrame& Frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    WindowFrame m_frame;

private:
    bool m_shown = false;
};

}  // namespace core
