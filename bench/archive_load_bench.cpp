// The load of the clients archive of a data folder made by make_bench_data (the installed 61-field
// layout, 100,000 elements), against what reading its record file costs at the least:
//   - baseline: a streaming read of the ".A1R" in blocks of 1 MB into one buffer used again and again;
//   - peer: the system's "cat" reading the same file into /dev/null, run the same way;
//   - LoadArchive again, as when another workstation changed the archive, into the blocks the last load
//     gave back, against the baseline, the two in alternate order round by round;
//   - the first load of a process, as at the program's start, into new memory (the archive's memory given
//     back to the system before each round), against its own baseline: the file read in the same blocks
//     into new memory of the size the loaded archive takes, mapped as the element blocks are, every page
//     of it written (the least a load that keeps the archive in memory pays: on a virtual machine the
//     host may provision such pages one by one). The two in alternate order round by round, each from an
//     archive given back; the goal of the first load is 2 x its baseline;
//   - the memory the loaded archive takes (resident memory of the process, before and after);
//   - the sort at start over the whole archive when its order is already right (the check every start
//     makes when the archive is kept sorted);
//   - the sort of the archive out of order, as the user waits for it (at start with the automatic sort
//     on, or from the windows), in the two parts SortArchive makes of it, each timed: the order in
//     memory (the keys, the stable sort, the elements moved; SortArchiveElements), against the baseline
//     of the keys made and std::stable_sort of the elements' places by them; then the record file
//     rewritten in the new order (the old one kept as a safety copy) and the archive loaded again. By
//     name from the code order the data folder holds, then by code from the name order, round after
//     round, so that each sort finds the archive out of its order; the file ends in code order, as it
//     was, and the safety copies the run makes are removed (not timed). The whole sort is compared
//     with the baseline and the rewrite and reload of the archive as it is (SaveArchive and LoadArchive
//     with no sort before them). The key comparisons are counted per element.
// Each figure is the median of `rounds` runs on the warm file (of at most 3 for the sorts). The program fails
// (exit status 1) when a load fails or the first load misses its goal.
// Usage: archive_load_bench <data folder> [rounds 9]
#include <QCoreApplication>
#include <QProcess>

#include <malloc.h>
#include <sys/mman.h>

#include <numeric>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/archive_sort.h"
#include "archives/element_memory.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "bench_common.h"
#include "core/messages.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

using namespace archives;
using bench::Clock;

namespace {

// Milliseconds to map `bytes` of new memory as the element blocks are (large pages asked for), read the
// file at `path` into it in blocks of 1 MB (as far as it holds) and write every page past the file once;
// the memory is then given back (not timed).
double ReadIntoNewMemory(const std::string& path, size_t bytes) {
    const size_t page = 4096;
    bytes = std::max<size_t>((bytes + page - 1) / page * page, page);
    const auto from = Clock::now();
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return -1;
    (void)madvise(memory, bytes, MADV_HUGEPAGE);
    auto* bytesOf = static_cast<char*>(memory);
    size_t at = 0;
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        for (ssize_t n; at < bytes && (n = ::read(fd, bytesOf + at, std::min<size_t>(bytes - at, size_t(1) << 20))) > 0;)
            at += size_t(n);
        ::close(fd);
    }
    for (at = (at + page - 1) / page * page; at < bytes; at += page) static_cast<volatile char*>(memory)[at] = 1;
    const double ms = bench::Ms(Clock::now() - from);
    munmap(memory, bytes);
    return ms;
}

// Gives the loaded archive's memory back to the system: the next load fills new memory, as at the
// program's start (the element blocks given back are otherwise kept for the next load, and the heap's
// spare room would count as the archive's).
void GiveBackArchiveMemory(RecArchivio& archive) {
    FreeArchiveElements(archive);
    malloc_trim(0);
    TrimElementMemory();
}

// The baseline of a sort: the key of every element made as the sort makes it, and a stable sort of
// the elements' places by those keys, in memory. Milliseconds.
double SortInMemory(const RecArchivio& archive, int field, bool ascending) {
    const auto from = Clock::now();
    std::vector<std::string> keys;
    keys.reserve(size_t(archive.NUM_EL_ARCH));
    for (PuntElem e = archive.PE; e; e = e->Psucc) keys.push_back(MakeArchiveSortKey(archive, e->STR_ELEM.s, field, field));
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    asm volatile("" : : "r"(order.data()) : "memory");  // the order is not optimised away
    const double ms = bench::Ms(Clock::now() - from);
    return ms;
}

// The safety copies of the record file that do not exist yet: a save of the run makes them.
std::vector<std::string> MissingSafetyCopies(const std::string& recordPath) {
    std::vector<std::string> missing;
    const std::string stem = recordPath.substr(0, recordPath.rfind('.') + 1);
    for (const char* extension : RecordSafetyCopyExtensions)
        if (!platform::FileExists(platform::FindPathCaseInsensitive(stem + extension))) missing.push_back(stem + extension);
    return missing;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string base = bench::BaseFolderArgument(argc, argv, 1);
    if (!bench::HasClientsAndArticles(base)) return 1;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    RecArchivio& clients = *ClientsArchive;
    const std::string path = platform::FindPathCaseInsensitive(GetArchiveRecordFilePath(clients));
    const long long fileSize = platform::FileSize(path);
    const int elements = clients.NUM_EL_ARCH;
    GiveBackArchiveMemory(clients);

    std::vector<char> buffer(size_t(1) << 20);
    size_t bytes = 0;
    // The first load of the process, as at the program's start: all of its memory is new to it.
    const size_t residentBefore = bench::ResidentBytes();
    const auto firstFrom = Clock::now();
    bool loaded = LoadArchive(clients, clients.NOME_ARCH7, false, true);
    std::vector<double> firstLoads{bench::Ms(Clock::now() - firstFrom)}, firstReads;
    const size_t residentAfter = bench::ResidentBytes();
    const size_t archiveBytes = residentAfter > residentBefore ? residentAfter - residentBefore : 0;
    // Then first reads into new memory and first loads in turn, the side that goes first changing every
    // round (the process's first load went first in the first round), each from the archive's memory given
    // back.
    for (int round = 0; round < rounds; ++round) {
        for (int side = round == 0 ? 1 : 0; side < 2; ++side) {
            GiveBackArchiveMemory(clients);
            if ((side + round) % 2 == 1) {
                firstReads.push_back(ReadIntoNewMemory(path, archiveBytes));
            } else {
                const auto from = Clock::now();
                loaded = LoadArchive(clients, clients.NOME_ARCH7, false, true) && loaded;
                firstLoads.push_back(bench::Ms(Clock::now() - from));
            }
        }
    }
    if (!clients.PE) loaded = LoadArchive(clients, clients.NOME_ARCH7, false, true) && loaded;

    // The loads again and the baseline in turn, then the peer.
    std::vector<double> raws, loads;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const auto from = Clock::now();
            if ((side + round) % 2 == 0)
                bytes = bench::StreamingRead(path, buffer);
            else
                loaded = LoadArchive(clients, clients.NOME_ARCH7, false, true) && loaded;
            ((side + round) % 2 == 0 ? raws : loads).push_back(bench::Ms(Clock::now() - from));
        }
    }
    const bench::Timing raw{bench::Median(raws), *std::min_element(raws.begin(), raws.end()),
                            *std::max_element(raws.begin(), raws.end())};
    const bench::Timing load{bench::Median(loads), *std::min_element(loads.begin(), loads.end()),
                             *std::max_element(loads.begin(), loads.end())};
    const bench::Timing peer = bench::Time(rounds, [&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start("cat", {QString::fromStdString(path)});
        cat.waitForFinished(-1);
    });
    const bench::Timing empty = bench::Time(rounds, [&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start("cat", {"/dev/null"});
        cat.waitForFinished(-1);
    });
    const double first = bench::Median(firstLoads), firstRead = bench::Median(firstReads);
    const bool firstMet = first <= 2 * firstRead;

    // The sort every start makes when the archive is kept sorted: by the code field, the order the
    // elements already have, so nothing is rewritten.
    clients.DAT.TP_ORDINA_AUTO = 1;
    clients.DAT.N1CAMPO_ORDINA = clients.DAT.N2CAMPO_ORDINA = MapPredefinedField(clients, 8);
    const bench::Timing sort = bench::Time(std::min(rounds, 3), [&] { SortArchiveAtStart(clients); });

    // The sort out of order, by name and by code in turn, in its two parts: the order in memory, then
    // the rewrite and the reload; between them the rewrite and reload of the archive as it is.
    const int nameField = MapPredefinedField(clients, 1), codeField = MapPredefinedField(clients, 8);
    const std::vector<std::string> madeByTheRun = MissingSafetyCopies(path);
    auto rewriteAndReload = [&] {
        const auto from = Clock::now();
        loaded = SaveArchive(clients) && LoadArchive(clients, clients.NOME_ARCH7, false, true) && loaded;
        const double ms = bench::Ms(Clock::now() - from);
        for (const std::string& copy : madeByTheRun) (void)platform::RemoveFile(platform::FindPathCaseInsensitive(copy));
        return ms;
    };
    struct SortRuns {
        const char* name;
        int field;
        std::vector<double> baseline, order, rewrite;
        long long comparisons = 0;
    };
    SortRuns sorts[] = {{"by name", nameField, {}, {}, {}}, {"by code", codeField, {}, {}, {}}};
    std::vector<double> rewriteAsItIs;
    for (int round = 0; round < std::min(rounds, 3); ++round) {
        for (SortRuns& s : sorts) {
            s.baseline.push_back(SortInMemory(clients, s.field, true));
            bool moved = false;
            s.order.push_back(bench::Time(1, [&] { moved = SortArchiveElements(clients, s.field, s.field, true); }).median);
            s.comparisons = ArchiveSortComparisons;
            loaded = loaded && moved;
            s.rewrite.push_back(rewriteAndReload());
            if (&s == &sorts[0]) rewriteAsItIs.push_back(rewriteAndReload());
        }
    }
    loaded = loaded && clients.NUM_EL_ARCH == elements;

    const double perElement = 1000.0 / elements;  // ms -> us per element
    std::printf("clients archive: %d elements, file %.1f MB (%d bytes a record, text %zu characters)\n", elements,
                fileSize / 1e6, GetRecordSize(clients.TP_ARC), clients.PE ? clients.PE->STR_ELEM.s.size() : size_t(0));
    std::printf("%-46s %8.1f ms  %6.3f us/element\n", "baseline: streaming read, one 1 MB buffer", raw.median,
                raw.median * perElement);
    std::printf("%-46s %8.1f ms  %6.3f us/element  (start of cat alone %.1f ms)\n", "peer: cat into /dev/null",
                peer.median, peer.median * perElement, empty.median);
    std::printf("%-46s %8.1f ms  %6.3f us/element  %.2f x the baseline  (%s)\n", "LoadArchive", load.median,
                load.median * perElement, load.median / raw.median, loaded ? "ok" : "FAILED");
    std::printf("%-46s %8.1f ms  %6.3f us/element  (%zu rounds)\n", "baseline: read into new memory of its size",
                firstRead, firstRead * perElement, firstReads.size());
    std::printf("%-46s %8.1f ms  %6.3f us/element  %.2f x its baseline; goal 2: %s  (%zu rounds; the process's "
                "first %.1f ms)\n",
                "LoadArchive into new memory", first, first * perElement, first / firstRead, firstMet ? "met" : "MISSED",
                firstLoads.size(), firstLoads.front());
    std::printf("%-46s %8.1f MB  %.2f x the file\n", "memory of the loaded archive (resident)",
                bench::Mb(residentAfter - residentBefore), double(residentAfter - residentBefore) / double(fileSize));
    std::printf("%-46s %8.2f ms  %6.3f us/element\n", "sort at start, order already right", sort.median,
                sort.median * perElement);
    const double asItIs = bench::Median(rewriteAsItIs);
    std::printf("sort of the archive out of order, as SortArchive makes it (%zu rounds):\n", rewriteAsItIs.size());
    for (const SortRuns& s : sorts) {
        const double base = bench::Median(s.baseline), order = bench::Median(s.order), rewrite = bench::Median(s.rewrite);
        std::printf("  %-44s %8.1f ms  %6.3f us/element\n", (std::string("baseline: keys + std::stable_sort, ") + s.name).c_str(),
                    base, base * perElement);
        std::printf("  %-44s %8.1f ms  %6.3f us/element  %.2f x the baseline  (%.1f comparisons/element)\n",
                    (std::string("the order in memory, ") + s.name).c_str(), order, order * perElement, order / base,
                    double(s.comparisons) / elements);
        std::printf("  %-44s %8.1f ms  %6.3f us/element\n", "  then file rewritten, archive reloaded", rewrite,
                    rewrite * perElement);
        std::printf("  %-44s %8.1f ms  %6.3f us/element  %.2f x (the baseline + the rewrite and reload as it is)\n",
                    (std::string("SortArchive ") + s.name + " in all").c_str(), order + rewrite,
                    (order + rewrite) * perElement, (order + rewrite) / (base + asItIs));
    }
    std::printf("  %-44s %8.1f ms  %6.3f us/element\n", "rewrite + reload of the archive as it is", asItIs,
                asItIs * perElement);
    (void)bytes;
    core::SetMessageBackend(nullptr);
    return loaded && firstMet ? 0 : 1;
}
