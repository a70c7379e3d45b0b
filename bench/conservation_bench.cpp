// Fingerprints of a conservation batch: 1,000 signed files of 100 KB digested with SHA-256 as the index
// and the report do (one file after the other, each read whole once), against `sha256sum` on the same
// files in the same run. Both read the files from the page cache (a first pass warms it), so the
// figures compare the digesting, not the disk. Prints each throughput and their ratio; the digests of
// both are compared, so a wrong fingerprint fails the run.
// Usage: conservation_bench [files] [kilobytes]   (default 1000 files of 100 KB).
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/sha256.h"
#include "core/text_lists.h"
#include "einvoice/conservation.h"
#include "platform/whole_file.h"

using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The digests of one pass of our own fingerprints, by path.
bool OwnPass(const std::vector<std::string>& paths, std::map<std::string, std::string>& digests) {
    for (const std::string& path : paths) {
        std::string hex;
        platform::FileResult failure;
        if (!core::FileSha256Hex(path, hex, failure)) {
            std::fprintf(stderr, "%s\n", failure.Text().c_str());
            return false;
        }
        digests[path] = hex;
    }
    return true;
}

// One run of sha256sum over every file (an argument list, no shell); its digests by path.
bool ToolPass(const std::vector<std::string>& paths, std::map<std::string, std::string>& digests) {
    QStringList arguments;
    for (const std::string& p : paths) arguments << QString::fromStdString(p);
    QProcess tool;
    tool.start("sha256sum", arguments);
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
        std::fprintf(stderr, "sha256sum non disponibile o fallito\n");
        return false;
    }
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        if (line.size() < 67) continue;
        digests[line.mid(66).toStdString()] = core::UpperText(line.left(64).toStdString());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int kilobytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    std::vector<std::string> paths;
    std::string bytes(static_cast<size_t>(kilobytes) * 1024, '\0');
    unsigned state = 12345;
    for (int i = 0; i < files; ++i) {
        for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
        paths.push_back(dir.path().toStdString() + "/IT12345670017_" + std::to_string(i) + ".xml.p7m");
        if (!platform::SaveWholeFile(paths.back(), bytes, platform::Durability::OnClose).Ok()) return 1;
    }
    const double megabytes = double(files) * kilobytes / 1024.0;

    std::map<std::string, std::string> own, tool;
    if (!OwnPass(paths, own) || !ToolPass(paths, tool)) return 1;  // warms the page cache
    const auto t0 = Clock::now();
    if (!OwnPass(paths, own)) return 1;
    const double ownSeconds = Seconds(Clock::now() - t0);
    const auto t1 = Clock::now();
    if (!ToolPass(paths, tool)) return 1;
    const double toolSeconds = Seconds(Clock::now() - t1);

    if (own != tool) {
        std::fprintf(stderr, "le impronte differiscono da quelle di sha256sum\n");
        return 1;
    }
    std::printf("files: %d x %d KB (%.1f MB)\n", files, kilobytes, megabytes);
    std::printf("FileSha256Hex: %.3f s, %.1f MB/s, %.3f ms per file\n", ownSeconds, megabytes / ownSeconds,
                ownSeconds * 1000 / files);
    std::printf("sha256sum:     %.3f s, %.1f MB/s, %.3f ms per file\n", toolSeconds, megabytes / toolSeconds,
                toolSeconds * 1000 / files);
    std::printf("ratio (sha256sum time / our time): %.2f\n", toolSeconds / ownSeconds);
    return 0;
}
