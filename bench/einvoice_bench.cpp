// Builds FatturaPA files as "Crea doc. Xml" does, on a copy of a data folder made by make_bench_data
// (its settings and archives; the documents and the e-invoices are not copied, and nothing is ever
// written into the folder given): the text, the saving, the validation against the schema of version
// 1.2 (parsed once before the timing) and the exchange system's checks, each timed apart.
//   - "Crea doc. Xml" as the user waits for it (the file name registered, the build, the durable save,
//     the reading back with the schema check, the exchange system's checks, the emission recorded in
//     the life-cycle record) for an invoice of 20 lines, in e-invoice folders of each size given (files
//     of e-invoice names, hard links of one file): the first in the process (the schema parsed on the
//     way), then warm, the folders taken in turn in every round so that each is timed beside the
//     others; per build, against the durable save alone of the same bytes (temporary file, write, sync,
//     rename) and against the build in the smallest folder. Then an invoice of 1,000 lines, warm, in the
//     largest folder;
//   - one invoice of 1,000 lines, built `repeat` times: the median of each step per build, against the
//     floor of its bytes copied once;
//   - `batch` invoices of 20 lines, built and written twice in the same run: each file saved durably on
//     its own (its own sync and rename), then all of them through one batch (one sync for all, then the
//     renames and one sync of the folder). Per file: the build, the write, and their ratio.
// Usage: einvoice_bench <data folder> [repeat 21] [batch 1000] [folder sizes 1000,5000,20000,50000]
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

// An e-invoice folder of `count` files named as e-invoices ("IT12345670017_F" + four base-36 digits, names
// no build of this benchmark asks for), each a hard link of one small file of the folder's own (a file
// takes a limited number of links): as costly to look through as the folder of as many invoices, and
// made in moments.
std::string MakeEInvoiceFolder(const QString& base, int count) {
    const QString folder = base + "/Dati/Archivi/Xml" + QString::number(count);
    QDir().mkpath(folder);
    const QString sample = base + "/campione" + QString::number(count) + ".xml";
    {
        QFile f(sample);
        if (!f.open(QIODevice::WriteOnly) || f.write("<?xml version=\"1.0\"?><campione/>") <= 0) return {};
    }
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < count; ++i) {
        std::string name = "IT12345670017_F";
        for (int v = i, k = 0; k < 4; ++k, v /= 36) name += digits[v % 36];
        const QByteArray target = QFile::encodeName(folder + "/" + QString::fromStdString(name) + ".xml");
        if (::link(QFile::encodeName(sample).constData(), target.constData()) != 0) return {};
    }
    return folder.toStdString() + "/";
}

// "Crea doc. Xml" on the current invoice, as the window's button runs it without its windows.
bool CreateXmlDocument() {
    documents::ARTC* lines = documents::CurrentDocumentLines;
    if (!einvoice::CreateEInvoiceXml(einvoice::EInvoiceForm, lines, false)) return false;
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
    std::vector<int> sizes;
    for (const QString& size : QString(argc > 4 ? argv[4] : "1000,5000,20000,50000").split(','))
        if (size.toInt() > 0) sizes.push_back(size.toInt());
    std::sort(sizes.begin(), sizes.end());
    if (sizes.empty()) return 2;
    std::vector<std::string> folders;
    for (int size : sizes) {
        folders.push_back(MakeEInvoiceFolder(copy.path(), size));
        if (folders.back().empty()) {
            std::fprintf(stderr, "the e-invoice folder of %d files could not be made\n", size);
            return 1;
        }
    }
    int errors = 0;
    int number = 300000;
    auto create = [&] {
        RenumberInvoice(++number);
        if (!CreateXmlDocument() || einvoice::EInvoiceErrorCount) ++errors;
    };
    {
        MakeInvoice(number, 20);
        core::EInvoiceFolder = folders.front();
        const double cold = bench::Time(1, create).median;
        // Each folder once before the timing, as a user's first build of the session.
        for (const std::string& folder : folders) {
            core::EInvoiceFolder = folder;
            create();
        }
        std::vector<std::vector<double>> builds(sizes.size()), saves(sizes.size());
        const long long listingsBefore = platform::FolderListingScope::ListingsMade();
        for (int r = 0; r < repeat; ++r) {
            for (size_t k = 0; k < sizes.size(); ++k) {
                core::EInvoiceFolder = folders[k];
                builds[k].push_back(bench::Time(1, create).median);
                QFile built(QString::fromStdString(einvoice::LastEInvoiceFilePath));
                const std::string text =
                    built.open(QIODevice::ReadOnly) ? built.readAll().toStdString() : std::string();
                const std::string plain = folders[k] + "plain-save.xml";
                saves[k].push_back(bench::Time(1, [&] { (void)platform::SaveWholeFile(plain, text); }).median);
            }
        }
        const long long listings = platform::FolderListingScope::ListingsMade() - listingsBefore;
        std::printf(
            "\"Crea doc. Xml\", invoice of 20 lines, per build (warm: median of %d, the folders in turn; "
            "%lld folder listings in the %d warm builds)\n",
            repeat, listings, repeat * int(sizes.size()));
        std::printf("  first in the process (folder of %d files): %8.3f ms\n", sizes.front(), cold);
        const double smallest = bench::Median(builds.front());
        for (size_t k = 0; k < sizes.size(); ++k) {
            const double build = bench::Median(builds[k]), save = bench::Median(saves[k]);
            std::printf(
                "  folder of %6d files: build %8.3f ms, %.2f x the build among %d files; its bytes saved "
                "durably %7.3f ms, the build %.1f x that\n",
                sizes[k], build, build / smallest, sizes.front(), save, build / save);
        }
        MakeInvoice(number, 1000);
        core::EInvoiceFolder = folders.back();
        create();
        const bench::Timing warm = bench::Time(repeat, create);
        std::printf("  1,000 lines, folder of %d files: build %8.3f ms\n", sizes.back(), warm.median);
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
