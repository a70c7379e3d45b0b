#include "platform/shell.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace platform {
namespace {
std::vector<ShellRequest>* g_recorder = nullptr;

bool IsBlankText(const std::string& text) {
    for (unsigned char c : text) {
        if (c > ' ') return false;
    }
    return true;
}

std::string TrimmedText(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

QStringList ToQtList(const std::vector<std::string>& items) {
    QStringList out;
    for (const auto& s : items) out << ToQt(s);
    return out;
}
}  // namespace

void SetShellTestRecorder(std::vector<ShellRequest>* recorder) { g_recorder = recorder; }

bool IsAllowedLink(const std::string& text) {
    const QUrl url(ToQt(text), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

namespace {

// How long xdg-open is given to say whether the desktop took the target.
constexpr int kOpenerWaitMs = 5000;

// xdg-open starts whenever it is installed, also where no application (no browser) can take the target:
// only its exit code tells whether anything opened. One still running past the wait holds the target (a
// browser it keeps in the foreground): it is left running, freed when it ends, and counts as opened.
bool RunOpener(const QString& target) {
    auto* process = new QProcess;
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start("xdg-open", {target});
    if (!process->waitForStarted(kOpenerWaitMs)) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(kOpenerWaitMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
}

}  // namespace

bool OpenWithShell(const std::string& fileOrLink) {
    QUrl url;
    if (IsAllowedLink(fileOrLink)) {
        url = QUrl(ToQt(fileOrLink));
    } else {
        const QFileInfo info(ToQtPath(fileOrLink));
        // Only documents: a folder goes through ExploreFolder, an executable is never run this way.
        if (!info.exists() || !info.isFile() || info.isExecutable()) return false;
        url = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    if (g_recorder) {
        g_recorder->push_back({"open", FromQt(url.toString()), {}});
        return true;
    }
    return RunOpener(url.toString());
}

bool ExploreFolder(const std::string& folder) {
    const QFileInfo info(ToQtPath(folder));
    if (!info.exists() || !info.isDir()) return false;
    if (g_recorder) {
        g_recorder->push_back({"explore", FromQt(info.absoluteFilePath()), {}});
        return true;
    }
    return RunOpener(QUrl::fromLocalFile(info.absoluteFilePath()).toString());
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder) {
    if (program.empty()) return false;
    if (g_recorder) {
        g_recorder->push_back({"start", program, arguments, workingFolder});
        return true;
    }
    return QProcess::startDetached(ToQtPath(program), ToQtList(arguments),
                                   workingFolder.empty() ? QString() : ToQtPath(workingFolder));
}

std::vector<std::string> MailClientArguments(const MailMessage& message) {
    // Every value goes after its option, never as a bare argument: xdg-email takes a bare "mailto:..."
    // as a whole link (with its own cc, bcc and attach fields) and a bare "-..." as an option.
    std::vector<std::string> args = {"--utf8"};
    const auto add = [&args](const char* option, const std::string& value) {
        if (IsBlankText(value)) return;  // xdg-email refuses an empty value
        args.emplace_back(option);
        args.push_back(Cp1252ToUtf8(value));
    };
    add("--to", TrimmedText(message.to));
    add("--cc", TrimmedText(message.cc));
    add("--bcc", TrimmedText(message.bcc));
    add("--subject", message.subject);
    add("--body", message.body);
    for (const std::string& file : message.attachments) add("--attach", NativePath(file));
    return args;
}

namespace {

QEventLoop* g_mailWait = nullptr;

std::string LastErrorLine(const QByteArray& output) {
    const QList<QByteArray> lines = output.trimmed().split('\n');
    const std::string last = lines.isEmpty() ? std::string() : TrimmedText(lines.last().toStdString());
    return Utf8ToCp1252(last).substr(0, 200);
}

MailHandOverResult RunMailClient(const std::vector<std::string>& args) {
    auto* process = new QProcess;
    process->setProgram("xdg-email");
    QStringList qargs;
    for (const auto& a : args) qargs << QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    process->setArguments(qargs);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return {MailClientMissing, {}};
    }
    // The verdict may take long (a client that starts with its compose window keeps xdg-email waiting):
    // the event loop runs meanwhile, so the windows repaint and the wait window's "Annulla" works.
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    g_mailWait = &loop;
    if (process->state() != QProcess::NotRunning) loop.exec();
    g_mailWait = nullptr;
    if (process->state() != QProcess::NotRunning) {
        // Stopped by the user: the client keeps running with its message (a QProcess destroyed now would
        // end it) and is freed when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return {MailWaitStopped, {}};
    }
    MailHandOverResult result;
    result.code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : 4;
    if (result.code != MailHandedOver) result.reason = LastErrorLine(process->readAllStandardError());
    delete process;
    return result;
}

}  // namespace

void StopMailClientWait() {
    if (!g_mailWait) return;
    g_mailWait->quit();
}

MailHandOverResult OpenMailClient(const MailMessage& message) {
    const std::vector<std::string> args = MailClientArguments(message);
    if (g_recorder) {
        g_recorder->push_back({"mail", message.to, args});
        return {};
    }
    return RunMailClient(args);
}

MailHandOverResult OpenMailtoLink(const std::string& link) {
    if (link.rfind("mailto:", 0) != 0 || !IsAllowedLink(link)) return {1, {}};
    if (g_recorder) {
        g_recorder->push_back({"mailto", link, {link}});
        return {};
    }
    return RunMailClient({link});
}

}  // namespace platform
