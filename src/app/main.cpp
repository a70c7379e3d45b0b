#include <QApplication>
#include <QPushButton>
#include <QFileInfo>

#include "admin/ui/tform_datsys.h"
#include "admin/ui/tform_sysazi.h"
#include "app/session_end.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "app/wiring.h"
#include "core/messages.h"
#include "core/program_values.h"
#include "core/ui/message_windows.h"
#include "core/ui/translation_ui.h"
#include "core/ui/wheel_guard.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

int main(int argc, char** argv) {
    app::BeginFontConfiguration();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Brevoria");
    // One name wherever the user reads it: the title bars' suffix is the name of the main window's title,
    // of the backup folders and of the help pages.
    QApplication::setApplicationDisplayName(platform::ToQt(core::ProgramName));
    core::InstallQtItalian();
    core::InstallWheelGuard();
    app::InstallSessionEnd(&application);
    app::InstallWindowLog(&application);
    core::InstallWidgetMessageBackend();
    const QByteArray unattendedLog = qgetenv("BREVORIA_MESSAGE_LOG");
    if (!unattendedLog.isEmpty()) {
        // Unattended, nobody types the business's data: the window the first start opens for them is
        // left as "Annulla" would, and noted in the log.
        const std::string log = platform::FromQtPath(QString::fromLocal8Bit(unattendedLog));
        admin::SetSysAziTestDriver([log](admin::TFormSysAzi& window) {
            (void)platform::AppendTextLine(log, "window: Dati Azienda");  // the log is a trace only
            window.BitBtn_Annulla->click();
            return window.result();
        });
        // Nor does anybody choose another workstation set-up when the start cannot work with this one.
        admin::SetDatSysTestDriver([log](admin::TFormDatSys& window) {
            (void)platform::AppendTextLine(log, "window: Dati Sistema");
            window.BitBtn_Annulla->click();
            return window.result();
        });
    }
    app::WireModules();  // every module reaches the others before any window opens

    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const std::string shareFolder = app::FindShareFolder(platform::FromQtPath(QFileInfo(executable).absolutePath()));
    app::ReadCommandLine(argc, argv);
    auto* window = app::StartProgram(platform::FromQtPath(executable), shareFolder, app::DefaultBaseFolder());
    int result = 0;
    // A copy that stopped (or was told to end) before its main window showed closes nothing.
    if (app::QuitRequested || app::SessionEndRequested()) {
        delete window;
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The run ends with the main window, whatever else is still open (the wait window) and even when
        // the window closed before the loop started (a refused login at its first showing).
        QObject::connect(window, &QObject::destroyed, &application, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        window->show();
        app::MarkMainLoopStarted();
        result = application.exec();
    }
    return result;
}
