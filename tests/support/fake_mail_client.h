#pragma once
// A stand-in for the system's xdg-email: a script put first on PATH that records the arguments it was
// run with and ends with a chosen exit code, so a test sees exactly what the mail client would get.
// The PATH is restored when the fake goes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

#include "platform/shell.h"

namespace testing_support {

class FakeMailClient {
public:
    // The script and its records go into a folder "fake-bin" made inside `folder`.
    explicit FakeMailClient(const std::string& folder, int exitCode = 0)
        : m_dir(QDir(QString::fromStdString(folder)).filePath("fake-bin")), m_oldPath(qgetenv("PATH")) {
        QDir().mkpath(m_dir.path());
        const QString script = m_dir.filePath("xdg-email");
        QFile f(script);
        if (f.open(QIODevice::WriteOnly)) {
            // One NUL after each argument: values may hold line breaks.
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" +
                    QFile::encodeName(LogPath()) + "'\nprintf 'run\\n' >> '" + QFile::encodeName(RunsPath()) +
                    "'\nexit " + QByteArray::number(exitCode) + "\n");
            f.close();
        }
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ":" + m_oldPath);
        // The script ends at once; the limit only keeps a loaded machine from taking it for a client that
        // stays open.
        platform::SetMailClientWaitLimit(600000);
    }
    ~FakeMailClient() {
        qputenv("PATH", m_oldPath);
        platform::SetMailClientWaitLimit(platform::DefaultMailClientWaitLimit);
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

    QDir m_dir;
    QByteArray m_oldPath;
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
