// Builds FatturaPA files and validates the same files with libxml2 against the schema of version 1.2,
// so the two times can be compared in one run: one invoice of 1,000 lines (built and validated
// `repeat` times) and 1,000 invoices of 20 lines (each built and validated once).
// Usage: einvoice_bench [repeat] [xsd folder]   (default 20; the folder defaults to BREVORIA_XSD_DIR or
// ../shared/fatturapa/xsd next to the source tree). Works in a temporary folder it removes afterwards.
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <algorithm>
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
#include "einvoice/xml_text_writer.h"
#include "platform/file_find.h"

using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string SchemaPath(int argc, char** argv) {
    std::string folder;
    if (argc > 2)
        folder = argv[2];
    else if (const char* env = std::getenv("BREVORIA_XSD_DIR"))
        folder = env;
    else
        folder = core::GetFolderOfPath(__FILE__) + "/../../shared/fatturapa/xsd";
    return folder + "/Schema_del_file_xml_FatturaPA_v1.2.2.xsd";
}

void SetCompany() {
    core::ResetCompanyData();
    core::TransmitterCountry = "IT";
    core::TransmitterTaxId = "12345670017";
    core::SellerVatCountry = "IT";
    core::SellerVatNumber = "12345670017";
    core::SellerName = "Ferramenta Citt\xE0 & Pi\xF9 S.r.l.";
    core::SellerAddress = "Via Roma";
    core::SellerStreetNumber = "12";
    core::SellerPostcode = "20100";
    core::SellerTown = "Milano";
    core::SellerProvince = "MI";
    core::SellerEmail = "info@ferramenta.example.it";
    core::DocumentTotalsFormatCode = 12;
    core::AmountFormatCode = 12;
}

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
    for (int i = 0; i < lines; ++i) {
        documents::Rec_DettFatt2v r;
        r.CODART = "ART" + std::to_string(i % 500);
        r.DSCR = "Descrizione dell'articolo n. " + std::to_string(i) + " con qualit\xE0 e finitura standard";
        r.UM3 = "PZ";
        r.QTA1 = 1 + i % 7;
        r.PRZ = 10.5 + i % 13;
        r.IVA3 = i % 3 == 0 ? 10 : 22;
        r.SC1 = i % 5 == 0 ? 10 : 0;
        documents::AppendNewDocumentLine(r);
    }
    h.TOTALI_IMP = {};
    h.ALQ_IVA = {};
    for (documents::ARTC* n = documents::CurrentDocumentLines; n; n = n->Pasucc) {
        documents::ComputeLineAmount(*n);
        const size_t slot = n->REC.IVA3 == 10 ? 0 : 1;
        h.ALQ_IVA[slot] = n->REC.IVA3;
        h.TOTALI_IMP[slot] += n->Importo3;
    }
    double taxable = 0, vat = 0;
    for (int i = 1; i <= 4; ++i) {
        taxable += h.TOTALI_IMP[size_t(i - 1)];
        vat += documents::GetAdjustedSlotVat(i);
    }
    h.TOT_IMPONIBILE = taxable;
    h.TOT_IMPOSTA = vat;
    h.TOT_FATTURA = taxable + vat;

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

struct Validator {
    xmlSchemaParserCtxtPtr parser = nullptr;
    xmlSchemaPtr schema = nullptr;
    xmlSchemaValidCtxtPtr valid = nullptr;
    bool Load(const std::string& xsd) {
        parser = xmlSchemaNewParserCtxt(xsd.c_str());
        schema = parser ? xmlSchemaParse(parser) : nullptr;
        valid = schema ? xmlSchemaNewValidCtxt(schema) : nullptr;
        return valid != nullptr;
    }
    // Reads the file (no network) and validates it: the work a reader of the file does.
    bool Validate(const std::string& path) {
        xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
        if (!doc) return false;
        const bool ok = xmlSchemaValidateDoc(valid, doc) == 0;
        xmlFreeDoc(doc);
        return ok;
    }
    ~Validator() {
        if (valid) xmlSchemaFreeValidCtxt(valid);
        if (schema) xmlSchemaFree(schema);
        if (parser) xmlSchemaFreeParserCtxt(parser);
    }
};

// The build writes every file durably (temporary file, flush to disk, rename), which the validation
// does not do: the build is shown whole and without the writing (`textOnly`).
void Report(const char* what, double build, double textOnly, double validate, size_t bytes) {
    std::printf("%-22s build %7.3f s (text alone %7.3f s)   validate %7.3f s   ratio build/validate %.2f, "
                "text alone/validate %.2f   (%.1f MB)\n",
                what, build, textOnly, validate, validate > 0 ? build / validate : 0.0,
                validate > 0 ? textOnly / validate : 0.0, double(bytes) / 1e6);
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
    SetCompany();

    Validator validator;
    const auto s0 = Clock::now();
    if (!validator.Load(SchemaPath(argc, argv))) {
        std::fprintf(stderr, "schema not loaded: %s\n", SchemaPath(argc, argv).c_str());
        return 1;
    }
    std::printf("schema loaded once in %.3f s (not counted below)\n", Seconds(Clock::now() - s0));

    int errors = 0;
    const std::string folder = core::EInvoiceFolder;
    // The same builds into a folder that does not exist: the save fails at once (its message goes to
    // the recording backend), so this is the time of the text alone.
    auto buildWithoutWriting = [&](int invoices, int lines, int times) {
        core::EInvoiceFolder = base + "manca/";
        Clock::duration spent{};
        for (int n = 1; n <= invoices; ++n) {
            MakeInvoice(n, lines);
            const auto t0 = Clock::now();
            for (int i = 0; i < times; ++i) einvoice::BuildFatturaPaText();
            spent += Clock::now() - t0;
        }
        core::EInvoiceFolder = folder;
        return Seconds(spent);
    };

    // One invoice of 1,000 lines, built and validated `repeat` times.
    {
        MakeInvoice(1, 1000);
        Clock::duration build{}, validate{};
        std::string path;
        for (int i = 0; i < repeat; ++i) {
            const auto t0 = Clock::now();
            path = einvoice::BuildFatturaPaText();
            const auto t1 = Clock::now();
            errors += einvoice::EInvoiceErrorCount;
            if (!validator.Validate(path)) ++errors;
            build += t1 - t0;
            validate += Clock::now() - t1;
        }
        const size_t bytes = size_t(QFileInfo(QString::fromStdString(path)).size()) * size_t(repeat);
        char label[64];
        std::snprintf(label, sizeof label, "1 x 1,000 lines (x%d)", repeat);
        Report(label, Seconds(build), buildWithoutWriting(1, 1000, repeat), Seconds(validate), bytes);
    }
    // 1,000 invoices of 20 lines: each built (the document set-up is not timed), then all validated.
    {
        Clock::duration build{};
        std::vector<std::string> paths;
        size_t bytes = 0;
        for (int n = 1; n <= 1000; ++n) {
            MakeInvoice(n, 20);
            const auto t0 = Clock::now();
            paths.push_back(einvoice::BuildFatturaPaText());
            build += Clock::now() - t0;
            errors += einvoice::EInvoiceErrorCount;
        }
        const auto t1 = Clock::now();
        for (const std::string& p : paths)
            if (!validator.Validate(p)) ++errors;
        const double validate = Seconds(Clock::now() - t1);
        for (const std::string& p : paths) bytes += size_t(QFileInfo(QString::fromStdString(p)).size());
        Report("1,000 x 20 lines", Seconds(build), buildWithoutWriting(1000, 20, 1), validate, bytes);
    }
    documents::ResetCurrentDocument();
    core::SetMessageBackend(nullptr);
    if (errors) std::fprintf(stderr, "%d build errors or invalid files\n", errors);
    return errors ? 1 : 0;
}
