// A field added to the clients archive and deleted again (ApplyStructureChange, as the structure window
// runs it: every record converted into a new record file, made durable, the files swapped, the archive
// loaded again), on a copy of the clients archive of data folders made by make_bench_data, each folder in a
// process of its own, against a durable copy of the record file (the same bytes read and written in blocks
// of 1 MB, the copy synced: what any rewrite of the file costs at the least), the two in turn. Per change:
// wall and processor time, their ratio to the copy, the memory of the process at its peak against the
// file's size (the loaded archive included) and what the change took beside the loaded archive: its peak
// less the resident size of the process as it stood with the archive loaded, before any change (a later
// round starts from memory the earlier ones left, which it uses again).
// The data folder given is never written: its archives are copied into a temporary folder first.
// Usage: field_change_bench <data folder> [<data folder> ...] [rounds 3]
// Two sizes, for instance: make_bench_data <folder A> 1 100000 2000 100 and
// make_bench_data <folder B> 1 1000000 2000 100.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/record_file.h"
#include "archives/structure_change.h"
#include "bench_common.h"
#include "core/messages.h"
#include "platform/file_find.h"

using namespace archives;
namespace fs = std::filesystem;

namespace {

// The data folder without the documents and the e-invoices, which no field change reads.
void CopyDataFolder(const fs::path& from, const fs::path& to) {
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), from);
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            fs::create_directories(to / relative);
            if (name == "Xml" || name == "Pdf" || name == "DocPdf") it.disable_recursion_pending();
        } else if (it->is_regular_file() && name.rfind("FT_", 0) != 0) {
            fs::copy_file(it->path(), to / relative, fs::copy_options::overwrite_existing);
        }
    }
}

// The baseline: the record file copied durably, in blocks of 1 MB, the copy synced, then removed.
void CopyDurably(const std::string& path) {
    const std::string copy = path + ".copia";
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    static std::vector<char> buffer(size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0) break;
        if (::write(out, buffer.data(), size_t(n)) != n) std::perror("write");
    }
    (void)::fdatasync(out);
    ::close(in);
    ::close(out);
    ::unlink(copy.c_str());
}

struct Side {
    std::vector<double> wall, cpu, peak, growth;
};

int MeasureFolder(const std::string& source, int rounds) {
    if (!bench::HasClientsAndArticles(source)) return 1;
    QTemporaryDir temporary(QString::fromStdString(source) + ".field-bench-XXXXXX");
    if (!temporary.isValid()) return 2;
    const std::string base = temporary.path().toStdString();
    CopyDataFolder(source, base);
    ::sync();
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    RecArchivio& clients = *ClientsArchive;
    const int elements = clients.NUM_EL_ARCH;
    const size_t loaded = bench::ResidentBytes();  // the archive loaded, nothing changed yet
    const std::string path = platform::FindPathCaseInsensitive(GetArchiveRecordFilePath(clients));
    const long long fileBytes = platform::FileSize(path);
    // A field of the bench's own, added at the end and deleted again: nothing names it, so neither change
    // asks (deleting a field a role or a formula names asks first, and the default answer refuses).
    const int position = clients.Arita + 1;
    const std::string name = "CAMPO PROVA";
    const int length = 20;

    Side copy, deleted, added;
    bool ok = true;
    const auto timeCopy = [&] {
        const auto from = bench::Clock::now();
        const double cpuFrom = bench::ProcessCpuMs();
        CopyDurably(path);
        copy.cpu.push_back(bench::ProcessCpuMs() - cpuFrom);
        copy.wall.push_back(bench::Ms(bench::Clock::now() - from));
    };
    const auto timeChange = [&](Side& side, const StructureChange& change) {
        ::sync();  // what the last change wrote is on the disk before this one starts
        const size_t before = bench::ResidentBytes();
        const testing_support::PeakMemory peak;
        const auto from = bench::Clock::now();
        const double cpuFrom = bench::ProcessCpuMs();
        const bool changed = ApplyStructureChange(clients, change);
        side.cpu.push_back(bench::ProcessCpuMs() - cpuFrom);
        if (!changed) {
            // A refused change measures nothing: say so and stop, rather than print its ratio.
            std::fprintf(stderr, "the field \"%s\" was not %s: %s\n", name.c_str(),
                         change.mode == DeleteArchiveField ? "deleted" : "added",
                         messages.shown.empty() ? "no message" : messages.shown.back().text.c_str());
            ok = false;
        }
        side.wall.push_back(bench::Ms(bench::Clock::now() - from));
        const size_t highest = before + peak.Growth();
        side.peak.push_back(double(highest) / double(fileBytes));
        side.growth.push_back(double(highest > loaded ? highest - loaded : 0) / double(fileBytes));
    };
    for (int round = 0; round < rounds; ++round) {
        StructureChange removal;
        removal.mode = DeleteArchiveField;
        removal.position = position;
        StructureChange addition;
        addition.mode = AddArchiveField;
        addition.position = position;
        addition.second = length;
        addition.name = name;
        if (round % 2 == 1) timeCopy();
        timeChange(added, addition);
        if (!ok) return 1;
        if (clients.Arita != position || clients.DatiCampi[size_t(position)].NomeCampo != name) {
            std::fprintf(stderr, "after the addition the clients have %d fields, the last \"%s\"\n", clients.Arita,
                         clients.DatiCampi[size_t(clients.Arita)].NomeCampo.c_str());
            return 1;
        }
        timeCopy();
        timeChange(deleted, removal);
        if (!ok) return 1;
        if (round % 2 == 0) timeCopy();
    }
    if (clients.NUM_EL_ARCH != elements || clients.Arita != position - 1) {
        std::fprintf(stderr, "after the changes the clients have %d elements and %d fields (%d and %d expected)\n",
                     clients.NUM_EL_ARCH, clients.Arita, elements, position - 1);
        return 1;
    }

    std::printf("clients of %s: %d elements, record file %.1f MB, the process with the archive loaded %.1f MB; "
                "median of %d rounds, the sides in turn\n",
                source.c_str(), elements, bench::Mb(size_t(fileBytes)), bench::Mb(loaded), rounds);
    const double copyWall = bench::Median(copy.wall), copyCpu = bench::Median(copy.cpu);
    std::printf("  %-44s %9.1f ms | processor %9.1f ms\n", "baseline: durable copy of the record file", copyWall,
                copyCpu);
    for (const auto& [what, side] : {std::pair<const char*, const Side&>{"field added (ApplyStructureChange)", added},
                                     std::pair<const char*, const Side&>{"field deleted (ApplyStructureChange)", deleted}}) {
        const double wall = bench::Median(side.wall), cpu = bench::Median(side.cpu);
        std::printf("  %-44s %9.1f ms %5.2f x | processor %9.1f ms %5.2f x | memory at its peak %.2f x the file "
                    "(%.2f x beside the archive); goal 1.5\n",
                    what, wall, wall / copyWall, cpu, cpu / copyCpu, bench::Median(side.peak),
                    bench::Median(side.growth));
        std::printf("  %-44s %9.2f us / element\n", "", wall * 1000 / std::max(elements, 1));
    }
    std::fflush(stdout);
    core::SetMessageBackend(nullptr);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--folder") return MeasureFolder(argv[2], std::max(1, std::atoi(argv[3])));
    int rounds = 3;
    const std::vector<std::string> folders = bench::FolderArguments(argc, argv, rounds);
    for (const std::string& folder : folders) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--folder", QString::fromStdString(folder),
                                                              QString::number(rounds)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "the measures on %s failed\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
