#include "platform/shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace platform {
namespace {
std::vector<ShellRequest>* g_recorder = nullptr;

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
    return QProcess::startDetached("xdg-open", {url.toString()});
}

bool ExploreFolder(const std::string& folder) {
    const QFileInfo info(ToQtPath(folder));
    if (!info.exists() || !info.isDir()) return false;
    if (g_recorder) {
        g_recorder->push_back({"explore", FromQt(info.absoluteFilePath()), {}});
        return true;
    }
    return QProcess::startDetached("xdg-open", {QUrl::fromLocalFile(info.absoluteFilePath()).toString()});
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

bool OpenMailClient(const std::string& address, const std::string& subject, const std::string& body,
                    const std::string& attachment) {
    std::vector<std::string> args = {"--utf8", "--subject", Cp1252ToUtf8(subject), "--body", Cp1252ToUtf8(body)};
    if (!attachment.empty()) {
        args.push_back("--attach");
        args.push_back(NativePath(attachment));
    }
    args.push_back(address);
    if (g_recorder) {
        g_recorder->push_back({"mail", address, args});
        return true;
    }
    QStringList qargs;
    for (const auto& a : args) qargs << QString::fromUtf8(a.c_str());
    return QProcess::startDetached("xdg-email", qargs);
}

}  // namespace platform
