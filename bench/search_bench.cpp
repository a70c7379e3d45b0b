// Times criterion searches over a clients archive in memory: "che contengono" over all fields,
// "che iniziano con" on one field and "maggiore di" on a numeric field. Usage: search_bench [elements]
#include <chrono>
#include <cstdio>
#include <string>

#include "archives/archive_load.h"
#include "archives/search.h"
#include "core/text_lists.h"

using namespace archives;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int elements = argc > 1 ? std::atoi(argv[1]) : 100000;
    RecArchivio archive;
    archive.TipoArc7 = AClienti7;
    archive.Arita = 30;
    archive.AritaAtt2_0Ana1Ric = {30, 30};
    int start = 1;
    for (int i = 1; i <= 30; ++i) {
        INF_CAMPI& f = archive.DatiCampi[i];
        f.NomeCampo = "Campo " + std::to_string(i);
        f.LunghCampo = 8 + (i * 7) % 33;
        f.NUMOK = i == 3 ? 1 : 0;
        f.InizioCampo = start;
        start += f.LunghCampo;
        f.CorrDaNumAAtt12_0Ana1Ric = {i, i};
        f.CorrDaAttANum21_0Ana1Ric = {i, i};
    }
    PuntElem last = nullptr;
    for (int n = 0; n < elements; ++n) {
        auto* e = new ELEM;
        for (int i = 1; i <= 30; ++i) {
            const std::string value = i == 3 ? std::to_string(n % 5000) : "VALORE " + std::to_string((n * 31 + i) % 99991);
            e->STR_ELEM.s += core::FitWidthLeft(value, archive.DatiCampi[i].LunghCampo);
        }
        e->Pprec = last;
        (last ? last->Psucc : archive.PE) = e;
        last = e;
    }
    SearchOptions options;
    const struct {
        const char* label;
        SearchCriterion criterion;
    } runs[] = {{"che contengono, tutti i campi", {0, 1, "VALORE 4242"}},
                {"che iniziano con, campo 1", {1, 0, "VALORE 12"}},
                {"maggiore di, campo numerico", {3, 4, "2500"}}};
    for (const auto& run : runs) {
        const auto from = Clock::now();
        const int hits = RunSearchRows(archive, {run.criterion}, true, options);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        std::printf("%-32s %8d elementi  %7.1f ms  %d trovati\n", run.label, elements, ms, hits);
    }
    FreeArchiveElements(archive);
    return 0;
}
