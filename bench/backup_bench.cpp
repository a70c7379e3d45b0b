// The manual backup ("Salvataggio Dati" into a folder of one's choice, every file copied, not only the
// newer ones) of a data folder made by make_bench_data, into a new folder: archives, the e-invoice
// folder with one file per invoice, the settings files, the list of the set. Against the peer:
//   - "cp -r" of the archive folder (which holds the e-invoice folder) into another new folder, then
//     "sync", so that both have their files on disk when the clock stops.
// Before each timed run everything pending is synced and the targets of the previous round removed;
// rounds alternate the two. The figures are medians, per file copied and per MB.
// Usage: backup_bench <data folder> [rounds 3]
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string base = bench::BaseFolderArgument(argc, argv, 1);
    if (!bench::HasClientsAndArticles(base)) return 1;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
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
    Tree backupTree, copyTree;
    for (int round = 0; round < rounds; ++round) {
        clean();
        admin::ManualBackupChoice choice;
        choice.folder = 1;
        choice.paths[0] = ours;
        admin::BackupResult result = admin::BackupResult::Failed;
        backup.push_back(bench::Time(1, [&] { result = admin::RunManualSave(choice); }).median);
        if (result != admin::BackupResult::Written) {
            std::fprintf(stderr, "the backup was not written\n");
            return 1;
        }
        backupTree = Measure(ours);
        clean();
        copy.push_back(bench::Time(1, [&] {
                           Run("cp", {"-r", QString::fromStdString(archive), QString::fromStdString(peer)});
                           Run("sync", {});
                       }).median);
        copyTree = Measure(peer);
    }
    (void)platform::RemoveFolderTree(work);

    const double ms = bench::Median(backup), peerMs = bench::Median(copy);
    std::printf("manual backup of %s: %d rounds, medians\n", base.c_str(), rounds);
    std::printf("%-40s %9.1f ms  %6d files %8.1f MB  %7.1f us/file  %6.2f ms/MB\n", "peer: cp -r of the archive + sync",
                peerMs, copyTree.files, bench::Mb(copyTree.bytes), 1000 * peerMs / std::max(copyTree.files, 1),
                peerMs / bench::Mb(copyTree.bytes));
    std::printf("%-40s %9.1f ms  %6d files %8.1f MB  %7.1f us/file  %6.2f ms/MB  %.2f x the peer\n",
                "RunManualSave (every file)", ms, backupTree.files, bench::Mb(backupTree.bytes),
                1000 * ms / std::max(backupTree.files, 1), ms / bench::Mb(backupTree.bytes), ms / peerMs);
    core::SetMessageBackend(nullptr);
    return 0;
}
