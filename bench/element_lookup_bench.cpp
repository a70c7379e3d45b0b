// The look-up of a client by its internal code (a document's recipient, a letter's addressee) in the clients
// archive of data folders made by make_bench_data, each folder in a process of its own, against the walk of
// the list it replaced (every element's code compared, for a code nobody holds: the whole list). Timed, in
// rounds whose order of sides changes every round, processor time beside wall:
//   - the first look-up with no index yet, as at the session's first window: the list numbered and its codes
//     sorted, then the code found; on the list in the file's order (codes ascending, as elements are added)
//     and on the list in name order (as an archive kept sorted by name is at every start: codes in no order);
//   - the first look-up after a reload that changed nothing (the archive loaded again, not timed);
//   - the first look-up after another workstation added a client (a record appended to the file, then the
//     archive loaded again, neither timed), what each workstation meets whenever another adds one;
//   - a look-up once the index is there (per look-up, over many codes).
// The goal: the first look-up at most 3 times the walk. The records appended are cut from the file at the
// end, so the file is left as it was.
// Usage: element_lookup_bench <data folder> [<data folder> ...] [rounds 9]
// Two sizes, for instance: make_bench_data <folder A> 1 100000 2000 100 and
// make_bench_data <folder B> 1 1000000 2000 100.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <string>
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

    Runs walk, first, firstByName, reloaded, added;
    const auto timeWalk = [&] { walk.Time([&] { found = !Walk(clients, absent) && found; }); };
    const auto timeFirst = [&](Runs& side) {
        ForgetElementIndex(clients);
        const int code = nextCode();
        side.Time([&] { found = FindElementByCode(clients, code) && found; });
    };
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
        for (int turn = 0; turn < 4; ++turn) {
            switch ((round + turn) % 4) {
            case 0: timeWalk(); break;
            case 1: timeFirst(first); break;
            case 2: timeReloaded(); break;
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
    // The list in name order, as an archive kept sorted by name is at every start; the walk beside it, in turn.
    const int nameField = MapPredefinedField(clients, 1);
    found = SortArchiveElements(clients, nameField, nameField, true) && found;
    Runs walkByName;
    for (int round = 0; round < rounds; ++round) {
        const auto timeWalkByName = [&] { walkByName.Time([&] { found = !Walk(clients, absent) && found; }); };
        if (round % 2 == 0) timeWalkByName();
        timeFirst(firstByName);
        if (round % 2 == 1) timeWalkByName();
    }
    // The file as it was: the records the run appended cut.
    platform::RecordFile file(size_t(GetRecordSize(clients.TP_ARC)));
    found = file.Open(GetArchiveRecordFilePath(clients), platform::FileAccess::ReadWrite) &&
            file.Truncate(recordsBefore) && file.Sync() && found;
    file.Close();

    std::printf("clients of %s: %d elements; median of %d rounds, the sides in turn\n", base.c_str(), elements,
                rounds);
    Line("baseline: the walk of the list, list in the file's order", walk, walk, false);
    Line("first look-up, no index yet, list in the file's order", first, walk, true);
    Line("first look-up after a reload that changed nothing", reloaded, walk, true);
    Line("first look-up after another workstation added a client", added, walk, true);
    Line("baseline: the walk of the list, list in name order", walkByName, walkByName, false);
    Line("first look-up, no index yet, list in name order", firstByName, walkByName, true);
    std::printf("  %-62s %8.3f us | processor %8.3f us\n", "a look-up with the index there, each",
                bench::Median(each.wall) * 1000 / many, bench::Median(each.cpu) * 1000 / many);
    std::printf("  goal: a first look-up at most 3 x the walk\n");
    std::printf("figures %d %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", elements,
                bench::Median(walk.wall), bench::Median(first.wall), bench::Median(reloaded.wall),
                bench::Median(added.wall), bench::Median(walkByName.wall), bench::Median(firstByName.wall),
                bench::Median(walk.cpu), bench::Median(first.cpu), bench::Median(reloaded.cpu),
                bench::Median(added.cpu), bench::Median(walkByName.cpu), bench::Median(firstByName.cpu));
    std::fflush(stdout);
    core::SetMessageBackend(nullptr);
    return found ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--folder") return MeasureFolder(argv[2], std::max(1, std::atoi(argv[3])));
    int rounds = 9;
    const std::vector<std::string> folders = bench::FolderArguments(argc, argv, rounds);
    std::vector<std::vector<double>> all;
    for (const std::string& folder : folders) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--folder", QString::fromStdString(folder),
                                                              QString::number(rounds)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "the measures on %s failed\n", folder.c_str());
            return 1;
        }
        for (const QByteArray& text : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = text.split(' ');
            if (words.size() == 14 && words[0] == "figures") {
                std::vector<double> f;
                for (int k = 1; k < 14; ++k) f.push_back(words[k].toDouble());
                all.push_back(f);
            } else if (!text.isEmpty()) {
                std::printf("%s\n", text.constData());
            }
        }
    }
    std::printf("\nfirst look-up against the walk it replaced (wall, processor in brackets); goal 3\n");
    std::printf("%10s %16s %22s %22s %22s %16s %22s\n", "elements", "walk ms", "first (x)", "after reload (x)",
                "after an add (x)", "walk, by name", "first, by name (x)");
    for (const std::vector<double>& f : all) {
        std::printf("%10.0f %7.2f (%6.2f)", f[0], f[1], f[7]);
        for (int k : {2, 3, 4}) std::printf(" %5.2f (%5.2f) %4.1fx", f[k], f[k + 6], f[k] / f[1]);
        std::printf(" %7.2f (%6.2f)", f[5], f[11]);
        std::printf(" %5.2f (%5.2f) %4.1fx\n", f[6], f[12], f[6] / f[5]);
    }
    return 0;
}
