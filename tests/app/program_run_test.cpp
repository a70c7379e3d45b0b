// Runs the built program as a user would start it, on a fresh base folder, headless.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <unistd.h>

#include "core/users.h"
#include "platform/cp1252.h"
#include "platform/single_copy.h"
#include "platform/text_file.h"
#include "support/test_support.h"

namespace {

struct ProgramResult {
    int exitCode = -1;
    bool finished = false;
    std::string messages;
};

// How a copy is started: unattended (messages logged and answered with their defaults, the login
// confirmed as proposed) or with its real windows, which then wait for a user.
enum class Windows { Unattended, Real };

QProcessEnvironment ProgramEnvironment(const QString& base, const QString& log, bool quitAfterStart,
                                       Windows windows = Windows::Unattended) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BREVORIA_HOME", base);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("BREVORIA_MESSAGE_LOG");
    env.remove("BREVORIA_WINDOW_LOG");
    // Real windows note each modal window that opens, so that the test knows what the copy waits on.
    env.insert(windows == Windows::Unattended ? "BREVORIA_MESSAGE_LOG" : "BREVORIA_WINDOW_LOG", log);
    if (quitAfterStart) env.insert("BREVORIA_QUIT_AFTER_START", "1");
    else env.remove("BREVORIA_QUIT_AFTER_START");
    return env;
}

std::string Slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

ProgramResult RunToEnd(const QString& base, const QString& messageLog,
                       const QString& executable = QString::fromStdString(testing_support::ExecutablePath())) {
    QProcess p;
    p.setProcessEnvironment(ProgramEnvironment(base, messageLog, true));
    p.start(executable, {});
    ProgramResult r;
    r.finished = p.waitForFinished(testing_support::kProgramHangMs);
    r.exitCode = p.exitCode();
    r.messages = Slurp(messageLog);
    if (!r.finished) p.kill();
    return r;
}

// Polls for a condition that another process brings about (bounded).
template <typename F>
bool WaitFor(F condition, int timeoutMs = testing_support::kProgramHangMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

// Occurrences of a text in a log.
int CountOf(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    return n;
}

// A copy started with its real windows, ended the way a desktop session ends it.
class WatchedCopy {
public:
    WatchedCopy(const QString& base, const QString& windowLog) : m_log(windowLog) {
        m_process.setProcessEnvironment(ProgramEnvironment(base, windowLog, false, Windows::Real));
        m_process.start(QString::fromStdString(testing_support::ExecutablePath()), {});
    }
    ~WatchedCopy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // Waits until a modal window whose line holds the text is open.
    bool WaitForWindow(const std::string& text) {
        return WaitFor([&] { return Slurp(m_log).find(text) != std::string::npos; });
    }
    std::string Windows() const { return Slurp(m_log); }
    // Sends the signal and waits (bounded) for the copy to end; true when it ended normally.
    bool EndWith(int signal) {
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
        return m_process.waitForFinished(testing_support::kProgramHangMs) && m_process.exitStatus() == QProcess::NormalExit;
    }
    int ExitCode() const { return m_process.exitCode(); }

private:
    QString m_log;
    QProcess m_process;
};

// An installation made by a first run, whose marker is then removed: the next start is a first start
// again, which writes the marker when its main window closes. Empty when the installation failed.
QString InstallForAnotherFirstStart(const QTemporaryDir& dir) {
    const QString base = dir.filePath("home");
    if (RunToEnd(base, dir.filePath("install.log")).exitCode != 0) return {};
    return QFile::remove(QDir(base).filePath("Dati/D_Install.txt")) ? base : QString();
}

// The users file of an installation: MARIO with a password, and whether access control is on.
void WriteUsersFile(const QString& base, bool accessControl) {
    std::vector<std::string> lines;
    for (int slot = 1; slot <= core::UserSlotCount; ++slot) {
        for (const char* value : {slot == 1 ? "L" : "", "", slot == 1 ? "MARIO" : "", slot == 1 ? "PW1" : "", "",
                                  "Si Bool"}) {
            lines.push_back(core::ScrambleText(value));
        }
    }
    lines.push_back(core::ScrambleText("RTOL PAV"));
    lines.push_back(core::ScrambleText(accessControl ? "Si Bool" : "No Bool"));
    ASSERT_TRUE(platform::WriteTextLines(platform::FromQtPath(QDir(base).filePath("Dati/Archivi/TamberPkey.dat")), lines));
}

}  // namespace

TEST(ProgramRun, FirstStartOnAnEmptyBaseFolderBuildsTheTreeAndMarksTheInstallation) {
    QTemporaryDir dir;
    const QString base = dir.filePath("home");
    const QString log = dir.filePath("messages.log");
    const ProgramResult first = RunToEnd(base, log);
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.messages.find("non trovato"), std::string::npos) << first.messages;

    const QDir b(base);
    for (const char* folder : {"Dati", "Dati/Sys", "Altri/Tmp", "Dati/Archivi", "Dati/Archivi/DocPdf",
                               "Dati/Archivi/Pdf", "Dati/Archivi/Xml", "Dati/Archivi/Dati/d0", "Dati/Archivi/Dati/d9",
                               "Dati/Archivi/File_Archiviati/Clienti", "Dati/Archivi/File_Archiviati/Fornitori",
                               "Dati/Archivi/File_Archiviati/Articoli"}) {
        EXPECT_TRUE(QFileInfo(b.filePath(folder)).isDir()) << folder;
    }
    EXPECT_TRUE(QFileInfo::exists(b.filePath("Dati/Archivi/CLIENTI.A1R")));
    const std::string marker = Slurp(b.filePath("Dati/D_Install.txt"));
    ASSERT_GE(marker.size(), 4u);
    EXPECT_EQ(marker.substr(0, 2), "T:");

    // The second start is an installed start: the marker stays as the first run wrote it.
    const QDateTime written = QFileInfo(b.filePath("Dati/D_Install.txt")).lastModified();
    const ProgramResult second = RunToEnd(base, log);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(QFileInfo(b.filePath("Dati/D_Install.txt")).lastModified(), written);
}

// One copy per data folder: a second copy on the same data folder stops, also one started from another
// executable path, and touches no file there; a copy on another data folder runs beside the first.
TEST(ProgramRun, ASecondCopyOnTheSameDataFolderStopsWithoutTouchingAnyFile) {
    QTemporaryDir dir;
    const QString base = dir.filePath("home");
    QProcess first;
    first.setProcessEnvironment(ProgramEnvironment(base, dir.filePath("first.log"), false));
    first.start(QString::fromStdString(testing_support::ExecutablePath()), {});
    ASSERT_TRUE(first.waitForStarted(testing_support::kProgramHangMs));
    // The first copy is up once its folders exist and it holds the lock.
    const QString lockPath = QString::fromStdString(platform::SingleCopyLockPath(base.toStdString()));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(lockPath) && QDir(base).exists("Dati/Archivi/Xml"); }));
    // What a second copy would change first: the lock it would take. It stops before anything else.
    const auto lockState = [&lockPath] {
        const QFileInfo lock(lockPath);
        return std::to_string(lock.size()) + " " + std::to_string(lock.lastModified().toMSecsSinceEpoch());
    };

    // The same program installed at another path.
    const QString otherExecutable = dir.filePath("altra-cartella/brevoria");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("altra-cartella")));
    ASSERT_TRUE(::link(testing_support::ExecutablePath().c_str(), otherExecutable.toStdString().c_str()) == 0 ||
                QFile::copy(QString::fromStdString(testing_support::ExecutablePath()), otherExecutable));
    for (const QString& executable : {QString::fromStdString(testing_support::ExecutablePath()), otherExecutable}) {
        SCOPED_TRACE(executable.toStdString());
        const std::string before = lockState();
        const ProgramResult second = RunToEnd(base, dir.filePath("second.log"), executable);
        EXPECT_TRUE(second.finished);
        EXPECT_NE(second.messages.find("Esiste gi\xE0 una copia in esecuzione"), std::string::npos) << second.messages;
        EXPECT_EQ(CountOf(second.messages, "\n"), 1) << "nothing after it: " << second.messages;
        EXPECT_EQ(lockState(), before);
        QFile::remove(dir.filePath("second.log"));
    }
    // Another data folder is another business: its copy runs.
    const QString otherBase = dir.filePath("other");
    const ProgramResult beside = RunToEnd(otherBase, dir.filePath("beside.log"));
    EXPECT_TRUE(beside.finished);
    EXPECT_EQ(beside.exitCode, 0);
    EXPECT_EQ(beside.messages.find("Esiste gi\xE0 una copia in esecuzione"), std::string::npos) << beside.messages;
    EXPECT_TRUE(QFileInfo::exists(QDir(otherBase).filePath("Dati/D_Install.txt")));

    // A user who leaves the message open and logs out: the copy waiting in it ends, still touching nothing.
    {
        const std::string before = lockState();
        WatchedCopy waiting(base, dir.filePath("waiting.log"));
        ASSERT_TRUE(waiting.WaitForWindow("TFormDomand: Esiste gi\xE0 una copia in esecuzione")) << waiting.Windows();
        ASSERT_TRUE(waiting.EndWith(SIGTERM));
        EXPECT_EQ(waiting.ExitCode(), 0);
        EXPECT_EQ(lockState(), before);
    }

    // The first copy closes cleanly when the session ends it, saving as the close button would.
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(testing_support::kProgramHangMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(base).filePath("Dati/D_Install.txt")));
}

// The session ends while a question of the start is open, before the main window ever showed: the
// question is answered as its "No" would, and nothing that closing the main window writes is written.
TEST(ProgramRun, TerminationDuringAQuestionAtStartEndsWithoutClosingWhatNeverOpened) {
    QTemporaryDir dir;
    const QString base = InstallForAnotherFirstStart(dir);
    ASSERT_FALSE(base.isEmpty());
    const QDir b(base);
    // Its archive folder has gone.
    QFile folders(b.filePath("Dati/3Dir_Sys.dat"));
    ASSERT_TRUE(folders.open(QIODevice::WriteOnly | QIODevice::Truncate));
    folders.write(".Ditta\r\n.Ditta\r\n.Ditta\\DocPdf\r\n.Ditta\\Pdf\r\n\r\n.Ditta\\Xml\r\n");
    folders.close();
    const std::string settingsBefore = Slurp(b.filePath("Dati/Sys/tbultima.dat"));

    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        WatchedCopy copy(base, dir.filePath(QString("question%1.log").arg(signal)));
        ASSERT_TRUE(copy.WaitForWindow("TFormDomand: Percorso \".Ditta\" non trovato")) << copy.Windows();
        ASSERT_TRUE(copy.EndWith(signal));
        EXPECT_EQ(copy.ExitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(b.filePath("Dati/D_Install.txt")));
        EXPECT_EQ(Slurp(b.filePath("Dati/Sys/tbultima.dat")), settingsBefore);
    }
}

// The session ends while a window opened after the main window showed is up: that window is closed,
// then the main window as its close button would, so the first start is marked as done.
TEST(ProgramRun, TerminationWithAWindowOpenOverTheMainWindowClosesItAndSaves) {
    QTemporaryDir dir;
    const QString base = InstallForAnotherFirstStart(dir);
    ASSERT_FALSE(base.isEmpty());
    const QDir b(base);
    // Asks the program to open the company data at its first activation.
    QFile request(b.filePath("Altri/DatiUtente.txt"));
    ASSERT_TRUE(request.open(QIODevice::WriteOnly));
    request.close();

    WatchedCopy copy(base, dir.filePath("windows.log"));
    ASSERT_TRUE(WaitFor([&] { return !copy.Windows().empty(); })) << copy.Windows();
    ASSERT_TRUE(copy.EndWith(SIGTERM));
    EXPECT_EQ(copy.ExitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(b.filePath("Dati/D_Install.txt")));
}

// Five refused logins end the program; its single-copy lock goes with it, so the next start runs.
TEST(ProgramRun, FiveRefusedLoginsEndTheProgramAndTheNextStartRuns) {
    QTemporaryDir dir;
    const QString base = dir.filePath("home");
    ASSERT_EQ(RunToEnd(base, dir.filePath("install.log")).exitCode, 0);
    WriteUsersFile(base, true);

    // Unattended, the login is confirmed with the proposed name and no password: refused every time.
    const ProgramResult refused = RunToEnd(base, dir.filePath("refused.log"));
    ASSERT_TRUE(refused.finished) << refused.messages;
    EXPECT_EQ(refused.exitCode, 0);
    EXPECT_EQ(CountOf(refused.messages, "login: "), 5) << refused.messages;

    WriteUsersFile(base, false);
    const ProgramResult next = RunToEnd(base, dir.filePath("next.log"));
    ASSERT_TRUE(next.finished) << next.messages;
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_EQ(next.messages.find("Esiste gi\xE0 una copia in esecuzione"), std::string::npos) << next.messages;
    EXPECT_EQ(CountOf(next.messages, "login: "), 0) << next.messages;
}

// The main window opens where it was closed: restoring and saving use the same geometry, so restarting
// does not move it (it used to climb by the title bar's height at every start).
TEST(ProgramRun, MainWindowOpensWhereItWasClosedStartAfterStart) {
    QTemporaryDir dir;
    const QString base = dir.filePath("home");
    const QString log = dir.filePath("messages.log");
    ASSERT_TRUE(RunToEnd(base, log).finished);
    const QString placement = QDir(base).filePath("Dati/Sys/Form1.pos");
    ASSERT_TRUE(QFileInfo::exists(placement));
    // The user moved the window before closing it.
    const std::string moved = "640\r\n400\r\n100\r\n120\r\n0\r\n";
    {
        QFile f(placement);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(moved.data(), qint64(moved.size()));
    }
    for (int start = 1; start <= 3; ++start) {
        const ProgramResult run = RunToEnd(base, log);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Slurp(placement), moved) << "after start " << start;
    }
}
