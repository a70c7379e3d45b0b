#pragma once
// A stand-in for the system's xdg-email: a script put first on PATH that records the arguments it was
// run with and ends with a chosen exit code (writing a chosen reason on its error output), so a test sees
// exactly what the mail client would get. A held client does not end until the test releases it (it waits
// on a named pipe), as a client that keeps xdg-email waiting. The PATH is restored when the fake goes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/shell.h"

namespace testing_support {

class FakeMailClient {
public:
    // The script and its records go into a folder "fake-bin" made inside `folder`.
    explicit FakeMailClient(const std::string& folder, int exitCode = 0, const std::string& reason = {},
                            bool held = false)
        : m_dir(QDir(QString::fromStdString(folder)).filePath("fake-bin")), m_oldPath(qgetenv("PATH")) {
        QDir().mkpath(m_dir.path());
        const QString script = m_dir.filePath("xdg-email");
        QFile f(script);
        if (f.open(QIODevice::WriteOnly)) {
            // One NUL after each argument: values may hold line breaks.
            QByteArray text = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" +
                              QFile::encodeName(LogPath()) + "'\nprintf 'run\\n' >> '" +
                              QFile::encodeName(RunsPath()) + "'\n";
            if (held) {
                m_held = true;
                ::mkfifo(QFile::encodeName(HoldPath()).constData(), 0600);
                text += "read line < '" + QFile::encodeName(HoldPath()) + "'\n";
            }
            if (!reason.empty()) {
                QByteArray quoted = QByteArray::fromStdString(reason);
                quoted.replace("'", "'\\''");
                text += "echo '" + quoted + "' >&2\n";
            }
            f.write(text + "exit " + QByteArray::number(exitCode) + "\n");
            f.close();
        }
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ":" + m_oldPath);
    }
    ~FakeMailClient() {
        if (Runs() > 0) Release();
        // The pipe goes with the fake: a test folder holding one cannot be cleaned away.
        ::unlink(QFile::encodeName(HoldPath()).constData());
        qputenv("PATH", m_oldPath);
    }
    // A held client that was started goes on to its exit (this waits, if need be, until it reached its pipe).
    void Release() {
        if (!m_held) return;
        m_held = false;
        const int fd = ::open(QFile::encodeName(HoldPath()).constData(), O_WRONLY);
        if (fd < 0) return;
        (void)::write(fd, "\n", 1);
        ::close(fd);
    }
    FakeMailClient(const FakeMailClient&) = delete;
    FakeMailClient& operator=(const FakeMailClient&) = delete;

    // The arguments of every run so far, in order (UTF-8).
    std::vector<std::string> Arguments() const {
        std::vector<std::string> args;
        QFile f(LogPath());
        if (!f.open(QIODevice::ReadOnly)) return args;
        const QByteArray data = f.readAll();
        qsizetype start = 0;
        for (qsizetype i = 0; i < data.size(); ++i) {
            if (data[i] != '\0') continue;
            args.emplace_back(data.constData() + start, static_cast<size_t>(i - start));
            start = i + 1;
        }
        return args;
    }
    int Runs() const {
        QFile f(RunsPath());
        return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : 0;
    }

private:
    QString LogPath() const { return m_dir.filePath("arguments.log"); }
    QString RunsPath() const { return m_dir.filePath("runs.log"); }
    QString HoldPath() const { return m_dir.filePath("hold"); }

    QDir m_dir;
    QByteArray m_oldPath;
    bool m_held = false;
};

// A PATH on which no xdg-email can be found, for as long as it lives.
class NoMailClient {
public:
    // `folder` holds no program: it becomes the whole PATH.
    explicit NoMailClient(const std::string& folder) : m_oldPath(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(QString::fromStdString(folder)));
    }
    ~NoMailClient() { qputenv("PATH", m_oldPath); }
    NoMailClient(const NoMailClient&) = delete;
    NoMailClient& operator=(const NoMailClient&) = delete;

private:
    QByteArray m_oldPath;
};

}  // namespace testing_support
