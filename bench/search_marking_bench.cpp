// Marking the rows of the search window's results by dragging over them, on the clients archive of a
// data folder made by make_bench_data (100,000 elements): lists of 2,645 and 26,569 hits (the first
// clients of the archive taken as hits, as a search that finds them lists them), and a drag from the
// first row to the last marks each one. The baseline is "Seleziona" (every listed row marked at once),
// which writes the same marks; the figure that matters is the cost of a row, which must not grow with
// the list.
// Usage: search_marking_bench <data folder> [rounds 5]
#include <QApplication>
#include <QTableView>

#include "archives/archive_load.h"
#include "archives/search.h"
#include "archives/ui/tform_ricer.h"
#include "bench_common.h"
#include "core/messages.h"

using namespace archives;
using bench::Clock;
using bench::Ms;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string base = bench::BaseFolderArgument(argc, argv, 1);
    if (!bench::HasClientsAndArticles(base)) return 1;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    RecArchivio& clients = *ClientsArchive;
    std::printf("clients archive: %d elements\n", CountElements(clients.PE));

    for (const int listed : {2645, 26569}) {
        std::vector<double> drags, all;
        int rows = 0, marked = 0;
        SetSearchWindowTestDriver([&](TFormRicer& w) {
            int n = 0;
            for (PuntElem e = clients.PE; e; e = e->Psucc) e->ValidoGrd = n++ < listed;
            w.FillGrid(false);
            QApplication::processEvents();
            rows = w.Hits();
            for (int r = 0; r < rounds; ++r) {
                // A drag from the first row to the last marks them all; the next drag unmarks them.
                auto from = Clock::now();
                w.ToggleRange(1, rows);
                QApplication::processEvents();
                drags.push_back(Ms(Clock::now() - from));
                marked = w.MarkedCount();
                w.ToggleRange(1, rows);
                QApplication::processEvents();
                // "Seleziona": every row marked at once, then unmarked.
                from = Clock::now();
                w.MarkOrUnmarkAll();
                QApplication::processEvents();
                all.push_back(Ms(Clock::now() - from));
                w.MarkOrUnmarkAll();
                QApplication::processEvents();
            }
        });
        SearchArchive(clients, "Clienti", false, true, false);
        const double drag = bench::Median(drags), baseline = bench::Median(all);
        std::printf("%d rows listed, %d marked by the drag\n", rows, marked);
        std::printf("  %-40s %9.2f ms  %7.3f us/row\n", "baseline: \"Seleziona\" (all at once)", baseline,
                    baseline * 1000 / rows);
        std::printf("  %-40s %9.2f ms  %7.3f us/row  %.1f x the baseline\n", "drag from the first row to the last",
                    drag, drag * 1000 / rows, drag / baseline);
    }
    SetSearchWindowTestDriver(nullptr);
    core::SetMessageBackend(nullptr);
    return 0;
}
