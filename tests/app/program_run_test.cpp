// Runs the built program as a user would start it, on a fresh base folder, headless.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "platform/single_copy.h"
#include "support/test_support.h"

namespace {

struct ProgramResult {
    int exitCode = -1;
    bool finished = false;
    std::string messages;
};

QProcessEnvironment ProgramEnvironment(const QString& base, const QString& messageLog, bool quitAfterStart) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BREVORIA_HOME", base);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BREVORIA_MESSAGE_LOG", messageLog);
    if (quitAfterStart) env.insert("BREVORIA_QUIT_AFTER_START", "1");
    else env.remove("BREVORIA_QUIT_AFTER_START");
    return env;
}

std::string Slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

ProgramResult RunToEnd(const QString& base, const QString& messageLog) {
    QProcess p;
    p.setProcessEnvironment(ProgramEnvironment(base, messageLog, true));
    p.start(QString::fromStdString(testing_support::ExecutablePath()), {});
    ProgramResult r;
    r.finished = p.waitForFinished(60000);
    r.exitCode = p.exitCode();
    r.messages = Slurp(messageLog);
    if (!r.finished) p.kill();
    return r;
}

// Polls for a condition that another process brings about (bounded).
template <typename F>
bool WaitFor(F condition, int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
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
    EXPECT_TRUE(QFileInfo::exists(b.filePath("Dati/Archivi/Clienti.A1R")));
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

TEST(ProgramRun, ASecondCopyOfTheSameProgramStopsWithoutTouchingAnyFile) {
    QTemporaryDir dir;
    const QString base = dir.filePath("home");
    QProcess first;
    first.setProcessEnvironment(ProgramEnvironment(base, dir.filePath("first.log"), false));
    first.start(QString::fromStdString(testing_support::ExecutablePath()), {});
    ASSERT_TRUE(first.waitForStarted());
    // The first copy is up once its folders exist and it holds the lock.
    const QString exe = QFileInfo(QString::fromStdString(testing_support::ExecutablePath())).canonicalFilePath();
    const QString lockPath = QString::fromStdString(platform::SingleCopyLockPath(exe.toStdString()));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(lockPath) && QDir(base).exists("Dati/Archivi/Xml"); }));

    const QString otherBase = dir.filePath("other");
    const ProgramResult second = RunToEnd(otherBase, dir.filePath("second.log"));
    EXPECT_TRUE(second.finished);
    EXPECT_NE(second.messages.find("Esiste gi\xE0 una copia in esecuzione"), std::string::npos)
        << second.messages;
    EXPECT_FALSE(QFileInfo::exists(otherBase));

    // The first copy closes cleanly when the session ends it, saving as the close button would.
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(base).filePath("Dati/D_Install.txt")));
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
