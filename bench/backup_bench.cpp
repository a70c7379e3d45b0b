// The manual backup ("Salvataggio Dati" into a folder of one's choice, every file copied, not only the
// newer ones) of data folders made by make_bench_data, each into a new folder: archives, the e-invoice
// folder with one file per invoice, the settings files, the list of the set, made durable by one sync
// pass per file system before the set is committed. Against the peer, in the same run:
//   - "cp -r" of the archive folder (which holds the e-invoice folder) into another new folder, then
//     "sync", so that both have their files on disk when the clock stops.
// Before the first timed run every file of the data folder is read once, untimed, so that the first run of
// either side reads warm files as the later ones do (otherwise the side that runs first reads them cold
// and the other warm, and the first runs compare the disk with the cache). Before each timed run
// everything pending is synced and the targets of the previous round removed. The two sides take turns
// in alternate order (the backup first in the even rounds, the copy first in the odd ones). Per folder
// given: the first run of each side (the backup's first in the process) and the median of the later ones,
// wall and processor time (of this process and of the cp and sync it starts), per file and per MB, the
// ratio against the peer, and what each run leaves in its target (files, bytes).
// Sizes of about 5,000 and 50,000 files: make_bench_data with 2 years of 2,450 and of 24,500 invoices.
// Usage: backup_bench <data folder> [<data folder> ...] [rounds 5]
#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <string>
#include <tuple>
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

// One side's runs in a data folder: the first, the later ones, and what a run leaves in its target.
struct Side {
    double first = -1, firstCpu = 0;
    std::vector<double> later, laterCpu;
    Tree written;
    template <typename F>
    void Time(F action) {
        const auto from = bench::Clock::now();
        const double cpuFrom = bench::ProcessAndChildrenCpuMs();
        action();
        const double cpu = bench::ProcessAndChildrenCpuMs() - cpuFrom, ms = bench::Ms(bench::Clock::now() - from);
        if (first < 0) {
            first = ms;
            firstCpu = cpu;
        } else {
            later.push_back(ms);
            laterCpu.push_back(cpu);
        }
    }
    double Repeated() const { return later.empty() ? first : bench::Median(later); }
    double RepeatedCpu() const { return laterCpu.empty() ? firstCpu : bench::Median(laterCpu); }
};

// Every file under the folder read once into one buffer: the files warm for both sides' first runs.
void ReadEveryFile(const std::string& folder) {
    std::vector<char> buffer(size_t(1) << 20);
    QDirIterator it(QString::fromStdString(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) bench::StreamingRead(it.next().toStdString(), buffer);
}

struct Figures {
    Side backup, peer;
};

// One data folder: its backup and the peer, `rounds` times each, in alternate order.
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
    auto backup = [&] {
        clean();
        admin::ManualBackupChoice choice;
        choice.folder = 1;
        choice.paths[0] = ours;
        admin::BackupResult result = admin::BackupResult::Failed;
        out.backup.Time([&] { result = admin::RunManualSave(choice); });
        if (result != admin::BackupResult::Written) {
            std::fprintf(stderr, "the backup of %s was not written\n", base.c_str());
            return false;
        }
        out.backup.written = Measure(ours);
        return true;
    };
    auto copy = [&] {
        clean();
        out.peer.Time([&] {
            Run("cp", {"-r", QString::fromStdString(archive), QString::fromStdString(peer)});
            Run("sync", {});
        });
        out.peer.written = Measure(peer);
    };
    ReadEveryFile(base);
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            if (!backup()) return false;
            copy();
        } else {
            copy();
            if (!backup()) return false;
        }
    }
    (void)platform::RemoveFolderTree(work);
    return true;
}

void PrintSide(const char* name, const Side& side, const Side* peer) {
    const Tree& t = side.written;
    for (const auto& [which, ms, cpu, peerMs, peerCpu] :
         {std::tuple{"first", side.first, side.firstCpu, peer ? peer->first : 0.0, peer ? peer->firstCpu : 0.0},
          std::tuple{"later", side.Repeated(), side.RepeatedCpu(), peer ? peer->Repeated() : 0.0,
                     peer ? peer->RepeatedCpu() : 0.0}}) {
        std::printf("  %-34s %-5s wall %9.1f ms %7.1f us/file %6.2f ms/MB", name, which, ms,
                    1000 * ms / std::max(t.files, 1), ms / std::max(bench::Mb(t.bytes), 1e-6));
        if (peer) std::printf(" %.2f x the peer (goal 2)", ms / peerMs);
        std::printf(" | processor %8.1f ms", cpu);
        if (peer) std::printf(" %.2f x", cpu / std::max(peerCpu, 1e-6));
        std::printf("\n");
    }
    std::printf("  %-34s each run leaves %d files, %.1f MB in its target\n", "", t.files, bench::Mb(t.bytes));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 5;
    const std::vector<std::string> bases = bench::FolderArguments(argc, argv, rounds);
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    std::printf("manual backup against cp -r + sync: %d rounds per folder, the two sides in alternate order; "
                "the first run of each and the median of the later ones\n",
                rounds);
    for (const std::string& base : bases) {
        if (!bench::HasClientsAndArticles(base)) return 1;
        Figures f;
        if (!MeasureFolder(base, rounds, f)) return 1;
        std::printf("%s\n", base.c_str());
        PrintSide("peer: cp -r of the archive + sync", f.peer, nullptr);
        PrintSide("RunManualSave (every file)", f.backup, &f.peer);
    }
    core::SetMessageBackend(nullptr);
    return 0;
}
