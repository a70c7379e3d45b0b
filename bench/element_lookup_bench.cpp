// The look-up of a client by its internal code (a document's recipient, a letter's addressee) in the clients
// archive of data folders made by make_bench_data, against the walk of the list it replaced (every element's
// code compared, for a code nobody holds: the whole list). Timed, processor time beside wall:
//   - the first look-up after a start, as at the session's first window: each in a fresh process of its own
//     (the program's data opened as a start opens them, nothing else done before), beside the walk in the
//     same process, the two in alternate order from one process to the next; on the list in the file's
//     order (codes ascending, as elements are added; the load numbered it as it read it) and on the list in
//     name order (as an archive kept sorted by name is at every start: codes in no order, the list numbered
//     again at the first look-up). Per process, the first look-up against its walk; the median and the range
//     of those ratios;
//   - what the load's numbering added to the start: the same numbering again, in fresh tables, against the
//     walk and against the start (every archive loaded) of the same process;
//   then, in one process per folder, in rounds whose order of sides changes every round:
//   - the first look-up after a reload that changed nothing (the archive loaded again, not timed);
//   - the first look-up after another workstation added a client (a record appended to the file, then the
//     archive loaded again, neither timed), what each workstation meets whenever another adds one;
//   - a look-up once the index is there (per look-up, over many codes).
// The goal: the first look-up at most 3 times the walk. The records appended are cut from the file at the
// end, so the file is left as it was.
// Usage: element_lookup_bench <data folder> [<data folder> ...] [rounds 9] (rounds: also the fresh processes
// per folder and order)
// Two sizes, for instance: make_bench_data <folder A> 1 100000 2000 100 and
// make_bench_data <folder B> 1 1000000 2000 100.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/archive_sort.h"
#include "archives/element_index.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "bench_common.h"
#include "core/messages.h"
#include "platform/record_file.h"

using namespace archives;
using bench::Runs;

namespace {

// The walk the index replaced: the first element of the code, in list order.
PuntElem Walk(const RecArchivio& archive, int code) {
    for (PuntElem e = archive.PE; e; e = e->Psucc)
        if (e->CodiceInt == code) return e;
    return nullptr;
}

void Line(const char* what, const Runs& side, const Runs& walk, bool ratio) {
    const double wall = bench::Median(side.wall), cpu = bench::Median(side.cpu);
    std::printf("  %-62s %8.2f ms", what, wall);
    if (ratio) std::printf(" %5.2f x", wall / bench::Median(walk.wall));
    std::printf(" | processor %8.2f ms", cpu);
    if (ratio) std::printf(" %5.2f x", cpu / bench::Median(walk.cpu));
    std::printf("\n");
}

int MeasureFolder(const std::string& base, int rounds) {
    if (!bench::HasClientsAndArticles(base)) return 1;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    RecArchivio& clients = *ClientsArchive;
    const int elements = clients.NUM_EL_ARCH;
    if (elements < 2) return 1;
    if (!OpenArchiveRecordFile(clients, true, true)) return 1;
    const int recordsBefore = CountArchiveRecords(clients);
    CloseArchiveRecordFile(clients);
    const int absent = clients.MAX_NUMCOD_EL + 1000000;
    std::vector<int> codes;
    for (PuntElem e = clients.PE; e; e = e->Psucc) codes.push_back(e->CodiceInt);
    int asked = 0;
    const auto nextCode = [&] { return codes[size_t(asked++ * 7919) % codes.size()]; };
    bool found = true;

    Runs walk, reloaded, added;
    const auto timeWalk = [&] { walk.Time([&] { found = !Walk(clients, absent) && found; }); };
    const auto timeReloaded = [&] {
        (void)FindElementByCode(clients, nextCode());  // the index there before the reload
        found = LoadArchive(clients, clients.NOME_ARCH7, false, true) && found;
        const int code = nextCode();
        reloaded.Time([&] { found = FindElementByCode(clients, code) && found; });
    };
    const auto timeAdded = [&] {
        (void)FindElementByCode(clients, nextCode());
        std::string record = clients.PE->STR_ELEM.s;
        int code = clients.MAX_NUMCOD_EL + 1;
        found = OpenArchiveRecordFile(clients, true, false) && AppendArchiveRecord(clients, record, code, true) >= 0 &&
                found;
        CloseArchiveRecordFile(clients);
        found = LoadArchive(clients, clients.NOME_ARCH7, false, true) && found;
        added.Time([&] { found = FindElementByCode(clients, code) && found; });
    };
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            switch ((round + turn) % 3) {
            case 0: timeWalk(); break;
            case 1: timeReloaded(); break;
            default: timeAdded(); break;
            }
        }
    }
    // A look-up once the index is there.
    Runs each;
    const int many = 100000;
    each.Time([&] {
        for (int i = 0; i < many; ++i) found = FindElementByCode(clients, nextCode()) && found;
    });
    // The file as it was: the records the run appended cut.
    platform::RecordFile file(size_t(GetRecordSize(clients.TP_ARC)));
    found = file.Open(GetArchiveRecordFilePath(clients), platform::FileAccess::ReadWrite) &&
            file.Truncate(recordsBefore) && file.Sync() && found;
    file.Close();

    std::printf("clients of %s: %d elements; median of %d rounds, the sides in turn\n", base.c_str(), elements,
                rounds);
    Line("baseline: the walk of the list, list in the file's order", walk, walk, false);
    Line("first look-up after a reload that changed nothing", reloaded, walk, true);
    Line("first look-up after another workstation added a client", added, walk, true);
    std::printf("  %-62s %8.3f us | processor %8.3f us\n", "a look-up with the index there, each",
                bench::Median(each.wall) * 1000 / many, bench::Median(each.cpu) * 1000 / many);
    std::printf("figures %d %.3f %.3f %.3f %.3f %.3f %.3f\n", elements, bench::Median(walk.wall),
                bench::Median(reloaded.wall), bench::Median(added.wall), bench::Median(walk.cpu),
                bench::Median(reloaded.cpu), bench::Median(added.cpu));
    std::fflush(stdout);
    core::SetMessageBackend(nullptr);
    return found ? 0 : 1;
}

// One start of the program on `base`: its data opened (the clients loaded, numbered as they are read;
// sorted by name when `byName`, as an archive kept in name order is at every start), then the walk and the
// first look-up by code, in the order `walkFirst` says; then the numbering the load did, again in fresh
// tables, to show what it added to the start. Prints "fresh <walk wall> <walk processor> <first wall>
// <first processor> <numbering wall> <numbering processor> <start wall>" (ms).
int MeasureFreshStart(const std::string& base, bool byName, bool walkFirst) {
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    Runs start;
    start.Time([&] { bench::OpenProgramDataIn(base); });
    RecArchivio& clients = *ClientsArchive;
    if (clients.NUM_EL_ARCH < 2) return 1;
    bool found = true;
    if (byName) {
        const int nameField = MapPredefinedField(clients, 1);
        found = SortArchiveElements(clients, nameField, nameField, true);
    }
    const int absent = clients.MAX_NUMCOD_EL + 1000000;
    const int code = clients.MAX_NUMCOD_EL / 2 + 1;  // a client of the middle of the codes handed out
    Runs walk, first, numbering;
    const auto timeWalk = [&] { walk.Time([&] { found = !Walk(clients, absent) && found; }); };
    if (walkFirst) timeWalk();
    first.Time([&] { found = FindElementByCode(clients, code) && found; });
    if (!walkFirst) timeWalk();
    // What the read adds for each element it makes, in tables as fresh as the load's.
    numbering.Time([&] {
        ListNumberingPtr list = BeginListNumbering(clients.NUM_EL_ARCH, clients.MAX_NUMCOD_EL);
        for (PuntElem e = clients.PE; e; e = e->Psucc) NumberReadElement(*list, e);
        AdoptListNumbering(clients, std::move(list));
    });
    found = FindElementByCode(clients, code) && found;
    std::printf("fresh %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", walk.wall[0], walk.cpu[0], first.wall[0], first.cpu[0],
                numbering.wall[0], numbering.cpu[0], start.wall[0]);
    std::fflush(stdout);
    core::SetMessageBackend(nullptr);
    return found ? 0 : 1;
}

// A child process of this program with `arguments`; its standard output, or false when it failed.
bool RunChild(const QStringList& arguments, QByteArray& output) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return false;
    output = child.readAllStandardOutput();
    return true;
}

// The first look-ups in fresh processes on one folder and one order of the list.
struct FreshStarts {
    std::vector<double> walk, first, ratio, walkCpu, firstCpu, ratioCpu, numbering, numberingRatio, start, share;
};

bool MeasureFreshStarts(const std::string& folder, bool byName, int rounds, FreshStarts& out) {
    for (int round = 0; round < rounds; ++round) {
        QByteArray output;
        if (!RunChild({"--fresh", QString::fromStdString(folder), byName ? "1" : "0", round % 2 ? "1" : "0"}, output))
            return false;
        for (const QByteArray& text : output.split('\n')) {
            const QList<QByteArray> words = text.split(' ');
            if (words.size() != 8 || words[0] != "fresh") continue;
            const double walk = words[1].toDouble(), walkCpu = words[2].toDouble();
            const double first = words[3].toDouble(), firstCpu = words[4].toDouble();
            out.walk.push_back(walk);
            out.first.push_back(first);
            out.ratio.push_back(first / walk);
            out.walkCpu.push_back(walkCpu);
            out.firstCpu.push_back(firstCpu);
            out.ratioCpu.push_back(firstCpu / walkCpu);
            const double numbering = words[5].toDouble(), start = words[7].toDouble();
            out.numbering.push_back(numbering);
            out.numberingRatio.push_back(numbering / walk);
            out.start.push_back(start);
            out.share.push_back(100 * numbering / start);
        }
    }
    return !out.ratio.empty();
}

void PrintFreshStarts(const char* order, const FreshStarts& f) {
    const auto range = [](const std::vector<double>& v) {
        return QString::asprintf("%.2f (%.2f-%.2f)", bench::Median(v), *std::min_element(v.begin(), v.end()),
                                 *std::max_element(v.begin(), v.end()))
            .toStdString();
    };
    std::printf(
        "  list in %-13s walk %s ms, first look-up %s ms, first / walk %s x | processor: walk %s ms, "
        "first %s ms, %s x\n",
        order, range(f.walk).c_str(), range(f.first).c_str(), range(f.ratio).c_str(), range(f.walkCpu).c_str(),
        range(f.firstCpu).c_str(), range(f.ratioCpu).c_str());
}

// What the load's numbering of the list added to the start (measured on the list in the file's order).
void PrintNumberingShare(const FreshStarts& f) {
    std::printf(
        "  the numbering a load does as it reads, fresh tables: %.2f ms (%.2f-%.2f), %.2f x the walk; "
        "the start (every archive loaded) %.0f ms, of which the numbering %.1f %% (%.1f-%.1f)\n",
        bench::Median(f.numbering), *std::min_element(f.numbering.begin(), f.numbering.end()),
        *std::max_element(f.numbering.begin(), f.numbering.end()), bench::Median(f.numberingRatio),
        bench::Median(f.start), bench::Median(f.share), *std::min_element(f.share.begin(), f.share.end()),
        *std::max_element(f.share.begin(), f.share.end()));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--folder") return MeasureFolder(argv[2], std::max(1, std::atoi(argv[3])));
    if (argc == 5 && std::string(argv[1]) == "--fresh")
        return MeasureFreshStart(argv[2], std::string(argv[3]) == "1", std::string(argv[4]) == "1");
    int rounds = 9;
    const std::vector<std::string> folders = bench::FolderArguments(argc, argv, rounds);
    std::vector<std::vector<double>> all;
    std::vector<std::pair<FreshStarts, FreshStarts>> fresh(folders.size());
    for (size_t k = 0; k < folders.size(); ++k) {
        const std::string& folder = folders[k];
        QByteArray output;
        if (!MeasureFreshStarts(folder, false, rounds, fresh[k].first) ||
            !MeasureFreshStarts(folder, true, rounds, fresh[k].second) ||
            !RunChild({"--folder", QString::fromStdString(folder), QString::number(rounds)}, output)) {
            std::fprintf(stderr, "the measures on %s failed\n", folder.c_str());
            return 1;
        }
        std::printf(
            "clients of %s: the first look-up after a start, %d fresh processes per order of the list; "
            "medians (ranges)\n",
            folder.c_str(), rounds);
        PrintFreshStarts("file order:", fresh[k].first);
        PrintFreshStarts("name order:", fresh[k].second);
        PrintNumberingShare(fresh[k].first);
        for (const QByteArray& text : output.split('\n')) {
            const QList<QByteArray> words = text.split(' ');
            if (words.size() == 8 && words[0] == "figures") {
                std::vector<double> f;
                for (int i = 1; i < 8; ++i) f.push_back(words[i].toDouble());
                all.push_back(f);
            } else if (!text.isEmpty()) {
                std::printf("%s\n", text.constData());
            }
        }
    }
    std::printf(
        "\nfirst look-up against the walk it replaced, median of the ratios per process (wall, processor "
        "in brackets); goal 3\n");
    std::printf("%10s %18s %18s %22s %22s\n", "elements", "first, file order", "first, name order", "after reload (x)",
                "after an add (x)");
    for (size_t k = 0; k < all.size(); ++k) {
        const std::vector<double>& f = all[k];
        std::printf("%10.0f", f[0]);
        for (const FreshStarts* side : {&fresh[k].first, &fresh[k].second})
            std::printf("     %5.2fx (%5.2fx)", bench::Median(side->ratio), bench::Median(side->ratioCpu));
        for (int i : {2, 3}) std::printf(" %5.2f (%5.2f) %4.1fx", f[i], f[i + 3], f[i] / f[1]);
        std::printf("\n");
    }
    return 0;
}
