#include "app/session_end.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "app/tform1.h"
#include "core/ui/message_windows.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace app {

namespace {

int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signalsReceived = 0;
bool g_endRequested = false;
bool g_mainLoopStarted = false;
QTimer* g_watcher = nullptr;

void WatchSessionEnd();

QTimer& Watcher() {
    if (!g_watcher) {
        g_watcher = new QTimer(qApp);
        g_watcher->setInterval(20);
        QObject::connect(g_watcher, &QTimer::timeout, qApp, WatchSessionEnd);
    }
    return *g_watcher;
}

// The handler only counts and wakes the event loop; everything else happens there. The second
// signal is not waited for: the program ends as the signal's default would end it.
void OnTerminationSignal(int signal) {
    const std::sig_atomic_t earlier = g_signalsReceived;
    g_signalsReceived = earlier + 1;
    if (earlier > 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// The main window may close once the windows above it are gone and the code that opened them has
// returned to the main loop: closing it from a nested loop would free the data under that code.
void WatchSessionEnd() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        CloseModalWindowAsCancelled(modal);
        return;
    }
    if (!g_mainLoopStarted || QThread::currentThread()->loopLevel() > 1) return;
    Watcher().stop();
    if (Form1) Form1->close();
    else QCoreApplication::quit();
}

}  // namespace

void CloseModalWindowAsCancelled(QWidget* window) {
    if (auto* message = qobject_cast<core::TFormDomand*>(window)) {
        // A question is answered "No" (every question offers it): "Annulla" on a question such as
        // "save the changes?" would keep its window open, and the session could never end.
        if (!message->Button2_no->isHidden()) {
            message->Button2_no->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    else window->close();
}

void RequestSessionEnd() {
    if (g_endRequested) return;
    g_endRequested = true;
    Watcher().start();
    WatchSessionEnd();
}

bool SessionEndRequested() { return g_endRequested; }

void MarkMainLoopStarted() {
    QTimer::singleShot(0, [] { g_mainLoopStarted = true; });
}

void InstallSessionEnd(QObject* owner) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    // The notifier stays enabled for the whole run: every signal must be seen.
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        RequestSessionEnd();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

namespace {
class WindowLog : public QObject {
public:
    WindowLog(std::string path, QObject* parent) : QObject(parent), m_path(std::move(path)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal()) {
                std::string line = platform::FromQt(widget->objectName());
                if (auto* message = qobject_cast<core::TFormDomand*>(widget)) {
                    line += ": " + platform::FromQt(message->Label1->text());
                }
                // A line the log cannot take is not worth a message in the middle of one.
                (void)platform::AppendTextLine(m_path, line);
            }
        }
        return false;
    }

private:
    std::string m_path;
};
}  // namespace

void InstallWindowLog(QObject* owner) {
    const QByteArray path = qgetenv("BREVORIA_WINDOW_LOG");
    if (path.isEmpty()) return;
    qApp->installEventFilter(new WindowLog(platform::FromQtPath(QString::fromLocal8Bit(path)), owner));
}

void ResetSessionEnd() {
    g_endRequested = false;
    g_mainLoopStarted = false;
    if (g_watcher) g_watcher->stop();
}

}  // namespace app
