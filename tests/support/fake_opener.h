#pragma once
// xdg-open replaced, for one test, by a program that ends at once: /bin/true (the desktop opened the
// target) or /bin/false (as where no application, no browser, can open it). The PATH is restored when
// the fake goes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <string>

namespace testing_support {

class FakeOpener {
public:
    // The stand-in goes into a folder "opener-bin" made inside `folder`.
    FakeOpener(const std::string& folder, bool opens) : m_oldPath(qgetenv("PATH")) {
        const QDir dir(QDir(QString::fromStdString(folder)).filePath("opener-bin"));
        QDir().mkpath(dir.path());
        QFile::remove(dir.filePath("xdg-open"));
        QFile::link(opens ? "/bin/true" : "/bin/false", dir.filePath("xdg-open"));
        qputenv("PATH", QFile::encodeName(dir.path()) + ":" + m_oldPath);
    }
    ~FakeOpener() { qputenv("PATH", m_oldPath); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

private:
    QByteArray m_oldPath;
};

}  // namespace testing_support
