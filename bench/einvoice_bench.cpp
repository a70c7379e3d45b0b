// Builds FatturaPA files as "Crea doc. Xml" does, into the e-invoice folder of a data folder made by
// make_bench_data (ten years of e-invoices): the text, the saving, the validation against the schema of
// version 1.2 (parsed once before the timing) and the exchange system's checks.
//   - one invoice of 1,000 lines, built `repeat` times: the median of each step, against the floor of
//     its bytes copied once;
//   - `batch` invoices of 20 lines: the time to build them against the time to write them durably.
// The files made are removed at the end. The schemas are the project's own (share/fatturapa).
// Usage: einvoice_bench <data folder> [repeat 21] [batch 1000]
#include <QCoreApplication>
#include <QDir>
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
#include "einvoice/einvoice_globals.h"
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


// A sales invoice of `lines` lines at two VAT rates, with its totals and one payment row.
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
    f.Ed_NumInvio1 = "B" + std::to_string(number);
    // A distinct progressive per invoice, so every file stays on disk for the validation.
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string progressive = "B";
    for (int v = number, k = 0; k < 4; ++k, v /= 36) progressive += digits[v % 36];
    f.Ed_ProgrFile1 = progressive;
    f.Ed_CodUf1 = "UFX123";
    f.CheckBox_CodArt5 = true;
    f.CheckBox_24 = true;
    f.StringGrid_242.SetCell(1, 1, "MP05");
    f.StringGrid_242.SetCell(4, 1, "30/04/2018");
    f.StringGrid_242.SetCell(5, 1, core::FormatNumber(12, false, h.TOT_FATTURA));
    f.StringGrid_242.SetCell(7, 1, "IT60X0542811101000000123456");
}

double Ms(double seconds) { return seconds * 1000; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string base = bench::BaseFolderArgument(argc, argv, 1);
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    const int batch = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    core::EInvoiceFormatVersion = 2;
    SetBenchCompany();
    std::string schemaError;
    if (!einvoice::LoadEInvoiceSchema(2, &schemaError)) {
        std::fprintf(stderr, "%s\n", schemaError.c_str());
        return 1;
    }
    const size_t filesBefore = QDir(QString::fromStdString(core::ResolveFolder(core::EInvoiceFolder))).count();
    std::vector<std::string> written;

    int errors = 0;
    {
        MakeInvoice(90001, 1000);
        std::vector<double> text, save, schema, checks;
        size_t bytes = 0;
        for (int i = 0; i < repeat; ++i) {
            written.push_back(einvoice::BuildFatturaPaText());
            errors += einvoice::EInvoiceErrorCount;
            const einvoice::EInvoiceBuildTimes& t = einvoice::LastEInvoiceBuildTimes;
            text.push_back(Ms(t.text));
            save.push_back(Ms(t.save));
            schema.push_back(Ms(t.schema));
            checks.push_back(Ms(t.checks));
            bytes = size_t(platform::FileSize(written.back()));
        }
        // The floor of the text: its bytes copied once into a buffer.
        std::string copy(bytes, ' '), into(bytes, ' ');
        const bench::Timing floor = bench::Time(repeat, [&] { std::memcpy(into.data(), copy.data(), bytes); });
        const double t = bench::Median(text);
        std::printf("FatturaPA file of 1 invoice of 1,000 lines (%.0f KB), median of %d builds\n", bytes / 1e3, repeat);
        std::printf("  %-44s %8.3f ms  %7.3f us per line\n", "baseline: its bytes copied once", floor.median,
                    floor.median);
        std::printf("  %-44s %8.3f ms  %7.3f us per line  %.0f x the baseline\n", "text of the file", t, t,
                    t / floor.median);
        std::printf("  %-44s %8.3f ms\n", "reading back + schema validation", bench::Median(schema));
        std::printf("  %-44s %8.3f ms\n", "exchange system checks", bench::Median(checks));
        std::printf("  %-44s %8.3f ms\n", "saving (temporary file, sync, rename)", bench::Median(save));
    }
    {
        double build = 0, save = 0;
        const auto from = bench::Clock::now();
        for (int n = 1; n <= batch; ++n) {
            MakeInvoice(90100 + n, 20);
            written.push_back(einvoice::BuildFatturaPaText());
            errors += einvoice::EInvoiceErrorCount;
            const einvoice::EInvoiceBuildTimes& t = einvoice::LastEInvoiceBuildTimes;
            build += Ms(t.text + t.schema + t.checks);
            save += Ms(t.save);
        }
        const double whole = bench::Ms(bench::Clock::now() - from);
        std::printf("%d FatturaPA files of invoices of 20 lines into a folder of %zu files\n", batch, filesBefore);
        std::printf("  %-44s %8.1f ms  %7.3f ms per file\n", "built (text, validation, checks)", build, build / batch);
        std::printf("  %-44s %8.1f ms  %7.3f ms per file  %.2f x the build\n", "written durably", save, save / batch,
                    save / build);
        std::printf("  %-44s %8.1f ms  %7.3f ms per file\n", "whole run", whole, whole / batch);
    }
    for (const std::string& f : written)
        if (!f.empty()) (void)platform::RemoveFile(f);
    if (errors) {
        std::fprintf(stderr, "%d build errors, the first ones:\n", errors);
        for (size_t i = 3; i < einvoice::XmlErrorLines.size() && i < 13; ++i)
            std::fprintf(stderr, "  %s\n", einvoice::XmlErrorLines[i].c_str());
    }
    documents::ResetCurrentDocument();
    core::SetMessageBackend(nullptr);
    return errors ? 1 : 0;
}
