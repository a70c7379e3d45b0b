// A sales invoice written end to end through the wired modules, as a user writes it: the client is
// stored in the clients archive, the editing session numbers the invoice, the real search window picks
// the client, the header is accepted, two lines are typed into the real lines window and the invoice
// is saved; read back from disk it gives the same header, lines and VAT summary, and its FatturaPA
// file is valid against the public schema.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <cstdlib>
#include <deque>
#include <functional>

#include "app/wiring.h"
#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/field_values.h"
#include "archives/initial_archives.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/ui/tform_ricer.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "platform/file_result.h"
#include "platform/text_file.h"
#include "core/system_settings.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/type_parameters.h"
#include "documents/ui/editing_session.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/form_state.h"
#include "einvoice/xml_schema.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "invoice_steps.h"
#include "printing/document_print.h"
#include "printing/pdf_tools.h"
#include "printing/ui/tform_fattst.h"
#include "support/test_support.h"
#include "support/window_controls.h"

using namespace documents;
using invoice_steps::AddClient;
using invoice_steps::Click;
using invoice_steps::Type;
using invoice_steps::ValidateAgainstSchema;
using testing_support::Child;

namespace {

class InvoiceFlowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        qputenv("TZ", "Europe/Rome");
        core::RefreshTodayAndFormatVersion();
        core::SetDefaultSystemSettings();
        core::DefaultVatRate = 22;
        core::LinesWindowOption1 = false;  // no upper-casing of typed descriptions
        core::LinesWindowOption2 = false;
        ResetCurrentDocument();
        ResetEditingState();
        ResetLineEditingState();
        ResetEditorOutputRoutines();
        ResetDocParams();
        StartYear = CurrentDocumentYear = core::TodayYear;
        ASSERT_TRUE(archives::EnsureStandardArchives(""));
        Allocate(archives::ClientsArchive, archives::AClienti7, "CLIENTI");
        Allocate(archives::SuppliersArchive, archives::AFornitori7, "FORNITOR");
        Allocate(archives::ArticlesArchive, archives::AArticoli78, "ARTICOLI");
        platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
        app::WireModules();
        invoice_steps::AnswerEditingWindows(steps);
    }
    void TearDown() override {
        invoice_steps::UnwireEditing();
        for (archives::RecArchivio** a :
             {&archives::ClientsArchive, &archives::SuppliersArchive, &archives::ArticlesArchive}) {
            delete *a;
            *a = nullptr;
        }
        ResetCurrentDocument();
        einvoice::ResetEInvoiceState();
        BaseFolderTest::TearDown();
    }
    static void Allocate(archives::RecArchivio*& archive, archives::Tarchivio kind, const std::string& name) {
        archive = new archives::RecArchivio;
        archive->TipoArc7 = kind;
        ASSERT_TRUE(archives::LoadArchive(*archive, name, false, true));
    }
    static void SetCompany() {
        core::ResetCompanyData();
        invoice_steps::TypeSeller("Ferramenta Citt\xE0 S.r.l.");
        core::SellerFiscalRegime = 0;
    }

    using Step = invoice_steps::Step;
    std::deque<Step> steps;
};

}  // namespace

TEST_F(InvoiceFlowTest, InvoiceTypedThroughTheWindowsIsSavedReadBackAndGivesAValidFatturaPa) {
    const int clientCode = AddClient({{1, "Rossi Mario Srl"},
                                      {3, "Via Garibaldi 10"},
                                      {4, "Torino"},
                                      {5, "TO"},
                                      {6, "10121"},
                                      {9, "00743110157"},
                                      {10, "00743110157"},
                                      {53, "ABC1234"}});
    ASSERT_GT(clientCode, 0);

    std::string searchTitle;
    int searchHits = -1;
    archives::SetSearchWindowTestDriver([&](archives::TFormRicer& w) {
        searchTitle = platform::FromQt(w.windowTitle());
        searchHits = w.Hits();
        w.BitBtn3->click();  // the only client listed is the choice
    });
    steps.push_back([](QDialog& w) {
        EXPECT_EQ(w.objectName(), "TFormNumFat");
        EXPECT_EQ(w.findChild<QSpinBox*>("SpinEdit1")->value(), 1);
        return Click(w, "BitBtn1");  // "Inserisci"
    });
    steps.push_back([](QDialog& w) {
        EXPECT_EQ(w.objectName(), "TFormMfat1");
        EXPECT_EQ(w.findChild<QLineEdit*>("Edit3")->text(), "Rossi Mario Srl");
        return Click(w, "BitBtn3");  // "&Dettaglio": on to the lines
    });
    bool linesShown = false;
    SetMfat3TestDriver([&](TFormMfat3& w) {
        linesShown = true;
        Type(w, 1, LcDescription, "Consulenza tecnica");
        Type(w, 1, LcQuantity, "2");
        Type(w, 1, LcPrice, "100");
        Type(w, 1, LcVat, "22");
        Type(w, 2, LcDescription, "Cavo di rete");
        Type(w, 2, LcQuantity, "1");
        Type(w, 2, LcPrice, "50");
        Type(w, 2, LcVat, "10");
        EXPECT_EQ(w.Cell(1, LcAmount), "200,00");
        EXPECT_EQ(Child<QLabel>(w, "Label7")->text(), "299,00");  // quick total while typing
        Child<QPushButton>(w, "BitBtn3")->click();                // "Salva"
    });
    EditDocument(1, 1, 0, false, false, false, true, true, false);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(linesShown);
    EXPECT_EQ(searchTitle, "Destinatario documento");
    EXPECT_EQ(searchHits, 1);
    EXPECT_EQ(LastEditSaveOutcome, 1);
    EXPECT_FALSE(messages.Contains("non ancora disponibile"));

    // Read back from disk.
    ResetCurrentDocument();
    StartYear = core::TodayYear;
    CurrentDocumentType = 1;
    CurrentDocumentYear = core::TodayYear;
    CurrentDocumentNumber = 1;
    SetCurrentSeries(0);
    ASSERT_TRUE(LoadDocument());
    CurrentRecipientCode = CurrentDocumentHeader.REC.NOMECLIFATT;
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    EXPECT_EQ(h.NOMECLIFATT, clientCode);
    EXPECT_EQ(h.DestFattNom1, "Rossi Mario Srl");
    EXPECT_EQ(h.DestFattInd, "Via Garibaldi 10");
    EXPECT_EQ(h.DestFattCit, "Torino");
    EXPECT_EQ(h.PartitaIva, "00743110157");
    EXPECT_EQ(h.DAA, core::TodayYear);
    ASSERT_EQ(CountDocumentLines(), 2);
    const ARTC* first = CurrentDocumentLines;
    EXPECT_EQ(first->REC.DSCR, "Consulenza tecnica");
    EXPECT_DOUBLE_EQ(first->REC.QTA1, 2);
    EXPECT_DOUBLE_EQ(first->REC.PRZ, 100);
    EXPECT_DOUBLE_EQ(first->REC.IVA3, 22);
    EXPECT_EQ(first->Pasucc->REC.DSCR, "Cavo di rete");
    EXPECT_DOUBLE_EQ(first->Pasucc->REC.IVA3, 10);
    EXPECT_NEAR(h.TOT_IMPONIBILE, 250, 1e-9);
    EXPECT_NEAR(h.TOT_IMPOSTA, 49, 1e-9);
    EXPECT_NEAR(h.TOT_FATTURA, 299, 1e-9);
    EXPECT_DOUBLE_EQ(h.ALQ_IVA[0], 22);
    EXPECT_NEAR(h.TOTALI_IMP[0], 200, 1e-9);
    EXPECT_DOUBLE_EQ(h.ALQ_IVA[1], 10);
    EXPECT_NEAR(h.TOTALI_IMP[1], 50, 1e-9);

    // Its FatturaPA file, the form filled from the client's archive element.
    SetCompany();
    core::EInvoiceFormatVersion = 2;
    core::EInvoiceFolder = Base() + "Xml/";
    WriteFile("Xml/.keep", "");
    // The standard clients archive has no field for the public-administration mark: the user chooses
    // "Privato" in the form, and types the recipient code when the archive has no field for it.
    std::string errorText;
    const std::string path = invoice_steps::BuildPrivateClientEInvoice(errorText);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(einvoice::EInvoiceErrorCount, 0) << errorText;
    const std::string xml = ReadFile("Xml/" + core::GetFileNameOfPath(path));
    EXPECT_NE(xml.find("<FormatoTrasmissione>FPR12</FormatoTrasmissione>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CodiceDestinatario>ABC1234</CodiceDestinatario>"), std::string::npos);
    EXPECT_NE(xml.find("<Denominazione>Rossi Mario Srl</Denominazione>"), std::string::npos);
    EXPECT_NE(xml.find("<ImportoTotaleDocumento>299.00</ImportoTotaleDocumento>"), std::string::npos);
    EXPECT_NE(xml.find("<AliquotaIVA>10.00</AliquotaIVA>"), std::string::npos);

    const std::vector<std::string> invalid = ValidateAgainstSchema(xml);
    std::string all;
    for (const std::string& e : invalid) all += e + "\n";
    EXPECT_TRUE(invalid.empty()) << all << xml;
}

// "Salva come Nuovo Doc." and "Salva su altro Bollettario" of the lines window's menu copy a saved invoice
// into a new document (today's date, a new internal number) and leave the source as it was; a copied
// e-invoice starts without the source's file data and its lines lose their bill-of-materials links.
TEST_F(InvoiceFlowTest, SaveVariantsOfTheLinesMenuCopyTheInvoice) {
    const int clientCode = AddClient({{1, "Bianchi Spa"}});
    archives::SetSearchWindowTestDriver([](archives::TFormRicer& w) { w.BitBtn3->click(); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn3"); });
    SetMfat3TestDriver([](TFormMfat3& w) {
        EXPECT_FALSE(Child<QAction>(w, "SalvaNuovo1")->isVisible());  // only for a document opened for modifying
        Type(w, 1, LcDescription, "Riga copiata");
        Type(w, 1, LcQuantity, "1");
        Type(w, 1, LcPrice, "10");
        Type(w, 1, LcVat, "22");
        Child<QPushButton>(w, "BitBtn3")->click();
    });
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    ASSERT_EQ(LastEditSaveOutcome, 1);

    // The source is an e-invoice with file data, and its line carries a bill-of-materials reference.
    auto load = [](int series, int number) {
        ResetCurrentDocument();
        CurrentDocumentType = 1;
        CurrentDocumentYear = core::TodayYear;
        SetCurrentSeries(series);
        CurrentDocumentNumber = number;
        return LoadDocument();
    };
    ASSERT_TRUE(load(0, 1));
    CurrentRecipientCode = clientCode;
    CurrentDocumentHeader.REC.FatturaPaOk = true;
    CurrentDocumentHeader.REC.sFattutaPa = "1~2~3~4~5~6~7~8~9~";
    ASSERT_NE(CurrentDocumentLines, nullptr);
    CurrentDocumentLines->REC.nRecDbase = 5;
    ASSERT_TRUE(SaveDocument(false));
    core::KeepArticleLinksOnCopy = false;

    struct Case {
        const char* menu;
        int series;
        const char* logged;
    } cases[] = {{"SalvaNuovo1", 0, "Salva come Nuovo doc."}, {"SalvaAltroBollettario1", 1, "Salva su altro bollettario"}};
    CurrentDocumentType = 1;
    SeriesCountByType[size_t(GetTypeSlot())] = 2;
    ASSERT_TRUE(core::SaveSharedLastValues());  // the series window re-reads them
    const int expectedNumber = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        ResetCurrentDocument();
        StartYear = CurrentDocumentYear = core::TodayYear;
        CurrentDocumentType = 1;
        SeriesCountByType[size_t(GetTypeSlot())] = 2;  // kept in memory only: the reset above clears it
        messages.Clear();
        messages.answers = {core::AnswerYes};  // "Confermi salvataggio come nuovo documento?"
        steps.push_back([](QDialog& w) {
            w.findChild<QSpinBox*>("SpinEdit1")->setValue(1);
            return Click(w, "BitBtn1");  // "Modifica"
        });
        if (c.series == 1)
            steps.push_back([](QDialog& w) {
                EXPECT_EQ(w.objectName(), "TFormBolFat");
                w.findChild<QPushButton*>("Button2")->click();
                return w.result();
            });
        SetMfat3TestDriver([&](TFormMfat3& w) {
            QAction* a = w.findChild<QAction*>(c.menu);
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(a->isVisible());
            a->trigger();
        });
        SetCurrentSeries(0);
        EditDocument(1, 3, 0, true, false, false, true, false, false);
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(LastEditSaveOutcome, 2);
        std::vector<std::string> log;
        platform::ReadTextLines(core::GetActivityLogPath(2), log);
        std::string all;
        for (const auto& l : log) all += l + "\n";
        EXPECT_NE(all.find(std::string(c.logged) + " [Fatture di Vendita Immediata ND=1/"), std::string::npos) << all;
        const std::string letter = c.series == 1 ? "/B" : "";
        const int number = c.series == 1 ? 1 : expectedNumber;
        EXPECT_NE(all.find("Ins. [Fatture di Vendita Immediata ND=" + std::to_string(number) + letter + "/"),
                  std::string::npos)
            << all;

        ASSERT_TRUE(load(c.series, number));
        const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        EXPECT_EQ(h.NOMECLIFATT, clientCode);
        EXPECT_EQ(h.DAA, core::TodayYear);
        EXPECT_EQ(h.sFattutaPa, "1~2~3~4~5~6~~~9~");
        ASSERT_EQ(CountDocumentLines(), 1);
        EXPECT_EQ(CurrentDocumentLines->REC.DSCR, "Riga copiata");
        EXPECT_EQ(CurrentDocumentLines->REC.nRecDbase, 0);

        ASSERT_TRUE(load(0, 1));  // the source is unchanged
        EXPECT_EQ(CurrentDocumentHeader.REC.sFattutaPa, "1~2~3~4~5~6~7~8~9~");
        EXPECT_EQ(CurrentDocumentLines->REC.nRecDbase, 5);
    }
}

// "Salva come Nuovo Doc." whose save fails (the disk refuses the header file): told once, with the file and
// the cause; the lines window comes back on the invoice being copied, its number, file data and line links as
// they were, not on a half-made copy; left without saving, the invoice is unchanged and no copy stands.
TEST_F(InvoiceFlowTest, ACopyWhoseSaveFailsGoesBackToTheInvoiceItCopies) {
    const int clientCode = AddClient({{1, "Bianchi Spa"}});
    archives::SetSearchWindowTestDriver([](archives::TFormRicer& w) { w.BitBtn3->click(); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn3"); });
    SetMfat3TestDriver([](TFormMfat3& w) {
        Type(w, 1, LcDescription, "Riga copiata");
        Type(w, 1, LcQuantity, "1");
        Type(w, 1, LcPrice, "10");
        Type(w, 1, LcVat, "22");
        Child<QPushButton>(w, "BitBtn3")->click();
    });
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    ASSERT_EQ(LastEditSaveOutcome, 1);
    const auto load = [](int number) {
        ResetCurrentDocument();
        CurrentDocumentType = 1;
        CurrentDocumentYear = core::TodayYear;
        SetCurrentSeries(0);
        CurrentDocumentNumber = number;
        return LoadDocument() && IsLiveDocument();
    };
    ASSERT_TRUE(load(1));
    CurrentRecipientCode = clientCode;
    CurrentDocumentHeader.REC.FatturaPaOk = true;
    CurrentDocumentHeader.REC.sFattutaPa = "1~2~3~4~5~6~7~8~9~";
    ASSERT_NE(CurrentDocumentLines, nullptr);
    CurrentDocumentLines->REC.nRecDbase = 5;
    ASSERT_TRUE(SaveDocument(false));
    const std::string keys = ReadFile(DocArchivePath("KEY", false).substr(Base().size()));
    core::KeepArticleLinksOnCopy = false;

    ResetCurrentDocument();
    StartYear = CurrentDocumentYear = core::TodayYear;
    CurrentDocumentType = 1;
    SetCurrentSeries(0);
    messages.Clear();
    messages.answers = {};
    messages.defaultAnswer = core::AnswerYes;  // "Confermi salvataggio come nuovo documento?"
    steps.push_back([](QDialog& w) {
        w.findChild<QSpinBox*>("SpinEdit1")->setValue(1);
        return Click(w, "BitBtn1");  // "Modifica"
    });
    const std::string header = DocArchivePath("TST", false);
    struct Shown {
        int number;
        bool isNew;
        std::string fileData;
        int32_t link;
        std::string line;
    };
    std::vector<Shown> shown;
    SetMfat3TestDriver([&](TFormMfat3& w) {
        shown.push_back({CurrentDocumentNumber, DocumentIsNew, CurrentDocumentHeader.REC.sFattutaPa,
                         CurrentDocumentLines ? CurrentDocumentLines->REC.nRecDbase : -1, w.Cell(1, LcDescription)});
        if (shown.size() > 1) {
            messages.defaultAnswer = core::AnswerNo;  // closed, and left without saving
            return;
        }
        platform::SetFileFaultHook([header](const platform::FileFaultPoint& p) {
            return p.step == platform::FileStep::Write && p.path == header ? platform::FileFault::Fail
                                                                             : platform::FileFault::None;
        });
        Child<QAction>(w, "SalvaNuovo1")->trigger();
    });
    EditDocument(1, 3, 0, true, false, false, true, false, false);
    platform::SetFileFaultHook({});
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(LastEditSaveOutcome, 0);
    ASSERT_EQ(shown.size(), 2u) << "the lines window back once";
    for (const Shown& s : shown) {
        EXPECT_EQ(s.number, 1);
        EXPECT_FALSE(s.isNew);
        EXPECT_EQ(s.fileData, "1~2~3~4~5~6~7~8~9~");
        EXPECT_EQ(s.link, 5);
        EXPECT_EQ(s.line, "Riga copiata");
    }
    std::vector<std::string> told;
    for (const auto& e : messages.shown)
        if (e.kind != "ask" && e.text.find("salvataggio") != std::string::npos) told.push_back(e.text);
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    EXPECT_EQ(told[0].find("Errore: Nel salvataggio del documento N. 2: "), 0u) << told[0];
    EXPECT_NE(told[0].find(core::GetFileNameOfPath(header)), std::string::npos) << told[0];
    EXPECT_EQ(ReadFile(DocArchivePath("KEY", false).substr(Base().size())), keys) << "no copy stands";
    ASSERT_TRUE(load(1));
    EXPECT_EQ(CurrentDocumentHeader.REC.sFattutaPa, "1~2~3~4~5~6~7~8~9~");
    EXPECT_EQ(CurrentDocumentLines->REC.nRecDbase, 5);
    EXPECT_FALSE(load(2));
}

// An invoice written through the real windows is saved and printed with "Salva e Stampa": the print
// window the session opens writes its PDF with the model the installation brings, and the PDF holds the
// number, the client, every line and the totals.
TEST_F(InvoiceFlowTest, InvoiceSavedAndPrintedToPdfThroughTheDefaultModel) {
    const std::string shipped = testing_support::SourceDir() + "/share/initial/Dati/Archivi/Fattura Def.Pdp";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(shipped),
                            QString::fromStdString(core::BuildPath(core::SharedDataFolder, "Fattura Def.Pdp"))));
    core::ExchangeFolder = Base() + "Scambio/";
    platform::MakeFolder(core::ExchangeFolder);
    AddClient({{1, "Verdi Costruzioni Srl"}, {3, "Corso Francia 5"}, {4, "Torino"}, {9, "01234567897"}});
    archives::SetSearchWindowTestDriver([](archives::TFormRicer& w) { w.BitBtn3->click(); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });  // "Inserisci"
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn3"); });  // on to the lines
    SetMfat3TestDriver([](TFormMfat3& w) {
        Type(w, 1, LcDescription, "Piastrelle gres 30x30");
        Type(w, 1, LcQuantity, "12");
        Type(w, 1, LcPrice, "25");
        Type(w, 1, LcVat, "22");
        Type(w, 2, LcDescription, "Posa in opera");
        Type(w, 2, LcQuantity, "1");
        Type(w, 2, LcPrice, "180");
        Type(w, 2, LcVat, "10");
        w.findChild<QAction*>("SalvaStampa1")->trigger();  // "Salva e Stampa" (F4)
    });
    std::string pdf;
    core::SetFileDialogHook([&](bool save, const std::string& title, const std::string& proposed, const std::string&) {
        EXPECT_TRUE(save);
        EXPECT_EQ(title, "Nome da dare al documento in Pdf");
        pdf = proposed;  // the proposed name carries its ".pdf"
        return pdf;
    });
    bool printed = false;
    printing::SetFattStTestDriver([&](printing::TFormFattSt& w) {
        printed = true;
        EXPECT_EQ(w.SpinEdit4->value(), 1);  // the invoice just saved
        EXPECT_EQ(w.Label17->text(), "Verdi Costruzioni Srl");
        w.BitBtn_Pdf->click();
        return int(QDialog::Rejected);
    });
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    printing::SetFattStTestDriver(nullptr);
    core::SetFileDialogHook(nullptr);
    EXPECT_EQ(LastEditSaveOutcome, 1);
    ASSERT_TRUE(printed);
    ASSERT_TRUE(platform::FileExists(pdf)) << pdf;
    EXPECT_EQ(core::GetFileNameOfPath(pdf), "Fattura " + std::to_string(core::TodayYear) +
                                                " A 01 Verdi Costruzioni Srl.pdf");

    QProcess text;
    text.start("pdftotext", {"-layout", "-enc", "UTF-8", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(text.waitForFinished(60000)) << "pdftotext did not run: is poppler-utils installed?";
    const std::string page = text.readAllStandardOutput().toStdString();
    for (const char* expected : {"Verdi Costruzioni Srl", "Corso Francia 5", "Piastrelle gres 30x30", "Posa in opera",
                                 "300,00", "180,00", "480,00", "84,00", "564,00"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    // The number as the model prints it (with the year), and the VAT summary.
    EXPECT_NE(page.find("01/" + std::to_string(core::TodayYear)), std::string::npos) << page;
    EXPECT_NE(page.find("66,00"), std::string::npos) << page;
    EXPECT_NE(page.find("18,00"), std::string::npos) << page;
    // Marked as sent in PDF, read back from disk.
    ResetCurrentDocument();
    CurrentDocumentType = 1;
    CurrentDocumentYear = core::TodayYear;
    SetCurrentSeries(0);
    CurrentDocumentNumber = 1;
    LoadDocumentHeader();
    EXPECT_EQ(CurrentDocumentHeader.REC.StampatoDoc3, printing::OutputPdf);
}

// A professional who charges the INPS "rivalsa" (fund type TC22 among the e-invoice defaults) under a 20%
// withholding: the invoice is typed through the real windows and saved and printed with "Salva e
// Stampa". The withholding is taken on the fee and on the rivalsa, 20% of 520.00, and the totals the
// lines window shows, the totals saved with the invoice, its print and its electronic invoice all state
// the same amounts.
TEST_F(InvoiceFlowTest, InpsRivalsaUnderWithholdingAgreesInTotalsPrintAndElectronicInvoice) {
    const std::string shipped = testing_support::SourceDir() + "/share/initial/Dati/Archivi/Fattura Def.Pdp";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(shipped),
                            QString::fromStdString(core::BuildPath(core::SharedDataFolder, "Fattura Def.Pdp"))));
    core::ExchangeFolder = Base() + "Scambio/";
    platform::MakeFolder(core::ExchangeFolder);
    ASSERT_NO_FATAL_FAILURE(invoice_steps::ChargeWithholdingAndFund());
    einvoice::EInvoiceFormData defaults;
    defaults.Cb_TpCas4 = 21;  // TC22 INPS
    ASSERT_TRUE(einvoice::SaveEInvoiceDefaults(defaults, einvoice::EInvoiceDefaultsFileName()));

    AddClient({{1, "Verdi Costruzioni Srl"}, {3, "Corso Francia 5"}, {4, "Torino"}, {5, "TO"}, {6, "10121"},
               {9, "00743110157"}});
    archives::SetSearchWindowTestDriver([](archives::TFormRicer& w) { w.BitBtn3->click(); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });  // "Inserisci"
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn3"); });  // on to the lines
    std::string shownTotal;
    SetMfat3TestDriver([&](TFormMfat3& w) {
        Type(w, 1, LcDescription, "Progettazione impianto elettrico");
        Type(w, 1, LcQuantity, "1");
        Type(w, 1, LcPrice, "500");
        Type(w, 1, LcVat, "22");
        shownTotal = platform::FromQt(Child<QLabel>(w, "Label7")->text());
        w.findChild<QAction*>("SalvaStampa1")->trigger();  // "Salva e Stampa"
    });
    std::string pdf;
    core::SetFileDialogHook([&](bool, const std::string&, const std::string& proposed, const std::string&) {
        pdf = proposed + ".pdf";
        return pdf;
    });
    printing::SetFattStTestDriver([](printing::TFormFattSt& w) {
        w.BitBtn_Pdf->click();
        return int(QDialog::Rejected);
    });
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    printing::SetFattStTestDriver(nullptr);
    core::SetFileDialogHook(nullptr);
    ASSERT_EQ(LastEditSaveOutcome, 1);
    EXPECT_EQ(shownTotal, "530,40");

    // The totals saved with the invoice.
    ResetCurrentDocument();
    CurrentDocumentType = 1;
    CurrentDocumentYear = core::TodayYear;
    SetCurrentSeries(0);
    CurrentDocumentNumber = 1;
    ASSERT_TRUE(LoadDocument());
    CurrentRecipientCode = CurrentDocumentHeader.REC.NOMECLIFATT;
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    EXPECT_NEAR(h.TotaleContrb, 20, 1e-9);
    EXPECT_NEAR(h.TOT_IMPONIBILE, 520, 1e-9);
    EXPECT_NEAR(h.TOT_IMPOSTA, 114.40, 1e-9);
    EXPECT_NEAR(h.TotaleRitAcc, 104, 1e-9);
    EXPECT_NEAR(h.TOT_FATTURA, 530.40, 1e-9);

    // Its print.
    ASSERT_TRUE(platform::FileExists(pdf)) << pdf;
    const std::string page = testing_support::PdfText(pdf, 1, true);
    for (const char* expected : {"520,00", "114,40", "Ritenuta d'acconto", "104,00", "530,40"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;

    // Its electronic invoice, with the data the e-invoice window starts from: the defaults.
    SetCompany();
    core::SellerIsPerson = true;
    core::SellerFirstName = "Anna";
    core::SellerSurname = "Bianchi";
    core::SellerName.clear();
    core::EInvoiceFormatVersion = 2;
    core::EInvoiceFolder = Base() + "Xml/";
    WriteFile("Xml/.keep", "");
    einvoice::ResetEInvoiceState();
    einvoice::EInvoiceFormData& form = einvoice::EInvoiceForm;
    einvoice::LoadEInvoiceDefaults(form, einvoice::EInvoiceDefaultsFileName());
    einvoice::FillRecipientFromArchive(form);
    form.RadioButton_UPA6 = false;
    form.RadioButton_Prv6 = true;
    form.Ed_CodUf1 = "ABC1234";
    form.Ed_ProgrFile1 = "A0001";
    form.Cb_TipDoc4 = 5;  // TD06
    const std::string path = einvoice::BuildFatturaPaText();
    std::string errors;
    for (const std::string& e : einvoice::XmlErrorLines) errors += e + "\n";
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(einvoice::EInvoiceErrorCount, 0) << errors;
    const std::string xml = ReadFile("Xml/" + core::GetFileNameOfPath(path));
    for (const char* expected :
         {"<ImportoRitenuta>104.00</ImportoRitenuta>", "<AliquotaRitenuta>20.00</AliquotaRitenuta>",
          "<TipoCassa>TC22</TipoCassa>", "<ImportoContributoCassa>20.00</ImportoContributoCassa>",
          "<AliquotaIVA>22.00</AliquotaIVA>\r\n          <Ritenuta>SI</Ritenuta>",
          "<ImponibileImporto>520.00</ImponibileImporto>", "<Imposta>114.40</Imposta>",
          // What the client pays plus the withholding.
          "<ImportoTotaleDocumento>634.40</ImportoTotaleDocumento>"})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    EXPECT_TRUE(ValidateAgainstSchema(xml).empty());
}
