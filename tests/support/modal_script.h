#pragma once
// Drives windows shown modally under the real event loop, as a user does: the test starts the script,
// then calls the command that opens the window (its modal loop runs for real); each step of the script
// runs from a timer of that loop, and the program's message windows that open meanwhile are read and
// answered with their buttons. The script never sleeps: it polls every few milliseconds and gives up
// after a generous deadline, closing every modal window, so a broken window fails the test instead of
// hanging it.
#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <Qt>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace testing_support {

class ModalScript {
public:
    // A condition step is called on every tick until it returns true; then the next step starts. It must
    // not open windows: actions that do are Do steps.
    using Step = std::function<bool()>;

    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& Then(Step step);
    // A step that acts once; when it opens a modal window, the next steps run while that window is open.
    ModalScript& Do(std::function<void()> action);
    // A step that waits until the active modal window is of the class (by its objectName).
    ModalScript& WaitForWindow(const QString& objectName);
    void Start();
    bool Finished() const;

    // The texts of every message and question window seen, in order.
    const std::vector<std::string>& Messages() const;
    // For each of them, the objectName of the window that owned it (empty when it had no owner).
    const std::vector<std::string>& MessageOwners() const;
    bool SawMessage(const std::string& fragment) const;
    int CountMessages(const std::string& fragment) const;
    // Answers to questions, front first (core::AnswerYes ...); a question finds "Si" when none is left.
    // PressEscape closes the question with the Escape key instead of a button, PressReturn answers it with
    // the Return key (its default button). Plain messages are closed with "Ok".
    std::deque<int>& Answers();
    static constexpr int PressEscape = -1;
    static constexpr int PressReturn = -2;

    struct State;  // kept alive by the ticks while the script lives

private:
    std::shared_ptr<State> m_state;
};

// When the environment names a folder in BREVORIA_TEST_SHOTS, the screen as it is now is saved there as a
// numbered PNG file named after `what` (under a real display, the whole screen; offscreen, the window on
// top): a walk through the windows run under Xvfb leaves the pictures of what a user saw. Every message
// window a script answers is saved first. Nothing when the variable is not set.
void SaveScreenShot(const std::string& what);

// The modal window on top (nullptr when none).
QWidget* ActiveModalWindow();
// The modal window on top when it is a W (nullptr otherwise).
template <typename W>
W* ActiveModalWindowOf() {
    return dynamic_cast<W*>(ActiveModalWindow());
}

// Runs `action` on the visible top-level window of type W as soon as the event loop runs (inside the
// modal loop of the command called next); a test failure when no such window is shown.
template <typename W>
void WhenShown(std::function<void(W*)> action) {
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* typed = dynamic_cast<W*>(w); typed && typed->isVisible()) {
                action(typed);
                return;
            }
        }
        ADD_FAILURE() << "window not shown";
    });
}

// Opens the cell editor of a grid cell (as typing over it does), types the text into it and returns the
// editor; nullptr when no editor opened (a grid without edit triggers is read-only to the user).
QLineEdit* TypeIntoCell(QTableWidget* grid, int row, int col, const QString& text);
// TypeIntoCell, then the key (Enter, Tab) pressed in the editor; false when no editor opened.
bool TypeAndConfirm(QTableWidget* grid, int row, int col, const QString& text, int key = Qt::Key_Return);
// Sends a key press to a widget (the focus widget of a real keyboard).
void PressKey(QWidget* target, int key);
// Types the text into a widget key by key, each press carrying its character: accented letters and the
// euro sign too, which QTest's typing does not know.
void TypeText(QWidget* target, const QString& text);

}  // namespace testing_support
