/*
 * Drives a test through modal windows with a script of steps run from single-shot timers a few
 * milliseconds apart, so the script keeps running inside any modal loop a step opens. The script
 * object and the timer chain share one State: the steps, the index of the next one, the answers
 * queued for question windows and the messages seen. Each tick first answers a visible message
 * window, then runs the next step: an action once, or a condition again on each tick until it
 * returns true. Nothing runs until Start, and destroying the script ends the chain; the helpers
 * below type into grids and send keys as a user would.
 */
#include "support/modal_script.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "core/messages.h"
#include "core/ui/message_windows.h"
#include "platform/cp1252.h"

namespace testing_support {

namespace {
constexpr int kTickMs = 5;
// Measured from Start, so it bounds the whole script rather than each step.
constexpr qint64 kDeadlineMs = 60000;  // far beyond any step on a loaded machine
}  // namespace

struct ModalScript::State {
    struct Entry {
        Step step;
        bool once;  // an action: done when called (it may open a modal window of its own)
    };
    std::vector<Entry> steps;
    size_t next = 0;
    bool running = false;
    bool stopped = false;
    bool timedOut = false;
    // Set while a condition runs: ticks that fire inside a loop the condition enters still answer
    // message windows but start no further step.
    bool inCondition = false;
    QElapsedTimer clock;
    std::vector<std::string> messages;
    std::vector<std::string> owners;
    std::deque<int> answers;

    // Returns false when ticking should end.
    bool Tick() {
        if (stopped) return false;
        // Once timed out, every later tick still closes the active modal window, rejecting it when
        // it is a dialog, so each nested loop unwinds in turn and the test gets control back; next
        // moves to the end so that no step runs.
        if (clock.elapsed() > kDeadlineMs && (next < steps.size() || timedOut)) {
            if (!timedOut) ADD_FAILURE() << "the window script stopped at step " << next + 1 << " of " << steps.size();
            timedOut = true;
            next = steps.size();
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
                else modal->close();
                return true;
            }
            return true;
        }
        if (core::TFormDomand* message = core::TFormDomand::Current(); message && message->isVisible()) {
            SaveScreenShot("messaggio");
            messages.push_back(platform::FromQt(message->Label1->text()));
            // Kept at the same index as the message: the object name of the window holding the
            // message's parent, empty when there is none.
            owners.push_back(message->parentWidget() ? platform::FromQt(message->parentWidget()->window()->objectName())
                                                     : std::string());
            // The desktop gives the new window the focus, as a user's window manager does.
            QApplication::setActiveWindow(message);
            // A window without a visible "no" button asks nothing, so it is acknowledged with its
            // first button and no queued answer is used.
            if (!message->Button2_no->isVisible()) {
                message->Button1_si->click();
            } else {
                // Answers are used in order, one per question window, and Yes once the queue is
                // empty. With {AnswerNo, PressEscape} queued, the first question gets No, the
                // second Escape and the third Yes.
                const int answer = answers.empty() ? core::AnswerYes : answers.front();
                if (!answers.empty()) answers.pop_front();
                // A key answer goes to the focused control, or to the window itself when no
                // control has focus.
                if (answer == PressEscape || answer == PressReturn) {
                    PressKey(message->focusWidget() ? message->focusWidget() : message,
                             answer == PressEscape ? Qt::Key_Escape : Qt::Key_Return);
                    return true;
                }
                // Any other answer value presses the cancel button.
                QPushButton* button = answer == core::AnswerNo     ? message->Button2_no
                                      : answer == core::AnswerAll  ? message->Button3_tutti
                                      : answer == core::AnswerYes  ? message->Button1_si
                                                                   : message->Button4_annulla;
                button->click();
            }
            return true;
        }
        // After the last step the script goes on answering message windows until it is destroyed.
        if (next >= steps.size() || inCondition) return true;
        Entry& entry = steps[next];
        if (entry.once) {
            // Counted as done first: when it opens a modal window, the next steps run inside that window's loop.
            ++next;
            entry.step();
        } else {
            inCondition = true;
            const bool done = entry.step();
            inCondition = false;
            if (done) ++next;
        }
        return true;
    }
};

namespace {
void Schedule(const std::shared_ptr<ModalScript::State>& state);
}

ModalScript::ModalScript() : m_state(std::make_shared<State>()) {}

ModalScript::~ModalScript() { m_state->stopped = true; }

ModalScript& ModalScript::Then(Step step) {
    m_state->steps.push_back({std::move(step), false});
    return *this;
}

ModalScript& ModalScript::Do(std::function<void()> action) {
    // An action becomes a condition that is met at once, flagged to run a single time.
    m_state->steps.push_back({[action = std::move(action)] {
                                  action();
                                  return true;
                              },
                              true});
    return *this;
}

ModalScript& ModalScript::WaitForWindow(const QString& objectName) {
    return Then([objectName] {
        QWidget* modal = ActiveModalWindow();
        return modal && modal->isVisible() && modal->objectName() == objectName;
    });
}

void ModalScript::Start() {
    // A second Start neither restarts the clock nor starts a second timer chain.
    if (m_state->running) return;
    m_state->running = true;
    m_state->clock.start();
    Schedule(m_state);
}

// Stays false after a timeout, although next has reached the end by then.
bool ModalScript::Finished() const { return m_state->next >= m_state->steps.size() && !m_state->timedOut; }

const std::vector<std::string>& ModalScript::Messages() const { return m_state->messages; }

const std::vector<std::string>& ModalScript::MessageOwners() const { return m_state->owners; }

bool ModalScript::SawMessage(const std::string& fragment) const { return CountMessages(fragment) > 0; }

int ModalScript::CountMessages(const std::string& fragment) const {
    int count = 0;
    for (const std::string& m : m_state->messages)
        if (m.find(fragment) != std::string::npos) ++count;
    return count;
}

std::deque<int>& ModalScript::Answers() { return m_state->answers; }

namespace {
// A new single-shot timer for every tick: a step that opens a modal window of its own keeps the
// ticks coming from inside that window's loop.
void Schedule(const std::shared_ptr<ModalScript::State>& state) {
    // The timer holds the state only weakly; once the script is destroyed, the lock fails and the
    // chain ends.
    QTimer::singleShot(kTickMs, [weak = std::weak_ptr<ModalScript::State>(state)] {
        std::shared_ptr<ModalScript::State> s = weak.lock();
        if (!s || s->stopped) return;
        // The next tick is queued before this one runs; a step that blocks inside a modal loop
        // would otherwise stop the ticks that must drive that loop.
        Schedule(s);
        if (!s->Tick()) s->stopped = true;
    });
}
}  // namespace

QWidget* ActiveModalWindow() { return QApplication::activeModalWidget(); }

void SaveScreenShot(const std::string& what) {
    const QString folder = qEnvironmentVariable("BREVORIA_TEST_SHOTS");
    if (folder.isEmpty()) return;
    // Shots are numbered across the whole run with three zero-padded digits: the seventh shot of a
    // message is saved as "007-messaggio.png".
    static int taken = 0;
    // Pending events, paints included, are handled before the grab.
    QApplication::processEvents();
    QPixmap picture;
    // Under the offscreen platform the screen is not grabbed; the modal window, or else the active
    // window, is grabbed instead.
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && QGuiApplication::platformName() != "offscreen")
        picture = screen->grabWindow(0);
    if (picture.isNull()) {
        QWidget* top = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                         : QApplication::activeWindow();
        if (top) picture = top->grab();
    }
    if (picture.isNull()) return;
    QDir().mkpath(folder);
    picture.save(QDir(folder).filePath(QString("%1-%2.png").arg(++taken, 3, 10, QChar('0')).arg(QString::fromStdString(what))));
}

QLineEdit* TypeIntoCell(QTableWidget* grid, int row, int col, const QString& text) {
    // The window is made active and the grid given focus, as a user's click in it would do.
    QApplication::setActiveWindow(grid->window());
    grid->setFocus();
    grid->setCurrentCell(row, col);
    QTableWidgetItem* item = grid->item(row, col);
    // An empty cell may have no item, and editItem needs one.
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    const QModelIndex index = grid->model()->index(row, col);
    // A grid that edits on moving has opened the editor already; one without edit triggers cannot be
    // typed into by a user.
    if (!grid->indexWidget(index) && grid->editTriggers() != QAbstractItemView::NoEditTriggers) grid->editItem(item);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
    // Null when the cell's editor is not a line edit, or when no editor was opened.
    if (!editor) return nullptr;
    editor->setFocus();
    editor->setText(text);
    return editor;
}

bool TypeAndConfirm(QTableWidget* grid, int row, int col, const QString& text, int key) {
    QLineEdit* editor = TypeIntoCell(grid, row, col, text);
    if (!editor) return false;
    PressKey(editor, key);
    return true;
}

void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void TypeText(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        // Each character arrives as the event's text with no key code, which is what a control
        // that reads typed text takes in.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

}  // namespace testing_support
