// Renders invoices of N lines (default 100 and 1,000) through the installation's invoice model to a PDF
// and to the preview, and times each PDF against its baseline in the same round: an empty PDF of as
// many pages, drawn by the same PDF writer and saved the same way (in memory, then a durable whole-file
// save). The two alternate, so that whatever the machine does meanwhile weighs on both alike. Printed
// per size: the median of each, the cost per line, and the ratio of the two medians.
// Usage: print_bench [rounds 10] [lines ...]   (BREVORIA_BENCH_KEEP=<folder> keeps the last PDF and preview)
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "printing/print_targets.h"
#include "printing/render_state.h"
#include "printing/renderer.h"

using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A sales invoice of `lineCount` lines at two VAT rates, with its totals.
void MakeInvoice(int lineCount) {
    documents::ResetCurrentDocument();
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
}

// The baseline: as many empty pages as the invoice took, through the same writer and the same save.
bool WriteEmptyPdf(const std::string& path, int pages) {
    return printing::WritePdfFile(path, false, [pages](QPagedPaintDevice& pdf) {
        QPainter painter(&pdf);
        for (int p = 1; p < pages; ++p) pdf.newPage();
        return painter.end();
    });
}

// The same empty pages written straight to their file by the PDF writer, without the program's durable
// save (no temporary file, no sync): the floor of the PDF writer alone.
bool WriteEmptyPdfUnsaved(const std::string& path, int pages) {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageLayout(printing::TargetPageLayout(false));
    writer.setResolution(printing::kPdfDrawingResolution);
    QPainter painter(&writer);
    for (int p = 1; p < pages; ++p) writer.newPage();
    return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {100, 1000};
    QTemporaryDir dir;
    const QByteArray keep = qgetenv("BREVORIA_BENCH_KEEP");
    const std::string base = keep.isEmpty() ? dir.path().toStdString() + "/"
                                            : QDir(QString::fromLocal8Bit(keep)).absolutePath().toStdString() + "/";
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
    const std::string model = printing::DefaultModelName(printing::DefaultModelKind::Invoice);
    if (!printing::WritePrintModel(core::BuildPath(core::SharedDataFolder, model + ".Pdp"),
                                   printing::BuildDefaultModel(printing::DefaultModelKind::Invoice)))
        return 1;
    printing::PdfOutputFileName = base + "fattura.pdf";
    const std::string emptyPath = base + "vuoto.pdf";

    // The fonts are loaded by the first rendering of the process, which is not timed.
    MakeInvoice(1);
    if (!printing::PrintDocumentWithModel(model, false, true, true) || !WriteEmptyPdf(emptyPath, 1)) return 1;

    std::printf(
        "PDF of an invoice against an empty PDF of as many pages, %d rounds, medians in ms: saved as the "
        "program saves a PDF (in memory, then a durable whole-file save), and written straight to its file\n",
        rounds);
    std::printf("  %6s %6s %9s %9s %8s %13s %9s %8s %10s\n", "lines", "pages", "PDF", "empty", "ratio", "per line",
                "unsaved", "ratio", "preview");
    for (int lineCount : sizes) {
        MakeInvoice(lineCount);
        std::vector<double> pdf, empty, unsaved, preview;
        int pages = 0;
        for (int r = 0; r < rounds; ++r) {
            auto t0 = Clock::now();
            if (!printing::PrintDocumentWithModel(model, false, true, true)) return 1;
            auto t1 = Clock::now();
            pages = printing::RenderedPageCount;
            if (!WriteEmptyPdf(emptyPath, pages)) return 1;
            auto t2 = Clock::now();
            if (!WriteEmptyPdfUnsaved(emptyPath, pages)) return 1;
            auto t3 = Clock::now();
            if (!printing::PrintDocumentWithModel(model, true, false, true)) return 1;
            auto t4 = Clock::now();
            pdf.push_back(Ms(t1 - t0));
            empty.push_back(Ms(t2 - t1));
            unsaved.push_back(Ms(t3 - t2));
            preview.push_back(Ms(t4 - t3));
        }
        const double p = Median(pdf), e = Median(empty), u = Median(unsaved);
        std::printf("  %6d %6d %9.1f %9.1f %7.1fx %10.3f ms %9.1f %7.1fx %10.1f\n", lineCount, pages, p, e, p / e,
                    (p - e) / lineCount, u, p / u, Median(preview));
    }
    if (!keep.isEmpty()) printing::PageBitmap.save(QString::fromStdString(base + "anteprima.png"));
    return 0;
}
