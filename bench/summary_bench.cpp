// The document summary of N invoices of 20 lines, written through the document store as the editing
// session writes them (realistic headers: names, addresses, VAT numbers, due dates, questions).
// Measures, on the warm files:
//   - the baseline: reading the key file and every header record, nothing decoded;
//   - the engine: collecting the key records, reading and filtering the headers, writing the rows and
//     the totals, as the summary does before its window shows;
//   - the window: the same plus the parameters confirmed and the summary window filled and shown
//     (offscreen), i.e. what the user waits for between "OK" and the list.
// Usage: summary_bench [count]   (default 10000). Works in a temporary folder it removes afterwards.
#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>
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

using namespace documents;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const char* const kNames[] = {"Rossi Mario S.r.l.", "Bianchi & Figli S.n.c.", "Verdi Costruzioni S.p.A.",
                              "Studio Associato Neri", "Gialli Giuseppe", "Comune di Castelnuovo"};

void WriteInvoices(int count) {
    for (int n = 1; n <= count; ++n) {
        CurrentDocumentNumber = n;
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        FreeDocumentLines();
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        CurrentDocumentKey.PartyCode = CurrentRecipientCode = n % 300 + 1;
        h.NOMECLIFATT = CurrentRecipientCode;
        h.NUM_FATT = n;
        h.DGG = uint16_t(1 + n % 28);
        h.DMM = uint16_t(1 + (n * 12 / (count + 1)));
        h.DAA = 2018;
        h.DestFattNom1 = std::string(kNames[n % 6]) + " " + std::to_string(n % 300);
        h.DestFattInd = "Via Giuseppe Garibaldi, " + std::to_string(n % 200);
        h.DestFattCit = "Castelnuovo di Sotto";
        h.Prov = "RE";
        h.Cap = "42024";
        h.PartitaIva = "0123456789" + std::to_string(n % 10);
        h.TipoIncasso = "Bonifico bancario 30 gg d.f.";
        h.sScadDoc = "2|28/02/2018|1.200,00|31/03/2018|1.200,00|";
        h.NotaCreditoOk = n % 50 == 0;
        h.FatturaPaOk = n % 3 == 0;
        h.StampatoDoc3 = uint8_t(n % 8);
        for (int q = 0; q < 5; ++q) h.DOMANDE3[size_t(q)] = "Domanda " + std::to_string(q + 1);
        for (int q = 0; q < 5; ++q) h.RISPOSTE3[size_t(q)] = "Risposta " + std::to_string(q + 1);
        for (int i = 0; i < 20; ++i) {
            Rec_DettFatt2v l;
            l.CODART = "ART" + std::to_string((n + i) % 500);
            l.DSCR = "Articolo di prova numero " + std::to_string(i) + " con descrizione lunga";
            l.UM3 = "PZ";
            l.QTA1 = i + 1;
            l.PRZ = 10.5 + i;
            l.IVA3 = i % 4 == 0 ? 10 : 22;
            AppendNewDocumentLine(l);
        }
        RecalculateDocumentTotals();
        if (!SaveDocument(true)) {
            std::fprintf(stderr, "save failed at %d\n", n);
            std::exit(1);
        }
    }
}

// Reads every key record and every header record, nothing decoded.
size_t ReadKeyAndHeaderFiles() {
    RecordFile keys(KeyRecordSize), headers(HeaderRecordSize);
    size_t bytes = 0;
    if (keys.OpenRead(DocArchivePath("KEY", false))) {
        std::vector<uint8_t> buffer(size_t(keys.Count()) * KeyRecordSize);
        if (keys.ReadMany(0, keys.Count(), buffer.data())) bytes += buffer.size();
    }
    if (headers.OpenRead(DocArchivePath("TST", false))) {
        std::vector<uint8_t> buffer(HeaderRecordSize);
        for (int32_t r = 0; r < headers.Count(); ++r)
            if (headers.Read(r, buffer.data())) bytes += buffer.size();
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    core::BaseFolder = base;
    core::DataFolder = base + "Dati/";
    core::SysFolder = base + "Dati/Sys/";
    core::OtherFolder = base + "Altri/";
    core::TempFolder = base + "Altri/Tmp/";
    core::SetDefaultSubfolders(".Archivi");
    platform::MakeFolder(core::SysFolder);
    platform::MakeFolder(core::TempFolder);
    core::SetDefaultSystemSettings();
    CurrentDocumentType = 1;
    StartYear = CurrentDocumentYear = 2018;
    SetCurrentSeries(0);
    platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
    LoadCurrentDocParams();

    const auto t0 = Clock::now();
    WriteInvoices(count);
    const auto t1 = Clock::now();
    std::printf("wrote %d invoices of 20 lines in %.0f ms\n", count, Ms(t1 - t0));

    // Warm the files once, then take the best of three runs of each measure.
    ReadKeyAndHeaderFiles();
    double baseline = 1e9, engine = 1e9, window = 1e9, collect = 1e9, fill = 1e9;
    size_t bytes = 0;
    int rows = 0, gridRows = 0;
    for (int run = 0; run < 3; ++run) {
        const auto a = Clock::now();
        bytes = ReadKeyAndHeaderFiles();
        const auto b = Clock::now();
        SummaryParameters p;
        p.firstYear = p.lastYear = 2018;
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
        collect = std::min(collect, Ms(collected - b));
        fill = std::min(fill, Ms(filled - collected));
        gridRows = MeasureSummaryWindowOpening(1, p);
        const auto d = Clock::now();
        baseline = std::min(baseline, Ms(b - a));
        engine = std::min(engine, Ms(c - b));
        window = std::min(window, Ms(d - c));
    }
    std::printf("baseline, key and header files read: %.1f ms (%.1f MB), %.2f us per document\n", baseline,
                double(bytes) / 1e6, baseline * 1000 / count);
    std::printf("summary engine (collect, headers, rows, totals): %.1f ms for %d rows, %.2f us per document, "
                "%.1f x the baseline\n",
                engine, rows, engine * 1000 / count, engine / baseline);
    std::printf("  of which collecting the key records %.1f ms, reading the headers and writing the rows %.1f ms\n",
                collect, fill);
    std::printf("summary window opened and filled: %.1f ms for %d grid rows, %.2f us per document, "
                "%.1f x the baseline\n",
                window, gridRows, window * 1000 / count, window / baseline);
    return 0;
}
