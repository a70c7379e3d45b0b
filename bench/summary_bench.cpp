// The document summary of this year's invoices in a data folder made by make_bench_data (10,000
// invoices of 20 lines among ten years). Measures, on the warm files:
//   - the baseline: the key file and the header file read whole (streaming, one reused buffer);
//   - the engine: collecting the key records, reading and filtering the headers, writing the rows and
//     the totals, as the summary does before its window shows;
//   - the window: the same plus the parameters confirmed and the summary window filled, shown and
//     painted (offscreen), i.e. what the user waits for between "OK" and the list; and apart, the
//     whole round with the window closed and freed again.
// Usage: summary_bench <data folder> [rounds 5]
#include <QApplication>
#include <QTableWidget>
#include <QDate>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/dates.h"
#include "core/folders.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_list.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_summary.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_riepil.h"
#include "platform/file_find.h"
#include "bench_common.h"
#include "core/messages.h"

using namespace documents;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The baseline: the key file and the header file read whole, streaming, into one reused buffer.
size_t ReadKeyAndHeaderFiles() {
    static std::vector<char> buffer(size_t(1) << 20);
    return bench::StreamingRead(platform::FindPathCaseInsensitive(DocArchivePath("KEY", false)), buffer) +
           bench::StreamingRead(platform::FindPathCaseInsensitive(DocArchivePath("TST", false)), buffer);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string base = bench::BaseFolderArgument(argc, argv, 1);
    if (!bench::HasClientsAndArticles(base)) return 1;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    const int year = QDate::currentDate().year();
    CurrentDocumentType = 1;
    StartYear = CurrentDocumentYear = year;
    SetCurrentSeries(0);
    LoadCurrentDocParams();

    // Warm the files once, then the median of the runs of each measure.
    ReadKeyAndHeaderFiles();
    std::vector<double> baseline, engine, window, collect, fill, shown;
    size_t bytes = 0;
    int rows = 0, gridRows = 0;
    for (int run = 0; run < rounds; ++run) {
        const auto a = Clock::now();
        bytes = ReadKeyAndHeaderFiles();
        const auto b = Clock::now();
        SummaryParameters p;
        p.firstYear = p.lastYear = year;
        p.seriesLetters = "A";
        DocumentSummary summary(1, SummaryPlainMode, p);
        summary.Collect();
        const auto collected = Clock::now();
        summary.Layout(true);
        summary.Fill();
        const auto filled = Clock::now();
        summary.ComputeTotals();
        rows = summary.RowCount();
        const auto c = Clock::now();
        collect.push_back(Ms(collected - b));
        fill.push_back(Ms(filled - collected));
        double shownMs = 0;
        gridRows = MeasureSummaryWindowOpening(1, p, &shownMs);
        shown.push_back(shownMs);
        const auto d = Clock::now();
        baseline.push_back(Ms(b - a));
        engine.push_back(Ms(c - b));
        window.push_back(Ms(d - c));
    }
    const double count = rows > 0 ? rows : 1;
    const double base_ = bench::Median(baseline), engine_ = bench::Median(engine), window_ = bench::Median(window);
    std::printf("invoice summary of %d on %s, median of %d runs\n", year, base.c_str(), rounds);
    std::printf("%-58s %8.1f ms (%.1f MB), %.2f us per document\n", "baseline, key and header files read", base_,
                double(bytes) / 1e6, base_ * 1000 / count);
    std::printf("%-58s %8.1f ms for %d rows, %.2f us per document, %.1f x the baseline\n",
                "summary engine (collect, headers, rows, totals)", engine_, rows, engine_ * 1000 / count,
                engine_ / base_);
    std::printf("  of which collecting the key records %.1f ms, reading the headers and writing the rows %.1f ms\n",
                bench::Median(collect), bench::Median(fill));
    const double shown_ = bench::Median(shown);
    std::printf("%-58s %8.1f ms for %d grid rows, %.2f us per document, %.1f x the baseline\n",
                "summary window opened, filled and painted (the user waits)", shown_, gridRows,
                shown_ * 1000 / count, shown_ / base_);
    std::printf("%-58s %8.1f ms\n", "  the same round with the window closed and freed", window_);
    core::SetMessageBackend(nullptr);
    return 0;
}
