// The document summary of this year's invoices, in data folders made by make_bench_data (one size of
// year per folder: each folder is measured in a process of its own, as a start of the program opens
// one data folder). Measures, on the warm files, in turns (the order of the three turns every round):
//   - the baseline: the key file and the header file of the year read whole (streaming, one reused
//     buffer), i.e. the keys and headers of the same documents the summary lists;
//   - the computation: collecting the key records, reading and filtering the headers, writing the rows
//     and the totals, as the summary does before its window shows;
//   - the window: from the parameters confirmed to the summary window made, filled, shown and painted
//     (offscreen), i.e. what the user waits for between "OK" and the list; and apart, the whole round
//     with the window closed and freed again.
// Each side in processor time (user and system of the process) and on the wall clock: the median of
// the rounds, per listed document, and its ratio to the baseline. The first opening of the window in
// the process, the one a user meets once a session (styles, grids and fresh memory met for the first time,
// before anything else of the summary ran, the main window already shown), is timed apart and printed beside
// the repeats. Since a first opening happens once per process, it is also measured in processes of their
// own, in turn with its baseline: the first opening of an empty window of the same kind (the same summary
// over a range of numbers that holds no document), each in a fresh process after the files were read
// and the main window shown. The goal of the first opening is the reading times five plus that empty
// window's first opening.
// Over any goal (the computation's and the window's processor time, the first opening's on both clocks) the exit
// status is 1.
// Usage: summary_bench <data folder> [<data folder> ...] [rounds 7]
// Two sizes of year, for instance: make_bench_data <folder A> 1 20000 5000 2000 and
// make_bench_data <folder B> 2 100000 20000 10000, then summary_bench <folder A> <folder B>.
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_common.h"
#include "core/messages.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_summary.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_riepil.h"
#include "platform/file_find.h"

using namespace documents;
using bench::Clock;
using bench::Ms;

namespace {

// The machine's load average over 1, 5 and 15 minutes, as the system states it: a run's figures are read
// against it (other work on the machine slows both sides unequally).
std::string LoadAverage() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (!file) return "unknown";
    double one = 0, five = 0, fifteen = 0;
    const bool read = std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3;
    std::fclose(file);
    if (!read) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

// The baseline: the key file and the header file read whole, streaming, into one reused buffer.
size_t ReadKeyAndHeaderFiles() {
    static std::vector<char> buffer(size_t(1) << 20);
    return bench::StreamingRead(platform::FindPathCaseInsensitive(DocArchivePath("KEY", false)), buffer) +
           bench::StreamingRead(platform::FindPathCaseInsensitive(DocArchivePath("TST", false)), buffer);
}

// One measure: wall and processor milliseconds of each round.
struct Side {
    std::vector<double> wall, cpu;
    void Add(double wallMs, double cpuMs) {
        wall.push_back(wallMs);
        cpu.push_back(cpuMs);
    }
    double Cpu() const { return bench::Median(cpu); }
    double Wall() const { return bench::Median(wall); }
};

// A point in time on both clocks.
struct Stamp {
    Clock::time_point wall = Clock::now();
    double cpu = bench::ProcessCpuMs();
};
void AddSince(Side& side, const Stamp& from, const Stamp& to = {}) {
    side.Add(Ms(to.wall - from.wall), to.cpu - from.cpu);
}

SummaryParameters YearParameters(int year) {
    SummaryParameters p;
    p.firstYear = p.lastYear = year;
    p.seriesLetters.assign(1, 'A');
    return p;
}

// The program's data opened on the folder, this year's invoices of series A made current; false when
// the folder lacks the archives.
bool OpenYear(const std::string& base, int& year) {
    if (!bench::HasClientsAndArticles(base)) return false;
    bench::OpenProgramDataIn(base);
    year = QDate::currentDate().year();
    CurrentDocumentType = 1;
    StartYear = CurrentDocumentYear = year;
    SetCurrentSeries(0);
    LoadCurrentDocParams();
    return true;
}

// The main window a user opens the summary from, shown: what any start pays for its first window (the
// platform's fonts and style) is not charged to the summary.
void ShowMainWindow(QMainWindow& mainWindow) {
    mainWindow.resize(1000, 700);
    mainWindow.setCentralWidget(new QLabel("Brevoria", &mainWindow));
    mainWindow.show();
    QApplication::processEvents();
}

// One first opening of the window in this process, after the files were read and the main window shown:
// the year's summary, or (`empty`) the same summary over numbers that hold no document. Prints
// "first <cpu ms> <wall ms> <rows>".
int MeasureFirstOpening(const std::string& base, bool empty) {
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    int year = 0;
    if (!OpenYear(base, year)) return 1;
    SummaryParameters parameters = YearParameters(year);
    if (empty) parameters.firstNumber = parameters.lastNumber = 99999998;
    ReadKeyAndHeaderFiles();
    QMainWindow mainWindow;
    ShowMainWindow(mainWindow);
    const Stamp from;
    Stamp painted;
    const int rows = MeasureSummaryWindowOpening(1, parameters, [&painted] { painted = Stamp(); });
    std::printf("first %.3f %.3f %d\n", painted.cpu - from.cpu, Ms(painted.wall - from.wall), rows);
    std::fflush(stdout);
    core::SetMessageBackend(nullptr);
    return 0;
}

// The first opening measured in a fresh process: processor and wall milliseconds; false on failure.
bool FirstOpeningProcess(const std::string& folder, bool empty, double& cpu, double& wall) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--first", QString::fromStdString(folder), empty ? "empty" : "full"});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return false;
    for (const QByteArray& text : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = text.split(' ');
        if (words.size() == 4 && words[0] == "first") {
            cpu = words[1].toDouble();
            wall = words[2].toDouble();
            return true;
        }
    }
    return false;
}

// The measures of one data folder, in this process. Prints the report and, last, one line
// "figures <rows> <baseline cpu> <computation cpu> <window cpu> <baseline wall> <computation wall>
// <window wall>" (milliseconds) for the table of all sizes.
int MeasureFolder(const std::string& base, int rounds) {
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    int year = 0;
    if (!OpenYear(base, year)) return 1;
    const SummaryParameters parameters = YearParameters(year);

    Side baseline, engine, collect, fill, totals, window, round;
    size_t bytes = 0;
    int rows = 0, gridRows = 0;
    auto runBaseline = [&](bool timed) {
        const Stamp from;
        bytes = ReadKeyAndHeaderFiles();
        if (timed) AddSince(baseline, from);
    };
    auto runEngine = [&](bool timed) {
        const Stamp from;
        DocumentSummary summary(1, SummaryPlainMode, parameters);
        // A list that could not be read whole is a broken measure, not a faster one.
        if (!summary.Collect()) std::fprintf(stderr, "the documents could not be collected\n");
        const Stamp collected;
        summary.Layout(true);
        if (!summary.Fill()) std::fprintf(stderr, "the headers could not be read whole\n");
        const Stamp filled;
        if (!summary.ComputeTotals()) std::fprintf(stderr, "the totals could not be read back\n");
        const Stamp done;
        rows = summary.RowCount();
        if (!timed) return;
        AddSince(engine, from, done);
        AddSince(collect, from, collected);
        AddSince(fill, collected, filled);
        AddSince(totals, filled, done);
    };
    Side first;
    auto runWindow = [&](Side& shown) {
        const Stamp from;
        Stamp painted;
        gridRows = MeasureSummaryWindowOpening(1, parameters, [&painted] { painted = Stamp(); });
        AddSince(shown, from, painted);
        if (&shown == &window) AddSince(round, from);
    };
    // The files warm, as a user's second look finds them; then the window's first opening in the process, the
    // one a user meets each session (its styles, grids and the memory of its rows met for the first time),
    // before the engine has run: the window computes its rows itself, opened from the main window.
    runBaseline(false);
    QMainWindow mainWindow;
    ShowMainWindow(mainWindow);
    runWindow(first);
    runEngine(false);
    for (int r = 0; r < rounds; ++r) {
        for (int turn = 0; turn < 3; ++turn) {
            switch ((r + turn) % 3) {
            case 0: runBaseline(true); break;
            case 1: runEngine(true); break;
            default: runWindow(window); break;
            }
        }
    }
    const double count = rows > 0 ? rows : 1;
    auto line = [&](const char* what, const Side& side, bool ratio) {
        std::printf("  %-54s cpu %8.1f ms %7.2f us/doc", what, side.Cpu(), side.Cpu() * 1000 / count);
        if (ratio) std::printf(" %5.1f x", side.Cpu() / baseline.Cpu());
        std::printf(" | wall %8.1f ms", side.Wall());
        if (ratio) std::printf(" %5.1f x", side.Wall() / baseline.Wall());
        std::printf("\n");
    };
    std::printf("invoice summary of %d on %s: %d documents listed (%d grid rows), %.1f MB of keys and headers, "
                "median of %d rounds\n",
                year, base.c_str(), rows, gridRows, bench::Mb(bytes), rounds);
    line("baseline, key and header files read", baseline, false);
    line("computation (collect, headers, rows, totals)", engine, true);
    line("  collecting the key records", collect, true);
    line("  reading the headers and writing the rows", fill, true);
    line("  the totals", totals, true);
    line("window, from OK to the rows painted (the user waits)", window, true);
    line("  the same with the window closed and freed", round, true);
    line("window, its first opening in the process (once a session)", first, true);
    std::printf("figures %d %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", rows, baseline.Cpu(), engine.Cpu(),
                window.Cpu(), first.Cpu(), baseline.Wall(), engine.Wall(), window.Wall(), first.Wall());
    std::fflush(stdout);
    core::SetMessageBackend(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--folder")
        return MeasureFolder(argv[2], std::max(1, std::atoi(argv[3])));
    if (argc == 4 && std::string(argv[1]) == "--first") return MeasureFirstOpening(argv[2], std::string(argv[3]) == "empty");
    std::vector<std::string> folders;
    int rounds = 7;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        bool number = false;
        const int value = argument.toInt(&number);
        if (number && i == argc - 1 && i > 1) rounds = std::max(1, value);
        else folders.push_back(bench::BaseFolderArgument(argc, argv, i));
    }
    if (folders.empty()) bench::BaseFolderArgument(argc, argv, 1);  // says what is needed
    struct Figures {
        int rows = 0;
        double cpu[4] = {}, wall[4] = {};  // baseline, computation, window, the window's first opening
        // Medians of the first openings in fresh processes: the summary's and the empty window's.
        double firstCpu = 0, firstWall = 0, emptyCpu = 0, emptyWall = 0;
    };
    std::vector<Figures> all;
    const std::string loadBefore = LoadAverage();
    for (const std::string& folder : folders) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--folder", QString::fromStdString(folder), QString::number(rounds)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "the measures on %s failed\n", folder.c_str());
            return 1;
        }
        Figures f;
        for (const QByteArray& text : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = text.split(' ');
            if (words.size() == 10 && words[0] == "figures") {
                f.rows = words[1].toInt();
                for (int k = 0; k < 4; ++k) {
                    f.cpu[k] = words[2 + k].toDouble();
                    f.wall[k] = words[6 + k].toDouble();
                }
            } else if (!text.isEmpty()) {
                std::printf("%s\n", text.constData());
            }
        }
        // The first openings, each in a fresh process, the summary's and the empty window's in turn.
        std::vector<double> firstCpu, firstWall, emptyCpu, emptyWall;
        for (int r = 0; r < rounds; ++r) {
            for (int side = 0; side < 2; ++side) {
                const bool empty = (side + r) % 2 == 0;
                double cpu = 0, wall = 0;
                if (!FirstOpeningProcess(folder, empty, cpu, wall)) {
                    std::fprintf(stderr, "the first opening on %s failed\n", folder.c_str());
                    return 1;
                }
                (empty ? emptyCpu : firstCpu).push_back(cpu);
                (empty ? emptyWall : firstWall).push_back(wall);
            }
        }
        f.firstCpu = bench::Median(firstCpu);
        f.firstWall = bench::Median(firstWall);
        f.emptyCpu = bench::Median(emptyCpu);
        f.emptyWall = bench::Median(emptyWall);
        all.push_back(f);
    }
    std::printf("\nper listed document, processor time (wall time in brackets), ratio to the baseline; goal 5\n");
    std::printf("%10s %22s %30s %30s %30s\n", "documents", "baseline us", "computation us (x)", "window us (x)",
                "first window us (x)");
    for (const Figures& f : all) {
        const double n = f.rows > 0 ? f.rows : 1;
        std::printf("%10d %10.2f (%8.2f)", f.rows, f.cpu[0] * 1000 / n, f.wall[0] * 1000 / n);
        for (int k = 1; k < 4; ++k)
            std::printf(" %10.2f (%6.2f) %4.1f x", f.cpu[k] * 1000 / n, f.wall[k] * 1000 / n, f.cpu[k] / f.cpu[0]);
        std::printf("\n");
    }
    std::printf("\nthe first opening in a fresh process (median of %d processes each, in turn with the empty window's);"
                " goal: the reading x 5 + the empty window's first opening\n",
                rounds);
    std::printf("%10s %8s %22s %22s %22s %22s %s\n", "documents", "", "reading ms", "empty window ms", "goal ms",
                "first opening ms", "first / goal");
    bool met = true;
    for (const Figures& f : all) {
        const double goalCpu = 5 * f.cpu[0] + f.emptyCpu, goalWall = 5 * f.wall[0] + f.emptyWall;
        met = met && f.firstCpu <= goalCpu && f.firstWall <= goalWall;
        for (int k = 1; k < 3; ++k) met = met && f.cpu[k] <= 5 * f.cpu[0];
        std::printf("%10d %8s %22.2f %22.2f %22.2f %22.2f %.2f\n", f.rows, "cpu", f.cpu[0], f.emptyCpu, goalCpu,
                    f.firstCpu, f.firstCpu / goalCpu);
        std::printf("%10s %8s %22.2f %22.2f %22.2f %22.2f %.2f\n", "", "wall", f.wall[0], f.emptyWall, goalWall,
                    f.firstWall, f.firstWall / goalWall);
        std::printf("%10s %8s first opening beyond the empty window's: %.2f x the reading (cpu), %.2f x (wall)\n", "",
                    "", (f.firstCpu - f.emptyCpu) / f.cpu[0], (f.firstWall - f.emptyWall) / f.wall[0]);
    }
    std::printf("\nload average (1, 5, 15 minutes): %s at the start, %s at the end\n", loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf("the goals (computation and window within 5 x the reading, the first opening within its goal): %s\n",
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
