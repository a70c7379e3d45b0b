// The search window on the clients archive of a data folder made by make_bench_data (the installed
// 61-field layout, 100,000 or 1,000,000 elements): "che contengono" over every field, run from the window's
// "Ricerca su archivio" on the window as shown, timed until the window is drawn with the rows found, against
// a plain scan of the same record texts in memory for the same text (memmem counting where it occurs, case
// as the records hold it: the least a search over every byte costs) plus the drawing of one screen of the
// grid. The window's goal: each search within 2x the scan plus the first screen's drawing, its memory at the
// peak within 1.5x the process's with the archive in memory (the archive's own share of it told apart).
// The value is typed upper-case, as the window's value box turns it, and searched with the archive's
// own "letters and digits only" option, as the window searches.
// The window's first search of each value is shown apart from the repeated ones (the window is opened
// once, so a value listing more rows than one before it grows the grid then). "Via" lists most clients.
// Also the engine's search alone, the window's opening (its first 3,000 elements listed), and the
// conditions on one field that compare whole values, with and without the option.
// Usage: search_bench <data folder> [rounds 7]
#include <QApplication>
#include <QComboBox>
#include <QTableView>

#include <cstring>

#include "archives/archive_load.h"
#include "archives/search.h"
#include "archives/ui/tform_ricer.h"
#include "bench_common.h"
#include "core/messages.h"
#include "core/text_lists.h"
#include "core/ui/text_grid.h"

using namespace archives;
using bench::Clock;
using bench::Ms;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string base = bench::BaseFolderArgument(argc, argv, 1);
    if (!bench::HasClientsAndArticles(base)) return 1;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    const size_t before = bench::ResidentBytes();
    bench::OpenProgramDataIn(base);
    RecArchivio& clients = *ClientsArchive;
    // What the process holds with the archive in memory, and the archive's share of it.
    const size_t loaded = bench::ResidentBytes();
    const int elements = CountElements(clients.PE);

    std::string all;
    for (PuntElem e = clients.PE; e; e = e->Psucc) all.append(std::string_view(e->STR_ELEM.s));

    struct Case {
        const char* label;
        const char* value;
    };
    const Case cases[] = {{"one client (e-mail)", "info4242@"},
                          {"a surname", "Caruso"},
                          {"a town", "Bolzano"},
                          {"most clients (street)", "Via"},
                          {"nothing found", "Zzyzx"}};
    const bool lettersAndDigitsOnly = clients.DAT.RicSoloLettNumAttOk;
    std::printf("search with \"letters and digits only\" %s (the archive's option)\n", lettersAndDigitsOnly ? "on" : "off");
    std::printf("clients archive: %d elements, record texts %.1f MB\n", elements, all.size() / 1e6);
    std::printf("resident: %.0f MB with the archive in memory (%.0f MB of it the archive's)\n", bench::Mb(loaded),
                bench::Mb(loaded - std::min(loaded, before)));
    bool met = true;
    double opening = 0;
    bool first = true;
    for (const Case& c : cases) {
        const std::string typed = QString::fromLatin1(c.value).toUpper().toStdString();
        const size_t length = std::strlen(c.value);
        size_t occurrences = 0;
        // The baseline's rounds alternate with the window's (below), so that a change of the machine's load
        // falls on both sides alike.
        std::vector<double> scans;
        const auto scan = [&] {
            const auto from = Clock::now();
            size_t n = 0;
            for (const char* at = all.data(), *end = all.data() + all.size();;) {
                const void* found = memmem(at, size_t(end - at), c.value, length);
                if (!found) break;
                ++n;
                at = static_cast<const char*>(found) + length;
            }
            occurrences = n;
            scans.push_back(Ms(Clock::now() - from));
        };
        int hits = 0;
        SearchOptions options;
        options.lettersAndDigitsOnly = lettersAndDigitsOnly;
        const bench::Timing engine = bench::Time(rounds, [&] {
            hits = RunSearchRows(clients, {SearchCriterion{0, 1, typed}}, true, options);
        });
        std::vector<double> window, drawing;
        double firstInWindow = 0;  // the window's first search of this value
        int rows = 0;
        size_t peak = 0;
        Clock::time_point from;
        SetSearchWindowTestDriver([&](TFormRicer& w) {
            if (first) opening = Ms(Clock::now() - from);
            // Shown, so that each search draws the grid's screen as the user sees it.
            w.resize(1000, 700);
            w.show();
            QApplication::processEvents();
            w.FieldBoxes[0]->setCurrentIndex(0);
            w.ConditionBoxes[0]->setCurrentIndex(1);
            w.ValueBoxes[0]->setCurrentText(QString::fromStdString(typed));
            const testing_support::PeakMemory memory;
            for (int r = 0; r <= rounds; ++r) {
                if (r % 2 == 1) scan();
                const auto from = Clock::now();
                w.SearchWholeArchive();
                QApplication::processEvents();  // the window drawn with the rows found
                if (r == 0) firstInWindow = Ms(Clock::now() - from);
                else window.push_back(Ms(Clock::now() - from));
                if (r % 2 == 0 && r > 0) scan();
            }
            peak = memory.Growth();
            // The window's screen with the rows found drawn again, whole.
            for (int r = 0; r < rounds; ++r) {
                const auto from = Clock::now();
                w.repaint();
                drawing.push_back(Ms(Clock::now() - from));
            }
            rows = w.Hits();
            w.hide();
        });
        from = Clock::now();
        SearchArchive(clients, "Clienti", false, true, false);
        first = false;
        const bench::Timing scanned{bench::Median(scans), 0, 0};
        const double screen = bench::Median(drawing), goal = 2 * scanned.median + screen;
        const double ratio = double(loaded + peak) / double(loaded);
        const bool fast = bench::Median(window) <= goal && firstInWindow <= goal, small = ratio <= 1.5;
        met = met && fast && small;
        std::printf("\"%s\" (%s): %d found, %d rows\n", typed.c_str(), c.label, hits, rows);
        std::printf("  %-44s %8.2f ms  %6.3f us/element  (\"%s\" occurs %zu times)\n",
                    "baseline: memmem over the record texts", scanned.median, scanned.median * 1000 / elements, c.value,
                    occurrences);
        std::printf("  %-44s %8.2f ms  %6.3f us/element  %.1f x the baseline\n", "engine search", engine.median,
                    engine.median * 1000 / elements, engine.median / scanned.median);
        std::printf("  %-44s %8.2f ms  %6.3f us/element  %.1f x the baseline\n",
                    "window: search, rows listed and drawn", bench::Median(window),
                    bench::Median(window) * 1000 / elements, bench::Median(window) / scanned.median);
        std::printf("  %-44s %8.2f ms  %6.3f us/element  %.1f x the baseline\n", "  its first time in the window",
                    firstInWindow, firstInWindow * 1000 / elements, firstInWindow / scanned.median);
        std::printf("  %-44s %8.2f ms\n", "the window's screen drawn", screen);
        std::printf("  %-44s %8.2f ms  %s\n", "goal: 2 x baseline + the screen", goal, fast ? "met" : "MISSED");
        std::printf("  %-44s %8.1f MB  peak %.2f x the resident with the archive  %s\n",
                    "memory the searches added at their peak", bench::Mb(peak), ratio, small ? "met" : "MISSED");
    }
    // One field: conditions that compare the whole reduced value (not "contains"), each element's
    // field reduced as the typed value is, with the option on and off. The baseline walks the same
    // list and compares the field's first bytes with the value as typed.
    int namePosition = 0;
    for (int p = 1; p <= clients.AritaAtt2_0Ana1Ric[1] && !namePosition; ++p)
        if (SearchFieldOfPosition(clients, p) == 1) namePosition = p;
    const INF_CAMPI& nameField = clients.DatiCampi[1];
    // Whole values are taken from the archive: two clients' names as stored.
    std::vector<std::string> stored;
    for (PuntElem e = clients.PE; e && stored.size() < 2; e = e->Psucc) {
        const int n = e->CodiceInt;
        if (n == 4242 || n == 17)
            stored.push_back(
                core::TrimBlanks(std::string_view(e->STR_ELEM.s)
                                     .substr(size_t(nameField.InizioCampo - 1), size_t(nameField.LunghCampo))));
    }
    if (stored.size() < 2) stored.resize(2, "Rossi S.r.l. 1");
    struct FieldCase {
        const char* label;
        int condition;
        std::string value;
    };
    const FieldCase fieldCases[] = {{"che iniziano con", 0, "Rossi S.r.l."},
                                    {"=   uguali a", 2, stored[0]},
                                    {"#   diversi da", 3, stored[0]},
                                    {"contenuti nella lista", 9, stored[0] + "," + stored[1]}};
    std::printf("one field (\"%s\", search position %d):\n", nameField.NomeCampo.c_str(), namePosition);
    for (const FieldCase& c : fieldCases) {
        const size_t length = c.value.size();
        int compared = 0;
        const bench::Timing scan = bench::Time(rounds, [&] {
            int n = 0;
            for (PuntElem e = clients.PE; e; e = e->Psucc) {
                const std::string& record = e->STR_ELEM.s;
                const size_t start = size_t(nameField.InizioCampo - 1);
                n += record.size() >= start + length && std::memcmp(record.data() + start, c.value.data(), length) == 0;
            }
            compared = n;
        });
        std::printf("  %-24s \"%s\"\n    %-40s %8.2f ms  %6.3f us/element  (%d equal)\n", c.label, c.value.c_str(),
                    "baseline: memcmp of the field", scan.median, scan.median * 1000 / elements, compared);
        const std::string typed = QString::fromLatin1(c.value.c_str()).toUpper().toStdString();
        for (const bool reduced : {true, false}) {
            SearchOptions options;
            options.lettersAndDigitsOnly = reduced;
            int hits = 0;
            const bench::Timing engine = bench::Time(rounds, [&] {
                hits = RunSearchRows(clients, {SearchCriterion{namePosition, c.condition, typed}}, true, options);
            });
            std::printf(
                "    engine, letters and digits only %-8s %8.2f ms  %6.3f us/element  %.1f x the baseline"
                "  (%d found)\n",
                reduced ? "on" : "off", engine.median, engine.median * 1000 / elements, engine.median / scan.median,
                hits);
        }
    }
    std::printf("window opened with its first rows listed: %.1f ms\n", opening);
    std::printf("the window's goals (time and memory): %s\n", met ? "met" : "MISSED");
    SetSearchWindowTestDriver(nullptr);
    core::SetMessageBackend(nullptr);
    return met ? 0 : 1;
}
