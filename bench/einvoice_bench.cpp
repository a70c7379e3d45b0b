// Builds FatturaPA files as "Crea doc. Xml" does, on a copy of a data folder made by make_bench_data
// (its settings and archives; the documents and the e-invoices are not copied, and nothing is ever
// written into the folder given): the text, the saving, the validation against the schema of version
// 1.2 (parsed once before the timing) and the exchange system's checks, each timed apart.
//   - one invoice of 1,000 lines, built `repeat` times: the median of each step per build, against the
//     floor of its bytes copied once;
//   - "Crea doc. Xml" as the user waits for it (the file name registered, the build, the durable save,
//     the reading back with the schema check, the exchange system's checks, the emission recorded in
//     the life-cycle record), for invoices of 20 and of 1,000 lines: the first in the process (the
//     schema parsed on the way) and warm (median of `repeat`), against the durable save alone of the
//     same bytes (temporary file, write, sync, rename). The e-invoice folder holds, as hard links, the
//     e-invoices of the folder given, so every name is looked up among as many files as the user has;
//   - `batch` invoices of 20 lines, built and written twice in the same run: each file saved durably on
//     its own (its own sync and rename), then all of them through one batch (one sync for all, then the
//     renames and one sync of the folder). Per file: the build, the write, and their ratio.
// Usage: einvoice_bench <data folder> [repeat 21] [batch 1000]
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"
#include "einvoice/docxml_session.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/emission.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/xml_schema.h"
#include "einvoice/xml_text_writer.h"
#include "platform/file_find.h"
#include "bench_invoice.h"
#include "bench_common.h"
#include "platform/whole_file.h"
#include <cstring>

using Clock = std::chrono::steady_clock;

namespace {


// The invoice's number and its file's: a distinct progressive per invoice, so every file stays on disk.
void RenumberInvoice(int number) {
    documents::CurrentDocumentHeader.REC.NUM_FATT = number;
    einvoice::EInvoiceFormData& f = einvoice::EInvoiceForm;
    f.Ed_NumInvio1 = "B" + std::to_string(number);
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string progressive = "B";
    for (int v = number, k = 0; k < 4; ++k, v /= 36) progressive += digits[v % 36];
    f.Ed_ProgrFile1 = progressive;
}

// A sales invoice of `lines` lines at two VAT rates, with its totals and one payment row. (Totalling
// looks the recipient up among the hundred thousand clients: the batches make it once and renumber it.)
void MakeInvoice(int number, int lines) {
    documents::ResetCurrentDocument();
    documents::CurrentDocumentType = 1;
    documents::CurrentDocumentYear = 2018;
    documents::SetCurrentSeries(0);
    auto& h = documents::CurrentDocumentHeader.REC;
    h.NUM_FATT = number;
    h.DGG = 3;
    h.DMM = 4;
    h.DAA = 2018;
    h.DestFattNom1 = "Comune di Esempio";
    h.DestFattInd = "Piazza Grande 1";
    h.Cap = "40100";
    h.DestFattCit = "Bologna";
    h.Prov = "BO";
    h.CodiceFisc = "00743110157";
    documents::CurrentDocumentHeader.Stato2 = 'N';
    AddBenchLines(lines);

    einvoice::EInvoiceFormData& f = einvoice::EInvoiceForm;
    f = einvoice::EInvoiceFormData{};
    f.Ed_CodUf1 = "UFX123";
    f.CheckBox_CodArt5 = true;
    f.CheckBox_24 = true;
    f.StringGrid_242.SetCell(1, 1, "MP05");
    f.StringGrid_242.SetCell(4, 1, "30/04/2018");
    f.StringGrid_242.SetCell(5, 1, core::FormatNumber(12, false, h.TOT_FATTURA));
    f.StringGrid_242.SetCell(7, 1, "IT60X0542811101000000123456");
    RenumberInvoice(number);
}

double Ms(double seconds) { return seconds * 1000; }

// Copies the data folder's small files (settings, layouts, archives of a few megabytes) into `to`:
// the documents and e-invoices of ten years are left out, and the e-invoice folder starts empty.
bool CopySmallFiles(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.nextFileInfo());
        if (info.size() > 200 * 1000 * 1000) continue;
        const QString relative = QDir(from).relativeFilePath(info.filePath());
        if (relative.startsWith("Dati/Archivi/Xml/") || relative.startsWith("Dati/Archivi/FT_")) continue;
        const QString target = to + "/" + relative;
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(info.filePath(), target)) return false;
    }
    return true;
}

// The e-invoices of the folder given, linked into the copy's e-invoice folder; the count linked.
int LinkEInvoices(const QString& from, const QString& to) {
    QDir().mkpath(to + "/Dati/Archivi/Xml");
    int linked = 0;
    QDirIterator it(from + "/Dati/Archivi/Xml", QDir::Files);
    while (it.hasNext()) {
        const QFileInfo info(it.nextFileInfo());
        const QByteArray target = QFile::encodeName(to + "/Dati/Archivi/Xml/" + info.fileName());
        if (::link(QFile::encodeName(info.filePath()).constData(), target.constData()) == 0) ++linked;
    }
    return linked;
}

// "Crea doc. Xml" on the current invoice, as the window's button runs it without its windows.
bool CreateXmlDocument() {
    documents::ARTC* lines = documents::CurrentDocumentLines;
    if (!einvoice::CreateEInvoiceXml(einvoice::EInvoiceForm, lines)) return false;
    return einvoice::RecordEmissionAfterBuild();
}

struct BatchFigures {
    double build = 0, write = 0;  // ms, whole batch
    double commit = 0;            // ms, the part of `write` after the last build (the batch's commit)
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string given = bench::BaseFolderArgument(argc, argv, 1);
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    const int batch = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000;
    if (!bench::HasClientsAndArticles(given)) return 1;
    QTemporaryDir copy(QDir::tempPath() + "/einvoice_bench-XXXXXX");
    if (!copy.isValid() || !CopySmallFiles(QString::fromStdString(given), copy.path())) {
        std::fprintf(stderr, "the data folder could not be copied\n");
        return 1;
    }
    const std::string base = copy.path().toStdString();
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    core::EInvoiceFormatVersion = 2;
    SetBenchCompany();
    const int present = LinkEInvoices(QString::fromStdString(given), copy.path());
    int errors = 0;
    {
        std::printf("\"Crea doc. Xml\" in an e-invoice folder of %d files, per invoice (warm: median of %d)\n",
                    present, repeat);
        int number = 300000;
        bool first = true;
        for (int lines : {20, 1000}) {
            MakeInvoice(number, lines);
            auto create = [&] {
                RenumberInvoice(++number);
                if (!CreateXmlDocument() || einvoice::EInvoiceErrorCount) ++errors;
            };
            const double cold = first ? bench::Time(1, create).median : 0;
            const bench::Timing warm = bench::Time(repeat, create);
            QFile built(QString::fromStdString(einvoice::LastEInvoiceFilePath));
            const std::string text = built.open(QIODevice::ReadOnly) ? built.readAll().toStdString() : std::string();
            const std::string plain = copy.path().toStdString() + "/plain-save.xml";
            const bench::Timing save = bench::Time(repeat, [&] { (void)platform::SaveWholeFile(plain, text); });
            if (first)
                std::printf("  %-46s %8.3f ms  %.1f x its durable save\n", "first in the process, 20 lines", cold,
                            cold / save.median);
            std::printf("  %-46s %8.3f ms  (its bytes saved durably: %.3f ms)  %.1f x\n",
                        (std::string("warm, ") + std::to_string(lines) + " lines, " +
                         std::to_string(text.size() / 1000) + " KB").c_str(),
                        warm.median, save.median, warm.median / save.median);
            first = false;
        }
    }
    std::string schemaError;
    if (!einvoice::LoadEInvoiceSchema(2, &schemaError)) {
        std::fprintf(stderr, "%s\n", schemaError.c_str());
        return 1;
    }
    {
        MakeInvoice(90001, 1000);
        std::vector<double> settings, text, save, schema, checks;
        size_t bytes = 0;
        for (int i = 0; i < repeat; ++i) {
            const std::string path = einvoice::BuildFatturaPaText();
            errors += einvoice::EInvoiceErrorCount;
            const einvoice::EInvoiceBuildTimes& t = einvoice::LastEInvoiceBuildTimes;
            settings.push_back(Ms(t.settings));
            text.push_back(Ms(t.text));
            save.push_back(Ms(t.save));
            schema.push_back(Ms(t.schema));
            checks.push_back(Ms(t.checks));
            // A build that could not save (a full disk) gives no file: its size is not a length.
            const long long size = path.empty() ? -1 : platform::FileSize(path);
            if (size < 0) {
                std::fprintf(stderr, "the e-invoice could not be written (is the disk full?)\n");
                return 1;
            }
            bytes = size_t(size);
        }
        // The floor of the text: its bytes copied once into a buffer.
        std::string from(bytes, ' '), into(bytes, ' ');
        const bench::Timing floor = bench::Time(repeat, [&] {
            std::memcpy(into.data(), from.data(), bytes);
            asm volatile("" : : "r"(into.data()) : "memory");  // the copy is not optimised away
        });
        const double t = bench::Median(text);
        std::printf("FatturaPA file of 1 invoice of 1,000 lines (%.0f KB, %d lines), median of %d builds, per build\n",
                    bytes / 1e3, einvoice::XmlOutputLineCount(), repeat);
        std::printf("  %-46s %8.3f ms\n", "baseline: its bytes copied once", floor.median);
        std::printf("  %-46s %8.3f ms  %.0f x the baseline\n", "text of the file (amounts worked out, written)", t,
                    t / floor.median);
        std::printf("  %-46s %8.3f ms\n", "shared settings read again", bench::Median(settings));
        std::printf("  %-46s %8.3f ms\n", "reading back + schema validation", bench::Median(schema));
        std::printf("  %-46s %8.3f ms\n", "exchange system checks", bench::Median(checks));
        std::printf("  %-46s %8.3f ms\n", "saving (temporary file, one write, sync, rename)", bench::Median(save));
    }
    // Each way builds its own files (distinct names), in the same run on the same folder.
    auto run = [&](bool together, int firstNumber) {
        BatchFigures f;
        platform::WholeFileBatch files;
        MakeInvoice(firstNumber, 20);
        for (int n = 1; n <= batch; ++n) {
            RenumberInvoice(firstNumber + n);
            einvoice::BuildFatturaPaText(together ? &files : nullptr);
            errors += einvoice::EInvoiceErrorCount;
            const einvoice::EInvoiceBuildTimes& t = einvoice::LastEInvoiceBuildTimes;
            f.build += Ms(t.settings + t.text + t.schema + t.checks);
            f.write += Ms(t.save);
        }
        if (together) {
            const auto from = bench::Clock::now();
            const platform::FileResult committed = files.Commit();
            f.commit = bench::Ms(bench::Clock::now() - from);
            f.write += f.commit;
            if (!committed) {
                std::fprintf(stderr, "%s\n", committed.Text().c_str());
                ++errors;
            }
        }
        return f;
    };
    const BatchFigures single = run(false, 100000);
    const BatchFigures together = run(true, 200000);
    std::printf("%d FatturaPA files of invoices of 20 lines, per file (build: settings, text, validation, checks)\n",
                batch);
    for (const auto& [name, f] : {std::pair{"each saved with its own sync", single},
                                  std::pair{"one batch: one sync, renames, folder sync", together}})
        std::printf("  %-44s build %7.3f ms  write %7.3f ms (of which commit %7.3f ms)  write/build %.2f\n",
                    name, f.build / batch, f.write / batch, f.commit / batch, f.write / f.build);
    if (errors) {
        std::fprintf(stderr, "%d build errors, the first ones:\n", errors);
        for (size_t i = 3; i < einvoice::XmlErrorLines.size() && i < 13; ++i)
            std::fprintf(stderr, "  %s\n", einvoice::XmlErrorLines[i].c_str());
    }
    documents::ResetCurrentDocument();
    core::SetMessageBackend(nullptr);
    return errors ? 1 : 0;
}
