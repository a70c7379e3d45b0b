// The e-invoice window on an invoice of 1,000 lines, on the offscreen platform: the time from the call
// that opens it to the window ready on the screen (the data set up from the document and its client,
// the page laid out, the error list and the earlier file read), and the time of "Crea doc. Xml" (the
// build, its validation and checks, the text and tree pages refreshed). The first opening also creates
// the window and parses the schema; the figures after it are the user's everyday ones.
// Usage: einvoice_window_bench [repeat]   (default 10). Works in a temporary folder it removes afterwards.
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/field_values.h"
#include "archives/initial_archives.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "documents/type_parameters.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/form_state.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/tform_docxml.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "platform/file_find.h"
#include "bench_invoice.h"

using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int AddClient() {
    archives::RecArchivio& a = *archives::ClientsArchive;
    std::string record;
    archives::MakeBlankRecordText(record, true);
    record.resize(4000, ' ');
    const std::vector<std::pair<int, std::string>> fields = {
        {1, "Bianchi Costruzioni S.p.A."}, {3, "Via Emilia 40"}, {4, "Bologna"}, {9, "00743110157"}};
    for (const auto& [role, value] : fields) {
        if (!archives::HasPredefinedField(a, role)) continue;
        const archives::INF_CAMPI& f = a.DatiCampi[archives::MapPredefinedField(a, role)];
        std::string v = value;
        v.resize(size_t(f.LunghCampo), ' ');
        record.replace(size_t(f.InizioCampo - 1), v.size(), v);
    }
    int code = archives::AllocateElementCode(a);
    archives::AppendNewArchiveRecord(a, record, code);
    archives::LoadArchive(a, "CLIENTI", false, true);
    return code;
}

void MakeInvoice(int lines, int client) {
    MakeBenchInvoice(15, lines, client);
    documents::CurrentDocumentHeader.REC.sFattutaPa = einvoice::BuildEInvoiceFormState(BenchFormData());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeat = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    UseBenchBaseFolder(base);
    if (!archives::EnsureStandardArchives("")) {
        std::fprintf(stderr, "the standard archives could not be made\n");
        return 1;
    }
    archives::ClientsArchive = new archives::RecArchivio;
    archives::ClientsArchive->TipoArc7 = archives::AClienti7;
    archives::LoadArchive(*archives::ClientsArchive, "CLIENTI", false, true);
    MakeInvoice(1000, AddClient());
    documents::DocumentEditable = true;
    documents::HeaderCaptionText = "Fattura N. 15 del 03/04/2018";

    std::vector<double> opens, builds;
    int errors = 0;
    Clock::time_point started;
    // A build without errors shows the new file in the viewer, which is closed once it is on the screen.
    einvoice::SetVsXml3TestDriver([](einvoice::TFormVsXml3&) {});
    einvoice::SetDocXmlTestDriver([&](einvoice::TFormDocXml& w) {
        QApplication::processEvents();  // the window painted once, as the user first sees it
        opens.push_back(Ms(Clock::now() - started));
        const auto b0 = Clock::now();
        w.BitBtn1->click();
        QApplication::processEvents();
        builds.push_back(Ms(Clock::now() - b0));
        errors += einvoice::EInvoiceErrorCount;
    });
    for (int i = 0; i <= repeat; ++i) {
        documents::DocumentModified = false;
        started = Clock::now();
        einvoice::OpenEInvoiceForm(0);
    }
    std::printf("e-invoice window on an invoice of 1,000 lines (%d openings after the first)\n", repeat);
    std::printf("  %-44s %9.1f ms\n", "first opening (window created)", opens.front());
    std::printf("  %-44s %9.1f ms\n", "first \"Crea doc. Xml\" (schema parsed)", builds.front());
    opens.erase(opens.begin());
    builds.erase(builds.begin());
    std::printf("  %-44s %9.1f ms (min %.1f, max %.1f)\n", "opening, median", Median(opens),
                *std::min_element(opens.begin(), opens.end()), *std::max_element(opens.begin(), opens.end()));
    std::printf("  %-44s %9.1f ms (min %.1f, max %.1f)\n", "\"Crea doc. Xml\", median", Median(builds),
                *std::min_element(builds.begin(), builds.end()), *std::max_element(builds.begin(), builds.end()));
    if (errors) {
        std::fprintf(stderr, "%d build errors, the first ones:\n", errors);
        for (size_t i = 3; i < einvoice::XmlErrorLines.size() && i < 13; ++i)
            std::fprintf(stderr, "  %s\n", einvoice::XmlErrorLines[i].c_str());
    }
    einvoice::SetDocXmlTestDriver(nullptr);
    einvoice::SetVsXml3TestDriver(nullptr);
    documents::ResetCurrentDocument();
    core::SetMessageBackend(nullptr);
    return errors ? 1 : 0;
}
