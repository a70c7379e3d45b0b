// Renders an invoice of N lines (default 100) through the installation's invoice model to a PDF and to
// the preview, several times, and prints the time of each kind of rendering.
// Usage: print_bench [lines] [rounds] [keep-folder]   (with a folder, the PDF and preview stay there)
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "archives/archive_model.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "printing/default_models.h"
#include "printing/print_model_file.h"
#include "printing/render_state.h"
#include "printing/renderer.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int lineCount = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    QTemporaryDir dir;
    const std::string base = argc > 3 ? QDir(argv[3]).absolutePath().toStdString() + "/" : dir.path().toStdString() + "/";
    core::SetDefaultSystemSettings();
    core::SetDefaultLastValues();
    core::DataFolder = base + "Dati/";
    core::TempFolder = base;
    core::SetDefaultSubfolders(".Archivi");
    platform::MakeFolder(core::ResolveFolder(core::SharedDataFolder));
    archives::RecArchivio clients, suppliers;
    archives::ClientsArchive = &clients;
    archives::SuppliersArchive = &suppliers;
    core::CompanyHeaderLines[1] = "Ditta Prova S.r.l.";
    core::CompanyHeaderLines[2] = "Via Garibaldi 3 - 40100 Bologna";

    documents::CurrentDocumentType = 1;
    documents::CurrentDocumentYear = 2018;
    documents::SetCurrentSeries(0);
    documents::ResetDocParams();
    documents::ResetDocumentHeader();
    documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;
    h.NUM_FATT = 7;
    h.DGG = 15;
    h.DMM = 3;
    h.DAA = 2018;
    h.NomeDoc = "Fattura";
    h.DestFattNom1 = "Rossi Mario S.r.l.";
    h.DestFattInd = "Via Roma 1";
    for (int i = 1; i <= lineCount; ++i) {
        documents::Rec_DettFatt2v l;
        l.CODART = "ART" + std::to_string(i);
        l.DSCR = "Articolo di prova numero " + std::to_string(i) + (i % 5 == 0 ? " con una descrizione lunga" : "");
        l.QTA1 = i % 7 + 1;
        l.PRZ = 3.25 * (i % 11 + 1);
        l.IVA3 = i % 3 == 0 ? 10 : 22;
        documents::AppendNewDocumentLine(l);
    }
    documents::RecalculateDocumentTotals();
    const std::string model = printing::DefaultModelName(printing::DefaultModelKind::Invoice);
    if (!printing::WritePrintModel(core::BuildPath(core::SharedDataFolder, model + ".Pdp"),
                                   printing::BuildDefaultModel(printing::DefaultModelKind::Invoice)))
        return 1;
    printing::PdfOutputFileName = base + "fattura.pdf";

    auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> pdf, preview;
    int pages = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        if (!printing::PrintDocumentWithModel(model, false, true, true)) return 1;
        auto t1 = Clock::now();
        pages = printing::RenderedPageCount;
        if (!printing::PrintDocumentWithModel(model, true, false, true)) return 1;
        auto t2 = Clock::now();
        pdf.push_back(ms(t1 - t0));
        preview.push_back(ms(t2 - t1));
    }
    // The floor: a PDF of as many empty pages, written by the same PDF writer.
    std::vector<double> empty;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        {
            QPdfWriter writer(QString::fromStdString(base + "vuoto.pdf"));
            QPainter painter(&writer);
            for (int p = 1; p < pages; ++p) writer.newPage();
        }
        empty.push_back(ms(Clock::now() - t0));
    }
    std::sort(empty.begin(), empty.end());
    if (argc > 3) printing::PageBitmap.save(QString::fromStdString(base + "anteprima.png"));
    const double firstPdf = pdf.front();
    std::sort(pdf.begin(), pdf.end());
    std::sort(preview.begin(), preview.end());
    std::printf("invoice of %d lines, %d pages, %d rounds\n", lineCount, pages, rounds);
    std::printf("baseline, an empty PDF of %d pages: median %.1f ms\n", pages, empty[empty.size() / 2]);
    std::printf("PDF: first (fonts loaded) %.1f ms; median %.1f ms (%.2f ms per line, %.1f x the baseline), best %.1f ms, "
                "worst %.1f ms\n",
                firstPdf, pdf[pdf.size() / 2], pdf[pdf.size() / 2] / lineCount, pdf[pdf.size() / 2] / empty[empty.size() / 2],
                pdf.front(), pdf.back());
    std::printf("preview (first page, %d pages estimated): median %.1f ms, best %.1f ms\n",
                printing::PreviewPageCount, preview[preview.size() / 2], preview.front());
    return 0;
}
