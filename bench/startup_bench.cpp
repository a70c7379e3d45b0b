// Start-up of the program on a data folder made by make_bench_data, to the main window shown and
// activated, against the same start of an empty Qt main window (the floor: the process, Qt and a
// window), each run in a process of its own, the same way, `runs` times. Also the memory of the
// running program: right after the start, and once everything the start leaves for later is loaded
// (the archives, read right after the window's first activation, as the program does). And how long
// the main thread at most did not answer between the activation and the archives' end of load: the
// largest gap between two ticks of a 1 ms timer on it (the window neither repaints nor takes input
// during such a gap). Beside the empty window, the same start of an empty window of the program's kind (a
// menu bar, tabs and a status bar with words), timed to its showing done, before any paint: what the fonts
// and the menu bar cost any such window, so that what the program's own start adds over it is seen apart.
// The goal: the main window activated no later than the empty window is shown; over it, the exit status is 1.
// Usage: startup_bench <data folder> [runs 7]
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <cstring>

#include "app/startup.h"
#include "app/tform1.h"
#include "app/wiring.h"
#include "archives/archive_model.h"
#include "bench_common.h"
#include "core/messages.h"

using bench::Clock;
using bench::Ms;

namespace {

struct ChildFigures {
    double shown = 0;      // from the start of main() to the main window's first showing done
    double activated = 0;  // ... to its first activation done
    double process = 0;    // the whole process to the archives loaded, as the parent saw it
    double resident = 0;   // MB right after the activation
    double loaded = 0;     // ... to the archives loaded after it
    double residentAll = 0;  // MB with every archive loaded
    double longestGap = 0;   // ms, the longest the main thread did not answer before the archives were loaded
};

// The moment of the main window's first activation and the memory then; from then on, the longest
// time between two ticks of a 1 ms timer on the main thread.
struct ActivationClock : QObject {
    Clock::time_point at;
    Clock::time_point lastTick;
    Clock::duration longestGap{};
    QTimer ticker;
    double resident = 0;
    bool done = false;
    ActivationClock() {
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [this] { Tick(); });
    }
    void Tick() {
        const auto now = Clock::now();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    }
    void Take() {
        at = lastTick = Clock::now();
        resident = bench::Mb(bench::ResidentBytes());
        done = true;
        ticker.start();
    }
    bool eventFilter(QObject*, QEvent*) override {
        if (!done && !app::MainFirstActivation) Take();
        return false;
    }
};

// One start in this process: prints "shown activated resident loaded residentAll".
int RunChild(const std::string& base, bool empty, bool ofKind, Clock::time_point started) {
    double shown = 0, activated = 0;
    if (empty) {
        QMainWindow window;
        window.resize(1000, 700);
        if (ofKind) {
            // What any window of the program's kind pays before its first showing: a menu bar and tabs with
            // words (the fonts met for the first time, the menu bar's own icon), a status bar.
            window.menuBar()->addMenu("&Clienti")->addAction("Nuovo");
            auto* tabs = new QTabWidget;
            tabs->addTab(new QWidget, "Clienti");
            tabs->addTab(new QWidget, "Fatture");
            window.setCentralWidget(tabs);
            window.statusBar()->addWidget(new QLabel("Pronto"));
        }
        window.show();
        // The window of its kind is timed where the program's showing is done, before the first paint (the
        // program's activation comes later still); the empty window once its first events are handled.
        if (!ofKind) QApplication::processEvents();
        shown = activated = Ms(Clock::now() - started);
        const double resident = bench::Mb(bench::ResidentBytes());
        std::printf("%.3f %.3f %.1f %.3f %.1f 0\n", shown, activated, resident, activated, resident);
        return 0;
    }
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    app::WireModules();
    // The first activation is timed at the first event after it, before that event is handled: the
    // archives' load that the activation leaves to the main loop may run in the same round of events.
    ActivationClock clock;
    QCoreApplication::instance()->installEventFilter(&clock);
    // The start main() makes (the installation's folders set, the archives' load left for after the window).
    auto* window = app::StartProgram(base + "/startup_bench", bench::ShareFolder(), base);
    window->show();
    shown = Ms(Clock::now() - started);
    while (app::MainFirstActivation && !app::QuitRequested) QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!clock.done) clock.Take();
    QCoreApplication::instance()->removeEventFilter(&clock);
    activated = Ms(clock.at - started);
    const double resident = clock.resident;
    // The program loads the archives from its main loop right after the activation.
    while (app::ArchiveLoadPending() && !app::QuitRequested) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double loaded = Ms(Clock::now() - started);
    clock.Tick();
    clock.ticker.stop();
    const double longestGap = Ms(clock.longestGap);
    // Every archive in memory.
    size_t elements = 0;
    for (archives::RecArchivio* a : {archives::ClientsArchive, archives::ArticlesArchive, archives::SuppliersArchive})
        for (archives::PuntElem e = a ? a->PE : nullptr; e; e = e->Psucc) ++elements;
    const double residentAll = bench::Mb(bench::ResidentBytes());
    std::printf("%.3f %.3f %.1f %.3f %.1f %.3f %zu\n", shown, activated, resident, loaded, residentAll, longestGap,
                elements);
    std::fflush(stdout);
    std::_Exit(app::QuitRequested ? 1 : 0);  // the measure ends here: closing is not part of it
}

// The three sides of a round: the program, the empty window, the empty window of the program's kind.
enum class Side { Program, Empty, OfKind };
const char* const kSideSwitch[] = {"--child", "--child-empty", "--child-kind"};

bool RunOne(const QString& self, const std::string& base, Side side, ChildFigures& f) {
    QProcess child;
    QStringList arguments = {kSideSwitch[static_cast<int>(side)], QString::fromStdString(base)};
    const auto from = Clock::now();
    child.start(self, arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "start failed: %s\n", child.readAllStandardError().constData());
        return false;
    }
    f.process = Ms(Clock::now() - from);
    const QByteArray out = child.readAllStandardOutput();
    return std::sscanf(out.constData(), "%lf %lf %lf %lf %lf %lf", &f.shown, &f.activated, &f.resident, &f.loaded,
                       &f.residentAll, &f.longestGap) == 6;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = Clock::now();
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (argc > 2 && std::strncmp(argv[1], "--child", 7) == 0) {
        const bool empty = std::strcmp(argv[1], "--child-empty") == 0, ofKind = std::strcmp(argv[1], "--child-kind") == 0;
        // The program's side starts as main() does, its font configuration read beside the platform's start;
        // the window of its kind is given the same help.
        if (!empty) app::BeginFontConfiguration();
        QApplication application(argc, argv);
        if (ofKind) app::AwaitFontConfiguration();
        return RunChild(argv[2], empty || ofKind, ofKind, started);
    }
    QCoreApplication application(argc, argv);
    const std::string base = bench::BaseFolderArgument(argc, argv, 1);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> shown, activated, process, emptyShown, emptyProcess, kindShown, resident, loaded, residentAll,
        gap;
    ChildFigures f;
    RunOne(self, base, Side::Program, f);  // the first start after making the folder is not an everyday one
    // The sides take turns, and which goes first turns too: a change of the machine's load, or what a start
    // leaves warm for the next one, falls on all alike.
    for (int i = 0; i < 3 * runs; ++i) {
        const Side side = static_cast<Side>((i + i / 3) % 3);
        if (!RunOne(self, base, side, f)) return 1;
        if (side == Side::Empty) {
            emptyShown.push_back(f.activated);
            emptyProcess.push_back(f.process);
            continue;
        }
        if (side == Side::OfKind) {
            kindShown.push_back(f.activated);
            continue;
        }
        shown.push_back(f.shown);
        activated.push_back(f.activated);
        process.push_back(f.process);
        resident.push_back(f.resident);
        loaded.push_back(f.loaded);
        residentAll.push_back(f.residentAll);
        gap.push_back(f.longestGap);
    }
    const double a = bench::Median(activated), e = bench::Median(emptyShown);
    std::printf("start-up on %s (%s platform), median of %d runs\n", base.c_str(), qgetenv("QT_QPA_PLATFORM").constData(),
                runs);
    std::printf("%-52s %8.1f ms\n", "baseline: empty Qt main window shown", e);
    const double k = bench::Median(kindShown);
    std::printf("%-52s %8.1f ms\n", "an empty window of its kind shown (menu, tabs, words)", k);
    std::printf("%-52s %8.1f ms\n", "main window shown (first showing done)", bench::Median(shown));
    std::printf("%-52s %8.1f ms  %.2f x the baseline, %.1f ms more\n", "main window activated (start-up done)", a,
                a / e, a - e);
    std::printf("%-52s %8.1f ms  %.2f x, %.1f ms more\n", "  against the empty window of its kind", a, a / k, a - k);
    std::printf("%-52s %8.1f ms  (empty window: %.1f ms)\n", "whole process to the archives loaded, as launched",
                bench::Median(process), bench::Median(emptyProcess));
    std::printf("%-52s %8.1f ms\n", "archives loaded after it (read in the background)", bench::Median(loaded));
    std::printf("%-52s %8.1f ms  (worst run %.1f ms)\n", "longest main-thread gap, activation to load end",
                bench::Median(gap), *std::max_element(gap.begin(), gap.end()));
    std::printf("%-52s %8.1f MB\n", "resident memory after the start", bench::Median(resident));
    std::printf("%-52s %8.1f MB\n", "resident memory, every archive loaded", bench::Median(residentAll));
    const bool met = a <= e;
    std::printf("goal: the main window activated within 1 x the empty window: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
