#include "app/tform1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "app/startup.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/program_values.h"
#include "core/service_hooks.h"
#include "core/slot_file.h"
#include "core/company_data.h"
#include "core/companies.h"
#include "core/system_settings.h"
#include "core/text_buffers.h"
#include "core/users.h"
#include "core/param_files.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/single_copy.h"

namespace app {

TForm1* Form1 = nullptr;

namespace {
std::unique_ptr<platform::SingleCopyLock> g_singleCopy;
}

TForm1::TForm1(const std::string& executablePath, QWidget* parent) : QMainWindow(parent) {
    Form1 = this;
    setObjectName("Form1");
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    TabSheetClienti = new QWidget;
    TabSheetClienti->setObjectName("TabSheetClienti");
    TabSheetClienti->setProperty("tag", 1);
    TabSheetFatture = new QWidget;
    TabSheetFatture->setObjectName("TabSheetFatture");
    TabSheetFatture->setProperty("tag", 2);
    PageControl1->addTab(TabSheetClienti, "Clienti");
    PageControl1->addTab(TabSheetFatture, "Fatture");
    setCentralWidget(PageControl1);
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
    }
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(300000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    resize(900, 600);

    MainWindow.close = [] {
        if (Form1) QMetaObject::invokeMethod(Form1, &QWidget::close, Qt::QueuedConnection);
    };
    MainWindow.updateTitle = [] {
        if (Form1) Form1->UpdateMainTitle();
    };
    MainWindow.updateStatusBar = [] {
        if (Form1) Form1->UpdateStatusBar();
    };
    MainWindow.armTimer = [](bool enabled) {
        if (!Form1) return;
        if (enabled) Form1->Timer1->start();
        else Form1->Timer1->stop();
    };
    FormCreate(executablePath);
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
    MainWindow = MainWindowHooks{};
}

void TForm1::FormCreate(const std::string& executablePath) {
    g_singleCopy = std::make_unique<platform::SingleCopyLock>(executablePath);
    if (!g_singleCopy->Acquire()) {
        g_singleCopy.reset();
        core::ShowInfo("Esiste gi\xE0 una copia in esecuzione");
        QuitRequested = true;
        return;
    }
    PrepareInstallation();
    SetProgramFolders();
    core::DetectRunMode();
    core::ShowWait("Avvio programma");
    InitProgramFolders();
    if (QuitRequested) return;
    UpdateMainTitle();
    if (core::BackupAtStart && core::Services.RunPeriodicBackup) core::Services.RunPeriodicBackup(false);
    const QTime now = QTime::currentTime();
    const QTime backupTime(std::clamp(core::TimedBackupHour, 0, 23), std::clamp(core::TimedBackupMinute, 0, 59));
    ArmTimedBackup(core::TimedBackupEnabled && backupTime >= QTime(now.hour(), now.minute(), now.second()));
    if (core::StartPageChoice == 1 || core::StartPageChoice == 2) {
        core::MainStartTab = core::StartPageChoice;
        core::MainStartPageIndex = core::StartPageChoice - 1;
    }
    PageControl1->setCurrentWidget(core::MainStartTab == 2 ? TabSheetFatture : TabSheetClienti);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    FormShow();
    // Headless platforms may never activate a window: the first activation's steps run all the same.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown) FormActivate();
}

void TForm1::FormShow() {
    if (QuitRequested || RunStartCheck()) {
        close();
        return;
    }
    // Single workstation or server: the integrity check runs from the second start of an installation on.
    if (!core::MultiWorkstationEnabled || core::IsServerWorkstation) {
        if (core::IntegrityCheckArmed) {
            if (core::Services.ShowIntegrityCheck) core::Services.ShowIntegrityCheck(false);
        } else {
            core::IntegrityCheckArmed = true;
        }
    }
    UpdateStatusBar();
    core::HideWait();
    if (!RunCompanyChoiceOrLogin()) return;
    if (core::RunMode == 2) {
        core::LoadLastValues("");
        core::LoadSharedLastValues();
        core::LoadSystemSettings("");
        core::SaveLastValues();
        core::SaveSharedLastValues();
        core::SaveSystemSettings();
    }
    core::TrimLogsAtStartup();
}

bool TForm1::RunCompanyChoiceOrLogin() {
    if (core::AskCompanyAtStart() && core::RunMode == 1) return RunCompanyChoice(true);
    menuBar()->setEnabled(false);
    const bool ok = core::LoginAtStart(false);
    menuBar()->setEnabled(true);
    if (!ok) {
        QuitRequested = true;
        close();
    }
    return ok;
}

void TForm1::FormActivate() {
    if (m_closed) return;
    UpdateMainTitle();
    if (QuitRequested || RunStartCheck()) return;
    if (!MainFirstActivation) return;
    core::ShowWait("Inizio");
    core::HideWait();
    MainFirstActivation = false;
    const std::string version = platform::FromQt(
        QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString("dd/MM/yyyy"));
    core::LastVersionSeen = version;
    if (qEnvironmentVariableIsSet("BREVORIA_QUIT_AFTER_START")) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    event->accept();
}

void TForm1::FormClose() {
    Timer1->stop();
    if (QuitRequested) return;
    if (core::BackupAtExit && core::Services.RunPeriodicBackup) core::Services.RunPeriodicBackup(false);
    core::MainPageHeight = PageControl1->height();
    core::MainStartTab = PageControl1->currentWidget() == TabSheetFatture ? 2 : 1;
    CloseProgramData();
    if (g_singleCopy) g_singleCopy->Release();
}

void TForm1::Timer1Timer() {
    const QTime now = QTime::currentTime();
    CheckTimedBackup(now.hour(), now.minute());
}

void TForm1::UpdateMainTitle() {
    std::string title = "Tamber";
    if (core::MultiWorkstationEnabled) title = core::ProgramName + " " + core::WorkstationUserName;
    setWindowTitle(platform::ToQt(title));
}

void TForm1::UpdateStatusBar() {
    if (auto* panel = findChild<QLabel*>("StatusPanel3")) panel->setText(platform::ToQt(core::ServerFolder));
}

}  // namespace app
