// The manual backup ("Salvataggio Dati" into a folder of one's choice, every file copied, not only the
// newer ones) of data folders made by make_bench_data, each into a new folder: archives, the e-invoice
// folder with one file per invoice, the settings files, the list of the set, made durable by one sync
// pass per file system before the set is committed. Against the peer, in the same run:
//   - "cp -r" of the archive folder (which holds the e-invoice folder) into another new folder, then
//     "sync", so that both have their files on disk when the clock stops.
// Before each timed run everything pending is synced and the targets of the previous round removed;
// rounds alternate the two. The figures are medians, per file copied and per MB, for each folder given
// (sizes of about 5,000 and 50,000 files: make_bench_data with 2 years of 2,450 and of 24,500 invoices).
// Usage: backup_bench <data folder> [<data folder> ...] [rounds 3]
#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <string>
#include <vector>

#include "admin/backup.h"
#include "bench_common.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/file_find.h"

namespace {

struct Tree {
    int files = 0;
    size_t bytes = 0;
};

Tree Measure(const std::string& folder) {
    Tree tree;
    QDirIterator it(QString::fromStdString(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++tree.files;
        tree.bytes += size_t(it.fileInfo().size());
    }
    return tree;
}

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One data folder: its backup and the peer, `rounds` times each, alternating.
struct Figures {
    double ms = 0, peerMs = 0;
    Tree backup, peer;
};

bool MeasureFolder(const std::string& base, int rounds, Figures& out) {
    bench::OpenProgramDataIn(base);
    const std::string work = base + ".backup-bench";
    const std::string ours = work + "/salvataggio", peer = work + "/cp";
    const std::string archive = core::ResolveFolderOrData(core::ServerFolder);
    auto clean = [&] {
        (void)platform::RemoveFolderTree(work);
        platform::MakeFolder(work);
        Run("sync", {});
    };
    std::vector<double> backup, copy;
    for (int round = 0; round < rounds; ++round) {
        clean();
        admin::ManualBackupChoice choice;
        choice.folder = 1;
        choice.paths[0] = ours;
        admin::BackupResult result = admin::BackupResult::Failed;
        backup.push_back(bench::Time(1, [&] { result = admin::RunManualSave(choice); }).median);
        if (result != admin::BackupResult::Written) {
            std::fprintf(stderr, "the backup of %s was not written\n", base.c_str());
            return false;
        }
        out.backup = Measure(ours);
        clean();
        copy.push_back(bench::Time(1, [&] {
                           Run("cp", {"-r", QString::fromStdString(archive), QString::fromStdString(peer)});
                           Run("sync", {});
                       }).median);
        out.peer = Measure(peer);
    }
    (void)platform::RemoveFolderTree(work);
    out.ms = bench::Median(backup);
    out.peerMs = bench::Median(copy);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> bases;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (QFileInfo(QString::fromLocal8Bit(argv[i]) + "/Dati").isDir())
            bases.push_back(bench::BaseFolderArgument(argc, argv, i));
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    if (bases.empty()) bench::BaseFolderArgument(argc, argv, 1);  // says what is needed
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    std::printf("manual backup against cp -r + sync: %d rounds per folder, medians\n", rounds);
    for (const std::string& base : bases) {
        if (!bench::HasClientsAndArticles(base)) return 1;
        Figures f;
        if (!MeasureFolder(base, rounds, f)) return 1;
        std::printf("%s\n", base.c_str());
        std::printf("  %-36s %9.1f ms %7d files %8.1f MB %7.1f us/file %6.2f ms/MB\n",
                    "peer: cp -r of the archive + sync", f.peerMs, f.peer.files, bench::Mb(f.peer.bytes),
                    1000 * f.peerMs / std::max(f.peer.files, 1), f.peerMs / bench::Mb(f.peer.bytes));
        std::printf("  %-36s %9.1f ms %7d files %8.1f MB %7.1f us/file %6.2f ms/MB  %.2f x the peer\n",
                    "RunManualSave (every file)", f.ms, f.backup.files, bench::Mb(f.backup.bytes),
                    1000 * f.ms / std::max(f.backup.files, 1), f.ms / bench::Mb(f.backup.bytes), f.ms / f.peerMs);
    }
    core::SetMessageBackend(nullptr);
    return 0;
}
