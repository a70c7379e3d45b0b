#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/startup.h"
#include "app/tform1.h"
#include "app/wiring.h"
#include "core/ui/message_windows.h"
#include "platform/text_file.h"

namespace {
int g_signalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// A session that ends (log-out, kill) closes the main window as the close button would, so the
// settings and the archives are saved.
void CloseOnTermination(QObject* owner) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        notifier->setEnabled(false);
        if (app::Form1) app::Form1->close();
        else QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Brevoria");
    QApplication::setApplicationDisplayName("Tamber");
    CloseOnTermination(&application);
    core::InstallWidgetMessageBackend();
    app::WireModules();  // every module reaches the others before any window opens

    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const std::string shareFolder = app::FindShareFolder(platform::FromQtPath(QFileInfo(executable).absolutePath()));
    app::ReadCommandLine(argc, argv);
    app::SetInstallation(shareFolder, app::DefaultBaseFolder());

    auto* window = new app::TForm1(platform::FromQtPath(executable));
    if (app::QuitRequested) {
        delete window;
        return 0;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return application.exec();
}
