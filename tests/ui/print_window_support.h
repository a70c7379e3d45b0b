/*
 * Builds the state the printing tests share: SetUp resets document, print, preview and render
 * state, loads the client, supplier and article archives into new RecArchivio objects, and points
 * the exchange and PDF folders inside the base folder. TearDown clears the window drivers and
 * hooks, frees the archives and resets that state again. Tests add clients with AddClient, save
 * invoices with SaveInvoice and read results back with MarksOf, FilesIn and PdfText. SaveInvoice
 * and MarksOf both work through the current-document globals, so each leaves its invoice selected.
 */
#pragma once
// Fixture of the printing windows' tests: a base folder with the standard archives loaded, a few sales
// invoices of 2018 saved in the document archive, the installation's invoice model in the shared data
// folder, and the exchange and PDF folders.
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>

#include <memory>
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
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "printing/document_print.h"
#include "printing/render_state.h"
#include "printing/renderer.h"
#include "printing/ui/tform_antpst.h"
#include "printing/ui/tform_fattst.h"
#include "printing/ui/tform_leggipdp.h"
#include "printing/ui/tform_modpdp.h"
#include "support/archive_elements.h"
#include "support/test_support.h"

// One printer job written to a PDF file, standing in for the system printer.
class PdfPrinterJob : public printing::PrinterDevice {
public:
    explicit PdfPrinterJob(const std::string& path) : m_file(QString::fromStdString(path)) {
        m_file.open(QIODevice::WriteOnly);
        m_writer = std::make_unique<QPdfWriter>(&m_file);
        m_writer->setResolution(300);
    }
    QPagedPaintDevice* Device() override { return m_writer.get(); }
    void Abort() override {}

private:
    // Declared before m_writer, so the file is constructed first and destroyed last, after the
    // writer has finished with it.
    QFile m_file;
    std::unique_ptr<QPdfWriter> m_writer;
};

class PrintWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        documents::ResetCurrentDocument();
        // 2018 matches the year that SaveInvoice stores and MarksOf reads.
        documents::StartYear = documents::CurrentDocumentYear = 2018;
        documents::CurrentDocumentType = 1;
        documents::ResetDocParams();
        documents::SetCurrentSeries(0);
        printing::ResetDocumentPrintState();
        printing::ResetPreviewState();
        printing::ResetRenderState();
        ASSERT_TRUE(archives::EnsureStandardArchives(""));
        Allocate(archives::ClientsArchive, archives::AClienti7, "CLIENTI");
        Allocate(archives::SuppliersArchive, archives::AFornitori7, "FORNITOR");
        Allocate(archives::ArticlesArchive, archives::AArticoli78, "ARTICOLI");
        // Creates the folder that holds the document archive before any invoice is saved.
        platform::MakeFolder(core::GetFolderOfPath(documents::DocArchivePath("KEY", false)));
        InstallModel("Fattura Def");
        // Only the exchange folder is created; DocPdfFolder is left missing, and a test checks
        // that nothing creates it.
        core::ExchangeFolder = Base() + "Scambio/";
        core::DocPdfFolder = Base() + "DocPdf/";
        platform::MakeFolder(core::ExchangeFolder);
        core::CompanyHeaderLines[1] = "Ferramenta Bianchi";  // a business with its letterhead
        core::SellerVatNumber = "07643520567";               // and its VAT number under it
    }
    void TearDown() override {
        // The tests' lambdas capture their locals by reference, so a driver or hook left set would
        // run them after the test has ended.
        printing::SetFattStTestDriver(nullptr);
        printing::SetPrintDialogHook(nullptr);
        printing::SetPreviewTestDriver(nullptr);
        printing::SetModPdPTestDriver(nullptr);
        printing::SetLeggiPdpTestDriver(nullptr);
        printing::SetScTipoTestDriver(nullptr);
        printing::SetScAllineamTestDriver(nullptr);
        printing::SetEditorFontDialogHook(nullptr);
        printing::SetEditorColourDialogHook(nullptr);
        printing::SetPrinterDeviceProvider(nullptr);
        core::SetFileDialogHook(nullptr);
        // Each archive is deleted and set to null, so the next SetUp allocates new ones and no
        // pointer to freed memory remains.
        for (archives::RecArchivio** a :
             {&archives::ClientsArchive, &archives::SuppliersArchive, &archives::ArticlesArchive}) {
            delete *a;
            *a = nullptr;
        }
        documents::ResetCurrentDocument();
        documents::ResetDocParams();
        printing::ResetDocumentPrintState();
        printing::ResetPreviewState();
        printing::ResetRenderState();
        BaseFolderTest::TearDown();
    }
    static void Allocate(archives::RecArchivio*& archive, archives::Tarchivio kind, const std::string& name) {
        archive = new archives::RecArchivio;
        // The kind is set before LoadArchive reads the named archive into the new record.
        archive->TipoArc7 = kind;
        ASSERT_TRUE(archives::LoadArchive(*archive, name, false, true));
    }
    // A model the installation brings, copied into the shared data folder.
    static void InstallModel(const std::string& name) {
        // QFile::copy does not overwrite an existing file, so installing the same model twice in
        // one test fails the assertion.
        const std::string shipped = testing_support::SourceDir() + "/share/initial/Dati/Archivi/" + name + ".Pdp";
        ASSERT_TRUE(QFile::copy(QString::fromStdString(shipped), QString::fromStdString(ModelPath(name))));
    }
    static std::string ModelPath(const std::string& name) {
        // For "DdT Def" this gives "DdT Def.Pdp" in the shared data folder.
        return core::BuildPath(core::SharedDataFolder, name + ".Pdp");
    }
    // A client of the archive by its name; its internal code.
    static int AddClient(const std::string& name) {
        // Field 1 holds the name; the returned code is what SaveInvoice takes as client.
        return testing_support::AddArchiveElement(*archives::ClientsArchive, {{1, name}});
    }
    struct Line {
        std::string description;
        double quantity, price, vat;
    };
    // Invoice n of 2018, series A, to the client, saved as a user saves it.
    void SaveInvoice(int number, int client, const std::string& clientName, const std::vector<Line>& lines,
                     uint8_t printedMarks = 0, bool eInvoice = false) {
        using namespace documents;
        CurrentDocumentType = 1;
        CurrentDocumentYear = 2018;
        SetCurrentSeries(0);
        // Type, year, series 0 (the "A" in the PDF names) and number are set before the key record
        // is initialised and the header is reset.
        CurrentDocumentNumber = number;
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        FreeDocumentLines();
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        CurrentDocumentHeader.Stato2 = 'N';
        // The code is not checked against the archive, so an invoice may name a missing client, as
        // one saved with 9999 does.
        CurrentDocumentKey.PartyCode = CurrentRecipientCode = client;
        h.NOMECLIFATT = client;
        h.NumDoc = number;
        h.NUM_FATT = number;
        h.DGG = 15;
        h.DMM = 3;
        h.DAA = 2018;
        h.NomeDoc = "Fattura";
        h.DestFattNom1 = clientName;
        // Marks saved here start the invoice as already output, e.g. OutputPrinted for invoice 3;
        // later marks are added to these.
        h.StampatoDoc3 = printedMarks;
        h.FatturaPaOk = eInvoice;
        for (const Line& in : lines) {
            Rec_DettFatt2v l;
            l.DSCR = in.description;
            l.QTA1 = in.quantity;
            l.PRZ = in.price;
            l.IVA3 = in.vat;
            AppendNewDocumentLine(l);
        }
        // Totals are recalculated from the appended lines before the header is saved.
        RecalculateDocumentTotals();
        ASSERT_TRUE(SaveDocument(true));
        UpdateDocumentIdCounter();
        // Lines are freed both before filling and after saving, so each call starts from an empty
        // list.
        FreeDocumentLines();
    }
    // The output marks of invoice n as stored.
    static int MarksOf(int number) {
        using namespace documents;
        CurrentDocumentType = 1;
        CurrentDocumentYear = 2018;
        SetCurrentSeries(0);
        CurrentDocumentNumber = number;
        // Loading the header leaves this invoice as the current document; 0 means no marks, and
        // marks combine, e.g. OutputPrinted | OutputPdf.
        LoadDocumentHeader();
        return CurrentDocumentHeader.REC.StampatoDoc3;
    }
    static std::vector<std::string> FilesIn(const std::string& folder) {
        std::vector<std::string> names;
        QDir dir(QString::fromStdString(folder));
        // Files only, sorted by name, so results compare directly with a listed vector; a missing
        // folder gives an empty list.
        for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) names.push_back(f.toStdString());
        return names;
    }
    static std::string PdfText(const std::string& path) {
        QProcess process;
        // Runs the external pdftotext, keeping the layout and writing UTF-8 text to standard
        // output ("-").
        process.start("pdftotext", {"-layout", "-enc", "UTF-8", QString::fromStdString(path), "-"});
        // Waits up to 60 seconds; if it fails, the expectation fails and whatever was read,
        // possibly nothing, is returned, so searches in it find nothing.
        EXPECT_TRUE(process.waitForFinished(60000)) << "pdftotext did not run: is poppler-utils installed?";
        return process.readAllStandardOutput().toStdString();
    }
};
