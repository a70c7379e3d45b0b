// Builds FatturaPA files as "Crea doc. Xml" does: the text, the saving, the validation against the
// schema of version 1.2 (parsed once before the timing) and the exchange system's checks, and prints
// each figure per invoice and per line: one invoice of 1,000 lines (built `repeat` times) and 1,000
// invoices of 20 lines. The schemas are the project's own (share/fatturapa).
// Usage: einvoice_bench [repeat]   (default 20). Works in a temporary folder it removes afterwards.
#include <QCoreApplication>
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
#include "einvoice/einvoice_globals.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/xml_schema.h"
#include "einvoice/xml_text_writer.h"
#include "platform/file_find.h"
#include "bench_invoice.h"

using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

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

struct Totals {
    double text = 0, save = 0, schema = 0, checks = 0;
    void Add(const einvoice::EInvoiceBuildTimes& t) {
        text += t.text;
        save += t.save;
        schema += t.schema;
        checks += t.checks;
    }
};

void Report(const char* what, const Totals& t, int invoices, int lines) {
    const double perInvoice = 1000.0 / invoices;            // milliseconds
    const double perLine = 1e6 / (double(invoices) * lines);  // microseconds
    const double all = t.text + t.schema + t.checks;
    std::printf("%s\n", what);
    std::printf("  %-40s %9.3f ms per invoice %9.3f us per line\n", "text of the file", t.text * perInvoice,
                t.text * perLine);
    std::printf("  %-40s %9.3f ms per invoice %9.3f us per line\n", "reading back + schema validation",
                t.schema * perInvoice, t.schema * perLine);
    std::printf("  %-40s %9.3f ms per invoice %9.3f us per line\n", "exchange system checks", t.checks * perInvoice,
                t.checks * perLine);
    std::printf("  %-40s %9.3f ms per invoice %9.3f us per line\n", "build + validation + checks",
                all * perInvoice, all * perLine);
    std::printf("  %-40s %9.3f ms per invoice %9.3f us per line\n", "saving (temporary file, sync, rename)",
                t.save * perInvoice, t.save * perLine);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repeat = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    core::DataFolder = base + "Dati/";
    core::SetDefaultSubfolders(".Archivi");
    core::SetDefaultSystemSettings();
    core::SetDefaultLastValues();
    core::SetDefaultSharedLastValues();
    core::EInvoiceFolder = base + "Xml/";
    platform::MakeFolder(core::EInvoiceFolder);
    core::EInvoiceFormatVersion = 2;
    documents::ResetDocTypeParameters();
    SetBenchCompany();

    // The share folder copied next to the executables, as the program finds it.
    core::ProgramFolder = QCoreApplication::applicationDirPath().toStdString() + "/../share/";
    const auto s0 = Clock::now();
    std::string schemaError;
    if (!einvoice::LoadEInvoiceSchema(2, &schemaError)) {
        std::fprintf(stderr, "%s\n", schemaError.c_str());
        return 1;
    }
    std::printf("schema parsed once in %.3f s (not counted below)\n", Seconds(Clock::now() - s0));

    int errors = 0;
    {
        MakeInvoice(1, 1000);
        Totals t;
        for (int i = 0; i < repeat; ++i) {
            einvoice::BuildFatturaPaText();
            errors += einvoice::EInvoiceErrorCount;
            t.Add(einvoice::LastEInvoiceBuildTimes);
        }
        char label[64];
        std::snprintf(label, sizeof label, "1 invoice of 1,000 lines (built %d times)", repeat);
        Report(label, t, repeat, 1000);
    }
    {
        Totals t;
        for (int n = 1; n <= 1000; ++n) {
            MakeInvoice(n, 20);
            einvoice::BuildFatturaPaText();
            errors += einvoice::EInvoiceErrorCount;
            t.Add(einvoice::LastEInvoiceBuildTimes);
        }
        Report("1,000 invoices of 20 lines", t, 1000, 20);
    }
    if (errors) {
        std::fprintf(stderr, "%d build errors, the first ones:\n", errors);
        for (size_t i = 3; i < einvoice::XmlErrorLines.size() && i < 13; ++i)
            std::fprintf(stderr, "  %s\n", einvoice::XmlErrorLines[i].c_str());
    }
    documents::ResetCurrentDocument();
    core::SetMessageBackend(nullptr);
    return errors ? 1 : 0;
}
